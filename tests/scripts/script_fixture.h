// The object-script test fixture: a level image laid out in code with ScriptLevelWriter, checked and
// loaded as the level load does it, the game's script table bound to it, the real object pool and
// process pass, the player object as the hero, and every output service of the scripts recorded.
//
//     ScriptLevelWriter& lv = level();            // before load(): types, placements, blocks, signals
//     const uint32_t sw = lv.place(lv.type({"switch", "onoff___", 0, 0, {4}}), 0, 0, 0);
//     lv.params(sw, ParamBlock().i16(0).i16(0).u32(0));
//     load();                                     // check, relocate, bind, reset the signal state
//     Object* obj = spawn(sw);                    // the placement's object, its init run
//     heroAt(0, 500, 0); hit(obj, kContactHit, 8);  // a contact from the hero with a class-8 primitive
//     frames(3);                                  // the process pass and the sweep, three times
//     captured().lines()                          // {"sound 2306", "voice 7", "hud 4=20", ...}
//     captured().signals / texts / quads / sounds() / shatters ...
//
// Richer data, laid out before load(): ScriptTypeSpec::models (model slots and skins, built with
// addBoxSegment, addTexturedQuadSegment for textured and flip-book faces, addPolygonRunSegment for a
// chosen number of polygons); lv.keySet(placement, KeySetSpec) for position, rotation and scale tracks;
// lv.world({faces}) for a world of floors, walls and slopes with their own flags and signals. After it:
// touch(obj, Touch{...}) for a contact with every field chosen, modelOf(type, slot), and
// modelBoundingBox(model).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/core/levelcheck.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/core/pad.h"
#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/objects/collision.h"
#include "game/objects/collisionpass.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/player/playerhooks.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/hud.h"
#include "game/render/hudsprite.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "game/render/sinetable.h"
#include "game/render/text.h"
#include "game/scripts/common/services.h"
#include "game/scripts/registry.h"
#include "game/scripts/shell/hubservices.h"
#include "game/shell/gamemode.h"
#include "objects/object_fixture.h"
#include "platform/sys/crt.h"
#include "support/fakesys.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"

