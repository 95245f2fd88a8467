/*
 * File-name helpers for the text dialogs, and the wrapped dialog calls that apply the places-bar
 * setting. PlainFileExists asks the file system once, through stat. ExtensionDot scans backward
 * and skips the trail bytes of double-byte characters; ReplaceExtension and LowerFileExtension
 * both build on it. ExtendedCall copies the request, fills in the extended fields, runs the
 * service call and copies the result back.
 */
#include "dialogs/TextDlgHelpers.h"

#include <sys/stat.h>

namespace sorvak {

// ExtendedCall reads this at the moment of the call, so it must be set before each extended run.
bool PlacesBarWanted = true;

bool PlainFileExists(const FilePath& file) {
    // Neither byte is part of a double-byte character, so the file-system
    // bytes hold them where the code-page name does.
    const std::string& bytes = file.Bytes();
    // A wildcard name is refused before stat, so a pattern typed into the dialog is never treated
    // as a file.
    if (bytes.find_first_of("*?") != std::string::npos)
        return false;
    struct stat info {};
    // stat follows links, and S_ISREG excludes folders, FIFOs, devices and sockets.
    return ::stat(bytes.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// NthCharPos('/', "a/b/c", 2) finds slashes at bytes 2 and 4 and returns 4.
int NthCharPos(char ch, std::string_view text, int n) {
    if (n < 1)
        return 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ch && ++count == n)
            return static_cast<int>(i + 1);
    return 0;
}

namespace {

// Index of the byte where the last component's extension starts, or npos.
std::size_t ExtensionDot(std::string_view name, int codePage) {
    // Scans from the end: in "dir.d/file" the '/' comes before any dot and gives npos, and in
    // "a/.rc" the dot follows a slash and starts no extension.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (codepage::IsTrailByte(name, i, codePage))
            continue;
        if (name[i] == '/')
            return std::string_view::npos;
        if (name[i] == '.')
            return (i == 0 || name[i - 1] == '/') ? std::string_view::npos : i;
    }
    return std::string_view::npos;
}

} // namespace

std::string ReplaceExtension(std::string_view name, std::string_view ext, int codePage) {
    if (name.empty() || name.back() == '/')
        return std::string(name) + "*" + std::string(ext);
    const std::size_t dot = ExtensionDot(name, codePage);
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    // ext replaces everything from the dot, or is appended: "notes.md" gives "notes.txt", and
    // "README" gives "README.txt".
    return std::string(stem) + std::string(ext);
}

std::string LowerFileExtension(std::string_view name, int codePage) {
    const std::size_t dot = ExtensionDot(name, codePage);
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot));
    // Only ASCII letters: second bytes of double-byte characters stay.
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (ext[i] >= 'A' && ext[i] <= 'Z' && !codepage::IsTrailByte(ext, i, codePage))
            ext[i] = static_cast<char>(ext[i] - 'A' + 'a');
    return ext;
}

namespace {

template <typename Call> int ExtendedCall(OpenFileNameRequest& request, Call call) {
    // Size and FlagsEx are set only on the copy; the whole copy, extended fields included, is
    // written back even when the call returns 0.
    OpenFileNameRequest own = request;
    own.lStructSize = ofn::FullSize;
    own.FlagsEx = PlacesBarWanted ? 0 : ofn::ExNoPlacesBar;
    const int result = call(own);
    request = own;
    return result;
}

} // namespace

int ExtendedOpenCall(FileDialogService& service, OpenFileNameRequest& request) {
    return ExtendedCall(request,
                        [&](OpenFileNameRequest& r) { return service.GetOpenFileName(r); });
}

int ExtendedSaveCall(FileDialogService& service, OpenFileNameRequest& request) {
    return ExtendedCall(request,
                        [&](OpenFileNameRequest& r) { return service.GetSaveFileName(r); });
}

} // namespace sorvak
