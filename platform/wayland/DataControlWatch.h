#pragma once
// Tells when another program takes the Wayland clipboard (or the primary
// selection): the data-control device's selection events, on a connection of
// its own.
#include "platform/transport/SelectionChanges.h"
#include "platform/transport/SelectionSource.h"
#include "platform/wayland/DataControlConnection.h"

#include <vector>

namespace sorvak::platform {

class DataControlWatch : public SelectionChanges {
public:
    // Connects to $WAYLAND_DISPLAY and takes in the clipboard's current
    // owner, which is not news. Throws SelectionTimeout when the compositor
    // offers no data-control (or none with the primary selection asked
    // for) or does not answer.
    explicit DataControlWatch(Selection which = Selection::Clipboard);

    int Descriptor() const override;
    bool TakeNewOwner() override;
    bool Broken() const override { return broken_; }

private:
    static void OnDataOffer(void* data, wl_proxy* device, wl_proxy* offer);
    static void OnSelection(void* data, wl_proxy* device, wl_proxy* offer);
    static void OnFinished(void* data, wl_proxy* device);
    static void OnPrimarySelection(void* data, wl_proxy* device, wl_proxy* offer);
    // One selection's new offer (null: cleared).
    void Selected(wl_proxy* offer, bool primary);
    // Lets go of every announced offer but `keep`: nothing is read here.
    void DropOffersBut(wl_proxy* keep);

    Selection which_;
    DataControlConnection connection_;
    WaylandProxy device_;
    // Declared after the device: offers go before their device, and both
    // before the connection.
    std::vector<WaylandProxy> offers_;
    bool started_ = false;
    bool changed_ = false;
    bool broken_ = false;
};

} // namespace sorvak::platform