namespace scriptfix {

// The one seed of the game's generator in script tests.
inline constexpr uint32_t kTestSeed = 12345;
// Logic variable that the counting signals add to a counter (it holds 1 after load()).
inline constexpr uint8_t kOne = 31;

struct SignalRun {
    Object* owner;
    Addr32 stream;
    int32_t run;
};
// The small glyphs the text printer has queued, as lines by their y (pixels); a glyph queued on another's
// place shows as a second character in its line.
inline std::map<int32_t, std::string> queuedSmallLines() {
    std::map<int32_t, std::string> lines;
    for (int32_t i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        if (!(uint8_t(e.code) & 0x80)) lines[e.y] += char(e.code);
    }
    return lines;
}

struct TextLine {
    int32_t x, y;
    std::string text;
    bool scaled = false; // y in 240-line units (the scripts' textScaled), else pixels
};
struct Quad {
    std::array<int16_t, 8> xy;
    std::array<uint8_t, 3> rgb;
    uint32_t mode;
    int32_t entry;
};
struct Sound {
    Object* obj;
    int32_t id, pitch, volume, range;
};
struct Shatter {
    KeySet* keys;
    const Model* model;
    FxEmitter* emitter;
};

// The services of the one log.
enum class Svc {
    Sound,
    SoundStop,
    Voice,
    CameraMode,
    CameraShake,
    Music,
    HudSet,
    HudHide,
    HudDisable,
    HudIcon,
    Level
};
// The way a sound or voice was asked for: the scripts' services, objectPlaySound (the object services),
// the shell's services, a direct effect (sfxPlay) and the hub's voice services.
enum class Via { Script, Object, Shell, Direct, Hub };

// One request, with its numbers by service:
//   Sound       id, volume, pitch, range (Via::Object, Script) or pan (Shell, Direct; -1 at the hero)
//   SoundStop   handle            Voice       category, then 1 for a forced line, 2 for a quiet one
//   CameraMode  mode, argument    CameraShake frames, amplitude        Music  variable, value
//   HudSet      item, value       HudHide / HudDisable  item           HudIcon  row, frame, x, y
//   Level       text "bank/level"
struct ServiceCall {
    Svc svc = Svc::Sound;
    Via via = Via::Script;
    Object* obj = nullptr;
    std::array<int32_t, 4> n{};
    std::string text;
    // A short form for whole-log comparisons: "sound 12", "voice 3", "hud 4=20", "hide 5", "disable 2",
    // "icon 5/3", "mode 8,1", "shake 20,400", "music 0,6", "stop 7", "level map/map5".
    std::string line() const {
        auto num = [](int32_t v) { return std::to_string(v); };
        switch (svc) {
        case Svc::Sound:
            return "sound " + num(n[0]);
        case Svc::SoundStop:
            return "stop " + num(n[0]);
        case Svc::Voice:
            return "voice " + num(n[0]);
        case Svc::CameraMode:
            return "mode " + num(n[0]) + "," + num(n[1]);
        case Svc::CameraShake:
            return "shake " + num(n[0]) + "," + num(n[1]);
        case Svc::Music:
            return "music " + num(n[0]) + "," + num(n[1]);
        case Svc::HudSet:
            return "hud " + num(n[0]) + "=" + num(n[1]);
        case Svc::HudHide:
            return "hide " + num(n[0]);
        case Svc::HudDisable:
            return "disable " + num(n[0]);
        case Svc::HudIcon:
            return "icon " + num(n[0]) + "/" + num(n[1]);
        case Svc::Level:
            return "level " + text;
        }
        return "?";
    }
};

// What the scripts asked of the services since the last clear. `log` holds every sound, voice, camera,
// music, HUD and level request in the order made, whatever way it was asked for, and sounds(), voices(),
// hud() and the like are views of it; the lists beside it record the signal, drawing and particle
// services.
struct Captured {
    std::vector<ServiceCall> log;
    std::vector<SignalRun> signals;
    std::vector<TextLine> texts;
    std::vector<Quad> quads;
    std::vector<Shatter> shatters;
    std::vector<std::string> bigTexts; // big-font texts; a cursor move reads "@x,y"
    int32_t emitters = 0;
    void clear() { *this = Captured{}; }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const ServiceCall& c : log)
            out.push_back(c.line());
        return out;
    }
    std::vector<ServiceCall> of(Svc svc) const {
        std::vector<ServiceCall> out;
        for (const ServiceCall& c : log)
            if (c.svc == svc) out.push_back(c);
        return out;
    }
    // Every sound, whatever its way.
    std::vector<Sound> sounds() const {
        std::vector<Sound> out;
        for (const ServiceCall& c : of(Svc::Sound))
            out.push_back({c.obj, c.n[0], c.n[2], c.n[1], c.n[3]});
        return out;
    }
    std::vector<uint32_t> stoppedSounds() const {
        std::vector<uint32_t> out;
        for (const ServiceCall& c : of(Svc::SoundStop))
            out.push_back(uint32_t(c.n[0]));
        return out;
    }
    std::vector<int32_t> voices() const {
        std::vector<int32_t> out;
        for (const ServiceCall& c : of(Svc::Voice))
            out.push_back(c.n[0]);
        return out;
    }
    std::vector<std::array<int32_t, 2>> cameraModes() const { return pairs(Svc::CameraMode); }
    std::vector<std::array<int32_t, 2>> hud() const { return pairs(Svc::HudSet); } // {item, value}

  private:
    std::vector<std::array<int32_t, 2>> pairs(Svc svc) const {
        std::vector<std::array<int32_t, 2>> out;
        for (const ServiceCall& c : of(svc))
            out.push_back({c.n[0], c.n[1]});
        return out;
    }
};

