// Flying insect, crawler and robot.
#include "game/scripts/common/enemies.h"

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"

namespace {

// The insect's and the crawler's kill: the death effect and three collectables.
constexpr int32_t kKillMode = 5;
constexpr int32_t kKillDrops = 3;
// An attack of the hero: a primitive of class 6 or more.
constexpr int32_t kAttackClassAbove = 5;
// Patrol and the turn toward the hero share the larger limit. The chase gets half of it, so the
// insect corrects its heading more slowly while it follows the hero.
constexpr int32_t kPatrolTurn = 256, kChaseTurn = 128;
constexpr int32_t kHeightEase = 32;

const uint8_t* block(Addr32 params, uint32_t bytes) {
    return ptr32<const uint8_t>(params, bytes);
}

// Flying insect ----------------------------------------------------------------------------------------

struct BugData {
    ScriptWords engine;
    KeyCursor cursor; // its own cursor on its placement's first track
    // The z that the chase eases toward. Patrol takes its z from the track instead.
    int16_t height;
    // Jumps to chaseSpeed when a chase starts. Patrol lowers it again by 1 a frame, but just while
    // delay is running.
    int16_t speed;
    // Patrol frames left before the insect looks for the hero again.
    int16_t delay;
    // Compared directly with world positions. A chase starts with the hero strictly inside and
    // ends with the insect strictly outside.
    int16_t x0, y0, x1, y1;
    int16_t chaseSpeed;
};

// One frame of locomotion toward `target` at the insect's speed; the move's own result is not needed.
void bugMove(Object* obj, BugData& s, const SVector& target, int32_t turn, int32_t options) {
    TurnSpeed speed{s.speed, s.speed, s.speed};
    objectPlayKeyframes(obj, &speed, turn, 0, 0, &target, options);
}

// The track's position is used as a target to fly to, not as a place to be put at, so after a
// chase the insect flies back to its path instead of jumping there. The slowdown is tied to the
// delay: from 64, with a delay of 60, the speed is back at 24 after 40 frames. From 100 it has
// reached 40 when the delay ends, and it keeps that speed for the rest of the patrol.
void bugPatrol(Object* obj, BugData& s, const Object* hero) {
    if (const KeyTrack* track = objectKeyTrack(obj)) {
        keyTrackAdvance(track, &s.cursor);
        int16_t p[3];
        if (evalRotationTrack(track, &s.cursor, p)) bugMove(obj, s, SVector{p[0], p[1], p[2]}, kPatrolTurn, 0);
    }
    if (s.delay > 0) {
        --s.delay;
        if (s.speed > kBugPatrolSpeed) --s.speed;
        return;
    }
    if (hero != nullptr && s.x0 < hero->pos.x && hero->pos.x < s.x1 && s.y0 < hero->pos.y && hero->pos.y < s.y1)
        s.engine.state = BUG_TURNING;
}

// Turns on the spot, with no locomotion, until the heading matches exactly. The bearing is worked
// out from the placement's position, not from where the insect is now, and it follows the hero
// from frame to frame. Without a hero or a placement the state does not change.
void bugTurn(Object* obj, BugData& s, const Object* hero) {
    const Placement* p = obj->placement;
    if (hero == nullptr || p == nullptr) return;
    const int32_t target = objectYawFor(obj, ratan2(p->y() - hero->pos.y, p->x() - hero->pos.x) - 1024);
    turnToward(&obj->rot.z, target, kPatrolTurn);
    // turnToward leaves the heading wrapped, so the wrapped target is the one it can equal.
    if (fx::angleWrap(obj->rot.z) == target) {
        s.engine.state = BUG_CHASING;
        s.speed = s.chaseSpeed;
    }
}

// The move steers in x and y and leaves z alone, so the easing that follows is what sets the
// height. It is the insect's own position that ends the chase: a hero who steps outside the
// rectangle is still followed up to its edge.
void bugChase(Object* obj, BugData& s, const Object* hero) {
    if (hero != nullptr) bugMove(obj, s, SVector{hero->pos.x, hero->pos.y, s.height}, kChaseTurn, PLAY_OPT_KEEP_Z);
    objectEaseZ(kHeightEase, s.height, obj);
    // On the rectangle's edge it is still inside.
    if (obj->pos.x < s.x0 || obj->pos.x > s.x1 || obj->pos.y < s.y0 || obj->pos.y > s.y1) {
        // The speed stays at its chase value here, because patrol runs it down during the delay.
        s.engine.state = BUG_PATROL;
        s.delay = kBugLostDelay;
    }
}

// Crawler -----------------------------------------------------------------------------------------------

struct CrawlerData {
    ScriptWords engine;
};

// The last frame of the current animation (0 without one).
int32_t lastFrameOf(const Object* obj) {
    // Frames count from 0, so an animation of 12 frames ends at 11. With no frames the result is
    // 0, and an object at frame 0 then counts as finished.
    const int32_t n = animFrameCount(obj);
    return n > 0 ? n - 1 : 0;
}

// Robot -------------------------------------------------------------------------------------------------

struct RobotData {
    ScriptWords engine;
    int32_t hitPoints;
};

// Read in place of the block when a robot has no parameters, so hit points and base animation need
// no separate case. It covers just the fixed head, with no room for entries behind it.
constexpr uint8_t kRobotBuiltIn[robotp::kEntries] = {0, 0, 1, 0, 0, 0, 0, 0};

const uint8_t* robotBlock(const Object* obj) {
    return obj->params != 0 ? block(obj->params, robotp::kEntries) : kRobotBuiltIn;
}

// An index past the type's animations leaves the current one playing. Callers that also reset the
// frame do so whether or not the switch happened.
void setAnimIfPresent(Object* obj, int32_t anim) {
    if (obj->def != nullptr && anim < obj->def->animCount()) obj->anim = uint8_t(anim);
}

} // namespace

