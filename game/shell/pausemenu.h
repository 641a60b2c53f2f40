// The pause menu: entering and leaving the pause, the menu (RESUME, EXIT TO MAP or OPTIONS, QUIT
// GAME) with the mission subtitle, and the camera option row (manual, semi, automatic).
#pragma once

#include <cstdint>

#include "game/shell/menustick.h"

struct CameraState;
struct GameState;

inline constexpr int32_t kPauseSound = 2081;       // opening and closing
inline constexpr int32_t kPauseMoveSound = 2080;   // cursor step
inline constexpr int32_t kPauseCameraSound = 2071; // camera option step, at the hero

enum PauseCursor : int32_t {
    PAUSE_RESUME = 0,
    PAUSE_EXIT = 1, // EXIT TO MAP, or OPTIONS in level 30
    PAUSE_QUIT = 2,
    PAUSE_CONFIRM = 3,
};

// The pause's private record.
struct PauseState {
    int32_t cursor;
    int32_t menuShown;         // 0 right after entering, 1 once the menu has been drawn
    MenuStick stickX, stickY;  // one step per push on each axis
    uint32_t savedPlayerFlags; // the hero object's flags word
    int32_t savedPlayerMode;
    uint8_t savedMusicOn, savedVoiceOn;
    uint32_t savedFrameCount;
    uint32_t savedHeld, savedPressed; // pad 0
    int32_t savedRawX, savedRawY;     // the raw pad's stick
    int32_t savedCameraMode;
};
extern PauseState gPause;
void pauseStateReset();

// Enters the pause when every condition holds (normal game, the hero neither dying nor warping, no
// intro effect, controls not taken, no camera snap, inside a level); otherwise nothing.
void pauseEnter(GameState* gs);
// Leaves it (only once the menu has been shown, in the pause mode).
void pauseLeave(GameState* gs);
// Once per frame in the pause mode.
void pauseMenuUpdate(GameState* gs);
void pauseDrawCameraOption(CameraState* camera);
// Closes the CD device and ends the program without a message.
[[noreturn]] void menuQuitGame();

// The subtitle of a level's mission 1 or 2; null when it has none.
const char* missionSubtitle(int32_t level, int32_t mission);
