// Sequence puzzle: a row of pads, each with a screen, and a controller holding a secret order of the
// pads. A correct step lights its pad and screen and shows the next target; a wrong step shows the wrong
// look and starts over (in hard mode it also spawns a "flatt___" and locks the puzzle). When the whole
// order has been stepped the controller runs the success signal, moves the player down to the next
// floor, shatters the barrier and runs the finishing signal.
//
// The controller and every pad and screen share one placement group: entry 1 the controller, entries
// 2 .. n + 1 the pads, n + 2 .. 2n + 1 their screens, the last entry the barrier.
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/scripts/city/simon.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/shatter.h"
#include "platform/sys/crt.h"

namespace {

// SimonParams block (16 bytes).
namespace simonp {
constexpr uint32_t kSuccess = 0, kFinish = 4, kHard = 8, kOrderCount = 10, kOrders = 12;
constexpr uint32_t kBytes = 16;
} // namespace simonp

enum SimonState : int32_t { kIdle = 0, kEvaluate = 1, kWrong = 2, kSolved = 3, kFinished = 4 };
enum PadState : int32_t { kDark = 0, kLightNow = 1, kPadWrong = 2, kLit = 3, kShow = 4 };
enum PadModel : int16_t { kModelDark = 0, kModelLit = 1, kModelWrong = 2, kModelTarget = 3 };

constexpr int32_t kSoundRefused = 2324, kSoundRight = 2325, kSoundWrong = 2326, kSoundSolved = 2314;
constexpr int16_t kFlattBack = 1280, kFlattUp = 640;

struct SimonData {
    ScriptWords engine; // state
    int32_t counter;
    int32_t n;        // pads
    int32_t position; // in the order
    ObjectRef flatt;  // the spawned "flatt___"
    Addr32 order;     // n i16 pad numbers; 0: the puzzle has no order and does nothing
};

struct PadData {
    ScriptWords engine; // state
    int32_t pressed;    // stepped on, not yet judged
    int32_t counter;
    Addr32 controller; // the controller's placement
};

bool hardMode(const Object* ctrl) {
    return ctrl->params != 0 && rdI16(ptr32<uint8_t>(ctrl->params + simonp::kHard, 2)) == 1;
}

Object* padOf(Object* ctrl, int32_t k) {
    return groupEntryObject(ctrl->placement, k + 2);
}
Object* screenOf(Object* ctrl, int32_t k) {
    return groupEntryObject(ctrl->placement, k + scriptData<SimonData>(ctrl).n + 2);
}

// The pad number at a position of the order; -1 past its end.
int32_t orderAt(const SimonData& s, int32_t position) {
    if (position < 0 || position >= s.n) return -1;
    return rdI16(ptr32<uint8_t>(s.order + 2 * uint32_t(position), 2));
}

void setPad(Object* pad, int32_t state) {
    if (pad != nullptr) scriptData<PadData>(pad).engine.state = state;
}
void darken(Object* pad) {
    if (pad == nullptr) return;
    scriptData<PadData>(pad).engine.state = kDark;
    pad->model = kModelDark;
}
// The screen of pad `k` is shown as the target (nothing for a pad number outside the row).
void showTarget(Object* ctrl, int32_t k) {
    const SimonData& s = scriptData<SimonData>(ctrl);
    if (k < 0 || k >= s.n) return;
    if (Object* screen = screenOf(ctrl, k)) {
        scriptData<PadData>(screen).engine.state = kShow;
        scriptData<PadData>(screen).counter = 0;
    }
}

// Calls f on every pad and screen that is live.
template <class F> void forEachPadAndScreen(Object* ctrl, F f) {
    const int32_t n = scriptData<SimonData>(ctrl).n;
    for (int32_t e = 2; e <= 2 * n + 1; ++e)
        if (Object* o = groupEntryObject(ctrl->placement, e)) f(o);
}

Object* controllerOf(Object* pad) {
    const Addr32 p = scriptData<PadData>(pad).controller;
    if (p == 0) return nullptr;
    const Addr32 live = ptr32<Placement>(p)->liveObject();
    if (live == 0) return nullptr;
    Object* ctrl = ptr32<Object>(live);
    return (ctrl->flags & OBJ_KILLED) || scriptData<SimonData>(ctrl).order == 0 ? nullptr : ctrl;
}

// Steps are judged only while every pad, screen and the barrier is live.
bool membersLive(Object* ctrl) {
    const int32_t count = groupCount(ctrl->placement);
    for (int32_t e = 1; e <= count; ++e)
        if (groupEntryObject(ctrl->placement, e) == nullptr) return false;
    return true;
}

void judge(Object* ctrl, GameState* gs) {
    SimonData& s = scriptData<SimonData>(ctrl);
    for (int32_t k = 0; k < s.n; ++k) {
        Object* pad = padOf(ctrl, k);
        PadData& p = scriptData<PadData>(pad);
        if (p.pressed != 1) continue;
        // A second pad stood on in the frame the order was completed is not judged.
        if (s.engine.state == kSolved) {
            p.pressed = 0;
            continue;
        }
        if (orderAt(s, s.position) == k) {
            ++s.position;
            if (s.position == s.n) {
                s.engine.state = kSolved;
                s.counter = 0;
                scriptSignalForced(gs->player, rd32(ptr32<uint8_t>(ctrl->params + simonp::kSuccess, 4)));
            } else {
                showTarget(ctrl, orderAt(s, s.position));
            }
            setPad(pad, kLightNow);
            setPad(screenOf(ctrl, k), kLightNow);
            gScriptServices.soundPlayAt(ctrl, kSoundRight, 0, 100, 6000);
        } else {
            forEachPadAndScreen(ctrl, [](Object* o) {
                const PadData& q = scriptData<PadData>(o);
                if (q.engine.state == kShow || (q.engine.state == kLit && q.pressed == 0)) darken(o);
            });
            s.position = 0;
            showTarget(ctrl, orderAt(s, 0));
            setPad(pad, kPadWrong);
            setPad(screenOf(ctrl, k), kPadWrong);
            gScriptServices.soundPlayAt(ctrl, kSoundWrong, 0, 100, 6000);
        }
        p.pressed = 0;
    }
    if (s.engine.state != kSolved) s.engine.state = kIdle;
}

void afterWrongStep(Object* ctrl) {
    SimonData& s = scriptData<SimonData>(ctrl);
    if (s.counter == 0) {
        for (int32_t k = 0; k < s.n; ++k) {
            Object* pad = padOf(ctrl, k);
            if (scriptData<PadData>(pad).engine.state != kLit) continue;
            darken(pad);
            Object* screen = screenOf(ctrl, k);
            if (scriptData<PadData>(screen).engine.state != kShow) darken(screen);
        }
        if (hardMode(ctrl)) {
            if (Object* flatt = objectSpawnChild(ctrl, objectDefFind("flatt___"))) {
                flatt->pos.x = int16_t(flatt->pos.x - kFlattBack);
                flatt->pos.z = int16_t(flatt->pos.z + kFlattUp);
                flatt->flags |= OBJ_ALWAYS_IN_VIEW;
                objectRefSet(&s.flatt, flatt);
            }
        }
    }
    s.counter = int32_t(uint32_t(s.counter) + 1);
}

// The barrier's pieces rise and fall back, spinning, for 90 frames.
void shatterBarrier(Object* barrier) {
    ShatterStyle style;
    style.spinBias = 32;
    style.life = 90;
    style.update = shatterSpinUpdate;
    style.fixedMotion = true;
    style.velocity = SVector{0, 0, 16};
    style.acceleration = SVector{0, 0, -16};
    shatterModelStyled(barrier, gFxSystem, style);
}

void finish(Object* ctrl, GameState* gs) {
    SimonData& s = scriptData<SimonData>(ctrl);
    if (Object* player = gs->player) {
        moveCollisionFaces2(player, SVector{0, int16_t(-kSimonDrop), 0});
        player->pos.y = int16_t(player->pos.y - kSimonDrop);
        player->refPos = player->pos;
    }
    if (CameraState* cam = gs->camera) {
        cam->heightWords[0] = cam->heightWords[1] = ctrl->pos.z;
        cam->snapCount2 = 3;
    }
    s.engine.state = kFinished;
    objectPlaySound(ctrl, kSoundSolved, 0);
    if (Object* barrier = groupEntryObject(ctrl->placement, groupCount(ctrl->placement))) {
        shatterBarrier(barrier);
        barrier->flags |= OBJ_KILLED;
        objectKillUnlessDead(barrier);
    }
    scriptSignalForced(gs->player, rd32(ptr32<uint8_t>(ctrl->params + simonp::kFinish, 4)));
    if (gs->player != nullptr) gs->player->flags &= ~uint32_t(OBJ_ALWAYS_IN_VIEW);
}

} // namespace

