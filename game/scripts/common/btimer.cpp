// Bonus timer: the invisible controller of a timed bonus stage. It asks for the stage's tier-0
// collectables, counts the time down on screen, reacts to the first reward, and ends the stage with
// "COMPLETE" or "TIME UP!", back to the hub level either way. While it lives a death returns to the hub
// without the loss of a life.
#include <cstdio>

#include "game/audio/voice.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/hud.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/shell/collect.h"
#include "game/shell/gamemode.h"

namespace {

// BonusTimerParams: i16 seconds, i16 messageFrames, u32 marker (1010: a Signal follows), u32 Signal.
namespace btp {
constexpr uint32_t kSeconds = 0, kMessageFrames = 2, kMarker = 4;
} // namespace btp

struct BonusTimerData {
    ScriptWords engine; // subState: 1 once the first reward was seen
    int16_t message;    // frames the current message still shows
    int16_t state;      // kRunning, kComplete, kTimeUp
    int16_t train;      // 1 on the train level until the train message has shown
    int16_t voiceWait;
    int32_t timer; // frames left; while ending, frames until the level changes
};

enum BonusTimerState : int16_t { kRunning = 0, kComplete = 1, kTimeUp = 2 };

constexpr int32_t kFramesPerSecond = 30;
constexpr int32_t kEndFrames = 60;
constexpr int32_t kBlinkFrom = 300; // the last 10 seconds blink: hidden 5 frames of every 15
constexpr uint8_t kTrainLevel = 16;
constexpr int32_t kTimeX = 40, kTimeY = 230;
constexpr int32_t kHudTimerPicture = 4, kHudTimerCount = 5;
constexpr uint32_t kFlagsRewardLife = 0x200000;
constexpr uint32_t kFlagsPrizeEnded = 0x400000;
constexpr uint32_t kPlayerToHub = 0x4000;

int16_t field(const Object* obj, uint32_t at) {
    return obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params + at, 2)) : 0;
}

void print(const char* text) {
    gScriptServices.bigText(text);
}

void printAtTime(const char* text) {
    print("$");
    gScriptServices.bigTextPos(kTimeX, kTimeY);
    print(text);
}

int32_t quota1(const GameState* gs) {
    return collectQuota(gs, 0);
}

bool tooFew(const GameState* gs) {
    return int64_t(gs->tierCounters[0]) < quota1(gs);
}

void holdHero(GameState* gs) {
    if (gs->player != nullptr) gs->player->flags |= kPlayerHoldFlag;
}

} // namespace

void btimerInit(Object* obj, GameState* gs) {
    BonusTimerData& s = scriptData<BonusTimerData>(obj);
    const int16_t messageFrames = field(obj, btp::kMessageFrames);
    s.timer = field(obj, btp::kSeconds) * kFramesPerSecond;
    s.message = messageFrames;
    s.state = kRunning;
    s.train = gs->currentLevel == kTrainLevel ? 1 : 0;
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_HIDDEN;
    if (gs->player != nullptr) {
        playerFlagsWord(gs->player) |= kPlayerToHub;
        holdHero(gs);
    }
    gScriptServices.hudSetItem(kHudTimerPicture, messageFrames);
    for (int32_t item = 1; item <= 3; ++item)
        gScriptServices.hudDisableItem(item);
    s.engine.subState = 0;
}

