/*
 * Follows the hero unseen at a fixed height offset and rescues him once his z is at or below the
 * trigger height. The rescue shows the object at his position, sets the busy flag and counts
 * stateTimer down; at zero the hero is reset to the start position read from the level header, and
 * hovering resumes. A touch during the rescue only changes the state and starts secondTimer, so it
 * does not shorten the rescue.
 */
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/player/playerdeath.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/shell/hubprops.h"

namespace {

constexpr uint32_t kGameFlagBusy = 0x1; // the hero is being carried back

enum AngelState : int32_t { ANGEL_HOVER = 0, ANGEL_RESCUE = 1, ANGEL_TOUCHED = 2, ANGEL_LEAVING = 3 };

AngelData& data(Object* obj) {
    return scriptData<AngelData>(obj);
}

} // namespace

void angelInit(Object* obj, GameState*) {
    AngelData& d = data(obj);
    obj->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    d.trigger = kAngelDefaultTrigger;
    // The default trigger stays when there is no type data or its two bytes fail the image check.
    if (obj->typeData != 0 && signalInImage(obj->typeData, 2))
        d.trigger = rdI16(ptr32<uint8_t>(obj->typeData, 2));
}

void angelProcess(Object* obj, GameState* gs) {
    AngelData& d = data(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    int32_t& state = obj->state();
    if (state == ANGEL_HOVER) {
        obj->pos = SVector{hero->pos.x, hero->pos.y, int16_t(hero->pos.z + kAngelHover)};
        if (hero->pos.z > d.trigger) return;
        obj->flags &= ~uint32_t(OBJ_ASLEEP | OBJ_HIDDEN);
        state = ANGEL_RESCUE;
        gs->gameFlags |= kGameFlagBusy;
        obj->pos = hero->pos;
        d.stateTimer = kAngelFrames;
        return;
    }
    if (state == ANGEL_TOUCHED && d.secondTimer <= 0) {
        state = ANGEL_LEAVING;
        d.secondTimer = kAngelSecondFrames;
    }
    if (d.secondTimer > 0) d.secondTimer -= 1;
    if (d.stateTimer > 0) d.stateTimer -= 1;
    if (d.stateTimer > 0) return;
    gs->gameFlags &= ~kGameFlagBusy;
    if (gs->levelHeader != nullptr) {
        const uint8_t* header = reinterpret_cast<const uint8_t*>(gs->levelHeader);
        const int16_t start[3] = {rdI16(header + lvh::kStartX), rdI16(header + lvh::kStartX + 2),
                                  rdI16(header + lvh::kStartX + 4)};
        callPlayerReset(hero, start, gs);
    }
    obj->flags |= OBJ_HIDDEN | OBJ_ASLEEP;
    state = ANGEL_HOVER;
}

void angelCollide(Object* obj, GameState*) {
    // Only the first touch of a rescue counts; later contacts find another state and cannot
    // restart secondTimer.
    if (obj->state() != ANGEL_RESCUE) return;
    obj->state() = ANGEL_TOUCHED;
    data(obj).secondTimer = kAngelSecondFrames;
}

const ObjectScript kAngelRows[] = {
    {"angel___", "map_____", angelInit, angelProcess, angelCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
