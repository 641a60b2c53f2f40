// Objects that ride a keyframe track by their own cursor instead of being key-driven: the spline flyer
// flies its own placement's track facing its way; the track lift, a child, rides its parent's track
// carrying the hero until the track's last key; the track light, a child too, rides it with a coloured
// light and gives the light back when it is removed.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"

struct GameState;
struct KeyTrack;

// The rate handed to the position track's walk by every track lift.
inline constexpr int32_t trackLiftRate = 50;

// The track cursor of each type is the area's first per-object key cursor.
struct TrackLiftData {
    ScriptWords engine;
    int32_t rider;
};

// The light record handed to the light service: two words the service owns, the colour, the position,
// the radius and its square (from the parent's parameter word 3).
struct TrackLightRecord {
    uint32_t service[2];
    uint8_t colour[4];
    int16_t position[3];
    int16_t radius;
    int32_t radiusSquared;
};
static_assert(sizeof(TrackLightRecord) == 24);
struct TrackLightData {
    ScriptWords engine;
    uint32_t handle; // the light service's handle; 0: none
    TrackLightRecord light;
};

// The first track of the key set of a placement (null when it has none, or it is not a position track).
const KeyTrack* placementTrack(const Placement* p);

void splineFlyerInit(Object* obj, GameState* gs);
void splineFlyerProcess(Object* obj, GameState* gs);
void splineFlyerCollide(Object* obj, GameState* gs);
void trackLiftInit(Object* obj, GameState* gs);
void trackLiftProcess(Object* obj, GameState* gs);
void trackLiftCollide(Object* obj, GameState* gs);
void trackLightInit(Object* obj, GameState* gs);
void trackLightProcess(Object* obj, GameState* gs);

extern const ObjectScript kRiderRows[];
