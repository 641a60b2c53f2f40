// The mode updates the driver calls once per frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "game/camera/camera.h"
#include "game/camera/camerahero.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/render/text.h"

namespace {

// Tested against gs->stateFlags. It switches text output alone; no camera value in these updates
// depends on it.
constexpr uint32_t kDebugCameraLines = 0x400000;

// Gives null both for a null game state and for one without a camera, so one test at the top of
// each update covers both before gs is read further.
CameraState* cameraOf(GameState* gs) {
    return gs != nullptr ? gs->camera : nullptr;
}

// True while either countdown runs. Some steps below test snapCount or snapCount2 alone, or a
// count of exactly 3, so this is not a substitute for those tests.
bool snapping(const CameraState* c) {
    return c->snapCount > 0 || c->snapCount2 > 0;
}

// Both working points ease toward their targets (a spring at the lead speed), or take them at once.
void easePoints(CameraState* c, bool atOnce) {
    // Used when a snap must show at once: the points land on their targets in this frame, with no
    // easing in between.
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

// Both working points ease toward their targets with the limited spring at the lead speed; under lock
// 0x80 x and y are taken at once and only z eases (taken too while the hero walks on walls).
void followPoints(CameraState* c, bool wall) {
    if (c->lock & CAMERA_LOCK_NO_SCALE) {
        // Both points get the same treatment. The tuples hold pointers into the camera state, so
        // writes through them change the camera itself, and the z spring keeps its speed there
        // between frames.
        for (auto [point, target, velocity, accel] :
             {std::tuple{&c->lookAt, &c->lookAtTarget, &c->lookAtVelocity, &c->lookAtAccel},
              std::tuple{&c->orbitCentre, &c->orbitCentreTarget, &c->orbitVelocity, &c->orbitAccel}}) {
            point->x = target->x;
            point->y = target->y;
            if (wall)
                point->z = target->z;
            else
                approach16(EASE_SPRING_LIMIT, &point->z, target->z, &velocity->z, &accel->z, c->leadDistance);
        }
        return;
    }
    approachVec(EASE_SPRING_LIMIT, &c->lookAt, c->lookAtTarget, &c->lookAtVelocity, &c->lookAtAccel,
                c->leadDistance);
    approachVec(EASE_SPRING_LIMIT, &c->orbitCentre, c->orbitCentreTarget, &c->orbitVelocity, &c->orbitAccel,
                c->leadDistance);
}

// Both words get the same height, so no difference between them is carried over a snap. The
// callers pass the hero's z from their snap branches.
void setReferenceHeights(CameraState* c, int16_t z) {
    c->heightWords[0] = c->heightWords[1] = z;
}

// The follow targets from cameraFollowUpdate, each pulled back to the hero's chest side of any wall.
void followTargets(GameState* gs, CameraState* c, SVector* chest) {
    SVector lead;
    // Has to come before the two line tests, because it fills in the chest point that both of them
    // measure from.
    cameraFollowUpdate(gs, c, &c->lookAtTarget, &c->orbitCentreTarget, &lead, chest);
    cameraLineClear(&c->orbitCentreTarget, *chest);
    cameraLineClear(&c->lookAtTarget, *chest);
}

// The sums are formed as int and then cut to the 16 bits an SVector holds, so the result must lie
// within the 16-bit world range.
SVector offsetPoint(const SVector& a, const SVector& b) {
    return {fx::trunc16(a.x + b.x), fx::trunc16(a.y + b.y), fx::trunc16(a.z + b.z)};
}

// The semi-automatic and automatic views: both points ease toward their targets; under lock 0x80 the
// look-at point eases toward the raised hero instead of the led one.
void leashedPoints(GameState* gs, CameraState* c) {
    if (c->lock & CAMERA_LOCK_NO_SCALE) {
        SVector raise;
        cameraUpOffset(c, &raise, cameraRaiseHeight(gs, c));
        // Unlike followPoints under the same lock, nothing is taken at once here: all three axes
        // ease. The orbit centre still eases toward its own follow target; the look-at point alone
        // has its goal replaced.
        approachVec(EASE_SPRING_LIMIT, &c->lookAt, offsetPoint(heroPosition(gs), raise), &c->lookAtVelocity,
                    &c->lookAtAccel, c->leadDistance);
        approachVec(EASE_SPRING_LIMIT, &c->orbitCentre, c->orbitCentreTarget, &c->orbitVelocity, &c->orbitAccel,
                    c->leadDistance);
    } else {
        // followPoints reads its wall flag under lock 0x80 alone, and that lock is clear on this
        // path, so false is right wherever the hero stands.
        followPoints(c, false);
    }
}

// Each difference is cut to 16 bits before the length is taken, so the two points must be less
// than 32768 apart on each axis.
int32_t lengthBetween(const SVector& a, const SVector& b) {
    return vecLength(SVector{fx::trunc16(b.x - a.x), fx::trunc16(b.y - a.y), fx::trunc16(b.z - a.z)});
}

// The focus sphere 320 above the hero, swept from the view's last focus, which then takes it.
const CameraProbe& sweepFocus(GameState* gs, CameraState* c, SVector* last) {
    // The returned reference is probes[0] in the camera state, not a copy, so the next sweep
    // overwrites it. Each view passes its own last point, which keeps one view's sweep from
    // starting at a focus left by another.
    SVector up;
    cameraUpOffset(c, &up, 320);
    CameraProbe& focus = c->probes[0];
    focus.point = offsetPoint(heroPosition(gs), up);
    // The last focus is stored after this call, so the next frame's sweep starts from the swept
    // point and not from the raw point above the hero.
    cameraSphereSweep(&focus, *last);
    *last = focus.point;
    return focus;
}

// An exact comparison: a move of a single unit on one axis already counts as movement for the
// callers.
bool samePoint(const SVector& a, const SVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

// Eases the distance and angles, places secondPosition on the orbit, and only then casts the sight
// rays. A distance target set by the rays is therefore first used for placing the camera in the
// next frame. The order matters to the view-clear value too, which is read at the top and written
// at the bottom.
void cameraDefaultModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || !heroPresent(gs)) return;
    const bool wall = heroOnWall(gs);
    const SVector hero = heroPosition(gs);
    const int32_t preset = c->values[CAMERA_VALUE_PRESET_TARGET];

    // The view-clear value is the ray result of an earlier frame. While it is 0 and the distance
    // is not locked, the target the obstruction code left stands; otherwise the target goes back
    // to the preset.
    if (c->values[CAMERA_VALUE_VIEW_CLEAR] != 0 || (c->lock & CAMERA_LOCK_DISTANCE)) c->distanceTarget = preset;
    cameraBlendRotation(c);
    approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity, &c->distanceAccel,
               256);
    cameraTrackPlayerMotion(c, gs);
    SVector chest;
    followTargets(gs, c, &chest);

