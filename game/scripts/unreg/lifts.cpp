/*
 * Moves platforms and a flap, carries the hero on some of them and steers the camera during a lift
 * ride. Collide handlers only mark a rider, and the process functions act on that mark. Objects of
 * a group drive one another by writing a state or the linked word into fellow members, so a state
 * may change between two process calls of its owner. The camera lift also stores the camera's view
 * words in its parameter block when a glide starts and puts them back when the rider leaves.
 */
#include "game/scripts/unreg/lifts.h"

#include <algorithm>
#include <cstddef>

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/services.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/touches.h"
#include "game/scripts/unreg/unreg.h"

namespace {

// A signed view of one script word that scripts of different types use to signal each other. The
// object must not be null here; setLinked does that check for its callers.
int32_t& linkedWord(Object* obj) {
    return reinterpret_cast<int32_t&>(obj->script[kLinkedWordIndex]);
}
void setLinked(Object* obj, int32_t v) {
    if (obj != nullptr) linkedWord(obj) = v;
}

// The camera's view words into the lift's block and back (nothing without a block).
void saveView(const Object* obj, const CameraState* camera) {
    // The offsets fill bytes 4 to 15 and the three 16-bit angles follow at 16, 18 and 20.
    // restoreView reads the same places, so the two must change together.
    if (obj->params == 0 || camera == nullptr) return;
    const unreg::CameraViewWords w = unreg::cameraViewWords(camera);
    unreg::setWord(obj->params, kLiftViewWord, w.view);
    for (uint32_t k = 0; k < 3; ++k) {
        unreg::setWord(obj->params, 1 + k, w.offsets[k]);
        wr16(ptr32<uint8_t>(obj->params + 16 + 2 * k, 2), uint16_t(w.angles[k]));
    }
}
void restoreView(const Object* obj, CameraState* camera) {
    if (obj->params == 0 || camera == nullptr) return;
    unreg::CameraViewWords w{};
    w.view = unreg::word(obj->params, kLiftViewWord);
    for (uint32_t k = 0; k < 3; ++k) {
        w.offsets[k] = unreg::word(obj->params, 1 + k);
        w.angles[k] = rdI16(ptr32<uint8_t>(obj->params + 16 + 2 * k, 2));
    }
    unreg::cameraSetViewWords(camera, w);
}

void glide(Object* obj, CameraLiftData& d, GameState* gs) {
    const Placement* goal = unreg::member(obj, 4);
    if (goal == nullptr) return;
    const Object* hero = gs->player;
    d.glideCounter += 1;
    const int32_t to[3] = {goal->x(), goal->y(), goal->z()};
    SVector view{};
    int16_t* v[3] = {&view.x, &view.y, &view.z};
    for (int k = 0; k < 3; ++k)
        *v[k] = fx::trunc16(d.start[k] + (to[k] - d.start[k]) * d.glideCounter / kLiftGlideFrames);
    const int32_t dx = view.x - hero->pos.x, dy = view.y - hero->pos.y, dz = view.z - hero->pos.z;
    const int64_t h2 = int64_t(dx) * dx + int64_t(dy) * dy;
    const uint32_t h = isqrt(uint32_t(std::min<int64_t>(h2, UINT32_MAX)));
    // Pitch and yaw come from the offset between view and hero and are worked out anew each frame,
    // so they follow him as he is carried. The 1024 adds a quarter turn.
    const int16_t angles[3] = {int16_t(-ratan2(dz, int32_t(h))), 0, fx::trunc16(ratan2(dy, dx) + 1024)};
    gScriptServices.cameraView(&view, angles, d.viewDistance);
    // Once arrived, cameraLiftProcess no longer calls glide; member 2 is told through its state.
    if (view.x == to[0] && view.y == to[1] && view.z == to[2] && d.glideCounter == kLiftGlideFrames) {
        d.glide = GLIDE_ARRIVED;
        if (Object* m2 = unreg::memberObject(obj, 2)) {
            m2->state() = 3;
            m2->script[11] = 0;
        }
    }
}

} // namespace

