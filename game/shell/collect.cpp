// Collectables in three tiers: the four collectable types, the count and reward at each pick-up, the
// switch of the level's collectables to the next tier's model, the drops of killed enemies and their
// flight, and the bonus stage's show of its collectables at a respawn.
#include "game/shell/collect.h"

#include <initializer_list>

#include "game/audio/objsound.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/lifecycle.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdeath.h"
#include "game/player/playerservices.h"
#include "game/player/playerstates.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

// Laid over the object's script words. collectibleInit clears just the taken bit of the state and
// does not write lifetime, so it does not undo those values when spawnCollectibleDrop has set
// them.
struct CollectData {
    ScriptWords engine; // spring words 0..5: velocity and acceleration (i32; low 16 bits move)
    int32_t kind;       // tier shown: 0, 1, 2
    int32_t lifetime;   // frames left of a drop; 0 forever
    int32_t restHeight; // height above ground after the drop started; kRestUnknown until then
    uint32_t sound;     // pick-up sound handle
};

// restHeight doubles as a frame counter: it starts at -32000, and the second step reaches -31998,
// where the real height replaces it.
constexpr int32_t kRestUnknown = -32000;
constexpr int32_t kRestMeasure = -31998; // two frames after the drop: the height is taken
constexpr int32_t kRestKnown = -30000;
// At or below this the rest height is not used, and collectibleFly moves the drop without any
// ground handling.
constexpr int32_t kRestUsable = -3000;
constexpr int32_t kBounceAbove = 768;   // higher than this over the rest height: turned back
constexpr int32_t kNoGround = 1280;     // the probe's reach: no ground under the object
constexpr int32_t kSettleHeight = 128;  // a settled drop floats this high over the ground
constexpr int32_t kSteepNormalZ = 2896; // ground normal z below this (45 degrees) pushes the drop
constexpr int32_t kSlopePushShift = 8;  // the push is the ground normal (4.12) shifted down by this
constexpr int32_t kProbeUp = 256;
constexpr int32_t kSoundVolume = 127;
constexpr int32_t kHudExtraLife = 4;
constexpr uint32_t kFlagsRewardLife = 0x200000; // player flag word: an extra life was given
constexpr uint32_t kFlagsPrizeEnded = 0x400000; // player flag word: a prize sequence has ended
constexpr uint32_t kDeqorFrames = 12;

const char kNone[] = "none____";
const char kOneUp[] = "oneup___";
const char kSilver[] = "remsilv_";
const char kCold[] = "cold____";
const char kCola[] = "cola____";
const char kBtimer[] = "btimer__";

// The level header as raw bytes for the lvh offsets, or null without a game state or a level. The
// constness is cast away because callers read through plain pointers.
uint8_t* levelBytes(const GameState* gs) {
    return gs != nullptr && gs->levelHeader != nullptr
               ? reinterpret_cast<uint8_t*>(const_cast<LevelHeader*>(gs->levelHeader))
               : nullptr;
}

bool bonusLevel(const GameState* gs) {
    return gs->currentLevel >= kBonusLevelFirst && gs->currentLevel <= kBonusLevelLast;
}

// The 8 name characters of tier name `k`, or null when the level names none.
const char* tierName(const GameState* gs, int32_t k) {
    const uint8_t* level = levelBytes(gs);
    if (level == nullptr || k < 0 || k > 2) return nullptr;
    // Names are stored as 32-bit addresses, one for each tier; 0 means none.
    const Addr32 name = rd32(level + lvh::kTierNames + 4 * uint32_t(k));
    return name != 0 ? ptr32<const char>(name, 8) : nullptr;
}

ObjectDef* findDef(const char* name) {
    return name != nullptr ? objectDefFind(name) : nullptr;
}

const char* defName(const ObjectDef* def) {
    return def != nullptr && def->objectName() != 0 ? ptr32<const char>(def->objectName(), 8) : nullptr;
}

bool sameName(const char* a, const char* b) {
    // A null name matches nothing, so a tier the level does not name leaves the placements alone
    // in the loops below.
    return a != nullptr && b != nullptr && objectNameEquals(a, b);
}

void setModelTable(ObjectDef* def, Addr32 table) {
    // The model table is changed in the definition, which objects share, and not in a single
    // object.
    wr32(def->raw + 12, table);
}

