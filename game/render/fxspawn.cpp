/*
 * Spawns effects from model polygons: impact rings, bursts, sparks, flames that follow segments,
 * falling drops and their splashes. The first three are built on fxShatterTriangles, which makes a
 * pair of triangles and returns the head of the active list; the setters then reach the other half
 * as its list neighbour, so they need both halves still linked. Drops, splashes and debris are
 * instead four-point cards that fxSpawnShard sets up through fxInitFromTriangle. After spawning,
 * the update function stored in the particle moves it and frees it. Spawners return early when a
 * model, emitter or particle is missing, so callers have to expect a null result.
 */
#include "game/render/fxspawn.h"

#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/keytrack.h"
#include "game/objects/script.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "game/render/segxform.h"
#include "platform/sys/crt.h"

namespace {

// Keeps the low 26 bits of a source word so that the command replaces the bits above them:
// 0x36808080 becomes 0x02808080, then 0x2E808080 with kCmdTexQuad.
constexpr uint32_t kCommandMask = 0x3FFFFFF;
constexpr uint32_t kCmdTexQuad = 0x2C000000;
constexpr uint32_t kCmdFlatQuad = 0x28000000;
constexpr int16_t kNoCountLife = -1;
constexpr int16_t kKeyedLife = -2;
// Replaces kNoCountLife on a shard without a texture animation, so that it still counts down.
constexpr int16_t kShardLife = 30;
// Impact ring of fxShatterEffect.
constexpr int32_t kRingRadius = 48, kRingHeight = 32, kRingSpeed = 16, kRingRise = 1;
// A sixth of a 4096-unit turn, rounded down, which puts the last of the six shards at 3410.
constexpr int32_t kRingStep = 682;
constexpr int kRingShards = 6;
constexpr int16_t kRingCentreLife = 3;
// Hit burst of fxExplodeModel.
constexpr int32_t kBurstSpeed = 12, kBurstStep = 512;
constexpr int kBurstSteps = 8;
// The steps outnumber the life, so the card vanishes before it shrinks to nothing. From 4096 it
// loses 273 per update; the tenth update frees it before shrinking, so the smallest scale is 4096
// - 9 * 273 = 1639, about 0.4.
constexpr int16_t kBurstDriftSteps = 15, kBurstDriftLife = 10;
constexpr uint32_t kBurstSegment = 38;
// Sparks.
constexpr int kSparkPairs = 5;
constexpr int16_t kSparkRise = 12;
// Flames: the first segment that takes the flame type's model 4, and the player's segments without flames.
constexpr uint32_t kFlameSecondModelFrom = 32;
constexpr uint32_t kPlayerNoFlameFirst = 14, kPlayerNoFlameLast = 19;
constexpr uint32_t kFlameSecondModel = 4;
// "waterfx_" models.
constexpr uint32_t kSplashModel = 0, kDebrisModel = 1, kDropModel = 2;


// Relies on fxLinkParticle inserting at the head: the second triangle linked is the one returned,
// and its next is the first. Once either half is freed, the neighbour may be an unrelated
// particle. The neighbour is read after f(p), so f must not free or unlink p.
template <class F> void forPair(FxParticle* p, F f) {
    if (p == nullptr) return;
    f(p);
    if (FxParticle* partner = fxNext(p)) f(partner);
}

// The position is the translation of the segment's matrix, cut to 16 bits. The caller checks that
// segmentXforms is set and that the segment exists.
SVector segmentPoint(const Object* obj, uint32_t segment) {
    const MatrixRecord& m = obj->segmentXforms[segment];
    return {int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
}

} // namespace

// Accepts null so that a spawner's result can be passed straight in. Untextured particles are
// skipped because they have no material block to copy the first frame from.
void fxAnimateFromModel(FxParticle* p, const Model* model) {
    if (p == nullptr || model->uvAnimTable() == 0 || !(p->flags & FXP_TEXTURED)) return;
    p->flags |= FXP_ANIMATED;
    std::memcpy(p->uvFrame, ptr32<const uint8_t>(p->material, 16), 16);
    p->uvTable = model->uvAnimTable();
    p->uvCounter = 0;
}

// The model table is an array of 32-bit addresses, so index 2 is read at byte 8. A missing
// definition or table, an index past the end and a zero entry all give null.
const Model* defModel(const ObjectDef* def, uint32_t index) {
    if (def == nullptr || def->modelTable() == 0 || index >= def->modelCount()) return nullptr;
    const Addr32 m = rd32(ptr32<const uint8_t>(def->modelTable() + 4 * index, 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

// Makes one particle from each of the model's first two polygons, both at the same position and on
// the same emitter, and returns the one linked last.
FxParticle* fxShatterTriangles(const SVector* position, const Model* model, FxSystem* fx, int16_t life,
                               FxEmitter* emitter) {
    // A pair needs two polygons: the setters reach the partner through the list.
    if (model == nullptr || emitter == nullptr || model->polygonCount() < 2) return nullptr;
    FxParticle* last = nullptr;
    for (uint32_t i = 0; i < 2; ++i) {
        FxParticle* p = fxAllocParticle(fx);
        if (p == nullptr) return nullptr;
        const ModelPolygon* poly = modelPolygon(model, i);
        p->position = *position;
        fxCopyPolygonVertices(p, model->vertices(), poly);
        p->life = life;
        fxAttachToSegment(p, poly, model);
        // A life of 0 means "as long as the animation" for an animated shard, so it becomes -1,
        // while -1 on a shard without animation becomes 30. Other values, such as kKeyedLife, pass
        // through unchanged. The test has to follow fxAttachToSegment, which can change the flags.
        if ((p->flags & FXP_ANIMATED) && p->life == 0) p->life = kNoCountLife;
        if (!(p->flags & FXP_ANIMATED) && p->life == kNoCountLife) p->life = kShardLife;
        p->flags |= FXP_FROZEN;
        p->update = fxUpdateParticle;
        p->owner = emitter;
        fxLinkParticle(p, fx);
        last = p;
    }
    // Both halves share this matrix, so one orientation turns the whole card to the camera.
    fxOrientToward(&emitter->matrix, fxCameraPosition(), *position, 0);
    return last;
}

FxParticle* fxShatterModel(const SVector* position, const Model* model, FxSystem* fx, int16_t life) {
    FxEmitter* e = fxAllocEmitter(fx);
    return e != nullptr ? fxShatterTriangles(position, model, fx, life, e) : nullptr;
}

// Starts a pair on the first key of the position track. The scale track is optional and leaves a
// zeroed cursor when absent. Both halves keep the key set's 32-bit address, so it has to outlive
// them.
FxParticle* fxShatterModelOwned(KeySet* keySet, const Model* model, FxEmitter* emitter, FxSystem* fx) {
    const KeyTrack* pt = keySet->track(kKeySetPosition);
    KeyCursor cursor{};
    const int16_t* first = keyTrackRewindA(pt, &cursor);
    if (first == nullptr) return nullptr;
    const SVector at{first[0], first[1], first[2]};
    if (emitter == nullptr) emitter = fxAllocEmitter(fx);
    FxParticle* pair = fxShatterTriangles(&at, model, fx, kKeyedLife, emitter);
    if (pair == nullptr) return nullptr;
    const KeyTrack* st = keySet->track(kKeySetScale);
    KeyCursor scale{};
    if (st != nullptr) keyTrackRewindA(st, &scale);
    forPair(pair, [&](FxParticle* p) {
        p->flags |= FXP_KEYS;
        p->keySet = addr32(keySet);
        p->life = kKeyedLife;
        p->keyCursorPosition = cursor;
        p->keyCursorScale = scale;
    });
    return pair;
}

// Puts a brief pair at the object's centre and six more around it, flying outward. The second one,
// at angle 682, is offset by about (24, 41) and moves at about (8, 13) per update.
void fxShatterEffect(Object* object, int32_t enable, const Model* model, FxSystem* fx) {
    if (enable == 0 || model == nullptr) return;
    fxShatterModel(&object->pos, model, fx, kRingCentreLife);
    for (int i = 0; i < kRingShards; ++i) {
        const int32_t a = kRingStep * i;
        const SVector at{int16_t(object->pos.x + ((kRingRadius * rcos(a)) >> 12)),
                         int16_t(object->pos.y + ((kRingRadius * rsin(a)) >> 12)),
                         int16_t(object->pos.z + kRingHeight)};
        FxParticle* pair = fxShatterModel(&at, model, fx, kNoCountLife);
        if (pair == nullptr) continue;
        // Setting a velocity also clears FXP_FROZEN, which fxShatterTriangles put on the pair.
        fxSetVelocity(pair, int16_t((kRingSpeed * rcos(a)) >> 12), int16_t((kRingSpeed * rsin(a)) >> 12),
                      kRingRise);
        forPair(pair, [](FxParticle* p) { p->acceleration.z = 0; });
    }
}

void fxExplodeModel(Object* object, FxSystem* fx, int16_t x, int16_t y, int16_t z) {
    if (gRenderServices.callPlayerGetWhackEffect == nullptr) return;
    int16_t scale[3] = {0, 0, 0};
    int32_t flag = 0;
    const Model* model = gRenderServices.callPlayerGetWhackEffect(object, scale, &flag);
    if (model == nullptr) return;
    FxEmitter* e = fxAllocEmitter(fx);
    if (e == nullptr) return;
    // With flag 0 the callback's scale is dropped: the cards start at full size (4096 is 1.0) and
    // shrink through fxUpdateDrift. Otherwise its scale is applied once to the vertices and the
    // size stays fixed.
    if (flag == 0) {
        scale[0] = 4096;
        scale[1] = 0;
        scale[2] = 4096;
    }
    const uint32_t frames = gGameState != nullptr ? gGameState->frameCount : 0;
    // The starting angle follows the frame counter, one full turn per 256 frames, so bursts on
    // different frames point differently. Frame 20 starts at 320.
    int32_t a = int32_t((frames & 255) << 4);
    const SVector at{x, y, z};
    const SVector still{0, 0, 0};
    for (int step = 0; step < kBurstSteps; ++step, a += kBurstStep) {
        const int16_t c = int16_t((kBurstSpeed * rcos(a)) >> 12), s = int16_t((kBurstSpeed * rsin(a)) >> 12);
        // One pair flies in the x-z plane and one in the y-z plane, so the eight steps draw two
        // upright rings that cross, 16 pairs in total.
        const SVector velocities[2] = {{c, 0, s}, {0, c, s}};
        for (const SVector& v : velocities) {
            FxParticle* pair = fxShatterTriangles(&at, model, fx, kNoCountLife, e);
            if (pair == nullptr) return;
            fxSetMotion(pair, &v, &still);
            if (flag != 0)
                fxScaleShard(pair, scale);
            else
                forPair(pair,
                        [&](FxParticle* p) { fxSetDrift(p, scale, kBurstDriftSteps, kBurstDriftLife); });
        }
    }
}

void fxExplodeObject(Object* object, FxSystem* fx) {
    // An object without a segment 38 bursts at its position instead of reading another's matrix.
    const Model* model = objectModel(object);
    const bool hasSegment =
        object->segmentXforms != nullptr && model != nullptr && model->segmentCount() > kBurstSegment;
    const SVector at = hasSegment ? segmentPoint(object, kBurstSegment) : object->pos;
    fxExplodeModel(object, fx, at.x, at.y, at.z);
}

void fxSpawnSparks(Object* object, uint32_t, const Model* sparkModel, FxSystem* fx) {
    const Model* m = defModel(object->def, 0);
    if (m == nullptr || m->segmentCount() == 0 || object->segmentXforms == nullptr) return;
    const uint32_t n = m->segmentCount();
    // Five pairs are spread over the segments from a random start, wrapping at the end. With 23
    // segments the step is 4, so a start at 21 gives 21, 2, 6, 10 and 14. With fewer than five
    // segments some repeat.
    uint32_t k = uint32_t(crt::rand()) % n;
    const uint32_t step = n / 5 >= 2 ? n / 5 : 1;
    FxEmitter* e = fxAllocEmitter(fx);
    if (e == nullptr) return;
    for (int i = 0; i < kSparkPairs; ++i, k += step) {
        const SVector at = segmentPoint(object, k % n);
        FxParticle* pair = fxShatterTriangles(&at, sparkModel, fx, 0, e);
        if (pair == nullptr) continue;
        // Rising speeds of 12, 24, 36, 48 and 60 pull the sparks apart vertically.
        fxSetVelocity(pair, 0, 0, int16_t(kSparkRise * (i + 1)));
        fxSetFlags(pair, FXP_NEAR_BIAS);
    }
}

// Prepares the particle but doesn't link it; the caller does that afterwards. Polygon 0 is read
// unchecked, so the flame model needs at least one polygon.
void fxInitFlame(FxParticle* p, FxEmitter* emitter, Object* object, uint32_t segment, int16_t life,
                 const Model* flameModel) {
    p->flags |= FXP_TEXTURED | FXP_FROZEN;
    p->flags |= FXP_FOLLOW;
    p->update = nullptr;
    const ModelPolygon* poly = modelPolygon(flameModel, 0);
    fxCopyPolygonVertices(p, flameModel->vertices(), poly);
    p->owner = emitter;
    p->followObject = object;
    p->followSegment = segment;
    fxAttachToSegment(p, poly, flameModel);
    // A random count keeps flames of the same model from starting in step.
    p->uvCounter = uint32_t(crt::rand());
    p->flags |= FXP_ROLL | FXP_MIRROR_U;
    p->life = life;
}

// Puts two flames on each segment that has a usable flame model, all on one emitter. A player
// model with 40 segments skips 14 to 19 and asks for 68 particles. When the pool runs out, the
// flames already linked stay.
void fxSpawnFromGlobalModel(Object* object, int16_t life, FxSystem* fx) {
    const ObjectDef* flame = SpawnTable[kFlameRow].def;
    if (flame == nullptr) return;
    FxEmitter* e = fxAllocEmitter(fx);
    if (e == nullptr) return;
    const Object* player = gGameState != nullptr ? gGameState->player : nullptr;
    const int16_t index = player != nullptr ? player->model : object->model;
    const Model* model = index >= 0 ? defModel(object->def, uint32_t(index)) : nullptr;
    if (model == nullptr) return;
    for (uint32_t i = 0; i < model->segmentCount(); ++i) {
        if (object == player && i >= kPlayerNoFlameFirst && i <= kPlayerNoFlameLast) continue;
        const Model* fm = defModel(flame, i >= kFlameSecondModelFrom ? kFlameSecondModel : 0);
        if (fm == nullptr || fm->polygonCount() == 0) continue;
        for (int twice = 0; twice < 2; ++twice) {
            FxParticle* p = fxAllocParticle(fx);
            if (p == nullptr) return;
            fxInitFlame(p, e, object, i, life, fm);
            fxLinkParticle(p, fx);
        }
    }
}

// Follow-mode particles hold a plain pointer to their object, so this has to run before the object
// goes away. Particles that don't follow are left to end by themselves.
void fxKillOwnedBy(const Object* object, FxSystem* fx) {
    for (FxParticle* p = fxFirst(fx); p != nullptr;) {
        // Read before the free, which takes p out of the active list.
        FxParticle* next = fxNext(p);
        if ((p->flags & FXP_FOLLOW) && p->followObject == object) fxFreeParticle(p, fx);
        p = next;
    }
}

// The threshold travels in the life argument: fxUpdateDrop reads life as the height at which the
// drop lands, not as a countdown, so negative values are valid heights.
FxParticle* fxSpawnFromEffectModel(const SVector* position, const SVector* velocity,
                                   const SVector* acceleration, int16_t threshold) {
    const Model* drop = defModel(SpawnTable[kWaterFxRow].def, kDropModel);
    if (drop == nullptr || drop->polygonCount() < 2 || gFxSystem == nullptr) return nullptr;
    return fxSpawnShard(drop, modelPolygon(drop, 1), position, velocity, acceleration, gFxSystem,
                        fxInitFromTriangle, fxUpdateDrop, threshold);
}

FxParticle* fxSpawnDebris(const SVector* position) {
    const Model* debris = defModel(SpawnTable[kWaterFxRow].def, kDebrisModel);
    if (debris == nullptr || debris->polygonCount() == 0 || gFxSystem == nullptr) return nullptr;
    FxParticle* p = fxSpawnShard(debris, modelPolygon(debris, 0), position, nullptr, nullptr, gFxSystem,
                                 fxInitFromTriangle, fxUpdateShrinking, kNoCountLife);
    fxAnimateFromModel(p, debris);
    return p;
}

void fxSetFlags(FxParticle* particle, uint16_t bits) {
    forPair(particle, [&](FxParticle* p) { p->flags |= bits; });
}

void fxSetLife(FxParticle* particle, int16_t life) {
    forPair(particle, [&](FxParticle* p) { p->life = life; });
}

void fxSetVelocity(FxParticle* particle, int16_t x, int16_t y, int16_t z) {
    forPair(particle, [&](FxParticle* p) {
        p->velocity = {x, y, z};
        p->flags &= uint16_t(~FXP_FROZEN);
    });
}

void fxSetAcceleration(FxParticle* particle, int16_t x, int16_t y, int16_t z) {
    forPair(particle, [&](FxParticle* p) {
        p->acceleration = {x, y, z};
        p->flags &= uint16_t(~FXP_FROZEN);
    });
}

// Unlike the init functions, this needs both pointers to be non-null when there is a particle.
void fxSetMotion(FxParticle* particle, const SVector* velocity, const SVector* acceleration) {
    forPair(particle, [&](FxParticle* p) {
        p->velocity = *velocity;
        p->acceleration = *acceleration;
        p->flags &= uint16_t(~FXP_FROZEN);
    });
}

// Changes the vertices for good, in x and z only; scale[1] is ignored. At 2048 an x of 30 becomes
// 15.
void fxScaleShard(FxParticle* particle, const int16_t scale[3]) {
    forPair(particle, [&](FxParticle* p) {
        for (int k = 0; k < 3; ++k) {
            p->vertices[k][0] = int16_t((p->vertices[k][0] * scale[0]) >> 12);
            p->vertices[k][2] = int16_t((p->vertices[k][2] * scale[2]) >> 12);
        }
    });
}

// The value is stored as a floor height, not a speed. It takes bytes 0 and 1 of modeArea and the
// spin speeds take 3 to 5, so both can be used together, but drift steps would overwrite it.
void fxSetSpinSpeed(FxParticle* particle, int16_t height) {
    forPair(particle, [&](FxParticle* p) {
        p->flags |= FXP_FLOOR;
        p->modeArea[0] = height;
    });
}

// The point fills all six bytes of modeArea, replacing any floor height, drift steps or spin
// speeds.
void fxSetTrackOrigin(FxParticle* particle, const int16_t point[3]) {
    forPair(particle, [&](FxParticle* p) {
        p->flags |= FXP_KEYS_RELATIVE;
        std::memcpy(p->modeArea, point, sizeof p->modeArea);
    });
}

// Works on a single particle, unlike the setters above. The y slots of vertices 0 and 2 now carry
// the x and z scales, so their old y values are lost.
void fxSetDrift(FxParticle* p, const int16_t scale[3], int16_t steps, int16_t life) {
    p->flags |= FXP_SCALED;
    p->vertices[0][1] = scale[0];
    p->vertices[2][1] = scale[2];
    // No steps: the card keeps its size.
    p->modeArea[0] = steps != 0 ? int16_t(scale[0] / steps) : 0;
    p->modeArea[2] = steps != 0 ? int16_t(scale[2] / steps) : 0;
    p->update = fxUpdateDrift;
    p->life = life;
}

void fxRandomSpin(FxParticle* p) {
    // Speeds fall between -16 and 47, which fits the signed byte.
    for (int k = 0; k < 3; ++k)
        p->setSpin(k, int8_t((crt::rand() & 63) - 16));
    p->flags |= FXP_SPIN;
    // The random rotation goes into the emitter's matrix, so it turns each particle that shares
    // the emitter.
    int16_t(&m)[3][3] = p->owner->matrix.m;
    matrixIdentity(m);
    rotMatrixX(crt::rand() & 4095, m);
    rotMatrixY(crt::rand() & 4095, m);
    rotMatrixZ(crt::rand() & 4095, m);
}

// The polygon supplies just the material or colour; the corners are the first four entries of the
// vertex array, which must have that many. A null update falls back to fxUpdateBallistic, and null
// motion vectors become zero.
void fxInitFromTriangle(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object*,
                        const ModelPolygon* polygon, Addr32 vertices, const SVector* position,
                        const SVector* velocity, const SVector* acceleration, FxSystem*, int16_t life) {
    matrixIdentity(emitter->matrix.m);
    p->position = *position;
    // Swaps the last two corners, so slot 2 is read from model vertex 3, at byte 36.
    static constexpr int kCardOrder[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const ModelVertex* v = ptr32<const ModelVertex>(vertices + 12u * uint32_t(kCardOrder[k]));
        p->vertices[k][0] = v->x();
        p->vertices[k][1] = v->y();
        p->vertices[k][2] = v->z();
        p->vertices[k][3] = 0;
    }
    p->flags |= FXP_CARD;
    // A textured polygon's word is the address of its material block, with the colour word at byte
    // 12; a flat polygon's word is the colour itself.
    if (polygon->flags() & POLY_TEXTURED) {
        p->flags |= FXP_TEXTURED;
        p->material = polygon->word();
        p->packetWord = (rd32(ptr32<const uint8_t>(p->material + 12, 4)) & kCommandMask) | kCmdTexQuad;
    } else {
        p->packetWord = (polygon->word() & kCommandMask) | kCmdFlatQuad;
    }
    p->update = update != nullptr ? update : fxUpdateBallistic;
    p->owner = emitter;
    p->velocity = velocity != nullptr ? *velocity : SVector{0, 0, 0};
    p->acceleration = acceleration != nullptr ? *acceleration : SVector{0, 0, 0};
    p->flags |= FXP_FAR_DEPTH;
    p->life = life;
}

// A life of 1 reaches 0 and frees the particle in the same update, before it moves; negative lives
// don't count down.
void fxUpdateDrift(FxParticle* p, FxSystem* fx) {
    if (p->life > 0) p->life = int16_t(p->life - 1);
    if (p->life == 0) {
        fxFreeParticle(p, fx);
        return;
    }
    p->flags |= FXP_SCALED;
    p->vertices[0][1] = int16_t(p->vertices[0][1] - p->modeArea[0]);
    p->vertices[2][1] = int16_t(p->vertices[2][1] - p->modeArea[2]);
    fxMoveBallistic(p);
    if (p->flags & FXP_ANIMATED) {
        fxStepAnimTexture(p, fx);
        // The animation step can end the particle, after which its fields must not be used.
        if (p->flags & FXP_DEAD) return;
    }
    FxEmitter* e = p->owner;
    // The first particle updated on an emitter orients it for the frame, and the rest reuse that
    // matrix.
    if (e != nullptr && !(e->flags & FXE_ORIENTED)) {
        e->flags |= FXE_ORIENTED;
        fxOrientToward(&e->matrix, fxCameraPosition(), p->position, 0);
    }
}

void fxUpdateShrinking(FxParticle* p, FxSystem* fx) {
    fxUpdateBallistic(p, fx);
    if (p->flags & FXP_DEAD) return;
    // Each update keeps 7/8 of the size: 64, 56, 49, 42. The shift rounds down, so positive
    // coordinates end at 0 while negative ones settle at -7.
    for (auto& v : p->vertices)
        for (int k = 0; k < 3; ++k)
            v[k] = int16_t((v[k] * 7) >> 3);
}

void fxUpdateDrop(FxParticle* p, FxSystem* fx) {
    fxOrientToward(&p->owner->matrix, fxCameraPosition(), p->position, 0);
    fxMoveBallistic(p);
    // With a threshold of -100, a drop at -95 falling by 8 reaches -103 and lands; one exactly at
    // -100 goes on.
    if (p->position.z >= p->life) return;
    const Model* splash = defModel(SpawnTable[kWaterFxRow].def, kSplashModel);
    if (splash != nullptr && splash->polygonCount() != 0) {
        // The splash takes its position from p, so it has to be spawned before p is freed.
        FxParticle* s = fxSpawnShard(splash, modelPolygon(splash, 0), &p->position, nullptr, nullptr, fx,
                                     fxInitFromTriangle, fxUpdateBallistic, kNoCountLife);
        fxAnimateFromModel(s, splash);
    }
    fxFreeParticle(p, fx);
}
