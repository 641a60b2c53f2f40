/*
 * Carries the hero on a hidden object while his model's parts wobble, and keeps a beam attached to
 * his hand. The hover's init takes over his position and sets gravity and speed limits; its
 * process builds speed from lift, stick and gravity, copies the new position to him and then runs
 * the wobble. The wobble state is one static shared by the level: hoverLevelReset clears it, and
 * the hero's points refer to its pose table. The beam's init asks a service for a record, which
 * its process then keeps updating from the hand's matrix.
 */
#include "game/scripts/unreg/hover.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/services.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

constexpr HoverWobbleRow kZero{};
constexpr HoverWobbleRow kRoot{{-1024, -1024, -4096}, 0, {1024, 1024, 4096}, 0, {32, 32, 32}, 0};
constexpr HoverWobbleRow kLimb{{-512, -128, -128}, 0, {512, 128, 128}, 0, {32, 32, 32}, 0};
constexpr HoverWobbleRow kBody{{-256, -128, -128}, 0, {256, 128, 128}, 0, {32, 32, 32}, 0};

// Rows left at kZero have both limits at 0, so the clamp in wobble pins those parts to a zero
// pose. Their zero range also keeps them out of the random draw, which would otherwise divide by
// zero.
constexpr std::array<HoverWobbleRow, kHoverRows> wobbleTable() {
    std::array<HoverWobbleRow, kHoverRows> t{};
    for (HoverWobbleRow& r : t)
        r = kZero;
    t[1] = kRoot;
    for (int i : {2, 6, 22, 27, 32, 35, 38})
        t[size_t(i)] = kLimb;
    for (int i = 10; i <= 13; ++i)
        t[size_t(i)] = kBody;
    return t;
}
constexpr std::array<HoverWobbleRow, kHoverRows> kWobble = wobbleTable();

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) {
    return std::clamp(v, lo, hi);
}

// The world position of the hero's hand and its matrix (null when his model has no such segment).
const MatrixRecord* heroHand(const Object* hero) {
    const Model* m = hero != nullptr ? objectModel(hero) : nullptr;
    if (m == nullptr || hero->segmentXforms == nullptr || uint32_t(kHandSegment) >= m->segmentCount()) return nullptr;
    return &hero->segmentXforms[kHandSegment];
}
// Without a hand matrix the hero's own position is used, so hero must not be null here although
// heroHand accepts that.
SVector handPoint(const Object* hero) {
    const MatrixRecord* s = heroHand(hero);
    return s != nullptr ? SVector{fx::trunc16(s->t[0]), fx::trunc16(s->t[1]), fx::trunc16(s->t[2])} : hero->pos;
}

// Steps each axis from acceleration to speed to pose. The countdown runs on while the hero is not
// calm, so once it has run out his first calm frame brings new accelerations.
void wobble(HoverState& h, bool calm) {
    h.countdown -= 1;
    if (calm && h.countdown < 1) {
        for (int row = 0; row < kHoverRows; ++row)
            for (int k = 0; k < 3; ++k) {
                const int32_t r = kWobble[size_t(row)].range[k];
                // A range of 32 gives rand % 64 - 32, which is -32 to 31.
                if (r != 0) h.accel[row][k] = int16_t(crt::rand() % (2 * r) - r);
            }
        h.countdown = kHoverRepick;
    }
    for (int row = 0; row < kHoverRows; ++row) {
        const HoverWobbleRow& w = kWobble[size_t(row)];
        int16_t* pose[3] = {&h.pose[row].x, &h.pose[row].y, &h.pose[row].z};
        for (int k = 0; k < 3; ++k) {
            // Speed is not reset when the pose meets a limit, so a part stays pressed there until
            // its acceleration turns the speed round. A root x of 1000 with speed 64 would be 1064
            // and is held at 1024.
            h.velocity[row][k] = int16_t(clampTo(h.velocity[row][k] + h.accel[row][k], -kHoverPartLimit, kHoverPartLimit));
            *pose[k] = int16_t(clampTo(*pose[k] + h.velocity[row][k], w.minimum[k], w.maximum[k]));
        }
        h.pose[row].id = uint16_t(row);
    }
    // hoverLevelReset zeroes the whole table, so the end entry has to be written again.
    h.pose[kHoverRows] = PointEntry{0, 0, 0, kPointTableEnd};
}

} // namespace

const HoverWobbleRow& hoverWobbleRow(int row) {
    return kWobble[size_t(row)];
}

HoverState& hoverState() {
    static HoverState s{};
    return s;
}

// The countdown starts at 30 and drops before it is tested, so the first accelerations come on the
// 30th wobble call at the earliest.
void hoverLevelReset() {
    hoverState() = HoverState{};
    hoverState().countdown = kHoverCountdown;
}

