// The city boss, its blast shell and its jet.
#include "game/scripts/vuzzil/mecha.h"

#include <algorithm>
#include <cstdio>

#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/objmove.h"
#include "game/player/player.h"
#include "game/player/playercostume.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hudsprite.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/routines/explode.h"
#include "game/scripts/routines/stray.h"
#include "game/scripts/vuzzil/building.h"
#include "game/shell/gamemode.h"
#include "platform/sys/crt.h"

namespace {

// Animations of the robot's type.
enum MechaAnim : int32_t {
    ANIM_LEAP = 0, ANIM_CHARGE = 1, ANIM_FALL = 2, ANIM_LYING_HIT = 3, ANIM_WALK_0 = 4, ANIM_HIT = 5,
    ANIM_STAND = 6, ANIM_ROAR = 7, ANIM_DEATH = 9, ANIM_AIM = 10, ANIM_WINDUP = 11, ANIM_FIRE = 12,
    ANIM_HOLD = 13, ANIM_LOWER = 14, ANIM_WALK_1 = 15, ANIM_WALK_2 = 16, ANIM_FALL_DEATH = 17,
};
constexpr int32_t kHeroHeldAnim = 4, kHeroKnockedFrom = 16, kHeroKnockedTo = 23;
constexpr int32_t kLeapLaunchFrame = 19, kLeapFlyFrom = 20, kLeapFlyTo = 46, kLeapLandFrame = 47;
constexpr int32_t kLeapHeightExtra = 150, kMinTurnStep = 32, kJumpDownMargin = 240;
// The leap's flight adds the frames of a fall over this reach: the whole square root of reach / (16 |g|)
// (7 frames at the usual gravity of -5).
constexpr int32_t kLeapFallReach = 4800;
constexpr int32_t kChargeAccel = 6;
constexpr int32_t kDeathRewardFrame = 115;
constexpr int32_t kBlockedRayOffset = 175, kBlockedRayRaise = 64;
constexpr int32_t kHeadLimit = 819, kHeadRest = 8192, kHeadRise = 16;
constexpr uint16_t kHeadSegment = 3, kHeadSecondTurn = 0x1000;
constexpr int32_t kBoltReach = 4800, kBoltAhead = 64;
constexpr uint32_t kJetSegment = 0;
constexpr int32_t kJetPlayingOut = 2; // the jet's state word: 0 burning, 1 holding its last frame
constexpr int32_t kJetLitFrom = 13, kJetLitTo = 53; // of the leap's animation
constexpr int32_t kBubbleRise = 256;
constexpr int32_t kJetOffset[3] = {0, 8, 116}, kJetTip = 2560;
constexpr int32_t kCameraLead = 600, kCameraMaxDistance = 1024, kCameraTilt = -372;
constexpr int16_t kBlastGrowth = 600, kBlastMax = 32763;
constexpr int32_t kExplosionRange = 160;
// The life meters' icons: 16 pixels wide, the robot's row at y 24 and the hero's at y 44 (240-line
// units); the rows' closing icon is the second picture of the icon's type.
constexpr int32_t kIconWidth = 16, kRobotRowY = 24, kHeroRowY = 44, kIconPicture = 0, kClosingIconPicture = 1;
constexpr char kRobotName[] = "mecha___";
constexpr char kBlastName[] = "mekblst_";
constexpr char kJetType[] = "redgas__";
constexpr char kBubbleType[] = "blububl_";
constexpr char kBigGlow[] = "bluspot_";
constexpr char kSmallGlow[] = "blusmal_";
constexpr char kRobotIcon[] = "mechlif_";
constexpr char kHeroIcon[] = "vuzlif__";
constexpr char kRabbit[] = "bunnyvuz";
constexpr char kDiver[] = "divedovi";

MechaData gMecha;

// The robot's state lives in its object's state word; a record without a robot reads a state of its own.
int32_t& mstate(MechaData& m) {
    static int32_t none;
    Object* robot = objectRefGet(m.robot);
    if (robot != nullptr) return robot->state();
    none = MECHA_IDLE;
    return none;
}

int16_t p16(Addr32 params, uint32_t off) {
    return params != 0 ? rdI16(ptr32<uint8_t>(params + off, 2)) : 0;
}
uint32_t p32(Addr32 params, uint32_t off) {
    return params != 0 ? rd32(ptr32<uint8_t>(params + off, 4)) : 0;
}

const MechaPhase& phaseOf(const MechaData& m) {
    return m.phases[std::clamp<int32_t>(m.phase, 0, 2)];
}

int32_t wrapAngle(int32_t a) {
    a &= 4095;
    return a > 2048 ? a - 4096 : a;
}

int32_t bearing(const SVector& from, const SVector& to) {
    return (ratan2(to.y - from.y, to.x - from.x) + 1024) & 4095;
}

int64_t groundSquared(const SVector& a, const SVector& b) {
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The squared ground distance plus twice the height difference.
int64_t reachSquared(const SVector& a, const SVector& b) {
    return groundSquared(a, b) + 2 * std::abs(int32_t(a.z) - b.z);
}

void setAnim(Object* obj, MechaData& m, int32_t anim, int32_t frame = 0) {
    setAnimation(obj, anim, frame);
    m.ownStep = 0;
    m.ownAccum = uint16_t(frame * 4);
}

// The jet burns during the charge (animation 1) and the leap's middle (frames 13 to 53 of animation 0).
bool jetLit(const Object* obj) {
    return obj->anim == ANIM_CHARGE ||
           (obj->anim == ANIM_LEAP && obj->frame >= kJetLitFrom && obj->frame <= kJetLitTo);
}

int32_t walkAnim(const MechaData& m) {
    return m.phase == 0 ? ANIM_WALK_0 : m.phase == 1 ? ANIM_WALK_1 : ANIM_WALK_2;
}

void ensureWalkAnim(Object* obj, MechaData& m) {
    if (obj->anim != walkAnim(m)) setAnim(obj, m, walkAnim(m));
}

void moveForward(Object* obj, int32_t d) {
    const SVector p = obj->pos;
    const int32_t h = obj->rot.z - 1024;
    obj->pos.x = int16_t(p.x + ((rcos(h) * d) >> 12));
    obj->pos.y = int16_t(p.y + ((rsin(h) * d) >> 12));
}

// The record of segment `segment` of the robot's model as last drawn, or null before the robot has been
// drawn (or when its model has no such segment).
const MatrixRecord* segmentRecord(const Object* obj, uint32_t segment) {
    const Model* model = objectModel(obj);
    if (obj->segmentXforms == nullptr || model == nullptr || segment >= model->segmentCount()) return nullptr;
    return &obj->segmentXforms[segment];
}

// The head's point, from which it aims and its bolt's beam starts: 16 above the place of the head
// segment, or above the robot's own position before it has been drawn.
SVector headPoint(const Object* obj) {
    if (const MatrixRecord* head = segmentRecord(obj, kHeadSegment))
        return SVector{clamp16(head->t[0]), clamp16(head->t[1]), clamp16(int64_t(head->t[2]) + kHeadRise)};
    return SVector{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kHeadRise)};
}

void followGround(Object* obj) {
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return;
    SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + 128)};
    const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - 128)};
    if (terrainLineQuery(world, &from, &to, obj) != 0) obj->pos.z = from.z;
}

// Whether terrain faces up under the robot within 128 of its feet (a line down through it from above);
// without a world there is nothing to fall onto and it counts as standing.
bool groundUnder(Object* obj) {
    const Addr32 world = levelWorld(gGameState);
    if (world == 0) return true;
    SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + 128)};
    const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - 128)};
    return terrainSegmentQuery(world, &from, &to, 0, obj, 0, 0) != 0;
}

// A building stands for the leap: it has a live object that is not a destroyed building, or no live
// object and a placement that may spawn again.
bool roofUsable(const Placement* p) {
    const Object* live = placementObject(p);
    if (live == nullptr) return !(p->flags() & PLACE_SPAWNED);
    if (!objectIsNamed(live, "bldg____")) return true;
    return buildingHits(p) < buildingMaxHits(live->def);
}

