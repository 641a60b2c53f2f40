/*
 * Drives each hazard through an init, process and collide function listed in the table at the end,
 * keeping its state in the object's own script data. A generator counts frames and spawns
 * boulders, which step along a key path and burst chips at listed keys. A plant cycles through a
 * state machine, spawning balls or throwing a collectable, and gives each ball its heading. A lava
 * drop plays two key sets in turn, then splashes and dies. Chips and drops are particles whose
 * init and update functions hand over to the shared bounce-shard routine. The plants also share
 * gSpit, which outlives them and is cleared by spitpltLevelReset.
 */
#include "game/scripts/prehst/hazards.h"

#include <initializer_list>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/objref.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/routines/bounceshard.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kKillShrink = 5;
// Passed after position and velocity, the order in which boulderChipInit takes position, velocity
// and acceleration.
constexpr SVector kChipSpin{0, -1, -5};

// What every spitting plant of the level shares.
struct SpitShared {
    int32_t windUp; // frames of the wind-up before a collectable is spat
    int32_t spread; // steps the throw's direction, by 113 after each use
};
SpitShared gSpit{};

// The null test on the other object matters when there is no hero: two null pointers would
// otherwise compare equal and count as a contact.
bool heroContact(const CollisionRecord* c, const GameState* gs) {
    return c != nullptr && c->otherKind == kContactHit && c->other != nullptr && c->other == gs->player;
}

int32_t blockWord(Addr32 block, uint32_t offset) {
    return rdI32(ptr32<uint8_t>(block + offset, 4));
}

// A random velocity in a random direction: each horizontal part has its own random magnitude.
SVector burstVelocity(int32_t base, int32_t range, int32_t rise, int32_t riseRange) {
    // One turn is 4096 steps and rcos and rsin are scaled by 4096, hence the divisions below. For
    // base 40 and range 10 a magnitude is 40 to 49, so at angle 0 the result is that magnitude
    // along x and 0 along y. The range tests avoid a remainder by zero.
    const int32_t a = crt::rand() & 4095;
    const int32_t sx = base + (range > 0 ? crt::rand() % range : 0);
    const int32_t sy = base + (range > 0 ? crt::rand() % range : 0);
    const int32_t up = rise + (riseRange > 0 ? crt::rand() % riseRange : 0);
    return SVector{int16_t((sx * rcos(a)) / 4096), int16_t((sy * rsin(a)) / 4096), int16_t(up)};
}

// Throws up to kBoulderChips shards from a point below the boulder's origin, using the model
// picked by chipModel. The empty-model test also protects the remainder in the loop.
void burstChips(Object* obj) {
    const Model* model = chipModel(obj->def);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    const SVector at{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - kBoulderChipDrop)};
    for (int32_t i = 0; i < kBoulderChips; ++i) {
        const SVector v = burstVelocity(40, 10, 25, 20);
        // The polygons are reused in turn: with 6 of them, the 15 chips take 0 to 5 twice and then
        // 0 to 2.
        FxParticle* chip = fxSpawnShardWith(model, modelPolygon(model, uint32_t(i) % model->polygonCount()), &at, &v,
                                            &kChipSpin, gFxSystem, boulderChipInit, boulderChipUpdate, nullptr,
                                            kBoulderChipLife);
        // A failed spawn ends the burst, leaving the chips already made.
        if (chip == nullptr) return;
        // A chip of a textured model shows the model's texture animation, each from a random phase.
        fxAnimateFromModel(chip, model);
        if (chip->flags & FXP_ANIMATED) chip->uvCounter = uint32_t(crt::rand());
    }
}

} // namespace

// ---- Boulder generator and boulder ----------------------------------------------------------------

void bldrgenInit(Object* obj, GameState*) {
    BldrgenData& g = scriptData<BldrgenData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (obj->params == 0) return;
    if (blockWord(obj->params, bldrp::kFirstDelay) != 0) {
        g.engine.state = 1;
        g.counter = 0;
    } else {
        g.engine.state = 0;
        // Starting at a full period makes the first process call release a boulder at once.
        g.counter = blockWord(obj->params, bldrp::kPeriod);
    }
}

