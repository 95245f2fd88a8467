// Any bytes offered as a PNG: the check never reads outside them, gives the
// same verdict in any pieces, and calls whole only what libpng reads whole.
// The chunks' CRCs are made right first, so that the fuzzer reaches past them.
#include "imaging/PngCheck.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Four bytes at `at` read as a big-endian number; e.g. 00 00 00 0D gives 13. The caller keeps at +
// 4 within the string.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
           static_cast<std::uint8_t>(bytes[at + 3]);
}

// Chunks start after the 8-byte signature and take 12 + length bytes: length, type, data, CRC. The
// CRC covers type and data, length + 4 bytes from at + 4, and is written big-endian after the
// data; for a length of 13 it hashes 17 bytes and moves at on by 25.
void FixCrcs(std::string& png) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = BigEndian32(png, at);
        // A length running past the end stops the walk and leaves the rest unchanged; size - at -
        // 12 cannot wrap because the loop keeps at + 12 <= size.
        if (length > png.size() - at - 12)
            return;
        const std::uint32_t crc =
            crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        for (int i = 0; i < 4; ++i)
            png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// The cursor from which libpng's read callback takes its next bytes.
struct Reading {
    const std::string* Bytes;
    std::size_t At = 0;
};

// True only when libpng decodes every row and the chunks after them; any libpng error longjmps to
// the setjmp below and gives false. Warnings are dropped.
bool LibpngReads(const std::string& bytes) {
    Reading reading{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                             [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reading, [](png_structp p, png_bytep data, png_size_t size) {
        auto& r = *static_cast<Reading*>(png_get_io_ptr(p));
        // Asking for more bytes than remain is an error, so a truncated file cannot be read past
        // the string's end.
        if (size > r.Bytes->size() - r.At)
            png_error(p, "cut");
        std::copy_n(r.Bytes->data() + r.At, size, data);
        r.At += size;
    });
    png_read_info(png, info);
    // Only small pictures: the property is about the format, not the size.
    if (std::uint64_t{png_get_image_width(png, info)} * png_get_image_height(png, info) > 1 << 20)
        png_error(png, "large");
    // Seven passes for an interlaced picture, one otherwise; every pass reads all rows into the
    // one row buffer.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
            png_read_row(png, row.data(), nullptr);
    // Reading the end also checks the chunks after the image data.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FixCrcs(bytes);
    sorvak::PngCheck whole;
    whole.Feed(bytes);
    sorvak::PngCheck pieces;
    // The piece size, 1 to 61, comes from the first byte; e.g. data[0] = 70 gives 1 + 70 % 61 =
    // 10. Empty input feeds nothing.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        pieces.Feed(std::string_view(bytes).substr(at, piece));
    // A verdict that differs between whole and piecewise feeding aborts, which the fuzzer reports.
    if (whole.Whole() != pieces.Whole())
        std::abort();
    // The same 1 << 20 pixel bound as in LibpngReads, so a large picture called whole is not
    // decoded by libpng.
    if (whole.Whole() && std::uint64_t{whole.Width()} * whole.Height() <= 1 << 20 &&
        !LibpngReads(bytes))
        std::abort();
    return 0;
}
