// What the program takes from the clipboard's owner, and when: owners that
// vanish or hang, pictures of any size, pictures that cannot be read.
#include "tests/e2e/Session.h"
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <thread>
#include <zlib.h>

using namespace sorvak::e2e;
using sorvak::test::RgbPngWith;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Prepends "convert" to the arguments and runs it with the session's environment and a 120 s
// limit; only standard output comes back, so a failed conversion shows up later as missing or
// wrong bytes.
std::string Convert(Session& session, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, session.Environment(), 120s).Output;
}

// ImageMagick's view of one pixel: "r,g,b".
std::string PixelAt(Session& session, const fs::path& file, int x, int y) {
    // For (12, 9) the crop argument is "1x1+12+9"; with "-depth 8" and "rgb:-" that one pixel goes
    // to standard output as three raw bytes: red, green, blue.
    const std::string rgb = Convert(session, {file.string(), "-crop",
                                              "1x1+" + std::to_string(x) + "+" + std::to_string(y),
                                              "-depth", "8", "rgb:-"});
    // Any other length, such as a failed run or a point outside the picture, gives a text that no
    // "r,g,b" triple can equal.
    if (rgb.size() != 3)
        return "<no pixel>";
    // Each byte passes through unsigned char first, so a value such as 200 prints as "200" even
    // where plain char is signed.
    return std::to_string(static_cast<unsigned char>(rgb[0])) + "," +
           std::to_string(static_cast<unsigned char>(rgb[1])) + "," +
           std::to_string(static_cast<unsigned char>(rgb[2]));
}

std::string SizeOf(Session& session, const fs::path& file) {
    // The format "%wx%h" prints, for example, "31x17" with no newline, and the tests compare
    // against exactly that.
    return RunCommand({"identify", "-format", "%wx%h", file.string()}, session.Environment(), 60s)
        .Output;
}

// A sound PNG header for a picture no memory holds, and a token of data.
std::string HugePngHeader(std::uint32_t width, std::uint32_t height) {
    // The explicit length of 8 keeps the zero bytes inside the literal, where the single-argument
    // string constructor would stop. Only the header's width and height are large; the file itself
    // stays tiny.
    return RgbPngWith(width, height, std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
}

// Rows and columns differ, so a flipped or transposed picture shows.
std::array<unsigned char, 3> PagePixel(int x, int y) {
    // Each channel keeps the low 8 bits of its value. For (777, 12345): red is 5439 mod 256 = 63,
    // green is 12345 / 71 = 173, and blue is 13122 & 0xFF = 66. Green stays below 256 only while y
    // < 18176, so it wraps in the 20000-row picture.
    return {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y / 71),
            static_cast<unsigned char>((x + y) & 0xFF)};
}

// An 8-bit RGB PNG, packed row by row so that no raw copy of a huge
// picture is ever held.
std::string RgbPng(int width, int height,
                   const std::function<std::array<unsigned char, 3>(int, int)>& pixel,
                   int level = 1) {
    // Zero initialisation leaves zalloc, zfree and opaque null, which makes zlib use its default
    // allocator. Level 0 stores the rows uncompressed; level 1 compresses fastest.
    z_stream z{};
    deflateInit(&z, level);
    // One row buffer is reused for every row: a leading zero byte, which is PNG's filter type
    // None, then three bytes per pixel. For width 1920 that is 5761 bytes. The size_t arithmetic
    // keeps 3 * width out of int.
    std::string packed, row(1 + 3 * std::size_t(width), '\0');
    // Compressed output drains through this 64 KiB buffer into packed, so memory grows only with
    // the compressed size.
    std::array<unsigned char, 1 << 16> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto rgb = pixel(x, y);
            std::copy(rgb.begin(), rgb.end(), row.begin() + 1 + 3 * std::size_t(x));
        }
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = static_cast<uInt>(row.size());
        // Only the last row asks for Z_FINISH, which closes the stream with its trailer. Earlier
        // rows use Z_NO_FLUSH, so zlib may carry data across row boundaries.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A call that fills out completely may still have output pending, so deflate is called
        // again until it leaves room. A partly filled buffer means this row's input is consumed,
        // or, under Z_FINISH, that the stream is complete.
        do {
            z.next_out = out.data();
            z.avail_out = out.size();
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    // Frees zlib's state; packed already holds the whole zlib stream that becomes the PNG's image
    // data.
    deflateEnd(&z);
    return RgbPngWith(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      packed);
}

