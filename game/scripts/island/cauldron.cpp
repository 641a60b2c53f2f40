/*
 * Runs an arena fight around a cauldron that throws fans of fireballs and later sends out sweeping
 * fires, while head-hunters dance and walk about it. The hero bats a catchable fireball back with
 * his whip, and a fireball that meets a head-hunter knocks him out and lowers the cauldron's
 * stage, which starts at 3. That stage is the shared state: it picks the cauldron's timing, sets
 * the last head-hunter walking, puts the fires out and decides the music and the reward. The
 * others find the cauldron through entry 1 of their placement group, so they depend on that entry.
 */
#include "game/scripts/island/cauldron.h"

#include <algorithm>

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/kungfu/kfcommon.h"
#include "game/shell/gamemode.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kRiseTop = 800, kRollHeight = 256, kRiseStep = 32, kFlySpeed = 64, kRollSpeed = 67;
constexpr int32_t kSink = 19, kBattedSpeed = 128, kBurstFrames = 3, kSteepNormalZ = 4035;
constexpr int32_t kFireLift = 128, kFireVolumeStep = 9, kFireScaleStep = 512;
constexpr int32_t kHunterStep = 8;
constexpr int32_t kAttackPartFrom = 6;

// The arena's cauldron: entry 1 of the object's placement group, when it runs the cauldron's script.
Object* cauldronOf(const Object* obj) {
    Object* c = groupEntryObject(obj->placement, 1);
    return scriptIs(c, "couldrn_") ? c : nullptr;
}

// Null when the group has no cauldron or another script runs there; callers must check before they
// read the stage or the counters.
CauldronData* cauldronData(const Object* obj) {
    Object* c = cauldronOf(obj);
    return c != nullptr ? &scriptData<CauldronData>(c) : nullptr;
}

int32_t baseHeight(const Object* obj) {
    return obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
}

void signalHunters(Object* cauldron) {
    for (int32_t i = 0; i < kCauldronHunters; ++i) {
        Object* h = groupEntryObject(cauldron->placement, kCauldronFirstHunter + i);
        // The script is checked first because the data block is read as HeadHunterData, which
        // would be wrong for another kind of object.
        if (scriptIs(h, "hedhntr_")) scriptData<HeadHunterData>(h).signal = 1;
    }
}

void spawnFireball(Object* cauldron, const char* name, int16_t model, int32_t fanAngle) {
    Object* fb = objectSpawnChild(cauldron, objectDefFind(name));
    if (fb == nullptr) return;
    fb->model = model;
    if (scriptIs(fb, "tikifb__")) scriptData<FireballData>(fb).fanAngle = fanAngle;
}

// The three balls of a throw cover the angles -128, 0 and 128, and the catchable one moves on by
// one place per throw. Pattern 0 has it at -128 with ordinary balls at 0 and 128; after pattern 2
// the cycle starts again.
void throwFan(Object* cauldron, CauldronData& c) {
    static constexpr int32_t kCatchable[3] = {-128, 0, 128};
    static constexpr int32_t kOrdinary[3][2] = {{0, 128}, {-128, 128}, {0, -128}};
    spawnFireball(cauldron, "tikifc__", kFireballCatchableModel, kCatchable[c.pattern]);
    for (int32_t a : kOrdinary[c.pattern])
        spawnFireball(cauldron, "tikifb__", 0, a);
    c.pattern = (c.pattern + 1) % 3;
}

// The fires start as mirror images and turn in opposite directions. Offset and yaw must agree:
// tikifirProcess places a fire at the angle rot.z + 1024, and for a yaw of -kFireYaw that gives
// the same offset (s, co), so the fire does not jump when its sweep begins.
void sendFires(Object* cauldron) {
    const int32_t s = (kArenaRadius * rsin(kFireYaw)) >> 12, co = (kArenaRadius * rcos(kFireYaw)) >> 12;
    const int32_t offsets[2][2] = {{s, co}, {-s, co}};
    for (int i = 0; i < 2; ++i) {
        Object* f = objectSpawnChild(cauldron, objectDefFind("tikifir_"));
        if (f == nullptr) continue;
        f->rot.z = int16_t(i == 0 ? -kFireYaw : kFireYaw);
        f->pos = SVector{int16_t(cauldron->pos.x + offsets[i][0]), int16_t(cauldron->pos.y + offsets[i][1]),
                         int16_t(cauldron->pos.z + kFireLift)};
        if (scriptIs(f, "tikifir_")) scriptData<FireData>(f).turnSpeed = i == 0 ? kFireTurn : -kFireTurn;
    }
}

