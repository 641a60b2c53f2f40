// The lair robot hovers a little above the hero, closes in and strikes from above; the hero can ride it
// down, squash it against a floor and finish it with a bounce attack. The flipping platform drifts
// toward the hero, carries a hero who steps on it for a short while, then flips and flings the hero off.
#include "game/scripts/city/lairbots.h"

#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kAttackClass = 6;
constexpr int32_t kTurnStep = 64;
// The hunting robot and the drifting platform both hand these two limits to objectPlayKeyframes,
// so a change here alters how both of them move.
constexpr int32_t kMinNormalZ = 3547, kStepHeight = 256;

// ---- Lair robot ----------------------------------------------------------------------------------

struct QorbotData {
    ScriptWords engine; // state
    int16_t ridden; // stood on in the last collision pass
    // Copy of ridden that the process step takes just before clearing it. The collision pass reads
    // it because a floor contact can come up before the hero's own contact has set ridden again.
    int16_t riddenLast;
    // Height the hunt eases back to. It follows the hero only while he is grounded, so his jumps
    // don't lift the robot.
    int16_t homeZ;
    int16_t speed; // 6..32
    int16_t knockHeading;
    int16_t knockSpeed;
    int16_t stun;
    // Latch that ends the squash's sinking once the held pose was reached; recovery from the stun
    // clears it.
    int16_t sinkStop;
    int32_t lost; // robots of its own that this robot lost (when it is a robot's parent)
};

bool heroOnWall(const GameState* gs) {
    return gs->player != nullptr && playerMovementMode(gs->player) == PLAYER_MODE_WALL;
}

// An exact match with no tolerance. Both sides are wrapped first, since equal directions may be
// stored a full turn apart.
bool facing(const Object* obj, int32_t a) {
    return fx::angleWrap(obj->rot.z) == fx::angleWrap(a);
}

void setAnim(Object* obj, int32_t anim) {
    setAnimation(obj, anim, 0);
}

// The parent counts the robots it lost; only a robot keeps such a count.
void countLost(Object* obj) {
    Object* parent = objectParent(obj);
    // The process pointer tells what type the parent is. Without this test the increment would
    // land in the data of some other script, which is laid out differently.
    if (parent != nullptr && parent->process == qorbotProcess) ++scriptData<QorbotData>(parent).lost;
}

// Moves the robot out of the contact and its collision faces by the same vector, so the two stay
// together. The caller must have checked that obj->collision is set.
void pushOut(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    obj->pos.x = int16_t(obj->pos.x + c->push.x);
    obj->pos.y = int16_t(obj->pos.y + c->push.y);
    obj->pos.z = int16_t(obj->pos.z + c->push.z);
    moveCollisionFaces(obj, c->push, gs);
}

void commonEnd(Object* obj, GameState* gs) {
    obj->pos.z = std::max(obj->pos.z, obj->groundZ);
    if (!heroOnWall(gs)) objectDefaultCollide(obj, gs);
}

// True once the robot is at least the leash from its placement, measured in the ground plane. With
// a leash of 1000, an offset of 600 and 800 gives 1000000 >= 1000000 and counts as beyond.
// Children and robots without parameters or a placement have no leash. The squares are 64-bit
// because 16-bit positions can lie too far apart for a 32-bit sum.
bool beyondLeash(const Object* obj) {
    if ((obj->flags & OBJ_CHILD) || obj->params == 0 || obj->placement == nullptr) return false;
    const int64_t leash = rdI16(ptr32<uint8_t>(obj->params, 2));
    const int64_t dx = obj->pos.x - obj->placement->x(), dy = obj->pos.y - obj->placement->y();
    return dx * dx + dy * dy >= leash * leash;
}

