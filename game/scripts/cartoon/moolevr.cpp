// The cow arena's lever, light tower, zappers, sparks and cheer.
#include "game/scripts/cartoon/moolevr.h"

#include <algorithm>
#include <cstdlib>

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/render/text.h"
#include "game/scripts/cartoon/moo.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/lightgroups.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/routines/lace.h"
#include "platform/sys/crt.h"

namespace {

// Runs the moving props of the cow's arena, each keeping its state in the object's script data. A
// hero hit on the resting lever sends a bolt from the tower to the cow, shocks it and swings the
// lever up, where it is held until released or flipped. A swing without the hero's mark ends in a
// tower flash instead: lights jump up, lace climbs the tower, the lights fade and the dams are
// spawned. The lever finds cow and tower as entries 1 and 3 of its placement group, so that order
// must hold.
constexpr int16_t kSwingStart = 64, kSwingGain = 25, kSwingTop = 290, kFallSlowest = 96;
constexpr int16_t kBoltSegment = 7, kBoltRise = 800;
constexpr uint16_t kBoltLife = 15;
constexpr uint8_t kFlashLevel = 250, kDimLevel = 40;
constexpr int16_t kFlashLace = 16, kDamCountdown = 38, kDamSpawnAt = 5;
constexpr int16_t kTowerFade = 10, kTowerRange = 4900, kTowerPitch = -30, kTowerVolume = 55;
constexpr int16_t kZapReachX = 980, kZapReachY = 650, kZapSegment = 13, kZapPeriod = 10;
constexpr int32_t kSparkGravity = -16, kSparkFastest = -128, kSparkDrop = 512, kSparkRest = 640, kSparkAge = 90;
constexpr int32_t kCheerDone = 120;
// Parameter block of the light tower.
constexpr uint32_t kTowerGroupId = 0, kTowerCount = 4, kTowerPlacements = 8;

LeverData& lever(Object* obj) {
    return scriptData<LeverData>(obj);
}

void leverSound(Object* obj) {
    gScriptServices.soundPlayAt(obj, kLeverSound, (crt::rand() & 31) - 15, 200, 10000);
}

// The lever's fall steps from its type data: {u32 count, count i32}; 0 without them.
int32_t fallCount(const Object* obj) {
    if (obj->typeData == 0) return 0;
    return int32_t(std::min<uint32_t>(rd32(ptr32<const uint8_t>(obj->typeData, 4)), INT16_MAX));
}
int32_t fallStep(const Object* obj, int32_t i) {
    return rdI32(ptr32<const uint8_t>(obj->typeData + 4 + 4 * uint32_t(i), 4));
}

// The tower's block: the light group id, then the dams' placements.
int32_t towerGroupId(const Object* obj) {
    return obj->params != 0 ? rdI16(ptr32<const uint8_t>(obj->params + kTowerGroupId, 2)) : -1;
}
template <class F> void eachDam(const Object* obj, F f) {
    if (obj->params == 0) return;
    const uint32_t n = rd32(ptr32<const uint8_t>(obj->params + kTowerCount, 4));
    for (uint32_t i = 0; i < n; ++i) {
        const Addr32 p = rd32(ptr32<const uint8_t>(obj->params + kTowerPlacements + 4 * i, 4));
        if (p != 0) f(ptr32<Placement>(p));
    }
}

void lightsCap(const Lights& l, uint8_t level) {
    eachLight(l, [&](uint8_t* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = std::min(c[k], level);
    });
}

bool heroGrounded(const GameState* gs) {
    return gs->player != nullptr && objectIsGrounded(gs->player);
}

} // namespace

// A falling lever counts as down once below 1024, ahead of its landing. While it waits at the top
// for its timer it is at 1900 and so not down.
bool moolevrIsDown(Object* obj) {
    const LeverData& l = lever(obj);
    return obj->rot.x == 0 || (l.state == LEVER_FALLING && obj->rot.x < 1024);
}

void moolevrClearTimer(Object* obj) {
    lever(obj).timer = 0;
}

// Drops a held lever without a wait: the cleared timer lets the next process call start the fall,
// and a fall table is entered at step 16 instead of 0. In other states just the timer is cleared.
void moolevrRelease(Object* obj) {
    LeverData& l = lever(obj);
    l.timer = 0;
    if (l.state != LEVER_HELD) return;
    l.mark = 0;
    l.fallIndex = 16;
    l.state = LEVER_FALLING;
    leverSound(obj);
}

