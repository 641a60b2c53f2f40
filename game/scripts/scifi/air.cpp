#include "game/scripts/scifi/air.h"

#include <cstdlib>
#include <cstring>

#include "game/audio/objsound.h"
#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/prehst/prehst.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kUVRecordBytes = 16; // one record of a texture-animation entry: four 32-bit words
constexpr int32_t kShatterLife = -1;
// Object flag 0x8, set on the crate's bubble (the engine names no use for it).
constexpr uint32_t kObjLoose = 0x8;

// Parameter word `i` of a bubble or crate: the placement's block for a placed object (a child shares
// its parent's block, which is not its own), else the type data; 0 or none takes the default.
int32_t paramWord(const Object* obj, uint32_t i, uint32_t words, int32_t fallback) {
    int32_t v = 0;
    if (i < words) {
        if (obj->params != 0 && !(obj->flags & OBJ_CHILD))
            v = rdI16(ptr32<const uint8_t>(obj->params + 2 * i, 2));
        else if (obj->typeData != 0)
            v = rdI16(ptr32<const uint8_t>(obj->typeData + 2 * i, 2));
    }
    return v != 0 ? v : fallback;
}

bool heroTouch(const Object* obj, const GameState* gs) {
    const CollisionRecord* c = obj->collision;
    return c != nullptr && gs->player != nullptr && c->other == gs->player && contactOwnPart(c) == 0;
}

bool isShot(const Object* o) {
    return o != nullptr && objectIsNamed(o, "rtblast_");
}

// An air crate breaks under a strong attack (kind 1, strength of at least 8) or any contact with a robot's
// shot. A plain crate judges a kind-1 contact by its strength alone, a shot's too, and any other contact
// only by whether it comes from a shot.
enum class CrateKind { Air, Plain };
bool crateBreaks(const Object* obj, CrateKind kind) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr) return false;
    const bool kindOne = c->otherKind == kContactHit;
    const bool strong = kindOne && contactClass(c) >= kCrateStrength;
    if (kind == CrateKind::Plain && kindOne) return strong;
    return strong || isShot(c->other);
}

uint32_t& levelFlags(GameState* gs) {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(gs->levelHeader) + lvh::kLevelFlags);
}

int32_t podWord(const Object* obj, ApodWord w) {
    return typeWord(obj, w);
}

} // namespace

// ---- Floating bubble ---------------------------------------------------------------------------

void bubInit(Object* obj, GameState*) {
    BubData& b = scriptData<BubData>(obj);
    b.air = paramWord(obj, 0, 3, kBubDefaultAir);
    b.delay = paramWord(obj, 1, 3, kBubDefaultDelay);
    b.lifetime = int16_t(paramWord(obj, 2, 3, kBubDefaultLifetime));
    b.age = 0;
    b.popCount = 0;
    obj->flags |= OBJ_ASLEEP | OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = -1;
    setAnimation(obj, 0, 0);
    b.state = 0;
    obj->rot = SVector{0, 0, 0};
    b.start[0] = obj->pos.x;
    b.start[1] = obj->pos.y;
    b.start[2] = obj->pos.z;
    b.rising = 1;
}

Object* bubSpawn(Object* parent, int32_t air, int32_t delay) {
    Object* bubble = objectSpawnChild(parent, objectDefFind("bub_____"));
    if (bubble == nullptr) return nullptr;
    BubData& b = scriptData<BubData>(bubble);
    b.air = air;
    b.delay = delay;
    return bubble;
}

void bubTextureStep(Object* obj, GameState* gs) {
    const Model* model = obj->def != nullptr ? defModel(obj->def, 0) : nullptr;
    const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
    if (table == 0) return;
    const BubData& b = scriptData<BubData>(obj);
    const uint32_t count = rd32(ptr32<const uint8_t>(table, 4));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = ptr32<const uint8_t>(table + 4 + 12 * i, 12);
        const int32_t n = rdI32(e + 4), period = rdI32(e + 8);
        // The floating frames are records 1..n-3 and the popping ones 4..n: an entry of three records or
        // fewer (or no period) has no frames to step through.
        if (n <= 3 || period <= 0) continue;
        const int32_t k = b.state == 0 ? 1 + int32_t(gs->frameCount / uint32_t(period)) % (n - 3)
                                       : 4 + (b.popCount / period) % (n - 3);
        const Addr32 target = rd32(e);
        std::memmove(ptr32<uint8_t>(target, kUVRecordBytes), ptr32<uint8_t>(target + kUVRecordBytes * uint32_t(k),
                                                                           kUVRecordBytes),
                     kUVRecordBytes);
    }
}