int32_t pitchOf(int32_t kind) {
    return kind == 1 ? -50 : kind == 2 ? -100 : 0;
}

Object* hero(const GameState* gs) {
    return gs != nullptr ? gs->player : nullptr;
}

// The height of the object over the ground under it: the probe reaches kNoGround below, so a missing
// ground reads as exactly kNoGround. The probe leaves the object's own flags as they were.
int32_t heightOverGround(Object* obj) {
    // Both bits are restored after the probe, but groundZ and groundNormal keep the new reading,
    // and collectibleFly uses that normal right after.
    const uint32_t keep = obj->flags & (OBJ_PROBING | OBJ_GROUND_PROBED);
    obj->flags &= ~OBJ_GROUND_PROBED;
    objectProbeGround(obj, kProbeUp, kNoGround);
    obj->flags = (obj->flags & ~(OBJ_PROBING | OBJ_GROUND_PROBED)) | keep;
    return int32_t(obj->pos.z) - obj->groundZ;
}

void bindTongue() {
    gCollectibleCollide[0] = colaCollide;
    gCollectibleCollide[1] = colbCollide;
    gCollectibleCollide[2] = colcCollide;
    gCollectibleCollide[3] = coldCollide;
}

void collectibleInit(Object* obj, GameState* gs, int32_t kind) {
    CollectData& s = scriptData<CollectData>(obj);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    // A fresh start must clear the taken bit, or collectibleTouch would refuse the object and
    // collectibleProcess would count it at once.
    s.engine.state &= ~kCollectTaken;
    s.restHeight = kRestUnknown;
    if (objectParent(obj) != nullptr) obj->flags |= OBJ_NOT_KEY_DRIVEN;
    obj->flags |= OBJ_PROBING;
    obj->flags2 |= OBJ2_IGNORE_NEAR_POLY;
    s.sound = 0;
    s.kind = kind;
    // Gives the object's definition the model of its tier. When the level names no such tier or
    // the definition is not found, the model stays as it is.
    if (const ObjectDef* shown = findDef(tierName(gs, kind)); shown != nullptr && obj->def != nullptr)
        setModelTable(obj->def, shown->modelTable());
    bindTongue();
}

// Only marks the object as taken and plays the sound. The counting and the removal happen in
// collectibleProcess, which sees the bit.
void collectibleTouch(Object* obj, GameState* gs) {
    Object* player = hero(gs);
    if (obj->collision == nullptr || player == nullptr || obj->collision->other != player) return;
    CollectData& s = scriptData<CollectData>(obj);
    // Nothing can be picked up while a prize is pending, and the taken bit keeps a second contact
    // from sounding again.
    if ((playerFlagsWord(player) & PF_PRIZE_PENDING) || (s.engine.state & kCollectTaken)) return;
    s.engine.state |= kCollectTaken;
    if (!gScriptServices.soundBusy(s.sound))
        s.sound = gScriptServices.soundPlayAt(obj, kCollectSound, pitchOf(s.kind), kSoundVolume,
                                              kCollectSoundRange);
}

// A pick-up: counted toward the tier reached now, rewarded at each multiple of the tier's quota.
void collectibleTake(Object* obj, GameState* gs) {
    if (gFxSystem != nullptr && hero(gs) != nullptr)
        fxExplodeModel(hero(gs), gFxSystem, obj->pos.x, obj->pos.y, obj->pos.z);
    // The count goes to the tier reached now, whichever kind of object was touched. It is read
    // before the counter goes up, so the pick-up that fills a quota still belongs to the old tier.
    const int32_t tier = collectTierReached(gs);
    gs->tierCounters[tier] += 1;
    const int32_t count = int32_t(gs->tierCounters[tier]);
    const int32_t q = collectQuota(gs, tier);
    // A quota of 0 means no rewards, and it also guards the remainder below against division by
    // zero.
    if (q != 0) {
        // With a quota of 50, counts 50 and 100 give a reward. Tiers 0 and 1 lead to kinds 1 and
        // 2, the first multiple of tier 2 to kind 3, and its later ones to kind 2.
        if (count != 0 && count % q == 0) {
            // Tier 2 gives the silver remote only at its first multiple; later ones an extra life.
            const int32_t kind = tier == 2 && count > q ? 2 : tier + 1;
            const uint8_t* level = levelBytes(gs);
            spawnBonusByKind(level != nullptr ? rd32(level + lvh::kPlacements) : 0, kind, 1);
            hudShowCollectCounts(gs);
            gs->playerLevelWord = tier == 0 ? 2 : 3;
            hudShowCollectCounts(gs);
        } else {
            hudShowCollectCounts(gs);
        }
    }
    // Comes last, because the effect above still reads the object's position.
    objectKill(obj);
}

