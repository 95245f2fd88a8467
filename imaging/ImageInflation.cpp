/*
 * ImageInflation receives a compressed stream in pieces and inflates it on its own thread while
 * more arrives. Add copies each piece into large blocks, queues it, records the stream's first two
 * and last four bytes, and on its first call starts Inflate, which feeds InflateRaw through
 * NextPiece and hands output to rows_. Finish marks the end and joins that thread, or inflates on
 * the caller's when none could start; the destructor sets abandoned_ so NextPiece returns empty
 * and the thread ends. mutex_ guards all shared fields and added_ wakes the inflater.
 */
#include "imaging/ImageInflation.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace sorvak {

ImageInflation::ImageInflation(InflatedSink rows) : rows_(std::move(rows)) {}

ImageInflation::~ImageInflation() {
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    added_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ImageInflation::Add(const unsigned char* data, std::size_t size) {
    if (size == 0)
        return;
    {
        const std::lock_guard lock(mutex_);
        // Only bytes that fall within the first two of the whole stream are copied.
        for (std::size_t i = 0; i < size && size_ + i < header_.size(); ++i)
            header_[size_ + i] = data[i];
        // The last four bytes, across pieces.
        const std::size_t keep = std::min(size, trailer_.size());
        // A sliding window: trailer [a b c d] plus piece "xy" gives keep 2, shift to [c d . .],
        // then [c d x y].
        std::memmove(trailer_.data(), trailer_.data() + keep, trailer_.size() - keep);
        std::memcpy(trailer_.data() + trailer_.size() - keep, data + size - keep, keep);
        size_ += size;
        for (std::size_t left = size; left != 0;) {
            // A new block when none is open or the last is full, reusing the spare to avoid
            // allocating.
            if (blocks_.empty() || filled_ == HugePageBlock::Size) {
                blocks_.push_back(spare_ ? std::move(*spare_) : HugePageBlock());
                spare_.reset();
                filled_ = 0;
            }
            const std::size_t take = std::min(left, HugePageBlock::Size - filled_);
            unsigned char* const to = blocks_.back().Data() + filled_;
            std::memcpy(to, data, take);
            // The block's start is kept so LetGo can tell which block the piece lies in.
            waiting_.push_back(Piece{blocks_.back().Data(), to, take});
            filled_ += take;
            data += take;
            left -= take;
        }
    }
    added_.notify_all();
    // If no thread can be made, every later Add only queues, and Finish inflates it all at the
    // end.
    if (!started_) {
        started_ = true;
        try {
            thread_ = std::thread([this] { Inflate(); });
        } catch (const std::system_error&) {
            // No thread to be had: Finish inflates on the caller's.
        }
    }
}

bool ImageInflation::Refused() const {
    const std::lock_guard lock(mutex_);
    // The inflater ended without giving a count of bytes taken.
    return done_ && !taken_;
}

std::optional<std::size_t> ImageInflation::Finish() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    added_.notify_all();
    if (thread_.joinable())
        thread_.join();
    else
        Inflate();
    const std::lock_guard lock(mutex_);
    return taken_;
}

std::span<const unsigned char> ImageInflation::NextPiece() {
    std::unique_lock lock(mutex_);
    // The inflater is done with the piece it had.
    LetGo();
    for (;;) {
        // An empty span, once the queue is drained after Finish or on abandonment, tells
        // InflateRaw the input has ended.
        added_.wait(lock, [&] { return !waiting_.empty() || ended_ || abandoned_; });
        if (abandoned_ || waiting_.empty())
            return {};
        const Piece piece = waiting_.front();
        waiting_.pop_front();
        const std::size_t skip = std::min(headerLeft_, piece.Size);
        headerLeft_ -= skip;
        if (skip < piece.Size)
            return {piece.Data + skip, piece.Size - skip};
        // A piece wholly inside the skipped header is released and the next one awaited.
        LetGo();
    }
}

// The last block always stays, and one released block becomes the spare. With nothing waiting,
// writing restarts at the start of the block left.
void ImageInflation::LetGo() {
    // Pieces are taken in the order they were added, so a block that the
    // oldest waiting piece is not in holds none.
    while (blocks_.size() > 1 &&
           (waiting_.empty() || waiting_.front().Block != blocks_.front().Data())) {
        if (!spare_)
            spare_ = std::move(blocks_.front());
        blocks_.pop_front();
    }
    if (waiting_.empty())
        filled_ = 0;
}

void ImageInflation::Inflate() {
    // A count made after the destructor abandoned the input is discarded.
    const std::optional<std::size_t> taken = InflateRaw([this] { return NextPiece(); }, rows_);
    const std::lock_guard lock(mutex_);
    taken_ = abandoned_ ? std::nullopt : taken;
    done_ = true;
}

std::size_t ImageInflation::Size() const {
    const std::lock_guard lock(mutex_);
    return size_;
}

bool ImageInflation::Header(std::array<unsigned char, 2>& header) const {
    const std::lock_guard lock(mutex_);
    header = header_;
    return size_ >= header_.size();
}

bool ImageInflation::Trailer(std::array<unsigned char, 4>& trailer) const {
    const std::lock_guard lock(mutex_);
    trailer = trailer_;
    return size_ >= trailer_.size();
}

} // namespace sorvak
