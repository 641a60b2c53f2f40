#include "game/core/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "game/core/diag.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/addr32.h"

namespace {

FatalHooks gHooks;
FatalTrap gTrap = nullptr;

// The 32-bit space reports its faults (a record outside it, its static region exhausted) here.
[[noreturn]] void spaceFault(const char* message, const char* detail) {
    if (detail != nullptr) diagPrintf("%s\n", detail);
    fatalError("%s", message);
}
const bool kSpaceFaultsReported = (space32::setFaultHandler(spaceFault), true);

} // namespace

void fatalSetHooks(const FatalHooks& hooks) {
    gHooks = hooks;
}
void fatalSetTrap(FatalTrap trap) {
    gTrap = trap;
}

void fatalError(const char* format, ...) {
    char message[256];
    message[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    const int exitCode = format != nullptr ? 1 : 0;
    if (gTrap != nullptr) gTrap(format != nullptr ? message : nullptr, exitCode);

    // The mixing thread stops first: no sound goes on under the message box, and none reads what the
    // exit frees.
    soundOutputShutdown();
    if (gHooks.shutdownGlide != nullptr) gHooks.shutdownGlide();
    if (gHooks.destroyWindow != nullptr) gHooks.destroyWindow();
    if (format != nullptr) {
        if (gHooks.messageBox != nullptr) {
            gHooks.messageBox(message, kWindowTitle);
        } else {
            std::fprintf(stderr, "%s: %s\n", kWindowTitle, message);
        }
    }
    std::fflush(stdout);
    std::exit(exitCode);
}
