/*
 * Spawns one shard per entry of a velocity table, each from the model's first polygon and with its
 * velocity turned about z by the yaw; spawnSixPuffs supplies a fixed table.
 */
#include "game/scripts/routines/puffs.h"

#include "game/core/rotation.h"
#include "game/objects/objmove.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"

int spawnSixPuffs(const Model* puff, const SVector& at, int16_t yaw, FxSystem* fx) {
    return spawnPuffs(puff, at, kPuffVelocities, kPuffCount, yaw, fx);
}

int spawnPuffs(const Model* puff, const SVector& at, const int16_t (*velocities)[3], int count, int16_t yaw,
               FxSystem* fx) {
    // Polygon 0 is read for each puff, so a model without polygons has to be refused here.
    if (puff == nullptr || fx == nullptr || puff->polygonCount() == 0) return 0;
    const int16_t angles[3] = {0, 0, yaw};
    int16_t m[3][3];
    rotMatrix(angles, m);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const int16_t* v = velocities[i];
        const int32_t in[3] = {v[0], v[1], v[2]};
        int32_t out[3];
        matrixApply12(m, in, out);
        const SVector velocity{int16_t(out[0]), int16_t(out[1]), int16_t(out[2])};
        FxParticle* p = fxSpawnShard(puff, modelPolygon(puff, 0), &at, &velocity, nullptr, fx, fxInitFromTriangle,
                                     fxUpdateParticle, kPuffLife);
        // A refused particle ends the loop, so the returned number can be lower than `count`.
        if (p == nullptr) break;
        fxAnimateFromModel(p, puff);
        ++made;
    }
    return made;
}
