// The demo data as the game plays it: boot on the data directory, the level load, N frames through the
// real main loop. A golden picture of one frame, and what the frames must have done for that picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/camera/camerastate.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "game/render/text.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "support/golden.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/hudwriter.h"

namespace {

// Reviewed by eye against tests/golden/demo/map7_frame60.png. Regenerate both with VUZ_UPDATE_GOLDEN=1
// only after looking at the new picture.
constexpr const char* kGoldenHash = "22457c0a81d10088";
constexpr uint32_t kShotFrame = 60;

struct RunResult {
    std::vector<uint16_t> shot; // the front buffer after the shot frame
    int particlesAtShot = -1;
};
RunResult gRun;

void observe(GameState* gs) {
    if (gs->frameCount != kShotFrame + 1) return;
    gRun.shot = frontBufferPixels();
    gRun.particlesAtShot = 0;
    for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
        ++gRun.particlesAtShot;
}

class DemoRun : public DemoBoot {
  protected:
    // The game's own camera: the follow view behind the hero.
    void run(int frames) {
        gRun = RunResult{};
        boot(frames, observe, 1);
    }

    static const Object* find(const char* name) {
        for (const Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && o->def->objectName() != 0 &&
                std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0)
                return o;
        return nullptr;
    }
    static int count(const char* name) {
        int n = 0;
        for (const Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            if (o->def != nullptr && o->def->objectName() != 0 &&
                std::memcmp(ptr32<char>(o->def->objectName(), 8), name, 8) == 0)
                ++n;
        return n;
    }
};

TEST_F(DemoRun, GoldenFrameOfTheWorldObjectsShadowBurstAndText) {
    run(int(kShotFrame) + 1);
    ASSERT_EQ(gRun.shot.size(), 512u * 384u);
    expectGoldenPixels("demo", "map7_frame60", gRun.shot.data(), 512, 384, kGoldenHash);
}

TEST_F(DemoRun, ObjectsAheadOfTheCameraAreDrawnAnimatedShadowedAndTheBombBursts) {
    run(int(kShotFrame) + 1);
    GameState* gs = gGameState;
    // The follow camera stands behind the hero, looking along +y past it.
    EXPECT_LT(gs->camera->position.y, kDemoStart[1]);

    // Both figures and the crate were spawned by the visibility walk and are in view.
    EXPECT_EQ(count("figure__"), 2);
    for (const char* name : {"figure__", "crate___"}) {
        SCOPED_TRACE(name);
        const Object* o = find(name);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->flags & OBJ_IN_VIEW);
        EXPECT_GT(o->pos.y, kDemoStart[1]);
    }
    // The figures' animation has advanced past its first frame.
    EXPECT_NE(find("figure__")->frame, 0);
    // The crate's ground probe finds the floor right below it, where its shadow is drawn.
    const Object* crate = find("crate___");
    EXPECT_TRUE(crate->flags2 & OBJ2_CASTS_SHADOW);
    EXPECT_EQ(crate->groundZ, 0);
    EXPECT_EQ(crate->shadowY, kDemoCratePosition[1]);
    // The bomb was killed when its keys ended and burst into particles still flying at the shot.
    EXPECT_EQ(count("bomb____"), 0);
    EXPECT_GT(gRun.particlesAtShot, 0);
}

TEST_F(DemoRun, TheHeroStandsOnTheFloorAtTheStartFacingDownTheCorridor) {
    run(int(kShotFrame) + 1);
    const Object* hero = gGameState->player;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->pos.x, kDemoStart[0]);
    EXPECT_EQ(hero->pos.y, kDemoStart[1]);
    // Its feet are on the floor: the ground probe under it finds the floor at its own height.
    EXPECT_EQ(hero->pos.z, 0);
    EXPECT_EQ(hero->groundZ, hero->pos.z);
    // Heading 2048 looks along +y, down the corridor toward the figures.
    EXPECT_EQ(hero->rot.z, 2048);
    EXPECT_EQ(playerMovementMode(const_cast<Object*>(hero)), PLAYER_MODE_NORMAL);
    EXPECT_TRUE(hero->flags & OBJ_IN_VIEW);
}

