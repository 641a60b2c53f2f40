// The save screen driven through its television objects: a "tvmenu__", the "loadtv__" and sixteen
// "tvbutn__" in one placement group on the hub level, with the save folder in a temporary directory.
#include "game/core/levelload.h"
#include "game/scripts/shell/loadtv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/core/startup.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/hubexit.h"
#include "game/shell/savefile.h"
#include "game/shell/shell.h"
#include "platform/sys/savedisk.h"
#include "scripts/script_fixture.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/savewriter.h"

namespace {

using namespace scriptfix;

class LoadTv : public ScriptTest {
  protected:
    TempDir saves{"vuz_loadtv_saves"};
    char oldDataDirectory[kDataDirectoryLength] = {};
    uint32_t menuPlace = 0, screenPlace = 0, exitSignal = 0, afterLoadSignal = 0, splinePlace = 0;
    std::vector<uint32_t> buttonPlaces;
    Object* menu = nullptr;
    Object* screen = nullptr;
    std::vector<Object*> buttons;
    MatrixRecord records[18][2] = {};

    void SetUp() override {
        ScriptTest::SetUp();
        shellSaveReset();
        saveDirectoryReset();
        sysSetWriteLimit(-1);
        std::memcpy(oldDataDirectory, dataDirectory, sizeof oldDataDirectory);
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", saves.str().c_str());
    }
    void TearDown() override {
        sysSetWriteLimit(-1);
        saveDirectoryReset();
        shellSaveReset();
        std::memcpy(dataDirectory, oldDataDirectory, sizeof oldDataDirectory);
        ScriptTest::TearDown();
    }

