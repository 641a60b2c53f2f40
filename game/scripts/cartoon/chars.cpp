/*
 * Runs four scripted objects: a mushroom that drops collectables when hit, a flower that bites, a
 * prop that animates on request, and a ball that follows its parent's key path. The rows at the
 * end bind each one's init, process and collide functions to a script name. Init resets the
 * per-object script data, so it has to run before the other two. Process advances a small state
 * machine once a frame, while the mushroom's and flower's collide functions only switch the state
 * and leave process to play it out. Tuning comes from optional type data and placement parameters,
 * with built-in defaults or zeros when the address is 0.
 */
#include "game/scripts/cartoon/chars.h"

#include "game/objects/objref.h"
#include "game/render/model.h"
#include "game/render/segxform.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/player/playercarry.h"
#include "game/player/playerdamage.h"
#include "game/scripts/cartoon/fallobj.h"
#include "game/scripts/common/services.h"
#include "game/render/fx.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/matrixrecord.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/shell/collect.h"
#include "platform/sys/crt.h"

namespace {

// ---- Mushroom ------------------------------------------------------------------------------------------

constexpr uint32_t kBounceDive = 32, kRebound = 128;

FunguyData& fungus(Object* obj) {
    return scriptData<FunguyData>(obj);
}

// The record's words, or the default record's.
struct FunguyRecord {
    // Holds a squared distance, compared directly with the squared distance to the hero, so no
    // square root is needed.
    int32_t radius2 = kFunguyDefaultRadius2;
    uint32_t rules = kFunguyRuleAttack | kFunguyRuleBounce;
    int32_t idleCount = 1;
    Addr32 idleList = 0;
    int32_t reactionCount = 1;
    Addr32 reactionList = 0;
    uint8_t hitAnim = 2;
    int32_t dropCount = 1;
    Addr32 dropList = 0;
    int32_t minWait = kFunguyDefaultMinWait, maxWait = kFunguyDefaultMaxWait;
    int32_t drops = kFunguyDefaultDrops;
};

// Returns a copy, decoded afresh by each caller. Address 0 yields the member defaults, whose list
// addresses stay 0 so that listAnim and dropPoint supply built-in entries.
FunguyRecord funguyRecord(Addr32 at) {
    FunguyRecord r;
    if (at == 0) return r;
    const uint8_t* p = ptr32<const uint8_t>(at, funguyt::kBytes);
    r.radius2 = rdI32(p + funguyt::kRadius2);
    r.rules = rd32(p + funguyt::kRules);
    r.idleCount = rdI32(p + funguyt::kIdleCount);
    r.idleList = rd32(p + funguyt::kIdleList);
    r.reactionCount = rdI32(p + funguyt::kReactionCount);
    r.reactionList = rd32(p + funguyt::kReactionList);
    r.hitAnim = p[funguyt::kHitAnim];
    r.dropCount = rdI32(p + funguyt::kDropCount);
    r.dropList = rd32(p + funguyt::kDropList);
    r.minWait = rdI32(p + funguyt::kMinWait);
    r.maxWait = rdI32(p + funguyt::kMaxWait);
    r.drops = rdI32(p + funguyt::kDrops);
    return r;
}

// Entry i of a list of animations; the default record's lists are {0} (idle) and {1} (reactions). An
// empty list keeps animation 0.
uint8_t listAnim(Addr32 list, int32_t count, int32_t i, uint8_t fallback) {
    // This test also protects the modulo below from a zero count. The modulo wraps the index: with
    // 3 entries, index 4 reads entry 1, and only the first byte of an entry is the animation.
    if (count <= 0) return 0;
    if (list == 0) return fallback;
    return ptr32<const uint8_t>(list + funguyt::kEntryBytes * uint32_t(i % count), funguyt::kEntryBytes)[0];
}

// One place and moment of a drop: the frame of the hit animation, the throw offset, and the model
// segment it leaves from. Frame -1 means the end of the animation.
struct DropPoint {
    int32_t frame;
    int16_t offset[3];
    int16_t segment;
};
// Without a list the single default point has frame -1, so the drop comes when the hit animation
// ends, thrown straight up from segment 0.
DropPoint dropPoint(const FunguyRecord& r, int32_t i) {
    if (r.dropList == 0) return {-1, {0, 0, kFunguyDefaultDropRise}, 0};
    const uint8_t* p = ptr32<const uint8_t>(r.dropList + funguyd::kBytes * uint32_t(i), funguyd::kBytes);
    return {rdI32(p + funguyd::kFrame),
            {rdI16(p + funguyd::kOffset), rdI16(p + funguyd::kOffset + 2), rdI16(p + funguyd::kOffset + 4)},
            rdI16(p + funguyd::kSegment)};
}

bool animEnded(const Object* obj) {
    return obj->frame >= animLastFrame(obj);
}

// Rewinds only when the number changes, so it can be called every frame without restarting the
// clip. Code that must restart the same clip writes anim and frame itself, as funguyCollide does.
void setAnim(Object* obj, uint8_t anim) {
    if (obj->anim != anim) {
        obj->anim = anim;
        obj->frame = 0;
    }
}

// A collectable from the point's segment, thrown with the point's offset turned by that segment's world
// rotation (the object's own where the frame has no segment matrices).
void dropCollectible(Object* obj, const DropPoint& d) {
    const int32_t local[3] = {d.offset[0], d.offset[1], d.offset[2]};
    int32_t v[3];
    SVector from = obj->pos;
    const Model* model = objectModel(obj);
    // A negative segment, or one beyond the model's count, falls through to the object's own
    // rotation and position instead of indexing outside the matrices.
    if (obj->segmentXforms != nullptr && model != nullptr && d.segment >= 0 &&
        uint32_t(d.segment) < model->segmentCount()) {
        const MatrixRecord& m = obj->segmentXforms[d.segment];
        matrixApply12(m.m, local, v);
        from = SVector{clamp16(m.t[0]), clamp16(m.t[1]), clamp16(m.t[2])};
    } else {
        int16_t r[3][3];
        objectRotation(obj, r);
        matrixApply12(r, local, v);
    }
    // The spawn can fail and return null. The start position is written afterwards because the
    // spawn call is given only the object and the velocity, not the segment's position.
    if (Object* c = spawnCollectibleDrop(obj, v[0], v[1], v[2], 0, 0, kFunguyDropFall)) c->pos = from;
}

// The points of the hit animation due at `frame` (-1: its end) drop, while any drops are left.
void dropAt(Object* obj, const FunguyRecord& r, int32_t frame) {
    // A hit lowers the counter before its animation plays, so 0 still pays out and -1 does not.
    // With 1 drop allowed, the first hit leaves 0 and drops; the second leaves -1 and drops
    // nothing.
    if (fungus(obj).dropsLeft < 0) return;
    for (int32_t i = 0; i < r.dropCount; ++i) {
        const DropPoint d = dropPoint(r, i);
        if (d.frame == frame) dropCollectible(obj, d);
    }
}

bool heroWithin(const Object* obj, const GameState* gs, int32_t radius2) {
    const Object* hero = gs->player;
    if (hero == nullptr) return false;
    // The differences are widened to 64 bits so that the sum of squares cannot overflow. The
    // comparison is strict: a hero exactly at the radius is outside.
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
    return dx * dx + dy * dy + dz * dz < int64_t(radius2);
}

} // namespace

