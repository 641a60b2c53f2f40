// The cow boss and its bars.
#include "game/scripts/cartoon/moo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/cdmusic.h"
#include "game/audio/voice.h"
#include "game/camera/cameramode.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/scripts/cartoon/moolevr.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// The arena: the inner box the cow runs in and the outer box the bars reach to.
constexpr int16_t kInnerMinX = -2880, kInnerMaxX = 2240, kInnerY = 640;
constexpr int16_t kOuterMinX = -4160, kOuterMaxX = 3520, kOuterY = 1920;
// kBarReach is the gap between the two boxes on every side: 2240 + 1280 = 3520, 640 + 1280 = 1920.
// Moving one box means moving the other or changing this value.
constexpr int16_t kBarReach = 1280, kBarRaise = 180;
// Where a run may start and the strike retreat lines.
constexpr int16_t kRunStartX = -2624, kRunBehind = 128;
constexpr int32_t kRunFar = 2560, kRunFarFresh = 3840;
constexpr int16_t kArenaEndX = -2899;
constexpr int16_t kRetreatFresh = -780, kRetreatHurt = -2112, kRetreatLast = -2752;
constexpr int32_t kChargeReach = 640;
constexpr uint32_t kStrikeFrames = 121;
constexpr int32_t kLeverFrame = 11;
constexpr int32_t kHeadReach = 1024, kHeadTurn = 64;
constexpr uint16_t kHeadTracking = 0x1004, kHeadReturning = 4;
constexpr int32_t kFinalHoldFrame = 30;
constexpr uint32_t kBurstFlags = 0x5000;
constexpr int32_t kGrateSound = 2304, kBurstSound = 2057, kShockSound = 2314;
constexpr uint32_t kHeroBossFight = 0x1000000;
constexpr int32_t kHeroDying = 2;
constexpr int32_t kThrowRise = 200, kThrowImpulse = 150, kThrowDecay = -8;
constexpr int kCowTypes = 4;

// A fixed pool with one record per cow type, found by the address of its definition. Records stay
// in place until mooLevelReset, which lets objects point into them, as the head table does.
struct MooLevel {
    MooBossData cows[kCowTypes];
    int used;
};
MooLevel gMoo;

Object* hero(GameState* gs) {
    return gs != nullptr ? gs->player : nullptr;
}

// A full turn is 4096. The result runs from -2047 to 2048: 3000 becomes -1096, while 2048 stays as
// it is.
int32_t wrapSigned(int32_t a) {
    a = fx::angleWrap(a);
    return a > 2048 ? a - 4096 : a;
}

bool animEnded(const Object* obj) {
    return (obj->flags2 & OBJ2_ANIM_ENDED) != 0;
}

// The ended flag is cleared together with the change; otherwise the next animEnded test would
// still see the end of the former animation.
void startAnim(Object* obj, uint8_t anim, int16_t frame = 0) {
    obj->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    obj->anim = anim;
    obj->frame = frame;
}

bool scriptNamed(const Object* o, const char* name) {
    return o->def != nullptr && o->def->scriptName() != 0 &&
           std::memcmp(ptr32<const char>(o->def->scriptName(), 8), name, 8) == 0;
}

// The direction from cow to hero, 0 along +x. The cow's model faces -y, so a heading turns into
// rot.z by adding 1024, as the callers do.
int32_t bearing(const Object* cow, const Object* h) {
    return h != nullptr ? ratan2(h->pos.y - cow->pos.y, h->pos.x - cow->pos.x) : 0;
}

// A short-lived view of one cow, built for each mooProcess call; whatever must last is in the
// record. The enter methods switch action and animation, the on methods run one frame of an
// action, and turnThen puts a turn in front of an action when the cow faces the wrong way.
struct Cow {
    Object* obj;
    MooBossData& d;
    GameState* gs;

