// The cartoon hunter and his homing bullets.
#include "game/scripts/cartoon/hunter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playercarry.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/puffs.h"
#include "platform/sys/crt.h"

namespace {

// Angles run 4096 to a full turn, so this step is 11.25 degrees.
constexpr int32_t kFaceTurn = 128;
constexpr int16_t kPauseFrames = 30, kSquashFrames = 30;
// The dazed stars: z offset, scale, segment, z scale, lifetime.
constexpr int32_t kStarsZ = 128, kStarsScale = 10240, kStarsSegment = 13, kStarsScaleZ = 8192, kStarsLife = 60;
// The last kill: the effect and three collectables.
constexpr int32_t kKillMode = 4, kKillDrops = 3;
constexpr int32_t kBulletFall = 5, kBulletFallTimer = 10;
constexpr int32_t kBulletVolume = 100, kBulletRange = 3500;

// State of one hunter. entry is 1 from the moment a state is chosen until its first frame has done
// the setup. legFrames counts down the frames left on the current leg, and fixed holds the
// position with its fraction so that slow legs do not lose movement to rounding.
struct HunterData {
    int16_t state;
    int16_t entry;
    int16_t timer;
    int16_t hitPoints;
    int16_t waypoint;
    int16_t legFrames;
    int16_t targetYaw;
    int16_t legStart[3];
    int16_t legVelocity[3];
    int16_t pad;
    Addr32 puffDef, bulletDef, funfxDef;
    int32_t fixed[3];
};

// flight counts the homing frames left; velocity is the vertical speed once the bullet falls.
struct BulletData {
    int32_t flight;
    int16_t state;
    int16_t velocity;
};

HunterData& data(Object* obj) {
    return scriptData<HunterData>(obj);
}

// The block's fields, the built-in defaults when the placement has none.
struct HunterBlock {
    int16_t aimMode = 0;
    int16_t range = kHunterDefaultRange;
    int32_t flight = kHunterDefaultFlight;
    int16_t count = 0;
    int16_t first = 0;
    Addr32 table = 0;
};

// Read afresh at each use. A negative count or a null table ends as count 0, so callers can take a
// positive count as proof that a table exists.
HunterBlock block(const Object* obj) {
    HunterBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, hunterp::kBytes);
    b.aimMode = rdI16(p + hunterp::kAimMode);
    b.range = rdI16(p + hunterp::kRange);
    b.flight = rdI32(p + hunterp::kFlight);
    b.count = std::max<int16_t>(rdI16(p + hunterp::kCount), 0);
    b.first = rdI16(p + hunterp::kFirst);
    b.table = rd32(p + hunterp::kTable);
    if (b.table == 0) b.count = 0;
    return b;
}

// Waypoint i of the table (the index taken modulo the count); false when there is none.
bool waypoint(const HunterBlock& b, int32_t i, SVector* out) {
    if (b.count <= 0) return false;
    // The second modulo keeps a negative index valid: -1 with three waypoints gives 2.
    const int32_t k = ((i % b.count) + b.count) % b.count;
    const Addr32 at = rd32(ptr32<const uint8_t>(b.table + 4 * uint32_t(k), 4));
    if (at == 0) return false;
    const uint8_t* p = ptr32<const uint8_t>(at, hunterp::kPointBytes);
    *out = SVector{rdI16(p), rdI16(p + 2), rdI16(p + 4)};
    return true;
}

// Only records the choice; the new state's code runs on the next frame. A later call in the same
// frame therefore replaces an earlier one, which walk and dazed rely on to let the range test win.
void enter(HunterData& s, int16_t state) {
    s.state = state;
    s.entry = 1;
}

bool animEnded(const Object* obj) {
    return obj->frame >= animFrameCount(obj) - 1;
}

void setAnim(Object* obj, uint8_t anim, bool frameZero = true) {
    obj->anim = anim;
    if (frameZero) obj->frame = 0;
}

