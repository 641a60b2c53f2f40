// Evil eye and poltergeist.
#include "game/scripts/horror/evileye.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/player/player.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/shell/collect.h"

namespace {

constexpr int32_t kPitch = 0, kVolume = 100, kRange = 4000;
constexpr int32_t kAheadShift = 5, kAhead = -128;

struct EyeData {
    ScriptWords engine; // state: EvilEyeState
    // Counts from the ducking contact in evileyeCollide to the payout in evileyeProcess.
    int32_t counter;
};

// The paid-out mark of the placement's block. Without a block the eye has nothing to pay from.
bool paidOut(const Object* obj) {
    return obj->params == 0 || rd32(ptr32<uint8_t>(obj->params, 4)) != 0;
}

} // namespace

void evileyeNothing(Object*, GameState*) {}

// Contact with the hero starts the count only if he is ducking and the eye has neither started nor
// paid. After that evileyeProcess runs on by itself, so he may stand up or leave. The paidOut test
// also turns away an eye without a block, which is why evileyeProcess can write to the block
// unchecked.
void evileyeCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    EyeData& e = scriptData<EyeData>(obj);
    if (c == nullptr || gs->player == nullptr || c->other != gs->player) return;
    if (playerStateWord(gs->player) != PS_DUCK || e.engine.state == EYE_COUNTING || e.engine.state == EYE_DONE ||
        paidOut(obj))
        return;
    e.engine.state = EYE_COUNTING;
    e.counter = 0;
    gScriptServices.soundPlayAt(obj, kEyeSound, kPitch, kVolume, kRange);
}

void evileyeProcess(Object* obj, GameState*) {
    EyeData& e = scriptData<EyeData>(obj);
    if (e.engine.state != EYE_COUNTING) return;
    e.counter += 1;
    if (e.counter != kEyePayFrame) return;
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    for (int i = 0; i < kEyeDrops; ++i) {
        // The shift by 12 treats a sine of 4096 as 1.0. At yaw 0 the first angle is 2048, giving
        // an x speed of 0 and a y speed of -40; the other two drops fan out 128 angle units to
        // either side.
        const int32_t a = yaw + kEyeDropAngles[i];
        Object* drop = spawnCollectibleDrop(obj, (rsin(a) * -kEyeDropSpeed) >> 12, (rcos(a) * kEyeDropSpeed) >> 12,
                                            kEyeDropUp, 0, 0, kEyeDropGravity);
        if (drop == nullptr) continue;
        drop->pos.z = int16_t(drop->pos.z + kEyeDropLift);
        // Only the middle drop starts further out, along its own line of flight: at yaw 0 it moves
        // by 0 in x and -128 in y.
        if (i == 0) {
            drop->pos.x = int16_t(drop->pos.x + (rsin(yaw) >> kAheadShift));
            drop->pos.y = int16_t(drop->pos.y + ((rcos(yaw) * kAhead) >> 12));
        }
    }
    e.engine.state = EYE_DONE;
    // The mark is set even if no drop could be spawned.
    wr32(ptr32<uint8_t>(obj->params, 4), 1);
}

void polterInit(Object* obj, GameState*) {
    obj->scale = SVector{1, 1, 1};
}

const ObjectScript kEvilEyeRows[] = {
    {"evileye_", "horror__", evileyeNothing, evileyeProcess, evileyeCollide},
    {"evileye_", "train___", evileyeNothing, evileyeProcess, evileyeCollide},
    {"polter__", "horror__", polterInit, evileyeNothing, nullptr},
    {"polter__", "train___", polterInit, evileyeNothing, nullptr},
    {},
};
