/*
 * SaveWithoutDialog builds a Destination from the request, which settles whether bytes go to
 * standard output, into a folder under a free or template name, or to the one file named, and what
 * that name asks for. It then picks the picture, text or file list the clipboard holds and writes
 * it through Destination::Write, which takes a name, writes, and keeps the reservation only once
 * the write has returned. A picture is saved either as the owner's own encoded bytes, when their
 * MIME type is the chosen format's, or by converting the clipboard bitmap through that format's
 * writer. OwnerPictureSave does the same for bytes that arrive piece by piece: Begin takes the
 * name and opens the file, Take appends, and Finish rethrows any stored failure or puts the file
 * in place.
 */
#include "driver/QuickSave.h"

#include "base/CodePage.h"
#include "base/FileErrors.h"
#include "base/FileNames.h"
#include "base/FilePath.h"
#include "base/InterruptCleanup.h"
#include "base/LineList.h"
#include "base/OutputFile.h"
#include "clipboard/DropFiles.h"
#include "driver/FreeName.h"
#include "driver/ModMain.h"
#include "driver/NameTemplate.h"
#include "imaging/Bitmap.h"
#include "imaging/PictureFormats.h"
#include "settings/ExtIniFile.h"

#include <cctype>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace sorvak {

namespace {

// What the output name asks for: Picture when a format is given or the extension is a picture
// format's, TextOrFileList for any other extension, Anything for standard output, a folder or no
// extension.
enum class Asked { Anything, Picture, TextOrFileList };

// Each byte goes through unsigned char because tolower is undefined for negative values other than
// EOF, which bytes above 127 would give as plain char.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The extension of the path's last name, without the dot; a name that
// starts with its only dot (".png") is hidden, not an extension.
std::string ExtensionOf(const std::string& path) {
    // Examples: "pic.PNG" gives "PNG" with its case kept, as PictureFilterIndexOfName lowers it;
    // "a.b/c" has its dot before the last name (dot 1, start 4), so no extension; ".png" has dot 0
    // at start 0, so none.
    const std::size_t start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start)
        return {};
    return path.substr(dot + 1);
}

// A path whose check fails counts as no folder, so it is taken as a file name.
bool IsFolder(const std::string& bytes) {
    std::error_code error;
    return std::filesystem::is_directory(bytes, error);
}

class Destination {
public:
    // Fields are set in declaration order, so toFolder_ can use toStandardOutput_ and target_; "-"
    // is never looked up as a folder. request_ is a reference: the request must outlive this
    // object.
    explicit Destination(const QuickSaveRequest& request)
        : request_(request), toStandardOutput_(request.Output == "-"),
          target_(FilePath::FromSystem(request.Output)),
          toFolder_(!toStandardOutput_ && IsFolder(target_.Bytes())) {}

    bool ToStandardOutput() const { return toStandardOutput_; }

    // The file the request names, or a free proposed or template name
    // (UTF-8, as names on disk are) in its folder, taken at once.
    FilePath Take(const std::string& proposedStem, const std::string& extension, NameFields fields,
                  Reservation& reserved) const {
        // The template's time is read when the name is taken, so each save in a folder gets the
        // time it was made.
        if (toFolder_) {
            std::string stem = proposedStem;
            if (request_.NameTemplate) {
                fields.LocalTime = request_.Now();
                stem = ExpandNameTemplate(*request_.NameTemplate, fields);
            }
            return ReserveFreeName(target_, FilePath::FromSystem(stem), "." + extension, reserved);
        }
        // With NoClobber the name must be reserved first, and a failed Take reports the errno it
        // left; without it an existing file at the target is replaced.
        if (request_.NoClobber && !reserved.Take(target_))
            throw EFCreateError(target_, errno);
        return target_;
    }

    // Writes through write(path) to the file Take gives; the file-system
    // bytes of the name written.
    template <typename WriteFile>
    std::string Write(const std::string& proposedStem, const std::string& extension,
                      NameFields fields, WriteFile write) {
        // If write throws, Keep is never reached and the reservation is not kept.
        Reservation reserved;
        const FilePath path = Take(proposedStem, extension, std::move(fields), reserved);
        write(path);
        reserved.Keep();
        return path.Bytes();
    }

    // Format overrides everything; otherwise "shot.png" asks for Picture, "notes.txt" for
    // TextOrFileList, and "-", a folder or "out" for Anything.
    Asked WhatIsAsked() const {
        if (request_.Format)
            return Asked::Picture;
        if (toStandardOutput_ || toFolder_)
            return Asked::Anything;
        const std::string extension = ExtensionOf(request_.Output);
        if (extension.empty())
            return Asked::Anything;
        return PictureFilterIndexOfName(extension) ? Asked::Picture : Asked::TextOrFileList;
    }

private:
    const QuickSaveRequest& request_;
    bool toStandardOutput_;
    FilePath target_;
    bool toFolder_;
};

