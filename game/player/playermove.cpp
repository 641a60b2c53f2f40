/*
 * Turns the stick into a heading, a speed and a change of position, and keeps the hero attached to
 * sticky walls and ceilings. playerSteer must run before playerSpeedUpdate and playerMoveStep,
 * because they read the stick angle and target heading it stores in PlayerState; the speed update
 * in turn sets the step frame that the move looks up in the speed tables. On a surface, the probes
 * fill gPlayerContact and the probe table, and the heading, the orientation and the test for
 * leaving the wall are worked out from those. The camera's upMatrix is the surface frame shared by
 * movement and orientation.
 */
#include "game/player/playermove.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playercontact.h"
#include "game/player/playerdamage.h"
#include "game/render/worldtree.h"

// Offsets are in the hero's own frame, where forward is -y. Probe 0 lies above the feet and 1 at
// them; 6 and 7 are the front foot corners, 8 and 9 the back ones. 2 to 5 lie 256 above and 10 to
// 13 lie 256 below. The order matters: playerEdgeProbes pairs corner i with i - 4 above and i + 4
// below, and both partners are the diagonally opposite corner, as 6 at (51, -128) with 2 and 10 at
// (-51, 128).
PlayerProbe gPlayerProbes[kPlayerProbes] = {
    {{0, 0, 128}, 0, 0, {}, {}, {}, {}},        {{0, 0, 0}, 0, 0, {}, {}, {}, {}},
    {{-51, 128, 256}, 0, 0, {}, {}, {}, {}},    {{51, 128, 256}, 0, 0, {}, {}, {}, {}},
    {{-51, -128, 256}, 0, 0, {}, {}, {}, {}},   {{51, -128, 256}, 0, 0, {}, {}, {}, {}},
    {{51, -128, 0}, 0, 0, {}, {}, {}, {}},      {{-51, -128, 0}, 0, 0, {}, {}, {}, {}},
    {{51, 128, 0}, 0, 0, {}, {}, {}, {}},       {{-51, 128, 0}, 0, 0, {}, {}, {}, {}},
    {{-51, 128, -256}, 0, 0, {}, {}, {}, {}},   {{51, 128, -256}, 0, 0, {}, {}, {}, {}},
    {{-51, -128, -256}, 0, 0, {}, {}, {}, {}},  {{51, -128, -256}, 0, 0, {}, {}, {}, {}},
};

namespace {

constexpr uint32_t kStatesSteerStill = 0x7E900100; // stop, tongue, skid, prize, hurt, bump, exit, tally, shocked
constexpr uint32_t kStatesDuck = 0x3000;
constexpr uint32_t kStatesTurnLimited = PS_WALK | PS_RUN | PS_PUSH | PS_SLIDE;
constexpr uint32_t kStatesFalling = PS_FALL | PS_FALL_2;
// The same bits as kStatesLookStill in playermodes.cpp, where points[0].y is zeroed; the two must
// stay equal if the lean is to agree.
constexpr uint32_t kStatesLeanFree = 0x1028613;
constexpr uint32_t kStatesJumpGravity = 0xE8; // jump, bounce dive, fall, rebound
constexpr uint32_t kStatesLaunchGravity = 0x600000;
constexpr uint32_t kStatesNoSpeed = 0x4C000800;  // slide, hurt, wall bump, shocked
constexpr uint32_t kStatesSpeedReset = 0x17;     // idle, walk, run, tail whip
constexpr uint32_t kStatesMoveAnyway = 0x40900;  // stop, slide, duck jump
constexpr uint32_t kStatesNoMove = 0x4D80F000;   // duck, duck whip, stand up, ledge, skid, recover, hurt, bump, shocked
constexpr uint32_t kPadStickMoved = 0x80000000;
constexpr uint32_t kObjectNoGravityChoice = 0x400000;
constexpr uint32_t kPlayerFlagLeaveWall = 0x100;
// Compared with the squared stick length, so no root is needed: a push of less than 96 from the
// centre counts as light.
constexpr int32_t kLightPushSq = 96 * 96;
constexpr int32_t kAirTurnStep = 128;
constexpr int32_t kLeanLimit = 300;
constexpr int32_t kFlatSlopeZ = 4090;
// Angles run 4096 to the turn, so this is about 95 degrees away from the downhill direction.
constexpr int32_t kSlopeBrakeAngle = 1081;
constexpr int32_t kSlopeFloorStep = 3;
constexpr int32_t kWallPushIndex = 4;
// 5461/4096, about four thirds: the move step raises the speed by a third with it, so -60 becomes
// -80.
constexpr int32_t kThirdSpeed = 0x1555;
constexpr int16_t kClampLow = -30168, kClampHigh = 30167;
constexpr int32_t kWallEntryUprightZ = 2801;
constexpr int16_t kUndefinedHeadingX = 125;
constexpr int32_t kCeilingZ = -4034;
constexpr int32_t kWallAnim = 12, kWallStillAnim = 14, kRecoverAnim = 38;
constexpr uint32_t kContactProbeFlags = 127, kEdgeProbeFlags = 95;
constexpr int32_t kSnapDistance = 4;

Addr32 gStickyBox = 0;

Addr32 worldOf(const GameState* gs) {
    return gs->levelHeader != nullptr ? rd32(reinterpret_cast<const uint8_t*>(gs->levelHeader)) : 0;
}

bool onGround(const PlayerState* ps) {
    return ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND;
}

void setContact(PlayerState* ps, uint16_t bits) {
    ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) | bits);
}

bool inWallMode(Object* player) {
    return playerMovementMode(player) == PLAYER_MODE_WALL;
}

// Reads a table of 16-bit entries with the index held inside it: with 8 entries, index 12 reads
// entry 7 and -1 reads entry 0. A missing or empty table gives 0.
int16_t tableEntry(const PlayerState* ps, uint32_t field, int32_t i) {
    const int32_t count = ps->i16(pst::kSpeedSteps);
    const Addr32 table = ps->u32(field);
    if (table == 0 || count < 1) return 0;
    i = std::clamp(i, 0, count - 1);
    return rdI16(ptr32<uint8_t>(table + 2 * uint32_t(i), 2));
}