    if (snapping(c)) {
        // The stored heading is applied at count 3 alone, while the points and the distance are
        // taken at once for as long as either countdown runs.
        if (c->snapCount2 == 3) cameraSetHeading(int16_t(c->storedHeading));
        easePoints(c, true);
        // Overrides the distance eased above, so a snap shows no zooming in or out.
        c->distance = c->distanceTarget;
        setReferenceHeights(c, hero.z);
    } else {
        followPoints(c, wall);
    }

    // On a wall with this base, the heading target is kept within 512 of the direction of the
    // surface vector. With toward at 1000 and a target 600 away from it, the target becomes 488 or
    // 1512, depending on the side.
    if (wall && c->identityBase == 1) {
        const SVector surface = heroSurfaceVector(gs);
        // A zero vector has no direction, so the heading target is then left as it is.
        if (surface.x != 0 || surface.y != 0 || surface.z != 0) {
            int16_t toward;
            headingToPoint(&toward, SVector{0, 0, 0}, surface);
            if (angleDistance(c->headingTarget, toward) > 512)
                c->headingTarget =
                    int16_t((toward + 512 * angleTurnSign(c->headingTarget, toward)) & fx::kAngleMask);
        }
    }
    approachAngle(EASE_SPRING, &c->easedRotation[2], c->headingTarget, &c->easedVelocity[2], &c->easedAccel[2],
                  64);
    // The slope has its own slow ease (16 against 64 for the tilt), so a change of ground leans
    // the view gradually.
    approachAngle(EASE_SPRING_LIMIT, &c->slopeTilt, cameraSlopeTarget(gs, c->headingTarget), &c->slopeVelocity,
                  &c->slopeAccel, 16);
    // The slope is added in a local and never written back to tiltTarget; storing the sum there
    // would add the slope again in each frame.
    const int32_t tilt = cameraLimitTilt(c->tiltTarget + c->slopeTilt, 1024);
    approachAngle(EASE_SPRING, &c->easedRotation[0], tilt, &c->easedVelocity[0], &c->easedAccel[0], 64);
    // The wanted place lies 160 beyond the eased distance, whereas the rays below test a point at
    // the preset distance.
    cameraPlaceOnOrbit(c, &c->secondPosition, c->orbitCentre, c->easedRotation, c->distance + 160);

    // With all three low lock bits set, or with either count at 3, no rays are cast, and the
    // distance target and the view-clear value stay as they are at this point.
    const bool allLocked = (c->lock & 7) == 7;
    if (!allLocked && c->snapCount != 3 && c->snapCount2 != 3) {
        const CameraProbe& focus = sweepFocus(gs, c, &c->lastFocus);
        // The tilt offset goes into the tested direction alone; the placement above used the eased
        // angles without it.
        const int16_t probeAngles[3] = {fx::trunc16(c->easedRotation[0] + c->tiltOffset), c->easedRotation[1],
                                        c->easedRotation[2]};
        SVector probe;
        // The probe stands at the full preset distance even while the camera is held closer.
        // Testing the current distance instead could not tell whether there is room to move back
        // out.
        cameraPlaceOnOrbit(c, &probe, c->orbitCentre, probeAngles, preset);
        const int32_t length = vecLength(SVector{fx::trunc16(probe.x - focus.point.x),
                                                 fx::trunc16(probe.y - focus.point.y),
                                                 fx::trunc16(probe.z - focus.point.z)});
        CameraProbe& start = c->probes[1];
        CameraProbe& end = c->probes[2];
        start.point = focus.point;
        end.point = probe;
        // Off walls the rays never run downward from the focus: with the focus at z 500 and the
        // probe at 300, the end is lifted to 500. The length handed to the obstruction code was
        // measured before this lift.
        if (!wall && end.point.z < start.point.z) end.point.z = start.point.z;

        int32_t count = 0, distances[kCameraRays] = {};
        uint32_t mask = 0;
        CameraRayHit hits[kCameraRays] = {};
        // A negative result means that no ray met anything; otherwise it is the index of the
        // nearest hit.
        const int32_t nearest = cameraLineOfSight(gs, c, &count, &mask, hits, distances, start, end, kCameraAllRays);
        if (nearest >= 0) {
            // Under the distance lock a hit is still recorded as an obstructed view, but the
            // obstruction code is not run.
            if (!(c->lock & CAMERA_LOCK_DISTANCE))
                cameraObstructionUpdate(gs, c, mask, count, nearest, hits, distances, start, end, length);
            if (snapping(c)) c->distance = c->distanceTarget;
            c->values[CAMERA_VALUE_VIEW_CLEAR] = 0;
        } else {
            // A clear view ends the run of close frames and lets the next frame start from the
            // preset.
            c->closeFrames = 0;
            c->values[CAMERA_VALUE_VIEW_CLEAR] = 1;
            c->distanceTarget = preset;
        }
        // Applied after both outcomes, so even a small preset or a hit right beside the hero
        // cannot bring the target below this minimum.
        c->distanceTarget = std::max(c->distanceTarget, kCameraMinimumRayDistance);
    }

    std::memcpy(c->desiredRotation, c->easedRotation, sizeof c->desiredRotation);
    // The pitch is aimed from where the camera is now at the eased look-at point. This waits until
    // the up-frame blend is complete (4096), and it is left out on walls and under the tilt lock,
    // where the eased tilt stands.
    if (!wall && !(c->lock & CAMERA_LOCK_TILT) && c->blendFraction == 4096)
        pitchToPoint(&c->desiredRotation[0], c->lookAt, c->position);
}

