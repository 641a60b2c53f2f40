/*
 * Collects independent helpers that scripts call directly: zone classification, camera placement,
 * an animation-timed effect and pad reading. They share no state of their own and work on the
 * caller's object, camera or game state. Both camera helpers finish with the view angles copied
 * into the other rotation fields.
 */
#include "game/scripts/routines/stray.h"

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/routines/lace.h"

namespace {

constexpr int16_t kArenaEastX = 513, kArenaWestX = -1152, kArenaSouthY = -640, kArenaNorthY = 641;

struct JointLace {
    int16_t frame;
    uint32_t segment;
};
constexpr JointLace kJointLace[] = {{6, 2}, {17, 6}};
constexpr int16_t kJointLaceCount = 8;
constexpr uint16_t kJointLaceLife = 30;

// Sets the current and desired rotations to the same angles, so no difference is left between them
// to turn through.
void copyLookToRotation(CameraState* c) {
    for (int k = 0; k < 3; ++k)
        c->rotation[k] = c->desiredRotation[k] = c->viewAngles[k];
    c->headingCopy = uint16_t(c->viewAngles[2]);
}

} // namespace

void arenaQuadrant(uint16_t* zone, int16_t x, int16_t y) {
    const bool east = x >= kArenaEastX, west = x < kArenaWestX;
    const bool south = y < kArenaSouthY, north = y >= kArenaNorthY;
    // Between the bands on either axis the old zone stands, so the caller must initialise it. With
    // x = 600, y = -700 gives zone 0 and y = 700 zone 1; west adds 2.
    if (!(east || west) || !(south || north)) return;
    *zone = uint16_t((west ? 2 : 0) + (north ? 1 : 0));
}

void cameraPlaceLookAt(const SVector& position, const SVector& target, GameState* gs) {
    CameraState* c = gs != nullptr ? gs->camera : nullptr;
    if (c == nullptr) return;
    c->position = position;
    // The position has to be set before this call, and the angles copied only after it, since both
    // steps depend on the values before them.
    cameraLookAtPoint(c, target);
    cameraSetMode(c, CAMERA_MODE_HELD);
    copyLookToRotation(c);
}

void cameraPlaceFixed(CameraState* c, const SVector& position, const int16_t rotation[3]) {
    if (c == nullptr) return;
    c->position = c->secondPosition = position;
    for (int k = 0; k < 3; ++k)
        c->viewAngles[k] = rotation[k];
    copyLookToRotation(c);
    cameraSetMode(c, CAMERA_MODE_HELD);
}

void laceAtJointFrames(Object* obj, GameState* gs) {
    if (obj->anim != 0 || obj->prevSegmentXforms == nullptr) return;
    const Model* model = objectModel(obj);
    for (const JointLace& j : kJointLace) {
        // Tests only the current frame number, so each call made while the object stays on a
        // listed frame throws lace again.
        if (obj->frame != j.frame) continue;
        if (model == nullptr || j.segment >= model->segmentCount()) return;
        const int32_t* t = obj->prevSegmentXforms[j.segment].t;
        spawnLaceFx(SVector{int16_t(t[0]), int16_t(t[1]), int16_t(t[2])}, kJointLaceCount, kJointLaceLife, gs);
    }
}

// Diagonals are tested first, because a single-button test would otherwise catch them. Each lies
// midway between its neighbours: up 2048 and left 3072 give 2560. When opposite buttons are held
// together, the earlier test wins, so up with down gives 4096.
int16_t padDirectionHeading(const GameState* gs) {
    const uint32_t held = gs->pads[0].held;
    const bool up = held & PAD_UP, down = held & PAD_DOWN, left = held & PAD_LEFT, right = held & PAD_RIGHT;
    if (up && left) return 2560;
    if (up && right) return 1536;
    if (down && left) return 3584;
    if (down && right) return 512;
    if (down) return 4096;
    if (left) return 3072;
    if (right) return 1024;
    if (up) return 2048;
    return -1;
}