// The line from the robot to the hero meets a building: two rays, 175 units to each side and 64 up.
bool lineBlocked(const Object* obj, const Object* hero, const MechaData& m) {
    const int32_t h = bearing(obj->pos, hero->pos);
    const int32_t sx = (rcos(h) * kBlockedRayOffset) >> 12, sy = (rsin(h) * kBlockedRayOffset) >> 12;
    for (int side = -1; side <= 1; side += 2) {
        const int16_t a[2] = {int16_t(obj->pos.x + side * sx), int16_t(obj->pos.y + side * sy)};
        const int16_t b[2] = {int16_t(hero->pos.x + side * sx), int16_t(hero->pos.y + side * sy)};
        const int32_t z = std::max(obj->pos.z, hero->pos.z) + kBlockedRayRaise;
        for (Placement* p : m.buildings) {
            BuildingBounds bb{};
            if (buildingComputeBounds(p, &bb, 0) == 0 || z > bb.maxZ) continue;
            const int16_t c[4][2] = {{bb.minX, bb.minY}, {bb.maxX, bb.minY}, {bb.maxX, bb.maxY}, {bb.minX, bb.maxY}};
            for (int k = 0; k < 4; ++k)
                if (pathSegmentsCross(a, b, c[k], c[(k + 1) % 4])) return true;
        }
    }
    return false;
}

void startWalk(Object* obj, MechaData& m) {
    mstate(m) = MECHA_WALK_START;
    m.walkFrames = 1;
    m.replan = 0;
    ensureWalkAnim(obj, m);
}

void turnThen(MechaData& m, int32_t next, bool towardHero) {
    mstate(m) = MECHA_TURN;
    m.nextState = next;
    if (towardHero) m.flags |= MF_TURN_TO_HERO;
}

// Solves the jump to the waypoint: launch speed, flight frames, forward speed and turn step.
void solveJump(Object* obj, MechaData& m) {
    const int32_t g = std::abs(int32_t(m.gravity));
    const int32_t dz = m.waypoint[2] - obj->pos.z;
    const int32_t launch = int32_t(isqrt(uint32_t(std::max(0, 2 * g * (dz + kLeapHeightExtra)))));
    const int32_t frames =
        launch / std::max(g, 1) + int32_t(isqrt(uint32_t(kLeapFallReach / (16 * std::max(g, 1)))));
    const SVector wp{m.waypoint[0], m.waypoint[1], m.waypoint[2]};
    const int32_t ground = int32_t(isqrt(uint32_t(std::min<int64_t>(groundSquared(obj->pos, wp), UINT32_MAX))));
    const int32_t b = bearing(obj->pos, wp);
    m.verticalSpeed = 0;
    m.launchSpeed = int16_t(launch);
    m.forwardSpeed = int16_t(frames > 0 ? ground / frames : ground);
    int32_t turn = frames > 0 ? wrapAngle(b - m.heading) / frames : kMinTurnStep;
    if (std::abs(turn) < kMinTurnStep) turn = turn < 0 ? -kMinTurnStep : kMinTurnStep;
    m.turnStep = int16_t(turn);
    m.jumpHeading = int16_t(b);
    mstate(m) = MECHA_LEAP;
    setAnim(obj, m, ANIM_LEAP);
    m.charges = m.knocks = m.boltsFired = m.walkFrames = 0;
}

// The jump down toward the hero, kept to the corner region of the roof's bounds.
void jumpDown(Object* obj, MechaData& m, const Object* hero) {
    int16_t x = hero->pos.x, y = hero->pos.y;
    BuildingBounds bb{};
    if (m.standingOn != nullptr && buildingComputeBounds(m.standingOn, &bb, 0) != 0) {
        x = int16_t(x < obj->pos.x ? std::min<int32_t>(x, bb.minX - kJumpDownMargin) : std::max<int32_t>(x, bb.maxX + kJumpDownMargin));
        y = int16_t(y < obj->pos.y ? std::min<int32_t>(y, bb.minY - kJumpDownMargin) : std::max<int32_t>(y, bb.maxY + kJumpDownMargin));
    }
    m.waypoint[0] = x, m.waypoint[1] = y, m.waypoint[2] = hero->pos.z;
    m.roofTarget = nullptr;
    m.flags |= MF_JUMP_DOWN;
    solveJump(obj, m);
}

// What a leap follows: the roof is measured from the hero while deciding, and from the robot itself
// after a volley or a bout (a hit, a charge, a fall); with no roof to take, deciding and a volley jump
// down, a bout walks on.
enum class LeapAfter { Deciding, Volley, Bout };