    // mode 0 loads, 1 saves; `closes`: the screen's placement has flag 0x80 (leaving closes the menu);
    // `exitHides`: the exit Signal also hides the whole group, as a level's does to close the screen.
    void build(uint32_t mode, bool closes = false, bool exitHides = false) {
        level().theme("map_____");
        const uint32_t menuType = type("tvmenu__", "tvmenu__", {}, 0);
        const uint32_t screenType = type("loadtv__", "loadtv__", {}, 0);
        const uint32_t buttonType = type("tvbutn__", "tvbutn__", {}, 40);
        exitSignal = countingSignal(1);
        afterLoadSignal = countingSignal(2);
        menuPlace = level().place(menuType, 0, 0, 0);
        level().params(menuPlace,
                       ParamBlock().ptr(0).ptr(0).ptr(0).ptr(0).i16(0).i16(0).i16(0).i16(0).i16(0));
        screenPlace = level().place(screenType, 0, 0, 0, closes ? uint32_t(PLACE_REMOVE_AT_ONCE) : 0u);
        level().params(screenPlace, ParamBlock().u32(mode).ptr(exitSignal).ptr(afterLoadSignal));
        std::vector<uint32_t> group = {menuPlace, screenPlace};
        for (int i = 0; i < kSaveScreenButtons; ++i) {
            const uint32_t p = level().place(buttonType, int16_t(300 * (i % 4)), 0, int16_t(-300 * (i / 4)));
            level().params(p, ParamBlock().ptr(0).u32(2).name("file"));
            buttonPlaces.push_back(p);
            group.push_back(p);
        }
        const uint32_t groupAt = level().group(group);
        if (exitHides) {
            exitSignal = level().signal(SignalStream()
                                            .cmd(EV_LOGIC_ADD, {SignalArg::bytes(1, 1, kOne)})
                                            .cmd(EV_HIDE_OBJECT_GROUP, {SignalArg::at(groupAt)})
                                            .cmd(EV_END));
            level().params(screenPlace, ParamBlock().u32(mode).ptr(exitSignal).ptr(afterLoadSignal));
        }
        // A cinematic spline of two 30-frame keys, its cursor at the start (a KeyTrack, then the cursor
        // at byte 16).
        const uint32_t keys =
            level().block(ParamBlock().i16(30).i16(0).i16(0).i16(0).i16(30).i16(0).i16(0).i16(0));
        splinePlace = level().block(ParamBlock().ptr(keys).i16(2).i16(0).u32(0).u32(0).u32(0).u32(0));
        loadOrFail();
        gs->currentLevel = kHubLevel;
        menu = spawn(menuPlace);
        screen = spawn(screenPlace);
        for (uint32_t p : buttonPlaces)
            buttons.push_back(spawn(p));
        std::vector<Object*> all = {menu, screen};
        all.insert(all.end(), buttons.begin(), buttons.end());
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_NE(all[i], nullptr);
            all[i]->segmentXforms = &records[i][0];
            all[i]->prevSegmentXforms = &records[i][1];
            all[i]->flags |= OBJ_IN_VIEW;
        }
    }
    void writeSave(const char* name, uint8_t lives) {
        SaveFields f;
        f.lives = lives;
        ASSERT_TRUE(writeFileBytes((saves.path() / name).string(), saveFileBytes(f)));
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(saves.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<uint8_t> readFileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    TvButtonData& b(int n) { return scriptData<TvButtonData>(buttons[size_t(n)]); }
    TvMenuData& m() { return scriptData<TvMenuData>(menu); }
    SaveScreen& s() { return *loadtvScreen(); }
    // Group index of button n: the menu and the screen come first.
    static uint16_t groupOf(int n) { return uint16_t(n + 2); }

    // One frame in object-list order: the menu, the screen, the buttons; the raw pad's newly pressed
    // buttons and stick, and the game pad's stick (the dialog reads it).
    void frame(uint32_t pressed = 0, int32_t x = 0, int32_t y = 0) {
        gs->rawPads[0] = PadState{0, pressed, 0, x, y};
        gs->pads[0] = PadState{0, pressed, 0, x, y};
        tvmenuProcess(menu, gs);
        saveTvProcess(screen, gs);
        for (Object* o : buttons)
            tvbutnProcess(o, gs);
        gs->frameCount += 1;
    }
    // Waits for messages to end, and lets the selected button settle.
    void idle(int n = 50) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Moves the selection to button n as the menu would.
    void select(int n) {
        for (int i = 0; i < kSaveScreenButtons; ++i)
            b(i).selected = i == n ? 1 : 0;
        b(n).state = TVBUTN_SHOWN;
    }
};

// The screen sets up on the first frame with a button selected: the grid links (as group indexes of
// the button objects), the files listed, empty and full slots shown by their animations.
TEST_F(LoadTv, SetsUpTheButtonObjectsFromTheFolder) {
    writeSave("VUZ250A.VUZ", 4);
    writeSave("VUZ210A.VUZ", 4);
    build(0);
    gs->gameFlags &= ~0x80u; // the menu takes them too: see that the screen does
    frame();
    ASSERT_NE(loadtvScreen(), nullptr);
    EXPECT_EQ(s().selected, 0);
    EXPECT_STREQ(s().buttons[0].fileName, "VUZ210A.VUZ");
    EXPECT_STREQ(s().buttons[1].fileName, "VUZ250A.VUZ");
    EXPECT_TRUE(gs->gameFlags & 0x80) << "the player's controls are taken";
    EXPECT_TRUE(screen->flags & OBJ_CLEANUP_INIT);
    // Button 5 (column 1, row 1): below 9, above 1, right 6, left 4; corners have no outer links.
    const uint16_t expected[4] = {groupOf(9), groupOf(1), groupOf(6), groupOf(4)};
    EXPECT_TRUE(std::equal(expected, expected + 4, b(5).links));
    EXPECT_EQ(b(15).links[TVLINK_BELOW], kTvNoLink);
    EXPECT_EQ(b(15).links[TVLINK_RIGHT], kTvNoLink);
    EXPECT_EQ(b(0).links[TVLINK_ABOVE], kTvNoLink);
    EXPECT_EQ(b(0).links[TVLINK_LEFT], kTvNoLink);
    // A file slot appears with 21 and 21, an empty one with 17 and 20.
    EXPECT_EQ(b(1).startFrame, 21);
    EXPECT_EQ(b(1).appearEnd, 21);
    EXPECT_EQ(b(2).startFrame, 17);
    EXPECT_EQ(b(2).appearEnd, 20);
    for (int n = 0; n < kSaveScreenButtons; ++n)
        EXPECT_EQ(b(n).state, uint32_t(TVBUTN_SHOWN)) << n;
}

// The stick moves the selection along the links the screen made, and the screen follows it.
TEST_F(LoadTv, TheStickMovesAlongTheGrid) {
    build(0);
    frame();
    frame(0, 0, 100); // down: button 0 to button 4
    EXPECT_EQ(b(0).selected, 0);
    EXPECT_EQ(b(4).selected, 1);
    frame();
    EXPECT_EQ(s().selected, 4);
    EXPECT_EQ(findSelectedTvButton(screen), groupOf(4));
}

TEST_F(LoadTv, LoadsTheSelectedFileAndRunsTheAfterLoadSignalWhenTheMessageEnds) {
    writeSave("VUZ250A.VUZ", 8);
    build(0);
    gs->lives = 3;
    frame();
    select(1); // empty
    frame(PAD_JUMP);
    EXPECT_STREQ(s().message, "File not found");
    EXPECT_EQ(gs->lives, 3);
    idle();
    select(0);
    frame(PAD_JUMP);
    EXPECT_STREQ(s().message, "#2LOADing");
    EXPECT_EQ(gs->lives, 8);
    EXPECT_STREQ(gShellSave.saveName, "VUZ250A.VUZ");
    EXPECT_EQ(logicVariables[2], 0);
    idle();
    EXPECT_EQ(logicVariables[2], 1) << "the after-load signal runs once the message has ended";
}

// Saving, overwriting and deleting through the buttons; the menu's input is off while a dialog is up
// so that the stick answers the dialog and does not move the selection.
TEST_F(LoadTv, SavesOverwritesAndDeletesThroughTheButtons) {
    writeSave("VUZ250A.VUZ", 4);
    build(1);
    gs->lives = 6;
    frame();
    select(3);
    frame(PAD_JUMP);
    EXPECT_STREQ(s().message, "#2SAVing");
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ250A.VUZ"}));
    EXPECT_EQ(b(3).startFrame, 21) << "the slot now shows a file";
    idle();

    select(0);
    frame(PAD_JUMP);
    ASSERT_STREQ(s().dialog.title, "Overwrite");
    frame(0, 0, -64); // "Okay"
    EXPECT_EQ(m().active, 0);
    EXPECT_EQ(b(0).selected, 1) << "the stick answered the dialog, not the menu";
    frame();
    frame(PAD_JUMP);
    EXPECT_EQ(s().dialog.title, nullptr);
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"VUZ200A.VUZ", "VUZ200B.VUZ"}));
    idle();
    EXPECT_EQ(m().active, 1);

    select(3);
    frame(PAD_TAIL_WHIP);
    ASSERT_STREQ(s().dialog.title, "Delete File?");
    frame(0, 0, -64);
    frame();
    frame(PAD_JUMP);
    EXPECT_STREQ(s().message, "#2DELETing");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ200B.VUZ"});
    EXPECT_EQ(b(3).startFrame, 17) << "the slot shows empty again";
    EXPECT_EQ(b(3).appearEnd, 20);
}

