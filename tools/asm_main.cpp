// korvelle-asm: assembles a CHIP-8 source file into a ROM image.
//   korvelle-asm SOURCE -o OUTPUT [--listing] [--no-warnings]
#include <cstring>
#include <iostream>
#include <string>

#include "assembler.h"
#include "tool_io.h"
#include "version.h"

namespace {

// Printed by both usage() and --help, and ends in its own newline because neither adds one.
constexpr const char* kUsage = "usage: korvelle-asm SOURCE -o OUTPUT [--listing] [--no-warnings]\n";

// The newline right after the opening parenthesis is part of the text and ends up as a blank line
// below kUsage. The facts are typed by hand: the 20 errors have to follow kErrorsShown, which
// errorText obeys, and the mnemonics kInstructionForms.
constexpr const char* kSyntax = R"(
Assembles SOURCE into the ROM image OUTPUT, loaded at 0x200. On any error
nothing is written, and an OUTPUT left by an earlier build is removed.
OUTPUT is replaced only by a finished image; an OUTPUT that is SOURCE
itself, or that is no regular file (a FIFO, a device, a link), is an error
that touches nothing. Ctrl+C (or SIGTERM, SIGHUP) while OUTPUT is written
leaves no unfinished file behind.

  -o OUTPUT          the ROM image to write (there is no default)
  -l, --listing      print address, bytes and source of every line
  -w, --no-warnings  print no warnings; a line whose comment holds the word
                     nowarn gives none either
  -h, --help         this summary
      --version      the version

A line is one of
  [label:] MNEMONIC operand, ...   [; comment]
  name = value                     a constant (also: name equ value)
  [label:] db value, ...           data bytes

Mnemonics: CLS RET JP CALL SE SNE LD ADD OR AND XOR SUB SHR SUBN SHL RND DRW
SKP SKNP, with JP V0, addr for BNNN. Operands: V0..VF, I, [I], DT, K, F, B,
and values: decimal, 0x hex or 0b binary numbers, labels and constants
joined with + and -. A byte operand also takes -128..-1. Constants may only
use values defined above them. This machine has no sound timer (no ST).
At most 20 errors are shown.

A --listing into a closed pipe ends the tool by SIGPIPE where that signal
is at its default (status 141 in a shell), and is exit code 1 where it is
ignored; the ROM image is written by then.
)";

// Returns 2 so that main can return the call itself; a failed build returns 1 instead.
int usage(const char* problem) {
    std::cerr << "korvelle-asm: " << problem << "\n" << kUsage;
    return 2;
}

// Removes what a failed build would otherwise leave behind: only a regular
// file, never the source, a device such as /dev/full, a link or a directory.
void removeOutput(const std::string& output, const std::string& source) {
    // The result of std::remove is not looked at: each caller has already printed its error and
    // returns 1 either way.
    if (!sameFile(output, source) && isRegularFile(output)) std::remove(output.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* sourcePath = nullptr;
    const char* outputPath = nullptr;
    bool listing = false;
    bool warnings = true;
    bool help = false;
    const bool version = versionAsked(argc, argv);
    // Stops at the first help option, so only what stands before it is checked: "--bogus --help"
    // is a usage error, "--help --bogus" prints the help.
    for (int i = 1; i < argc && !help && !version; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help = true;
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            // Taking the next argument whole lets a path begin with a dash. An -o at the very end
            // falls through to the unknown argument error; of several, the last wins.
            outputPath = argv[++i];
        } else if (std::strcmp(argv[i], "--listing") == 0 || std::strcmp(argv[i], "-l") == 0) {
            listing = true;
        } else if (std::strcmp(argv[i], "--no-warnings") == 0 || std::strcmp(argv[i], "-w") == 0) {
            warnings = false;
        } else if (argv[i][0] != '-' && sourcePath == nullptr) {
            sourcePath = argv[i];
        } else {
            // The temporary string lives until usage has returned, so its c_str() stays valid.
            return usage((std::string("unknown or extra argument '") + argv[i] + "'").c_str());
        }
    }
    std::string error;
    if (version) {
        printVersion("korvelle-asm");
    } else if (help) {
        std::cout << kUsage << kSyntax;
    } else {
        if (sourcePath == nullptr) return usage("no SOURCE given");
        if (outputPath == nullptr)
            return usage("no OUTPUT given: name the ROM image to write with -o OUTPUT");
        // Has to come before replaceFile, which would otherwise put the ROM image where the source
        // was.
        if (sameFile(sourcePath, outputPath)) {
            std::cerr << "korvelle-asm: the output " << outputPath << " is the source " << sourcePath
                      << " itself; nothing was written\n";
            return 1;
        }
        std::vector<std::uint8_t> source;
        // No source is anywhere near this size; the bound keeps a wrong file
        // (a disk image, say) from filling memory.
        constexpr std::size_t kSourceLimit = 64u << 20;
        // The limit is 64 * 1,048,576 = 67,108,864 bytes. A source that cannot be read counts as a
        // failed build, so an older ROM image goes too.
        if (!readRegularFile(sourcePath, kSourceLimit, source, error)) {
            std::cerr << "korvelle-asm: " << error << "\n";
            removeOutput(outputPath, sourcePath);
            return 1;
        }
        Assembly assembly = assemble(std::string(source.begin(), source.end()));
        // Drops warnings alone, so -w cannot turn a failed build into a good one, and does so
        // before errorText prints them.
        if (!warnings) {
            std::erase_if(assembly.diagnostics,
                          [](const Diagnostic& d) { return d.severity == Severity::Warning; });
        }
        std::cerr << assembly.errorText(sourcePath);
        // Must return before replaceFile: assemble empties bytes when there is an error, so an
        // empty image would be written.
        if (assembly.hasErrors()) {
            removeOutput(outputPath, sourcePath);
            return 1;
        }
        if (!replaceFile(outputPath, assembly.bytes, error)) {
            std::cerr << "korvelle-asm: " << error << "\n";
            removeOutput(outputPath, sourcePath);
            return 1;
        }
        if (listing) std::cout << assembly.listingText();
    }
    // Help, version and a finished build all pass here. A failure gives status 1, but a ROM image
    // already in place is kept.
    if (!standardOutputWritten(error)) {
        std::cerr << "korvelle-asm: " << error << "\n";
        return 1;
    }
    return 0;
}
