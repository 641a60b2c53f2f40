// The voice-line table: which .sag lines form each voice category, with the lip-sync values of each
// line. It is game content kept in its own file, "audio\voiceuk\lines.tab" below the data directory;
// without it every category is empty and voice-overs stay silent.
//
// Layout (little-endian): "VLNT", u32 line count (at most kVoiceMaxLines), then per line: u8 category
// (0..126), 8 bytes of file name (the .sag's name without extension, 1..8 of a-z 0-9 _, NUL-padded),
// u8 value count n, n u8 mouth values (one per 1/30 s). Lines keep their file order within a category;
// nothing follows the last line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kVoiceCategories = 127;
inline constexpr uint32_t kVoiceMaxLines = 4096;
inline constexpr size_t kVoiceNameBytes = 8;
// The largest table: the header and kVoiceMaxLines lines of 255 mouth values each.
inline constexpr size_t kVoiceTableMaxBytes = 8 + kVoiceMaxLines * (1 + kVoiceNameBytes + 1 + 255);
inline constexpr const char* kVoiceTablePath = "%s\\audio\\voiceuk\\lines.tab";

// A line's lip-sync record: its name and its mouth values (at most 255).
struct VoiceLipSync {
    std::string name;
    std::vector<uint8_t> values;
};

struct VoiceLine {
    std::string fileName;
    VoiceLipSync lipSync;
    uint32_t heard = 0;
};

struct VoiceCategory {
    std::vector<VoiceLine> lines;
};

struct VoiceTable {
    VoiceCategory categories[kVoiceCategories];
};

// Parses a table file; false with `error` naming the line and the fault.
bool voiceTableParse(const uint8_t* bytes, size_t size, VoiceTable* out, std::string* error);
