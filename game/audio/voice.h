// The voice-over system: spoken lines are short .sag streams of the data directory's voice folder,
// grouped in numbered categories (the voice-line table, voicetable.h). A line of a category is picked at
// random, avoiding lines already heard until all have been. Lines come from a queue of categories (one
// is picked every 375 frames and started when its trigger is met), from direct plays and from random
// chances; while a line plays its lip-sync values drive the hero's mouth.
#pragma once

#include <cstdint>

#include "game/audio/voicetable.h"

// 0 while no line plays, 3 while one plays.
extern int32_t voiceState;

inline constexpr int32_t kVoiceCoolDown = 375; // frames between picks from the queue
inline constexpr int32_t kVoiceQueueSize = 32;
inline constexpr uint32_t kCheatEveryVoicePasses = 0x8;

struct GameState;
struct Object;

// Start-up: the state, the voice-line table from the data directory, and the hero's lip-sync and
// random-voice calls.
void voiceInit();
// Level load and the "VoiceClearQueue" command: no line, cool-down 375, no request, queue empty.
void voiceReset();
// Voice on in the settings and not paused.
bool voiceIsEnabled();
// Once per main-loop pass: keeps the stream filled, tracks voiceState, applies a pending disable and
// counts the cool-down down to the next pick from the queue.
void voiceUpdate();
void voiceQueue(int32_t category);
void voiceUnqueue(int32_t category);
// Starts the pending pick when it belongs to this category (or every request passes) and no line plays.
void voiceRequest(int32_t category);
// Plays a line of the category at once when voice is enabled.
void voiceForce(int32_t category);
// When enabled, one time in n and while no line plays: plays a line of the category; 1 when it did.
int32_t voiceMaybePlay(int32_t category, int32_t n);
void voicePlayCategory(int32_t category);
// As voicePlayCategory, but the hero's mouth does not follow the line.
void voicePlayCategoryQuiet(int32_t category);
void voiceDisable();
void voiceEnable();
void voiceClearPause();
// Level load: queues the level's intro category and gives each object type its voice category.
void voiceLevelStart(GameState* gs);
// Once per game frame in play: requests the level's category and those of the objects in view.
void voiceFrameTriggers(GameState* gs);
// The lip-sync values of the line now playing and the level time (1/60 s) it started at, for the hero's
// mouth (value[clamp(((now - start) >> 1) + 1, 0, n - 1)] x 4 while voiceState is 3). False while the
// line was started quietly or has no values: the mouth then stays at 0.
bool voiceLipSync(const uint8_t** bytes, int32_t* count, uint32_t* startTime);

// The intro category of each level 0..29 (-1 none), and the category of an object type by name.
inline constexpr int32_t kVoiceLevels = 30;
extern const int16_t kVoiceLevelIntro[kVoiceLevels];
int32_t voiceCategoryOfType(const char* name8);

// Observed and settable state (tests).
struct VoiceStatus {
    int32_t coolDown;
    int32_t requested;
    int32_t current;
    int32_t chosen;
    int32_t lastRequested;
    int32_t lastCategory, lastLine;
    int32_t queueCount;
    const int32_t* queue;
    uint8_t pauseCount;
    uint8_t pendingDisable;
    uint8_t lipMark;
    uint32_t startTime;
};
VoiceStatus voiceStatus();
VoiceTable& voiceTable();
// Loads the table at path (missing: empty table); a malformed table is fatal, naming file and fault.
void voiceLoadTable(const char* path);
// Back to the state before voiceInit, with an empty table (tests).
void voiceStateReset();

// Stops every sound effect.
void sfxStopAll();
// Sound events of an object's animation frame.
void soundRunAnimEvents(Object* obj);
