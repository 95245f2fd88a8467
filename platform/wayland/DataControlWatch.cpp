#include "platform/wayland/DataControlWatch.h"

#include "platform/transport/SelectionSource.h"

#include <poll.h>
#include <span>
#include <wayland-client-core.h>

namespace sorvak::platform {

namespace {

constexpr std::chrono::milliseconds Answer{2000};

} // namespace

void DataControlWatch::OnDataOffer(void* data, wl_proxy*, wl_proxy* offer) {
    auto& watch = *static_cast<DataControlWatch*>(data);
    watch.offers_.push_back(watch.connection_.AdoptOffer(offer, nullptr, nullptr));
}

void DataControlWatch::OnSelection(void* data, wl_proxy*, wl_proxy* offer) {
    static_cast<DataControlWatch*>(data)->Selected(offer, false);
}

void DataControlWatch::OnFinished(void* data, wl_proxy*) {
    static_cast<DataControlWatch*>(data)->broken_ = true;
}

void DataControlWatch::OnPrimarySelection(void* data, wl_proxy*, wl_proxy* offer) {
    static_cast<DataControlWatch*>(data)->Selected(offer, true);
}

void DataControlWatch::Selected(wl_proxy* offer, bool primary) {
    // Nothing is read here: the other selection's offer goes at once.
    if (primary != (which_ == Selection::Primary)) {
        DropOffersBut(nullptr);
        return;
    }
    DropOffersBut(offer);
    // A cleared selection holds nothing to save.
    if (offer != nullptr && started_)
        changed_ = true;
}

void DataControlWatch::DropOffersBut(wl_proxy* keep) {
    std::erase_if(offers_, [keep](const WaylandProxy& offer) { return offer.get() != keep; });
}

DataControlWatch::DataControlWatch(Selection which) : which_(which), connection_(Answer) {
    if (which_ == Selection::Primary && !connection_.HasPrimarySelection())
        throw SelectionTimeout("the compositor offers no primary selection");
    static constexpr DataControlConnection::DeviceEvents Events{OnDataOffer, OnSelection,
                                                                OnFinished, OnPrimarySelection};
    device_ = connection_.GetDevice(Events, this);
    connection_.Roundtrip(DataControlConnection::Clock::now() + Answer);
    started_ = true;
}

int DataControlWatch::Descriptor() const {
    return wl_display_get_fd(connection_.Display());
}

bool DataControlWatch::TakeNewOwner() {
    try {
        // What has come, without waiting for more.
        connection_.Pump(std::span<pollfd>(), DataControlConnection::Clock::now());
    } catch (const SelectionTimeout&) {
        broken_ = true;
    }
    const bool changed = changed_ && !broken_;
    changed_ = false;
    return changed;
}

} // namespace sorvak::platform
