/*
 * Tests the GIF writer end to end. Load builds a device bitmap from a pixel function,
 * TGIFImage::AssignFrom reduces it to a frame, and Save writes it to a memory stream. The result
 * is then compared byte for byte or read back with test::DecodeGif. By default colours are mapped
 * onto a 216-entry web cube in a 256-entry table, which CubeTable and CubeIndex rebuild
 * independently to give expected values. Other tests drive the colour map, the lookups, the dither
 * scan, each reduction and dither, RLE packing, progress reports and file writing directly.
 */
#include "imaging/Gif.h"

#include "base/Exception.h"
#include "imaging/Bitmap.h"
#include "imaging/GifColorLookup.h"
#include "imaging/GifDitherers.h"
#include "imaging/Stream.h"
#include "tests/imaging/GifDecode.h"
#include "tests/imaging/WriterTestUtil.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

using namespace sorvak;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A clipboard bitmap of the given depth (32, 24 or 1) from top-down pixels.
void Load(TBitmap& bitmap, int width, int height, int depth,
          const std::function<Rgb(int x, int y)>& pixel, std::uint8_t fourth = 0) {
    DeviceBitmap device;
    device.Width = width;
    device.Height = height;
    device.BitsPerPixel = static_cast<std::uint16_t>(depth);
    // The same 32-bit row rounding as a BMP, for example width 13 at 1 bit gives 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
    // Zero-filled, so 1-bit rows only need their set bits, and every pad byte is 0.
    device.Bits.assign(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = device.Bits.data() + stride * y;
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            if (depth == 1) {
                // At 1 bit, any nonzero red counts as a set (white) pixel.
                if (c.r != 0)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                // Bytes go in blue, green, red order, with a fourth byte at 32 bits.
                std::uint8_t* p = row + x * (depth / 8);
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                // The fourth byte comes from the caller so a test can show that it is ignored.
                if (depth == 32)
                    p[3] = fourth;
            }
        }
    }
    // Row 0 of Bits is the top row, matching the pixel function's y.
    bitmap.LoadClipboardBitmap(CF_BITMAP, &device);
}

Bytes Save(TGIFImage& gif) {
    TMemoryStream stream;
    gif.WriteToStream(stream);
    return stream.Bytes();
}

Bytes SaveBitmap(const TBitmap& bitmap) {
    TGIFImage gif;
    gif.AssignFrom(bitmap);
    return Save(gif);
}

// Each channel maps to 0..5 by (c + 3) / 51. For example, 47 → 0, 48 → 1, 149 → 2, 150 → 3. Red is
// the most significant digit: index = r × 36 + g × 6 + b.
int CubeIndex(Rgb c) {
    return (c.r + 3) / 51 * 36 + (c.g + 3) / 51 * 6 + (c.b + 3) / 51;
}

// The 216 cube colours in red-major order, steps of 51, padded with zero triples to 256 entries
// (768 bytes).
Bytes CubeTable() {
    Bytes table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.insert(table.end(),
                             {std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)});
    table.resize(768, 0);
    return table;
}

void ExpectMessage(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no failure, expected " << message;
    } catch (const Exception& e) {
        // The exception text must match exactly.
        EXPECT_EQ(e.what(), message);
    }
}

// A frame with a colour map of n entries and all pixels 0.
std::unique_ptr<TGIFSubImage> FrameWithColors(TGIFImage& gif, int n, int width, int height) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    frame->SetSize(width, height);
    // Entry i has red i, so its position in the written table can be checked.
    for (int i = 0; i < n; ++i)
        frame->ColorMap().Add({std::uint8_t(i), 0, 0});
    return frame;
}

} // namespace

