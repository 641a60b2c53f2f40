// The headless sound output: no thread and no device. The mixer renders on the game's thread as the
// virtual clock moves (exactly rate x elapsed ms / 1000 frames since the output opened), so cursors and
// end notices follow the clock and runs are reproducible. What it renders can be captured.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sound/soundoutput.h"

class HeadlessSoundOutput : public SoundOutput {
  public:
    // Makes every open fail, as a machine without a sound device would.
    void setFailOpen(bool fail) { failOpen_ = fail; }
    // Keeps every rendered frame from now on (a change of format restarts the capture).
    void startCapture();
    const std::vector<int16_t>& captured() const { return captured_; }
    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }
    bool isOpen() const { return open_; }

    bool open(uint32_t rate, uint32_t channels) override;
    void close() override;
    void clock(uint32_t ms) override;

  protected:
    // Each piece as it is rendered: `frames` frames of channels() interleaved samples.
    virtual void rendered(const int16_t* /*samples*/, uint32_t /*frames*/) {}

  private:
    bool failOpen_ = false;
    bool open_ = false;
    bool capturing_ = false;
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    uint32_t lastMs_ = 0;
    uint32_t startMs_ = 0;
    uint64_t framesDone_ = 0;
    std::vector<int16_t> captured_;
    std::vector<int16_t> scratch_;
};