// The maximum itself is not reached: 30 and 90 give 30 to 89. Equal or reversed bounds return the
// minimum, which also keeps the modulo away from zero.
int32_t funguyWait(int32_t minimum, int32_t maximum) {
    if (maximum <= minimum) return minimum;
    return minimum + int32_t(uint32_t(crt::rand()) % uint32_t(maximum - minimum));
}

void funguyInit(Object* obj, GameState*) {
    FunguyData& s = fungus(obj);
    // Init also serves as the cleanup call. That pass must return before the reset below, since it
    // saves the remaining drops in the parameter word from which a later init reads them back; an
    // exhausted mushroom therefore stays exhausted.
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (obj->params != 0) wr32(ptr32<uint8_t>(obj->params, 4), uint32_t(s.dropsLeft));
        return;
    }
    s = FunguyData{};
    s.record = obj->typeData;
    const FunguyRecord r = funguyRecord(s.record);
    // When a parameter word exists it takes precedence over the record's drop count, on the first
    // init as well.
    s.dropsLeft = obj->params != 0 ? rdI32(ptr32<const uint8_t>(obj->params, 4)) : r.drops;
    obj->flags |= OBJ_CLEANUP_INIT;
}

void funguyProcess(Object* obj, GameState* gs) {
    FunguyData& s = fungus(obj);
    const FunguyRecord r = funguyRecord(s.record);
    // Counts down in every state and may run below zero. A wait of 30 set at the end of a reaction
    // first tests as expired on the 31st following call.
    s.wait -= 1;
    switch (s.state) {
    case FUNGUY_IDLE:
        setAnim(obj, listAnim(r.idleList, r.idleCount, s.idleIndex, 0));
        objectAnimate(obj, -1);
        if (animEnded(obj)) {
            // The index moves on at the end of each idle clip, and setAnim picks up the new entry
            // on the next call. An empty list holds it at 0 and avoids a modulo by zero.
            s.idleIndex = r.idleCount > 0 ? (s.idleIndex + 1) % r.idleCount : 0;
            // A reaction can start only as an idle clip ends, so a hero who comes near in mid-clip
            // is noticed at its last frame. The count test guards the modulo in the random pick.
            if (heroWithin(obj, gs, r.radius2) && s.wait < 0 && r.reactionCount > 0) {
                s.reactionIndex = int32_t(uint32_t(crt::rand()) % uint32_t(r.reactionCount));
                s.state = FUNGUY_REACTING;
                obj->anim = listAnim(r.reactionList, r.reactionCount, s.reactionIndex, 1);
                obj->frame = 0;
            }
        }
        break;
    case FUNGUY_REACTING:
        setAnim(obj, listAnim(r.reactionList, r.reactionCount, s.reactionIndex, 1));
        objectAnimate(obj, -1);
        if (animEnded(obj)) {
            s.state = FUNGUY_IDLE;
            s.wait = funguyWait(r.minWait, r.maxWait);
        }
        break;
    case FUNGUY_HIT: {
        setAnim(obj, r.hitAnim);
        // Drops are tested before the animation advances, so a point set at frame 0 gets its turn
        // after funguyCollide rewinds the clip. Points marked -1 wait for the end test below.
        dropAt(obj, r, obj->frame);
        objectAnimate(obj, -1);
        if (animEnded(obj)) {
            s.state = FUNGUY_IDLE;
            dropAt(obj, r, -1);
        }
        break;
    }
    default:
        break;
    }
}

