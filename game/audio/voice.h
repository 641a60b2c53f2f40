// Voice-over services as the main loop calls them; until the voice player is built no line plays.
#pragma once

#include <cstdint>

// 0 while no line plays, 3 while one plays.
extern int32_t voiceState;

void voiceInit();
void voiceUpdate();
// Plays a line of the category at once when voice is enabled.
void voiceForce(int32_t category);

struct GameState;
struct Object;

// Level voice-overs: the per-frame triggers, the level start and the pause state (no line plays yet).
void voiceFrameTriggers(GameState* gs);
void voiceReset();
void voiceLevelStart(GameState* gs);
void voiceClearPause();
// Queues a line of a voice category.
void voiceQueue(int32_t category);
// Stops every sound effect.
void sfxStopAll();
// Sound events of an object's animation frame.
void soundRunAnimEvents(Object* obj);
