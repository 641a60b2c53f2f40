// CD music: each level has one track of the disc, chosen by level number, played from its start to the
// start of the next track and started again whenever the device reports its end, so it loops while the
// level runs. The device is opened and closed by the level start as the music switch asks, and opened
// as well when music is switched on in a level that started with it off; any failing command, and a
// track the device reports failed part-way, closes it, and music stays off until the next level start,
// as it does after the game closes it (the tally).
#pragma once

#include <cstdint>

// The track of a level number; 3 above level 30 (the title and the ending, which have none).
int32_t cdTrackForLevel(uint8_t level);
// The track of the current level.
int32_t cdLevelTrack();
// At start-up: the device closed.
void cdInit();
// At every level start: opens the device when music is on (an open one stays open, its track playing
// on), closes it when off; then switching music on in the level opens it again.
void cdLevelStart();
// Plays one track with an end notice to `window` through the open record's device: 0 or the device's
// error (the device is then closed).
uint32_t cdPlayTrack(uint32_t window, int32_t track);
// Makes sure the level's track is playing; with music switched on in a level that started with it off,
// opens the device first (the arguments are not used).
void cdCheckMusic(int a, int b);
// The device reported that the track it played failed part-way: a failed command like any other, so
// the device is closed and music stays off until the next level start; the track is not asked for
// again.
void cdPlayFailed();
void cdStop();
// With music on: starts the current track again from its start. Switched on in a level that started
// with music off, it opens the device first and starts the level's own track.
void cdResume();
void cdClose(int unused);
// v = -1 re-applies the stored CD volume; else stores v (0..127); both channels get v x 512.
void cdSetVolume(int32_t v);

int32_t musicPause();
void musicResume();
void musicSetVariable(int32_t a, int32_t b);
void musicSetState(int32_t a, int32_t b);
