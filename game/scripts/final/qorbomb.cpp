// The final boss's bomb and its blast.
#include "game/scripts/final/qorbomb.h"

#include <algorithm>

#include "game/camera/cameramath.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/lifecycle.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/final/qorzull.h"
#include "platform/sys/crt.h"

namespace {

// Flies a bomb from its launch point to a target, then bursts it into a growing blast and spinning
// debris. qorbombLaunch must fill in the flight before qorbombProcess first runs, while
// qorbombInit sets only the elapsed count and the effect types. Each process call moves and turns
// the bomb and leaves trail effects; the last one spawns the blast object, cuts the model into
// particles and kills the bomb. The blast then runs by itself, and it alone hurts the hero.
constexpr int32_t kBlastSound = 2307, kDebrisLife = 30;
constexpr int16_t kTrail[3][3] = {{0, -40, 0}, {-40, 20, 0}, {40, 20, 0}};
// Shared by all bombs, so a second burst does not start the sound again while the first is still
// playing.
uint32_t gBlastSound = 0;

// The world point of a local point of the object's current rotation and position.
SVector localToWorld(const Object* obj, const int16_t p[3]) {
    int16_t m[3][3];
    const int16_t angles[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(angles, m);
    SVector out{};
    int16_t* o[3] = {&out.x, &out.y, &out.z};
    const int16_t base[3] = {obj->pos.x, obj->pos.y, obj->pos.z};
    for (int i = 0; i < 3; ++i)
        *o[i] = int16_t(base[i] + ((m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2]) >> 12));
    return out;
}

// A debris particle: the polygon's corners about their centroid, in the frame of the segment's
// current matrix, flying outward at half the centroid's offset.
struct Debris {
    const Model* model;
    const MatrixRecord* segment;
    int8_t spin[3];
};

void debrisFromPolygon(const Debris& d, const ModelPolygon* polygon) {
    FxEmitter* e = gScriptServices.fxAllocEmitter(gFxSystem);
    if (e == nullptr) return;
    int32_t c[3] = {0, 0, 0};
    int16_t v[3][3];
    for (int k = 0; k < 3; ++k) {
        const ModelVertex* mv = modelVertex(d.model, polygon->vertex(k));
        v[k][0] = mv->x(), v[k][1] = mv->y(), v[k][2] = mv->z();
        for (int a = 0; a < 3; ++a)
            c[a] += v[k][a];
    }
    for (int a = 0; a < 3; ++a)
        c[a] /= 3;
    const SVector at{int16_t(d.segment->t[0] + c[0]), int16_t(d.segment->t[1] + c[1]), int16_t(d.segment->t[2] + c[2])};
    // Starts as minus half the centroid's offset; qorbombDebrisUpdate reverses it early in the
    // particle's life. An offset of 60 starts as -30.
    const SVector velocity{int16_t(-c[0] / 2), int16_t(-c[1] / 2), int16_t(-c[2] / 2)};
    FxParticle* p = fxSpawnShardWith(d.model, polygon, &at, &velocity, nullptr, gFxSystem, fxInitFromTriangle,
                                     qorbombDebrisUpdate, e, kDebrisLife);
    if (p == nullptr) return;
    // Copied by value, so every particle can turn its own matrix, and the caller's fallback matrix
    // may go out of scope.
    e->matrix = *d.segment;
    // Corners are stored relative to the centroid so the piece turns about its own middle. The
    // fourth corner repeats the third.
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            p->vertices[k][a] = int16_t(v[std::min(k, 2)][a] - c[a]);
    // The spin goes in bytes 3 to 5 of the mode area, where qorbombDebrisUpdate reads it back.
    for (int a = 0; a < 3; ++a)
        reinterpret_cast<int8_t*>(p->modeArea)[3 + a] = d.spin[a];
}

// The bomb's model cut into one particle per polygon, a fresh spin every fourth polygon.
void burstIntoDebris(Object* obj) {
    const Model* model = objectModel(obj);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    Debris d{model, nullptr, {0, 0, 0}};
    uint32_t counted = 0;
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        const ModelSegment* seg = modelSegment(model, s);
        if (seg->firstPolygon() == kSegmentNoPolygons) continue;
        // Stands in when the object has no segment matrices: no rotation, at the object's
        // position. d.segment may point at it only within this pass of the loop.
        MatrixRecord fallback{};
        if (obj->segmentXforms != nullptr) {
            d.segment = &obj->segmentXforms[s];
        } else {
            matrixIdentity(fallback.m);
            fallback.t[0] = obj->pos.x, fallback.t[1] = obj->pos.y, fallback.t[2] = obj->pos.z;
            d.segment = &fallback;
        }
        const uint32_t last = std::min<uint32_t>(seg->lastPolygon(), model->polygonCount() - 1);
        for (uint32_t i = seg->firstPolygon(); i < last; ++i, ++counted) {
            // The count runs on across segments, so groups of four can span two of them. The first
            // polygon always draws a spin, from -128 to 127 per axis.
            if (counted % 4 == 0)
                for (int a = 0; a < 3; ++a)
                    d.spin[a] = int8_t((crt::rand() & 255) - 128);
            debrisFromPolygon(d, modelPolygon(model, i));
        }
    }
}

} // namespace

void qorbombLevelReset() {
    gBlastSound = 0;
}