void simonInit(Object* obj, GameState*) {
    SimonData& s = scriptData<SimonData>(obj);
    s.n = (groupCount(obj->placement) - 2) / 2;
    s.engine.state = kIdle;
    s.position = 0;
    s.order = 0;
    if (obj->params == 0 || s.n < 1) return;
    const uint8_t* p = ptr32<uint8_t>(obj->params, simonp::kBytes);
    const int32_t orders = rdI16(p + simonp::kOrderCount);
    const Addr32 table = rd32(p + simonp::kOrders);
    if (orders < 1 || table == 0) return;
    s.order = rd32(ptr32<uint8_t>(table + 4 * uint32_t(crt::rand() % orders), 4));
}

void simonProcess(Object* obj, GameState* gs) {
    SimonData& s = scriptData<SimonData>(obj);
    if (s.order == 0) return;
    switch (s.engine.state) {
    case kEvaluate:
        if (membersLive(obj)) judge(obj, gs);
        break;
    case kWrong:
        if (membersLive(obj)) afterWrongStep(obj);
        break;
    case kSolved:
        s.counter = int32_t(uint32_t(s.counter) + 1);
        if (s.counter == kSimonSolvedFrames) finish(obj, gs);
        break;
    default: break;
    }
}

void simontvInit(Object* obj, GameState*) {
    PadData& p = scriptData<PadData>(obj);
    const Placement* controller = groupEntry(obj->placement, 1);
    p.controller = controller != nullptr ? addr32(controller) : 0;
}

