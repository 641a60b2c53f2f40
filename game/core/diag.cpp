/*
 * Writes printf-style lines to a stream the caller owns, and drops them while none is set; it
 * closes no stream.
 */
#include "game/core/diag.h"

#include <cstdarg>

namespace {
std::FILE* gStream = nullptr;
}

void diagSetStream(std::FILE* stream) { gStream = stream; }
bool diagEnabled() { return gStream != nullptr; }

int diagPrintf(const char* format, ...) {
    if (gStream == nullptr) return 0;
    va_list args;
    va_start(args, format);
    int n = std::vfprintf(gStream, format, args);
    va_end(args);
    return n < 0 ? 0 : n;
}
