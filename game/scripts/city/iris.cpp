// The iris door opens itself and the other irises of its group while the hero is near, runs the entry
// and exit signals of the room behind it and refuses the camera's LOOK while the hero is inside. The
// generator releases a named type on every multiple of its period of the level's frame count. The
// gurney follows its key path and is set back along it once each pass.
#include "game/scripts/city/iris.h"

#include <algorithm>
#include <cstdlib>

#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"

namespace {

// ---- Iris ----------------------------------------------------------------------------------------

// IrisParams (8 bytes): the entry Signal; the exit Signal. IrisTypeData (8 bytes): i16 w0..w3.
namespace irisp {
constexpr uint32_t kEntry = 0, kExit = 4, kBytes = 8;
} // namespace irisp

struct IrisData {
    ScriptWords engine; // state
    int16_t inside;
    int16_t wasInside;
    int16_t lockDelay;
    int16_t holdTime;
    // A box about the iris from its type data, in i16 words: half-width across, half-length along and
    // the height range.
    int16_t box[9];
};

bool heroInEntryZone(const Object* obj, const Object* hero) {
    const int64_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y;
    return dx * dx + dy * dy < int64_t(kIrisEntryRadius) * kIrisEntryRadius &&
           hero->pos.z > obj->pos.z - kIrisEntryHeight && hero->pos.z < obj->pos.z + kIrisEntryHeight;
}

// The hero's position in the iris's own frame (turned by minus the placement's yaw).
void heroLocal(const Object* obj, const Object* hero, int32_t* lx, int32_t* ly) {
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    const int32_t c = rcos(-yaw), s = rsin(-yaw);
    *lx = int32_t((int64_t(dx) * c - int64_t(dy) * s) >> 12);
    *ly = int32_t((int64_t(dx) * s + int64_t(dy) * c) >> 12);
}

Addr32 irisSignal(const Object* obj, uint32_t at) {
    return obj->params != 0 ? rd32(ptr32<uint8_t>(obj->params + at, 4)) : 0;
}

// ---- Generator -----------------------------------------------------------------------------------

// GeneratorParams (18 bytes): u32 period; u32 count limit (low half also a key time); char[8] type;
// i16 flags (4: the first object starts partway along its key path).
namespace genp {
constexpr uint32_t kPeriod = 0, kLimit = 4, kName = 8, kFlags = 16, kBytes = 18;
constexpr int16_t kSeekFirst = 4;
} // namespace genp

// The generator's own type flag that, with kSeekFirst, starts its first child partway along the path.
constexpr uint32_t kDefSeekFirstChild = 0x400;

struct GeneratorData {
    ScriptWords engine; // state
    uint32_t counter;
    uint32_t seekDone;
};

// ---- Gurney --------------------------------------------------------------------------------------

struct GurneyData {
    int32_t counter;
    int32_t seeks;
    int32_t duration;
};

} // namespace

void irisInit(Object* obj, GameState*) {
    IrisData& d = scriptData<IrisData>(obj);
    if (obj->typeData == 0) return;
    const uint8_t* t = ptr32<uint8_t>(obj->typeData, 8);
    const int32_t w0 = rdI16(t), w1 = rdI16(t + 2), w2 = rdI16(t + 4), w3 = rdI16(t + 6);
    d.box[0] = 0;
    d.box[2] = fx::trunc16(w0 / 2);
    d.box[3] = fx::trunc16(-(w0 / 2));
    d.box[4] = fx::trunc16(w1 / 2 + 320);
    d.box[5] = fx::trunc16(-320 - w1 / 2);
    d.box[6] = fx::trunc16(-w2 - 64);
    d.box[7] = -64;
    d.box[8] = fx::trunc16(w3);
}

void irisProcess(Object* obj, GameState* gs) {
    IrisData& d = scriptData<IrisData>(obj);
    const Object* hero = gs->player;
    if (hero == nullptr) return;
    CameraState* camera = gs->camera;
    if (heroInEntryZone(obj, hero)) {
        if (d.wasInside == 0) {
            scriptSignalForced(gs->player, irisSignal(obj, irisp::kEntry));
            d.inside = 1;
            if (camera != nullptr) camera->lock |= CAMERA_LOCK_NO_LOOK;
        }
        const bool opening = d.engine.state == IRIS_CLOSED;
        forEachLiveGroupMember(obj, [&](Object* member) {
            if (opening)
                scriptData<IrisData>(member).engine.state = IRIS_OPENING;
            else
                scriptData<IrisData>(member).holdTime = kIrisHold;
        });
    } else {
        int32_t lx = 0, ly = 0;
        heroLocal(obj, hero, &lx, &ly);
        if (d.engine.state != IRIS_CLOSED && std::abs(lx) < kIrisExitHalf && std::abs(ly) < kIrisExitHalf &&
            d.wasInside == 1) {
            if (camera != nullptr) {
                cameraPopMode(camera);
                cameraSetMode(camera, kIrisExitCameraMode);
            }
            d.inside = 0;
            d.lockDelay = kIrisLockDelay;
            scriptSignalForced(gs->player, irisSignal(obj, irisp::kExit));
        }
    }
    switch (d.engine.state) {
    case IRIS_OPENING:
        if (obj->frame == animFrameCount(obj) - 1)
            d.engine.state = IRIS_OPEN;
        else
            objectAnimate(obj, -1);
        break;
    case IRIS_OPEN:
        if (--d.holdTime < 1) d.engine.state = IRIS_CLOSING;
        break;
    case IRIS_CLOSING:
        if (obj->frame <= 0)
            d.engine.state = IRIS_CLOSED;
        else
            obj->frame = int16_t(obj->frame - 1);
        break;
    default: break;
    }
    d.wasInside = d.inside;
    if (d.lockDelay >= 1)
        --d.lockDelay;
    else if (d.lockDelay == 0 && d.engine.state == IRIS_CLOSED && camera != nullptr)
        camera->lock &= ~uint32_t(CAMERA_LOCK_NO_LOOK);
}

void tvgenInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_HIDDEN;
    scriptData<GeneratorData>(obj).engine.state = 0;
}

void tvgenProcess(Object* obj, GameState* gs) {
    GeneratorData& g = scriptData<GeneratorData>(obj);
    const uint8_t* p = obj->params != 0 ? ptr32<uint8_t>(obj->params, genp::kBytes) : nullptr;
    ObjectDef* def = p != nullptr ? objectDefFind(reinterpret_cast<const char*>(p + genp::kName)) : nullptr;
    if (def == nullptr) {
        objectKillUnlessDead(obj);
        return;
    }
    // A period of 0 releases every frame, as a period of 1.
    const uint32_t period = std::max<uint32_t>(rd32(p + genp::kPeriod), 1);
    const uint32_t limit = rd32(p + genp::kLimit);
    if (g.engine.state == 1) {
        if (++g.counter == limit) {
            g.counter = period;
            g.engine.state = 0;
        }
        return;
    }
    if (g.engine.state != 0) return;
    ++g.counter;
    if (gs->frameCount % period != 0) return;
    g.counter = 0;
    Object* child = objectSpawnChild(obj, def);
    if (child == nullptr) return;
    wr32(def->raw, def->flags() | DEF_KILL_AT_KEYS_END);
    child->params = 0;
    if (obj->def != nullptr && (obj->def->flags() & kDefSeekFirstChild) &&
        (rdI16(p + genp::kFlags) & genp::kSeekFirst) && g.seekDone == 0) {
        g.seekDone = 1;
        objectSeekKeys(child, int32_t(limit & 0xFFFF), nullptr, nullptr, nullptr);
    }
}

void tvgurnyInit(Object* obj, GameState* gs) {
    GurneyData& g = scriptData<GurneyData>(obj);
    obj->flags |= OBJ_CLIP_NEAR_POLY;
    if (const Addr32 world = levelWorld(gs)) {
        const int32_t y = obj->placement != nullptr ? obj->placement->yaw() : 0;
        SVector from = obj->pos;
        const SVector to{fx::trunc16(obj->pos.x + fx::mul12(kGurneyReach, rcos(y + 1024))),
                         fx::trunc16(obj->pos.y + fx::mul12(kGurneyReach, rsin(y + 1024))), obj->pos.z};
        terrainLineQuery(world, &from, &to, obj);
    }
    g.duration = objectKeyDuration(obj);
}

void tvgurnyProcess(Object* obj, GameState* gs) {
    GurneyData& g = scriptData<GurneyData>(obj);
    ++g.counter;
    if (g.counter == kGurneyModelFrame) obj->altModel = 0;
    int32_t perObject = 0, relative = 0;
    KeySet* set = objectKeySet(obj, &perObject, &relative);
    const KeyTrack* track = objectKeyTrack(obj);
    if (set != nullptr && track != nullptr && g.counter == g.duration - kGurneySeekBack) {
        KeyCursor* a = keyCursorA(obj, set, perObject, relative);
        KeyCursor* b = keyCursorB(obj, set, perObject, relative);
        KeyCursor last = a != nullptr ? *a : KeyCursor{};
        const Addr32 world = levelWorld(gs);
        if (const int16_t* end = keyTrackToLast(track, &last); end != nullptr && world != 0) {
            SVector from{end[0], end[1], end[2]};
            terrainLineQuery(world, &from, &obj->pos, obj);
        }
        objectSeekKeys(obj, g.duration - kGurneySeekBack, a, b, nullptr);
        ++g.seeks;
    }
    objectDefaultProcess(obj, gs);
}

void tvgurnyCollide(Object* obj, GameState* gs) {
    objectDefaultCollide(obj, gs);
}

const ObjectScript kIrisRows[] = {
    {"iris____", "qorop___", irisInit, irisProcess, objectNullHandler},
    {"tvgen___", "qorop___", tvgenInit, tvgenProcess, nullptr},
    {"tvgurny_", "qorop___", tvgurnyInit, tvgurnyProcess, tvgurnyCollide},
    {},
};
