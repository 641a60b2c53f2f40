/*
 * Ends the program on a fatal condition: file errors and faults of the 32-bit space are turned
 * into a message and passed to fatalError, which shuts things down through the installed hooks and
 * exits. The hooks and the trap are shared state, so they must be set before the first fault to
 * have an effect.
 */
#include "game/core/fatal.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/core/diag.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/addr32.h"
#include "platform/sys/files.h"

namespace {

FatalHooks gHooks;
FatalTrap gTrap = nullptr;

// The 32-bit space reports its faults (a record outside it, its static region exhausted) here.
[[noreturn]] void spaceFault(const char* message, const char* detail) {
    if (detail != nullptr) diagPrintf("%s\n", detail);
    fatalError("%s", message);
}
// The comma expression registers the handler while this file's statics are initialised; the bool
// exists just to carry that call.
const bool kSpaceFaultsReported = (space32::setFaultHandler(spaceFault), true);

} // namespace

void fatalSetHooks(const FatalHooks& hooks) {
    gHooks = hooks;
}
void fatalSetTrap(FatalTrap trap) {
    gTrap = trap;
}

void fatalFileError(const char* format, const char* path, const char* reason) {
    const std::string file = sysResolvePath(path);
    std::string why = reason != nullptr ? reason : "";
    // Trailing dots go because one is added below: "bad header.." becomes "bad header".
    while (!why.empty() && why.back() == '.')
        why.pop_back();
    diagPrintf("%s: %s\n", file.c_str(), why.c_str());
    char text[256];
    std::snprintf(text, sizeof text, format, file.c_str());
    std::string message = text;
    if (!message.empty() && message.back() == '.') {
        if (!why.empty()) why[0] = char(std::toupper(static_cast<unsigned char>(why[0])));
        message += " " + why + ".";
    } else {
        message += ": " + why + ".";
    }
    // Passed through "%s" so that a percent sign in a path is not read as a conversion.
    fatalError("%s", message.c_str());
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
    // The trap runs before any shutdown, so one that throws leaves sound, board and window
    // untouched; one that returns lets the exit go on.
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
