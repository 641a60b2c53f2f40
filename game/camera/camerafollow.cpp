#include "game/camera/camerafollow.h"

#include <algorithm>

#include "game/camera/camera.h"
#include "game/camera/camerahero.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/render/text.h"

namespace {

constexpr uint32_t kDebugCameraLines = 0x400000;
constexpr int32_t kLagFrames = 20;
constexpr int16_t kChestHeight = 128;

SVector add(const SVector& a, const SVector& b) {
    return {fx::trunc16(a.x + b.x), fx::trunc16(a.y + b.y), fx::trunc16(a.z + b.z)};
}

SVector sub(const SVector& a, const SVector& b) {
    return {fx::trunc16(a.x - b.x), fx::trunc16(a.y - b.y), fx::trunc16(a.z - b.z)};
}

// v turned by the up matrix (left alone while the wall-view flag is set, when the orbit ignores it).
SVector upTurn(const CameraState* c, int32_t x, int32_t y, int32_t z, bool always = true) {
    if (!always && c->identityBase == 1) return {clamp16(x), clamp16(y), clamp16(z)};
    const int16_t(*m)[3] = c->upMatrix;
    int32_t out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = int32_t((int64_t(m[r][0]) * x + int64_t(m[r][1]) * y + int64_t(m[r][2]) * z) >> 12);
    return {clamp16(out[0]), clamp16(out[1]), clamp16(out[2])};
}

// A horizontal vector of the length in the direction whose heading (as headingToPoint gives it) is h,
// turned by the up matrix.
SVector headingVector(const CameraState* c, int32_t h, int32_t length) {
    return upTurn(c, length * rcos(h - 1024) >> 12, length * rsin(h - 1024) >> 12, 0);
}

} // namespace

bool cameraTerrainRay(GameState* gs, SVector* from, const SVector& to, SVector* normal) {
    if (gs == nullptr || gs->levelHeader == nullptr) return false;
    const Addr32 world = levelWorld(gs);
    if (world == 0) return false;
    // From in front of a face to behind it: the rays run from the hero out toward the camera, so a wall
    // between them faces the hero (the line query's sense, behind to in front, would never see it).
    const Addr32 polygon = terrainSegmentQuery(world, from, &to, 0, nullptr, 0, 0);
    if (polygon == 0) return false;
    CollisionTriangle t;
    terrainPolygonTriangle(world, polygon, &t);
    *normal = t.normal;
    return true;
}

int32_t cameraRaiseHeight(GameState* gs, const CameraState* c) {
    if (heroOnWall(gs) && c->identityBase == 1 && c->mode != CAMERA_MODE_AUTO) return 0;
    const int64_t hi = c->values[CAMERA_VALUE_MAX_DISTANCE], lo = c->values[CAMERA_VALUE_MIN_DISTANCE];
    // A zoom range of no width gives the bare raise instead of a division by zero.
    if (hi == lo) return 180;
    return int32_t(180 + (hi * c->distance / 12) / (hi - lo));
}

void cameraFollowUpdate(GameState* gs, CameraState* c, SVector* lookAtTarget, SVector* orbitTarget,
                        SVector* leadPoint, SVector* chestPoint) {
    if (!heroPresent(gs)) return;
    const SVector p = heroPosition(gs);
    const int32_t heading = heroHeading(gs);
    const bool wall = heroOnWall(gs);
    const int32_t d = c->distance, q = d / 4, t = d / 3;
    int32_t above = d, below = 2 * d;
    if (c->mode == CAMERA_MODE_SEMI_AUTO) above = below = c->values[CAMERA_VALUE_PRESET_TARGET];

    // The camera follows a turn of the hero only once it has lasted more than 20 frames, so a quick
    // look aside does not swing the view; a snap takes it at once.
    if (c->snapCount2 > 0) {
        c->laggedHeading = int16_t(heading);
        c->lagFrames = 0;
    } else if ((c->laggedHeading & fx::kAngleMask) != heading) {
        if (++c->lagFrames > kLagFrames) {
            c->laggedHeading = int16_t(heading);
            c->lagFrames = 0;
        }
    } else {
        c->lagFrames = 0;
    }
    if (gs->stateFlags & kDebugCameraLines)
        textPrint("Angle %d Vuz %d Timer %d\n", c->laggedHeading, heading, c->lagFrames);

    const int32_t h = cameraRaiseHeight(gs, c);
    const SVector raise = upTurn(c, 0, 0, h);
    const SVector lead = wall || (c->lock & CAMERA_LOCK_NO_SCALE) ? SVector{0, 0, 0}
                                                                    : headingVector(c, c->laggedHeading, q);
    const Object* focus = c->focusObject != nullptr ? c->focusObject : gs->player;
    SVector look = add(add(focus->pos, lead), raise);
    int16_t& reference = c->heightWords[0];
    if (!wall) {
        if (look.z > reference + h + t)
            look.z = fx::trunc16(look.z - t);
        else if (look.z > reference + h)
            look.z = fx::trunc16(reference + h);
    }
    *lookAtTarget = look;

    // The orbit centre rests on the reference height while the hero jumps, and moves only when the
    // hero leaves the band around it.
    const bool resting = !wall && !(c->lock & CAMERA_LOCK_TILT);
    int32_t centreZ = resting ? reference : p.z;
    if (resting) {
        if (p.z < centreZ - below) {
            centreZ = p.z - below;
            reference = fx::trunc16(centreZ);
        } else if (p.z > centreZ + above) {
            centreZ = p.z - above;
            reference = fx::trunc16(centreZ);
        }
    }
    *orbitTarget = add(add(SVector{p.x, p.y, fx::trunc16(centreZ)}, lead), raise);

    *chestPoint = add(p, upTurn(c, 0, 0, kChestHeight));
    *leadPoint = add(*chestPoint, headingVector(c, heading, q));
}

