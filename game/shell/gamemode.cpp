/*
 * Runs the shell's part of a frame by gs->gameMode: gameModeUpdate hands control to the free
 * camera, the debug menu or the pause menu, and gameModeOverlays picks which debug and HUD
 * displays are drawn. Sound, voice and the statistics clock are reached through the replaceable
 * table gServices, while gShellGame and gClock hold state between frames. The time texts share one
 * formatter working at 30 ticks per second. The other helpers finish a frame outside the loop,
 * project a point, and wait in place for a sound or voice.
 */
#include "game/shell/gamemode.h"

#include <cstdio>

#include "game/3dfx/packetdraw.h"
#include "game/audio/audio.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/geometry.h"
#include "game/render/hud.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "game/shell/choicelist.h"
#include "game/shell/credits.h"
#include "game/shell/debugmenu.h"
#include "game/shell/pausemenu.h"
#include "game/shell/shell.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

ShellGameWords gShellGame{};

namespace {

constexpr uint32_t kVoicePlaying = 3;
// The bounds of a wait inside a frame: clock milliseconds and, for a clock that stands still, passes.
constexpr uint32_t kWaitMilliseconds = 3000;
constexpr uint32_t kWaitPasses = 1u << 20;
// The sleep between two looks at the sound or voice waited for.
constexpr uint32_t kWaitPollMilliseconds = 1;
constexpr uint32_t kTicksPerMinute = 1800;
constexpr uint32_t kTicksPerSecond = 30;
constexpr int32_t kTimerX = 30, kTimerY = 208;
constexpr int kFirstTimedLevel = 14, kLastTimedLevel = 22;
constexpr int kLevelsWithTimer = 30;
constexpr uint32_t kStatisticsEvery = 100;

uint32_t defaultPlaySound(int32_t id, int32_t volume, int32_t pan, int32_t pitch) {
    return sfxPlayEx(id, volume, pan, pitch);
}
void defaultPlaySoundAtPlayer(GameState* gs, int32_t id) {
    if (gs->player != nullptr) soundPlayAt(gs->player, id, 0, 90, 3000);
}
int32_t defaultVoiceState() {
    return voiceState;
}

ShellServices gServices = shellDefaultServices();

// The frame-time statistics: calls counted, and the clock difference over the last 100 calls.
struct StatisticsClock {
    uint32_t calls;
    uint32_t lastClock;
    uint32_t difference;
};
StatisticsClock gClock{};

int32_t liveObjects(const GameState* gs) {
    return gs->objectList != nullptr ? gs->objectList->activeCount : 0;
}

// GCLK shows the count before this call is added, so the first call prints 0. The difference is
// refreshed on calls 100, 200 and so on, and stays on screen unchanged in between.
void printStatistics(GameState* gs) {
    const uint32_t flags = gs->stateFlags;
    if (flags & STATE_STATISTICS) {
        textPrint("GCLK %d\n", int(gClock.calls));
        if (++gClock.calls % kStatisticsEvery == 0) {
            const uint32_t now = gServices.clockMilliseconds();
            gClock.difference = now - gClock.lastClock;
            gClock.lastClock = now;
        }
        textPrint("PCTM %d\n", int(gClock.difference));
        // A hundred calls took `difference` milliseconds, so 100000 / difference is calls per
        // second: 3333 ms gives 30. The test avoids a division by zero during the first 99 calls.
        if (gClock.difference != 0) textPrint("PCFR %d\n", int(100000 / gClock.difference));
        if (flags & STATE_LONG_STATISTICS) {
            textPrint("PRIM %d\n", gs->primBuffer != nullptr ? int(gs->primBuffer->count) : 0);
            textPrint("#INS %d\n", liveObjects(gs) + 1);
            textPrint("VINS %d\n", int(gs->instancesDrawn));
            if (gs->player != nullptr) {
                textPrint("VUZX %d\n", gs->player->pos.x);
                textPrint("VUZY %d\n", gs->player->pos.y);
                textPrint("VUZZ %d\n", gs->player->pos.z);
            }
        }
    }
    if ((flags & (STATE_STATISTICS | STATE_POSITION_LINE)) && gs->player != nullptr) {
        textPrint("\n");
        textPrint(" VUZX %d\n", gs->player->pos.x);
        textPrint(" VUZY %d\n", gs->player->pos.y);
        textPrint(" VUZZ %d\n", gs->player->pos.z);
    }
}

// Copies frameCount instead of adding to a sum, so a pause or the prize display simply leaves the
// last value standing. The copy stops at kLevelTimerLimit.
void stepLevelTimer(GameState* gs) {
    if (gs->currentLevel >= kLevelsWithTimer || !(gs->cheatFlags & CHEAT_LEVEL_TIMER)) return;
    const bool stopped = gs->player != nullptr && (playerStateWord(gs->player) & PS_SHOW_PRIZE) != 0;
    if (!stopped && gs->gameMode != GAME_MODE_PAUSE)
        gs->levelTimer = gs->frameCount < kLevelTimerLimit ? gs->frameCount : kLevelTimerLimit;
    // Levels 14 to 22 inclusive leave here: their levelTimer is already updated above, only the
    // text is withheld. A running transition hides the text in the same way.
    if (gs->currentLevel >= kFirstTimedLevel && gs->currentLevel <= kLastTimedLevel) return;
    if (gs->transitionCounter != 0) return;
    char text[32];
    levelTimerText(gs->levelTimer, text);
    setTextPos(kTimerX, kTimerY);
    textPrint("%s", text);
}

} // namespace