// Chooses a roof and leaps onto it.
void leap(Object* obj, MechaData& m, const Object* hero, LeapAfter after) {
    const SVector& from = after == LeapAfter::Deciding ? hero->pos : obj->pos;
    const bool jumpDownWhenNone = after != LeapAfter::Bout;
    Placement* best = nullptr;
    int64_t bestD = INT64_MAX;
    for (Placement* p : m.buildings) {
        if (!roofUsable(p)) continue;
        const int64_t d = groundSquared(from, SVector{p->x(), p->y(), 0});
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    if (best == nullptr || best == m.standingOn) {
        if (jumpDownWhenNone)
            jumpDown(obj, m, hero);
        else
            startWalk(obj, m);
        return;
    }
    m.roofTarget = best;
    Object* roof = placementObject(best);
    if (roof == nullptr) roof = objectSpawnFromPlacement(best);
    if (roof != nullptr) roof->flags |= OBJ_KEEP_ALIVE;
    BuildingBounds bb{};
    const int32_t top = buildingComputeBounds(best, &bb, 0) != 0 ? bb.maxZ : best->z();
    m.waypoint[0] = best->x(), m.waypoint[1] = best->y(), m.waypoint[2] = int16_t(top);
    m.flags &= ~MF_JUMP_DOWN;
    solveJump(obj, m);
}

// After a hit, a volley, a charge or a fall: walk on while under the phase's limits, else leap.
void walkOrLeap(Object* obj, MechaData& m, const Object* hero) {
    const MechaPhase& ph = phaseOf(m);
    if (m.charges < ph.chargeLimit && m.knocks < ph.knockLimit)
        startWalk(obj, m);
    else
        leap(obj, m, hero, LeapAfter::Bout);
}

void walkStep(Object* obj, MechaData& m, const Object* hero) {
    const MechaPhase& ph = phaseOf(m);
    const int32_t r = ph.chargeDistance - 128;
    const bool near = reachSquared(obj->pos, hero->pos) < int64_t(r) * r;
    const bool blocked = near && lineBlocked(obj, hero, m);
    const bool keep = m.walkFrames < ph.walkLimit && (!near || blocked);
    if (!keep) {
        if (near && blocked) m.charges -= 1;
        turnThen(m, MECHA_CHARGE_WAIT, true);
        m.walkFrames = 0;
        return;
    }
    ensureWalkAnim(obj, m);
    const SVector wp{m.waypoint[0], m.waypoint[1], m.waypoint[2]};
    const int32_t step = std::max<int32_t>(ph.step, 1);
    const bool starting = mstate(m) == MECHA_WALK_START;
    // Step toward the waypoint, or onto it once within a step; then plan again when the countdown has
    // run out or the waypoint is reached (a walker standing on a corner plans from the corner itself).
    if (!starting) {
        if (groundSquared(obj->pos, wp) > int64_t(step) * step) {
            moveForward(obj, step);
            followGround(obj);
        } else {
            obj->pos.x = wp.x, obj->pos.y = wp.y;
        }
    }
    if (starting || m.replan == 0 || (obj->pos.x == wp.x && obj->pos.y == wp.y)) {
        const PathPoint at{obj->pos.x, obj->pos.y, obj->pos.z}, goal{hero->pos.x, hero->pos.y, hero->pos.z};
        const PathPoint next = findPath(at, goal, m.buildings, m.workspace);
        m.waypoint[0] = next.x, m.waypoint[1] = next.y, m.waypoint[2] = next.z;
        m.heading = int16_t(bearing(obj->pos, SVector{next.x, next.y, next.z}));
        m.replan = kMechaReplanFrames;
        m.flags &= ~MF_TURN_TO_HERO;
        turnThen(m, MECHA_WALK, false);
    }
}

// The turn state; true when the turn completed and the next state may run this frame.
bool turnStep(Object* obj, MechaData& m, const Object* hero) {
    const int32_t target = (m.flags & MF_TURN_TO_HERO) ? bearing(obj->pos, hero->pos) : m.heading;
    const int32_t rate = std::max<int32_t>(phaseOf(m).bodyTurn, 1);
    if (std::abs(wrapAngle(target - obj->rot.z)) > rate) {
        turnToward(&obj->rot.z, target, rate);
        if (obj->anim != walkAnim(m)) ensureWalkAnim(obj, m);
        return false;
    }
    obj->rot.z = int16_t(target);
    m.heading = int16_t(target);
    switch (m.nextState) {
    case MECHA_DECIDE:
        mstate(m) = MECHA_DECIDE;
        setAnim(obj, m, ANIM_STAND);
        break;
    case MECHA_CHARGE_WAIT:
        mstate(m) = MECHA_CHARGE_WAIT;
        setAnim(obj, m, ANIM_STAND);
        break;
    case MECHA_WALK:
    case MECHA_WALK_START:
        mstate(m) = m.nextState;
        break;
    default:
        mstate(m) = MECHA_STAND;
        setAnim(obj, m, ANIM_STAND);
        break;
    }
    return true;
}

void decideStep(Object* obj, MechaData& m, const Object* hero) {
    m.flags |= MF_HEAD_TRACKS;
    if (!m.wrapped && obj->anim != ANIM_STAND) return;
    if (m.flags & MF_HEAD_AT_LIMIT) {
        turnThen(m, MECHA_DECIDE, true);
        return;
    }
    if (reachSquared(obj->pos, hero->pos) >= kMechaFarSquared) {
        if (obj->anim != ANIM_ROAR) setAnim(obj, m, ANIM_ROAR);
        if (m.roarFrames == 0) m.roarFrames = 1;
        if (m.roarFrames >= phaseOf(m).leapDelay) {
            m.roarFrames = 0;
            leap(obj, m, hero, LeapAfter::Deciding);
        }
        return;
    }
    mstate(m) = MECHA_SHOOT;
    setAnim(obj, m, ANIM_AIM);
}

void removeBolt(MechaData& m) {
    if (Object* b = objectRefGet(m.bolt)) {
        b->flags &= ~OBJ_KEEP_ALIVE;
        objectKill(b);
    }
    objectRefSet(&m.bolt, nullptr);
}

void shootStep(Object* obj, MechaData& m, Object* hero) {
    m.flags |= MF_HEAD_TRACKS;
    if (!m.wrapped) return;
    switch (obj->anim) {
    case ANIM_AIM: {
        setAnim(obj, m, ANIM_WINDUP);
        const int32_t n = std::max(animFrameCount(obj), 1);
        m.ownStep = uint16_t(n * 4 / std::max<int32_t>(phaseOf(m).windup, 1));
        break;
    }
    case ANIM_WINDUP:
        setAnim(obj, m, ANIM_FIRE);
        break;
    case ANIM_FIRE: {
        const int16_t start[3] = {obj->pos.x, obj->pos.y, int16_t(obj->pos.z + 600)};
        removeBolt(m);
        if (Object* b = spawnElectricBolt(obj, hero, -1, start, 65535)) {
            objectRefSet(&m.bolt, b);
            aimElectricBolt(b, hero);
        }
        m.boltsFired += 1;
        setAnim(obj, m, ANIM_HOLD);
        break;
    }
    case ANIM_HOLD:
        removeBolt(m);
        setAnim(obj, m, ANIM_LOWER);
        break;
    default:
        if (m.boltsFired < phaseOf(m).bolts) {
            mstate(m) = MECHA_DECIDE;
            setAnim(obj, m, ANIM_STAND);
        } else {
            leap(obj, m, hero, LeapAfter::Volley);
        }
        break;
    }
}

void chargeStep(Object* obj, MechaData& m, Object* hero, GameState* gs) {
    const MechaPhase& ph = phaseOf(m);
    switch (mstate(m)) {
    case MECHA_CHARGE_WAIT:
        if (obj->anim != ANIM_STAND) setAnim(obj, m, ANIM_STAND);
        if (obj->frame >= std::min(20, std::max(animFrameCount(obj) - 1, 0)) || m.wrapped) {
            setAnim(obj, m, ANIM_CHARGE);
            mstate(m) = MECHA_CHARGE_START;
        }
        break;
    case MECHA_CHARGE_START:
        if (obj->frame >= 10) {
            mstate(m) = MECHA_CHARGING;
            m.chargeSpeed = ph.chargeSpeed;
            m.chargeStart[0] = obj->pos.x, m.chargeStart[1] = obj->pos.y, m.chargeStart[2] = obj->pos.z;
            m.flags |= MF_KEEP_CHARGING;
        }
        break;
    case MECHA_CHARGING: {
        const SVector s{m.chargeStart[0], m.chargeStart[1], m.chargeStart[2]};
        const bool stopped = m.chargeSpeed == 0;
        if (!stopped && groundSquared(obj->pos, s) < int64_t(ph.chargeDistance) * ph.chargeDistance) {
            moveForward(obj, m.chargeSpeed);
            followGround(obj);
            m.chargeSpeed = int16_t(m.chargeSpeed + kChargeAccel);
        } else {
            mstate(m) = MECHA_CHARGE_STOP;
            setAnim(obj, m, ANIM_CHARGE, stopped ? 53 : 10);
            m.animRate = -1001;
        }
        break;
    }
    case MECHA_CHARGE_STOP:
        if (m.wrapped || obj->frame == 0) {
            m.animRate = -1;
            mstate(m) = MECHA_CHARGE_END;
            setAnim(obj, m, ANIM_LEAP, 46);
        }
        break;
    default: // MECHA_CHARGE_END
        if (m.wrapped) {
            m.charges += 1;
            walkOrLeap(obj, m, hero);
        }
        break;
    }
    if (gs->hitPoints <= 0) mstate(m) = MECHA_HERO_DEFEATED;
}

// The leap: launched at frame 19, it flies from frame 20 until it touches anything (what the collision
// passes reported since the last state step: the terrain, or another object than the hero), which ends
// the flight at frame 47: on a roof target the robot stands on the waypoint facing the jump heading.
// A robot still in the air at the end of the animation holds its last frame until it touches down.
// Off a roof target, a touch of the terrain with no ground under the robot (a wall beside the jump)
// ends the flight but not the fall: it comes down until it stands on something, never hanging in the air.
void leapStep(Object* obj, MechaData& m) {
    if (obj->frame == kLeapLaunchFrame && !(m.flags & MF_AIRBORNE)) {
        m.verticalSpeed = m.launchSpeed;
        m.flags |= MF_AIRBORNE;
    }
    if ((m.flags & MF_AIRBORNE) && obj->frame >= kLeapFlyFrom && (m.flags & (MF_HIT_WORLD | MF_TOUCHING))) {
        if (obj->frame < kLeapLandFrame) setAnim(obj, m, ANIM_LEAP, kLeapLandFrame);
        if (m.roofTarget == nullptr && !(m.flags & MF_TOUCHING) && !groundUnder(obj)) return;
        m.verticalSpeed = 0;
        m.flags &= ~MF_AIRBORNE;
        if (m.roofTarget != nullptr) {
            obj->pos = SVector{m.waypoint[0], m.waypoint[1], m.waypoint[2]};
            obj->rot.z = m.jumpHeading;
            m.heading = m.jumpHeading;
        }
        m.standingOn = m.roofTarget;
        return;
    }
    if (obj->frame >= kLeapFlyFrom && obj->frame <= kLeapFlyTo) {
        const SVector wp{m.waypoint[0], m.waypoint[1], m.waypoint[2]};
        if (groundSquared(obj->pos, wp) <= int64_t(m.forwardSpeed) * m.forwardSpeed) {
            obj->pos.x = wp.x, obj->pos.y = wp.y;
        } else {
            const int16_t keep = obj->rot.z;
            obj->rot.z = int16_t(bearing(obj->pos, wp));
            moveForward(obj, m.forwardSpeed);
            obj->rot.z = keep;
        }
        obj->rot.z = int16_t(obj->rot.z + m.turnStep);
    }
    if (!m.wrapped) return;
    if (m.flags & MF_AIRBORNE) {
        setAnim(obj, m, ANIM_LEAP, std::max(animFrameCount(obj) - 1, 0));
        return;
    }
    if (m.flags & MF_JUMP_DOWN) {
        m.flags &= ~MF_JUMP_DOWN;
        m.standingOn = nullptr;
        startWalk(obj, m);
    } else if (m.standingOn != nullptr) {
        turnThen(m, MECHA_DECIDE, true);
    } else {
        startWalk(obj, m);
    }
    m.roofTarget = nullptr;
}

void fallStep(Object* obj, MechaData& m, Object* hero, GameState* gs) {
    if (mstate(m) == MECHA_FALL) {
        if (obj->frame >= 19) {
            obj->pos.z = 0;
            m.verticalSpeed = 0;
            m.flags &= ~MF_AIRBORNE;
        }
        if (obj->frame == 21) {
            mechaTakeHit(obj, m, m.fallDamage, gs);
            gScriptServices.cameraShake(gs->camera, 45, 768);
            mstate(m) = MECHA_FALL; // a hit that destroys the robot sets its own mode
        }
        if (obj->frame >= 56 || m.wrapped) {
            mstate(m) = MECHA_FALL_LYING;
            m.hurtLock = phaseOf(m).recovery;
        }
    } else if (mstate(m) == MECHA_FALL_LYING) {
        if (m.hurtLock == 0) {
            mstate(m) = MECHA_FALL_RISING;
            setAnim(obj, m, ANIM_FALL, std::min(57, std::max(animFrameCount(obj) - 1, 0)));
            m.invulnerable = m.invulnerableFrames;
        }
    } else if (m.wrapped) {
        m.standingOn = nullptr;
        walkOrLeap(obj, m, hero);
    }
}

void hitStep(Object* obj, MechaData& m, Object* hero, GameState* gs) {
    removeBolt(m);
    const bool destroyed = m.hits >= m.maxHits;
    if (destroyed && obj->frame >= 45) {
        hero->flags |= kPlayerHoldFlag;
        if (hero->anim != kHeroHeldAnim) setAnimation(hero, kHeroHeldAnim, 0);
    }
    if ((obj->anim == ANIM_DEATH && obj->frame == 42) ) gScriptServices.cameraShake(gs->camera, 60, 768);
    if ((obj->anim == ANIM_FALL_DEATH || obj->anim == ANIM_LYING_HIT) && obj->frame == 22)
        gScriptServices.cameraShake(gs->camera, 22, 300);
    if (!m.wrapped) return;
    if (destroyed) {
        mstate(m) = MECHA_DYING;
        m.deathCounter = 0;
        m.animRate = -1001;
        return;
    }
    m.mode = kMechaModeNormal;
    if (obj->anim == ANIM_LYING_HIT) {
        mstate(m) = MECHA_FALL_RISING;
        setAnim(obj, m, ANIM_FALL, std::min(57, std::max(animFrameCount(obj) - 1, 0)));
    } else {
        walkOrLeap(obj, m, hero);
    }
}

void spawnBlast(Object* obj, int16_t sx, int16_t sy, int16_t sz, int16_t rise) {
    ObjectDef* def = objectDefFind(kBlastName);
    Object* b = def != nullptr ? objectSpawnChild(obj, def) : nullptr;
    if (b == nullptr) return;
    b->scale = SVector{sx, sy, sz};
    b->script[0] = uint32_t(uint16_t(kBlastGrowth)) | uint32_t(uint16_t(kBlastGrowth)) << 16;
    b->script[1] = uint32_t(uint16_t(rise));
}

void glow(Object* obj, MechaData& m, const char* type, int32_t frames) {
    ObjectDef* def = objectDefFind(type);
    const Model* model = def != nullptr ? defModel(def, 0) : nullptr;
    if (model != nullptr) vertexEmitterStart(&m.emitter, obj, model, frames);
}

void deathStep(Object* obj, MechaData& m, GameState* gs) {
    Object* hero = gs->player;
    m.deathCounter += 1;
    // The hero is held until the prize is handed over; its show then has the hero.
    if (hero != nullptr && m.deathCounter < kDeathRewardFrame) {
        hero->flags |= kPlayerHoldFlag;
        if (hero->anim != kHeroHeldAnim) setAnimation(hero, kHeroHeldAnim, 0);
    }
    CameraState* cam = gs->camera;
    switch (m.deathCounter) {
    case 1: gScriptServices.cameraShake(cam, 15, 250); glow(obj, m, kBigGlow, 15); spawnBlast(obj, 4096, 4096, 4096, 0); break;
    case 9: gScriptServices.cameraShake(cam, 7, 100); glow(obj, m, kSmallGlow, 7); spawnBlast(obj, 4096, 4096, 4096, 0); break;
    case 25: gScriptServices.cameraShake(cam, 20, 250); glow(obj, m, kBigGlow, 30); spawnBlast(obj, 4096, 4096, 4096, 0); break;
    case 42: gScriptServices.cameraShake(cam, 7, 100); spawnBlast(obj, 4096, 4096, 4096, 0); break;
    case 50: gScriptServices.cameraShake(cam, 35, 350); glow(obj, m, kBigGlow, 35); spawnBlast(obj, 2048, 2048, 24576, -1024); break;
    case 60:
        fxBurstModel(obj);
        obj->flags |= OBJ_HIDDEN;
        spawnBlast(obj, 2048, 2048, 2048, 0);
        break;
    case kDeathRewardFrame:
        if (hero != nullptr) hero->flags &= ~kPlayerHoldFlag;
        objectSetRewardGold(obj);
        m.exitCountdown = kMechaExitFrames;
        break;
    default: break;
    }
    if (m.deathCounter >= kDeathRewardFrame && hero != nullptr && (playerFlagsWord(hero) & kHeroRewardEnded)) {
        shellServices().setNextLevel("map", "map5", gs);
        mstate(m) = MECHA_DONE;
    }
}

// The hero is beaten: at the end of the robot's animation (and its hurt lock) the hero's animation is
// marked ended and the fight is over.
void defeatedStep(MechaData& m, GameState* gs) {
    if (!m.wrapped || m.hurtLock > 0) return;
    if (Object* hero = gs->player) {
        hero->flags2 |= OBJ2_ANIM_ENDED;
        playerFlagsWord(hero) &= ~kHeroBossFight;
    }
    mstate(m) = MECHA_DONE;
}

// One round of the state step; true when a completed turn hands over to a second round.
bool stateRound(Object* obj, MechaData& m, GameState* gs) {
    Object* hero = gs->player;
    if (m.flags & MF_DROP_ROOF) {
        // The roof aimed for is going down: the leap ends wherever it touches down.
        m.flags &= ~MF_DROP_ROOF;
        m.roofTarget = nullptr;
    }
    if (m.flags & MF_STOMP) {
        m.flags &= ~MF_STOMP;
        mstate(m) = MECHA_FALL;
        removeBolt(m);
        setAnim(obj, m, ANIM_FALL, 5);
        m.verticalSpeed = m.gravity;
        m.flags |= MF_AIRBORNE;
    }
    if (m.mode == kMechaModeHit) {
        hitStep(obj, m, hero, gs);
        return false;
    }
    switch (mstate(m)) {
    case MECHA_IDLE:
        if (m.wrapped && m.idleWait == 0 && voiceState == 0) startWalk(obj, m);
        return false;
    case MECHA_HERO_DEFEATED:
        defeatedStep(m, gs);
        return false;
    case MECHA_LEAP: leapStep(obj, m); return false;
    case MECHA_WALK:
    case MECHA_WALK_START: walkStep(obj, m, hero); return false;
    case MECHA_DECIDE: decideStep(obj, m, hero); return false;
    case MECHA_SHOOT: shootStep(obj, m, hero); return false;
    case MECHA_FALL:
    case MECHA_FALL_LYING:
    case MECHA_FALL_RISING: fallStep(obj, m, hero, gs); return false;
    case MECHA_TURN: return turnStep(obj, m, hero);
    default:
        if (mstate(m) >= MECHA_CHARGE_WAIT && mstate(m) <= 19) chargeStep(obj, m, hero, gs);
        return false;
    }
}

void animateStep(Object* obj, MechaData& m) {
    m.wrapped = false;
    if (m.flags & MF_SKIP_ANIM) {
        m.flags &= ~MF_SKIP_ANIM;
        return;
    }
    if (m.hurtLock > 0) return;
    obj->flags2 &= ~OBJ2_ANIM_ENDED;
    const int32_t n = animFrameCount(obj);
    if (m.ownStep != 0 && n > 0) {
        int32_t acc = m.ownAccum + int16_t(m.ownStep);
        if (acc >= n * 4) {
            acc -= n * 4;
            m.wrapped = true;
        } else if (acc < 0) {
            acc += n * 4;
            m.wrapped = true;
        }
        m.ownAccum = uint16_t(acc);
        obj->frame = int16_t(acc / 4);
    } else {
        m.wrapped = objectAnimate(obj, m.animRate) != 0;
    }
}

// The head: bearing and pitch to the hero (raised by the aim height) relative to the body, held within
// the head's limit and turned toward at the phase's rate; the pose goes to the drawing as two turns of
// the head segment.
void aimHead(Object* obj, MechaData& m, const Object* hero) {
    const int32_t rate = std::max<int32_t>(phaseOf(m).headTurn, 1);
    int16_t yaw = int16_t(m.headYaw == kHeadRest ? 0 : m.headYaw);
    int16_t pitch = int16_t(m.headPitch == kHeadRest ? 0 : m.headPitch);
    int32_t wantYaw = 0, wantPitch = 0;
    m.flags &= ~MF_HEAD_AT_LIMIT;
    if (m.flags & MF_HEAD_TRACKS) {
        const SVector eye = headPoint(obj);
        const SVector aim{hero->pos.x, hero->pos.y, int16_t(hero->pos.z + m.aimHeight)};
        const int32_t ground = int32_t(isqrt(uint32_t(std::min<int64_t>(groundSquared(eye, aim), UINT32_MAX))));
        wantYaw = wrapAngle(bearing(eye, aim) - obj->rot.z);
        wantPitch = ratan2(aim.z - eye.z, ground);
        if (std::abs(wantYaw) >= kHeadLimit + 1) {
            m.flags |= MF_HEAD_AT_LIMIT;
            wantYaw = wantYaw < 0 ? -kHeadLimit : kHeadLimit;
        }
    }
    turnToward(&yaw, wantYaw, rate);
    turnToward(&pitch, wantPitch, rate);
    if (!(m.flags & MF_HEAD_TRACKS) && yaw == 0 && pitch == 0) {
        m.headYaw = m.headPitch = kHeadRest;
        obj->points = nullptr;
        return;
    }
    m.headYaw = yaw;
    m.headPitch = pitch;
    m.headPose[0] = PointEntry{int16_t(-pitch), 0, 0, kHeadSegment};
    m.headPose[1] = PointEntry{0, 0, yaw, uint16_t(kHeadSegment | kHeadSecondTurn)};
    m.headPose[2] = PointEntry{0, 0, 0, kPointTableEnd};
    obj->points = m.headPose;
}

// A point `d` units from `p` along the 4.12 direction `dir`.
SVector along(const SVector& p, const int32_t dir[3], int32_t d) {
    return SVector{clamp16(p.x + ((int64_t(dir[0]) * d) >> 12)), clamp16(p.y + ((int64_t(dir[1]) * d) >> 12)),
                   clamp16(p.z + ((int64_t(dir[2]) * d) >> 12))};
}

// The nearest standing building (not the robot's own stand) whose box the beam start -> end crosses,
// among those nearer to the start than the beam is long; `stop` is where the beam enters it.
Object* beamBuilding(const Object* obj, const MechaData& m, const SVector& start, const SVector& end,
                     SVector* stop) {
    const int64_t reach = distanceSq(start, end);
    Object* nearest = nullptr;
    int64_t nearestD = INT64_MAX;
    for (Placement* p : m.buildings) {
        Object* live = placementObject(p);
        BuildingBounds bb{};
        if (live == nullptr || live == obj || p == m.standingOn || buildingComputeBounds(p, &bb, 0) == 0)
            continue;
        const int64_t d = distanceSq(start, live->pos);
        const Model* model = objectModel(live);
        if (d >= reach || d >= nearestD || model == nullptr) continue;
        // The beam in the building's own frame against its model's box.
        const ModelBox mb = modelBoundingBox(model);
        SVector a{}, b{}, nearP{}, nearN{}, farP{}, farN{};
        objectLookAt(live, start, &a);
        objectLookAt(live, end, &b);
        if (segmentVsBox(&nearP, &nearN, &farP, &farN, b, a, AxisBox{mb.min, mb.max}) == 0) continue;
        nearest = live;
        nearestD = d;
        aimSegments(live, nearP.x, nearP.y, nearP.z, stop);
    }
    return nearest;
}

// The bolt's beam: from 64 units in front of the head along the head's aim, 4800 long. A probe along it
// against the hero ends it at him; the nearest building it crosses stops it there (a building takes a
// hit, the theatre a kind-8 contact); else the terrain between the robot and the beam's end may stop
// it. The hero is hurt only when the beam reached him with neither in the way. The bolt is drawn to
// where the beam ends.
void boltStep(Object* obj, MechaData& m, GameState* gs) {
    Object* bolt = objectRefGet(m.bolt);
    Object* hero = gs->player;
    if (bolt == nullptr || hero == nullptr) return;
    const int32_t yaw = obj->rot.z + (m.headYaw == kHeadRest ? 0 : m.headYaw) - 1024;
    const int32_t pitch = m.headPitch == kHeadRest ? 0 : m.headPitch;
    const int32_t flat = rcos(pitch);
    const int32_t dir[3] = {(rcos(yaw) * flat) >> 12, (rsin(yaw) * flat) >> 12, rsin(pitch)};
    const SVector head = headPoint(obj);
    const SVector start = along(head, dir, kBoltAhead);
    SVector end = along(start, dir, kBoltReach);
    SVector probeFrom = start, probeTo = end;
    CollisionProbe probe{};
    probe.from = &probeFrom;
    probe.to = &probeTo;
    probe.owner = obj;
    collisionProbeObject(&probe, hero);
    const bool metHero = probe.state != CONTACT_NONE;
    if (metHero) end = probe.contact;
    SVector stop{};
    if (Object* building = beamBuilding(obj, m, start, end, &stop)) {
        end = stop;
        if (objectIsNamed(building, "theatre_")) {
            CollisionRecord c{};
            c.otherKind = 8;
            c.self = building;
            c.other = obj;
            building->collision = &c;
            if (building->collide != nullptr) building->collide(building, gs);
            building->collision = nullptr;
        } else {
            buildingTakeHit(building, gs);
        }
    } else {
        SVector from = head;
        const Addr32 world = levelWorld(gs);
        if (world != 0 && terrainLineQuery(world, &from, &end, obj) != 0)
            end = from;
        else if (metHero)
            playerHurtByObject(obj, gs);
    }
    const int32_t at[3] = {end.x, end.y, end.z};
    electricBoltSetEnd(bolt, at);
}

// The boss camera, placed every frame during play: it looks at a point 15/16 of the way from the robot
// to the hero (at the mean of the hero's height and the robot's 600 above its feet) from behind the
// hero, at the heading the robot faces him with and a tilt of -372, from half their distance (at most
// 1024) scaled by 320 / 192. Position, look-at point, desired position and rotation are all set, so the
// held mode (8) draws this view and a later mode starts from it.
void bossCamera(Object* obj, const MechaData&, GameState* gs) {
    CameraState* c = gs->camera;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr) return;
    if (gs->gameMode != GAME_MODE_PLAY) {
        if (c->mode != CAMERA_MODE_DEFAULT) cameraSetMode(c, CAMERA_MODE_DEFAULT);
        return;
    }
    const SVector& r = obj->pos;
    const SVector& h = hero->pos;
    const SVector look{int16_t(r.x + (h.x - r.x) * 15 / 16), int16_t(r.y + (h.y - r.y) * 15 / 16),
                       int16_t((r.z + kCameraLead + h.z) / 2)};
    const int64_t dx = h.x - r.x, dy = h.y - r.y, dz = h.z - r.z;
    const int32_t apart =
        int32_t(isqrt(uint32_t(std::min<int64_t>(dx * dx + dy * dy + dz * dz, UINT32_MAX))));
    const int32_t dist = std::min(apart / 2, kCameraMaxDistance) * 320 / 192;
    const int16_t angles[3] = {int16_t(kCameraTilt), 0,
                               int16_t((ratan2(int32_t(dy), int32_t(dx)) + 1024) & 4095)};
    SVector pos{};
    cameraPlaceOnOrbit(c, &pos, look, angles, dist);
    if (c->shakeFrames > 0) {
        const int32_t s = c->shakeAmplitude;
        pos.x = int16_t(pos.x + ((crt::rand() & 255) - 128) * s / 4096);
        pos.y = int16_t(pos.y + ((crt::rand() & 255) - 128) * s / 4096);
        pos.z = int16_t(pos.z + ((crt::rand() & 255) - 128) * s / 4096);
        c->shakeAmplitude = std::max(0, c->shakeAmplitude - 8);
        c->shakeFrames -= 1;
    }
    c->lookAt = look;
    cameraPlaceFixed(c, pos, angles);
}

