#pragma once
// A raw deflate stream inflated by the program's inflater and by zlib, its
// judge, both held to the same bound on the output: for the inflater's
// tests and its fuzz target.
#include "imaging/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvak::test {

struct Inflated {
    std::string Bytes;
    std::size_t Taken = 0; // input bytes the stream took
    bool operator==(const Inflated&) const = default;
};

inline std::span<const unsigned char> BytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Nothing when zlib refuses the stream or it inflates to more than `most`.
inline std::optional<Inflated> InflatedByZlib(std::span<const unsigned char> deflated,
                                              std::size_t most) {
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    Inflated result;
    std::vector<unsigned char> piece(1 << 16);
    int status = Z_OK;
    while (status == Z_OK && result.Bytes.size() <= most) {
        stream.next_out = piece.data();
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        result.Bytes.append(reinterpret_cast<const char*>(piece.data()),
                            piece.size() - stream.avail_out);
    }
    result.Taken = stream.total_in;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || result.Bytes.size() > most)
        return std::nullopt;
    return result;
}

// The same from the program's inflater, given the stream in one piece
// (piece 0) or in pieces of `piece` bytes as a transfer brings them.
// `tooMuch`, where given, says whether it was the bound that stopped it.
inline std::optional<Inflated> InflatedByUs(std::span<const unsigned char> deflated,
                                            std::size_t piece, std::size_t most,
                                            bool* tooMuch = nullptr) {
    Inflated result;
    bool stopped = false;
    const InflatedSink sink = [&](const unsigned char* data, std::size_t size) {
        result.Bytes.append(reinterpret_cast<const char*>(data), size);
        stopped = result.Bytes.size() > most;
        return !stopped;
    };
    std::size_t at = 0;
    const std::optional<std::size_t> taken =
        piece == 0
            ? InflateRaw(deflated, sink)
            : InflateRaw(
                  [&] {
                      const auto next = deflated.subspan(at, std::min(piece, deflated.size() - at));
                      at += next.size();
                      return next;
                  },
                  sink);
    if (tooMuch != nullptr)
        *tooMuch = stopped;
    if (!taken)
        return std::nullopt;
    result.Taken = *taken;
    return result;
}

} // namespace sorvak::test
