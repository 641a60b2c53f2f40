// The pendulum: a blade swinging on its placement's axis, slowing toward the top of its swing and
// back to full speed at the bottom, where it whooshes and throws up dust at its tip.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Type data (optional).
inline constexpr uint32_t kPendTypeDataBytes = 8;
struct PendTypeData {
    int16_t topSpeed;     // angle units per frame at the bottom
    int16_t deceleration; // its magnitude is taken off the speed every frame
    int16_t dustDepth;    // from the pivot to the blade tip, where the dust comes out
    int16_t spare;
};
inline constexpr PendTypeData kPendDefaults{64, 2, 2630, 0};

// Parameter block (optional).
inline constexpr uint32_t kPendParamBytes = 4;
struct PendParams {
    int16_t startSpeed; // below the top speed: starts that far below the top, moving; 128: at the bottom
                        // moving backward; else at the bottom moving forward
    int16_t noDust;
};

inline constexpr int32_t kPendSwishSound = 2330;
inline constexpr int32_t kPendDustBand = 256; // the swish and the dust while |angle| < this
inline constexpr int16_t kPendDustLife = 15;
inline constexpr int32_t kPendDustScale = 512; // 4.12: the dust shards are an eighth of the polygon

struct PendData {
    ScriptWords engine;
    int32_t speed;
    int32_t amplitude;
    uint32_t voice;
    int16_t topSpeed;
    int16_t deceleration; // magnitude; 0 from the data: the blade hangs still
    int16_t dustDepth;
    int16_t noDust;
};

void pendInit(Object* obj, GameState* gs);
void pendProcess(Object* obj, GameState* gs);

extern const ObjectScript kPendulumRows[];
