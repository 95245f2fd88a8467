// The owner's PNG for a save in PNG: given back whole and unchanged only when
// it is offered and sound; otherwise nothing, and the decoding road decides.
#include "platform/transport/OwnerPng.h"

#include "tests/platform/FakeSelectionSource.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace sorvak::platform {
namespace {

using test::FakeSelectionSource;

std::string PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(OwnerPng, SoundAndOfferedIsGivenBackUnchangedOtherwiseNothing) {
    QImage picture(61, 37, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 6, x ^ y, (x * y) & 0xFF));
    const std::string png = PngOf(picture);
    ASSERT_GT(png.size(), 1000u) << "the pieces of the fake source must be many";
    std::string damaged = png;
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
        const std::optional<CheckedPicture> given = FetchWholePng(source);
        ASSERT_EQ(given.has_value(), c.Given);
        if (given) {
            EXPECT_EQ(given->Picture.MimeType, "image/png");
            EXPECT_TRUE(given->Picture.Bytes == png);
            EXPECT_EQ(given->Width, 61);
            EXPECT_EQ(given->Height, 37);
        }
    }
}

TEST(OwnerPng, NoOwnerIsNothingAndASilentOwnerIsTheClipboardFailure) {
    FakeSelectionSource unowned({{"image/png", "x"}}, false);
    EXPECT_FALSE(FetchWholePng(unowned));
    EXPECT_TRUE(unowned.Fetched().empty());
    FakeSelectionSource silent(
        {{"image/png", std::nullopt, std::make_exception_ptr(SelectionTimeout("silent"))}});
    EXPECT_THROW(FetchWholePng(silent), SelectionTimeout);
}

} // namespace
} // namespace sorvak::platform
