// korvelle-dis: prints a ROM image as source that korvelle-asm turns back
// into the same bytes.
//   korvelle-dis ROM [--addresses]
#include <cstring>
#include <iostream>

#include "disassembler.h"
#include "tool_io.h"
#include "version.h"

namespace {

// Goes to standard error after a bad command line, and to standard output ahead of kSummary when
// help was asked for.
constexpr const char* kUsage = "usage: korvelle-dis ROM [--addresses]\n";

constexpr const char* kSummary = R"(
Prints ROM (at most 3584 bytes) as source that korvelle-asm assembles back
into the same bytes: labels at jump and call targets (L204) and where LD I
points (D300), db for data and for words no instruction encodes.

  -a, --addresses  add each line's address and bytes in a comment
  -h, --help       this summary
      --version    the version

A write to standard output that fails (a full disk, say) is exit code 1.
A closed pipe ends the tool by SIGPIPE where that signal is at its default
(status 141 in a shell), and is exit code 1 where it is ignored.
)";

}  // namespace

// Returns 2 for a bad command line, 1 when the ROM cannot be read or the output cannot be written,
// and 0 otherwise.
int main(int argc, char* argv[]) {
    const char* romPath = nullptr;
    DisassemblyOptions options;
    bool help = false;
    const bool version = versionAsked(argc, argv);
    // Stops at the first help option, so arguments after it go unchecked while a bad one before it
    // is still an error. With version set the loop does not run at all.
    for (int i = 1; i < argc && !help && !version; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help = true;
        } else if (std::strcmp(argv[i], "--addresses") == 0 || std::strcmp(argv[i], "-a") == 0) {
            options.addresses = true;
        } else if (argv[i][0] != '-' && romPath == nullptr) {
            romPath = argv[i];
        } else {
            std::cerr << "korvelle-dis: unknown or extra argument '" << argv[i] << "'\n" << kUsage;
            return 2;
        }
    }
    std::string error;
    if (version) {
        printVersion("korvelle-dis");
    } else if (help) {
        std::cout << kUsage << kSummary;
    } else if (romPath == nullptr) {
        std::cerr << "korvelle-dis: no ROM given\n" << kUsage;
        return 2;
    } else {
        std::vector<std::uint8_t> rom;
        if (!readRomImage(romPath, rom, error)) {
            std::cerr << "korvelle-dis: " << error << "\n";
            return 1;
        }
        std::cout << disassembleRom(rom, options);
    }
    // Comes after all three kinds of output, so that version and help also report a failed write.
    if (!standardOutputWritten(error)) {
        std::cerr << "korvelle-dis: " << error << "\n";
        return 1;
    }
    return 0;
}
