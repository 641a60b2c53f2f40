// City buildings and the theatre.
#include "game/scripts/vuzzil/building.h"

#include <algorithm>
#include <vector>

#include "game/audio/objsound.h"
#include "game/core/gamestate.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/walkers.h"
#include "game/scripts/routines/explode.h"
#include "game/scripts/vuzzil/mecha.h"
#include "platform/sys/crt.h"

namespace {

constexpr char kTheatre[] = "theatre_";
constexpr int16_t kSpawnRadius = 8000, kCullDistance = 1000, kAltCullDistance = 10000, kNearDistance = 1000;
constexpr int32_t kHitShakeFrames = 20, kHitShakeAmplitude = 400;
constexpr int32_t kBugRaise = 200, kBugSoundVolume = 40, kBugSoundRange = 2500;
constexpr int32_t kTailFrames = 6; // the hit animation settles this many frames before its end

// The hits of each building met this level, by placement.
struct HitCount {
    // The pointer is the key, compared by address, so entries mean something only while the
    // level's placements stay where they are.
    const Placement* placement;
    int32_t hits;
};
struct BuildingLevel {
    std::vector<HitCount> hits;
};
BuildingLevel gLevel;

// Linear search over the buildings met so far. The returned pointer is good only until setHits
// adds another entry, since the vector may then move its storage.
HitCount* findHits(const Placement* p) {
    for (HitCount& h : gLevel.hits)
        if (h.placement == p) return &h;
    return nullptr;
}

// Updates the placement's entry or adds one, so a placement has at most one. An object without a
// placement has nothing to key on and its hits are not kept.
void setHits(const Placement* p, int32_t hits) {
    if (p == nullptr) return;
    if (HitCount* h = findHits(p))
        h->hits = hits;
    else
        gLevel.hits.push_back({p, hits});
}

const Model* firstModel(const ObjectDef* def) {
    return def != nullptr ? defModel(def, 0) : nullptr;
}

bool isTheatre(const ObjectDef* def) {
    return def != nullptr && def->objectName() != 0 && objectNameEquals(ptr32<const uint8_t>(def->objectName(), 8), kTheatre);
}

// Runs once per collapse, because it moves the state on from BLDG_COLLAPSE_DUE. The counter starts
// at 1, so with a period of 40 it wraps to 0 on the 39th later call of bldgProcess, which then
// kills the object.
void collapseStart(Object* obj, BuildingData& b, GameState* gs) {
    b.collapseCounter = 1;
    b.engine.state = BLDG_COLLAPSING;
    if (b.theatre) {
        if (Object* bug = objectSpawnFromTable(obj, kTheatreBugRow)) {
            bug->pos.z = int16_t(obj->pos.z + kBugRaise);
            powerbugSetKind(bug, 0);
            // The bug is cut loose from the building, link and flag together, because the building
            // itself is killed at the end of the collapse.
            bug->parent = ObjectRef{};
            bug->flags &= ~OBJ_CHILD;
            gScriptServices.soundPlayAt(bug, kTheatreBugSound, (crt::rand() & 31) - 15, kBugSoundVolume, kBugSoundRange);
        }
    }
    // True whenever the boss is active, not just when this building concerns it. The call also
    // marks the boss to fall if it stands here, or to drop its roof target if it was leaping here;
    // it acts on those marks in its own state step.
    const bool boss = mechaBuildingFalls(obj->placement);
    b.collapseSound = gScriptServices.soundPlayAt(obj, kBuildingCollapseSound, 0, kBuildingCollapseVolume, kBuildingCollapseRange);
    fxBurstModel(obj);
    // Adds to the boss's count of destroyed buildings, which may send a script signal when it
    // matches one of the boss's parameters.
    if (boss) mechaBuildingDestroyed(gs);
}

} // namespace

// Reading never adds an entry; bldgInit does that when the building first spawns.
int32_t buildingHits(const Placement* p) {
    if (p == nullptr) return 0;
    if (const HitCount* h = findHits(p)) return h->hits;
    return int32_t(placementParamWord(p, 0));
}

int32_t buildingMaxHits(const ObjectDef* def) {
    if (isTheatre(def)) return 1;
    // A model without damage frames stands one hit.
    return std::max(modelTextureFrames(firstModel(def)) - 2, 1);
}

