// The script kit itself: the one log of the services, the level resets that make a second play start
// where the first did, and the second registry that binds a type no registry row names.
#include <gtest/gtest.h>

#include "game/camera/camera.h"
#include "game/objects/services.h"
#include "game/render/hudsprite.h"
#include "game/scripts/common/door.h"
#include "scripts/script_fixture.h"

namespace {

using namespace scriptfix;

// A type of the test's own that asks every service once per frame, each through the way a script
// reaches it.
void askEveryService(Object* obj, GameState* gs) {
    objectPlaySound(obj, 101, 0);
    gScriptServices.soundPlayAt(obj, 102, 0, 80, 2000);
    shellServices().playSound(103, 127, 64, 0);
    gScriptServices.sfxPlay(104, 90, 64, 0);
    gScriptServices.voiceQueue(7);
    gHubServices.voiceForce(8);
    gScriptServices.hudSetItem(4, 20);
    gScriptServices.hudHideItem(5);
    gScriptServices.hudDisableItem(2);
    const HudSprite icon{5, 3, 0, 10, 20, 0, 4096, 4096, 20, 20};
    gScriptServices.drawHudIcon(&icon, nullptr);
    gScriptServices.cameraShake(gs->camera, 20, 400);
    gScriptServices.musicVariable(0, 6);
    shellServices().setNextLevel("map", "map5", gs);
}

const ObjectScript kAskerRows[] = {
    {"asker___", nullptr, nullptr, askEveryService, nullptr},
    {},
};

class ScriptKit : public ScriptTest {
  protected:
    // The game's registry, this file's rows as the second registry, the game's level resets.
    void installAsker() { objectScriptsInstall(gameScriptTable(), kAskerRows, gameScriptLevelResets()); }
};

TEST_F(ScriptKit, OneLogHoldsEveryServiceInTheOrderAsked) {
    installAsker();
    cameraInit(&gCamera);
    gs->camera = &gCamera;
    const uint32_t p = level().place(type("asker", "asker___"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    frames();
    EXPECT_EQ(captured().lines(),
              (std::vector<std::string>{"sound 101", "sound 102", "sound 103", "sound 104", "voice 7", "voice 8",
                                        "hud 4=20", "hide 5", "disable 2", "icon 5/3", "shake 20,400",
                                        "music 0,6", "level map/map5"}));
    const std::vector<Sound> sounds = captured().sounds();
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(sounds[0].obj, obj) << "objectPlaySound keeps its object";
    EXPECT_EQ(sounds[0].volume, 90);
    EXPECT_EQ(sounds[0].range, 3000);
    EXPECT_EQ(sounds[1].range, 2000);
    const std::vector<ServiceCall> voices = captured().of(Svc::Voice);
    EXPECT_EQ(voices[0].via, Via::Script);
    EXPECT_EQ(voices[1].via, Via::Hub);
    EXPECT_EQ(gCamera.shakeFrames, 20) << "the shake still reaches the camera";
}

// The shell's calls are logged and then passed on to the services a test forwards them to.
TEST_F(ScriptKit, ShellCallsReachTheForwardedServicesAfterTheLog) {
    static std::vector<int32_t> forwarded;
    forwarded.clear();
    ShellServices next = shellDefaultServices();
    next.playSound = [](int32_t id, int32_t, int32_t, int32_t) -> uint32_t {
        forwarded.push_back(id);
        return 9;
    };
    forwardShell(next);
    EXPECT_EQ(shellServices().playSound(55, 127, 64, 0), 9u);
    EXPECT_EQ(forwarded, std::vector<int32_t>{55});
    EXPECT_EQ(captured().lines(), std::vector<std::string>{"sound 55"});
}

// A double door across a passage that the hero walks into: the door takes the camera and keeps the
// claim in its file's level record. The level is loaded twice, the hero still in the doorway when the
// first play ends.
class SecondPlay : public ScriptTest {
  protected:
    uint32_t left_ = 0, right_ = 0;

    struct Play {
        int32_t mode;
        bool doorHoldsCamera;
        std::vector<std::string> log;
    };
    void build() {
        const uint32_t d = type("hdoor", "door____", {}, 60, {0, 0, 5u << 16});
        left_ = level().place(d, -512, 0, 0);
        right_ = level().place(d, 512, 0, 0);
        level().w.putI16(right_ + 12, 2048);
        for (uint32_t p : {left_, right_})
            level().params(p, ParamBlock().i16(0).i16(0));
        level().group({left_, right_});
    }
    Play play() {
        EXPECT_TRUE(load());
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.snapCount2 = 0;
        gCamera.position = SVector{0, -2500, 600};
        Object* left = spawn(left_);
        Object* right = spawn(right_);
        heroAt(0, -1000, 0);
        frames(2);
        heroAt(0, -300, 0);
        frames();
        Object* holder = objectRefGet(gDoorCamera.claim);
        Play p{gCamera.mode, holder != nullptr && (holder == left || holder == right), captured().lines()};
        captured().clear();
        return p;
    }
};

TEST_F(SecondPlay, StartsFromTheStateTheFirstStartedFrom) {
    build();
    const Play first = play();
    ASSERT_EQ(first.mode, CAMERA_MODE_POLE);
    ASSERT_TRUE(first.doorHoldsCamera);
    const Play second = play();
    EXPECT_EQ(second.mode, first.mode) << "the first play's claim was forgotten at the load";
    EXPECT_TRUE(second.doorHoldsCamera);
    EXPECT_EQ(second.log, first.log);
}

// Without the level resets the first play's claim outlives its level: the load's resets are what make
// the two plays alike.
TEST_F(SecondPlay, DiffersWhenTheLoadRunsNoResets) {
    build();
    const Play first = play();
    ASSERT_TRUE(first.doorHoldsCamera);
    objectScriptsInstall(gameScriptTable(), gameUnregisteredScriptTable(), nullptr);
    const Play second = play();
    EXPECT_FALSE(second.doorHoldsCamera);
}

TEST_F(ScriptKit, ATypeNoRegistryRowNamesIsBoundByNameThroughTheSecondRegistry) {
    installAsker();
    const uint32_t d = type("asker", "asker___");
    loadOrFail();
    int16_t mainRows = 0;
    while (gameScriptTable()[mainRows].name != nullptr)
        ++mainRows;
    EXPECT_EQ(def(d)->scriptRow(), mainRows) << "the second registry's rows follow the main one's";
    EXPECT_EQ(objectScriptRow(def(d)->scriptRow()), &kAskerRows[0]);
    EXPECT_EQ(objectScriptRow(int16_t(mainRows + 1)), nullptr) << "past the second registry's end";
}

TEST_F(ScriptKit, TheMainRegistryIsConsultedFirst) {
    static const ObjectScript kShadow[] = {{"door____", nullptr, askEveryService, askEveryService, nullptr}, {}};
    objectScriptsInstall(gameScriptTable(), kShadow, gameScriptLevelResets());
    const uint32_t d = type("hdoor", "door____", {}, 60, {0, 0, 5u << 16});
    loadOrFail(); // the default theme, "horror__", has a door row
    EXPECT_EQ(objectScriptRow(def(d)->scriptRow())->init, doorInit);
}

TEST_F(ScriptKit, ANameNeitherRegistryBindsStaysUnbound) {
    installAsker();
    const uint32_t d = type("nobody", "nobody__");
    loadOrFail();
    EXPECT_EQ(def(d)->scriptRow(), -1);
}

} // namespace
