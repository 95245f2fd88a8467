/*
 * Turns a parsed command line into the request the quick save needs, and a finished save into an
 * exit status, without Qt.
 */
#include "app/OutputRequest.h"

#include "app/StandardStreams.h"
#include "base/Paths.h"
#include "driver/NameTemplate.h"

namespace sorvak::app {

// Dereferences Output, so the caller must already know -o was given. The clock and the
// standard-output writer are passed in as functions.
QuickSaveRequest RequestOf(const cli::CommandLine& line) {
    QuickSaveRequest request;
    request.Output = *line.Output;
    request.Format = line.Format;
    request.NoClobber = line.NoClobber;
    request.ProgramPath = ProgramPath();
    request.NameTemplate = line.NameTemplate;
    request.Now = LocalNow;
    request.WriteStandardOutput = WriteStandardOutput;
    return request;
}

platform::Selection SelectionOf(const cli::CommandLine& line) {
    return line.PrimarySelection ? platform::Selection::Primary : platform::Selection::Clipboard;
}

// A chosen name differing from the -o argument, such as a file named inside a folder, is printed.
// Standard output or the exact name given prints nothing.
int Written(const std::string& written, const cli::CommandLine& line) {
    if (written != "-" && written != *line.Output)
        return Print(written + "\n");
    return cli::ExitWritten;
}

} // namespace sorvak::app