void bugInit(Object* obj, GameState*) {
    BugData& s = scriptData<BugData>(obj);
    s.speed = kBugPatrolSpeed;
    // The insect moves itself toward targets and advances its own cursor, so the engine must not
    // drive it along the keys as well.
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (obj->params != 0) {
        const uint8_t* b = block(obj->params, bugp::kBytes);
        s.height = rdI16(b + bugp::kHeight);
        s.x0 = rdI16(b + bugp::kX0);
        s.y0 = rdI16(b + bugp::kY0);
        s.x1 = rdI16(b + bugp::kX1);
        s.y1 = rdI16(b + bugp::kY1);
        const int16_t chase = rdI16(b + bugp::kChaseSpeed);
        // A chase speed of 0 in the block selects the default, so a block cannot ask for a
        // standing chase.
        s.chaseSpeed = chase != 0 ? chase : kBugDefaultChaseSpeed;
        return;
    }
    // The default rectangle is centred on the placement: one at x 1000, y 2000 gives x from -280
    // to 2280 and y from 80 to 3920. The block's rectangle, by contrast, is taken as it stands.
    const int32_t x = obj->placement != nullptr ? obj->placement->x() : obj->pos.x;
    const int32_t y = obj->placement != nullptr ? obj->placement->y() : obj->pos.y;
    s.height = kBugDefaultHeight;
    s.x0 = fx::trunc16(x - kBugDefaultReachX);
    s.x1 = fx::trunc16(x + kBugDefaultReachX);
    s.y0 = fx::trunc16(y - kBugDefaultReachY);
    s.y1 = fx::trunc16(y + kBugDefaultReachY);
    s.chaseSpeed = kBugDefaultChaseSpeed;
}

void bugProcess(Object* obj, GameState* gs) {
    BugData& s = scriptData<BugData>(obj);
    objectAnimate(obj, -1);
    const Object* hero = gs->player;
    switch (s.engine.state) {
    case BUG_PATROL:
        bugPatrol(obj, s, hero);
        break;
    case BUG_TURNING:
        bugTurn(obj, s, hero);
        break;
    case BUG_CHASING:
        bugChase(obj, s, hero);
        break;
    default:
        break;
    }
}

// The order of the tests matters for part 0, which can both be struck and hurt: an attack there
// kills the insect before the hero can be harmed. Part 1 can just be struck, so a weaker touch on
// it does nothing. Part 2 just hurts, even when the hero's primitive is an attack.
void bugCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (!contactHeroHit(c, gs)) return;
    const int32_t part = contactOwnPart(c);
    if ((part == 0 || part == 1) && contactClass(c) > kAttackClassAbove) {
        objectKillEx(obj, kKillMode, kKillDrops);
        return;
    }
    if (part == 0 || part == 2) {
        BugData& s = scriptData<BugData>(obj);
        playerHurtByObject(obj, gs);
        // Breaks off a chase or a turn, and each further hurting contact starts the delay afresh.
        s.engine.state = BUG_PATROL;
        s.delay = kBugHurtDelay;
    }
}

BugView bugView(Object* obj) {
    const BugData& s = scriptData<BugData>(obj);
    return {s.height, s.speed, s.delay, s.x0, s.y0, s.x1, s.y1, s.chaseSpeed};
}

void crawlerInit(Object* obj, GameState*) {
    scriptData<CrawlerData>(obj).engine.state = CRAWLER_CRAWLING;
    obj->anim = 0;
}

void crawlerProcess(Object* obj, GameState*) {
    CrawlerData& s = scriptData<CrawlerData>(obj);
    switch (s.engine.state) {
    case CRAWLER_CRAWLING:
        // Facing the way the spline moved it this frame, as drawn with its placement's yaw.
        obj->rot.z = int16_t(objectYawFor(obj, ratan2(obj->refPos.y - obj->pos.y, obj->refPos.x - obj->pos.x) - 1024));
        objectAnimate(obj, -1);
        break;
    case CRAWLER_CURLING:
        // Tested before animating, so the last frame is shown and then held: the curled state no
        // longer animates.
        if (obj->frame == lastFrameOf(obj))
            s.engine.state = CRAWLER_CURLED;
        else
            objectAnimate(obj, -1);
        break;
    default:
        break;
    }
}

