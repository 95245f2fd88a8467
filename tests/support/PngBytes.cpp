/*
 * Builds PNG files byte by byte with zlib's compression and CRC-32. BigEndian gives the four-byte
 * form of every length, size and checksum. PngChunk frames data as one chunk, and RgbPngWith puts
 * the signature, IHDR, a single IDAT taken as given and an empty IEND in order. Deflated gives
 * callers a valid zlib stream to pass as `idat`.
 */
#include "tests/support/PngBytes.h"

#include <zlib.h>

namespace sorvak::test {

// Most significant byte first, as PNG stores integers: 300 gives 00 00 01 2C.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Deflated(const std::string& raw) {
    // compressBound is the worst case for this input, so compress has room. The resize then cuts
    // the string to the length compress wrote back.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(length, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(length);
    return packed;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    // The CRC covers the type and the data but not the length field.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(crc);
}

std::string RgbPngWith(std::uint32_t width, std::uint32_t height, const std::string& idat) {
    const std::string ihdr =
        BigEndian(width) + BigEndian(height) + std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) +
           PngChunk("IEND", "");
}

} // namespace sorvak::test
