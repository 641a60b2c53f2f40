/*
 * Runs a television that the player presses to collect a red remote and mark an exit. The
 * television owns three children, a button, a remote and a screen, held by references in its
 * script data, and its process spawns missing ones again as its state allows. A touch on the
 * button goes through tvButtonCheck, which moves the state from idle to pressed, and the
 * television's process then opens the screen step by step. A gate variable in the parameter block
 * can hold the remote back until it is set, after which the remote grows into view.
 */
#include "game/scripts/shell/tvend.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kSparkleRise = 96, kSparkleLife = 30;
constexpr int32_t kBurstRise = 64;
constexpr int32_t kPressPitch = -100, kPressVolume = 127, kPressRange = 1500;
constexpr int32_t kGrowPitch = -400, kGrowVolume = 100, kGrowRange = 1500;
constexpr int16_t kScaleStep = 1024, kScaleFull = 4096, kScreenBulge = 5632;
constexpr uint8_t kScreenTextureFlag = 0x8; // the polygon flag byte's bit that marks the screen faces
constexpr uint32_t kScreenFaces = 8;
// Eight characters with no terminator, so it must be compared by length, as scriptNamed does.
constexpr char kTvEndScript[8] = {'t', 'v', 'e', 'n', 'd', '_', '_', '_'};

TvEndParams* params(const Object* tv) {
    if (tv == nullptr || tv->params == 0 || !signalInImage(tv->params, kTvEndParamBytes)) return nullptr;
    return ptr32<TvEndParams>(tv->params);
}

// The index counts 16-bit words: 0 is the remote's bit, 2 the gate variable, 3 the gate's open
// mark. A missing block reads as 0, which means no gate and remote bit 0.
uint16_t paramWord(const Object* tv, uint32_t index) {
    const TvEndParams* p = params(tv);
    return p != nullptr ? rd16(reinterpret_cast<const uint8_t*>(p) + 2 * index) : 0;
}

uint16_t gateVariable(const Object* tv) {
    return paramWord(tv, 2);
}

// Gate 0 means there is none, and an index past the logic variables reads as unset, so callers
// test gateVariable separately to tell "no gate" from "still shut".
bool gateSet(const Object* tv) {
    const uint16_t gate = gateVariable(tv);
    return gate != 0 && gate < kLogicVariables && logicVariables[gate] != 0;
}

// Byte 6 is the word that paramWord reads at index 3.
void setGateOpen(Object* tv, uint16_t value) {
    if (TvEndParams* p = params(tv)) wr16(reinterpret_cast<uint8_t*>(p) + 6, value);
}

// The remote's bit is already set in this level's byte: it was taken on an earlier visit.
bool remoteTaken(const Object* tv, const GameState* gs) {
    const uint16_t bit = paramWord(tv, 0);
    return gs->currentLevel < kLevelCount && bit < 8 && (gs->redRemoteBits[gs->currentLevel] >> bit) & 1;
}

bool frozen(const Object* tv) {
    return tv->placement != nullptr && (tv->placement->flags() & PLACE_FROZEN);
}

Object* keptChild(Object* child) {
    if (child != nullptr) child->flags |= OBJ_KEEP_ALIVE;
    return child;
}

void spawnButton(Object* tv) {
    objectRefSet(&tvEndData(tv).button, keptChild(objectSpawnChild(tv, objectDefFind("etvbutn_"))));
}

void spawnRemote(Object* tv, const GameState* gs) {
    Object* remote = keptChild(tvendPlaceChildren(tv, objectDefFind("remred__")));
    // The taken model also keeps remoteSparkle from giving off particles.
    if (remote != nullptr && remoteTaken(tv, gs)) remote->model = kRemoteTakenModel;
    objectRefSet(&tvEndData(tv).remote, remote);
}

const Model* currentModel(const Object* obj) {
    return obj->def != nullptr ? defModel(obj->def, uint32_t(std::max<int16_t>(obj->model, 0))) : nullptr;
}

