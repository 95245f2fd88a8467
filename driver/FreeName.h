#pragma once
// Saves into a folder never replace a file: the name is taken with O_EXCL
// before the content is written under it.
#include "base/FilePath.h"
#include "base/InterruptCleanup.h"

#include <string>
#include <string_view>

namespace sorvak {

// A name taken with O_EXCL: an empty file that no other writer can take
// while ours is written, removed on every way out but Keep, an ending signal
// included (InterruptCleanup.h).
class Reservation {
public:
    Reservation() = default;
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // Creates the entry; false with errno set when it could not, EEXIST for
    // any existing entry, a dangling link included.
    bool Take(const FilePath& path);
    // The write put the real file there.
    void Keep();

private:
    std::string path_;
    PendingRemoval pending_;
    bool kept_ = false;
};

// folder/stem + extension, or "stem (2)" and so on: the first name that no
// entry of the folder has, taken at once. The stem is a name on disk as well
// (the proposed names and templates are made in UTF-8); the extension is
// ASCII, the same in every code page.
FilePath ReserveFreeName(const FilePath& folder, const FilePath& stem, std::string_view extension,
                         Reservation& reservation);

} // namespace sorvak
