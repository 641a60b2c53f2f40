// The final boss's targeting barrage: 300 frames in which it hangs back from the hero, the camera
// closes in on it, a green targeting display covers the screen and a bomb is thrown every 30 frames
// from frame 60 at the point where the hero will be.
#include <algorithm>
#include <cstdio>

#include "game/camera/camera.h"
#include "game/camera/camerafollow.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/final/qorbomb.h"
#include "game/scripts/final/qorzull.h"
#include "platform/sys/crt.h"

namespace {

// Runs the barrage one frame at a time for the boss's state machine, which calls the enter
// function once and then the frame function. A frame draws the text overlay, then the targeting
// step moves the boss and the camera and, by the tick count, holds or frees the hero, picks a
// target and throws, or closes the targeting lines on it. Ticks, target and lock flags sit in the
// boss's shared record; the lines and the throwing hand are kept here and have their own reset.
// The final tick hands the boss back to the hover.
constexpr int32_t kThrowFirst = 60, kThrowEvery = 30, kReleaseFrame = 45, kFlashLead = 10;
constexpr int32_t kOverlayAfter = 40;
constexpr int32_t kKeepAway = 1280, kKeepAwaySquared = 409600;
constexpr int32_t kBarrageInner = 1200;
constexpr int32_t kNearHero = 1024, kLeadFrames = 32;
constexpr int32_t kThrowRise = 512, kThrowSide = 256;
constexpr int32_t kScanSound = 2311, kLockSound = 2312, kThrowSound = 2306;
constexpr int16_t kLineReset[4] = {-512, 512, -384, 384};

TargetLines gLines;
uint32_t gHand = 0;

CameraState* cameraOf(GameState* gs) {
    return gs != nullptr ? gs->camera : nullptr;
}

void playUnlessPlaying(Object* obj, QorSound which, int32_t id, int32_t volume, int32_t range) {
    uint32_t& h = qorzullRecord().sounds[which];
    if (h != 0 && gScriptServices.soundBusy(h)) return;
    h = gScriptServices.soundPlayAt(obj, id, 0, volume, range);
}

// One flat 2D line at the front of the first ordering-table entry; dropped when the buffer is full.
void queueLine2D(uint8_t r, uint8_t g, uint8_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    GameState* gs = gGameState;
    if (gs == nullptr || gs->primBuffer == nullptr || gs->orderingTable == nullptr) return;
    addLinePacket(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), int16_t(x0), int16_t(y0), int16_t(x1),
                  int16_t(y1), r, g, b, gs->primBuffer, orderingEntry(gs->orderingTable, 0));
}

// The first two offsets are vertical lines about sx and the last two horizontal lines about sy,
// drawn over a span of 512 by 384.
void drawLines(const int16_t o[4], int32_t sx, int32_t sy, uint8_t g) {
    queueLine2D(0, g, 0, sx + o[0], 0, sx + o[0], 384);
    queueLine2D(0, g, 0, sx + o[1], 0, sx + o[1], 384);
    queueLine2D(0, g, 0, 0, sy + o[2], 512, sy + o[2]);
    queueLine2D(0, g, 0, 0, sy + o[3], 512, sy + o[3]);
}

void printCoordinates(int32_t x, int32_t y, const SVector& p) {
    char hex[5], line[16];
    const int16_t v[3] = {p.x, p.y, p.z};
    const char* names[3] = {"X %s", "Y %s", "Z %s"};
    for (int k = 0; k < 3; ++k) {
        // The cast shows a negative coordinate as its 16-bit pattern, so -1 prints as FFFF, and
        // keeps it to the four digits the buffer holds.
        hexString4(hex, uint16_t(v[k]));
        std::snprintf(line, sizeof line, names[k], hex);
        gScriptServices.text(x, y + 8 * k, line);
    }
}

void drawOverlaySubject(int32_t t, GameState* gs) {
    if (t <= kOverlayAfter || gs->player == nullptr) return;
    gScriptServices.text(412, 50, "Coordinates");
    gScriptServices.text(412, 58, "Subject");
    printCoordinates(412, 66, gs->player->pos);
}

void drawOverlayTarget(int32_t t) {
    if (t <= kOverlayAfter) return;
    gScriptServices.text(412, 100, "Target");
    printCoordinates(412, 108, qorzullRecord().bombTarget);
}

