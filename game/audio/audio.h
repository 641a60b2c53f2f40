// The audio start-up and the level start: the sound device shared by the sample bank and the stream
// player, the audio settings' start values, the level's sound bank and the CD device as the music
// switch asks.
#pragma once

#include <cstdint>

#include "game/audio/cdmusic.h"

class DirectSound;
class DirectSoundBuffer;

// The sound device and its primary buffer, shared by the sample bank and the stream player; null
// while no device is open.
extern DirectSound* gDirectSound;
extern DirectSoundBuffer* gPrimaryBuffer;

// Opens the device once (exclusive, primary format mono 11025 Hz 16-bit): 0 when open, -1 when no
// device could be opened (the game then runs without sound).
int32_t dsoundInit(const void* window);
// Forgets the device after the platform's sound was reset (tests).
void dsoundForget();

// Once at start-up: the library, the settings' start values, the CD-audio device's name (fatal with the
// device's error text when there is none) and the CD mixer's volume (at most 80).
void audioInit();
// At every level load: loads the level's bank and opens the CD device when music is on, closes it when
// off. A bank that loads makes sound available; one that fails makes it unavailable for the level (no
// effect plays, whatever the player's effects switch, which it leaves alone) and is named once a run on
// the terminal with its host path.
void audioStart(const char* soundBankPath);
// Where the lines for the player go (one line each, no line break): the failed bank's and the CD
// device's (a music track only in a format the game does not read); null: standard error after "vuz: ".
using AudioNoticeSink = void (*)(const char* text);
void audioSetNoticeSink(AudioNoticeSink sink);
void streamRefill();
int streamIsPlaying();
