// Any bytes as a raw deflate stream: the inflater never reads or writes
// outside its buffers, and gives zlib's verdict, bytes and length taken.
#include "imaging/Inflate.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Output beyond this counts as refused by either: a small input can claim
// gigabytes, and the property is about the format.
constexpr std::size_t Most = 4 << 20;

struct Inflated {
    std::string Bytes;
    std::size_t Taken = 0;
};

std::optional<Inflated> Zlibs(const std::uint8_t* data, std::size_t size) {
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    Inflated result;
    std::vector<unsigned char> piece(1 << 16);
    int status = Z_OK;
    while (status == Z_OK && result.Bytes.size() <= Most) {
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        result.Bytes.append(reinterpret_cast<const char*>(piece.data()),
                            piece.size() - stream.avail_out);
    }
    result.Taken = stream.total_in;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || result.Bytes.size() > Most)
        return std::nullopt;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Inflated ours;
    bool tooMuch = false;
    const std::optional<std::size_t> taken =
        sorvak::InflateRaw(std::span(data, size), [&](const unsigned char* bytes, std::size_t n) {
            ours.Bytes.append(reinterpret_cast<const char*>(bytes), n);
            tooMuch = ours.Bytes.size() > Most;
            return !tooMuch;
        });
    const std::optional<Inflated> zlibs = Zlibs(data, size);
    if (tooMuch)
        return 0; // zlib stopped at the same bound, or refused on the way
    if (taken.has_value() != zlibs.has_value())
        std::abort();
    if (taken && (*taken != zlibs->Taken || ours.Bytes != zlibs->Bytes))
        std::abort();
    return 0;
}
