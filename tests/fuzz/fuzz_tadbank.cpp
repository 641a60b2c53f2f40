// Sound bank files of any content: the reader accepts or refuses them, never reading past the file,
// and what it accepts holds only in-range names and whole sample data.
#include <cstdint>
#include <string>

#include "game/audio/tadbank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TadBank bank;
    std::string error;
    if (!tadParse(data, size, &bank, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (bank.samples.empty() || bank.samples.size() > kTadMaxEntries) __builtin_trap();
    for (const TadSample& s : bank.samples) {
        if (s.group < 0 || s.group >= kTadGroups || s.variant < 0 || s.variant > 9) __builtin_trap();
        if (s.pcm.empty() || !soundFormatPlayable(s.format)) __builtin_trap();
    }
    return 0;
}
