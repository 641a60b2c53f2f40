// The level the signal-stream fuzz target runs streams in, and the form of its input: a stream of
// little-endian words in which a word of the form 0x4000xxxx stands for a pointer to image offset
// xxxx (taken modulo the image's size) and every other word is used as it stands.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/imagewriter.h"

class SignalStream;

struct SignalFuzzLevel {
    ImageWriter w;
    uint32_t root = 0;
    uint32_t placements = 0; // 4 placements, 48 bytes apart
    uint32_t freezeList = 0; // 2 placements
    uint32_t group = 0;      // placements 1 and 2
    uint32_t counter = 0;
    uint32_t signal = 0; // sets logic[1] and ends
    uint32_t text = 0;
    uint32_t shardDef = 0;
    uint32_t bgModels = 0;
    uint32_t vertexAnim = 0;   // a vertex animation record
    uint32_t marker = 0;       // a camera marker
    uint32_t splineRecord = 0; // its word 10 names a camera spline of two keys
    uint32_t mirror = 0;
};

inline constexpr uint32_t kSignalFuzzPointer = 0x40000000u;

// Builds the level (every record the commands act on, one of each).
SignalFuzzLevel signalFuzzLevel();
// Encodes a stream of the writer in the fuzz input form (pointers into this stream are not encoded).
std::vector<uint8_t> signalFuzzInput(const SignalStream& stream);
