// korvelle-asm: assembles a CHIP-8 source file into a ROM image.
//   korvelle-asm SOURCE -o OUTPUT [--listing]
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "assembler.h"

namespace {

constexpr const char* kUsage = "usage: korvelle-asm SOURCE -o OUTPUT [--listing]\n";

constexpr const char* kSyntax = R"(
Assembles SOURCE into the ROM image OUTPUT, loaded at 0x200. On any error
nothing is written, and an OUTPUT left by an earlier build is removed.

  -o OUTPUT      the ROM image to write
  -l, --listing  print address, bytes and source of every line
  --help         this summary

A line is one of
  [label:] MNEMONIC operand, ...   [; comment]
  name = value                     a constant (also: name equ value)
  [label:] db value, ...           data bytes

Mnemonics: CLS RET JP CALL SE SNE LD ADD OR AND XOR SUB SHR SUBN SHL RND DRW
SKP SKNP, with JP V0, addr for BNNN. Operands: V0..VF, I, [I], DT, K, F, B,
and values: decimal, 0x hex or 0b binary numbers, labels and constants
joined with + and -. A byte operand also takes -128..-1. Constants may only
use values defined above them.
)";

int usage() {
    std::cerr << kUsage;
    return 2;
}

bool isRegularFile(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Removes what a failed build would otherwise leave behind. Only a regular
// file is removed: never a device such as /dev/full, nor a directory.
void removeOutput(const char* path) {
    if (isRegularFile(path)) std::remove(path);
}

bool writeAll(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A full disk often shows only when the data is flushed and closed.
    const bool flushed = std::fflush(out) == 0;
    return std::fclose(out) == 0 && written && flushed;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* sourcePath = nullptr;
    const char* outputPath = nullptr;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage << kSyntax;
            return 0;
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            outputPath = argv[++i];
        } else if (std::strcmp(argv[i], "--listing") == 0 || std::strcmp(argv[i], "-l") == 0) {
            listing = true;
        } else if (argv[i][0] != '-' && sourcePath == nullptr) {
            sourcePath = argv[i];
        } else {
            return usage();
        }
    }
    if (sourcePath == nullptr || outputPath == nullptr) return usage();

    std::ifstream in(sourcePath, std::ios::binary);
    std::stringstream source;
    if (isRegularFile(sourcePath) && in) source << in.rdbuf();
    if (!isRegularFile(sourcePath) || !in || in.bad()) {
        std::cerr << "korvelle-asm: cannot read " << sourcePath
                  << (isRegularFile(sourcePath) ? "" : ": not a file") << "\n";
        removeOutput(outputPath);
        return 1;
    }
    const Assembly assembly = assemble(source.str());
    std::cerr << assembly.errorText(sourcePath);
    if (!assembly.errors.empty()) {
        removeOutput(outputPath);
        return 1;
    }
    if (!writeAll(outputPath, assembly.bytes)) {
        std::cerr << "korvelle-asm: cannot write " << outputPath << "\n";
        removeOutput(outputPath);
        return 1;
    }
    if (listing) std::cout << assembly.listingText();
    return 0;
}
