// The demo title's fly-through skipped as a player skips it: through the main loop from the title, with
// the headless input script's key messages and pad bits. JUMP or MENU held ends it in the frame it is
// held, the camera put at the paths' ends: from the keyboard (J, Enter or F1, held, tapped within one
// frame, or held from before the title) as from the pad (A, Back); and the pads that frame leaves for the
// readers after the fly-through still hold the key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/pad.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demodata.h"

namespace {

// The title's frame the keys go down on: well inside the fly-through.
constexpr uint32_t kPress = 20;
// The camera path's last key.
constexpr SVector kPathEnd{0, int16_t(kDemoStart[1] - 900), 300};

bool onTitle(const GameState* gs) {
    return gs->currentLevel == kNoLevel && frameLevelName(gs) == "map7";
}

// What the title showed: the frame the fly-through ended on (-1: not yet), the camera then, and the
// pads as that frame left them for the readers after the fly-through.
struct Seen {
    int32_t endedAt = -1;
    SVector camera{};
    PadState raw{}, game{};
    bool titleSeen = false;
};
Seen gSeen;
// A boot in the corridor moves on to the title at this frame of it (-1: the boot starts at the title).
int gTitleAt = -1;

void observe(GameState* gs) {
    if (!onTitle(gs)) {
        if (int(gs->frameCount) - 1 == gTitleAt) setNextLevel("map", "map7", gs);
        return;
    }
    gSeen.titleSeen = true;
    Object* intro = liveNamed(gs, "intro___");
    const bool done = intro == nullptr || scriptData<IntroData>(intro).done != 0;
    if (done && gSeen.endedAt < 0) {
        gSeen.endedAt = int32_t(gs->frameCount) - 1;
        gSeen.camera = gs->camera->position;
        gSeen.raw = gs->rawPads[0];
        gSeen.game = gs->pads[0];
    }
}

class DemoFlyThrough : public DemoBoot {
  protected:
    void TearDown() override {
        gTitleAt = -1;
        DemoBoot::TearDown();
    }
    void play(const std::string& script, int frames, bool fromTitle = true) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        if (fromTitle) bootLevel.clear();
        gSeen = Seen{};
        boot(frames, observe);
        ASSERT_TRUE(gSeen.titleSeen) << "the title never began";
    }
};

struct SkipCase {
    const char* name;
    std::string script;
    uint32_t action; // the pad bit the key or button stands for
};

std::string held(const char* key) {
    return std::to_string(kPress) + " keydown " + key + "\n" + std::to_string(kPress + 6) + " keyup " + key +
           "\n";
}
std::string tapped(const char* key) {
    return std::to_string(kPress) + " keydown " + key + "\n" + std::to_string(kPress) + " keyup " + key +
           "\n";
}
std::string padHeld(const char* bits) {
    return std::to_string(kPress) + " pad 0 " + bits + "\n" + std::to_string(kPress + 6) + " pad 0 0\n";
}

const SkipCase kSkipCases[] = {
    {"JHeld", held("J"), PAD_JUMP},
    {"EnterHeld", held("0x0D"), PAD_JUMP},
    {"F1Held", held("0x70"), PAD_MENU},
    {"JTappedWithinOneFrame", tapped("J"), PAD_JUMP},
    {"EnterTappedWithinOneFrame", tapped("0x0D"), PAD_JUMP},
    {"F1TappedWithinOneFrame", tapped("0x70"), PAD_MENU},
    {"PadA", padHeld("0x80"), PAD_JUMP},
    {"PadBack", padHeld("0x8000"), PAD_MENU},
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoFlyThroughSkip : public DemoFlyThrough, public ::testing::WithParamInterface<SkipCase> {};

// The readers after the fly-through in that frame find the action held on both pads and newly pressed
// on the game pad, the key tapped within the frame too.
TEST_P(DemoFlyThroughSkip, EndsInTheFrameTheKeyOrButtonIsDownAtThePathsEnd) {
    const SkipCase& c = GetParam();
    play(c.script, int(kPress) + 10);
    EXPECT_EQ(gSeen.endedAt, int32_t(kPress));
    EXPECT_EQ(gSeen.camera.x, kPathEnd.x);
    EXPECT_EQ(gSeen.camera.y, kPathEnd.y);
    EXPECT_EQ(gSeen.camera.z, kPathEnd.z);
    EXPECT_EQ(gSeen.raw.held & c.action, c.action);
    EXPECT_EQ(gSeen.game.held & c.action, c.action);
    EXPECT_EQ(gSeen.game.pressed & c.action, c.action);
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoFlyThroughSkip, ::testing::ValuesIn(kSkipCases),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

// Without JUMP or MENU it runs its whole path: TAIL WHIP held does not end it.
TEST_F(DemoFlyThrough, OtherKeysLeaveItToRunItsPath) {
    play(held("K"), kDemoTitleFlyFrames + 10);
    EXPECT_GE(gSeen.endedAt, int32_t(kDemoTitleFlyFrames) - 1);
}

// J went down in the corridor and is still down when the title begins: the fly-through ends in its first
// frame, as it does for the pad's A held through the level load.
TEST_F(DemoFlyThrough, AKeyHeldFromBeforeTheTitleEndsItInItsFirstFrame) {
    for (const char* script : {"5 keydown J\n", "5 pad 0 0x80\n"}) {
        SCOPED_TRACE(script);
        input.clear();
        gTitleAt = 10;
        play(script, 40, false);
        EXPECT_EQ(gSeen.endedAt, 0);
    }
}

} // namespace