void skinStep(Object* obj, MechaData& m, GameState* gs) {
    const bool odd = (gs->frameCount & 1) != 0;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    if (m.blink == 0) {
        obj->model = 0;
        if (m.deathCounter < 60) obj->flags &= ~OBJ_HIDDEN;
    } else if (odd) {
        int32_t models = 0;
        if (obj->def != nullptr && obj->def->modelTable() != 0)
            while (models < 2 && defModel(obj->def, uint32_t(models)) != nullptr) ++models;
        if (models < 2) {
            obj->flags |= OBJ_HIDDEN;
        } else {
            obj->model = 1;
            obj->texFrame = 0;
            return;
        }
    } else {
        obj->model = 0;
        obj->flags &= ~OBJ_HIDDEN;
    }
    const bool lit = jetLit(obj);
    obj->texFrame = int16_t((m.hits >= m.maxHits ? 2 : m.phase * 4) + (lit ? 2 : 0) + (odd && !mechaCanBeHurt(m) ? 1 : 0));
}

// A row of icons laid right to left from x, one per point left, then its closing icon: the type's
// second picture, one icon further on.
void iconRow(const ObjectDef* icon, int32_t x, int32_t y, int32_t count) {
    if (icon == nullptr) return;
    for (int32_t i = 0; i <= std::max(count, 0); ++i, x -= kIconWidth) {
        HudSprite s{};
        s.row = -1, s.frame = i < count ? kIconPicture : kClosingIconPicture, s.x = x, s.y = y;
        s.scaleX = s.scaleY = 4096;
        s.width = s.height = kIconWidth;
        gScriptServices.drawHudIcon(&s, icon);
    }
}

