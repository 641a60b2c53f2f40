// The path platform: moves through its placed points carrying the hero, can wait to be stepped on, stop
// or fall at the end, wake the platforms of its group and ask for a charged hero.
#include <algorithm>

#include "game/audio/objsound.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/unreg/paths.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

// The params block is read anew on each call, so when platProcess clears a flag in word 1 the
// change holds from the next frame on. Word 0 is the point count and word 2 the address of the
// points; a platform without params reads as no flags and no points.
uint32_t platFlags(const Object* obj) {
    return obj->params != 0 ? unreg::uword(obj->params, 1) : 0;
}
Addr32 platPoints(const Object* obj) {
    return obj->params != 0 ? unreg::uword(obj->params, 2) : 0;
}
int32_t platCount(const Object* obj) {
    return obj->params != 0 ? unreg::word(obj->params, 0) : 0;
}

// The type data's two frame counts: the moving range starts at frame 0, the stopped range after it.
struct TexRanges {
    int16_t moving, stopped;
};
// Without type data both counts are 0.
TexRanges texRanges(const Object* obj) {
    if (obj->typeData == 0) return {0, 0};
    const uint8_t* t = ptr32<uint8_t>(obj->typeData, 4);
    return {rdI16(t), rdI16(t + 2)};
}

// Steps the texture within the range that fits the state. With 4 moving and 2 stopped frames, a
// moving platform cycles 0 to 3; once it is in another state, frame 3 jumps to 4 and then
// alternates 5, 4, 5. A stopped count of 0 holds the frame just after the moving range, as the
// modulus is at least 1.
void texStep(Object* obj, PlatData& d) {
    const TexRanges r = texRanges(obj);
    if (d.state == PLAT_MOVING) {
        d.texFrame = int16_t(r.moving > 0 ? (d.texFrame + 1) % r.moving : 0);
    } else {
        const int32_t n = std::max<int32_t>(r.stopped, 1);
        d.texFrame = int16_t(d.texFrame < r.moving ? r.moving : r.moving + (d.texFrame - r.moving + 1) % n);
    }
    obj->texFrame = d.texFrame;
}

// Keeps one looping handle in step with soundOn. While the sound is busy it is only updated; if
// the update returns 0 the handle is released and nothing new starts until a later frame.
void platSound(Object* obj, PlatData& d) {
    if (d.soundOn == 0) {
        scriptSoundRelease(&d.sound);
        return;
    }
    if (d.sound != 0 && gScriptServices.soundBusy(d.sound)) {
        if (soundUpdateAt(obj, d.sound, d.pitch, d.volume, kPlatRange) != 0) return;
        scriptSoundRelease(&d.sound);
        return;
    }
    d.sound = gScriptServices.soundPlayAt(obj, kPlatSound, d.pitch, d.volume, kPlatRange);
}

} // namespace

void platInit(Object* obj, GameState*) {
    PlatData& d = scriptData<PlatData>(obj);
    d.sound = 0;
    d.volume = kPlatVolume;
    // Gives -16 to 15, so that platforms side by side do not all sound alike.
    d.pitch = int16_t((crt::rand() & 31) - 16);
    d.gravity = kPlatGravity;
    const uint32_t flags = platFlags(obj);
    d.state = (flags & PLAT_START_STOPPED) ? PLAT_STOPPED : PLAT_MOVING;
    if (obj->typeData != 0) obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->flags |= OBJ_KEEP_ALIVE;
    const int32_t count = platCount(obj);
    const Addr32 points = platPoints(obj);
    if (obj->placement != nullptr) {
        // The platform's own placement and each point's marker get the flag before
        // objectSpawnPlacement runs below, so the flags are already in place for that call.
        obj->placement->setFlags(obj->placement->flags() | PLACE_NO_INIT);
        for (int32_t i = 0; points != 0 && i < count; ++i) {
            // The first word of a point record is the address of its marker placement; 0 means the
            // point has none.
            const Addr32 marker = rd32(ptr32<uint8_t>(points + kPathPointBytes * uint32_t(i), 4));
            if (marker == 0) continue;
            Placement* p = ptr32<Placement>(marker);
            p->setFlags(p->flags() | PLACE_NO_INIT);
        }
        objectSpawnPlacement(obj->placement);
    }
    if (count >= 1 && points != 0)
        pathStartAtFirstPoint(obj, d.path, points, count, pathPointFrames(points, 0),
                              (flags & PLAT_WRAP) ? uint32_t(PATH_LOOP) : 0u);
}