// Without a block there is nothing to release.
void bldrgenProcess(Object* obj, GameState*) {
    BldrgenData& g = scriptData<BldrgenData>(obj);
    if (obj->params == 0) return;
    const int32_t period = blockWord(obj->params, bldrp::kPeriod);
    g.counter += 1;
    if (g.engine.state == 1) {
        if (g.counter >= blockWord(obj->params, bldrp::kFirstDelay)) {
            // The delay ends with a full counter but releases nothing yet. With a first delay of
            // 30, call 30 switches the state and call 31 spawns; later boulders follow one period
            // apart.
            g.counter = period;
            g.engine.state = 0;
        }
        return;
    }
    if (g.counter >= period) {
        objectSpawnFromTable(obj, kBoulderRow);
        g.counter = 0;
    }
}

void bldrgenCollide(Object*, GameState*) {}

// The block is the one the generator reads too; boulderProcess takes its impact list from it.
void boulderInit(Object* obj, GameState*) {
    BoulderData& b = scriptData<BoulderData>(obj);
    b.engine.state = 0;
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    b.impactIndex = 0;
    b.params = obj->params;
}

void boulderProcess(Object* obj, GameState*) {
    BoulderData& b = scriptData<BoulderData>(obj);
    // A nonzero result ends the boulder before the impact list is looked at, so no chips burst on
    // that frame.
    if (objectEvalKeys(obj, &b.engine.keys[0], &b.engine.keys[1], nullptr, 1) != 0) {
        objectKillEx(obj, kKillShrink, -1);
        return;
    }
    if (b.params == 0) return;
    const uint32_t count = uint32_t(blockWord(b.params, bldrp::kImpactCount));
    const Addr32 keys = uint32_t(blockWord(b.params, bldrp::kImpactKeys));
    // Listed numbers are one higher than the cursor's key: an entry of 5 fires while the cursor is
    // at key 4. Only the entry at impactIndex is compared, so the list must follow the order of
    // the path, and an entry that is never matched holds back those after it. Advancing the index
    // makes each entry fire once, though equal neighbours fire together.
    while (uint32_t(b.impactIndex) < count &&
           uint32_t(b.engine.keys[0].key() + 1) == rd32(ptr32<uint8_t>(keys + 4 * uint32_t(b.impactIndex), 4))) {
        prehstSound(obj, kBoulderImpactSound);
        b.impactIndex += 1;
        burstChips(obj);
    }
}

void boulderCollide(Object* obj, GameState* gs) {
    // Testing invulnerability before the sounds keeps the contact silent as well as harmless.
    if (!heroContact(obj->collision, gs) || playerIsInvulnerable()) return;
    prehstSound(obj, kBoulderCrushSound, 200);
    prehstSound(obj, kBoulderCrushSound, 0);
    playerHurtForced(obj, gs);
}

// The shard is filled in first, then adjusted for bouncing. The settings must be the same
// kBoulderChip that boulderChipUpdate passes.
void boulderChipInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* obj,
                     const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                     const SVector* acceleration, FxSystem* fx, int16_t life) {
    fxInitShard(p, update, emitter, obj, polygon, vertices, position, velocity, acceleration, fx, life);
    bounceShardInit(p, kBoulderChip);
}

void boulderChipUpdate(FxParticle* p, FxSystem* fx) {
    bounceShardUpdate(p, fx, kBoulderChip);
}

// ---- Spitting plant and spit ball -----------------------------------------------------------------

void spitpltLevelReset() {
    // Static storage survives a level change, so without this a new level would start with the old
    // wind-up count and throw direction.
    gSpit = SpitShared{};
}

void spitpltInit(Object* obj, GameState*) {
    scriptData<SpitpltData>(obj).engine.state = SPIT_IDLE;
}

