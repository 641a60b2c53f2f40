// Save files of any content: the reader refuses everything but a 168-byte record with both magics,
// and what it loads from any such record stays within the bounds the game relies on.
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/shell/progress.h"
#include "game/shell/savefile.h"
#include "tools/lib/bytewriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_savefile_" + std::to_string(getpid()) + ".vuz";
    if (!writeFileBytes(path, std::vector<uint8_t>(data, data + size))) return 0;
    gameStateReset();
    inputStateReset();
    shellSaveReset();
    GameState* gs = gGameState;
    const int32_t loaded = saveGameRead(nullptr, gs, path.c_str());
    if (loaded != 0 && size != kSaveFileBytes) std::abort();
    const AudioSettings& a = gs->audio;
    if (a.sfxVolume < 0 || a.sfxVolume > 127 || a.cdVolume < 0 || a.cdVolume > 127 || a.voiceVolume < 0 || a.voiceVolume > 127)
        std::abort();
    if (gs->optionFlags > 3) std::abort();
    for (const KeyBinding& b : keyBindings)
        if (b.joystickMask != 0 &&
            (b.joystickMask < 0x10 || b.joystickMask > 0x800 || (b.joystickMask & (b.joystickMask - 1)) != 0))
            std::abort();
    ProgressCounts counts{};
    progressCounts(gs, &counts);
    progressRankBits(counts, gs->goldMask);
    if (savePercent(gs) > 100) std::abort();
    uint8_t again[kSaveFileBytes];
    serialiseSave(gs, again);
    return 0;
}
