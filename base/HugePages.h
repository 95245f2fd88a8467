#pragma once
// A fresh picture buffer costs a page fault per 4 KiB page touched, which for
// a 4K screenshot takes longer than copying the pixels; huge pages cut that
// 512-fold where the system grants them (transparent huge pages, "madvise").
#include <cstddef>

namespace sorvak {

// Memory aligned to a huge page and advised to be one, for buffers that
// fill a page at a time: all of it then costs one fault. Throws
// std::bad_alloc.
class HugePageBlock {
public:
    static constexpr std::size_t Size = std::size_t{2} << 20;

    HugePageBlock();
    ~HugePageBlock();
    HugePageBlock(HugePageBlock&& other) noexcept;
    HugePageBlock& operator=(HugePageBlock&& other) noexcept;

    unsigned char* Data() const { return data_; }

private:
    unsigned char* data_ = nullptr;
};

// Advice for the whole pages inside the buffer, given before they are
// touched. Failure is fine: the pages are then ordinary ones.
void AskForHugePages(void* data, std::size_t size);

} // namespace sorvak
