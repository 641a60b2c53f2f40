/*
 * Keeps the one current sound output and opens it only while someone uses it. soundOutputAcquire
 * opens it for the first user and soundOutputRelease closes it after the last, with gUsers
 * counting and gOpen holding the result of the last open. The output is opened with the mixer's
 * rate and channels, so a change of format goes through soundOutputReformat.
 */
#include "platform/sound/soundoutput.h"

#include <cstdlib>

#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/sound/mixer.h"

namespace {

SoundOutput* gOutput = nullptr;
int gUsers = 0;
bool gOpen = false;
SoundIdleHook gIdleHook = nullptr;
SoundOutputMode gMode = SoundOutputMode::Original;
bool gExitHandled = false;

// The output is open (or not): at its first opening the exit handler is registered, after every
// static record that the mixer reads was constructed, so that it runs before their destructors.
void opened(bool open) {
    gOpen = open;
    if (!open || gExitHandled) return;
    gExitHandled = true;
    std::atexit(soundOutputShutdown);
}

} // namespace

// Only forgets the output if it is the current one; it does not close it, and gUsers stays as it
// was.
SoundOutput::~SoundOutput() {
    if (gOutput != this) return;
    gOutput = nullptr;
    gOpen = false;
}

void soundOutputShutdown() {
    if (gOpen && gOutput != nullptr) gOutput->close();
    gOpen = false;
}

// The old output is closed before the new one takes its place. Users carry over: if any are
// counted, the new output is opened at once.
void soundSetOutput(SoundOutput* output) {
    if (gOpen && gOutput != nullptr) gOutput->close();
    gOpen = false;
    gOutput = output;
    soundMixer().setStartDelay(output != nullptr && output->threaded() ? 1 : 0);
    if (gUsers > 0 && gOutput != nullptr) opened(gOutput->open(soundMixer().rate(), soundMixer().channels()));
}

SoundOutput* soundOutput() {
    return gOutput;
}

bool soundOutputAcquire() {
    if (gOutput == nullptr) return false;
    if (!gOpen) opened(gOutput->open(soundMixer().rate(), soundMixer().channels()));
    if (!gOpen) return false;
    // Only a successful open is counted, so a caller that got false must not release.
    ++gUsers;
    return true;
}

void soundOutputRelease() {
    if (gUsers == 0) return;
    if (--gUsers == 0 && gOpen) {
        gOutput->close();
        gOpen = false;
    }
}

bool soundOutputOpen() {
    return gOpen;
}

bool soundOutputReformat(uint32_t rate, uint32_t channels) {
    Mixer& m = soundMixer();
    // The same format returns at once, without an interruption in the sound.
    if (m.rate() == rate && m.channels() == channels) return true;
    // The output is closed first: a threaded back-end must not pull while the format changes.
    if (gOpen) gOutput->close();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.configure(rate, channels);
    }
    // gOpen was left true across the close, so it still tells whether to reopen. If that fails,
    // the users stay counted and a later acquire tries again.
    if (gOpen) opened(gOutput->open(rate, channels));
    return gOpen || gUsers == 0;
}

void soundOutputClock(uint32_t ms) {
    if (gOutput != nullptr) gOutput->clock(ms);
}

void soundSetIdleHook(SoundIdleHook hook) {
    gIdleHook = hook;
}

void soundIdle() {
    if (gIdleHook != nullptr) gIdleHook();
}

void soundSetOutputMode(SoundOutputMode mode) {
    gMode = mode;
}
SoundOutputMode soundOutputMode() {
    return gMode;
}

// Both devices are reset while the output is still set, and the output is closed before the format
// changes. gExitHandled is kept, since the exit handler stays registered for the whole process.
void soundReset() {
    mciReset();
    dsoundReset();
    if (gOpen && gOutput != nullptr) gOutput->close();
    gOpen = false;
    gUsers = 0;
    gOutput = nullptr;
    gIdleHook = nullptr;
    gMode = SoundOutputMode::Original;
    Mixer& m = soundMixer();
    m.setStartDelay(0);
    std::lock_guard<std::mutex> lock(m.mutex);
    m.configure(22050, 2);
}
