// The demo hub's key-binding television, played as a player plays it: through the main loop, with the
// headless input script's key messages. From where the hero arrives he walks back (S) along the left
// wall to the corner behind the start; the television comes on as he comes near it, and the key-binding
// screen opens as he comes nearer (the hero held in front of it). A key pressed there (a real key
// message: the screen reads the window's last key) binds the selected action, JUMP; Enter keeps it and
// closes the screen, Escape puts the old key back. The new key jumps at once, and the game saved from
// the hub (F1 standing still: the statistics screen, "save game", the save screen's first button) keeps
// it in the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/keybind.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "support/demoboot.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demodata.h"
#include "tools/lib/worldwriter.h"

namespace {

// The hub's frames (the script's `level map5` line counts from its first): the arrival ends at 66;
// S walks the hero back to the television, released as the screen opens; then the screen's keys.
constexpr uint32_t kWalkBack = 166, kWalkBackEnd = 308;
constexpr uint32_t kRebind = 340, kLeave = 370;
// After the screen: F1 standing still opens the statistics screen, JUMP (the new key) picks "save game"
// and, on the save screen, its first button (a new save); Escape leaves the save screen.
// The title's frames before the hub of a new game chosen at kDemoGameNewGameFrame, and a few more.
constexpr uint32_t kTitleFrames = kDemoGameNewGameFrame + kDemoNewGameDelay + 10;
constexpr uint32_t kStats = 420, kSaveGame = 450, kSavePress = 650, kSaveLeave = 800, kSaveEnd = 900;

struct Seen {
    bool tvBeforeWalk = false; // the television or the screen made before the hero walked back
    bool tvShown = false;      // the television made and drawn
    uint32_t screenFrames = 0; // frames with the key-binding screen made
    uint32_t heldFrames = 0;   // of those, frames with the hero held in front of the television
    uint32_t pausedFrames = 0; // frames in the pause menu
    int32_t screenGoneAt = -1; // the first hub frame after the screen went
    bool reopened = false;     // the screen made again after it went
    uint32_t hubFrame = 0;
    bool inHub = false;
};
Seen gSeen;

void observeHub(GameState* gs) {
    Seen& s = gSeen;
    if (gs->currentLevel != kHubLevel) return;
    const uint32_t frame = s.inHub ? s.hubFrame + 1 : 0;
    s.inHub = true;
    s.hubFrame = frame;
    const Object* tv = liveNamed(gs, "keytv___");
    const Object* screen = liveNamed(gs, "ctrlbutn");
    if (frame < kWalkBack && (tv != nullptr || screen != nullptr)) s.tvBeforeWalk = true;
    if (tv != nullptr && !(tv->flags & OBJ_HIDDEN) && (tv->flags & OBJ_IN_VIEW)) s.tvShown = true;
    if (screen != nullptr) {
        if (s.screenGoneAt >= 0) s.reopened = true;
        ++s.screenFrames;
        const SVector& p = gs->player->pos;
        if (p.x == kDemoHubKeyTvHeld[0] && p.y == kDemoHubKeyTvHeld[1]) ++s.heldFrames;
    } else if (s.screenFrames > 0 && s.screenGoneAt < 0) {
        s.screenGoneAt = int32_t(frame);
    }
    if (gs->gameMode == GAME_MODE_PAUSE) ++s.pausedFrames;
}

std::string press(uint32_t frame, const char* key) {
    return std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 3) + " keyup " + key +
           "\n";
}

// A new game from the title; then, in the hub, the walk back to the television and the screen's keys.
std::string walkAndRebind(const char* leaveKey) {
    return press(kDemoGameNewGameFrame, "J") + "level map5\n" + std::to_string(kWalkBack) + " keydown S\n" +
           std::to_string(kWalkBackEnd) + " keyup S\n" + press(kRebind, "U") + press(kLeave, leaveKey);
}

std::vector<std::filesystem::path> saveFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".VUZ") out.push_back(e.path());
    return out;
}

