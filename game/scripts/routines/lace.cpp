/*
 * Throws up sparks and drives them with its own particle update. spawnLaceFx makes a pair of
 * shards per spark, gives both the same motion and installs laceFxUpdate on each. The update
 * counts life, moves the particle, stops it at a floor, slides it if it landed outside the box and
 * the gaps, and frees it at life 0.
 */
#include "game/scripts/routines/lace.h"

#include <algorithm>

#include "game/objects/script.h"
#include "game/render/fxspawn.h"
#include "platform/sys/crt.h"

namespace {

// The cow arena: a floor box and the two gaps at its sides the lace slides into.
constexpr int16_t kBoxMinX = -2880, kBoxMaxX = 2240, kBoxHalfY = 640;
constexpr int16_t kNorthGapMinX = -960, kNorthGapMaxX = -310; // y > 640
constexpr int16_t kSouthGapMinX = -310, kSouthGapMaxX = 340;  // y < -640
constexpr int16_t kBoxFloorZ = 300;

// The box includes its edges and the gaps exclude theirs, so a point at y = 640 belongs to the box
// alone.
bool inBox(const SVector& p) {
    return p.x >= kBoxMinX && p.x <= kBoxMaxX && p.y >= -kBoxHalfY && p.y <= kBoxHalfY;
}
bool inGap(const SVector& p) {
    return (p.y > kBoxHalfY && p.x > kNorthGapMinX && p.x < kNorthGapMaxX) ||
           (p.y < -kBoxHalfY && p.x > kSouthGapMinX && p.x < kSouthGapMaxX);
}

// One slide step along x toward the range [lo, hi].
int16_t slideInto(int16_t x, int16_t lo, int16_t hi) {
    // The clamp keeps a step from overshooting: from -1200 toward a low bound of -960, x goes to
    // -1010 and then to exactly -960.
    if (x < lo) return int16_t(std::min<int32_t>(x + kLaceSlideStep, lo));
    if (x > hi) return int16_t(std::max<int32_t>(x - kLaceSlideStep, hi));
    return x;
}

} // namespace

void spawnLaceFx(const SVector& point, int16_t count, uint16_t life, GameState*) {
    ObjectDef* def = objectDefFind("lace____");
    const Model* model = def != nullptr ? defModel(def, 0) : nullptr;
    if (model == nullptr || gFxSystem == nullptr) return;
    const SVector at{point.x, point.y, int16_t(point.z + kLaceRise)};
    for (int16_t i = 0; i < count; ++i) {
        FxParticle* pair = fxShatterModel(&at, model, gFxSystem, int16_t(life));
        // Sparks already made stay alive when the particle system yields no more.
        if (pair == nullptr) return;
        const int16_t vx = int16_t((crt::rand() & 127) - 64);
        const int16_t vy = int16_t((crt::rand() & 127) - 64);
        // The upward speed is 64..127, so each spark starts by rising, and the acceleration of -8
        // brings it back down. The sideways speeds are -64..63.
        const int16_t vz = int16_t((crt::rand() & 63) + 64);
        fxSetVelocity(pair, vx, vy, vz);
        fxSetAcceleration(pair, 0, 0, -8);
        fxSetSpinSpeed(pair, kLaceSpin);
        pair->update = laceFxUpdate;
        if (FxParticle* second = fxNext(pair)) second->update = laceFxUpdate;
    }
}

void laceFxUpdate(FxParticle* p, FxSystem* fx) {
    // Only a positive life is counted down; a negative one stays as it is and never reaches the
    // release below.
    if (p->life > 0) p->life = int16_t(p->life - 1);
    if (p->life != 0 && !(p->flags & FXP_FROZEN)) fxMoveBallistic(p);
    if (!inBox(p->position) && !inGap(p->position)) {
        if ((p->flags & FXP_FLOOR) && p->position.z < p->modeArea[0]) {
            p->position.z = p->modeArea[0];
            p->flags |= FXP_FROZEN | kLaceSliding;
        }
    } else if (inBox(p->position) && p->position.z < kBoxFloorZ + 1) {
        p->position.z = kBoxFloorZ;
        p->life = 2;
        p->flags |= FXP_FROZEN;
    }
    // Both flags are needed: a particle stopped on the box floor is frozen without the sliding
    // flag and keeps its x.
    if ((p->flags & FXP_FROZEN) && (p->flags & kLaceSliding)) {
        if (p->position.y > kBoxHalfY) p->position.x = slideInto(p->position.x, kNorthGapMinX, kNorthGapMaxX);
        if (p->position.y < -kBoxHalfY) p->position.x = slideInto(p->position.x, kSouthGapMinX, kSouthGapMaxX);
    }
    if (p->flags & FXP_ANIMATED) fxStepAnimTexture(p, fx);
    // The matrix belongs to the owner, so the first particle to find it unoriented turns it toward
    // the camera, and the flag spares the others the work.
    if (p->owner != nullptr && !(p->owner->flags & FXE_ORIENTED)) {
        p->owner->flags |= FXE_ORIENTED;
        fxOrientToward(&p->owner->matrix, fxCameraPosition(), p->position, 0);
    }
    // Freeing comes last because the steps above still read and write the particle.
    if (p->life == 0) fxFreeParticle(p, fx);
}