void lifeMeters(const MechaData& m, GameState* gs) {
    iconRow(objectDefFind(kRobotIcon), (m.maxHits / 2) * kIconWidth + 128, kRobotRowY, m.maxHits - m.hits);
    iconRow(objectDefFind(kHeroIcon), 2 * kIconWidth + 128, kHeroRowY, gs->hitPoints);
}

// Holds the jet at the robot: the offset (0, 8, 116) turned by the matrix of the robot's segment 0 from
// that segment's place, plus how far the robot has moved this frame (the matrices are the last drawn
// frame's); the jet is turned as the segment, tipped by 2560 about the segment's own x axis. Before the
// robot has been drawn its own rotation and position stand in for the segment's.
void followParentOffset(Object* jet, const Object* robot) {
    int16_t r[3][3];
    int16_t rigid[3][3];
    int32_t t[3];
    if (const MatrixRecord* segment = segmentRecord(robot, kJetSegment)) {
        const MatrixRecord& x = *segment;
        MatrixRecord unscaled;
        matrixRemoveScale(&unscaled, &x);
        std::copy(&x.m[0][0], &x.m[0][0] + 9, &r[0][0]);
        std::copy(&unscaled.m[0][0], &unscaled.m[0][0] + 9, &rigid[0][0]);
        const SVector moved{int16_t(robot->pos.x - robot->refPos.x), int16_t(robot->pos.y - robot->refPos.y),
                            int16_t(robot->pos.z - robot->refPos.z)};
        t[0] = x.t[0] + moved.x, t[1] = x.t[1] + moved.y, t[2] = x.t[2] + moved.z;
    } else {
        objectRotation(robot, r);
        std::copy(&r[0][0], &r[0][0] + 9, &rigid[0][0]);
        t[0] = robot->pos.x, t[1] = robot->pos.y, t[2] = robot->pos.z;
    }
    int32_t o[3];
    matrixApply12(r, kJetOffset, o);
    jet->pos =
        SVector{clamp16(int64_t(t[0]) + o[0]), clamp16(int64_t(t[1]) + o[1]), clamp16(int64_t(t[2]) + o[2])};
    int16_t tip[3][3], turned[3][3];
    matrixIdentity(tip);
    rotMatrixX(kJetTip, tip);
    matrixMultiply(turned, rigid, tip);
    EulerAngles e{};
    matrixToEuler(turned, e, kEulerRotMatrixOrder);
    jet->rot = SVector{e[0], e[1], e[2]};
}

