// Audio library, stream and CD-audio services as the start-up and the main loop call them. Until the
// sound subsystem is built they only open the sound device: no stream plays and no CD device opens.
#pragma once

#include <cstdint>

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

void audioInit();
void audioStart(const char* soundBankPath);
void streamRefill();
int streamIsPlaying();
void cdStop();
void cdResume();
void cdClose(int unused);
void cdCheckMusic(int a, int b);
