#include "platform/x11/SelectionReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcbext.h>

namespace sorvak::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A drained transfer has ended when its owner pauses this long.
constexpr std::chrono::milliseconds DrainPause{100};

// X11's own names for text, and the mime types they stand for.
struct TextAlias {
    std::string_view Target;
    std::string_view MimeType;
};
constexpr TextAlias TextAliases[] = {{"UTF8_STRING", Utf8TextType}, {"STRING", Latin1TextType}};

// libxcb releases its connection's lock as its last step, by a tail call:
// the thread sanitizer, which ignores libxcb's own calls, then sees that
// release come from this frame, without the lock it took (tests/tsan.supp).
[[gnu::noinline]] void DiscardXcbReply(xcb_connection_t* connection, unsigned int sequence) {
    xcb_discard_reply(connection, sequence);
    // Not a tail call, so that this frame stays on the stack.
    asm volatile("" ::: "memory");
}

std::string_view MimeTypeOf(std::string_view target) {
    for (const TextAlias& alias : TextAliases) {
        if (alias.Target == target)
            return alias.MimeType;
    }
    return target;
}

} // namespace

SelectionReader::SelectionReader(Limits limits, Selection which)
    : limits_(limits), end_(Clock::now() + limits.Total),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wake_)
        throw SelectionTimeout("no event descriptor");
    if (connection_.HasError())
        throw SelectionTimeout("no display");
    const xcb_screen_t* screen = connection_.Screen();
    if (screen == nullptr)
        throw SelectionTimeout("no screen");
    window_ = xcb_generate_id(connection_);
    // Property changes on our window carry the pieces of incremental transfers.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    selection_ =
        which == Selection::Primary ? std::uint32_t{XCB_ATOM_PRIMARY} : Intern("CLIPBOARD");
    property_ = Intern("SORVAK_SELECTION");
    incr_ = Intern("INCR");
    targets_ = Intern("TARGETS");
}

void* SelectionReader::AwaitReply(unsigned int sequence, Clock::time_point end, bool stoppable) {
    xcb_flush(connection_);
    for (;;) {
        if (stoppable && Stopped()) {
            DiscardXcbReply(connection_, sequence);
            throw SelectionStopped();
        }
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0) {
            std::free(error);
            if (reply == nullptr && connection_.HasError())
                throw SelectionTimeout("the display went away");
            return reply;
        }
        if (connection_.HasError())
            throw SelectionTimeout("the display went away");
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            DiscardXcbReply(connection_, sequence);
            throw SelectionTimeout("the display does not answer");
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                         {wake_.get(), POLLIN, 0}};
        poll(fds, 2, static_cast<int>(left.count()));
    }
}

std::uint32_t SelectionReader::Intern(const std::string& name) {
    const auto reply = Await<xcb_intern_atom_reply_t>(
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data())
            .sequence);
    if (!reply || reply->atom == XCB_ATOM_NONE)
        throw SelectionTimeout("the display went away");
    return reply->atom;
}

std::uint32_t SelectionReader::CurrentOwner() {
    const auto reply = Await<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner(connection_, selection_).sequence);
    if (!reply)
        throw SelectionTimeout("the display went away");
    return reply->owner;
}

bool SelectionReader::HasOwner() {
    owner_ = CurrentOwner();
    ownerKnown_ = true;
    return owner_ != XCB_NONE;
}

void SelectionReader::CheckOwner() {
    const std::uint32_t owner = CurrentOwner();
    if (owner == XCB_NONE)
        throw SelectionTimeout("the clipboard owner went away");
    if (owner != owner_)
        throw SelectionOwnerChanged();
}