void funguyCollide(Object* obj, GameState* gs) {
    FunguyData& s = fungus(obj);
    // Contacts during the hit animation are ignored, so one swing that touches for several frames
    // costs a single drop.
    if (!contactIsPlayerAttack(obj->collision, gs) || s.state == FUNGUY_HIT) return;
    const FunguyRecord r = funguyRecord(s.record);
    const uint32_t state = playerStateWord(gs->player);
    // State 32 counts under either rule, because the attack rule accepts every state except 128. A
    // record with only the bounce rule reacts to state 32 alone, and state 128 never hits.
    const bool hit = (state == kBounceDive && (r.rules & kFunguyRuleBounce)) ||
                     (state != kRebound && (r.rules & kFunguyRuleAttack));
    if (!hit) return;
    obj->flags2 |= kFunguyHitFlag2;
    obj->anim = r.hitAnim;
    obj->frame = 0;
    s.state = FUNGUY_HIT;
    // Stops at -1, the value dropAt reads as used up; later hits still play the animation.
    if (s.dropsLeft >= 0) s.dropsLeft -= 1;
}

// ---- Biting flower --------------------------------------------------------------------------------------

namespace {

DaisyData& daisy(Object* obj) {
    return scriptData<DaisyData>(obj);
}

// Without parameters the block keeps its defaults. It is decoded on each use, so changes to the
// parameters take effect at once.
DaisyBlock daisyBlock(const Object* obj) {
    DaisyBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, daisyp::kBytes);
    b.aimMode = rd32(p + daisyp::kAimMode);
    b.arcStart = rdI16(p + daisyp::kArcStart);
    b.arcEnd = rdI16(p + daisyp::kArcEnd);
    return b;
}

