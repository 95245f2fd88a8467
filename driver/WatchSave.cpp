/*
 * SaveCurrent chooses the kind, extension and name from what the clipboard holds, renders the
 * content into memory by calling SaveWithoutDialog with Output "-", and writes those bytes whole
 * under a free name in the requested folder. lastSaved_ holds the digest of the last content
 * written and is updated only after a successful write, so repeated calls skip content equal to
 * the last save while a failed write is tried again on the next call.
 */
#include "driver/WatchSave.h"

#include "base/ClipboardFormats.h"
#include "base/CodePage.h"
#include "base/FilePath.h"
#include "base/OutputFile.h"
#include "driver/FreeName.h"
#include "driver/ModMain.h"
#include "driver/NameTemplate.h"
#include "driver/QuickSave.h"
#include "imaging/PictureFormats.h"
#include "settings/ExtIniFile.h"

namespace sorvak {

namespace {

// FNV-1a: equal content is told apart from a new one without keeping it.
std::uint64_t Digest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash ^ bytes.size();
}

// As the quick save's remembered mode, but given as the format's extension so it can stand as a
// Format name.
std::string RememberedFormatName(const std::string& programPath) {
    TExtIniFile settings(programPath);
    settings.SetAutoUpdate(false); // nothing remembered
    const auto index =
        static_cast<std::uint8_t>(settings.ReadInt("PictureDialog", "SavePicMode", 1) & 0xFF);
    return std::string(PictureFormatOf(index).DefaultExt);
}

} // namespace

std::optional<std::string> WatchSaver::SaveCurrent(TClipboard& clipboard) {
    NameFields fields;
    std::string extension = "txt";
    std::string stem;
    QuickSaveRequest request;
    request.Output = "-";
    request.ProgramPath = request_.ProgramPath;
    if (clipboard.QueryFormat(CF_BITMAP)) {
        request.Format =
            request_.Format ? *request_.Format : RememberedFormatName(request_.ProgramPath);
        // The file takes the format's DefaultExt, so a Format of "jpeg" gives the extension of the
        // format at index 2.
        extension = PictureFormatOf(*PictureFilterIndexOfName(*request.Format)).DefaultExt;
        const auto [width, height] = clipboard.BitmapSize();
        fields.Kind = SavedKind::Picture;
        fields.Width = width;
        fields.Height = height;
        // Names on disk are UTF-8 in every locale.
        stem = DefaultPictureName(width, height, codepage::Utf8);
    } else if (clipboard.QueryFormat(CF_TEXT)) {
        fields.Kind = SavedKind::Text;
        stem = "ClipboardText";
    } else if (clipboard.QueryFormat(CF_HDROP)) {
        fields.Kind = SavedKind::Files;
        stem = "CopyFiles";
    } else {
        return std::nullopt;
    }
    // The name is made before the content is rendered, with the time of this call.
    if (request_.NameTemplate) {
        fields.LocalTime = request_.Now();
        stem = ExpandNameTemplate(*request_.NameTemplate, fields);
    }

    std::string bytes;
    request.WriteStandardOutput = [&bytes](std::string_view piece) { bytes += piece; };
    // Output "-" sends every byte to the lambda; a picture is asked for by Format, anything else
    // by the empty extension.
    if (SaveWithoutDialog(clipboard, request) != QuickSaveResult::Written)
        return std::nullopt;
    const std::uint64_t digest = Digest(bytes);
    if (digest == lastSaved_)
        return std::nullopt;

    Reservation reserved;
    const FilePath path = ReserveFreeName(FilePath::FromSystem(request_.Folder),
                                          FilePath::FromSystem(stem), "." + extension, reserved);
    WriteWholeFile(path, bytes);
    reserved.Keep();
    lastSaved_ = digest;
    return path.Bytes();
}

} // namespace sorvak
