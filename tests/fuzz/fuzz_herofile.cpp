// Feeds arbitrary bytes to the hero's model file loader as the game's boot runs it (the object-file
// load with its record check, then the PlayerState checks): every input must be bound or refused
// through the fatal routine; a bound hero then runs its per-frame table reads
// (animation rates, eye strings, attachment lists) over every animation without reading out of bounds.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "tools/lib/bytewriter.h"

namespace {

struct Refused : std::exception {};
void refusedTrap(const char*, int) {
    throw Refused();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_herofile_" + std::to_string(getpid());
    fatalSetTrap(refusedTrap);
    if (!writeFileBytes(path, std::vector<uint8_t>(data, data + size))) return 0;

    gameStateReset();
    memPackInit();
    try {
        const Addr32 image = loadObjectFile(path.c_str());
        playerBindHeroImage(path.c_str(), image, gMemPack.marks[gMemPack.level].next - image);
    } catch (const Refused&) {
        return 0;
    }
    Object* player = playerObject();
    PlayerState* ps = playerStateOf(player);
    const uint32_t anims = player->def->animCount();
    for (uint32_t a = 0; a < anims && a < 64; ++a) {
        player->anim = uint8_t(a);
        for (int16_t frame = 0; frame < 40; frame += 3) {
            player->frame = frame;
            playerUpdateBlink(player, gGameState, ps);
            playerUpdateAttachments(player, gGameState, ps);
        }
    }
    return 0;
}
