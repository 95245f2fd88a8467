#pragma once
// The owner's PNG, proven whole while it arrives (imaging/PngCheck.h), so
// that a save in PNG can write it unchanged without decoding it.
#include "platform/transport/SelectionSource.h"

#include <string_view>

namespace sorvak::platform {

// Where the owner's PNG goes while it is being proven.
class CheckedPngSink {
public:
    virtual ~CheckedPngSink() = default;
    // The picture's header was sound: its size, before any of its bytes.
    virtual void Begin(int width, int height) = 0;
    // The next bytes, from the signature on, valid only during the call.
    virtual void Take(std::string_view bytes) = 0;
};

// Hands the owner's PNG to `sink` as it arrives. True once all of it went
// there and was proven sound. False when nobody owns the clipboard, the
// owner offers no image/png or refuses it, or its bytes are not a sound PNG
// (what the sink took is then no picture): the decoding road decides. Throws
// SelectionTimeout when the owner does not answer.
bool StreamWholePng(SelectionSource& source, CheckedPngSink& sink);

} // namespace sorvak::platform