inline Captured& captured() {
    static Captured c;
    return c;
}

class ScriptTest : public ::testing::Test {
  protected:
    GameState* gs = nullptr;
    Object* hero = nullptr;
    ObjectList* list = nullptr;
    Addr32 image = 0;
    uint32_t imageBytes = 0;
    // A sound that the capture reports as still playing (0: none).
    static inline uint32_t busySound = 0;

    void SetUp() override {
        gameStateReset();
        memPackInit();
        buildSineTable();
        spawnTableClear();
        signalSetImage(0, 0);
        crt::srand(kTestSeed);
        captured().clear();
        busySound = 0;
        gs = gGameState;
        gs->currentLevel = 0;
        hero = playerObject();
        std::memset(static_cast<void*>(hero), 0, sizeof(Object));
        gs->player = hero;
        gFxSystem = memPackNew<FxSystem>();
        fxInit(gFxSystem);
        installCaptures();
        gameScriptsInstall();
    }
    void TearDown() override {
        gScriptServices = ScriptServices{};
        shellSetServices(shellDefaultServices());
        gHubServices = HubServices{};
        objectScriptsInstall(nullptr);
        spawnTableClear();
        signalSetImage(0, 0);
        gFxSystem = nullptr;
        gRenderServices = RenderServices{};
        gObjectServices = ObjectServices{};
        voiceState = 0;
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
    }

    ScriptLevelWriter& level() { return level_; }
    // A type of the level: object name, script name (none when empty), animation frame counts, the
    // half size of its box model (0: none), type data words and ObjectDef flags.
    uint32_t type(const std::string& name, const std::string& script, std::vector<int16_t> anims = {},
                  int16_t box = 40, std::vector<uint32_t> typeData = {}, uint32_t flags = 0) {
        ScriptTypeSpec spec;
        spec.name = name;
        spec.script = script;
        spec.animFrames = std::move(anims);
        spec.box = box;
        spec.typeData = std::move(typeData);
        spec.flags = flags;
        return level_.type(spec);
    }
    // A type whose placement spline waits to be started and stops at each end (a door, a gate).
    uint32_t doorType(const std::string& name) { return type(name, "", {}, 60, {}, kDoorFlags); }
    static constexpr uint32_t kDoorFlags = DEF_KEYS_NO_START | DEF_KEYS_STOP_AT_END;

