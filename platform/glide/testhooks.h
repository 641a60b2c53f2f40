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

// A recorder of the board's drawing calls, for benchmarks that replay real frames: called for every
// grDrawTriangle (kind 0), grDrawPlanarPolygonVertexList (1) and grDrawLine (2) whose vertices the
// board accepts, before it draws, and for glidePairBegin (3) and glidePairEnd (4) with no vertices.
// Null (the start) records nothing.
using GlideDrawRecorder = void (*)(int kind, int count, const GrVertex* vertices);
void glideSetDrawRecorder(GlideDrawRecorder recorder);

// The decoded texture a draw would sample now: texels widened to 0x00AA00RR00GG00BB, rows `stride`
// texels apart; null texels when nothing can be sampled.
struct GlideTextureView {
    const uint64_t* texels = nullptr;
    int width = 0, height = 0, stride = 0, longSide = 0;
    bool hasAlpha = false;
};
GlideTextureView glideCurrentTexture();
// The NCC table `which` (0 or 1) as last downloaded.
const GuNccTable& glideNccTable(int which);
// Replaces the whole of texture memory (kGlideTextureMemoryBytes bytes) and forgets decoded textures:
// a recorded frame's textures, put back for its replay.
void glideLoadTextureMemory(const uint8_t* bytes);

// The draw state a recorded call was made with, in Glide's values, for translating it to another
// renderer.
struct GlideDrawState {
    int colorCombine, alphaFunction, alphaFactor, alphaLocal, alphaOther, alphaInvert;
    uint32_t constantColor; // ARGB
    int blendSrc, blendDst;
    bool chromakeyOn;
    uint32_t chromakeyValue; // RGB
    bool bilinear;
    int sourceFormat;
};
GlideDrawState glideDrawState();
