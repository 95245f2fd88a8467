// The PNG check that proves an owner's PNG whole against the same proof made
// with zlib in the same process: every chunk's CRC, and the image data
// inflated through a 256 KiB buffer used again, checked by zlib's Adler-32.
//
//   sorvak-png-check-bench [--runs N] FILE.png
//
// Medians of N runs (default 11), ours and zlib's alternating.
#include "bench/RoadSupport.h"
#include "imaging/PngCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using sorvak::bench::Clock;
using sorvak::bench::Median;
using sorvak::bench::Ms;

std::uint32_t BigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// True when every CRC holds and the image data inflate whole: the work of
// a check built on zlib, without the row bookkeeping ours adds.
bool ZlibProof(const std::string& file, std::vector<unsigned char>& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    std::size_t at = 8;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    bool sound = true;
    int status = Z_OK;
    while (sound && at + 12 <= file.size()) {
        const std::uint32_t length = BigEndian(bytes + at);
        if (length > file.size() - at - 12)
            sound = false;
        else {
            const unsigned char* type = bytes + at + 4;
            sound = crc32(0, type, length + 4) == BigEndian(type + 4 + length);
            if (sound && std::memcmp(type, "IDAT", 4) == 0) {
                stream.next_in = const_cast<unsigned char*>(type + 4);
                stream.avail_in = length;
                while (stream.avail_in != 0 && status == Z_OK) {
                    stream.next_out = out.data();
                    stream.avail_out = static_cast<uInt>(out.size());
                    status = inflate(&stream, Z_NO_FLUSH);
                }
                sound = status == Z_OK || status == Z_STREAM_END;
            }
            at += 12 + length;
        }
    }
    inflateEnd(&stream);
    return sound && status == Z_STREAM_END;
}

template <typename Run> double TimeMs(const Run& run) {
    const auto start = Clock::now();
    if (!run()) {
        std::fprintf(stderr, "the picture was refused\n");
        std::exit(1);
    }
    return Ms(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 11;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            path = argv[i];
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: sorvak-png-check-bench [--runs N] FILE.png\n");
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    std::vector<unsigned char> out(256 * 1024);
    std::vector<double> ours;
    std::vector<double> zlib;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(TimeMs([&] { return sorvak::IsWholePng(file); }));
        zlib.push_back(TimeMs([&] { return ZlibProof(file, out); }));
    }
    std::printf(
        "runs %d (medians, ms)\nIsWholePng         %7.2f\nzlib crc+inflate   %7.2f   ratio %.2f\n",
        runs, Median(ours), Median(zlib), Median(ours) / Median(zlib));
    return 0;
}
