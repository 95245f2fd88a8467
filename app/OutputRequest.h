#pragma once
// What a run with -o asks for, read off its command line, and what it says
// once written: shared by the front and the full program, so neither needs Qt.
#include "cli/CommandLine.h"
#include "driver/QuickSave.h"
#include "platform/transport/SelectionSource.h"

#include <string>

namespace sorvak::app {

QuickSaveRequest RequestOf(const cli::CommandLine& line);

// The selection --selection names; the clipboard without it.
platform::Selection SelectionOf(const cli::CommandLine& line);

// A script learns the name the program chose in a folder: the file
// system's bytes, as find gives them. The exit status.
int Written(const std::string& written, const cli::CommandLine& line);

} // namespace sorvak::app
