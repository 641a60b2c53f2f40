// Audio library, stream and CD-audio services as the start-up and the main loop call them. Until the
// sound subsystem is built they do nothing: no stream plays and no CD device opens.
#pragma once

#include <cstdint>

void audioInit();
void audioStart(const char* soundBankPath);
void streamRefill();
int streamIsPlaying();
void cdStop();
void cdResume();
void cdClose(int unused);
void cdCheckMusic(int a, int b);
