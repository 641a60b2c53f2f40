// The hub's and the front end's own objects: the title's start object, the sound-option speakers, the
// hub's opening fly-through and the box that moves on to the hub; the select object that turns progress
// into unlocks and shows the statistics screen; the level televisions, gates, remote icons and
// scrolling labels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/shell/menustick.h"
#include "game/shell/progress.h"

struct GameState;

// Front end -------------------------------------------------------------------------------------------
inline constexpr int32_t kStartTimer = 600;
inline constexpr int32_t kStartShowHero = 100; // the counter from which the hero is shown
inline constexpr uint32_t kStartSkipButtons = 0xE0; // JUMP, TONGUE, TAIL WHIP: one key per frame
inline constexpr int32_t kSpeakerSound = 2050;
inline constexpr int32_t kSpeakerVoiceCategory = 67;
inline constexpr int32_t kSpeakerTurn = 70;     // yaw units per frame
inline constexpr int32_t kSpeakerTickFrames = 15;

struct StartData {
    int32_t timer;
    int32_t counter;
    uint8_t fadeState;
    uint8_t lastFrame;
};
struct StartParams {
    Addr32 frontEnd; // Signal run in the front end
    Addr32 credits;  // Signal run in the credits level
};
struct SpeakerParams {
    Addr32 button; // Placement of the "tvbutn__" that selects the speaker
    int16_t channel; // 0 effects, 1 music, 2 voice
};
enum SpeakerState : int32_t { SPEAKER_OFF = 0, SPEAKER_ON = 1, SPEAKER_TURNING_OFF = 2, SPEAKER_TURNING_ON = 3 };
struct SpeakerData {
    uint32_t spare[9];
    int32_t state; // the engine's state word
    int32_t subState;
    KeyCursor keys[3]; // the engine's key cursors
    int16_t volume;    // 0..127
    int16_t tickCount;
};
struct IntroParams {
    uint32_t flags; // 0x1: remove the object when the fly-through ends
};
struct IntroData {
    KeyCursor camera, lookAt;
    int32_t done;
};

// Forgets that the front end ran in this run (a new run; tests).
void frontEndReset();
bool frontEndVisited();

void startInit(Object* obj, GameState* gs);
void startProcess(Object* obj, GameState* gs);
void speakerInit(Object* obj, GameState* gs);
void speakerProcess(Object* obj, GameState* gs);
void introInit(Object* obj, GameState* gs);
void introProcess(Object* obj, GameState* gs);
void bobboxInit(Object* obj, GameState* gs);
void bobboxProcess(Object* obj, GameState* gs);

// The select object -----------------------------------------------------------------------------------
enum SelectStateCode : uint8_t {
    SELECT_ARRIVAL = 0,
    SELECT_STATS = 1,
    SELECT_QUIT = 2,
    SELECT_UPDATE_SAVE = 3,
    SELECT_IDLE = 4,
    SELECT_UNLOCKING = 6,
    SELECT_WAIT_CAMERA = 7,
    SELECT_SAVED = 9,
};
enum SelectMenuMode : uint8_t { SELECT_MENU_SAVE_FILE = 0, SELECT_MENU_NO_FILE = 1, SELECT_MENU_GAME_OVER = 2 };
inline constexpr int32_t kSelectParamWords = 25;
inline constexpr int32_t kSelectArrivalEnd = 66;
inline constexpr int32_t kSelectScreenTimer = 360;
inline constexpr int32_t kSelectPages = 30; // page 0 the game, 1..29 levels 0..28
inline constexpr int32_t kSelectMenuSound = 2081;
inline constexpr int32_t kSelectPageSound = 2079;
// Paging: a push turns a page at once; held, the stick turns one every eighth frame.
inline constexpr MenuRepeat kSelectPageRepeat{8, 8};
inline constexpr int32_t kSelectSavedSound = 2050;
inline constexpr uint8_t kUnlockLogicGuard = 29; // while set, no unlock is announced