void buildingLevelReset() {
    gLevel = BuildingLevel{};
}

int32_t buildingComputeBounds(const Placement* p, BuildingBounds* out, int32_t margin) {
    if (p == nullptr || p->def() == 0) return 0;
    const ObjectDef* def = ptr32<const ObjectDef>(p->def());
    // With a live object the hit count decides, so a building stops being an obstacle at its last
    // hit, before the collapse has played out.
    if (const Object* live = placementObject(p)) {
        if (buildingHits(p) >= buildingMaxHits(live->def)) return 0;
    } else if (p->flags() & PLACE_SPAWNED) {
        return 0;
    }
    const Model* m = firstModel(def);
    // Without a model the box is empty and the bounds are just the margin around the placement's
    // position.
    const ModelBox box = m != nullptr ? modelBoundingBox(m) : ModelBox{};
    // The margin goes on before the turn, so it is turned with the box. A side from -100 to 100
    // with margin 20, square in plan and yawed by 512 (an eighth of a turn), comes out as -170 to
    // 169.
    const int32_t lo[3] = {box.min.x - margin, box.min.y - margin, box.min.z - margin};
    const int32_t hi[3] = {box.max.x + margin, box.max.y + margin, box.max.z + margin};
    int32_t mn[3] = {lo[0], lo[1], lo[2]}, mx[3] = {hi[0], hi[1], hi[2]};
    if (p->rotX() != 0 || p->rotY() != 0 || p->yaw() != 0) {
        // Every corner of the box is turned: the turned box's extremes need not lie at the two corners
        // that were its minimum and maximum.
        int16_t r[3][3];
        const int16_t angles[3] = {p->rotX(), p->rotY(), p->yaw()};
        rotMatrix(angles, r);
        for (int a = 0; a < 3; ++a) {
            mn[a] = INT32_MAX;
            mx[a] = INT32_MIN;
        }
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the corner number pick low or high on each axis. The values are
            // 64-bit so that the products summed below cannot overflow.
            const int64_t v[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
            for (int a = 0; a < 3; ++a) {
                const int32_t t = int32_t((int64_t(r[a][0]) * v[0] + int64_t(r[a][1]) * v[1] + int64_t(r[a][2]) * v[2]) >> 12);
                mn[a] = std::min(mn[a], t);
                mx[a] = std::max(mx[a], t);
            }
        }
    }
    const int32_t at[3] = {p->x(), p->y(), p->z()};
    // Bounds are 16-bit; clamping keeps a building near the edge of the range from wrapping round
    // to the other side.
    auto clamp = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
    *out = BuildingBounds{clamp(mn[0] + at[0]), clamp(mx[0] + at[0]), clamp(mn[1] + at[1]),
                          clamp(mx[1] + at[1]), clamp(mn[2] + at[2]), clamp(mx[2] + at[2])};
    return 1;
}

void buildingTakeHit(Object* obj, GameState* gs) {
    if (obj == nullptr) return;
    BuildingData& b = scriptData<BuildingData>(obj);
    // The lock holds only in the hit state. Once bldgProcess has put the building back to
    // standing, a new hit counts at any frame.
    if (b.engine.state == BLDG_HIT && obj->frame < kBuildingHitLock) return;
    const int32_t hits = buildingHits(obj->placement);
    if (hits >= b.maxHits) return;
    setAnimation(obj, obj->anim, 0);
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
    gScriptServices.cameraShake(gs != nullptr ? gs->camera : nullptr, kHitShakeFrames, kHitShakeAmplitude);
    b.engine.state = BLDG_HIT;
    setHits(obj->placement, hits + 1);
    // The last hit only marks the object to be kept; the collapse itself is started by bldgProcess
    // when the hit animation reaches its tail.
    if (hits + 1 >= b.maxHits) obj->flags |= OBJ_KEEP_ALIVE;
}

void bldgInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    BuildingData& b = scriptData<BuildingData>(obj);
    b = BuildingData{};
    // A placement met for the first time starts from its parameter word; later spawns keep its count.
    if (obj->placement != nullptr) setHits(obj->placement, buildingHits(obj->placement));
    b.collapsePeriod = kBuildingCollapsePeriod;
    b.theatre = isTheatre(obj->def);
    if (obj->def != nullptr) {
        // These distances are written into the type's record, not the object, so they apply to the
        // whole type.
        wr16(obj->def->raw + 20, uint16_t(kNearDistance));
        wr16(obj->def->raw + 22, uint16_t(kSpawnRadius));
        wr16(obj->def->raw + 24, uint16_t(kCullDistance));
        wr16(obj->def->raw + 26, uint16_t(kAltCullDistance));
    }
    // Must match bldgProcess, which sets the texture frame itself for all but the theatre.
    if (!b.theatre) obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    b.maxHits = buildingMaxHits(obj->def);
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
    b.randomOffset = (crt::rand() & 127) - 64;
}

void bldgProcess(Object* obj, GameState* gs) {
    BuildingData& b = scriptData<BuildingData>(obj);
    const int32_t hits = buildingHits(obj->placement);
    if (!b.theatre) {
        obj->texFrame = int16_t(hits);
        // One hit from collapse, the building flickers between its last two damage pictures. With
        // 6 texture frames the maximum is 4 hits: at 3 hits odd frames show picture 3 and even
        // frames picture 4.
        if (hits == b.maxHits - 1 && (gs->frameCount & 1) == 0) obj->texFrame = int16_t(hits + 1);
    }
    // A surviving building leaves this range at the tail and stops animating there; a collapsing
    // one plays on to the end and is then hidden.
    if (b.engine.state >= BLDG_HIT && b.engine.state <= BLDG_COLLAPSING && !(obj->flags2 & OBJ2_ANIM_ENDED)) {
        if (objectAnimate(obj, -1) != 0) {
            obj->flags |= OBJ_HIDDEN;
            obj->frame = 0;
        } else if (b.engine.state == BLDG_HIT && obj->frame == animFrameCount(obj) - kTailFrames) {
            // With a 30-frame animation this happens at frame 24. A collapse that falls due here
            // is started further down in the same call.
            b.engine.state = hits >= b.maxHits ? BLDG_COLLAPSE_DUE : BLDG_STANDING;
        }
    }
    if (hits < b.maxHits) return;
    if ((gs->frameCount & 7) == 0) explodeBurstNear(obj->pos, kBuildingBurstRange);
    if (b.engine.state == BLDG_COLLAPSE_DUE) {
        collapseStart(obj, b, gs);
    } else if (b.engine.state == BLDG_COLLAPSING) {
        // The lower limit of 1 keeps the modulo from dividing by zero.
        b.collapseCounter = (b.collapseCounter + 1) % std::max(b.collapsePeriod, 1);
        if (b.collapseCounter == 0) {
            obj->flags |= OBJ_KILLED;
            objectKillUnlessDead(obj);
        }
    }
    // Keeps the collapse sound at the building while it plays, then forgets the handle so that it
    // is not updated again.
    if (b.collapseSound != 0) {
        if (gScriptServices.soundBusy(b.collapseSound))
            soundUpdateAt(obj, b.collapseSound, 0, kBuildingCollapseVolume, kBuildingCollapseRange);
        else
            b.collapseSound = 0;
    }
}

// Only the hero's attacks count here. The boss calls buildingTakeHit directly, except at the
// theatre, where its bolt passes a made-up contact record to this method.
void bldgCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    BuildingData& b = scriptData<BuildingData>(obj);
    if (!contactIsPlayerAttack(c, gs) || buildingHits(obj->placement) >= b.maxHits) return;
    buildingTakeHit(obj, gs);
    // The boss's contact names the robot as the other object, so only the hero can earn the flag,
    // and only while holding something.
    if (b.theatre && c->other != nullptr && c->other == gs->player) {
        const PlayerState* ps = playerState(gs);
        if (ps != nullptr && ps->u32(pst::kHeldObject) != 0) playerFlagsWord(gs->player) |= kTheatreHeroFlag;
    }
}

const ObjectScript kBuildingRows[] = {
    {"bldg____", "vuzzil__", bldgInit, bldgProcess, bldgCollide},
    {},
};
