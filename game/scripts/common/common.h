// The shared object types of every theme: proximity triggers, on/off switches and gate openers, the
// object generator, the animation sequence and the hint panel. Each file's registry rows are listed
// here so that the game's table can gather them.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Rows of each file, ended by an all-zero row.
extern const ObjectScript kTriggerRows[];
extern const ObjectScript kGeneratorRows[];
extern const ObjectScript kAnimSeqRows[];
extern const ObjectScript kHintPanelRows[];
extern const ObjectScript kBonusTimerRows[];

// Proximity trigger, on/off switch, gate opener.
void proxsigInit(Object* obj, GameState* gs);
void proxsigProcess(Object* obj, GameState* gs);
void proxsigCollide(Object* obj, GameState* gs);
void onoffInit(Object* obj, GameState* gs);
void onoffProcess(Object* obj, GameState* gs);
void onoffCollide(Object* obj, GameState* gs);
void kgateopInit(Object* obj, GameState* gs);
void kgateopProcess(Object* obj, GameState* gs);
void kgateopCollide(Object* obj, GameState* gs);

// Object generator.
void gengenInit(Object* obj, GameState* gs);
void gengenProcess(Object* obj, GameState* gs);

// Animation sequence. A program runs at most this many steps in one frame (a program that restarts
// without waiting would loop for ever).
inline constexpr int kAnimSeqStepsPerFrame = 16;
void animseqInit(Object* obj, GameState* gs);
void animseqProcess(Object* obj, GameState* gs);
void animseqCollide(Object* obj, GameState* gs);

// Hint panel.
inline constexpr int32_t kHintPanelReach = 1000; // the hero within this distance keeps the panel open
void qmarkInit(Object* obj, GameState* gs);
void qmarkProcess(Object* obj, GameState* gs);
void qmarkCollide(Object* obj, GameState* gs);

// Bonus timer.
void btimerInit(Object* obj, GameState* gs);
void btimerProcess(Object* obj, GameState* gs);