namespace {

// Spreads the balls evenly round the turn: headings 0, 819, 1638, 2457 and 3276 out of 4096.
// sptballInit does not write the heading, so it cannot undo this value.
void spitBalls(Object* obj) {
    ObjectDef* ball = objectDefFind("sptball_");
    for (int32_t i = 0; i < kSpitBalls; ++i)
        if (Object* b = objectSpawnChild(obj, ball)) scriptData<SptballData>(b).heading = i * kSpitBallSpread;
}

// Gives a step from -15 to 14 that looks random but follows a fixed sequence. From a spread of 0
// the results are -15, then 113 % 30 - 15 = 8, then 226 % 30 - 15 = 1. Each throw uses two of
// them, one per axis.
int32_t spreadStep() {
    const int32_t step = gSpit.spread % 30 - 15;
    gSpit.spread += kSpitSpreadStep;
    if (gSpit.spread < 0) gSpit.spread = 0;
    return step;
}

// Spawns the collectable and sets up its flight, which flyCola carries on frame by frame. Without
// a parameter block or a spawned object the plant just goes idle, and the stored count stays as it
// was.
void throwCola(Object* obj, SpitpltData& s) {
    if (obj->params == 0) {
        s.engine.state = SPIT_IDLE;
        return;
    }
    Object* cola = objectSpawnChild(obj, objectDefFind("cola____"));
    if (cola == nullptr) {
        s.engine.state = SPIT_IDLE;
        return;
    }
    cola->pos.z = int16_t(obj->pos.z + kSpitColaRaise);
    uint8_t* count = ptr32<uint8_t>(obj->params, 4);
    const int32_t left = rdI32(count) - 1;
    // The count is written back into the parameter block itself, not into script data. Reaching
    // zero marks this throw as the last, after which the plant dies.
    wr32(count, uint32_t(left));
    if (left < 1) s.lastOne = 1;
    s.dx = spreadStep();
    s.dy = spreadStep();
    s.verticalSpeed = 50;
    s.gravity = -3;
    // Without a collide function the collectable cannot react to a touch in flight; flyCola binds
    // it again on landing.
    cola->collide = nullptr;
    s.restoreSphere = 0;
    if (cola->def != nullptr && (cola->def->flags() & DEF_EFFECT_HANDLES)) {
        objectReleaseEffects(cola);
        s.restoreSphere = 1;
    }
    // Held through a reference rather than a bare pointer, because the collectable may be gone
    // before it lands.
    objectRefSet(&s.cola, cola);
    s.engine.state = SPIT_COLA_FLYING;
}

void flyCola(Object* obj, SpitpltData& s) {
    Object* cola = objectRefGet(s.cola);
    if (cola == nullptr) {
        s.engine.state = s.lastOne ? SPIT_DIES : SPIT_IDLE;
        return;
    }
    // Speed changes before the move, so the first rise is 47, not 50. From 300 above the plant
    // these steps peak at 692 on frame 16 and land on frame 38.
    s.verticalSpeed += s.gravity;
    cola->pos.x = int16_t(cola->pos.x + s.dx);
    cola->pos.y = int16_t(cola->pos.y + s.dy);
    if (cola->pos.z + s.verticalSpeed > obj->pos.z) {
        cola->pos.z = int16_t(cola->pos.z + s.verticalSpeed);
        return;
    }
    // Landing snaps to the plant's height, then gives back the collide function and, if throwCola
    // released it, the collision sphere.
    cola->pos.z = obj->pos.z;
    objectBindCollide(cola);
    if (s.restoreSphere) objectInitCollision(cola);
    s.engine.state = s.lastOne ? SPIT_DIES : SPIT_IDLE;
}

} // namespace