// The picture dialog's last mode from the program's settings, 1 when none is stored, cut to its
// low byte.
std::uint8_t RememberedPictureFormat(const std::string& programPath) {
    TExtIniFile settings(programPath);
    settings.SetAutoUpdate(false); // nothing remembered
    return static_cast<std::uint8_t>(settings.ReadInt("PictureDialog", "SavePicMode", 1) & 0xFF);
}

// Order of choice: the Format given (an unknown name yields 0), else the output's picture
// extension unless writing to standard output, else the remembered mode; 0 at the end means
// nothing was found, so "-" without Format uses the remembered one.
const PictureFormat& AskedPictureFormat(const QuickSaveRequest& request,
                                        const Destination& destination) {
    std::uint8_t index = 0;
    if (request.Format)
        index = PictureFilterIndexOfName(*request.Format).value_or(0);
    else if (auto named = PictureFilterIndexOfName(ExtensionOf(request.Output));
             named && !destination.ToStandardOutput())
        index = *named;
    if (index == 0)
        index = RememberedPictureFormat(request.ProgramPath);
    return PictureFormatOf(index);
}

NameFields PictureFields(int width, int height) {
    NameFields fields;
    fields.Kind = SavedKind::Picture;
    fields.Width = width;
    fields.Height = height;
    return fields;
}

// The owner's own bytes: they decoded, and keep what a conversion loses
// (alpha, colour profile, metadata).
std::string WriteOwnerPicture(const OwnerPicture& owner, int width, int height,
                              const PictureFormat& format, const QuickSaveRequest& request,
                              Destination& destination) {
    // The owner's bytes go out unchanged, in one call.
    if (destination.ToStandardOutput()) {
        request.WriteStandardOutput(owner.Bytes);
        return "-";
    }
    // Names on disk are UTF-8 in every locale: the full-width name always.
    return destination.Write(DefaultPictureName(width, height, codepage::Utf8),
                             std::string(format.DefaultExt), PictureFields(width, height),
                             [&](const FilePath& path) { WriteWholeFile(path, owner.Bytes); });
}

// Owner bytes are used only when their MIME type equals the chosen format's; any other case
// converts the bitmap, so a PNG owner picture saved as another format is re-encoded.
std::string SavePicture(TClipboard& clipboard, const QuickSaveRequest& request,
                        Destination& destination) {
    const PictureFormat& format = AskedPictureFormat(request, destination);
    const auto [width, height] = clipboard.BitmapSize();
    if (const std::optional<OwnerPicture> owner = clipboard.OwnerPictureBytes();
        owner && owner->MimeType == format.MimeType)
        return WriteOwnerPicture(*owner, width, height, format, request, destination);
    const std::string stem = DefaultPictureName(width, height, codepage::Utf8);
    const NameFields fields = PictureFields(width, height);
    TBitmap bitmap;
    clipboard.FillBitmap(bitmap);
    std::unique_ptr<TGraphic> writer = format.CreateWriter();
    writer->AssignFrom(bitmap);
    // The whole picture is encoded into memory before the single call, so standard output never
    // gets part of a picture that failed to encode.
    if (destination.ToStandardOutput()) {
        TMemoryStream stream;
        writer->WriteToStream(stream);
        const auto& bytes = stream.Bytes();
        request.WriteStandardOutput(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return "-";
    }
    return destination.Write(stem, std::string(format.DefaultExt), fields,
                             [&](const FilePath& path) { writer->WriteToFile(path); });
}

// Standard output gets the joined text; a file always gets "txt", and its fields carry only the
// kind, so {width} and {height} expand empty.
std::string SaveLines(const LineList& lines, const QuickSaveRequest& request,
                      Destination& destination, const std::string& proposedStem, SavedKind kind) {
    if (destination.ToStandardOutput()) {
        request.WriteStandardOutput(lines.JoinText());
        return "-";
    }
    NameFields fields;
    fields.Kind = kind;
    return destination.Write(proposedStem, "txt", fields,
                             [&](const FilePath& path) { lines.WriteFile(path); });
}

} // namespace

// "jpeg" is taken to the format at index 2 before the search; any other name gives the filter
// index of the first format whose DefaultExt equals it lowered, or nullopt.
std::optional<std::uint8_t> PictureFilterIndexOfName(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "jpeg")
        return PictureFormatOf(2).FilterIndex;
    for (const PictureFormat& format : PictureFormats())
        if (format.DefaultExt == lower)
            return format.FilterIndex;
    return std::nullopt;
}

