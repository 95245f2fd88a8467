// The PNG check against libpng: what it calls whole, libpng reads whole, and
// every damage a decoder fails on is refused, fed in one piece or in many.
#include "imaging/PngCheck.h"

#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <functional>
#include <string>
#include <vector>

namespace sorvak {
namespace {

using test::Deflated;
using test::PngChunk;

// What to write: the size, the colour type and bit depth as libpng's constants give them, and
// whether to use Adam7 interlacing.
struct Picture {
    const char* Name;
    int Width, Height, ColourType, Depth;
    bool Interlaced;
};

// libpng's write callback: appends each block of output to the std::string given as the io
// pointer.
void Append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

// A picture written by libpng, with pixels that vary so that every filter
// type and row length is exercised.
std::string WriteWithLibpng(const Picture& picture) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to here; the write struct is freed, the test is marked
    // failed and an empty string is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << picture.Name;
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, picture.Width, picture.Height, picture.Depth, picture.ColourType,
                 picture.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // 256 entries, of which PLTE gets 1 << Depth, 16 for the 4-bit palette picture, so every index
    // the pixel bytes can hold has a colour.
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7};
    if (picture.ColourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 1 << picture.Depth);
    // An uncompressed tEXt chunk, so every written picture has an ancillary chunk for the check to
    // pass over; DamageIsRefused also changes a byte in it.
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<char*>("Comment");
    comment.text = const_cast<char*>("an ancillary chunk");
    png_set_text(png, info, &comment, 1);
    png_write_info(png, info);
    // Row bytes are asked of libpng after the header is set, so they fit any colour type and
    // depth; the same byte pattern fills rows of every format, 16-bit samples included.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(picture.Height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < picture.Height; ++y) {
        for (std::size_t x = 0; x < rowBytes; ++x)
            rows[y][x] = static_cast<png_byte>((x * 7 + y * 13) ^ (x * y));
        pointers.push_back(rows[y].data());
    }
    // png_write_image runs the interlace passes itself for interlaced pictures.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The bytes not yet read; Take consumes them from the front.
struct Reading {
    std::string_view Bytes;
};

// libpng's read callback. A request for more than is left raises a libpng error, which LibpngReads
// turns into false.
void Take(png_structp png, png_bytep data, png_size_t size) {
    auto& reading = *static_cast<Reading*>(png_get_io_ptr(png));
    if (size > reading.Bytes.size())
        png_error(png, "cut");
    std::copy_n(reading.Bytes.data(), size, data);
    reading.Bytes.remove_prefix(size);
}

