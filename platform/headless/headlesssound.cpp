#include "platform/headless/headlesssound.h"

#include "platform/sound/mixer.h"

void HeadlessSoundOutput::startCapture() {
    capturing_ = true;
    captured_.clear();
}

bool HeadlessSoundOutput::open(uint32_t rate, uint32_t channels) {
    if (failOpen_) return false;
    if (capturing_ && (rate != rate_ || channels != channels_)) captured_.clear();
    rate_ = rate;
    channels_ = channels;
    open_ = true;
    startMs_ = lastMs_;
    framesDone_ = 0;
    return true;
}

void HeadlessSoundOutput::close() {
    open_ = false;
}

void HeadlessSoundOutput::clock(uint32_t ms) {
    // A clock earlier than the last one is a new clock (another run on the same output): the output
    // counts from it, rather than mixing the distance back to the old one.
    if (ms < lastMs_) {
        startMs_ = ms;
        framesDone_ = 0;
    }
    lastMs_ = ms;
    if (!open_) return;
    const uint64_t target = uint64_t(uint32_t(ms - startMs_)) * rate_ / 1000;
    constexpr uint64_t kPiece = 1024;
    while (framesDone_ < target) {
        const uint32_t n = uint32_t(target - framesDone_ < kPiece ? target - framesDone_ : kPiece);
        scratch_.resize(size_t(n) * channels_);
        soundMixer().render(scratch_.data(), n);
        if (capturing_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
        rendered(scratch_.data(), n);
        framesDone_ += n;
    }
}
