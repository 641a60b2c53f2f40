// Runs arbitrary signal streams in a valid level: the input is the stream's words (a word 0x4000xxxx
// points at image offset xxxx, modulo the image's size, so that arguments reach the level's records).
// The load-time check of the level, with the stream as its start signal, must judge every stream without
// hanging; a stream it accepts must stop, whatever its rows and arguments, without reading or writing
// outside the level's records, and the timers, height triggers and texts it arms are then served for
// some frames.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelcheck.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/geometry.h"
#include "game/render/sinetable.h"
#include "game/render/text.h"
#include "platform/sys/crt.h"
#include "tools/lib/signalfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SignalFuzzLevel level = signalFuzzLevel();
    static const bool once = (buildSineTable(), true);
    (void)once;
    if (size < 4 || size > 16 * 1024) return 0;
    memPackInit();
    gameStateReset();
    transformRegsReset();
    textStateReset();
    eventCommandsReset();
    crt::srand(uint32_t(data[0]));
    GameState* gs = gGameState;
    ObjectList* list = memPackNew<ObjectList>();
    ObjectPool* pool = memPackNew<ObjectPool>();
    objectPoolInit(list, pool);
    gs->objectList = list;
    gs->objectPool = pool;
    Object* player = playerObject();
    std::memset(static_cast<void*>(player), 0, sizeof(Object));
    gs->player = player;
    std::memset(&gCamera, 0, sizeof gCamera);
    gs->camera = &gCamera;
    FxSystem* fx = memPackNew<FxSystem>();
    fxInit(fx);
    gFxSystem = fx;

    const std::vector<uint8_t>& img = level.w.image();
    const uint32_t imageBytes = uint32_t(img.size());
    const uint32_t streamWords = uint32_t(size / 4);
    const uint32_t total = imageBytes + 4 * streamWords;
    const Addr32 base = memPackAlloc(total);
    uint8_t* p = ptr32<uint8_t>(base, total);
    std::memcpy(p, img.data(), imageBytes);
    relocatePointers(uint32_t(level.w.relocations().size()), level.w.relocations().data(), base, base);
    for (uint32_t i = 0; i < streamWords; ++i) {
        uint32_t v = rd32(data + 4 * i);
        if ((v & 0xFFFF0000u) == kSignalFuzzPointer) v = base + (v & 0xFFFF) % imageBytes;
        wr32(p + imageBytes + 4 * i, v);
    }
    gs->levelHeader = reinterpret_cast<LevelHeader*>(p);
    signalSetImage(base, total);
    signalResetAll();
    signalClearSystemLogic();
    if (data[0] & 1) gs->gameFlags |= kGameFlagSkipMarked;

    const Addr32 stream = base + imageBytes;
    // The load-time check sees the stream as the level's start signal (its run flag is the image's last
    // word); a level it refuses is never played.
    wr32(p + lvh::kStartSignal, stream - 4);
    std::string reason;
    if (!levelCheckImage("LevelHeader", base, total, &reason)) {
        signalSetImage(0, 0);
        gFxSystem = nullptr;
        return 0;
    }
    signalRunStream(player, stream, nullptr);
    // As a terrain signal touched by an object that is not the player.
    Object* other = objectPoolTake(list);
    if (other != nullptr) {
        const uint32_t query[8] = {};
        signalRunStream(other, stream, query);
    }
    for (int frame = 0; frame < 12; ++frame) {
        player->pos.z = int16_t((frame % 3 - 1) * 3000);
        if (data[size - 1] & 1) signalShortenShownTimer();
        signalUpdateFrame();
        fxProcessAll(fx);
        gs->frameCount += 1;
    }
    signalExpireShownTimer();
    signalApplyValueList(rd32(p + lvh::kValueList));
    gFxSystem = nullptr;
    signalSetImage(0, 0);
    return 0;
}