class DemoKeyBindTv : public DemoSoundBoot {
  protected:
    // From the title, as `vuz` starts: the hub of a new game, the hero arriving at its start. `frames`
    // counts the hub's.
    void play(const std::string& script, uint32_t frames) {
        bootLevel.clear();
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        gSeen = Seen{};
        boot(int(kTitleFrames + frames), observeHub);
    }
    void expectScreenOpenedAndLeft() {
        EXPECT_FALSE(gSeen.tvBeforeWalk) << "made before the hero came near it: where the walks pass";
        EXPECT_TRUE(gSeen.tvShown) << "the television never came on";
        ASSERT_GT(gSeen.screenFrames, 0u) << "the key-binding screen never opened";
        EXPECT_EQ(gSeen.heldFrames + 1, gSeen.screenFrames) << "the hero is held in front of the television "
                                                               "from the screen's second frame on";
        EXPECT_GT(gSeen.screenGoneAt, int32_t(kLeave)) << "the screen closes when it is left";
        EXPECT_LT(gSeen.screenGoneAt, int32_t(kLeave + 10)) << "the screen closes when it is left";
        EXPECT_FALSE(gSeen.reopened) << "the hero, held outside its reach, does not open it again";
        EXPECT_EQ(gSeen.pausedFrames, 0u) << "the screen's keys open no pause menu";
    }
};

