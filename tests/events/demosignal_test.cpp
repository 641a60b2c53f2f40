// The demo level's start signal as the game plays it: boot on the demo data, the level load runs the
// start signal, and the frames count its texts down and serve its height trigger. With VUZ_EVENT_SHOTS
// set to a directory, the frames with each text are written there as PNG for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "tools/lib/demodata.h"

namespace {

constexpr uint32_t kRiseFrame = 50; // after the greeting and the scripted jump
struct Seen {
    bool greetingAtStart = false;
    bool greetingGone = false;
    bool heightTextShown = false;
    bool jumpHeld = false;
};
Seen gSeen;

bool slotShows(const char* text) {
    for (const SignalText& s : signalTexts)
        if (s.text != 0 && std::strcmp(ptr32<const char>(s.text), text) == 0) return true;
    return false;
}

void shot(const char* name) {
    const char* dir = std::getenv("VUZ_EVENT_SHOTS");
    if (dir != nullptr) {
        EXPECT_TRUE(writeFrontBufferPng(std::string(dir) + "/" + name));
    }
}

void observe(GameState* gs) {
    const uint32_t f = gs->frameCount;
    if (f == 2) {
        gSeen.greetingAtStart = slotShows(kDemoGreeting);
        shot("demo_start_signal.png");
    }
    if (f == 5) gSeen.jumpHeld = (gs->gameFlags & GAME_SCRIPTED_INPUT) != 0;
    if (f == kRiseFrame - 1) gSeen.greetingGone = !slotShows(kDemoGreeting);
    // The hero does not jump by itself yet: it is lifted through the trigger's height here.
    if (f == kRiseFrame) gs->player->pos.z = int16_t(kDemoTriggerZ + 20);
    if (f == kRiseFrame + 3) {
        gSeen.heightTextShown = slotShows(kDemoHeightText);
        shot("demo_height_trigger.png");
    }
}

class DemoSignal : public DemoBoot {
  protected:
    void TearDown() override {
        DemoBoot::TearDown();
        signalSetImage(0, 0);
    }
};

TEST_F(DemoSignal, StartSignalGreetsThenTheHeightTriggerPrintsItsLine) {
    gSeen = Seen{};
    boot(int(kRiseFrame) + 5, observe);
    EXPECT_TRUE(gSeen.greetingAtStart);
    EXPECT_TRUE(gSeen.jumpHeld);
    EXPECT_TRUE(gSeen.greetingGone);
    EXPECT_TRUE(gSeen.heightTextShown);
    EXPECT_EQ(signalFaultCount, 0u);
}

} // namespace
