/*
 * Passes a run from the front to the full program, carrying the front's finding across in an
 * environment variable. HandOver records the front's path and the finding, restores the signal
 * mask and execs the full program found beside the front. TakeFrontFinding reads the variable back
 * in the full program and removes it. A finding is written as its name, followed by a colon and
 * the errno for a failed standard output.
 */
#include "app/HandOver.h"

#include "base/InterruptCleanup.h"
#include "base/Paths.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace sorvak::app {

namespace {

constexpr const char* FindingVariable = "SORVAK_FRONT_FINDING";

// Indexed by FrontFinding::Kind, so the order must follow the enum; None maps to the empty name.
constexpr const char* Names[] = {"", "owner-png-declined", "clipboard-silent",
                                 "standard-output-failed"};

// "name" or "name:errno".
std::string Written(const FrontFinding& finding) {
    std::string text = Names[finding.What];
    if (finding.What == FrontFinding::StandardOutputFailed)
        text += ":" + std::to_string(finding.Errno);
    return text;
}

// An unknown name leaves None, and a number from_chars cannot read leaves Errno at 0. Example:
// "standard-output-failed:32" gives StandardOutputFailed with Errno 32.
FrontFinding Read(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    FrontFinding finding;
    for (int kind = FrontFinding::OwnerPngDeclined; kind <= FrontFinding::StandardOutputFailed;
         ++kind)
        if (name == Names[kind])
            finding.What = static_cast<FrontFinding::Kind>(kind);
    if (colon != std::string_view::npos) {
        const std::string_view number = text.substr(colon + 1);
        std::from_chars(number.data(), number.data() + number.size(), finding.Errno);
    }
    return finding;
}

} // namespace

// Example: a front at /usr/bin/sorvak gives /usr/bin/../lib/sorvak/sorvak.
std::string FullProgramPath(const std::string& frontPath) {
    return FolderWithSeparator(frontPath) + "../lib/sorvak/sorvak";
}

void HandOver(char** argv, FrontFinding finding) {
    const std::string front = ProgramPath();
    const std::string full = FullProgramPath(front);
    // An empty front path sets nothing, so the full program does not find the variable.
    if (!front.empty())
        ::setenv(FrontPathVariable, front.c_str(), 1);
    // Cleared when there is no finding, so a value left in the environment by an outer run cannot
    // reach this one.
    if (finding.What != FrontFinding::None)
        ::setenv(FindingVariable, Written(finding).c_str(), 1);
    else
        ::unsetenv(FindingVariable);
    RestoreStartingSignalMask();
    ::execv(full.c_str(), argv);
    // No catalogue without the full program: said in English, with the
    // system's reason in the session's language.
    std::fprintf(stderr, "sorvak: cannot start %s: %s\n", full.c_str(), std::strerror(errno));
    // Reached only when execv failed, since a successful execv does not return.
    std::exit(1);
}

FrontFinding TakeFrontFinding() {
    const char* value = std::getenv(FindingVariable);
    // The value is read before the variable is unset; an absent variable reads as None.
    const FrontFinding finding = Read(value != nullptr ? value : "");
    ::unsetenv(FindingVariable);
    return finding;
}

} // namespace sorvak::app