void SelectionReader::Stop() {
    stopped_.store(true, std::memory_order_relaxed);
    const std::uint64_t one = 1;
    // A full counter already wakes the wait: nothing to do when this fails.
    [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
}

template <typename Wanted>
void SelectionReader::WaitFor(std::chrono::milliseconds silence, Wanted wanted) {
    xcb_flush(connection_);
    const Clock::time_point silenceEnd = Clock::now() + silence;
    Clock::time_point nextOwnerCheck = Clock::now() + limits_.OwnerCheck;
    for (;;) {
        if (Stopped())
            throw SelectionStopped();
        while (XcbEvent event{xcb_poll_for_event(connection_)}) {
            if (wanted(*event))
                return;
        }
        if (connection_.HasError())
            throw SelectionTimeout("the display went away");
        const Clock::time_point now = Clock::now();
        const Clock::time_point end = std::min(silenceEnd, end_);
        if (now >= end)
            throw SelectionTimeout("the clipboard owner does not answer");
        Clock::time_point wake = end;
        if (ownerKnown_) {
            if (now >= nextOwnerCheck) {
                // Events read with the answer wait in xcb's queue, not on
                // the socket: look at them before polling again.
                CheckOwner();
                nextOwnerCheck = now + limits_.OwnerCheck;
                continue;
            }
            wake = std::min(end, nextOwnerCheck);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                         {wake_.get(), POLLIN, 0}};
        poll(fds, 2, static_cast<int>(left.count()));
    }
}

std::uint32_t SelectionReader::Convert(std::uint32_t target, std::chrono::milliseconds silence) {
    if (std::exchange(propertyInUse_, true))
        property_ = Intern("SORVAK_SELECTION_" + std::to_string(++properties_));
    // Drop what an earlier, abandoned transfer may have left.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, selection_, target, property_, XCB_CURRENT_TIME);
    std::uint32_t property = XCB_NONE;
    WaitFor(silence, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7F) != XCB_SELECTION_NOTIFY)
            return false;
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != window_ || notify.selection != selection_ ||
            notify.target != target)
            return false;
        property = notify.property;
        return true;
    });
    return property;
}

void SelectionReader::WaitForPiece() {
    WaitFor(limits_.Silence, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return notify.window == window_ && notify.atom == property_ &&
               notify.state == XCB_PROPERTY_NEW_VALUE;
    });
}

SelectionReader::PropertyHead SelectionReader::TakeProperty(const RangeTaker& take) {
    // In ranges, all asked for at once once the size is known: each is
    // handed on as it arrives, while the server still sends the next, and
    // no reply is large. The request that reaches the end deletes the value
    // (delete takes effect only then).
    constexpr std::uint32_t RangeWords = 32 * 1024;
    const auto ask = [&](std::uint32_t offset) {
        return xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                offset, RangeWords)
            .sequence;
    };
    auto reply = Await<xcb_get_property_reply_t>(ask(0));
    if (!reply)
        throw SelectionTimeout("the display went away");
    // The size is what the server holds, not a figure the owner chose.
    const auto length =
        static_cast<std::size_t>(std::max(xcb_get_property_value_length(reply.get()), 0));
    const PropertyHead head{reply->type, length + reply->bytes_after};
    std::vector<unsigned int> rest;
    if (length == std::size_t{RangeWords} * 4) {
        for (std::size_t offset = length; offset < head.Size; offset += length)
            rest.push_back(ask(static_cast<std::uint32_t>(offset / 4)));
    }
    // Replies asked for and not awaited are dropped on every way out.
    std::size_t awaited = 0;
    const struct Unread {
        xcb_connection_t* Connection;
        const std::vector<unsigned int>& Rest;
        const std::size_t& Awaited;
        ~Unread() {
            for (std::size_t i = Awaited; i < Rest.size(); ++i)
                DiscardXcbReply(Connection, Rest[i]);
        }
    } unread{connection_, rest, awaited};
    std::size_t given = 0;
    for (;;) {
        const auto value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const auto size =
            static_cast<std::size_t>(std::max(xcb_get_property_value_length(reply.get()), 0));
        // A value that changes while it is read is no value at all.
        if (size > head.Size - given || reply->type != head.Type)
            throw SelectionTimeout("the clipboard owner changed its answer while it was read");
        take(head, std::string_view(value, size));
        given += size;
        if (awaited == rest.size())
            break;
        reply = Await<xcb_get_property_reply_t>(rest[awaited++]);
        if (!reply)
            throw SelectionTimeout("the display went away");
    }
    if (given != head.Size)
        throw SelectionTimeout("the clipboard owner changed its answer while it was read");
    return head;
}

std::vector<std::string> SelectionReader::Targets() {
    // An owner that will not say what it offers cannot be read: that is no
    // empty clipboard.
    if (Convert(targets_, limits_.FirstAnswer) == XCB_NONE) {
        // A clipboard manager taking over refuses for the owner it replaces.
        if (ownerKnown_)
            CheckOwner();
        throw SelectionTimeout("the clipboard owner refused to list its targets");
    }
    std::vector<std::string> names;
    std::string list;
    TakeProperty([&](const PropertyHead&, std::string_view range) { list += range; });
    propertyInUse_ = false;
    const std::size_t count = std::min<std::size_t>(list.size() / 4, 4096);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t atom;
        std::copy_n(list.data() + 4 * i, 4, reinterpret_cast<char*>(&atom));
        cookies.push_back(xcb_get_atom_name(connection_, atom));
    }
    // Names come from the server, not the owner: one round trip for all. An
    // atom the server does not know is left out.
    listed_.clear();
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        XcbReply<xcb_get_atom_name_reply_t> reply;
        try {
            reply = Await<xcb_get_atom_name_reply_t>(cookies[i].sequence);
        } catch (...) {
            for (std::size_t rest = i + 1; rest < cookies.size(); ++rest)
                DiscardXcbReply(connection_, cookies[rest].sequence);
            throw;
        }
        if (!reply)
            continue;
        listed_.emplace_back(xcb_get_atom_name_name(reply.get()),
                             static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    for (const std::string& target : listed_) {
        // An owner that offers both UTF8_STRING and the mime name offers one
        // type: it is listed once.
        const std::string_view mimeType = MimeTypeOf(target);
        if (std::find(names.begin(), names.end(), mimeType) == names.end())
            names.emplace_back(mimeType);
    }
    return names;
}