// A full-page screenshot.
std::string PagePng(int width, int height) {
    return RgbPng(width, height, PagePixel);
}

// Width and height as a file's header states them (BMP, PNG, GIF, JPEG).
std::pair<int, int> HeaderSize(const std::string& f) {
    // Indices past the end read as 0, so a short or empty file yields sizes of 0 rather than a
    // read outside the string.
    auto u8 = [&](std::size_t i) { return i < f.size() ? static_cast<unsigned char>(f[i]) : 0u; };
    auto le16 = [&](std::size_t i) { return int(u8(i) | u8(i + 1) << 8); };
    auto le32 = [&](std::size_t i) { return int(le16(i) | le16(i + 2) << 16); };
    auto be16 = [&](std::size_t i) { return int(u8(i) << 8 | u8(i + 1)); };
    auto be32 = [&](std::size_t i) { return int(be16(i) << 16 | be16(i + 2)); };
    // rfind at position 0 can only match at the start, so this is a prefix test. A BMP's info
    // header holds the width at offset 18 and the height at 22, both little-endian.
    if (f.rfind("BM", 0) == 0)
        return {le32(18), le32(22)};
    // The 8-byte signature, IHDR's length and its type take up 16 bytes, so IHDR's big-endian
    // width starts at 16 and its height at 20.
    if (f.rfind("\x89PNG", 0) == 0)
        return {be32(16), be32(20)};
    // GIF's logical screen descriptor follows the 6-byte signature: width at 6, height at 8, both
    // 16-bit little-endian.
    if (f.rfind("GIF8", 0) == 0)
        return {le16(6), le16(8)};
    // JPEG: walk the markers to the frame header.
    for (std::size_t i = 2; i + 9 < f.size();) {
        // The walk starts past the 2-byte start-of-image marker; any byte other than 0xFF where a
        // marker belongs ends it with sizes of 0.
        if (u8(i) != 0xFF)
            break;
        const unsigned marker = u8(i + 1);
        // Markers C0 to C2 are the baseline, extended and progressive frame headers. The length
        // and a precision byte come first, so the height sits at i+5 and the width at i+7, and the
        // pair is swapped into width-first order.
        if (marker >= 0xC0 && marker <= 0xC2)
            return {be16(i + 7), be16(i + 5)};
        // A segment's length counts its own two bytes but not the marker's two, hence the extra 2.
        i += 2 + be16(i + 2);
    }
    // An unknown format, or a JPEG with no frame header, gives {0, 0}, which no expected size
    // matches.
    return {0, 0};
}

} // namespace