void cameraPolePosition(SVector* out, GameState* gs, const CameraState* c) {
    const int32_t d = c->values[CAMERA_VALUE_PRESET_TARGET];
    const int32_t t = c->tiltTarget;
    // The sine and cosine are scaled so that 4096 is one, and the product is taken in 64 bits
    // before the shift. With d = 1000 and t = -512, both h and w are 1000 * 2896 >> 12 = 707: the
    // camera goes up and away by the same amount.
    const int32_t h = int32_t(int64_t(d) * rsin(-t) >> 12);
    const int32_t w = int32_t(int64_t(d) * rcos(t) >> 12);
    // The difference of two 16-bit positions can need 17 bits, so half of it is stored. With z at
    // 0 the length is the horizontal one, and l doubles it back.
    const SVector half{fx::trunc16((c->lookAt.x - c->poleX) >> 1), fx::trunc16((c->lookAt.y - c->poleY) >> 1), 0};
    const int32_t l2 = vecLengthCoarse(half);
    const int32_t l = 2 * l2;
    const int32_t lo = c->values[CAMERA_VALUE_POLE_MIN];
    // Raising the upper bound to at least the lower one keeps std::clamp within its precondition
    // when the slots are set the wrong way round. The heights below get the same care.
    const int32_t hi = std::max(lo, c->values[CAMERA_VALUE_POLE_MAX]);
    // The look-at point is l from the pole and the camera w nearer to it. With l = 3000, w = 707
    // and slots 500 to 2000, the 2293 left over is held to 2000.
    const int32_t xyDist = std::clamp(l - w, lo, hi);
    const int32_t z = std::clamp<int32_t>(c->lookAt.z + h, c->poleBottom, std::max(c->poleBottom, c->poleTop));
    // The camera stands on the line from the pole toward the look-at point, xyDist from the pole; a
    // look-at point on the pole's axis leaves it on the axis.
    if (l2 != 0)
        *out = {fx::trunc16(c->poleX + half.x * xyDist / l2), fx::trunc16(c->poleY + half.y * xyDist / l2),
                fx::trunc16(z)};
    else
        *out = {c->poleX, c->poleY, fx::trunc16(z)};
    // gs serves the debug prints alone, so a null one is accepted and the position is still
    // computed.
    if (gs != nullptr && (gs->stateFlags & kDebugCameraLines)) {
        textPrint("h = %d  w = %d  l = %d\n", h, w, l);
        textPrint("xyDist %d\n", xyDist);
        textPrint("xyz = %d, %d, %d\n", out->x, out->y, out->z);
        textPrint("focus = %d, %d, %d\n", c->lookAt.x, c->lookAt.y, c->lookAt.z);
    }
}

// Works the other way round from the orbit views: the place on the pole comes first, then the
// angles and the distance are measured from it.
void cameraPoleModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || !heroPresent(gs)) return;
    cameraBlendRotation(c);
    cameraTrackPlayerMotion(c, gs);
    SVector lead, chest;
    cameraFollowUpdate(gs, c, &c->lookAtTarget, &c->orbitCentreTarget, &lead, &chest);
    // When this value is set, even a snap eases the points and the heading instead of taking them
    // at once.
    const bool easeAlways = c->values[CAMERA_VALUE_POLE_EASE] != 0;
    if (!snapping(c) || easeAlways) {
        followPoints(c, heroOnWall(gs));
    } else {
        easePoints(c, true);
        c->distance = c->distanceTarget;
        setReferenceHeights(c, heroPosition(gs).z);
    }
    SVector pole;
    // Must follow the easing of the points, since the place is computed from the eased look-at
    // point. That easing is what makes the camera glide along the pole, as the place itself is not
    // eased.
    cameraPolePosition(&pole, gs, c);
    int16_t aim[3];
    // Two sets of angles are needed: those from the look-at point steer the view, those from the
    // orbit centre are kept as the base rotation.
    anglesToPoint(aim, c->lookAt, pole);
    anglesToPoint(c->easedRotation, c->orbitCentre, pole);

    // Under the lock the target drives the view. Without it the view drives the target, so a lock
    // set later holds the heading shown at that moment.
    if (c->lock & CAMERA_LOCK_HEADING) {
        c->easedRotation[2] = c->desiredRotation[2] = c->headingTarget;
    } else {
        if (snapping(c) && !easeAlways)
            c->desiredRotation[2] = aim[2];
        else
            approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[2], aim[2], &c->easedVelocity[2],
                          &c->easedAccel[2], 128);
        c->headingTarget = c->desiredRotation[2];
    }
    // The tilt follows the same rule as the heading, except that without the lock it is taken at
    // once and the tilt target is not changed, because the place on the pole is computed from that
    // target.
    if (c->lock & CAMERA_LOCK_TILT)
        c->easedRotation[0] = c->desiredRotation[0] = c->tiltTarget;
    else
        c->desiredRotation[0] = aim[0];
    c->easedRotation[1] = c->desiredRotation[1] = c->rollTarget;
    // The pole's limits can put the camera nearer or farther than the preset, so the real distance
    // is measured and replaces both values.
    if (!(c->lock & CAMERA_LOCK_DISTANCE))
        c->distance = c->distanceTarget = vecLength(SVector{fx::trunc16(pole.x - c->lookAt.x),
                                                            fx::trunc16(pole.y - c->lookAt.y),
                                                            fx::trunc16(pole.z - c->lookAt.z)});
    c->secondPosition = pole;

    if (gs->stateFlags & kDebugCameraLines) {
        const SVector r = heroRotation(gs);
        textPrint("Camera base ROT %d, %d, %d\n", c->easedRotation[0], c->easedRotation[1], c->easedRotation[2]);
        textPrint("Camera target ROT %d, %d, %d\n", c->tiltTarget, c->rollTarget, c->headingTarget);
        textPrint("Camera player ROT %d, %d, %d\n", r.x, r.y, r.z);
        textPrint("FD SIGNAL %d TARGET %d ACTUAL %d\n", c->settleDistance, c->distanceTarget, c->distance);
        textPrint("LOCK ");
        textPrint("%s", (c->lock & CAMERA_LOCK_HEADING) ? "ROT* " : "ROT  ");
        textPrint("%s", (c->lock & CAMERA_LOCK_TILT) ? "TILT* " : "TILT  ");
        textPrint("%s", (c->lock & CAMERA_LOCK_DISTANCE) ? "DIST* " : "DIST  ");
        textPrint("%s", (c->lock & CAMERA_LOCK_POSITION) ? "POS* " : "POS  ");
        textPrint("BASEROT %d %d %d FD %d\n", c->easedRotation[0], c->easedRotation[1], c->easedRotation[2],
                  c->distance);
    }
}