void cameraLiftInit(Object* obj, GameState*) {
    CameraLiftData& d = scriptData<CameraLiftData>(obj);
    d.speed = 0;
    d.gravity = kLiftGravity;
    obj->flags |= OBJ_KEEP_ALIVE;
    d.hang = kLiftHang;
    d.viewDistance = kLiftViewDistance;
}

// Only marks the contact. cameraLiftProcess clears the mark at its end, so a ride lasts only while
// contacts keep coming.
void cameraLiftCollide(Object* obj, GameState*) {
    scriptData<CameraLiftData>(obj).rider = 1;
}

void cameraLiftProcess(Object* obj, GameState* gs) {
    if (obj->placement == nullptr) return;
    CameraLiftData& d = scriptData<CameraLiftData>(obj);
    const int16_t floor = obj->placement->z();
    const SVector before = obj->pos;
    obj->refPos = before;
    if (d.state == LIFT_HOP) {
        // Holds at the top of the hop, when the next speed would fall below 1: speed 5 with
        // gravity -8 would become -3. While hang is 0 the lift waits until hangCounter reaches
        // kLiftHangFrames, then takes the delayed step and begins to fall.
        if (d.hang == 0 && d.speed >= 1 && d.speed + d.gravity < 1) {
            d.hangCounter += 1;
            if (d.hangCounter == kLiftHangFrames) {
                obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
                d.speed += d.gravity;
                d.hang = kLiftHang;
                d.hangCounter = 0;
            }
        } else {
            obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
            d.speed += d.gravity;
        }
        if (obj->pos.z <= floor) {
            obj->pos.z = floor;
            d.state = LIFT_BOUNCE;
            d.speed = d.bounceSpeed = kLiftFirstBounce;
        }
    } else if (d.state == LIFT_BOUNCE) {
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        // With a bounce speed of 48 the steps are 48, 32, 16, 0, -16, -32 and -48, which end on
        // the floor; the next bounce starts at 32.
        d.speed -= 16;
        if (obj->pos.z <= floor) {
            obj->pos.z = floor;
            d.bounceSpeed -= 16;
            d.speed = d.bounceSpeed;
            if (d.bounceSpeed <= 0) {
                d.state = LIFT_REST;
                unreg::setState(unreg::memberObject(obj, 1), 3);
                d.speed = 0;
            }
        }
    }
    CameraState* camera = gs->camera;
    if (d.rider == 1) {
        // The rider is moved by the lift's own step, so this must come after the height change
        // above.
        carryRiderBy(gs, before, obj->pos, true);
        // True only on the first frame of a ride. If member 2's state is 0 at that moment, no
        // glide starts until the rider has left and stepped on again.
        if (d.held != 1) {
            const Object* m2 = unreg::memberObject(obj, 2);
            if (m2 != nullptr && const_cast<Object*>(m2)->state() != 0 && camera != nullptr) {
                d.start[0] = camera->position.x;
                d.start[1] = camera->position.y;
                d.start[2] = camera->position.z + camera->fixedOffset[2];
                d.glide = GLIDE_RUNNING;
                d.glideCounter = 0;
                // Must come before the first glide call, which changes the view.
                saveView(obj, camera);
            }
        }
        d.held = 1;
    }
    if (d.glide == GLIDE_RUNNING) glide(obj, d, gs);
    // The rider has just left. The view is put back only if a glide had started, since otherwise
    // nothing was saved during this ride.
    if (d.held == 1 && d.rider != 1) {
        if (d.glide != GLIDE_OFF) {
            d.glide = GLIDE_OFF;
            if (camera != nullptr) cameraRestore(camera, unreg::kRestoreMask);
            restoreView(obj, camera);
        }
        d.held = 0;
    }
    d.rider = 0;
}

