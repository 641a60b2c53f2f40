#include "game/audio/sound.h"

int32_t sfxIdPlaying(int32_t) {
    return 0;
}
uint32_t sfxPlayEx(int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
uint32_t soundPlayAt(Object*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