// Runs in two phases. While settlePosition is not idle, the camera eases onto secondPosition,
// which must already hold the start of the path; once there, it takes one spline step per frame.
// Both phases end by refreshing the angle targets and the view angles.
void cameraCinematicUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || !heroPresent(gs)) return;
    const CameraServices& services = cameraServices();
    // Returns before anything is touched, so the splines do not advance and the view stays frozen
    // until the exit code is 0 again. A missing service counts as no exit running.
    if (gs->currentLevel > 30 && services.hubExitCode != nullptr && services.hubExitCode(gs) != 0) return;
    // Tests each axis separately, so it is a box of 8 units to each side and not a distance.
    const auto within8 = [](const SVector& a, const SVector& b) {
        return std::abs(a.x - b.x) <= 8 && std::abs(a.y - b.y) <= 8 && std::abs(a.z - b.z) <= 8;
    };
    // The settle ease gets the negated smooth value as its speed; the cast comes before the minus
    // so that the result is a signed number.
    const int32_t settleSpeed = -int32_t(c->smooth);
    const auto easeTwice = [c] {
        approachVec(EASE_SPRING_LIMIT, &c->lookAt, c->lookAtTarget, &c->lookAtVelocity, &c->lookAtAccel,
                    2 * c->leadDistance);
        approachVec(EASE_SPRING_LIMIT, &c->orbitCentre, c->orbitCentreTarget, &c->orbitVelocity, &c->orbitAccel,
                    2 * c->leadDistance);
    };

    if (c->settlePosition != CAMERA_SETTLE_IDLE) {
        // Ease from where the camera was onto the start of the splines.
        approachVec(EASE_SETTLE, &c->position, c->secondPosition, &c->positionVelocity, &c->positionAccel,
                    settleSpeed);
        bool settled;
        // With a look-at spline, both the camera and the look-at point have to arrive before the
        // settle ends. Without one the look-at point chases an object that may keep moving, so
        // only the camera's arrival counts.
        if (c->lookAtSpline != 0) {
            approachVec(EASE_SETTLE, &c->lookAt, c->lookAtTarget, &c->lookAtVelocity, &c->lookAtAccel,
                        settleSpeed);
            // The orbit centre eases along during the settle, but its arrival is not waited for.
            approachVec(EASE_SPRING_LIMIT, &c->orbitCentre, c->orbitCentreTarget, &c->orbitVelocity,
                        &c->orbitAccel, c->leadDistance);
            settled = within8(c->position, c->secondPosition) && within8(c->lookAt, c->lookAtTarget);
        } else {
            const Object* focus = c->focusObject != nullptr ? c->focusObject : gs->player;
            approachVec(EASE_SETTLE, &c->lookAt, focus->pos, &c->lookAtVelocity, &c->lookAtAccel, settleSpeed);
            settled = within8(c->position, c->secondPosition);
        }
        cameraLookAtDistance(c, c->lookAt);
        if (settled) {
            // The next frame starts walking the splines. Clearing the speed and acceleration keeps
            // the end of this ease from being carried into a later one.
            c->settlePosition = CAMERA_SETTLE_IDLE;
            c->positionVelocity = c->positionAccel = {0, 0, 0};
        }
    } else {
        // Without a look-at spline the look-at and orbit targets come from following the hero,
        // refreshed before the easing below uses them.
        if (c->lookAtSpline == 0) {
            SVector lead, chest;
            cameraFollowUpdate(gs, c, &c->lookAtTarget, &c->orbitCentreTarget, &lead, &chest);
        }
        if (c->positionSpline != 0) {
            // With trailing on and the spline giving A, B, C in successive frames, the frame that
            // receives C puts the camera at B and aims it at C.
            const bool trail = c->values[CAMERA_VALUE_CINEMATIC_TRAIL] != 0;
            SVector point;
            // At the end of the spline the step fails and the position is left alone, so the
            // camera rests on the last point it reached.
            if (cameraSplineStep(c->positionSpline, &point)) {
                if (trail) {
                    // One frame behind the spline, looking at where it goes next.
                    c->position = c->storedSplinePoint;
                    cameraLookAtDistance(c, point);
                    c->storedSplinePoint = point;
                } else {
                    c->position = point;
                }
            }
            // With a look-at spline the camera aims at its new point; otherwise at the eased look-at point.
            bool aimed = trail;
            // While trailing, the test stops before the step, so the look-at spline's cursor does
            // not move. When that spline has run out, the camera falls back to aiming at the eased
            // look-at point.
            if (!trail && c->lookAtSpline != 0 && cameraSplineStep(c->lookAtSpline, &point)) {
                c->lookAtTarget = c->orbitCentreTarget = point;
                cameraLookAtDistance(c, point);
                aimed = true;
            }
            // Has to run before the fallback aim on the next line, which uses the look-at point
            // eased here.
            easeTwice();
            if (!aimed) cameraLookAtDistance(c, c->lookAt);
            c->secondPosition = c->position;
        } else {
            textPrint("ERROR: No spline for cinematic camera!\n");
        }
    }
    // The targets are measured from the orbit centre to the camera's place, while the view angles
    // are copied from the desired rotation, so the two sets can differ.
    int16_t toward[3];
    anglesToPoint(toward, c->orbitCentre, c->position);
    c->tiltTarget = toward[0];
    c->rollTarget = toward[1];
    c->headingTarget = toward[2];
    std::memcpy(c->viewAngles, c->desiredRotation, sizeof c->viewAngles);
    std::memcpy(c->rotation, c->desiredRotation, sizeof c->rotation);
    c->headingCopy = uint16_t(c->desiredRotation[2]);
}
// secondPosition is kept from frame to frame. Normally the leash drags it and the angles are read
// off it; while reaim is set the angles and the distance are eased and the position is built from
// them. Most steps below either choose between these two directions or switch from one to the
// other.
void cameraSemiAutoModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || !heroPresent(gs)) return;
    const bool wall = heroOnWall(gs);
    const SVector hero = heroPosition(gs);
    const int32_t heroH = heroHeading(gs);
    const int32_t preset = c->values[CAMERA_VALUE_PRESET_TARGET];
    // Compared with the hero's position stored at the end of the last run, so it has to be read
    // before either place below that stores the new one.
    const bool moved = !samePoint(hero, c->semiLastPlayer);

    c->previousDesiredPosition = c->secondPosition;
    c->previousLookAt = c->lookAt;
    cameraTrackPlayerMotion(c, gs);
    cameraBlendRotation(c);
    SVector chest;
    followTargets(gs, c, &chest);

    // The ground's slope tilts the camera down; a slope re-aims it.
    int32_t slope = 0;
    uint16_t flags = 0;
    SVector normal{0, 0, 0};
    // Level ground has a normal z of 4096, so 3800 leaves out slopes gentler than about 22
    // degrees. Reaim is set again on each frame spent on such a face, which keeps the leash off
    // there.
    if (!wall && heroGroundFace(gs, &flags, &normal) && (flags & kCameraSlopeFace) && normal.z < 3800) {
        slope = std::min(slopeTowardHeading(normal, c->headingTarget), 0);
        c->reaim = 1;
    }
    approachAngle(EASE_SPRING_LIMIT, &c->slopeTilt, slope, &c->slopeVelocity, &c->slopeAccel, 16);
    const int32_t tilt = cameraLimitTilt(c->tiltTarget + c->slopeTilt, 768) & fx::kAngleMask;

    if (snapping(c)) {
        easePoints(c, true);
        // The distance restarts from the preset, not from the old target, which a wall may have
        // pulled in.
        c->distance = c->distanceTarget = preset;
        if (c->snapCount2 > 0) cameraSetHeading(int16_t(c->storedHeading));
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, c->distance);
        c->position = c->secondPosition;
        c->semiLastPlayer = hero;
        setReferenceHeights(c, hero.z);
    } else {
        leashedPoints(gs, c);
    }

    // The leash: the camera stays where it is until the hero pulls it along at the preset distance.
    if (!c->reaim) {
        // With a preset of 1000 and the camera 1250 from the centre, each offset is scaled by 1000
        // / 1250, which brings it back to 1000 along the same line. A camera closer than the
        // preset is not pushed out. The products are taken in 64 bits.
        const int32_t length = lengthBetween(c->orbitCentre, c->secondPosition);
        if (length > preset && length > 0) {
            const SVector& o = c->orbitCentre;
            SVector& p = c->secondPosition;
            p = {fx::trunc16(o.x + int64_t(p.x - o.x) * preset / length),
                 fx::trunc16(o.y + int64_t(p.y - o.y) * preset / length),
                 fx::trunc16(o.z + int64_t(p.z - o.z) * preset / length)};
            if (gs->stateFlags & kDebugCameraLines) textPrint("length = %d\n", length);
        }
    }

    // After a while without the hero moving or the pad turning, swing round behind the hero; a pad turn
    // holds the swing off for 300 frames or until the hero has gone 3000 units from where it turned.
    if (!moved) {
        // After a pad turn a still hero would need more than 108000 frames to reach the swing, so
        // in practice the player's chosen view stays until the hero moves.
        if (c->turned) c->idleFrames = -108000;
        ++c->idleFrames;
    } else {
        c->swingDone = 0;
        const int32_t away = lengthBetween(hero, c->stack.turnPosition);
        // At 1000 units from the turn this gives -200, and from 3000 on it gives 0. The time term
        // works alike: 100 frames after the turn it is -200. The larger of the two wins, so
        // whichever limit is nearer to being met ends the hold.
        const int32_t byDistance = away >= 3000 ? 0 : -(3000 - away) / 10;
        const int64_t byTime = int64_t(gs->frameCount) - (int64_t(c->stack.turnFrame) + 300);
        c->idleFrames = std::max<int32_t>(byDistance, int32_t(std::min<int64_t>(byTime, 0)));
    }
    // The count is at most 0 in a frame where the hero moves, so the swing needs more than 30
    // still frames, and more if a hold was left over.
    if (c->idleFrames > 30 && !c->swingDone) {
        // A reaction to an obstruction in the last frame makes this the final step of the swing;
        // it stays finished until the hero moves again.
        if (c->semiLastReaction) c->swingDone = 1;
        turnToward(&c->headingTarget, heroH + 2048, 32);
        c->reaim = 1;
    }

    c->previousReach = c->reach;
    c->reach = vecLength(SVector{fx::trunc16(c->secondPosition.x - c->lookAt.x),
                                 fx::trunc16(c->secondPosition.y - c->lookAt.y), 0});
    // A camera behind the hero has heading heroH + 2048, so a target within 800 of heroH means the
    // hero is walking toward the camera. The leash would let it come too near, so the camera is
    // placed from its angles at no less than the minimum distance.
    if (angleDistance(c->headingTarget, heroH) < 800 && !c->semiLastHit && moved) {
        c->following = 1;
        c->followingHeading = int16_t((heroH + 2048) & fx::kAngleMask);
        ++c->followingFrames;
        c->distance = std::max(c->distance, c->values[CAMERA_VALUE_MIN_DISTANCE]);
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], tilt, &c->easedVelocity[0], &c->easedAccel[0], 16);
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, c->distance);
    } else if (!c->reaim) {
        c->following = 0;
        c->followingFrames = 0;
        // The leash has moved the position, so the angles are read back from it. This is left out
        // while re-aiming, where the angles lead and the position follows.
        anglesToPointUp(c, c->desiredRotation, c->lookAt, c->secondPosition);
    }
    c->desiredRotation[0] = int16_t(c->desiredRotation[0] & fx::kAngleMask);
    c->desiredRotation[2] = int16_t(c->desiredRotation[2] & fx::kAngleMask);
    c->headingTarget = int16_t(c->headingTarget & fx::kAngleMask);

    bool hit = false;
    if ((c->lock & 7) != 7) {
        const CameraProbe& focus = sweepFocus(gs, c, &c->semiLastFocus);
        CameraProbe& start = c->probes[1];
        CameraProbe& end = c->probes[2];
        start.point = focus.point;
        cameraPlaceOnOrbit(c, &end.point, c->lookAt, c->desiredRotation, preset);
        // Off walls the end of the rays is kept at least 320 above the look-at point. Here the
        // length is measured after this lift, unlike in the default view.
        if (!wall) end.point.z = std::max<int16_t>(end.point.z, fx::trunc16(c->lookAt.z + 320));
        const int32_t length = lengthBetween(focus.point, end.point);
        int32_t count = 0, distances[kCameraRays] = {};
        uint32_t mask = 0;
        CameraRayHit hits[kCameraRays] = {};
        const int32_t nearest = cameraLineOfSight(gs, c, &count, &mask, hits, distances, start, end, kCameraAllRays);
        hit = nearest >= 0;
        if (hit) {
            // Kept for the next frame, where a reaction other than 0 ends the swing behind the
            // hero.
            c->semiLastReaction = int16_t(
                cameraObstructionUpdate(gs, c, mask, count, nearest, hits, distances, start, end, length));
        } else {
            c->semiLastReaction = 0;
            c->distanceTarget = preset;
        }
        c->distanceTarget = std::max(c->distanceTarget, kCameraMinimumRayDistance);
        // When a wall leaves too little room, the camera turns behind the hero in steps of 256,
        // eight times the idle swing's. A pad turn or a running heading settle takes precedence.
        if (c->distanceTarget < kCameraCloseDistance && c->settleHeadingState == CAMERA_SETTLE_IDLE && !c->turned) {
            turnToward(&c->headingTarget, heroH + 2048, 256);
            c->reaim = 1;
        }
    }
    c->semiLastHit = hit ? 1 : 0;

    if (!c->turned && !hit && !c->reaim && c->settleHeadingState == CAMERA_SETTLE_IDLE &&
        c->settleDistanceState == CAMERA_SETTLE_IDLE && (c->lock & 7) == 0) {
        // The view is free, so the target simply takes the heading the leash produced. The speeds
        // are cleared so that the next ease starts from rest.
        c->headingTarget = c->desiredRotation[2];
        c->easedVelocity[2] = c->easedAccel[2] = 0;
        c->distanceVelocity = c->distanceAccel = 0;
    } else {
        // Re-aiming with the view clear, the target distance goes back out to the preset; re-aiming, turned
        // by the pad or held off by a wall, the camera eases round to the heading target, the tilt and
        // the target distance (which a wall has pulled in).
        if (c->reaim && !hit)
            approach32(EASE_SPRING_LIMIT, &c->distanceTarget, preset, &c->semiTargetVelocity, &c->semiTargetAccel,
                       256);
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], tilt, &c->easedVelocity[0], &c->easedAccel[0], 256);
        approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity, &c->distanceAccel, 256);
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[2], c->headingTarget, &c->easedVelocity[2],
                      &c->easedAccel[2], 256);
        // Re-aiming ends once the tilt and the distance are within 4 and the heading within 8;
        // after that the leash takes over again. Waiting for exact equality could keep it going
        // over rounding.
        if (angleDistance(c->desiredRotation[0], tilt) <= 4 && std::abs(c->distance - c->distanceTarget) <= 4 &&
            angleDistance(c->desiredRotation[2], c->headingTarget) <= 8)
            c->reaim = 0;
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, c->distance);
    }
    if (!c->turned) {
        const int32_t d = lengthBetween(c->lookAt, c->secondPosition);
        // Brings the stored distance in line with the real one but allows for rounding in the
        // placement: with 1000 stored, a measured 997 changes nothing, while 995 or 1001 is taken
        // over.
        if (d < c->distance - 4 || d > c->distance) c->distance = d;
    }
    // Pulls the tilt toward its goal in one turning direction only, or in both while a tilt settle
    // runs. The position is rebuilt afterwards so that it agrees with the new tilt.
    if (angleTurnSign(c->desiredRotation[0], tilt) == 1 || c->settleTiltState == CAMERA_SETTLE_RUNNING) {
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], tilt, &c->easedVelocity[0], &c->easedAccel[0], 64);
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, c->distance);
    }
    if (gs->stateFlags & kDebugCameraLines) {
        textPrint("svector = %d, %d, %d\n", c->secondPosition.x, c->secondPosition.y, c->secondPosition.z);
        textPrint("target FD, FD = %d, %d\n", c->distanceTarget, c->distance);
        textPrint("PFD = %d, %d\n", preset, preset);
    }

    std::memcpy(c->viewAngles, c->desiredRotation, sizeof c->viewAngles);
    std::memcpy(c->rotation, c->desiredRotation, sizeof c->rotation);
    // While following, the copy gets the heading of four frames ago, the oldest entry, so it must
    // be read before the shift on the next line.
    c->headingCopy = uint16_t(c->following ? c->headingHistory[0] : c->desiredRotation[2]);
    std::memmove(c->headingHistory, c->headingHistory + 1, sizeof c->headingHistory[0] * 3);
    c->headingHistory[3] = c->desiredRotation[2];
    // The tilt target stays the zoom's: taking the eased tilt (which holds the slope) would add the
    // slope again every frame.
    c->rollTarget = c->desiredRotation[1];
    // The target is overwritten with the heading actually reached, so a turn toward a point behind
    // the hero has to be asked for again in each frame, as the steps above do.
    c->headingTarget = c->desiredRotation[2];
    c->semiLastPlayer = hero;
}