void heroHoverInit(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    if (hero == nullptr) return;
    playerMovementMode(hero) = PLAYER_MODE_HELD;
    hero->anim = 0;
    obj->pos = hero->pos;
    obj->acceleration()[2] = kHoverGravity;
    obj->velocityLimit()[0] = obj->velocityLimit()[1] = kHoverLimitXY;
    obj->velocityLimit()[2] = kHoverLimitZ;
    obj->flags |= OBJ_HIDDEN;
}

void heroHoverProcess(Object* obj, GameState* gs) {
    Object* hero = gs->player;
    if (hero == nullptr) return;
    int32_t* v = obj->velocity();
    int32_t* a = obj->acceleration();
    const int32_t* limit = obj->velocityLimit();
    // Lift replaces the vertical speed. Gravity acts in the same frame, so he rises by 190, then
    // 180 and so on; without another lift only the frame at 0 counts as calm.
    if (hero->keyCursors()[0].word != 0) v[2] = kHoverLift;
    const PadState& pad = gs->rawPads[0];
    if (pad.x == 0 && pad.y == 0) {
        // Only the acceleration ends when the stick is centred; the horizontal speed stays and he
        // drifts on.
        a[0] = a[1] = 0;
    } else {
        const int32_t heading = gs->camera != nullptr ? gs->camera->headingCopy : 0;
        // The stick's direction counts, not how far it is pushed. The camera heading makes it
        // relative to the view, and the mask wraps the sum: 4000 + 200 becomes 104.
        const int32_t angle = (ratan2(-pad.y, pad.x) + heading) & 4095;
        a[0] = unreg::cosMul(angle, kHoverStickAccel);
        a[1] = unreg::sinMul(angle, kHoverStickAccel);
    }
    for (int k = 0; k < 3; ++k)
        v[k] = clampTo(v[k] + a[k], -limit[k], limit[k]);
    obj->pos = SVector{fx::trunc16(obj->pos.x + v[0]), fx::trunc16(obj->pos.y + v[1]), fx::trunc16(obj->pos.z + v[2])};
    hero->pos = obj->pos;
    moveCollisionFaces(hero, SVector{0, 0, fx::trunc16(v[2])}, gs);
    HoverState& h = hoverState();
    wobble(h, std::abs(v[2]) < kHoverCalm);
    hero->points = h.pose;
}

void handBeamInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_HIDDEN;
    HandBeamData& d = scriptData<HandBeamData>(obj);
    // Cleared ahead of the early return, because handBeamProcess takes a nonzero record as a beam
    // to update.
    d.record = 0;
    const Object* hero = gs->player;
    const uint8_t* block = obj->params != 0 ? ptr32<uint8_t>(obj->params, kHandBeamBlockBytes) : nullptr;
    const uint32_t mode = block != nullptr ? rd32(block) : 0;
    // A missing block counts as mode 0 with all values 0, so a beam of length 0 is still
    // requested.
    if (mode != 0 || hero == nullptr) return;
    const int32_t length = block != nullptr ? rdI32(block + 4) : 0;
    const SVector from = handPoint(hero);
    const SVector to{fx::trunc16(from.x + unreg::cosMul(hero->rot.z, length)),
                     fx::trunc16(from.y + unreg::sinMul(hero->rot.z, length)), from.z};
    d.record = gScriptServices.beamRequest(&from, &to, block != nullptr ? rdI16(block + 8) : int16_t(0),
                                           block != nullptr ? rdI16(block + 10) : int16_t(0),
                                           block != nullptr ? block[12] : uint8_t(0),
                                           block != nullptr ? block[13] : uint8_t(0),
                                           block != nullptr ? block[14] : uint8_t(0));
}

void handBeamProcess(Object* obj, GameState* gs) {
    const HandBeamData& d = scriptData<HandBeamData>(obj);
    const Object* hero = gs->player;
    if (hero == nullptr) return;
    const uint32_t mode = obj->params != 0 ? unreg::uword(obj->params, 0) : 0;
    if (mode == 0 && d.record != 0) {
        HandBeamRecord* r = ptr32<HandBeamRecord>(d.record);
        const SVector at = handPoint(hero);
        for (auto& s : r->start)
            unreg::notePosition(s, at);
        // The direction is column 1 of the hand's matrix negated: 4096 * -4096 >> 12 is -4096.
        // Without a matrix the last direction stays.
        if (const MatrixRecord* m = heroHand(hero))
            for (int k = 0; k < 3; ++k)
                r->direction[k] = fx::trunc16((m->m[k][1] * -4096) >> 12);
    }
    obj->pos = hero->pos;
}

const ObjectScript kHoverScriptRows[] = {
    {"herohovr", nullptr, heroHoverInit, heroHoverProcess, nullptr},
    {"handbeam", nullptr, handBeamInit, handBeamProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
