/*
 * Steps a sequence in which the hero or a placed object appears or vanishes, once per call, from a
 * signed counter in the game state. The first frame saves the hero's movement mode and fixes the
 * camera, the frames between drive glow, sounds and sparkles, and the frame at 1 or -1 restores
 * the mode and releases the camera. Those end values must therefore be reached and not stepped
 * over. Calls to the player, camera, sound and voice code go through a replaceable service table,
 * as does the sparkle spawner. Each sparkle then moves by its own update, steered by a target
 * stored in the particle.
 */
#include "game/render/warp.h"

#include <cstdlib>

#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "platform/sys/crt.h"

const int16_t LevelVoiceTable[kLevelVoiceEntries] = {
    95,  96,  105, 98,  107, 100, 101, 102, 99,  104, 97,  106, 103, 108, 109,
    110, 111, 113, 114, 115, 116, 117, 112, 118, 119, 120, 121, 122, 123, 124,
};

namespace {

constexpr uint32_t kGameFlagWarpOff = 0x100;
constexpr uint32_t kGlowBit = 0x80;                // flags2: drawn in the glow colour
constexpr uint32_t kShadowBit = OBJ2_CASTS_SHADOW; // flags2 0x40
constexpr int32_t kFixedDistance = 700;
constexpr int16_t kFixedOffset[3] = {0, 0, 180};
constexpr int32_t kSparkleFromCounter = 30; // sparkles while the counter is above this
constexpr int32_t kSparkleSpread = 128;
constexpr int32_t kCentreLift = 128;
constexpr int32_t kVoiceLength = 100; // only a 100-frame appearance speaks the level's line

struct WarpSound {
    int32_t counter, id, volume, pan, pitch;
};
// A sound starts only on a frame whose counter equals its entry. The hero's count from 100 goes
// down in twos and so meets both 100 and 44.
constexpr WarpSound kWarpSounds[] = {
    {100, 2082, 92, 64, -300},
    {44, 2056, 80, 64, -150},
};

bool voiceLinePlaying() {
    return voiceState != 0;
}

WarpServices gServices = warpDefaultServices();
int32_t gModeSavedDown = 0; // the hero's mode when an appearance started
int32_t gModeSavedUp = 0;   // ... when a disappearance started

// Green rising to 255 at the middle of the sequence and falling again; m is the counter's magnitude.
uint8_t glowGreen(int32_t m, int32_t length, bool lit) {
    const int32_t half = length / 2;
    // A length below 2 has no middle, and half would be a zero divisor. For length 100, m = 75
    // gives 127 and m = 50 gives 255.
    if (!lit || half == 0) return 0;
    return uint8_t((half - std::abs(m - half)) * 255 / half);
}

void setGlow(GameState* gs, uint8_t green) {
    gs->glowColour[0] = 0;
    gs->glowColour[1] = green;
    gs->glowColour[2] = 0;
}

} // namespace

WarpServices warpDefaultServices() {
    return {
        callPlayerSetModeWarp, callPlayerCanAct, playerClearWarpWords, cameraEnterFixed, cameraLeaveFixed,
        sfxIdPlaying,          sfxPlayEx,        voiceForce,           voiceLinePlaying, spawnWarpSparkles};
}

const WarpServices& warpServices() {
    return gServices;
}

void warpSetServices(const WarpServices& services) {
    gServices = services;
}

void warpStateReset() {
    gServices = warpDefaultServices();
    gModeSavedDown = gModeSavedUp = 0;
}

namespace {

constexpr int16_t kSparkleLife = 30;
constexpr int32_t kSparkleSpin = 5120;   // 20 units a frame about the vertical axis, 8.8
constexpr int32_t kSparklePull = 512;    // 2 units a frame per frame toward the target, 8.8
constexpr int32_t kSparkleStraight = 30; // the straight step toward the target each frame

int32_t estimate(int32_t x, int32_t y, int32_t z) {
    // The callers use the result as a length in the units of the inputs, dividing by it to turn an
    // offset into a direction.
    return int32_t(approxLength32(x, y, z) >> 5);
}

// A random offset in -range..range - 1.
int32_t randomOffset(int32_t range) {
    // The range must be above 0, since the remainder is taken by twice its value; callers check
    // this first.
    return crt::rand() % (2 * range) - range;
}

} // namespace

