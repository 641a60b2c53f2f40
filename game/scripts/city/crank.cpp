// The crank, the crank platform, the tilting platform and the swinging platforms. The crank runs a
// signal of the level on each accepted hit; the crank platform and the swinging platforms answer their
// placements' death signals, so any link between them lies in the level's data.
#include "game/scripts/city/crank.h"

#include <algorithm>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

constexpr int32_t kAttackClass = 6;

// ---- Crank ---------------------------------------------------------------------------------------

// CrankParams (8 bytes): Signal pointer or 0; i16 cool-down in frames at byte 4.
namespace crankp {
// kBytes is the span the code reads, up to the end of the cool-down, and so less than the whole
// record.
constexpr uint32_t kSignal = 0, kCoolDown = 4, kBytes = 6;
} // namespace crankp

struct CrankData {
    ScriptWords engine; // state: 0 still, 1 spinning
    int32_t spin;       // angle units a frame
    // Counted down only while it is 0 or more, which is why it rests at -1; a hit is accepted at 0
    // or below.
    int32_t coolDown;   // frames; rests at -1
};

// ---- Crank platform ------------------------------------------------------------------------------

struct CrankPlatformData {
    ScriptWords engine; // state: 0 moving, 1 resting
    int32_t velocity;   // 1/4096 units a frame, up
};

// ---- Tilting platform ----------------------------------------------------------------------------

struct TiltData {
    int32_t pointX, pointY;
    int32_t phase;
};

// ---- Swinging platforms --------------------------------------------------------------------------

// SwingPlatformParams (12 bytes): u32 flags; the partner's Placement; the partner's Object (filled in
// play). SwingPlatformTypeData (8 bytes): u32 radius R; u32 swing step A.
namespace spinp {
constexpr uint32_t kFlags = 0, kPartner = 4, kPartnerObject = 8, kBytes = 12;
// kCreatedByPartner marks the platform that its partner spawned, so that its own init does not set
// up the pair a second time.
constexpr uint32_t kCreatedPartner = 0x1, kCreatedByPartner = 0x2;
} // namespace spinp

// The two swing values double as the values of SwingData::direction, which is copied straight into
// the state, so the two must stay equal.
enum SwingState : int32_t { kSwingIdle = 0, kSwingForward = 1, kSwingBack = 2, kShrink = 3, kGrow = 4 };

struct SwingData {
    ScriptWords engine; // state
    int32_t direction;  // 1 or 2: the state a touch by the hero starts
    int32_t touched;
    int32_t soundOn;
    // Set by the first terrain contact and cleared by the next process call, so several contacts
    // in one frame push the platform once.
    int32_t pushed;
};

uint8_t* swingParams(const Object* obj) {
    return obj->params != 0 ? ptr32<uint8_t>(obj->params, spinp::kBytes) : nullptr;
}
Placement* partnerPlacement(const Object* obj) {
    const uint8_t* p = swingParams(obj);
    const Addr32 partner = p != nullptr ? rd32(p + spinp::kPartner) : 0;
    return partner != 0 ? ptr32<Placement>(partner) : nullptr;
}
// The partner's live object, read through its placement so that a freed partner reads as none.
Object* partnerObject(const Object* obj) {
    return placementLiveObject(partnerPlacement(obj));
}

// The caller must know that obj has params, as its side is written unchecked; a partner without
// params is skipped.
void linkPartners(Object* obj, Object* partner) {
    wr32(swingParams(obj) + spinp::kPartnerObject, addr32(partner));
    if (uint8_t* q = swingParams(partner)) wr32(q + spinp::kPartnerObject, addr32(obj));
}