    int32_t target() const {
        return (d.flags & MOO_TARGET_HERO) ? bearing(obj, hero(gs)) : d.fixedHeading;
    }
    // The limit is one turn step, so the caller can snap to the exact heading without a visible
    // jump greater than a normal step.
    bool facing() const {
        return std::abs(wrapSigned(obj->rot.z - ((target() + 1024) & 4095))) < d.turnStep;
    }
    // The turn toward the target (mode 1: the hero; 0: the fixed heading). Facing already: the cow
    // takes the heading and the caller enters its action at once (result true); else action 9 turns it.
    bool turnTo(int mode, int32_t heading) {
        if (mode == 1) {
            d.flags |= MOO_TARGET_HERO;
        } else {
            d.flags &= ~uint16_t(MOO_TARGET_HERO);
            d.fixedHeading = int16_t(heading);
        }
        if (facing()) {
            obj->rot.z = int16_t(fx::angleWrap(target() + 1024));
            return true;
        }
        obj->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
        // A cow already in its run animation keeps its frame, so turning does not restart the
        // cycle.
        if (obj->anim != MOO_ANIM_RUN) startAnim(obj, MOO_ANIM_RUN);
        d.action = MOO_TURN;
        return false;
    }
    void turnThen(int16_t action, int mode, int32_t heading = 0) {
        // Stored before the turn is tried, because onTurn reads it frames later when the cow does
        // not yet face the target.
        d.pendingAction = action;
        if (turnTo(mode, heading)) dispatch(action);
    }
    // Enters an action at once. It is reached from turnThen when no turn is needed, or from onTurn
    // when the turn is complete.
    void dispatch(int16_t action) {
        switch (action) {
        case MOO_RUN: enterIdle(); break;
        case MOO_LEVER_PULL: enterLeverPull(); break;
        case MOO_CHARGE: enterCharge(); break;
        case MOO_STRIKE: enterStrike(); break;
        case MOO_TURN: turnTo(1, 0); break;
        case MOO_TRIUMPH: enterTriumph(); break;
        default: break;
        }
    }
    void enterIdle() {
        d.action = MOO_RUN;
        startAnim(obj, MOO_ANIM_RUN);
    }
    void enterLeverPull() {
        d.action = MOO_LEVER_PULL;
        startAnim(obj, MOO_ANIM_LEVER);
        // With the run flag down, onRun may again choose a charge or a new run after this pull.
        d.flags &= ~uint16_t(MOO_RUN_STARTED | 0x1000);
        if (Object* lever = objectRefGet(d.lever)) moolevrRelease(lever);
    }
    void enterCharge() {
        // Each charge uses one up, and the end of a lever pull sets the count back to 1.
        d.charges -= 1;
        d.action = MOO_CHARGE;
        startAnim(obj, MOO_ANIM_CHARGE, kMooChargeFrame);
    }
    void enterStrike() {
        d.action = MOO_STRIKE;
        // Three times in four this is strike A; the near strike has the odds reversed.
        startAnim(obj, (crt::rand() & 3) != 0 ? MOO_ANIM_STRIKE_A : MOO_ANIM_STRIKE_B);
    }
    void enterStrikeNear() {
        d.action = MOO_STRIKE_NEAR;
        startAnim(obj, (crt::rand() & 3) != 0 ? MOO_ANIM_STRIKE_B : MOO_ANIM_STRIKE_A);
    }
    void enterTriumph() {
        d.action = MOO_TRIUMPH;
        startAnim(obj, MOO_ANIM_TRIUMPH);
    }

    void pickSide() {
        const Object* h = hero(gs);
        // Zero counts as the negative half: y = 0 gives 1, y = 1 gives -1. Without a hero the side
        // is -1.
        d.side = (h != nullptr && h->pos.y < 1) ? 1 : -1;
    }
    // Back to an end of the track, then idle facing along the arena.
    void resetToEnd() {
        KeyCursor* c[3];
        KeySet* ks = objectKeyCursors(obj, c);
        // The side is also the direction handed to objectEvalKeys, so side -1 starts from the last
        // key and side 1 from the first.
        if (d.side < 1) {
            if (ks != nullptr && ks->track(kKeySetPosition) != nullptr && c[0] != nullptr)
                keyTrackToLast(ks->track(kKeySetPosition), c[0]);
        } else {
            keyCursorsReset(obj, c[0], c[1], c[2]);
        }
        turnThen(MOO_RUN, 0, d.side < 1 ? 1024 : 3072);
    }
    void startTrackMove() {
        enterIdle();
        KeyCursor* c[3];
        objectKeyCursors(obj, c);
        const int32_t t = objectKeyTime(obj, c[0]);
        const int32_t whole = objectKeyDuration(obj);
        // Decides by the half of the track the cow is in. With a duration of 100, side 1 at time
        // 30 becomes -1 and side -1 at time 70 becomes 1; at exactly 50 nothing changes. The cow
        // turns to heading 2048 before it goes on the other way.
        if ((d.side > 0 && t < whole / 2) || (d.side < 0 && t > whole / 2)) {
            turnThen(MOO_RUN, 0, 2048);
            d.side = int16_t(-d.side);
        }
        // While this is up, onRun skips its choice between a charge and a new run.
        d.flags |= MOO_RUN_STARTED;
    }

