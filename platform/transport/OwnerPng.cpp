#include "platform/transport/OwnerPng.h"

#include "imaging/PngCheck.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sorvak::platform {

std::optional<CheckedPicture> FetchWholePng(SelectionSource& source) {
    static const std::string Png = "image/png";
    if (!source.HasOwner())
        return std::nullopt;
    const std::vector<std::string> offered = source.Targets();
    if (std::find(offered.begin(), offered.end(), Png) == offered.end())
        return std::nullopt;
    // Checked piece by piece while the owner sends the next one, so that
    // the check costs little more than the transfer.
    PngCheck check;
    std::size_t checked = 0;
    std::optional<std::string> bytes = source.Fetch(Png, [&](std::string_view soFar) {
        if (soFar.size() <= checked)
            return true;
        const bool sound = check.Feed(soFar.substr(checked));
        checked = soFar.size();
        return sound;
    });
    if (!bytes)
        return std::nullopt;
    check.Feed(std::string_view(*bytes).substr(std::min(checked, bytes->size())));
    if (!check.Whole())
        return std::nullopt;
    return CheckedPicture{{Png, std::move(*bytes)},
                          static_cast<int>(check.Width()),
                          static_cast<int>(check.Height())};
}

} // namespace sorvak::platform