// The history moves on with each call, before any early return, so call it once per frame and
// after the desired rotation is set. Angles are compared with the last call alone: a steady drift
// of 3 per frame does not count as a change.
int32_t cameraAutoChanged(CameraState* c) {
    const GameState* gs = gGameState;
    c->historyPlayer[0] = c->historyPlayer[1];
    c->historyPlayer[1] = heroPosition(gs);
    std::memcpy(c->historyRotation[0], c->historyRotation[1], sizeof c->historyRotation[0]);
    std::memcpy(c->historyRotation[1], c->desiredRotation, sizeof c->historyRotation[1]);
    c->historyDistance[0] = c->historyDistance[1];
    c->historyDistance[1] = c->distanceTarget;
    const SVector& a = c->historyPlayer[0];
    const SVector& b = c->historyPlayer[1];
    if (a.x != b.x || a.y != b.y || a.z != b.z) return 1;
    for (int i = 0; i < 3; ++i)
        if (angleDistance(c->historyRotation[0][i], c->historyRotation[1][i]) >= 4) return 1;
    if (c->historyDistance[0] != c->historyDistance[1]) return 1;
    return c->blendFraction < 4096 ? 1 : 0;
}

// Like cameraAutoChanged, this shifts its history on each call, but it has its own, and it
// compares the rotation targets exactly, so a change of 1 counts.
int32_t cameraLookChanged(CameraState* c) {
    c->lookHistoryPlayer[0] = c->lookHistoryPlayer[1];
    c->lookHistoryPlayer[1] = heroPosition(gGameState);
    std::memcpy(c->lookHistoryRotation[0], c->lookHistoryRotation[1], sizeof c->lookHistoryRotation[0]);
    const int16_t targets[3] = {c->tiltTarget, c->rollTarget, c->headingTarget};
    std::memcpy(c->lookHistoryRotation[1], targets, sizeof targets);
    c->lookHistoryPreset[0] = c->lookHistoryPreset[1];
    c->lookHistoryPreset[1] = c->values[CAMERA_VALUE_PRESET_TARGET];
    if (!samePoint(c->lookHistoryPlayer[0], c->lookHistoryPlayer[1])) return 1;
    if (std::memcmp(c->lookHistoryRotation[0], c->lookHistoryRotation[1], sizeof targets) != 0) return 1;
    if (c->lookHistoryPreset[0] != c->lookHistoryPreset[1]) return 1;
    return c->blendFraction < 4096 ? 1 : 0;
}