    // The strike step of actions 7 and 8.
    void attackStep(int16_t code, int32_t rel) {
        // The hero is more than a quarter turn off to either side. The strike is played out first,
        // then the cow turns and takes the action up again.
        if (std::abs(rel) >= 1025 && animEnded(obj)) {
            turnThen(code, 1);
        } else {
            // Only these two frame windows of strike A steer toward the hero, one turn step a
            // frame; in the rest of the strike the heading is fixed.
            const bool swing = obj->anim == MOO_ANIM_STRIKE_A &&
                               ((obj->frame >= 13 && obj->frame <= 19) || (obj->frame >= 22 && obj->frame <= 28));
            if (swing && std::abs(rel) >= d.turnStep)
                obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + (rel < 1 ? -d.turnStep : d.turnStep)));
            if (animEnded(obj)) {
                const uint8_t next =
                    code == MOO_STRIKE_NEAR ? MOO_ANIM_STRIKE_B
                                            : ((crt::rand() & 3) != 0 ? MOO_ANIM_STRIKE_B : MOO_ANIM_STRIKE_A);
                startAnim(obj, next);
            }
        }
        d.flags |= MOO_HEAD_FOLLOWS;
    }

    void onRun() {
        d.flags |= MOO_HEAD_FOLLOWS;
        const Object* h = hero(gs);
        // A held object means the cow was shocked and has not dropped it yet. Until then it makes
        // no new choice and just follows its track to the lever.
        if (objectRefGet(d.held) == nullptr && d.charges > 0 && !(d.flags & MOO_RUN_STARTED) && h != nullptr) {
            const int32_t far = d.hitPoints == d.maxHitPoints ? kRunFarFresh : kRunFar;
            if (d.flags & MOO_HERO_BUMPED) {
                turnThen(MOO_CHARGE, 1);
            } else if (obj->pos.x > kRunStartX && h->pos.x < obj->pos.x - kRunBehind &&
                       objectDistance(obj, h) > far && gs->hitPoints > 0) {
                startTrackMove();
            }
        }
        // The choice above may have begun a turn or a charge. Going on would move the cow along
        // its track during that action.
        if (d.action != MOO_RUN) return;
        KeyCursor* c[3];
        objectKeyCursors(obj, c);
        const int32_t r = objectEvalKeys(obj, c[0], c[1], nullptr, d.side);
        if (r < 1) {
            // The heading comes from the step just made, position less reference position, so the
            // cow looks along its path. A result of 1 or more leads to the lever instead, facing
            // -x.
            obj->rot = SVector{0, 0, int16_t(fx::angleWrap(ratan2(obj->pos.y - obj->refPos.y,
                                                                  obj->pos.x - obj->refPos.x) + 1024))};
        } else {
            turnThen(MOO_LEVER_PULL, 0, 2048);
        }
    }
    void onLeverPull() {
        Object* lever = objectRefGet(d.lever);
        // The lever is handled on this one frame of the pull. It is set upright and to rest before
        // its timer is cleared and it is flipped, and the shock object goes at the same moment.
        if (obj->frame == kLeverFrame && lever != nullptr) {
            lever->rot.x = 0;
            scriptData<LeverData>(lever).state = LEVER_REST;
            dropHeld();
            moolevrClearTimer(lever);
            moolevrFlip(lever);
        }
        if (!animEnded(obj)) return;
        d.charges = 1;
        // Starts the count that onStrike measures against kStrikeFrames; mooProcess adds one each
        // frame.
        d.frameCounter = 0;
        // An unhurt cow goes back to an end of its track; a hurt one strikes at the hero first.
        if (d.hitPoints == d.maxHitPoints) {
            pickSide();
            resetToEnd();
        } else {
            turnThen(MOO_STRIKE, 1);
        }
    }
    void onCharge() {
        if (!animEnded(obj)) return;
        const Object* h = hero(gs);
        // enterCharge has already taken its charge off, so a cow that had one left goes straight
        // to its run here.
        if (d.charges <= 0)
            startTrackMove();
        else if (h != nullptr && objectDistance(obj, h) <= kChargeReach)
            turnThen(MOO_CHARGE, 1);
        else
            enterIdle();
    }
    void onStrike(int32_t rel) {
        // The retreat line moves toward -x as hit points fall. The division is whole: with a
        // maximum of 6, 4 and up use the fresh line, 2 and 3 the hurt line, and 1 or less the
        // last.
        const int16_t line = d.hitPoints >= (d.maxHitPoints / 3) * 2 ? kRetreatFresh
                             : d.hitPoints < d.maxHitPoints / 3     ? kRetreatLast
                                                                    : kRetreatHurt;
        const Object* h = hero(gs);
        if (obj->pos.x < kArenaEndX && h != nullptr && h->pos.x < line) {
            pickSide();
            // The retreat is tested before the frame count, so it can cut a strike phase short.
            // Past 121 frames the cow begins no new strike, but the current animation ends before
            // it goes to the lever.
            resetToEnd();
        } else if (d.frameCounter < kStrikeFrames) {
            attackStep(MOO_STRIKE, rel);
        } else if (animEnded(obj)) {
            turnThen(MOO_LEVER_PULL, 0, 2048);
        }
    }
    // The near strike: no transition of the fight enters it; kept with its rules.
    void onStrikeNear(int32_t rel) {
        Object* lever = objectRefGet(d.lever);
        const Object* h = hero(gs);
        if ((lever == nullptr || !moolevrIsDown(lever)) && d.charges > 0) {
            const int64_t dx = h != nullptr ? h->pos.x - obj->pos.x : 0, dy = h != nullptr ? h->pos.y - obj->pos.y : 0,
                          dz = h != nullptr ? h->pos.z - obj->pos.z : 0;
            // 409601 is 640 squared plus one, so a distance of exactly 640 still charges. The sum
            // is 64-bit because the squares of long distances would overflow 32 bits.
            if (h != nullptr && dx * dx + dy * dy + dz * dz < 409601)
                turnThen(MOO_CHARGE, 1);
            else
                attackStep(MOO_STRIKE_NEAR, rel);
        } else {
            startTrackMove();
        }
        if (h != nullptr && h->pos.x >= 1984 && lever != nullptr) moolevrClearTimer(lever);
    }
    // One step of a turn per frame. The target is worked out afresh each time, so a turn toward
    // the hero follows him as he moves; once within a step, the heading is snapped and the pending
    // action entered.
    void onTurn() {
        if (facing()) {
            obj->rot.z = int16_t(fx::angleWrap(target() + 1024));
            dispatch(d.pendingAction);
        } else {
            turnToward(&obj->rot.z, target() + 1024, d.turnStep);
        }
    }
    void onTriumph() {
        if (!animEnded(obj)) return;
        if (Object* h = hero(gs)) {
            // Held back until the triumph has played to its end. Clearing the fight bit ends the
            // wait on the cow, and the finished action leaves mooProcess with nothing but the
            // animation to run.
            playerMovementMode(h) = kHeroDying;
            playerFlagsWord(h) &= ~kHeroBossFight;
        }
        d.action = MOO_FINISHED;
    }

    // Also puts the cow's model back to 0, undoing the change made when the shock object was
    // attached. With nothing held, only the model and the reference are reset.
    void dropHeld() {
        if (Object* held = objectRefGet(d.held)) objectKill(held);
        objectRefSet(&d.held, nullptr);
        obj->model = 0;
    }

    void head(int32_t rel) {
        if (d.flags & MOO_HEAD_FOLLOWS) {
            // Past a quarter turn to either side the head aims straight ahead instead of at the
            // hero. At rel 900 it closes in by 64 a frame; at 1100 it goes back toward 0.
            const int32_t want = std::abs(rel) <= kHeadReach ? rel : 0;
            int16_t a = d.headAngle == kMooNoHead ? 0 : d.headAngle;
            turnToward(&a, want, kHeadTurn);
            d.headAngle = int16_t(wrapSigned(a));
            d.head[0] = PointEntry{0, 0, d.headAngle, kHeadTracking};
            d.head[1].id = kPointTableEnd;
            // The object points into the record, so the table must stay valid for as long as it is
            // attached; the entry after the angle marks its end.
            obj->points = d.head;
        } else if (d.headAngle != kMooNoHead) {
            int16_t a = d.headAngle;
            turnToward(&a, 0, kHeadTurn);
            d.headAngle = int16_t(wrapSigned(a));
            d.head[0] = PointEntry{0, 0, d.headAngle, kHeadReturning};
            // Once the head is straight the table is detached, and the marker value tells later
            // frames that there is nothing left to turn back.
            if (d.headAngle == 0) {
                d.headAngle = kMooNoHead;
                obj->points = nullptr;
            }
        }
    }

    // Places the bars in pairs, one at each end of a line across the gap between the boxes. Three
    // pairs share trail entry 8 and are stacked at rises of 128, 384 and 640; the last pair uses
    // entry 4 and so stays closer behind the cow. A pair with a bar gone is skipped.
    void keepBars() {
        const struct {
            int a, b, trail, rise;
        } pairs[] = {{0, 1, 8, 128}, {2, 3, 8, 384}, {4, 5, 8, 640}, {6, 7, 4, 128}};
        for (const auto& p : pairs) {
            Object* a = objectRefGet(d.bars[p.a]);
            Object* b = objectRefGet(d.bars[p.b]);
            if (a == nullptr || b == nullptr) continue;
            SVector at = d.trail[p.trail];
            at.z = int16_t(at.z + p.rise);
            SVector nearEnd, farEnd;
            mooClampToArena(at, &nearEnd, &farEnd);
            aimAt(a, nearEnd, farEnd);
            aimAt(b, farEnd, nearEnd);
        }
    }
    static void aimAt(Object* bar, const SVector& at, const SVector& toward) {
        bar->pos = at;
        bar->rot = SVector{0, 0, int16_t(fx::angleWrap(ratan2(toward.y - at.y, toward.x - at.x)))};
    }
};

