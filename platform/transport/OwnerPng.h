#pragma once
// The owner's PNG, proven whole while it arrives (imaging/PngCheck.h), so
// that a save in PNG can write it unchanged without decoding it.
#include "clipboard/ClipboardBackend.h"
#include "platform/transport/SelectionSource.h"

#include <optional>

namespace sorvak::platform {

struct CheckedPicture {
    OwnerPicture Picture;
    int Width = 0;
    int Height = 0;
};

// Nothing when nobody owns the clipboard, the owner offers no image/png or
// refuses it, or its bytes are not a sound PNG: the decoding road then
// decides. Throws SelectionTimeout when the owner does not answer.
std::optional<CheckedPicture> FetchWholePng(SelectionSource& source);

} // namespace sorvak::platform