// A save that fails half-way keeps the old file byte for byte and says why.
TEST_F(LoadTv, AFailedOverwriteKeepsTheOldSave) {
    writeSave("VUZ250A.VUZ", 4);
    const std::vector<uint8_t> before = readFileBytes((saves.path() / "VUZ250A.VUZ").string());
    build(1);
    frame();
    select(0);
    frame(PAD_JUMP);
    frame(0, 0, -64);
    frame();
    sysSetWriteLimit(10);
    frame(PAD_JUMP);
    EXPECT_STREQ(s().message, gShellSave.errorText);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"VUZ250A.VUZ"});
    EXPECT_EQ(readFileBytes((saves.path() / "VUZ250A.VUZ").string()), before);
}

TEST_F(LoadTv, TheBackButtonRunsTheExitSignalAndClosesAScreenThatAsks) {
    build(0, true);
    frame();
    select(kSaveBackButton);
    frame(PAD_JUMP);
    EXPECT_EQ(logicVariables[1], 1) << "the exit signal ran";
    EXPECT_EQ(s().state, kSaveScreenClosing);
}

// Leaving the screen, by each way and after each file action, as the game runs it: the object pass in
// list order (the menu, the screen, the buttons) and the removal of the dead. The level's exit Signal
// hides the screen's group; the screen then closes at once: its menu, itself and its buttons are
// removed, the player has his controls back, and no later key acts on a file.
struct LeaveWay {
    const char* name;
    int button;
    uint32_t key;
};
const LeaveWay kLeaveWays[] = {
    {"Look", 0, PAD_LOOK}, {"Pause", 0, PAD_PAUSE}, {"JumpOnBack", kSaveBackButton, PAD_JUMP}};