namespace {

// The message of the running stage; false when none shows.
bool showMessage(Object* obj, GameState* gs, BonusTimerData& s) {
    if (s.message == 0) return false;
    char text[64];
    if (tooFew(gs)) {
        if (voiceState != 0) s.voiceWait = 1;
        std::snprintf(text, sizeof text, "$\n\n  #2COLLECT\n\n    %2d", quota1(gs));
        holdHero(gs);
    } else {
        gScriptServices.hudHideItem(kHudTimerPicture);
        if (s.train) {
            std::snprintf(text, sizeof text, "%s", "$\n\n   CATCH\n    THE\n   TRAIN");
            if (s.message == 1) {
                s.message = int16_t(field(obj, btp::kMessageFrames) - 1);
                s.train = 0;
            }
        } else {
            std::snprintf(text, sizeof text, "%s", "$\n\n  #2GET THE");
            gScriptServices.hudSetItem(kHudTimerCount, s.message);
        }
    }
    print(text);
    s.message = int16_t(s.message - 1);
    return true;
}

void showTime(const GameState* gs, const BonusTimerData& s) {
    const int32_t t = s.timer;
    // Shown only while above 0 (a time of 0 or less is always in the blink's hidden frames).
    if (!(t <= kBlinkFrom && t % 15 < 5)) {
        char text[32];
        // m.ss and m ss in turn, each half a second: "1.30", "1 30", "10.05".
        clockText(uint32_t(t), t % kFramesPerSecond < 15 ? '.' : ' ', text);
        printAtTime(text);
    }
    if (s.message == 0 && tooFew(gs)) {
        char text[32];
        std::snprintf(text, sizeof text, "        %2d", quota1(gs) - int32_t(gs->tierCounters[0]));
        printAtTime(text);
    }
}

} // namespace

void btimerProcess(Object* obj, GameState* gs) {
    BonusTimerData& s = scriptData<BonusTimerData>(obj);
    if (s.state != kRunning) {
        holdHero(gs);
        s.timer -= 1;
        if (s.timer >= 0)
            print(s.state == kComplete ? "\n\n  COMPLETE" : "\n\n  TIME UP!");
        else
            setNextLevel("map", "map5", gs);
        return;
    }
    bool countDown = !showMessage(obj, gs, s);
    if (s.voiceWait && voiceState != 0) countDown = false;
    if (gs->gameFlags & GAME_SCRIPTED_INPUT) countDown = false;
    if (gs->gameMode == 0 && countDown && deathSignalWord(obj) == 0) s.timer -= 1;

    const uint32_t heroFlags = gs->player != nullptr ? playerFlagsWord(gs->player) : 0;
    if ((heroFlags & kFlagsRewardLife) && (heroFlags & kFlagsPrizeEnded) && s.engine.subState == 0) {
        s.message = int16_t(field(obj, btp::kMessageFrames) - 1);
        const Addr32 signal = obj->params != 0 ? optionalSignal(obj->params + btp::kMarker, kSignalMarkerAlt) : 0;
        scriptSignalForced(gs->player, signal);
        s.engine.subState = 1;
        playerFlagsWord(gs->player) &= ~kFlagsPrizeEnded;
    }
    const uint32_t flagsNow = gs->player != nullptr ? playerFlagsWord(gs->player) : 0;
    if ((flagsNow & kFlagsPrizeEnded) && (gs->tierCounters[1] != 0 || gs->tierCounters[2] != 0)) {
        gScriptServices.hudHideItem(kHudTimerCount);
        s.timer = kEndFrames;
        s.state = kComplete;
        holdHero(gs);
        return;
    }
    if (s.timer < 0 && gs->tierCounters[1] == 0 && gs->tierCounters[2] == 0) {
        gs->tierCounters[0] = 0;
        gScriptServices.hudHideItem(kHudTimerCount);
        s.timer = kEndFrames;
        s.state = kTimeUp;
        holdHero(gs);
        return;
    }
    showTime(gs, s);
}

const ObjectScript kBonusTimerRows[] = {
    {"btimer__", "aztec___", btimerInit, btimerProcess, nullptr},
    {"btimer__", "nypd____", btimerInit, btimerProcess, nullptr},
    {"btimer__", "qorop___", btimerInit, btimerProcess, nullptr},
    {"btimer__", "kungfu__", btimerInit, btimerProcess, nullptr},
    {"btimer__", "spy_____", btimerInit, btimerProcess, nullptr},
    {"btimer__", "lost____", btimerInit, btimerProcess, nullptr},
    {"btimer__", "junk____", btimerInit, btimerProcess, nullptr},
    {"btimer__", "circuit_", btimerInit, btimerProcess, nullptr},
    {"btimer__", "horror__", btimerInit, btimerProcess, nullptr},
    {},
};
