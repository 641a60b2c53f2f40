/*
 * Sets up a camera and keeps the values derived from its settings. cameraInit fills the defaults
 * and the shake table, then applies the mode and projection. cameraSetProjection updates the
 * shared transform registers, rebuilds the camera-space view planes through cameraComputeFrustum
 * and derives depth cueing from the level's fog. cameraUpdateFrustum turns those planes into world
 * space, so it needs them built and the inverse view and position up to date.
 */
#include "game/camera/camera.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/maths.h"
#include "game/render/fogtable.h"
#include "game/render/matrixrecord.h"
#include "platform/sys/crt.h"

CameraState gCamera;
// Read by cameraInit as the starting mode, so a change made here alone does not switch a camera
// already set up.
uint32_t cameraStyle = kCameraStyleDefault;
int16_t CameraShakeTable[kCameraShakeEntries][4];

namespace {

// The three matrix records the frame fills for the one camera.
MatrixRecord gViewMatrix, gViewMatrixUnscaled, gInverseView;

constexpr int32_t kScreenWidth = 512, kScreenHeight = 384;

// Distance and tilt presets by preset set (manual, semi-automatic, automatic) and zoom step.
constexpr int32_t kDistancePresets[3][3] = {{1500, 2250, 3200}, {1500, 2000, 2600}, {1200, 1600, 2000}};
constexpr int32_t kTiltPresets[3] = {3925, 3925, 3891};

// The last entry is the negated sum of the others on each axis, so one full pass through the table
// adds up to zero before scaling and the shake has no overall direction.
void fillShakeTable() {
    int32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < kCameraShakeEntries - 1; ++i) {
        for (int a = 0; a < 3; ++a) {
            CameraShakeTable[i][a] = int16_t(crt::rand() % 256 - 128);
            sum[a] += CameraShakeTable[i][a];
        }
        CameraShakeTable[i][3] = 0;
    }
    for (int a = 0; a < 3; ++a)
        CameraShakeTable[kCameraShakeEntries - 1][a] = int16_t(-sum[a]);
    CameraShakeTable[kCameraShakeEntries - 1][3] = 0;
}

// Scales a side normal to length 4096 by the approximate length (9a + 12b + 30c) / 8.
void scaleNormal(int64_t v[3]) {
    int64_t a[3] = {std::llabs(v[0]), std::llabs(v[1]), std::llabs(v[2])};
    std::sort(a, a + 3);
    // After the sort a[2] is the largest part. The result is about four times the true length,
    // hence 16384 = 4 x 4096 below: (0, 3000, 4000) gives 19500 and scales to (0, 2520, 3360),
    // roughly 4200 long.
    const int64_t l = (9 * a[0] + 12 * a[1] + 30 * a[2]) / 8;
    // Reached only by an all-zero normal, which stays zero instead of dividing by zero.
    if (l == 0) return;
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * 16384 / l;
}

void setAngles(int16_t a[3], int16_t tilt, int16_t roll, int16_t heading) {
    a[0] = tilt;
    a[1] = roll;
    a[2] = heading;
}

} // namespace