void spitpltProcess(Object* obj, GameState*) {
    SpitpltData& s = scriptData<SpitpltData>(obj);
    switch (s.engine.state) {
    case SPIT_IDLE:
        obj->frame = int16_t(obj->frame + 1);
        if (obj->frame >= animFramesOf(obj, obj->anim)) setAnimation(obj, 0, 0);
        // Idle time is counted apart from the looping animation, so a spit may start at any point
        // of the loop.
        if (++s.counter >= kSpitIdleFrames) {
            s.counter = 0;
            s.engine.state = SPIT_SPIT;
            setAnimation(obj, 1, 0);
        }
        break;
    case SPIT_SPIT:
        objectAnimate(obj, -1);
        if (obj->frame == kSpitFrame) spitBalls(obj);
        if (obj->frame == animFramesOf(obj, obj->anim) - 1) {
            setAnimation(obj, 0, 0);
            s.engine.state = SPIT_IDLE;
        }
        break;
    case SPIT_WIND_UP:
        // This counter belongs to all plants, not to one, so it must be put back to zero when it
        // runs out.
        if (++gSpit.windUp >= kSpitWindUp) {
            gSpit.windUp = 0;
            s.engine.state = SPIT_THROW_COLA;
        }
        break;
    case SPIT_THROW_COLA: throwCola(obj, s); break;
    case SPIT_COLA_FLYING: flyCola(obj, s); break;
    case SPIT_DIES:
        prehstSound(obj, kSpitDeathSound);
        objectKillEx(obj, kKillShrink, 3);
        break;
    default: break;
    }
}

// An attack overrides whatever state the plant is in; the next process call in that state plays
// the sound and kills it.
void spitpltCollide(Object* obj, GameState* gs) {
    if (obj->collision == nullptr || !contactIsPlayerAttack(obj->collision, gs)) return;
    scriptData<SpitpltData>(obj).engine.state = SPIT_DIES;
    setAnimation(obj, 1, 0);
}

void sptballInit(Object* obj, GameState*) {
    SptballData& b = scriptData<SptballData>(obj);
    b.speed = kSptballSpeed;
    b.verticalSpeed = kSptballRise;
    const Object* parent = objectParent(obj);
    // The floor is taken before the ball is raised, so a ball without a parent still has 128 units
    // to fall.
    b.floor = parent != nullptr ? parent->pos.z : obj->pos.z;
    obj->pos.z = int16_t(obj->pos.z + kSptballRaise);
}

void sptballProcess(Object* obj, GameState*) {
    SptballData& b = scriptData<SptballData>(obj);
    if (b.engine.state == 1) {
        obj->scale.x = int16_t(obj->scale.x - kSptballShrink);
        obj->scale.y = int16_t(obj->scale.y - kSptballShrink);
        obj->scale.z = int16_t(obj->scale.z - kSptballShrink);
        // Only x is tested, so the scales are expected to start equal. From 4096 the ball shrinks
        // to 824 after 8 frames and 415 after 9, where it is removed.
        if (obj->scale.x <= kSptballGone) objectKillUnlessDead(obj);
        return;
    }
    // The speed drops by 1 a frame from 30 and stops at -24. A ball starting 128 above its floor
    // lands on frame 65.
    if (b.verticalSpeed > kSptballFall) b.verticalSpeed -= 1;
    if (obj->pos.z + b.verticalSpeed > b.floor)
        obj->pos.z = int16_t(obj->pos.z + b.verticalSpeed);
    else
        b.engine.state = 1;
    obj->pos.x = int16_t(obj->pos.x + b.speed * rcos(b.heading) / 4096);
    obj->pos.y = int16_t(obj->pos.y + b.speed * rsin(b.heading) / 4096);
    // Turning by 32 a frame bends the path into a curve, a full circle taking 128 frames. The mask
    // keeps the heading within one turn.
    b.heading = (b.heading + kSptballTurn) & 4095;
}

void sptballCollide(Object* obj, GameState* gs) {
    if (heroContact(obj->collision, gs)) playerHurtByObject(obj, gs);
}

// ---- Lava drop ------------------------------------------------------------------------------------