    // Lays the image into the arena, checks it as the level load does, binds the scripts, runs the
    // scripts' level resets and resets the signal state. The check's verdict is returned for tests of
    // refused blocks. A second call loads a fresh copy of the same level: a second play of it.
    bool load(std::string* reason = nullptr) {
        if (!finished_) level_.finish();
        finished_ = true;
        return loadImage(loadImageInArena(level_.w), level_.w.size(), reason);
    }
    // A level file (.dfx bytes) built elsewhere, such as the demo's.
    bool loadFile(const std::vector<uint8_t>& dfx, std::string* reason = nullptr) {
        const uint32_t count = rd32(dfx.data());
        const uint32_t header = uint32_t(relocatableHeaderBytes(count));
        const uint32_t size = uint32_t(dfx.size()) - header;
        const Addr32 at = memPackAlloc(size);
        std::memcpy(ptr32<uint8_t>(at, size), dfx.data() + header, size);
        std::vector<uint32_t> offsets(count);
        std::memcpy(offsets.data(), dfx.data() + 4, 4 * size_t(count));
        relocatePointers(count, offsets.data(), at, at);
        return loadImage(at, size, reason);
    }
    bool loadImage(Addr32 at, uint32_t bytes, std::string* reason) {
        image = at;
        imageBytes = bytes;
        std::string why;
        if (!levelCheckImage("LevelHeader", image, imageBytes, &why)) {
            if (reason != nullptr) *reason = why;
            return false;
        }
        gs->levelHeader = reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(image));
        signalSetImage(image, imageBytes);
        objectScriptsResolveLevel(gs->levelHeader);
        objectScriptsLevelReset();
        list = memPackNew<ObjectList>();
        gs->objectList = list;
        gs->objectPool = memPackNew<ObjectPool>();
        objectPoolInit(list, gs->objectPool);
        signalResetAll();
        logicVariables[kOne] = 1;
        return true;
    }
    void loadOrFail() { ASSERT_TRUE(load()); }

    template <class T = uint8_t> T* at(uint32_t offset) const { return ptr32<T>(image + offset); }
    Placement* placement(uint32_t offset) const { return at<Placement>(offset); }
    ObjectDef* def(uint32_t offset) const { return at<ObjectDef>(offset); }
    Addr32 addr(uint32_t offset) const { return image + offset; }

    // The placement's object, made as the level does (its init run); null when the pool is full.
    Object* spawn(uint32_t placementOffset) { return objectSpawnFromPlacement(placement(placementOffset)); }

    // The live object of the n-th level placement whose type is named `name`, made now (null: none).
    Object* spawnNamed(const char* name, int n = 0) {
        const uint8_t* root = at(0);
        const uint32_t count = rd32(root + lvh::kPlacementCount);
        Placement* placements = ptr32<Placement>(rd32(root + lvh::kPlacements), count * 48);
        for (uint32_t i = 0; i < count; ++i) {
            const ObjectDef* d = ptr32<ObjectDef>(placements[i].def());
            if (std::memcmp(ptr32<char>(d->objectName(), 8), name, 8) == 0 && n-- == 0)
                return objectSpawnFromPlacement(&placements[i]);
        }
        return nullptr;
    }

    // The live objects of every level placement whose type name starts with `prefix` (up to 8
    // characters), made now, in placement order.
    std::vector<Object*> spawnAllNamed(const char* prefix) {
        const size_t n = std::min<size_t>(std::strlen(prefix), 8);
        const uint8_t* root = at(0);
        const uint32_t count = rd32(root + lvh::kPlacementCount);
        Placement* placements = ptr32<Placement>(rd32(root + lvh::kPlacements), count * 48);
        std::vector<Object*> out;
        for (uint32_t i = 0; i < count; ++i) {
            const ObjectDef* d = ptr32<ObjectDef>(placements[i].def());
            if (std::memcmp(ptr32<char>(d->objectName(), 8), prefix, n) == 0)
                out.push_back(objectSpawnFromPlacement(&placements[i]));
        }
        return out;
    }

    void heroAt(int16_t x, int16_t y, int16_t z) { hero->pos = SVector{x, y, z}; }

    // The real hero from its model file, set up for the loaded level (at its start position): each
    // frame then runs the player's update with the pads set by pads() before the object pass.
    void startHero(const HeroSpec& spec = referenceHeroSpec()) {
        gs->lives = 3;
        gs->stateFlags = STATE_NORMAL_PLAY;
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        voiceState = 0;
        const std::string path = (heroDir_.path() / "vuz.dfx").string();
        ASSERT_TRUE(writeFileBytes(path, heroModelFile(spec)));
        const Addr32 heroImage = loadRelocatable(path.c_str());
        playerBindHeroImage(path.c_str(), heroImage, gMemPack.marks[gMemPack.level].next - heroImage);
        hero = playerObject();
        gs->player = hero;
        callPlayerLevelSetup(gs);
        playerNeighboursReset();
        realHero_ = true;
    }
    void pads(uint32_t pressed, uint32_t held = 0) { gs->pads[0] = PadState{held, pressed, 0, 0, 0}; }

    // One game frame of the objects: the process pass, then the sweep of the killed.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (realHero_) callPlayerUpdate(gs);
            objectProcessAll(list);
            objectSweepDead(list, kSweepMaskProcess);
            ++gs->frameCount;
        }
    }
    // Fills the shared contact record as the collision passes do and calls the object's collide
    // operation: `kind` is the other party's primitive kind, `cls` its class byte; `part` (0..255) the
    // number byte of this party's primitive (none when negative).
    void hit(Object* obj, int16_t kind, uint8_t cls, Object* other = nullptr, int32_t part = -1) {
        contact(obj, kind, cls, other, part >= 0 ? primitive(uint8_t(part), 0) : 0);
    }
    // The same, with this party's own primitive: its part byte and its class byte.
    void hitOwn(Object* obj, int16_t kind, uint8_t cls, uint8_t ownPart, uint8_t ownClass,
                Object* other = nullptr) {
        contact(obj, kind, cls, other, primitive(ownPart, ownClass));
    }
    // A primitive's 8 bytes: a sphere's number (part) at byte 4 and class at byte 5, a box's (kind 5) at
    // bytes 2 and 3.
    static Addr32 primitive(uint8_t part, uint8_t cls, int16_t kind = CONTACT_SPHERE) {
        const Addr32 prim = memPackAlloc(8);
        std::memset(ptr32<uint8_t>(prim, 8), 0, 8);
        const uint32_t at = kind == CONTACT_BOX ? 2 : 4;
        ptr32<uint8_t>(prim, 8)[at] = part;
        ptr32<uint8_t>(prim, 8)[at + 1] = cls;
        return prim;
    }
    void contact(Object* obj, int16_t kind, uint8_t cls, Object* other, Addr32 ownPrim) {
        const Addr32 prim = primitive(0, cls, kind);
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = kind;
        gCollisionRecord.thisKind = 1;
        gCollisionRecord.thisPrim = ownPrim;
        gCollisionRecord.otherPrim = prim;
        gCollisionRecord.self = obj;
        gCollisionRecord.other = other != nullptr ? other : hero;
        obj->collision = &gCollisionRecord;
        if (obj->collide != nullptr) obj->collide(obj, gs);
        obj->collision = nullptr;
    }
    // A signal that adds 1 to logic variable `counter` each time it runs.
    uint32_t countingSignal(uint8_t counter, uint32_t runFlag = 1) {
        return level_.signal(
            SignalStream().cmd(EV_LOGIC_ADD, {SignalArg::bytes(counter, counter, kOne)}).cmd(EV_END),
            runFlag);
    }
    // Stream addresses of the recorded signal runs.
    std::vector<Addr32> signalStreams() const {
        std::vector<Addr32> out;
        for (const SignalRun& r : captured().signals)
            out.push_back(r.stream);
        return out;
    }
    // The stream of a Signal placed at `offset` (its word after the run flag).
    Addr32 streamOf(uint32_t signalOffset) const { return image + signalOffset + 4; }

    // ---- Richer test data: models, key sets, contacts, bounding boxes, worlds ----------------------

    // A contact as the collision passes report it, every field chosen by the test. `other` defaults to
    // the hero, except for a terrain contact (kind 3), which has no other object: its primitive is the
    // world polygon `polygon` (an image offset from level().world(): its flags, normal and signal come
    // with it), or, when that is 0, a lone polygon of its own carrying `polygonFlags`.
    struct Touch {
        int16_t otherKind = CONTACT_SPHERE; // 1 sphere, 2 face, 3 terrain polygon, 5 box
        uint8_t otherClass = 0; // class byte of the other party's primitive (6+: the hero's attacks)
        uint8_t otherPart = 0;  // its number byte
        int16_t thisKind = CONTACT_SPHERE;
        uint8_t ownPart = 0, ownClass = 0; // this party's primitive
        Object* other = nullptr;
        SVector push{0, 0, 0}, normal{0, 0, 0};
        uint32_t sideBits = 0;
        int16_t side = 0, measure = 0;
        std::array<int16_t, 2> offset{0, 0};
        uint32_t polygon = 0;
        uint16_t polygonFlags = 0;
    };
    // Fills the shared contact record with the touch and calls the object's collide operation.
    void touch(Object* obj, const Touch& t) {
        gCollisionRecord = CollisionRecord{};
        CollisionRecord& r = gCollisionRecord;
        r.sideBits = t.sideBits;
        r.thisKind = t.thisKind;
        r.otherKind = t.otherKind;
        r.thisPrim = primitive(t.ownPart, t.ownClass, t.thisKind);
        r.self = obj;
        if (t.otherKind == CONTACT_TERRAIN) {
            r.otherPrim = t.polygon != 0 ? addr(t.polygon) : lonePolygon(t.polygonFlags);
            r.other = t.other;
        } else {
            r.otherPrim = primitive(t.otherPart, t.otherClass, t.otherKind);
            r.other = t.other != nullptr ? t.other : hero;
        }
        r.push = t.push;
        r.normal = t.normal;
        r.side = t.side;
        r.measure = t.measure;
        r.offset[0] = t.offset[0];
        r.offset[1] = t.offset[1];
        obj->collision = &r;
        if (obj->collide != nullptr) obj->collide(obj, gs);
        obj->collision = nullptr;
    }
    // A 20-byte terrain polygon of its own (no vertices, normals or signal) with these flags.
    static Addr32 lonePolygon(uint16_t flags) {
        const Addr32 poly = memPackAlloc(20);
        std::memset(ptr32<uint8_t>(poly, 20), 0, 20);
        wr16(ptr32<uint8_t>(poly, 20) + 6, flags);
        return poly;
    }
    // The flags of a contact's terrain polygon (the other primitive of a kind-3 contact).
    static uint16_t polygonFlagsOf(const CollisionRecord& r) {
        return rd16(ptr32<uint8_t>(r.otherPrim, 20) + 6);
    }

    // The model in slot `slot` of a placed type's model table (null when the slot is empty).
    const Model* modelOf(uint32_t defOffset, uint32_t slot = 0) const {
        const ObjectDef* d = def(defOffset);
        const Addr32 m = rd32(ptr32<uint8_t>(d->modelTable() + 4 * slot, 4));
        return m != 0 ? ptr32<const Model>(m) : nullptr;
    }

    // The services the shell's and the hub's calls go on to after the log.
    static void forwardShell(const ShellServices& next) {
        nextShell_ = next;
        ShellServices sh = nextShell_;
        sh.playSound = [](int32_t id, int32_t volume, int32_t pan, int32_t pitch) -> uint32_t {
            logSound(Via::Shell, nullptr, id, volume, pitch, pan);
            return nextShell_.playSound(id, volume, pan, pitch);
        };
        sh.playSoundAtPlayer = [](GameState* g, int32_t id) {
            logSound(Via::Shell, g != nullptr ? g->player : nullptr, id, 0, 0, -1);
            nextShell_.playSoundAtPlayer(g, id);
        };
        sh.setNextLevel = [](const char* bank, const char* level, GameState* g) {
            log(Svc::Level, Via::Shell, nullptr, {}, std::string(bank) + "/" + level);
            nextShell_.setNextLevel(bank, level, g);
        };
        shellSetServices(sh);
    }
    static void forwardHub(const HubServices& next) {
        nextHub_ = next;
        gHubServices.voiceEnable = next.voiceEnable;
        gHubServices.voiceDisable = next.voiceDisable;
        gHubServices.readJoysticks = next.readJoysticks;
        gHubServices.inputPoll = next.inputPoll;
    }

  private:
    static inline ShellServices nextShell_{};
    static inline HubServices nextHub_{};

    static void log(Svc svc, Via via, Object* obj, std::array<int32_t, 4> n, std::string text = {}) {
        ServiceCall c;
        c.svc = svc;
        c.via = via;
        c.obj = obj;
        c.n = n;
        c.text = std::move(text);
        captured().log.push_back(std::move(c));
    }
    // A sound's handle: the n-th sound's is n % 32 + 1, never 0.
    static uint32_t logSound(Via via, Object* obj, int32_t id, int32_t volume, int32_t pitch,
                             int32_t rangeOrPan) {
        log(Svc::Sound, via, obj, {id, volume, pitch, rangeOrPan});
        return uint32_t(captured().of(Svc::Sound).size() % 32 + 1);
    }

    ScriptLevelWriter level_;
    TempDir heroDir_{"vuz_script_hero"};
    bool realHero_ = false;
    bool finished_ = false;

    static void installCaptures() {
        ScriptServices& s = gScriptServices;
        s.signalRun = [](Object* owner, Addr32 stream, int32_t run, const void* query) {
            captured().signals.push_back({owner, stream, run});
            signalInterpret(owner, stream, run, query);
        };
        s.soundPlayAt = [](Object* obj, int32_t id, int32_t pitch, int32_t volume,
                           int32_t range) -> uint32_t {
            return logSound(Via::Script, obj, id, volume, pitch, range);
        };
        s.sfxPlay = [](int32_t id, int32_t volume, int32_t pan, int32_t pitch) -> uint32_t {
            return logSound(Via::Direct, nullptr, id, volume, pitch, pan);
        };
        s.soundStop = [](uint32_t handle) { log(Svc::SoundStop, Via::Script, nullptr, {int32_t(handle)}); };
        s.soundBusy = [](uint32_t handle) { return handle != 0 && handle == busySound; };
        s.voiceQueue = [](int32_t category) { log(Svc::Voice, Via::Script, nullptr, {category}); };
        s.cameraPushMode = [](CameraState*, int32_t mode, int32_t arg) {
            log(Svc::CameraMode, Via::Script, nullptr, {mode, arg});
        };
        // The shake and the HUD's hiding and disabling only set state: logged, then done as the engine
        // does them.
        s.cameraShake = [](CameraState* camera, int32_t frames, int32_t amplitude) {
            log(Svc::CameraShake, Via::Script, nullptr, {frames, amplitude});
            if (camera != nullptr) ::cameraShake(camera, frames, amplitude);
        };
        s.musicVariable = [](int32_t variable, int32_t value) {
            log(Svc::Music, Via::Script, nullptr, {variable, value});
        };
        s.hudSetItem = [](int32_t item, int32_t value) {
            log(Svc::HudSet, Via::Script, nullptr, {item, value});
        };
        s.hudHideItem = [](int32_t item) {
            log(Svc::HudHide, Via::Script, nullptr, {item});
            ::hudHideItem(item);
        };
        s.hudDisableItem = [](int32_t item) {
            log(Svc::HudDisable, Via::Script, nullptr, {item});
            ::hudDisableItem(item);
        };
        s.drawHudIcon = [](const HudSprite* sprite, const ObjectDef*) {
            log(Svc::HudIcon, Via::Script, nullptr, {sprite->row, sprite->frame, sprite->x, sprite->y});
        };
        gObjectServices.soundPlayAt = [](Object* obj, int32_t id, int32_t pitch, int32_t volume,
                                         int32_t range) -> uint32_t {
            return logSound(Via::Object, obj, id, volume, pitch, range);
        };
        // The shell's and the hub's services are logged, then passed on to the services a test set with
        // forwardShell() and forwardHub() (at first the engine's own).
        forwardShell(shellDefaultServices());
        forwardHub(HubServices{});
        gHubServices.voiceForce = [](int32_t category) {
            log(Svc::Voice, Via::Hub, nullptr, {category, 1});
            nextHub_.voiceForce(category);
        };
        gHubServices.voiceQuiet = [](int32_t category) {
            log(Svc::Voice, Via::Hub, nullptr, {category, 2});
            nextHub_.voiceQuiet(category);
        };
        s.text = [](int32_t x, int32_t y, const char* text) { captured().texts.push_back({x, y, text}); };
        s.textScaled = [](int32_t x, int32_t y, const char* text) {
            captured().texts.push_back({x, y, text, true});
        };
        s.blendQuad = [](const int16_t xy[8], uint8_t r, uint8_t g, uint8_t b, uint32_t mode, int32_t entry) {
            Quad q{};
            std::copy(xy, xy + 8, q.xy.begin());
            q.rgb = {r, g, b};
            q.mode = mode;
            q.entry = entry;
            captured().quads.push_back(q);
        };
        s.bigText = [](const char* text) { captured().bigTexts.push_back(text); };
        s.bigTextPos = [](int32_t x, int32_t y) {
            captured().bigTexts.push_back("@" + std::to_string(x) + "," + std::to_string(y));
        };
        s.fxAllocEmitter = [](FxSystem* fx) {
            ++captured().emitters;
            return fxAllocEmitter(fx);
        };
        s.fxShatterModelOwned = [](KeySet* keys, const Model* model, FxEmitter* emitter,
                                   FxSystem*) -> FxParticle* {
            captured().shatters.push_back({keys, model, emitter});
            return nullptr;
        };
    }
};