void hunt(Object* obj, QorbotData& q, const Object* hero, GameState* gs, int32_t d2, int32_t a) {
    if (beyondLeash(obj)) objectKillEx(obj, 4, 3);
    // With the hero on a wall the robot only turns on the spot and returns to its height; it
    // neither approaches nor strikes.
    if (heroOnWall(gs)) {
        turnToward(&obj->rot.z, a, kTurnStep);
        objectEaseZ(32, q.homeZ, obj);
    } else if (d2 < kQorbotNear * kQorbotNear) {
        if (!facing(obj, a)) turnToward(&obj->rot.z, a, kTurnStep);
        if (obj->pos.z != q.homeZ) objectEaseZ(16, q.homeZ, obj);
        // All three must hold in the same frame: turned fully to the hero, exactly at the home
        // height and more than 50 units above him. Until then the robot keeps turning and easing.
        if (facing(obj, a) && obj->pos.z == q.homeZ && obj->pos.z - hero->pos.z > kQorbotStrikeAbove) {
            q.engine.state = QORBOT_STRIKING;
            setAnim(obj, QORBOT_ANIM_STRIKE);
        }
    } else {
        // Far away it gains 2 a frame up to 32, closer it loses 1 a frame down to 6. From 6 it
        // takes 13 far frames to reach full speed.
        q.speed = int16_t(d2 >= kQorbotFar * kQorbotFar ? std::min(q.speed + 2, 32) : std::max(q.speed - 1, 6));
        TurnSpeed speed{q.speed, 0, 0};
        objectPlayKeyframes(obj, &speed, kTurnStep, kMinNormalZ, kStepHeight, &hero->pos, PLAY_OPT_KEEP_Z);
        objectEaseZ(16, q.homeZ, obj);
    }
}

// ---- Flipping platform ---------------------------------------------------------------------------

struct QorplatData {
    ScriptWords engine; // state
    int32_t ridden;
    // Frames since the last flip while drifting; frames since the hero stepped on while ridden,
    // running on through the flip.
    int32_t counter;
    int32_t spinStep; // +320 or -320 while flipping, else 0
    int32_t ride;     // D: the ride's length in frames
    int32_t spinAngle; // about y, never reset
    // Yaw kept apart from obj->rot, because the flip rebuilds all of rot from a matrix and needs a
    // yaw that this doesn't disturb.
    int16_t heading;
};

constexpr int32_t kTexFrames = 8;

} // namespace

void qorbotInit(Object* obj, GameState* gs) {
    QorbotData& q = scriptData<QorbotData>(obj);
    // Only a starting height: the first process step that finds the hero grounded replaces it with
    // his reference height plus 337.
    q.homeZ = fx::trunc16((gs->player != nullptr ? gs->player->pos.z : obj->pos.z) + kQorbotHover);
    setAnim(obj, QORBOT_ANIM_IDLE);
}