// The screen shows the television's own pictures: the words of the television model's first polygon
// marked as a screen face and the seven after it go to the screen model's first eight polygons. Models
// with fewer polygons than that are left as they are.
void copyScreenFaces(const Object* tv, const Object* screen) {
    const Model* from = currentModel(tv);
    const Model* to = currentModel(screen);
    if (from == nullptr || to == nullptr || to->polygonCount() < kScreenFaces) return;
    for (uint32_t i = 0; i + kScreenFaces <= from->polygonCount(); ++i) {
        if (!(modelPolygon(from, i)->flags() & kScreenTextureFlag)) continue;
        for (uint32_t k = 0; k < kScreenFaces; ++k) {
            // A polygon takes 12 bytes with its word at byte 8, so polygon 1's word is at byte 20.
            // The write changes the screen's model itself, not a copy held by the screen object.
            uint8_t* word = ptr32<uint8_t>(to->polygons() + 12 * k + 8, 4);
            wr32(word, modelPolygon(from, i + k)->word());
        }
        // The first marked face decides the whole run; the loop bound has already made sure that
        // seven more polygons follow it.
        return;
    }
}

void spawnScreen(Object* tv, const GameState* gs) {
    Object* screen = keptChild(objectSpawnChild(tv, objectDefFind("tvscrho_")));
    objectRefSet(&tvEndData(tv).screen, screen);
    if (screen == nullptr) return;
    screen->flags |= OBJ_SCRIPT_TEX_FRAME;
    screen->pos.z = int16_t(screen->pos.z + kTvScreenRise);
    copyScreenFaces(tv, screen);
    // A remote still to be taken starts with a closed screen for openScreen to widen; a taken one
    // shows the open frame from the start.
    if (!remoteTaken(tv, gs)) {
        screen->texFrame = 0;
        screen->scale.x = screen->scale.z = kTvScreenClosed;
    } else {
        screen->texFrame = 1;
    }
}

bool mayShowRemote(const Object* tv) {
    return objectDefFind("remred__") != nullptr && !frozen(tv);
}

// The pressed television opens its screen: wider first, then a bulge up and back.
void openScreen(Object* tv) {
    TvEndData& d = tvEndData(tv);
    tv->flags |= OBJ_SCRIPT_TEX_FRAME;
    Object* screen = objectRefGet(d.screen);
    if (screen == nullptr) return;
    screen->texFrame = 1;
    // One step is taken per call. The clamps land exactly on their limits, which the equality
    // tests rely on to move on. After the bulge, z goes 5632, 4608, 4096 and then stays there.
    if (d.openStep == 0) {
        screen->scale.x = int16_t(std::min<int32_t>(screen->scale.x + kScaleStep, kScaleFull));
        if (screen->scale.x == kScaleFull) d.openStep = 1;
    } else if (d.openStep == 1) {
        screen->scale.z = int16_t(std::min<int32_t>(screen->scale.z + kScaleStep, kScreenBulge));
        if (screen->scale.z == kScreenBulge) d.openStep = 2;
    } else {
        screen->scale.z = int16_t(std::max<int32_t>(screen->scale.z - kScaleStep, kScaleFull));
    }
}

bool scriptNamed(const Object* obj, const char name[8]) {
    return obj != nullptr && obj->def != nullptr && obj->def->scriptName() != 0 &&
           signalInImage(obj->def->scriptName(), 8) &&
           std::memcmp(ptr32<char>(obj->def->scriptName(), 8), name, 8) == 0;
}

} // namespace

TvEndData& tvEndData(Object* tv) {
    return scriptData<TvEndData>(tv);
}

