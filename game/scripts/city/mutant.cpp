// The mutant walks its key path until the hero comes near, rises, gathers a charge of sparks and then
// fires shots at the hero while it swings about a pivot, sinking back to its walk when the hero leaves.
// Only the charge protects it: then a touch or an attack hurts the hero instead.
#include "game/scripts/city/mutant.h"

#include <initializer_list>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/playerdamage.h"
#include "game/player/playerdeath.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kPivotReach = 320;   // the pivot stands this far beside the risen mutant
constexpr int32_t kZWindow = 256;      // the hero's height window around the mutant
constexpr int32_t kChargeTop = 1024;   // a charge ends in a shot up to this far above it
constexpr int32_t kWalkLoopEnd = 50, kWalkLoopStart = 17;
constexpr int16_t kWalkStep = 28, kTurnStep = 64;
constexpr int32_t kSparkStart = 31;
constexpr int32_t kGatherReach = 160, kGatherRise = 320;
constexpr int32_t kSparkSide = 85, kSparkRing = 250, kSparkRise = 32, kSparkSpread = 412;
constexpr int32_t kSparkFlight = 9;  // the velocity reaches the gathering point in this many steps
constexpr int16_t kFlightLife = 11;  // below this life a spark flies
constexpr int16_t kGatherStep = 4;   // corner offsets move this far a frame before the flight

struct MutantData {
    ScriptWords engine; // state
    int32_t radiusSq;
    int32_t pivotX, pivotY;
    int32_t sparkLife;
    KeyCursor keyCursor;
};

struct ShotData {
    int16_t startX, startY;
    int16_t speed, range;
};

int32_t lastFrame(const Object* obj) {
    return animFrameCount(obj) - 1;
}
bool onLastFrame(const Object* obj) {
    return obj->frame == lastFrame(obj);
}

int32_t heroDistanceSq(const Object* obj, const Object* hero) {
    const int32_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y;
    return dx * dx + dy * dy;
}
bool inReach(const Object* obj, const Object* hero) {
    return heroDistanceSq(obj, hero) <= scriptData<MutantData>(const_cast<Object*>(obj)).radiusSq;
}
bool heroWithin(const Object* obj, const Object* hero, int32_t below, int32_t above) {
    return hero->pos.z >= obj->pos.z - below && hero->pos.z <= obj->pos.z + above;
}

int32_t cosTimes(int32_t r, int32_t angle) {
    return fx::mul12(r, rcos(angle));
}
int32_t sinTimes(int32_t r, int32_t angle) {
    return fx::mul12(r, rsin(angle));
}

void startCharge(Object* obj) {
    MutantData& m = scriptData<MutantData>(obj);
    m.engine.state = MUTANT_CHARGE;
    setAnimation(obj, MUTANT_ANIM_CHARGE, 0);
    m.sparkLife = kSparkStart;
}

void startSink(Object* obj) {
    scriptData<MutantData>(obj).engine.state = MUTANT_SINK;
    setAnimation(obj, MUTANT_ANIM_RISE, 0);
    obj->frame = int16_t(lastFrame(obj));
}

// One spark of the charge: two shards of the "mtntfx__" model that gather beside the mutant and then
// fly to the point in front of it, timed so that every spark of the charge arrives together.
void emitSpark(Object* obj) {
    MutantData& m = scriptData<MutantData>(obj);
    const ObjectDef* fxDef = objectDefFind("mtntfx__");
    if (m.sparkLife >= 2) --m.sparkLife;
    const int32_t h = objectHeading(obj);
    const int32_t px = obj->pos.x + cosTimes(kGatherReach, h - 1024);
    const int32_t py = obj->pos.y + sinTimes(kGatherReach, h - 1024);
    const int32_t pz = obj->pos.z + kGatherRise;
    const int32_t r = crt::rand() & fx::kAngleMask;
    const int32_t sx = obj->pos.x + cosTimes(kSparkSide, h + 1024) + cosTimes(kSparkRing, r);
    const int32_t sy = obj->pos.y + sinTimes(kSparkSide, h + 1024) + sinTimes(kSparkRing, r);
    const int32_t sz = obj->pos.z + kSparkRise + crt::rand() % kSparkSpread;
    const SVector v{int16_t((px - sx) / kSparkFlight), int16_t((py - sy) / kSparkFlight),
                    int16_t((pz - sz) / kSparkFlight)};
    const Model* model = fxDef != nullptr ? defModel(fxDef, 0) : nullptr;
    if (model == nullptr || gFxSystem == nullptr) return;
    const SVector at{fx::trunc16(sx), fx::trunc16(sy), fx::trunc16(sz)};
    FxParticle* first = fxShatterModel(&at, model, gFxSystem, int16_t(m.sparkLife + 10));
    if (first == nullptr) return;
    first->update = mutantFxCallback;
    first->velocity = v;
    if (FxParticle* partner = fxNext(first)) partner->velocity = v;
}

