/*
 * Carries the hero along a ridden object frame by frame until the ride ends. An object whose
 * script name is slider__ takes him along its position track; another object with a key set swings
 * him round itself. Progress is kept on the ridden side, in the path's cursors or the bar's script
 * words, so starting a ride must come before stepping it. A step returns false once when the ride
 * is over, and the state handler then clears the riding flags, may run the object's signal and
 * returns the hero to idle.
 */
#include "game/player/playerride.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerstates.h"

namespace {

// Taken when a slider ride starts and given back when it ends, so both calls must use the same
// mask; swings leave the camera alone.
constexpr uint32_t kCameraRideLocks = 0x2 | 0x4;
// A squared distance, as the other limit passed to moveHalfwayToward comes from distanceSq: 65536
// is 256 units.
constexpr int32_t kApproachLimit = 65536;
constexpr int32_t kSliderSignalMax = 10; // parameter words 1..10 name a signal to run at the end

KeySet* pathOf(const Object* obj) {
    if (obj == nullptr || obj->placement == nullptr || obj->placement->keySet() == 0) return nullptr;
    return ptr32<KeySet>(obj->placement->keySet());
}

// Compares exactly eight bytes, so the name needs no terminator.
bool isSlider(const Object* obj) {
    if (obj->def == nullptr || obj->def->scriptName() == 0) return false;
    return std::memcmp(ptr32<const char>(obj->def->scriptName(), 8), "slider__", 8) == 0;
}

int32_t& word(Object* obj, int i) {
    return reinterpret_cast<int32_t&>(obj->script[i]);
}

// Leaves out untouched when the track gives no value.
bool pointAt(const KeyTrack* track, const KeyCursor* cursor, SVector* out) {
    int16_t p[3];
    if (!evalRotationTrack(track, cursor, p)) return false;
    *out = {p[0], p[1], p[2]};
    return true;
}

// Fails before touching the hero if the position track yields no first key.
bool trackStart(Object* player, KeySet* path) {
    KeyTrack* position = path->track(kKeySetPosition);
    const int16_t* first = keyTrackRewindA(position, path->cursor(kKeySetPosition));
    if (first == nullptr) return false;
    moveHalfwayToward(&player->pos, SVector{first[0], first[1], first[2]}, kApproachLimit);
    if (KeyTrack* rotation = path->track(kKeySetRotation)) {
        KeyCursor* rc = path->cursor(kKeySetRotation);
        keyTrackSeek(rotation, rc, keyTrackDuration(position, path->cursor(kKeySetPosition)));
        int16_t r[3];
        if (evalRotationTrack(rotation, rc, r)) player->rot = {r[0], r[1], r[2]};
    }
    // trackStep waits on this flag during animation 51; a stale one would cut the grab short on
    // the next step.
    player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    player->anim = 51;
    player->frame = 0;
    if (gGameState->camera != nullptr) cameraLock(gGameState->camera, kCameraRideLocks);
    return true;
}

// While animation 51 plays the cursor stays put and jump is not read; movement begins on the step
// after 50 is set.
bool trackStep(Object* player, KeySet* path) {
    if (player->anim == 51) {
        if (player->flags2 & OBJ2_ANIM_ENDED) {
            player->anim = 50;
            player->frame = 0;
        }
        return true;
    }
    bool ended = false;
    if (KeyTrack* position = path->track(kKeySetPosition)) {
        KeyCursor* cursor = path->cursor(kKeySetPosition);
        SVector p0{}, p1{};
        const bool had = pointAt(position, cursor, &p0);
        const int32_t moved = (playerFlagsWord(player) & PF_RIDE_REVERSED)
                                  ? keyTrackRetreat(position, cursor)
                                  : keyTrackAdvance(position, cursor);
        ended = moved == 0;
        if (moved != 0 && pointAt(position, cursor, &p1)) {
            const SVector before = player->pos;
            // The move is limited by the squared length of the track's own step: from (0,0,0) to
            // (30,40,0) gives 2500. Without a previous point the grab limit serves.
            const int64_t step = had ? distanceSq(p0, p1) : kApproachLimit;
            moveHalfwayToward(&player->pos, p1, int32_t(std::min<int64_t>(step, INT32_MAX)));
            const int32_t dx = player->pos.x - before.x, dy = player->pos.y - before.y,
                          dz = player->pos.z - before.z;
            // The angles follow the distance really moved, not the track's rotation. The added
            // 1024 is a quarter of the 4096-unit circle, so motion along +x gives yaw 1024.
            const int32_t pitch = ratan2(-dz, int32_t(isqrt(uint32_t(dx * dx + dy * dy))));
            const int32_t yaw = ratan2(dy, dx) + 1024;
            int16_t e[3];
            anglesFromPitchYaw(pitch, yaw, e);
            player->rot = {e[0], e[1], e[2]};
        }
    }
    // Without a position track ended stays false, and only jump can end the ride.
    if (!(gGameState->pads[0].pressed & PAD_JUMP) && !ended) return true;
    // Let go with this frame's horizontal motion as the push velocity.
    playerVelocity(player)[0] = player->pos.x - player->refPos.x;
    playerVelocity(player)[1] = player->pos.y - player->refPos.y;
    player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    player->anim = 49;
    player->pos.z = int16_t(player->pos.z - kSliderDrop);
    player->frame = 0;
    if (gGameState->camera != nullptr) cameraUnlock(gGameState->camera, kCameraRideLocks);
    return false;
}

bool swingStart(Object* player, Object* bar) {
    gPlayerStateNeighbours.musicVariable(0, 6);
    word(bar, kSwingModeWord) = 1;
    word(bar, kSwingStateWord) = 0;
    // The angle is measured round the bar in the x-z plane; y is closed separately by a fixed step
    // per frame.
    const int32_t angle = ratan2(player->pos.z - bar->pos.z, player->pos.x - bar->pos.x);
    word(bar, kSwingAngleWord) = angle;
    word(bar, kSwingRadiusWord) = kSwingRadiusZ;
    word(bar, kSwingTargetYWord) = bar->pos.y;
    word(bar, kSwingYStepWord) = player->pos.y < bar->pos.y ? kSwingYStep : -kSwingYStep;
    word(bar, kSwingAngleStepWord) = std::abs(angle) <= kSwingTop ? kSwingAngleStep : -kSwingAngleStep;
    player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    player->anim = 49;
    player->frame = 0;
    return true;
}

bool swingStep(Object* player, Object* bar) {
    const int32_t targetY = word(bar, kSwingTargetYWord);
    int32_t angle = word(bar, kSwingAngleWord);
    // Both motions must be finished. The exact angle test can succeed only because the snap below
    // stores kSwingTop itself.
    if (std::abs(player->pos.y - targetY) < 64 && angle == kSwingTop) {
        gPlayerStateNeighbours.musicVariable(0, 7);
        word(bar, kSwingModeWord) = -1;
        return false;
    }
    const int32_t angleStep = word(bar, kSwingAngleStepWord), yStep = word(bar, kSwingYStepWord);
    if (word(bar, kSwingStateWord) == 0) angle = (angle + angleStep) & 4095;
    int32_t y = player->pos.y + yStep;
    // Stops y from overshooting: with target 100, y 95 and step 8, 103 becomes 100. It also holds
    // a hero who started level with the bar.
    if ((yStep > 0 && y > targetY) || (yStep < 0 && y < targetY)) y = targetY;
    player->pos.y = int16_t(y);
    player->pos.x = int16_t(bar->pos.x + ((rcos(angle) * kSwingRadiusX) >> 12));
    player->pos.z = int16_t(bar->pos.z - kSwingDrop + ((rsin(angle) * word(bar, kSwingRadiusWord)) >> 12));
    // Within one angle step of the top the angle snaps and state 1 stops it turning, while y may
    // still be closing. This branch then repeats each frame and keeps x on the bar.
    if (std::abs(std::abs(angle) - kSwingTop) < std::abs(angleStep)) {
        angle = kSwingTop;
        player->pos.x = bar->pos.x;
        word(bar, kSwingStateWord) = 1;
    }
    word(bar, kSwingAngleWord) = angle;
    return true;
}

} // namespace

