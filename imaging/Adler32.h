#pragma once
// The Adler-32 checksum of a zlib stream (RFC 1950, section 8.2), the same
// value as zlib's adler32() at several times its speed: the owner's picture
// is proved whole by it, and its data are many times the bytes on offer.
#include <cstddef>
#include <cstdint>

namespace sorvak {

// The checksum of `size` bytes after those that gave `adler`; 1 before any.
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* data, std::size_t size);

} // namespace sorvak
