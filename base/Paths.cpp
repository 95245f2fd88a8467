/*
 * Splits "/"-separated paths at their last "/" into folder, file name and base name. It also finds
 * the program's own path: the front's environment variable when that is absolute, else the
 * /proc/self/exe link.
 */
#include "base/Paths.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>
#include <vector>

namespace sorvak {

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    // A "/" at the start or after another "/" is kept: "/a.png" gives "/", and "a//b" gives "a//".
    if (slash > 0 && path[slash - 1] != '/')
        return std::string(path.substr(0, slash));
    return std::string(path.substr(0, slash + 1));
}

std::string FolderWithSeparator(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BaseNameOf(std::string_view path) {
    std::string name = FileNameOf(path);
    // Cuts at the last dot even at the start: ".bashrc" gives "" and "a.tar.gz" gives "a.tar".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string ProgramPath() {
    if (const char* front = std::getenv(FrontPathVariable); front != nullptr && *front == '/')
        return front;
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // A length equal to the buffer may be cut off, so the buffer doubles and the read repeats,
        // giving up at 1 MiB.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder() {
    return FolderOf(ProgramPath());
}

std::string ProgramBaseName() {
    return BaseNameOf(ProgramPath());
}

} // namespace sorvak