TEST(Gif, ExactFilesOfSmallBitmaps) {
    // The file is a 13-byte header and screen descriptor, a 10-byte image descriptor, the 768-byte
    // table, then the code size, one data block, the block terminator and the trailer: 13 + 10 +
    // 768 + 8 = 799.
    Bytes white = {'G', 'I',  'F', '8', '7', 'a', 1, 0, 1, 0, 0x77, 0,
                   0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0x87};
    const Bytes table = CubeTable();
    white.insert(white.end(), table.begin(), table.end());
    white.insert(white.end(), {0x08, 0x04, 0x00, 0xAF, 0x05, 0x04, 0x00, 0x3B});
    ASSERT_EQ(white.size(), 799u);
    // A picture with no pixels gives only the header and screen descriptor, then the trailer, with
    // no image.
    const Bytes empty = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x77, 0, 0, 0x3B};

    struct Case {
        const char* name;
        int width, height, depth;
        Rgb color;
        const Bytes& expected;
    };
    const Case cases[] = {
        {"24-bit white", 1, 1, 24, {255, 255, 255}, white},
        {"32-bit white", 1, 1, 32, {255, 255, 255}, white},
        {"monochrome white", 1, 1, 1, {255, 255, 255}, white},
        {"0 x 0", 0, 0, 32, {0, 0, 0}, empty},
        {"0 wide", 0, 5, 32, {0, 0, 0}, empty},
        {"0 high", 7, 0, 24, {0, 0, 0}, empty},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        // White at all three depths must give the same file, so the 1-bit path maps a set bit onto
        // cube entry 215.
        Load(bitmap, c.width, c.height, c.depth, [&](int, int) { return c.color; });
        EXPECT_EQ(SaveBitmap(bitmap), c.expected) << c.name;
    }
}

TEST(Gif, PackedBytesFollowTheColourMapSize) {
    struct Case {
        int colors;
        std::uint8_t screen, image;
        int tableEntries, codeSize;
    };
    // The table holds n colours rounded up to a power of two, with at least 2. The low three bits
    // of each packed byte are log2(size) - 1. For example, 10 colours → 16 entries → 3, so 0x33
    // and 0x83. The code size is the table's bit count, but never below 2.
    const Case cases[] = {
        {1, 0x00, 0x80, 2, 2},     {2, 0x00, 0x80, 2, 2},     {3, 0x11, 0x81, 4, 2},
        {10, 0x33, 0x83, 16, 4},   {16, 0x33, 0x83, 16, 4},   {17, 0x44, 0x84, 32, 5},
        {129, 0x77, 0x87, 256, 8}, {256, 0x77, 0x87, 256, 8},
    };
    for (const Case& c : cases) {
        TGIFImage gif;
        gif.Add(FrameWithColors(gif, c.colors, 3, 2));
        const Bytes out = Save(gif);
        // The output must reach past the table, whose size the cases give.
        ASSERT_GT(out.size(), 24u + 3 * c.tableEntries);
        EXPECT_EQ(out[10], c.screen) << c.colors;
        EXPECT_EQ(out[22], c.image) << c.colors;
        // Entries, then zero triples up to the table size.
        EXPECT_EQ(out[23 + 3 * (c.colors - 1)], std::uint8_t(c.colors - 1)) << c.colors;
        // The byte right after the padded table is the starting code size.
        EXPECT_EQ(out[23 + 3 * c.tableEntries], c.codeSize) << c.colors;
        for (int i = c.colors; i < c.tableEntries; ++i)
            EXPECT_EQ(out[23 + 3 * i], 0) << c.colors;
        const auto decoded = test::DecodeGif(out);
        EXPECT_EQ(decoded.palette.size(), 3u * c.tableEntries);
        // A 3 × 2 frame whose pixels are all 0.
        EXPECT_EQ(decoded.pixels, Bytes(6, 0));
    }
}

TEST(Gif, ColourMapCapacityAndOverflow) {
    // The cases show a capacity of 16 up to 16 entries, then the next multiple of 32. For example,
    // 17 → 32, 200 → 224, 225 → 256.
    const std::pair<int, int> cases[] = {{1, 16},  {16, 16},   {17, 32},   {32, 32},
                                         {33, 64}, {200, 224}, {225, 256}, {256, 256}};
    for (auto [count, capacity] : cases) {
        TGIFColorMap map;
        for (int i = 0; i < count; ++i)
            map.Add({});
        EXPECT_EQ(map.Capacity(), capacity) << count;
    }
    // The bits needed to index count entries, with 0 entries needing 0 and 1 entry needing 1. For
    // example, 129 → 8.
    const std::pair<int, int> bits[] = {{0, 0}, {1, 1},   {2, 1},   {3, 2},  {4, 2},
                                        {5, 3}, {128, 7}, {129, 8}, {256, 8}};
    for (auto [count, expected] : bits) {
        TGIFColorMap map;
        map.Assign(std::vector<TGIFColor>(count));
        EXPECT_EQ(map.BitsPerPixel(), expected) << count;
    }
    TGIFColorMap full;
    full.Assign(std::vector<TGIFColor>(256));
    // The 257th entry cannot fit.
    ExpectMessage([&] { full.Add({}); }, "Color table overflow");
}

