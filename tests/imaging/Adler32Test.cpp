// The fast Adler-32 against zlib's: every length around the vector width and
// the reduction interval, at unaligned starts, with bytes that make the sums
// largest, and continued from a running value.
#include "imaging/Adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace sorvak {
namespace {

// Every combination of fill, length, start offset and starting value is checked, which is 2 × 12 ×
// 3 × 2 = 144 comparisons. Lengths 15, 16, 17 and 31 sit around a 16-byte step. Lengths 5551 to
// 5553 and 2 × 5552 + 7 sit around 5552, the longest run zlib sums before reducing modulo 65521.
TEST(Adler32, EqualsZlibForEveryLengthStartAndByteFill) {
    // One MiB leaves room for the longest length, 1000003, plus the largest start offset, 7.
    std::vector<unsigned char> random(1 << 20);
    std::mt19937 generator(7);
    for (unsigned char& byte : random)
        byte = static_cast<unsigned char>(generator());
    // Bytes of 0xFF add the most per byte, so the sums approach the reduction bound as fast as
    // possible.
    const std::vector<unsigned char> full(random.size(), 0xFF);
    // A value taken partway through real data checks that a sum can continue, not only start from
    // the initial 1.
    const std::uint32_t running = adler32(1, random.data(), 1000);
    const std::vector<unsigned char>* fills[] = {&random, &full};
    for (const auto* bytes : fills)
        for (const std::size_t length : std::initializer_list<std::size_t>{
                 0, 1, 15, 16, 17, 31, 5551, 5552, 5553, 5552 * 2 + 7, 65536, 1000003})
            for (const std::size_t start : std::initializer_list<std::size_t>{0, 1, 7})
                for (const std::uint32_t from : {std::uint32_t{1}, running}) {
                    // Offsets 1 and 7 move the data off the vector's own alignment.
                    const unsigned char* data = bytes->data() + start;
                    EXPECT_EQ(Adler32(from, data, length),
                              adler32(from, data, static_cast<uInt>(length)))
                        << (bytes == &full ? "0xFF" : "random") << " length " << length << " start "
                        << start << " from " << from;
                }
}

// Continuing a running sum over pieces must equal one pass. 100000 bytes is 300 pieces of 333 and
// a last piece of 100, so the last call is shorter than the others.
TEST(Adler32, PiecesGiveTheSumOfTheWhole) {
    std::vector<unsigned char> bytes(100000, 0xFF);
    std::uint32_t sum = 1;
    for (std::size_t at = 0; at < bytes.size(); at += 333)
        sum = Adler32(sum, bytes.data() + at, std::min<std::size_t>(333, bytes.size() - at));
    EXPECT_EQ(sum, adler32(1, bytes.data(), static_cast<uInt>(bytes.size())));
}

} // namespace
} // namespace sorvak