// The grates of the cow's group break at the second-to-last shock.
void breakGrates(Object* cow) {
    // Only group members with the grate script are touched. The sound gets a random offset of -15
    // to 16, so grates breaking together do not all sound alike.
    forEachLiveGroupMember(cow, [](Object* member) {
        if (!scriptNamed(member, "grate___")) return;
        gScriptServices.soundPlayAt(member, kGrateSound, (crt::rand() & 31) - 15, 250, 6000);
        objectKill(member);
    });
}

} // namespace

void mooLevelReset() {
    gMoo = MooLevel{};
}

// Returns null for a cow that found no free record, so every caller has to test for it.
MooBossData* mooData(const Object* cow) {
    if (cow == nullptr || cow->def == nullptr) return nullptr;
    const Addr32 def = addr32(cow->def);
    for (int i = 0; i < gMoo.used; ++i)
        if (gMoo.cows[i].def == def) return &gMoo.cows[i];
    return nullptr;
}

void mooClampToArena(const SVector& p, SVector* nearEnd, SVector* farEnd) {
    const int16_t z = int16_t(p.z + kBarRaise);
    // Tested first, so a point inside the inner box also lands here and goes to the y side it is
    // on. A point (100, -50) gives ends at y -640 and -1920, both at x 100.
    if (p.x >= kInnerMinX && p.x <= kInnerMaxX) {
        const int16_t s = p.y < 1 ? -1 : 1;
        *nearEnd = SVector{p.x, int16_t(s * kInnerY), z};
        *farEnd = SVector{p.x, int16_t(s * kOuterY), z};
        return;
    }
    // Beside the box in x only: (3000, 100) gives ends at x 2240 and 3520, both at y 100.
    if (p.y > -kInnerY && p.y < kInnerY) {
        const bool east = p.x > kInnerMaxX;
        *nearEnd = SVector{east ? kInnerMaxX : kInnerMinX, p.y, z};
        *farEnd = SVector{east ? kOuterMaxX : kOuterMinX, p.y, z};
        return;
    }
    // Beyond a corner: from the corner toward the point, the larger component reaching the outer box.
    const SVector corner{p.x > kInnerMaxX ? kInnerMaxX : kInnerMinX, int16_t(p.y < 0 ? -kInnerY : kInnerY), z};
    const int32_t dx = p.x - corner.x, dy = p.y - corner.y;
    int32_t fx = 0, fy = 0;
    // The larger component is stretched to 1280 and the other scaled with it. For (2740, 840) the
    // corner is (2240, 640) and the offset (500, 200), so the far end is 1280 and 1280 * 200 / 500
    // = 512 away, at (3520, 1152). The tests against zero guard the divisions.
    if (std::abs(dx) >= std::abs(dy) && dx != 0) {
        fx = dx < 0 ? -kBarReach : kBarReach;
        fy = kBarReach * dy / std::abs(dx);
    } else if (dy != 0) {
        fy = dy < 0 ? -kBarReach : kBarReach;
        fx = kBarReach * dx / std::abs(dy);
    }
    *nearEnd = corner;
    *farEnd = SVector{int16_t(corner.x + fx), int16_t(corner.y + fy), z};
}

