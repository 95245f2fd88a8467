#pragma once
// A PNG's image data inflated on a thread of its own while the rest of the
// file still arrives, so that proving a picture whole costs little more
// than receiving it. Only the data not yet inflated are held, in huge-page
// blocks used again for the next ones: new memory, touched a page at a
// time, costs more than the copy.
#include "base/HugePages.h"
#include "imaging/Inflate.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace sorvak {

class ImageInflation {
public:
    // `rows` sees the inflated bytes, on the inflating thread, until
    // Finish returns.
    explicit ImageInflation(InflatedSink rows);
    // Stops the inflation where it stands.
    ~ImageInflation();
    ImageInflation(const ImageInflation&) = delete;
    ImageInflation& operator=(const ImageInflation&) = delete;

    // The next bytes of the zlib stream, its two-byte header first.
    void Add(const unsigned char* data, std::size_t size);
    // True once the deflated data have been refused, before the end.
    bool Refused() const;
    // No more bytes: the count of bytes the deflated data take after the
    // header, once inflated; nothing when they were refused.
    std::optional<std::size_t> Finish();

    // All the bytes added.
    std::size_t Size() const;
    // The stream's first two bytes and its last four; false where fewer
    // were added.
    bool Header(std::array<unsigned char, 2>& header) const;
    bool Trailer(std::array<unsigned char, 4>& trailer) const;

private:
    struct Piece {
        const unsigned char* Block = nullptr; // the start of the block it lies in
        const unsigned char* Data = nullptr;
        std::size_t Size = 0;
    };

    std::span<const unsigned char> NextPiece();
    // With the lock held and no piece at the inflater: blocks that hold no
    // waiting piece go, and with nothing waiting the last one starts over.
    void LetGo();
    void Inflate();

    InflatedSink rows_;
    mutable std::mutex mutex_;
    std::condition_variable added_;
    std::deque<HugePageBlock> blocks_;   // oldest first; the last one is filled
    std::size_t filled_ = 0;             // bytes used of the last block
    std::optional<HugePageBlock> spare_; // let go, to be filled again
    std::deque<Piece> waiting_;          // added, not yet given to the inflater
    std::size_t size_ = 0;
    std::array<unsigned char, 2> header_{};
    std::array<unsigned char, 4> trailer_{}; // the last bytes, oldest first
    std::size_t headerLeft_ = 2;             // header bytes still to skip
    bool ended_ = false;
    bool abandoned_ = false;
    bool done_ = false;
    std::optional<std::size_t> taken_;
    std::thread thread_;
    bool started_ = false;
};

} // namespace sorvak
