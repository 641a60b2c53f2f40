// The hub's exit code: 0 none, 2 a "quit" button asked to end the program. The level load resets it;
// the front end's start object quits on its next frame while it is set, and the hub's speakers, the
// cinematic camera and the save screen stand still meanwhile.
#pragma once

#include <cstdint>

struct GameState;

inline constexpr int32_t kHubExitQuit = 2;

int32_t getHubExitCode();
void setHubExitCode(int32_t code);
// With a code set: quits the game (does not return in the game; tests trap the fatal routine). With
// none: lets the active television menu take input again and returns 0.
int32_t hubQuitCheck(GameState* gs);
