// Golden frames of the shell's screens: the pause menu over the demo level and the hub's statistics
// screen, played through the real main loop with scripted keys on the demo data (whose levels carry the
// big font the menus print their words with), and the key-binding screen on the board with the demo font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/3dfx/packetdraw.h"
#include "game/camera/camera.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/objects/script.h"
#include "game/render/primpacket.h"
#include "game/render/sinetable.h"
#include "game/render/text.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "game/shell/gamemode.h"
#include "game/shell/keybind.h"
#include "game/shell/pausemenu.h"
#include "platform/glide/glide.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "platform/sys/keys.h"
#include "shell/shell_fixture.h"
#include "support/demoboot.h"
#include "support/golden.h"
#include "support/textfixture.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/hudwriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

// Reviewed by eye against tests/golden/shell/*.png; regenerate with VUZ_UPDATE_GOLDEN=1 only after
// looking at the new pictures.
constexpr const char* kPauseHash = "be2e1ee676a7eadf";
constexpr const char* kKeyBindingHash = "92895bb5162c995f";
constexpr const char* kPauseLettersHash = "8e3b3b3195b90ee4";
constexpr const char* kStatsHash = "364e066f05b88886";

constexpr uint32_t kEscapeFrame = 30;
constexpr uint32_t kShotFrame = 40;

struct PauseRun {
    std::vector<uint16_t> shot;
    int16_t modeAtShot = -1;
    int16_t modeAtEnd = -1;
};
PauseRun gPauseRun;

void observePause(GameState* gs) {
    if (gs->frameCount == kShotFrame + 1) {
        gPauseRun.shot = frontBufferPixels();
        gPauseRun.modeAtShot = gs->gameMode;
    }
    gPauseRun.modeAtEnd = gs->gameMode;
}

class PauseDemo : public DemoBoot {
  protected:
    void runWith(const std::vector<HeadlessEvent>& events, int frames) {
        gPauseRun = PauseRun{};
        HeadlessBackend backend(events);
        backend.setFrameLimit(frames);
        resetGameAndPlatform(&backend);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        frameSetObserver(observePause);
        startup(data.str().c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 10000) {
        }
        sysSetBackend(nullptr);
    }
};

TEST_F(PauseDemo, EscapePausesTheDemoLevelAndEscapeAgainResumesIt) {
    runWith({{kEscapeFrame, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0},
             {kEscapeFrame + 1, HeadlessEvent::KEY_UP, VK_ESCAPE, 0},
             {kShotFrame + 5, HeadlessEvent::KEY_DOWN, VK_ESCAPE, 0},
             {kShotFrame + 6, HeadlessEvent::KEY_UP, VK_ESCAPE, 0}},
            int(kShotFrame) + 10);
    EXPECT_EQ(gPauseRun.modeAtShot, GAME_MODE_PAUSE);
    EXPECT_EQ(gPauseRun.modeAtEnd, GAME_MODE_PLAY);
    ASSERT_EQ(gPauseRun.shot.size(), 512u * 384u);
    expectGoldenPixels("shell", "pause_menu", gPauseRun.shot.data(), 512, 384, kPauseHash);
}

// The hub's statistics screen as `vuz --level map5` shows it: the hero stands still at the start and
// F1 (MENU) opens the screen; a few frames on, the counts over the grey panel and the choices of a game
// without a save file, "SAVE GAME" (the cursor's, wobbling) and "RESUME PLAY", in big letters.
constexpr uint32_t kStatsKeyFrame = 120, kStatsShotFrame = 150;

struct StatsRun {
    std::vector<uint16_t> shot;
    int selectState = -1;
    int menuMode = -1;
};
StatsRun gStatsRun;

void observeStats(GameState* gs) {
    if (gs->frameCount != kStatsShotFrame + 1) return;
    gStatsRun.shot = frontBufferPixels();
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, "select__")) {
            gStatsRun.selectState = scriptData<SelectState>(o).state;
            gStatsRun.menuMode = scriptData<SelectState>(o).menuMode;
        }
}

class StatsDemo : public DemoBoot {};

TEST_F(StatsDemo, MenuInTheHubShowsTheStatisticsWithItsChoicesInBigLetters) {
    input = {{kStatsKeyFrame, HeadlessEvent::KEY_DOWN, VK_F1, 0},
             {kStatsKeyFrame + 3, HeadlessEvent::KEY_UP, VK_F1, 0}};
    bootLevel = kDemoHubLevel;
    gStatsRun = StatsRun{};
    boot(int(kStatsShotFrame) + 2, observeStats);
    EXPECT_EQ(gStatsRun.selectState, SELECT_STATS);
    EXPECT_EQ(gStatsRun.menuMode, SELECT_MENU_NO_FILE);
    ASSERT_EQ(gStatsRun.shot.size(), 512u * 384u);
    expectGoldenPixels("shell", "stats_screen", gStatsRun.shot.data(), 512, 384, kStatsHash);
}

TEST(KeyBindingGolden, TheScreenListsTheRowsWithTheSelection) {
    TextBoard board;
    board.fillBackground(20, 40, 90);
    KeyConfigScreen screen{};
    keyConfigOpen(&screen, gGameState);
    screen.selected = 2;
    keyBindings[0].joystickMask = 0x20; // JUMP and TAIL WHIP swapped
    keyBindings[1].joystickMask = 0x80;
    keyConfigDraw(&screen, gGameState);
    flushSmallText();
    grBufferSwap(0);
    expectGoldenPixels("shell", "key_binding_screen", glideFrontBuffer(), glideScreenWidth(),
                       glideScreenHeight(), kKeyBindingHash);
}

// The menu as a demo level with the big font shows it, on the board: the grey veil over a picture, the
// demo's letters (the cursor's item in the wobbling colour), the mission subtitle and the camera row.
TEST(PauseMenuGolden, TheMenuInBigLettersOverTheVeil) {
    TextBoard board;
    board.fillBackground(40, 90, 40);
    buildSineTable();
    ImageWriter w;
    w.place(16);
    const uint32_t def = placeBigFontType(w, kDemoFontGlyphs, kDemoBigFontColour,
                                          {kDemoBigFontUnitAcross, kDemoBigFontUnitUp});
    bigFontDef = ptr32<ObjectDef>(loadImageInArena(w) + def);
    GameState* gs = shellLevelSetUp();
    gGameState->hintIndex = 1;
    shellSetServices(recordingShellServices());
    pauseEnter(gs);
    ASSERT_EQ(gs->gameMode, GAME_MODE_PAUSE);
    pauseMenuUpdate(gs); // the menu is shown from the next frame on
    clearTextQueue();
    clearOrderingTable(board.table, kOrderingTableEntries);
    primBufferReset(board.buffer);
    gs->frameCount = 12;
    pauseMenuUpdate(gs);
    flushBigText();
    drawOrderingTable(orderingEntry(board.table, kOrderingTableEntries - 1));
    flushSmallText();
    grBufferSwap(0);
    cameraStyle = kCameraStyleDefault;
    expectGoldenPixels("shell", "pause_menu_letters", glideFrontBuffer(), glideScreenWidth(),
                       glideScreenHeight(), kPauseLettersHash);
}

} // namespace