void qorbotProcess(Object* obj, GameState* gs) {
    QorbotData& q = scriptData<QorbotData>(obj);
    const Object* hero = gs->player;
    if (hero == nullptr) return;
    const int32_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y;
    const int32_t d2 = dx * dx + dy * dy;
    // The yaw that faces the hero, less the placement's yaw it is drawn with (as its walk steers).
    const int32_t a = objectYawFor(obj, ratan2(dy, dx) - 1024);
    if (objectIsGrounded(hero)) q.homeZ = fx::trunc16(hero->refPos.z + kQorbotHoverLive);
    const int32_t last = animFrameCount(obj) - 1;
    switch (q.engine.state) {
    case QORBOT_HUNT: hunt(obj, q, hero, gs, d2, a); break;
    case QORBOT_RIDDEN:
        obj->pos.z = int16_t(obj->pos.z - 32);
        // The collision pass must set ridden again after each step, so one pass without the hero
        // on top sends the robot back to hunting.
        if (!q.ridden) q.engine.state = QORBOT_HUNT;
        break;
    case QORBOT_SQUASHED:
        // Sinks 4 a frame until the held pose first shows, then stays at that height although the
        // animation goes on looping from the pose to its last frame.
        if (obj->frame == kQorbotSquashPose || q.sinkStop)
            q.sinkStop = 1;
        else
            obj->pos.z = int16_t(obj->pos.z - 4);
        if (obj->frame == last) obj->frame = kQorbotSquashPose;
        // When the hero steps off before the pose, at frame 20 say, the robot recovers at once;
        // from frame 40 on it is stunned first.
        if (!q.ridden) q.engine.state = obj->frame < kQorbotSquashPose ? QORBOT_RECOVERING : QORBOT_STUNNED;
        break;
    case QORBOT_STUNNED:
        ++q.stun;
        if (obj->frame == last) obj->frame = kQorbotSquashPose;
        // The stun lasts at least 45 frames and then on until the loop is back at the pose, so the
        // backward play of the recovery starts from there.
        if (q.stun >= kQorbotStunFrames && obj->frame == kQorbotSquashPose) {
            q.engine.state = QORBOT_RECOVERING;
            q.sinkStop = 0;
            q.stun = 0;
        }
        break;
    case QORBOT_RECOVERING:
        obj->pos.z = int16_t(obj->pos.z + 4);
        obj->frame = int16_t(obj->frame - 2);
        if (obj->frame <= 0) {
            q.engine.state = QORBOT_HUNT;
            setAnim(obj, QORBOT_ANIM_IDLE);
        }
        break;
    case QORBOT_STRIKING:
        if (obj->frame != last) {
            // Only the first quarter of the strike hurts: with 21 frames that is frames 0 to 5.
            // The hero's distance was tested when the strike began and isn't tested again here.
            if (obj->frame <= (animFrameCount(obj) - 1) / 4 && !playerIsInvulnerable()) playerHurtByObject(obj, gs);
        } else {
            const bool again = d2 < kQorbotNear * kQorbotNear && facing(obj, a) && obj->pos.z == q.homeZ;
            q.engine.state = again ? QORBOT_STRIKING : QORBOT_HUNT;
            setAnim(obj, again ? QORBOT_ANIM_STRIKE : QORBOT_ANIM_IDLE);
        }
        break;
    case QORBOT_KNOCKED:
        if (q.knockSpeed > 0) {
            // The speed drops before the move, so a knock from 80 moves 78, 76 and so on down to
            // 0: 40 frames and about 1560 units in all.
            q.knockSpeed -= 2;
            obj->pos.x = fx::trunc16(obj->pos.x + fx::mul12(q.knockSpeed, rcos(q.knockHeading)));
            obj->pos.y = fx::trunc16(obj->pos.y + fx::mul12(q.knockSpeed, rsin(q.knockHeading)));
        } else {
            q.engine.state = QORBOT_HUNT;
            setAnim(obj, QORBOT_ANIM_IDLE);
        }
        break;
    case QORBOT_FALLING: obj->pos.z = int16_t(obj->pos.z - 64); break;
    default: break;
    }
    // Must follow the switch, whose ridden and squashed states read the flag set by the last
    // collision pass. Clearing it earlier would end both states at once.
    q.riddenLast = q.ridden;
    q.ridden = 0;
    if (Object* parent = objectParent(obj);
        parent != nullptr && obj->pos.z < parent->pos.z - kQorbotLostDrop) {
        countLost(obj);
        objectKillUnlessDead(obj);
    }
    objectDefaultProcess(obj, gs);
}