void mooInit(Object* obj, GameState* gs) {
    // The init handler runs a second time at cleanup, as asked for by OBJ_CLEANUP_INIT below; this
    // branch must return before the record is set up anew.
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (gs->camera != nullptr) cameraSetMode(gs->camera, 0);
        Object* h = hero(gs);
        const MooBossData* d = mooData(obj);
        // The hero's death keeps waiting for the cow only while the fight goes on: lives left and the
        // cow not beaten. A cow without a record never set the bit.
        const bool fightGoesOn = gs->lives > 0 && (d == nullptr || d->action != MOO_END);
        if (h != nullptr && !fightGoesOn) playerFlagsWord(h) &= ~kHeroBossFight;
        return;
    }
    // A cow whose type already has a record takes it over and resets it, so coming back does not
    // use up another slot.
    MooBossData* d = mooData(obj);
    if (d == nullptr) {
        // A level with more cow types than records: the extra cow stands still.
        if (gMoo.used >= kCowTypes) return;
        d = &gMoo.cows[gMoo.used++];
    }
    *d = MooBossData{};
    d->def = addr32(obj->def);
    if (Object* h = hero(gs)) playerFlagsWord(h) |= kHeroBossFight;
    d->hitPoints = d->maxHitPoints = kMooHitPoints;
    d->side = 1;
    d->action = MOO_START;
    d->turnStep = kMooTurnStep;
    d->pendingAction = -1;
    d->headAngle = kMooNoHead;
    d->animRate = -1;
    d->charges = 1;
    d->head[1].id = kPointTableEnd;
    // The whole trail starts at the cow's position, so the bars have a sensible place before it
    // has moved far enough to fill the trail.
    for (SVector& t : d->trail)
        t = obj->pos;
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_NOT_KEY_DRIVEN | OBJ_KEEP_ALIVE | OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 1;
    objectApplyPlacementKeys(obj, gs);
    startAnim(obj, MOO_ANIM_STRIKE_B);
    ObjectDef* barDef = objectDefFind("moobar__");
    for (int i = 0; i < kMooBars && barDef != nullptr; ++i) {
        Object* bar = objectSpawnChild(obj, barDef);
        objectRefSet(&d->bars[i], bar);
        // Bars 6 and 7, the pair close behind the cow, start locked: moobarCollide lets them bump
        // the hero without hurting him.
        d->barLocked[i] = i >= 6 ? 1 : 0;
    }
}