// The shot's init writes its rotation into the placement it shares; the placement's yaw is then cleared
// so that the shot flies along its own heading. The mutant takes that yaw into its own heading first, so
// that it is drawn (and swings) as before, and the shot starts along the heading it is drawn with.
void fireShot(Object* obj) {
    Placement* p = obj->placement;
    const int32_t placementYaw = p != nullptr ? p->yaw() : 0;
    Object* shot = objectSpawnChild(obj, objectDefFind("mtntsht_"));
    if (shot == nullptr) return;
    obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + placementYaw));
    shot->rot.z = obj->rot.z;
    if (p != nullptr) wr16(p->raw + 12, 0);
    shot->pos.z = int16_t(obj->pos.z + kMutantShotRise);
    ShotData& s = scriptData<ShotData>(shot);
    s.speed = kMutantShotSpeed;
    s.range = kMutantShotRange;
}

void walk(Object* obj, const Object* hero) {
    MutantData& m = scriptData<MutantData>(obj);
    if (inReach(obj, hero) && heroWithin(obj, hero, kZWindow, kZWindow)) {
        m.engine.state = MUTANT_RISE;
        setAnimation(obj, MUTANT_ANIM_RISE, 0);
        return;
    }
    if (const KeyTrack* track = objectKeyTrack(obj)) {
        keyTrackAdvance(track, &m.keyCursor);
        int16_t point[3] = {obj->pos.x, obj->pos.y, obj->pos.z};
        evalRotationTrack(track, &m.keyCursor, point);
        TurnSpeed step{kWalkStep, 0, 0};
        const SVector target{point[0], point[1], point[2]};
        objectPlayKeyframes(obj, &step, kTurnStep, 0, 0, &target, 0);
    }
    if (obj->frame >= kWalkLoopEnd) obj->frame = kWalkLoopStart;
    objectAnimate(obj, -1);
}

void fire(Object* obj, const Object* hero) {
    MutantData& m = scriptData<MutantData>(obj);
    // It swings about the pivot by the heading it is drawn with (its placement's yaw plus its own) and
    // turns its own toward the hero less the placement's yaw.
    const int32_t h = obj->rot.z, placementYaw = objectHeading(obj) - h;
    obj->pos.x = fx::trunc16(m.pivotX + cosTimes(kPivotReach, h + placementYaw - 1024));
    obj->pos.y = fx::trunc16(m.pivotY + sinTimes(kPivotReach, h + placementYaw - 1024));
    // It turns by at most 64 a frame and lands on its aim once within a step of it: it never stops
    // short of the hero, whichever side of heading 0 its aim lies.
    const int32_t t = ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) - 1024 - placementYaw;
    turnToward(&obj->rot.z, t, kTurnStep);
    if (!onLastFrame(obj)) {
        objectAnimate(obj, -1);
        if (obj->frame == kMutantFireFrame) fireShot(obj);
        return;
    }
    if (inReach(obj, hero) && heroWithin(obj, hero, kZWindow, kZWindow))
        startCharge(obj);
    else
        startSink(obj);
}

} // namespace

void mutantInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) {
        // A dead mutant's placement stays marked as spawned: it never comes back.
        if (obj->anim == MUTANT_ANIM_DEATH && obj->placement != nullptr)
            obj->placement->setFlags(obj->placement->flags() | PLACE_SPAWNED);
        return;
    }
    MutantData& m = scriptData<MutantData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    const uint32_t word = obj->params != 0 ? rd32(ptr32<uint8_t>(obj->params, 4)) : 0;
    m.radiusSq = word != 0 ? int32_t(word) : kMutantRadiusSq;
    setAnimation(obj, MUTANT_ANIM_WALK, 0);
    obj->flags |= OBJ_CLEANUP_INIT;
}