TEST(ClipboardTrust, OwnerGoneWhileTheDialogIsOpenLosesNothing) {
    Session session;
    const std::string text = "first line\nzweite Zeile\n日本語の三行目";
    // Every text case expects each "\n" turned into "\r\n" plus one final "\r\n".
    const std::string saved = "first line\r\nzweite Zeile\r\n日本語の三行目\r\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> offer;
        std::string file;
    } cases[] = {
        {"text road", {{"text", text}}, saved},
        {"utf-8 mime only", {{"text/plain;charset=utf-8", text}}, saved},
        {"web link list",
         {{"text/uri-list", "https://example.org/a\r\n"}},
         "https://example.org/a\r\n"},
    };
    const fs::path target = session.WorkDir() / "saved.txt";
    // The order matters. The dialog's appearance shows the clipboard was already read; only then
    // does the owner leave, and only then is the name typed. A fatal assertion inside the lambda
    // returns from the lambda alone, so the loop goes on to the next case.
    auto saveAfterOwnerLeft = [&](const std::function<void()>& leave) {
        session.StartProgram();
        ASSERT_FALSE(session.WaitForWindow(TextDialogTitle).empty());
        leave();
        session.Type(target.string());
        session.Key("Return");
        ASSERT_EQ(session.WaitForExit(), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the old file keeps an earlier case's file from passing this one.
        fs::remove(target);
        session.OwnClipboard(c.offer);
        saveAfterOwnerLeft([&] { session.DropClipboard(); });
        EXPECT_EQ(ReadFileBytes(target), c.file);
    }
    // Single X11 text targets, as older programs offer them; the owner (xclip)
    // goes when another program takes the clipboard.
    struct Raw {
        const char* target;
        std::string bytes, file;
    } raws[] = {{"UTF8_STRING", text, saved}, {"STRING", "caf\xE9", "caf\xC3\xA9\r\n"}};
    for (const Raw& r : raws) {
        SCOPED_TRACE(r.target);
        fs::remove(target);
        const fs::path source = session.WorkDir() / "raw";
        WriteFileBytes(source, r.bytes);
        // The session's own owner steps aside first so that xclip can take the selection.
        session.DropClipboard();
        // The target name and the file path reach the script as $0 and $1, so neither needs
        // quoting inside it; xclip's output is discarded.
        RunCommand({"sh", "-c", "xclip -selection clipboard -t \"$0\" -i \"$1\" >/dev/null 2>&1",
                    r.target, source.string()},
                   session.Environment());
        fs::remove(source);
        // Taking the clipboard with "replaced" ends xclip's ownership. The file must still hold
        // the original bytes, which shows the program kept what it read when the dialog opened.
        saveAfterOwnerLeft([&] { session.OwnClipboard({{"text", "replaced"}}); });
        EXPECT_EQ(ReadFileBytes(target), r.file);
    }

    const fs::path picture = session.WorkDir() / "source.png";
    // A 31x17 red-to-blue gradient is offered with text beside it, and the picture dialog must be
    // the one that opens.
    Convert(session, {"-size", "31x17", "gradient:red-blue", "-depth", "8", picture.string()});
    session.OwnClipboard({{"image/png", ReadFileBytes(picture)}, {"text", "beside"}});
    session.StartProgram();
    ASSERT_FALSE(session.WaitForWindow(PictureDialogTitle).empty());
    session.DropClipboard();
    const fs::path written = session.WorkDir() / "picture.png";
    session.Type(written.string());
    session.Key("Return");
    ASSERT_EQ(session.WaitForExit(), 0);
    // The size and three pixels (two corners and one inner point) must match the source as
    // ImageMagick reads both files.
    EXPECT_EQ(SizeOf(session, written), "31x17");
    for (auto [x, y] : {std::pair{0, 0}, {30, 16}, {12, 9}})
        EXPECT_EQ(PixelAt(session, written, x, y), PixelAt(session, picture, x, y));
}

TEST(ClipboardTrust, OwnerThatDoesNotAnswerGivesTheClipboardErrorWithinSeconds) {
    Session session;
    session.OwnClipboard({{"text", "never handed over"}});
    // Once stopped, the owner still holds the clipboard but answers no request, and the program
    // starts only after that.
    session.StopOwner();
    const auto start = std::chrono::steady_clock::now();
    session.StartProgram();
    // A window titled exactly Sorvak is the error box. The 30 s here is only how long to look; the
    // bound under test is the 6 s below, measured from the program's start.
    ASSERT_FALSE(session.WaitForWindow("^Sorvak$", 30000).empty()) << "no error box";
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, 6s);
    std::printf("a hung owner cost %lld ms up to the error box\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    // No information box may come with or after the error.
    EXPECT_TRUE(session.WaitForWindow("^情報$", 500).empty());
    session.Key("Return");
    EXPECT_EQ(session.WaitForExit(), 0);
    // After this error nothing is stored in the settings file.
    EXPECT_EQ(ReadFileBytes(session.SettingsPath()), "");
    session.ContinueOwner();
}

