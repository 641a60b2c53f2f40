// Objects that take over the camera or move the hero: a camera zone group holds a fixed view at member
// 0's placement, turning to follow the hero, from a hero touch on a zone until a hero touch on the zone's
// exit; the teleporter puts the hero on member 0's placement and sets the camera from member 1's; the
// far-plane marker sets the camera's far distance when it is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/objects/script.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/unreg/touches.h"

struct GameState;

inline constexpr int32_t kZoneAboveHero = 300, kZoneTurnStep = 64;
inline constexpr int32_t kFarPlaneDefault = 1000;

// Parameter block: mode (0 the view at member 0's height; 1: 300 above the hero). The exit keeps the same
// record: a zone's touch writes every member from 1 on.
// The saved words take the sub-state and key-cursor words, which a zone (never key-driven) does not use.
struct CameraZoneData {
    uint32_t keySound;
    int32_t mode;
    int32_t bearing;
    uint32_t unused[6];
    int32_t state; // word 9: 1 while the zone holds the camera
    unreg::CameraViewWords saved;
};
static_assert(offsetof(CameraZoneData, state) == 9 * 4);

void cameraZoneInit(Object* obj, GameState* gs);
void cameraZoneProcess(Object* obj, GameState* gs);
void cameraZoneCollide(Object* obj, GameState* gs);
void cameraZoneExitCollide(Object* obj, GameState* gs);
void teleporterInit(Object* obj, GameState* gs);
void teleporterProcess(Object* obj, GameState* gs);
void teleporterCollide(Object* obj, GameState* gs);
void farPlaneInit(Object* obj, GameState* gs);

extern const ObjectScript kCameraZoneRows[];