struct DaisyRadii {
    int32_t notice = kDaisyNotice, bite = kDaisyBite;
};
DaisyRadii daisyRadii(const Object* obj) {
    DaisyRadii r;
    if (obj->typeData == 0) return r;
    const uint8_t* p = ptr32<const uint8_t>(obj->typeData, daisyt::kBytes);
    r.notice = rdI16(p + daisyt::kNotice);
    r.bite = rdI16(p + daisyt::kBite);
    return r;
}

// The head sphere's words: its centre, radius and radius squared.
struct HeadPose {
    int16_t x, y, z;
};
// The bite's reach by frame, from frame 32 to 42.
constexpr HeadPose kBitePoses[11] = {{0, 500, 500},   {0, 300, 700},   {0, 100, 900},  {0, 0, 1000},
                                     {0, -200, 800},  {0, -400, 700},  {0, -600, 600}, {0, -800, 500},
                                     {0, -1000, 400}, {0, -1100, 200}, {0, -1100, 200}};
// kBiteOff is the frame after the last of the 11 poses, where the head sphere is withdrawn. The
// hurt window is inclusive at both ends, frames 40 to 43.
constexpr int32_t kBiteFirst = 32, kBiteOff = 43, kBitePuffFrame = 41, kBiteHurtFirst = 40, kBiteHurtLast = 43;
constexpr int16_t kBitePuff[3] = {0, -1100, 0};
constexpr int16_t kWatchHold = 13;
// Scales for the recovery, where 4096 is full size: small alternating steps up to 800, then a jump
// to 4400 and a wobble that closes in on 4096.
constexpr int16_t kSpring[22] = {200,  100,  300,  200,  400,  300,  500,  400,  600,  500,  700,
                                 600,  800,  700,  4400, 3800, 4300, 3900, 4200, 4000, 4150, 4050};

// Writes into the model's own collision sphere, so objects whose head was found in the same model
// share the change. The squared radius is stored beside the radius and must be updated with it.
void setHead(Object* obj, const HeadPose& at, uint16_t radius) {
    const Addr32 head = daisy(obj).head;
    if (head == 0) return;
    uint8_t* h = ptr32<uint8_t>(head, 12);
    wr16(h + 0, uint16_t(at.x));
    wr16(h + 2, uint16_t(at.y));
    wr16(h + 4, uint16_t(at.z));
    wr16(h + 6, radius);
    wr32(h + 8, uint32_t(radius) * radius);
}

// The centre of the current model's sphere numbered 1, searched through its segments' sphere sets.
Addr32 findHead(const Object* obj) {
    // Walks segment, sphere set and sphere, and stops at the first match. The result points at the
    // centre words inside the sphere, not at its start, as setHead expects; 0 means no head and
    // turns setHead into a no-op.
    const Model* model = objectModel(obj);
    if (model == nullptr) return 0;
    const Addr32 table = rd32(model->raw + 12);
    if (table == 0) return 0;
    for (uint32_t seg = 0; seg < model->segmentCount(); ++seg) {
        const Addr32 set = rd32(ptr32<const uint8_t>(table + coll::kSegCollBytes * seg, coll::kSegCollBytes));
        if (set == 0) continue;
        const uint8_t* s = ptr32<const uint8_t>(set, 8);
        const uint32_t count = rd32(s);
        const Addr32 array = rd32(s + 4);
        for (uint32_t i = 0; i < count; ++i) {
            const Addr32 sphere = array + coll::kSphereBytes * i;
            if (ptr32<const uint8_t>(sphere, coll::kSphereBytes)[coll::kSphereKind] == kDaisyHeadNumber)
                return sphere + coll::kSphereCentre;
        }
    }
    return 0;
}

bool daisyAnimEnded(const Object* obj) {
    return obj->frame >= animLastFrame(obj);
}

// State changes go through here so that the entry flag is raised with them; the new state's
// one-time setup then runs on the next process call.
void enter(DaisyData& s, int16_t state) {
    s.state = state;
    s.entry = 1;
}

int64_t heroDistance2(const Object* obj, const GameState* gs) {
    const Object* hero = gs->player;
    // The largest distance makes each radius test fail, so callers need no null check for the
    // hero.
    if (hero == nullptr) return INT64_MAX;
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
    return dx * dx + dy * dy + dz * dz;
}

bool heroWithinRadius(const Object* obj, const GameState* gs, int32_t r) {
    return heroDistance2(obj, gs) < int64_t(r) * r;
}