TEST(ClipboardTrust, FullPageScreenshotIsSavedInEveryFormat) {
    // ImageMagick's policy refuses pictures this high, so the test reads the
    // files' headers itself and checks BMP pixels by hand.
    constexpr int W = 1920, H = 18000;
    Session session;
    // PagePng packs 1920 x 18000 = 34,560,000 pixels row by row at level 1, and each of the four
    // saves gets up to 300 s.
    session.OwnClipboard({{"image/png", PagePng(W, H)}});
    for (const char* extension : {"bmp", "png", "jpg", "gif"}) {
        SCOPED_TRACE(extension);
        const fs::path target = session.WorkDir() / (std::string("page.") + extension);
        ASSERT_EQ(session.SaveThroughDialog(PictureDialogTitle, target.string(), {}, 300000), 0);
        const std::string file = ReadFileBytes(target);
        EXPECT_EQ(HeaderSize(file), std::make_pair(W, H));
        if (std::string(extension) == "bmp") {
            // The header takes 54 bytes (14 for the file header, 40 for the info header), then 4
            // bytes per pixel, 138,240,000 bytes in all. Rows of 4-byte pixels are already
            // multiples of 4, so there is no row padding.
            ASSERT_EQ(file.size(), 54u + 4u * W * H);
            // Bottom row first: the file's first pixel is the picture's last row.
            for (auto [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {777, 12345}}) {
                // For (0, 0) the stored row is H - 1 = 17999, so at = 54 + 4 * 17999 * 1920 =
                // 138,232,374, the start of the file's last row.
                const std::size_t at = 54 + 4 * (std::size_t(H - 1 - y) * W + x);
                const auto [r, g, b] = PagePixel(x, y);
                // Each pixel is stored as blue, green, red, then a fourth byte, hence red at +2
                // and blue at +0.
                EXPECT_EQ(static_cast<unsigned char>(file[at + 2]), r) << x << "," << y;
                EXPECT_EQ(static_cast<unsigned char>(file[at + 1]), g) << x << "," << y;
                EXPECT_EQ(static_cast<unsigned char>(file[at]), b) << x << "," << y;
            }
        }
        // Each file is removed before the next format, so the large files do not pile up.
        fs::remove(target);
    }
}

TEST(ClipboardTrust, PictureTooLargeForMemoryGivesTheResourceError) {
    Session session;
    // 200000 x 200000 is 4 x 10^10 pixels, some 120 GB as 8-bit RGB; the text offered beside it
    // must not be used instead.
    session.OwnClipboard({{"image/png", HugePngHeader(200000, 200000)}, {"text", "beside"}});
    session.StartProgram();
    ASSERT_FALSE(session.WaitForWindow("^Sorvak$").empty()) << "no error box";
    session.Key("Return");
    EXPECT_EQ(session.WaitForExit(), 0);
    // The refusal leaves no file in the work folder.
    EXPECT_TRUE(fs::is_empty(session.WorkDir()));
}

