#pragma once
// A PNG's image data inflated on a thread of its own while the rest of the
// file still arrives, so that proving a picture whole costs little more
// than receiving it. The data are kept as they come (the zlib stream's
// header and checksum are read from them at the end).
#include "imaging/Inflate.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    // `count` bytes from `offset` on; false where there are not so many.
    bool Read(std::size_t offset, unsigned char* into, std::size_t count) const;

private:
    std::span<const unsigned char> NextPiece();
    void Inflate();

    InflatedSink rows_;
    mutable std::mutex mutex_;
    std::condition_variable added_;
    // Each piece as it came: pieces never move, so the inflating thread
    // reads them unlocked.
    std::vector<std::vector<unsigned char>> pieces_;
    std::size_t handed_ = 0;     // pieces given to the inflater
    std::size_t headerLeft_ = 2; // header bytes still to skip
    bool ended_ = false;
    bool abandoned_ = false;
    bool done_ = false;
    std::optional<std::size_t> taken_;
    std::thread thread_;
    bool started_ = false;
};

} // namespace sorvak