void mooProcess(Object* obj, GameState* gs) {
    MooBossData* data = mooData(obj);
    if (data == nullptr) return;
    Cow c{obj, *data, gs};
    MooBossData& d = *data;
    Object* h = hero(gs);
    // Looked up again each frame until it is found, since the lever's object may not be live when
    // the cow starts.
    if (objectRefGet(d.lever) == nullptr && groupCount(obj->placement) >= 2)
        objectRefSet(&d.lever, groupEntryObject(obj->placement, 2));
    // The hero's bearing measured from the cow's own facing, 0 being straight ahead. With bearing
    // 1000 and rot.z 1524 the facing is 500 and rel is 500. It is taken before the actions turn
    // the cow.
    const int32_t rel = wrapSigned(bearing(obj, h) - (obj->rot.z - 1024));
    objectAnimate(obj, d.animRate);
    if (d.action == MOO_FINISHED) return;

    // The hero's last hit point: the cow turns to him and plays its triumph before he dies.
    if (gs->hitPoints == 0 && d.pendingAction != MOO_TRIUMPH && d.action != MOO_TRIUMPH) c.turnThen(MOO_TRIUMPH, 1);

    // A shock phase that ends this frame leaves the actions to the next.
    const bool shockedAtStart = d.shockPhase != MOO_SHOCK_NONE;
    if (d.shockPhase == MOO_SHOCKED && animEnded(obj)) {
        d.shockPhase = MOO_SHOCK_NONE;
        // The music moves on at the first lost hit point and again at a third of the maximum,
        // where the grates break as well. With a maximum of 6 that is at 5 and at 2.
        if (d.hitPoints == d.maxHitPoints - 1) {
            gScriptServices.musicVariable(0, 1);
        } else if (d.hitPoints == d.maxHitPoints / 3) {
            gScriptServices.musicVariable(0, 2);
            breakGrates(obj);
        }
        c.enterIdle();
    } else if (d.shockPhase == MOO_DYING) {
        if (obj->frame > kFinalHoldFrame && h != nullptr) h->flags |= kPlayerHoldFlag;
        // The cow is hidden rather than killed, because it still has to run the end countdown. Its
        // shock object is dropped first, and the burst is made from its model.
        if (animEnded(obj)) {
            d.shockPhase = MOO_SHOCK_NONE;
            c.dropHeld();
            objectSetFlags(obj, kBurstFlags);
            obj->flags |= OBJ_HIDDEN;
            fxSpawnFromObjectModel(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, fxUpdateParticle,
                                   FX_SPAWN_SPIN);
            gScriptServices.soundPlayAt(obj, kBurstSound, (crt::rand() & 31) - 15, 250, 10000);
            d.countdown = kMooEndFrames;
            d.action = MOO_END;
        }
    }

    if (!shockedAtStart) {
        switch (d.action) {
        case MOO_END:
            if (h != nullptr) h->flags |= kPlayerHoldFlag;
            // The test for more than zero makes this fire once: the count stays at 0 afterwards,
            // while the hold on the hero is renewed each frame.
            if (d.countdown > 0 && --d.countdown == 0) {
                if (gs->camera != nullptr) cameraUnlock(gs->camera, 0xFFFFFFFFu);
                if (h != nullptr) objectSetRewardGold(h);
            }
            return;
        case MOO_START:
            d.flags |= MOO_HEAD_FOLLOWS;
            // The fight opens once the first animation, any voice line and the warp counter have
            // all finished.
            if (animEnded(obj) && voiceState == 0 && gs->warpCounter == 0) {
                c.pickSide();
                c.enterIdle();
            }
            break;
        case MOO_RUN: c.onRun(); break;
        case MOO_LEVER_PULL: c.onLeverPull(); break;
        case MOO_CHARGE: c.onCharge(); break;
        case MOO_STRIKE_NEAR: c.onStrikeNear(rel); break;
        case MOO_STRIKE: c.onStrike(rel); break;
        case MOO_RECOVER:
            if (animEnded(obj)) c.startTrackMove();
            break;
        case MOO_TRIUMPH: c.onTriumph(); break;
        default: break;
        }
        // Placed after the switch so that a turn begun by an action this frame already makes its
        // first step.
        if (d.action == MOO_TURN) c.onTurn();
    }

    c.head(rel);
    // Bits outside kMooFlagsKept last until here, so whatever reads them has to run earlier in the
    // frame.
    d.flags &= kMooFlagsKept;
    d.frameCounter += 1;
    // A thrown hero is held every frame until he is on the ground again.
    if (d.flags & MOO_HERO_THROWN) {
        if (h != nullptr && objectIsGrounded(h))
            d.flags &= ~uint16_t(MOO_HERO_THROWN);
        else if (h != nullptr)
            h->flags |= kPlayerHoldFlag;
    }
    // Copied after the actions have moved the cow, so the attached object matches its pose in the
    // same frame.
    if (Object* held = objectRefGet(d.held)) {
        held->anim = obj->anim;
        held->frame = obj->frame;
        held->pos = obj->pos;
        held->rot = obj->rot;
    }
    c.keepBars();
    // A position is recorded only when the cow moved in x or y; standing still must not draw the
    // bars in to it. The copy runs backward because the ranges overlap toward the higher end, and
    // entry 0 is the newest.
    if (obj->pos.x != obj->refPos.x || obj->pos.y != obj->refPos.y) {
        std::copy_backward(d.trail, d.trail + kMooTrail - 1, d.trail + kMooTrail);
        d.trail[0] = obj->pos;
    }
}