// A point as a comparable, printable triple.
inline std::array<int, 3> xyz(const SVector& v) {
    return {v.x, v.y, v.z};
}

// A model of `triangles` flat triangles in one segment; triangle i has its corners around (100 i, 0, 0).
inline uint32_t triangleModel(ImageWriter& w, int triangles, std::vector<ModelSegmentSpec> segments = {}) {
    ModelSpec spec;
    for (int i = 0; i < triangles; ++i) {
        const int16_t x = int16_t(100 * i);
        const uint16_t v = uint16_t(spec.vertices.size());
        spec.vertices.push_back({x, 0, 0, 0});
        spec.vertices.push_back({int16_t(x + 30), 0, 0, 0});
        spec.vertices.push_back({x, 0, 60, 0});
        spec.polygons.push_back({v, uint16_t(v + 1), uint16_t(v + 2), 0, 0, 0x00FF8040});
    }
    if (segments.empty()) {
        ModelSegmentSpec s;
        s.firstPolygon = 0;
        s.lastPolygon = uint16_t(triangles - 1);
        s.firstVertex = 0;
        s.lastVertex = int16_t(3 * triangles - 1);
        segments.push_back(s);
    }
    spec.segments = segments;
    spec.radius = 100;
    return placeModel(w, spec);
}

