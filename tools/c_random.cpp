#include "c_random.h"

void CRandom::seed(unsigned value) {
    // r[0] is the seed (0 counts as 1); r[1..30] follow from it by the
    // minimal standard multiplier 16807 modulo 2^31 - 1, worked in signed
    // 32-bit parts so that nothing overflows.
    std::int32_t r[31];
    r[0] = static_cast<std::int32_t>(value == 0 ? 1 : value);
    for (int i = 1; i < 31; ++i) {
        const std::int32_t high = r[i - 1] / 127773;
        const std::int32_t low = r[i - 1] % 127773;
        std::int32_t word = 16807 * low - 2836 * high;
        if (word < 0) word += 2147483647;
        r[i] = word;
    }
    for (int i = 0; i < 31; ++i) ring[i] = static_cast<std::uint32_t>(r[i]);
    // r[31..33] repeat r[0..2], which already stand where they would go in
    // the ring (entry k at k mod 31): the next entry made is r[34]. Then
    // 310 draws are thrown away.
    next = 3;
    for (int i = 0; i < 310; ++i) draw();
}

int CRandom::draw() {
    // r[n] = r[n - 31] + r[n - 3], modulo 2^32; the result is its top 31 bits.
    const std::uint32_t value = ring[next] + ring[(next + 28) % 31];
    ring[next] = value;
    next = (next + 1) % 31;
    return static_cast<int>(value >> 1);
}
