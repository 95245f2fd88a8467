#pragma once
// How long and how much a clipboard read may take, whatever the transport:
// an owner that hangs, trickles or floods cannot hold the program.
#include <chrono>
#include <cstddef>

namespace sorvak::platform {

struct ReadLimits {
    // The longest the first answer may take (the owner's targets, or the
    // compositor's word of the offer): cheap for anyone that runs, so this
    // is what a hung one costs.
    std::chrono::milliseconds FirstAnswer{2000};
    // The longest an owner that did answer may then stay silent: making a
    // large value (100 MB of text converted to UTF-8) takes seconds on a
    // busy machine.
    std::chrono::milliseconds Silence{10000};
    // All reads together, even when the owner keeps answering.
    std::chrono::milliseconds Total{60000};
    // Bytes of one type; an owner that sends more is not believed.
    std::size_t MaxBytes = std::size_t(1) << 30;
};

} // namespace sorvak::platform
