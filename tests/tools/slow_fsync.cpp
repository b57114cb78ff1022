// Preloaded into korvelle-asm by cli_test.sh, to catch the tool mid-write:
// fsync creates the file that KORVELLE_FSYNC_REACHED names, then waits for
// the test's signal before it does its work. The wait has a bound, so a
// signal that never comes cannot hang the test.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
    if (const char* reached = std::getenv("KORVELLE_FSYNC_REACHED")) {
        const int marker = open(reached, O_WRONLY | O_CREAT, 0600);
        if (marker >= 0) close(marker);
        for (int tenths = 0; tenths < 600; ++tenths) usleep(100000);
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}