int32_t cameraBehindHeading(GameState* gs, const CameraState* c) {
    // Half a turn is 2048, so a hero heading of 3000 gives 5048, which the mask brings round to
    // 952.
    if (!heroOnWall(gs)) return (heroHeading(gs) + 2048) & fx::kAngleMask;
    // On a wall: the hero's backward direction, turned by its rotation and then into the up frame.
    const SVector r = heroRotation(gs);
    // The backward direction is the negated second column of the hero's rotation matrix; for an
    // unrotated hero it is (0, -4096, 0).
    int16_t m[3][3];
    matrixIdentity(m);
    rotMatrixX(r.x, m);
    rotMatrixY(r.y, m);
    rotMatrixZ(r.z, m);
    int32_t back[3], up[3];
    for (int i = 0; i < 3; ++i)
        back[i] = int32_t(int64_t(m[i][1]) * -4096 >> 12);
    // Takes the product with each column of the up matrix, which expresses the direction in the
    // camera's own up frame.
    for (int i = 0; i < 3; ++i)
        up[i] = int32_t((int64_t(c->upMatrix[0][i]) * back[0] + int64_t(c->upMatrix[1][i]) * back[1] +
                         int64_t(c->upMatrix[2][i]) * back[2]) >>
                        12);
    // For an unrotated hero and an identity up matrix, ratan2(-4096, 0) is -1024, and the sum is
    // 2048, the same answer the flat case gives for heading 0.
    return (ratan2(up[1], up[0]) + 1024 + 2048) & fx::kAngleMask;
}