void drawOverlayNoise(int32_t t) {
    if (t <= kOverlayAfter) return;
    char hex[9];
    for (int i = 0; i < 8; ++i) {
        const uint32_t hi = uint32_t(crt::rand());
        const uint32_t lo = uint32_t(crt::rand());
        hexString8(hex, (hi << 16) | lo);
        gScriptServices.text(20, 20 + 8 * i, hex);
    }
}

void drawOverlayPosition(int32_t t, const Object* boss) {
    if (t <= kOverlayAfter) return;
    gScriptServices.text(412, 150, "Position");
    printCoordinates(412, 158, boss->pos);
}

void drawOverlayBrackets(int32_t t) {
    if (t <= kOverlayAfter) return;
    for (int32_t y : {144, 240}) {
        queueLine2D(0, 255, 0, 192, y, 224, y);
        queueLine2D(0, 255, 0, 288, y, 320, y);
    }
    for (int32_t x : {192, 320}) {
        queueLine2D(0, 255, 0, x, 144, x, 168);
        queueLine2D(0, 255, 0, x, 216, x, 240);
    }
    const int16_t box[8] = {192, 144, 320, 144, 192, 240, 320, 240};
    gScriptServices.blendQuad(box, 0, 0, 0, 0, 0);
}

// Takes the orbit angles and distance from the camera's current position about a point 512 above
// the boss, with the speeds at zero, so that cameraTrack starts from the view as it stands and
// doesn't jump.
void cameraLookAt(Object* boss, GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr) return;
    const SVector b{boss->pos.x, boss->pos.y, int16_t(boss->pos.z + 512)};
    anglesToPoint(c->easedRotation, b, c->position);
    SVector d{int16_t(c->position.x - b.x), int16_t(c->position.y - b.y), int16_t(c->position.z - b.z)};
    c->distance = vecLength(d);
    std::fill(c->easedVelocity, c->easedVelocity + 3, 0);
    std::fill(c->easedAccel, c->easedAccel + 3, 0);
    c->distanceVelocity = c->distanceAccel = 0;
}

void cameraTrack(Object* boss, GameState* gs) {
    CameraState* c = cameraOf(gs);
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr) return;
    const SVector b{boss->pos.x, boss->pos.y, int16_t(boss->pos.z + 512)};
    const SVector hb{int16_t(b.x - hero->pos.x), int16_t(b.y - hero->pos.y), int16_t(b.z - hero->pos.z)};
    // The follow update runs with the boss-to-hero distance in the camera's distance field; the
    // camera's own value is put back after it so that the closing-in below carries on from there.
    const int32_t kept = c->distance;
    c->distance = vecLength(hb);
    SVector lookAt{}, orbit{}, lead{}, chest{};
    cameraFollowUpdate(gs, c, &lookAt, &orbit, &lead, &chest);
    c->distance = kept;
    int16_t a[3];
    // These angles run from the look-at point to the boss and are then used as an orbit about the
    // boss, which puts the camera beyond the boss as seen from that point.
    anglesToPoint(a, lookAt, b);
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[0], a[0], &c->easedVelocity[0], &c->easedAccel[0], 64);
    approachAngle(EASE_SPRING_LIMIT, &c->easedRotation[2], a[2], &c->easedVelocity[2], &c->easedAccel[2], 64);
    int16_t v = 0, acc = 0;
    approachAngle(EASE_SPRING_LIMIT, &c->rotation[0], c->easedRotation[0], &v, &acc, 64);
    v = acc = 0;
    approachAngle(EASE_SPRING_LIMIT, &c->rotation[2], c->easedRotation[2], &v, &acc, 64);
    c->orbitCentre = b;
    // The easing works on 16 bits, so a distance such as 40000 is held at 32767 instead of
    // wrapping to a negative one.
    int16_t d = int16_t(std::clamp<int32_t>(c->distance, INT16_MIN, INT16_MAX));
    int16_t dv = int16_t(c->distanceVelocity), da = int16_t(c->distanceAccel);
    approach16(EASE_SPRING_LIMIT, &d, 0, &dv, &da, 128);
    c->distance = d;
    c->distanceVelocity = dv;
    c->distanceAccel = da;
    cameraPlaceOnOrbit(c, &c->position, b, c->easedRotation, c->distance);
    c->secondPosition = c->position;
    anglesToPoint(a, b, c->position);
    std::copy(a, a + 3, c->rotation);
    std::copy(a, a + 3, c->viewAngles);
}