enum class DoneFirst { Nothing, Load, Save, Overwrite, Delete };
const std::pair<const char*, DoneFirst> kDoneFirst[] = {{"Nothing", DoneFirst::Nothing},
                                                        {"Load", DoneFirst::Load},
                                                        {"Save", DoneFirst::Save},
                                                        {"Overwrite", DoneFirst::Overwrite},
                                                        {"Delete", DoneFirst::Delete}};

class LoadTvLeave
    : public LoadTv,
      public ::testing::WithParamInterface<std::tuple<LeaveWay, std::pair<const char*, DoneFirst>>> {
  protected:
    // One game frame of the objects with these keys newly pressed and the stick.
    void played(uint32_t pressed = 0, int32_t x = 0, int32_t y = 0) {
        gs->rawPads[0] = PadState{0, pressed, 0, x, y};
        gs->pads[0] = PadState{0, pressed, 0, x, y};
        frames(1);
    }
    void wait(int n = 50) {
        for (int i = 0; i < n; ++i)
            played();
    }
    // The dialog's "Okay": the stick up, let go, JUMP.
    void okay() {
        played(0, 0, -64);
        played();
        played(PAD_JUMP);
    }
    int standing() const {
        int n = 0;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "tvmenu__") || objectIsNamed(o, "loadtv__") || objectIsNamed(o, "tvbutn__"))
                ++n;
        return n;
    }
    std::map<std::string, std::vector<uint8_t>> files() const {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const std::string& n : filesInDir())
            out[n] = readFileBytes((saves.path() / n).string());
        return out;
    }
};