// The flight of a dropped collectable: bounces on the ground until it settles kSettleHeight over it.
void collectibleFly(Object* obj, CollectData& s) {
    int32_t* v = obj->velocity();
    int32_t* a = obj->acceleration();
    // Values under kRestKnown mean that the counter is still running.
    if (s.restHeight < kRestKnown) {
        s.restHeight += 1;
        if (s.restHeight == kRestMeasure) s.restHeight = heightOverGround(obj);
    }
    // Added as unsigned, so that an overflow wraps round and is not undefined behaviour.
    for (int k = 0; k < 3; ++k)
        v[k] = int32_t(uint32_t(v[k]) + uint32_t(a[k]));
    obj->pos.x = fx::trunc16(obj->pos.x + fx::trunc16(v[0]));
    obj->pos.y = fx::trunc16(obj->pos.y + fx::trunc16(v[1]));
    obj->pos.z = fx::trunc16(obj->pos.z + fx::trunc16(v[2]));
    int32_t h = heightOverGround(obj);
    // On the first frame the rest height is still the counter, so the drop just flies.
    if (s.restHeight <= kRestUsable) return;
    // With a rest height of 200, anything over 968 turns the drop back. Missing ground reads as
    // 1280 and does the same when the rest height is below 512.
    if (h > s.restHeight + kBounceAbove) {
        // Flew over an edge: back to where it was, turned around.
        v[0] = -v[0];
        v[1] = -v[1];
        // The horizontal acceleration turns with the velocity, so a slowing drop goes on slowing
        // after the turn. The vertical motion is left as it was.
        a[0] = -a[0];
        a[1] = -a[1];
        obj->pos = obj->refPos;
        obj->pos.x = fx::trunc16(obj->pos.x + fx::trunc16(v[0]));
        obj->pos.y = fx::trunc16(obj->pos.y + fx::trunc16(v[1]));
        return;
    }
    // Without ground there is nothing to bounce on or settle over.
    if (h == kNoGround) return;
    // A 45 degree normal has parts of about 2896, and 2896 >> 8 moves the drop about 11 units. The
    // height is then measured again, as the ground at the new place may differ.
    if (obj->groundNormal.z < kSteepNormalZ) {
        obj->pos.x = fx::trunc16(obj->pos.x + (obj->groundNormal.x >> kSlopePushShift));
        obj->pos.y = fx::trunc16(obj->pos.y + (obj->groundNormal.y >> kSlopePushShift));
        obj->pos.z = fx::trunc16(obj->pos.z + (obj->groundNormal.z >> kSlopePushShift));
        h = heightOverGround(obj);
    }
    // Each bounce halves the speed, so -40 becomes 20, and weakens the pull by 2. A pull of -5
    // goes to -3, -1 and 1, so the third bounce ends the falling phase.
    if (h < kSettleHeight && v[2] < 0) {
        v[2] = -(v[2] / 2);
        a[2] += 2;
    }
    // While the pull is still downward the drop keeps bouncing; from 0 on it settles.
    if (a[2] < 0) return;
    for (int k = 0; k < 3; ++k) {
        // Each part shrinks to its sign, 40 to 1 and -7 to -1, which leaves a slow sideways drift
        // while the height is adjusted.
        v[k] = (v[k] > 0) - (v[k] < 0);
        a[k] = (a[k] > 0) - (a[k] < 0);
    }
    // With the vertical motion gone, the height changes by one unit a frame until it is exactly
    // kSettleHeight. The moving bit is then cleared, and collectibleProcess takes that as the
    // landing.
    v[2] = a[2] = 0;
    if (h < kSettleHeight)
        obj->pos.z = fx::trunc16(obj->pos.z + 1);
    else if (h > kSettleHeight)
        obj->pos.z = fx::trunc16(obj->pos.z - 1);
    else
        s.engine.state &= ~kCollectMoving;
}

