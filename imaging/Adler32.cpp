#include "imaging/Adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sorvak {

namespace {

constexpr std::uint32_t Base = 65521;
// The most bytes after which the sums, reduced before them, still fit in 32
// bits: 255 n (n + 1) / 2 + (n + 1) (Base - 1) < 2^32.
constexpr std::size_t MostBeforeReducing = 5552;

#if defined(__x86_64__)
// Thirty-two bytes at a time, as the SSE2 road below does sixteen, on the
// processors that have AVX2 (most since 2013): a PNG's rows are checked at
// twice the speed. `pieces` * 32 must stay within MostBeforeReducing.
__attribute__((target("avx2"))) void AddPiecesAvx2(const unsigned char* data, std::size_t pieces,
                                                   std::uint32_t& s1, std::uint32_t& s2) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights =
        _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                         13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums = zero;       // bytes so far (four 64-bit lanes)
    __m256i sumsBefore = zero; // sums as they stood before each piece
    __m256i weighted = zero;   // eight 32-bit lanes
    for (std::size_t i = 0; i < pieces; ++i, data += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
        sumsBefore = _mm256_add_epi32(sumsBefore, sums);
        sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
        weighted = _mm256_add_epi32(weighted,
                                    _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    alignas(32) std::uint32_t sum[8], before[8], weight[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sum), sums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(before), sumsBefore);
    _mm256_store_si256(reinterpret_cast<__m256i*>(weight), weighted);
    std::uint64_t grown = std::uint64_t{s2} + std::uint64_t{s1} * 32 * pieces;
    for (int lane = 0; lane < 8; lane += 2)
        grown += 32 * std::uint64_t{before[lane]};
    for (const std::uint32_t w : weight)
        grown += w;
    s1 += sum[0] + sum[2] + sum[4] + sum[6];
    s2 = static_cast<std::uint32_t>(grown % Base);
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

} // namespace

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* data, std::size_t size) {
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    while (size != 0) {
        std::size_t block = size < MostBeforeReducing ? size : MostBeforeReducing;
        size -= block;
#if defined(__x86_64__)
        if (HasAvx2()) {
            if (const std::size_t pieces = block / 32; pieces != 0) {
                AddPiecesAvx2(data, pieces, s1, s2);
                data += pieces * 32;
                block -= pieces * 32;
            }
        }
#endif
#if defined(__SSE2__)
        // Sixteen bytes at a time: s1 grows by their sum; s2 by 16 s1 (s1 as
        // it stood before them) and their sum weighted 16, 15, ..., 1.
        if (const std::size_t pieces = block / 16; pieces != 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero;       // bytes so far (two 64-bit lanes)
            __m128i sumsBefore = zero; // sums as they stood before each piece
            __m128i weighted = zero;   // four 32-bit lanes
            for (std::size_t i = 0; i < pieces; ++i, data += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                sumsBefore = _mm_add_epi32(sumsBefore, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(
                    weighted,
                    _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights),
                                  _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights)));
            }
            alignas(16) std::uint32_t sum[4], before[4], weight[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(sum), sums);
            _mm_store_si128(reinterpret_cast<__m128i*>(before), sumsBefore);
            _mm_store_si128(reinterpret_cast<__m128i*>(weight), weighted);
            const std::uint64_t s2Grown = std::uint64_t{s2} + std::uint64_t{s1} * 16 * pieces +
                                          16 * (std::uint64_t{before[0]} + before[2]) +
                                          std::uint64_t{weight[0]} + weight[1] + weight[2] +
                                          weight[3];
            s1 += sum[0] + sum[2];
            s2 = static_cast<std::uint32_t>(s2Grown % Base);
            block -= pieces * 16;
        }
#endif
        for (; block != 0; --block) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= Base;
        s2 %= Base;
    }
    return (s2 << 16) | s1;
}

} // namespace sorvak