// Even a swing bar needs a key set to be accepted, though the swing never reads it. PF_RIDING is
// left for the caller to set.
bool playerRideStart(Object* player, Object* ridden) {
    if ((playerFlagsWord(player) & PF_RIDING) || ridden == nullptr) return false;
    KeySet* path = pathOf(ridden);
    if (path == nullptr) return false;
    return isSlider(ridden) ? trackStart(player, path) : swingStart(player, ridden);
}

bool playerRideStep(Object* player, Object* ridden) {
    if (ridden == nullptr) return false;
    if (!isSlider(ridden)) return swingStep(player, ridden);
    KeySet* path = pathOf(ridden);
    return path != nullptr && trackStep(player, path);
}

void playerTryGrabSlider(Object* player) {
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    const Addr32 ridden = ps->u32(pst::kSlider);
    // Nothing on the hero's flags or state changes unless the ride really started.
    if (!playerRideStart(player, ridden != 0 ? ptr32<Object>(ridden) : nullptr)) return;
    player->flags |= kPlayerHoldFlag;
    playerFlagsWord(player) |= PF_RIDING;
    playerStateWord(player) = PS_SLIDER;
    // Clears motion from before the grab; the push written at release comes later and is kept.
    for (int w = kPlayerVelocityWord; w <= kPlayerSpeedWordB; ++w) // velocity, gravity, two speed words
        player->script[w] = 0;
}

void playerTryGrabSlider(Object* player, GameState*, PlayerState*, PadState*) {
    playerTryGrabSlider(player);
}

void playerStateSlider(Object* player, GameState*, PlayerState* ps, PadState*) {
    const Addr32 at = ps->u32(pst::kSlider);
    Object* ridden = at != 0 ? ptr32<Object>(at) : nullptr;
    if (playerRideStep(player, ridden)) {
        player->flags |= kPlayerHoldFlag | kObjNoGravity;
        playerFlagsWord(player) |= PF_RIDING;
        return;
    }
    player->flags &= ~(kPlayerHoldFlag | kObjNoGravity);
    playerFlagsWord(player) &= ~PF_RIDING;
    if (ridden != nullptr && ridden->params != 0) {
        const uint8_t* params = ptr32<const uint8_t>(ridden->params, 12);
        // The signal runs only if the first word is 1 to 10 and the third is nonzero; a first word
        // of 0 or 11 runs nothing.
        const uint32_t first = rd32(params);
        const Addr32 signal = rd32(params + 8);
        if (first >= 1 && first <= uint32_t(kSliderSignalMax) && signal != 0)
            gPlayerStateNeighbours.signalRun(ridden, signal + 4);
    }
    // Set after the signal has run, so these values replace whatever it, or the last ride step,
    // left in the same fields.
    playerStateWord(player) = PS_IDLE;
    player->anim = 19;
    player->frame = 0;
    player->rot = {0, 0, 0};
}
