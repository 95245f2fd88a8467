/*
 * Turns the arguments after the program name into a CommandLine record, touching no display.
 * ParseCommandLine walks the list once, looking each option up in the Spellings table, which says
 * whether it consumes a value; values land in optional slots of the record or in local flags. Only
 * the first mistake is kept while the walk goes on, so a later --help or --version still answers.
 * After the walk, the selection and format are lower-cased and checked, then combinations are
 * checked in a fixed order, and the first refusal returns a UsageError carrying the -q setting.
 * All messages come from Text.
 */
#include "cli/CommandLine.h"

#include "cli/Texts.h"

#include <algorithm>
#include <cctype>

namespace sorvak::cli {

namespace {

// Casting to unsigned char keeps bytes above 0x7F, such as those of UTF-8, from reaching tolower
// as negative values.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every other field keeps its default, so Quiet is false until the caller copies it in.
CommandLine UsageError(std::string message) {
    CommandLine line;
    line.Action = Action::UsageError;
    line.Error = std::move(message);
    return line;
}

enum class Option {
    None,
    Help,
    Version,
    Folder,
    Output,
    Format,
    Watch,
    Name,
    Notify,
    AddThunarAction,
    NoClobber,
    Quiet,
    ListTypes,
    Selection,
};

struct Spelling {
    std::string_view Name;
    Option Which;
    bool TakesValue;
};

// Each spelling an option is accepted under. Short spellings are two characters long because
// "-oFILE" is split after the second character.
constexpr Spelling Spellings[] = {
    {"-h", Option::Help, false},
    {"--help", Option::Help, false},
    {"-v", Option::Version, false},
    {"--version", Option::Version, false},
    {"--folder", Option::Folder, true},
    {"-o", Option::Output, true},
    {"--output", Option::Output, true},
    {"--format", Option::Format, true},
    {"--watch", Option::Watch, true},
    {"--name", Option::Name, true},
    {"--notify", Option::Notify, false},
    {"--add-thunar-action", Option::AddThunarAction, false},
    {"--list-types", Option::ListTypes, false},
    {"--selection", Option::Selection, true},
    {"-n", Option::NoClobber, false},
    {"--no-clobber", Option::NoClobber, false},
    {"-q", Option::Quiet, false},
    {"--quiet", Option::Quiet, false},
};

// Linear search over the table; null for an unknown name.
const Spelling* Find(std::string_view name) {
    for (const Spelling& spelling : Spellings)
        if (spelling.Name == name)
            return &spelling;
    return nullptr;
}

} // namespace

// "jpg" and "jpeg" are both accepted; callers compare against these lower-case names.
const std::vector<std::string>& PictureFormatNames() {
    static const std::vector<std::string> names{"bmp", "png", "jpg", "jpeg", "gif"};
    return names;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool help = false, version = false, thunar = false, listTypes = false;
    std::optional<std::string> selection;
    // The first mistake; help and version still answer over it.
    std::optional<CommandLine> error;
    // Later mistakes are dropped, so the message names the first bad argument.
    const auto fail = [&error](std::string message) {
        if (!error)
            error = UsageError(std::move(message));
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "-", "--", an empty string and anything not starting with '-' are positional arguments,
        // which the program takes none of; the walk goes on so that help can still answer.
        if (argument == "--" || argument == "-" || argument.empty() || argument[0] != '-') {
            fail(Text(TextId::UnexpectedArgument, {argument}));
            continue;
        }
        // --name=value, and -oFILE as short options take their value.
        std::string name = argument;
        std::optional<std::string> value;
        // "--output=a.png" gives name "--output" and value "a.png"; "--output=" gives an empty
        // value, refused later as missing. "-nq" gives name "-n" and value "q", which is refused
        // because -n takes no value: short flags cannot be bundled.
        if (argument.starts_with("--")) {
            if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        } else if (argument.size() > 2) {
            name = argument.substr(0, 2);
            value = argument.substr(2);
        }
        const Spelling* spelling = Find(name);
        // A value attached to a flag, as in "--quiet=1", is reported as an unknown option with the
        // whole argument.
        if (spelling == nullptr || (value && !spelling->TakesValue)) {
            fail(Text(TextId::UnknownOption, {argument}));
            continue;
        }
        // The next argument is taken even when it starts with '-', so "-o --quiet" writes to a
        // file named "--quiet".
        if (spelling->TakesValue && !value) {
            if (i + 1 == arguments.size()) {
                fail(Text(TextId::MissingValue, {name}));
                continue;
            }
            value = arguments[++i];
        }
        // Set only for options that take a value, so value is always present when it is used
        // below.
        std::optional<std::string>* slot = nullptr;
        switch (spelling->Which) {
        case Option::Help:
            help = true;
            break;
        case Option::Version:
            version = true;
            break;
        case Option::AddThunarAction:
            thunar = true;
            break;
        case Option::ListTypes:
            listTypes = true;
            break;
        case Option::NoClobber:
            line.NoClobber = true;
            break;
        case Option::Quiet:
            line.Quiet = true;
            break;
        case Option::Folder:
            slot = &line.Folder;
            break;
        case Option::Output:
            slot = &line.Output;
            break;
        case Option::Format:
            slot = &line.Format;
            break;
        case Option::Watch:
            slot = &line.Watch;
            break;
        case Option::Name:
            slot = &line.NameTemplate;
            break;
        case Option::Selection:
            slot = &selection;
            break;
        case Option::Notify:
            line.Notify = true;
            break;
        case Option::None:
            break;
        }
        // A second occurrence is refused even with the same value, as is an empty value such as
        // --folder "".
        if (slot != nullptr) {
            if (*slot)
                fail(Text(TextId::GivenTwice, {name}));
            else if (value->empty())
                fail(Text(TextId::MissingValue, {name}));
            else
                *slot = *value;
        }
    }
    // Help and version answer whatever else was given, a mistake included.
    if (help) {
        line.Action = Action::Help;
        return line;
    }
    if (version) {
        line.Action = Action::Version;
        return line;
    }
    // Quiet is copied in because -q may come after the mistake and is still parsed.
    if (error) {
        error->Quiet = line.Quiet;
        return *error;
    }
    // -q drops every usage line, those of the combinations too.
    const auto usage = [&line](std::string text) {
        CommandLine refused = UsageError(std::move(text));
        refused.Quiet = line.Quiet;
        return refused;
    };
    // "PRIMARY" is accepted as well; only the boolean is kept.
    if (selection) {
        const std::string which = Lower(*selection);
        if (which != "clipboard" && which != "primary")
            return usage(Text(TextId::UnknownSelection, {*selection}));
        line.PrimarySelection = which == "primary";
    }
    // The lower-cased name replaces the given one, so "PNG" is stored as "png".
    if (line.Format) {
        const std::string format = Lower(*line.Format);
        const auto& names = PictureFormatNames();
        if (std::find(names.begin(), names.end(), format) == names.end())
            return usage(Text(TextId::UnknownFormat, {*line.Format}));
        line.Format = format;
        if (!line.Output && !line.Watch)
            return usage(Text(TextId::FormatWithoutOutput));
    }
    // The order of these checks decides the message: "--folder f -o x --watch d" reports
    // FolderWithOutput, not WatchWithOthers.
    if (line.Folder && line.Output)
        return usage(Text(TextId::FolderWithOutput));
    if (line.Watch && (line.Output || line.Folder || line.NoClobber))
        return usage(Text(TextId::WatchWithOthers));
    if (line.NameTemplate && !line.Output && !line.Watch)
        return usage(Text(TextId::NeedsOutputOrWatch, {"--name"}));
    if (line.Notify && !line.Output && !line.Watch)
        return usage(Text(TextId::NeedsOutputOrWatch, {"--notify"}));
    // Both actions reuse the UnexpectedArgument text, naming the option.
    if (thunar) {
        if (line.Folder || line.Output || line.Watch || selection)
            return usage(Text(TextId::UnexpectedArgument, {"--add-thunar-action"}));
        line.Action = Action::AddThunarAction;
    }
    // Given together with --add-thunar-action, --list-types is refused here, after thunar has
    // already set the Action.
    if (listTypes) {
        if (thunar || line.Folder || line.Output || line.Watch)
            return usage(Text(TextId::UnexpectedArgument, {"--list-types"}));
        line.Action = Action::ListTypes;
    }
    // With none of the special actions, Action stays Run.
    return line;
}

} // namespace sorvak::cli
