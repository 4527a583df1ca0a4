#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run with the failed condition when an invariant does not hold. Unlike assert it
// also checks in Release builds, where the corpus replays run as tests.
#define ORVEX_FUZZ_CHECK(condition)                                                                      \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "%s:%d: invariant does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)
