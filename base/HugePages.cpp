/*
 * Gets memory the kernel may back with huge pages: advice for the whole pages of any buffer, or
 * one owned block aligned to its own size.
 */
#include "base/HugePages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace sorvak {

void AskForHugePages(void* data, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Begin rounds up and end rounds down, so only whole pages are advised: with 4096-byte pages,
    // data 0x1001 and size 0x3000 give 0x2000 to 0x4000, one page.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

HugePageBlock::HugePageBlock() {
    // Twice the size, so that an aligned block lies inside; the rest goes.
    void* const mapped =
        mmap(nullptr, Size * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds start up to a multiple of Size, then unmaps the gap before and the tail after: with 2
    // MiB, start 0x100000 aligns to 0x200000, and 1 MiB goes on each side.
    const std::uintptr_t aligned = (start + Size - 1) / Size * Size;
    if (aligned != start)
        munmap(mapped, aligned - start);
    if (const std::uintptr_t after = start + Size * 2 - (aligned + Size); after != 0)
        munmap(reinterpret_cast<void*>(aligned + Size), after);
    data_ = reinterpret_cast<unsigned char*>(aligned);
    AskForHugePages(data_, Size);
}

HugePageBlock::~HugePageBlock() {
    if (data_ != nullptr)
        munmap(data_, Size);
}

HugePageBlock::HugePageBlock(HugePageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)) {}

HugePageBlock& HugePageBlock::operator=(HugePageBlock&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr)
            munmap(data_, Size);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

} // namespace sorvak