// Turns the partner about obj by one step of A. The angle is measured afresh from the two
// positions and the distance is set to R each time, so rounding does not add up and a partner
// pushed out of place returns to the circle. Its height is left alone.
void swingPartner(Object* obj, int32_t sign) {
    Object* partner = partnerObject(obj);
    if (partner == nullptr || obj->typeData == 0) return;
    const uint8_t* td = ptr32<uint8_t>(obj->typeData, 8);
    const int32_t r = int32_t(rd32(td)), a = int32_t(rd32(td + 4));
    const int32_t angle = ratan2(partner->pos.y - obj->pos.y, partner->pos.x - obj->pos.x) + sign * a;
    partner->pos.x = fx::trunc16(obj->pos.x + fx::mul12(r, rcos(angle)));
    partner->pos.y = fx::trunc16(obj->pos.y + fx::mul12(r, rsin(angle)));
}

void setScale(Object* obj, int16_t s) {
    obj->scale = SVector{s, s, s};
}

} // namespace

// Drag comes off before the turn is applied. One hit on a still crank gives spin 256, which turns
// it by 240, 224 and so on down to 0, and it is still again after 16 frames.
void qorcrnkProcess(Object* obj, GameState*) {
    CrankData& c = scriptData<CrankData>(obj);
    if (c.engine.state == 1) {
        if (c.spin >= 1) c.spin = std::max(c.spin - kCrankDrag, 0);
        if (c.spin == 0) c.engine.state = 0;
        obj->rot.z = fx::trunc16(obj->rot.z + c.spin);
    }
    if (c.coolDown >= 0) --c.coolDown;
}

void qorcrnkCollide(Object* obj, GameState* gs) {
    CrankData& c = scriptData<CrankData>(obj);
    // With a cool-down of N, hits are ignored until process has run N times. Without params it is
    // 0, so the next hit counts at once; such a crank still spins but runs no signal.
    if (!contactHeroHitByClass(obj->collision, gs, kAttackClass) || c.coolDown > 0) return;
    const uint8_t* p = obj->params != 0 ? ptr32<uint8_t>(obj->params, crankp::kBytes) : nullptr;
    c.coolDown = p != nullptr ? rdI16(p + crankp::kCoolDown) : 0;
    if (p != nullptr) scriptSignalFlagged(gs->player, rd32(p + crankp::kSignal));
    obj->flags2 |= kFlags2Cranked;
    c.engine.state = 1;
    // The limit is tested before the kick, so spin can end above it: 368 becomes 624, while 384
    // stays as it is.
    if (c.spin < kCrankKickBelow) c.spin += kCrankKick;
}

void crnkpltInit(Object* obj, GameState* gs) {
    const Addr32 world = levelWorld(gs);
    if (world == 0) return;
    SVector from{obj->pos.x, obj->pos.y, fx::trunc16(obj->pos.z - 256)};
    const SVector to{obj->pos.x, obj->pos.y, fx::trunc16(obj->pos.z + 256)};
    terrainLineQuery(world, &from, &to, obj);
}

// Moves the platform between rest and top, then looks for the signal, so a kick first shows in the
// next frame's move. From rest, a kick of 65536 is 16 units a frame; gravity takes half a unit a
// frame, and after rounding down the platform climbs 240 units before it falls.
void crnkpltProcess(Object* obj, GameState* gs) {
    CrankPlatformData& c = scriptData<CrankPlatformData>(obj);
    const int32_t home = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    // The parameter is the height of the ceiling above home; without params the ceiling is home
    // itself.
    const int32_t top = home + (obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params, 2)) : 0);
    const int32_t rest = home - kCrankPlatformRest;
    if (c.engine.state != 1) {
        // Landing is tested on the coming step, before it is made, so the platform snaps to rest
        // and cannot pass below it. Clearing the velocity lets the next kick start from zero.
        if (obj->pos.z + ((c.velocity - kCrankPlatformGravity) >> 12) <= rest) {
            obj->pos.z = fx::trunc16(rest);
            c.engine.state = 1;
            c.velocity = 0;
        } else {
            if (c.velocity > -kCrankPlatformFallMax) c.velocity -= kCrankPlatformGravity;
            // Only the position is held at the top. The velocity keeps its value and must be worn
            // down by gravity before the platform sinks.
            if (obj->pos.z + (c.velocity >> 12) > top)
                obj->pos.z = fx::trunc16(top);
            else
                obj->pos.z = fx::trunc16(obj->pos.z + (c.velocity >> 12));
        }
    }
    if (deathSignalTakeIfRun(obj)) {
        // Kicks add up while the velocity is below one kick, so it stays under two; a faster
        // platform gets nothing more.
        if (c.velocity < kCrankPlatformKick) c.velocity += kCrankPlatformKick;
        c.engine.state = 0;
    }
    objectDefaultProcess(obj, gs);
}

