/*
 * Runs a trap that switches between out and in on a countdown. A switch picks the new state,
 * reloads the timer and starts the animation, which plays forward to come out and backward to go
 * in. The collision callback looks at the frame number, not at the state, so the frame is what
 * ties movement to damage.
 */
#include "game/scripts/kungfu/spike.h"

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kForward = -1, kBackward = -1001;

SpikeData& data(Object* obj) {
    return scriptData<SpikeData>(obj);
}

} // namespace

void spikeInit(Object* obj, GameState*) {
    SpikeData& s = data(obj);
    s.params = obj->params != 0 ? *ptr32<SpikeParams>(obj->params) : kSpikeDefaults;
    s.engine.state = s.params.startState;
    obj->frame = int16_t(s.engine.state == 1 ? animLastFrame(obj) : 0);
    s.timer = s.params.firstDelay != 0 ? s.params.firstDelay : s.params.timeStart;
}

void spikeProcess(Object* obj, GameState*) {
    SpikeData& s = data(obj);
    // The frame that finds the timer used up reloads it without counting, so a time of 30 gives a
    // change after 31 frames.
    if (s.timer < 1) {
        s.engine.state = s.engine.state == 1 ? 0 : 1;
        if (s.engine.state == 1) gScriptServices.soundPlayAt(obj, kSpikeSound, (crt::rand() & 31) - 15, 90, 3500);
        s.animating = 1;
        obj->flags2 &= ~OBJ2_ANIM_ENDED;
        s.timer = s.engine.state == s.params.startState ? s.params.timeStart : s.params.timeOther;
    } else {
        s.timer -= 1;
    }
    if (s.animating == 0) return;
    if (objectAnimate(obj, s.engine.state == 1 ? kForward : kBackward) != 0) {
        // Pins the end position: frame 0 must be reached exactly, since spikeCollide treats just
        // that frame as harmless.
        obj->frame = int16_t(s.engine.state == 1 ? animLastFrame(obj) : 0);
        s.animating = 0;
    }
}

void spikeCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || gs == nullptr || obj->frame == 0 || c->other == nullptr || c->other != gs->player)
        return;
    playerHurtByObject(obj, gs);
}

const ObjectScript kSpikeRows[] = {
    {"spike___", "kungfu__", spikeInit, spikeProcess, spikeCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