// Turns the camera behind the hero at a speed set by how far round it has to go. The sight rays
// are cast only when something changed. The targets are overwritten with the eased angles at the
// end, so this view starts from presets and not from those targets.
void cameraAutoModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || !heroPresent(gs)) return;
    const bool wall = heroOnWall(gs);
    const SVector hero = heroPosition(gs);
    cameraTrackPlayerMotion(c, gs);
    cameraBlendRotation(c);
    SVector lead, chest;
    cameraFollowUpdate(gs, c, &c->lookAtTarget, &c->orbitCentreTarget, &lead, &chest);
    if (snapping(c)) {
        easePoints(c, true);
        c->distance = c->distanceTarget;
        setReferenceHeights(c, hero.z);
    } else {
        leashedPoints(gs, c);
    }

    int16_t orbit[3];
    // secondPosition still holds the last frame's place, so these are the angles the camera has
    // now around the newly eased look-at point.
    anglesToPointUp(c, orbit, c->lookAt, c->secondPosition);
    int32_t behind = cameraBehindHeading(gs, c);
    const int32_t apart = angleDistance(orbit[2], behind);
    // Within 16 the previous goal is kept, so small changes in the hero's heading do not disturb
    // the camera. Beyond that the speed follows the gap: 1024 apart gives 42, while 240 would give
    // 10 and is raised to 12.
    if (apart <= 16) {
        behind = c->previousBehindHeading;
    } else {
        c->autoTurnSpeed = std::max(apart / 24, 12);
        c->previousBehindHeading = int16_t(behind);
    }
    c->behindHeading = int16_t(behind);

    int32_t slope = cameraSlopeTarget(gs, c->desiredRotation[2]);
    if (heroAlternateModel(gs) != 0) slope -= 256;
    approachAngle(EASE_SPRING_LIMIT, &c->slopeTilt, slope, &c->slopeVelocity, &c->slopeAccel, 16);
    // Starts from the mode's preset because tiltTarget is overwritten below with the eased tilt,
    // which already contains the slope.
    const int32_t tilt =
        cameraLimitTilt(cameraTiltPreset(c, CAMERA_MODE_AUTO, c->zoom) + c->slopeTilt, 1024);

    // On a wall with this base the camera does not turn behind the hero; its heading is only kept
    // within 512 of the direction given by the up matrix. If that direction has no horizontal
    // part, the heading stays.
    if (!(wall && c->identityBase == 1)) {
        if (c->snapCount == 0)
            approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[2], behind, &c->easedVelocity[2],
                          &c->easedAccel[2], c->autoTurnSpeed);
        else
            c->desiredRotation[2] = int16_t(behind);
    } else if (c->upMatrix[0][2] != 0 || c->upMatrix[1][2] != 0) {
        int16_t axis;
        headingToPoint(&axis, SVector{0, 0, 0}, SVector{c->upMatrix[0][2], c->upMatrix[1][2], 0});
        if (angleDistance(c->desiredRotation[2], axis) > 512)
            c->desiredRotation[2] =
                int16_t(axis + 512 * angleTurnSign(c->desiredRotation[2], axis));
    }
    c->desiredRotation[2] = int16_t(c->desiredRotation[2] & fx::kAngleMask);
    // Tests the first countdown alone, as the heading step does, so a run of the second one still
    // eases both angles.
    if (c->snapCount > 0)
        c->desiredRotation[0] = int16_t(tilt & fx::kAngleMask);
    else
        approachAngle(EASE_SPRING_LIMIT, &c->desiredRotation[0], tilt, &c->easedVelocity[0], &c->easedAccel[0],
                      64);

    // Called after the angles are final for this frame, as it records them for the next
    // comparison.
    if (cameraAutoChanged(c)) {
        const CameraProbe& focus = sweepFocus(gs, c, &c->autoLastFocus);
        const int32_t preset = cameraDistancePreset(c, CAMERA_MODE_AUTO, c->zoom);
        // A temporary use of secondPosition: it serves as the far end of the rays and is placed
        // again below at the eased distance.
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, preset);
        CameraProbe& start = c->probes[1];
        CameraProbe& end = c->probes[2];
        start.point = focus.point;
        end.point = c->secondPosition;
        int32_t count = 0, distances[kCameraRays] = {};
        uint32_t mask = 0;
        CameraRayHit hits[kCameraRays] = {};
        const int32_t nearest = cameraLineOfSight(gs, c, &count, &mask, hits, distances, start, end, kCameraAllRays);
        const int32_t lo = c->values[CAMERA_VALUE_MIN_DISTANCE];
        const int32_t hi = std::max(lo, c->values[CAMERA_VALUE_MAX_DISTANCE]);
        // A hit gives the distance of the nearest ray, a clear view the preset target. With limits
        // of 400 and 2000, a hit at 250 gives 400, so the camera may stay beyond the hit.
        c->distanceTarget = std::clamp(nearest >= 0 ? distances[nearest] : c->values[CAMERA_VALUE_PRESET_TARGET], lo, hi);
        approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity, &c->distanceAccel,
                   128);
        cameraPlaceOnOrbit(c, &c->secondPosition, c->lookAt, c->desiredRotation, c->distance);
    } else {
        // Nothing moved: the camera stays where it is.
        c->distanceTarget = c->distance =
            vecLength(SVector{fx::trunc16(c->position.x - c->lookAt.x), fx::trunc16(c->position.y - c->lookAt.y),
                              fx::trunc16(c->position.z - c->lookAt.z)});
        // The distance was just measured, not eased, so any old speed is dropped to keep the next
        // ease from starting with a jump.
        c->distanceVelocity = c->distanceAccel = 0;
        // In the up frame, as the orbit places it: world angles would swing the camera off a wall.
        anglesToPointUp(c, c->desiredRotation, c->lookAt, c->secondPosition);
    }

    c->tiltTarget = c->desiredRotation[0];
    c->rollTarget = c->desiredRotation[1];
    c->headingTarget = c->desiredRotation[2];
    std::memcpy(c->viewAngles, c->desiredRotation, sizeof c->viewAngles);
    std::memcpy(c->rotation, c->desiredRotation, sizeof c->rotation);
    c->position = c->secondPosition;
    if (gs->stateFlags & kDebugCameraLines) {
        const SVector r = heroRotation(gs);
        textPrint("vuzRot = %d, %d, %d\n", r.x, r.y, r.z);
        textPrint("camRot = %d, %d, %d\n", c->rotation[0], c->rotation[1], c->rotation[2]);
        textPrint("target FD, FD = %d, %d\n", c->distanceTarget, c->distance);
        textPrint("PFD = %d, %d\n", c->values[CAMERA_VALUE_PRESET_TARGET], c->values[CAMERA_VALUE_PRESET_TARGET]);
    }
}

