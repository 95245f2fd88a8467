// Any bytes as a raw deflate stream: the inflater never reads or writes
// outside its buffers, and gives zlib's verdict, bytes and length taken.
#include "imaging/Inflate.h"

#include <zlib.h>

#include <algorithm>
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

// Ours in one piece (piece 0), or in pieces of that many bytes.
std::optional<Inflated> Ours(const std::uint8_t* data, std::size_t size, std::size_t piece,
                             bool& tooMuch) {
    Inflated ours;
    const sorvak::InflatedSink sink = [&](const unsigned char* bytes, std::size_t n) {
        ours.Bytes.append(reinterpret_cast<const char*>(bytes), n);
        tooMuch = ours.Bytes.size() > Most;
        return !tooMuch;
    };
    const std::span<const std::uint8_t> input(data, size);
    std::size_t at = 0;
    const std::optional<std::size_t> taken =
        piece == 0 ? sorvak::InflateRaw(input, sink)
                   : sorvak::InflateRaw(
                         [&] {
                             const auto next = input.subspan(at, std::min(piece, size - at));
                             at += next.size();
                             return next;
                         },
                         sink);
    if (!taken)
        return std::nullopt;
    ours.Taken = *taken;
    return ours;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Inflated> zlibs = Zlibs(data, size);
    for (const std::size_t piece : {std::size_t{0}, 1 + size % 13}) {
        bool tooMuch = false;
        const std::optional<Inflated> ours = Ours(data, size, piece, tooMuch);
        if (tooMuch)
            return 0; // zlib stopped at the same bound, or refused on the way
        if (ours.has_value() != zlibs.has_value())
            std::abort();
        if (ours && (ours->Taken != zlibs->Taken || ours->Bytes != zlibs->Bytes))
            std::abort();
    }
    return 0;
}