struct SelectState {
    uint8_t state;
    uint8_t cursor;
    uint8_t choiceFlags;
    uint8_t arrivalTicks;
    uint16_t screenTimer;
    uint16_t spareWord;
    ProgressCounts counts;
    int8_t page;
    uint32_t knownUnlocks;
    uint8_t menuMode;
    uint8_t spare[3];
    int32_t stickArmed;
    int32_t idleFrames;
    MenuStick pageStick; // the stick's x on the statistics screen
};

void selectInit(Object* obj, GameState* gs);
void selectProcess(Object* obj, GameState* gs);
void selectUpdateUnlocks(SelectState* state, Object* obj, GameState* gs);
void selectBeginSave(SelectState* state, GameState* gs);
void showGameStats(SelectState* state, Object* obj, GameState* gs, Addr32 signal0, Addr32 signal1);
void applyDebugCounts(ProgressCounts* counts, GameState* gs);
void selectDrawIcon(int32_t x, int32_t y, int32_t icon, int32_t scale);
// The four choices; a mode shows 3 (mode 0) or 2 entries from entry `mode`.
extern const char* const kSelectChoices[4];

// Level televisions, gates, icons and labels ----------------------------------------------------------
inline constexpr int32_t kFirstBonusLevel = 14;
inline constexpr int32_t kFirstSpecialLevel = 23;
inline constexpr int32_t kFirstBossLevel = 26;
inline constexpr int32_t kTvBossLogicBase = 14; // a boss television's logic variable is level - 14
inline constexpr int32_t kTvFlicker = 105;
inline constexpr int32_t kTvIconHeight = 1300;
inline constexpr int32_t kTvIconSpacing = 160;
inline constexpr int32_t kTvReturnDistance = 1000;
inline constexpr int32_t kGateVoiceGuard = 150;
inline constexpr uint8_t kTvStaticFirst = 7, kTvStaticLast = 42;

struct LvltvParams {
    int16_t screenSlot;  // 9-frame block of the screen animation; negative: no picture
    int16_t levelNumber; // the level file is the base name followed by this number
    char baseName[1];    // NUL-terminated from byte 4; also the sound bank's name
};
// Laid around the engine's state word and key cursors (words 9 and 11..13): a television of levels
// 14..25 rises on its key animation.
struct LvltvData {
    ObjectRef icons[3]; // words 0..5
    ObjectRef label;    // words 6..7
    uint8_t frameLo, frameHi;
    uint8_t level; // row of the level table; 0xFF none
    uint8_t open;
    int32_t state; // word 9
    uint8_t voiceDone, flicker, redCount, spare;
    KeyCursor keys[3]; // words 11..13
    ObjectRef button;  // words 14..15
    int32_t savedFrame;
};
static_assert(offsetof(LvltvData, state) == 36 && offsetof(LvltvData, keys) == 44);
struct MapgateData {
    int32_t voiceGuard;
};

// The gate voice category of a logic index, -1 for none.
int32_t mapgateVoice(uint32_t logicIndex);
// "%s%d" of the television's parameters into out (at most 40 bytes); false without a valid block.
bool lvltvLevelName(const Object* tv, char* out, int outSize);
void lvltvShowRemotes(Object* tv, GameState* gs, int32_t count);
void lvltvSpawnLabel(Object* tv, GameState* gs);
void lvltvSpawnButton(Object* tv, GameState* gs);
void lvltvRemoveChildren(Object* tv);
void lvltvSetReturnPoint(Object* button, GameState* gs);

void lvltvInit(Object* obj, GameState* gs);
void lvltvProcess(Object* obj, GameState* gs);
void lvltvCollide(Object* obj, GameState* gs);
void mapgateInit(Object* obj, GameState* gs);
void mapgateProcess(Object* obj, GameState* gs);
void mapgateCollide(Object* obj, GameState* gs);
void remrlowProcess(Object* obj, GameState* gs);

// The rows of the front end's types (start, speaker, intro, bob box), of the level select and password
// object, and of the level televisions, gates, labels and scrolling signs.
extern const ObjectScript kFrontEndRows[];
extern const ObjectScript kSelectRows[];
extern const ObjectScript kLevelTvRows[];