TEST(Gif, VersionAndItsFailures) {
    TGIFImage none;
    // An image with no frames has no version to write.
    ExpectMessage([&] { Save(none); }, "Unsupported GIF version");

    TGIFImage sorted;
    // Setting the sort flag forces GIF89a. The packed byte then carries the local table, the sort
    // bit 0x20 and size bits 1, which means 4 entries.
    sorted.Add(FrameWithColors(sorted, 4, 2, 2)).ColorMap().SetSorted(true);
    Bytes out = Save(sorted);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF89a");
    EXPECT_EQ(out[22], 0x80 | 0x20 | 1);

    TGIFImage commented;
    auto& frame = commented.Add(FrameWithColors(commented, 2, 2, 2));
    auto comment = std::make_unique<TGIFCommentExtension>(&commented);
    comment->Text = "hi";
    frame.Extensions().Add(std::move(comment));
    out = Save(commented);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF89a");
    // Without a global table, the frame's comment extension comes first at byte 13: introducer
    // 0x21, label 0xFE, a 2-byte sub-block, the terminator, then the image descriptor 0x2C.
    const Bytes block = {0x21, 0xFE, 2, 'h', 'i', 0, 0x2C};
    EXPECT_EQ(Bytes(out.begin() + 13, out.begin() + 20), block);
    EXPECT_EQ(test::DecodeGif(out).pixels, Bytes(4, 0));

    // The image list takes only frames and rejects a trailer object.
    ExpectMessage([&] { none.Add(std::make_unique<TGIFTrailer>(&none)); },
                  "Object type not supported for operation");
}

TEST(Gif, PixelOutsideTheColourMapFails) {
    TGIFImage gif;
    auto& frame = gif.Add(FrameWithColors(gif, 200, 4, 1));
    // With 200 entries the valid indices are 0..199, so 200 is outside.
    frame.Data() = {0, 199, 200, 1};
    ExpectMessage([&] { Save(gif); }, "Color not in color table");
    frame.Data().pop_back(); // fewer pixels than the size asks for
    ExpectMessage([&] { Save(gif); }, "Invalid image dimensions");
}

TEST(Gif, WebCubeLookup) {
    struct Case {
        Rgb in;
        int index;
        Rgb chosen;
    };
    // Each case follows CubeIndex. For example, 48 → 1 on every channel → 36 + 6 + 1 = 43 with
    // colour 51. 251, 252, 200 → 4, 5, 3, which gives 204, 255, 153.
    const Case cases[] = {
        {{25, 25, 25}, 0, {0, 0, 0}},
        {{48, 48, 48}, 43, {51, 51, 51}},
        {{47, 98, 99}, 0 + 6 + 2, {0, 51, 102}},
        {{255, 0, 0}, 180, {255, 0, 0}},
        {{255, 255, 255}, 215, {255, 255, 255}},
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{251, 252, 200}, 4 * 36 + 5 * 6 + 3, {204, 255, 153}},
        {{149, 150, 1}, 2 * 36 + 3 * 6, {102, 153, 0}},
    };
    TNetscapeColorLookup lookup;
    EXPECT_EQ(lookup.Colors(), 216);
    for (const Case& c : cases) {
        Rgb v = c.in;
        // Lookup also writes the chosen cube colour back into its three arguments.
        EXPECT_EQ(lookup.Lookup(v.r, v.g, v.b), c.index) << int(c.in.r) << "," << int(c.in.g);
        EXPECT_EQ(v.r, c.chosen.r);
        EXPECT_EQ(v.g, c.chosen.g);
        EXPECT_EQ(v.b, c.chosen.b);
    }
}