QorbombData& qorbombData(Object* bomb) {
    return scriptData<QorbombData>(bomb);
}

void qorbombLaunch(Object* bomb, const SVector& end) {
    QorbombData& b = qorbombData(bomb);
    b.start = bomb->pos;
    b.end = end;
    b.zSpeed = 0;
    // Speed is raised before height, so after n steps the bomb has moved n(n+1)/2 accelerations,
    // which is 435 at 29 steps, half of 870. A drop of 870 gives -8192 per step: 2 units down
    // after the first step and all 870 after the 29th.
    b.zAccel = ((end.z - bomb->pos.z) * 2 * 4096) / 870;
    b.zFixed = bomb->pos.z * 4096;
}

void qorbombInit(Object* obj, GameState*) {
    QorbombData& b = qorbombData(obj);
    b.elapsed = 0;
    b.fxType = finalTypeAddr("qorfx___");
    b.blastType = finalTypeAddr("qorxpl__");
}

void qorbombProcess(Object* obj, GameState*) {
    QorbombData& b = qorbombData(obj);
    b.elapsed = uint16_t(b.elapsed + 1);
    // On the final count the bomb does not move again; it bursts where the previous call left it.
    if (b.elapsed != kBombFlightFrames) {
        // Computed from the start point each time, so rounding does not build up over the flight.
        obj->pos.x = int16_t(b.start.x + (b.end.x - b.start.x) * int32_t(b.elapsed) / kBombFlightFrames);
        obj->pos.y = int16_t(b.start.y + (b.end.y - b.start.y) * int32_t(b.elapsed) / kBombFlightFrames);
        b.zSpeed += b.zAccel;
        b.zFixed += b.zSpeed;
        obj->pos.z = int16_t(b.zFixed >> 12);
        b.spin = uint16_t(b.spin + 128);
        int16_t a[3];
        // refPos still holds the previous call's position, so the angles follow the step just
        // made. It must be updated only after this.
        anglesToPoint(a, obj->pos, obj->refPos);
        b.tilt = uint16_t(a[0] + 1024);
        b.heading = uint16_t(a[2]);
        int16_t m[3][3];
        matrixIdentity(m);
        // Rotations do not commute: spin, tilt and heading have to stay in this order.
        rotMatrixZ(b.spin, m);
        rotMatrixX(b.tilt, m);
        rotMatrixZ(b.heading, m);
        int16_t e[4];
        matrixToEuler(m, e, 21);
        obj->rot = SVector{e[0], e[1], e[2]};
        // Uses the rotation and position set just above, so the trail has to come after both.
        for (const auto& p : kTrail)
            spawnModelEffectAt(b.fxType, localToWorld(obj, p));
        obj->refPos = obj->pos;
        return;
    }
    // Without a blast type the bomb still sounds, breaks up and dies, but nothing hurts the hero.
    if (b.blastType != 0) objectSpawnChild(obj, ptr32<ObjectDef>(b.blastType));
    if (gBlastSound == 0 || !gScriptServices.soundBusy(gBlastSound))
        gBlastSound = gScriptServices.soundPlayAt(obj, kBlastSound, 0, 75, 10000);
    burstIntoDebris(obj);
    objectKill(obj);
}

void qorbombDebrisUpdate(FxParticle* p, FxSystem* fx) {
    fxUpdateBallistic(p, fx);
    if (p->owner != nullptr) {
        const int8_t* spin = reinterpret_cast<const int8_t*>(p->modeArea) + 3;
        rotMatrixX(spin[0], p->owner->matrix.m);
        rotMatrixY(spin[1], p->owner->matrix.m);
        rotMatrixZ(spin[2], p->owner->matrix.m);
    }
    // True at a single life value, 29, so the reversal happens once and turns the inward start
    // outward.
    if (p->life == kDebrisLife - 1) p->velocity = SVector{int16_t(-p->velocity.x), int16_t(-p->velocity.y), int16_t(-p->velocity.z)};
}

void qorxplInit(Object* obj, GameState*) {
    obj->rot = SVector{0, 0, 0};
    obj->scale = SVector{256, 256, 256};
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 0;
}

void qorxplProcess(Object* obj, GameState* gs) {
    obj->texFrame = int16_t(obj->texFrame + 1);
    obj->scale.x = int16_t(obj->scale.x + kQorBlastGrowth);
    obj->scale.y = int16_t(obj->scale.y + kQorBlastGrowth);
    obj->scale.z = int16_t(obj->scale.z + kQorBlastGrowth);
    // The radius follows the scale, where 4096 is full size: at 2048 it is half of
    // kQorBlastRadius.
    const int64_t r = (int64_t(obj->scale.x) * kQorBlastRadius) >> 12;
    if (Object* hero = gs->player) {
        const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y,
                      dz = hero->pos.z - (obj->pos.z + 128);
        if (dx * dx + dy * dy + dz * dz < r * r) playerHurtByObject(obj, gs);
    }
    // Checked after the hurt test, so the blast still counts at its largest size.
    if (obj->scale.x >= 4096) objectKill(obj);
}

// Neither type reacts to collisions; the blast finds the hero by distance instead.
const ObjectScript kQorbombRows[] = {
    {"qorbomb_", "final___", qorbombInit, qorbombProcess, objectNullHandler},
    {"qorxpl__", "final___", qorxplInit, qorxplProcess, objectNullHandler},
    {},
};