void crnkpltCollide(Object* obj, GameState* gs) {
    objectDefaultCollide(obj, gs);
}

void snkplatInit(Object* obj, GameState* gs) {
    TiltData& t = scriptData<TiltData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    if (const Addr32 world = levelWorld(gs)) {
        SVector from = obj->pos;
        const SVector to{obj->pos.x, obj->pos.y, fx::trunc16(obj->pos.z + 768)};
        terrainLineQuery(world, &from, &to, obj);
    }
    // The start phase comes from the params, so platforms given different values tilt out of step.
    t.phase = obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params, 2)) : 0;
    t.pointX = obj->pos.x + fx::mul12(kTiltRadius, rcos(t.phase));
    t.pointY = obj->pos.y + fx::mul12(kTiltRadius, rsin(t.phase));
}

void snkplatProcess(Object* obj, GameState* gs) {
    TiltData& t = scriptData<TiltData>(obj);
    t.phase += kTiltPhaseStep;
    t.pointX = obj->pos.x + fx::mul12(kTiltRadius, rcos(t.phase));
    t.pointY = obj->pos.y + fx::mul12(kTiltRadius, rsin(t.phase));
    // The platform's own position cancels out, leaving the circle's offset: at most 960 either
    // way, or 120 after the shift. The axes follow cosine and sine, so the tilt travels round
    // instead of rocking on one line.
    obj->rot.x = fx::trunc16((t.pointX - obj->pos.x) >> 3);
    obj->rot.y = fx::trunc16((t.pointY - obj->pos.y) >> 3);
    objectDefaultProcess(obj, gs);
}

void snkplatCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    // Contacts other than the hero standing on the platform are dropped before the default
    // handler.
    if (c != nullptr && c->otherKind == kContactStoodOn && gs->player != nullptr && c->other == gs->player)
        objectDefaultCollide(obj, gs);
}

// Whichever platform of a pair is set up first spawns the other and links both; the spawned one
// stops at its flag and keeps only its idle state and forward direction.
void spnplatInit(Object* obj, GameState*) {
    SwingData& s = scriptData<SwingData>(obj);
    s.direction = kSwingForward;
    s.engine.state = kSwingIdle;
    uint8_t* p = swingParams(obj);
    if (p == nullptr || (rd32(p + spinp::kFlags) & spinp::kCreatedByPartner)) return;
    Placement* partnerPlace = partnerPlacement(obj);
    if (partnerPlace == nullptr) return;
    wr32(p + spinp::kFlags, rd32(p + spinp::kFlags) | spinp::kCreatedPartner);
    // Made again (a restart, or back into view): the partner that still lives is linked, not doubled.
    if (Object* live = partnerObject(obj)) {
        linkPartners(obj, live);
        return;
    }
    partnerPlace->setFlags(partnerPlace->flags() | PLACE_NO_INIT);
    Object* partner = objectSpawnFromPlacement(partnerPlace);
    if (partner == nullptr) return;
    wr32(p + spinp::kPartnerObject, addr32(partner));
    // This must be written before the init call below, which reads it to tell that the partner was
    // spawned from here.
    if (uint8_t* q = swingParams(partner)) wr32(q + spinp::kFlags, rd32(q + spinp::kFlags) | spinp::kCreatedByPartner);
    objectCallInit(partner);
    linkPartners(obj, partner);
}

