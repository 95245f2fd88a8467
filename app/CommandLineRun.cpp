/*
 * Carries out the command-line runs of the full program that need no dialog, each returning a cli
 * exit status. AnswerWithoutDisplay settles help, version, usage errors, the Thunar action and bad
 * folders before any display is opened. ListTypes and the saves read through a source factory
 * handed in by the caller. SaveOutput first tries to write the owner's bytes of the type the
 * output name asks for, then falls back to the clipboard module's quick save, and with --notify
 * reports the outcome on the desktop. Every path turns a SelectionTimeout into the same
 * unreadable-clipboard message.
 */
#include "app/CommandLineRun.h"

#include "app/OutputRequest.h"
#include "app/OwnerPngSave.h"
#include "base/ClipboardFormats.h"
#include "base/CodePage.h"
#include "base/FileErrors.h"
#include "base/FilePath.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "driver/FreeName.h"
#include "driver/NameTemplate.h"
#include "driver/QuickSave.h"
#include "platform/notify/SaveNotification.h"
#include "platform/qt/ShownTexts.h"
#include "platform/selection/OfferedByExtension.h"
#include "platform/selection/OfferedTypes.h"
#include "platform/selection/QtClipboard.h"
#include "resources/filemanagers/ThunarActionFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace sorvak::app {

namespace {

// What a clipboard that does not answer in time means to the user.
Exception ClipboardUnreadable() {
    return Exception(SORVAK_TEXT("sorvak", "クリップボードを開くことができません"));
}

// Installs the file-manager action for the program's own path and reports the file it touched. A
// file the edit cannot parse, or any exception, ends with ExitFailed.
int AddThunarAction(const ErrorLine& errors) {
    try {
        const filemanagers::ThunarActionInstall done =
            filemanagers::AddThunarActionForUser(ProgramPath());
        // The returned name is in the locale's code page: it is converted to UTF-8, then to what
        // the terminal can show.
        const std::string file = ForTerminal(codepage::ToUtf8(done.File));
        switch (done.Outcome) {
        case filemanagers::ThunarEdit::Added:
            return Print(cli::Text(cli::TextId::ThunarActionAdded, {file}) + "\n");
        case filemanagers::ThunarEdit::AlreadyThere:
            return Print(cli::Text(cli::TextId::ThunarActionPresent, {file}) + "\n");
        case filemanagers::ThunarEdit::NotUnderstood:
            errors.Print(cli::TextId::ThunarFileNotUnderstood, {file});
            return cli::ExitFailed;
        }
    } catch (const std::exception& failure) {
        errors.Print(failure);
    }
    // Also reached if Outcome holds none of the three listed values.
    return cli::ExitFailed;
}

} // namespace

std::optional<int> AnswerWithoutDisplay(const cli::CommandLine& line,
                                        const StandardStreams& streams,
                                        std::string& initialFolder) {
    const ErrorLine errors(line.Quiet);
    switch (line.Action) {
    case cli::Action::Help:
        return Print(cli::Text(cli::TextId::Help));
    case cli::Action::Version:
        return Print(cli::Text(cli::TextId::Version, {SORVAK_VERSION}));
    case cli::Action::UsageError:
        if (!line.Quiet)
            std::fprintf(stderr, "%s\n", line.Error.c_str());
        return cli::ExitUsage;
    case cli::Action::AddThunarAction:
        return AddThunarAction(errors);
    // Run and ListTypes fall through to the checks below; every other action ends the run inside
    // the switch.
    case cli::Action::Run:
    case cli::Action::ListTypes:
        break;
    }
    // Said before the display is opened: nothing could take the bytes.
    if (line.Output == "-" && streams.OutputClosedAtStart) {
        // EBADF is what a write to the descriptor closed at start would report. Without this check
        // the bytes would go unnoticed into the /dev/null put in its place.
        errors.Print(StandardOutputError(EBADF));
        return cli::ExitFailed;
    }
    if (line.NameTemplate) {
        try {
            // A refused template is a usage error, found before the clipboard is read.
            CheckNameTemplate(*line.NameTemplate);
        } catch (const ENameTemplate& refused) {
            errors.Print(refused);
            return cli::ExitUsage;
        }
    }
    // A template names files in a folder; the watch saves into one.
    const std::optional<std::string> folder = line.Watch          ? line.Watch
                                              : line.NameTemplate ? line.Output
                                                                  : std::nullopt;
    // The watch folder takes precedence. An output is checked as a folder only with a name
    // template, since a plain -o names a file. The error_code form does not throw: a path that
    // cannot be examined counts as no folder.
    if (std::error_code error; folder && !std::filesystem::is_directory(*folder, error)) {
        errors.Print(cli::TextId::NotAFolder, {*folder});
        return cli::ExitUsage;
    }
    if (line.Folder) {
        std::error_code error;
        if (!std::filesystem::is_directory(*line.Folder, error)) {
            errors.Print(cli::TextId::NotAFolder, {*line.Folder});
            return cli::ExitUsage;
        }
        // Arguments are the file system's bytes, as a shell's completion
        // gives them; the module's names are in the locale's code page.
        initialFolder = codepage::FromUtf8(AbsolutePath(*line.Folder));
    }
    // Nothing here means the caller goes on to open a display. initialFolder is written only when
    // --folder was given.
    return std::nullopt;
}