// The initialiser is positional, so the order here must follow the member order of ShellServices;
// the two no-argument void entries cdStop and cdResume could be swapped without a compile error.
ShellServices shellDefaultServices() {
    return {defaultPlaySound, defaultPlaySoundAtPlayer,
            sfxIdPlaying,     defaultVoiceState,
            voiceUpdate,      cdStop,
            cdResume,         cdClose,
            setNextLevel,     sysGetTickCount};
}

// The table is copied whole and its pointers are called without a null test, so a caller replacing
// one service should start from shellDefaultServices() and change that member.
void shellSetServices(const ShellServices& services) {
    gServices = services;
}

const ShellServices& shellServices() {
    return gServices;
}

// Replaced services are dropped too, so a test must install its own after this call, not before.
void shellStateReset() {
    gServices = shellDefaultServices();
    gShellGame = ShellGameWords{};
    gClock = StatisticsClock{};
    pauseStateReset();
    debugMenuStateReset();
    creditsStateReset();
    choiceListStateReset();
}

// The pad the modes test (gameModePad) is read by the screens themselves, the pause menu and the debug
// menu; the debug hooks do nothing.
void gameModeUpdate(GameState* gs) {
    switch (gs->gameMode) {
    case GAME_MODE_PLAY:
        if (gs->stateFlags & STATE_FREE_CAMERA) debugFreeCamera(gs);
        break;
    case GAME_MODE_DEBUG_MENU: {
        // The flag is sampled before the menu runs, because the menu may switch it. Only the
        // change from off to on copies the current view into the free camera; copying on every
        // frame would throw away the position it had been moved to.
        const bool wasFree = (gs->stateFlags & STATE_FREE_CAMERA) != 0;
        debugMenuUpdate(gs);
        if (!wasFree && (gs->stateFlags & STATE_FREE_CAMERA) && gs->camera != nullptr) {
            gs->camera->freePosition = gs->camera->position;
            for (int i = 0; i < 3; ++i)
                gs->camera->freeAngles[i] = gs->camera->viewAngles[i];
        }
        break;
    }
    case GAME_MODE_PAUSE:
        pauseMenuUpdate(gs);
        break;
    case GAME_MODE_FROZEN:
        if (gs->player != nullptr) gs->player->flags |= kPlayerHoldFlag;
        break;
    default:
        break;
    }
    // Runs after the mode's own handler and in every mode, so the detector sees each frame.
    cheatSequenceUpdate(gs);
}

void gameModeOverlays(GameState* gs, OrderingTable*) {
    const int16_t mode = gs->gameMode;
    const bool overlay = gShellGame.debugOverlay == 1;
    if (mode == GAME_MODE_PLAY || mode == GAME_MODE_DEBUG_MENU || overlay) freeCameraMarkerDraw(gs);
    if (mode == GAME_MODE_PLAY || mode == GAME_MODE_DEBUG_MENU || mode == GAME_MODE_PAUSE || overlay)
        hudDrawTimer(gs);
}

void gameModeNoop(GameState*) {}
void gameModeNoop2() {}
void shellLeaveFrozen() {
    gameModeNoop(gGameState);
}
void shellPauseFrame() {
    gameModeNoop2();
}

