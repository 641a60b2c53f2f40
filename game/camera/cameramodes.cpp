// The mode updates the driver calls once per frame. The look and fixed views are complete; the follow,
// semi-automatic, automatic, pole and cinematic views keep the pose the camera was given until their
// own updates are built.
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/render/text.h"

namespace {

constexpr uint32_t kDebugCameraLines = 0x400000;

CameraState* cameraOf(GameState* gs) {
    return gs != nullptr ? gs->camera : nullptr;
}

bool snapping(const CameraState* c) {
    return c->snapCount > 0 || c->snapCount2 > 0;
}

// Both working points ease toward their targets (a spring at the lead speed), or take them at once.
void easePoints(CameraState* c, bool atOnce) {
    if (atOnce) {
        c->lookAt = c->lookAtTarget;
        c->orbitCentre = c->orbitCentreTarget;
        return;
    }
    approachVec(EASE_SPRING, &c->lookAt, c->lookAtTarget, &c->lookAtVelocity, &c->lookAtAccel,
                c->leadDistance);
    approachVec(EASE_SPRING, &c->orbitCentre, c->orbitCentreTarget, &c->orbitVelocity, &c->orbitAccel,
                c->leadDistance);
}

} // namespace

void cameraDefaultModeUpdate(GameState*) {}
void cameraPoleModeUpdate(GameState*) {}
void cameraCinematicUpdate(GameState*) {}
void cameraSemiAutoModeUpdate(GameState*) {}
void cameraAutoModeUpdate(GameState*) {}

void cameraLookModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || gs->player == nullptr) return;
    c->distanceTarget = c->values[CAMERA_VALUE_PRESET_TARGET];
    if (c->snapCount > 0)
        c->distance = c->distanceTarget;
    else
        approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity,
                   &c->distanceAccel, 128);
    cameraPlayerFocus(gs, &c->lookAtTarget, &c->orbitCentreTarget);
    easePoints(c, c->snapCount > 0);
    const int32_t heading = c->lookYaw + gs->player->rot.z + 2048;
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[2], heading, &c->easedVelocity[2], &c->easedAccel[2],
                  64);
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[0], c->lookPitch, &c->easedVelocity[0],
                  &c->easedAccel[0], 64);
    cameraPlaceOnOrbit(c, &c->secondPosition, c->orbitCentre, c->easedRotation, c->distance);
    std::memcpy(c->desiredRotation, c->easedRotation, sizeof c->desiredRotation);
    if (gs->stateFlags & kDebugCameraLines) {
        textPrint("Camera look XROT %d\n", c->lookPitch);
        textPrint("Camera look ZROT %d\n", c->lookYaw);
    }
}

void cameraIdleModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || gs->player == nullptr) return;
    const SVector& p = gs->player->pos;
    c->lookAtTarget = {fx::trunc16(p.x + c->fixedOffset[0]), fx::trunc16(p.y + c->fixedOffset[1]),
                       fx::trunc16(p.z + c->fixedOffset[2])};
    c->orbitCentreTarget = c->lookAtTarget;
    if (snapping(c)) {
        c->distance = c->distanceTarget;
        easePoints(c, true);
        std::memcpy(c->desiredRotation, c->fixedAngles, sizeof c->desiredRotation);
    } else {
        approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity,
                   &c->distanceAccel, 128);
        easePoints(c, false);
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[2], c->fixedAngles[2], &c->easedVelocity[2],
                      &c->easedAccel[2], 64);
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], c->fixedAngles[0], &c->easedVelocity[0],
                      &c->easedAccel[0], 64);
    }
    cameraPlaceOnOrbit(c, &c->secondPosition, c->orbitCentre, c->desiredRotation, c->distance);
    c->position = c->secondPosition;
    c->tiltTarget = c->desiredRotation[0];
    c->rollTarget = c->desiredRotation[1];
    c->headingTarget = c->desiredRotation[2];
    std::memcpy(c->viewAngles, c->desiredRotation, sizeof c->viewAngles);
    std::memcpy(c->rotation, c->desiredRotation, sizeof c->rotation);
}