int ListTypes(const platform::ClipboardTransfer::SourceFactory& open,
              const cli::CommandLine& line) {
    const ErrorLine errors(line.Quiet);
    try {
        // The source is opened inside the try, so a timeout while connecting gets the same message
        // as one while listing.
        const std::unique_ptr<platform::SelectionSource> source = open();
        const std::vector<std::string> types = platform::OfferedTypes(*source);
        // An owner that offers no types exits with ExitNothing, which is distinct from a failure.
        if (types.empty()) {
            errors.Print(cli::TextId::NothingToSave);
            return cli::ExitNothing;
        }
        std::string text;
        // The types are joined into one text so that Print writes and flushes once; its result is
        // the exit status.
        for (const std::string& type : types)
            text += type + "\n";
        return Print(text);
    } catch (const platform::SelectionTimeout&) {
        // The text every other read of a silent owner gives.
        errors.Print(ClipboardUnreadable());
    } catch (const std::exception& failure) {
        errors.Print(failure);
    }
    return cli::ExitFailed;
}

namespace {

// -o page.html and the like: the owner's bytes of that type, unchanged,
// where it offers them; nothing when the program's own roads decide.
std::optional<int> SaveOfferedType(const platform::ClipboardTransfer::SourceFactory& open,
                                   const cli::CommandLine& line, const ErrorLine& errors,
                                   platform::SaveNotice& notice) {
    // Only a plain file name without --format takes this way. For -o -, a folder, or an explicit
    // format, the caller leaves the choice to the quick save.
    std::error_code error;
    if (line.Format || *line.Output == "-" || std::filesystem::is_directory(*line.Output, error))
        return std::nullopt;
    try {
        const std::unique_ptr<platform::SelectionSource> source = open();
        const std::optional<platform::OfferedBytes> offered =
            platform::OfferedBytesForName(*source, *line.Output);
        // No offered type matches the output name, so the caller falls back to the module.
        if (!offered)
            return std::nullopt;
        const FilePath target = FilePath::FromSystem(*line.Output);
        // -n: the name is taken before anything is written, as on the
        // other roads.
        Reservation reserved;
        // When the name cannot be claimed, the errno left by Take is reported as a create error,
        // and nothing is written.
        if (line.NoClobber && !reserved.Take(target))
            throw EFCreateError(target, errno);
        WriteWholeFile(target, offered->Bytes);
        // Reached only after the whole write succeeded; a throw from WriteWholeFile skips it.
        reserved.Keep();
        // The name as typed on the command line is what --notify later offers.
        notice.File = *line.Output;
        return cli::ExitWritten;
    } catch (const platform::SelectionTimeout&) {
        const Exception failure = ClipboardUnreadable();
        notice.Failure = platform::ShownMessage(failure);
        errors.Print(failure);
    } catch (const std::exception& failure) {
        notice.Failure = platform::ShownMessage(failure);
        errors.Print(failure);
    }
    return cli::ExitFailed;
}

// Runs the module's quick save and maps each result to an exit status. Each refusal puts its text
// in the notice and prints the same text as an error.
int Save(TClipboard& clipboard, const cli::CommandLine& line, const ErrorLine& errors,
         platform::SaveNotice& notice) {
    const QuickSaveRequest request = RequestOf(line);
    const auto refuse = [&](cli::TextId id) {
        notice.Failure = cli::Text(id);
        errors.Print(id);
        return cli::ExitNothing;
    };
    try {
        std::string written;
        switch (SaveWithoutDialog(clipboard, request, &written)) {
        case QuickSaveResult::Written:
            // A save to standard output leaves the notice without a file, so --notify shows
            // nothing for it.
            if (written != "-") {
                notice.File = written;
                // Picture records whether the clipboard holds a bitmap, queried after the save.
                notice.Picture = clipboard.QueryFormat(CF_BITMAP);
            }
            return Written(written, line);
        case QuickSaveResult::NothingToSave:
            return refuse(cli::TextId::NothingToSave);
        case QuickSaveResult::NoPicture:
            return refuse(cli::TextId::NoPicture);
        case QuickSaveResult::NoTextOrFileList:
            return refuse(cli::TextId::NoTextOrFileList);
        }
    } catch (const ENameTemplate& refused) {
        // Known only once the content is: text has no {width}.
        notice.Failure = platform::ShownMessage(refused);
        errors.Print(refused);
        return cli::ExitUsage;
    } catch (const std::exception& failure) {
        notice.Failure = platform::ShownMessage(failure);
        errors.Print(failure);
    }
    // Reached after any other exception, or after a result outside the four cases.
    return cli::ExitFailed;
}

} // namespace