// Refused while the timer runs. A resting lever starts to swing at once, while a held one waits
// out the timer before it falls. Both clear the mark, so a caller that wants one must set it
// afterwards.
void moolevrFlip(Object* obj) {
    LeverData& l = lever(obj);
    if (l.timer != 0) return;
    l.mark = 0;
    l.fallIndex = 0;
    if (l.state == LEVER_HELD) {
        l.timer = kLeverFlipTimer;
        l.state = LEVER_FALLING;
        leverSound(obj);
    } else if (l.state == LEVER_REST) {
        l.timer = kLeverFlipTimer;
        l.state = LEVER_SWINGING;
        l.speed = kSwingStart;
    }
}

void moolevrLightsFlash(Object* tower, GameState* gs) {
    TowerData& t = scriptData<TowerData>(tower);
    eachLight(groupLights(gs, t.group), [](uint8_t* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = std::max(c[k], kFlashLevel);
    });
    t.lace = kFlashLace;
}

void moolevrInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

void moolevrProcess(Object* obj, GameState* gs) {
    LeverData& l = lever(obj);
    if (l.state == LEVER_SWINGING) {
        // Speed grows by 25 a frame from 64 up to 290, so the tilt runs 64, 153, 267 and on to
        // 1765 after ten frames; the eleventh would pass 1900 and stops there.
        if (obj->rot.x + l.speed < kLeverTop) {
            obj->rot.x = int16_t(obj->rot.x + l.speed);
            l.speed = int16_t(std::min<int32_t>(l.speed + kSwingGain, kSwingTop));
        } else {
            obj->rot.x = kLeverTop;
            // With the hero's mark the lever stays up until it is flipped or released; otherwise
            // the tower flashes and the lever falls by itself once the timer runs out.
            if (l.mark == kLeverHeroMark) {
                l.state = LEVER_HELD;
            } else {
                if (groupCount(obj->placement) > 2)
                    if (Object* tower = groupEntryObject(obj->placement, 3)) moolevrLightsFlash(tower, gs);
                l.timer = kLeverUpFrames;
                l.state = LEVER_FALLING;
                l.speed = kSwingTop;
            }
        }
    } else if (l.state == LEVER_FALLING && l.timer == 0) {
        const int32_t n = fallCount(obj);
        // A table's last entry repeats when the index reaches its end. Without a table the fall
        // slows from 290 by 25 a frame, down to 96: ten steps take 1900 to 88 and the eleventh
        // lands.
        const int32_t step = n > 0 ? fallStep(obj, std::clamp<int32_t>(l.fallIndex, 0, n - 1)) : l.speed;
        if (obj->rot.x == step || obj->rot.x - step < 0) {
            gScriptServices.soundPlayAt(obj, kLeverDownSound, (crt::rand() & 31) - 15, 80, 3500);
            obj->rot.x = 0;
            l.state = LEVER_REST;
        } else {
            obj->rot.x = int16_t(obj->rot.x - step);
            if (n > 0)
                l.fallIndex = int16_t(std::min<int32_t>(l.fallIndex + 1, n - 1));
            else
                l.speed = int16_t(std::max<int32_t>(l.speed - kSwingGain, kFallSlowest));
        }
    }
    if (l.timer > 0) l.timer -= 1;
}

// A hit counts only at rest, so a lever that is swinging, held or falling gives no second shock.
// Without a cow or tower in the group the lever still flips, but bolt and shock are left out.
void moolevrCollide(Object* obj, GameState* gs) {
    if (!contactIsPlayerAttack(obj->collision, gs) || lever(obj).state != LEVER_REST) return;
    if (groupCount(obj->placement) >= 3) {
        Object* cow = groupEntryObject(obj->placement, 1);
        Object* tower = groupEntryObject(obj->placement, 3);
        if (cow != nullptr && tower != nullptr) {
            const int16_t start[3] = {tower->pos.x, tower->pos.y, int16_t(tower->pos.z + kBoltRise)};
            spawnElectricBolt(tower, cow, kBoltSegment, start, kBoltLife);
            mooShockFromLever(cow, gs);
        }
    }
    moolevrFlip(obj);
    // Set after the flip because moolevrFlip clears the mark; in the other order the lever would
    // flash the tower and drop.
    lever(obj).mark = kLeverHeroMark;
}