// The jet is kept alive while the robot charges and leaps (its own process burns it, then holds its
// last frame) and plays out otherwise, from whichever of those states it is in; it is held at the robot
// throughout.
void jetStep(Object* obj, MechaData& m) {
    Object* jet = objectRefGet(m.jet);
    if (jetLit(obj)) {
        if (jet == nullptr) {
            ObjectDef* def = objectDefFind(kJetType);
            jet = def != nullptr ? objectSpawnChild(obj, def) : nullptr;
            if (jet != nullptr) {
                jet->placement = nullptr;
                objectRefSet(&m.jet, jet);
            }
        }
    } else if (jet != nullptr) {
        jet->state() = kJetPlayingOut;
    }
    if (jet != nullptr) followParentOffset(jet, obj);
}

void bubbleStep(Object* obj, MechaData& m) {
    Object* bubble = objectRefGet(m.bubble);
    if (obj->anim == ANIM_WINDUP || obj->anim == ANIM_FIRE) {
        if (bubble == nullptr) {
            ObjectDef* def = objectDefFind(kBubbleType);
            bubble = def != nullptr ? objectSpawnChild(obj, def) : nullptr;
            if (bubble != nullptr) bubble->rot.z = int16_t(m.heading - 1024);
            objectRefSet(&m.bubble, bubble);
        }
        if (bubble == nullptr) return;
        if (const MatrixRecord* head = segmentRecord(obj, kHeadSegment)) {
            MatrixRecord rigid;
            matrixRemoveScale(&rigid, head);
            EulerAngles e{};
            matrixToEuler(rigid.m, e, kEulerRotMatrixOrder);
            bubble->pos = SVector{clamp16(head->t[0]), clamp16(head->t[1]), clamp16(head->t[2])};
            bubble->rot = SVector{e[0], e[1], e[2]};
        } else {
            bubble->pos = SVector{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kBubbleRise)};
        }
    } else if (bubble != nullptr) {
        bubble->flags &= ~OBJ_KEEP_ALIVE;
        objectKill(bubble);
        objectRefSet(&m.bubble, nullptr);
    }
}

