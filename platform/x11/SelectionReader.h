#pragma once
// Reads the X11 CLIPBOARD (or PRIMARY) selection on a connection of its own,
// with bounded waits: an owner that hangs, trickles or leaves cannot hold the
// program, and another thread may stop a read at any time.
#include "base/FileDescriptor.h"
#include "platform/transport/ReadLimits.h"
#include "platform/transport/SelectionSource.h"
#include "platform/x11/Xcb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvak::platform {

class SelectionReader : public SelectionSource {
    using Clock = std::chrono::steady_clock;

public:
    struct Limits : ReadLimits {
        // How often a wait asks the server who owns the clipboard: an owner
        // that died sends nothing more, and this is how soon that is seen.
        std::chrono::milliseconds OwnerCheck{200};
        // How long an incremental transfer left half way is drained: some
        // owners serve nobody else until it ends.
        std::chrono::milliseconds Drain{750};
    };
    // Connects to $DISPLAY; the clock for Limits::Total starts here.
    explicit SelectionReader(Limits limits, Selection which = Selection::Clipboard);
    SelectionReader() : SelectionReader(Limits{}) {}
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    bool HasOwner() override;
    // UTF8_STRING is given as text/plain;charset=utf-8 and STRING as
    // text/plain;charset=iso-8859-1; every other target by its own name. A
    // refused TARGETS request throws SelectionTimeout.
    std::vector<std::string> Targets() override;
    // False as well when the owner sends more than Limits::MaxBytes.
    bool Stream(const std::string& mimeType, PieceSink& sink) override;
    void Stop() override;
    bool Stopped() const override { return stopped_.load(std::memory_order_relaxed); }
    std::chrono::steady_clock::time_point End() const override { return end_; }
    void EndBy(std::chrono::steady_clock::time_point end) override { end_ = std::min(end_, end); }

private:
    // The targets that may carry a mime type, most wanted first.
    std::vector<std::string> TargetsFor(const std::string& mimeType) const;
    bool StreamTarget(const std::string& target, PieceSink& sink);
    std::uint32_t Intern(const std::string& name);
    // The reply to a request already queued, awaited through the same poll
    // as events: Stop() ends the wait at once, and a server that does not
    // answer (another client grabbed it) is bounded like a silent owner.
    template <typename Reply> XcbReply<Reply> Await(unsigned int sequence) {
        return XcbReply<Reply>(static_cast<Reply*>(
            AwaitReply(sequence, std::min(Clock::now() + limits_.Silence, end_), true)));
    }
    // Throws SelectionStopped once stopped, when `stoppable`.
    void* AwaitReply(unsigned int sequence, std::chrono::steady_clock::time_point end,
                     bool stoppable);
    // Takes the pieces of the incremental transfer under way unread, until
    // the owner pauses (as it does after the last one) or Limits::Drain has
    // passed, so that the owner is free for the next requestor. Never
    // stopped: it is bounded.
    void Drain();
    // The clipboard's owner now.
    std::uint32_t CurrentOwner();
    // The owner's answer to a conversion: the property holding it, or 0
    // when it refused.
    std::uint32_t Convert(std::uint32_t target, std::chrono::milliseconds silence);
    // The next piece of an incremental transfer has been stored.
    void WaitForPiece();
    // Our property's type and size in bytes.
    struct PropertyHead {
        std::uint32_t Type = 0;
        std::size_t Size = 0;
    };
    // Receives the value in ranges, in order, each valid only during the
    // call; an empty value as one empty range.
    using RangeTaker = std::function<void(const PropertyHead& head, std::string_view range)>;
    // Reads and deletes our property; deleting it asks for the next piece.
    PropertyHead TakeProperty(const RangeTaker& take);
    // Waits for an event that `wanted` accepts; throws SelectionTimeout when
    // the owner stays silent past a limit or the connection breaks.
    template <typename Wanted> void WaitFor(std::chrono::milliseconds silence, Wanted wanted);
    // Throws SelectionTimeout when the clipboard has another owner (or none)
    // than the one HasOwner found.
    void CheckOwner();

    Limits limits_;
    std::chrono::steady_clock::time_point end_;
    // A member, so that it is closed when the constructor throws too.
    XcbConnection connection_;
    std::uint32_t window_ = 0;
    std::uint32_t owner_ = 0;
    bool ownerKnown_ = false;
    // The owner's target names as it listed them; empty until Targets().
    std::vector<std::string> listed_;
    // Set while a transfer may still be writing our property: a transfer
    // abandoned half way (at the byte cap, by a timeout or a stop) would
    // write its next piece there, so the next one takes a fresh property.
    bool propertyInUse_ = false;
    unsigned int properties_ = 0;
    // Written by Stop() to wake a wait.
    FileDescriptor wake_;
    std::atomic<bool> stopped_{false};
    std::uint32_t selection_ = 0, property_ = 0, incr_ = 0, targets_ = 0;
};

} // namespace sorvak::platform
