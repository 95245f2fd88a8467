#include "base/DetachedChild.h"

#include "base/InterruptCleanup.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvak {

bool StartDetachedChild(const std::function<int(FileDescriptor ready)>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The child has no signal thread: SIGTERM must end it as usual.
        RestoreStartingSignalMask();
        readEnd = FileDescriptor();
        // A second fork detaches it from our parent's process group and
        // leaves no zombie; its output must not hold a caller's pipe.
        if (fork() != 0)
            _exit(0);
        setsid();
        signal(SIGHUP, SIG_IGN);
        // A reader that closes its pipe early must not end it.
        signal(SIGPIPE, SIG_IGN);
        if (const FileDescriptor null(open("/dev/null", O_RDWR)); null) {
            dup2(null.get(), 0);
            dup2(null.get(), 1);
            dup2(null.get(), 2);
        }
        // Inherited descriptors (the parent's display connection above all)
        // would keep the parent's resources alive in the server. _exit skips
        // the destructors here, so nothing closes the numbers twice.
        dup2(writeEnd.get(), 3);
        close_range(4, ~0U, 0);
        _exit(body(FileDescriptor(3)));
    }
    writeEnd = FileDescriptor();
    waitpid(child, nullptr, 0);
    char ready = '0';
    pollfd wait{readEnd.get(), POLLIN, 0};
    if (poll(&wait, 1, 3000) > 0)
        (void)!read(readEnd.get(), &ready, 1);
    return ready == '1';
}

} // namespace sorvak