void readParams(Object* obj, MechaData& m) {
    using namespace mechaparam;
    const Addr32 p = obj->params;
    m.maxHits = p16(p, kMaxHits);
    m.hitsPerPhase = int16_t(std::max(m.maxHits / 3, 1));
    m.idleWait = p16(p, kIdleWait);
    for (int k = 0; k < 3; ++k) {
        const uint32_t o = kPhases + kPhaseBytes * uint32_t(k);
        MechaPhase& ph = m.phases[k];
        ph = MechaPhase{p16(p, o), p16(p, o + 2), p16(p, o + 4), p16(p, o + 6), p16(p, o + 8), p16(p, o + 10),
                        p16(p, o + 12), p16(p, o + 14), p16(p, o + 16), p16(p, o + 20), p16(p, o + 24), p16(p, o + 26)};
    }
    for (int k = 0; k < kPairs; ++k) {
        m.signalCounts[k] = p32(p, kSignalPairs + 8 * uint32_t(k));
        m.signals[k] = p32(p, kSignalPairs + 8 * uint32_t(k) + 4);
    }
    m.aimHeight = p16(p, kAimHeight) != 0 ? p16(p, kAimHeight) : kDefaultAimHeight;
    m.invulnerableFrames = p16(p, kInvulnerable) != 0 ? p16(p, kInvulnerable) : kDefaultInvulnerable;
    m.blinkFrames = p16(p, kBlink) != 0 ? p16(p, kBlink) : kDefaultBlink;
    m.fallDamage = p16(p, kFallDamage);
    const uint32_t n = p32(p, kBuildingCount);
    m.buildings.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const Addr32 b = p32(p, kBuildings + 4 * i);
        if (b != 0) m.buildings.push_back(ptr32<Placement>(b));
    }
    m.workspace.reserve(m.buildings.size());
}

} // namespace

MechaData& mechaRecord() {
    return gMecha;
}

void mechaLevelReset() {
    gMecha = MechaData{};
}

int16_t mechaPhaseOf(int32_t hits, int32_t hitsPerPhase) {
    return int16_t(std::min(hits / std::max(hitsPerPhase, 1), 2));
}

bool mechaCanBeHurt(const MechaData& m) {
    const int32_t s = mstate(const_cast<MechaData&>(m));
    return m.mode == kMechaModeNormal && m.invulnerable == 0 && objectRefGet(m.bolt) == nullptr &&
           s != MECHA_SHOOT && s != MECHA_DECIDE && s != 5 && s != MECHA_FALL && s != MECHA_LEAP &&
           m.nextState != MECHA_SHOOT && m.nextState != MECHA_DECIDE;
}

void mechaTakeHit(Object* obj, MechaData& m, int32_t amount, GameState* gs) {
    if (gs == nullptr || gs->hitPoints <= 0 || amount == 0) return;
    const int16_t before = m.hits;
    m.blink = m.blinkFrames;
    m.hits = int16_t(std::min<int32_t>(m.hits + amount, m.maxHits));
    m.charges = m.knocks = m.boltsFired = m.walkFrames = 0;
    obj->points = nullptr;
    m.flags = 0;
    bool glowed = false;
    if (m.hits >= m.maxHits) {
        m.mode = kMechaModeHit;
        m.animRate = -1;
        setAnim(obj, m, obj->anim == ANIM_FALL ? ANIM_FALL_DEATH : ANIM_DEATH);
        glow(obj, m, kBigGlow, std::max(animFrameCount(obj) - 10, 1));
        glowed = true;
        if (gs->objectList != nullptr)
            for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next) {
                if (o == gs->player || o->flags & OBJ_KILLED) continue;
                if (!objectIsNamed(o, "tankb___") && !objectIsNamed(o, "choppa__")) continue;
                explodeBurst(o->pos);
                objectKillEx(o, 5, 0);
            }
    } else {
        const int16_t next = mechaPhaseOf(m.hits, m.hitsPerPhase);
        if (next != mechaPhaseOf(before, m.hitsPerPhase)) {
            glow(obj, m, kBigGlow, 90);
            glowed = true;
            gScriptServices.musicVariable(0, next != 0 ? 2 : 1);
            m.phase = int16_t(std::min(m.phase + 1, 2));
        }
    }
    if (!glowed) glow(obj, m, kSmallGlow, 20);
}

bool mechaBuildingFalls(const Placement* placement) {
    MechaData& m = gMecha;
    if (!m.active) return false;
    if (m.standingOn == placement) m.flags |= MF_STOMP;
    if (m.roofTarget == placement) m.flags |= MF_DROP_ROOF;
    return true;
}

void mechaBuildingDestroyed(GameState*) {
    MechaData& m = gMecha;
    m.destroyed = int16_t(m.destroyed + 1);
    Object* robot = objectRefGet(m.robot);
    for (int k = 0; k < mechaparam::kPairs; ++k)
        if (m.signalCounts[k] == uint32_t(m.destroyed)) {
            scriptSignalForced(robot, m.signals[k]);
            break;
        }
}

void mechaInit(Object* obj, GameState* gs) {
    MechaData& m = gMecha;
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (Object* jet = objectRefGet(m.jet)) {
            jet->flags &= ~OBJ_KEEP_ALIVE;
            objectKill(jet);
        }
        if (Object* hero = gs->player)
            if (!(gs->lives > 0 && m.hits < m.maxHits)) playerFlagsWord(hero) &= ~kHeroBossFight;
        if (gs->camera != nullptr) cameraSetMode(gs->camera, CAMERA_MODE_DEFAULT);
        mechaLevelReset();
        return;
    }
    for (int32_t item : {1, 2, 3, 6})
        gScriptServices.hudDisableItem(item);
    mechaLevelReset();
    m.active = true;
    objectRefSet(&m.robot, obj);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_KEEP_ALIVE | OBJ_CLEANUP_INIT;
    readParams(obj, m);
    m.gravity = kMechaGravity;
    m.forwardSpeed = 20;
    m.heading = obj->rot.z;
    setAnim(obj, m, ANIM_ROAR);
    if (Object* hero = gs->player) {
        playerFlagsWord(hero) |= kHeroBossFight;
        if (playerFlagsWord(hero) & kHeroCostumeWorn) m.flags |= MF_DROP_ROOF;
    }
}