// The heading the stick is relative to.
int32_t cameraHeading(const GameState* gs) {
    const CameraState* c = gs->camera;
    if (c == nullptr) return 0;
    // The free camera is tested before the mode, so its angle is used even when the mode is fixed.
    if (gs->stateFlags & STATE_FREE_CAMERA) return c->freeAngles[2];
    if (c->mode == CAMERA_MODE_FIXED) return c->fixedAngles[2];
    return c->rotation[2];
}

bool wallView(const GameState* gs) {
    return gs->camera != nullptr && gs->camera->identityBase == 1;
}

// The heading the hero takes on a surface under the wall view, before the quarter turns are added. The
// view then stays upright, and the camera builds the surface frame straight from the surface's normal.
// On a wall or a slope, which the view faces, the frame's x axis runs along the surface to the picture's
// right and its y axis up the surface: the stick's own angle a is the heading there (the camera marks
// such a frame with its steer-by-stick-angle word). On a ceiling the frame is the level's turned over
// about x (y and z negated), which would mirror the camera-relative heading w across the level's y;
// mirrored within the frame (2048 - w) the hero steps as on the floor, as the view shows him from above.
// On a floor w holds.
int32_t wallViewHeading(const CameraState* camera, int32_t a, int32_t w) {
    if (camera->steerByStickAngle != 0) return a;
    if (camera->upMatrix[2][2] < 0) return fx::angleWrap(2048 - w);
    return w;
}

// The frame the move step turns the hero's heading by: on a wall the surface frame that the camera
// keeps for it, elsewhere the movement frame (the identity unless a mode tilts it).
void movementFrame(const Object* player, const GameState* gs, int16_t m[3][3]) {
    matrixIdentity(m);
    const CameraState* c = gs->camera;
    if (c == nullptr) return;
    const int16_t(*src)[3] = playerMovementMode(const_cast<Object*>(player)) == PLAYER_MODE_WALL
                                 ? c->upMatrix
                                 : c->movementFrame;
    std::memcpy(m, src, sizeof(int16_t) * 9);
}

// a x b, both 1.12.
void multiply(const int16_t a[3][3], const int16_t b[3][3], int16_t out[3][3]) {
    // The product is built apart from out, so out may be one of the inputs. Sums are 64 bits wide
    // and each result is limited to 16 bits.
    int16_t r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int64_t s = 0;
            for (int k = 0; k < 3; ++k)
                s += int64_t(a[i][k]) * b[k][j];
            r[i][j] = clamp16(s >> 12);
        }
    std::memcpy(out, r, sizeof r);
}

// The hero's rotation matrix from three angles (x, y, z).
void rotationOf(const int16_t angles[3], int16_t m[3][3]) {
    rotMatrix(angles, m);
}

// The root segment's matrix as the segments were last placed: the rotation before this frame.
void rootMatrix(const PlayerState* ps, int16_t m[3][3]) {
    const int16_t a[3] = {ps->i16(pst::kPrevRotation), ps->i16(pst::kPrevRotation + 2),
                          ps->i16(pst::kPrevRotation + 4)};
    rotationOf(a, m);
}

int16_t addWrap16(int16_t a, int32_t b) {
    return fx::trunc16(int32_t(a) + b);
}

bool zeroVector(const SVector& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

PointEntry* lookPose(Object* player) {
    return player->points;
}

void setLean(Object* player, int32_t lean) {
    if (PointEntry* p = lookPose(player)) p[0].y = int16_t(lean);
}

// Adds in 32 bits, since two 16-bit coordinates can sum past 16: 30000 and 20000 give 50000, then
// 25000.
SVector mid(const SVector& a, const SVector& b) {
    return SVector{int16_t((int32_t(a.x) + b.x) / 2), int16_t((int32_t(a.y) + b.y) / 2),
                   int16_t((int32_t(a.z) + b.z) / 2)};
}

// The angle between two directions, each normalised approximately first.
int32_t angleBetween(const SVector& n, int32_t v[3]) {
    // v is scaled in place, so callers must pass an array they can lose; n is used as given and
    // should already have unit length (4096).
    playerApproxNormalise(v);
    const int16_t a[3] = {n.x, n.y, n.z};
    const int16_t b[3] = {clamp16(v[0]), clamp16(v[1]), clamp16(v[2])};
    return vectorDotCompare(a, b);
}

// Runs one probe from `from` to `to` and stores what it found into `rec`.
void probeInto(GameState* gs, PlayerProbe* rec, SVector from, SVector to, uint32_t flags, bool bump) {
    // from and to are copies, so the caller's points stay as they were whatever the probe does
    // through its pointers. playerEdgeProbes relies on this when it passes points of the same
    // record.
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = flags;
    probe.owner = gs->player;
    collisionProbe(&probe, gs);
    if (bump) {
        const SVector none{0, 0, 0};
        playerSendBump(&probe, none);
    }
    switch (probe.state) {
    case CONTACT_TERRAIN:
    case CONTACT_FACE:
        rec->surface = probe.hitPrim;
        rec->normal = probe.normal;
        break;
    case CONTACT_BOX:
        // A box contact is recorded as the shared sticky record, so playerSurfaceFlags reads
        // SURFACE_STICKY for it just as for a sticky face.
        rec->surface = stickyBoxSurface();
        rec->normal = probe.normal;
        break;
    default:
        rec->surface = 0;
        rec->normal = SVector{0, 0, 0};
        break;
    }
    // A miss clears the surface and normal but leaves the old point, so a caller has to test the
    // surface before taking the point as a contact.
    if (probe.state != CONTACT_NONE) rec->point = probe.contact;
}

} // namespace

// Helpers ----------------------------------------------------------------------------------------------

Addr32 stickyBoxSurface() {
    // Allocated on first use and kept: later calls return the same address, so two box contacts
    // compare as the same surface.
    if (gStickyBox == 0) {
        gStickyBox = space32::allocStatic(16, 4);
        std::memset(ptr32<uint8_t>(gStickyBox, 16), 0, 16);
        wr16(ptr32<uint8_t>(gStickyBox + coll::kFaceFlags, 2), SURFACE_STICKY);
    }
    return gStickyBox;
}

// No surface reads as no flags, so a test for a sticky or climbable bit needs no null check of its
// own.
uint16_t playerSurfaceFlags(Addr32 surface) {
    return surface != 0 ? rd16(ptr32<uint8_t>(surface + coll::kFaceFlags, 2)) : 0;
}

