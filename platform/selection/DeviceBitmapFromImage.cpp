/*
 * Turns a decoded QImage into a DeviceBitmap: a picture whose two palette colours are black and
 * white becomes a 1-bit bitmap, any other a 32-bit one. Monochrome rows are padded to four-byte
 * multiples, and true-colour rows are width times four bytes of blue, green, red and a fourth
 * byte. A conversion that yields a null image raises std::bad_alloc, just as a failed allocation
 * would.
 */
#include "platform/selection/DeviceBitmapFromImage.h"

#include "base/HugePages.h"

#include <bit>
#include <cstdint>
#include <new>

namespace sorvak::platform {

namespace {

bool IsMonochrome(const QImage& image) {
    // Alpha is masked off and either palette order passes, so black-on-white and white-on-black
    // both count; a 1-bit picture with any other two colours takes the 32-bit path.
    if (image.depth() != 1 || image.colorCount() != 2)
        return false;
    const QRgb a = image.color(0) & 0xFFFFFF;
    const QRgb b = image.color(1) & 0xFFFFFF;
    return (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
}

DeviceBitmap MonochromeBitmap(const QImage& source) {
    // Bit 1 is white, as in a monochrome device bitmap.
    QImage image = source.convertToFormat(QImage::Format_Mono);
    if (image.isNull())
        throw std::bad_alloc();
    // When index 0 of the converted palette is white, each byte is inverted so that set bits still
    // mean white.
    const bool zeroIsWhite = (image.color(0) & 0xFFFFFF) == 0xFFFFFF;
    DeviceBitmap bitmap;
    bitmap.Width = image.width();
    bitmap.Height = image.height();
    bitmap.BitsPerPixel = 1;
    // Rows round up to 32 bits: a width of 10 gives 4-byte rows, of which used is 2 bytes and the
    // rest stays zero.
    const std::size_t stride = ((static_cast<std::size_t>(image.width()) + 31) / 32) * 4;
    bitmap.Bits.assign(stride * image.height(), 0);
    const std::size_t used = (static_cast<std::size_t>(image.width()) + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        std::uint8_t* out = bitmap.Bits.data() + stride * y;
        for (std::size_t i = 0; i < used; ++i)
            out[i] = zeroIsWhite ? static_cast<std::uint8_t>(~row[i]) : row[i];
        // Inversion may set the padding bits of the last used byte; for width 10, spare is 6 and
        // the mask 0xC0 keeps only the bits of pixels 8 and 9.
        const int spare = static_cast<int>(used * 8) - image.width();
        if (spare > 0)
            out[used - 1] &= static_cast<std::uint8_t>(0xFF << spare);
    }
    return bitmap;
}

DeviceBitmap TrueColourBitmap(const QImage& source) {
    // Pictures decode as RGB32 or ARGB32 as a rule: read those in place
    // rather than through a converted copy of the whole picture.
    const bool direct =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const QImage converted = direct ? QImage() : source.convertToFormat(QImage::Format_ARGB32);
    const QImage& image = direct ? source : converted;
    if (image.isNull())
        throw std::bad_alloc();
    DeviceBitmap bitmap;
    const int width = image.width();
    const int height = image.height();
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.BitsPerPixel = 32;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (std::endian::native == std::endian::little && image.format() == QImage::Format_RGB32) {
        // Opaque, and laid out blue, green, red, 0xFF in memory: the rows are
        // device rows already, whose fourth byte is ignored.
        bitmap.Bits.reserve(stride * height);
        // The hint covers the reserved block, and the row inserts below stay within that capacity,
        // so the vector never moves off it.
        AskForHugePages(bitmap.Bits.data(), bitmap.Bits.capacity());
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.constScanLine(y);
            bitmap.Bits.insert(bitmap.Bits.end(), row, row + stride);
        }
        return bitmap;
    }
    bitmap.Bits.resize(stride * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = bitmap.Bits.data() + stride * y;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = row[x];
            const unsigned alpha = qAlpha(pixel);
            // Transparent pixels are laid over white, as a screen shows them.
            auto over = [alpha](unsigned c) {
                // Straight alpha laid over white, rounded: alpha 255 leaves c unchanged, alpha 0
                // gives 255, and c 0 at alpha 128 gives (255*127+127)/255 = 127.
                return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
            };
            out[4 * x + 0] = over(qBlue(pixel));
            out[4 * x + 1] = over(qGreen(pixel));
            out[4 * x + 2] = over(qRed(pixel));
            out[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

} // namespace

DeviceBitmap DeviceBitmapFromImage(const QImage& image) {
    return IsMonochrome(image) ? MonochromeBitmap(image) : TrueColourBitmap(image);
}

} // namespace sorvak::platform