// Whether libpng reads every row and the end of the file without an error.
bool LibpngReads(std::string_view bytes) {
    Reading reading{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                             [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    // Before setjmp: libpng's errors jump past anything declared after it.
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reading, Take);
    png_read_info(png, info);
    // Makes png_read_image run every Adam7 pass into whole rows; png_read_update_info then reports
    // row bytes with that setting applied.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rows.assign(png_get_image_height(png, info),
                std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    // Reading on to IEND makes the chunks after the image data, and the end of the file, count
    // too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Feeds piece bytes at a time, the last piece possibly shorter, and asks for the verdict only
// after all of them; empty input makes no Feed call.
bool CheckedInPieces(std::string_view bytes, std::size_t piece) {
    PngCheck check;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        check.Feed(bytes.substr(at, piece));
    return check.Whole();
}

// Offset of a chunk's length field, by its type.
std::size_t ChunkAt(const std::string& png, std::string_view type) {
    // Finds the first occurrence of the type and steps back over the 4-byte length field before
    // it.
    return png.find(type) - 4;
}

// A picture from its IHDR data, its image data chunks and, where given, its
// palette.
std::string Made(const std::string& header, const std::string& idats, const std::string& palette) {
    // The 8-byte signature, then IHDR, PLTE when a palette is given, the image data chunks as
    // passed, and an empty IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           (palette.empty() ? "" : PngChunk("PLTE", palette)) + idats + PngChunk("IEND", "");
}

// The same from the inflated image data, in one chunk.
std::string Made(const std::string& header, const std::string& raw) {
    return Made(header, PngChunk("IDAT", Deflated(raw)), {});
}

// 13 bytes, the size of IHDR's data; GreyWithData's comment gives the picture it describes.
const std::string Grey2x2Header("\0\0\0\2\0\0\0\2\x08\0\0\0\0", 13);

// 2 x 2 grey, 8 bits: rows of a filter byte and two pixels.
std::string GreyWithData(const std::string& raw) {
    return Made(Grey2x2Header, raw);
}

// The same from its zlib stream as it stands, in one chunk.
std::string GreyWithStream(const std::string& stream) {
    return Made(Grey2x2Header, PngChunk("IDAT", stream), {});
}

// Together these cover every colour type, bit depths 1, 2, 4, 8 and 16, and interlaced pictures
// small enough to leave Adam7 passes empty: at width 3, pass 2 starts at column 4, and at 1 x 1
// only pass 1 has pixels.
const Picture Pictures[] = {
    {"true colour", 97, 61, PNG_COLOR_TYPE_RGB, 8, false},
    {"true colour with alpha, 16 bits", 33, 17, PNG_COLOR_TYPE_RGBA, 16, false},
    {"grey, 1 bit, odd width", 13, 9, PNG_COLOR_TYPE_GRAY, 1, false},
    {"grey with alpha", 5, 300, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"palette, 4 bits", 31, 7, PNG_COLOR_TYPE_PALETTE, 4, false},
    {"interlaced true colour", 67, 45, PNG_COLOR_TYPE_RGBA, 8, true},
    {"interlaced, narrower than a pass", 3, 2, PNG_COLOR_TYPE_GRAY, 2, true},
    {"one pixel", 1, 1, PNG_COLOR_TYPE_RGB, 8, true},
};

TEST(PngCheck, SoundPicturesAreWholeInAnyPiecesAndLibpngAgrees) {
    for (const Picture& picture : Pictures) {
        SCOPED_TRACE(picture.Name);
        const std::string png = WriteWithLibpng(picture);
        // libpng must read the picture first, so a failure below lies with the check and not with
        // the fixture.
        ASSERT_TRUE(LibpngReads(png));
        // Pieces as large as the file, of 1, of 7 and of 4096 bytes; every split must be found
        // whole.
        for (const std::size_t piece :
             {png.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}})
            EXPECT_TRUE(CheckedInPieces(png, piece)) << "in pieces of " << piece;
        // Width and Height are read after one Feed of the whole file.
        PngCheck check;
        check.Feed(png);
        EXPECT_EQ(check.Width(), static_cast<std::uint32_t>(picture.Width));
        EXPECT_EQ(check.Height(), static_cast<std::uint32_t>(picture.Height));
    }
}

// Encoders split the stream where they like: its header and its checksum may
// be cut across chunks too.
TEST(PngCheck, StreamCutIntoOneByteChunksIsWhole) {
    // Two rows, each a filter byte 0 and two grey bytes.
    const std::string raw("\0\1\2\0\3\4", 6);
    std::string idats;
    // Each byte of the stream goes in its own IDAT, so a chunk's length, type and CRC sit between
    // every two stream bytes, the stream header's and checksum's included.
    for (const char byte : Deflated(raw))
        idats += PngChunk("IDAT", std::string(1, byte));
    const std::string png = Made(Grey2x2Header, idats, {});
    ASSERT_TRUE(LibpngReads(png));
    EXPECT_TRUE(IsWholePng(png));
    // Pieces of 5 bytes then end at places that shift from chunk to chunk.
    EXPECT_TRUE(CheckedInPieces(png, 5));
}

// Image data are held, until inflated, in blocks of 2 MiB: data several
// blocks long, in chunks that end inside a block and one that spans two,
// arrive whole however they are cut, and a damage near their end is found.
TEST(PngCheck, ImageDataLongerThanTheirHoldingBlocksAreWholeAndTheirLastBytesCount) {
    constexpr std::uint32_t Width = 1024;
    constexpr std::uint32_t Height = 2000;
    // 2000 rows, each a filter byte 0 and 1024 * 3 pixel bytes: 2000 * 3073 = 6146000 bytes before
    // deflating.
    std::string raw;
    std::uint64_t seed = 88172645463325252u;
    for (std::uint32_t row = 0; row < Height; ++row) {
        raw += '\0';
        for (std::uint32_t byte = 0; byte < Width * 3; ++byte) {
            // Noise for most rows, so that the stream stays long; runs for
            // the rest, so that matches are copied too.
            seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
            // Every fifth row holds byte / 97: runs of 97 equal bytes rising from 0 to 31.
            raw += row % 5 == 0 ? static_cast<char>(byte / 97) : static_cast<char>(seed);
        }
    }
    const auto pictureOf = [&](const std::string& stream) {
        std::string idats;
        // 8 KiB chunks, then one of 3 MiB, then the rest in odd sizes.
        std::size_t at = 0;
        // 128 chunks of 8192 bytes cover the first MiB; the 3 MiB chunk after them runs from 1 MiB
        // to 4 MiB, across the 2 MiB mark; chunks of 100003 bytes take the rest.
        for (; at < (std::size_t{1} << 20); at += 8192)
            idats += PngChunk("IDAT", stream.substr(at, 8192));
        idats += PngChunk("IDAT", stream.substr(at, std::size_t{3} << 20));
        for (at += std::size_t{3} << 20; at < stream.size(); at += 100003)
            idats += PngChunk("IDAT", stream.substr(at, 100003));
        return Made(std::string("\0\0\4\0\0\0\7\xd0\x08\2\0\0\0", 13), idats, {});
    };
    const std::string stream = Deflated(raw);
    // More than 4 MiB, so the 100003-byte chunks exist and the data fill more than two holding
    // blocks.
    ASSERT_GT(stream.size(), std::size_t{4} << 20);
    const std::string sound = pictureOf(stream);
    ASSERT_TRUE(LibpngReads(sound));
    std::string late = stream;
    // One bit flipped 5000 bytes before the stream's end; libpng must refuse the result, so the
    // expectation below rests on libpng's verdict.
    late[late.size() - 5000] ^= 0x10;
    const std::string damaged = pictureOf(late);
    ASSERT_FALSE(LibpngReads(damaged));
    // The whole file at once, 64 KiB pieces and 1000003-byte pieces, which end at different places
    // relative to chunks and blocks.
    for (const std::size_t piece : {sound.size(), std::size_t{65536}, std::size_t{1000003}}) {
        EXPECT_TRUE(CheckedInPieces(sound, piece)) << "in pieces of " << piece;
        EXPECT_FALSE(CheckedInPieces(damaged, piece)) << "in pieces of " << piece;
    }
}

TEST(PngCheck, DamageIsRefused) {
    const std::string sound = WriteWithLibpng(Pictures[0]);
    const std::string palette = WriteWithLibpng(Pictures[4]);
    // Offset of the IDAT chunk's length field.
    const std::size_t idat = ChunkAt(sound, "IDAT");
    // The length from the two low bytes of the big-endian length field.
    const std::uint32_t idatLength =
        (std::uint8_t(sound[idat + 2]) << 8) | std::uint8_t(sound[idat + 3]);
    const auto changed = [](std::string png, std::size_t at, char to) {
        png[at] = to;
        return png;
    };
    // Removes a whole chunk: 4 length bytes, 4 type bytes, its data and 4 CRC bytes.
    const auto without = [](const std::string& png, std::string_view type) {
        const std::size_t at = ChunkAt(png, type);
        const std::size_t length = (std::uint8_t(png[at + 2]) << 8) | std::uint8_t(png[at + 3]);
        return png.substr(0, at) + png.substr(at + 12 + length);
    };
    // The last 12 bytes are IEND: length, type and CRC around empty data.
    const std::string iend = sound.substr(sound.size() - 12);
    const std::string beforeIend = sound.substr(0, sound.size() - 12);
    const std::string raw2x2("\0\1\2\0\3\4", 6); // rows of 1 + 2 bytes
    const std::string stream = Deflated(raw2x2);
    // IHDR's CRC starts at 8 + 8 + 13 = 29: the signature, IHDR's length and type, then its 13
    // data bytes. The tEXt case changes that chunk's first data byte, so its stored CRC no longer
    // matches. The split case puts an empty IDAT, then a tEXt, in front of the remaining image
    // data.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"not a PNG", "GIF89a" + sound.substr(6)},
        {"cut in the image data", sound.substr(0, idat + 8 + idatLength / 2)},
        {"cut before IEND", beforeIend},
        {"cut in IEND's CRC", sound.substr(0, sound.size() - 1)},
        {"a byte of the image data changed",
         changed(sound, idat + 8 + idatLength / 2,
                 static_cast<char>(sound[idat + 8 + idatLength / 2] ^ 0x40))},
        {"IHDR's CRC wrong", changed(sound, 8 + 8 + 13, static_cast<char>(sound[8 + 8 + 13] ^ 1))},
        {"an ancillary chunk's CRC wrong",
         changed(sound, ChunkAt(sound, "tEXt") + 8,
                 static_cast<char>(sound[ChunkAt(sound, "tEXt") + 8] ^ 1))},
        {"bytes after IEND", sound + "x"},
        {"no IDAT", without(sound, "IDAT")},
        {"a palette picture without PLTE", without(palette, "PLTE")},
        {"an unknown critical chunk", beforeIend + PngChunk("ABCD", "x") + iend},
        {"image data split by another chunk", beforeIend.substr(0, idat) + PngChunk("IDAT", "") +
                                                  PngChunk("tEXt", "a\0b") +
                                                  beforeIend.substr(idat) + iend},
        {"a row with filter type 5", GreyWithData(std::string("\0\1\2\5\3\4", 6))},
        {"a row too few", GreyWithData(raw2x2.substr(0, 3))},
        {"a byte too many", GreyWithData(raw2x2 + "x")},
        {"zero width", Made(std::string("\0\0\0\0\0\0\0\2\x08\0\0\0\0", 13), "")},
        {"16-bit palette", Made(std::string("\0\0\0\1\0\0\0\1\x10\3\0\0\0", 13),
                                PngChunk("IDAT", Deflated(std::string("\0\0\0", 3))), "abc")},
        {"the stream's checksum wrong", GreyWithStream(changed(stream, stream.size() - 1, '\0'))},
        {"the stream's header check wrong", GreyWithStream(changed(stream, 1, '\x9d'))},
        {"a preset dictionary asked for",
         GreyWithStream(std::string("\x78\x20\0\0\0\1", 6) + stream.substr(2))},
        {"a window over 32 KiB", GreyWithStream("\x88\x1c" + stream.substr(2))},
        {"not deflate", GreyWithStream("\x77\x09" + stream.substr(2))},
    };
    // The 2 x 2 fixture must be sound to both libpng and the check, so the row and stream cases
    // built from it fail only through their own change.
    ASSERT_TRUE(LibpngReads(GreyWithData(raw2x2)));
    ASSERT_TRUE(CheckedInPieces(GreyWithData(raw2x2), 1)) << "the fixture itself is sound";
    // The checksum case sets the last byte to zero, which changes the stream only if that byte is
    // not zero already.
    ASSERT_NE(stream.back(), '\0');
    // Each case is checked whole with IsWholePng and in 3-byte pieces, and both must refuse it.
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.Name);
        EXPECT_FALSE(IsWholePng(damaged.Bytes));
        EXPECT_FALSE(CheckedInPieces(damaged.Bytes, 3));
    }
}

} // namespace
} // namespace sorvak
