// Where the mixer's frames go: a back-end that pulls them from its own thread (SDL2 audio), or one
// that renders them on the game's thread as its virtual clock moves (headless). The sound device and
// the CD player share one output, opened while either of them needs it.
#pragma once

#include <cstdint>

class SoundOutput {
  public:
    // An installed output uninstalls itself.
    virtual ~SoundOutput();
    // Starts delivering mixed frames at this rate (Hz) and channel count; false when no device can be
    // opened.
    virtual bool open(uint32_t rate, uint32_t channels) = 0;
    virtual void close() = 0;
    // True when frames are pulled from another thread.
    virtual bool threaded() const { return false; }
    // The virtual clock reads ms (headless only).
    virtual void clock(uint32_t /*ms*/) {}
    // A message was posted from the mixing thread: wake a main loop that waits for messages.
    virtual void wake() {}
};

// Installs the output (null: none, so that the device cannot be opened). Owned by the caller.
void soundSetOutput(SoundOutput* output);
SoundOutput* soundOutput();

// Opens the output at the mixer's format for one more user; false when it cannot be opened.
bool soundOutputAcquire();
void soundOutputRelease();
// Re-opens an open output after the mixer's format changed; false when that fails.
bool soundOutputReformat(uint32_t rate, uint32_t channels);
bool soundOutputOpen();

// Closes the output, so that a threaded back-end's thread has stopped when this returns: the mixer
// reads the voices of static records and of buffers that the process's end frees. Every way out calls
// it before anything is freed: the fatal-error routine before its message box, and an exit from
// anywhere else (a library that ends the process when the display is lost) through an atexit handler
// registered when the output first opens. A user that still holds the output may release it
// afterwards; a later acquire opens it again.
void soundOutputShutdown();

// The headless clock moved to ms.
void soundOutputClock(uint32_t ms);

// Called when the game polls the sound in a busy loop (the same status read twice in a row), so that
// a virtual clock can move on; null: nothing to do (real time moves by itself).
using SoundIdleHook = void (*)();
void soundSetIdleHook(SoundIdleHook hook);
void soundIdle();

// The original mixes in mono at the primary format's rate (pan not heard); stereo is the option.
enum class SoundOutputMode { Stereo, Original };
void soundSetOutputMode(SoundOutputMode mode);
SoundOutputMode soundOutputMode();

// Back to the start state: output closed and uninstalled, device and CD player reset (tests).
void soundReset();