void jacobInit(Object* obj, GameState* gs) {
    TowerData& t = scriptData<TowerData>(obj);
    // The init also serves as the cleanup handler. This branch must return before the record is
    // reset, as it still needs the light group, the targets and the sound handle.
    if (obj->flags & OBJ_IN_CLEANUP) {
        eachLight(groupLights(gs, t.group), [&](uint8_t* c) {
            for (int k = 0; k < 3; ++k)
                c[k] = uint8_t(t.target[k]);
        });
        scriptSoundRelease(&t.sound);
        return;
    }
    t = TowerData{};
    t.group = int16_t(findGroup(gs, towerGroupId(obj)));
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_CLEANUP_INIT;
    eachDam(obj, [](Placement* p) { p->setFlags((p->flags() & ~0x80u) | 0x8u); });
    lightsCap(groupLights(gs, t.group), kDimLevel);
    t.target[0] = t.target[1] = t.target[2] = kDimLevel;
    t.pitch = kTowerPitch;
    t.volume = kTowerVolume;
}

void jacobProcess(Object* obj, GameState* gs) {
    TowerData& t = scriptData<TowerData>(obj);
    const Lights lights = groupLights(gs, t.group);
    // The fade waits for the lace countdown, so a new flash during a fade holds until its own lace
    // is done. The group's first light alone tells whether the target is reached.
    if (t.state == TOWER_FADING && t.lace == 0) {
        const uint8_t* first = lights.first();
        const bool there = first != nullptr && first[0] == t.target[0] && first[1] == t.target[1] &&
                           first[2] == t.target[2];
        if (!there) {
            eachLight(lights, [&](uint8_t* c) {
                for (int k = 0; k < 3; ++k)
                    if (c[k] > t.target[k]) c[k] = uint8_t(std::max<int32_t>(c[k] - kTowerFade, t.target[k]));
            });
        }
        if (t.mode == 4) {
            lightsCap(lights, kDimLevel);
            t.mode = 0;
            t.state = TOWER_IDLE;
        }
    }
    if (t.sound != 0) {
        if (!soundUpdateAt(obj, t.sound, t.pitch, t.volume, kTowerRange)) scriptSoundRelease(&t.sound);
    } else {
        t.sound = gScriptServices.soundPlayAt(obj, kTowerLoopSound, t.pitch, t.volume, kTowerRange);
    }
    if (t.lace > 0) {
        t.lace -= 1;
        SVector at = obj->pos;
        // Odd counts throw lace, each 40 units higher than the one before: 15 gives -40, 13 gives
        // 0 and 1 gives 240. The last, at 300, comes when the count reaches 0.
        if (t.lace != 0 && (t.lace & 1)) {
            at.z = int16_t(at.z + 260 - 20 * t.lace);
            spawnLaceFx(at, 6, uint16_t(t.lace + 38), gs);
        } else if (t.lace == 0) {
            at.z = int16_t(at.z + 300);
            spawnLaceFx(at, 36, 43, gs);
            t.state = TOWER_FADING;
            t.dam = kDamCountdown;
        }
    }
    // This also runs in the frame that sets the countdown to 38, leaving 37, so the dams are
    // spawned 32 frames later, at 5. Without the moodam__ type nothing is spawned.
    if (t.dam > 0) {
        t.dam -= 1;
        if (t.dam == kDamSpawnAt && objectDefFind("moodam__") != nullptr) {
            eachDam(obj, [](Placement* p) {
                p->setFlags(p->flags() & ~0x8u);
                objectSpawnPlacement(p);
            });
        }
    }
}

void vandbInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

// Keeps one bolt on a grounded hero who is less than 980 units away in x and 650 in y; height is
// not compared. The bolt is killed here when the hero leaves that box or the ground.
void vandbProcess(Object* obj, GameState* gs) {
    ZapperData& z = scriptData<ZapperData>(obj);
    if (z.state == kZapperOff) return;
    Object* hero = gs->player;
    const bool inReach = hero != nullptr && std::abs(hero->pos.x - obj->pos.x) < kZapReachX &&
                         std::abs(hero->pos.y - obj->pos.y) < kZapReachY && heroGrounded(gs);
    Object* bolt = objectRefGet(z.bolt);
    if (inReach && bolt == nullptr) {
        const int16_t start[3] = {obj->pos.x, obj->pos.y, obj->pos.z};
        objectRefSet(&z.bolt, spawnElectricBolt(obj, hero, kZapSegment, start, 0xFFFF));
        playerHurtByObject(obj, gs);
        z.timer = kZapPeriod;
    } else if (!inReach && bolt != nullptr) {
        objectKill(bolt);
        objectRefSet(&z.bolt, nullptr);
    }
    // The countdown already runs in the frame the bolt appears, so the hero is hurt in that frame,
    // again 9 frames later and then every 10 while the bolt lasts.
    if (objectRefGet(z.bolt) != nullptr && --z.timer <= 0) {
        playerHurtByObject(obj, gs);
        z.timer = kZapPeriod;
    }
}

