#include "platform/transport/SelectionSource.h"

namespace sorvak::platform {

namespace {

class Gathered : public PieceSink {
public:
    explicit Gathered(const SelectionSource::Watch& watch)
        : watch_(watch), watching_(static_cast<bool>(watch)) {}

    void Expect(std::size_t size) override {
        try {
            bytes_.reserve(size);
        } catch (const std::bad_alloc&) {
            // Only advice: the buffer grows as the pieces come.
        }
    }
    bool Take(std::string_view piece) override {
        bytes_ += piece;
        if (watching_)
            watching_ = watch_(bytes_);
        return true;
    }
    std::string& Bytes() { return bytes_; }

private:
    const SelectionSource::Watch& watch_;
    bool watching_;
    std::string bytes_;
};

} // namespace

std::optional<std::string> SelectionSource::Fetch(const std::string& mimeType, const Watch& watch) {
    Gathered gathered(watch);
    if (!Stream(mimeType, gathered))
        return std::nullopt;
    return std::move(gathered.Bytes());
}

} // namespace sorvak::platform
