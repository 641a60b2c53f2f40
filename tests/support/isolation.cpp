// Every test starts from the state a fresh process has: the suite runs whole and shuffled in one
// process, so the game's globals a test left behind (pointers into an arena a later test reuses,
// installed services, a back-end on the stack of a finished test) are put back before each test.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/camera/cameramode.h"
#include "game/audio/stream.h"
#include "game/audio/voice.h"
#include "game/audio/samplebank.h"
#include "game/audio/sound.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/core/window.h"
#include "game/events/signal.h"
#include "game/objects/collisionpass.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/playercostume.h"
#include "game/player/playerdeath.h"
#include "game/player/playerexit.h"
#include "game/player/playerpower.h"
#include "game/player/playerstates.h"
#include "game/render/fx.h"
#include "game/render/geometry.h"
#include "game/render/hud.h"
#include "game/render/renderservices.h"
#include "game/render/text.h"
#include "game/render/warp.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/services.h"
#include "game/scripts/registry.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/hubservices.h"
#include "game/shell/hubexit.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"
#include "platform/sys/window.h"

namespace {

// The HUD items as the program starts with them (constant-initialised, so copied before any test).
struct HudStart {
    HudItem items[kHudItems];
    HudStart() { std::copy(gHudItems, gHudItems + kHudItems, items); }
} const kHudStart;

class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        sysSetBackend(nullptr);
        sysWindowReset();
        gameStateReset();
        inputStateReset();
        windowStateReset();
        loopSetServices(loopDefaultServices());
        heroModelImage = 0; // an address in an arena a later test lays out afresh
        frameSetSteps(frameDefaultSteps());
        frameSetObserver(nullptr);
        fatalSetTrap(nullptr);
        fatalSetHooks(FatalHooks{});
        diagSetStream(nullptr);
        gFxSystem = nullptr;
        gRenderServices = RenderServices{};
        collisionMargin = 320;
        gObjectServices = ObjectServices{};
        gScriptServices = ScriptServices{};
        gCollisionRecord = CollisionRecord{};
        objectScriptsInstall(nullptr);
        spawnTableClear();
        transformRegsReset();
        textStateReset();
        warpStateReset();
        shellStateReset();
        shellSaveReset(); // the current save file's name and the last save's result
        playerStatesReset();
        signalFaultCount = 0;
        for (const ObjectScriptReset* r = gameScriptLevelResets(); *r != nullptr; ++r)
            (*r)();
        streamReset();
        voiceStateReset();
        bankReset();
        sndLibReset();
        playerCostumeReset();
        playerExitReset();
        objectSerialReset();
        iceSpanClear();
        std::copy(kHudStart.items, kHudStart.items + kHudItems, gHudItems);
        deathDelay = 0;
        deathHoldFrames = 0;
        respawnPauseWord = 0;
        gPlayerDeathServices = PlayerDeathServices{};
        cameraStateReset();
        setHubExitCode(0);
        startupSetBootLevel(kFrontEndLevel);
        frontEndReset();
        gHubServices = HubServices{};
    }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return true;
}();

} // namespace