// A position outside 0 to 2 is taken as 2, which keeps the index into kHunterStops valid.
int32_t hunterPosition(const Object* obj) {
    const int32_t p = blockI16(obj->params, 0, 0);
    return p >= 0 && p <= 2 ? p : 2;
}

// A new animation is chosen only when the present one ends, so a signal waits until then before it
// becomes a cheer. After a cheer the two dances are equally likely; otherwise dance B comes up
// about one time in four.
void hunterDance(Object* obj, HeadHunterData& h) {
    if (objectAnimate(obj, -1) != 0) {
        int32_t next;
        if (h.signal == 1) {
            h.signal = 0;
            next = HEADHUNTER_CHEER;
        } else if (obj->anim == HEADHUNTER_CHEER) {
            next = (crt::rand() & 1) == 0 ? HEADHUNTER_DANCE_B : HEADHUNTER_DANCE_A;
        } else {
            next = (crt::rand() & 3) == 0 ? HEADHUNTER_DANCE_B : HEADHUNTER_DANCE_A;
        }
        setAnimation(obj, next, 0);
    }
    const CauldronData* c = cauldronData(obj);
    // Stage 1 means two knock-outs have been counted. The hunter still dancing then leaves his
    // place and starts walking from stop to stop.
    if (c == nullptr || c->stage != 1) return;
    const int32_t pos = hunterPosition(obj);
    h.state = HEADHUNTER_WALK;
    setAnimation(obj, HEADHUNTER_DANCE_A, 0);
    h.angle = kHunterStops[pos];
    // The placement's yaw is taken out, and the mask keeps the result in 0 to 4095: an angle of
    // 512 with yaw 0 gives -512, which becomes 3584.
    obj->rot.z = int16_t((h.angle - obj->placement->yaw() - 1024) & 4095);
    h.target = pos == 2 ? 1 : pos + 1;
    h.direction = 0;
}

// Moves the hunter along the circle by 8 angle units per call and makes him wait at the stop he
// reaches. Direction 0 lowers the angle and the target, direction 1 raises them, and both turn
// round at the end stops: from stop 2 the targets run 1, 0, 1, 2, 1.
void hunterWalk(Object* obj, HeadHunterData& h) {
    objectAnimate(obj, -1);
    const Placement* home = groupEntry(obj->placement, 1);
    const int32_t cx = home != nullptr ? home->x() : obj->pos.x, cy = home != nullptr ? home->y() : obj->pos.y;
    obj->pos.x = int16_t(cx + ((kArenaRadius * rcos(h.angle)) >> 12));
    obj->pos.y = int16_t(cy + ((kArenaRadius * rsin(h.angle)) >> 12));
    const int32_t stop = kHunterStops[std::clamp(h.target, 0, 2)];
    if (h.direction == 0) {
        if (h.angle > stop) {
            h.angle -= kHunterStep;
        } else {
            if (h.target == 0) {
                h.direction = 1;
                h.target = 1;
            } else {
                h.target -= 1;
            }
            h.state = HEADHUNTER_WAIT;
        }
    } else if (h.angle < stop) {
        h.angle += kHunterStep;
    } else {
        if (h.target == 2) {
            h.direction = 0;
            h.target = 1;
        } else {
            h.target += 1;
        }
        h.state = HEADHUNTER_WAIT;
    }
    obj->rot.z = int16_t((h.angle - obj->placement->yaw() - 1024) & 4095);
}

// Nothing happens until the fall has played out. The last frame is then held, and the GONE state
// keeps the music change and the reward from running twice.
void hunterKnockedOut(Object* obj, HeadHunterData& h, GameState* gs) {
    if (objectAnimate(obj, -1) == 0) return;
    obj->frame = int16_t(std::max(animFrameCount(obj) - 1, 0));
    obj->placement->setFlags(obj->placement->flags() | PLACE_REMOVE_AT_ONCE);
    h.state = HEADHUNTER_GONE;
    const CauldronData* c = cauldronData(obj);
    if (c == nullptr) return;
    // The stage was already lowered when the ball struck, so 2 means the first hunter is out and 0
    // the last, which earns the reward.
    if (c->stage == 2) gScriptServices.musicVariable(0, 1);
    if (c->stage == 1) gScriptServices.musicVariable(0, 2);
    if (c->stage == 0) objectSetRewardGold(gs->player);
}

