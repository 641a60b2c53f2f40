#include "game/audio/audio.h"

#include "game/core/gamestate.h"

void audioInit() {
    gGameState->audio.cdOpen = 0;
    gGameState->audio.cdDeviceId = 0;
}
void audioStart(const char*) {}
void streamRefill() {}
int streamIsPlaying() {
    return 0;
}
void cdStop() {}
void cdResume() {}
void cdClose(int) {}
void cdCheckMusic(int, int) {}
