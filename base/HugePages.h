#pragma once
// A fresh picture buffer costs a page fault per 4 KiB page touched, which for
// a 4K screenshot takes longer than copying the pixels; huge pages cut that
// 512-fold where the system grants them (transparent huge pages, "madvise").
#include <cstddef>

namespace sorvak {

// Advice for the whole pages inside the buffer, given before they are
// touched. Failure is fine: the pages are then ordinary ones.
void AskForHugePages(void* data, std::size_t size);

} // namespace sorvak