void simontvProcess(Object* obj, GameState*) {
    PadData& p = scriptData<PadData>(obj);
    Object* ctrl = controllerOf(obj);
    if (ctrl == nullptr) return;
    SimonData& s = scriptData<SimonData>(ctrl);
    switch (p.engine.state) {
    case kLightNow:
        obj->model = kModelLit;
        p.engine.state = kLit;
        break;
    case kPadWrong:
        obj->model = kModelWrong;
        if (hardMode(ctrl)) {
            s.engine.state = kWrong;
        } else if (s.engine.state == kEvaluate) {
            forEachPadAndScreen(ctrl, [](Object* o) {
                const PadData& q = scriptData<PadData>(o);
                if (q.engine.state != kShow && q.pressed == 0) darken(o);
            });
        } else {
            s.engine.state = kWrong;
        }
        p.pressed = 0;
        break;
    case kShow:
        obj->model = kModelTarget;
        p.counter = int32_t(uint32_t(p.counter) + 1);
        p.pressed = 0;
        if (p.counter == kSimonShownFrames) {
            obj->model = kModelDark;
            p.counter = 0;
            p.engine.state = kDark;
        }
        break;
    default: break;
    }
}

void simontvCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || gs->player == nullptr || c->other != gs->player || c->otherKind != kContactStoodOn) return;
    PadData& p = scriptData<PadData>(obj);
    Object* ctrl = controllerOf(obj);
    if (ctrl == nullptr || p.engine.state != kDark) return;
    SimonData& s = scriptData<SimonData>(ctrl);
    // Once the order is complete the pads take no more steps.
    if (s.engine.state == kSolved || s.engine.state == kFinished) return;
    if (s.engine.state == kIdle || !hardMode(ctrl)) {
        s.engine.state = kEvaluate;
        p.pressed = 1;
    } else if (p.pressed != 1) {
        gScriptServices.soundPlayAt(obj, kSoundRefused, 0, 100, 4000);
    }
}

const ObjectScript kSimonRows[] = {
    {"simon___", "qorop___", simonInit, simonProcess, nullptr},
    {"simontv_", "qorop___", simontvInit, simontvProcess, simontvCollide},
    {},
};
