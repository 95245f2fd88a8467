#pragma once
// The command line's texts on the terminal: translated through the program's
// catalogue as the windows' texts are, in the terminal's character set.
#include "app/StandardStreams.h"
#include "cli/Texts.h"

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sorvak::app {

// Routes the command line's texts through the program's translations.
void InstallCommandLineTranslator();

// The one line on standard error that a failed run ends with; nothing under
// --quiet.
class ErrorLine {
public:
    explicit ErrorLine(bool quiet) : quiet_(quiet) {}
    // A text of the command line's table; arguments as given on the command
    // line, in the terminal's set.
    void Print(cli::TextId id, std::initializer_list<std::string_view> arguments = {}) const;
    // A failure, its cause named: the format translated, then filled, as
    // the error box does.
    void Print(const std::exception& failure) const;

private:
    bool quiet_;
};

} // namespace sorvak::app