// Everything not set below starts at zero from the memset, so that has to come first.
void cameraInit(CameraState* camera) {
    std::memset(static_cast<void*>(camera), 0, sizeof *camera);
    fillShakeTable();

    camera->snapCount = 3;
    setAngles(camera->rotation, kCameraTiltDefault, 0, 0);
    setAngles(camera->desiredRotation, kCameraTiltDefault, 0, 0);
    setAngles(camera->viewAngles, kCameraTiltDefault, 0, 0);
    setAngles(camera->easedRotation, kCameraTiltDefault, 0, 0);
    camera->tiltTarget = kCameraTiltDefault;

    camera->projection = kCameraProjectionDefault;
    camera->screenWidth = kScreenWidth;
    camera->screenHeight = kScreenHeight;
    camera->nearDistance = kCameraNearDefault;
    camera->farDistance = kCameraFarDefault;
    for (int16_t& s : camera->viewScale)
        s = kCameraScaleOne;
    // Any other camera keeps null matrix pointers; cameraUpdateFrustum then uses the camera-space
    // normals unrotated.
    if (camera == &gCamera) {
        camera->viewMatrix = &gViewMatrix;
        camera->viewMatrixUnscaled = &gViewMatrixUnscaled;
        camera->inverseView = &gInverseView;
    }
    matrixIdentity(camera->upMatrix);
    matrixIdentity(camera->movementFrame);
    camera->baseOrientation = camera->upMatrix;
    quatIdentity(camera->upStart);
    quatIdentity(camera->upTarget);
    camera->blendFraction = 4096;
    camera->blendStep = 4096;

    camera->radius = 200;
    camera->radiusSq = 200 * 200;
    camera->smooth = 16;
    camera->leadDistance = 200;
    camera->distanceDepth = -1;
    const int16_t radii[kCameraProbes] = {300, 280, 280};
    for (int i = 0; i < kCameraProbes; ++i) {
        camera->probes[i].radius = radii[i];
        // Radius and square must be changed together. 300 squared is 90000, too large for 16 bits.
        camera->probes[i].radiusSq = int32_t(radii[i]) * radii[i];
    }

    int32_t* v = camera->values;
    v[CAMERA_VALUE_MIN_DISTANCE] = 512;
    v[CAMERA_VALUE_MAX_DISTANCE] = 4096;
    v[CAMERA_VALUE_POLE_MIN] = 0;
    v[CAMERA_VALUE_POLE_MAX] = 3000;
    v[CAMERA_VALUE_ADJUST_THRESHOLD] = -1;
    for (int set = 0; set < 3; ++set)
        for (int zoom = 0; zoom < 3; ++zoom) {
            // Three zoom steps per set: set 1, zoom 2 lands at offset 5 and holds 2600.
            v[CAMERA_VALUE_DISTANCE_PRESETS + 3 * set + zoom] = kDistancePresets[set][zoom];
            v[CAMERA_VALUE_TILT_PRESETS + 3 * set + zoom] = kTiltPresets[set];
        }
    v[CAMERA_VALUE_VIEW_CLEAR] = 1;
    v[CAMERA_VALUE_UNREAD] = 1;
    v[CAMERA_VALUE_TURN_DIRECTION] = 1;

    // The manual middle zoom first; the style's mode then sets its own preset to ease toward.
    camera->distance = camera->distanceTarget = v[CAMERA_VALUE_PRESET_TARGET] = kDistancePresets[0][1];
    cameraLookRelease(camera);
    camera->zoom = 2;
    camera->stack.depth = -1;
    camera->baseProjection = kCameraProjectionDefault;
    cameraSetMode(camera, int32_t(cameraStyle));
    // Needs screenHeight set above, since a height of zero would make all four side planes zero.
    cameraSetProjection(camera, kCameraProjectionDefault);
}

// Writes registers that are not per camera, so the latest call wins. Without a loaded level the
// depth cue registers keep their former values.
void cameraSetProjection(CameraState* camera, int32_t distance) {
    gTransformRegs.projection = distance;
    gTransformRegs.nearLimit = distance / 2;
    camera->projection = distance;
    cameraComputeFrustum(camera);
    const LevelHeader* level = gGameState != nullptr ? gGameState->levelHeader : nullptr;
    if (level == nullptr) return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(level);
    const int64_t n = rd16(bytes + fogfield::kFogNear);
    int64_t f = rd16(bytes + fogfield::kFogFar);
    // Equal distances would divide by zero.
    if (f == n) f = n + 1;
    // For near 1000 and far 5000, A is -1250 x 4096 and B is 5120, so A / z + B comes to 0 at the
    // near distance and 4096 at the far one. The clamp holds the factor to 16 bits when the
    // distances lie close together.
    gTransformRegs.depthCueA = int32_t(std::clamp<int64_t>(-(f * n / (f - n)), -32768, 32767) * 4096);
    gTransformRegs.depthCueB = fx::wrap32(f * 4096 / (f - n));
    fogFadeUpdate(level);
}

