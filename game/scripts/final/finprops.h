// The smaller types of the final level: the poppers that the second-stage villain smashes, the
// television that drops onto the arena centre, the timetabled television, the humming electric prop,
// the probe that flies off, the expanding rings and the level's platform, which also plays the
// villain's taunts.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kFinalPropRows[];
void finpropsLevelReset();

enum PopperState : int16_t { POPPER_WAIT = 0, POPPER_RISE = 1, POPPER_SINK = 2, POPPER_DOWN = 3 };
inline constexpr int16_t kPopperHold = 270, kPopperLight = 60, kPopperDownFrames = 60;
inline constexpr int32_t kPopperDepth = 300;

struct PopperData {
    int16_t state;
    int16_t holdFrames;
    uint16_t entry;
    int16_t lightFrames;
    ObjectRef light;
    Addr32 fxType; // ObjectDef of "qorfx___"
    Addr32 tvType; // ObjectDef of the falling television, "finltv__"
};
PopperData& popperData(Object* popper);
// A state change from outside: with or without its entry flag.
void popperSetState(Object* popper, int16_t state, bool withEntry);

// The falling television's script fields.
struct FinaltvData {
    int32_t speed, gravity, limit, delay;
};
inline constexpr int16_t kFinaltvStartZ = 6000;
inline constexpr int32_t kFinaltvDelay = 30, kFinaltvSoundAt = -33;

// The timetabled television's block (level data) and fields.
struct OldpoptvParams {
    uint32_t phase, period;
};
inline constexpr uint32_t kOldpoptvDefaultPeriod = 180;
struct OldpoptvData {
    uint32_t state, entry, wait;
    int16_t fallSpeed;
    int16_t pad;
    Addr32 params; // the placement's block or 0 for the default
};

void popperInit(Object* obj, GameState* gs);
void popperProcess(Object* obj, GameState* gs);
void popperCollide(Object* obj, GameState* gs);
void finaltvInit(Object* obj, GameState* gs);
void finaltvProcess(Object* obj, GameState* gs);
void finaltvCollide(Object* obj, GameState* gs);
void oldpoptvInit(Object* obj, GameState* gs);
void oldpoptvProcess(Object* obj, GameState* gs);
void lectroInit(Object* obj, GameState* gs);
void lectroProcess(Object* obj, GameState* gs);
void probeInit(Object* obj, GameState* gs);
void probeProcess(Object* obj, GameState* gs);
void qortvexInit(Object* obj, GameState* gs);
void qortvexProcess(Object* obj, GameState* gs);
void finplatInit(Object* obj, GameState* gs);
void finplatProcess(Object* obj, GameState* gs);
