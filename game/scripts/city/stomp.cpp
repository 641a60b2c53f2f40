// A platform carries a set of buttons. Every button must be stomped (a bounce dive or rebound onto it)
// within 90 frames of the others; the platform then travels once along its key track carrying its
// buttons, and the buttons rise again when it arrives.
//
// The platform and its buttons share one placement group: entries 1 .. count - 1 the buttons, the last
// entry the platform.
#include "game/scripts/city/stomp.h"

#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/objects/keytrack.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

constexpr int32_t kStompPart = 9; // the part number of the hero's stomping primitive

struct ButtonData {
    ScriptWords engine; // state
    int32_t counter;
};

struct PlatformData {
    ScriptWords engine; // state; key cursors 0 and 1 step its position and rotation tracks
};

int32_t buttonCount(const Object* obj) {
    return groupCount(obj->placement) - 1;
}
Object* platformOf(const Object* obj) {
    return groupEntryObject(obj->placement, groupCount(obj->placement));
}
template <class F> void forEachButton(const Object* platform, F f) {
    for (int32_t e = 1; e <= buttonCount(platform); ++e)
        if (Object* b = groupEntryObject(platform->placement, e)) f(b, scriptData<ButtonData>(b));
}

} // namespace

void tbbttnCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    ButtonData& b = scriptData<ButtonData>(obj);
    if (!contactHeroHit(c, gs) || b.engine.state == STOMP_LOCKED || contactOtherPart(c) != kStompPart) return;
    const uint32_t hero = playerStateWord(gs->player);
    if (hero != PS_REBOUND && hero != PS_BOUNCE) return;
    if (b.engine.state != STOMP_PRESSED) gScriptServices.soundPlayAt(obj, kStompSound, 0, 90, 2500);
    obj->scale.z = kStompPressedScale;
    b.engine.state = STOMP_PRESSED;
    if (Object* platform = platformOf(obj)) scriptData<PlatformData>(platform).engine.state = STOMP_CHECK;
}

void tbbttnProcess(Object* obj, GameState*) {
    ButtonData& b = scriptData<ButtonData>(obj);
    switch (b.engine.state) {
    case STOMP_PRESSED:
        if (++b.counter == kStompHoldFrames) {
            b.engine.state = STOMP_RISING;
            b.counter = 0;
        }
        break;
    case STOMP_RISING:
        if (obj->scale.z < fx::kOne)
            obj->scale.z = int16_t(obj->scale.z + kStompRiseStep);
        else
            b.engine.state = STOMP_UP;
        break;
    default: break;
    }
}

void tbplatInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
}

void tbplatProcess(Object* obj, GameState*) {
    PlatformData& p = scriptData<PlatformData>(obj);
    switch (p.engine.state) {
    case STOMP_CHECK: {
        bool all = true;
        for (int32_t e = 1; e <= buttonCount(obj); ++e) {
            const Object* b = groupEntryObject(obj->placement, e);
            if (b == nullptr || scriptData<ButtonData>(const_cast<Object*>(b)).engine.state != STOMP_PRESSED) all = false;
        }
        if (!all) {
            p.engine.state = STOMP_WAITING;
            break;
        }
        gScriptServices.soundPlayAt(obj, kStompAllSound, 0, 90, 2500);
        p.engine.state = STOMP_TRAVEL;
        forEachButton(obj, [](Object*, ButtonData& b) { b.engine.state = STOMP_LOCKED; });
        break;
    }
    case STOMP_TRAVEL: {
        const int32_t ended = objectEvalKeys(obj, &p.engine.keys[0], &p.engine.keys[1], nullptr, 1);
        const SVector d{int16_t(obj->pos.x - obj->refPos.x), int16_t(obj->pos.y - obj->refPos.y),
                        int16_t(obj->pos.z - obj->refPos.z)};
        forEachButton(obj, [&](Object* b, ButtonData&) {
            b->pos.x = int16_t(b->pos.x + d.x);
            b->pos.y = int16_t(b->pos.y + d.y);
            b->pos.z = int16_t(b->pos.z + d.z);
        });
        if (ended > 0) {
            p.engine.state = STOMP_WAITING;
            keyCursorsReset(obj, &p.engine.keys[0], &p.engine.keys[1], nullptr);
            forEachButton(obj, [](Object*, ButtonData& b) { b.engine.state = STOMP_RISING; });
        }
        break;
    }
    default: break;
    }
}

const ObjectScript kStompRows[] = {
    {"tbbttn__", "qorop___", objectNullHandler, tbbttnProcess, tbbttnCollide},
    {"tbplat__", "qorop___", tbplatInit, tbplatProcess, objectNullHandler},
    {},
};