void qorbotCollide(Object* obj, GameState* gs) {
    QorbotData& q = scriptData<QorbotData>(obj);
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr) return;
    if (c->otherKind == kContactStoodOn && c->other == hero && !heroOnWall(gs)) {
        q.ridden = 1;
        // Only a hunting robot changes state here; a squashed one stays squashed while the hero
        // keeps standing on it.
        if (q.engine.state == QORBOT_HUNT) {
            q.engine.state = QORBOT_RIDDEN;
            if (obj->anim != QORBOT_ANIM_IDLE) setAnim(obj, QORBOT_ANIM_IDLE);
        }
    }
    const int16_t kind = c->otherKind;
    if (c->other != hero && (kind == 1 || kind == 2 || kind == 3 || kind == 5)) {
        SVector n{0, 0, 0};
        collisionNormal(c, &n, gs);
        if (q.riddenLast && q.engine.state != QORBOT_SQUASHED) {
            // Pressed against a floor with the hero on top, the robot is squashed. The limit of
            // 2300 out of 4096 admits slopes up to about 56 degrees.
            if (n.z > kQorbotFloorNormal) {
                q.engine.state = QORBOT_SQUASHED;
                setAnim(obj, QORBOT_ANIM_SQUASHED);
            }
        } else if (q.engine.state == QORBOT_FALLING && n.z > kQorbotFloorNormal) {
            q.engine.state = QORBOT_STUNNED;
            setAnimation(obj, QORBOT_ANIM_SQUASHED, kQorbotSquashPose);
            // The fall goes straight to the held pose, so the sinking is made up in one step: 160
            // is 40 of the 4-unit steps of the squashed state.
            obj->pos.z = int16_t(obj->pos.z - 160);
        }
        // Squashed and stunned robots are left sunk into the floor; pushing them out would undo
        // the sinking on every contact.
        if (q.engine.state != QORBOT_SQUASHED && q.engine.state != QORBOT_STUNNED) pushOut(obj, gs);
        commonEnd(obj, gs);
        return;
    }
    const bool attack = contactHeroHitByClass(c, gs, kAttackClass);
    if (attack && q.engine.state != QORBOT_KNOCKED) {
        const uint32_t heroState = playerStateWord(hero);
        if (heroState == PS_BOUNCE || heroState == PS_REBOUND) {
            // A bounce finishes only a stunned robot. In other states, recovery excepted, it just
            // makes the robot fall, and the floor contact then stuns it.
            if (q.engine.state == QORBOT_STUNNED && !(obj->flags & OBJ_MARKED)) {
                countLost(obj);
                objectKillEx(obj, 5, 3);
            }
            if (q.engine.state != QORBOT_RECOVERING) q.engine.state = QORBOT_FALLING;
        } else if (q.engine.state != QORBOT_SQUASHED && q.engine.state != QORBOT_STUNNED &&
                   q.engine.state != QORBOT_RECOVERING) {
            // Angle from the hero to the robot, so the knock carries it away from him.
            q.knockHeading = ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x);
            q.knockSpeed = kQorbotKnockSpeed;
            q.engine.state = QORBOT_KNOCKED;
            setAnim(obj, QORBOT_ANIM_KNOCKED);
        }
    } else if (contactHeroHit(c, gs) && heroOnWall(gs)) {
        // commonEnd skips the default collision while the hero is on a wall, so the push has to be
        // applied here.
        pushOut(obj, gs);
    }
    commonEnd(obj, gs);
}

void qorplatInit(Object* obj, GameState*) {
    QorplatData& p = scriptData<QorplatData>(obj);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 1;
    p.ride = kQorplatFirstRide;
    p.spinAngle = obj->rot.y;
    p.heading = obj->rot.z;
}

