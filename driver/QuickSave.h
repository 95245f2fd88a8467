#pragma once
// Saving without a dialog (--output): the same writers and the same
// whole-or-nothing files as the dialogs, and nothing remembered.
#include "clipboard/Clipboard.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorvak {

enum class QuickSaveResult {
    Written,
    NothingToSave,    // the clipboard holds nothing the program saves
    NoPicture,        // a picture was asked for
    NoTextOrFileList, // text was asked for (a file name with another extension)
};

struct QuickSaveRequest {
    // A file, a folder (saved there under a free proposed name), or "-";
    // the file system's bytes, as a command line gives them.
    std::string Output;
    // An existing file is not replaced: EFCreateError with EEXIST.
    bool NoClobber = false;
    // A picture format name ("png", "jpeg"...): a picture is asked for.
    std::optional<std::string> Format;
    // The running program file: its settings give the remembered format.
    std::string ProgramPath;
    // For a folder: the name template (NameTemplate.h) in place of the
    // proposed names, and the local time its fields take.
    std::optional<std::string> NameTemplate;
    std::function<std::tm()> Now;
    // Receives the bytes when Output is "-"; throws when they cannot go.
    std::function<void(std::string_view bytes)> WriteStandardOutput;
};

// The picture dialog's filter index of a format name, any case.
std::optional<std::uint8_t> PictureFilterIndexOfName(std::string_view name);

// The mime type of the picture format that the request saves a picture in
// ("image/png"), unless it asks for text.
std::optional<std::string> PictureTypeAsked(const QuickSaveRequest& request);

// A picture written as its owner encoded it, in the format PictureTypeAsked
// names, while it still arrives: to the file the request names, to a free
// proposed or template name in its folder (the size names it), or, only once
// it is whole, to standard output. Until Finish nothing of it is in place,
// and without Finish nothing is left.
class OwnerPictureSave {
public:
    explicit OwnerPictureSave(const QuickSaveRequest& request);
    ~OwnerPictureSave();
    OwnerPictureSave(const OwnerPictureSave&) = delete;
    OwnerPictureSave& operator=(const OwnerPictureSave&) = delete;

    // The picture's size, before its bytes: the file is made. A failure
    // here or in Take is kept for Finish, so that the transfer can end.
    void Begin(int width, int height);
    // The next bytes of the picture.
    void Take(std::string_view bytes);
    // The picture came whole and was proven sound: it is put in place, or
    // written to standard output. Throws what failed on the way. The
    // file-system bytes of the file written, as SaveWithoutDialog gives
    // them ("-" for standard output).
    std::string Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes what the clipboard holds as the request says. Failures of the
// clipboard or of the write raise their exceptions; no file is then left.
// written receives the file-system bytes of the file written ("-" for
// standard output).
QuickSaveResult SaveWithoutDialog(TClipboard& clipboard, const QuickSaveRequest& request,
                                  std::string* written = nullptr);

} // namespace sorvak