// A leg to the next waypoint at `speed` (4.12 walking, 28.4 flying): index + 1, the velocity toward it,
// the frames it takes and the fixed-point position to step. A hunter without waypoints, or a waypoint on
// the spot, gets a leg of no frames.
void setUpLeg(Object* obj, HunterData& s, int32_t speed, int32_t shift) {
    const HunterBlock b = block(obj);
    s.legStart[0] = obj->pos.x;
    s.legStart[1] = obj->pos.y;
    s.legStart[2] = obj->pos.z;
    // Cleared before the early returns below, so a leg that cannot be made has no frames and
    // stepLeg leaves the object where it is.
    s.legFrames = 0;
    s.legVelocity[0] = s.legVelocity[1] = s.legVelocity[2] = 0;
    // Multiplied rather than shifted left because coordinates can be negative.
    s.fixed[0] = obj->pos.x * (1 << shift);
    s.fixed[1] = obj->pos.y * (1 << shift);
    s.fixed[2] = obj->pos.z * (1 << shift);
    SVector to{};
    if (b.count <= 0) return;
    // The index moves on even if the entry turns out to be null or on the spot, so the next call
    // tries the waypoint after it.
    s.waypoint = int16_t((s.waypoint + 1) % b.count);
    if (!waypoint(b, s.waypoint, &to)) return;
    const int32_t d[3] = {to.x - obj->pos.x, to.y - obj->pos.y, to.z - obj->pos.z};
    // The model faces local -y at yaw 0, hence the quarter turn: a target along +x has angle 0 and
    // needs yaw 1024.
    s.targetYaw = int16_t(ratan2(d[1], d[0]) + 1024);
    const int32_t dist = distanceEstimate(d[0], d[1], d[2]);
    if (dist == 0) return;
    for (int k = 0; k < 3; ++k)
        s.legVelocity[k] = int16_t(int64_t(d[k]) * speed / dist);
    // For example, speed 320 with shift 4 is 20 units a frame, so a distance of 600 takes 9600 /
    // 320 = 30 frames. The division rounds down, so a leg may stop slightly short; the next one
    // starts from the position actually reached.
    s.legFrames = int16_t(std::min<int64_t>((int64_t(dist) << shift) / speed, INT16_MAX));
}

// The shift must be the one given to setUpLeg, because fixed and legVelocity are both scaled by
// it.
void stepLeg(Object* obj, HunterData& s, int32_t shift) {
    if (s.legFrames <= 0) return;
    for (int k = 0; k < 3; ++k)
        s.fixed[k] += s.legVelocity[k];
    obj->pos = SVector{int16_t(s.fixed[0] >> shift), int16_t(s.fixed[1] >> shift), int16_t(s.fixed[2] >> shift)};
    s.legFrames -= 1;
}

// Not a plain test: on success it also enters the given state. A hero exactly at the range counts
// as outside.
bool playerInRange(Object* obj, HunterData& s, GameState* gs, int16_t state) {
    const Object* hero = gs->player;
    if (hero == nullptr) return false;
    // 64-bit because the gap between two 16-bit coordinates can reach 65535, whose square does not
    // fit in a signed 32-bit integer.
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
    const int64_t r = block(obj).range;
    if (dx * dx + dy * dy + dz * dz >= r * r) return false;
    enter(s, state);
    return true;
}

// The range test of a walking or recovered hunter: aim mode 1 starts the aim at 5.
bool walkRangeTest(Object* obj, HunterData& s, GameState* gs) {
    return playerInRange(obj, s, gs, block(obj).aimMode == 1 ? HUNTER_AIM2 : HUNTER_AIM);
}

void facePlayer(Object* obj, GameState* gs) {
    const Object* hero = gs->player;
    if (hero == nullptr) return;
    turnToward(&obj->rot.z, ratan2(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x) + 1024, kFaceTurn);
}