// Clears what the probes found; the offsets are constants of the table and stay.
void playerProbesReset() {
    for (PlayerProbe& p : gPlayerProbes) {
        p.surface = p.previousSurface = 0;
        p.normal = p.previousNormal = p.point = p.previousPoint = SVector{0, 0, 0};
    }
}

int32_t playerApproxLength(int32_t x, int32_t y, int32_t z) {
    return int32_t(approxLength32(x, y, z) / 8);
}

void playerApproxNormalise(int32_t v[3]) {
    // Multiplying by 16384 gives length 4096 when the length comes in quarter units: (100, 0, 0)
    // with l = 400 becomes 100 * 16384 / 400 = 4096. A zero vector is left as it is, so the result
    // can still be zero.
    const int64_t l = playerApproxLength(v[0], v[1], v[2]);
    if (l == 0) return;
    for (int i = 0; i < 3; ++i)
        v[i] = int32_t(int64_t(v[i]) * 16384 / l);
}

int16_t playerSpeedEntry(const PlayerState* ps, int32_t i) {
    return tableEntry(ps, pst::kSpeedTable, i);
}

int16_t playerThresholdEntry(const PlayerState* ps, int32_t i) {
    return tableEntry(ps, pst::kThresholdTable, i);
}

// Steering ---------------------------------------------------------------------------------------------

void playerSteer(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    // Stick angle a is turned by the camera into the wanted heading w, w moves the target heading,
    // and the hero's heading follows the target. Zero in a or w means no direction is asked for.
    // The hold flag centres the raw pad itself, so later readers in the frame see no stick either.
    PadState& raw = gs->rawPads[0];
    if (player->flags & kPlayerHoldFlag) raw.x = raw.y = 0;
    const uint32_t state = playerStateWord(player);
    // These states leave the stored stick angle and headings untouched, whereas the duck states
    // below set the stick angle and wanted heading to zero.
    if (state & kStatesSteerStill) {
        setLean(player, 0);
        return;
    }
    if (state & kStatesDuck) {
        ps->setI16(pst::kStickAngle, 0);
        ps->setI16(pst::kWantedHeading, 0);
        setLean(player, 0);
        return;
    }
    const bool ground = onGround(ps);
    const bool wall = inWallMode(player);

    int32_t a = 0;
    if (raw.x != 0 || raw.y != 0) {
        // Since 0 means a centred stick, a real angle of 0 is stored as a full turn. A stick at
        // (0, 100) gives -1024 + 1024 = 0 and becomes 4096; at (0, -100) it gives 1024 + 1024 =
        // 2048.
        a = ratan2(-raw.y, raw.x) + 1024;
        if (a == 0) a = 4096;
        const int64_t push = int64_t(raw.x) * raw.x + int64_t(raw.y) * raw.y;
        // Tells playerSpeedUpdate to hold the speed to the middle of the table. A stick at (60,
        // 60) has a squared length of 7200, below 9216, and is light.
        if (push < kLightPushSq) playerFlagsWord(player) |= PF_FRAME_20;
        gs->pads[0].held |= kPadStickMoved;
    }
    int32_t w = a == 0 ? 0 : a + cameraHeading(gs);

    if (state == PS_SLIDE) {
        const SVector& n = gPlayerContact.normal;
        const int16_t normal[3] = {n.x, n.y, n.z};
        int32_t push[3];
        slopeSlideVector(normal, push, ps->i16(pst::kSlopePushLength));
        // On a real slope the stick adds a vector of half the push's length, so it can bend the
        // slide by at most about 30 degrees from downhill. Nearly level ground leaves w to the
        // stick and stores 4096 as the slope angle, which playerSpeedUpdate reads as no slope.
        if (n.z < kFlatSlopeZ) {
            // Half the push's length; the squared length is kept within 32 bits, its root taken wide.
            const int64_t sq = int64_t(push[0]) * push[0] + int64_t(push[1]) * push[1];
            const int32_t s = int32_t(sqrtFixedBits(uint32_t(std::min<int64_t>(sq, UINT32_MAX)), 24) >> 13);
            const int32_t b = ratan2(push[1], push[0]) + 1024;
            if (w != 0) {
                ps->setI16(pst::kSlopeAngle, std::abs(angleDiff(w, b)));
                push[0] += (rsin(w) * s) >> 12;
                push[1] += (-rcos(w) * s) >> 12;
            } else {
                ps->setI16(pst::kSlopeAngle, 0);
            }
            w = ratan2(push[1], push[0]) + 1024;
        } else {
            ps->setI16(pst::kSlopeAngle, 4096);
        }
        ps->setI16(pst::kSlopePush, push[0]);
        ps->setI16(pst::kSlopePush + 2, push[1]);
    }

    if (w != 0) {
        int16_t target = ps->i16(pst::kTargetHeading);
        // On a wall, in the air or during a tail whip the target takes the wanted heading at once.
        // A duck jump keeps the target it started with, except under the wall view.
        if (wall || !ground || state == PS_TAIL_WHIP) {
            if (wall && wallView(gs)) {
                target = int16_t(wallViewHeading(gs->camera, a, w) + 4096);
            } else if (state != PS_DUCK_JUMP) {
                target = int16_t(fx::angleWrap(w) + 4096);
            }
        } else if (state & kStatesTurnLimited) {
            // The turn per frame shrinks as speed builds up. With top 30, derived values 2 and 8,
            // step 10 allows (20 + 2) * 8 = 176 units, and step 29 allows (1 + 2) * 8 = 24.
            const int32_t step = ((ps->i16(pst::kTopStepFrames) - ps->i16(pst::kSpeedStepFrame)) +
                                  ps->i16(pst::kSpeedDerivedA)) *
                                 ps->i16(pst::kSpeedDerivedB);
            turnToward(&target, w, step);
            target = int16_t(target + 4096);
        } else if (state == PS_EDGE) {
            target = int16_t(w);
        }
        ps->setI16(pst::kTargetHeading, target);

        int16_t heading = ps->i16(pst::kHeading);
        // On a wall, or on the ground in normal mode, the hero faces the target directly; in the
        // air and in the falling states he turns by up to 128 units a frame, a little over 11
        // degrees.
        if (wall || (playerMovementMode(player) == PLAYER_MODE_NORMAL && ground && !(state & kStatesFalling)))
            heading = target;
        else
            turnToward(&heading, target, kAirTurnStep);
        ps->setI16(pst::kHeading, heading);
    }

    if (ground && !(state & kStatesLeanFree)) {
        const int32_t top = ps->i16(pst::kTopStepFrames);
        // The lean allowed grows with speed: with top 30, step 15 allows 10 * 15 = 150 and step 29
        // allows 290. The division drops its remainder, and a top of 0 allows none.
        const int32_t limit = top != 0 ? (kLeanLimit / top) * ps->i16(pst::kSpeedStepFrame) : 0;
        const int32_t d = std::clamp(-angleDiff(ps->i16(pst::kHeading), w), -std::abs(limit), std::abs(limit));
        setLean(player, -d);
    } else {
        setLean(player, 0);
    }

    if (ground) {
        // Has to come before kStickAngle is overwritten, because it tests last frame's value to
        // decide whether the ground angle moves into the older slot.
        if (ps->i16(pst::kStickAngle) != 0) ps->setI16(pst::kStickAngle2, ps->i16(pst::kStickAngle3));
        ps->setI16(pst::kStickAngle3, a);
    }
    ps->setI16(pst::kStickAngle, a);
    ps->setI16(pst::kWantedHeading, w);
}