void platProcess(Object* obj, GameState* gs) {
    PlatData& d = scriptData<PlatData>(obj);
    const uint32_t flags = platFlags(obj);
    if (d.state == PLAT_MOVING) {
        d.soundOn = 1;
        // The position before the step is kept because the rider is carried by the difference
        // between it and the new one.
        const SVector before = obj->pos;
        d.last[0] = before.x, d.last[1] = before.y, d.last[2] = before.z;
        pathFollowStep(obj, platPoints(obj));
        if (d.rider != 0) {
            carryRiderBy(gs, before, obj->pos, true);
            // The mark notes that the hero was aboard in this frame. platCollide restarts a
            // stopped platform only when the mark is gone, so a hero carried to a stop must step
            // off and on again.
            d.riderMark = kPlatRiderMark;
        } else {
            d.riderMark = 0;
        }
        if (flags & PLAT_WAKE_GROUP) {
            // Entries other than platforms are skipped, since only those with this process hold
            // PlatData. The flag is then cleared in the params, which makes the waking happen
            // once.
            for (int32_t e = 2; e <= groupCount(obj->placement); ++e) {
                Object* m = groupEntryObject(obj->placement, e);
                if (m != nullptr && m->process == platProcess) scriptData<PlatData>(m).state = PLAT_MOVING;
            }
            unreg::setWord(obj->params, 1, int32_t(flags & ~PLAT_WAKE_GROUP));
        }
    } else if (d.state == PLAT_FALLING) {
        d.soundOn = 1;
        // Gravity is added only while the speed is above kPlatTopFall, which bounds the speed of
        // the fall.
        if (d.speed > kPlatTopFall) d.speed += d.gravity;
        obj->pos.z = fx::trunc16(obj->pos.z + d.speed);
        if (obj->pos.z < d.fallStartZ - kPlatFallDepth) {
            obj->flags &= ~OBJ_KEEP_ALIVE;
            scriptSoundRelease(&d.sound);
            objectKill(obj);
            // Leaving here keeps platSound from starting the sound again on a killed platform, as
            // soundOn is still 1.
            return;
        }
    } else if (d.state == PLAT_STOPPED) {
        d.soundOn = 0;
        d.riderMark = d.rider != 0 ? kPlatRiderMark : 0;
    } else {
        d.soundOn = 0;
    }
    const bool atEnd = (uint32_t(d.path[PATH_FLAGS]) & PATH_END_REACHED) != 0;
    if (atEnd && d.state == PLAT_MOVING) {
        // Falling wins when both end flags are set. With neither flag the platform stays in
        // PLAT_MOVING and leaves the rest to the path.
        if (flags & PLAT_FALL_AT_END) {
            d.state = PLAT_FALLING;
            d.speed = kPlatHop;
            d.fallStartZ = obj->pos.z;
        } else if (flags & PLAT_STOP_AT_END) {
            // platCollide restarts only PLAT_STOPPED, so stepping on a platform in PLAT_DONE does
            // not move it.
            d.state = (flags & PLAT_STOP_FOR_GOOD) ? PLAT_DONE : PLAT_STOPPED;
        }
    }
    // The rider must stand on it again each frame (a hero that steers off or rides a track is gone).
    d.rider = 0;
    if (obj->flags & OBJ_SCRIPT_TEX_FRAME) texStep(obj, d);
    platSound(obj, d);
}

void platCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || r->otherKind != kContactStoodOn) return;
    // An uncharged hero is turned away before rider is set, so he neither starts the platform nor
    // is carried by it.
    if ((platFlags(obj) & PLAT_NEEDS_CHARGE) && !circuitHeroCharged(gs)) return;
    PlatData& d = scriptData<PlatData>(obj);
    if (d.state == PLAT_STOPPED && d.riderMark != kPlatRiderMark) d.state = PLAT_MOVING;
    d.rider = 1;
}

const ObjectScript kPlatRows[] = {
    {"plat____", "circuit_", platInit, platProcess, platCollide},
    {},
};
