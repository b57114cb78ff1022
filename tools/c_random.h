#pragma once

#include <cstdint>

// The random generator of glibc's srand and rand (the additive feedback
// generator of degree 31), as a plain record whose whole state can be kept
// and put back. The headless machine draws CXNN from it, so that
// korvelle-run on Linux and Windows and the workbench in the browser draw
// the same numbers for the same seed, and a saved state of a run holds the
// generator too.
struct CRandom {
    std::uint32_t ring[31];
    int next;  // the oldest entry of ring: the one the next draw adds to

    void seed(unsigned value);
    int draw();
};