// Gravity ----------------------------------------------------------------------------------------------

void playerSelectGravity(Object* player, GameState*, PlayerState* ps, PadState* pad) {
    // Objects with this flag keep the gravity word they have. Otherwise the first match wins:
    // PF_JUMP_GRAVITY gives the held-jump gravity without the button, and the plain value is used
    // when no special state applies.
    if (player->flags & kObjectNoGravityChoice) return;
    const uint32_t state = playerStateWord(player);
    int32_t g;
    if (playerFlagsWord(player) & PF_JUMP_GRAVITY)
        g = ps->i16(pst::kGravityJumpHeld);
    else if ((state & kStatesJumpGravity) && (pad->held & PAD_JUMP))
        g = ps->i16(pst::kGravityJumpHeld);
    else if (state == PS_DUCK_JUMP)
        g = ps->i16(pst::kGravityDuckJump);
    else if (!(state & kStatesLaunchGravity))
        g = ps->i16(pst::kGravity);
    else
        g = ps->i16(pst::kGravityLaunch);
    player->script[kPlayerGravityWord] = uint32_t(g);
}

// Velocity changes before position, so new gravity counts in the same frame. The terminal speed
// limits the fall but not the rise: with velocity -90, gravity -20 and terminal 100, the velocity
// becomes -100 and z drops by 100.
void objectApplyGravity(Object* obj, GameState*) {
    int32_t* v = playerVelocity(obj);
    const int32_t gravity = int32_t(obj->script[kPlayerGravityWord]);
    const int32_t terminal = int32_t(obj->script[kPlayerTerminalWord]);
    v[2] = fx::addWrap(v[2], gravity);
    v[2] = std::max(v[2], fx::wrap32(-int64_t(terminal)));
    obj->pos.z = fx::trunc16(fx::addWrap(obj->pos.z, v[2]));
}

// Speed ------------------------------------------------------------------------------------------------

void playerSpeedUpdate(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    const uint32_t state = playerStateWord(player);
    const int32_t top = ps->i16(pst::kTopStepFrames);
    int32_t step = ps->i16(pst::kSpeedStepFrame);
    // Any mode other than play is treated like a centred stick. Then idle, walk, run and tail whip
    // stop at once, the stop state loses kBrakeStep a frame, and other states keep their step
    // frame.
    if (ps->i16(pst::kStickAngle) == 0 || (state & kStatesNoSpeed) || gs->gameMode != GAME_MODE_PLAY) {
        if (state & kStatesSpeedReset) {
            step = 0;
            ps->setI16(pst::kSpeedIndex, 0);
        } else if (state == PS_STOP) {
            if (step > ps->i16(pst::kBrakeStep)) {
                step -= ps->i16(pst::kBrakeStep);
            } else {
                step = 0;
                ps->setI16(pst::kSpeedIndex, 0);
            }
        }
    } else if ((state & (PS_WALK | PS_PUSH)) && (ps->u16(pst::kContactFlags) & CONTACT_WALL_PUSH)) {
        // Against a wall the speed is pinned to entry 4, however fast the hero was and however
        // long he pushes.
        ps->setI16(pst::kSpeedIndex, kWallPushIndex);
        step = playerThresholdEntry(ps, kWallPushIndex);
    } else {
        if (step < top - 1) step += 1;
        if (playerFlagsWord(player) & PF_FRAME_20) {
            // A light push stays just below the middle threshold. With a threshold of 12, a step
            // of 12 or more falls back to 11 at once, and 11 stays 11.
            const int32_t cap = playerThresholdEntry(ps, ps->i16(pst::kSpeedSteps) / 2);
            if (cap <= step + 1) step = cap - 1;
        }
    }
    if (state == PS_SLIDE) {
        const int32_t slope = ps->i16(pst::kSlopeAngle);
        // A slide gains one step while the stick agrees with the slope, or when slower than 3, and
        // loses one when it points about 95 degrees or more away, down to 3. On level ground it
        // keeps a step of 3 or more.
        if (slope != 4096 || step < kSlopeFloorStep) {
            if (std::abs(slope) < kSlopeBrakeAngle || step < kSlopeFloorStep) {
                if (step < top - 1) step += 1;
            } else if (step > kSlopeFloorStep) {
                step -= 1;
            }
        }
    }
    ps->setI16(pst::kSpeedStepFrame, step);
}

// Move -------------------------------------------------------------------------------------------------

