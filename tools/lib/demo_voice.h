// The demo's voice lines: the lines (audio/voiceuk/NAME.sag, listed in audio/voiceuk/lines.tab) of the
// category the hub's voice speaker plays when the voice is switched on or its volume set. No other
// category has lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scripts/shell/hub.h"

inline constexpr int32_t kDemoSpeakerVoiceCategory = kSpeakerVoiceCategory;
inline constexpr uint32_t kDemoVoiceRate = 11025;

// A line: its file name, its 16-bit mono samples at kDemoVoiceRate and its mouth values (one per 1/30 s).
struct DemoVoiceLine {
    std::string name;
    std::vector<int16_t> samples;
    std::vector<uint8_t> mouth;
};
std::vector<DemoVoiceLine> demoVoiceLines();
