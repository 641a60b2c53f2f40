// Catching the fatal-error routine in tests: the trap throws, so the test process lives on.
#pragma once

#include <string>

#include "game/core/fatal.h"

struct FatalCaught {
    std::string message; // empty for a null format
    int exitCode;
};

// Installs the trap for the lifetime of the object.
class ScopedFatalTrap {
public:
    ScopedFatalTrap() {
        fatalSetTrap([](const char* message, int exitCode) {
            throw FatalCaught{message != nullptr ? message : "", exitCode};
        });
    }
    ~ScopedFatalTrap() { fatalSetTrap(nullptr); }
    ScopedFatalTrap(const ScopedFatalTrap&) = delete;
    ScopedFatalTrap& operator=(const ScopedFatalTrap&) = delete;
};

// Runs `body` and returns the fatal error it raised; fails the test when it raised none.
template <class F> FatalCaught expectFatal(F&& body) {
    ScopedFatalTrap trap;
    try {
        body();
    } catch (const FatalCaught& caught) {
        return caught;
    }
    ADD_FAILURE() << "expected a fatal error";
    return {"", -1};
}