// Only the two findings that end a run here give a status. None and OwnerPngDeclined give nothing,
// so the full save runs.
std::optional<int> AnswerFrontFinding(const FrontFinding& found, const cli::CommandLine& line) {
    const ErrorLine errors(line.Quiet);
    switch (found.What) {
    case FrontFinding::ClipboardSilent:
        errors.Print(ClipboardUnreadable());
        return cli::ExitFailed;
    case FrontFinding::StandardOutputFailed:
        errors.Print(StandardOutputError(found.Errno));
        return cli::ExitFailed;
    case FrontFinding::None:
    case FrontFinding::OwnerPngDeclined:
        break;
    }
    return std::nullopt;
}

std::optional<int> SaveOwnerPng(const platform::ClipboardTransfer::SourceFactory& open,
                                const cli::CommandLine& line) {
    // This path fills no notice, so with --notify it gives nothing at once and SaveOutput handles
    // the run.
    if (line.Notify)
        return std::nullopt;
    const QuickSaveRequest request = RequestOf(line);
    // Only a request whose picture type resolves to image/png qualifies; any other format goes to
    // the decoding save.
    if (PictureTypeAsked(request) != "image/png")
        return std::nullopt;
    const ErrorLine errors(line.Quiet);
    try {
        const std::unique_ptr<platform::SelectionSource> source = open();
        const std::optional<std::string> written = SaveOwnerPngAsItComes(*source, request);
        // With no whole PNG on offer, nothing is returned and SaveOutput decides.
        if (!written)
            return std::nullopt;
        return Written(*written, line);
    } catch (const ENameTemplate& refused) {
        errors.Print(refused);
        return cli::ExitUsage;
    } catch (const platform::SelectionTimeout&) {
        errors.Print(ClipboardUnreadable());
    } catch (const std::exception& failure) {
        errors.Print(failure);
    }
    return cli::ExitFailed;
}

// Tries the owner's bytes for the output name first. Only when that gives nothing does it build
// the Qt-backed clipboard and run the quick save.
int SaveOutput(const platform::ClipboardTransfer::SourceFactory& open,
               const cli::CommandLine& line) {
    const ErrorLine errors(line.Quiet);
    platform::SaveNotice notice;
    std::optional<int> status = SaveOfferedType(open, line, errors, notice);
    if (!status) {
        // A save to a text file's name takes the text even beside a picture.
        platform::QtClipboard backend(open, platform::AfterPicture::Everything);
        TClipboard clipboard(backend);
        status = Save(clipboard, line, errors, notice);
    }
    // The user has a few seconds to ask for the file; the notice closing
    // ends the wait sooner.
    if (line.Notify && (notice.File || !notice.Failure.empty()))
        platform::NotifySave(notice, std::chrono::seconds(10));
    // status is set on both paths: either SaveOfferedType gave a value or Save did.
    return *status;
}

} // namespace sorvak::app
