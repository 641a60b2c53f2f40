// Voice-line tables of any content: accepted with every line's category, name and values within their
// bounds, or refused with a reason.
#include "game/audio/voicetable.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VoiceTable table;
    std::string error;
    if (voiceTableParse(data, size, &table, &error)) {
        size_t lines = 0;
        for (const VoiceCategory& c : table.categories) {
            for (const VoiceLine& l : c.lines) {
                if (l.fileName.empty() || l.fileName.size() > 8 || l.lipSync.values.size() > 255)
                    __builtin_trap();
                ++lines;
            }
        }
        if (lines > kVoiceMaxLines) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
