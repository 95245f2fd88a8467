#pragma once
// A PNG on offer saved as PNG: the owner's own bytes, written as they arrive
// and put in place only once proven whole.
#include "driver/QuickSave.h"
#include "platform/transport/SelectionSource.h"

#include <optional>
#include <string>

namespace sorvak::app {

// The file-system bytes of the file written ("-" for standard output), or
// nothing when the owner offers no sound PNG (nothing is then left; the
// decoding road decides). Throws SelectionTimeout when the owner does not
// answer, and what the save met.
std::optional<std::string> SaveOwnerPngAsItComes(platform::SelectionSource& source,
                                                 const QuickSaveRequest& request);

} // namespace sorvak::app