// The child is spawned while the television is briefly moved to the wanted spot, then the
// television is put back. Sine and cosine are scaled by 4096, hence the shift by 12: at yaw 0 the
// offset is kTvEndChildAhead towards negative y. A null definition spawns nothing.
Object* tvendPlaceChildren(Object* tv, ObjectDef* def) {
    if (def == nullptr) return nullptr;
    const int32_t yaw = tv->placement != nullptr ? tv->placement->yaw() : 0;
    const SVector home = tv->pos;
    tv->pos =
        SVector{int16_t(home.x + ((rsin(yaw) * kTvEndChildAhead) >> 12)),
                int16_t(home.y + ((-rcos(yaw) * kTvEndChildAhead) >> 12)), int16_t(home.z + kTvEndChildUp)};
    Object* child = objectSpawnChild(tv, def);
    tv->pos = home;
    return child;
}

// Returns 1 just for the contact that presses the television, and 0 for a contact of other kinds,
// a wrong primitive tag, a frozen television or one without a remote.
int32_t tvButtonCheck(Object* button, GameState* gs) {
    const CollisionRecord* c = button->collision;
    if (c == nullptr || c->otherKind != 4 || c->thisKind != 5 || c->thisPrim == 0) return 0;
    if (ptr32<uint8_t>(c->thisPrim, 3)[2] != kTvButtonTag) return 0;
    Object* tv = objectParent(button);
    if (tv == nullptr || frozen(tv)) return 0;
    TvEndData& d = tvEndData(tv);
    Object* remote = objectRefGet(d.remote);
    if (remote == nullptr) return 0;
    // The button's own parameters merely switch the recording on; the bit number comes from the
    // television's block. A number of 8 or more leaves the level's byte alone.
    if (button->params != 0 && gs->currentLevel < kLevelCount) {
        const uint16_t bit = paramWord(tv, 0);
        if (bit < 8) gs->redRemoteBits[gs->currentLevel] |= uint8_t(1u << bit);
        gs->lastRedRemote = bit;
    }
    // The press below moves the state on from idle, so continued contact does not repeat the
    // burst, the sound or the exit.
    if (d.state != TVEND_IDLE) return 0;
    if (gFxSystem != nullptr)
        fxExplodeModel(gs->player, gFxSystem, remote->pos.x, remote->pos.y,
                       int16_t(remote->pos.z + kBurstRise));
    gScriptServices.soundPlayAt(button, kTvPressSound, kPressPitch, kPressVolume, kPressRange);
    // This comes after the burst, which needs the remote's position. Televisions running another
    // script keep their remote. The pressed state set next stops tvendProcess from spawning a new
    // one.
    if (scriptNamed(tv, kTvEndScript)) objectKillUnlessDead(remote);
    d.state = TVEND_PRESSED;
    tv->texFrame = 0;
    button->model = 1;
    if (Object* hero = gs->player) {
        playerFlagsWord(hero) |= PF_EXIT_TOUCHED;
        if (PlayerState* ps = playerStateOf(hero)) ps->setU32(pst::kExitTarget, addr32(tv));
    }
    return 1;
}

void remoteSparkle(Object* obj, const char* fxType) {
    const ObjectDef* def = objectDefFind(fxType);
    if (def == nullptr || gFxSystem == nullptr || obj->model == kRemoteTakenModel) return;
    const SVector at{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kSparkleRise)};
    FxParticle* p = fxShatterModel(&at, defModel(def, 0), gFxSystem, kSparkleLife);
    // Sideways speeds run from -14 to 15 and the upward one from 10 to 49. The three draws come
    // before the null check, so the random sequence advances equally whether or not a particle was
    // made.
    const int16_t vx = int16_t(15 - crt::rand() % 30);
    const int16_t vy = int16_t(15 - crt::rand() % 30);
    const int16_t vz = int16_t(crt::rand() % 40 + 10);
    if (p == nullptr) return;
    fxSetVelocity(p, vx, vy, vz);
    fxSetAcceleration(p, 0, 0, -2);
}

