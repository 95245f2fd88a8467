#include "imaging/PngCheck.h"

#include "imaging/Adler32.h"
#include "imaging/ImageInflation.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace sorvak {

namespace {

constexpr std::array<unsigned char, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bits per pixel for a valid colour type and depth (table 11.1), else 0.
unsigned BitsPerPixel(unsigned colourType, unsigned depth) {
    const auto oneOf = [depth](std::initializer_list<unsigned> depths) {
        return std::find(depths.begin(), depths.end(), depth) != depths.end();
    };
    switch (colourType) {
    case 0:
        return oneOf({1, 2, 4, 8, 16}) ? depth : 0;
    case 2:
        return oneOf({8, 16}) ? 3 * depth : 0;
    case 3:
        return oneOf({1, 2, 4, 8}) ? depth : 0;
    case 4:
        return oneOf({8, 16}) ? 2 * depth : 0;
    case 6:
        return oneOf({8, 16}) ? 4 * depth : 0;
    default:
        return 0;
    }
}

// The rows of one pass: each a filter byte and the pass's pixels.
struct Pass {
    std::uint64_t RowLength;
    std::uint64_t Rows;
};

std::vector<Pass> PassesOf(std::uint32_t width, std::uint32_t height, unsigned bits,
                           bool interlaced) {
    struct Step {
        unsigned X0, Y0, Dx, Dy;
    };
    // Adam7 (section 8.2); one pass of every pixel when not interlaced.
    static constexpr Step Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Step Whole[] = {{0, 0, 1, 1}};
    std::vector<Pass> passes;
    for (const Step& step :
         interlaced ? std::span<const Step>(Adam7) : std::span<const Step>(Whole)) {
        const std::uint64_t columns =
            width > step.X0 ? (width - step.X0 + step.Dx - 1) / step.Dx : 0;
        const std::uint64_t rows =
            height > step.Y0 ? (height - step.Y0 + step.Dy - 1) / step.Dy : 0;
        if (columns != 0 && rows != 0)
            passes.push_back({1 + (columns * bits + 7) / 8, rows});
    }
    return passes;
}

} // namespace

struct PngCheck::State {
    enum class Step { Signature, ChunkHead, ChunkData, ChunkCrc, Done, Bad };

    Step At = Step::Signature;
    unsigned char Held[8] = {}; // the signature, a chunk's head or its CRC
    std::size_t HeldCount = 0;
    unsigned char Header[13] = {}; // IHDR's data

    unsigned char Type[4] = {};
    std::uint32_t Left = 0; // data bytes of the chunk still to come
    uLong Crc = 0;

    bool SawHeader = false;
    bool SawPalette = false;
    enum class Data { Before, Within, After } ImageData = Data::Before;
    std::uint32_t Width = 0, Height = 0;
    unsigned ColourType = 0;

    // Read by the inflation's thread until it is finished.
    std::vector<Pass> Passes;
    std::size_t PassIndex = 0;
    std::uint64_t RowsLeft = 0;
    std::uint64_t InRow = 0; // bytes of the current row seen
    std::uint32_t Sum = 1;   // Adler-32 of the rows so far

    // The image data, a zlib stream (RFC 1950) cut into the IDAT chunks,
    // inflated as they come. Last, so that its thread ends before what it
    // reads goes.
    std::unique_ptr<ImageInflation> Inflation;

    bool Is(const char* name) const { return std::memcmp(Type, name, 4) == 0; }

    // Moves bytes from the input into Held until `want` are there.
    bool Hold(const unsigned char*& data, std::size_t& size, std::size_t want) {
        const std::size_t take = std::min(size, want - HeldCount);
        std::memcpy(Held + HeldCount, data, take);
        HeldCount += take;
        data += take;
        size -= take;
        return HeldCount == want;
    }

    bool StartChunk() {
        const std::uint32_t length = BigEndian32(Held);
        std::memcpy(Type, Held + 4, 4);
        if (length > 0x7FFFFFFFu || !std::all_of(Type, Type + 4, IsLetter))
            return false;
        if (SawHeader == Is("IHDR"))
            return false; // IHDR first, and only once
        if (ImageData == Data::Within && !Is("IDAT"))
            ImageData = Data::After;
        if (Is("IHDR")) {
            if (length != 13)
                return false;
        } else if (Is("PLTE")) {
            if (SawPalette || ImageData != Data::Before || length == 0 || length > 768 ||
                length % 3 != 0 || ColourType == 0 || ColourType == 4)
                return false;
            SawPalette = true;
        } else if (Is("IDAT")) {
            if (ImageData == Data::After || (ColourType == 3 && !SawPalette))
                return false;
            ImageData = Data::Within;
        } else if (Is("IEND")) {
            if (length != 0 || !ImageInflates())
                return false;
        } else if (!(Type[0] & 0x20)) {
            return false; // a critical chunk no decoder knows
        }
        Left = length;
        Crc = crc32(crc32(0, nullptr, 0), Type, 4);
        HeldCount = 0;
        return true;
    }