TEST_P(LoadTvLeave, LeavingClosesTheScreenAtOnceAndGivesTheControlsBack) {
    const auto& [way, done] = GetParam();
    writeSave("VUZ250A.VUZ", 4);
    writeSave("VUZ260A.VUZ", 6);
    const bool loads = done.second == DoneFirst::Load;
    build(loads ? 0 : 1, false, true);
    gs->lives = 3;
    wait(2);
    ASSERT_NE(loadtvScreen(), nullptr);
    switch (done.second) {
    case DoneFirst::Nothing:
        break;
    case DoneFirst::Load:
        select(0);
        played(PAD_JUMP);
        ASSERT_EQ(gs->lives, 4);
        break;
    case DoneFirst::Save:
        select(2);
        played(PAD_JUMP);
        ASSERT_STREQ(s().buttons[2].fileName, "VUZ200A.VUZ");
        break;
    case DoneFirst::Overwrite:
        select(0);
        played(PAD_JUMP);
        okay();
        ASSERT_STREQ(s().buttons[0].fileName, "VUZ200A.VUZ");
        break;
    case DoneFirst::Delete:
        select(0);
        played(PAD_TAIL_WHIP);
        okay();
        ASSERT_EQ(s().buttons[0].fileName[0], 0);
        break;
    }
    wait();
    ASSERT_EQ(standing(), 2 + kSaveScreenButtons);
    ASSERT_TRUE(gs->gameFlags & 0x80);
    const auto before = files();

    select(way.button);
    played(way.key);
    EXPECT_EQ(logicVariables[1], 1) << "the exit signal ran";
    EXPECT_EQ(standing(), 0) << "the menu, the screen and its buttons are gone";
    EXPECT_FALSE(gs->gameFlags & 0x80) << "the player has his controls back";
    EXPECT_EQ(loadtvScreen(), nullptr);
    // The keys that took the save in the hub: TAIL WHIP, the stick up, JUMP; and TONGUE.
    for (uint32_t key :
         {uint32_t(PAD_TAIL_WHIP), 0u, uint32_t(PAD_JUMP), uint32_t(PAD_TONGUE), uint32_t(PAD_JUMP)}) {
        played(key, 0, key == 0 ? -64 : 0);
        played();
    }
    wait(60);
    EXPECT_EQ(files(), before) << "no key acts on a file after the screen was left";
    EXPECT_EQ(standing(), 0);
    EXPECT_FALSE(gs->gameFlags & 0x80);
    EXPECT_EQ(logicVariables[1], 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadTvLeave,
                         ::testing::Combine(::testing::ValuesIn(kLeaveWays), ::testing::ValuesIn(kDoneFirst)),
                         [](const ::testing::TestParamInfo<LoadTvLeave::ParamType>& i) {
                             return std::string(std::get<0>(i.param).name) + "After" +
                                    std::get<1>(i.param).first;
                         });

// While the camera flies a cinematic spline the screen does nothing (it is not even set up); once the
// spline reaches its last key it runs.
TEST_F(LoadTv, WaitsWhileACinematicSplinePlays) {
    writeSave("VUZ250A.VUZ", 4);
    build(0);
    CameraState cam{};
    cam.mode = CAMERA_MODE_CINEMATIC;
    cam.positionSpline = cam.lookAtSpline = addr(splinePlace);
    gs->camera = &cam;
    ASSERT_TRUE(cameraSplinePlaying(&cam));
    saveTvProcess(screen, gs);
    frame();
    EXPECT_EQ(loadtvScreen(), nullptr);
    EXPECT_FALSE(screen->flags & OBJ_CLEANUP_INIT);
    // The cursor at the last frame (key 1, 29 frames in: 59 of 60).
    ptr32<KeyCursor>(addr(splinePlace) + 16)->set(1, 29);
    EXPECT_FALSE(cameraSplinePlaying(&cam));
    frame();
    ASSERT_NE(loadtvScreen(), nullptr);
    EXPECT_STREQ(s().buttons[0].fileName, "VUZ250A.VUZ");
    gs->camera = nullptr;
}

// While the hub exits (a quit was asked for) the screen does nothing.
TEST_F(LoadTv, WaitsWhileTheHubExits) {
    build(0);
    setHubExitCode(kHubExitQuit);
    frame();
    EXPECT_EQ(loadtvScreen(), nullptr);
    setHubExitCode(0);
}

// Removing the screen gives the player the controls back.
TEST_F(LoadTv, RemovalGivesTheControlsBack) {
    build(0);
    frame();
    ASSERT_TRUE(gs->gameFlags & 0x80);
    objectKill(screen);
    objectSweepDead(list, kSweepMaskProcess);
    EXPECT_FALSE(gs->gameFlags & 0x80);
    EXPECT_EQ(loadtvScreen(), nullptr);
}

} // namespace