// State 1 raises the flap, 2 wobbles it, 3 drops it, and 0 rests until another object sets 1.
void tiltFlapProcess(Object* obj, GameState*) {
    TiltFlapData& d = scriptData<TiltFlapData>(obj);
    switch (d.engine.state) {
    case 1:
        obj->rot.y = fx::trunc16(obj->rot.y + 64);
        if (obj->rot.y >= kFlapUp) {
            d.engine.state = 2;
            d.direction = 1;
        }
        break;
    case 2: {
        d.counter += 1;
        obj->rot.y = fx::trunc16(obj->rot.y + (d.direction == 1 ? -16 : 16));
        // Six steps of 16 take the flap 96 down and the next six bring it 96 up again.
        if (d.counter % 6 == 0) d.direction = d.direction == 1 ? 2 : 1;
        Object* m3 = unreg::memberObject(obj, 3);
        // The wobble lasts at least kFlapWobbleFrames and goes on for as long as member 3's linked
        // word is nonzero.
        if (d.counter >= kFlapWobbleFrames && (m3 == nullptr || linkedWord(m3) == 0)) {
            d.engine.state = 3;
            // Cleared on the way out so that the next wobble starts its six-step rhythm from 0.
            d.counter = 0;
        }
        break;
    }
    case 3:
        obj->rot.y = fx::trunc16(obj->rot.y - 256);
        // A step of 256 can pass 0, so the angle is set to exactly 0 before the flap rests and
        // member 3 gets state 1.
        if (obj->rot.y < 1) {
            obj->rot.y = 0;
            d.engine.state = 0;
            unreg::setState(unreg::memberObject(obj, 3), 1);
        }
        break;
    default: break;
    }
}

void sinkPlatformCollide(Object* obj, GameState*) {
    // Contacts other than standing on the platform are ignored.
    if (!unreg::contactKind(obj, unreg::kStoodOn)) return;
    scriptData<SinkPlatformData>(obj).rider = 1;
    setLinked(unreg::memberObject(obj, 0), 2);
}

void sinkPlatformProcess(Object* obj, GameState*) {
    if (obj->placement == nullptr) return;
    SinkPlatformData& d = scriptData<SinkPlatformData>(obj);
    const int16_t top = obj->placement->z();
    // A descent starts only from state 0. A rider who arrives while the platform is sinking, down
    // or rising does not restart it.
    if (d.rider != 0 && d.engine.state == 0) {
        unreg::setState(unreg::memberObject(obj, 2), 1);
        d.engine.state = 1;
        d.speed = -kSinkSpeed;
        setLinked(unreg::memberObject(obj, 0), 2);
    }
    if (d.engine.state == 1) {
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        // State 2 keeps the platform down. Nothing in this function leaves it, so the rise waits
        // for another object to set state 3.
        if (obj->pos.z < top - kSinkDepth) d.engine.state = 2;
    } else if (d.engine.state == 3) {
        obj->pos.z = fx::trunc16(obj->pos.z + kSinkSpeed);
        if (obj->pos.z >= top) d.engine.state = 0;
    }
    d.rider = 0;
}

void risePlatformInit(Object* obj, GameState*) {
    // Starting from frame 0 plays the opening frames once; afterwards risePlatformProcess loops
    // from kRiseLoopFrame.
    obj->anim = kRiseAnim;
    obj->frame = 0;
}

void risePlatformCollide(Object* obj, GameState* gs) {
    if (unreg::heroStoodOn(obj, gs)) scriptData<RisePlatformData>(obj).rider = 1;
}

void risePlatformProcess(Object* obj, GameState* gs) {
    RisePlatformData& d = scriptData<RisePlatformData>(obj);
    const SVector before = obj->pos;
    obj->refPos = before;
    if (obj->frame != animLastFrame(obj))
        objectAnimate(obj, -1);
    else // back to frame 23 of the loop, or to the last frame of a shorter animation
        obj->frame = int16_t(std::min(kRiseLoopFrame, animLastFrame(obj)));
    obj->pos.z = fx::trunc16(obj->pos.z + kRiseSpeed);
    // The old position was taken before the rise, so the hero is moved by the same step as the
    // platform.
    if (d.rider != 0) carryRiderBy(gs, before, obj->pos, true);
}

const ObjectScript kLiftRows[] = {
    {"camlift_", nullptr, cameraLiftInit, cameraLiftProcess, cameraLiftCollide},
    {"tiltflap", nullptr, nullptr, tiltFlapProcess, nullptr},
    {"sinkplat", nullptr, nullptr, sinkPlatformProcess, sinkPlatformCollide},
    {"riseplat", nullptr, risePlatformInit, risePlatformProcess, risePlatformCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
