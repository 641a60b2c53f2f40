/*
 * Runs the camera's mode machine: which view is active, how views give way to one another, and how
 * the pad steers them. cameraPlayerInput turns pad input into changes of heading target, zoom and
 * look pose, while cameraUpdate calls the current mode's routine from CameraModeTable and then the
 * tail its row names. The common tail settles stored angles and distance, and moves the camera's
 * position to the place the mode chose, at once or eased. Earlier modes wait on a bounded stack,
 * which cameraPushMode fills and cameraPopMode empties; saving, restoring, the timer, LOOK and the
 * fixed view all use it, so each push needs its matching pop. Calls out to sound, hero and timers
 * go through the replaceable record gServices.
 */
#include "game/camera/cameramode.h"
#include "game/shell/hubexit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/camera.h"
#include "game/camera/camerahero.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/hudsprite.h"
#include "game/render/text.h"

// The base mode entered last. cameraSetMode falls back on it when a wall-view request arrives
// during LOOK and the stack is empty.
int32_t cameraBaseMode = CAMERA_MODE_SEMI_AUTO;
// When nonzero, PAD_PAUSE held together with up or down moves the hero's height in
// cameraPlayerInput.
int32_t cameraFreeMove = 0;

namespace {

// gameFlags bits the camera writes.
constexpr uint32_t kGameFlagCommandPrefix = 0x40; // modes 0 and 13: the interpreter skips bit-31 words
constexpr uint32_t kGameFlagControlsTaken = 0x80; // mirrored from value slot 30
constexpr uint32_t kGameFlagNoIcons = 0x2000;
// stateFlags (the debug word) bit that prints the camera's lines.
constexpr uint32_t kDebugCameraLines = 0x400000;
// In this game mode cameraUpdate skips cameraDrawModeIcon, and so the countdown of modeIconDelay
// stands still as well.
constexpr int32_t kGameModeHeld = 8;
constexpr int32_t kModeIcon = 46;

// Preset set of each mode: 1 for the semi-automatic, 2 for the automatic, 0 for the others.
constexpr int kPresetSetOf[CAMERA_MODE_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0};

// The camera's clicks sound at the hero as an object's sound does (volume 90, range 3000).
void defaultPlaySound(GameState* gs, int32_t id) {
    if (gs != nullptr && gs->player != nullptr) objectPlaySound(gs->player, id, 0);
}
void heroSetLookPose(GameState* gs, int16_t* pitch, int16_t* yaw) {
    if (gs != nullptr && gs->player != nullptr) callPlayerSetLookPose(gs->player, pitch, yaw, gs);
}
int32_t defaultHubExitCode(GameState*) {
    return getHubExitCode();
}
void defaultDrawModeIcon(int32_t frame, int32_t scale) {
    const HudSprite icon{kModeIcon, frame, 0, 468, 232, 0, scale, scale, 20, 20};
    drawHudIconByIndex(&icon);
}

// The entries are matched to the fields of CameraServices by position, so a change in the order of
// those fields must be repeated here.
constexpr CameraServices kDefaultServices{
    defaultPlaySound, callPlayerCanAct,       callPlayerSetModeWarp,   callPlayerSetModeNormal,
    heroSetLookPose,  signalExpireShownTimer, signalShortenShownTimer, defaultDrawModeIcon,
    cameraTerrainRay, defaultHubExitCode};

// The program starts with the owners' routines in place (constant-initialised, so no start-up step can
// be missed and nothing run before main finds an empty record); tests put others in for a while.
constinit CameraServices gServices = kDefaultServices;

// Leaving one of these modes through cameraSetMode puts it on the stack, and their presets bound
// the distance and tilt targets in cameraSetValue.
bool isBaseMode(int32_t m) {
    return m == CAMERA_MODE_DEFAULT || m == CAMERA_MODE_SEMI_AUTO || m == CAMERA_MODE_AUTO;
}

// Guards the mode number before it indexes CameraModeTable or kPresetSetOf.
bool inTable(int32_t m) {
    return m >= 0 && m < CAMERA_MODE_COUNT;
}

// The flag goes on the stack as the entry's arg and comes back from there when the entry is
// popped.
int32_t wallView(const CameraState* camera) {
    return camera->identityBase;
}

bool playerInWallMode(GameState* gs) {
    return gs != nullptr && gs->player != nullptr && playerMovementMode(gs->player) == PLAYER_MODE_WALL;
}

void debugLine(GameState* gs, const char* format, int32_t value) {
    if (gs != nullptr && (gs->stateFlags & kDebugCameraLines)) textPrint(format, value);
}

// The cursor lies inside the spline's own record, so clearing that word starts the track again for
// whoever steps it next. Address 0 stands for no spline.
void splineRewind(Addr32 spline) {
    if (spline != 0) wr32(ptr32<uint8_t>(spline, kCameraSplineBytes) + kCameraSplineCursor, 0);
}

// Because the cursor is part of the record, callers share one position on the track. False means
// no spline or no key, and then out keeps its old value; a null out steps the track and drops the
// key.
bool splineStep(Addr32 spline, SVector* out) {
    if (spline == 0) return false;
    uint8_t* rec = ptr32<uint8_t>(spline, kCameraSplineBytes);
    const int16_t* p = keyTrackForward(reinterpret_cast<const KeyTrack*>(rec),
                                       reinterpret_cast<KeyCursor*>(rec + kCameraSplineCursor));
    if (p == nullptr) return false;
    if (out != nullptr) *out = {p[0], p[1], p[2]};
    return true;
}

// While this state is running, cameraCommonUpdate eases the position toward secondPosition instead
// of copying it.
void startPositionSettle(CameraState* camera) {
    camera->settlePosition = CAMERA_SETTLE_RUNNING;
}

// Enters one of the base modes: its projection, the command-prefix flag, the preset of its set at the
// current zoom; a camera leaving a pole or cinematic view eases to its new place.
void enterBaseMode(CameraState* camera, int32_t m, bool settleFromSpecial) {
    GameState* gs = gGameState;
    cameraBaseMode = m;
    int32_t projection = kCameraProjectionDefault;
    if (m == CAMERA_MODE_AUTO && !levelIsLooney(gs)) projection = kCameraProjectionAuto;
    cameraSetProjection(camera, projection);
    if (gs != nullptr) {
        if (m == CAMERA_MODE_SEMI_AUTO)
            gs->gameFlags &= ~kGameFlagCommandPrefix;
        else
            gs->gameFlags |= kGameFlagCommandPrefix;
    }
    if (settleFromSpecial) startPositionSettle(camera);
    camera->mode = m;
    // Only the distance follows the preset here. tiltTarget keeps its value until a short look
    // press picks a new zoom step.
    camera->values[CAMERA_VALUE_PRESET_TARGET] = cameraDistancePreset(camera, m, camera->zoom);
    if (m == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
}

// Arrays cannot be assigned with =, so the pair of overloads lets cinematicFields treat arrays and
// plain fields alike.
template <class T> void assign(T& to, const T& from) {
    to = from;
}
template <class T, std::size_t N> void assign(T (&to)[N], const T (&from)[N]) {
    std::copy(from, from + N, to);
}

// Calls f(live field, kept field) for every field a cinematic entry of the stack keeps.
template <class F> void cinematicFields(CameraState* c, CameraCinematicSnapshot* s, F f) {
    // Saving and restoring both walk this one list, so they cannot drift apart. A field that must
    // survive on the stack needs a line here and a place in the snapshot.
    f(c->position, s->position);
    f(c->lookAt, s->lookAt);
    f(c->splineWork, s->splineWork);
    f(c->secondPosition, s->desiredPosition);
    f(c->lookAtTarget, s->lookAtTarget);
    f(c->orbitCentre, s->orbitCentre);
    f(c->rotation, s->rotation);
    f(c->desiredRotation, s->desiredRotation);
    f(c->tiltTarget, s->tiltTarget);
    f(c->rollTarget, s->rollTarget);
    f(c->headingTarget, s->headingTarget);
    f(c->distanceVelocity, s->distanceVelocity);
    f(c->distanceAccel, s->distanceAccel);
    f(c->leadDistance, s->leadDistance);
    f(c->positionSpline, s->positionSpline);
    f(c->lookAtSpline, s->lookAtSpline);
}

void saveCinematic(CameraState* c, CameraCinematicSnapshot* s) {
    cinematicFields(c, s, [](auto& live, auto& kept) { assign(kept, live); });
}

void restoreCinematic(CameraState* c, CameraCinematicSnapshot* s) {
    cinematicFields(c, s, [](auto& live, auto& kept) { assign(live, kept); });
}

// Pushes the top entry of the stack again, with its pole or cinematic snapshot.
void pushCopyOfTop(CameraState* camera) {
    // The top entry is copied by value first, for two reasons: a push onto a full stack shifts the
    // entries down, and cameraPushMode fills its snapshot from the live fields, which may have
    // moved on since the entry was made. The copies then replace that snapshot. The stack must not
    // be empty; cameraSave checks this.
    CameraModeStack& s = camera->stack;
    const int d = s.depth;
    const CameraPoleSnapshot pole = s.pole[d];
    const CameraCinematicSnapshot cinematic = s.cinematic[d];
    cameraPushMode(camera, s.mode[d], s.arg[d]);
    s.pole[s.depth] = pole;
    s.cinematic[s.depth] = cinematic;
}

// distanceDepth is the index of the top, -1 when empty, so callers must test for at least 0 before
// they pop.
int32_t popDistance(CameraState* camera) {
    return camera->distanceStack[camera->distanceDepth--];
}

// Both counts stop at 0. While snapCount2 is above 0, cameraCommonUpdate ends a running position
// settle after a single step.
void countSnaps(CameraState* camera) {
    if (camera->snapCount > 0) --camera->snapCount;
    if (camera->snapCount2 > 0) --camera->snapCount2;
}

// A camera marker of the level image: position, pad, tilt/roll/heading, pad, point.
struct Marker {
    SVector position;
    int16_t tilt, roll, heading;
    SVector point;
};

// The address is not tested here, so callers check the target for 0 first. Offsets 6 and 14 are
// the padding words and are skipped.
Marker readMarker(Addr32 a) {
    const uint8_t* p = ptr32<uint8_t>(a, kCameraMarkerBytes);
    return {{rdI16(p), rdI16(p + 2), rdI16(p + 4)},
            rdI16(p + 8),
            rdI16(p + 10),
            rdI16(p + 12),
            {rdI16(p + 16), rdI16(p + 18), rdI16(p + 20)}};
}

// Called for turns made by the pad and by cameraAdjust. Without a hero the frame is still recorded
// and the old position stays.
void recordTurn(CameraState* camera, GameState* gs) {
    if (gs == nullptr) return;
    if (gs->player != nullptr) camera->stack.turnPosition = gs->player->pos;
    camera->stack.turnFrame = gs->frameCount;
}

void playSound(int32_t id) {
    if (gServices.playSound != nullptr) gServices.playSound(gGameState, id);
}

// One settle step of a 12-bit angle toward its stored value. Done when within 4, or, unless the lock
// holds it, in pole mode or when the pad turned this frame.
void settleAngle(CameraState* camera, uint32_t* state, int16_t* value, uint16_t target, int16_t* velocity,
                 int16_t* accel, uint32_t lockBit) {
    // A locked angle that is still 4 or more away stays in the running state without moving, so
    // the settling goes on by itself once the lock is lifted. The distance is the short way round:
    // 4094 and 1 are 3 apart, which counts as arrived. The value is not snapped at the end and may
    // rest up to 3 units off.
    if (*state != CAMERA_SETTLE_RUNNING) return;
    const bool unlocked = !(camera->lock & lockBit);
    if (angleDistance(*value, target) < 4 || (unlocked && camera->mode == CAMERA_MODE_POLE) ||
        (unlocked && camera->turned)) {
        *state = CAMERA_SETTLE_IDLE;
        return;
    }
    // The negated smooth is a divisor for the speed limit: 8 allows 4096 / 8 = 512 units of
    // velocity, while 0 takes the target at once.
    if (unlocked) approachAngle(EASE_SPRING_LIMIT, value, target, velocity, accel, -int32_t(camera->smooth));
}

} // namespace

// The row index is the mode number, so rows must keep their places. A null update leaves the work
// to the tail alone, and a null name prints no debug line.
const CameraModeRow CameraModeTable[CAMERA_MODE_COUNT] = {
    {"DEFAULT MODE", cameraDefaultModeUpdate, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {"POLE MODE", cameraPoleModeUpdate, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, cameraCinematicUpdate, 0, CAMERA_TAIL_CINEMATIC},
    {"LOOK MODE", cameraLookModeUpdate, 0, CAMERA_TAIL_LOOK},
    {"IDLE MODE", cameraIdleModeUpdate, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_HOLD},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, cameraSemiAutoModeUpdate, 1, CAMERA_TAIL_COMMON},
    {nullptr, cameraAutoModeUpdate, 2, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_COMMON},
    {nullptr, nullptr, 0, CAMERA_TAIL_NONE},
};

// Returns a copy, so a caller can change single entries and hand the result to cameraSetServices.
CameraServices cameraDefaultServices() {
    return kDefaultServices;
}

// Replaces the whole record. The calls made here test their entry first, so a null entry drops its
// effect; a null playerCanAct counts as a refusal to look.
void cameraSetServices(const CameraServices& services) {
    gServices = services;
}

bool cameraSplineStep(Addr32 spline, SVector* out) {
    return splineStep(spline, out);
}

const CameraServices& cameraServices() {
    return gServices;
}

// Resets the globals kept here; a CameraState and its mode stack are not touched.
void cameraStateReset() {
    gServices = cameraDefaultServices();
    cameraBaseMode = CAMERA_MODE_SEMI_AUTO;
    cameraFreeMove = 0;
}

// Each set holds three distances, one per zoom step. Mode 13 uses set 2, so zoom 4 reads the slot
// 3 * 2 + 4 % 3 = 7 past the first preset. A mode outside the table falls back on set 0.
int32_t cameraDistancePreset(const CameraState* camera, int32_t mode, uint32_t zoom) {
    const int set = inTable(mode) ? kPresetSetOf[mode] : 0;
    return camera->values[CAMERA_VALUE_DISTANCE_PRESETS + 3 * set + int(zoom % 3)];
}

// Uses the same index as the distance, so one zoom step picks a distance and a tilt that belong
// together.
int32_t cameraTiltPreset(const CameraState* camera, int32_t mode, uint32_t zoom) {
    const int set = inTable(mode) ? kPresetSetOf[mode] : 0;
    return camera->values[CAMERA_VALUE_TILT_PRESETS + 3 * set + int(zoom % 3)];
}

// The order matters: the current mode is wound up first, then a base mode is pushed, then LOOK is
// dealt with, and only after that is the new mode entered. Numbers outside the table are ignored.
void cameraSetMode(CameraState* camera, int32_t m) {
    if (!inTable(m)) return;
    const int32_t c = camera->mode;
    // enterBaseMode starts a position settle after a pole. With smooth at 0 the approach would
    // jump there in one step; 8 makes it a glide.
    if (c == CAMERA_MODE_POLE && isBaseMode(m)) camera->smooth = 8;
    // The pause view is left out so that it keeps the projection of the view it interrupts.
    if (c == CAMERA_MODE_AUTO && m != CAMERA_MODE_AUTO && m != CAMERA_MODE_PAUSE)
        cameraSetProjection(camera, kCameraProjectionDefault);
    if (c == CAMERA_MODE_CINEMATIC && m != CAMERA_MODE_CINEMATIC) {
        if (m == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
        if (m != CAMERA_MODE_HELD && m != CAMERA_MODE_PAUSE) startPositionSettle(camera);
    }
    // The two wall-view requests travel as mode numbers but change identityBase alone and leave
    // the mode as it is. Pushing for them would leave an entry that no later pop expects; entering
    // pause pushes nothing either.
    const bool request = m == CAMERA_MODE_WALL_VIEW_ON || m == CAMERA_MODE_WALL_VIEW_OFF;
    if (isBaseMode(c) && !request && m != CAMERA_MODE_PAUSE) cameraPushMode(camera, c, wallView(camera));
    if (c == CAMERA_MODE_LOOK && m != CAMERA_MODE_POLE) {
        if (m != CAMERA_MODE_CINEMATIC) {
            // Queued: the request takes effect when LOOK pops back.
            const int d = camera->stack.depth;
            // LOOK pops the top entry when it ends, so a request pushed now is what it will return
            // to. A wall-view request repeats the top mode with a new flag: over {SEMI_AUTO, 0},
            // WALL_VIEW_ON pushes {SEMI_AUTO, 1}, and the older entry stays beneath it.
            const int32_t topMode = d >= 0 ? camera->stack.mode[d] : cameraBaseMode;
            const int32_t topArg = d >= 0 ? camera->stack.arg[d] : wallView(camera);
            if (!request)
                cameraPushMode(camera, m, topArg);
            else
                cameraPushMode(camera, topMode, m == CAMERA_MODE_WALL_VIEW_ON ? 1 : 0);
            return;
        }
        // A cinematic does not wait for LOOK to end. The look is released first, and the mode that
        // is current after the release is pushed, so the cinematic's own pop leads back there.
        cameraLookRelease(camera);
        cameraPushMode(camera, camera->mode, wallView(camera));
    }
    const int32_t from = camera->mode;
    switch (m) {
    case CAMERA_MODE_DEFAULT:
    case CAMERA_MODE_SEMI_AUTO:
    case CAMERA_MODE_AUTO:
        enterBaseMode(camera, m, from == CAMERA_MODE_POLE);
        return;
    case CAMERA_MODE_POLE: {
        if (from == CAMERA_MODE_LOOK) {
            cameraLookRelease(camera);
            cameraPushMode(camera, camera->mode, wallView(camera));
        }
        if (camera->target == 0) return;
        const Marker pole = readMarker(camera->target);
        camera->mode = CAMERA_MODE_POLE;
        camera->poleX = pole.position.x;
        camera->poleY = pole.position.y;
        // The marker's two points may come in either order of height; taking the minimum and
        // maximum keeps poleBottom at or below poleTop. The horizontal place comes from the
        // marker's position alone.
        camera->poleBottom = std::min(pole.position.z, pole.point.z);
        camera->poleTop = std::max(pole.position.z, pole.point.z);
        startPositionSettle(camera);
        // A base mode left for the pole has already pushed its own flag, so popping it brings the
        // earlier value back.
        camera->identityBase = 1;
        return;
    }
    case CAMERA_MODE_CINEMATIC:
        camera->splineWork = {0, 0, 0};
        splineRewind(camera->positionSpline);
        splineRewind(camera->lookAtSpline);
        camera->mode = CAMERA_MODE_CINEMATIC;
        // Without a position spline the mode is entered all the same, but the camera's place and
        // look point stay as they are.
        if (camera->positionSpline == 0) return;
        // Taking the first key now gives the position settle a goal before the first cinematic
        // update runs.
        splineStep(camera->positionSpline, &camera->secondPosition);
        startPositionSettle(camera);
        if (splineStep(camera->lookAtSpline, &camera->lookAtTarget))
            camera->lookAtWork = camera->lookAtTarget;
        return;
    case CAMERA_MODE_WALL_VIEW_ON:
        camera->identityBase = 1;
        return;
    case CAMERA_MODE_WALL_VIEW_OFF:
        camera->identityBase = 0;
        return;
    // The remaining modes need no set-up beyond the number.
    default:
        camera->mode = m;
        return;
    }
}

// depth is the index of the top entry, -1 when empty. The mode is passed in rather than read from
// the camera, because queued requests push modes that are not active yet.
void cameraPushMode(CameraState* camera, int32_t mode, int32_t arg) {
    CameraModeStack& s = camera->stack;
    int d = s.depth + 1;
    if (d >= kCameraStackDepth) {
        d = kCameraStackDepth - 1;
        // On a full stack the oldest entry is dropped: everything moves down one place and the new
        // entry takes the last slot. The four arrays describe the same entries, so they must shift
        // together.
        std::memmove(s.mode, s.mode + 1, sizeof s.mode[0] * (kCameraStackDepth - 1));
        std::memmove(s.arg, s.arg + 1, sizeof s.arg[0] * (kCameraStackDepth - 1));
        std::memmove(s.pole, s.pole + 1, sizeof s.pole[0] * (kCameraStackDepth - 1));
        std::memmove(s.cinematic, s.cinematic + 1, sizeof s.cinematic[0] * (kCameraStackDepth - 1));
    }
    s.depth = d;
    s.mode[d] = mode;
    s.arg[d] = arg;
    // The snapshot comes from the live fields, so a push has to happen before a new pole or
    // cinematic overwrites them. For other modes the two snapshot slots keep old data, which
    // cameraPopMode does not read.
    if (mode == CAMERA_MODE_POLE)
        s.pole[d] = {camera->poleX,
                     camera->poleY,
                     camera->poleBottom,
                     camera->poleTop,
                     camera->values[CAMERA_VALUE_POLE_MIN],
                     camera->values[CAMERA_VALUE_POLE_MAX]};
    if (mode == CAMERA_MODE_CINEMATIC) saveCinematic(camera, &s.cinematic[d]);
}

// Does nothing on an empty stack, so the current mode then stays active.
void cameraPopMode(CameraState* camera) {
    CameraModeStack& s = camera->stack;
    if (s.depth < 0) return;
    const int d = s.depth;
    const int32_t e = s.mode[d];
    const int32_t c = camera->mode;
    // Lowering the depth does not erase the slot, which is why the cases below can still read the
    // pole and cinematic data at index d.
    s.depth = d - 1;
    camera->identityBase = s.arg[d];
    const bool fromSpecial = c == CAMERA_MODE_POLE || c == CAMERA_MODE_CINEMATIC;
    if (fromSpecial) {
        // Coming from a pole or cinematic the way back is a glide at smooth 8. A camera set to
        // move at once keeps its 0, and the count of 3 cuts short position settles during the next
        // frames.
        if (camera->smooth != 0)
            camera->smooth = 8;
        else
            camera->snapCount2 = 3;
    }
    switch (e) {
    case CAMERA_MODE_DEFAULT:
    case CAMERA_MODE_SEMI_AUTO:
    case CAMERA_MODE_AUTO:
        enterBaseMode(camera, e, fromSpecial);
        return;
    case CAMERA_MODE_POLE: {
        // LOOK replaced the preset target with its own distance. Base modes take theirs from the
        // preset table again, but the pole has to get the saved one back.
        if (c == CAMERA_MODE_LOOK) camera->values[CAMERA_VALUE_PRESET_TARGET] = camera->lookSavedDistance;
        cameraSetProjection(camera, kCameraProjectionDefault);
        const CameraPoleSnapshot& p = s.pole[d];
        camera->poleX = p.x;
        camera->poleY = p.y;
        camera->poleBottom = p.bottom;
        camera->poleTop = p.top;
        camera->values[CAMERA_VALUE_POLE_MIN] = p.minDistance;
        camera->values[CAMERA_VALUE_POLE_MAX] = p.maxDistance;
        camera->mode = e;
        return;
    }
    case CAMERA_MODE_CINEMATIC:
        cameraSetProjection(camera, kCameraProjectionDefault);
        restoreCinematic(camera, &s.cinematic[d]);
        // Must follow the restore: rotation and distance are worked out afresh from the restored
        // position and look point.
        cameraLookAtDistance(camera, camera->lookAt);
        camera->mode = e;
        return;
    case CAMERA_MODE_LOOK:
        // A look interrupted by a cinematic takes back the distance on top of the distance stack,
        // if there is one, for both the current value and its target.
        if (c == CAMERA_MODE_CINEMATIC && camera->distanceDepth >= 0) {
            camera->distance = camera->distanceTarget = popDistance(camera);
            camera->snapCount = 3;
        }
        camera->lookFrames = 20;
        camera->values[CAMERA_VALUE_PRESET_TARGET] = kCameraLookPreset;
        camera->mode = e;
        return;
    default:
        camera->mode = e;
        return;
    }
}

void cameraSetTarget(CameraState* camera, Addr32 marker) {
    camera->target = marker;
}

// Takes over the parts of the marker's view that the mask selects. Without a target marker nothing
// happens.
void cameraAdjust(CameraState* camera, uint32_t mask) {
    if (camera->target == 0) return;
    const Marker m = readMarker(camera->target);
    if (camera->mode == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
    // With smooth at 0 the values are written straight into the targets; otherwise they are stored
    // as settle goals, which cameraCommonUpdate approaches frame by frame.
    const bool now = camera->smooth == 0;
    if (mask & CAMERA_SAVE_DISTANCE) {
        const SVector d{fx::trunc16(m.position.x - m.point.x), fx::trunc16(m.position.y - m.point.y),
                        fx::trunc16(m.position.z - m.point.z)};
        // std::clamp needs a lower bound no greater than the upper one. Should the maximum be set
        // below the minimum, say 500 against 800, both bounds become 800.
        const int32_t len = std::clamp(
            vecLength(d), camera->values[CAMERA_VALUE_MIN_DISTANCE],
            std::max(camera->values[CAMERA_VALUE_MIN_DISTANCE], camera->values[CAMERA_VALUE_MAX_DISTANCE]));
        if (now) {
            camera->distance = camera->distanceTarget = camera->values[CAMERA_VALUE_PRESET_TARGET] = len;
        } else {
            camera->settleDistance = len;
            camera->settleDistanceState = CAMERA_SETTLE_RUNNING;
        }
    }
    if (mask & CAMERA_SAVE_TILT) {
        const uint16_t t = uint16_t(m.tilt & fx::kAngleMask);
        if (now) {
            camera->tiltTarget = int16_t(t);
        } else {
            camera->settleTilt = t;
            camera->settleTiltState = CAMERA_SETTLE_RUNNING;
        }
    }
    // Within the threshold the heading is left alone and no turn is recorded.
    if (mask & CAMERA_SAVE_HEADING) {
        if (angleDistance(m.heading + 2048, camera->rotation[2]) >
            camera->values[CAMERA_VALUE_ADJUST_THRESHOLD]) {
            const uint16_t h = uint16_t(m.heading & fx::kAngleMask);
            if (now) {
                camera->headingTarget = int16_t(h);
            } else {
                camera->settleHeading = h;
                camera->settleHeadingState = CAMERA_SETTLE_RUNNING;
            }
            recordTurn(camera, gGameState);
        }
    }
}

// Locks are plain bits, not counts: a bit set twice is cleared by one cameraUnlock.
void cameraLock(CameraState* camera, uint32_t bits) {
    camera->lock |= bits;
}

void cameraUnlock(CameraState* camera, uint32_t bits) {
    camera->lock &= ~bits;
}

// The value divides the speed limit of the settling steps, so larger is slower: 8 allows 512
// units, 16 allows 256. Zero means at once, and it also makes cameraAdjust write its targets
// directly.
void cameraSetSmooth(CameraState* camera, uint32_t value) {
    camera->smooth = value;
}

// In pole mode distance, tilt and heading are not saved, whatever the mask says; the mode entry
// still is.
void cameraSave(CameraState* camera, uint32_t mask) {
    if (camera->mode != CAMERA_MODE_POLE) {
        if (mask & CAMERA_SAVE_DISTANCE) {
            // Once the top is at the last index, the oldest distance is shifted out and the depth
            // set one lower, so that the increment below lands on the last slot again.
            if (camera->distanceDepth >= kCameraDistanceStackDepth - 1) {
                std::memmove(camera->distanceStack, camera->distanceStack + 1,
                             sizeof camera->distanceStack[0] * (kCameraDistanceStackDepth - 1));
                camera->distanceDepth = kCameraDistanceStackDepth - 2;
            }
            camera->distanceStack[++camera->distanceDepth] = camera->distanceTarget;
        }
        // Tilt and heading have a single slot each, unlike the distance: a second save overwrites
        // the first, and a restore can use the same value more than once.
        if (mask & CAMERA_SAVE_TILT) camera->savedTilt = uint16_t(camera->tiltTarget);
        if (mask & CAMERA_SAVE_HEADING) camera->savedHeading = uint16_t(camera->headingTarget);
    }
    if (!(mask & CAMERA_SAVE_MODE)) return;
    // The LOOK view lasts only while LOOK is held: a save made during it keeps the entry under it.
    if (camera->mode == CAMERA_MODE_LOOK && camera->stack.depth >= 0)
        pushCopyOfTop(camera);
    else
        cameraPushMode(camera, camera->mode, wallView(camera));
}

void cameraRestore(CameraState* camera, uint32_t mask) {
    // A look under way ends first, as its release ends it: the pop then takes the entry the save kept,
    // and the hero walks in the mode under the look.
    if ((mask & CAMERA_SAVE_MODE) && camera->mode == CAMERA_MODE_LOOK) cameraLookCancel(camera);
    if ((mask & (CAMERA_SAVE_DISTANCE | CAMERA_SAVE_TILT | CAMERA_SAVE_HEADING)) &&
        camera->mode == CAMERA_MODE_SEMI_AUTO)
        camera->reaim = 1;
    // The saved values come back as settle goals, so they are reached over the following frames at
    // the pace of smooth and wait while their lock is set.
    if ((mask & CAMERA_SAVE_DISTANCE) && camera->distanceDepth >= 0) {
        camera->settleDistance = popDistance(camera);
        camera->settleDistanceState = CAMERA_SETTLE_RUNNING;
    }
    if (mask & CAMERA_SAVE_TILT) {
        camera->settleTilt = camera->savedTilt;
        camera->settleTiltState = CAMERA_SETTLE_RUNNING;
    }
    if (mask & CAMERA_SAVE_HEADING) {
        camera->settleHeading = camera->savedHeading;
        camera->settleHeadingState = CAMERA_SETTLE_RUNNING;
    }
    if (mask & CAMERA_SAVE_MODE) {
        if (camera->mode == CAMERA_MODE_POLE)
            camera->identityBase = camera->values[CAMERA_VALUE_WALL_VIEW_SAVED];
        cameraPopMode(camera);
    }
}

// The save made here is the counterpart of the restore in cameraTickTimer, so the view to return
// to is the one current at this call.
void cameraSetTimer(CameraState* camera, uint32_t frames) {
    camera->timer = frames;
    cameraSave(camera, CAMERA_SAVE_ALL);
}

void cameraTickTimer(CameraState* camera) {
    // The count stands still while the position is easing, so the frames are measured from
    // arrival. A timer of 60 with an ease of 10 frames gives the view back after about 70. Zero
    // means no timer.
    if (camera->settlePosition != CAMERA_SETTLE_IDLE || camera->timer < 1) return;
    if (--camera->timer != 0) return;
    cameraRestore(camera, CAMERA_SAVE_ALL);
    // Started after the restore, because the pop itself starts a settle only for some modes.
    startPositionSettle(camera);
}

void cameraSetValue(CameraState* camera, int32_t slot, int32_t value) {
    if (slot < 0 || slot >= kCameraValueSlots) return;
    // This slot has no storage of its own in values; cameraGetValue redirects it in the same way.
    if (slot == CAMERA_VALUE_WALL_VIEW)
        camera->identityBase = value;
    else
        camera->values[slot] = value;
    // The flag is refreshed on every accepted write, whichever slot was written.
    if (GameState* gs = gGameState) {
        if (camera->values[CAMERA_VALUE_SKIPPABLE] != 0)
            gs->gameFlags |= kGameFlagControlsTaken;
        else
            gs->gameFlags &= ~kGameFlagControlsTaken;
    }
    int32_t dLo = 0, dHi = 16000, tLo = -4096, tHi = 4096;
    if (isBaseMode(camera->mode)) {
        // The bounds start inverted so that the first preset sets both. With distances 1000, 2000
        // and 3000 the range is 1000 to 3000, and a preset target of 3500 is pulled back to 3000.
        // As this runs after the write, changing a preset slot takes effect on the targets at
        // once.
        dLo = tLo = INT32_MAX;
        dHi = tHi = INT32_MIN;
        for (uint32_t z = 0; z < 3; ++z) {
            dLo = std::min(dLo, cameraDistancePreset(camera, camera->mode, z));
            dHi = std::max(dHi, cameraDistancePreset(camera, camera->mode, z));
            tLo = std::min(tLo, cameraTiltPreset(camera, camera->mode, z));
            tHi = std::max(tHi, cameraTiltPreset(camera, camera->mode, z));
        }
    }
    int32_t& preset = camera->values[CAMERA_VALUE_PRESET_TARGET];
    preset = std::clamp(preset, dLo, dHi);
    camera->tiltTarget = int16_t(std::clamp<int32_t>(camera->tiltTarget, tLo, tHi));
}

// A slot outside the range reads as 0, just as a write to it is ignored.
int32_t cameraGetValue(const CameraState* camera, int32_t slot) {
    if (slot < 0 || slot >= kCameraValueSlots) return 0;
    return slot == CAMERA_VALUE_WALL_VIEW ? camera->identityBase : camera->values[slot];
}

// Overlapping shakes merge by taking the larger of each value: 10 frames at 50 joined by 30 frames
// at 20 become 30 frames at 50. A weaker shake therefore cannot cut a stronger one short.
void cameraShake(CameraState* camera, int32_t frames, int32_t amplitude) {
    if (camera->shakeFrames > 0) {
        camera->shakeFrames = std::max(camera->shakeFrames, frames);
        camera->shakeAmplitude = std::max(camera->shakeAmplitude, amplitude);
    } else {
        camera->shakeFrames = frames;
        camera->shakeAmplitude = amplitude;
    }
}

// Finishes a frame after the mode's update has chosen secondPosition and desiredRotation: the
// stored targets settle first, then the position moves, and the rotation is published last, since
// the position step may still correct it.
void cameraCommonUpdate(CameraState* camera, GameState* gs) {
    settleAngle(camera, &camera->settleHeadingState, &camera->headingTarget, camera->settleHeading,
                &camera->headingSettleVelocity, &camera->headingSettleAccel, CAMERA_LOCK_HEADING);
    settleAngle(camera, &camera->settleTiltState, &camera->tiltTarget, camera->settleTilt,
                &camera->tiltSettleVelocity, &camera->tiltSettleAccel, CAMERA_LOCK_TILT);
    if (camera->settleDistanceState == CAMERA_SETTLE_RUNNING) {
        int32_t& preset = camera->values[CAMERA_VALUE_PRESET_TARGET];
        const bool unlocked = !(camera->lock & CAMERA_LOCK_DISTANCE);
        // The subtraction is done in 64 bits because two 32-bit values can differ by more than
        // int32_t holds. The ending conditions match those of settleAngle.
        if (std::abs(int64_t(preset) - camera->settleDistance) < 4 ||
            (unlocked && camera->mode == CAMERA_MODE_POLE) || (unlocked && camera->turned))
            camera->settleDistanceState = CAMERA_SETTLE_IDLE;
        else if (unlocked)
            approach32(EASE_SPRING_LIMIT, &preset, camera->settleDistance, &camera->settleDistanceVelocity,
                       &camera->settleDistanceAccel, -int32_t(camera->smooth));
    }

    const int32_t playerMode = gs != nullptr && gs->player != nullptr ? playerMovementMode(gs->player) : 0;
    if (camera->settlePosition == CAMERA_SETTLE_IDLE) {
        camera->position = camera->secondPosition;
    } else {
        // On the one frame in which the hero enters wall mode the camera jumps to its place
        // instead of easing. lastPlayerMode, updated at the end, keeps this from repeating.
        if (playerMode == PLAYER_MODE_WALL && camera->lastPlayerMode != PLAYER_MODE_WALL)
            camera->position = camera->secondPosition;
        else
            approachVec(EASE_SETTLE, &camera->position, camera->secondPosition, &camera->positionVelocity,
                        &camera->positionAccel, -int32_t(camera->smooth));
        const SVector& p = camera->position;
        const SVector& t = camera->secondPosition;
        // Within 8 units on each axis counts as arrived; from the next frame the position is
        // copied, which closes the rest of the gap. The velocities are cleared so that the next
        // settle starts from rest.
        if (std::abs(p.x - t.x) <= 8 && std::abs(p.y - t.y) <= 8 && std::abs(p.z - t.z) <= 8) {
            camera->settlePosition = CAMERA_SETTLE_IDLE;
            camera->positionVelocity = camera->positionAccel = {0, 0, 0};
        }
        // Aimed in the up frame, as the view is drawn.
        int16_t aim[3];
        // During the ease the camera is not yet where the mode computed its rotation for, so the
        // angles are taken again from the actual position. A locked axis keeps the mode's value.
        anglesToPointUp(camera, aim, camera->lookAt, camera->position);
        if (!(camera->lock & CAMERA_LOCK_TILT)) camera->desiredRotation[0] = aim[0];
        if (!(camera->lock & CAMERA_LOCK_HEADING)) camera->desiredRotation[2] = aim[2];
        if (camera->snapCount2 > 0) camera->settlePosition = CAMERA_SETTLE_IDLE;
    }
    std::memcpy(camera->rotation, camera->desiredRotation, sizeof camera->rotation);
    std::memcpy(camera->viewAngles, camera->desiredRotation, sizeof camera->viewAngles);
    camera->lastPlayerMode = playerMode;
}

void cameraUpdate(GameState* gs) {
    CameraState* camera = gs != nullptr ? gs->camera : nullptr;
    if (camera == nullptr) return;
    if (camera->refuseCount > 0) --camera->refuseCount;
    if (camera->iconCount > 0) --camera->iconCount;
    // An obstruction turn blocks the pad for the one frame after it: the next pad input has read the
    // block by now, and this update sets it again if a wall still turns the heading.
    camera->turnBlock = 0;
    // Measured before the mode's update runs, so it compares last frame's rotation with the target
    // as the pad left it.
    camera->headingTurning = angleDistance(camera->desiredRotation[2], camera->headingTarget) > 8 ? 1 : 0;
    if (gs->gameMode != kGameModeHeld) cameraDrawModeIcon(camera, gs);
    cameraTickTimer(camera);
    if (!inTable(camera->mode)) return;

    // The row is looked up after the timer tick, because a timer that runs out can pop another
    // mode.
    const CameraModeRow& row = CameraModeTable[camera->mode];
    if (row.name != nullptr && (gs->stateFlags & kDebugCameraLines)) textPrint("%s\n", row.name);
    debugLine(gs, "POS STATE=%d\n", int32_t(camera->settlePosition));
    CameraModeUpdate update = row.update;
    // While the hero is on a wall these modes borrow the default mode's update, the automatic one
    // only with the wall-view flag at 1. The tail still comes from the camera's own row.
    if (camera->mode == CAMERA_MODE_SEMI_AUTO && playerInWallMode(gs)) update = cameraDefaultModeUpdate;
    if (camera->mode == CAMERA_MODE_AUTO && playerInWallMode(gs) && wallView(camera) == 1)
        update = cameraDefaultModeUpdate;
    if (update != nullptr) update(gs);

    // The tail belongs to the mode the frame began with, even if the update has changed
    // camera->mode since.
    switch (row.tail) {
    case CAMERA_TAIL_CINEMATIC:
        countSnaps(camera);
        cameraApplyShake(camera);
        return;
    // LOOK has no easing: a running distance settle is dropped, and position and rotation take the
    // mode's values directly.
    case CAMERA_TAIL_LOOK:
        camera->settleDistanceState = CAMERA_SETTLE_IDLE;
        cameraApplyShake(camera);
        countSnaps(camera);
        camera->position = camera->secondPosition;
        std::memcpy(camera->viewAngles, camera->desiredRotation, sizeof camera->viewAngles);
        std::memcpy(camera->rotation, camera->desiredRotation, sizeof camera->rotation);
        return;
    case CAMERA_TAIL_HOLD:
        countSnaps(camera);
        return;
    case CAMERA_TAIL_NONE:
        return;
    case CAMERA_TAIL_COMMON:
        cameraCommonUpdate(camera, gs);
        countSnaps(camera);
        cameraApplyShake(camera);
        return;
    }
}

void cameraDrawModeIcon(CameraState* camera, GameState* gs) {
    // The delay is counted in calls that reach this point, and no icon is drawn until it has run
    // out.
    if (gs->modeIconDelay > 0) {
        --gs->modeIconDelay;
        return;
    }
    if ((camera->lock & (CAMERA_LOCK_NO_ICON | CAMERA_LOCK_NO_ICON2)) ||
        camera->mode == CAMERA_MODE_CINEMATIC || camera->mode == CAMERA_MODE_PAUSE ||
        (gs->gameFlags & kGameFlagNoIcons))
        return;
    int32_t frame;
    switch (camera->mode) {
    case CAMERA_MODE_DEFAULT:
        frame = 1;
        break;
    case CAMERA_MODE_LOOK:
        frame = 0;
        break;
    case CAMERA_MODE_SEMI_AUTO:
        frame = 2;
        break;
    case CAMERA_MODE_AUTO:
        frame = 3;
        break;
    default:
        return;
    }
    // The size swells and shrinks as iconCount runs down: 10 gives 4096, 5 gives the peak of 6144,
    // 3 gives 6144 - 819 = 5325, and 0 gives 4096 again, the size at rest.
    const int32_t scale = 6144 - std::abs(camera->iconCount - 5) * 2048 / 5;
    if (gServices.drawModeIcon != nullptr) gServices.drawModeIcon(frame, scale);
}

// Snaps to steps of 512, an eighth of a turn. From 700 a negative direction gives 512 and any
// other gives 1024. A heading already on a step stays put going down but moves a full step going
// up; 4000 going up reaches 4096, which wraps to 0.
int32_t cameraSnapHeading(int32_t heading, int32_t direction) {
    const int32_t h = heading & fx::kAngleMask;
    return direction < 0 ? (h & ~511) : ((h + 512) & ~511) & fx::kAngleMask;
}

void cameraRefuseSound(CameraState* camera) {
    // cameraUpdate lowers the count once a frame, so a button held against a lock repeats the
    // sound every 15 frames or so rather than on each one.
    if (camera->refuseCount != 0) return;
    camera->refuseCount = 15;
    playSound(kCameraSoundRefuse);
}

void cameraPlayerInput(Object* player, GameState* gs) {
    CameraState* camera = gs != nullptr ? gs->camera : nullptr;
    if (camera == nullptr || player == nullptr) return;
    // A turn lasts for one input call. It is cleared before the held-mode exit, so a turn left
    // over from earlier cannot go on cancelling settles.
    camera->turnedLast = camera->turned;
    camera->turned = 0;
    if (camera->mode == CAMERA_MODE_HELD) return;

    const uint32_t held = gs->pads[0].held;
    const bool mayTurn = (camera->mode == CAMERA_MODE_DEFAULT || camera->mode == CAMERA_MODE_SEMI_AUTO) &&
                         !(camera->lock & CAMERA_LOCK_HEADING) && !camera->turnBlock &&
                         !(player->flags & kPlayerHoldFlag);
    if (mayTurn) {
        struct Button {
            uint32_t bit;
            int16_t* hold;
            int32_t direction;
        };
        for (const Button& b :
             {Button{PAD_CAMERA_LT, &camera->ltHold, -1}, Button{PAD_CAMERA_RT, &camera->rtHold, 1}}) {
            if (held & b.bit) {
                // Each frame of holding turns by 32, so 16 frames make an eighth of a turn. The
                // mask wraps the result: 4080 + 32 becomes 16.
                camera->headingTarget = int16_t((camera->headingTarget + 32 * b.direction) & fx::kAngleMask);
                camera->values[CAMERA_VALUE_TURN_DIRECTION] = b.direction;
                ++*b.hold;
                camera->turned = 1;
                recordTurn(camera, gs);
            } else {
                // A release after 1 to 3 frames counts as a tap and completes the step: from 1000,
                // two frames to the right give 1064, which snaps to 1536. After a longer hold the
                // heading stays where it was let go.
                if (*b.hold >= 1 && *b.hold <= 3) {
                    playSound(kCameraSoundTurn);
                    camera->headingTarget = int16_t(cameraSnapHeading(camera->headingTarget, b.direction));
                    if (camera->mode == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
                }
                *b.hold = 0;
            }
        }
    } else {
        // Dropping the counts here means that a press cut off by a lock or wall does not snap as a
        // tap once turning is allowed again.
        camera->ltHold = camera->rtHold = 0;
        if (held & (PAD_CAMERA_LT | PAD_CAMERA_RT)) cameraRefuseSound(camera);
    }

    if (cameraFreeMove && (held & PAD_PAUSE) && (held & (PAD_UP | PAD_DOWN))) {
        if (held & PAD_UP) player->pos.z = fx::trunc16(player->pos.z + 100);
        if (held & PAD_DOWN) player->pos.z = fx::trunc16(player->pos.z - 100);
        playerVelocity(player)[2] = 0;
    }

    // Runs on each frame without the button, not just at its release; with the frame count at 0
    // cameraLookRelease then changes nothing.
    if (!(held & PAD_LOOK) || (player->flags & kPlayerHoldFlag)) {
        camera->lookArmed = 1;
        cameraLookRelease(camera);
        return;
    }
    // cameraLookCancel disarms the look, so a button still held afterwards counts for nothing
    // until it has been let go once.
    if (!camera->lookArmed || camera->mode == CAMERA_MODE_CINEMATIC) return;
    ++camera->lookFrames;
    // Tested for equality so that one press makes one attempt: a refused look is not tried again
    // while the button stays down.
    if (camera->lookFrames == kCameraLookFrames) {
        const bool canAct = gServices.playerCanAct != nullptr && gServices.playerCanAct(gs);
        if (canAct && !(camera->lock & CAMERA_LOCK_NO_LOOK)) {
            playSound(kCameraSoundTurn);
            if (gServices.playerSetModeLook != nullptr) gServices.playerSetModeLook(gs);
            // The push must come before the mode changes, as it records the view that the end of
            // the look returns to.
            cameraPushMode(camera, camera->mode, wallView(camera));
            camera->mode = CAMERA_MODE_LOOK;
            camera->lookSavedDistance = camera->values[CAMERA_VALUE_PRESET_TARGET];
            camera->values[CAMERA_VALUE_PRESET_TARGET] = kCameraLookPreset;
            camera->lookPitch = camera->lookYaw = 0;
        } else {
            cameraRefuseSound(camera);
        }
    } else if (camera->lookFrames > kCameraLookFrames && camera->mode == CAMERA_MODE_LOOK) {
        // The pose builds up from the stick frame by frame, so it stays where it is when the stick
        // is centred.
        camera->lookPitch = fx::trunc16(camera->lookPitch + gs->rawPads[0].y / 4);
        if (heroAlternateModel(gs) != 0 && camera->lookPitch > 0) camera->lookPitch = 0;
        camera->lookYaw = fx::trunc16(camera->lookYaw - gs->rawPads[0].x / 3);
        if (gServices.playerSetLookPose != nullptr)
            gServices.playerSetLookPose(gs, &camera->lookPitch, &camera->lookYaw);
    }
}

void cameraLookRelease(CameraState* camera) {
    GameState* gs = gGameState;
    const int32_t frames = camera->lookFrames;
    const bool warping = gs != nullptr && gs->warpCounter != 0;
    // A press shorter than kCameraLookFrames is a zoom step instead of a look. It is ignored in
    // pole mode and while warpCounter runs.
    if (frames >= 1 && frames < kCameraLookFrames && !warping && camera->mode != CAMERA_MODE_POLE) {
        if (!(camera->lock & CAMERA_LOCK_DISTANCE)) {
            playSound(kCameraSoundTurn);
            // Steps through 0, 1, 2 and back to 0. The new distance is held between the minimum
            // and maximum values, while the tilt is taken from its preset unchanged.
            camera->zoom = (camera->zoom + 1) % 3;
            const int32_t lo = camera->values[CAMERA_VALUE_MIN_DISTANCE];
            const int32_t hi = std::max(lo, camera->values[CAMERA_VALUE_MAX_DISTANCE]);
            camera->values[CAMERA_VALUE_PRESET_TARGET] =
                std::clamp(cameraDistancePreset(camera, camera->mode, camera->zoom), lo, hi);
            camera->tiltTarget = int16_t(cameraTiltPreset(camera, camera->mode, camera->zoom));
            if (camera->mode == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
        }
    } else if (frames >= kCameraLookFrames && camera->mode == CAMERA_MODE_LOOK) {
        playSound(kCameraSoundTurn);
        // This may enter a mode queued during the look rather than the one it began from, so the
        // checks below read camera->mode afresh.
        cameraPopMode(camera);
        if (camera->mode == CAMERA_MODE_POLE) startPositionSettle(camera);
        if (camera->mode == CAMERA_MODE_SEMI_AUTO) camera->reaim = 1;
        if (gServices.playerSetModeNormal != nullptr) gServices.playerSetModeNormal(gs);
    }
    // Cleared last, because a pop that lands in LOOK again sets the count itself.
    camera->lookFrames = 0;
}

void cameraLookCancel(CameraState* camera) {
    // The LOOK view ends whatever its count says: a pop back into LOOK leaves the count at 0.
    if (camera->mode == CAMERA_MODE_LOOK) {
        // Lifting the count to the threshold makes cameraLookRelease take the branch that ends the
        // look instead of the zoom step.
        camera->lookFrames = std::max(camera->lookFrames, kCameraLookFrames);
        camera->lookArmed = 0;
    } else {
        // Outside LOOK a half-finished press is forgotten, so that the release below does not read
        // it as a zoom step.
        camera->lookFrames = 0;
    }
    cameraLookRelease(camera);
}

void cameraCinematicPad(GameState* gs) {
    CameraState* camera = gs != nullptr ? gs->camera : nullptr;
    if (camera == nullptr || camera->mode != CAMERA_MODE_CINEMATIC ||
        camera->values[CAMERA_VALUE_SKIPPABLE] == 0)
        return;
    const uint32_t held = gs->rawPads[0].held;
    if ((held & PAD_PAUSE) && gServices.expireShownTimer != nullptr) gServices.expireShownTimer();
    // Holding any of these buttons hurries the scene: the shown timer is shortened, and both
    // splines take an extra step whose key is dropped, so the camera moves ahead along with it.
    if (held & (PAD_LOOK | PAD_TAIL_WHIP | PAD_TONGUE | PAD_JUMP)) {
        if (gServices.shortenShownTimer != nullptr) gServices.shortenShownTimer();
        splineStep(camera->positionSpline, nullptr);
        splineStep(camera->lookAtSpline, nullptr);
    }
}

void cameraEnterFixed(CameraState* camera, const int16_t angles[4], int32_t distance,
                      const int16_t offset[3]) {
    if (camera == nullptr) return;
    cameraPushMode(camera, camera->mode, wallView(camera));
    camera->mode = CAMERA_MODE_FIXED;
    for (int i = 0; i < 4; ++i)
        camera->fixedAngles[i] = angles[i];
    // There is one slot for this distance, so each cameraEnterFixed needs its cameraLeaveFixed
    // before the next.
    camera->savedDistanceTarget = camera->distanceTarget;
    camera->distanceTarget = distance;
    for (int i = 0; i < 3; ++i)
        camera->fixedOffset[i] = offset[i];
    // Without a hero the look point and orbit centre targets keep their earlier values.
    if (gGameState != nullptr && gGameState->player != nullptr) {
        const SVector& p = gGameState->player->pos;
        camera->lookAtTarget = {fx::trunc16(p.x + offset[0]), fx::trunc16(p.y + offset[1]),
                                fx::trunc16(p.z + offset[2])};
        camera->orbitCentreTarget = camera->lookAtTarget;
    }
}

void cameraLeaveFixed(CameraState* camera) {
    if (camera == nullptr) return;
    cameraPopMode(camera);
    // Written after the pop, because returning to a cinematic sets distanceTarget from its own
    // view and would overwrite the saved value.
    camera->distanceTarget = camera->savedDistanceTarget;
}
