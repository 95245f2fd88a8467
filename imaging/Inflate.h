#pragma once
// Inflates a raw deflate stream (RFC 1951) held whole in memory. It refuses
// exactly what zlib's inflate refuses, and is several times faster than zlib
// 1.2 where the data repeat long runs, as a screenshot's rows do: matches
// are copied eight and sixteen bytes at a time. The output is handed on in
// pieces and not kept beyond the 32 KiB window, so any size is inflated in a
// fixed amount of memory.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace sorvak {

// Sees the output, in order, in pieces of any size; false stops it.
using InflatedSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Gives the input in pieces: each call the next one, waiting for it if it
// has not come yet; an empty piece ends the input. A piece stays readable
// until the next call.
using InflateSource = std::function<std::span<const unsigned char>()>;

// The count of input bytes the stream takes, up to the end of its final
// block (its last byte's unused bits included); nothing when the stream is
// damaged or cut short, or when the sink stopped it.
std::optional<std::size_t> InflateRaw(const InflateSource& next, const InflatedSink& sink);

// The same over input held in one piece.
std::optional<std::size_t> InflateRaw(std::span<const unsigned char> input,
                                      const InflatedSink& sink);

} // namespace sorvak
