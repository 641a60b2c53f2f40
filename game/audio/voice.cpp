#include "game/audio/voice.h"

int32_t voiceState = 0;

void voiceInit() {
    voiceState = 0;
}
void voiceUpdate() {}
void voiceForce(int32_t) {}

void voiceFrameTriggers(GameState*) {}
void voiceReset() {}
void voiceLevelStart(GameState*) {}
void voiceClearPause() {}
void voiceQueue(int32_t) {}
