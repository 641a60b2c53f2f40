// The falling-object generator and the objects it drops.
#include "game/scripts/cartoon/fallobj.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/player/playercarry.h"
#include "game/player/playerdamage.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/puffs.h"
#include "platform/sys/crt.h"

namespace {

constexpr int16_t kDefaultFade = 500, kDefaultGravity = -5, kDefaultVelocity = -30;
// The lowest int16 value: no int16 height lies below it, so the landing test in fallobjProcess
// cannot pass until a real ground height has replaced it.
constexpr int16_t kNoGround = -32768;
constexpr int32_t kLandSound = 2316;
constexpr int16_t kLandingFrames = 30, kShrinkStep = 800;
constexpr int32_t kBurstDrops = 32;
constexpr int32_t kShockFrames = 60;
// The stars over a struck hero: z offset, scale, segment, z scale, lifetime.
constexpr int32_t kStarsZ = 20, kStarsScale = 8192, kStarsSegment = 13, kStarsScaleZ = 8192, kStarsLife = 120;

struct Block {
    int16_t height, lead;
    int32_t radius;
    int16_t min, max, count, atGenerator;
    Addr32 entries;
};

// Copies the generator's parameters out of its raw block; false without one. A negative count
// becomes 0, and so does the count of a block without an entry list, so the loops over the entries
// never follow a null list.
bool block(const Object* obj, Block* b) {
    if (obj->params == 0) return false;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, fallgenp::kBytes);
    b->height = rdI16(p + fallgenp::kHeight);
    b->lead = rdI16(p + fallgenp::kLead);
    b->radius = rdI32(p + fallgenp::kRadius);
    b->min = rdI16(p + fallgenp::kMin);
    b->max = rdI16(p + fallgenp::kMax);
    b->count = std::max<int16_t>(rdI16(p + fallgenp::kCount), 0);
    b->atGenerator = rdI16(p + fallgenp::kAtGenerator);
    b->entries = rd32(p + fallgenp::kEntries);
    if (b->entries == 0) b->count = 0;
    return true;
}

uint8_t* entry(const Block& b, int32_t i) {
    return ptr32<uint8_t>(b.entries + fallgenp::kEntryBytes * uint32_t(i), fallgenp::kEntryBytes);
}

// The next wait: min + rand % (max - min); the minimum when the range is empty or reversed.
int32_t period(const Block& b) {
    // The maximum itself is never drawn: 90 and 180 give 90 to 179. The test also keeps the
    // modulus above zero.
    return b.max > b.min ? b.min + crt::rand() % (b.max - b.min) : b.min;
}

bool isGenerator(const Object* obj) {
    return obj != nullptr && obj->def != nullptr && obj->def->scriptName() != 0 &&
           std::memcmp(ptr32<const char>(obj->def->scriptName(), 8), "fallgen_", 8) == 0;
}

// Sets the hold-off of the generator that dropped `obj`. Only a generator keeps a hold-off word: another
// parent's script area, or a generator freed since (its record perhaps another generator's now), is
// left alone.
void holdOffParent(const Object* obj, int32_t frames) {
    Object* parent = objectParent(obj);
    if (isGenerator(parent)) scriptData<FallGenData>(parent).holdOff = frames;
}

// Type data of a dropped type, the defaults without it.
struct Kind {
    int16_t fade = kDefaultFade, mode = 0, gravity = kDefaultGravity, velocity = kDefaultVelocity;
};
Kind kind(const Object* obj) {
    Kind k;
    if (obj->typeData == 0) return k;
    const uint8_t* p = ptr32<const uint8_t>(obj->typeData, fallobjp::kBytes);
    k.fade = rdI16(p + fallobjp::kFade);
    k.mode = rdI16(p + fallobjp::kMode);
    k.gravity = rdI16(p + fallobjp::kGravity);
    k.velocity = rdI16(p + fallobjp::kVelocity);
    return k;
}

Object* attachedOf(const FallObjData& s) {
    return objectRefGet(s.attached);
}

} // namespace

void spawnLandingPuff(const SVector& point, const ObjectDef* puff, FxSystem* fx) {
    if (puff == nullptr) return;
    spawnPuffs(defModel(puff, 0), point, kLandingPuffVelocities, kPuffCount, 0, fx);
}

