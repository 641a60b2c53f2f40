/*
 * Keeps a stretched beam model reaching from its start point to an aim point that may move.
 * spawnElectricBolt fills the script data and then aims once, so the bolt is already turned and
 * scaled before its first eboltProcess call, which aims again and counts the life down. A bolt on
 * a segment stores each aim in the fixed triple, so when its target is gone it keeps pointing at
 * the last spot. The glow is a particle held only by address, so later uses go through liveGlow.
 */
#include "game/scripts/routines/ebolt.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/scriptdata.h"

namespace {


BoltData& bolt(Object* obj) {
    return scriptData<BoltData>(obj);
}

// The glow pair while it is still the one this bolt made: alive and with the glow's material.
FxParticle* liveGlow(const BoltData& b) {
    if (b.glow == 0) return nullptr;
    FxParticle* p = ptr32<FxParticle>(b.glow);
    if ((p->flags & FXP_DEAD) || p->life == 0 || p->material != b.glowMaterial) return nullptr;
    return p;
}

} // namespace


void aimElectricBolt(Object* obj, Object* target) {
    BoltData& b = bolt(obj);
    int32_t p[3] = {b.fixed[0], b.fixed[1], b.fixed[2]};
    if (b.targetIndex >= 0 && target != nullptr) {
        const Model* model = objectModel(target);
        // The unsigned cast makes a negative segment fail the range test too; without a usable
        // segment transform the bolt aims at the target's position.
        const bool hasSegment = target->segmentXforms != nullptr && model != nullptr &&
                                uint32_t(b.segment) < model->segmentCount();
        if (hasSegment) {
            const MatrixRecord& r = target->segmentXforms[b.segment];
            p[0] = r.t[0], p[1] = r.t[1], p[2] = r.t[2];
        } else {
            p[0] = target->pos.x, p[1] = target->pos.y, p[2] = target->pos.z;
        }
        std::copy(p, p + 3, b.fixed);
    }
    // Squares are taken in 64 bits: an offset of 50000 squares to 2,500,000,000, more than a
    // signed 32-bit value holds.
    const int64_t dx = p[0] - obj->pos.x, dy = p[1] - obj->pos.y, dz = p[2] - obj->pos.z;
    const int32_t h = distanceFromSquare(uint64_t(dx * dx + dy * dy));
    const int32_t yaw = ratan2(int32_t(dy), int32_t(dx));
    const int32_t pitch = ratan2(int32_t(-dz), h);
    int16_t angles[3];
    anglesFromPitchYaw(pitch, yaw, angles);
    obj->rot = SVector{angles[0], angles[1], angles[2]};
    // Only the x scale is written. A length of 1520 gives (1520 << 12) / 760 = 8192, twice the
    // model's length.
    const int64_t length = distanceFromSquare(uint64_t(dx * dx + dy * dy + dz * dz));
    // The scale word is 4.12 in 16 bits: a bolt longer than eight model lengths stays at the longest.
    obj->scale.x = int16_t(std::min<int64_t>((length << 12) / kBoltModelLength, INT16_MAX));
    if (FxParticle* glow = liveGlow(b)) {
        const SVector at{int16_t(p[0]), int16_t(p[1]), int16_t(p[2])};
        glow->position = at;
        if (FxParticle* second = fxNext(glow)) second->position = at;
    }
}

void electricBoltSetEnd(Object* obj, const int32_t end[3]) {
    BoltData& b = bolt(obj);
    if (b.targetIndex < 0) std::copy(end, end + 3, b.fixed);
}

Object* spawnElectricBolt(Object* source, Object* target, int16_t index, const int16_t start[3], uint16_t life) {
    ObjectDef* glowDef = objectDefFind("bluspot_");
    ObjectDef* boltDef = objectDefFind("ebolt___");
    if (boltDef == nullptr) return nullptr;
    Object* obj = objectSpawnChild(source, boltDef);
    if (obj == nullptr) return nullptr;
    BoltData& b = bolt(obj);
    // 65535 becomes -1 here, which eboltProcess neither counts down nor kills; lives from 32768 up
    // behave the same way.
    b.life = int16_t(life);
    objectRefSet(&b.target, target);
    b.targetIndex = index;
    b.segment = index;
    obj->pos = SVector{start[0], start[1], start[2]};
    obj->placement = nullptr;
    const Model* glowModel = glowDef != nullptr ? defModel(glowDef, 0) : nullptr;
    if (glowModel != nullptr && gFxSystem != nullptr && target != nullptr) {
        const int16_t shardLife = b.life < 0 ? int16_t(65534) : int16_t(b.life);
        FxParticle* glow = fxShatterModel(&target->pos, glowModel, gFxSystem, shardLife);
        if (glow != nullptr) {
            fxSetFlags(glow, kBoltGlowFlags);
            b.glow = addr32(glow);
            b.glowMaterial = glow->material;
        }
    }
    if (target != nullptr) b.fixed[0] = target->pos.x, b.fixed[1] = target->pos.y, b.fixed[2] = target->pos.z;
    aimElectricBolt(obj, target);
    return obj;
}

void eboltInit(Object* obj, GameState*) {
    BoltData& b = bolt(obj);
    // Cleanup comes through this routine as well: a glow that is still this bolt's own gets life
    // 0, and its address is dropped.
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (FxParticle* glow = liveGlow(b)) fxSetLife(glow, 0);
        b.glow = 0;
        return;
    }
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_CLEANUP_INIT | OBJ_KEEP_ALIVE;
    // The flag goes into the definition, not the object, so it holds for the whole type.
    if (obj->def != nullptr) wr32(obj->def->raw, obj->def->flags() | DEF_SETS_FLAGS2_8);
}

void eboltProcess(Object* obj, GameState*) {
    BoltData& b = bolt(obj);
    aimElectricBolt(obj, objectRefGet(b.target));
    // With life 3, three calls count down to 0 and the fourth kills the bolt, which is still aimed
    // on that last call.
    if (b.life >= 1) {
        b.life -= 1;
    } else if (b.life == 0) {
        objectKill(obj);
    }
}

const ObjectScript kEboltRows[] = {
    {"ebolt___", "mooshu__", eboltInit, eboltProcess, objectDefaultCollide},
    {"ebolt___", "vuzzil__", eboltInit, eboltProcess, objectDefaultCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
