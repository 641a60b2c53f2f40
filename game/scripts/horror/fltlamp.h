// The floating lamp: it rises out of hiding and lights up, drives the colour of its light group (green
// while the hero is near, red otherwise), lights the hero for the skeletons through his light byte,
// runs level signals when he comes near, switches neighbouring lamps on and off in a chain, hands its
// skeletons their lamp, and keeps skeletons from walking through it.
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kFloatingLampRows[];

enum LampState : int32_t {
    LAMP_HIDDEN_LOW = 0,
    LAMP_RISING = 1,
    LAMP_LIGHTING = 2,
    LAMP_LIT = 3,
    LAMP_DIMMING = 4,
    LAMP_SINKING = 5,
    LAMP_OFF = 6,
    LAMP_WAITING = 7,
    LAMP_GROWING = 8,
    LAMP_SHRINKING = 9,
};
enum LampFlags : uint16_t {
    LAMP_START_OFF = 0x1,
    LAMP_START_RISING = 0x2,
    LAMP_START_LIT = 0x4,
    LAMP_START_WAITING = 0x8,
    LAMP_PROXIMITY = 0x10,
    LAMP_STAY_VISIBLE = 0x20,
};
namespace lampp {
inline constexpr uint32_t kFlags = 0, kHeight = 2, kChain = 4, kGroup = 6, kHeroLight = 8, kExtraCount = 10,
                          kExtras = 12, kNearA = 16, kNearB = 20, kBytes = 24;
inline constexpr uint32_t kRange = 0, kSwitched = 4, kTypeDataBytes = 8; // type data
} // namespace lampp
inline constexpr int32_t kLampRise = 736, kLampSound = 2328;
inline constexpr int32_t kLampRed = 180, kLampColourStep = 18, kLampGlowStep = 2, kLampGlowTop = 250;
inline constexpr int32_t kLampAnimFrames = 34;
inline constexpr int32_t kLampProximityCounter = 120;

void fltlampInit(Object* obj, GameState* gs);
void fltlampProcess(Object* obj, GameState* gs);
void fltlampCollide(Object* obj, GameState* gs);

struct LampView {
    int32_t nearLast, switchRequest, counter, riseSpeed, group, savedHeroLight, savedExtraLight;
    uint8_t base[3];
};
LampView lampView(Object* obj);