void spawnParticleBurst(const SVector& point, int n) {
    const SVector acceleration{0, 0, -5};
    for (int i = 0; i < n; ++i) {
        const int16_t vx = int16_t(crt::rand() % 30 - 15);
        const int16_t vy = int16_t(crt::rand() % 30 - 15);
        const int16_t vz = int16_t(crt::rand() % 10 + 25);
        const SVector velocity{vx, vy, vz};
        fxSpawnFromEffectModel(&point, &velocity, &acceleration, point.z);
    }
}

Object* fallgenDrop(Object* generator, ObjectDef* def, Object* hero) {
    Block b{};
    if (!block(generator, &b) || def == nullptr) return nullptr;
    Object* child = objectSpawnChild(generator, def);
    if (child == nullptr) return nullptr;
    if (b.atGenerator == 1 || hero == nullptr) {
        child->pos = generator->pos;
    } else {
        // The hero's last movement, pos minus refPos, is multiplied by the lead: at x 110 after
        // 100, a lead of 15 puts the drop at 260. His height is taken as it is, without lead.
        child->pos = SVector{int16_t(hero->pos.x + (hero->pos.x - hero->refPos.x) * b.lead),
                             int16_t(hero->pos.y + (hero->pos.y - hero->refPos.y) * b.lead), hero->pos.z};
    }
    child->pos.z = int16_t(child->pos.z + b.height);
    scriptData<FallObjData>(child).dropHeight = b.height;
    return child;
}

// Turns the entry weights into running sums for the draw in fallgenProcess: weights 3, 0, 5 give
// sums 3, 3, 8 and a total of 8. A negative weight counts as 0, so the sums never fall. The
// weights themselves stay untouched, so another run over the same block writes the same sums.
void fallgenInit(Object* obj, GameState*) {
    obj->flags |= OBJ_HIDDEN;
    Block b{};
    if (!block(obj, &b)) return;
    FallGenData& g = scriptData<FallGenData>(obj);
    int32_t total = 0;
    for (int32_t i = 0; i < b.count; ++i) {
        uint8_t* e = entry(b, i);
        total += std::max<int16_t>(rdI16(e + fallgenp::kEntryWeight), 0);
        wr16(e + fallgenp::kEntryCumulative, uint16_t(int16_t(std::min<int32_t>(total, INT16_MAX))));
    }
    g.total = total;
    g.timer = period(b);
}

void fallgenProcess(Object* obj, GameState* gs) {
    Block b{};
    if (!block(obj, &b)) return;
    FallGenData& g = scriptData<FallGenData>(obj);
    Object* hero = gs->player;
    // The timer stands still during a hold-off, but keeps falling while the hero is out of reach,
    // so an overdue drop comes on the first pass that finds him in range.
    if (g.holdOff < 0) g.timer -= 1;
    if (hero != nullptr && g.total > 0 && g.timer < 0 && g.holdOff < 0 &&
        playerStateWord(hero) != uint32_t(kFallShockedState)) {
        // Coordinate differences can reach 65535, whose square overflows 32 bits, so the sum is
        // taken in 64. The block's radius is already squared.
        const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
        if (dx * dx + dy * dy + dz * dz < b.radius) {
            const int32_t r = crt::rand() % g.total;
            // Takes the first entry whose running sum lies above the draw. With sums 3, 3, 8 a
            // draw of 0 to 2 takes the first entry and 3 to 7 the third; the second, of weight 0,
            // is never taken.
            for (int32_t i = 0; i < b.count; ++i) {
                const uint8_t* e = entry(b, i);
                if (r >= rdI16(e + fallgenp::kEntryCumulative)) continue;
                const Addr32 def = rd32(e + fallgenp::kEntryDef);
                if (def != 0) fallgenDrop(obj, ptr32<ObjectDef>(def), hero);
                break;
            }
            // Restarts even when the entry names no definition or the spawn fails, so the next try
            // waits a full period.
            g.timer = period(b);
        }
    }
    // Runs on below 0, since only a negative value releases the generator: a hold-off of 30 found
    // at the start of a pass blocks 31 passes.
    g.holdOff -= 1;
}

