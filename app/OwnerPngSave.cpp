/*
 * Streams the owner's PNG straight into the quick save. The checked stream calls the sink as bytes
 * arrive, and the save is finished only when the stream reports the picture whole.
 */
#include "app/OwnerPngSave.h"

#include "platform/transport/OwnerPng.h"

namespace sorvak::app {

namespace {

// Forwards the stream's size and byte chunks to the save. It holds the save by reference, so it
// must not outlive it.
class SavingSink : public platform::CheckedPngSink {
public:
    explicit SavingSink(OwnerPictureSave& save) : save_(save) {}
    void Begin(int width, int height) override { save_.Begin(width, height); }
    void Take(std::string_view bytes) override { save_.Take(bytes); }

private:
    OwnerPictureSave& save_;
};

} // namespace

std::optional<std::string> SaveOwnerPngAsItComes(platform::SelectionSource& source,
                                                 const QuickSaveRequest& request) {
    OwnerPictureSave save(request);
    SavingSink sink(save);
    if (!platform::StreamWholePng(source, sink))
        return std::nullopt;
    return save.Finish();
}

} // namespace sorvak::app
