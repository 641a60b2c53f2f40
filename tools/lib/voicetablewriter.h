// Writes voice-line table files (lines.tab): each line a category, a .sag name and its mouth values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VoiceTableLine {
    uint8_t category;
    std::string fileName; // written as 8 bytes, NUL-padded (cut at 8)
    std::vector<uint8_t> mouth;
};

std::vector<uint8_t> voiceTableFile(const std::vector<VoiceTableLine>& lines);