// A fireball met a head-hunter: one that is still up is knocked out and lowers the stage.
void fireballHitsHunter(Object* fb, Object* hunter) {
    HeadHunterData& h = scriptData<HeadHunterData>(hunter);
    // A hunter already falling or gone is passed over, so he cannot lower the stage twice. The
    // range test relies on the order of the states in their enum.
    if (h.state < HEADHUNTER_ENTRANCE || h.state > HEADHUNTER_WAIT) return;
    if (CauldronData* c = cauldronData(fb)) {
        c->stage -= 1;
        if (c->stage == 2) {
            // A full period makes the next couldrnProcess throw a fan at once, since its remainder
            // is 0. The fires start from another count, which keeps them apart from the fans.
            c->fanCounter = kCauldronFightPeriod;
            c->fireCounter = kCauldronFireLead;
        }
    }
    objectKillUnlessDead(fb);
    h.state = HEADHUNTER_KNOCKED_OUT;
    setAnimation(hunter, HEADHUNTER_FALL, 0);
}

} // namespace

void couldrnInit(Object* obj, GameState*) {
    CauldronData& c = scriptData<CauldronData>(obj);
    c = CauldronData{};
    c.stage = 3;
    c.fanCounter = kCauldronStartFan;
}

// Chooses at most one action per call, carries it out and clears it. At stage 3 there are only
// fans; below that, fans and fires run on two counters with the same period.
void couldrnProcess(Object* obj, GameState* gs) {
    CauldronData& c = scriptData<CauldronData>(obj);
    if (c.stage == 3) {
        // The counter goes up before the test, so the 0 left by a throw does not cause another one
        // in the next call.
        c.fanCounter += 1;
        if (c.fanCounter % kCauldronFanPeriod == 0) {
            c.action = CAULDRON_FAN;
            signalHunters(obj);
            c.fanCounter = 0;
        }
    } else {
        if (c.fanCounter % kCauldronFightPeriod == 0) {
            c.action = CAULDRON_FAN;
            signalHunters(obj);
            c.fanCounter = 0;
        }
        // Tested after the fan, so if both fall due in the same call the fires replace the fan.
        // Here the counters go up after the tests, which moves a reset counter to 1 before it is
        // tested again.
        if (c.fireCounter % kCauldronFightPeriod == 0) {
            c.action = CAULDRON_FIRES;
            signalHunters(obj);
            c.fireCounter = 0;
        }
        c.fanCounter += 1;
        c.fireCounter += 1;
    }
    if (c.action == CAULDRON_FAN) throwFan(obj, c);
    if (c.action == CAULDRON_FIRES) sendFires(obj);
    c.action = CAULDRON_NONE;
    // The next level waits for the hero to have the prize, not merely for stage 0.
    if (gs->player != nullptr && (playerFlagsWord(gs->player) & kHeroPrizeCollected))
        shellServices().setNextLevel("map", "map5", gs);
}

void couldrnCollide(Object*, GameState*) {}

// The first call only requests the cleanup call, in which a sound still looping is stopped. Its
// flag is cleared so that the sound is not stopped again.
void tikifbInit(Object* obj, GameState*) {
    if (!(obj->flags & OBJ_IN_CLEANUP)) {
        obj->flags |= OBJ_CLEANUP_INIT;
        return;
    }
    if ((obj->def->flags2() & DEF2_ANIM_SOUNDS) && (obj->flags2 & OBJ2_LOOP_SOUND)) {
        gScriptServices.soundStop(obj->loopSound);
        obj->flags2 &= ~OBJ2_LOOP_SOUND;
    }
}