int32_t cameraLineOfSight(GameState* gs, const CameraState* c, int32_t* count, uint32_t* mask,
                          CameraRayHit hits[kCameraRays], int32_t distances[kCameraRays],
                          const CameraProbe& start, const CameraProbe& end, uint32_t rayMask) {
    int16_t angles[3];
    anglesToPointUp(c, angles, start.point, end.point);
    const int32_t tilt = angles[0], heading = angles[2];
    // Across the ray: toward the side a lower heading turns the camera away from. Up from the ray: in
    // its vertical plane.
    const auto side = [&](int32_t r) {
        return upTurn(c, r * rcos(heading) >> 12, r * rsin(heading) >> 12, 0, false);
    };
    const auto vertical = [&](int32_t r) {
        const int32_t across = r * rsin(tilt) >> 12;
        return upTurn(c, across * rcos(heading - 1024) >> 12, across * rsin(heading - 1024) >> 12,
                      r * rcos(tilt) >> 12, false);
    };
    const SVector sideS = side(start.radius), sideE = side(end.radius);
    const SVector upS = vertical(start.radius), upE = vertical(end.radius);
    const SVector from[kCameraRays] = {add(start.point, sideS), sub(start.point, sideS), add(start.point, upS),
                                       sub(start.point, upS), start.point};
    const SVector to[kCameraRays] = {add(end.point, sideE), sub(end.point, sideE), add(end.point, upE),
                                     sub(end.point, upE), end.point};

    CameraServices services = cameraServices();
    *count = 0;
    *mask = 0;
    int32_t nearest = -1;
    for (int i = 0; i < kCameraRays; ++i) {
        if (!(rayMask & (1u << i)) || services.terrainRay == nullptr) continue;
        SVector at = from[i], normal{0, 0, 0};
        if (!services.terrainRay(gs, &at, to[i], &normal)) continue;
        ++*count;
        *mask |= 1u << i;
        hits[i] = {at, normal};
        distances[i] = vecLength(sub(at, from[i]));
        if (nearest < 0 || distances[i] < distances[nearest]) nearest = i;
    }
    return nearest;
}

