// Sound-effect services as the warp sequence calls them. Until the sound subsystem is built no effect
// plays: nothing is ever playing and a play returns no handle.
#pragma once

#include <cstdint>

struct Object;

// Non-zero while a sound of that id plays.
int32_t sfxIdPlaying(int32_t id);
// Plays an effect (volume 0..127, pan 0..127, pitch offset); the handle, 0 when nothing played.
uint32_t sfxPlayEx(int32_t id, int32_t volume, int32_t pan, int32_t pitch);
// A positional sound at an object (volume 0..127, range in world units); the handle, 0 when nothing
// played.
uint32_t soundPlayAt(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range);