void mutantProcess(Object* obj, GameState* gs) {
    const Object* hero = gs->player;
    if (hero == nullptr) return;
    MutantData& m = scriptData<MutantData>(obj);
    switch (m.engine.state) {
    case MUTANT_WALK: walk(obj, hero); break;
    case MUTANT_RISE:
        if (!onLastFrame(obj)) {
            objectAnimate(obj, -1);
            break;
        }
        startCharge(obj);
        m.pivotX = obj->pos.x + cosTimes(kPivotReach, objectHeading(obj) + 1024);
        m.pivotY = obj->pos.y + sinTimes(kPivotReach, objectHeading(obj) + 1024);
        break;
    case MUTANT_CHARGE:
        if (!onLastFrame(obj)) {
            emitSpark(obj);
            objectAnimate(obj, -1);
        } else if (inReach(obj, hero) && heroWithin(obj, hero, kZWindow, kChargeTop)) {
            m.engine.state = MUTANT_FIRE;
            setAnimation(obj, MUTANT_ANIM_FIRE, 0);
        } else {
            startSink(obj);
        }
        break;
    case MUTANT_FIRE: fire(obj, hero); break;
    case MUTANT_SINK:
        if (obj->frame == 0) {
            setAnimation(obj, MUTANT_ANIM_WALK, 0);
            m.engine.state = MUTANT_WALK;
        } else {
            obj->frame = int16_t(obj->frame - 1);
        }
        break;
    case MUTANT_DYING:
        if (!onLastFrame(obj)) objectAnimate(obj, -1);
        break;
    default: break;
    }
}

void mutantCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (!contactHeroHit(c, gs)) return;
    MutantData& m = scriptData<MutantData>(obj);
    if (contactClass(c) < 6) {
        if (m.engine.state == MUTANT_CHARGE) playerHurtByObject(obj, gs);
        return;
    }
    if (m.engine.state == MUTANT_CHARGE) {
        playerHurtForced(obj, gs);
        return;
    }
    m.engine.state = MUTANT_DYING;
    if (obj->anim == MUTANT_ANIM_DEATH) {
        if (obj->frame > 20) setAnimation(obj, MUTANT_ANIM_DEATH, 0);
    } else {
        setAnimation(obj, MUTANT_ANIM_DEATH, 0);
    }
}

void mutantFxCallback(FxParticle* p, FxSystem* fxs) {
    fxUpdateParticle(p, fxs);
    if (p->flags & FXP_DEAD) return;
    FxParticle* partner = fxNext(p);
    if (p->life < kFlightLife) {
        for (FxParticle* q : {p, partner}) {
            if (q == nullptr) continue;
            q->position.x = int16_t(q->position.x + p->velocity.x);
            q->position.y = int16_t(q->position.y + p->velocity.y);
            q->position.z = int16_t(q->position.z + p->velocity.z);
        }
        return;
    }
    // The two shards open out, each corner by its own diagonal, before they fly.
    constexpr int16_t kOwn[3][2] = {{-1, 1}, {1, -1}, {1, 1}};
    constexpr int16_t kPartner[3][2] = {{-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 3; ++k) {
        p->vertices[k][0] = int16_t(p->vertices[k][0] + kGatherStep * kOwn[k][0]);
        p->vertices[k][2] = int16_t(p->vertices[k][2] + kGatherStep * kOwn[k][1]);
        if (partner == nullptr) continue;
        partner->vertices[k][0] = int16_t(partner->vertices[k][0] + kGatherStep * kPartner[k][0]);
        partner->vertices[k][2] = int16_t(partner->vertices[k][2] + kGatherStep * kPartner[k][1]);
    }
}

void mtntshtInit(Object* obj, GameState*) {
    ShotData& s = scriptData<ShotData>(obj);
    s.startX = obj->pos.x;
    s.startY = obj->pos.y;
    if (Placement* p = obj->placement) {
        wr16(p->raw + 8, uint16_t(obj->rot.x));
        wr16(p->raw + 10, uint16_t(obj->rot.y));
        wr16(p->raw + 12, uint16_t(obj->rot.z));
    }
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
}

void mtntshtProcess(Object* obj, GameState*) {
    const ShotData& s = scriptData<ShotData>(obj);
    const int64_t dx = obj->pos.x - s.startX, dy = obj->pos.y - s.startY;
    if (dx * dx + dy * dy > int64_t(s.range) * s.range) {
        objectKillEx(obj, 4, -1);
        return;
    }
    objectMoveForward(obj, s.speed);
}

void mtntshtCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    if (contactHeroHit(c, gs)) {
        if (!(gs->gameFlags & kGamePlayerDying)) playerHurtForced(obj, gs);
        objectKillEx(obj, 4, -1);
        return;
    }
    if (c->other != nullptr && c->other != gs->player && objectIsNamed(c->other, "mutant__")) return;
    objectKillEx(obj, 4, -1);
}

const ObjectScript kMutantRows[] = {
    {"mutant__", "qorop___", mutantInit, mutantProcess, mutantCollide},
    {"mtntsht_", "qorop___", mtntshtInit, mtntshtProcess, mtntshtCollide},
    {},
};
