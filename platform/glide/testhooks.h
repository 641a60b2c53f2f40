// The board's hooks for tests, kept out of its public header: the call trace, simulated failures, the
// reference pipeline and a view of texture memory. glideReset() turns each of them off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/glide/glide.h"

// The call trace of the fake board: while enabled, every gr*/gu* call appends one line such as
// "grAlphaBlendFunction(4,5,4,0)" (floats printed with %g, pointers as their contents' key fields).
void glideTraceEnable(bool on);
void glideTraceClear();
const std::vector<std::string>& glideTrace();

// Makes the next grSstQueryHardware or grSstWinOpen calls fail.
void glideSimulateFailure(bool queryHardware, bool winOpen);

// Draws through the plain per-pixel reference pipeline instead of the span loops.
void glideUseReferencePipeline(bool on);

// Texture memory of texture unit 0 (kGlideTextureMemoryBytes bytes).
const uint8_t* glideTextureMemory();