TEST(Gif, GiflibReadsExactlyTheWebCubePixels) {
    // Seeded random pictures of odd sizes, and gradients that differ along
    // each axis and channel, so flipped rows or swapped channels show.
    struct Picture {
        int width, height, depth;
        std::function<Rgb(int, int)> pixel;
    };
    std::mt19937 random(1234);
    std::vector<Picture> pictures;
    const std::pair<int, int> sizes[] = {{1, 1}, {47, 33}, {3, 257}, {301, 7}, {255, 2}};
    for (auto [w, h] : sizes)
        for (int depth : {24, 32}) {
            const unsigned seed = random();
            pictures.push_back(
                {w, h, depth, [seed, w = w](int x, int y) {
                     std::mt19937 r(seed + static_cast<unsigned>(y * w + x));
                     return Rgb{std::uint8_t(r()), std::uint8_t(r()), std::uint8_t(r())};
                 }});
        }
    pictures.push_back({47, 33, 32, [](int x, int y) {
                            // Dividing by 46 and 32, the last column and row, makes the gradients
                            // reach 255. The blue corner marks the orientation.
                            return Rgb{std::uint8_t(x * 255 / 46), std::uint8_t(y * 255 / 32),
                                       std::uint8_t(x < 10 && y < 5 ? 255 : 30)};
                        }});
    pictures.push_back({33, 47, 24, [](int x, int y) {
                            return Rgb{std::uint8_t(y * 5), std::uint8_t(255 - x * 7),
                                       std::uint8_t((x + y) % 256)};
                        }});
    // Flat areas with runs, as on a desktop.
    pictures.push_back({640, 31, 32, [](int x, int y) {
                            return x < 200 ? Rgb{240, 240, 240}
                                           : Rgb{std::uint8_t(y * 8), 60, std::uint8_t(x / 3)};
                        }});

    for (const Picture& p : pictures) {
        TBitmap bitmap;
        Load(bitmap, p.width, p.height, p.depth, p.pixel);
        const auto decoded = test::DecodeGif(SaveBitmap(bitmap));
        ASSERT_EQ(decoded.width, p.width);
        ASSERT_EQ(decoded.height, p.height);
        EXPECT_EQ(decoded.screenWidth, p.width);
        EXPECT_FALSE(decoded.interlaced);
        // The default reduction writes the full cube table.
        ASSERT_EQ(decoded.palette, CubeTable());
        Bytes expected;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                expected.push_back(static_cast<std::uint8_t>(CubeIndex(p.pixel(x, y))));
        EXPECT_EQ(decoded.pixels, expected) << p.width << "x" << p.height << " " << p.depth;
    }
}

TEST(Gif, MonochromeAndFourthByte) {
    auto checker = [](int x, int y) {
        return (x + 2 * y) % 3 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    };
    TBitmap mono;
    Load(mono, 13, 5, 1, checker);
    const auto decoded = test::DecodeGif(SaveBitmap(mono));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(decoded.pixels[y * 13 + x], checker(x, y).r ? 215 : 0);

    TBitmap zero, noise;
    Load(zero, 13, 5, 32, checker, 0);
    Load(noise, 13, 5, 32, checker, 0xA5);
    // Junk in the fourth byte must not change the output.
    EXPECT_EQ(SaveBitmap(zero), SaveBitmap(noise));
}

TEST(Gif, SizesBeyondSixteenBitsAreRefused) {
    // Each case has one side past 65535, the largest value a GIF's 16-bit size fields hold.
    const std::pair<int, int> cases[] = {{1, 65536}, {65536, 1}, {3, 100000}};
    for (auto [w, h] : cases) {
        TBitmap bitmap;
        Load(bitmap, w, h, 1, [](int, int) { return Rgb{0, 0, 0}; });
        TGIFImage gif;
        ExpectMessage([&] { gif.AssignFrom(bitmap); },
                      "Image too large for GIF: width and height must not exceed 65535");
        // A refused conversion adds no frame, so saving fails as it would for an empty image.
        EXPECT_EQ(gif.Images().Count(), 0);
        ExpectMessage([&] { Save(gif); }, "Unsupported GIF version");
    }
    // The largest size that fits is written and read back.
    TBitmap widest;
    Load(widest, 65535, 1, 1, [](int x, int) { return x % 2 ? Rgb{255, 255, 255} : Rgb{}; });
    const auto decoded = test::DecodeGif(SaveBitmap(widest));
    ASSERT_EQ(decoded.width, 65535);
    // Odd x is white, so the last pixel, x = 65534, is black (0), and x = 65533 is white (215).
    EXPECT_EQ(decoded.pixels[65534], 0);
    EXPECT_EQ(decoded.pixels[65533], 215);
}