// A ball rises, flies at the hero and then rolls on, unless a contact bats or bursts it. It climbs
// 32 per call, so from its base height it takes 25 calls to reach 800.
void tikifbProcess(Object* obj, GameState* gs) {
    FireballData& f = scriptData<FireballData>(obj);
    const int32_t base = baseHeight(obj);
    switch (f.state) {
    case FIREBALL_RISE:
        if (obj->pos.z < base + kRiseTop) {
            obj->pos.z = int16_t(obj->pos.z + kRiseStep);
        } else {
            // The angle runs from the hero to the ball, and half a turn points it back at him. It
            // is taken once, at the top of the rise, so the ball does not follow him afterwards.
            // The hero must exist at this point.
            f.heading = ratan2(obj->pos.y - gs->player->pos.y, obj->pos.x - gs->player->pos.x) + 2048;
            f.state = FIREBALL_FLY;
        }
        break;
    case FIREBALL_FLY: {
        const int32_t d = f.heading + f.fanAngle;
        // Height decides between flying and rolling. From 800 above the base the ball sinks 19 per
        // call and drops below 256 after 29 calls, 1856 units on; from there it keeps its height
        // and rolls slightly faster.
        const int32_t speed = obj->pos.z > base + kRollHeight ? kFlySpeed : kRollSpeed;
        obj->pos.x = int16_t(obj->pos.x + ((rcos(d) * speed) >> 12));
        obj->pos.y = int16_t(obj->pos.y + ((rsin(d) * speed) >> 12));
        if (speed == kFlySpeed) obj->pos.z = int16_t(obj->pos.z - kSink);
        break;
    }
    case FIREBALL_BATTED: {
        // Half a turn sends the ball back along its own path, at twice the flying speed and
        // without any change of height.
        const int32_t d = f.heading + f.fanAngle - 2048;
        obj->pos.x = int16_t(obj->pos.x + ((rcos(d) * kBattedSpeed) >> 12));
        obj->pos.y = int16_t(obj->pos.y + ((rsin(d) * kBattedSpeed) >> 12));
        break;
    }
    case FIREBALL_BURST:
        f.burstCounter += 1;
        // The ball stays for three calls of the burst and is removed on the fourth.
        if (f.burstCounter > kBurstFrames) objectKillUnlessDead(obj);
        break;
    default:
        break;
    }
}

// Sorts contacts into hero, head-hunter and steep surface. Without a whip move the hero is hurt by
// an ordinary ball, while a catchable one just bursts on him. With one, only a catchable ball is
// batted, and only if he is not invulnerable.
void tikifbCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    FireballData& f = scriptData<FireballData>(obj);
    const bool catchable = obj->model == kFireballCatchableModel;
    Object* hero = gs->player;
    if (c->otherKind == kContactHit && c->other == hero && hero != nullptr) {
        const bool whipping = (playerStateWord(hero) & (PS_TAIL_WHIP | PS_DUCK_WHIP)) != 0;
        if (!whipping) {
            if (catchable)
                f.state = FIREBALL_BURST;
            else
                playerHurtByObject(obj, gs);
        } else if (!playerIsInvulnerable() && catchable && f.state != FIREBALL_BATTED) {
            f.state = FIREBALL_BATTED;
            gScriptServices.soundPlayAt(obj, kFireballBatSound, -90, 100, 10000);
        }
        return;
    }
    if ((c->otherKind == 2 || c->otherKind == 5) && c->other != hero && scriptIs(c->other, "hedhntr_")) {
        fireballHitsHunter(obj, c->other);
        return;
    }
    if (c->otherKind == 3 && c->otherPrim != 0 && rdI16(ptr32<uint8_t>(c->otherPrim + 6, 2)) >= 0) {
        SVector n{};
        // Nearly level ground is passed over, or a rolling ball would be stopped by the floor.
        // Against a steeper face an ordinary ball ends, while a catchable one turns back as if
        // batted.
        if (collisionNormal(c, &n, gs) != 0 && n.z < kSteepNormalZ) {
            if (catchable)
                f.state = FIREBALL_BATTED;
            else
                objectKillUnlessDead(obj);
        }
    }
}

// The scale starts at 1 and grows by 512 per call, so it reaches 4097 on the eighth call, with the
// volume at 73. Dying takes the same eight steps back to 1, which is below 2 and ends the fire.
void tikifirInit(Object* obj, GameState*) {
    FireData& f = scriptData<FireData>(obj);
    obj->scale.z = 1;
    f.voice = 0;
    f.volume = 1;
    f.pitch = (crt::rand() & 31) - 16;
}