void playerMoveStep(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    const uint32_t state = playerStateWord(player);
    if ((ps->i16(pst::kStickAngle) != 0 || (state & kStatesMoveAnyway)) && !(state & kStatesNoMove)) {
        const int32_t steps = ps->i16(pst::kSpeedSteps);
        const int32_t frame = ps->i16(pst::kSpeedStepFrame);
        int32_t i = 0;
        // Finds the first threshold above the step frame. With thresholds 4, 8, 16 and 30, frame 8
        // passes 4 and 8 and stops at index 2; frames past the end use the last entry.
        while (i < steps - 1 && playerThresholdEntry(ps, i) <= frame)
            ++i;
        ps->setI16(pst::kSpeedIndex, i);
        // Negative because forward is the -y direction of the hero's frame; the displacement below
        // is the frame's y column scaled by v.
        int32_t v = -playerSpeedEntry(ps, i);
        if (state == PS_DUCK_JUMP) v = (v * ps->i16(pst::kDuckJumpFactor)) >> 12;
        if (playerFlagsWord(player) & 0x40) v = (v * ps->i16(pst::kSpeedFactor)) >> 12;
        if (ps->i16(pst::kBeepCountdown) != 0) v = (v * kThirdSpeed) >> 12;

        int16_t frameM[3][3], turn[3][3], m[3][3];
        movementFrame(player, gs, frameM);
        matrixIdentity(turn);
        rotMatrixZ(ps->i16(pst::kTargetHeading), turn);
        // The heading turn is applied within the surface's plane and the frame then tilts it into
        // the world, so walking on a wall changes z as well. In the other order the hero would
        // turn about the world's vertical.
        multiply(frameM, turn, m);
        const int32_t d[3] = {(m[0][1] * v) >> 12, (m[1][1] * v) >> 12, (m[2][1] * v) >> 12};
        int16_t* pos[3] = {&player->pos.x, &player->pos.y, &player->pos.z};
        // In these three levels a position stops at the limits; elsewhere it is cut to 16 bits by
        // trunc16.
        const bool clamped = gs->currentLevel == 4 || gs->currentLevel == 5 || gs->currentLevel == 7;
        for (int k = 0; k < 3; ++k) {
            const int32_t to = int32_t(*pos[k]) + d[k];
            *pos[k] = clamped ? int16_t(std::clamp<int32_t>(to, kClampLow, kClampHigh)) : fx::trunc16(to);
        }
    }
    int32_t* v = playerVelocity(player);
    int16_t* pos[2] = {&player->pos.x, &player->pos.y};
    for (int k = 0; k < 2; ++k) {
        if (v[k] == 0) continue;
        *pos[k] = fx::trunc16(fx::addWrap(*pos[k], v[k]));
        // The velocity loses about a quarter a frame, but at least 1, and stops at zero without
        // changing sign: 10 goes 7, 5, 3, 2, 1, 0. Without the minimum, small negative speeds
        // would never die out, since the shift gives them 0.
        const int32_t quarter = int32_t(-int64_t(v[k]) >> 2);
        if (v[k] < 0)
            v[k] = std::min(0, v[k] + std::max(1, quarter));
        else
            v[k] = std::max(0, v[k] + std::min(-1, quarter));
    }
}

// Wall mode --------------------------------------------------------------------------------------------

bool playerOnStickySurface(Object* player) {
    // With PF_STICK_ANY the answer is yes even without a surface, so callers cannot take it as
    // proof of a contact.
    if (playerFlagsWord(player) & PF_STICK_ANY) return true;
    return gPlayerContact.surface != 0 && (playerSurfaceFlags(gPlayerContact.surface) & SURFACE_STICKY);
}

bool playerSurfaceChanged(SVector* out) {
    // Gives the normal to blend the camera from. With no previous surface that is upright. Normals
    // are compared rather than addresses, so crossing between two faces of one plane is no change.
    if (gPlayerContact.previousSurface == 0) {
        *out = SVector{0, 0, 4096};
        return true;
    }
    const SVector& a = gPlayerContact.normal;
    const SVector& b = gPlayerContact.previousNormal;
    if (a.x == b.x && a.y == b.y && a.z == b.z) return false;
    *out = b;
    return true;
}

void playerEnterWallMode(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    if (gPlayerContact.surface == 0) return;
    if (!(playerSurfaceFlags(gPlayerContact.surface) & SURFACE_STICKY) && !(playerFlagsWord(player) & PF_STICK_ANY))
        return;
    SVector& n = gPlayerContact.normal;
    // Has to be decided before the next line, which would make a zero normal look like a usable
    // one by giving it an x of 125.
    const bool orient = !zeroVector(n); // a normal of no length leaves the orientation as it was
    // Writes into gPlayerContact itself, so the heading and orientation calls below see the
    // changed normal too.
    if (n.x == 0 && n.y == 0) n.x = kUndefinedHeadingX;
    ps->setU32(pst::kWallSurface, 0);
    if (orient) {
        const int32_t ay = std::abs(int32_t(n.y)), az = std::abs(int32_t(n.z));
        player->rot.x = int16_t(-ratan2Int(n.y, n.z));
        // The second argument approximates the length of (y, z) without a root, as 15/16 of the
        // larger plus 3/8 of the smaller: 4096 and 0 give 3840, 2896 and 2896 give 3801.
        player->rot.y = int16_t(ratan2Int(n.x, (30 * std::max(ay, az) + 12 * std::min(ay, az)) >> 5));
    }
    if (!onGround(ps)) {
        // Caught in the air, the hero is lifted 256 and then moved 128 into the surface, against
        // its normal. For a wall with normal (4096, 0, 0) that is 256 up and 128 along -x.
        player->pos.z = addWrap16(player->pos.z, 256);
        player->pos.x = addWrap16(player->pos.x, -(n.x >> 5));
        player->pos.y = addWrap16(player->pos.y, -(n.y >> 5));
        player->pos.z = addWrap16(player->pos.z, -(n.z >> 5));
    }
    playerMovementMode(player) = PLAYER_MODE_WALL;
    const uint32_t state = playerStateWord(player);
    // Walking or running onto a surface within about 47 degrees of level takes the recover state
    // at its last animation frame; steeper surfaces and other states start the climb as a walk.
    if (!(state & (PS_WALK | PS_RUN)) || n.z < kWallEntryUprightZ) {
        player->anim = kWallAnim;
        playerStateWord(player) = PS_WALK;
        player->frame = 0;
    } else {
        playerStateWord(player) = PS_RECOVER;
        player->anim = kRecoverAnim;
        player->frame = 0;
        player->frame = int16_t(std::max(0, animFrameCount(player) - 1));
    }
    playerVelocity(player)[2] = 0;
    if (gs->camera != nullptr) gs->camera->wallEntry = 0;
    if (orient) {
        // The heading has to come first: playerOrientToSurface builds the rotation from kHeading.
        playerSurfaceHeading(player, gs);
        playerOrientToSurface(player, gs);
    }
}

