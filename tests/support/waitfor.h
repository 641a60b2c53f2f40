// The smoke programs' wait for what SDL's own threads do beside the code under test (the mixing
// thread playing what it was given): as long as a machine busy with other builds takes, the same limit
// as the smoke scripts' wait_for (tests/support/checks.sh). tests/CMakeLists.txt gives it
// (VUZ_TEST_WAIT_SECONDS) and sizes the entries' time limits with it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#ifndef VUZ_TEST_WAIT_SECONDS
#error "VUZ_TEST_WAIT_SECONDS comes from tests/CMakeLists.txt"
#endif

// Runs `holds` every 10 ms of SDL's clock until it returns true. When it has not within the limit,
// says what was waited for and how long on standard error and returns false.
template <typename Condition> bool waitFor(const char* what, Condition holds) {
    const uint32_t start = SDL_GetTicks();
    while (!holds()) {
        const uint32_t waited = SDL_GetTicks() - start;
        if (waited >= uint32_t(VUZ_TEST_WAIT_SECONDS) * 1000) {
            std::fprintf(stderr, "gave up waiting for %s after %u s\n", what, unsigned(waited / 1000));
            return false;
        }
        SDL_Delay(10);
    }
    return true;
}