TEST(Gif, OtherReductionsAndDithersGiveValidFrames) {
    std::mt19937 random(5);
    const int width = 37, height = 23;
    std::vector<Rgb> pixels(width * height);
    for (auto& p : pixels)
        p = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
    TBitmap bitmap;
    Load(bitmap, width, height, 32, [&](int x, int y) { return pixels[y * width + x]; });

    // Tries every reduction from ReduceSystem20 to ReduceOctreeSystem with every dither from
    // DitherOff to DitherBurkes.
    for (int method = ReduceSystem20; method <= ReduceOctreeSystem; ++method) {
        for (int dither = DitherOff; dither <= DitherBurkes; ++dither) {
            TGIFImage gif;
            gif.ReduceMethod = method;
            gif.DitherKind = dither;
            gif.ReduceBits = 5;
            gif.AssignFrom(bitmap);
            const auto& frame = gif.Images()[0];
            // The frame's table has 256 entries whatever the method. Only the indices used differ.
            ASSERT_EQ(frame.ColorMap().Count(), 256) << method << "/" << dither;
            const auto decoded = test::DecodeGif(Save(gif));
            ASSERT_EQ(decoded.pixels.size(), pixels.size());
            int used = 0;
            for (std::uint8_t index : decoded.pixels)
                used = std::max(used, int(index));
            const int expectedColors = method == ReduceGray4        ? 4
                                       : method == ReduceMonochrome ? 2
                                       : method == ReduceSystem20   ? 20
                                       : method == ReduceOctree     ? 32
                                                                    : 256;
            EXPECT_LT(used, expectedColors) << method << "/" << dither;
            if (dither != DitherOff)
                continue;
            // Without dithering each pixel takes its own colour's entry.
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const Rgb p = pixels[i];
                // The weights add up to 256, so lum >> 8 is a 0..255 grey. For example, white
                // gives 65280 >> 8 = 255.
                const int lum = 77 * p.r + 150 * p.g + 29 * p.b;
                if (method == ReduceGray256) {
                    ASSERT_EQ(decoded.pixels[i], lum >> 8);
                } else if (method == ReduceMonochrome) {
                    ASSERT_EQ(decoded.pixels[i], lum >= 32513 ? 1 : 0);
                }
            }
        }
    }
}

TEST(Gif, NearestColourLookupPrefersExactAndLowestEntries) {
    // Entry 2 repeats black, so an exact match must still choose entry 0.
    const std::vector<TGIFColor> palette = {{0, 0, 0}, {128, 128, 128}, {0, 0, 0}, {10, 0, 0}};
    TFastColorLookup lookup(palette);
    struct Case {
        Rgb in;
        int index;
    };
    // (5, 0, 0) is as near to entries 0 and 3; the lowest wins.
    const Case cases[] = {{{0, 0, 0}, 0}, {{10, 0, 0}, 3}, {{100, 100, 100}, 1}, {{5, 0, 0}, 0}};
    for (const Case& c : cases) {
        Rgb v = c.in;
        EXPECT_EQ(lookup.Lookup(v.r, v.g, v.b), c.index) << int(c.in.r);
        // The lookup replaces the input colour with the chosen entry's colour.
        EXPECT_EQ(v.r, palette[c.index].Red);
    }
}