// The level's placements as an array and count; null when the level has none.
Placement* levelPlacements(const GameState* gs, uint32_t* count) {
    // The count is 0 whenever null is returned, so callers can loop over the result without a
    // test.
    const uint8_t* level = levelBytes(gs);
    *count = 0;
    if (level == nullptr) return nullptr;
    const Addr32 first = rd32(level + lvh::kPlacements);
    const uint32_t n = rd32(level + lvh::kPlacementCount);
    if (first == 0 || n == 0) return nullptr;
    *count = n;
    return ptr32<Placement>(first, n * sizeof(Placement));
}

const char* placementName(const Placement& p) {
    return p.def() != 0 ? defName(ptr32<ObjectDef>(p.def())) : nullptr;
}

void setPlacementFlags(Placement& p, uint32_t set, uint32_t clear) {
    // Clears first and then sets, so a bit given in both masks ends up set.
    p.setFlags((p.flags() & ~clear) | set);
}

} // namespace

void collectibleProcess(Object* obj, GameState* gs) {
    CollectData& s = scriptData<CollectData>(obj);
    if (gScriptServices.soundBusy(s.sound))
        soundUpdateAt(obj, s.sound, pitchOf(s.kind), kSoundVolume, kCollectSoundRange);
    obj->texFrame = fx::trunc16(obj->texFrame + 1);
    // State 0 is a collectable that was neither dropped nor taken: it just animates.
    if (s.engine.state == 0) return;
    // Runs before the taken test, so a drop whose time runs out this frame is removed without
    // being counted.
    if (s.lifetime != 0) {
        objectBlink(obj, gs, kCollectDropLife, s.lifetime);
        if (--s.lifetime == 0) {
            objectKill(obj);
            return;
        }
    }
    if (s.engine.state & kCollectTaken) {
        collectibleTake(obj, gs);
        return;
    }
    if (s.engine.state & kCollectMoving) {
        collectibleFly(obj, s);
        // The flight ended in this frame: the drop now becomes an ordinary collectable that stands
        // still and can be touched.
        if (!(s.engine.state & kCollectMoving)) {
            int32_t* v = obj->velocity();
            // Clears velocity and acceleration together, as the six words lie in one run.
            for (int k = 0; k < 6; ++k)
                v[k] = 0;
            obj->collide = colaCollide;
            if (obj->def != nullptr) wr32(obj->def->raw + 48, obj->def->flags2() & ~uint32_t(DEF2_PROBE_IGNORED));
            // Counterpart of the release in spawnCollectibleDrop: definitions with this flag get
            // their collision set up again once the drop has landed.
            if (obj->def != nullptr && (obj->def->flags() & DEF_EFFECT_HANDLES)) objectInitCollision(obj);
        }
    }
}

void colaInit(Object* obj, GameState* gs) {
    collectibleInit(obj, gs, 0);
}
void colbInit(Object* obj, GameState* gs) {
    collectibleInit(obj, gs, 1);
}
void colcInit(Object* obj, GameState* gs) {
    collectibleInit(obj, gs, 2);
}
void coldInit(Object* obj, GameState* gs) {
    // This one has no tier of its own: it takes the tier reached at the moment it starts.
    collectibleInit(obj, gs, collectTierReached(gs));
}

struct DeqorData {
    ScriptWords engine;
    uint32_t frames;
};

void deqorInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_NOT_KEY_DRIVEN;
    scriptData<DeqorData>(obj).frames = 0;
}

void deqorProcess(Object* obj, GameState*) {
    // Removed on the twelfth call. The equality makes the kill a single event even if further
    // calls follow.
    if (++scriptData<DeqorData>(obj).frames == kDeqorFrames) objectKillUnlessDead(obj);
}

int32_t collectQuota(const GameState* gs, int32_t tier) {
    const uint8_t* level = levelBytes(gs);
    // A missing level or a tier outside 0..2 gives 0, which collectibleTake reads as no reward.
    if (level == nullptr || tier < 0 || tier > 2) return 0;
    return rdI32(level + lvh::kTierQuotas + 4 * uint32_t(tier));
}