    bool ReadHeader() {
        Width = BigEndian32(Header);
        Height = BigEndian32(Header + 4);
        const unsigned depth = Header[8];
        ColourType = Header[9];
        const unsigned bits = BitsPerPixel(ColourType, depth);
        if (Width == 0 || Height == 0 || Width > 0x7FFFFFFFu || Height > 0x7FFFFFFFu || bits == 0 ||
            Header[10] != 0 || Header[11] != 0 || Header[12] > 1)
            return false;
        SawHeader = true;
        Passes = PassesOf(Width, Height, bits, Header[12] == 1);
        RowsLeft = Passes.front().Rows;
        Inflation =
            std::make_unique<ImageInflation>([this](const unsigned char* data, std::size_t size) {
                Sum = Adler32(Sum, data, size);
                return Rows(data, size);
            });
        return true;
    }

    // Follows the inflated bytes row by row: a filter type at each row's
    // start, and not one byte past the last row.
    bool Rows(const unsigned char* data, std::size_t size) {
        while (size != 0) {
            if (PassIndex == Passes.size())
                return false;
            const Pass& pass = Passes[PassIndex];
            if (InRow == 0 && *data > 4)
                return false;
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(size, pass.RowLength - InRow));
            InRow += take;
            data += take;
            size -= take;
            if (InRow == pass.RowLength) {
                InRow = 0;
                if (--RowsLeft == 0 && ++PassIndex < Passes.size())
                    RowsLeft = Passes[PassIndex].Rows;
            }
        }
        return true;
    }

    // The stream's header (deflate, a window of at most 32 KiB, no preset
    // dictionary, its own check; section 2.2), the deflated data inflating
    // to exactly the rows, then their Adler-32 and nothing more. Distances
    // reach 32 KiB back whatever the header declares, as in zlib.
    bool ImageInflates() {
        const std::optional<std::size_t> taken = Inflation->Finish();
        std::array<unsigned char, 2> header{};
        std::array<unsigned char, 4> checksum{};
        if (!taken || Inflation->Size() != 2 + *taken + 4 || !Inflation->Header(header) ||
            !Inflation->Trailer(checksum))
            return false;
        const unsigned method = header[0];
        const unsigned flags = header[1];
        return (method & 0x0F) == 8 && (method >> 4) <= 7 && ((method << 8) | flags) % 31 == 0 &&
               (flags & 0x20) == 0 && BigEndian32(checksum.data()) == Sum &&
               PassIndex == Passes.size();
    }

    void ChunkBytes(const unsigned char*& data, std::size_t& size) {
        const std::size_t take = std::min<std::size_t>(size, Left);
        Crc = crc32(Crc, data, static_cast<uInt>(take));
        if (Is("IHDR"))
            std::memcpy(Header + (sizeof Header - Left), data, take);
        else if (Is("IDAT"))
            Inflation->Add(data, take);
        data += take;
        size -= take;
        Left -= static_cast<std::uint32_t>(take);
    }

    bool Feed(const unsigned char* data, std::size_t size) {
        while (size != 0) {
            switch (At) {
            case Step::Signature:
                if (!Hold(data, size, Signature.size()))
                    return true;
                if (std::memcmp(Held, Signature.data(), Signature.size()) != 0)
                    return false;
                HeldCount = 0;
                At = Step::ChunkHead;
                break;
            case Step::ChunkHead:
                if (!Hold(data, size, 8))
                    return true;
                if (!StartChunk())
                    return false;
                At = Left == 0 ? Step::ChunkCrc : Step::ChunkData;
                break;
            case Step::ChunkData:
                ChunkBytes(data, size);
                if (Left == 0)
                    At = Step::ChunkCrc;
                break;
            case Step::ChunkCrc:
                if (!Hold(data, size, 4))
                    return true;
                if (BigEndian32(Held) != Crc)
                    return false;
                if (Is("IHDR") && !ReadHeader())
                    return false;
                HeldCount = 0;
                At = Is("IEND") ? Step::Done : Step::ChunkHead;
                break;
            case Step::Done:
            case Step::Bad:
                return false; // bytes after IEND
            }
        }
        return true;
    }
};

PngCheck::PngCheck() : state_(std::make_unique<State>()) {}

PngCheck::~PngCheck() = default;

bool PngCheck::Feed(std::string_view bytes) {
    if (state_->At == State::Step::Bad)
        return false;
    if (!state_->Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ||
        (state_->Inflation && state_->Inflation->Refused()))
        state_->At = State::Step::Bad;
    return state_->At != State::Step::Bad;
}

bool PngCheck::Whole() const {
    return state_->At == State::Step::Done;
}

std::uint32_t PngCheck::Width() const {
    return state_->Width;
}

std::uint32_t PngCheck::Height() const {
    return state_->Height;
}

bool IsWholePng(std::string_view bytes) {
    PngCheck check;
    return check.Feed(bytes) && check.Whole();
}

} // namespace sorvak
