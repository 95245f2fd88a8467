#include "imaging/Inflate.h"

#include "base/HugePages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sorvak {

namespace {

constexpr unsigned MaxCodeBits = 15;
// Codes up to this long are found with one table lookup; longer ones (rare
// symbols) bit by bit.
constexpr unsigned TableBits = 10;
constexpr std::size_t Window = 32768;
// Output gathered between two hand-overs to the sink.
constexpr std::size_t Chunk = 256 * 1024;
// A match writes up to 258 bytes, and its piecewise copy up to 15 more.
constexpr std::size_t Slack = 258 + 16;

// RFC 1951, section 3.2.5: the base and extra bits of each length symbol
// (257-285) and distance symbol (0-29).
constexpr std::array<std::uint16_t, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's lengths come (section 3.2.7).
constexpr std::array<std::uint8_t, 19> CodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Which code a table decodes: zlib accepts an incomplete literal/length or
// distance code only when it is one code of one bit, and never an
// incomplete code length code.
enum class CodeKind { CodeLengths, Symbols };

// A canonical Huffman code (section 3.2.2), decoded from the bits as they
// come, first bit lowest.
class HuffmanCode {
public:
    static constexpr int Invalid = -1;
    static constexpr int CutShort = -2;

    // False where zlib refuses the lengths: over-subscribed, or incomplete.
    bool Build(const std::uint8_t* lengths, unsigned count, CodeKind kind) {
        counts_.fill(0);
        for (unsigned symbol = 0; symbol < count; ++symbol)
            ++counts_[lengths[symbol]];
        table_.fill(0);
        if (counts_[0] == count)
            return true; // no codes: any use of one is invalid
        int left = 1;
        unsigned longest = 0;
        for (unsigned length = 1; length <= MaxCodeBits; ++length) {
            left = left * 2 - counts_[length];
            if (left < 0)
                return false;
            if (counts_[length] != 0)
                longest = length;
        }
        if (left > 0 && (kind == CodeKind::CodeLengths || longest != 1))
            return false;
        std::array<std::uint16_t, MaxCodeBits + 2> offsets{};
        for (unsigned length = 1; length <= MaxCodeBits; ++length)
            offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts_[length]);
        for (unsigned symbol = 0; symbol < count; ++symbol)
            if (lengths[symbol] != 0)
                symbols_[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        // Each short code fills every table entry whose low bits are the
        // code, its bits reversed: the stream sends a code's first bit first.
        unsigned code = 0;
        unsigned next = 0;
        for (unsigned length = 1; length <= TableBits; ++length, code <<= 1)
            for (unsigned n = 0; n < counts_[length]; ++n, ++code, ++next) {
                const unsigned reversed = static_cast<unsigned>(Reversed(code) >> (32 - length));
                const auto entry = static_cast<std::uint16_t>(symbols_[next] << 4 | length);
                for (unsigned at = reversed; at < table_.size(); at += 1u << length)
                    table_[at] = entry;
            }
        return true;
    }