// Segment 7's world position; the object's own position for a model without it.
SVector muzzle(const Object* obj) {
    const Model* m = objectModel(obj);
    if (m == nullptr || obj->segmentXforms == nullptr || m->segmentCount() <= uint32_t(kHunterMuzzleSegment))
        return obj->pos;
    const int32_t* t = obj->segmentXforms[kHunterMuzzleSegment].t;
    return SVector{clamp16(t[0]), clamp16(t[1]), clamp16(t[2])};
}

Addr32 defAddr(const ObjectDef* def) {
    return def != nullptr ? addr32(def) : 0;
}

// The placement's three rotation words, cleared once the object has taken them.
void clearRotation(Placement* p) {
    for (int k = 0; k < 3; ++k)
        wr16(p->raw + 8 + 2 * k, 0);
}

const ObjectDef* defAt(Addr32 a) {
    return a != 0 ? ptr32<const ObjectDef>(a) : nullptr;
}

// The 4.12 product rounded up.
int32_t mulUp(int32_t a, int32_t b) {
    // Adding 4095 before the shift lifts any fraction to the next whole number: 100 * 2049 gives
    // 51, while 100 * 2048 stays at 50. Negative products also round upward, toward zero.
    return (a * b + 4095) >> 12;
}

void fire(Object* obj, const HunterData& s) {
    const ObjectDef* def = defAt(s.bulletDef);
    if (def == nullptr) return;
    Object* bullet = objectSpawnChild(obj, const_cast<ObjectDef*>(def));
    if (bullet == nullptr) return;
    const SVector at = muzzle(obj);
    // In front of the gun: his forward axis, local -y turned by his yaw, is (sin, -cos).
    bullet->pos = SVector{clamp16(at.x + mulUp(kHunterMuzzleReach, rsin(obj->rot.z))),
                          clamp16(at.y + mulUp(kHunterMuzzleReach, -rcos(obj->rot.z))), at.z};
    // Replaces the default flight time that bulletInit sets, so it has to come after the bullet's
    // init.
    scriptData<BulletData>(bullet).flight = block(obj).flight;
}

void fireEntry(Object* obj, HunterData& s) {
    setAnim(obj, HUNTER_ANIM_FIRE);
    spawnSixPuffs(defModel(defAt(s.puffDef), 0), muzzle(obj), obj->rot.z, gFxSystem);
    fire(obj, s);
}