void fallobjInit(Object* obj, GameState*) {
    const Kind k = kind(obj);
    FallObjData& s = scriptData<FallObjData>(obj);
    s = FallObjData{};
    // The bit goes into the definition, which the objects of this type share, not into this object
    // alone.
    if (obj->def != nullptr) wr32(obj->def->raw, obj->def->flags() | 0x2000000);
    obj->flags |= OBJ_PROBING;
    s.fade = k.fade;
    s.velocity = k.velocity;
    s.gravity = k.gravity;
    const ObjectDef* puff = objectDefFind("elmpuff_");
    s.puffDef = puff != nullptr ? addr32(puff) : 0;
    s.bounces = kFallBounces;
    obj->groundZ = kNoGround;
    holdOffParent(obj, kFallHoldOffDrop);
}

void fallobjProcess(Object* obj, GameState*) {
    FallObjData& s = scriptData<FallObjData>(obj);
    Object* attached = attachedOf(s);
    const SVector ground{obj->pos.x, obj->pos.y, obj->groundZ};
    switch (s.state) {
    case FALLOBJ_FALLING:
        // Gravity is added before the move, so with the defaults the first pass falls 35 units and
        // the second 40.
        s.velocity += s.gravity;
        obj->pos.z = int16_t(obj->pos.z + s.velocity);
        if (attached != nullptr) attached->pos.z = int16_t(attached->pos.z + s.velocity);
        if (obj->pos.z < obj->groundZ) {
            gScriptServices.soundPlayAt(obj, kLandSound, 0, 100, 3500);
            spawnParticleBurst(ground, kBurstDrops);
            spawnLandingPuff(obj->pos, s.puffDef != 0 ? ptr32<ObjectDef>(s.puffDef) : nullptr, gFxSystem);
            s.landing = kLandingFrames;
            s.state = FALLOBJ_LANDED;
            // Halves the overshoot: with the ground at 0 and the object at -40 it rests at -20.
            // The puff has already been spawned at the lower position.
            obj->pos.z = int16_t((obj->pos.z + obj->groundZ) / 2);
            if (attached != nullptr) attached->pos = ground;
        }
        break;
    case FALLOBJ_LANDED:
        objectAnimate(obj, -1);
        if (obj->frame >= animFrameCount(obj) - 1) {
            // The counter is lowered at each end of the animation, so in mode 2 it goes 3, 2, 1, 0
            // and the object vanishes at the third end; in other modes it vanishes at the first.
            if (kind(obj).mode == 2) {
                setAnimation(obj, 1, 0);
                if (--s.bounces <= 0) s.state = FALLOBJ_VANISHING;
            } else {
                s.state = FALLOBJ_VANISHING;
            }
        }
        break;
    case FALLOBJ_VANISHING: {
        if (attached != nullptr) attached->pos = ground;
        for (int16_t* sc : {&obj->scale.x, &obj->scale.y, &obj->scale.z})
            *sc = int16_t(*sc - kShrinkStep);
        // The step is an eighth of the type's full fade, read again because s.fade itself shrinks:
        // 500 gives 62 a pass.
        s.fade = int16_t(s.fade - (kind(obj).fade >> 3));
        // Whichever runs out first ends the object. From a scale of 4096, x turns negative on the
        // sixth pass, before a fade of 500 does on the ninth. The scale is then zeroed so that no
        // negative size stays behind.
        if (obj->scale.x < 0 || s.fade < 0) {
            obj->scale = SVector{0, 0, 0};
            s.fade = 1;
            objectKill(obj);
        }
        break;
    }
    default:
        break;
    }
}

void fallobjCollide(Object* obj, GameState* gs) {
    FallObjData& s = scriptData<FallObjData>(obj);
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    // Only the fall can hurt the hero; contact is ignored from the landing on.
    if (c == nullptr || hero == nullptr || c->other != hero || s.state != FALLOBJ_FALLING) return;
    if (hero->scale.z != 4096) return; // a squashed hero is left alone
    // Overwrites what is left of the shorter hold-off set at the drop, so a hit delays the next
    // drop further.
    holdOffParent(obj, kFallHoldOffStruck);
    playerHurtShock(obj, gs, kShockFrames);
    // Hit points are read after the hurt, so a hero left with none gets no stars.
    if (gs->hitPoints > 0) objectSpawnStars(hero, kStarsZ, kStarsScale, kStarsSegment, kStarsScaleZ, kStarsLife);
}

const ObjectScript kFallRows[] = {
    {"fallgen_", "looney__", fallgenInit, fallgenProcess, objectNullHandler},
    {"fallobj_", "looney__", fallobjInit, fallobjProcess, fallobjCollide},
    {},
};