TEST(ClipboardTrust, PictureThatCannotBeDecodedLeavesTheTextRoadOpen) {
    Session session;
    const std::string corrupt("\x89PNG\r\n\x1a\n garbage, not a picture", 32);
    session.OwnClipboard({{"image/png", corrupt}, {"text", "the text beside"}});
    const fs::path target = session.WorkDir() / "beside.txt";
    // With the picture unreadable, the dialog that opens is the text one, and it saves the text
    // beside the picture with "\r\n" added.
    ASSERT_EQ(session.SaveThroughDialog(TextDialogTitle, target.string()), 0);
    EXPECT_EQ(ReadFileBytes(target), "the text beside\r\n");

    // Alone it is no picture at all: nothing to save.
    session.OwnClipboard({{"image/png", corrupt}});
    // Offered alone, the unreadable picture leaves nothing to save: the information box appears,
    // Return dismisses it, and the status is 0.
    session.StartProgram();
    ASSERT_FALSE(session.WaitForWindow("^情報$").empty());
    session.Key("Return");
    EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(ClipboardTrust, OwnerKilledDuringA4kTransferLeavesNoFileAndNoHang) {
    // Noise, stored without compression: some 25 MB that take a while to
    // cross the server, so that the owner dies at different points of it.
    std::uint32_t seed = 12345;
    // 3840 x 2160 x 3 bytes of noise plus one filter byte per row makes 24,885,360 bytes, which
    // level 0 keeps at that size.
    const std::string png = RgbPng(
        3840, 2160,
        [&](int, int) {
            // One linear congruential step modulo 2^32, through unsigned wrap-around; the top
            // three bytes become red, green and blue. RgbPng calls the lambda in row order, so
            // each run builds the same picture.
            seed = seed * 1664525u + 1013904223u;
            return std::array<unsigned char, 3>{static_cast<unsigned char>(seed >> 24),
                                                static_cast<unsigned char>(seed >> 16),
                                                static_cast<unsigned char>(seed >> 8)};
        },
        0);
    Session session;
    const std::string anyWindow = std::string("^Sorvak$|^情報$|^") + PictureDialogTitle + "$";
    // The owner is dropped at each of these delays after the start, cutting the transfer at
    // different points, or not at all if it had already finished.
    for (const auto delay : {0ms, 100ms, 250ms, 500ms, 800ms}) {
        SCOPED_TRACE(delay.count());
        session.OwnClipboard({{"image/png", png}});
        session.StartProgram();
        std::this_thread::sleep_for(delay);
        session.DropClipboard();
        // An error box, the information box, or the dialog when the picture
        // had already arrived whole; each closes with Escape.
        const std::string window = session.WaitForWindow(anyWindow, 30000);
        ASSERT_FALSE(window.empty()) << "no window after the owner died";
        // The window is probed again, the dialog first and then the error box; if neither shows
        // within 100 ms, the match must have been the information box.
        const char* outcome = !session.WaitForWindow(PictureDialogTitle, 100).empty()
                                  ? "the picture had arrived"
                              : !session.WaitForWindow("^Sorvak$", 100).empty() ? "error box"
                                                                                : "information box";
        std::printf("owner killed after %lld ms: %s\n", static_cast<long long>(delay.count()),
                    outcome);
        session.Key("Escape");
        // Only a hang fails here; any exit status other than -1 is accepted.
        ASSERT_NE(session.WaitForExit(), -1) << "program hangs";
        // A cut transfer leaves no partial file behind.
        EXPECT_TRUE(fs::is_empty(session.WorkDir()));
    }
}

TEST(ClipboardTrust, PictureOf20000By20000IsSavedOrRefusedWithTheResourceError) {
    // 20000 x 20000 is 4 x 10^8 pixels, 1.2 GB as 8-bit RGB, so either a save or the resource
    // error is accepted.
    constexpr int Side = 20000;
    Session session;
    session.OwnClipboard({{"image/png", RgbPng(Side, Side, PagePixel)}});
    const fs::path target = session.WorkDir() / "huge.jpg";
    session.StartProgram();
    const std::string window =
        session.WaitForWindow(std::string("^Sorvak$|^") + PictureDialogTitle + "$", 120000);
    ASSERT_FALSE(window.empty()) << "neither the dialog nor an error box";
    // If the dialog title does not show within 100 ms, the window found was the error box.
    if (session.WaitForWindow(PictureDialogTitle, 100).empty()) {
        std::printf("the resource error box came\n");
        session.Key("Return");
        EXPECT_EQ(session.WaitForExit(), 0);
        EXPECT_TRUE(fs::is_empty(session.WorkDir()));
        return;
    }
    session.Type(target.string());
    session.Key("Return");
    // The JPEG gets up to 300 s; its size is then read from the file's own frame header by
    // HeaderSize.
    ASSERT_EQ(session.WaitForExit(300000), 0);
    EXPECT_EQ(HeaderSize(ReadFileBytes(target)), std::make_pair(Side, Side));
}