// JUMP (the J key) pressed on the demo level: a few frames later the hero is in the air in its jump
// pose, the tail swung up behind it. Reviewed by eye against tests/golden/demo/map7_jump_pose.png.
constexpr const char* kJumpPoseHash = "455c2bcef1c10562";
constexpr uint32_t kJumpFrame = 60, kJumpShot = kJumpFrame + 4;

struct JumpShot {
    std::vector<uint16_t> shot;
    uint32_t state = 0;
    int anim = -1;
    int16_t z = 0;
};
JumpShot gJump;

void observeJump(GameState* gs) {
    if (gs->frameCount != kJumpShot + 1) return;
    gJump.shot = frontBufferPixels();
    gJump.state = playerStateWord(gs->player);
    gJump.anim = gs->player->anim;
    gJump.z = gs->player->pos.z;
}

TEST_F(DemoRun, GoldenFrameOfTheHeroInItsJumpPose) {
    input = {{kJumpFrame, HeadlessEvent::KEY_DOWN, 'J', 0}, {kJumpFrame + 2, HeadlessEvent::KEY_UP, 'J', 0}};
    gJump = JumpShot{};
    boot(int(kJumpShot) + 1, observeJump);
    ASSERT_EQ(gJump.shot.size(), 512u * 384u);
    EXPECT_EQ(gJump.state, PS_JUMP);
    EXPECT_EQ(gJump.anim, 10);
    EXPECT_GT(gJump.z, 0) << "off the floor";
    expectGoldenPixels("demo", "map7_jump_pose", gJump.shot.data(), 512, 384, kJumpPoseHash);
}

// What a level's load left as its big font (the letters the pause menu and the statistics screen's
// choices print with), seen on the level's first frame.
struct BigFontSeen {
    bool seen = false;
    bool present = false;
    std::string name;
    uint32_t models = 0;
    std::vector<int16_t> glyphModels; // each glyph's model index, from the glyph table
};
BigFontSeen gBigFontSeen;

void observeBigFont(GameState*) {
    if (gBigFontSeen.seen) return;
    gBigFontSeen.seen = true;
    const ObjectDef* def = bigFontDef;
    if (def == nullptr) return;
    gBigFontSeen.present = true;
    if (def->objectName() != 0) gBigFontSeen.name.assign(ptr32<char>(def->objectName(), 8), 8);
    gBigFontSeen.models = def->modelCount();
    if (def->typeData() == 0) return;
    const uint8_t* table = ptr32<const uint8_t>(def->typeData(), 8 * kBigFontGlyphs);
    for (int g = 0; g < kBigFontGlyphs; ++g)
        gBigFontSeen.glyphModels.push_back(rdI16(table + 8 * g));
}

// Every level the demo data holds (the title, its ending, the hub, the corridor and each themed level)
// is booted as `vuz --level NAME` boots it: its load leaves the level's "fonts___" type as the big font,
// with a letter model for each of the 39 glyphs, so that the menus print their words in every level.
TEST_F(DemoRun, EveryDemoLevelsLoadLeavesItsBigFont) {
    std::set<std::string> levels;
    for (const auto& entry : std::filesystem::directory_iterator(data.path() / "level"))
        if (entry.path().extension() == ".dfx") levels.insert(entry.path().stem().string());
    // The list is the demo's whole: the front end, the corridor and every themed level.
    std::set<std::string> expected = {"map5", "map7", "map8", kDemoCorridorLevel};
    for (const DemoThemeLevel& theme : demoThemeLevels())
        expected.insert(theme.level);
    EXPECT_EQ(levels, expected);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        gBigFontSeen = BigFontSeen{};
        bootLevel = level;
        boot(1, observeBigFont);
        ASSERT_TRUE(gBigFontSeen.seen);
        EXPECT_TRUE(gBigFontSeen.present) << "no big font: the menus' words are not drawn";
        if (!gBigFontSeen.present) continue;
        EXPECT_EQ(gBigFontSeen.name, "fonts___");
        ASSERT_EQ(gBigFontSeen.glyphModels.size(), size_t(kBigFontGlyphs));
        for (int g = 0; g < kBigFontGlyphs; ++g)
            EXPECT_LT(uint32_t(gBigFontSeen.glyphModels[size_t(g)]), gBigFontSeen.models) << "glyph " << g;
    }
}

} // namespace