TEST(Gif, DirectWebCubeRowsMatchTheAlternatingScan) {
    // The reduction maps cube rows in one pass (16 pixels at a time for 4-byte
    // pixels); walking them through the scan engine, right to left on every
    // second row, must give the same indices, and the fourth byte of a pixel
    // must play no part. Channel sweeps cover every threshold.
    const int width = 61, height = 8;
    std::mt19937 random(9);
    Bytes source(width * height * 3);
    // The first 256 pixels are sweeps: byte i belongs to pixel i / 3 and channel i % 3, with value
    // pixel + 0, 85 or 170, wrapping at 256. This way each channel passes every value. The
    // remaining bytes are random.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = i < 256 * 3 ? std::uint8_t(i / 3 + (i % 3) * 85) : std::uint8_t(random());
    for (int bytesPerPixel : {3, 4}) {
        TGIFRowSource rows;
        rows.Width = width;
        rows.Height = height;
        rows.BytesPerPixel = bytesPerPixel;
        // Copies the 3-byte source pixels at the requested spacing. At 4 bytes the fourth byte is
        // random on every read.
        rows.ReadRow = [&](int y, std::uint8_t* row) -> const std::uint8_t* {
            for (int x = 0; x < width; ++x) {
                std::copy_n(source.begin() + (y * width + x) * 3, 3, row + x * bytesPerPixel);
                if (bytesPerPixel == 4)
                    row[x * 4 + 3] = std::uint8_t(random());
            }
            return row;
        };
        // A reduction to the web cube without dithering or a caller palette.
        const TGIFDib dib = ReduceColors(rows, ReduceWebCube, DitherOff, 8, nullptr);

        TNetscapeColorLookup lookup;
        TDitherEngine engine(width, lookup);
        std::vector<int> columns;
        for (int y = 0; y < height; ++y) {
            // Column gives the next column in the current direction and leaves 0..width - 1 when
            // the row is done.
            for (int x = engine.Column(); x >= 0 && x < width; x = engine.Column()) {
                columns.push_back(x);
                const std::uint8_t* p = source.data() + (y * width + x) * 3;
                // The source bytes are blue, green, red, so p[2] is red.
                std::uint8_t r = p[2], g = p[1], b = p[0];
                ASSERT_EQ(dib.Pixels[y * width + x], engine.Dither(r, g, b))
                    << x << "," << y << " at " << bytesPerPixel << " bytes";
            }
            engine.NextLine();
        }
        ASSERT_EQ(columns.size(), std::size_t(width * height));
        // The first row ends at the right edge, and the second row starts there too.
        EXPECT_EQ(columns[width - 1], width - 1);
        EXPECT_EQ(columns[width], width - 1); // the second row runs right to left
        EXPECT_EQ(columns[2 * width], 0);
    }
}

TEST(Gif, OctreeKeepsFewColoursExactly) {
    // Distinct in their top five bits per channel, so the lookup's cache
    // cannot merge them.
    const std::vector<Rgb> colors = {
        {0, 0, 0}, {255, 0, 0}, {10, 200, 30}, {10, 200, 60}, {128, 128, 128}};
    TBitmap bitmap;
    Load(bitmap, 17, 9, 32, [&](int x, int y) { return colors[(x * 3 + y) % colors.size()]; });
    TGIFImage gif;
    gif.ReduceMethod = ReduceOctree;
    gif.AssignFrom(bitmap);
    const auto decoded = test::DecodeGif(Save(gif));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) {
            const int i = decoded.pixels[y * 17 + x];
            const Rgb expected = colors[(x * 3 + y) % colors.size()];
            ASSERT_EQ(decoded.palette[i * 3], expected.r) << x << "," << y;
            ASSERT_EQ(decoded.palette[i * 3 + 1], expected.g) << x << "," << y;
            ASSERT_EQ(decoded.palette[i * 3 + 2], expected.b) << x << "," << y;
        }
}