namespace {

// A null block gives all zeros, so the drop count is 0 and the splash throws nothing.
LavaDropParams dropParamsAt(Addr32 block) {
    LavaDropParams d{};
    if (block != 0) d = *ptr32<LavaDropParams>(block);
    return d;
}

// The key set a phase plays: the current model's own while forming, the placement's while falling.
KeySet* phaseKeys(const Object* obj, int16_t phase) {
    if (phase == 0) {
        const Model* m = objectModel(obj);
        const Addr32 set = m != nullptr ? rd32(reinterpret_cast<const uint8_t*>(m) + kModelDefaultKeySet) : 0;
        return set != 0 ? ptr32<KeySet>(set) : nullptr;
    }
    const Addr32 set = obj->placement != nullptr ? obj->placement->keySet() : 0;
    return set != 0 ? ptr32<KeySet>(set) : nullptr;
}

// Throws one shard, made from polygon 0 of the model after the one the object shows; the caller
// repeats it for the whole count.
void lavadrpEmitDrops(Object* obj, const LavaDropParams& d) {
    const Model* model = obj->def != nullptr ? defModel(obj->def, uint32_t(obj->model + 1)) : nullptr;
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    const SVector spin{0, -1, int16_t(-d.spin)};
    const SVector v = burstVelocity(d.baseSpeed, d.speedRange, d.baseRise, d.riseRange);
    fxSpawnShard(model, modelPolygon(model, 0), &obj->pos, &v, &spin, gFxSystem, lavaDropInit, lavaDropUpdate,
                 d.life);
}

} // namespace

void lavadrpInit(Object* obj, GameState*) {
    LavadrpData& l = scriptData<LavadrpData>(obj);
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    keyCursorsReset(obj, &l.engine.keys[0], &l.engine.keys[1], &l.engine.keys[2]);
    // The marks go on after the reset, so that it cannot overwrite them.
    for (KeyCursor& k : l.engine.keys)
        k.set(k.key(), uint16_t((k.timeWord() & 1) | kLavaCursorMark));
    setAnimation(obj, 0, 0);
    l.phase = 0;
    l.drop = dropParamsAt(obj->typeData);
}

void lavadrpProcess(Object* obj, GameState*) {
    LavadrpData& l = scriptData<LavadrpData>(obj);
    KeyCursor* cursors[3] = {&l.engine.keys[0], &l.engine.keys[1], &l.engine.keys[2]};
    KeySet* set = phaseKeys(obj, l.phase);
    if (l.phase == 1) animAdvance(obj, 0);
    // A missing key set counts as finished, so the drop moves to its next phase instead of waiting
    // forever.
    const bool ended = set == nullptr || objectStepKeys(obj, set, cursors, 1, 0) != 0;
    if (!ended) return;
    if (l.phase == 0) {
        // The same cursors now serve a different key set, so they must start again from its
        // beginning.
        keyCursorsReset(obj, cursors[0], cursors[1], cursors[2]);
        l.phase = 1;
        return;
    }
    // The placement's block, when there is one, replaces the type data read at init.
    if (obj->params != 0) l.drop = dropParamsAt(obj->params);
    for (int32_t i = 0; i < l.drop.count; ++i)
        lavadrpEmitDrops(obj, l.drop);
    objectKillEx(obj, -1, 0);
}

void lavadrpCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    // The primitive is checked for null here because its byte 4 is read next; a contact hurts only
    // when that byte is 0.
    if (!heroContact(c, gs) || c->otherPrim == 0) return;
    if (ptr32<uint8_t>(c->otherPrim, 8)[4] == 0) playerHurtForced(obj, gs);
}

void lavaDropInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* obj,
                  const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                  const SVector* acceleration, FxSystem* fx, int16_t life) {
    fxInitShard(p, update, emitter, obj, polygon, vertices, position, velocity, acceleration, fx, life);
    bounceShardInit(p, kLavaDrop);
}

void lavaDropUpdate(FxParticle* p, FxSystem* fx) {
    bounceShardUpdate(p, fx, kLavaDrop);
}

// The array is declared without a size, so the row of nulls marks its end; new rows go before it.
const ObjectScript kHazardRows[] = {
    {"bldrgen_", "prehst__", bldrgenInit, bldrgenProcess, bldrgenCollide},
    {"boulder_", "prehst__", boulderInit, boulderProcess, boulderCollide},
    {"spitplt_", "prehst__", spitpltInit, spitpltProcess, spitpltCollide},
    {"sptball_", "prehst__", sptballInit, sptballProcess, sptballCollide},
    {"lavadrp_", "prehst__", lavadrpInit, lavadrpProcess, lavadrpCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
