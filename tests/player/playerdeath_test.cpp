#include "game/player/playerdeath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "camera/view_spot.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/core/fatal.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/anim.h"
#include "game/player/playerdamage.h"
#include "game/player/playerpower.h"
#include "game/render/hud.h"
#include "game/render/text.h"
#include "game/scripts/shell/tvmenu.h"
#include "player/hero_fixture.h"

namespace {

constexpr int16_t kStart[3] = {100, 200, 0};
constexpr int16_t kStartHeading = 1024;
constexpr uint32_t kRespawnBits = 0x10 | 0x80 | 0x100;

class HeroDeath : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        deathDelay = 0;
        respawnPauseWord = 0;
        gPlayerDeathServices = PlayerDeathServices{};
        hudInit();
    }
    void TearDown() override {
        gPlayerDeathServices = PlayerDeathServices{};
        loopSetServices(loopDefaultServices());
        fatalSetTrap(nullptr);
        sysSetBackend(nullptr);
        Hero::TearDown();
    }
    FakeBackend backend; // for the test that runs the main loop
    // The hero test level starting at kStart, with a type whose placements a respawn resets and one
    // whose placements it leaves alone (second flag word 0x2); both placements carry the respawn bits.
    static LevelSpec level() {
        LevelSpec l = heroTestLevelSpec();
        for (int i = 0; i < 3; ++i)
            l.start[i] = kStart[i];
        l.startHeading = kStartHeading;
        LevelTypeSpec plain;
        plain.name = "plain___";
        plain.placements = {LevelPlacementSpec{300, 0, 0, kRespawnBits | 0x2, {}}};
        LevelTypeSpec keeper;
        keeper.name = "keeper__";
        keeper.flags2 = 0x2;
        keeper.placements = {LevelPlacementSpec{-300, 0, 0, kRespawnBits | 0x2, {}}};
        l.types = {plain, keeper};
        return l;
    }
    Placement* placement(uint32_t i) const {
        const uint8_t* header = reinterpret_cast<const uint8_t*>(gs->levelHeader);
        return ptr32<Placement>(rd32(header + lvh::kPlacements)) + i;
    }
    // Starts an ordinary death that ends at the next frame, as a death animation that has run out.
    void dieNow() {
        playerStartDeath(hero, gs);
        playerFlagsWord(hero) |= PF_DEATH_EARLY;
    }
    // Frames until the hero leaves the death wait (counted from the frame that starts it), at most
    // `limit`.
    int32_t waitFrames(int32_t limit = 400) {
        while (playerMovementMode(hero) == PLAYER_MODE_DYING && limit-- > 0) {
            gs->transitionCounter = int16_t(std::min(gs->transitionCounter + 1, 0)); // the iris closes
            frame();
        }
        int32_t n = 0;
        while (playerMovementMode(hero) == PLAYER_MODE_DEATH_WAIT && gs->lives >= 1 && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

TEST_F(HeroDeath, TheWaitDependsOnTheLastLifeAndOnAPitFall) {
    const struct {
        const char* name;
        int32_t lives;
        bool pit;
        int32_t wait;
    } cases[] = {
        {"a death", 3, false, 90},
        {"a death on the last life", 1, false, 212},
        {"a pit fall", 3, true, 60},
        {"a pit fall on the last life", 1, true, 182},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(referenceHeroSpec(), level());
        gs->levelExitRequest = 0;
        gs->gameFlags = 0;
        gs->lives = c.lives;
        if (c.pit) {
            hero->pos.z = int16_t(kHeroTestPitDepth - 100);
            frame();
        } else {
            dieNow();
        }
        EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
        // The wait counts down to -1: the life goes on the frame after `wait` frames of waiting.
        EXPECT_EQ(waitFrames(), c.wait + 1);
        EXPECT_EQ(gs->lives, c.lives - 1);
    }
}

TEST_F(HeroDeath, APitFallClosesTheIrisAndTheDeathWaitsForIt) {
    start(referenceHeroSpec(), level());
    hero->pos.z = int16_t(kHeroTestPitDepth - 1);
    frame();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    EXPECT_EQ(hero->anim, 19);
    EXPECT_EQ(gs->hitPoints, 0);
    EXPECT_EQ(gs->transitionType, 0);
    EXPECT_EQ(gs->transitionCounter, -30);
    EXPECT_EQ(gs->transitionLength, 30);
    EXPECT_NE(gs->gameFlags & 0x20000, 0u);
    // The iris is still closing: the death goes on, even when the animation has run out.
    gs->transitionCounter = -2;
    playerFlagsWord(hero) |= PF_DEATH_EARLY;
    frame();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    gs->transitionCounter = -1;
    frame();
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DEATH_WAIT);
    EXPECT_EQ(deathDelay, kDeathWait - kPitWaitSaving);
    // A pit death hides the world but not by keeping the hero drawn.
    EXPECT_NE(gs->gameFlags & GAME_NO_WORLD, 0u);
    EXPECT_EQ(hero->flags2 & 0x2000000, 0u);
}

// The camera that watches a pit fall keeps the falling hero at the centre of the picture, from any
// side, above or below: it closes in and turns toward the hero by at most 64 a frame, and the death
// camera that follows starts from the same side of the hero.
TEST_F(HeroDeath, ThePitCameraKeepsTheFallingHeroAtThePicturesCentre) {
    const struct {
        const char* name;
        SVector from; // the camera's place from the hero when the fall starts
    } cases[] = {
        {"above, +x +y", {900, 1300, 800}},
        {"above, -x +y", {-1200, 700, 500}},
        {"below, -x -y", {-1500, -900, -400}},
        {"level, +x -y", {1400, -1100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(referenceHeroSpec(), level());
        CameraState* cam = gs->camera;
        hero->pos = {300, -500, int16_t(kHeroTestPitDepth - 1)};
        cam->position = {int16_t(hero->pos.x + c.from.x), int16_t(hero->pos.y + c.from.y),
                         int16_t(hero->pos.z + c.from.z)};
        // The view had the hero in the middle: its rotations, alike as the follow modes leave them, are
        // the angles from the hero to the camera.
        anglesToPoint(cam->rotation, hero->pos, cam->position);
        std::memcpy(cam->viewAngles, cam->rotation, sizeof cam->viewAngles);
        std::memcpy(cam->desiredRotation, cam->rotation, sizeof cam->desiredRotation);
        frame();
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
        ASSERT_EQ(cam->mode, 8);
        // Twelve frames of the fall: the hero drops some 400 below where it started.
        for (int i = 0; i < 12; ++i) {
            cameraUpdate(gs);
            const ViewSpot s = viewSpot(cam, hero->pos);
            EXPECT_TRUE(atPictureCentre(s, 4))
                << "frame " << i << ": (" << s.x << ", " << s.y << ") depth " << s.depth;
            frame();
        }
        const SVector before = cam->position;
        gs->transitionCounter = -1; // the iris has closed: the death camera takes over
        frame();
        ASSERT_EQ(cam->mode, 7);
        const SVector centre{hero->pos.x, hero->pos.y, int16_t(hero->pos.z + 64)};
        SVector fixedAt;
        cameraPlaceOnOrbit(cam, &fixedAt, centre, cam->fixedAngles, 700);
        const int64_t side = int64_t(fixedAt.x - centre.x) * (before.x - centre.x) +
                             int64_t(fixedAt.y - centre.y) * (before.y - centre.y) +
                             int64_t(fixedAt.z - centre.z) * (before.z - centre.z);
        EXPECT_GT(side, 0) << "the death camera stands on the side the pit camera watched from";
    }
}

TEST_F(HeroDeath, OnlyAPitFallOnTheLastLifeShowsGameOverDuringTheWait) {
    const struct {
        const char* name;
        int32_t lives;
        bool pit, caption;
    } cases[] = {
        {"pit fall on the last life", 1, true, true},
        {"pit fall with lives left", 2, true, false},
        {"other death on the last life", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(referenceHeroSpec(), level());
        gs->gameFlags = 0;
        gs->lives = c.lives;
        if (c.pit) {
            hero->pos.z = int16_t(kHeroTestPitDepth - 100);
            frame();
            gs->transitionCounter = -1;
        } else {
            dieNow();
        }
        frame();
        ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_DEATH_WAIT);
        gGlyphQueue.count = 0;
        frame();
        EXPECT_EQ(gGlyphQueue.count > 0, c.caption);
        gGlyphQueue.count = 0;
    }
}

TEST_F(HeroDeath, ALostLifeRespawnsTheHeroAtTheStartWithThePlacementsReset) {
    start(referenceHeroSpec(), level());
    gs->lives = 3;
    gs->hitPoints = 1;
    hero->pos = SVector{400, -300, 0};
    ps->setI16(pst::kHeading, 77);
    Object* leftover = objectPoolTake(gs->objectList);
    ASSERT_NE(leftover, nullptr);
    dieNow();
    frame();
    EXPECT_NE(hero->flags2 & 0x2000000, 0u); // the dying hero stays drawn without the world
    waitFrames();

    EXPECT_EQ(gs->lives, 2);
    EXPECT_EQ(gs->hitPoints, 3); // back to the hero's starting hit points
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
    EXPECT_EQ(hero->pos.x, kStart[0]);
    EXPECT_EQ(hero->pos.y, kStart[1]);
    EXPECT_EQ(hero->pos.z, kStart[2]);
    EXPECT_EQ(ps->i16(pst::kHeading), kStartHeading);
    EXPECT_EQ(hero->rot.z, kStartHeading);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
    EXPECT_EQ(gs->transitionCounter, 30); // the iris opens
    EXPECT_EQ(respawnPauseWord, 10);
    EXPECT_EQ(gs->gameFlags & (0x4 | GAME_NO_WORLD | 0x400 | GAME_NO_PARTICLES), 0u);
    EXPECT_EQ(gs->noBackground, 0);
    EXPECT_EQ(hero->flags2 & 0x2000000, 0u);
    EXPECT_EQ(gs->objectList->activeCount, 0); // the level's objects are removed to spawn afresh
    EXPECT_EQ(placement(0)->flags() & kRespawnBits, 0u);
    EXPECT_EQ(placement(1)->flags() & kRespawnBits, kRespawnBits);
    EXPECT_EQ(gHudItems[HUD_LIVES].target, 2);
}

// A television menu closed before the death (its placement hidden, as the menu leaves it when it
// closes, or as the level placed it) stays closed: the respawn leaves its group's placements hidden, so
// no member is made again to open it and take the controls. What the respawn brings back still comes
// back: a hidden, killed, frozen placement of another type, and a menu that stood open at the death
// (its placements not hidden) is reset as any other.
TEST_F(HeroDeath, ARespawnLeavesAClosedMenuClosedAndBringsTheRestBack) {
    LevelSpec spec = level();
    LevelTypeSpec menu;
    menu.name = "tvmenu__";
    menu.placements = {LevelPlacementSpec{0, 600, 0, 0x80, {}}, LevelPlacementSpec{0, 900, 0, 0, {}}};
    LevelTypeSpec button;
    button.name = "tvbutn__";
    button.placements = {LevelPlacementSpec{100, 600, 0, 0x80, {}},
                         LevelPlacementSpec{100, 900, 0, 0x80 | 0x10, {}}};
    spec.types.push_back(menu);
    spec.types.push_back(button);
    start(referenceHeroSpec(), spec);
    gPlayerDeathServices.placementInClosedMenu = tvmenuPlacementClosed;
    // Placements 2 and 3 are the menus, 4 and 5 their buttons: the closed menu's group {2, 4}, the open
    // one's {3, 5}.
    auto group = [&](uint32_t a, uint32_t b) {
        const Addr32 g = memPackAlloc(12);
        wr32(ptr32<uint8_t>(g, 12), 2);
        wr32(ptr32<uint8_t>(g + 4, 4), addr32(placement(a)));
        wr32(ptr32<uint8_t>(g + 8, 4), addr32(placement(b)));
        wr32(placement(a)->raw + 4, g);
        wr32(placement(b)->raw + 4, g);
    };
    group(2, 4);
    group(3, 5);
    gs->lives = 3;
    dieNow();
    frame();
    waitFrames();
    ASSERT_EQ(gs->lives, 2) << "the death ended in a respawn";
    EXPECT_EQ(placement(2)->flags() & 0x80, 0x80u) << "the closed menu stays hidden";
    EXPECT_EQ(placement(4)->flags() & 0x80, 0x80u) << "and so does its button";
    EXPECT_EQ(placement(0)->flags() & kRespawnBits, 0u) << "a hidden, killed, frozen placement comes back";
    EXPECT_EQ(placement(1)->flags() & kRespawnBits, kRespawnBits) << "a kept type's placement is left alone";
    EXPECT_EQ(placement(5)->flags() & kRespawnBits, 0u) << "the open menu's button is reset as written";
    EXPECT_EQ(gs->gameFlags & 0x80u, 0u) << "no menu holds the controls";
}

TEST_F(HeroDeath, LosingTheLastLifeAsksTheMainLoopForTheHub) {
    start(referenceHeroSpec(), level());
    gs->lives = 1;
    dieNow();
    frame();
    EXPECT_EQ(waitFrames(), kDeathWaitLastLife + 1);
    EXPECT_EQ(gs->lives, 0);
    EXPECT_NE(gs->gameFlags & GAME_LEVEL_CHANGE_PENDING, 0u);
    EXPECT_EQ(gs->levelExitRequest, 1); // the main loop loads the level the paths name
    EXPECT_NE(std::string(gs->levelImagePath).find("map5.dfx"), std::string::npos);
    EXPECT_EQ(gs->currentLevel, 30);
    // With no life left the hero's update does nothing more: the wait no longer counts.
    const int32_t delay = deathDelay;
    frame();
    EXPECT_EQ(deathDelay, delay);
}

// The whole way from the last hit point to the main loop: the hero's update runs as the game frame,
// and once the wait is over the loop leaves play and loads the hub level.
TEST_F(HeroDeath, TheLastLifeLostTakesTheMainLoopToTheHub) {
    static std::vector<std::string> loads;
    loads.clear();
    sysSetBackend(&backend);
    fatalSetTrap(throwOnFatal);
    LoopServices services = loopDefaultServices();
    services.frameTick = [](GameState* g) { callPlayerUpdate(g); };
    services.loadLevel = [](const char* image, const char*, GameState*) { loads.push_back(image); };
    services.audioStart = [](const char*) {};
    services.voiceUpdate = [] {};
    services.glideWindowOpen = [] { return 1; };
    loopSetServices(services);
    startup("D:\\vuz");
    start(referenceHeroSpec(), level());
    gLoopState.state = LOOP_PLAY;
    gs->lives = 1;
    gs->hitPoints = 1;
    playerHurtByObject(hero, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    playerFlagsWord(hero) |= PF_DEATH_EARLY;
    int32_t passes = 0;
    while (gLoopState.state == LOOP_PLAY && passes < 400) {
        mainLoopPass();
        ++passes;
    }
    EXPECT_EQ(gLoopState.state, LOOP_LOAD_LEVEL);
    EXPECT_EQ(passes, 1 + kDeathWaitLastLife + 1); // the dying frame, then the wait to below 0
    EXPECT_EQ(gs->lives, 0);
    mainLoopPass();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads[0].find("map5.dfx"), std::string::npos);
    EXPECT_EQ(gLoopState.state, LOOP_PLAY);
}

TEST_F(HeroDeath, TheHubFlagAndTheKeepFlagsSpareTheLife) {
    const struct {
        const char* name;
        uint32_t playerFlags, cheatFlags;
        bool toHub;
    } cases[] = {
        {"death leads to the hub", PF_DEATH_TO_HUB, 0, true},
        {"no life is lost (player flag)", PF_NO_LIFE_LOST, 0, false},
        {"no life is lost (option)", 0, 0x20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(referenceHeroSpec(), level());
        gs->levelExitRequest = 0;
        gs->lives = 2;
        gs->cheatFlags = c.cheatFlags;
        playerFlagsWord(hero) |= c.playerFlags;
        playerDie(hero, gs);
        EXPECT_EQ(gs->lives, 2);
        EXPECT_EQ(gs->levelExitRequest, c.toHub ? 1 : 0);
        EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    }
}

TEST_F(HeroDeath, DebugPlayDiesOnlyInPits) {
    start(referenceHeroSpec(), level());
    gs->stateFlags = 0;
    playerStartDeath(hero, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    hero->pos.z = int16_t(kHeroTestPitDepth - 1);
    playerStartDeath(hero, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    EXPECT_TRUE(hero->anim == 13 || hero->anim == 45);
    EXPECT_NE(gs->gameFlags & 0x4, 0u);
}

// A death in a fight that holds the hero (flag PF_HELD_DYING): when his death animation has run out
// the death is over (its end flags tell the fight it has won), but he lies on the animation's last
// frame in the dying mode until the fight lets him go by clearing the flag, or for kDeathHoldFrames
// frames at most; then the death ends as every death does: the death camera and the death wait.
TEST_F(HeroDeath, ADeathHeldForAFightWaitsForTheFightToLetGoThenEndsAsAnyDeath) {
    const struct {
        const char* name;
        int32_t letGoAfter; // frames of the hold after which the fight clears the flag; -1: never
        int32_t heldFrames; // frames the hero lies held
        int32_t lives;
    } cases[] = {
        {"the fight lets go", 20, 20, 3},
        {"the fight lets go at once", 0, 0, 3},
        {"the fight never lets go", -1, kDeathHoldFrames - 1, 3},
        {"the fight lets go of the last life", 20, 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(referenceHeroSpec(), level());
        gs->levelExitRequest = 0;
        gs->lives = c.lives;
        playerStartDeath(hero, gs);
        playerFlagsWord(hero) |= PF_HELD_DYING;
        int32_t limit = 400;
        while (!(playerFlagsWord(hero) & PF_DEATH_ANIM_DONE) && limit-- > 0)
            frame();
        ASSERT_NE(playerFlagsWord(hero) & PF_DEATH_ANIM_DONE, 0u);
        const int16_t last = int16_t(animFrameCount(hero) - 1);
        int32_t held = 0;
        while (playerMovementMode(hero) == PLAYER_MODE_DYING && held < 400) {
            EXPECT_EQ(hero->frame, last);
            if (held == c.letGoAfter) playerFlagsWord(hero) &= ~PF_HELD_DYING;
            frame();
            if (playerMovementMode(hero) == PLAYER_MODE_DYING) ++held;
        }
        EXPECT_EQ(held, c.heldFrames);
        EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DEATH_WAIT);
        const int32_t wait = c.lives == 1 ? kDeathWaitLastLife : kDeathWait;
        EXPECT_EQ(deathDelay, wait);
        EXPECT_EQ(gs->camera->mode, CAMERA_MODE_FIXED); // the death camera
        EXPECT_EQ(gs->gameFlags & GAME_LEVEL_CHANGE_PENDING, 0u);
        // The wait ends with a life lost and the hero back at the level's start, or, with the last
        // life, the main loop asked for the hub.
        EXPECT_EQ(waitFrames(), wait + 1);
        EXPECT_EQ(gs->lives, c.lives - 1);
        if (c.lives == 1) {
            EXPECT_EQ(gs->levelExitRequest, 1);
            EXPECT_NE(std::string(gs->levelImagePath).find("map5.dfx"), std::string::npos);
        } else {
            EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
            EXPECT_EQ(hero->pos.x, kStart[0]);
            EXPECT_EQ(hero->pos.y, kStart[1]);
        }
    }
}

TEST_F(HeroDeath, ReleasingItemsGivesAShieldPointBackButNeverAFifth) {
    const struct { int32_t before, after; } cases[] = {{2, 3}, {3, 4}, {4, 4}};
    start(referenceHeroSpec(), level());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Object* shield = objectPoolTake(gs->objectList);
        ps->setU32(pst::kShield, addr32(shield));
        gs->hitPoints = c.before;
        playerReleaseItems(hero, gs);
        EXPECT_EQ(gs->hitPoints, c.after);
        EXPECT_EQ(ps->u32(pst::kShield), 0u);
        EXPECT_EQ(int32_t(shield->script[kPowerBugModeWord]), BUG_RELEASED);
        EXPECT_EQ(gHudItems[HUD_HIT_POINTS].target, c.after);
    }
}

TEST_F(HeroDeath, ResetPutsTheHeroAtAPointInACleanState) {
    start(referenceHeroSpec(), level());
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    playerStateWord(hero) = PS_HURT;
    playerFlagsWord(hero) = PF_NO_LIFE_LOST | PF_SILENT | PF_SKIP_FRAME;
    hero->flags |= OBJ_HIDDEN;
    hero->scale = SVector{100, 200, 300};
    hero->rot = SVector{5, 6, 7};
    ps->setU32(pst::kCarrier, 0x1234);
    gs->hitPoints = 1;
    gs->gameFlags |= 0x4 | 0x10 | GAME_LEVEL_CHANGE_PENDING;
    const int16_t to[3] = {-50, 60, 70};
    callPlayerReset(hero, to, gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
    EXPECT_EQ(hero->anim, 8);
    EXPECT_EQ(playerFlagsWord(hero), PF_NO_LIFE_LOST | PF_SKIP_FRAME);
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
    EXPECT_EQ(hero->pos.x, -50);
    EXPECT_EQ(hero->refPos.z, 70);
    EXPECT_EQ(hero->scale.y, 4096);
    EXPECT_EQ(hero->rot.x, 0);
    EXPECT_EQ(hero->rot.z, kStartHeading);
    EXPECT_EQ(ps->u32(pst::kCarrier), 0u);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
    EXPECT_EQ(gs->hitPoints, 3);
    EXPECT_EQ(gs->gameFlags & (0x4 | 0x10 | GAME_LEVEL_CHANGE_PENDING), 0u);
    EXPECT_EQ(gCamera.snapCount, 2);
}

TEST(ApproachStep, MovesByTheStepOnlyWhenFurtherAway) {
    const struct {
        int16_t value;
        int32_t target, step;
        int16_t result;
    } cases[] = {{0, 100, 64, 64},    {0, 64, 64, 0},      {0, 65, 64, 64}, {100, 0, 64, 36},
                 {-10, -74, 64, -10}, {-10, -75, 64, -74}, {7, 7, 64, 7}};
    for (const auto& c : cases) {
        int16_t v = c.value;
        approachStep16(&v, c.target, c.step);
        EXPECT_EQ(v, c.result) << c.value << " -> " << c.target;
    }
}

} // namespace