int32_t heroBearing(const Object* obj, const GameState* gs) {
    const Object* hero = gs->player;
    // The mask brings negative angles into one turn of 4096: -1024 becomes 3072.
    return hero != nullptr ? ratan2(hero->pos.y - obj->pos.y, hero->pos.x - obj->pos.x) & 4095 : 0;
}

void turnToHero(Object* obj, const GameState* gs) {
    // Yaw leads the bearing by a quarter turn, 1024, so a hero at bearing 0 is faced at yaw 1024.
    // This turn ignores the arc limits; turnToTarget applies them.
    if (gs->player != nullptr) turnToward(&obj->rot.z, heroBearing(obj, gs) + 1024, kDaisyTurn);
}

void turnToTarget(Object* obj, const GameState* gs) {
    if (gs->player == nullptr) return;
    turnToward(&obj->rot.z, daisyAimBearing(heroBearing(obj, gs), daisyBlock(obj)) + 1024, kDaisyTurn);
}

void setScale(Object* obj, int32_t v) {
    obj->scale = SVector{int16_t(v), int16_t(v), int16_t(v)};
}

void daisyWakeAll(Object* obj) {
    // Group members can run other scripts, whose data has a different layout, so the name is
    // checked before the data is touched. Only resting flowers wake: the one that is biting keeps
    // its state.
    forEachLiveGroupMember(obj, [](Object* o) {
        if (o->def == nullptr || std::memcmp(ptr32<char>(o->def->scriptName(), 8), "daisy___", 8) != 0) return;
        DaisyData& d = daisy(o);
        if (d.state == DAISY_IDLE || d.state == DAISY_WATCHING || d.state == DAISY_IDLE2) enter(d, DAISY_WAKING);
    });
}

void idle(Object* obj, DaisyData& s, GameState* gs) {
    const DaisyBlock b = daisyBlock(obj);
    const DaisyRadii r = daisyRadii(obj);
    if (s.entry) setAnimation(obj, 0, 0);
    const int32_t yaw = obj->rot.z & 4095;
    // A yaw resting exactly on an arc limit usually means the target was clamped there, with the
    // hero beyond the arc, so no bite starts. The same 1024 offset is added here as in
    // turnToTarget.
    const bool atArcEnd = yaw == ((b.arcStart + 1024) & 4095) || yaw == ((b.arcEnd + 1024) & 4095);
    if (b.aimMode == 1 && heroWithinRadius(obj, gs, r.bite) && s.cooldown == 0 && !atArcEnd) {
        enter(s, DAISY_BITE);
        return;
    }
    if (heroWithinRadius(obj, gs, r.notice)) turnToTarget(obj, gs);
    objectAnimate(obj, -1);
    if (daisyAnimEnded(obj)) {
        // One idle end in four leads to the second idle. Otherwise only aim mode 0 may start
        // watching, just as only mode 1 may bite.
        if ((crt::rand() & 3) == 0)
            enter(s, DAISY_IDLE2);
        else if (b.aimMode == 0 && heroWithinRadius(obj, gs, kDaisyWatchReach))
            enter(s, DAISY_WATCHING);
    }
}

void waking(Object* obj, DaisyData& s) {
    if (s.entry) {
        setAnimation(obj, 1, 0);
        // Counts clip ends: animation 1 once, bringing it to 5, then animation 2 five times,
        // bringing it to 0.
        s.repeat = 6;
    }
    if (s.repeat > 0) {
        objectAnimate(obj, -1);
        if (daisyAnimEnded(obj)) {
            s.repeat -= 1;
            if (s.repeat == 5) setAnimation(obj, 2, 0);
            if (s.repeat == 0) {
                setAnimation(obj, 1, 0);
                // Jumps to the last frame of animation 1 so that the steps below can play it
                // backwards by hand, one frame a call, until the flower is back at rest.
                obj->frame = int16_t(animLastFrame(obj));
            }
        }
        return;
    }
    if (obj->frame > 0) obj->frame -= 1;
    if (obj->frame <= 0) enter(s, DAISY_IDLE);
}