void tikifirProcess(Object* obj, GameState*) {
    FireData& f = scriptData<FireData>(obj);
    // A voice that can no longer be updated is released first, so that the next line can start the
    // sound again in the same call.
    if (f.voice != 0 && soundUpdateAt(obj, f.voice, f.pitch, f.volume, kFireRange) == 0) scriptSoundRelease(&f.voice);
    if (f.voice == 0) f.voice = gScriptServices.soundPlayAt(obj, kFireSound, f.pitch, f.volume, kFireRange);
    switch (f.state) {
    case FIRE_GROW:
        f.volume += kFireVolumeStep;
        obj->scale.z = int16_t(obj->scale.z + kFireScaleStep);
        if (obj->scale.z >= 4096) f.state = FIRE_SWEEP;
        break;
    case FIRE_SWEEP: {
        f.frameCounter += 1;
        // The time limit is tested before the move, so the fire stays where it is in the call that
        // ends its sweep.
        if (f.frameCounter >= kFireSweepFrames) {
            f.state = FIRE_DIE;
            break;
        }
        obj->rot.z = int16_t(obj->rot.z + f.turnSpeed);
        const Placement* p = obj->placement;
        const int32_t cx = p != nullptr ? p->x() : obj->homePos.x, cy = p != nullptr ? p->y() : obj->homePos.y;
        obj->pos.x = int16_t(cx + ((kArenaRadius * rcos(obj->rot.z + 1024)) >> 12));
        obj->pos.y = int16_t(cy + ((kArenaRadius * rsin(obj->rot.z + 1024)) >> 12));
        const CauldronData* c = cauldronData(obj);
        // Once the last head-hunter has been hit, a sweeping fire dies early.
        if (c != nullptr && c->stage == 0) f.state = FIRE_DIE;
        break;
    }
    case FIRE_DIE:
        f.volume = std::max(f.volume - kFireVolumeStep, 1);
        obj->scale.z = int16_t(obj->scale.z - kFireScaleStep);
        if (obj->scale.z < 2) {
            // The voice is released before the object goes, while its handle can still be reached.
            scriptSoundRelease(&f.voice);
            objectKillUnlessDead(obj);
        }
        break;
    default:
        break;
    }
}

void tikifirCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr || c->other != hero || c->otherKind != kContactHit) return;
    // Contact with the hero's attacking parts does not burn him, and a hero already being knocked
    // back is not hurt again.
    if (otherPart(c) >= kAttackPartFrom || (playerStateWord(hero) & PS_KNOCK_BACK)) return;
    playerHurtKnockback(gs, 100, 0);
}

// Clears the removal mark that hunterKnockedOut leaves on the placement, so that a hunter made
// there again is not removed at once.
void hedhntrInit(Object* obj, GameState*) {
    HeadHunterData& h = scriptData<HeadHunterData>(obj);
    if (obj->placement != nullptr) obj->placement->setFlags(obj->placement->flags() & ~PLACE_REMOVE_AT_ONCE);
    setAnimation(obj, HEADHUNTER_ENTER, 0);
    h = HeadHunterData{};
    h.state = HEADHUNTER_ENTRANCE;
}

void hedhntrProcess(Object* obj, GameState* gs) {
    HeadHunterData& h = scriptData<HeadHunterData>(obj);
    // The dance, walk and knock-out helpers read the placement without a check of their own and
    // rely on this one.
    if (obj->placement == nullptr) return;
    switch (h.state) {
    case HEADHUNTER_ENTRANCE:
        if (objectAnimate(obj, -1) != 0) {
            h.state = HEADHUNTER_DANCE;
            setAnimation(obj, hunterPosition(obj) == 0 ? HEADHUNTER_DANCE_A : HEADHUNTER_DANCE_B, 0);
        }
        break;
    case HEADHUNTER_DANCE:
        hunterDance(obj, h);
        break;
    case HEADHUNTER_WALK:
        hunterWalk(obj, h);
        break;
    case HEADHUNTER_WAIT: {
        objectAnimate(obj, -1);
        const CauldronData* c = cauldronData(obj);
        // A waiting hunter sets off at one exact count, in step with the fans. This works because
        // couldrnProcess raises the counter by one per call; a larger step could skip the value
        // and leave him standing.
        if (c != nullptr && c->fanCounter == kCauldronFireLead) h.state = HEADHUNTER_WALK;
        break;
    }
    case HEADHUNTER_KNOCKED_OUT:
        hunterKnockedOut(obj, h, gs);
        break;
    default:
        break;
    }
}

// The contact is handled from the fireball's side, in tikifbCollide.
void hedhntrCollide(Object*, GameState*) {}

// The row of nulls ends the table, so new scripts go above it.
const ObjectScript kIslandArenaRows[] = {
    {"couldrn_", "gillig__", couldrnInit, couldrnProcess, couldrnCollide},
    {"tikifb__", "gillig__", tikifbInit, tikifbProcess, tikifbCollide},
    {"tikifir_", "gillig__", tikifirInit, tikifirProcess, tikifirCollide},
    {"hedhntr_", "gillig__", hedhntrInit, hedhntrProcess, hedhntrCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