void spawnWarpSparkles(FxSystem* fx, GameState* gs, int32_t count, int32_t spread, SVector centre,
                       int32_t zSpread) {
    if (fx == nullptr || gs == nullptr || gs->warpSparkleDef == nullptr) return;
    const ObjectDef* def = gs->warpSparkleDef;
    const Addr32 ma = def->modelTable() != 0 ? rd32(ptr32<const uint8_t>(def->modelTable(), 4)) : 0;
    const Model* model = ma != 0 ? ptr32<const Model>(ma) : nullptr;
    // Without a shape, or without a spread to place sparkles in, there is nothing to spawn.
    if (model == nullptr || model->polygonCount() == 0 || spread <= 0) return;
    // The emitter is taken only after the checks above, so a call that cannot spawn uses none up.
    // All sparkles of the call share it.
    FxEmitter* emitter = fxAllocEmitter(fx);
    if (emitter == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t zOff = zSpread > 0 ? randomOffset(zSpread) : 0;
        int32_t r[3], d = 0;
        // An offset whose estimated length is 0 has no direction and would be divided by below, so
        // it is drawn again.
        while (d == 0) {
            for (int32_t& c : r)
                c = randomOffset(spread);
            d = estimate(r[0], r[1], r[2]);
        }
        // Turning the horizontal offset by a quarter gives a velocity across the radius, which
        // makes the sparkle circle. For r = (100, 0, 0) and d = 100 it is (0, 5120, 0), or 20
        // units a frame along y.
        const SVector velocity{int16_t(-r[1] * kSparkleSpin / d), int16_t(r[0] * kSparkleSpin / d), 0};
        const SVector acceleration{int16_t(-r[0] * kSparklePull / d), int16_t(-r[1] * kSparklePull / d),
                                   int16_t(-r[2] * kSparklePull / d)};
        // Scaling by spread / d moves the random point out to the wanted distance: with spread
        // 128, the same r starts 128 units from the centre along x.
        const SVector start{int16_t(centre.x + r[0] * spread / d), int16_t(centre.y + r[1] * spread / d),
                            int16_t(centre.z + r[2] * spread / d)};
        FxParticle* p = fxSpawnShardWith(model, modelPolygon(model, 0), &start, &velocity, &acceleration, fx,
                                         fxInitFromTriangle, warpSparkleUpdate, emitter, kSparkleLife);
        if (p != nullptr) {
            // The update reads its target from these three values. Only the target gets the random
            // height; the starting point stays at its distance around the centre.
            p->modeArea[0] = centre.x;
            p->modeArea[1] = centre.y;
            p->modeArea[2] = int16_t(centre.z + zOff);
        }
    }
}

void warpSparkleUpdate(FxParticle* p, FxSystem* fx) {
    // A life of 1 ends here, and the particle must not be touched once it is freed. A life of 0 or
    // less on entry is not counted down at all.
    if (p->life > 0) {
        p->life = int16_t(p->life - 1);
        if (p->life == 0) {
            fxFreeParticle(p, fx);
            return;
        }
    }
    const int16_t* target = p->modeArea;
    auto offset = [&](int32_t d[3]) {
        d[0] = p->position.x - target[0];
        d[1] = p->position.y - target[1];
        d[2] = p->position.z - target[2];
        return estimate(d[0], d[1], d[2]);
    };
    int32_t d[3];
    // Pulled toward the target in the horizontal plane.
    if (const int32_t e = offset(d); e != 0) {
        // The offset is measured in three dimensions although only x and y are pulled, so a
        // sparkle far above or below its target gets a weaker sideways pull.
        p->velocity.x = int16_t(p->velocity.x - d[0] * kSparklePull / e);
        p->velocity.y = int16_t(p->velocity.y - d[1] * kSparklePull / e);
    }
    // The shift drops the 8.8 fraction by rounding down: a velocity of 100 moves nothing, while
    // -100 moves one unit back.
    p->position.x = int16_t(p->position.x + (p->velocity.x >> 8));
    p->position.y = int16_t(p->position.y + (p->velocity.y >> 8));
    p->position.z = int16_t(p->position.z + (p->velocity.z >> 8));
    // Then a straight step toward it.
    if (const int32_t e = offset(d); e != 0) {
        // The offset is measured again because the position has just changed. The step is not
        // shortened near the target: from 10 units away along x it lands 20 units past it.
        p->position.x = int16_t(p->position.x - d[0] * kSparkleStraight / e);
        p->position.y = int16_t(p->position.y - d[1] * kSparkleStraight / e);
        p->position.z = int16_t(p->position.z - d[2] * kSparkleStraight / e);
    }
    if (p->flags & FXP_ANIMATED) fxStepAnimTexture(p, fx);
    // Facing the camera comes last because it needs the final position of this frame.
    if (p->owner != nullptr) fxOrientToward(&p->owner->matrix, fxCameraPosition(), p->position, 0);
}

