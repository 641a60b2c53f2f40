// The start-up's wiring: after a boot as `vuz` boots, every services record holds the game's own
// routines; none is left null, and none still holds the hero's recording stand-ins.
#include <string>
#include <vector>

#include "game/audio/voice.h"
#include "game/camera/cameramode.h"
#include "game/core/mainloop.h"
#include "game/events/commands.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/player/playerdeath.h"
#include "game/player/player.h"
#include "game/player/playerhooks.h"
#include "game/player/playerstates.h"
#include "game/render/renderservices.h"
#include "game/render/warp.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hubservices.h"
#include "game/shell/gamemode.h"
#include "support/demoboot.h"

namespace {

// One field of a services record: a name for failure messages and the address of the routine it
// holds. The fields have many different function types, so the address is kept untyped; it is
// compared here and not called.
struct Entry {
    std::string name;
    const void* routine;
};

template <typename F>
Entry entry(const char* record, const char* field, F routine) {
    // Turning a function pointer into a data pointer is something C++ leaves to the compiler, so
    // this needs a platform where both kinds fit each other.
    return {std::string(record) + "." + field, reinterpret_cast<const void*>(routine)};
}

// The record and field names become the printed text, and the same field token reads the value, so
// a message cannot name a different field from the one it checked. record is just a label here;
// value supplies the object.
#define ENTRY(record, value, field) entry(#record, #field, (value).field)

// The fields are listed by hand. One added to the record later goes unchecked until it gets an
// entry here, and the same holds for the other lists below.
std::vector<Entry> neighbourEntries(const PlayerNeighbours& n) {
    return {ENTRY(PlayerNeighbours, n, cameraPlayerInput), ENTRY(PlayerNeighbours, n, cameraLookRelease),
            ENTRY(PlayerNeighbours, n, cameraLookCancel),  ENTRY(PlayerNeighbours, n, cameraSetMovedWord),
            ENTRY(PlayerNeighbours, n, soundPlayAt),       ENTRY(PlayerNeighbours, n, musicPause),
            ENTRY(PlayerNeighbours, n, musicSetState),     ENTRY(PlayerNeighbours, n, musicOn),
            ENTRY(PlayerNeighbours, n, voiceMaybePlay),    ENTRY(PlayerNeighbours, n, voiceLipSync)};
}

std::vector<Entry> stateNeighbourEntries(const PlayerStateNeighbours& n) {
    return {ENTRY(PlayerStateNeighbours, n, spawnImpactEffect), ENTRY(PlayerStateNeighbours, n, objectSpawnStars),
            ENTRY(PlayerStateNeighbours, n, voiceRequest),      ENTRY(PlayerStateNeighbours, n, levelVoiceEntry),
            ENTRY(PlayerStateNeighbours, n, soundPlaying),      ENTRY(PlayerStateNeighbours, n, musicVariable),
            ENTRY(PlayerStateNeighbours, n, signalRun)};
}

// Both of the hero's neighbour records: the recording stand-ins a reset leaves, or what is wired.
std::vector<Entry> heroEntries() {
    std::vector<Entry> e = neighbourEntries(gPlayerNeighbours);
    for (const Entry& n : stateNeighbourEntries(gPlayerStateNeighbours))
        e.push_back(n);
    return e;
}

// Reads the records at the moment of the call, so a list shows the boot's wiring only if it is
// built after the boot.
std::vector<Entry> allEntries() {
    const ObjectServices& o = gObjectServices;
    const ScriptServices& s = gScriptServices;
    const CameraServices& c = cameraServices();
    const ShellServices& sh = shellServices();
    const HubServices& h = gHubServices;
    const RenderServices& r = gRenderServices;
    const WarpServices& w = warpServices();
    const PlayerDeathServices& d = gPlayerDeathServices;
    const LoopServices& l = loopServices();
    std::vector<Entry> e = {
        ENTRY(ObjectServices, o, sfxStopVoice),        ENTRY(ObjectServices, o, fxRelease),
        ENTRY(ObjectServices, o, soundPlayFrameSounds), ENTRY(ObjectServices, o, callObjectCarryPlayer),
        ENTRY(ObjectServices, o, callObjectTouchPlayer), ENTRY(ObjectServices, o, objectKillUnlessDead),
        ENTRY(ObjectServices, o, soundPlayAt),

        ENTRY(ScriptServices, s, signalRun),      ENTRY(ScriptServices, s, soundPlayAt),
        ENTRY(ScriptServices, s, soundStop),      ENTRY(ScriptServices, s, soundBusy),
        ENTRY(ScriptServices, s, voiceQueue),     ENTRY(ScriptServices, s, cameraPushMode),
        ENTRY(ScriptServices, s, hudSetItem),     ENTRY(ScriptServices, s, text),
        ENTRY(ScriptServices, s, blendQuad),      ENTRY(ScriptServices, s, bigText),
        ENTRY(ScriptServices, s, bigTextPos),     ENTRY(ScriptServices, s, fxAllocEmitter),
        ENTRY(ScriptServices, s, fxShatterModelOwned), ENTRY(ScriptServices, s, sfxPlay),
        ENTRY(ScriptServices, s, cameraShake),    ENTRY(ScriptServices, s, musicVariable),
        ENTRY(ScriptServices, s, hudHideItem),    ENTRY(ScriptServices, s, hudDisableItem),
        ENTRY(ScriptServices, s, drawHudIcon),
        ENTRY(ScriptServices, s, cameraView),     ENTRY(ScriptServices, s, lightAdd),
        ENTRY(ScriptServices, s, lightRemove),    ENTRY(ScriptServices, s, beamRequest),

        ENTRY(CameraServices, c, playSound),         ENTRY(CameraServices, c, playerCanAct),
        ENTRY(CameraServices, c, playerSetModeLook), ENTRY(CameraServices, c, playerSetModeNormal),
        ENTRY(CameraServices, c, playerSetLookPose), ENTRY(CameraServices, c, expireShownTimer),
        ENTRY(CameraServices, c, shortenShownTimer), ENTRY(CameraServices, c, drawModeIcon),
        ENTRY(CameraServices, c, terrainRay),        ENTRY(CameraServices, c, hubExitCode),

        ENTRY(ShellServices, sh, playSound),     ENTRY(ShellServices, sh, playSoundAtPlayer),
        ENTRY(ShellServices, sh, soundPlaying),  ENTRY(ShellServices, sh, voiceState),
        ENTRY(ShellServices, sh, voiceUpdate),   ENTRY(ShellServices, sh, cdStop),
        ENTRY(ShellServices, sh, musicResume),   ENTRY(ShellServices, sh, cdClose),
        ENTRY(ShellServices, sh, setNextLevel),  ENTRY(ShellServices, sh, clockMilliseconds),

        ENTRY(HubServices, h, voiceForce),    ENTRY(HubServices, h, voiceQuiet),
        ENTRY(HubServices, h, voiceEnable),   ENTRY(HubServices, h, voiceDisable),
        ENTRY(HubServices, h, readJoysticks), ENTRY(HubServices, h, inputPoll),

        ENTRY(RenderServices, r, collisionProbe),         ENTRY(RenderServices, r, callCopyPlayerParams),
        ENTRY(RenderServices, r, playerProbesEveryFrame), ENTRY(RenderServices, r, callPlayerGetWhackEffect),

        ENTRY(WarpServices, w, setModeWarp),      ENTRY(WarpServices, w, canAct),
        ENTRY(WarpServices, w, clearPlayerWords), ENTRY(WarpServices, w, cameraEnterFixed),
        ENTRY(WarpServices, w, cameraLeaveFixed), ENTRY(WarpServices, w, sfxIdPlaying),
        ENTRY(WarpServices, w, sfxPlayEx),        ENTRY(WarpServices, w, voiceForce),
        ENTRY(WarpServices, w, voicePlaying),     ENTRY(WarpServices, w, spawnSparkles),

        ENTRY(PlayerDeathServices, d, btimerShowBonusItems), ENTRY(PlayerDeathServices, d, spawnBonusByKind),

        ENTRY(LoopServices, l, frameTick),       ENTRY(LoopServices, l, loadLevel),
        ENTRY(LoopServices, l, loadRelocatable), ENTRY(LoopServices, l, loadFont),
        ENTRY(LoopServices, l, audioInit),       ENTRY(LoopServices, l, audioStart),
        ENTRY(LoopServices, l, voiceInit),       ENTRY(LoopServices, l, voiceUpdate),
        ENTRY(LoopServices, l, cdClose),         ENTRY(LoopServices, l, openMovieWindow),
        ENTRY(LoopServices, l, moviePlay),       ENTRY(LoopServices, l, glideWindowOpen),
    };
    for (const Entry& n : heroEntries())
        e.push_back(n);
    return e;
}

class GameServices : public DemoBoot {};

TEST_F(GameServices, ABootAsTheGameBootsWiresEveryEntryToTheGamesRoutine) {
    // An earlier test in the same process may have booted already. Without these resets the list
    // below could hold the game's own routines, and the later comparison would fail although the
    // wiring was right.
    playerNeighboursReset();
    eventCommandsReset();
    const std::vector<Entry> recorders = heroEntries();
    // eventHeldObject is a replaceable pointer, not a fixed function, so its value has to be noted
    // before the boot changes it.
    const void* noHeldObject = reinterpret_cast<const void*>(eventHeldObject);
    bootLevel.clear(); // the title, as `vuz` boots without options
    boot(2, nullptr);

    // EXPECT lets the loop go on after a failure, so one run names each entry that is not wired.
    for (const Entry& e : allEntries())
        EXPECT_NE(e.routine, nullptr) << e.name << " is not wired";
    const std::vector<Entry> wired = heroEntries();
    for (size_t i = 0; i < wired.size(); ++i)
        EXPECT_NE(wired[i].routine, recorders[i].routine) << wired[i].name << " is still the recording stand-in";
    EXPECT_NE(reinterpret_cast<const void*>(eventHeldObject), noHeldObject) << "the power query's held object";
    // The exact routine is known here, so the test asks for equality and not merely for a change.
    EXPECT_EQ(worldSpawnPlacement, objectSpawnPlacementMet) << "the instance walk's spawn";
}

// The tail whip that hits an animated object may speak (category 7, one time in 25) only in a level
// whose entry in the per-level voice table is not -1: level 28 has none, nor has any level from 30 on.
TEST_F(GameServices, TheTailWhipSpeaksOnlyWhereTheLevelHasAVoiceEntry) {
    boot(2, nullptr);
    GameState* gs = gGameState;
    Object* player = gs->player;
    PlayerState* ps = playerState(gs);
    ASSERT_NE(ps, nullptr);
    // Static because the recorder captures nothing. One request adds two numbers, the category and
    // then the chance, so {7, 25} means exactly one request.
    static std::vector<int32_t> sAsked;
    // Installed after the boot, which wires this field itself and would otherwise overwrite the
    // recorder.
    gPlayerNeighbours.voiceMaybePlay = [](int32_t category, int32_t chance) {
        sAsked.push_back(category);
        sAsked.push_back(chance);
    };
    // Levels 27 and 29 stand on either side of the silent 28, so a lookup that is off by one shows
    // up. Level 30 is the first beyond the last level that speaks, and 40 lies well past it.
    const struct {
        uint8_t level;
        bool speaks;
    } kCases[] = {{0, true}, {13, true}, {27, true}, {28, false}, {29, true}, {30, false}, {40, false}};
    for (const auto& c : kCases) {
        sAsked.clear();
        gs->currentLevel = c.level;
        // The whip state, the hit flag, the first animation frame and an animation that has not
        // ended are set again for each row, so no row depends on what the previous call left
        // behind.
        playerStateWord(player) = PS_TAIL_WHIP;
        playerFlagsWord(player) |= PF_HIT_ANIMATED;
        player->frame = 0;
        player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
        // The state routine is called directly, without a frame around it. The one-in-25 chance
        // reaches the recorder as a plain number and is not drawn here, so the result is the same
        // in each run.
        playerStateTailWhip(player, gs, ps, &gs->pads[0]);
        const std::vector<int32_t> expected = c.speaks ? std::vector<int32_t>{7, 25} : std::vector<int32_t>{};
        EXPECT_EQ(sAsked, expected) << "level " << int(c.level);
    }
}

} // namespace