void tvendInit(Object* obj, GameState* gs) {
    TvEndData& d = tvEndData(obj);
    // In cleanup this handler takes the children down instead of setting up. The keep-alive flag
    // that keptChild gave them is cleared before the kill.
    if (obj->flags & OBJ_IN_CLEANUP) {
        for (ObjectRef* r : {&d.button, &d.remote, &d.screen})
            if (Object* child = objectRefGet(*r)) {
                child->flags &= ~OBJ_KEEP_ALIVE;
                objectKill(child);
            }
        return;
    }
    // An unset gate clears the open mark, so the remote is held back below. With the gate set and
    // the mark still there from an earlier opening, the remote appears at once at full size
    // instead of growing again.
    if (gateVariable(obj) != 0 && !gateSet(obj)) setGateOpen(obj, 0);
    spawnButton(obj);
    if (mayShowRemote(obj) && !(gateVariable(obj) != 0 && paramWord(obj, 3) == 0)) spawnRemote(obj, gs);
    if (objectDefFind("tvscrho_") != nullptr && !frozen(obj)) spawnScreen(obj, gs);
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_SCRIPT_TEX_FRAME;
    d.state = TVEND_IDLE;
}

void tvendProcess(Object* obj, GameState* gs) {
    TvEndData& d = tvEndData(obj);
    if (gateSet(obj) && d.state != TVEND_PRESSED && d.state != TVEND_GROWING &&
        objectRefGet(d.remote) == nullptr && mayShowRemote(obj)) {
        spawnRemote(obj, gs);
        if (Object* remote = objectRefGet(d.remote)) {
            // Starts almost at nothing, since 4096 is full scale; the growth table takes over in
            // this same call.
            remote->scale = SVector{1, 1, 1};
            d.state = TVEND_GROWING;
            setGateOpen(obj, 1);
            d.growCount = kTvGrowFrames;
            gScriptServices.soundPlayAt(gs->player, kTvGrowSound, kGrowPitch, kGrowVolume, kGrowRange);
        }
    }
    if (d.state == TVEND_GROWING) {
        // The count drops before it is used, so the first scale read is entry 1 and the last is
        // entry kTvGrowFrames - 1. At zero the remote keeps that last scale and the button can be
        // pressed.
        d.growCount -= 1;
        if (d.growCount < 1) {
            d.state = TVEND_IDLE;
        } else if (Object* remote = objectRefGet(d.remote)) {
            const int16_t s = kTvGrowScale[kTvGrowFrames - d.growCount];
            remote->scale = SVector{s, s, s};
        }
    }
    if (d.state == TVEND_PRESSED) openScreen(obj);
    // The button comes back in any state, while the remote and screen are not replaced once the
    // television is pressed.
    if (objectRefGet(d.button) == nullptr) spawnButton(obj);
    // Limited to televisions without a gate; a gated remote comes back through the growth above.
    if (objectRefGet(d.remote) == nullptr && d.state != TVEND_PRESSED && gateVariable(obj) == 0 &&
        mayShowRemote(obj))
        spawnRemote(obj, gs);
    if (objectRefGet(d.screen) == nullptr && d.state != TVEND_PRESSED &&
        objectDefFind("tvscrho_") != nullptr && !frozen(obj))
        spawnScreen(obj, gs);
}

void etvbutnCollide(Object* obj, GameState* gs) {
    tvButtonCheck(obj, gs);
}

void remredProcess(Object* obj, GameState*) {
    remoteSparkle(obj, "remrfx__");
}

void tvscrhoProcess(Object* obj, GameState*) {
    obj->script[0] += 1;
}

const ObjectScript kTvEndRows[] = {
    {"tvend___", nullptr, tvendInit, tvendProcess, nullptr},
    {"etvbutn_", nullptr, objectNullHandler, objectNullHandler, etvbutnCollide},
    {"remred__", nullptr, objectNullHandler, remredProcess, objectNullHandler},
    {"tvscrho_", nullptr, objectNullHandler, tvscrhoProcess, objectNullHandler},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