void bite(Object* obj, DaisyData& s, GameState* gs) {
    if (s.entry) setAnimation(obj, 6, 0);
    turnToHero(obj, gs);
    objectAnimate(obj, -1);
    const int32_t f = obj->frame;
    // The head sphere follows the bite through the table: frame 35 uses entry 3, centre (0, 0,
    // 1000). At frame 43 it shrinks to radius 1 at the origin.
    if (f >= kBiteFirst && f < kBiteOff) setHead(obj, kBitePoses[f - kBiteFirst], kDaisyBiteRadius);
    if (f == kBiteOff) setHead(obj, HeadPose{0, 0, 0}, 1);
    if (f == kBitePuffFrame) {
        SVector at{};
        aimSegments(obj, kBitePuff[0], kBitePuff[1], kBitePuff[2], &at);
        spawnLandingPuff(at, s.puffDef != 0 ? ptr32<const ObjectDef>(s.puffDef) : nullptr, gFxSystem);
    }
    if (daisyAnimEnded(obj)) enter(s, DAISY_AFTER_BITE);
}

} // namespace

// Limits a bearing to the arc in mode 1. An arc whose start exceeds its end passes through 0: with
// start 3500 and end 500, bearing 100 is kept, 1000 lies below the midpoint 2000 and becomes 500,
// and 3000 becomes 3500.
int32_t daisyAimBearing(int32_t b, const DaisyBlock& block) {
    b &= 4095;
    if (block.aimMode != 1) return b;
    const int32_t start = block.arcStart, end = block.arcEnd;
    if (start <= end) return std::clamp(b, start, end);
    if (b > end && b < start) return b < (start + end) / 2 ? end : start;
    return b;
}

void daisyInit(Object* obj, GameState*) {
    DaisyData& s = daisy(obj);
    s = DaisyData{};
    enter(s, DAISY_IDLE);
    // Must follow the reset above, which would otherwise clear the address again.
    s.head = findHead(obj);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = int16_t(daisyBlock(obj).aimMode);
    if (Placement* p = obj->placement) {
        obj->rot = SVector{p->rotX(), p->rotY(), p->yaw()};
        for (int k = 0; k < 3; ++k)
            wr16(p->raw + 8 + 2 * k, 0);
    }
    const ObjectDef* puff = objectDefFind("elmpuff_");
    const ObjectDef* funfx = objectDefFind("funfx___");
    s.puffDef = puff != nullptr ? addr32(puff) : 0;
    s.funfxDef = funfx != nullptr ? addr32(funfx) : 0;
}

