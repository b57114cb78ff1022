// korvelle-run: runs a ROM headless and prints its final display.
//   korvelle-run ROM [--steps N] [--seed N] [--hold KEYS@FROM[-TO]]...
//                    [--registers] [--trace] [--every N]
#include <iostream>

#include "runner.h"

int main(int argc, char* argv[]) {
    RunOptions options;
    std::string error;
    if (!parseRunArguments(argc, argv, options, error)) {
        std::cerr << "korvelle-run: " << error << "\n"
                  << "usage: korvelle-run ROM [--steps N] [--seed N] [--hold KEYS@FROM[-TO]]... "
                     "[--registers] [--trace] [--every N]\n";
        return 2;
    }
    static CPU cpu;
    if (!loadRomFile(options.romPath, cpu, error)) {
        std::cerr << "korvelle-run: " << error << "\n";
        return 1;
    }
    runHeadless(cpu, options, &std::cout);
    std::cout << displayText(cpu);
    if (options.registers) std::cout << registerText(cpu);
    return 0;
}
