// The one routine through which every fatal condition ends the program.
#pragma once

// Formats the message (at most 255 characters; longer messages are cut at 255), closes the sound
// output (its mixing thread stopped), shuts the board down, destroys the window, shows the message
// box titled "Vuz: Enter the Mirlo" and exits with code 1. A null format shows no box and exits with
// code 0.
[[noreturn]] void fatalError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Ends the program for a file that cannot be used, through fatalError: the message is the system's own
// text `format` (one %s: the file's path as the system names it, with '/' and the names found on disk)
// followed by what is wrong with the file, `reason` (a phrase: after a text that ends with '.', it
// starts a sentence of its own; else it follows ": "); the diagnostic log gets "<path>: <reason>".
[[noreturn]] void fatalFileError(const char* format, const char* path, const char* reason);

// What the fatal routine calls on the way out; any entry may be null. The start-up installs these.
struct FatalHooks {
    void (*shutdownGlide)() = nullptr;
    void (*destroyWindow)() = nullptr;
    void (*messageBox)(const char* text, const char* caption) = nullptr; // null: standard error
};
void fatalSetHooks(const FatalHooks& hooks);

// Tests: a trap sees the message (null without a format) and the exit code before the process would
// end; a trap that throws keeps the process alive. Null removes it.
using FatalTrap = void (*)(const char* message, int exitCode);
void fatalSetTrap(FatalTrap trap);

inline constexpr const char* kWindowTitle = "Vuz: Enter the Mirlo";
