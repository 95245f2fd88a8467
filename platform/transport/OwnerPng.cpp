#include "platform/transport/OwnerPng.h"

#include "imaging/PngCheck.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sorvak::platform {

namespace {

// Checks each piece as it comes, and passes it on once the header has
// given the picture's size.
class CheckingSink : public PieceSink {
public:
    explicit CheckingSink(CheckedPngSink& sink) : sink_(sink) {}

    bool Take(std::string_view piece) override {
        if (begun_) {
            // Passed on first: the check of the last piece waits for the
            // whole image data to inflate.
            sink_.Take(piece);
            return check_.Feed(piece);
        }
        if (!check_.Feed(piece))
            return false;
        // The header is within the first 33 bytes: what comes before it is
        // held until then.
        if (check_.Width() == 0) {
            early_ += piece;
            return true;
        }
        begun_ = true;
        sink_.Begin(static_cast<int>(check_.Width()), static_cast<int>(check_.Height()));
        if (!early_.empty())
            sink_.Take(early_);
        sink_.Take(piece);
        return true;
    }

    bool Whole() const { return begun_ && check_.Whole(); }

private:
    CheckedPngSink& sink_;
    PngCheck check_;
    std::string early_;
    bool begun_ = false;
};

} // namespace

bool StreamWholePng(SelectionSource& source, CheckedPngSink& sink) {
    static const std::string Png = "image/png";
    if (!source.HasOwner())
        return false;
    const std::vector<std::string> offered = source.Targets();
    if (std::find(offered.begin(), offered.end(), Png) == offered.end())
        return false;
    CheckingSink checking(sink);
    return source.Stream(Png, checking) && checking.Whole();
}

} // namespace sorvak::platform