// The first attack curls the crawler up and a later one kills it, but attacks during the curling
// animation are ignored, so one long swing cannot do both. Once it has begun to curl it no longer
// hurts the hero.
void crawlerCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (!contactHeroHit(c, gs)) return;
    CrawlerData& s = scriptData<CrawlerData>(obj);
    if (contactClass(c) > kAttackClassAbove) {
        if (s.engine.state == CRAWLER_CRAWLING) {
            s.engine.state = CRAWLER_CURLING;
            setAnimIfPresent(obj, 1);
            obj->frame = 0;
            // Takes the crawler off its spline so that it curls up where it was struck.
            obj->flags |= OBJ_NOT_KEY_DRIVEN;
        } else if (s.engine.state == CRAWLER_CURLED) {
            objectKillEx(obj, kKillMode, kKillDrops);
        }
        return;
    }
    if (s.engine.state == CRAWLER_CRAWLING) playerHurtByObject(obj, gs);
}

void gnrobotInit(Object* obj, GameState*) {
    scriptData<RobotData>(obj).hitPoints = rdI16(robotBlock(obj) + robotp::kHitPoints);
}

// Looks for the current key value among the block's entries and starts the animation listed for
// it. Once that animation reaches its last frame, the robot goes back to the base animation.
void gnrobotProcess(Object* obj, GameState*) {
    const uint8_t* b = robotBlock(obj);
    int32_t perObject = 0, relative = 0;
    KeySet* set = objectKeySet(obj, &perObject, &relative);
    const KeyTrack* track = set != nullptr ? set->track(kKeySetPosition) : nullptr;
    const int32_t t = keyTrackDuration(track, track != nullptr ? keyCursorA(obj, set, perObject, relative) : nullptr);
    // Without a block the count is forced to 0, since the address worked out in the loop would
    // start from a null one.
    const uint32_t count = obj->params != 0 ? rd32(b + robotp::kCount) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries follow the 8-byte head, 4 bytes each: entry 2 lies at offset 16.
        const uint8_t* e = block(obj->params + robotp::kEntries + robotp::kEntryBytes * i, robotp::kEntryBytes);
        // The loop goes on after a match, so of several entries with the same time the last one
        // that names a present animation wins.
        if (rdI16(e) != t) continue;
        setAnimIfPresent(obj, rd8(e + 2));
        obj->frame = 0;
    }
    objectAnimate(obj, -1);
    if (obj->frame == lastFrameOf(obj)) setAnimIfPresent(obj, rd8(b + robotp::kBaseAnim));
}

// A contact costs a hit point when the hero's class is above that of the robot's own part: 6
// against 5 counts, 5 against 5 does not. The contact kind is not tested, unlike for the insect
// and the crawler. While points remain, the touch operation runs on each contact, including one
// that has just cost a point.
void gnrobotCollide(Object* obj, GameState* gs) {
    RobotData& s = scriptData<RobotData>(obj);
    const CollisionRecord* c = obj->collision;
    if (c != nullptr && gs->player != nullptr && c->other == gs->player && contactOwnClass(c) < contactClass(c))
        s.hitPoints -= 1;
    if (s.hitPoints != 0)
        callObjectTouchPlayer(obj, gs);
    else
        objectKillUnlessDead(obj);
}

int32_t gnrobotHitPoints(Object* obj) {
    return scriptData<RobotData>(obj).hitPoints;
}

// The rows share one set of operations, so a change to the insect reaches each theme listed here.
// The empty row ends the list.
const ObjectScript kBugRows[] = {
    {"bug_____", "looney__", bugInit, bugProcess, bugCollide},
    {"bug_____", "kungfu__", bugInit, bugProcess, bugCollide},
    {"bug_____", "horror__", bugInit, bugProcess, bugCollide},
    {"bug_____", "train___", bugInit, bugProcess, bugCollide},
    {"bug_____", "prehst__", bugInit, bugProcess, bugCollide},
    {"bug_____", "circuit_", bugInit, bugProcess, bugCollide},
    {"bug_____", "vuzzil__", bugInit, bugProcess, bugCollide},
    {},
};

const ObjectScript kCrawlerRows[] = {
    {"crawler_", "scifi___", crawlerInit, crawlerProcess, crawlerCollide},
    {"crawler_", "looney__", crawlerInit, crawlerProcess, crawlerCollide},
    {"crawler_", "kungfu__", crawlerInit, crawlerProcess, crawlerCollide},
    {"crawler_", "circuit_", crawlerInit, crawlerProcess, crawlerCollide},
    {"crawler_", "prehst__", crawlerInit, crawlerProcess, crawlerCollide},
    {},
};

const ObjectScript kGnrobotRows[] = {
    {"gnrobot_", "spy_____", gnrobotInit, gnrobotProcess, gnrobotCollide},
    {},
};