int32_t collectTierReached(const GameState* gs) {
    if (bonusLevel(gs)) return 0;
    // The higher tier is tested first, since its counter only grows once the lower quota has been
    // met. With a quota of 50 for tier 0, a count of 49 stays in tier 0 and 50 moves to tier 1.
    if (int64_t(gs->tierCounters[1]) >= collectQuota(gs, 1)) return 2;
    if (int64_t(gs->tierCounters[0]) >= collectQuota(gs, 0)) return 1;
    return 0;
}

void colaCollide(Object* obj, GameState* gs) {
    // The four handlers share one body: the tier is read from the object's data and not from the
    // handler.
    collectibleTouch(obj, gs);
}
void colbCollide(Object* obj, GameState* gs) {
    collectibleTouch(obj, gs);
}
void colcCollide(Object* obj, GameState* gs) {
    collectibleTouch(obj, gs);
}
void coldCollide(Object* obj, GameState* gs) {
    collectibleTouch(obj, gs);
}

void spawnBonusByKind(Addr32, int32_t kind, int32_t award) {
    GameState* gs = gGameState;
    if (kind < 0 || kind > 3 || levelBytes(gs) == nullptr) return;
    // Kinds 1 and 2 move the level on to that tier, so the tier before it is the one to remove.
    // Kinds 0 and 3 change no tier and take the kNone name on both sides.
    const char* shownName = kind == 1 || kind == 2 ? tierName(gs, kind) : kNone;
    const char* previousName = kind == 1 || kind == 2 ? tierName(gs, kind - 1) : kNone;
    if (bonusLevel(gs)) shownName = tierName(gs, 0);
    const char* rewardName = kind == 0 ? nullptr : kind == 3 ? kSilver : kOneUp;
    Object* player = hero(gs);
    // The silver remote falls back to an extra life when its definition is not found or the player
    // already has that remote's flag.
    if (kind == 3 && (objectDefFind(kSilver) == nullptr ||
                      (player != nullptr && (playerFlagsWord(player) & PF_SILVER_2))))
        rewardName = kOneUp;

    ObjectDef* shown = findDef(shownName);
    ObjectDef* cold = objectDefFind(kCold);
    // Drops use the cold definition, so it has to show the new tier's model too.
    if (shown != nullptr && cold != nullptr) setModelTable(cold, shown->modelTable());

    // The kind written into live objects. An awarded kind 3 becomes 2, the highest tier there is.
    int32_t written = kind;
    ObjectDef* reward = findDef(rewardName);
    if (reward != nullptr && award != 0 && player != nullptr) {
        // Blocks further pick-ups through collectibleTouch while the prize is pending; the
        // reward's definition is left in the player's script word.
        playerFlagsWord(player) |= PF_PRIZE_PENDING;
        player->script[kPlayerPrizeWord] = addr32(reward);
        if (kind == 3) {
            if (gs->currentLevel < kBonusLevelFirst) {
                playerFlagsWord(player) |= PF_SILVER_2;
                // Each level has two bits in the mask and this is the upper one: level 3 sets bit
                // 7.
                gs->silverMask |= 1u << (2 * gs->currentLevel + 1);
            }
            written = 2;
        } else if (kind == 1) {
            gScriptServices.hudHideItem(kHudExtraLife);
            playerFlagsWord(player) = (playerFlagsWord(player) | kFlagsRewardLife) & ~kFlagsPrizeEnded;
        }
    }

    uint32_t count = 0;
    Placement* placements = levelPlacements(gs, &count);
    for (uint32_t i = 0; i < count; ++i) {
        Placement& p = placements[i];
        const char* name = placementName(p);
        if (name == nullptr) continue;
        Object* live = p.liveObject() != 0 ? ptr32<Object>(p.liveObject()) : nullptr;
        if (sameName(name, shownName)) {
            // Placements of the new tier lose their removal mark, except frozen ones.
            if (!(p.flags() & PLACE_FROZEN)) setPlacementFlags(p, 0, PLACE_REMOVE_AT_ONCE);
        } else if (sameName(name, previousName)) {
            // A live object that is moving or was dropped stays and takes the new kind; the rest
            // of the old tier is marked for removal.
            const int32_t state = live != nullptr ? live->state() : 0;
            if (live == nullptr || !(state & (kCollectMoving | kCollectDropped)))
                setPlacementFlags(p, PLACE_REMOVE_AT_ONCE, 0);
            else
                scriptData<CollectData>(live).kind = written;
        } else if (sameName(name, kCold)) {
            // After the last reward kind these placements go too; before that, the live ones just
            // change kind.
            if (kind == 3)
                setPlacementFlags(p, PLACE_REMOVE_AT_ONCE, 0);
            else if (live != nullptr)
                scriptData<CollectData>(live).kind = written;
        }
    }
}