void playerSurfaceHeading(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    const SVector n = gPlayerContact.normal;
    int16_t root[3][3];
    rootMatrix(ps, root);
    const int32_t c[3] = {root[0][0], root[1][0], root[2][0]};
    // Takes the hero's x axis from the last placed rotation and removes its part along the normal,
    // which leaves the direction lying in the surface. For axis (4096, 0, 0) and normal (2896, 0,
    // 2896), cn is 2896 and t is (2049, 0, -2047).
    const int32_t cn = int32_t((int64_t(c[0]) * n.x + int64_t(c[1]) * n.y + int64_t(c[2]) * n.z) >> 12);
    int32_t t[3] = {c[0] - ((cn * n.x) >> 12), c[1] - ((cn * n.y) >> 12), c[2] - ((cn * n.z) >> 12)};
    playerApproxNormalise(t);
    int32_t b[3] = {int32_t((int64_t(t[1]) * n.z - int64_t(t[2]) * n.y) >> 12),
                    int32_t((int64_t(t[2]) * n.x - int64_t(t[0]) * n.z) >> 12),
                    int32_t((int64_t(t[0]) * n.y - int64_t(t[1]) * n.x) >> 12)};
    playerApproxNormalise(b);
    int32_t heading;
    if (wallView(gs)) {
        // u is the world's up direction laid into the surface; on a vertical wall it is (0, 0,
        // 4096). A hero facing along it gets 6144, the same target playerSteer gives a stick at
        // (0, -100): 2048 + 4096.
        int32_t u[3] = {-(int32_t(n.z) * n.x) >> 12, -(int32_t(n.z) * n.y) >> 12,
                        (4096 * 4096 - int32_t(n.z) * n.z) >> 12};
        playerApproxNormalise(u);
        const int16_t bv[3] = {clamp16(b[0]), clamp16(b[1]), clamp16(b[2])};
        const int16_t uv[3] = {clamp16(u[0]), clamp16(u[1]), clamp16(u[2])};
        heading = 6144 + vectorDotCompare(bv, uv);
    } else {
        int16_t m[3][3];
        for (int r = 0; r < 3; ++r) {
            m[r][0] = clamp16(t[r]);
            m[r][1] = clamp16(b[r]);
        }
        m[0][2] = n.x, m[1][2] = n.y, m[2][2] = n.z;
        EulerAngles e;
        matrixToEuler(m, e, kEulerRotMatrixOrder);
        heading = e[2];
    }
    ps->setI16(pst::kHeading, heading);
    ps->setI16(pst::kTargetHeading, heading);
}

void playerOrientToSurface(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    // A surface that is no longer sticky ends wall mode and the heading is rebuilt for level
    // ground. With no surface at all nothing changes here.
    if (!playerOnStickySurface(player)) {
        if (gPlayerContact.surface != 0) {
            playerLeaveWallMode(player, gs, ps);
            playerHeadingFromMatrix(player);
            player->rot.z = ps->i16(pst::kHeading);
        }
        return;
    }
    // A normal of no length gives no frame: the hero keeps the orientation it has.
    if (zeroVector(gPlayerContact.normal) || gs->camera == nullptr) return;
    SVector old;
    // The camera's frame is brought up to date before it is used below; the hero's rotation is
    // that frame with his heading turned inside it.
    if (playerSurfaceChanged(&old)) cameraBlendUp(gs->camera, old, gPlayerContact.normal);
    int16_t turn[3][3], m[3][3];
    matrixIdentity(turn);
    rotMatrixZ(ps->i16(pst::kHeading), turn);
    multiply(gs->camera->upMatrix, turn, m);
    EulerAngles e;
    matrixToEuler(m, e, kEulerRotMatrixOrder);
    player->rot = SVector{e[0], e[1], e[2]};
}

void playerHeadingFromMatrix(Object* player) {
    PlayerState* ps = playerStateOf(player);
    int16_t root[3][3];
    rootMatrix(ps, root);
    // Flattens the hero's x axis to the horizontal and builds a pure turn about z from it, so the
    // third angle is his heading with the wall's tilt removed. It reads the stored previous
    // rotation, so playerLeaveWallMode may clear rot before this runs.
    int32_t v[3] = {root[0][0], root[1][0], 0};
    playerApproxNormalise(v);
    int16_t m[3][3] = {{clamp16(v[0]), clamp16(-int64_t(v[1])), 0}, {clamp16(v[1]), clamp16(v[0]), 0}, {0, 0, 4096}};
    EulerAngles e;
    matrixToEuler(m, e, kEulerRotMatrixOrder);
    ps->setI16(pst::kHeading, e[2]);
    ps->setI16(pst::kTargetHeading, e[2]);
}

void playerLeaveWallMode(Object* player, GameState* gs, PlayerState*) {
    if (gs->camera != nullptr) cameraSetUp(gs->camera, gPlayerContact.previousNormal);
    if (PointEntry* p = lookPose(player)) p[0].x = p[0].y = p[0].z = 0;
    player->rot.x = player->rot.y = 0;
    playerMovementMode(player) = PLAYER_MODE_NORMAL;
    playerStateWord(player) = PS_RECOVER;
    player->anim = kRecoverAnim;
    player->frame = 0;
    if (gs->camera != nullptr) gs->camera->heightWords[0] = gs->camera->heightWords[1] = player->pos.z;
    // Forgets the foot corners and the probes below them. playerProbeDirections reads corners 6 to
    // 9, so it has to run before this routine, as playerWallTest does.
    for (int i = 6; i < kPlayerProbes; ++i)
        gPlayerProbes[i].surface = 0;
    gPlayerContact.surface = gPlayerContact.previousSurface = 0;
}