void daisyProcess(Object* obj, GameState* gs) {
    DaisyData& s = daisy(obj);
    if (s.cooldown > 0) s.cooldown -= 1;
    // Both values are saved before the handlers run, because enter may change them. The check at
    // the end uses them to clear the flag only when the state stayed the same, so a new state
    // keeps its entry step.
    const bool entry = s.entry != 0;
    const int16_t state = s.state;
    switch (state) {
    case DAISY_IDLE:
        idle(obj, s, gs);
        break;
    case DAISY_WAKING:
        waking(obj, s);
        break;
    case DAISY_AFTER_BITE:
        if (entry) setAnimation(obj, 3, 0);
        turnToHero(obj, gs);
        objectAnimate(obj, -1);
        if (daisyAnimEnded(obj)) {
            s.cooldown = kDaisyCooldown;
            enter(s, DAISY_IDLE);
        }
        break;
    case DAISY_WATCHING:
        if (entry) {
            setAnimation(obj, 4, 0);
            s.far = 0;
        }
        turnToHero(obj, gs);
        // Once set, this stays set until the state is entered again: the clip holds at frame 13
        // while the hero is near, then runs to its end even if the hero returns.
        if (!heroWithinRadius(obj, gs, kDaisyWatchReach)) s.far = 1;
        if (obj->frame < kWatchHold || s.far) obj->frame = int16_t(std::min(obj->frame + 1, animLastFrame(obj)));
        if (daisyAnimEnded(obj)) enter(s, DAISY_IDLE);
        break;
    case DAISY_IDLE2:
        if (entry) setAnimation(obj, 5, 0);
        objectAnimate(obj, -1);
        if (daisyAnimEnded(obj)) enter(s, DAISY_IDLE);
        break;
    case DAISY_BITE:
        bite(obj, s, gs);
        break;
    case DAISY_HIT:
        if (entry) {
            // A hit can interrupt a bite while the head sphere is extended, so it is pulled in
            // here; the bite's own withdrawal at frame 43 would not be reached.
            setHead(obj, HeadPose{0, 0, 0}, 1);
            setAnimation(obj, 7, 0);
        }
        // Shrinks a step each frame down to a floor. The small size lasts through the dizzy state
        // until the recovery springs it back.
        setScale(obj, std::max<int32_t>(obj->scale.x - kDaisyHitShrink, kDaisySmallest));
        objectAnimate(obj, -1);
        if (daisyAnimEnded(obj)) enter(s, DAISY_DIZZY);
        break;
    case DAISY_DIZZY:
        if (entry) {
            objectSpawnStars(obj, 64, 2048, 13, 2048, 120);
            setAnimation(obj, 0, 0);
            s.loops = 3;
            gScriptServices.soundPlayAt(obj, kDaisyDizzySound, 0, 80, 3500);
        }
        objectAnimate(obj, -1);
        // The counter drops only when a clip ends, because the second operand is skipped
        // otherwise; three ends finish the state.
        if (daisyAnimEnded(obj) && --s.loops < 1) {
            enter(s, DAISY_RECOVER);
            s.recover = 60;
        }
        break;
    case DAISY_RECOVER:
        if (entry) setAnimation(obj, 0, 0);
        objectAnimate(obj, -1);
        s.recover -= 1;
        // The first 30 frames stay small. At 29 the index is 1, at 16 it is 14 and the scale leaps
        // to 4400, and from 8 down the scale is 4096.
        if (s.recover < 30 && s.recover >= 1) {
            const int32_t i = 30 - s.recover;
            setScale(obj, i < 22 ? kSpring[i] : 4096);
        }
        if (s.recover == 10) gScriptServices.soundPlayAt(obj, kDaisyRecoverSound, 0, 100, 3500);
        if (s.recover < 1) {
            setScale(obj, 4096);
            enter(s, DAISY_IDLE);
        }
        break;
    default:
        break;
    }
    // The entry step ran this frame unless the state changed on it.
    if (entry && s.state == state) s.entry = 0;
}

