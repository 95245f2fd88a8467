// Sorvak's front: the program users start. A PNG on offer saved as PNG with
// -o is written here, unchanged once proven whole; every other run goes to
// the full program at once (app/HandOver.h). Loading Qt and its fifty
// libraries would cost more than the whole save.
#include "app/ClipboardChoice.h"
#include "app/HandOver.h"
#include "app/OutputRequest.h"
#include "app/OwnerPngSave.h"
#include "app/StandardStreams.h"
#include "base/InterruptCleanup.h"
#include "base/Paths.h"
#include "cli/CommandLine.h"
#include "driver/QuickSave.h"
#include "platform/transport/SelectionSource.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using sorvak::app::FrontFinding;

// A closed descriptor 0-2 is the full program's to report (it opens it on
// /dev/null and remembers that it was closed).
bool StandardStreamsOpen() {
    for (const int descriptor : {0, 1, 2})
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            return false;
    return true;
}

// The run this front can finish: a save with -o whose format is PNG.
struct PngRun {
    sorvak::cli::CommandLine Line;
    sorvak::QuickSaveRequest Request;
};

std::optional<PngRun> OwnerPngRun(int argc, char** argv) {
    try {
        sorvak::cli::CommandLine line =
            sorvak::cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.Action != sorvak::cli::Action::Run || !line.Output || line.Watch || line.Notify)
            return std::nullopt;
        sorvak::QuickSaveRequest request = sorvak::app::RequestOf(line);
        if (sorvak::PictureTypeAsked(request) != "image/png")
            return std::nullopt;
        return PngRun{std::move(line), std::move(request)};
    } catch (...) {
        return std::nullopt; // the full program says what is wrong, translated
    }
}

// How the front's save went: the file written, or what the full program
// must know.
struct Saved {
    std::optional<std::string> Path;
    FrontFinding Finding;
};

Saved SaveOwnerPng(const PngRun& run) {
    try {
        const std::unique_ptr<sorvak::platform::SelectionSource> source =
            sorvak::app::OpenChosenSource(sorvak::app::SelectionOf(run.Line));
        if (!source)
            return {}; // the full program names what is missing
        Saved saved;
        saved.Path = sorvak::app::SaveOwnerPngAsItComes(*source, run.Request);
        if (!saved.Path)
            saved.Finding = {FrontFinding::OwnerPngDeclined};
        return saved;
    } catch (const sorvak::platform::SelectionTimeout&) {
        return {std::nullopt, {FrontFinding::ClipboardSilent}};
    } catch (const sorvak::app::StandardOutputError& failure) {
        return {std::nullopt, {FrontFinding::StandardOutputFailed, failure.Errno()}};
    } catch (...) {
        // The full program meets the same failure and says it in the
        // user's language; nothing of this try is left on disk.
        return {};
    }
}

} // namespace

int main(int argc, char** argv) {
    // Values from the user's environment are not this run's.
    ::unsetenv(sorvak::FrontPathVariable);
    if (!StandardStreamsOpen())
        sorvak::app::HandOver(argv);
    // Decided before anything else is loaded: every run but this one costs
    // the hand-over alone.
    const std::optional<PngRun> run = OwnerPngRun(argc, argv);
    if (!run)
        sorvak::app::HandOver(argv);
    std::setlocale(LC_ALL, "");
    // The file is made while the picture still arrives: from here an ending
    // signal removes it first.
    sorvak::TakeEndingSignals();
    const Saved saved = SaveOwnerPng(*run);
    if (!saved.Path)
        sorvak::app::HandOver(argv, saved.Finding);
    return sorvak::app::Written(*saved.Path, run->Line);
}
