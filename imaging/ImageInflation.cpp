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
        pieces_.emplace_back(data, data + size);
    }
    added_.notify_all();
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
    for (;;) {
        added_.wait(lock, [&] { return handed_ < pieces_.size() || ended_ || abandoned_; });
        if (abandoned_ || handed_ == pieces_.size())
            return {};
        const std::vector<unsigned char>& piece = pieces_[handed_++];
        const std::size_t skip = std::min(headerLeft_, piece.size());
        headerLeft_ -= skip;
        if (skip < piece.size())
            return std::span<const unsigned char>(piece).subspan(skip);
    }
}

void ImageInflation::Inflate() {
    const std::optional<std::size_t> taken = InflateRaw([this] { return NextPiece(); }, rows_);
    const std::lock_guard lock(mutex_);
    taken_ = abandoned_ ? std::nullopt : taken;
    done_ = true;
}

std::size_t ImageInflation::Size() const {
    const std::lock_guard lock(mutex_);
    std::size_t size = 0;
    for (const auto& piece : pieces_)
        size += piece.size();
    return size;
}

bool ImageInflation::Read(std::size_t offset, unsigned char* into, std::size_t count) const {
    const std::lock_guard lock(mutex_);
    for (const auto& piece : pieces_) {
        if (count == 0)
            break;
        if (offset >= piece.size()) {
            offset -= piece.size();
            continue;
        }
        const std::size_t take = std::min(count, piece.size() - offset);
        std::memcpy(into, piece.data() + offset, take);
        into += take;
        count -= take;
        offset = 0;
    }
    return count == 0;
}

} // namespace sorvak
