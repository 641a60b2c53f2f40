// Voice-over services as the main loop calls them; until the voice player is built no line plays.
#pragma once

#include <cstdint>

// 0 while no line plays, 3 while one plays.
extern int32_t voiceState;

void voiceInit();
void voiceUpdate();
// Plays a line of the category at once when voice is enabled.
void voiceForce(int32_t category);