// Idle, second idle and pause form a loop that ends when the hero comes into range. The range test
// returns first, so the end of the animation cannot overwrite the aim it has just entered.
void idle(Object* obj, HunterData& s, GameState* gs, uint8_t anim, int16_t next) {
    if (s.entry) {
        setAnim(obj, anim);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    if (playerInRange(obj, s, gs, HUNTER_AIM)) return;
    if (animEnded(obj)) enter(s, next);
}

// There is no range test here: once aiming starts, the hunter goes through the remaining aim steps
// and fires even if the hero has left.
void aim(Object* obj, HunterData& s, GameState* gs, uint8_t anim, int16_t next) {
    if (s.entry) {
        setAnim(obj, anim);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    facePlayer(obj, gs);
    if (animEnded(obj)) enter(s, next);
}

// Repeats the frames from kHunterWalkFirst up to the wrap point; any frames before them play just
// once, as a lead-in.
void wrapWalk(Object* obj) {
    if (obj->frame >= kHunterWalkWrap) obj->frame = kHunterWalkFirst;
}

void walk(Object* obj, HunterData& s, GameState* gs) {
    if (s.entry) {
        // The frame is not reset, so the walk cycle runs on smoothly from the turn.
        obj->anim = HUNTER_ANIM_WALK;
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    wrapWalk(obj);
    stepLeg(obj, s, 12);
    if (s.legFrames < 1) enter(s, HUNTER_TURN);
    // Comes after the end-of-leg test so that a hero in range takes priority over turning to the
    // next waypoint.
    walkRangeTest(obj, s, gs);
}

// The hunter turns on the spot; the leg chosen on entry is not stepped until walk takes over.
void turn(Object* obj, HunterData& s) {
    if (s.entry) {
        setUpLeg(obj, s, kHunterWalkSpeed, 12);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    wrapWalk(obj);
    turnToward(&obj->rot.z, s.targetYaw, kFaceTurn);
    // Both yaws are wrapped first because 3072 and -1024 are the same heading stored as different
    // numbers.
    if (fx::angleWrap(obj->rot.z) == fx::angleWrap(s.targetYaw)) enter(s, HUNTER_WALK);
}

// The shot leaves on the state's first frame and the animation plays out after it. A hero still in
// range sends the hunter back to the second aim step, so repeated shots skip the first.
void fireState(Object* obj, HunterData& s, GameState* gs) {
    if (s.entry) {
        fireEntry(obj, s);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    if (!animEnded(obj)) return;
    if (playerInRange(obj, s, gs, HUNTER_AIM2)) return;
    if (block(obj).count <= 0) {
        setAnim(obj, HUNTER_ANIM_IDLE);
        enter(s, HUNTER_IDLE);
        return;
    }
    // Back to the leg it was on: the turn without its entry step keeps the leg.
    obj->anim = HUNTER_ANIM_WALK;
    // The yaw still points at the hero, so the hunter first turns back to the leg's heading. If
    // the leg had no frames left, walk then enters the turn afresh and picks the next waypoint.
    s.state = HUNTER_TURN;
    s.entry = 0;
}

void squashed(Object* obj, HunterData& s) {
    if (s.entry) {
        setAnim(obj, HUNTER_ANIM_SQUASHED);
        s.timer = kSquashFrames;
        s.entry = 0;
    }
    // Holds the first squashed frame for 30 frames: the timer goes from 30 to 29 on the first one,
    // and the animation starts moving once it drops below 0.
    s.timer -= 1;
    if (s.timer >= 0) return;
    objectAnimate(obj, -1);
    if (animEnded(obj)) enter(s, HUNTER_DAZED);
}

// Throws the hunter toward his next waypoint. Without waypoints the leg has no frames, so he goes
// straight to dazed on the first frame.
void knocked(Object* obj, HunterData& s) {
    if (s.entry) {
        setAnim(obj, HUNTER_ANIM_KNOCKED);
        setUpLeg(obj, s, kHunterFlySpeed, 4);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    stepLeg(obj, s, 4);
    if (s.legFrames < 1) {
        enter(s, HUNTER_DAZED);
        return;
    }
    // Jumps back to frame 0 on reaching this frame, which repeats the opening of the animation
    // until the leg runs out.
    if (obj->frame == kHunterWalkFirst)
        obj->frame = 0;
    else if (animEnded(obj))
        enter(s, HUNTER_DAZED);
}

void dazed(Object* obj, HunterData& s, GameState* gs) {
    if (s.entry) {
        objectSpawnStars(obj, kStarsZ, kStarsScale, kStarsSegment, kStarsScaleZ, kStarsLife);
        setAnim(obj, HUNTER_ANIM_DAZED);
        // Rebuilds the position with shift 12. The knock leaves it with shift 4, where x 1000 is
        // 16000, and walk would read that as 3.
        s.fixed[0] = obj->pos.x * 4096;
        s.fixed[1] = obj->pos.y * 4096;
        s.fixed[2] = obj->pos.z * 4096;
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    if (!animEnded(obj)) return;
    // Hit points are checked only here, so a hunter on his last point still plays the whole hit
    // reaction before falling over.
    if (s.hitPoints <= 0) {
        enter(s, HUNTER_FALL);
        return;
    }
    enter(s, block(obj).count > 0 ? HUNTER_WALK : HUNTER_IDLE);
    // Overrides the state chosen above when the hero is near, so a recovered hunter goes back to
    // aiming at once.
    playerInRange(obj, s, gs, HUNTER_AIM2);
}

void fallOver(Object* obj, HunterData& s) {
    if (s.entry) {
        setAnim(obj, HUNTER_ANIM_FALL);
        s.entry = 0;
    }
    objectAnimate(obj, -1);
    if (animEnded(obj)) objectKillEx(obj, kKillMode, kKillDrops);
}

// No range test and no animation step: the last idle frame is held and the hero goes unnoticed
// until idle begins again.
void pause(HunterData& s) {
    if (s.entry) {
        s.timer = kPauseFrames;
        s.entry = 0;
    }
    s.timer -= 1;
    if (s.timer < 0) enter(s, HUNTER_IDLE);
}

// A hunter can be hit unless it is already reacting to a hit or falling over.
bool hittable(const HunterData& s) {
    return s.state != HUNTER_SQUASHED && s.state != HUNTER_DAZED && s.state != HUNTER_FALL &&
           s.state != HUNTER_KNOCKED;
}

// Must pass before another object's script data is read as HunterData. The name is compared as
// eight raw bytes, with no terminator expected.
bool isHunter(const Object* obj) {
    if (obj == nullptr || obj->def == nullptr || obj->def->scriptName() == 0) return false;
    return std::memcmp(ptr32<const char>(obj->def->scriptName(), 8), "hunter__", 8) == 0;
}

// May run again for a bullet that is already falling. The speed is left alone, and the sound is
// not started while the same one is playing. Its pitch varies from -15 to 16.
void bulletDrop(Object* obj) {
    BulletData& b = scriptData<BulletData>(obj);
    b.state = BULLET_FALLING;
    b.flight = kBulletFallTimer;
    if (!sfxIdPlaying(kBulletSound))
        gScriptServices.soundPlayAt(obj, kBulletSound, (crt::rand() & 31) - 15, kBulletVolume, kBulletRange);
    gScriptServices.musicVariable(2, 0);
}

} // namespace

void hunterInit(Object* obj, GameState*) {
    HunterData& s = data(obj);
    const HunterBlock b = block(obj);
    // setUpLeg advances the index before using it, so with three waypoints and first 0 the opening
    // leg leads to waypoint 1.
    s.waypoint = b.first;
    if (Placement* p = obj->placement) {
        obj->rot = SVector{p->rotX(), p->rotY(), p->yaw()};
        clearRotation(p);
    }
    if (b.count > 0) {
        enter(s, HUNTER_WALK);
        setUpLeg(obj, s, kHunterWalkSpeed, 12);
        // Set directly to the leg's heading, which lets the hunter start in walk without a turn.
        obj->rot.z = s.targetYaw;
    } else {
        enter(s, HUNTER_IDLE);
    }
    s.hitPoints = kHunterHitPoints;
    s.puffDef = defAddr(objectDefFind("elmpuff_"));
    s.bulletDef = defAddr(objectDefFind("bullet__"));
    s.funfxDef = defAddr(objectDefFind("funfx___"));
    s.fixed[0] = obj->pos.x * 4096;
    s.fixed[1] = obj->pos.y * 4096;
    s.fixed[2] = obj->pos.z * 4096;
}

// Runs one state's code per frame; a change made inside it takes effect on the next call.
void hunterProcess(Object* obj, GameState* gs) {
    HunterData& s = data(obj);
    switch (s.state) {
    case HUNTER_IDLE: idle(obj, s, gs, HUNTER_ANIM_IDLE, HUNTER_IDLE2); break;
    case HUNTER_IDLE2: idle(obj, s, gs, HUNTER_ANIM_IDLE2, HUNTER_PAUSE); break;
    case HUNTER_PAUSE: pause(s); break;
    case HUNTER_WALK: walk(obj, s, gs); break;
    case HUNTER_TURN: turn(obj, s); break;
    case HUNTER_AIM: aim(obj, s, gs, HUNTER_ANIM_AIM, HUNTER_AIM2); break;
    case HUNTER_AIM2: aim(obj, s, gs, HUNTER_ANIM_IDLE, HUNTER_AIM3); break;
    case HUNTER_AIM3: aim(obj, s, gs, HUNTER_ANIM_IDLE2, HUNTER_FIRE); break;
    case HUNTER_FIRE: fireState(obj, s, gs); break;
    case HUNTER_SQUASHED: squashed(obj, s); break;
    case HUNTER_KNOCKED: knocked(obj, s); break;
    case HUNTER_DAZED: dazed(obj, s, gs); break;
    case HUNTER_FALL: fallOver(obj, s); break;
    default: break;
    }
}

void hunterCollide(Object* obj, GameState* gs) {
    HunterData& s = data(obj);
    // The hittable test keeps a contact that lasts several frames from costing more than one hit
    // point.
    if (!contactIsPlayerAttack(obj->collision, gs) || !hittable(s)) return;
    s.hitPoints -= 1;
    enter(s, (playerStateWord(gs->player) & PS_BOUNCE) ? HUNTER_SQUASHED : HUNTER_KNOCKED);
}

// A bullet flies along its local +y, so its yaw offset is the opposite of the hunter's: a hero
// along +y has angle 1024 and gives yaw 0.
void bulletInit(Object* obj, GameState* gs) {
    BulletData& b = scriptData<BulletData>(obj);
    b.flight = kHunterDefaultFlight;
    b.state = BULLET_HOMING;
    if (const Object* hero = gs->player)
        obj->rot.z = int16_t(ratan2(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x) - 1024);
    if (obj->placement != nullptr) clearRotation(obj->placement);
}

void bulletProcess(Object* obj, GameState* gs) {
    BulletData& b = scriptData<BulletData>(obj);
    if (b.state == BULLET_HOMING) {
        if (const Object* hero = gs->player)
            turnToward(&obj->rot.z, ratan2(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x) - 1024, kBulletTurn);
        const int16_t angles[3] = {0, 0, obj->rot.z};
        int16_t m[3][3];
        rotMatrix(angles, m);
        // The rotation is about z alone, so a homing bullet steers sideways but keeps the height
        // it was fired at.
        const int32_t in[3] = {0, kBulletSpeed, 0};
        int32_t out[3];
        matrixApply12(m, in, out);
        obj->pos = SVector{clamp16(obj->pos.x + out[0]), clamp16(obj->pos.y + out[1]), clamp16(obj->pos.z + out[2])};
        b.flight -= 1;
        if (b.flight < 1) {
            b.state = BULLET_FALLING;
            b.flight = kBulletFallTimer;
        }
        return;
    }
    // Sideways movement has stopped by now. The drop grows by 5 a frame until the bullet reaches
    // the ground, where it is set level with it and killed.
    b.velocity = int16_t(b.velocity - kBulletFall);
    obj->pos.z = clamp16(obj->pos.z + b.velocity);
    if (obj->pos.z > obj->groundZ) return;
    obj->pos.z = obj->groundZ;
    gScriptServices.musicVariable(2, 0);
    objectKillEx(obj, kKillMode, -1);
}

void bulletCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    BulletData& b = scriptData<BulletData>(obj);
    // The hero is hurt by a falling bullet as well, whereas a hunter is hit only while it is still
    // homing. The test does not tell hunters apart, so the one who fired can be knocked down by
    // his own bullet.
    if (c->other != nullptr && c->other == gs->player) {
        playerHurtByObject(obj, gs);
    } else if (b.state == BULLET_HOMING && isHunter(c->other)) {
        HunterData& h = data(c->other);
        if (hittable(h)) {
            enter(h, HUNTER_KNOCKED);
            h.hitPoints -= 1;
        }
    }
    // Any contact ends the homing, whatever was touched.
    bulletDrop(obj);
}

HunterView hunterView(Object* obj) {
    const HunterData& s = data(obj);
    return {s.state, s.entry, s.timer, s.hitPoints, s.waypoint, s.legFrames, s.targetYaw};
}

BulletView bulletView(Object* obj) {
    const BulletData& b = scriptData<BulletData>(obj);
    return {b.flight, b.state, b.velocity};
}

const ObjectScript kHunterRows[] = {
    {"hunter__", "looney__", hunterInit, hunterProcess, hunterCollide},
    {"bullet__", "looney__", bulletInit, bulletProcess, bulletCollide},
    {},
};