int32_t cameraObstructionUpdate(GameState* gs, CameraState* c, uint32_t mask, int32_t count, int32_t nearest,
                                const CameraRayHit hits[kCameraRays], const int32_t distances[kCameraRays],
                                const CameraProbe& start, const CameraProbe& end, int32_t length) {
    if (nearest < 0 || nearest >= kCameraRays) return 0;
    const SVector p = heroPosition(gs);
    const bool samePlace = p.x == c->obstructionPlayer.x && p.y == c->obstructionPlayer.y &&
                           p.z == c->obstructionPlayer.z;
    c->tiltTarget = int16_t(c->tiltTarget & fx::kAngleMask);
    const int32_t preset = c->values[CAMERA_VALUE_PRESET_TARGET];
    const bool distanceFree = !(c->lock & CAMERA_LOCK_DISTANCE);
    const int32_t hit = distances[nearest];
    // Nearer walls turn the camera faster: 10240 / distance + 28, at most 48.
    const int32_t step = hit == 0 ? 48 : std::min(10240 / hit + 28, 48);
    int32_t turnedHeading = 0;

    const auto scale = [&](int ray) { return cameraScaleDistance(c, preset, length, distances[ray]); };
    // While the wall holds the camera close for more than 30 frames, it turns round behind the hero.
    const auto closeRule = [&](int32_t speed) {
        if (c->distanceTarget < kCameraCloseDistance) {
            if (++c->closeFrames > 30)
                turnToward(&c->headingTarget, heroHeading(gs) + 2048, speed);
        } else {
            c->closeFrames = 0;
        }
    };
    // A turn that would go back the way the last one went while the hero stands still is refused, so
    // the camera does not rock between two walls.
    const auto turn = [&](int32_t direction) {
        if (samePlace && c->lastTurnSide == (direction < 0 ? CAMERA_TURNED_UP : CAMERA_TURNED_DOWN)) return;
        c->headingTarget = int16_t((c->headingTarget + direction * step) & fx::kAngleMask);
        c->turnBlock = 1;
        c->lastTurnSide = direction < 0 ? CAMERA_TURNED_DOWN : CAMERA_TURNED_UP;
        turnedHeading = 1;
    };
    // One side ray alone turns away from it; otherwise the camera pulls in.
    const auto bySides = [&](int32_t speed) {
        if ((mask & 3) == 1)
            turn(-1);
        else if ((mask & 3) == 2)
            turn(1);
        else if (distanceFree) {
            c->distanceTarget = scale(nearest);
            closeRule(speed);
        }
    };

    if (c->settleHeadingState == CAMERA_SETTLE_RUNNING && distanceFree) {
        const int32_t settleSign = angleTurnSign(c->settleHeading, c->headingTarget);
        if ((settleSign < 0 && nearest == 0) || (settleSign > 0 && nearest == 1)) {
            if (mask & 0x10) c->distanceTarget = scale(4);
        } else {
            c->distanceTarget = scale(nearest);
        }
    } else if (!c->turned && !c->turnedLast) {
        const bool headingFree = !(c->lock & CAMERA_LOCK_HEADING);
        if (count == kCameraRays) {
            if (distanceFree) {
                c->distanceTarget = scale(nearest);
                closeRule(256);
            }
        } else if (nearest == 0 && headingFree) {
            turn(-1);
        } else if (nearest == 1 && headingFree) {
            turn(1);
        } else if (nearest == 4 || nearest == 0 || nearest == 1) {
            bySides(64);
        } else if (distanceFree && !samePlace && (mask & 0x10)) {
            c->distanceTarget = scale(4);
            closeRule(64);
        } else {
            c->distanceTarget = preset;
        }
    } else {
        // The pad is turning: a wall facing the camera pulls it in; one beside it stops the turn.
        SVector back = sub(start.point, end.point);
        vecNormalize(&back);
        const SVector& n = hits[nearest].normal;
        const int32_t facing = (n.x * back.x + n.y * back.y + n.z * back.z) >> 12;
        const int32_t padDirection = c->values[CAMERA_VALUE_TURN_DIRECTION];
        if (facing > 1024 && hit > 512 && distanceFree) {
            c->distanceTarget = scale(nearest);
        } else if (nearest == 0) {
            c->headingTarget = int16_t((c->desiredRotation[2] - 64) & fx::kAngleMask);
            turnedHeading = 1;
            if (padDirection > 0) cameraRefuseSound(c);
        } else if (nearest == 1) {
            c->headingTarget = int16_t((c->desiredRotation[2] + 64) & fx::kAngleMask);
            turnedHeading = 1;
            if (padDirection < 0) cameraRefuseSound(c);
        } else {
            bySides(64);
        }
    }
    c->obstructionPlayer = p;
    return turnedHeading;
}

int32_t cameraSlopeTarget(GameState* gs, int32_t heading) {
    if (heroOnWall(gs)) return 0;
    uint16_t flags = 0;
    SVector normal{0, 0, 0};
    if (!heroGroundFace(gs, &flags, &normal) || !(flags & kCameraSlopeFace)) return 0;
    const int32_t slope = slopeTowardHeading(normal, heading);
    return slope <= 0 ? slope : 0;
}

int32_t cameraLimitTilt(int32_t tilt, int32_t limit) {
    const int32_t t = tilt & fx::kAngleMask;
    if (t > limit && t < 2048) return limit;
    if (t >= 2048 && t < 4096 - limit) return -limit;
    return t;
}
