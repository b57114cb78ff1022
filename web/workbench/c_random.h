#pragma once

#include <cstdint>

// The random generator of the C library that korvelle-run is built with on
// Linux (srand and rand of glibc: the additive feedback generator of degree
// 31), as a plain record whose whole state can be kept and put back. The
// workbench's machine draws CXNN from it, so that a run in the browser
// draws exactly the numbers that korvelle-run draws for the same seed, and
// a snapshot of the run holds the generator too.
struct CRandom {
    std::uint32_t ring[31];
    int next;  // the oldest entry of ring: the one the next draw adds to

    void seed(unsigned value);
    int draw();
};
