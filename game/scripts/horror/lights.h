// Light effects and small props of the haunted house and the ghost train: lightning that flashes the
// level's lightning lights with a thunder sound, a fireplace that makes the level's firelight colours
// flicker, an elevator kept alive, an object that lends the hero a floor under it, and an elevator panel
// that lights up once logic variable 34 is set.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kLightEffectRows[];

// Light record flag byte (offset 11) bits of the lightning.
inline constexpr uint8_t kLightLightning = 0x2; // the light takes part in lightning
inline constexpr uint8_t kLightFlashed = 0x1;   // the flasher has changed its colours
inline constexpr int kFlasherLights = 4;         // the most lights one level's lightning flashes
inline constexpr int32_t kFlasherPeriod = 80;
inline constexpr int32_t kThunderSound = 2331;
inline constexpr int32_t kThunderVolume = 90, kThunderPan = 64;

// Firelight: nine i16 colour words at 1472 + 2 x 16 in the record the lighting block's third word
// points to.
inline constexpr uint32_t kFirelightTable = 1472, kFirelightFirstWord = 16, kFirelightWords = 9;
inline constexpr uint32_t kFirelightBytes = kFirelightTable + 2 * (kFirelightFirstWord + kFirelightWords);
inline constexpr uint32_t kLightBlockFirelight = 8;
inline constexpr int32_t kFirelightStep = 256, kFirelightCycle = 12;

inline constexpr int32_t kElevatorPanelVariable = 34;
inline constexpr int32_t kSplitReach = 128, kSplitBelow = 256;

void flasherInit(Object* obj, GameState* gs);
void flasherProcess(Object* obj, GameState* gs);
void fireplInit(Object* obj, GameState* gs);
void fireplProcess(Object* obj, GameState* gs);
void hhelevInit(Object* obj, GameState* gs);
void splitobInit(Object* obj, GameState* gs);
void splitobProcess(Object* obj, GameState* gs);
void elevpanInit(Object* obj, GameState* gs);
void elevpanProcess(Object* obj, GameState* gs);
void lightEffectNothing(Object* obj, GameState* gs);

// The lightning of the loaded level: the lights the first flasher found (at most four, in level order)
// and the colours they had then. A second play of the level starts from the colours of the file.
void flasherLevelReset();
int flasherLightCount();
// The nine firelight words of the loaded level (null without them).
int16_t* firelightWords();
