/*
 * Reservation takes a file name with O_EXCL, so no existing entry is ever replaced, and it removes
 * the file unless Keep was called. ReserveFreeName tries numbered names in turn until one can be
 * taken.
 */
#include "driver/FreeName.h"

#include "base/FileErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvak {

Reservation::~Reservation() {
    // Unlinks only when Take succeeded and Keep was not called.
    if (!path_.empty() && !kept_)
        ::unlink(path_.c_str());
}

bool Reservation::Take(const FilePath& file) {
    const std::string& path = file.Bytes();
    int error = 0;
    {
        // Made and armed as one step, as OutputFile does.
        const EndingSignalsHeld held;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            path_ = path;
            pending_.Arm(path_);
        } else {
            error = errno;
        }
    }
    // errno is saved inside the block and restored once the signal guard has ended, so the caller
    // sees open's error.
    errno = error;
    return error == 0;
}

void Reservation::Keep() {
    pending_.Cancel();
    kept_ = true;
}

FilePath ReserveFreeName(const FilePath& folder, const FilePath& stem, std::string_view extension,
                         Reservation& reservation) {
    const std::string& bytes = folder.Bytes();
    // A folder that already ends in "/" gets no second one.
    const std::string base = bytes.ends_with('/') ? bytes : bytes + "/";
    // The first try has no number: for "/tmp", "Image" and ".png", the tries are /tmp/Image.png,
    // then /tmp/Image (2).png, and so on. Any error other than EEXIST, or reaching try 100000,
    // throws with the last path.
    for (int number = 1;; ++number) {
        const FilePath path = FilePath::FromSystem(
            base + stem.Bytes() + (number == 1 ? "" : " (" + std::to_string(number) + ")") +
            std::string(extension));
        if (reservation.Take(path))
            return path;
        if (errno != EEXIST || number == 100000)
            throw EFCreateError(path, errno);
    }
}

} // namespace sorvak