// Loads the view matrix into the shared transform registers, overwriting what was there, and
// projects the bomb target to screen coordinates. Without a camera or a matrix the last
// coordinates stay.
void projectTarget(GameState* gs) {
    CameraState* c = cameraOf(gs);
    QorzullRecord& r = qorzullRecord();
    if (c == nullptr || c->viewMatrix == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            gTransformRegs.rotation[i][j] = c->viewMatrix->m[i][j];
        gTransformRegs.translation[i] = c->viewMatrix->t[i];
    }
    const int16_t v[3] = {r.bombTarget.x, r.bombTarget.y, r.bombTarget.z};
    uint32_t xy = 0, flags = 0;
    int32_t cue = 0;
    transformPointToScreen(v, &xy, &cue, &flags);
    r.bombTargetScreen[0] = screenX(xy);
    r.bombTargetScreen[1] = screenY(xy);
}

void targetFlash() {
    const QorzullRecord& r = qorzullRecord();
    if (r.flashModel == 0 || gFxSystem == nullptr) return;
    const Model* model = ptr32<const Model>(r.flashModel);
    if (model->polygonCount() == 0) return;
    const SVector still{0, 0, 0};
    fxSpawnShard(model, modelPolygon(model, 0), &r.bombTarget, &still, nullptr, gFxSystem, fxInitFromTriangle,
                 nullptr, 0);
}

} // namespace

TargetLines& qorzullLines() {
    return gLines;
}
void qorzullTargetingReset() {
    gLines = TargetLines{};
    gHand = 0;
}
uint32_t& qorzullHandToggle() {
    return gHand;
}

void hexString8(char out[9], uint32_t value) {
    std::snprintf(out, 9, "%08X", value);
}
void hexString4(char out[5], uint16_t value) {
    std::snprintf(out, 5, "%04X", unsigned(value));
}

// Closes four lines on the point sx, sy, trailed by their eight previous offsets. A reset only
// puts the lines back at their starting offsets and draws nothing. Otherwise it returns 0 while a
// line is still moving, 1 once the lines have met but trails remain, and -1 when the trails have
// closed as well.
int32_t qorzullTargetLines(int32_t sx, int32_t sy, bool reset) {
    TargetLines& l = gLines;
    if (reset) {
        for (int k = 0; k < 4; ++k) {
            l.offset[k] = kLineReset[k];
            std::fill(l.trail[k], l.trail[k] + 8, kLineReset[k]);
        }
        return 0;
    }
    for (int k = 0; k < 4; ++k) {
        std::copy(l.trail[k] + 1, l.trail[k] + 8, l.trail[k]);
        l.trail[k][7] = l.offset[k];
        const int32_t o = l.offset[k];
        // A quarter of what is left, but at least 2 so that small offsets still close: 512 goes to
        // 384, 288, 216 and so on, then 5, 3, 1, 0, meeting on the twentieth call. The oldest
        // trail entry reaches 0 eight calls later.
        const int32_t step = std::max(std::abs(o) / 4, 2);
        l.offset[k] = int16_t(std::abs(o) <= step ? 0 : (o > 0 ? o - step : o + step));
    }
    drawLines(l.offset, sx, sy, 255);
    for (int i = 0; i < 8; ++i) {
        const int16_t t[4] = {l.trail[0][i], l.trail[1][i], l.trail[2][i], l.trail[3][i]};
        drawLines(t, sx, sy, 128);
    }
    bool linesClosed = true, trailsClosed = true;
    for (int k = 0; k < 4; ++k) {
        linesClosed = linesClosed && l.offset[k] == 0;
        trailsClosed = trailsClosed && l.trail[k][0] == 0;
    }
    if (linesClosed && trailsClosed) return -1;
    return linesClosed ? 1 : 0;
}

