// The SDL2 sound output: an audio device whose callback pulls signed 16-bit frames from the mixer on
// SDL's audio thread.
#pragma once

#include <cstdint>

#include "platform/sound/soundoutput.h"

class SdlSoundOutput : public SoundOutput {
  public:
    ~SdlSoundOutput() override;
    bool open(uint32_t rate, uint32_t channels) override;
    void close() override;
    bool threaded() const override { return true; }
    void wake() override;

  private:
    uint32_t device_ = 0;
    bool subsystem_ = false;
};
