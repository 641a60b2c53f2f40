// The final level's scripted camera.
#include "game/scripts/final/qorcam.h"

#include <algorithm>
#include <cstdio>

#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

// Steers the final level's camera from a hidden object. Set-up takes the held mode and seeds the
// orbit angles from where the camera already is; the frame step then eases the look-at points, the
// orbit heading, the view angles and last the camera's position, in that order, since the later
// ones are measured from the earlier. The spring speeds of the angles live in the object's script
// data and those of the positions in the camera state, so both must last between frames.
QorcamData& data(Object* obj) {
    return scriptData<QorcamData>(obj);
}

// A line of the camera's numbers at the current text position: the lines follow one another down the
// screen, each after the line break of the one before.
void printLine(const char* line) {
    gScriptServices.text(0, 0, line);
}

void printTriple(const char* format, int32_t a, int32_t b, int32_t c) {
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c);
    printLine(line);
}

} // namespace

QorcamParams qorcamParams(const Object* obj) {
    const Addr32 p = const_cast<Object*>(obj)->params;
    if (p == 0) return kQorcamDefaults;
    // Ten bytes hold the five 16-bit fields; the frame step uses only the pitch at byte 4 and the
    // distance at byte 8.
    const uint8_t* b = ptr32<uint8_t>(p, 10);
    return QorcamParams{rdI16(b), rdI16(b + 2), rdI16(b + 4), rdI16(b + 6), rdI16(b + 8)};
}

void qorcamInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_HIDDEN;
    QorcamData& d = data(obj);
    d = QorcamData{};
    d.params = obj->params;
    CameraState* c = gs->camera;
    if (c == nullptr) return;
    cameraSetMode(c, CAMERA_MODE_HELD);
    // Starting from the camera's present angles lets the heading ease round from there; left at
    // zero it would swing in from angle 0.
    anglesToPoint(d.orbit, obj->pos, c->position);
}

void qorcamProcess(Object* obj, GameState* gs) {
    CameraState* c = gs->camera;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr) return;
    QorcamData& d = data(obj);
    const QorcamParams p = qorcamParams(obj);
    cameraTrackPlayerMotion(c, gs);
    SVector focusA{}, focusB{};
    cameraPlayerFocus(gs, &focusA, &focusB);
    approachVec(EASE_SPRING_LIMIT, &c->lookAt, focusA, &c->lookAtVelocity, &c->lookAtAccel,
                int32_t(c->smooth));
    approachVec(EASE_SPRING_LIMIT, &c->lookAtWork, focusB, &c->orbitVelocity, &c->orbitAccel,
                int32_t(c->smooth));
    // The object rides at the hero's height, so the angles to the look-at point are taken from
    // that height.
    obj->pos.z = hero->pos.z;
    int16_t a[3];
    anglesToPoint(a, obj->pos, c->lookAt);
    approachAngle(EASE_SPRING_LIMIT, &d.orbit[2], a[2] - kQorcamLag, &d.velocity[2], &d.accel[2],
                  kQorcamTurn);
    // The pitch is set outright on each frame, so of the angles seeded at set-up only the heading
    // has a lasting effect.
    d.orbit[0] = p.pitch;
    const SVector centre{obj->pos.x, obj->pos.y, int16_t(hero->pos.z + kQorcamRaise)};
    cameraPlaceOnOrbit(c, &c->secondPosition, centre, d.orbit, p.distance);
    anglesToPoint(a, c->lookAt, c->secondPosition);
    approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[2], a[2], &d.desiredVelocity[2], &d.desiredAccel[2],
                  kQorcamTurn);
    approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], a[0], &d.desiredVelocity[0], &d.desiredAccel[0],
                  kQorcamTurn);
    std::copy(c->desiredRotation, c->desiredRotation + 3, c->easedRotation);
    // The camera springs after the orbit point, but the view angles are those measured for the
    // orbit point itself, so the two agree only once the camera has caught up.
    approachVec(EASE_SPRING, &c->position, c->secondPosition, &c->positionVelocity, &c->positionAccel,
                int32_t(c->smooth));
    std::copy(c->desiredRotation, c->desiredRotation + 3, c->rotation);
    std::copy(c->desiredRotation, c->desiredRotation + 3, c->viewAngles);
    if (!(gs->stateFlags & STATE_CAMERA_LINES)) return;
    printTriple("CAM TPOS = %d, %d, %d", c->secondPosition.x, c->secondPosition.y, c->secondPosition.z);
    printTriple("CAM PROT = %d, %d, %d", c->tiltTarget, c->rollTarget, c->headingTarget);
    printTriple("CAM BROT = %d, %d, %d", c->easedRotation[0], c->easedRotation[1], c->easedRotation[2]);
    printTriple("CAM TROT = %d, %d, %d", c->desiredRotation[0], c->desiredRotation[1], c->desiredRotation[2]);
    char line[32];
    std::snprintf(line, sizeof line, "CAM PFDS = %d", c->distanceTarget);
    printLine(line);
    std::snprintf(line, sizeof line, "CAM  FDS = %d", c->distance);
    printLine(line);
}

const ObjectScript kQorcamRows[] = {
    {"qorcam__", "final___", qorcamInit, qorcamProcess, objectNullHandler},
    {},
};