void btimerShowBonusItems(GameState* gs) {
    uint32_t count = 0;
    Placement* placements = levelPlacements(gs, &count);
    // Any of the three may be null when the level does not name the tier. The first tier is freed
    // to appear, the other two are marked for removal, and the timer placement has its spawned bit
    // cleared.
    const char* first = tierName(gs, 0);
    const char* second = tierName(gs, 1);
    const char* third = tierName(gs, 2);
    for (uint32_t i = 0; i < count; ++i) {
        Placement& p = placements[i];
        const char* name = placementName(p);
        if (sameName(name, first))
            setPlacementFlags(p, 0, PLACE_SPAWNED | PLACE_REMOVE_AT_ONCE);
        else if (sameName(name, second) || sameName(name, third))
            setPlacementFlags(p, PLACE_REMOVE_AT_ONCE, PLACE_SPAWNED);
        else if (sameName(name, kBtimer))
            setPlacementFlags(p, 0, PLACE_SPAWNED);
    }
}

Object* spawnCollectibleDrop(Object* source, int32_t vx, int32_t vy, int32_t vz, int32_t ax, int32_t ay,
                             int32_t az) {
    GameState* gs = gGameState;
    if (source == nullptr || gs == nullptr) return nullptr;
    ObjectDef* def = objectDefFind(bonusLevel(gs) ? kCola : kCold);
    // The definition may not have been found; the test of the result below covers a failed spawn
    // before def is read.
    Object* obj = objectSpawnChild(source, def);
    if (obj == nullptr) return nullptr;
    obj->pos.z = fx::trunc16(source->pos.z + kCollectDropRise);
    obj->placement = nullptr;
    // 4096 is 1.0 here, so the drop has its normal size whatever the source's scale.
    obj->scale = SVector{4096, 4096, 4096};
    CollectData& s = scriptData<CollectData>(obj);
    // With all six values zero the drop does not fly: it stays where it appeared until it is taken
    // or its time runs out.
    if (vx != 0 || vy != 0 || vz != 0 || ax != 0 || ay != 0 || az != 0) {
        int32_t* v = obj->velocity();
        // In the order of the script words: velocity first, then acceleration.
        const int32_t values[6] = {vx, vy, vz, ax, ay, az};
        for (int k = 0; k < 6; ++k)
            v[k] = values[k];
        // Effects are released for the flight; collectibleProcess sets the collision up again at
        // the landing.
        if (def->flags() & DEF_EFFECT_HANDLES) objectReleaseEffects(obj);
        obj->flags2 |= OBJ2_CASTS_SHADOW;
        s.engine.state |= kCollectMoving;
    }
    obj->flags2 |= OBJ2_GLOBAL_CULL;
    s.lifetime = kCollectDropLife;
    // The dropped bit also keeps the state from being 0, without which collectibleProcess would
    // return before counting the lifetime down.
    s.engine.state |= kCollectDropped;
    return obj;
}

void collectInstallServices() {
    // Must run before the player's death code calls through these two pointers.
    gPlayerDeathServices.spawnBonusByKind = spawnBonusByKind;
    gPlayerDeathServices.btimerShowBonusItems = btimerShowBonusItems;
    bindTongue();
}

// The four collectables share one process function and differ in their init, which sets the kind.
const ObjectScript kCollectRows[] = {
    {"cola____", nullptr, colaInit, collectibleProcess, colaCollide, SCRIPT_TAG_COLLECTABLE},
    {"colb____", nullptr, colbInit, collectibleProcess, colbCollide, SCRIPT_TAG_COLLECTABLE},
    {"colc____", nullptr, colcInit, collectibleProcess, colcCollide, SCRIPT_TAG_COLLECTABLE},
    {"cold____", nullptr, coldInit, collectibleProcess, coldCollide, SCRIPT_TAG_COLLECTABLE},
    {"deqor___", nullptr, deqorInit, deqorProcess, nullptr},
    {},
};
