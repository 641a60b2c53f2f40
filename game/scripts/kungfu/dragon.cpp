/*
 * Runs a dragon that flies along a key track, breathes at the hero and loses a body segment with
 * each accepted hit. dragonProcess moves the head and the body together, turns the head toward the
 * hero, steps the breath and spawns flames. Contacts on the head and on the body both end in
 * dragonTakeHit, which changes the head's record; once no segment is left it sets the dead state,
 * and the next dragonProcess kills the head. Flames move by themselves and report a hit on the
 * hero through a flag in the head's record.
 */
#include "game/scripts/kungfu/dragon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/objsound.h"
#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "platform/sys/crt.h"

namespace {

// Flames appear while the head's animation is in frames 9 to 18. The breath is held on frame 13,
// inside that window, so they keep coming for the whole hold.
constexpr int32_t kFlameFirstFrame = 9, kFlameLastFrame = 18, kBreathOpenFrame = 13, kBreathHoldShort = 9;
constexpr int32_t kFlameSpawnRow = 6, kFlameBursts = 4;
constexpr int16_t kFlameBurstLife = 10;
constexpr int32_t kHeroShove = 100;

DragonData& data(Object* obj) {
    return scriptData<DragonData>(obj);
}

FlameData& flame(Object* obj) {
    return scriptData<FlameData>(obj);
}

// The head's path and the position cursor keyCursorA chooses for it (on the head's own placement, the
// key set's shared one); null without a key set.
KeyCursor* pathCursor(Object* head, const KeyTrack** track) {
    KeyCursor* cursors[3];
    KeySet* keys = objectKeyCursors(head, cursors);
    *track = keys != nullptr ? keys->track(kKeySetPosition) : nullptr;
    return *track != nullptr ? cursors[kKeySetPosition] : nullptr;
}

// The head's parameter block carries the placement list: a 32-bit count at +8, then one 4-byte
// placement address per entry from +12. No block counts as an empty list.
uint32_t listCount(const Object* head) {
    return head->params != 0 ? rd32(ptr32<uint8_t>(head->params + 8, 4)) : 0;
}

// The live object of entry i of the head's placement list (0 the head, 1.. the body), null when absent.
Object* listObject(const Object* head, int32_t i) {
    if (i < 0 || uint32_t(i) >= listCount(head)) return nullptr;
    const Addr32 p = rd32(ptr32<uint8_t>(head->params + 12 + 4 * uint32_t(i), 4));
    return placementLiveObject(p != 0 ? ptr32<Placement>(p) : nullptr);
}

// Tapers the body: the first segment has the full side scale and each later one is a fixed step
// thinner. The step is the whole difference divided by n, so with four segments the last is three
// quarters of the way to kDragonTailScale. The x scale stays the same for all.
void setBodyScales(Object* head, DragonData& d) {
    const int32_t n = d.segmentsLeft;
    for (int32_t k = 1; k <= n; ++k) {
        Object* seg = listObject(head, k);
        if (seg == nullptr) continue;
        const int16_t side = int16_t(kDragonBodyScale - (k - 1) * ((kDragonBodyScale - kDragonTailScale) / n));
        seg->scale = SVector{kDragonBodyScale, side, side};
    }
}

// Keeps one looping voice on the head. It is started when there is none or the old one has
// finished, and otherwise follows the head; a voice that can no longer be updated is released, so
// that a later call can start a new one.
void keepLoopSound(Object* head) {
    uint32_t& voice = head->loopSound;
    if (voice == 0 || scriptSoundFinished(voice)) {
        voice = gScriptServices.soundPlayAt(head, kDragonLoopSound, 0, 107, kDragonRange);
    } else if (soundUpdateAt(head, voice, 0, 107, kDragonRange) == 0) {
        scriptSoundRelease(&voice);
    }
}

// The heading of the step from refPos to pos in the ground plane; height plays no part.
int16_t travelHeading(const Object* o) {
    return ratan2(o->pos.y - o->refPos.y, o->pos.x - o->refPos.x);
}

// The head and the body along the path: each segment 3 x speed path units behind the one before, the
// whole raised and lowered by the travelling wave.
int16_t swim(Object* head, DragonData& d, const KeyTrack* track, KeyCursor* cursor, const GameState* gs) {
    if (const int16_t* at = evalPositionTrack(track, d.speed, cursor)) head->pos = SVector{at[0], at[1], at[2]};
    // The wave repeats every 32 frames, as 32 times 128 is a full turn of 4096. Each part is 512,
    // an eighth of a turn, ahead of the one before it, which makes the wave run along the body.
    const int32_t phase = int32_t(gs->frameCount & 31) * 128;
    // The body is placed with a copy, stepped backward from the head's new place. Stepping the
    // head's own cursor would undo its progress along the path.
    KeyCursor work = *cursor;
    int16_t headHeading = 0;
    for (int32_t i = 0; i <= d.segmentsLeft; ++i) {
        const int32_t wave = (d.waveAmplitude * rsin(phase + 512 * i)) >> 12;
        Object* o = i == 0 ? head : listObject(head, i);
        if (i >= 1) {
            // The copy is stepped before the test for a missing object, so a gap in the body does
            // not pull the segments behind it forward.
            const int16_t* at = evalPositionTrack(track, -3 * d.speed, &work);
            if (o == nullptr) continue;
            o->keyCursors()[0] = work;
            if (at != nullptr) o->pos = SVector{at[0], at[1], at[2]};
        }
        o->pos.z = int16_t(o->pos.z - wave);
        const int16_t heading = travelHeading(o);
        if (i == 0) {
            headHeading = heading;
            // The head's rotation carries headingBase on top of the travel heading, while the body
            // segments below use the heading as it is. dragonProcess writes this angle again once
            // the steering offset is known.
            o->rot.z = int16_t((heading + d.headingBase) & 4095);
        } else {
            o->rot = SVector{0, 0, heading};
        }
    }
    return headHeading;
}

void spawnFlame(Object* head, const DragonData& d) {
    Object* f = objectSpawnChild(head, objectDefFind("dragflm_"));
    if (f == nullptr) return;
    f->placement = nullptr;
    f->pos = head->pos;
    // The velocities below go into a FlameData record, so the child must really run the flame
    // script.
    if (!scriptIs(f, "dragflm_")) return;
    FlameData& fl = flame(f);
    // Taking headingBase off again leaves the travel heading plus the steering offset, the
    // direction in which the head looks.
    const int32_t a = head->rot.z - d.headingBase;
    fl.velocity[0] = (rcos(a) * kDragonFlameSpeed) >> 12;
    fl.velocity[1] = (rsin(a) * kDragonFlameSpeed) >> 12;
    fl.velocity[2] = (rsin(d.pitch) * kDragonFlameSpeed) >> 12;
    // The acceleration has the sign of the velocity on each axis, so a flame gains speed as it
    // flies. A velocity of 0 counts as negative here.
    fl.acceleration[0] = fl.velocity[0] > 0 ? kDragonFlameSpread : -kDragonFlameSpread;
    fl.acceleration[1] = fl.velocity[1] > 0 ? kDragonFlameSpread : -kDragonFlameSpread;
}

// Steps the breath through idle, open, hold and close. It opens only from idle, with the cooldown
// run out and the hero within breathReach and not below kDragonBreathFloor relative to the head.
// The distance is compared as 64-bit squares, which avoids both a root and an overflow.
void breathe(Object* head, DragonData& d, const GameState* gs) {
    const Object* hero = gs->player;
    const int64_t dx = hero->pos.x - head->pos.x, dy = hero->pos.y - head->pos.y, dz = hero->pos.z - head->pos.z;
    if (d.breathState == BREATH_IDLE && d.cooldownTimer == 0 && dz >= kDragonBreathFloor &&
        dx * dx + dy * dy + dz * dz <= int64_t(d.breathReach) * d.breathReach) {
        d.breathState = BREATH_OPEN;
        setAnimation(head, 0, 0);
        head->flags2 &= ~OBJ2_ANIM_ENDED;
    }
    switch (d.breathState) {
    case BREATH_OPEN:
        objectAnimate(head, -1);
        if (head->frame == kBreathOpenFrame) {
            // With the default breathLength of 32 the hold lasts 23 frames. The animation is not
            // stepped during them, so the head stays on the open frame.
            d.holdTimer = int16_t(d.breathLength - kBreathHoldShort);
            d.breathState = BREATH_HOLD;
        }
        break;
    case BREATH_HOLD:
        d.holdTimer = int16_t(d.holdTimer - 1);
        if (d.holdTimer <= 0) d.breathState = BREATH_CLOSE;
        break;
    case BREATH_CLOSE:
        if (objectAnimate(head, -1) != 0) {
            d.breathState = BREATH_IDLE;
            d.cooldownTimer = d.breathCooldown;
            // Frame 0 lies outside the flame window, so no flame is spawned while the dragon is
            // idle.
            head->frame = 0;
        }
        break;
    default:
        break;
    }
}

// Returns the first entry of the definition's model table, or null when the definition, the table
// or that entry is missing.
const Model* firstModel(const ObjectDef* def) {
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(def->modelTable(), 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

} // namespace

// Turns the head's two offsets one step toward the hero and returns whether he is within limit on
// either side of the travel heading. When he is not, both targets become 0 and the head swings
// back in line with the path. The caller owns the offsets and adds the yaw to the rotation.
bool dragonSteerHead(Object* head, GameState* gs, int16_t limit, int16_t travelHeading, int16_t* yawOffset,
                     int16_t* pitch, int16_t step) {
    const Object* hero = gs->player;
    const int64_t dx = hero->pos.x - head->pos.x, dy = hero->pos.y - head->pos.y;
    const int32_t dz = hero->pos.z - head->pos.z;
    const int32_t bearing = ratan2(int32_t(dy), int32_t(dx));
    const int32_t h = distanceFromSquare(uint64_t(dx * dx + dy * dy));
    const int32_t diff = wrapAngle(bearing - travelHeading);
    const bool inReach = std::abs(diff) <= limit;
    const int32_t targetYaw = inReach ? diff : 0;
    // The pitch aims 180 units above the hero's position.
    const int32_t targetPitch = inReach ? ratan2(dz + 180, h) : 0;
    // kDragonRelaxed marks an offset at rest and is not an angle, so it has to become 0 before the
    // turn is worked out.
    if (*yawOffset == kDragonRelaxed) *yawOffset = 0;
    if (*pitch == kDragonRelaxed) *pitch = 0;
    // Both angles are signed offsets; the turn is done on their 12-bit forms.
    int16_t y = int16_t(*yawOffset & 4095), p = int16_t(*pitch & 4095);
    turnToward(&y, targetYaw, step);
    turnToward(&p, targetPitch, step);
    *yawOffset = int16_t(wrapAngle(y));
    *pitch = int16_t(wrapAngle(p));
    // For example, an offset of -100 is turned as 3996 and stored as a signed value again, so
    // callers can rely on signed offsets.
    return inReach;
}

// Handles a hit on any part, with the contact taken from the part and the damage booked on the
// head. Weak hits are ignored, as are hits while hitTimer still runs, so one blow touching several
// parts costs a single segment.
void dragonTakeHit(Object* part, Object* head, GameState* gs) {
    const CollisionRecord* c = part->collision;
    if (c == nullptr || !scriptIs(head, "dragon__")) return;
    DragonData& d = data(head);
    if (otherStrength(c) < kDragonHitStrength || d.hitTimer != 0 || d.state == DRAGON_DEAD) return;
    if (sfxIdPlaying(kDragonHitSound) == 0)
        gScriptServices.soundPlayAt(part, kDragonHitSound, (crt::rand() & 63) - 32, 105, kDragonRange);
    d.hitTimer = kDragonHitFrames;
    d.segmentsLeft = int16_t(d.segmentsLeft - 1);
    // The shove is cleared first, so a hit by something other than the hero does not reuse the
    // last one; dragonProcess adds it to his position in each frame of hitTimer.
    d.push[0] = d.push[1] = d.push[2] = 0;
    if (c->other != nullptr && c->other == gs->player) {
        const int64_t v[3] = {c->other->pos.x - part->pos.x, c->other->pos.y - part->pos.y,
                              c->other->pos.z - part->pos.z};
        const int32_t len = distanceFromSquare(uint64_t(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        if (len == 0) {
            d.push[2] = kDragonShove;
        } else {
            // Scales the direction to the hero to a length of about 64, since 262144 is 64 times
            // 4096. For an offset of (300, 0, 400) the length is 500, the factor 524 and the shove
            // (38, 0, 51).
            for (int i = 0; i < 3; ++i)
                d.push[i] = int16_t((v[i] * (262144 / len)) >> 12);
        }
    }
    // The count is already lowered, so the entry after it is the old tail: going from 5 to 4
    // removes entry 5.
    if (Object* tail = listObject(head, d.segmentsLeft + 1)) {
        tail->flags |= OBJ_KILLED;
        objectKillUnlessDead(tail);
    }
    if (d.segmentsLeft <= 0) d.state = DRAGON_DEAD;
}

void dragonInit(Object* obj, GameState* gs) {
    DragonData& d = data(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        scriptSoundRelease(&obj->loopSound);
        // Covers a head that is removed after the last hit but before dragonProcess could kill it.
        // kDragonKilled, set by dragonProcess with the kill, rules this case out.
        if (d.state == DRAGON_DEAD && !(d.deathFlags & kDragonKilled)) runDeathListAtRemoval(obj);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
    obj->loopSound = 0;
    d = DragonData{};
    d.headingBase = int16_t(1024 - (obj->placement != nullptr ? obj->placement->yaw() : 0));
    d.yawOffset = d.pitch = kDragonRelaxed;
    if (obj->placement == nullptr || obj->placement->keySet() == 0) return;
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_KEEP_ALIVE;
    d.speed = 40;
    d.breathLength = 32;
    d.breathCooldown = 30;
    d.waveAmplitude = 120;
    d.flameLife = 30;
    // A type data block replaces the defaults above as a whole, zeros included.
    if (const Addr32 t = obj->typeData; t != 0) {
        d.flags = uint16_t(blockI16(t, 0, 0));
        d.startKey = blockI16(t, 1, 0);
        d.speed = blockI16(t, 2, 0);
        d.breathReach = blockI16(t, 3, 0);
        d.breathLength = blockI16(t, 4, 0);
        d.breathCooldown = blockI16(t, 5, 0);
        d.waveAmplitude = blockI16(t, 6, 0);
        d.flameLife = blockI16(t, 7, 0);
    }
    d.startKey = blockI16(obj->params, 2, 0);
    objectApplyPlacementKeys(obj, gs);
    obj->flags &= ~OBJ_KEY_MATRIX;
    // Entry 0 of the list is the head itself, so a list of 6 gives 5 body segments; an empty list
    // gives 0 and not -1.
    d.segmentsLeft = obj->params != 0 ? int16_t(std::max<int64_t>(int64_t(listCount(obj)) - 1, 0)) : int16_t(0);
    d.state = d.startKey == 0 ? DRAGON_ALIVE : DRAGON_WAITING;
}

void dragonProcess(Object* obj, GameState* gs) {
    DragonData& d = data(obj);
    if (d.state == DRAGON_DEAD) {
        gScriptServices.soundPlayAt(obj, kDragonHitSound, 100, 120, kDragonRange);
        scriptSoundRelease(&obj->loopSound);
        objectKillUnlessDead(obj);
        d.deathFlags |= kDragonKilled;
        return;
    }
    keepLoopSound(obj);
    // The taper is worked out once from the starting count, so losing segments later does not
    // reshape the rest.
    if (!(d.flags & kDragonScalesSet)) {
        d.flags |= kDragonScalesSet;
        if (d.segmentsLeft > 0) setBodyScales(obj, d);
    }
    const KeyTrack* track = nullptr;
    KeyCursor* cursor = pathCursor(obj, &track);
    if (cursor == nullptr) return;
    Object* hero = gs->player;
    // The swim comes first because the steering needs the new position and the travel heading it
    // returns.
    const int16_t heading = swim(obj, d, track, cursor, gs);
    if (d.hitTimer != 0) {
        // The head swells after a hit: it has twice the normal 4096 while hitTimer is at its full
        // value, and 6144 when half of it is left.
        const int16_t s = int16_t(4096 + (d.hitTimer * 4096) / kDragonHitFrames);
        obj->scale = SVector{s, s, s};
        hero->pos = SVector{int16_t(hero->pos.x + d.push[0]), int16_t(hero->pos.y + d.push[1]),
                            int16_t(hero->pos.z + d.push[2])};
    }
    if (dragonSteerHead(obj, gs, kDragonSteerLimit, heading, &d.yawOffset, &d.pitch, kDragonSteerStep)) {
        obj->rot.z = int16_t((heading + d.yawOffset + d.headingBase) & 4095);
    } else {
        turnToward(&d.yawOffset, 0, kDragonSteerStep);
        turnToward(&d.pitch, 0, kDragonSteerStep);
        d.yawOffset = int16_t(wrapAngle(d.yawOffset));
        d.pitch = int16_t(wrapAngle(d.pitch));
        // Only when both offsets are back at 0 does the head count as relaxed.
        if (d.yawOffset == 0 && d.pitch == 0) {
            d.yawOffset = d.pitch = kDragonRelaxed;
            obj->rot.z = int16_t((heading + d.headingBase) & 4095);
        } else {
            obj->rot.z = int16_t((heading + d.yawOffset + d.headingBase) & 4095);
        }
    }
    breathe(obj, d, gs);
    // This follows breathe so that the test sees the frame just reached; one flame is spawned per
    // call.
    if (obj->frame >= kFlameFirstFrame && obj->frame <= kFlameLastFrame) spawnFlame(obj, d);
    if (d.hitTimer > 0) d.hitTimer = int16_t(d.hitTimer - 1);
    if (d.cooldownTimer > 0) d.cooldownTimer = int16_t(d.cooldownTimer - 1);
    // The flag set by a flame stays up until the hero is grounded, and until then his own flag is
    // raised again in each frame.
    if (d.flags & kDragonFlameHit) {
        if (objectIsGrounded(hero))
            d.flags &= uint16_t(~kDragonFlameHit);
        else
            hero->flags |= 0x100;
    }
}

void dragonCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    // Contacts on part 1 of the head never cost a segment.
    if (c == nullptr || contactOwnPart(c) == 1) return;
    dragonTakeHit(obj, obj, gs);
}

void dragbodInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_KEEP_ALIVE;
}

// A body segment keeps no record of its own. It looks through its placement group for the head by
// object name and passes the hit on; the search ends at the first match, even when that head has
// no live object.
void dragbodCollide(Object* obj, GameState* gs) {
    const Placement* p = obj->placement;
    for (int32_t i = 1; i <= groupCount(p); ++i) {
        const Placement* member = groupEntry(p, i);
        if (member == nullptr || member->def() == 0) continue;
        const ObjectDef* def = ptr32<ObjectDef>(member->def());
        if (def->objectName() == 0 || !objectNameEquals(ptr32<char>(def->objectName(), 8), kDragonHeadName)) continue;
        if (Object* head = groupEntryObject(p, i)) dragonTakeHit(obj, head, gs);
        return;
    }
}

void dragflmInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    FlameData& f = flame(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    const Object* head = objectParent(obj);
    // A life of 0 or less from the data would divide by zero: the default life serves instead.
    int32_t life = scriptIs(head, "dragon__") ? scriptData<DragonData>(const_cast<Object*>(head)).flameLife : 30;
    if (life < 1) life = 30;
    f.life = int16_t(life);
    // The flame starts small and grows by the same amount each frame. With a life of 30 it starts
    // at 136 and gains 273 a frame, ending at 8326, about twice the normal 4096.
    f.growth = int16_t(8192 / life);
    const int16_t s = int16_t(4096 / life);
    obj->scale = SVector{s, s, s};
    f.voice = 0;
    f.pitch = (crt::rand() & 63) - 32;
}

void dragflmProcess(Object* obj, GameState*) {
    FlameData& f = flame(obj);
    if (f.voice != 0 && soundUpdateAt(obj, f.voice, f.pitch, 105, kDragonRange) == 0) scriptSoundRelease(&f.voice);
    // A new voice starts only while no flame sound is playing, so a stream of flames does not pile
    // up copies of it.
    if (f.voice == 0 && sfxIdPlayingAlt(kDragonFlameSound) == 0)
        f.voice = gScriptServices.soundPlayAt(obj, kDragonFlameSound, f.pitch, 105, kDragonRange);
    if (f.life >= 1) {
        f.life = int16_t(f.life - 1);
        obj->pos = SVector{int16_t(obj->pos.x + f.velocity[0]), int16_t(obj->pos.y + f.velocity[1]),
                           int16_t(obj->pos.z + f.velocity[2])};
        f.velocity[0] += f.acceleration[0];
        f.velocity[1] += f.acceleration[1];
        obj->scale = SVector{int16_t(obj->scale.x + f.growth), int16_t(obj->scale.y + f.growth),
                             int16_t(obj->scale.z + f.growth)};
    }
    // Tested after the countdown, so the flame is killed in the same call that uses up its last
    // frame.
    if (f.life == 0) objectKillUnlessDead(obj);
}

void dragflmCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr) return;
    if (c->other != nullptr && c->other == hero) {
        // The head may already be gone or be another kind of object, so its script is checked
        // before its record is written.
        if (Object* head = objectParent(obj); scriptIs(head, "dragon__")) data(head).flags |= kDragonFlameHit;
        playerHurtKnockback(gs, kHeroShove, 0);
    }
    const Model* model = firstModel(SpawnTable[kFlameSpawnRow].def);
    if (model != nullptr && gFxSystem != nullptr && hero != nullptr) {
        for (int i = 0; i < kFlameBursts; ++i) {
            // One random number drives the whole shard. With 1001 the offsets are -7, -34 and 233,
            // and as it is odd the shard gets a velocity of 9; an even number stretches the shard
            // instead.
            const int32_t r = crt::rand();
            const SVector at{int16_t(hero->pos.x + r % 96 - 48), int16_t(hero->pos.y + r % 90 - 45),
                             int16_t(hero->pos.z + (r & 255))};
            FxParticle* shard = fxShatterModel(&at, model, gFxSystem, kFlameBurstLife);
            if (shard == nullptr) continue;
            if (r & 1) {
                fxSetVelocity(shard, 0, 0, int16_t(r & 31));
            } else {
                const int16_t scale[3] = {6144, 4096, 6144};
                fxScaleShard(shard, scale);
            }
        }
    }
    objectKillUnlessDead(obj);
}

const ObjectScript kDragonRows[] = {
    {"dragon__", "kungfu__", dragonInit, dragonProcess, dragonCollide},
    {"dragflm_", "kungfu__", dragflmInit, dragflmProcess, dragflmCollide},
    {"dragbod_", "kungfu__", dragbodInit, objectDefaultProcess, dragbodCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