void mechaProcess(Object* obj, GameState* gs) {
    MechaData& m = gMecha;
    Object* hero = gs->player;
    if (!m.active || hero == nullptr || mstate(m) == MECHA_DONE) return;
    if (mstate(m) == MECHA_DYING) {
        animateStep(obj, m);
        deathStep(obj, m, gs);
        bossCamera(obj, m, gs);
        if (m.emitter.framesLeft > 0) vertexEmitterUpdate(&m.emitter);
        return;
    }
    if (mstate(m) < MECHA_HERO_DEFEATED && (playerFlagsWord(hero) & kHeroDefeated)) mstate(m) = MECHA_HERO_DEFEATED;
    animateStep(obj, m);
    int rounds = 0;
    for (;;) {
        if (++rounds > kMechaStateRounds) {
            diagPrintf("Mecha loop bug\n");
            break;
        }
        if (!stateRound(obj, m, gs)) break;
    }
    bossCamera(obj, m, gs);
    aimHead(obj, m, hero);
    boltStep(obj, m, gs);
    bubbleStep(obj, m);
    m.flags &= ~kMechaFrameFlags;
    if (m.verticalSpeed != 0 || (m.flags & MF_AIRBORNE)) {
        m.verticalSpeed = int16_t(m.verticalSpeed + m.gravity);
        obj->pos.z = int16_t(obj->pos.z + m.verticalSpeed);
        if (obj->anim == ANIM_FALL && obj->pos.z < 1) {
            obj->pos.z = 0;
            m.verticalSpeed = 0;
            m.flags &= ~MF_AIRBORNE;
            obj->frame = 20;
        }
    } else if (mstate(m) == MECHA_WALK || mstate(m) == MECHA_WALK_START) {
        followGround(obj);
    }
    if (hero->anim == 13 && hero->frame == 56) gScriptServices.cameraShake(gs->camera, 60, 768);
    jetStep(obj, m);
    const bool rabbit = (gs->cheatFlags & CHEAT_BOSS_MODEL) != 0;
    if (rabbit != ((m.flags & MF_RABBIT) != 0)) {
        callPlayerChangeCostume(gs, rabbit ? kRabbit : kDiver);
        m.flags = rabbit ? (m.flags | MF_RABBIT) : (m.flags & ~MF_RABBIT);
    }
    for (int32_t* c : {&m.invulnerable, &m.blink, &m.hurtLock, &m.idleWait, &m.replan, &m.exitCountdown, &m.explosions})
        if (*c > 0) --*c;
    for (int32_t* c : {&m.walkFrames, &m.roarFrames})
        if (*c > 0) ++*c;
    skinStep(obj, m, gs);
    if (m.emitter.framesLeft > 0) vertexEmitterUpdate(&m.emitter);
    if (m.explosions > 0 && (gs->frameCount & 7) == 0) explodeBurstNear(obj->pos, kExplosionRange);
    lifeMeters(m, gs);
}

namespace {

void robotContact(Object* obj, MechaData& m, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    const bool charging = mstate(m) >= MECHA_CHARGE_WAIT && mstate(m) <= 19;
    uint16_t polyFlags = 0;
    if (c->otherKind == 3 && c->otherPrim != 0) polyFlags = rd16(ptr32<uint8_t>(c->otherPrim, 8) + 6);
    if (mstate(m) == MECHA_LEAP && c->otherKind == 3 && (polyFlags & 0x80)) return;
    if (c->other != hero || hero == nullptr) {
        if (c->otherKind == 3) {
            if (charging) {
                m.chargeSpeed = 0;
                if (polyFlags & 0x80) m.flags |= MF_WALL;
            }
            m.flags |= MF_HIT_WORLD;
            const int32_t a = obj->anim;
            if (a != ANIM_FALL && a != ANIM_LYING_HIT && a != ANIM_HIT && a != ANIM_DEATH && a != ANIM_FALL_DEATH) {
                obj->pos = SVector{int16_t(obj->pos.x + c->push.x), int16_t(obj->pos.y + c->push.y), int16_t(obj->pos.z + c->push.z)};
                m.verticalSpeed = 0;
            }
        } else if (c->other != nullptr && !(m.flags & MF_JUMP_DOWN)) {
            if (c->otherKind == 5 && objectIsNamed(c->other, "bldg____")) buildingTakeHit(c->other, gs);
            m.chargeSpeed = 0;
            if (mstate(m) == MECHA_LEAP && c->push.x == 0 && c->push.y == 0) obj->pos.z = int16_t(obj->pos.z + c->push.z);
            m.flags |= MF_TOUCHING;
            obj->pos.x = int16_t(obj->pos.x + c->push.x);
            obj->pos.y = int16_t(obj->pos.y + c->push.y);
        }
        return;
    }
    if (charging) m.chargeSpeed = 0;
    if (contactIsPlayerAttack(c, gs)) {
        if (!mechaCanBeHurt(m)) return;
        mechaTakeHit(obj, m, 1, gs);
        if (m.hits < m.maxHits) {
            m.mode = kMechaModeHit;
            m.invulnerable = m.invulnerableFrames;
            m.animRate = -1;
            m.boutHits += 1;
            setAnim(obj, m, mstate(m) == MECHA_FALL_LYING ? ANIM_LYING_HIT : ANIM_HIT);
        }
        return;
    }
    if (mstate(m) == MECHA_CHARGING) {
        playerHurtForced(obj, gs);
        if (gs->hitPoints > 0 && hero->anim == kHeroKnockedFrom) {
            setAnimation(hero, kHeroKnockedTo, 0);
            m.knocks += 1;
        }
    } else if (mstate(m) == MECHA_LEAP && obj->frame > kLeapFlyFrom && hero->pos.z - obj->pos.z > 128) {
        playerHurtForced(obj, gs);
    }
}

} // namespace

void mechaCollide(Object* obj, GameState* gs) {
    MechaData& m = gMecha;
    if (obj->collision == nullptr || !m.active) return;
    const SVector before = obj->pos;
    robotContact(obj, m, gs);
    // A robot pushed out of what it touched takes its jet along.
    if (Object* jet = objectRefGet(m.jet))
        jet->pos =
            SVector{int16_t(jet->pos.x + obj->pos.x - before.x), int16_t(jet->pos.y + obj->pos.y - before.y),
                    int16_t(jet->pos.z + obj->pos.z - before.z)};
}

void mekblstInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    obj->flags |= kNotKeyDriven;
    obj->placement = nullptr;
}

void mekblstProcess(Object* obj, GameState* gs) {
    const int16_t gx = int16_t(uint16_t(obj->script[0])), gy = int16_t(uint16_t(obj->script[0] >> 16));
    int16_t gz = int16_t(uint16_t(obj->script[1]));
    bool full = false;
    auto grow = [&full](int16_t& s, int32_t by) {
        const int32_t v = s + by;
        if (v >= kBlastMax) {
            s = kBlastMax;
            full = true;
        } else {
            s = int16_t(std::max(v, 0));
        }
    };
    grow(obj->scale.x, gx);
    grow(obj->scale.y, gy);
    grow(obj->scale.z, gz);
    gz = int16_t(gz / 2);
    obj->script[1] = uint32_t(uint16_t(gz));
    if (full) {
        obj->flags = (obj->flags | OBJ_KILLED) & ~OBJ_KEEP_ALIVE;
        if (gs->objectList != nullptr) objectMarkDead(gs->objectList, obj);
    }
}

void mechjetInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (objectRefGet(gMecha.jet) == obj) objectRefSet(&gMecha.jet, nullptr);
        return;
    }
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_CLEANUP_INIT;
}

void mechjetProcess(Object* obj, GameState*) {
    if (obj->state() == 0) {
        if (objectAnimate(obj, -1) != 0) {
            obj->state() = 1;
            obj->frame = int16_t(std::max(animFrameCount(obj) - 1, 0));
        }
    } else if (obj->state() == 1) {
        obj->frame = int16_t(std::max(animFrameCount(obj) - 1, 0));
    } else {
        obj->flags2 &= ~OBJ2_ANIM_ENDED;
        if (objectAnimate(obj, -1001) != 0) {
            obj->flags &= ~OBJ_KEEP_ALIVE;
            objectKill(obj);
        }
    }
}

void mechjetCollide(Object*, GameState*) {}

const ObjectScript kMechaRows[] = {
    {"mecha___", "vuzzil__", mechaInit, mechaProcess, mechaCollide},
    {"mekblst_", "vuzzil__", mekblstInit, mekblstProcess, nullptr},
    {"mechjet_", "vuzzil__", mechjetInit, mechjetProcess, mechjetCollide},
    {},
};