// Counts from the end of the PrimBuffer header to the write cursor, so a buffer with nothing
// written yields 0. Without a buffer the previous figure is kept.
void noteFrameBufferUse(uint32_t) {
    const PrimBuffer* buffer = gGameState->primBuffer;
    if (buffer == nullptr) return;
    gShellGame.frameBytesUsed = buffer->cursor - (addr32(buffer) + sizeof(PrimBuffer));
}

// The order matters: pending swaps are drained before anything is drawn, big text goes before the
// ordering table and small text after it, and the queue is cleared only once both have been
// flushed. The parities must be 0 or 1 for the subtraction to toggle them.
void displayFlip() {
    GameState* gs = gGameState;
    gs->drawParity = 1 - gs->drawParity;
    while (grBufferNumPending() != 0) {
    }
    gs->displayParity = 1 - gs->displayParity;
    flushBigText();
    if (gs->orderingTable != nullptr)
        drawOrderingTable(orderingEntry(gs->orderingTable, kOrderingTableEntries - 1));
    flushSmallText();
    clearTextQueue();
    grBufferSwap(1);
}

// Loads the camera matrix into the shared gTransformRegs and leaves it there, so earlier register
// contents are lost. Without a camera or view matrix, the transform already loaded is used.
int32_t projectToScreen(GameState* gs, const int16_t point[3], int16_t out[3]) {
    TransformRegs& r = gTransformRegs;
    const CameraState* camera = gs->camera;
    if (camera != nullptr && camera->viewMatrix != nullptr) {
        const MatrixRecord* m = camera->viewMatrix;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                r.rotation[i][j] = m->m[i][j];
            r.translation[i] = m->t[i];
        }
    }
    r.v0 = SVector{point[0], point[1], point[2]};
    transformRotTransPers();
    // One word packs both coordinates, x in the low half and y in the high half: 0x00780050 gives
    // x 80 and y 120.
    out[0] = int16_t(r.screenXY0 & 0xFFFF);
    out[1] = int16_t(r.screenXY0 >> 16);
    out[2] = int16_t(r.screenZ0);
    // A depth of 400 returns 100 - 20 = 80; depths below 80 return a negative number.
    return (r.screenZ0 >> 2) - 20;
}

void levelTimerText(uint32_t ticks, char out[32]) {
    timeText("TIME", ticks, out);
}

namespace {

// "[<label> ]m<separator>ss".
void formatTime(const char* label, uint32_t ticks, char separator, char out[32]) {
    // Both divisions round down, so part seconds are dropped: 3599 ticks are 1 minute with 1799
    // left, which is 59 seconds, "1:59". The label may be empty but not null, since its first
    // character is read.
    const uint32_t minutes = ticks / kTicksPerMinute;
    const uint32_t seconds = (ticks - minutes * kTicksPerMinute) / kTicksPerSecond;
    // Seconds always take two digits, so ten minutes and more read "10:05", not "1:105".
    std::snprintf(out, 32, "%s%s%u%c%02u", label, *label != '\0' ? " " : "", unsigned(minutes), separator,
                  unsigned(seconds));
}

} // namespace

void clockText(uint32_t ticks, char separator, char out[32]) {
    formatTime("", ticks, separator, out);
}

void timeText(const char* label, uint32_t ticks, char out[32]) {
    formatTime(label, ticks, ':', out);
}

// The level timer advances only through this call. gameModeOverlays skips it in the frozen mode
// unless debugOverlay is 1, so the timer holds there as well.
void hudDrawTimer(GameState* gs) {
    printStatistics(gs);
    stepLevelTimer(gs);
    hudDraw();
}

// The sound is tested before the clock, so one that is not playing costs no sleep. The unsigned
// subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
void shellWaitSound(int32_t id) {
    const uint32_t start = sysGetTickCount();
    for (uint32_t pass = 0; pass < kWaitPasses && gServices.soundPlaying(id) != 0; ++pass) {
        if (sysGetTickCount() - start >= kWaitMilliseconds) break;
        sysSleep(kWaitPollMilliseconds);
    }
}

void shellWaitVoice() {
    const uint32_t start = sysGetTickCount();
    for (uint32_t pass = 0; pass < kWaitPasses && uint32_t(gServices.voiceState()) == kVoicePlaying; ++pass) {
        // The stream is serviced on each pass because this loop holds up the frame that called it;
        // the state is then read again by the loop condition.
        gServices.voiceUpdate();
        if (sysGetTickCount() - start >= kWaitMilliseconds) break;
        sysSleep(kWaitPollMilliseconds);
    }
}