void playerClimbTest(Object* player, GameState* gs, PlayerProbe* table) {
    PlayerState* ps = playerStateOf(player);
    // Tries the new position first. If any tested surface cannot be climbed, the position,
    // rotation and contact go back to the last good ones, and the second attempt probes from
    // there.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) & ~0x7Fu);
        playerWorldContact(gs, table);
        // The contact under the hero and both front corners have to be climbable, so he stops
        // before his front passes an edge onto a bad surface. Sticky overrides
        // SURFACE_NOT_CLIMBABLE but not SURFACE_NEVER_CLIMBABLE.
        const Addr32 surfaces[3] = {gPlayerContact.surface, table[6].surface, table[7].surface};
        for (Addr32 s : surfaces) {
            const uint16_t f = playerSurfaceFlags(s);
            const bool good = s != 0 && !(f & SURFACE_NEVER_CLIMBABLE) &&
                              ((f & SURFACE_STICKY) || !(f & SURFACE_NOT_CLIMBABLE));
            if (!good) setContact(ps, CONTACT_WALL_TEST);
        }
        if (!(ps->u16(pst::kContactFlags) & CONTACT_WALL_TEST)) break;
        player->pos = player->refPos;
        player->rot = SVector{ps->i16(pst::kPrevRotation), ps->i16(pst::kPrevRotation + 2),
                              ps->i16(pst::kPrevRotation + 4)};
        gPlayerContact.surface = ps->u32(pst::kWallSurface);
        gPlayerContact.normal = SVector{ps->i16(pst::kWallNormal), ps->i16(pst::kWallNormal + 2),
                                        ps->i16(pst::kWallNormal + 4)};
        ps->setI16(pst::kSpeedIndex, ps->i16(pst::kSpeedSteps) - 1);
        ps->setI16(pst::kSpeedStepFrame, ps->i16(pst::kTopStepFrames) - 1);
        if (player->anim == kWallAnim) {
            player->frame = 0;
            player->anim = kWallStillAnim;
        }
    }
    ps->setU32(pst::kWallSurface, gPlayerContact.surface);
    // Without a contact the old normal stays stored, but the surface beside it is 0.
    if (gPlayerContact.surface != 0) {
        ps->setI16(pst::kWallNormal, gPlayerContact.normal.x);
        ps->setI16(pst::kWallNormal + 2, gPlayerContact.normal.y);
        ps->setI16(pst::kWallNormal + 4, gPlayerContact.normal.z);
    }
}

void playerWorldContact(GameState* gs, PlayerProbe* table) {
    Object* player = gs->player;
    // The first pass probes where the hero stands. If it finds nothing under him,
    // playerSurfaceContact may move him around the edge onto the face his front corners found, and
    // the second pass probes again from there.
    for (int pass = 0; pass < 2; ++pass) {
        int16_t r[3][3];
        const int16_t angles[3] = {player->rot.x, player->rot.y, player->rot.z};
        rotationOf(angles, r);
        for (int i = 0; i < kPlayerProbes; ++i) {
            const SVector& o = table[i].offset;
            SVector& p = table[i].point;
            p.x = addWrap16(player->pos.x, (r[0][0] * o.x + r[0][1] * o.y + r[0][2] * o.z) >> 12);
            p.y = addWrap16(player->pos.y, (r[1][0] * o.x + r[1][1] * o.y + r[1][2] * o.z) >> 12);
            p.z = addWrap16(player->pos.z, (r[2][0] * o.x + r[2][1] * o.y + r[2][2] * o.z) >> 12);
        }
        // Sinks the foot point 128 into the known surface, so the probe up to point 0 crosses it
        // even when the hero stands exactly on it.
        if (gPlayerContact.surface != 0) {
            const SVector n = gPlayerContact.normal;
            SVector& p = table[1].point;
            p = SVector{addWrap16(p.x, -(n.x >> 5)), addWrap16(p.y, -(n.y >> 5)), addWrap16(p.z, -(n.z >> 5))};
        }
        player->flags |= OBJ_PROBING;
        // Keeps the placed points, because a hit overwrites point with the contact and
        // playerEdgeProbes still needs the original foot positions for its second round.
        for (int i = 0; i < kPlayerProbes; ++i)
            table[i].previousPoint = table[i].point;
        gPlayerContact.surface = 0;

        // The contact probe: from the feet, sunk into the surface, out to above them.
        PlayerProbe contact = table[1];
        probeInto(gs, &contact, table[1].point, table[0].point, kContactProbeFlags, true);
        gPlayerContact.surface = contact.surface;
        gPlayerContact.normal = contact.normal;
        gPlayerContact.point = contact.surface != 0 ? contact.point : table[1].point;
        table[1].surface = contact.surface;
        table[1].normal = contact.normal;

        playerEdgeProbes(table, worldOf(gs));

        PointEntry* pose = lookPose(player);
        if (gPlayerContact.surface != 0) {
            const SVector n = gPlayerContact.normal;
            const SVector c = gPlayerContact.point;
            const SVector m67 = mid(table[6].point, table[7].point), m89 = mid(table[8].point, table[9].point);
            int32_t a[3] = {m67.x - c.x, m67.y - c.y, m67.z - c.z};
            int32_t b[3] = {m89.x - c.x, m89.y - c.y, m89.z - c.z};
            if (pose != nullptr) {
                // The angle between the normal and the line to a foot pair is 1024 when the pair
                // lies in the surface, so the bend is zero on a flat face and positive where the
                // surface falls away. A pair counts only when both of its corners hit.
                int32_t bend = 0;
                if (table[6].surface != 0 && table[7].surface != 0) bend = angleBetween(n, a) - 1024;
                if (table[8].surface != 0 && table[9].surface != 0) {
                    const int32_t back = angleBetween(n, b) - 1024;
                    bend += back;
                    pose[0].x = int16_t(-back);
                }
                pose[1].x = int16_t(bend);
                pose[0].y = 0;
            }
            int16_t* pos[3] = {&player->pos.x, &player->pos.y, &player->pos.z};
            const int16_t at[3] = {c.x, c.y, c.z};
            // Differences of up to 4 units are left alone on each axis, so small changes in the
            // contact do not move the hero.
            for (int k = 0; k < 3; ++k)
                if (std::abs(int32_t(*pos[k]) - at[k]) > kSnapDistance) *pos[k] = at[k];
        } else if (pose != nullptr) {
            pose[1].x = 0;
            pose[0].x = 0;
            pose[0].y = 0;
        }
        // Cleared without regard to its earlier value, so the flag is off on return even if the
        // caller had set it.
        player->flags &= ~uint32_t(OBJ_PROBING);
        if (gPlayerContact.surface != 0 || pass == 1) return;
        playerSurfaceContact(gs, table);
    }
}

