#pragma once
// A process that outlives the program: a keeper of the clipboard serving it
// after the program ends.
#include "base/FileDescriptor.h"

#include <functional>

namespace sorvak {

// Runs `body` in a process detached from ours (a session of its own, no
// zombie left, standard streams on /dev/null, none of our descriptors but
// `ready`) and waits up to 3 s for it to write one byte to `ready`: true when
// that byte is '1'. `body` returns the process's exit status.
bool StartDetachedChild(const std::function<int(FileDescriptor ready)>& body);

} // namespace sorvak
