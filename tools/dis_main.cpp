// korvelle-dis: prints a ROM image as source that korvelle-asm turns back
// into the same bytes.
//   korvelle-dis ROM [--addresses]
#include <cstring>
#include <iostream>

#include "disassembler.h"
#include "runner.h"

int main(int argc, char* argv[]) {
    const char* romPath = nullptr;
    DisassemblyOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--addresses") == 0 || std::strcmp(argv[i], "-a") == 0) {
            options.addresses = true;
        } else if (argv[i][0] != '-' && romPath == nullptr) {
            romPath = argv[i];
        } else {
            romPath = nullptr;
            break;
        }
    }
    if (romPath == nullptr) {
        std::cerr << "usage: korvelle-dis ROM [--addresses]\n";
        return 2;
    }
    std::vector<std::uint8_t> rom;
    std::string error;
    if (!readRomImage(romPath, rom, error)) {
        std::cerr << "korvelle-dis: " << error << "\n";
        return 1;
    }
    std::cout << disassembleRom(rom, options);
    return 0;
}