// The script fixture for the shared script routines: the types are laid out record by record with
// objfix::LevelImage (models of several triangles and segments, key tracks), only the registry rows a
// test names are bound, and objects are made without their init unless the test runs it.
class RoutineTest : public ScriptTest {
  protected:
    objfix::LevelImage img;
    FxSystem* fx = nullptr;

    void SetUp() override {
        ScriptTest::SetUp();
        objectScriptsInstall(nullptr);
        fx = gFxSystem;
    }
    // An object type with a model of `triangles` triangles.
    uint32_t modelType(const char* name, int triangles) {
        const uint32_t def = img.objectDef(0, name, name);
        setObjectDefModels(img.w, def, {triangleModel(img.w, triangles)}, {});
        return def;
    }
    // Loads the image as the current level of the theme with the registry rows bound, on a fresh pool.
    void load(const std::vector<uint32_t>& defs, const char* theme = nullptr,
              const ObjectScript* rows = nullptr) {
        img.objectDefList(defs);
        if (theme != nullptr) img.theme(theme);
        image = img.load();
        imageBytes = uint32_t(img.w.size());
        gs->levelHeader = img.header();
        objectScriptsInstall(rows);
        objectScriptsResolveLevel(img.header());
        list = memPackNew<ObjectList>();
        gs->objectList = list;
        gs->objectPool = memPackNew<ObjectPool>();
        objectPoolInit(list, gs->objectPool);
        gs->objectCullDistance = 4000;
    }
    // An object for the def, its init not run.
    Object* spawn(ObjectDef* def, Placement* placement = nullptr) {
        return objfix::spawnBare(list, def, placement);
    }
    // One frame of the objects: the process pass, then the sweep of the dead.
    void frame() { frames(1); }
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

} // namespace scriptfix