void warpSequence(GameState* gs) {
    int32_t w = gs->warpCounter;
    const int32_t s = gs->warpLength;
    const bool player = gs->warpTarget == nullptr;
    // No warp target means the hero. A placed object without a live object gives null, and the
    // counter then still runs with the object's effects left out.
    Object* target =
        player ? gs->player
               : (gs->warpTarget->liveObject() != 0 ? ptr32<Object>(gs->warpTarget->liveObject()) : nullptr);
    CameraState* camera = gs->camera;
    const WarpServices& sv = gServices;

    if (gs->gameFlags & kGameFlagWarpOff) {
        gs->warpCounter = 0;
        return;
    }
    if (w > 0) {
        if (w == s) {
            if (player) {
                // The mode has to be read before the warp mode is set, because it is put back when
                // the counter reaches 1.
                if (target != nullptr) gModeSavedDown = playerMovementMode(target);
                sv.setModeWarp(gs);
                if (camera != nullptr) {
                    const int16_t angles[4] = {camera->tiltTarget, 0, camera->headingTarget, 0};
                    sv.cameraEnterFixed(camera, angles, kFixedDistance, kFixedOffset);
                }
                if (target != nullptr) {
                    // The shadow stays off during the hero's appearance and returns on the frame
                    // at 1.
                    target->flags2 &= ~kShadowBit;
                    target->flags &= ~OBJ_HIDDEN;
                }
                sv.clearPlayerWords(gs);
            } else if (target != nullptr) {
                target->flags &= ~OBJ_HIDDEN;
            }
        } else {
            // The level number is checked against the table size before it is used as an index.
            if (w == 3 && s == kVoiceLength && gs->currentLevel < kLevelVoiceEntries)
                sv.voiceForce(LevelVoiceTable[gs->currentLevel]);
            if (w == 1 && player) {
                if (target != nullptr) playerMovementMode(target) = gModeSavedDown;
                sv.cameraLeaveFixed(camera);
                if (target != nullptr) target->flags2 |= kShadowBit;
            }
        }
        if (target != nullptr) {
            const SVector centre{target->pos.x, target->pos.y, int16_t(target->pos.z + kCentreLift)};
            // The batches thin out as the counter falls: 10 sparkles at 100, 4 at 40, 3 at 31,
            // then none.
            if (w > kSparkleFromCounter)
                sv.spawnSparkles(gFxSystem, gs, w / 10, kSparkleSpread, centre, kSparkleSpread);
        }
        if (!(gs->gameFlags & GAME_MUTE_LEVEL_SOUNDS)) {
            for (const WarpSound& sound : kWarpSounds)
                if (w == sound.counter && !sv.sfxIdPlaying(sound.id))
                    sv.sfxPlayEx(sound.id, sound.volume, sound.pan, sound.pitch);
        }
        if (target != nullptr) target->flags2 |= kGlowBit;
        // The first frame and those below 3 are dark, so a wait at 2 for the voice line shows no
        // glow.
        setGlow(gs, glowGreen(w, s, w >= 3 && w < s));
        if (gs->gameMode == GAME_MODE_PLAY) {
            // From 100 the hero's counter runs 98, 96 and so on to 4, then 3, 2, 1. Single steps
            // at the end keep the voice line at 3 and the restore at 1 from being skipped.
            w -= 1;
            // The hero's own sequence runs at double speed down to 3.
            if (player && w > 3) w -= 1;
        }
        // Jump cuts to the closing frame. The value 98 is what the hero's first frame of a
        // 100-frame appearance leaves, so a press on that frame does not count.
        if (w != 98 && (gs->rawPads[0].pressed & PAD_JUMP)) w = 1;
        // While a voice line plays, the counter is put back to 2, which delays the closing frame
        // until the line has ended.
        if (w == 1 && sv.voicePlaying()) w = 2;
    } else if (w < 0) {
        if (w == -s && player) {
            if (target != nullptr) gModeSavedUp = playerMovementMode(target);
            // The warp mode is set only if the hero can act and the camera lock allows it, but the
            // old mode is saved either way, so the restore at -1 has a value.
            if (sv.canAct(gs) && (camera == nullptr || !(camera->lock & kCameraLockNoWarpMode)))
                sv.setModeWarp(gs);
            if (camera != nullptr) {
                const int16_t angles[4] = {0, 0, camera->headingTarget, 0};
                sv.cameraEnterFixed(camera, angles, kFixedDistance, kFixedOffset);
            }
        }
        if (w == -1) {
            if (player) {
                if (target != nullptr) playerMovementMode(target) = gModeSavedUp;
                sv.cameraLeaveFixed(camera);
            }
            // Hiding waits for the last frame, so the target stays visible through the whole glow.
            if (target != nullptr) target->flags |= OBJ_HIDDEN;
        }
        if (target != nullptr) target->flags2 |= kGlowBit;
        setGlow(gs, glowGreen(-w, s, -w < s));
        w += 1;
    } else if (target != nullptr) {
        // The glow bit is still set when the counter reaches 0; the next idle call removes it.
        target->flags2 &= ~kGlowBit;
    }
    gs->warpCounter = w;
}