void mooCollide(Object* obj, GameState* gs) {
    const CollisionRecord* rec = obj->collision;
    Object* h = hero(gs);
    MooBossData* d = mooData(obj);
    if (rec == nullptr || h == nullptr || rec->other != h || d == nullptr) return;
    d->flags |= MOO_HERO_TOUCHED;
    // Null when the contact names no primitive of the cow. Neither the throw nor the run hit can
    // happen then, and the touch counts as a bump.
    const uint8_t* own = rec->thisPrim != 0 ? ptr32<const uint8_t>(rec->thisPrim, 6) : nullptr;
    if (d->action == MOO_CHARGE && rec->otherKind == 5) {
        if (own != nullptr && own[3] != 0) {
            d->flags |= MOO_HERO_THROWN;
            playerHurtByObject(obj, gs);
            callPlayerBounce(obj, gs);
            playerVelocity(h)[2] = kThrowRise;
            if (PlayerState* ps = playerState(gs)) {
                // The throw along the cow's heading (forward is -y), decaying as it goes.
                const int32_t s = rsin(obj->rot.z), co = rcos(obj->rot.z);
                // The sine and cosine are scaled by 4096. At rot.z 1024 the impulse is (150, 0)
                // and the damping (-8, 0), so the hero flies along +x and the damping works
                // against the throw.
                ps->setI16(pst::kImpulse, int16_t((kThrowImpulse * s) >> 12));
                ps->setI16(pst::kImpulse + 2, int16_t((-kThrowImpulse * co) >> 12));
                ps->setI16(pst::kImpulseDamping, int16_t((kThrowDecay * s) >> 12));
                ps->setI16(pst::kImpulseDamping + 2, int16_t((-kThrowDecay * co) >> 12));
            }
            return;
        }
    } else if (d->action == MOO_RUN && rec->otherKind == 1 && own != nullptr && own[4] != 0) {
        playerHurtWide(obj, gs);
        d->flags |= MOO_HERO_HURT;
        return;
    }
    // Every hero contact that neither threw nor hurt him ends here; onRun answers the bump with a
    // charge if it is free to choose one.
    d->flags |= MOO_HERO_BUMPED;
}

void moobarInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    obj->placement = nullptr;
    // The cow's keepBars sets the position and rotation, so the bar is taken off key driving.
    obj->flags |= OBJ_HIDDEN | OBJ_NOT_KEY_DRIVEN | OBJ_KEEP_ALIVE;
    obj->flags &= ~uint32_t(OBJ_KEY_MATRIX);
}

void moobarCollide(Object* obj, GameState* gs) {
    Object* cow = objectParent(obj);
    MooBossData* d = cow != nullptr ? mooData(cow) : nullptr;
    if (d == nullptr) return;
    const CollisionRecord* rec = obj->collision;
    if (rec == nullptr || rec->other != hero(gs)) return;
    // Stays -1 when the record no longer refers to this bar, which is then treated like an
    // unlocked one and hurts.
    int index = -1;
    for (int i = 0; i < kMooBars; ++i)
        if (objectRefGet(d->bars[i]) == obj) index = i;
    if (index < 0 || d->barLocked[index] == 0) {
        playerHurtWide(obj, gs);
        d->flags |= MOO_HERO_HURT;
    }
    d->flags |= MOO_HERO_BUMPED;
}

void mooShockFromLever(Object* cow, GameState*) {
    MooBossData* d = mooData(cow);
    // A shock during a running one is ignored, so each costs a single hit point. The test for hit
    // points also covers the dying cow, which has none left.
    if (d == nullptr || d->shockPhase == MOO_SHOCKED || d->hitPoints < 1) return;
    d->hitPoints -= 1;
    Object* held = objectRefGet(d->held);
    // A shock object still attached from an earlier hit is used again. A new one is kept in the
    // record, and the model change made here is reversed by dropHeld.
    if (held == nullptr) {
        if (ObjectDef* def = objectDefFind("mooelec_")) {
            held = objectSpawnChild(cow, def);
            if (held != nullptr) {
                objectRefSet(&d->held, held);
                held->flags |= 0x100000 | OBJ_KEEP_ALIVE;
                cow->model = 1;
            }
        }
    }
    if (held != nullptr) {
        held->anim = cow->anim;
        held->frame = cow->frame;
    }
    // With hit points left the cow only plays its shock, and mooProcess returns it to its run when
    // that ends. The last hit goes on to shut down the arena.
    if (d->hitPoints > 0) {
        startAnim(cow, MOO_ANIM_SHOCKED);
        d->shockPhase = MOO_SHOCKED;
        return;
    }
    forEachLiveGroupMember(cow, [](Object* member) {
        if (scriptNamed(member, "vandb___")) scriptData<ZapperData>(member).state = kZapperOff;
    });
    gScriptServices.soundPlayAt(cow, kShockSound, 32, 250, 10000);
    startAnim(cow, MOO_ANIM_FINAL);
    d->shockPhase = MOO_DYING;
    // The references are emptied along with the kill, so keepBars finds no pairs to place while
    // the cow dies.
    for (ObjectRef& ref : d->bars) {
        if (Object* bar = objectRefGet(ref)) objectKillEx(bar, 4, 0);
        objectRefSet(&ref, nullptr);
    }

}

// The empty row ends the table. The bars use the default process because the cow places them.
const ObjectScript kMooRows[] = {
    {"moo_____", "mooshu__", mooInit, mooProcess, mooCollide},
    {"moobar__", "mooshu__", moobarInit, objectDefaultProcess, moobarCollide},
    {},
};