    // The symbol of the code at the low end of `bits`, of which `available`
    // are real; `used` receives the code's length.
    int Decode(std::uint64_t bits, unsigned available, unsigned& used) const {
        const std::uint16_t entry = table_[bits & (table_.size() - 1)];
        if (entry != 0) {
            used = entry & 15u;
            return used <= available ? entry >> 4 : CutShort;
        }
        // A longer code, or none: canonical codes of each length are
        // consecutive numbers, so one comparison per length finds it.
        int code = 0;
        int first = 0;
        int index = 0;
        for (unsigned length = 1; length <= MaxCodeBits; ++length) {
            if (length > available)
                return CutShort;
            code |= static_cast<int>((bits >> (length - 1)) & 1);
            const int count = counts_[length];
            if (code - count < first) {
                used = length;
                return symbols_[static_cast<std::size_t>(index + (code - first))];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return Invalid;
    }

    // Decode, for a caller that has loaded at least MaxCodeBits real bits.
    int DecodeLoaded(std::uint64_t bits, unsigned& used) const {
        const std::uint16_t entry = table_[bits & (table_.size() - 1)];
        if (entry == 0)
            return Decode(bits, MaxCodeBits, used);
        used = entry & 15u;
        return entry >> 4;
    }

private:
    static std::uint32_t Reversed(std::uint32_t value) {
        value = ((value >> 1) & 0x55555555u) | ((value & 0x55555555u) << 1);
        value = ((value >> 2) & 0x33333333u) | ((value & 0x33333333u) << 2);
        value = ((value >> 4) & 0x0F0F0F0Fu) | ((value & 0x0F0F0F0Fu) << 4);
        return __builtin_bswap32(value);
    }

    std::array<std::uint16_t, MaxCodeBits + 1> counts_{};
    std::array<std::uint16_t, 288> symbols_{};
    // symbol << 4 | code length; 0 for a code longer than TableBits or none.
    std::array<std::uint16_t, 1u << TableBits> table_{};
};

class Inflater {
public:
    Inflater(const InflateSource& next, const InflatedSink& sink) : next_(next), sink_(sink) {
        static_assert(Window + Chunk + Slack <= HugePageBlock::Size);
    }

    std::optional<std::size_t> Run() {
        bool last = false;
        while (!last) {
            if (!Need(3))
                return std::nullopt;
            last = Take(1) != 0;
            switch (Take(2)) {
            case 0:
                if (!Stored())
                    return std::nullopt;
                break;
            case 1:
                if (!Codes(FixedCodes().first, FixedCodes().second))
                    return std::nullopt;
                break;
            case 2:
                if (!DynamicCodes() || !Codes(lengths_, distances_))
                    return std::nullopt;
                break;
            default:
                return std::nullopt; // block type 3 is reserved
            }
        }
        if (!Hand())
            return std::nullopt;
        return taken_ + static_cast<std::size_t>(in_ - piece_) - bitCount_ / 8;
    }

private:
    // Bits are taken from the low end of bits_, of which bitCount_ are
    // loaded; above them lie the next input bytes or zeros.
    void Refill() {
        if (end_ - in_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in_, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            bits_ |= word << bitCount_;
            in_ += (63 - bitCount_) >> 3;
            bitCount_ |= 56;
        } else {
            while (bitCount_ <= 56 && (in_ != end_ || NextPiece())) {
                bits_ |= std::uint64_t{*in_++} << bitCount_;
                bitCount_ += 8;
            }
        }
    }

    // The next piece that holds a byte; false at the end of the input.
    bool NextPiece() {
        while (!ended_) {
            taken_ += static_cast<std::size_t>(end_ - piece_);
            const std::span<const unsigned char> piece = next_();
            piece_ = in_ = piece.data();
            end_ = piece.data() + piece.size();
            ended_ = piece.empty();
            if (!ended_)
                return true;
        }
        return false;
    }

    bool Need(unsigned count) {
        if (bitCount_ < count)
            Refill();
        return bitCount_ >= count;
    }

    // Only after Need(count).
    unsigned Take(unsigned count) {
        const auto value = static_cast<unsigned>(bits_ & ((std::uint64_t{1} << count) - 1));
        bits_ >>= count;
        bitCount_ -= count;
        return value;
    }

    int Symbol(const HuffmanCode& code) {
        if (bitCount_ < MaxCodeBits)
            Refill();
        unsigned used = 0;
        const int symbol = code.Decode(bits_, bitCount_, used);
        if (symbol >= 0) {
            bits_ >>= used;
            bitCount_ -= used;
        }
        return symbol;
    }

    bool Stored() {
        Take(bitCount_ & 7); // to the byte boundary
        if (!Need(32))
            return false;
        const unsigned length = Take(16);
        if ((length ^ 0xFFFFu) != Take(16))
            return false;
        // Bytes already loaded come first, then the pieces.
        std::size_t left = length;
        for (; left != 0 && bitCount_ != 0; --left) {
            if (!Room())
                return false;
            out_.Data()[at_++] = static_cast<unsigned char>(Take(8));
        }
        // Copied past the bit buffer, whose look-ahead would then be stale.
        if (left != 0)
            bits_ = 0;
        while (left != 0) {
            if (!Room() || (in_ == end_ && !NextPiece()))
                return false;
            const std::size_t take =
                std::min({left, Window + Chunk - at_, static_cast<std::size_t>(end_ - in_)});
            std::memcpy(out_.Data() + at_, in_, take);
            at_ += take;
            in_ += take;
            left -= take;
        }
        return true;
    }

    static const std::pair<HuffmanCode, HuffmanCode>& FixedCodes() {
        static const std::pair<HuffmanCode, HuffmanCode> fixed = [] {
            std::array<std::uint8_t, 288> lengths{};
            std::fill(lengths.begin(), lengths.begin() + 144, 8);
            std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
            std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
            std::fill(lengths.begin() + 280, lengths.end(), 8);
            std::array<std::uint8_t, 32> distances{};
            distances.fill(5);
            std::pair<HuffmanCode, HuffmanCode> codes;
            codes.first.Build(lengths.data(), 288, CodeKind::Symbols);
            codes.second.Build(distances.data(), 32, CodeKind::Symbols);
            return codes;
        }();
        return fixed;
    }

    bool DynamicCodes() {
        if (!Need(14))
            return false;
        const unsigned lengthCount = Take(5) + 257;
        const unsigned distanceCount = Take(5) + 1;
        const unsigned codeLengthCount = Take(4) + 4;
        if (lengthCount > 286 || distanceCount > 30)
            return false;
        std::array<std::uint8_t, 19> codeLengths{};
        for (unsigned i = 0; i < codeLengthCount; ++i) {
            if (!Need(3))
                return false;
            codeLengths[CodeLengthOrder[i]] = static_cast<std::uint8_t>(Take(3));
        }
        HuffmanCode codeLengthCode;
        if (!codeLengthCode.Build(codeLengths.data(), 19, CodeKind::CodeLengths))
            return false;
        std::array<std::uint8_t, 286 + 30> lengths{};
        const unsigned total = lengthCount + distanceCount;
        for (unsigned have = 0; have < total;) {
            const int symbol = Symbol(codeLengthCode);
            if (symbol < 0)
                return false;
            if (symbol < 16) {
                lengths[have++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            unsigned times = 0;
            if (symbol == 16) {
                if (have == 0 || !Need(2))
                    return false;
                repeated = lengths[have - 1];
                times = 3 + Take(2);
            } else if (symbol == 17) {
                if (!Need(3))
                    return false;
                times = 3 + Take(3);
            } else {
                if (!Need(7))
                    return false;
                times = 11 + Take(7);
            }
            if (have + times > total)
                return false;
            std::fill_n(lengths.begin() + have, times, repeated);
            have += times;
        }
        // A block must be able to end.
        if (lengths[256] == 0)
            return false;
        return lengths_.Build(lengths.data(), lengthCount, CodeKind::Symbols) &&
               distances_.Build(lengths.data() + lengthCount, distanceCount, CodeKind::Symbols);
    }

    bool Codes(const HuffmanCode& lengthCode, const HuffmanCode& distanceCode) {
        for (;;) {
            if (!Room())
                return false;
            // Most symbols: no check of the bits left or of the input.
            if (const Fast fast = FastCodes(lengthCode, distanceCode); fast != Fast::Slow)
                return fast == Fast::BlockEnd;
            if (!Room())
                return false;
            const int symbol = Symbol(lengthCode);
            if (symbol < 256) {
                if (symbol < 0)
                    return false;
                out_.Data()[at_++] = static_cast<unsigned char>(symbol);
                continue;
            }
            if (symbol == 256)
                return true;
            const unsigned lengthSymbol = static_cast<unsigned>(symbol) - 257;
            if (lengthSymbol >= LengthBase.size() || !Need(LengthExtra[lengthSymbol]))
                return false;
            const std::size_t length = LengthBase[lengthSymbol] + Take(LengthExtra[lengthSymbol]);
            const int distanceSymbol = Symbol(distanceCode);
            if (distanceSymbol < 0 ||
                static_cast<std::size_t>(distanceSymbol) >= DistanceBase.size() ||
                !Need(DistanceExtra[static_cast<std::size_t>(distanceSymbol)]))
                return false;
            const std::size_t distance =
                DistanceBase[static_cast<std::size_t>(distanceSymbol)] +
                Take(DistanceExtra[static_cast<std::size_t>(distanceSymbol)]);
            // The window holds every byte since the start, or 32 KiB.
            if (distance > at_)
                return false;
            Copy(distance, length);
        }
    }

    enum class Fast { BlockEnd, Refused, Slow };

    // Symbols while the input holds 8 more bytes and the output room for a
    // longest match: one load then gives the bits of a whole literal or
    // match (at most 15 + 5 + 15 + 13 = 48), so that no step needs to ask
    // for more. Refuses exactly what the careful road refuses; Slow hands
    // the rest to it.
    Fast FastCodes(const HuffmanCode& lengthCode, const HuffmanCode& distanceCode) {
        // In locals: every byte written to the output could otherwise be
        // one of the members, so each would be read again after it.
        std::uint64_t bits = bits_;
        unsigned count = bitCount_;
        const unsigned char* in = in_;
        const unsigned char* const inEnd = end_;
        unsigned char* const out = out_.Data();
        std::size_t at = at_;
        const auto take = [&](unsigned n) {
            const auto value = static_cast<std::size_t>(bits & ((std::uint64_t{1} << n) - 1));
            bits >>= n;
            count -= n;
            return value;
        };
        Fast result = Fast::Slow;
        while (inEnd - in >= 8 && at < Window + Chunk) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            bits |= word << count;
            in += (63 - count) >> 3;
            count |= 56;

            unsigned used = 0;
            int symbol = lengthCode.DecodeLoaded(bits, used);
            if (symbol < 0) {
                result = Fast::Refused;
                break;
            }
            if (symbol < 256) {
                // Up to two more literals on the same load (3 x 15 < 56);
                // a match needs a fresh one.
                for (int more = 0;; ++more) {
                    take(used);
                    out[at++] = static_cast<unsigned char>(symbol);
                    if (more == 2)
                        break;
                    symbol = lengthCode.DecodeLoaded(bits, used);
                    if (symbol < 0 || symbol >= 256)
                        break;
                }
                continue;
            }
            take(used);
            if (symbol == 256) {
                result = Fast::BlockEnd;
                break;
            }
            const unsigned lengthSymbol = static_cast<unsigned>(symbol) - 257;
            if (lengthSymbol >= LengthBase.size()) {
                result = Fast::Refused;
                break;
            }
            const std::size_t length = LengthBase[lengthSymbol] + take(LengthExtra[lengthSymbol]);
            const int distanceSymbol = distanceCode.DecodeLoaded(bits, used);
            if (distanceSymbol < 0 ||
                static_cast<std::size_t>(distanceSymbol) >= DistanceBase.size()) {
                result = Fast::Refused;
                break;
            }
            take(used);
            const auto index = static_cast<std::size_t>(distanceSymbol);
            const std::size_t distance = DistanceBase[index] + take(DistanceExtra[index]);
            if (distance > at) {
                result = Fast::Refused;
                break;
            }
            CopyMatch(out + at, distance, length);
            at += length;
        }
        bits_ = bits;
        bitCount_ = count;
        in_ = in;
        at_ = at;
        return result;
    }

    // Repeats the `length` bytes that start `distance` back. Pieces of 8 or
    // 16 bytes may write past the end, into the slack: those bytes are
    // written again before anything reads them.
    void Copy(std::size_t distance, std::size_t length) {
        CopyMatch(out_.Data() + at_, distance, length);
        at_ += length;
    }

    static void CopyMatch(unsigned char* to, std::size_t distance, std::size_t length) {
        unsigned char* const end = to + length;
        if (distance == 1) {
            std::memset(to, to[-1], length);
            return;
        }
        // A short distance repeats a pattern; copied once, it stands twice,
        // so the distance can double until whole pieces fit.
        while (distance < 8 && to < end) {
            std::memcpy(to, to - distance, distance);
            to += distance;
            distance *= 2;
        }
        if (distance >= 16) {
            for (; to < end; to += 16)
                std::memcpy(to, to - distance, 16);
        } else {
            for (; to < end; to += 8)
                std::memcpy(to, to - distance, 8);
        }
    }

    // Room for the next symbol's bytes: a full chunk goes to the sink and
    // the window moves to the front.
    bool Room() {
        if (at_ < Window + Chunk)
            return true;
        if (!Hand())
            return false;
        std::memmove(out_.Data(), out_.Data() + at_ - Window, Window);
        at_ = Window;
        handed_ = Window;
        return true;
    }

    bool Hand() {
        const bool more = at_ == handed_ || sink_(out_.Data() + handed_, at_ - handed_);
        handed_ = at_;
        return more;
    }

    const InflateSource& next_;
    const unsigned char* piece_ = nullptr; // the current piece
    const unsigned char* in_ = nullptr;    // its next byte not loaded
    const unsigned char* end_ = nullptr;
    std::size_t taken_ = 0; // bytes of the pieces before it
    bool ended_ = false;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;

    const InflatedSink& sink_;
    // The window and the bytes inflated after it: one fault, not one a page.
    HugePageBlock out_;
    std::size_t at_ = 0;     // the next byte to write
    std::size_t handed_ = 0; // the first byte not yet handed to the sink

    HuffmanCode lengths_;
    HuffmanCode distances_;
};

} // namespace

std::optional<std::size_t> InflateRaw(const InflateSource& next, const InflatedSink& sink) {
    return Inflater(next, sink).Run();
}

std::optional<std::size_t> InflateRaw(std::span<const unsigned char> input,
                                      const InflatedSink& sink) {
    bool given = false;
    return InflateRaw(
        [&] {
            const bool first = !given;
            given = true;
            return first ? input : std::span<const unsigned char>();
        },
        sink);
}

} // namespace sorvak