void qorplatProcess(Object* obj, GameState* gs) {
    QorplatData& p = scriptData<QorplatData>(obj);
    obj->rot.x = 0;
    // Runs through 1 to 8 and back to 1. Frame 0 is outside the cycle and is set further down
    // while the platform is ridden.
    obj->texFrame = int16_t(obj->texFrame % kTexFrames + 1);
    if (p.engine.state == QORPLAT_DRIFT) {
        if (const Object* hero = gs->player) {
            TurnSpeed speed{kQorplatSpeed, 0, 0};
            objectPlayKeyframes(obj, &speed, 256, kMinNormalZ, kStepHeight, &hero->pos, PLAY_OPT_KEEP_Z);
            turnToward(&p.heading, ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) - 1024, 256);
        }
        // After more than 60 frames of drifting the platform counts as fresh again and its next
        // ride is the short one.
        if (++p.counter > kQorplatRestFrames) p.ride = kQorplatFirstRide;
    } else if (p.engine.state == QORPLAT_RIDDEN) {
        const int32_t c = p.counter;
        // It carries the hero until ten frames before the flip. A ride of 30 moves for 20 frames,
        // about 480 units; a ride of 7 never moves, as 7 - 10 is below zero.
        if (c < p.ride - 10) {
            const int32_t h = obj->rot.z - 1024;
            obj->pos.x = fx::trunc16(obj->pos.x + fx::mul12(rcos(h), kQorplatSpeed));
            obj->pos.y = fx::trunc16(obj->pos.y + fx::mul12(rsin(h), kQorplatSpeed));
        } else {
            p.ridden = 0;
        }
        // The direction is drawn once, on the frame before the flip, so that it holds for the
        // whole turn.
        if (c == p.ride - 1) p.spinStep = (crt::rand() & 1) ? kQorplatSpin : -kQorplatSpin;
        if (c >= p.ride) {
            // With 4096 units to a turn the flip takes 13 steps of 320, as 12 give only 3840. The
            // 13 make 4160, so rot.y is set level by hand afterwards.
            if ((c - p.ride) * kQorplatSpin >= fx::kTurn) {
                obj->rot.y = 0;
                p.engine.state = QORPLAT_DRIFT;
                p.counter = 0;
                p.spinStep = 0;
                p.ride = kQorplatLateRide;
            } else {
                p.spinAngle += p.spinStep;
                ++p.counter;
                int16_t m[3][3];
                matrixIdentity(m);
                rotMatrixY(p.spinAngle, m);
                rotMatrixZ(p.heading, m);
                EulerAngles e{};
                matrixToEuler(m, e, kEulerRotMatrixOrder);
                obj->rot = SVector{e[0], e[1], e[2]};
            }
        } else {
            ++p.counter;
        }
    }
    if (p.ridden) obj->texFrame = 0;
    p.ridden = 0;
    objectDefaultProcess(obj, gs);
}

void qorplatCollide(Object* obj, GameState* gs) {
    QorplatData& p = scriptData<QorplatData>(obj);
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr) return;
    const bool ridden = p.engine.state == QORPLAT_RIDDEN;
    // Uses the state from before this contact. An attack destroys the platform only from count 6
    // to the flip: count 6 alone in a ride of 7, counts 6 to 29 in a ride of 30.
    if (c->thisKind == 1 && contactHeroHitByClass(c, gs, kAttackClass) && ridden && p.counter >= 6 &&
        p.counter < p.ride) {
        fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
        objectKillUnlessDead(obj);
    }
    if (c->otherKind == kContactStoodOn && c->other == hero) {
        p.ridden = 1;
        if (!ridden) {
            p.counter = 0;
            p.engine.state = QORPLAT_RIDDEN;
        }
    }
    // The hero is thrown off from the third step of the flip on, not when it starts.
    if (c->other == hero && p.engine.state == QORPLAT_RIDDEN && p.counter >= p.ride + 3) {
        const int32_t b = obj->rot.z + (p.spinStep > 0 ? 1024 : -1024);
        playerVelocity(hero)[2] = kQorplatFling;
        hero->pos.z = int16_t(hero->pos.z + kQorplatFling);
        if (PlayerState* ps = playerStateOf(hero)) {
            // Sine and negated cosine turn b back by a quarter, so the impulse points along rot.z
            // for a positive spin and the opposite way for a negative one.
            ps->setI16(pst::kImpulse, fx::trunc16(fx::mul12(rsin(b), kQorplatFling)));
            ps->setI16(pst::kImpulse + 2, fx::trunc16(-fx::mul12(rcos(b), kQorplatFling)));
            ps->setI16(pst::kImpulse + 4, 0);
            // Zeroed so that damping left by an earlier push, such as the fan's, doesn't act on
            // this throw.
            for (uint32_t k = 0; k < 3; ++k)
                ps->setI16(pst::kImpulseDamping + 2 * k, 0);
        }
        objectPlaySound(obj, kQorplatSound, 0);
        playerMovementMode(hero) = PLAYER_MODE_NORMAL;
        playerEnterLaunch(gs);
    }
    objectDefaultCollide(obj, gs);
}

const ObjectScript kLairBotRows[] = {
    {"qorbot__", "qorop___", qorbotInit, qorbotProcess, qorbotCollide},
    {"qorplat_", "qorop___", qorplatInit, qorplatProcess, qorplatCollide},
    {},
};
