#include "platform/wayland/WaylandClipboardKeeper.h"

#include "base/DetachedChild.h"
#include "base/FileDescriptor.h"
#include "platform/transport/OwnCopy.h"
#include "platform/transport/SelectionSource.h"
#include "platform/wayland/DataControlConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sorvak::platform {

namespace {

using Clock = DataControlConnection::Clock;

// The names Wayland and X11 programs ask text by.
constexpr const char* TextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                     "TEXT", "STRING"};

class Keeper {
public:
    Keeper(DataControlConnection& connection, const std::string& text)
        : connection_(connection), text_(text) {
        static constexpr DataControlConnection::DeviceEvents DeviceEvents{OnDataOffer, OnSelection,
                                                                          OnFinished, OnSelection};
        static constexpr DataControlConnection::SourceEvents SourceEvents{OnSend, OnCancelled};
        device_ = connection_.GetDevice(DeviceEvents, this);
        source_ = connection_.CreateSource(SourceEvents, this);
        for (const char* type : TextTypes)
            connection_.Offer(source_.get(), type);
        connection_.Offer(source_.get(), OwnCopyType);
        connection_.SetSelection(device_.get(), source_.get(), false);
    }

    // True when the compositor took the source without cancelling it at once.
    bool Owns() {
        connection_.Roundtrip(Clock::now() + std::chrono::seconds(3));
        return !done_;
    }

    // Serves until another program takes the clipboard or the compositor goes.
    void Serve() {
        while (!done_) {
            std::vector<pollfd> ready;
            for (const Transfer& transfer : transfers_)
                ready.push_back({transfer.Fd.get(), POLLOUT, 0});
            connection_.Pump(ready, Clock::now() + std::chrono::hours(1));
            for (std::size_t i = 0; i < ready.size(); ++i) {
                if (ready[i].revents != 0)
                    Continue(transfers_[i]);
            }
            std::erase_if(transfers_, [](const Transfer& transfer) { return !transfer.Fd; });
        }
    }

private:
    struct Transfer {
        FileDescriptor Fd;
        std::size_t Offset = 0;
    };

    static void OnDataOffer(void* data, wl_proxy*, wl_proxy* offer) {
        // We never read: the offer goes at once, and its events with it.
        static_cast<Keeper*>(data)->connection_.AdoptOffer(offer, nullptr, nullptr);
    }
    static void OnSelection(void*, wl_proxy*, wl_proxy*) {}
    static void OnFinished(void* data, wl_proxy*) { static_cast<Keeper*>(data)->done_ = true; }
    static void OnCancelled(void* data, wl_proxy*) { static_cast<Keeper*>(data)->done_ = true; }

    static void OnSend(void* data, wl_proxy*, const char* mimeType, std::int32_t fd) {
        auto& keeper = *static_cast<Keeper*>(data);
        FileDescriptor target(fd);
        const bool text =
            std::any_of(std::begin(TextTypes), std::end(TextTypes),
                        [&](const char* type) { return std::strcmp(type, mimeType) == 0; });
        // A reader that stops reading must not hold the others up.
        if (text && fcntl(target.get(), F_SETFL, O_NONBLOCK) == 0)
            keeper.transfers_.push_back({std::move(target), 0});
    }

    // Writes what the reader's pipe takes; closing it ends the transfer.
    void Continue(Transfer& transfer) {
        while (transfer.Offset < text_.size()) {
            const ssize_t written = write(transfer.Fd.get(), text_.data() + transfer.Offset,
                                          text_.size() - transfer.Offset);
            if (written > 0) {
                transfer.Offset += static_cast<std::size_t>(written);
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else {
                if (written < 0 && errno == EAGAIN)
                    return;
                break;
            }
        }
        transfer.Fd = FileDescriptor();
    }

    DataControlConnection& connection_;
    const std::string& text_;
    WaylandProxy device_;
    WaylandProxy source_;
    std::vector<Transfer> transfers_;
    bool done_ = false;
};

// Runs in the detached child: takes the clipboard, reports through the pipe
// and serves. Returns the child's exit status.
int RunKeeper(const std::string& text, FileDescriptor ready) {
    try {
        DataControlConnection connection(std::chrono::seconds(3));
        Keeper keeper(connection, text);
        const bool owner = keeper.Owns();
        const char answer = owner ? '1' : '0';
        (void)!write(ready.get(), &answer, 1);
        ready = FileDescriptor();
        if (owner)
            keeper.Serve();
        return 0;
    } catch (const SelectionTimeout&) {
        return 1;
    }
}

} // namespace

bool KeepWaylandTextAfterExit(const std::string& utf8Text) {
    if (std::getenv("WAYLAND_DISPLAY") == nullptr)
        return false;
    return StartDetachedChild(
        [&utf8Text](FileDescriptor ready) { return RunKeeper(utf8Text, std::move(ready)); });
}

} // namespace sorvak::platform
