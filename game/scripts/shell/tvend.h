// The end-of-level television (`tvend___`): it stands with a button (`etvbutn_`) and a screen
// (`tvscrho_`) and shows one of the level's red remotes (`remred__`) in front of it. Stepping on the
// button takes the remote, records its bit, opens the screen and sets the hero's exit flag, so that the
// hero walks in and the level-complete tally follows. A television may be gated by a logic variable:
// its remote grows in only once the variable is set.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;
struct ObjectDef;

// The television's parameter block (level image, 8 bytes): the red remote's bit number in the level's
// byte, a word this type does not read, the gating logic variable (0: not gated) and the gate-open word
// the television writes (1 once the gated remote has appeared).
inline constexpr uint32_t kTvEndParamBytes = 8;
struct TvEndParams {
    uint16_t remote;
    uint16_t unused;
    uint16_t gate;
    uint16_t gateOpen;
};
static_assert(sizeof(TvEndParams) == kTvEndParamBytes);

enum TvEndState : int32_t {
    TVEND_IDLE = 0,
    TVEND_PRESSED = 1,
    TVEND_GROWING = 3,
};

// The television's script area. A television that hosts the button (this type, and the level-select
// televisions of the hub) keeps `state` and the remote here: the button reads them.
struct TvEndData {
    int32_t state;
    int32_t openStep;  // 0, 1, 2: the screen opening
    int32_t growCount; // frames left of the growing remote
    ObjectRef button, remote, screen;
};

inline constexpr int32_t kTvEndChildAhead = 512, kTvEndChildUp = 256;
inline constexpr int32_t kTvScreenRise = 672;
inline constexpr int16_t kTvScreenClosed = 512; // x and z scale of the closed screen
inline constexpr int32_t kTvGrowFrames = 16;
inline constexpr int16_t kTvGrowScale[kTvGrowFrames] = {0,    426,  852,  1278, 1704, 2130, 2556, 2982,
                                                        3408, 3834, 4260, 4686, 5112, 4686, 4260, 4096};
inline constexpr int32_t kTvGrowSound = 2077;
inline constexpr int32_t kTvPressSound = 2050;
// The button takes a press only from the hero standing on its box whose third byte is this tag.
inline constexpr uint8_t kTvButtonTag = 1;
inline constexpr int16_t kRemoteTakenModel = 1;

TvEndData& tvEndData(Object* tv);
// A child of `def` 512 units in front of the television (along its Placement's facing) and 256 up;
// the television's own position is put back. Null when it could not be made.
Object* tvendPlaceChildren(Object* tv, ObjectDef* def);
// The button's press: 1 when the press was taken (the remote taken, the hero's exit set), else 0.
int32_t tvButtonCheck(Object* button, GameState* gs);
// The sparkle of a remote not yet taken: one burst a frame of the model of `fxType` (when the level has
// that type) 96 units above the object.
void remoteSparkle(Object* obj, const char* fxType);

void tvendInit(Object* obj, GameState* gs);
void tvendProcess(Object* obj, GameState* gs);
void etvbutnCollide(Object* obj, GameState* gs);
void remredProcess(Object* obj, GameState* gs);
void tvscrhoProcess(Object* obj, GameState* gs);

extern const ObjectScript kTvEndRows[];