void playerEdgeProbes(PlayerProbe* table, Addr32) {
    GameState* gs = gGameState;
    // The first round runs from each foot corner up to the opposite corner above the hero, and so
    // finds surfaces that rise.
    for (int i = 6; i <= 9; ++i)
        probeInto(gs, &table[i], table[i].point, table[i - 4].point, kEdgeProbeFlags, false);
    for (int i = 10; i <= 13; ++i) {
        // A corner that found nothing is tried again from 256 below the opposite corner up to its
        // own placed position, which reaches a face beyond an edge. Its point then becomes the
        // start of that probe, hit or miss, and playerWorldContact measures the bend with it.
        PlayerProbe& foot = table[i - 4];
        if (foot.surface != 0) continue;
        probeInto(gs, &foot, table[i].point, foot.previousPoint, kEdgeProbeFlags, false);
        foot.point = table[i].point;
    }
}

void playerSurfaceContact(GameState* gs, PlayerProbe* table) {
    if (gPlayerContact.surface != 0 || table[6].surface == 0 || table[7].surface == 0) return;
    Object* player = gs->player;
    const SVector& p6 = table[6].point;
    const SVector& p7 = table[7].point;
    int32_t d[3] = {p7.x - p6.x, p7.y - p6.y, p7.z - p6.z};
    playerApproxNormalise(d);
    const SVector n = table[6].normal;
    // The normal crossed with the line between the front corners points forward, and the shift
    // makes it 128 long. On level ground, n = (0, 0, 4096) and d = (-4096, 0, 0) give (0, -128,
    // 0), so the hero lands 128 in front of the corners' midpoint.
    const int32_t side[3] = {int32_t((int64_t(n.y) * d[2] - int64_t(n.z) * d[1]) >> 12) >> 5,
                             int32_t((int64_t(n.z) * d[0] - int64_t(n.x) * d[2]) >> 12) >> 5,
                             int32_t((int64_t(n.x) * d[1] - int64_t(n.y) * d[0]) >> 12) >> 5};
    const SVector m = mid(p6, p7);
    player->pos = SVector{addWrap16(m.x, side[0]), addWrap16(m.y, side[1]), addWrap16(m.z, side[2])};
    // Handing on the corner's surface lets the next pass sink the foot point along this normal
    // before it probes.
    gPlayerContact.surface = table[6].surface;
    gPlayerContact.normal = table[6].normal;
}

bool playerProbeDirections(int16_t out[3]) {
    int32_t sum[3] = {0, 0, 0};
    bool any = false;
    for (int i = 0; i <= 9; ++i) {
        const PlayerProbe& p = gPlayerProbes[i];
        // Slot 1 is read from gPlayerContact, the hero's current contact, rather than from the
        // table.
        const Addr32 surface = i == 1 ? gPlayerContact.surface : p.surface;
        const SVector n = i == 1 ? gPlayerContact.normal : p.normal;
        if (surface == 0) continue;
        any = true;
        sum[0] += n.x, sum[1] += n.y, sum[2] += n.z;
    }
    if (!any) return false;
    // The summed normals give one direction away from everything touched. Normals that cancel
    // leave (0, 0, 0), and the result is still true.
    playerApproxNormalise(sum);
    out[0] = clamp16(sum[0]), out[1] = clamp16(sum[1]), out[2] = clamp16(sum[2]);
    return true;
}

void playerWallTest(Object* player, GameState* gs, PlayerState* ps, PadState* pad) {
    uint32_t& flags = playerFlagsWord(player);
    if (flags & PF_STICK_ANY) return;
    // The hero stays on the wall unless jump is pressed, the leave flag is set or the surface is
    // lost.
    if (!(pad->pressed & PAD_JUMP) && !(flags & kPlayerFlagLeaveWall) && gPlayerContact.surface != 0) return;
    int16_t d[3];
    // Read before playerLeaveWallMode, which clears the contact and the foot corners the direction
    // is made from.
    const bool any = playerProbeDirections(d);
    flags &= ~kPlayerFlagLeaveWall;
    ps->setU32(pst::kWallSurface, 0);
    playerLeaveWallMode(player, gs, ps);
    if (!any) {
        playerStateWord(player) = PS_JUMP;
        return;
    }
    int16_t push[3];
    for (int k = 0; k < 3; ++k)
        push[k] = int16_t((d[k] >> 4) + (d[k] >> 6));
    player->pos = SVector{addWrap16(player->pos.x, push[0]), addWrap16(player->pos.y, push[1]),
                          addWrap16(player->pos.z, push[2])};
    // Under a ceiling within about 10 degrees of level he is moved a further 64 down, 384 in all
    // for a flat one.
    if (d[2] < kCeilingZ) player->pos.z = addWrap16(player->pos.z, -64);
    playerEnterLaunch(gs);
    // Written after playerEnterLaunch so that these values are the ones that stand. A push of 320
    // gives an impulse of 20, with a damping of -2 on x and y.
    for (int k = 0; k < 3; ++k)
        ps->setI16(pst::kImpulse + 2 * uint32_t(k), push[k] >> 4);
    ps->setI16(pst::kImpulseDamping, -(ps->i16(pst::kImpulse) >> 3));
    ps->setI16(pst::kImpulseDamping + 2, -(ps->i16(pst::kImpulse + 2) >> 3));
    ps->setI16(pst::kImpulseDamping + 4, 0);
}

void playerFaceTarget(Object* player, GameState* gs, PlayerState* ps, int32_t) {
    if (gs->camera == nullptr) return;
    // Brings an angle to within half a turn either side of straight ahead: 3000 becomes -1096.
    const auto wrapHalf = [](int32_t a) {
        a = fx::angleWrap(a);
        return a > 2048 ? a - 4096 : a;
    };
    const int32_t wanted = wrapHalf(ratan2Int(gs->camera->position.y - player->pos.y,
                                              gs->camera->position.x - player->pos.x) +
                                    1024 - player->rot.z);
    int32_t now = ps->i16(pst::kExitWord);
    // The difference is not wrapped, so a target that jumps from 2000 to -2000 is reached through
    // 0, past the front and not behind the hero's back. The look moves by at most 128 units a
    // frame.
    const int32_t diff = wanted - now;
    now += std::clamp(diff, -128, 128);
    now = wrapHalf(now);
    ps->setI16(pst::kExitWord, now);
    int16_t pitch = 0, heading = int16_t(now);
    playerSetLookPose(player, &pitch, &heading, gs);
}
