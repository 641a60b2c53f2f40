#include "game/render/warp.h"

#include <cstdlib>

#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/object.h"
#include "game/player/player.h"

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

void warpSetServices(const WarpServices& services) {
    gServices = services;
}

void warpStateReset() {
    gServices = warpDefaultServices();
    gModeSavedDown = gModeSavedUp = 0;
}

void spawnWarpSparkles(FxSystem*, GameState* gs, int32_t, int32_t, SVector, int32_t) {
    // Sparkles are particles of the level's "introfx_" type; there is no particle system to spawn
    // them into yet, which the sequence treats as no emitter being free.
    if (gs == nullptr || gs->warpSparkleDef == nullptr) return;
}

void warpSequence(GameState* gs) {
    int32_t w = gs->warpCounter;
    const int32_t s = gs->warpLength;
    const bool player = gs->warpTarget == nullptr;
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
                if (target != nullptr) gModeSavedDown = playerMovementMode(target);
                sv.setModeWarp(gs);
                if (camera != nullptr) {
                    const int16_t angles[4] = {camera->tiltTarget, 0, camera->headingTarget, 0};
                    sv.cameraEnterFixed(camera, angles, kFixedDistance, kFixedOffset);
                }
                if (target != nullptr) {
                    target->flags2 &= ~kShadowBit;
                    target->flags &= ~OBJ_HIDDEN;
                }
                sv.clearPlayerWords(gs);
            } else if (target != nullptr) {
                target->flags &= ~OBJ_HIDDEN;
            }
        } else {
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
            if (w > kSparkleFromCounter)
                sv.spawnSparkles(nullptr, gs, w / 10, kSparkleSpread, centre, kSparkleSpread);
        }
        if (!(gs->gameFlags & GAME_MUTE_LEVEL_SOUNDS)) {
            for (const WarpSound& sound : kWarpSounds)
                if (w == sound.counter && !sv.sfxIdPlaying(sound.id))
                    sv.sfxPlayEx(sound.id, sound.volume, sound.pan, sound.pitch);
        }
        if (target != nullptr) target->flags2 |= kGlowBit;
        setGlow(gs, glowGreen(w, s, w >= 3 && w < s));
        if (gs->gameMode == GAME_MODE_PLAY) {
            w -= 1;
            // The hero's own sequence runs at double speed down to 3.
            if (player && w > 3) w -= 1;
        }
        if (w != 98 && (gs->rawPads[0].pressed & PAD_JUMP)) w = 1;
        if (w == 1 && sv.voicePlaying()) w = 2;
    } else if (w < 0) {
        if (w == -s && player) {
            if (target != nullptr) gModeSavedUp = playerMovementMode(target);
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
            if (target != nullptr) target->flags |= OBJ_HIDDEN;
        }
        if (target != nullptr) target->flags2 |= kGlowBit;
        setGlow(gs, glowGreen(-w, s, -w < s));
        w += 1;
    } else if (target != nullptr) {
        target->flags2 &= ~kGlowBit;
    }
    gs->warpCounter = w;
}