void daisyCollide(Object* obj, GameState* gs) {
    DaisyData& s = daisy(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return;
    Object* hero = gs->player;
    // The bite hurts only through the head sphere, within the frame window, and while the hero is
    // at full scale. Returning afterwards keeps the same contact from also counting as an attack
    // on the flower.
    if (contactHeroHit(c, gs) && contactOwnPart(c) == kDaisyHeadNumber && s.state == DAISY_BITE &&
        obj->frame >= kBiteHurtFirst && obj->frame <= kBiteHurtLast && hero != nullptr && hero->scale.z == 4096) {
        playerHurtShock(obj, gs, kDaisyShock);
        if (gs->hitPoints > 0) objectSpawnStars(hero, 20, 8192, 13, 8192, 120);
        daisyWakeAll(obj);
        return;
    }
    // The range test depends on the order of the state values: those from DAISY_HIT to
    // DAISY_RECOVER ignore further attacks, so a stunned flower is not restarted.
    if (contactIsPlayerAttack(c, gs) && (s.state < DAISY_HIT || s.state > DAISY_RECOVER)) {
        obj->flags2 |= kDaisyHitFlag2;
        enter(s, DAISY_HIT);
    }
}

// ---- Prop on request ----------------------------------------------------------------------------------

namespace {

DoeboyData& doeboy(Object* obj) {
    return scriptData<DoeboyData>(obj);
}

// Missing parameters read as 0, which means no cool-down and no signal.
uint32_t doeboyWord(const Object* obj, uint32_t at) {
    return obj->params != 0 ? rd32(ptr32<const uint8_t>(obj->params, doeboyp::kBytes) + at) : 0;
}

uint32_t requestWord(const Object* obj) {
    return obj->placement != nullptr ? rd32(obj->placement->raw + kDoeboyRequest) : 0;
}

void clearRequest(Object* obj) {
    if (obj->placement != nullptr) wr32(obj->placement->raw + kDoeboyRequest, 0);
}

} // namespace

void doeboyRequest(Placement* placement, uint16_t use, uint16_t animation) {
    // Packs the use word low and the animation high: use 1 with animation 3 gives 0x00030001. A
    // zero use with a nonzero animation still starts the prop, but leaves its current animation in
    // place.
    wr32(placement->raw + kDoeboyRequest, uint32_t(use) | uint32_t(animation) << 16);
}

void doeboyInit(Object* obj, GameState*) {
    doeboy(obj) = DoeboyData{};
    obj->flags &= ~kDoeboyStartFlag;
}

void doeboyProcess(Object* obj, GameState* gs) {
    DoeboyData& s = doeboy(obj);
    if (s.state == DOEBOY_WAITING) {
        const uint32_t request = requestWord(obj);
        if (request != 0 || (obj->flags & kDoeboyStartFlag)) {
            s.cooldown = int32_t(doeboyWord(obj, doeboyp::kCooldown));
            if ((request & 0xFFFF) != 0) setAnimation(obj, int32_t(request >> 16), 0);
            s.state = DOEBOY_PLAYING;
            // Cleared as soon as it is taken. The second clear, when the animation ends, discards
            // a request made during play, so requests do not queue.
            clearRequest(obj);
        }
    } else {
        objectAnimate(obj, -1);
        if (obj->flags2 & OBJ2_ANIM_ENDED) {
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
            s.state = DOEBOY_WAITING;
            obj->flags &= ~kDoeboyStartFlag;
            clearRequest(obj);
        }
    }
    // Runs in both states, so the player is carried whether or not the prop is animating. The
    // service may be unset.
    if (gObjectServices.callObjectCarryPlayer != nullptr) gObjectServices.callObjectCarryPlayer(obj, gs);
    if (s.cooldown > 0) s.cooldown -= 1;
}

void doeboyCollide(Object* obj, GameState* gs) {
    DoeboyData& s = doeboy(obj);
    const Addr32 signal = doeboyWord(obj, doeboyp::kSignal);
    // Playing also sets the cool-down, so attacks do not signal until it has run out, even if the
    // animation ends sooner.
    if (!contactIsPlayerAttack(obj->collision, gs) || s.cooldown != 0 || signal == 0) return;
    scriptSignalForced(obj, signal);
    // The hit holds the next one off for the cool-down, so that one swing's several contacts run the
    // signal once.
    s.cooldown = int32_t(doeboyWord(obj, doeboyp::kCooldown));
}

// ---- Rolling ball --------------------------------------------------------------------------------------

void bowlingInit(Object* obj, GameState*) {
    BowlingData& s = scriptData<BowlingData>(obj);
    s = BowlingData{};
    Object* parent = objectParent(obj);
    // Returning here leaves the parent reference empty, which bowlingProcess treats as a lost
    // parent, ending the ball on its first call.
    if (parent == nullptr || parent->placement == nullptr) return;
    objectRefSet(&s.parent, parent);
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    // The ball has no path of its own; it runs along the key set of the parent's placement.
    s.keySet = parent->placement->keySet();
}

void bowlingProcess(Object* obj, GameState*) {
    BowlingData& s = scriptData<BowlingData>(obj);
    if (objectRefGet(s.parent) == nullptr) {
        objectKillUnlessDead(obj);
        return;
    }
    // A nonzero result ends the ball. Until then the position and rotation kept in the script data
    // carry the evaluation from one call to the next.
    if (objectEvalKeys(obj, &s.position, &s.rotation, nullptr, 1) != 0) {
        objectKillEx(obj, 5, -1);
        return;
    }
    // Equality makes this happen once, on the call where the age reaches the limit; the ball is
    // held alive only for its first frames.
    if (++s.age == kBowlingKeepAliveFrames) obj->flags &= ~OBJ_KEEP_ALIVE;
}

void bowlingCollide(Object*, GameState*) {}

// Names are padded with underscores to eight characters. The flower's name is also compared byte
// for byte in daisyWakeAll, so the two must change together.
const ObjectScript kCharsRows[] = {
    {"daisy___", "looney__", daisyInit, daisyProcess, daisyCollide},
    {"funguy__", "looney__", funguyInit, funguyProcess, funguyCollide},
    {"doeboy__", "looney__", doeboyInit, doeboyProcess, doeboyCollide},
    {"bowling_", "looney__", bowlingInit, bowlingProcess, bowlingCollide},
    {},
};
