#pragma once
// PNG files put together byte by byte, for pictures no encoder would write:
// damaged, huge, or with a header that lies.
#include <cstdint>
#include <string>

namespace sorvak::test {

std::string BigEndian(std::uint32_t value);
// The bytes as one zlib stream, as IDAT chunks carry the rows.
std::string Deflated(const std::string& raw);
// One chunk: length, type, data and its CRC.
std::string PngChunk(const std::string& type, const std::string& data);
// An 8-bit RGB PNG of this size whose one IDAT chunk holds `idat` as given.
std::string RgbPngWith(std::uint32_t width, std::uint32_t height, const std::string& idat);

} // namespace sorvak::test