TEST(Gif, ReductionWithoutPaletteOrColours) {
    TBitmap bitmap;
    std::mt19937 random(3);
    Load(bitmap, 20, 20, 24, [&](int, int) {
        return Rgb{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
    });
    // More than 256 colours kept as they are overflow the table.
    TGIFImage none;
    // Four hundred random colours give more than 256 distinct ones, so keeping them unchanged
    // fails, and no frame is added.
    none.ReduceMethod = ReduceNone;
    ExpectMessage([&] { none.AssignFrom(bitmap); }, "Color table overflow");
    EXPECT_EQ(none.Images().Count(), 0);

    // Few colours are kept in order of first appearance.
    TBitmap few;
    // x % 3 × 100 gives reds 0, 100, 200, which are added to the table in order of first
    // appearance.
    Load(few, 5, 3, 32, [](int x, int) { return Rgb{std::uint8_t(x % 3 * 100), 7, 9}; });
    none.AssignFrom(few);
    ASSERT_EQ(none.Images()[0].ColorMap().Count(), 3);
    EXPECT_EQ(none.Images()[0].ColorMap()[1], (TGIFColor{100, 7, 9}));
    const auto decoded = test::DecodeGif(Save(none));
    // Each row of 5 is x % 3: 0, 1, 2, 0, 1.
    EXPECT_EQ(decoded.pixels, (Bytes{0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 0, 1}));

    // No caller palette, or an unknown dither: the frame keeps its size and
    // has neither colours nor a table.
    for (auto [method, dither] : {std::pair{int(ReduceCustomPalette), 0}, std::pair{6, 7}}) {
        TGIFImage gif;
        gif.ReduceMethod = method;
        gif.DitherKind = dither;
        gif.AssignFrom(bitmap);
        EXPECT_EQ(gif.Images()[0].ColorMap().Count(), 0);
        const Bytes out = Save(gif);
        // The image descriptor's local-table flag is clear.
        EXPECT_EQ(out[22] & 0x80, 0);
        // The frame keeps its 20 × 20 size with every pixel 0.
        EXPECT_EQ(test::DecodeGif(out).pixels, Bytes(400, 0));
    }
}

TEST(Gif, RunLengthPackingDecodes) {
    TBitmap bitmap;
    // Twenty-wide stripes give long runs for RLE. The other stripes vary by row.
    Load(bitmap, 131, 17, 32, [](int x, int y) {
        return x / 20 % 2 ? Rgb{255, 0, 0} : Rgb{std::uint8_t(y * 10), 0, 255};
    });
    TGIFImage lzw, rle;
    rle.PackMethod = PackRLE;
    lzw.AssignFrom(bitmap);
    rle.AssignFrom(bitmap);
    // RLE packing is checked by decoding it, since its bytes differ from LZW.
    EXPECT_EQ(test::DecodeGif(Save(rle)).pixels, test::DecodeGif(Save(lzw)).pixels);
}

TEST(Gif, ProgressIsReported) {
    TBitmap bitmap;
    Load(bitmap, 10, 70, 32, [](int, int) { return Rgb{}; });
    TGIFImage gif;
    std::vector<std::pair<std::string, int>> seen;
    // Records each report as its text followed by the stage number, with its percent.
    gif.OnProgress = [&](TProgressStage stage, int percent, const std::string& text) {
        seen.push_back({text + std::to_string(static_cast<int>(stage)), percent});
    };
    gif.AssignFrom(bitmap);
    Save(gif);
    ASSERT_FALSE(seen.empty());
    // Converting reports stage 0 first. Saving ends at stage 2 with 100 percent.
    EXPECT_EQ(seen.front().first, "Converting...0");
    EXPECT_EQ(seen.back(), (std::pair<std::string, int>{"Saving...2", 100}));
}

TEST(Gif, WriteToFileCreatesReplacesAndReportsFailures) {
    const test::TempDir temp;
    const std::filesystem::path& dir = temp.Path();
    const std::string path = (dir / "a.gif").string();
    {
        // An existing file longer than the GIF proves the write replaces it.
        std::ofstream old(path);
        old << std::string(5000, 'x');
    }
    TBitmap bitmap;
    Load(bitmap, 9, 4, 32, [](int x, int y) {
        return Rgb{std::uint8_t(x * 20), 0, std::uint8_t(y)};
    });
    TGIFImage gif;
    gif.AssignFrom(bitmap);
    gif.WriteToFile(FilePath::FromSystem(path));
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file, Save(gif));

    const std::string missing = (dir / "no" / "b.gif").string();
    try {
        gif.WriteToFile(FilePath::FromSystem(missing));
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        const std::string text = e.what();
        // The message starts with the quoted full path and also contains the creation-failure
        // text.
        EXPECT_EQ(text.rfind("ファイル \"" + missing + "\". ", 0), 0u) << text;
        EXPECT_NE(text.find("を作成できません"), std::string::npos) << text;
    }

    // Every limit ends before the 768-byte table and the rest of the file are written, so each
    // write must fail with the stream write error.
    for (std::size_t room : {0u, 10u, 100u, 800u}) {
        test::ShortStream stream(room);
        ExpectMessage([&] { gif.WriteToStream(stream); }, "ストリームへの書き込みエラー");
    }
}
