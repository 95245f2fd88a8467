#pragma once
// Which clipboard transport the program reads through, chosen once at start:
// Wayland's data-control where the compositor offers it (a program started
// from a hotkey has no focused window, and wlroots compositors and KWin
// refuse the X11 clipboard to such a program), X11 otherwise (GNOME's mutter
// through XWayland, X11 sessions). SORVAK_CLIPBOARD=x11 or wayland forces
// either.
#include "platform/transport/SelectionSource.h"

#include <memory>
#include <optional>
#include <string>

namespace sorvak::app {

enum class ClipboardTransport { X11, Wayland };

// The transport, with Qt's platform set to match (the windows follow the
// clipboard); nothing when no display can be opened.
std::optional<ClipboardTransport> ChooseClipboardTransport();

// Opens the chosen transport's reader of one selection.
platform::SourceFactory OpenTransport(ClipboardTransport transport,
                                      platform::Selection which = platform::Selection::Clipboard);

// The reader of one selection through the transport ChooseClipboardTransport
// would choose, on the one connection that shows the transport works (the
// choice opens one to look, then the reader another). Nothing where that
// transport cannot be read, or where the choice needs more than the
// connection can show (the primary selection on Wayland): the full
// choice then decides.
std::unique_ptr<platform::SelectionSource> OpenChosenSource(platform::Selection which);

// Keeps the text the program copied available after it ends: on the
// clipboard, whichever selection was read.
void KeepCopiedText(ClipboardTransport transport, const std::string& utf8Text);

} // namespace sorvak::app