void qorzullBarrageEnter(Object* boss, GameState* gs) {
    QorzullRecord& r = qorzullRecord();
    if (CameraState* c = cameraOf(gs)) cameraSetMode(c, CAMERA_MODE_BOSS);
    cameraLookAt(boss, gs);
    r.ticks = 0;
    if (gs->player != nullptr) r.aim = gs->player->pos;
    r.aimFollow[0] = r.aimFollow[1] = SVector{};
    r.targetFollow[0] = r.targetFollow[1] = SVector{};
}

void qorzullBarrageFrame(Object* boss, GameState* gs) {
    QorzullRecord& r = qorzullRecord();
    const int32_t t = r.ticks;
    drawOverlaySubject(t, gs);
    drawOverlayTarget(t);
    drawOverlayNoise(t);
    drawOverlayPosition(t, boss);
    drawOverlayBrackets(t);
    qorzullTargetingStep(boss, gs);
    r.ticks += 1;
    if (r.ticks >= kBarrageFrames) {
        if (CameraState* c = cameraOf(gs)) cameraSetMode(c, CAMERA_MODE_DEFAULT);
        r.state = QOR_HOVER;
        r.entry = 1;
        r.nextState = QOR_SWOOP;
        // Ticks changes meaning here: the hover counts it down in passes of its animation, so 1
        // gives a single pass before the swoop.
        r.ticks = 1;
    }
}

void qorzullTargetingStep(Object* boss, GameState* gs) {
    QorzullRecord& r = qorzullRecord();
    Object* hero = gs->player;
    if (hero == nullptr) return;
    approachVec(EASE_SETTLE, &r.aim, hero->pos, &r.aimFollow[0], &r.aimFollow[1], 48);
    const int64_t dx = r.aim.x - boss->pos.x, dy = r.aim.y - boss->pos.y;
    // The limit is 640 squared, so nearer than that the x, y target is left as it was, and the
    // length divided by is never zero. Beyond it the target lies 1280 short of the aim point: at
    // 2000 away the boss closes 720, at 800 it backs off 480.
    if (dx * dx + dy * dy > kKeepAwaySquared) {
        const int64_t l = int64_t(isqrt64(uint64_t(dx * dx + dy * dy)));
        r.target.x = int16_t(r.aim.x - dx * kKeepAway / l);
        r.target.y = int16_t(r.aim.y - dy * kKeepAway / l);
    }
    r.target.z = int16_t(r.baseZ + (rsin(r.phase) >> 6));
    approachVec(EASE_SETTLE, &boss->pos, r.target, &r.targetFollow[0], &r.targetFollow[1], 48);
    clampRadius2D(&boss->pos, r.centre, kBarrageInner, kQorOuter);
    turnTowardPlayer(boss, gs, 64);
    cameraTrack(boss, gs);

    const int32_t t = r.ticks;
    // The hero is held from tick 0 and let go at tick 45, which leaves 15 frames to get moving
    // before the first throw at 60.
    if (t == 0) {
        qorzullHoldHero(gs);
    } else if (t == kReleaseFrame) {
        qorzullFreeHero(gs);
    } else if (t >= kThrowFirst && t % kThrowEvery == 0) {
        // The target must be picked before the throw, which launches at it. The lines are only
        // reset on this frame; they are first drawn on the next, meet 20 frames after the throw
        // and have closed their trails at 28, before the next throw at 30.
        r.locking = 1;
        qorzullPickBombTarget(boss, gs);
        qorzullThrowBomb(boss);
        qorzullTargetLines(0, 0, true);
    } else if (r.locking == 1) {
        // Comes 10 frames after a throw, at ticks 70, 100 and so on.
        if ((t - kFlashLead) % kThrowEvery == 0) {
            playUnlessPlaying(boss, QS_LOCK, kLockSound, 90, 8000);
            targetFlash();
        }
        projectTarget(gs);
        r.linesActive = int16_t(qorzullTargetLines(r.bombTargetScreen[0], r.bombTargetScreen[1], false));
        // A result of 1 ends the lock but leaves linesActive set, so the branch below goes on
        // drawing until the trails are gone.
        if (r.linesActive != 0) r.locking = 0;
    } else if (r.linesActive != 0) {
        projectTarget(gs);
        r.linesActive = qorzullTargetLines(r.bombTargetScreen[0], r.bombTargetScreen[1], false) == -1 ? 0 : 1;
    }
    if (t == 110 || t == 200) playUnlessPlaying(boss, QS_SCAN, kScanSound, 65, 8000);
    if (t == 0 || t == 130 || t == 230 || t == 299) playUnlessPlaying(boss, QS_LOCK, kLockSound, 90, 8000);
}

