// The inflater against zlib: the same bytes from every kind of block and
// every match distance, the same verdict on damaged and cut streams.
#include "imaging/Inflate.h"
#include "tests/support/InflatedBy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sorvak {
namespace {

// Raw deflate, as zlib writes it with this level and strategy.
std::string Deflated(const std::string& raw, int level, int strategy) {
    z_stream stream{};
    // A windowBits of -15 asks zlib for raw deflate with a 32 KiB window and no zlib header or
    // checksum, the form the inflater reads; 9 is the memory level.
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
    // deflateBound gives the most that deflate can write for this input, so a single deflate call
    // with Z_FINISH can end the stream; the 16 bytes are extra room on top.
    std::string out(deflateBound(&stream, static_cast<uLong>(raw.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trimmed to what zlib actually wrote, so the callers' checks on Taken see the exact stream
    // length.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

using test::BytesOf;
using test::Inflated;

// Output beyond this counts as refused by either.
constexpr std::size_t Most = 8 << 20;

// Both helpers cap output at Most, 8 << 20 = 8388608 bytes; piece is passed through, and the tests
// give it 0 as well as 1, 7 and 4093.
std::optional<Inflated> Ours(const std::string& deflated, std::size_t piece = 0) {
    return test::InflatedByUs(BytesOf(deflated), piece, Most);
}

std::optional<Inflated> Zlibs(const std::string& deflated) {
    return test::InflatedByZlib(BytesOf(deflated), Most);
}

// Bytes that exercise every road of the copy: runs of each short period,
// a screenshot's long runs of one pixel, noise, text.
std::vector<std::pair<const char*, std::string>> Samples() {
    std::mt19937 random(11);
    std::string periods;
    // 40 runs of 700 bytes, 28000 bytes in all, where run p repeats with period p; adding the
    // period to the letter shifts each run's alphabet so one run's pattern does not carry into the
    // next.
    for (std::size_t period = 1; period <= 40; ++period)
        for (std::size_t i = 0; i < 700; ++i)
            periods += static_cast<char>('a' + (i % period) + period);
    std::string screen;
    for (int row = 0; row < 300; ++row) {
        // Each row opens with one byte from 0 to 4, so a row is 1 + 1600 * 4 = 6401 bytes and the
        // sample is 300 * 6401 = 1920300 bytes.
        screen += static_cast<char>(row % 5);
        for (int x = 0; x < 1600; ++x) {
            // The shade switches every 200 pixels across and every 50 rows down, giving long runs
            // that repeat from row to row; every 97th pixel's third byte is one higher, which
            // breaks the runs up.
            const int shade = (x / 200 + row / 50) % 4 == 0 ? 0x30 : 0xF0;
            screen.append({static_cast<char>(shade), static_cast<char>(shade),
                           static_cast<char>(shade + (x % 97 == 0)), '\xFF'});
        }
    }
    std::string noise(300000, '\0');
    // A fixed seed for mt19937, so noise and text are the same on every run and a failure repeats.
    for (char& byte : noise)
        byte = static_cast<char>(random());
    std::string text;
    while (text.size() < 200000)
        text += "the quick brown fox " + std::to_string(random() % 1000) + " jumps\n";
    // The empty sample checks a stream that inflates to nothing, and the one-byte sample the
    // shortest one that inflates to something.
    return {{"nothing", ""},
            {"one byte", "x"},
            {"short periods", periods},
            {"screenshot rows", screen},
            {"noise", noise},
            {"text", text}};
}

TEST(Inflate, GivesZlibsBytesForEveryKindOfBlock) {
    // Level 0 gives stored blocks, Z_FIXED fixed-code blocks, Z_HUFFMAN_ONLY literals with no
    // matches and Z_RLE matches at distance one; levels 1, 6 and 9 leave the choice of blocks to
    // zlib.
    const struct {
        const char* Name;
        int Level, Strategy;
    } encodings[] = {{"stored", 0, Z_DEFAULT_STRATEGY},  {"fastest", 1, Z_DEFAULT_STRATEGY},
                     {"default", 6, Z_DEFAULT_STRATEGY}, {"best", 9, Z_DEFAULT_STRATEGY},
                     {"fixed codes", 6, Z_FIXED},        {"run lengths", 6, Z_RLE},
                     {"codes only", 6, Z_HUFFMAN_ONLY}};
    for (const auto& [name, raw] : Samples())
        for (const auto& encoding : encodings) {
            SCOPED_TRACE(std::string(name) + ", " + encoding.Name);
            const std::string deflated = Deflated(raw, encoding.Level, encoding.Strategy);
            for (const std::size_t piece :
                 {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4093}}) {
                // Bytes after the stream must be left alone. Taken has to stop at the end of the
                // final block for every piece size, and the output must equal the input exactly.
                const std::optional<Inflated> ours = Ours(deflated + "after", piece);
                ASSERT_TRUE(ours.has_value()) << "in pieces of " << piece;
                EXPECT_TRUE(ours->Bytes == raw) << "in pieces of " << piece;
                EXPECT_EQ(ours->Taken, deflated.size()) << "in pieces of " << piece;
            }
        }
}

TEST(Inflate, RefusesWhatZlibRefusesAndNothingElse) {
    const std::string stored = Deflated("hello", 0, Z_DEFAULT_STRATEGY);
    std::string badComplement = stored;
    // Byte 0 of this stored stream holds the block header bits, bytes 1 and 2 the length and bytes
    // 3 and 4 its complement; flipping a bit of byte 3 makes the two disagree.
    badComplement[3] ^= 1;
    const std::vector<std::pair<const char*, std::string>> made = {
        {"empty", ""},
        {"reserved block type", "\x07"},
        {"stored length without its complement", badComplement},
        {"cut in a stored block", stored.substr(0, stored.size() - 2)},
        // A fixed block: literal 'a', then length 3 at distance 2 with one
        // byte written.
        {"distance too far back", std::string("\x4b\x04\x42\x00", 4)},
        // Dynamic: 287 literal/length codes, more than there are.
        {"too many length codes", std::string("\xf5\x01", 2) + std::string(40, '\0')},
    };
    for (const auto& [name, deflated] : made) {
        SCOPED_TRACE(name);
        // Each made case is checked against zlib first, so the expectation that ours refuses it
        // rests on zlib's verdict.
        EXPECT_FALSE(Zlibs(deflated).has_value()) << "the case must be one zlib refuses";
        EXPECT_FALSE(Ours(deflated).has_value());
    }
    // Damage anywhere, and cuts: the same verdict, the same bytes.
    std::mt19937 random(5);
    for (const auto& [name, raw] : Samples()) {
        // Only the first 20000 bytes of each sample, which keeps 300 rounds per sample quick.
        const std::string sound = Deflated(raw.substr(0, 20000), 6, Z_DEFAULT_STRATEGY);
        for (int round = 0; round < 300; ++round) {
            std::string damaged = sound;
            // Keeps random() % size from dividing by zero should a stream come out empty.
            if (damaged.empty())
                damaged = "\x03";
            // One to three single-bit flips at random offsets.
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changes; ++i)
                damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
            // Every fourth round also cuts the stream to a random length from zero up to one byte
            // short.
            if (round % 4 == 0)
                damaged.resize(random() % damaged.size());
            SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
            const std::optional<Inflated> zlibs = Zlibs(damaged);
            // The optionals are equal only if both refuse or both give the same Inflated; the
            // second call uses a piece of 1 to 11 bytes, set by the round.
            EXPECT_EQ(Ours(damaged), zlibs);
            EXPECT_EQ(Ours(damaged, 1 + round % 11), zlibs);
        }
    }
}

TEST(Inflate, SinkThatSaysEnoughStopsIt) {
    // The sink returns false from its first call on, so the inflater must return no value after
    // passing on at least one byte and fewer than all 1048576.
    const std::string deflated = Deflated(std::string(1 << 20, 'z'), 6, Z_DEFAULT_STRATEGY);
    std::size_t seen = 0;
    const auto taken = InflateRaw(
        std::span(reinterpret_cast<const unsigned char*>(deflated.data()), deflated.size()),
        [&](const unsigned char*, std::size_t size) {
            seen += size;
            return false;
        });
    EXPECT_FALSE(taken.has_value());
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, std::size_t{1} << 20);
}

} // namespace
} // namespace sorvak
