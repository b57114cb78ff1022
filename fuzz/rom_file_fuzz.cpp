// Reading a ROM file of arbitrary content and size: the file is read whole
// when it holds at most 4096 bytes and refused otherwise; nothing is read
// past the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/rom_file.h"
#include "log/logger.h"
#include "scratch_logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startScratchLogger();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sizes around the limits matter most: the first byte stretches the
    // input into a file of up to 5120 bytes.
    std::string content(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] >= 0xF0) content.resize(4096 + (data[0] & 0x0F) * 64 - 512, '\x5A');
    std::FILE* file = std::fopen("rom", "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);

    static std::uint8_t buffer[kRomFileMax];
    long romSize = -1;
    const bool read = readRomFile("rom", buffer, &romSize);
    if (read != (content.size() <= kRomFileMax)) std::abort();
    if (read && (romSize != static_cast<long>(content.size()) ||
                 std::memcmp(buffer, content.data(), content.size()) != 0)) {
        std::abort();
    }
    std::rewind(g_logger->file.get());  // keeps log.txt at one line's size over a long run
    return 0;
}
