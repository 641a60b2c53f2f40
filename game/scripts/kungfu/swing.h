// The swinging platform: a platform hanging from the end of an arm that swings to and fro about its
// pivot, slowing toward the ends and back to full speed at the bottom, carrying the hero who stands
// on it. The platform and its arm are a pair {platform, arm} of the placement's group list.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;

// Type data (optional).
inline constexpr uint32_t kSwingTypeDataBytes = 6;
struct SwingTypeData {
    int16_t topSpeed;     // in 1/256 of an angle unit per frame, at the bottom
    int16_t deceleration; // its magnitude; 0 leaves the platform hanging still
    int16_t armLength;
};
inline constexpr SwingTypeData kSwingDefaults{11264, 384, 2560};

inline constexpr int32_t kSwingSound = 2335;

struct SwingData {
    ScriptWords engine;
    ObjectRef arm; // set once the arm was found
    int32_t angle; // angle units x 256
    uint32_t voice;
    int16_t speed;
    int16_t deceleration; // magnitude
    int16_t topSpeed;
    int16_t amplitude; // angle units
    int16_t armLength;
    int16_t pitch;
};

void swingInit(Object* obj, GameState* gs);
void swingProcess(Object* obj, GameState* gs);

extern const ObjectScript kSwingRows[];
