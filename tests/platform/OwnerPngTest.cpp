// The owner's PNG for a save in PNG: handed on whole and unchanged, and
// proven, only when it is offered and sound; otherwise the decoding road
// decides.
#include "platform/transport/OwnerPng.h"

#include "tests/platform/FakeSelectionSource.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace sorvak::platform {
namespace {

using test::FakeSelectionSource;

// What the sink was given, in order.
struct Gathered : CheckedPngSink {
    // Begin must come once and before any bytes; a Width of 0 marks that it has not come yet.
    void Begin(int width, int height) override {
        EXPECT_EQ(Width, 0) << "Begin twice";
        EXPECT_TRUE(Bytes.empty()) << "bytes before Begin";
        Width = width;
        Height = height;
    }
    // The bytes are appended in the order given, so the whole PNG can be compared with the
    // original.
    void Take(std::string_view bytes) override {
        EXPECT_NE(Width, 0) << "bytes before Begin";
        Bytes += bytes;
    }
    int Width = 0;
    int Height = 0;
    std::string Bytes;
};

// Encodes the image as PNG in memory with Qt; whether the save succeeds is not checked here.
std::string PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(OwnerPng, SoundAndOfferedIsGivenBackUnchangedOtherwiseNothing) {
    // Every channel varies from pixel to pixel, so the PNG is large enough to arrive from the fake
    // source in many pieces.
    QImage picture(61, 37, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 6, x ^ y, (x * y) & 0xFF));
    const std::string png = PngOf(picture);
    ASSERT_GT(png.size(), 1000u) << "the pieces of the fake source must be many";
    std::string damaged = png;
    // Flipping one bit in the middle keeps the length unchanged, so only a check of the content
    // can reject it.
    damaged[png.size() / 2] ^= 0x10;
    const struct {
        const char* Name;
        std::vector<FakeSelectionSource::Offer> Offers;
        bool Given;
    } cases[] = {
        {"offered beside text", {{"text/plain;charset=utf-8", "a"}, {"image/png", png}}, true},
        {"a byte changed", {{"image/png", damaged}}, false},
        {"cut", {{"image/png", png.substr(0, png.size() - 5)}}, false},
        {"more after its end", {{"image/png", png + png}}, false},
        {"refused", {{"image/png", std::nullopt}}, false},
        {"only another picture type", {{"image/bmp", png}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeSelectionSource source(c.Offers);
        Gathered sink;
        // Given means that StreamWholePng returns true and hands over the exact original bytes
        // with the size; every other case must return false.
        ASSERT_EQ(StreamWholePng(source, sink), c.Given);
        if (c.Given) {
            // EXPECT_TRUE over == keeps a mismatch from printing two large byte strings.
            EXPECT_TRUE(sink.Bytes == png);
            EXPECT_EQ(sink.Width, 61);
            EXPECT_EQ(sink.Height, 37);
        }
    }
}

TEST(OwnerPng, NoOwnerIsNothingAndASilentOwnerIsTheClipboardFailure) {
    Gathered sink;
    FakeSelectionSource unowned({{"image/png", "x"}}, false);
    // With no owner nothing is fetched at all, as the empty Fetched list shows.
    EXPECT_FALSE(StreamWholePng(unowned, sink));
    EXPECT_TRUE(unowned.Fetched().empty());
    FakeSelectionSource silent(
        {{"image/png", std::nullopt, std::make_exception_ptr(SelectionTimeout("silent"))}});
    // A refused type that also throws lets the SelectionTimeout escape, and the sink receives no
    // bytes.
    EXPECT_THROW(StreamWholePng(silent, sink), SelectionTimeout);
    EXPECT_TRUE(sink.Bytes.empty());
}

} // namespace
} // namespace sorvak::platform