void spnplatProcess(Object* obj, GameState*) {
    SwingData& s = scriptData<SwingData>(obj);
    // A platform that still shares its x or its y with its placement does not answer the signal;
    // it must be off home on both axes.
    if (deathSignalTakeIfRun(obj) && obj->placement != nullptr && obj->pos.x != obj->placement->x() &&
        obj->pos.y != obj->placement->y() && s.engine.state != kShrink)
        s.engine.state = kShrink;
    switch (s.engine.state) {
    case kSwingForward:
        swingPartner(obj, 1);
        // A swing lasts one step, so the motion goes on only while contacts keep setting the state
        // again.
        s.engine.state = kSwingIdle;
        break;
    case kSwingBack:
        swingPartner(obj, -1);
        s.engine.state = kSwingIdle;
        break;
    case kShrink:
        // At scale 128 the next step would reach 0, so the platform vanishes, is put back at its
        // placement while it has no size, and then grows there. The test also keeps the scale from
        // going negative.
        if (obj->scale.x - kSpinPlatformScaleStep < 2) {
            setScale(obj, 0);
            if (const Placement* p = obj->placement) obj->pos = SVector{p->x(), p->y(), p->z()};
            s.engine.state = kGrow;
        } else {
            setScale(obj, int16_t(obj->scale.x - kSpinPlatformScaleStep));
        }
        break;
    case kGrow:
        if (obj->scale.x + kSpinPlatformScaleStep >= fx::kOne) {
            setScale(obj, int16_t(fx::kOne));
            s.engine.state = kSwingIdle;
        } else {
            setScale(obj, int16_t(obj->scale.x + kSpinPlatformScaleStep));
        }
        break;
    default: break;
    }
    if (s.touched == 1) {
        // soundOn holds the sound to the first frame of a touch; one frame without a touch arms it
        // again.
        if (s.soundOn != 1) gScriptServices.soundPlayAt(obj, kSpinPlatformSound, 0, 127, 5500);
        s.soundOn = 1;
    } else {
        s.soundOn = 0;
    }
    s.pushed = 0;
    // Cleared last, after the sound has read it; the collide handler must set it again for the
    // touch to continue.
    s.touched = 0;
}

void spnplatCollide(Object* obj, GameState* gs) {
    SwingData& s = scriptData<SwingData>(obj);
    const CollisionRecord* c = obj->collision;
    // While the platform changes size, contacts may neither push it nor replace its state, which
    // would break off the return home.
    if (c == nullptr || s.engine.state == kShrink || s.engine.state == kGrow) return;
    if (gs->player != nullptr && c->other == gs->player) {
        s.engine.state = s.direction;
        s.touched = 1;
        return;
    }
    if (c->otherKind != CONTACT_TERRAIN || s.pushed != 0) return;
    s.pushed = 1;
    obj->pos.x = fx::trunc16(obj->pos.x + 2 * c->push.x);
    obj->pos.y = fx::trunc16(obj->pos.y + 2 * c->push.y);
    obj->pos.z = fx::trunc16(obj->pos.z + 2 * c->push.z);
    moveCollisionFaces(obj, c->push, gs);
    // This platform is swung by its partner, so hitting terrain reverses the partner's direction,
    // not its own. Setting the partner's state as well makes it swing this platform back without
    // waiting for the hero's touch.
    if (Object* partner = partnerObject(obj)) {
        SwingData& q = scriptData<SwingData>(partner);
        q.direction = q.direction == kSwingForward ? kSwingBack : kSwingForward;
        q.engine.state = q.direction;
    }
}

// The handlers in a row run in the order init, process, collide; the crank has no set-up and takes
// the null handler for init.
const ObjectScript kCrankRows[] = {
    {"qorcrnk_", "qorop___", objectNullHandler, qorcrnkProcess, qorcrnkCollide},
    {"crnkplt_", "qorop___", crnkpltInit, crnkpltProcess, crnkpltCollide},
    {"snkplat_", "qorop___", snkplatInit, snkplatProcess, snkplatCollide},
    {"spnplat_", "qorop___", spnplatInit, spnplatProcess, spnplatCollide},
    {},
};
