#pragma once
// The program is two files: a small front, the `sorvak` that users start,
// which needs neither Qt nor a decoder, and the full program with the
// windows, the decoders and the translations. The front saves a PNG that
// the clipboard's owner offers when PNG is asked for, and hands every other
// run to the full program (execv: same process, same arguments). What it
// learned on the way travels in the environment.
#include <string>

namespace sorvak::app {

// Where the full program lies, from the front's own path: a sibling folder
// lib/sorvak/ of the front's folder, both installed (/usr/bin/sorvak,
// /usr/lib/sorvak/sorvak) and in the build tree.
std::string FullProgramPath(const std::string& frontPath);

// What the front found before it handed the run over.
struct FrontFinding {
    enum Kind {
        None,             // nothing: the full program starts as if started itself
        OwnerPngDeclined, // no sound PNG on offer: the decoding road decides
        ClipboardSilent,  // the owner did not answer in time: do not wait again
        // -o - could not be written (Errno says why); some bytes may have
        // gone out already, so the run is not tried again.
        StandardOutputFailed,
    };
    Kind What = None;
    int Errno = 0;
};

// Runs the full program in this process with the same arguments, the
// starting signal mask restored. The full program sees the front's path as
// the program's (settings and file-manager entries name the front). Ends
// the process when the full program cannot be started, having said so.
[[noreturn]] void HandOver(char** argv, FrontFinding finding = {});

// In the full program, first thing: what the front found, taken out of the
// environment so that no child inherits it. None when started directly.
FrontFinding TakeFrontFinding();

} // namespace sorvak::app