void bubProcess(Object* obj, GameState* gs) {
    BubData& b = scriptData<BubData>(obj);
    objectMoveForward(obj, kBubDrift);
    obj->rot.z = int16_t((obj->rot.z + kBubSpin) & 4095);
    obj->pos.z = int16_t(obj->pos.z + (b.rising ? kBubBob : -kBubBob));
    if (obj->pos.z > b.start[2] + kBubBobHeight) b.rising = 0;
    if (obj->pos.z < b.start[2]) b.rising = 1;
    if (b.age >= b.delay && (obj->flags & OBJ_ASLEEP)) obj->flags &= ~OBJ_ASLEEP;
    if (b.age >= b.lifetime && b.state != 1) b.state = 1;
    if (b.state == 1) b.popCount = int16_t(b.popCount + 1);
    if (b.popCount >= kBubPopFrames) {
        objectKillEx(obj, 5, 0);
        if (defModelCount(obj->def) >= 2 && gFxSystem != nullptr)
            fxShatterModel(&obj->pos, defModel(obj->def, 1), gFxSystem, kShatterLife);
        return;
    }
    bubTextureStep(obj, gs);
    animAdvance(obj, 0);
    b.age = int16_t(b.age + 1);
}

// A touch gives air only while the bubble is awake: the collision passes skip it while OBJ_ASLEEP is set,
// and a touch reported all the same is refused here for the same reason.
void bubCollide(Object* obj, GameState* gs) {
    BubData& b = scriptData<BubData>(obj);
    if ((obj->flags & OBJ_ASLEEP) || b.state == 1 || !heroTouch(obj, gs)) return;
    airAddPercent(b.air);
    b.state = 1;
}

// ---- Still bubble ------------------------------------------------------------------------------

void abubbleInit(Object* obj, GameState*) {
    AbubbleData& b = scriptData<AbubbleData>(obj);
    b.air = paramWord(obj, 0, 2, kBubDefaultAir);
    b.delay = paramWord(obj, 1, 2, kBubDefaultDelay);
    b.age = 0;
    obj->flags |= OBJ_ASLEEP;
    if (objectParent(obj) != nullptr) obj->flags |= OBJ_NOT_KEY_DRIVEN;
}

void abubbleProcess(Object* obj, GameState*) {
    AbubbleData& b = scriptData<AbubbleData>(obj);
    if (!(obj->flags & OBJ_ASLEEP)) return;
    if (int32_t(b.age) < b.delay) {
        b.age = uint16_t(b.age + 1);
        return;
    }
    obj->flags &= ~OBJ_ASLEEP;
}

void abubbleCollide(Object* obj, GameState* gs) {
    if ((obj->flags & OBJ_ASLEEP) || (obj->flags & OBJ_KILLED) || !heroTouch(obj, gs)) return;
    airAddPercent(scriptData<AbubbleData>(obj).air);
    objectKillEx(obj, 5, -1);
}

// ---- Crates ------------------------------------------------------------------------------------

void acrateInit(Object* obj, GameState*) {
    AcrateData& c = scriptData<AcrateData>(obj);
    c.air = paramWord(obj, 0, 2, kAcrateDefaultAir);
    c.delay = paramWord(obj, 1, 2, kBubDefaultDelay);
}

void acrateCollide(Object* obj, GameState*) {
    if ((obj->flags & OBJ_KILLED) || !crateBreaks(obj, CrateKind::Air)) return;
    const AcrateData& c = scriptData<AcrateData>(obj);
    if (Object* bubble = bubSpawn(obj, c.air, c.delay)) {
        // The crate's bubble belongs to no placement: it never comes back and reads no block.
        bubble->placement = nullptr;
        bubble->params = 0;
        bubble->flags |= kObjLoose;
    }
    objectKillEx(obj, 5, -1);
}

void crateCollide(Object* obj, GameState*) {
    if ((obj->flags & OBJ_KILLED) || !crateBreaks(obj, CrateKind::Plain)) return;
    objectKillMode5(obj);
}

// ---- Air pod -----------------------------------------------------------------------------------