// Anything counts as a picture here, so only a text or file-list extension gives nullopt.
std::optional<std::string> PictureTypeAsked(const QuickSaveRequest& request) {
    const Destination destination(request);
    if (destination.WhatIsAsked() == Asked::TextOrFileList)
        return std::nullopt;
    return std::string(AskedPictureFormat(request, destination).MimeType);
}

// Place is declared before Format because Format's initialiser reads Place; reordering the members
// would read it before it is built.
struct OwnerPictureSave::State {
    explicit State(const QuickSaveRequest& request)
        : Request(request), Place(request), Format(AskedPictureFormat(request, Place)) {}

    const QuickSaveRequest& Request;
    Destination Place;
    const PictureFormat& Format;
    Reservation Reserved;
    std::optional<FilePath> Path;
    std::unique_ptr<OutputFile> File;
    // For standard output, where nothing may go before the picture is
    // proven whole.
    std::string Held;
    // The first failure; once set, Begin and Take do nothing and Finish rethrows it.
    std::exception_ptr Failure;
};

OwnerPictureSave::OwnerPictureSave(const QuickSaveRequest& request)
    : state_(std::make_unique<State>(request)) {}

// Defaulted here, where State is complete, as unique_ptr needs to delete it.
OwnerPictureSave::~OwnerPictureSave() = default;

// Standard output needs no name or file, so Begin does nothing for it.
void OwnerPictureSave::Begin(int width, int height) {
    State& state = *state_;
    if (state.Failure || state.Place.ToStandardOutput())
        return;
    try {
        // Names on disk are UTF-8 in every locale: the full-width name always.
        state.Path = state.Place.Take(DefaultPictureName(width, height, codepage::Utf8),
                                      std::string(state.Format.DefaultExt),
                                      PictureFields(width, height), state.Reserved);
        state.File = std::make_unique<OutputFile>(*state.Path);
    } catch (...) {
        state.Failure = std::current_exception();
    }
}

// For a file, bytes that come before Begin has opened one are not written anywhere.
void OwnerPictureSave::Take(std::string_view bytes) {
    State& state = *state_;
    if (state.Failure)
        return;
    try {
        if (state.Place.ToStandardOutput())
            state.Held += bytes;
        else if (state.File)
            state.File->Write(bytes);
    } catch (...) {
        state.Failure = std::current_exception();
    }
}

// Close comes before Keep, so the name is kept only for a file that closed without throwing.
std::string OwnerPictureSave::Finish() {
    State& state = *state_;
    if (state.Failure)
        std::rethrow_exception(state.Failure);
    if (state.Place.ToStandardOutput()) {
        state.Request.WriteStandardOutput(state.Held);
        return "-";
    }
    if (!state.File)
        throw std::logic_error("OwnerPictureSave::Finish before Begin");
    state.File->Close();
    state.Reserved.Keep();
    return state.Path->Bytes();
}

// Picture wins when the clipboard holds several kinds and the name allows it. Examples: only text
// with Output "a.png" gives NoPicture; only a picture with "a.txt" gives NoTextOrFileList; an
// empty clipboard gives NothingToSave.
QuickSaveResult SaveWithoutDialog(TClipboard& clipboard, const QuickSaveRequest& request,
                                  std::string* written) {
    Destination destination(request);
    const Asked asked = destination.WhatIsAsked();
    const bool picture = clipboard.QueryFormat(CF_BITMAP);
    const bool text = clipboard.QueryFormat(CF_TEXT);
    const bool files = clipboard.QueryFormat(CF_HDROP);
    std::string path;
    if (picture && asked != Asked::TextOrFileList) {
        path = SavePicture(clipboard, request, destination);
    } else if (asked == Asked::Picture) {
        return picture || text || files ? QuickSaveResult::NoPicture
                                        : QuickSaveResult::NothingToSave;
    } else if (text) {
        LineList lines;
        lines.SplitText(clipboard.ReadText());
        path = SaveLines(lines, request, destination, "ClipboardText", SavedKind::Text);
    } else if (files) {
        LineList paths;
        std::optional<std::string> block;
        {
            // The scope ends the opening before the names are parsed and the file is written.
            ClipboardOpen open(clipboard);
            block = clipboard.ReadDataBlock(CF_HDROP);
        }
        // With no block the list stays empty, and an empty file list is still written.
        if (block)
            ReadFileNames(*block, paths);
        path = SaveLines(paths, request, destination, "CopyFiles", SavedKind::Files);
    } else {
        return picture ? QuickSaveResult::NoTextOrFileList : QuickSaveResult::NothingToSave;
    }
    // written is set only when something was saved.
    if (written != nullptr)
        *written = path;
    return QuickSaveResult::Written;
}

} // namespace sorvak