// The owner's script data is read as a SparkData record, so owner must be null or an object that
// keeps one.
void moosprkNotifyOwner(Object* owner) {
    if (owner != nullptr) scriptData<SparkData>(owner).counter += 1;
}

void moosprkInit(Object* obj, GameState*) {
    scriptData<SparkData>(obj).gravity = kSparkGravity;
}

void moosprkProcess(Object* obj, GameState*) {
    SparkData& s = scriptData<SparkData>(obj);
    if (s.state == 0) {
        s.velocity = std::max(s.velocity + s.gravity, kSparkFastest);
        const int32_t floor = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
        // Landing is measured from the placement's height: placed at 1000, a spark lands once its
        // next z would be 488 or less, and is then set to 360.
        if (obj->pos.z + s.velocity <= floor - kSparkDrop) {
            obj->pos.z = int16_t(floor - kSparkRest);
            s.state = 1;
        } else {
            obj->pos.z = int16_t(obj->pos.z + s.velocity);
        }
        obj->pos.x = int16_t(obj->pos.x + ((s.speed * rcos(s.heading)) >> 12));
        obj->pos.y = int16_t(obj->pos.y + ((s.speed * rsin(s.heading)) >> 12));
        return;
    }
    objectEvalKeys(obj, nullptr, nullptr, nullptr, 1);
    // Age is counted in the landed state. The parent is told before the kill, while the link to it
    // can still be read.
    if (++s.age >= kSparkAge) {
        moosprkNotifyOwner(objectParent(obj));
        objectKillUnlessDead(obj);
    }
}

void moosprkCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    if (contactHeroHit(c, gs) && contactClass(c) < 6) {
        // Ends the spark on its next landed frame; one still in the air first falls to the end.
        scriptData<SparkData>(obj).age = kSparkAge;
        playerHurtByObject(obj, gs);
        return;
    }
    if (c->otherKind == 1 || c->otherKind == 2 || c->otherKind == 3 || c->otherKind == 5)
        moveCollisionFaces(obj, c->push, gs);
}

void sprkshrInit(Object* obj, GameState* gs) {
    CheerData& c = scriptData<CheerData>(obj);
    c = CheerData{};
    const int32_t id = obj->params != 0 ? rdI32(ptr32<const uint8_t>(obj->params, 4)) : -1;
    c.group = int16_t(findGroup(gs, id));
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_HIDDEN;
}

void sprkshrProcess(Object* obj, GameState* gs) {
    CheerData& c = scriptData<CheerData>(obj);
    if (c.state == 2) {
        const Lights lights = groupLights(gs, c.group);
        const uint8_t* first = lights.first();
        // The count starts once the first light is at 40, which takes 42 frames from 250, and
        // state becomes 1 when it reaches 120. A group without lights counts as dim already.
        if (first == nullptr || (first[0] == kDimLevel && first[1] == kDimLevel && first[2] == kDimLevel)) {
            if (++c.fade >= kCheerDone) {
                c.state = 1;
                c.fade = 0;
            }
        } else {
            eachLight(lights, [](uint8_t* col) {
                for (int k = 0; k < 3; ++k)
                    if (col[k] > kDimLevel) col[k] = uint8_t(std::max<int32_t>(col[k] - 5, kDimLevel));
            });
        }
    }
    // Counts unbroken frames in view. Leaving the view resets it, so the three lines can run again
    // after another 90 frames; from 180 on nothing is printed.
    c.frames = (obj->flags & OBJ_IN_VIEW) ? c.frames + 1 : 0;
    if (c.frames >= 91 && c.frames <= 119)
        textPrint("$HURRAY FOR BUNNY VUZ\n");
    else if (c.frames >= 120 && c.frames <= 149)
        textPrint("$HE SURE IS A FUNNY VUZ\n");
    else if (c.frames >= 150 && c.frames <= 179)
        textPrint("$RA RA RA!\n");
}

const ObjectScript kMooArenaRows[] = {
    {"moolevr_", "mooshu__", moolevrInit, moolevrProcess, moolevrCollide},
    {"jacob___", "mooshu__", jacobInit, jacobProcess, objectDefaultCollide},
    {"vandb___", "mooshu__", vandbInit, vandbProcess, objectDefaultCollide},
    {"moosprk_", "mooshu__", moosprkInit, moosprkProcess, moosprkCollide},
    {"sprkshr_", "mooshu__", sprkshrInit, sprkshrProcess, objectDefaultCollide},
    {},
};
