/*
 * Feeds chosen fields of the game state one after another into an FNV-1a hash, so that two runs
 * can be compared by one number. The result depends on the order and the width of the fields:
 * adding, moving or retyping one changes the hash and breaks comparison with values stored
 * earlier. Nothing in the state is written.
 */
#include "game/core/statehash.h"

#include <cstring>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "platform/sys/fnv1a.h"

namespace {

struct Hasher : Fnv1a {
    void vec(const SVector& v) {
        value(v.x);
        value(v.y);
        value(v.z);
    }
};

void hashObject(Hasher& h, const Object* obj) {
    h.value(obj->flags);
    h.value(obj->flags2);
    h.value(addr32(obj->def));
    h.value(addr32(obj->placement));
    h.value(obj->typeData);
    h.value(obj->params);
    h.vec(obj->pos);
    h.vec(obj->refPos);
    h.vec(obj->homePos);
    h.vec(obj->rot);
    h.vec(obj->scale);
    h.value(obj->anim);
    h.value(obj->light);
    h.value(obj->frame);
    h.value(obj->texFrame);
    h.value(obj->animAccum);
    // Whether a handler is set is all that counts here, since its native address can differ
    // between runs.
    h.value(uint8_t(obj->process != nullptr));
    h.value(uint8_t(obj->collide != nullptr));
    h.bytes(obj->script, sizeof obj->script);
}

} // namespace

uint64_t gameStateHash(const GameState* gs) {
    Hasher h;
    h.value(gs->drawParity);
    h.value(gs->displayParity);
    h.value(gs->frameCount);
    h.value(gs->stateFlags);
    h.value(gs->gameFlags);
    h.value(gs->gameMode);
    h.value(gs->levelExitRequest);
    h.value(gs->currentLevel);
    if (const ObjectList* list = gs->objectList) {
        h.value(list->activeCount);
        // -1 marks a missing pool and keeps it apart from a full one with no free objects.
        h.value(list->pool != nullptr ? list->pool->freeCount : -1);
        for (const Object* obj = list->activeHead; obj != nullptr; obj = obj->next) {
            // The slot number stands in for the object's native address: the object at
            // pool->objects + 3 hashes as 3, one outside the pool as -1.
            const int32_t slot = list->pool != nullptr && obj >= list->pool->objects &&
                                         obj < list->pool->objects + kObjectPoolSize
                                     ? int32_t(obj - list->pool->objects)
                                     : -1;
            h.value(slot);
            hashObject(h, obj);
        }
    }
    if (gs->player != nullptr) hashObject(h, gs->player);
    if (const CameraState* c = gs->camera) {
        h.vec(c->position);
        h.vec(c->secondPosition);
        h.value(c->viewAngles[0]);
        h.value(c->viewAngles[1]);
        h.value(c->viewAngles[2]);
        h.value(c->mode);
        h.value(c->projection);
        h.value(c->tintCounter);
    }
    h.bytes(logicVariables, sizeof logicVariables);
    h.value(gMemPack.level);
    // The mark of the current arena level is taken; those of the other levels are left out.
    h.value(gMemPack.marks[gMemPack.level].next);
    h.value(gMemPack.marks[gMemPack.level].free);
    return h.h;
}