void cameraLookModeUpdate(GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr || gs->player == nullptr) return;
    // Called for its history alone; the answer is dropped, and the view is rebuilt in each frame.
    cameraLookChanged(c);
    c->distanceTarget = c->values[CAMERA_VALUE_PRESET_TARGET];
    if (c->snapCount > 0)
        c->distance = c->distanceTarget;
    else
        approach32(EASE_SPRING_LIMIT, &c->distance, c->distanceTarget, &c->distanceVelocity,
                   &c->distanceAccel, 128);
    cameraPlayerFocus(gs, &c->lookAtTarget, &c->orbitCentreTarget);
    easePoints(c, c->snapCount > 0);
    // A look yaw of 0 gives the heading from behind the hero. With the hero at 1000 and a yaw of
    // 200, the heading is 3248. It is read from the hero's rotation each frame, so the view turns
    // with the hero.
    const int32_t heading = c->lookYaw + gs->player->rot.z + 2048;
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[2], heading, &c->easedVelocity[2], &c->easedAccel[2],
                  64);
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[0], c->lookPitch, &c->easedVelocity[0],
                  &c->easedAccel[0], 64);
    // Placed around the orbit centre with the eased angles. Only secondPosition is set here, not
    // the camera's position.
    cameraPlaceOnOrbit(c, &c->secondPosition, c->orbitCentre, c->easedRotation, c->distance);
    std::memcpy(c->desiredRotation, c->easedRotation, sizeof c->desiredRotation);
    if (gs->stateFlags & kDebugCameraLines) {
        textPrint("Camera look XROT %d\n", c->lookPitch);
        textPrint("Camera look ZROT %d\n", c->lookYaw);
    }
}

// Holds the camera at fixed angles and a set distance while it follows the hero. The look-at point
// and the orbit centre share one target, the hero's position plus the stored offset.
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
        // A snap takes all three stored angles, roll included; the easing branch moves only
        // heading and tilt and leaves the roll as it is.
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
    // The position is written directly, so any smoothness comes from the eased centre, angles and
    // distance above.
    c->position = c->secondPosition;
    // The targets take the angles reached, not the fixed ones, so they agree with what is on
    // screen in each frame. The fixed angles stay untouched as the goal.
    c->tiltTarget = c->desiredRotation[0];
    c->rollTarget = c->desiredRotation[1];
    c->headingTarget = c->desiredRotation[2];
    std::memcpy(c->viewAngles, c->desiredRotation, sizeof c->viewAngles);
    std::memcpy(c->rotation, c->desiredRotation, sizeof c->rotation);
}
