/*
 * Drives a shard that bounces at its start height with falling speed, keeping its launch speed and
 * bounce count packed in one word of the particle.
 */
#include "game/scripts/routines/bounceshard.h"

namespace {

constexpr int16_t kWidenNear = 20, kWidenFar = 60;
// Per frame: vertex 0 x - 1, z + 3; vertex 1 x - 1, z - 1; vertex 2 x + 3, z - 1.
constexpr int16_t kShrink[3][2] = {{-1, 3}, {-1, -1}, {3, -1}};

void setBounceWord(FxParticle* p, int16_t launch, int32_t bounces) {
    // The launch speed goes through uint16_t so that a negative one cannot spread its sign bits
    // into the bounce count.
    p->keyCursorScale.word = uint32_t(uint16_t(launch)) | uint32_t(bounces) << 16;
}

} // namespace

int16_t bounceShardLaunchSpeed(const FxParticle* p) {
    return int16_t(uint16_t(p->keyCursorScale.word));
}

int32_t bounceShardBounces(const FxParticle* p) {
    return int32_t(p->keyCursorScale.word >> 16);
}

void bounceShardInit(FxParticle* p, const BounceShardSpec& spec) {
    const int16_t n = int16_t(kWidenNear * spec.widen), f = int16_t(kWidenFar * spec.widen);
    const int16_t widen[3][2] = {{n, int16_t(-f)}, {n, n}, {int16_t(-f), n}};
    for (int k = 0; k < 3; ++k) {
        p->vertices[k][0] = int16_t(p->vertices[k][0] + widen[k][0]);
        p->vertices[k][2] = int16_t(p->vertices[k][2] + widen[k][1]);
    }
    p->modeArea[0] = p->position.z;
    setBounceWord(p, p->velocity.z, 0);
}

void bounceShardUpdate(FxParticle* p, FxSystem* fx, const BounceShardSpec& spec) {
    const int32_t bounces = bounceShardBounces(p);
    const int32_t next = p->position.z + p->velocity.z + p->acceleration.z;
    // The limit of 3 also keeps the index inside losses. A chip launched at 40 bounces at 25, 10
    // and 0, then falls through.
    if (bounces < 3 && next <= p->modeArea[0]) {
        const int16_t launch = int16_t(bounceShardLaunchSpeed(p) - spec.losses[bounces]);
        p->velocity.z = launch;
        setBounceWord(p, launch, bounces + 1);
    }
    for (int k = 0; k < 3; ++k) {
        p->vertices[k][0] = int16_t(p->vertices[k][0] + kShrink[k][0]);
        p->vertices[k][2] = int16_t(p->vertices[k][2] + kShrink[k][1]);
    }
    // Runs last so that the new velocity and corners already count in this frame's update.
    fxUpdateParticle(p, fx);
}
