// korvelle-run: runs a ROM headless and prints its final display.
//   korvelle-run ROM [--steps N] [--seed N] [--hold KEYS@FROM[-TO]]...
//                    [--registers] [--trace] [--every N]
#include <iostream>

#include "runner.h"
#include "tool_io.h"
#include "version.h"

namespace {

// Goes to standard error after a message about bad arguments, and to standard output, ahead of
// kSummary, when --help asked for it.
constexpr const char* kUsage =
    "usage: korvelle-run ROM [--steps N] [--seed N] [--hold KEYS@FROM[-TO]]... [--registers] [--trace] "
    "[--every N]\n";

constexpr const char* kSummary = R"(
Runs ROM on the machine without a window, the way Korvelle runs it (a
delay-timer tick every 8 instructions), and prints the final display as 32
lines of 64 characters, '#' lit and '.' dark.

  --steps N              instructions to run (1000 by default)
  --seed N               the random generator's seed, 0 to 4294967295 (1
                         by default); glibc's generator on every system
  --hold KEYS@FROM[-TO]  hold the keypad keys KEYS (hex digits) from
                         instruction FROM (counted from 0) until TO, or to
                         the end; may be given several times
  --registers            print the registers, I, PC, SP and DT at the end
  --trace                print every instruction as it runs: address, word
                         and its assembler text
  --every N              print the display, headed "@ N", after every N
                         instructions

Counts (N of --steps and --every, FROM and TO) are whole decimal numbers
from 0 to 9007199254740992 (2^53).
  -h, --help             this summary
      --version          the version

A write to standard output that fails (a full disk, say) ends the run with
exit code 1 and the reason on standard error. A closed pipe (korvelle-run
... | head) ends a long --trace at once: with SIGPIPE at its default, as in
most shells, the signal ends the run silently (status 141 in a shell), as
it ends any Unix tool; where SIGPIPE is ignored, the run ends with exit
code 1 and "Broken pipe" on standard error.
)";

}  // namespace

// Exit codes: 0 when the work is done and its output written, 1 when the ROM cannot be loaded or
// the output is lost, 2 for arguments that do not parse.
int main(int argc, char* argv[]) {
    RunOptions options;
    std::string error;
    // Looked for before the parse, so --version wins over arguments that parseRunArguments would
    // refuse, a missing ROM among them.
    if (versionAsked(argc, argv)) {
        printVersion("korvelle-run");
    } else if (!parseRunArguments(argc, argv, options, error)) {
        std::cerr << "korvelle-run: " << error << "\n" << kUsage;
        return 2;
    } else if (options.help) {
        std::cout << kUsage << kSummary;
    } else {
        // Static storage keeps the whole machine off main's stack.
        static Machine machine;
        if (!loadRomFile(options.romPath, machine, options.seed, error)) {
            std::cerr << "korvelle-run: " << error << "\n";
            return 1;
        }
        // The ROM must be loaded first: runHeadless goes on from the machine's present state and
        // adds only the holds. With --steps 1000 --every 300 it shows the display after 300, 600
        // and 900, and the line below adds the one at 1000; with --every 250 it has already shown
        // 1000 itself.
        runHeadless(machine, options, &std::cout);
        // A run that ends on a multiple of --every has shown its last display.
        if (options.every == 0 || options.steps % options.every != 0) std::cout << displayText(machine.cpu);
        if (options.registers) std::cout << registerText(machine);
    }
    // Version, help and run all end here, because buffered text may fail only when it is flushed.
    // A run that runHeadless cut short comes here too: std::cout has failed by then, so the prints
    // above added nothing, and the exit code is 1.
    if (!standardOutputWritten(error)) {
        std::cerr << "korvelle-run: " << error << "\n";
        return 1;
    }
    return 0;
}
