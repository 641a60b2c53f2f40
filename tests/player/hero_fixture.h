// The hero of the reference spec on the hero test level, loaded from its files, set up through the
// level-setup wrapper and driven by pads injected per frame.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/events/signal.h"
#include "game/objects/collisionpass.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/player/playerhooks.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/sinetable.h"
#include "support/fakesys.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"
#include "tools/lib/herowriter.h"

// The parts of the game frame that move the hero, with the pads as they stand (as the input poll left
// them): its update, its segment matrices, the terrain collision pass, the ground probe and the
// interaction pass.
inline void heroMoveFrameOnPads(GameState* gs) {
    matrixArenaBegin(gs);
    callPlayerUpdate(gs);
    segmentMatricesUpdate(gs);
    collideObjectsWithTerrain(gs->objectList, gs);
    instanceShadowGroundUpdate(gs);
    callPlayerInteract(gs);
}

// The same with the pads showing the stick at (x, y) and the buttons.
inline void heroMoveFrame(GameState* gs, int32_t x = 0, int32_t y = 0, uint32_t pressed = 0, uint32_t held = 0) {
    gs->pads[0] = gs->rawPads[0] = PadState{held, pressed, 0, x, y};
    heroMoveFrameOnPads(gs);
}

class Hero : public ::testing::Test {
  protected:
    TempDir dir{"vuz_hero"};
    GameState* gs = nullptr;
    Object* hero = nullptr;
    PlayerState* ps = nullptr;

    void SetUp() override {
        gameStateReset();
        memPackInit();
        // A level booted by an earlier test leaves its image as the event language's range: the memory
        // pack starts again, so that range no longer means anything.
        signalSetImage(0, 0);
        buildSineTable();
        spawnTableClear();
        objectScriptsInstall(nullptr);
        gRenderServices = RenderServices{};
        gObjectServices = ObjectServices{};
        gs = gGameState;
        gs->lives = 3;
        gs->currentLevel = 0;
        gs->stateFlags = STATE_NORMAL_PLAY;
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        voiceState = 0;
    }
    void TearDown() override {
        spawnTableClear();
        gRenderServices = RenderServices{};
        gObjectServices = ObjectServices{};
        voiceState = 0;
        gameStateReset();
    }

    Addr32 loadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir.path() / name).string();
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return loadRelocatable(path.c_str());
    }
    void loadHero(const HeroSpec& spec) {
        const std::string path = (dir.path() / "vuz.dfx").string();
        ASSERT_TRUE(writeFileBytes(path, heroModelFile(spec)));
        const Addr32 image = loadRelocatable(path.c_str());
        playerBindHeroImage(path.c_str(), image, gMemPack.marks[gMemPack.level].next - image);
        hero = playerObject();
        ps = playerStateOf(hero);
    }
    void loadLevel(const LevelSpec& spec) {
        gs->levelHeader =
            reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(loadBytes("level.dfx", levelImageFile(spec))));
        objectScriptsResolveLevel(gs->levelHeader);
        gs->objectList = memPackNew<ObjectList>();
        gs->objectPool = memPackNew<ObjectPool>();
        objectPoolInit(gs->objectList, gs->objectPool);
    }
    void start(const HeroSpec& heroSpec = referenceHeroSpec(), const LevelSpec& level = heroTestLevelSpec()) {
        loadHero(heroSpec);
        loadLevel(level);
        gs->player = hero;
        callPlayerLevelSetup(gs);
        playerNeighboursReset();
    }
    void frame(uint32_t pressed = 0, uint32_t held = 0) {
        gs->pads[0] = PadState{held, pressed, 0, 0, 0};
        callPlayerUpdate(gs);
    }
    const Model* nearModel() const { return ptr32<const Model>(ps->u32(pst::kNearModel)); }
    const ModelSegment* segment(int i) const { return modelSegment(nearModel(), uint32_t(i)); }
    // A segment draws polygons while its range holds at least one.
    bool drawn(int i) const {
        return segment(i)->hasPolygons() && segment(i)->firstPolygon() <= segment(i)->lastPolygon();
    }
    static std::string slotName(PlayerState* p, int slot) {
        return std::string(reinterpret_cast<char*>(p->slot(slot) + 4), 8);
    }
};
