// Two full-screen pages drawn by an object's process every frame: the remote tally darkens the screen,
// prints its congratulation, counters and headings with the level's three collectable icons, runs its
// signal once and, at frame 60, floats three red and two silver remote models before the camera; the
// hint menu page lists up to three hints of level 20 and moves a selection with UP and DOWN.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct ObjectDef;

inline constexpr int32_t kTallyRewardFrame = 60;
inline constexpr int32_t kTallyGreyTop = 64;
inline constexpr int32_t kTallyQuadEntry = 100;
inline constexpr int32_t kTallyRewards = 5;
inline constexpr uint32_t kTallySilverBits[2] = {0x4, 0x8}; // bits of GameState::silverMask
inline constexpr int32_t kHintLevel = 20;
inline constexpr int32_t kHintMoveSound = 2079;

// Block: word 0 the Signal run on the first frame. The area holds no engine words: the page has no key
// set and no key sound, and its state word is never used.
struct RemoteTallyData {
    int32_t frame;
    int16_t signalRun;
    int16_t iconFrame;
    ObjectRef rewards[kTallyRewards]; // none until frame 60
};
struct HintMenuPageData {
    int32_t selected;
};

// A reward model as a child of the tally: at the camera-space offset turned into the world, drawn at
// 1/16 scale, left where it is (not key-driven, default process).
Object* spawnTallyReward(Object* tally, ObjectDef* def, int32_t x, int32_t y, int32_t z);

void remoteTallyInit(Object* obj, GameState* gs);
void remoteTally(Object* obj, GameState* gs);
void hintMenuPage(Object* obj, GameState* gs);

extern const ObjectScript kPageRows[];
