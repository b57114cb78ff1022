// POSIX: every file is opened without blocking (a FIFO would otherwise hold
// the open until a writer or reader turns up), checked on its descriptor to
// be a regular file, and only then made blocking again and handed to stdio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace {

OpenedFile refused(int error) {
    return OpenedFile{nullptr, std::strerror(error)};
}

OpenedFile openRegular(const char* path, int flags, const char* mode) {
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return refused(errno);
    // The descriptor is the caller's to close until stdio owns it.
    auto closeWith = [fd](OpenedFile file) {
        close(fd);
        return file;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return closeWith(refused(errno));
    if (!S_ISREG(info.st_mode)) return closeWith(OpenedFile{nullptr, "not a regular file"});
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return closeWith(refused(errno));
    // Emptied only once it is known to be a regular file.
    if ((flags & O_WRONLY) != 0 && ftruncate(fd, 0) != 0) return closeWith(refused(errno));
    FileStream stream(fdopen(fd, mode));
    if (stream == nullptr) return closeWith(refused(errno));
    return OpenedFile{std::move(stream), ""};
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

OpenedFile openLogFile(const char* name) {
    // A log.txt that is a symbolic link (one unpacked from an archive, say)
    // is left alone rather than followed: the file it names could be anyone's.
    return openRegular(name, O_WRONLY | O_CREAT | O_NOFOLLOW, "w");
}

OpenedFile openRomFile(const char* path) {
    return openRegular(path, O_RDONLY, "rb");
}
