// Our DirectSound-like device over the software mixer: a device object, one primary buffer that
// sets the output format, secondary buffers of PCM (8-bit unsigned or 16-bit signed, any rate), their
// duplicates sharing the sample memory, play once or looped, stop keeping the position, status, play
// cursor, Lock/Unlock writes (also while playing), and volume, pan and frequency.
//
// Units: volume in hundredths of a decibel, 0 (full) .. -10000 (silence); pan -10000 (left) .. 10000
// (right), attenuating the other side by that many hundredths of a decibel; frequency in Hz
// (0 = the buffer's own rate), 100..200000. Out-of-range values are clamped.
//
// A buffer that plays to its end stops and rewinds; a stopped buffer keeps its position. The play
// cursor is where the mixer reads next; the write cursor equals it (the mixer never reads ahead), so
// any byte outside [play, play + what the next mix takes) may be rewritten at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/mixer.h"

using DSRESULT = int32_t;
inline constexpr DSRESULT DS_OK = 0;
inline constexpr DSRESULT DSERR_GENERIC = -1;
inline constexpr DSRESULT DSERR_INVALIDPARAM = -2;
inline constexpr DSRESULT DSERR_NODRIVER = -3;
inline constexpr DSRESULT DSERR_BADFORMAT = -4;
inline constexpr DSRESULT DSERR_CONTROLUNAVAIL = -5;
inline constexpr DSRESULT DSERR_INVALIDCALL = -6;
inline constexpr DSRESULT DSERR_PRIOLEVELNEEDED = -7;
inline constexpr DSRESULT DSERR_UNINITIALIZED = -8;

// Buffer description flags.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x01;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x08;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Cooperative levels; setting the primary format needs priority or above.
inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;
inline constexpr uint32_t DSSCL_EXCLUSIVE = 3;

inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;
// Largest secondary buffer in bytes.
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// Buffer description: size of this record as the caller filled it (20), flags, buffer size in bytes
// (0 for the primary buffer), reserved, format (none for the primary buffer).
struct DSBUFFERDESC {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwBufferBytes;
    uint32_t dwReserved;
    const SoundFormat* lpwfxFormat;
};

class DirectSound;

class DirectSoundBuffer {
  public:
    DSRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    DSRESULT Stop();
    DSRESULT GetStatus(uint32_t* status);
    DSRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor);
    DSRESULT SetCurrentPosition(uint32_t position);
    // Hands out the bytes [offset, offset + bytes) of the ring, split in two where it wraps; what is
    // written there reaches the buffer at Unlock.
    DSRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                  uint32_t* bytes2, uint32_t flags);
    DSRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    DSRESULT SetVolume(int32_t volume);
    DSRESULT GetVolume(int32_t* volume);
    DSRESULT SetPan(int32_t pan);
    DSRESULT GetPan(int32_t* pan);
    DSRESULT SetFrequency(uint32_t frequency);
    DSRESULT GetFrequency(uint32_t* frequency);
    // Primary buffer only: the output format.
    DSRESULT SetFormat(const SoundFormat* format);
    DSRESULT GetFormat(SoundFormat* format);
    // Buffers are never lost here: nothing to restore.
    DSRESULT Restore();
    // Drops one reference; the last one stops and frees the buffer. Returns the references left.
    uint32_t Release();

  private:
    friend class DirectSound;
    DirectSoundBuffer() = default;
    ~DirectSoundBuffer();
    void updateGains();

    DirectSound* device_ = nullptr;
    bool primary_ = false;
    uint32_t flags_ = 0;
    uint32_t refs_ = 1;
    MixVoice voice_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
    std::vector<uint8_t> lockArea_;
};

class DirectSound {
  public:
    DSRESULT SetCooperativeLevel(const void* window, uint32_t level);
    DSRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, DirectSoundBuffer** out);
    // A new buffer playing the same sample memory, stopped at position 0 with the source's volume, pan
    // and frequency.
    DSRESULT DuplicateSoundBuffer(DirectSoundBuffer* source, DirectSoundBuffer** out);
    // Drops one reference; the last one closes the device (its buffers stop and fall silent).
    uint32_t Release();

  private:
    friend DSRESULT DirectSoundCreate(const void* guid, DirectSound** out);
    friend class DirectSoundBuffer;
    friend void dsoundReset();
    void close();
    uint32_t refs_ = 1;
    uint32_t level_ = 0;
    DirectSoundBuffer* primary_ = nullptr;
    std::vector<DirectSoundBuffer*> buffers_;
};

// Opens the default device (guid must be null). While a device is open a second call hands out the
// same device with one more reference. DSERR_NODRIVER when no output is installed or it cannot open.
DSRESULT DirectSoundCreate(const void* guid, DirectSound** out);

// The open device or null (tests).
DirectSound* dsoundDevice();
// Closes the device whatever its references (tests, shut-down); buffers still held stay valid
// objects that answer DSERR_UNINITIALIZED until released.
void dsoundReset();
