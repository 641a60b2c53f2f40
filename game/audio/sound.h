// The audio library interface and the sound-effect wrappers above it. The library speaks in SoundIds
// (bank << 8 | program) and 0..127 volume, pan (64 the centre) and pitch (units of 16 Hz) and maps them
// onto the sample bank's groups, voices and device units; the wrappers check the player's audio
// settings (sound available, effects on) and apply the game's volume curve. Every play answers 0 when
// nothing played.
#pragma once

#include <cstdint>

#include "game/audio/objsound.h"

// The bank group of a SoundId's program: the program itself for bank 8, program + 64 for any other bank
// (a group past 127 lies outside the table and plays nothing).
int32_t sndGroupOf(uint32_t id);

// Audio library.
void sndLibInit(int32_t a, int32_t b);
void sndLibQuit();
uint32_t sndKeyOn(uint32_t id, uint32_t volume, uint32_t pan, int32_t pitch);
void sndKeyOff(uint32_t handle);
void sndSetVoiceVolPan(uint32_t handle, uint32_t volume, uint32_t pan);
// Sets the effects volume of the audio settings (0..127), which the bank reads as its master volume.
void sndSetMasterVolume(uint32_t volume);
void sndAllKeysOff();
int32_t sndIsSoundPlaying(uint32_t id);
int32_t sndIsVoicePlaying(uint32_t handle);
// The library's state back to uninitialised (tests).
void sndLibReset();

// Sound-effect wrappers.
uint32_t sfxPlay(int32_t id);
uint32_t sfxPlayEx(int32_t id, int32_t volume, int32_t pan, int32_t pitch);
// v < 96: v + 24; else (v - 96) / 4 + 120: 0 -> 24, 96 -> 120, 127 -> 127.
int32_t sfxVolumeCurve(int32_t v);
// Changes a playing voice; the volume bypasses the curve and the settings are not consulted.
int32_t sfxSetVoice(uint32_t handle, int32_t volume, int32_t pan);
void sfxStopVoice(uint32_t handle);
void sfxStopAll();
int32_t sfxVoicePlaying(uint32_t handle);
int32_t sfxVoicePlayingAlt(uint32_t handle);
int32_t sfxIdPlaying(int32_t id);
int32_t sfxIdPlayingAlt(int32_t id);
