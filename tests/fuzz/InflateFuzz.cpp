// Any bytes as a raw deflate stream: the inflater never reads or writes
// outside its buffers, and gives zlib's verdict, bytes and length taken.
#include "tests/support/InflatedBy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Output beyond this counts as refused by either: a small input can claim
// gigabytes, and the property is about the format.
constexpr std::size_t Most = 4 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> input(data, size);
    const auto zlibs = sorvak::test::InflatedByZlib(input, Most);
    for (const std::size_t piece : {std::size_t{0}, 1 + size % 13}) {
        bool tooMuch = false;
        const auto ours = sorvak::test::InflatedByUs(input, piece, Most, &tooMuch);
        if (tooMuch)
            return 0; // zlib stopped at the same bound, or refused on the way
        if (ours != zlibs)
            std::abort();
    }
    return 0;
}
