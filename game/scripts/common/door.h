// The hinged door: it swings a quarter turn away from the hero who comes near its doorway, waits open
// until hero and camera are well away and swings shut; doors of one placement group open together and,
// while the hero walks through, hand the camera a pole on its side of the doorway.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kDoorRows[];

void doorInit(Object* obj, GameState* gs);
void doorProcess(Object* obj, GameState* gs);
void doorCollide(Object* obj, GameState* gs);

// Door flags (the parameter word).
enum DoorFlags : int16_t {
    DOOR_LEAF_PARITY = 0x1,
    DOOR_OPPOSITE_HAND = 0x2,
    DOOR_LARGE = 0x4,
    DOOR_PAIR_IGNORED = 0x8,
    DOOR_NO_CAMERA = 0x10,
    DOOR_LOW = 0x20,
};

// Door states.
enum DoorState : uint8_t {
    DOOR_CLOSED = 0, // or closing
    DOOR_OPENING = 1,
    DOOR_WAITING = 3,
    DOOR_OPEN = 4, // fully open this frame
};

inline constexpr int32_t kDoorSoundOpen = 2306;
inline constexpr int32_t kDoorSoundClose = 2307;
inline constexpr int32_t kDoorSwingStep = 32;  // per frame
inline constexpr int32_t kDoorSwingEnd = 1024; // a quarter turn

// The camera's pole: where the pole mode stands and looks from (the camera's target layout).
struct DoorPole {
    int16_t x, y, z, pad0;
    int16_t tilt, roll, heading, pad1;
    int16_t pointX, pointY, pointZ;
};
static_assert(sizeof(DoorPole) == 22);

// The door's record over its script area.
struct DoorData {
    int16_t swing;       // 0 none yet, 1 about h2 toward -1024, 2 about h1 toward +1024
    int16_t cameraState; // 1 while the door group holds the camera
    int16_t flags;
    uint8_t state;
    uint8_t zoneBits; // bit 0 hero inside the zone box this frame, bit 1 last frame
    int16_t origin[3];
    int16_t centre[3]; // of the doorway: the trigger cylinder's axis
    int16_t h1[3], h2[3];
    DoorPole poleA, poleB;
    int16_t closePending, closeDelay;
    uint32_t sound; // handle of the swing sound, 0 none
};

// What the doors keep of the camera for the level: the door that holds it and the pole a door gave it.
struct DoorCameraHold {
    ObjectRef claim;
    Addr32 poleTarget;
};
extern DoorCameraHold gDoorCamera;
// Forgets both; the level load calls it.
void doorCameraReset();
