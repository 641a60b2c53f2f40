// CD music: each level has one track of the disc, chosen by level number, played from its start to the
// start of the next track and started again whenever the device reports its end, so it loops while the
// level runs. The device is opened and closed by the level start as the music switch asks; any failing
// command after it opened closes it, and music stays off until the next level start.
#pragma once

#include <cstdint>

// The track of the current level; 3 above level 30.
int32_t cdLevelTrack();
// Plays one track with an end notice to `window` through the open record's device: 0 or the device's
// error (the device is then closed).
uint32_t cdPlayTrack(uint32_t window, int32_t track);
// Makes sure the level's track is playing (the arguments are not used).
void cdCheckMusic(int a, int b);
void cdStop();
// Starts the current track again from its start (music on and the device open).
void cdResume();
void cdClose(int unused);
// v = -1 re-applies the stored CD volume; else stores v (0..127); both channels get v x 512.
void cdSetVolume(int32_t v);

int32_t musicPause();
void musicResume();
void musicSetVariable(int32_t a, int32_t b);
void musicSetState(int32_t a, int32_t b);
