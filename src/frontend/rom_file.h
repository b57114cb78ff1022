#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kRomFileMax = 4096;

// Reads the ROM file at path into buffer and logs the outcome. Returns false,
// having logged why, when the file is not a readable regular file, its size
// cannot be found, it is longer than kRomFileMax bytes, or fewer bytes arrive
// than its size promised; the machine is never started on bytes it was not
// given. On success *size is the number of bytes read.
bool readRomFile(const char* path, std::uint8_t (&buffer)[kRomFileMax], long* size);