// Enter keeps the new key: the saved game holds it.
TEST_F(DemoKeyBindTv, TheHubsTelevisionRebindsJumpAndTheSaveKeepsIt) {
    const std::string script = walkAndRebind("13") + press(kStats, "0x70") + press(kSaveGame, "U") +
                               press(kSavePress, "U") + press(kSaveLeave, "27");
    play(script, kSaveEnd);
    expectScreenOpenedAndLeft();
    EXPECT_EQ(keyBindingVirtualKey(keyBindings[0].key), uint8_t('U'));
    const std::vector<std::filesystem::path> saves = saveFiles(data.path());
    ASSERT_EQ(saves.size(), 1u) << "the game saved from the hub with the new key as JUMP";
    std::ifstream in(saves[0], std::ios::binary);
    const std::vector<uint8_t> save((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(save.size(), 168u);
    // The packed bindings at 139: {joystick button index, virtual key} per action in table order.
    const uint8_t expected[24] = {3, 'U',
                                  1, 'K',
                                  2, 'L',
                                  0, ' ',
                                  6, 'H',
                                  7, 'M',
                                  0, 'W',
                                  0, 'A',
                                  0, 'S',
                                  0, 'D',
                                  5, sysVkKeyScan('.'),
                                  4, sysVkKeyScan(',')};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(save[139 + i], expected[i]) << "byte " << 139 + i;
}

// The key just bound is held while the screen takes it: it neither presses its new action on the next
// frames (the held hero does not jump on the new JUMP key) nor reaches the screen as a pad button (a
// key bound to DUCK leaves the two DUCK rows' buttons as they were). The arrow Down picks DUCK, four
// rows down.
struct Bound {
    uint32_t from = 0;        // the hub frame the new key goes down
    int32_t maxZ = INT32_MIN; // the hero's highest point from then on while the screen is shown
};
Bound gBound;

void observeBound(GameState* gs) {
    observeHub(gs);
    if (gs->currentLevel != kHubLevel || gSeen.screenFrames == 0 || gSeen.screenGoneAt >= 0) return;
    if (gSeen.hubFrame >= gBound.from) gBound.maxZ = std::max<int32_t>(gBound.maxZ, gs->player->pos.z);
}

struct BindCase {
    const char* name;
    std::string keys; // after the walk back
    uint32_t bindAt;  // U goes down
    int row;
};

class DemoKeyBindTvBound : public DemoKeyBindTv, public ::testing::WithParamInterface<BindCase> {};

TEST_P(DemoKeyBindTvBound, TheKeyJustBoundPressesNothing) {
    const BindCase& c = GetParam();
    const std::string script = press(kDemoGameNewGameFrame, "J") + "level map5\n" +
                               std::to_string(kWalkBack) + " keydown S\n" + std::to_string(kWalkBackEnd) +
                               " keyup S\n" + c.keys;
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    gSeen = Seen{};
    gBound = Bound{};
    gBound.from = c.bindAt;
    boot(int(kTitleFrames + c.bindAt + 30), observeBound);
    ASSERT_GT(gSeen.screenFrames, 0u) << "the key-binding screen never opened";
    EXPECT_LT(gSeen.screenGoneAt, 0) << "the screen is still shown";
    int boundRow = -1;
    for (int row = 0; row < kKeyBindingCount; ++row)
        if (keyBindingVirtualKey(keyBindings[row].key) == 'U') boundRow = row;
    EXPECT_EQ(boundRow, c.row);
    EXPECT_EQ(gBound.maxZ, kDemoStart[2]) << "the held hero stays on the floor";
    EXPECT_EQ(keyBindings[4].joystickMask, 0x400) << "DUCK keeps its button";
    EXPECT_EQ(keyBindings[5].joystickMask, 0x800) << "also DUCK keeps its button";
}

const BindCase kBindCases[] = {
    {"Jump", press(kRebind, "U"), kRebind, 0},
    {"Duck",
     press(kRebind, "0x28") + press(kRebind + 6, "0x28") + press(kRebind + 12, "0x28") +
         press(kRebind + 18, "0x28") + press(kRebind + 24, "U"),
     kRebind + 24, 4},
};
INSTANTIATE_TEST_SUITE_P(Rows, DemoKeyBindTvBound, ::testing::ValuesIn(kBindCases),
                         [](const ::testing::TestParamInfo<BindCase>& info) { return info.param.name; });

// Escape puts back the key the screen opened with, and leaves the screen without pausing the game.
TEST_F(DemoKeyBindTv, EscapeOnTheHubsTelevisionKeepsTheOldJump) {
    play(walkAndRebind("27"), kLeave + 40);
    expectScreenOpenedAndLeft();
    EXPECT_EQ(keyBindingVirtualKey(keyBindings[0].key), uint8_t('J'));
}

// Leaving the screen with S still held (the walk back goes on): by each way out, Enter, Escape, and the
// PAUSE (Pause) and MENU (F1) buttons. The hero, let go, walks on back past the television to the
// hall's back wall and stops there, on the floor; the screen's and the save screen's objects are gone
// from the frame after the screen closes to the end, the controls are free (game flag 0x80 clear) and
// PAUSE, once S is let go, opens the pause menu. Then a death (the hero dropped below the hall's pit
// depth) and the respawn at the start: the closed menus stay closed and the controls stay free.
constexpr uint32_t kHeldOn = kLeave + 300, kPauseAfter = kHeldOn + 20, kDropAt = kPauseAfter + 30;
constexpr uint32_t kAfterRespawn = kDropAt + 200, kPauseAfterRespawn = kAfterRespawn + 20;
constexpr uint32_t kHeldEnd = kPauseAfterRespawn + 20;
constexpr uint32_t kControlsTaken = 0x80;

struct Held {
    int32_t minZ = 0;              // the hero's lowest height after the walk back began
    int32_t minY = 0;              // and the furthest back he came
    uint32_t menuFramesAfter = 0;  // frames after the screen closed with a menu object made
    uint32_t takenFramesAfter = 0; // and with the controls taken
    bool pausedAfterLeave = false, pausedAfterRespawn = false;
    int32_t livesAtLeave = -1, livesAfter = -1;
};
Held gHeld;

void observeHeld(GameState* gs) {
    observeHub(gs);
    if (gs->currentLevel != kHubLevel) return;
    Held& h = gHeld;
    const uint32_t frame = gSeen.hubFrame;
    const SVector& p = gs->player->pos;
    if (frame == kWalkBack) h.minZ = p.z, h.minY = p.y;
    // The floor is checked up to the drop below it.
    if (frame >= kWalkBack && frame < kDropAt)
        h.minZ = std::min<int32_t>(h.minZ, p.z), h.minY = std::min<int32_t>(h.minY, p.y);
    if (frame == kDropAt) {
        h.livesAtLeave = gs->lives;
        gs->player->pos.z = int16_t(kDemoPitDepth - 500); // below the pit: a fall, then the respawn
    }
    if (frame > kDropAt) h.livesAfter = gs->lives;
    if (gSeen.screenGoneAt < 0) return;
    int menus = 0;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        for (const char* name : {"tvmenu__", "tvbutn__", "loadtv__", "ctrlbutn"})
            if (objectIsNamed(o, name)) ++menus;
    if (menus > 0) ++h.menuFramesAfter;
    if (gs->gameFlags & kControlsTaken) ++h.takenFramesAfter;
    if (gs->gameMode == GAME_MODE_PAUSE) {
        if (frame > kPauseAfter && frame < kDropAt) h.pausedAfterLeave = true;
        if (frame > kPauseAfterRespawn) h.pausedAfterRespawn = true;
    }
}

struct LeaveWay {
    const char* name;
    const char* key;
};
const LeaveWay kLeaveWays[] = {{"Enter", "13"}, {"Escape", "27"}, {"PauseKey", "0x13"}, {"MenuKey", "0x70"}};

class DemoKeyBindTvHeld : public DemoKeyBindTv, public ::testing::WithParamInterface<LeaveWay> {};

TEST_P(DemoKeyBindTvHeld, LeavingWithTheWalkHeldKeepsTheHeroOnTheFloorAndTheMenusShut) {
    const std::string key = GetParam().key;
    std::string script = press(kDemoGameNewGameFrame, "J") + "level map5\n" + std::to_string(kWalkBack) +
                         " keydown S\n" + press(kRebind, "U") + press(kLeave, key.c_str()) +
                         std::to_string(kHeldOn) + " keyup S\n" + press(kPauseAfter, "27") +
                         press(kPauseAfter + 10, "27") + press(kPauseAfterRespawn, "27");
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    gSeen = Seen{};
    gHeld = Held{};
    boot(int(kTitleFrames + kHeldEnd), observeHeld);

    ASSERT_GT(gSeen.screenFrames, 0u) << "the key-binding screen never opened";
    EXPECT_GT(gSeen.screenGoneAt, int32_t(kLeave)) << "the screen closes when it is left";
    EXPECT_LT(gSeen.screenGoneAt, int32_t(kLeave + 10)) << "the screen closes when it is left";
    EXPECT_LT(gHeld.minY, kDemoHubKeyTvAt[1]) << "the hero walked on back past the television";
    EXPECT_GE(gHeld.minY, kDemoHallBackY) << "the back wall stops him";
    EXPECT_GE(gHeld.minZ, kDemoStart[2]) << "he never falls below the floor";
    EXPECT_EQ(gHeld.menuFramesAfter, 0u) << "no menu object made again after the screen closed";
    EXPECT_EQ(gHeld.takenFramesAfter, 0u) << "the controls stay free after the screen closed";
    EXPECT_TRUE(gHeld.pausedAfterLeave) << "PAUSE opens the pause menu once the screen is left";
    ASSERT_GE(gHeld.livesAtLeave, 1);
    EXPECT_EQ(gHeld.livesAfter, gHeld.livesAtLeave - 1) << "the drop below the pit cost a life: a respawn";
    EXPECT_TRUE(gHeld.pausedAfterRespawn) << "PAUSE opens the pause menu after the respawn";
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoKeyBindTvHeld, ::testing::ValuesIn(kLeaveWays),
                         [](const ::testing::TestParamInfo<LeaveWay>& info) { return info.param.name; });

// Four games in one run, each a new game from the title: in each hub the walk back opens the key-binding
// screen, a tap of the arrow Down moves its selection one row, Escape leaves it with the keys unchanged,
// and the pause menu's OPTIONS goes back to the title. Each game's screen opens on JUMP, the first row,
// as the first game's does: nothing of a screen shown before decides which row a key binds.
constexpr int kGames = 4;
// The hub's frames of each game: the walk back from the arrival's end (the first arrival's walk may
// begin at kDemoGameFirstHubWalk) to the television, the screen's keys, then PAUSE, the stick down to
// OPTIONS and JUMP.
constexpr uint32_t kGameWalk = 70, kGameWalkEnd = kGameWalk + (kWalkBackEnd - kWalkBack);
constexpr uint32_t kGameDown = kGameWalkEnd + 30, kGameEscape = kGameDown + 20;
constexpr uint32_t kGamePause = kGameEscape + 40, kGameOptions = kGamePause + 20;
constexpr uint32_t kGameToTitle = kGameOptions + 10;

struct GameSeen {
    int32_t openedOn = -1; // the selected row on the screen's first frame
    int32_t leftOn = -1;   // and on its last
    uint32_t screenFrames = 0;
    uint32_t lastFrame = 0; // the hub's last frame with the screen, as the script counts the hub's frames
};
GameSeen gGames[kGames + 1];
int gGame = -1; // the game whose hub is shown, from 0
bool gInHubNow = false;

void observeGames(GameState* gs) {
    const bool inHub = gs->currentLevel == kHubLevel;
    if (inHub && !gInHubNow) ++gGame;
    gInHubNow = inHub;
    if (!inHub || gGame < 0 || gGame > kGames) return;
    GameSeen& g = gGames[gGame];
    if (liveNamed(gs, "ctrlbutn") == nullptr) return;
    if (g.screenFrames++ == 0) g.openedOn = ctrlbutnScreen().selected;
    g.leftOn = ctrlbutnScreen().selected;
    g.lastFrame = gs->frameCount - 1;
}

TEST_F(DemoKeyBindTv, EachNewGameInOneRunOpensTheScreenOnTheFirstRow) {
    std::string script;
    for (int game = 0; game < kGames; ++game) {
        if (game > 0) script += "level map7\n";
        script += press(kDemoGameNewGameFrame, "J") + "level map5\n" + std::to_string(kGameWalk) +
                  " keydown S\n" + std::to_string(kGameWalkEnd) + " keyup S\n" + press(kGameDown, "0x28") +
                  press(kGameEscape, "27");
        if (game + 1 < kGames)
            script += press(kGamePause, "27") + press(kGameOptions, "S") + press(kGameToTitle, "J");
    }
    bootLevel.clear();
    std::string error;
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    std::fill(std::begin(gGames), std::end(gGames), GameSeen{});
    gGame = -1;
    gInHubNow = false;
    // Each game: the title up to the hub, the hub up to the way back, and the title's coming back.
    const uint32_t perGame = kTitleFrames + kGameToTitle + 60;
    boot(int(kGames * perGame), observeGames);

    ASSERT_EQ(gGame, kGames - 1) << "the run plays four games";
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE("game " + std::to_string(game + 1));
        const GameSeen& g = gGames[game];
        ASSERT_GT(g.screenFrames, 0u) << "the key-binding screen opened";
        EXPECT_EQ(g.openedOn, 0) << "the screen opens on JUMP";
        EXPECT_EQ(g.leftOn, 1) << "Down moved the selection one row";
        EXPECT_GE(g.lastFrame, kGameEscape) << "the screen is up until Escape";
        EXPECT_LT(g.lastFrame, kGameEscape + 10) << "Escape closed the screen";
    }
    EXPECT_EQ(keyBindingVirtualKey(keyBindings[0].key), uint8_t('J')) << "Escape kept every key";
    EXPECT_EQ(keyBindingVirtualKey(keyBindings[1].key), uint8_t('K'));
}

} // namespace
