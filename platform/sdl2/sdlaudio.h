// The SDL2 sound output: an audio device whose callback pulls signed 16-bit frames from the mixer on
// SDL's audio thread.
#pragma once

#include <cstdint>

#include "platform/headless/headlesssound.h"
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

// The headless output heard through an SDL audio device: the mixer still renders on the game's thread
// as the virtual clock moves, so the game sees the cursors and end notices of a headless run, and each
// piece it renders is queued to the device. The clock is held back to real time (SdlScriptedBackend),
// so the queue stays short. Without a device the game plays on unheard, exactly as it would with one.
class SdlQueuedSoundOutput : public HeadlessSoundOutput {
  public:
    ~SdlQueuedSoundOutput() override;
    bool open(uint32_t rate, uint32_t channels) override;
    void close() override;

  protected:
    void rendered(const int16_t* samples, uint32_t frames) override;

  private:
    uint32_t device_ = 0;
    bool subsystem_ = false;
    uint32_t maxQueuedBytes_ = 0;
};