void cameraComputeFrustum(CameraState* camera) {
    // The half width comes from the height, not from screenWidth: 384 gives h = 192 and w = 128 x
    // 2 = 256, half of the 512 default.
    const int64_t h = camera->screenHeight / 2, w = camera->screenHeight / 3 * 2, d = camera->projection;
    int64_t planes[5][3] = {{0, 0, 4096},
                            {0, (2 * w * d) >> 12, (2 * w * h) >> 12},
                            {(2 * h * d) >> 12, 0, (2 * h * w) >> 12},
                            {-((2 * h * d) >> 12), 0, (2 * h * w) >> 12},
                            {0, -((2 * w * d) >> 12), (2 * w * h) >> 12}};
    for (int i = 0; i < 5; ++i) {
        // Plane 0, straight ahead, is already 4096 long; the approximate scaling would turn it
        // into 4369.
        if (i > 0) scaleNormal(planes[i]);
        for (int a = 0; a < 3; ++a)
            camera->viewSpacePlanes[i][a] = fx::trunc16(int32_t(planes[i][a]));
    }
}

void cameraUpdateFrustum(CameraState* camera) {
    // World normal = the camera-to-world rotation applied to the camera-space normal.
    const MatrixRecord* toWorld = camera->inverseView;
    const SVector& p = camera->position;
    for (int i = 0; i < 5; ++i) {
        const int16_t* n = camera->viewSpacePlanes[i];
        // Five planes go into a table of two rows of three: plane 4 lands in [1][1], and the
        // unused [1][2] is cleared at the end.
        int16_t* w = camera->viewPlanes[i / 3][i % 3];
        for (int r = 0; r < 3; ++r) {
            w[r] = toWorld == nullptr
                       ? n[r]
                       : fx::trunc16((int32_t(toWorld->m[r][0]) * n[0] + int32_t(toWorld->m[r][1]) * n[1] +
                                      int32_t(toWorld->m[r][2]) * n[2]) >>
                                     12);
        }
        // The plane's dot product with the camera position. A point's own dot product, shifted the
        // same way, can be compared with it to tell which side the point is on.
        camera->planeOffsets[i] = (int32_t(w[0]) * p.x + int32_t(w[1]) * p.y + int32_t(w[2]) * p.z) >> 12;
    }
    std::memset(camera->viewPlanes[1][2], 0, sizeof camera->viewPlanes[1][2]);
}

void cameraApplyShake(CameraState* camera) {
    if (camera->shakeFrames <= 0) return;
    // The count runs down, so the table is walked backwards and wraps every 16 frames: a shake of
    // 17 uses entries 1, 0, 15 and on down to 1.
    const int16_t* o = CameraShakeTable[camera->shakeFrames & 15];
    const int64_t a = camera->shakeAmplitude;
    // An offset of -100 at amplitude 2048 moves the camera by -204800 >> 12 = -50. The position
    // itself is changed, and nothing here takes the offset back.
    camera->position.x = fx::trunc16(int32_t(camera->position.x + (o[0] * a >> 12)));
    camera->position.y = fx::trunc16(int32_t(camera->position.y + (o[1] * a >> 12)));
    camera->position.z = fx::trunc16(int32_t(camera->position.z + (o[2] * a >> 12)));
    --camera->shakeFrames;
}

// Current, desired and target headings are all set and the settling motion is cleared, so the
// camera snaps to the angle with nothing left to ease toward. Falls back to gCamera when the game
// state has no camera.
void cameraSetHeading(int16_t angle) {
    CameraState* c = gGameState != nullptr && gGameState->camera != nullptr ? gGameState->camera : &gCamera;
    c->rotation[2] = c->desiredRotation[2] = c->viewAngles[2] = c->headingTarget = angle;
    c->headingCopy = c->headingCopy2 = uint16_t(angle);
    c->headingSettleVelocity = c->headingSettleAccel = 0;
    c->settleHeading = 0;
    c->settleHeadingState = CAMERA_SETTLE_IDLE;
}

void cameraNop(const SVector*, const int16_t*, int32_t) {}

bool levelIsLooney(const GameState* gs) {
    if (gs == nullptr) return false;
    for (const char* name : {"looney30", "looney69"}) {
        const int32_t row = levelFindByName(name);
        // The row >= 0 test keeps a name that was not found from matching a negative current
        // level.
        if (row >= 0 && row == gs->currentLevel) return true;
    }
    return false;
}