std::vector<std::string> SelectionReader::TargetsFor(const std::string& mimeType) const {
    auto listed = [&](std::string_view target) {
        return std::find(listed_.begin(), listed_.end(), target) != listed_.end();
    };
    for (const TextAlias& alias : TextAliases) {
        if (alias.MimeType != mimeType)
            continue;
        // X11's own name first, as owners fill it most reliably; the mime
        // name only where the owner listed it.
        std::vector<std::string> targets;
        if (listed_.empty() || listed(alias.Target))
            targets.emplace_back(alias.Target);
        if (listed(mimeType))
            targets.push_back(mimeType);
        return targets;
    }
    return {mimeType};
}

bool SelectionReader::Stream(const std::string& mimeType, PieceSink& sink) {
    for (const std::string& target : TargetsFor(mimeType)) {
        if (StreamTarget(target, sink))
            return true;
    }
    return false;
}

bool SelectionReader::StreamTarget(const std::string& target, PieceSink& sink) {
    if (Convert(Intern(target), limits_.Silence) == XCB_NONE) {
        propertyInUse_ = false;
        if (ownerKnown_)
            CheckOwner();
        return false;
    }
    bool over = false;
    std::string announced;
    const PropertyHead first = TakeProperty([&](const PropertyHead& head, std::string_view range) {
        if (head.Type == incr_)
            announced += range.substr(0, 4 - std::min<std::size_t>(announced.size(), 4));
        else if (head.Size > limits_.MaxBytes)
            over = true;
        else
            sink.Take(range);
    });
    if (first.Type != incr_) {
        propertyInUse_ = false;
        return !over;
    }
    // Incremental transfer (ICCCM 2.7.2): every piece comes as a new value of
    // the property, which we delete in turn; an empty piece ends it. The
    // INCR value is a lower bound of the size.
    std::uint32_t lowerBound = 0;
    if (announced.size() >= 4)
        std::copy_n(announced.data(), 4, reinterpret_cast<char*>(&lowerBound));
    sink.Expect(std::min<std::size_t>(lowerBound, limits_.MaxBytes));
    std::size_t received = 0;
    bool taking = true;
    for (;;) {
        PropertyHead piece;
        // A stop may come while a piece is awaited or while its ranges are
        // read: either way the owner is still sending, and is drained.
        try {
            WaitForPiece();
            // Handed on from the replies themselves: a picture is copied no
            // more often than its reader copies it.
            piece = TakeProperty([&](const PropertyHead& head, std::string_view range) {
                if (head.Size > limits_.MaxBytes - received)
                    over = true;
                else if (taking)
                    taking = sink.Take(range);
            });
        } catch (const SelectionStopped&) {
            Drain();
            throw;
        }
        if (piece.Size == 0) {
            propertyInUse_ = false;
            return true;
        }
        if (over) {
            Drain();
            return false;
        }
        received += piece.Size;
    }
}

void SelectionReader::Drain() {
    const Clock::time_point end = std::min(Clock::now() + limits_.Drain, end_);
    Clock::time_point pauseEnd = Clock::now() + DrainPause;
    // A piece may wait in the property already: taking it asks for the next.
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    for (;;) {
        while (XcbEvent event{xcb_poll_for_event(connection_)}) {
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
            if (notify.window != window_ || notify.atom != property_ ||
                notify.state != XCB_PROPERTY_NEW_VALUE)
                continue;
            // Unread: the owner sends the next piece as soon as this one is
            // gone, and the last one, empty, is followed by silence.
            xcb_delete_property(connection_, window_, property_);
            xcb_flush(connection_);
            pauseEnd = Clock::now() + DrainPause;
        }
        const Clock::time_point now = Clock::now();
        if (connection_.HasError() || now >= std::min(end, pauseEnd))
            return;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(end, pauseEnd) - now);
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

} // namespace sorvak::platform
