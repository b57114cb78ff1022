// Linked into each ROM tool built for Windows: standard output and standard
// error in binary mode from before main, so that a line ends in a line feed
// alone, as on every other system, and a run's output can be compared
// byte for byte across systems.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool g_binaryStreams = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
