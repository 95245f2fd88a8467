/*
 * Picks the clipboard transport from the environment and opens readers through it.
 * ChooseClipboardTransport honours SORVAK_CLIPBOARD, otherwise prefers Wayland data-control over
 * an X11 display, and sets QT_QPA_PLATFORM to match. OpenTransport turns a transport into a
 * factory of selection readers. OpenChosenSource follows the same order of preference, but the
 * reader's own connection serves as the probe. KeepCopiedText hands copied text to the keeper of
 * the matching transport.
 */
#include "app/ClipboardChoice.h"

#include "platform/wayland/DataControlReader.h"
#include "platform/wayland/WaylandClipboardKeeper.h"
#include "platform/x11/ClipboardKeeper.h"
#include "platform/x11/Display.h"
#include "platform/x11/SelectionReader.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace sorvak::app {

namespace {

// True only for a variable that exists and is not empty, so an empty WAYLAND_DISPLAY counts as
// unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The variable alone does not prove a reader would work; the compositor must also offer
// data-control.
bool WaylandWorks() {
    return Set("WAYLAND_DISPLAY") && platform::DataControlOffered();
}

bool X11Works() {
    return Set("DISPLAY") && platform::CanOpenDisplay();
}

} // namespace

std::optional<ClipboardTransport> ChooseClipboardTransport() {
    const char* forced = std::getenv("SORVAK_CLIPBOARD");
    const std::string_view force = forced != nullptr ? forced : "";
    std::optional<ClipboardTransport> chosen;
    // An unknown or absent SORVAK_CLIPBOARD falls to the automatic order. A forced transport that
    // does not work gives nothing rather than the other transport.
    if (force == "x11")
        chosen = X11Works() ? std::optional(ClipboardTransport::X11) : std::nullopt;
    else if (force == "wayland")
        chosen = WaylandWorks() ? std::optional(ClipboardTransport::Wayland) : std::nullopt;
    else if (WaylandWorks())
        chosen = ClipboardTransport::Wayland;
    else if (X11Works())
        chosen = ClipboardTransport::X11;
    // Comparing an empty optional with an enum value is false, so when no transport is found
    // QT_QPA_PLATFORM is left untouched.
    if (chosen == ClipboardTransport::X11) {
        // Qt would open its windows on Wayland where the session asks for
        // it; the X11 clipboard is read through the X11 display alone.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (chosen == ClipboardTransport::Wayland) {
        // The windows follow the clipboard onto Wayland; a platform the user
        // named stays where XWayland could serve it.
        setenv("QT_QPA_PLATFORM", "wayland", Set("DISPLAY") ? 0 : 1);
    }
    return chosen;
}

// The lambdas capture only the selection, so each call of the returned factory constructs a new
// reader with default limits.
platform::SourceFactory OpenTransport(ClipboardTransport transport, platform::Selection which) {
    if (transport == ClipboardTransport::Wayland)
        return [which] {
            return std::make_unique<platform::DataControlReader>(
                platform::DataControlReader::Limits{}, which);
        };
    return [which] {
        return std::make_unique<platform::SelectionReader>(platform::SelectionReader::Limits{},
                                                           which);
    };
}

std::unique_ptr<platform::SelectionSource> OpenChosenSource(platform::Selection which) {
    const char* forced = std::getenv("SORVAK_CLIPBOARD");
    const std::string_view force = forced != nullptr ? forced : "";
    try {
        // Building the Wayland reader is itself the test for data-control. A SelectionTimeout from
        // it gives nothing when wayland was forced or the primary selection is asked for;
        // otherwise the search continues below.
        if (force != "x11" && Set("WAYLAND_DISPLAY")) {
            try {
                return OpenTransport(ClipboardTransport::Wayland, which)();
            } catch (const platform::SelectionTimeout&) {
                // Without data-control the choice goes on to X11; a
                // compositor without the primary selection is still chosen.
                if (force == "wayland" || which == platform::Selection::Primary)
                    return nullptr;
            }
        }
        // A timeout from the X11 reader is caught by the outer try and gives nothing, the same
        // result as a missing DISPLAY.
        if (force != "wayland" && Set("DISPLAY"))
            return OpenTransport(ClipboardTransport::X11, which)();
    } catch (const platform::SelectionTimeout&) {
    }
    return nullptr;
}

// Any transport other than Wayland goes to the X11 keeper.
void KeepCopiedText(ClipboardTransport transport, const std::string& utf8Text) {
    if (transport == ClipboardTransport::Wayland)
        platform::KeepWaylandTextAfterExit(utf8Text);
    else
        platform::KeepClipboardTextAfterExit(utf8Text);
}

} // namespace sorvak::app
