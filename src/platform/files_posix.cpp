// POSIX: every file is opened without blocking (a FIFO would otherwise hold
// the open until a writer or reader turns up), checked on its descriptor to
// be a regular file, and only then made blocking again and handed to stdio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files.h"

namespace {

std::FILE* openRegular(const char* path, int flags, const char* mode) {
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    // Emptied only once it is known to be a regular file.
    if ((flags & O_WRONLY) != 0 && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace

void guardStandardStreams() {
    // A reader that goes away (korvelle | head -c1) is no reason to end: a
    // write to a closed pipe then fails with EPIPE for that sink alone.
    std::signal(SIGPIPE, SIG_IGN);
    // open takes the lowest free descriptor, so going up from 0 fills each
    // closed one with the null device in turn.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) close(opened);
        }
    }
}

std::FILE* openLogFile(const char* name) {
    // A log.txt that is a symbolic link (one unpacked from an archive, say)
    // is left alone rather than followed: the file it names could be anyone's.
    return openRegular(name, O_WRONLY | O_CREAT | O_NOFOLLOW, "w");
}

std::FILE* openRomFile(const char* path) {
    return openRegular(path, O_RDONLY, "rb");
}