void qorzullPickBombTarget(Object* boss, GameState* gs) {
    QorzullRecord& r = qorzullRecord();
    Object* hero = gs->player;
    const int64_t dx = hero->pos.x - boss->pos.x, dy = hero->pos.y - boss->pos.y,
                  dz = hero->pos.z - boss->pos.z;
    SVector motion{0, 0, 0};
    // A hero within 1024 gets no lead: the motion stays zero and the bomb is aimed at the hero's
    // own position.
    if (dx * dx + dy * dy + dz * dz >= int64_t(kNearHero) * kNearHero) {
        motion = SVector{int16_t(hero->pos.x - r.lastPlayerPos.x), int16_t(hero->pos.y - r.lastPlayerPos.y),
                         int16_t(hero->pos.z - r.lastPlayerPos.z)};
        // The wrap takes the shorter way round: from yaw 4090 to 10 the change is 16, not -4080.
        // Sixteen times that is 256, already the limit of a sixteenth of a turn, and the hero's
        // motion is turned by it.
        int32_t turn = (((boss->rot.z - r.lastYaw + 2048) & 4095) - 2048) * 16;
        turn = std::clamp(turn, -256, 256);
        const int16_t angles[3] = {0, 0, int16_t(turn)};
        int16_t m[3][3];
        rotMatrix(angles, m);
        const int32_t x = (m[0][0] * motion.x + m[0][1] * motion.y + m[0][2] * motion.z) >> 12;
        const int32_t y = (m[1][0] * motion.x + m[1][1] * motion.y + m[1][2] * motion.z) >> 12;
        const int32_t z = (m[2][0] * motion.x + m[2][1] * motion.y + m[2][2] * motion.z) >> 12;
        motion = SVector{int16_t(x), int16_t(y), int16_t(z)};
    }
    // Aims 32 frames of motion ahead, so 20 a frame gives a lead of 640. The height takes no lead,
    // only a rise of 128 that starts the ground search above the hero's position.
    SVector aimAt{int16_t(hero->pos.x + kLeadFrames * motion.x),
                  int16_t(hero->pos.y + kLeadFrames * motion.y), int16_t(hero->pos.z + 128)};
    clampRadius2D(&aimAt, r.centre, kBarrageInner, kQorOuter);
    const Addr32 world = levelWorld(gs);
    if (world == 0) return;
    // The search runs from 128 above the hero's position down to 896 below it. When there is no
    // world or no ground is found, the previous target is kept and the bomb flies there.
    SVector from = aimAt;
    const SVector to{aimAt.x, aimAt.y, int16_t(aimAt.z - 1024)};
    // The ground under the aim point: a face crossed from its front (from above a floor).
    if (terrainSegmentQuery(world, &from, &to, 0, boss, 0, 0) != 0) r.bombTarget = from;
}

void qorzullThrowBomb(Object* boss) {
    QorzullRecord& r = qorzullRecord();
    Object* bomb = r.bombType != 0 ? objectSpawnChild(boss, ptr32<ObjectDef>(r.bombType)) : nullptr;
    playUnlessPlaying(boss, QS_THROW, kThrowSound, 125, 10000);
    // The hand changes even when no bomb was spawned. Starting from 0, the first throw has the
    // toggle at 1 and takes the positive side.
    gHand ^= 1;
    if (bomb == nullptr) return;
    const int32_t side = gHand == 1 ? 1 : -1;
    const int32_t heading = objectHeading(boss); // the side of the boss as it is drawn
    bomb->pos.x = int16_t(boss->pos.x + side * ((rcos(heading) * kThrowSide) >> 12));
    bomb->pos.y = int16_t(boss->pos.y + side * ((rsin(heading) * kThrowSide) >> 12));
    bomb->pos.z = int16_t(boss->pos.z + kThrowRise);
    bomb->refPos = bomb->pos;
    qorbombLaunch(bomb, r.bombTarget);
}
