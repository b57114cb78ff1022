// korvelle-asm: assembles a CHIP-8 source file into a ROM image.
//   korvelle-asm SOURCE -o OUTPUT [--listing]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "assembler.h"

namespace {

int usage() {
    std::cerr << "usage: korvelle-asm SOURCE -o OUTPUT [--listing]\n";
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* sourcePath = nullptr;
    const char* outputPath = nullptr;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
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
    if (!in) {
        std::cerr << "korvelle-asm: cannot read " << sourcePath << "\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    const Assembly assembly = assemble(source.str());
    if (!assembly.errors.empty()) {
        std::cerr << assembly.errorText(sourcePath);
        return 1;
    }
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(assembly.bytes.data()),
              static_cast<std::streamsize>(assembly.bytes.size()));
    if (!out) {
        std::cerr << "korvelle-asm: cannot write " << outputPath << "\n";
        return 1;
    }
    if (listing) std::cout << assembly.listingText();
    return 0;
}