void apodInit(Object* obj, GameState* gs) {
    ApodData& p = scriptData<ApodData>(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (p.sheltering) gs->gameFlags &= ~kGameHeroSheltered;
        p.sheltering = 0;
        scriptSoundRelease(&p.sound);
        obj->draw = nullptr;
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT;
    p.sheltering = 0;
    p.phase = int16_t((crt::rand() & 127) - 64);
    p.sound = 0;
    p.start[0] = obj->pos.x;
    p.start[1] = obj->pos.y;
    p.start[2] = obj->pos.z;
    p.state = 1;
    setAnimation(obj, 0, 0);
    p.pull = podWord(obj, APOD_PULL);
    p.centredFrames = 0;
    p.docked = 0;
    obj->flags2 |= OBJ2_DEF_8;
}

void apodProcess(Object* obj, GameState* gs) {
    ApodData& p = scriptData<ApodData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr || gs->levelHeader == nullptr) return;
    const int64_t dx = obj->pos.x - hero->pos.x, dy = obj->pos.y - hero->pos.y, dz = obj->pos.z - hero->pos.z;
    const int64_t h2 = dx * dx + dy * dy, d2 = h2 + dz * dz;
    const int64_t radius = podWord(obj, APOD_RADIUS), shelter = podWord(obj, APOD_SHELTER);
    const bool cylinder = h2 <= radius * radius && dz >= kPodBelow && dz < kPodAbove;
    const bool centred = dx == 0 && dy == 0;
    p.state = cylinder && !centred ? 0 : 1;

    // The pod clears only the shelter it set itself, at the first frame the hero is outside its sphere,
    // whatever distance he covered in that frame.
    if (d2 <= shelter * shelter) {
        gs->gameFlags |= kGameHeroSheltered;
        p.sheltering = 1;
    } else if (p.sheltering) {
        gs->gameFlags &= ~kGameHeroSheltered;
        p.sheltering = 0;
    }

    uint32_t& level = levelFlags(gs);
    if (!cylinder) {
        p.pull = podWord(obj, APOD_PULL);
        p.docked = 0;
        level &= ~kLevelPodPull;
    } else if (std::llabs(dx) <= kPodCentred && std::llabs(dy) <= kPodCentred && !p.docked) {
        p.pull = podWord(obj, APOD_CENTRE);
        level |= kLevelPodPull;
    }

    const int32_t mode = playerMovementMode(hero);
    const bool dying = mode == PLAYER_MODE_DYING || mode == PLAYER_MODE_DEATH_WAIT;
    if (!p.docked && d2 <= kPodAirReach2 && !dying) {
        airAddFrames(1);
        gScriptServices.musicVariable(0, 2);
    }

    if (cylinder) {
        p.centredFrames = centred ? p.centredFrames + 1 : 0;
        if (int64_t(p.centredFrames) < podWord(obj, APOD_DOCK) || mode == PLAYER_MODE_DYING ||
            mode == PLAYER_MODE_DEATH_WAIT) {
            if (p.docked) helmetResetTextureSet();
        } else {
            level &= ~kLevelPodPull;
            p.docked = 1;
            helmetResetTextureSet();
        }
    }

    if (p.state == 0) {
        if (h2 > int64_t(p.pull) * p.pull) {
            const int32_t a = ratan2(int32_t(dy), int32_t(dx)) + 1024;
            hero->pos.x = int16_t(hero->pos.x + ((p.pull * rsin(a)) >> 12));
            hero->pos.y = int16_t(hero->pos.y - ((p.pull * rcos(a)) >> 12));
        } else {
            hero->pos.x = obj->pos.x;
            hero->pos.y = obj->pos.y;
        }
        if (gs->camera != nullptr) cameraLock(gs->camera, CAMERA_LOCK_NO_LOOK);
    } else if (gs->camera != nullptr) {
        cameraUnlock(gs->camera, CAMERA_LOCK_NO_LOOK);
    }

    obj->draw = apodDrawHook;
    animAdvance(obj, 1);
    if (p.sound != 0 && soundUpdateAt(obj, p.sound, p.phase, kPodSoundVolume, kPodSoundRange) == 0)
        scriptSoundRelease(&p.sound);
    if (p.sound == 0) p.sound = gScriptServices.soundPlayAt(obj, kPodSound, p.phase, kPodSoundVolume, kPodSoundRange);
}

void apodCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->other != gs->player) return;
    if (c->otherKind == CONTACT_FACE || c->otherKind == CONTACT_BOX) objectDefaultCollide(obj, gs);
}

// Model 1 (the pod's glow) steps through its first texture-animation table: frames 0..19, or 20..39
// once docked. It is drawn with that table set aside so the draw does not step it again; the table is
// put back before the hook returns, so the shared model is never left without it.
void apodDrawHook(const MatrixRecord* view, Object* obj, ProjectedVertex* projected, PrimBuffer* primBuffer,
                  OrderingTable* orderingTable) {
    if (defModelCount(obj->def) < 2) return;
    const Model* glow = defModel(obj->def, 1);
    if (glow == nullptr) return;
    const uint32_t frame = gGameState->frameCount % kPodDrawFrames + (scriptData<ApodData>(obj).docked ? kPodDrawFrames : 0);
    const Addr32 table = glow->uvAnimTable();
    animUVTableStep(table, frame);
    uint8_t* word = const_cast<uint8_t*>(glow->raw) + 32;
    const int16_t model = obj->model;
    wr32(word, 0);
    obj->model = 1;
    drawInstanceModel(obj, view, projected, primBuffer, orderingTable, nullptr);
    obj->model = model;
    wr32(word, table);
}

const ObjectScript kAirRows[] = {
    {"bub_____", "scifi___", bubInit, bubProcess, bubCollide},
    {"abubble_", "scifi___", abubbleInit, abubbleProcess, abubbleCollide},
    {"apod____", "scifi___", apodInit, apodProcess, apodCollide},
    {"acrate__", "scifi___", acrateInit, objectNullHandler, acrateCollide},
    {"crate___", "scifi___", objectNullHandler, objectNullHandler, crateCollide},
    {},
};
