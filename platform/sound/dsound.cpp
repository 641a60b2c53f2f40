/*
 * Implements a DirectSound-style device and its sound buffers on top of the program's own software
 * mixer. The device creates buffers, each holding one mixer voice; the calls on a buffer change
 * that voice, and the mixer plays the voices attached to it. Voices and sample data are shared
 * with the thread that pulls sound, so changes to an attached voice are made under the mixer's
 * mutex. The primary buffer has no attached voice and serves to set and report the output format.
 * One device exists at a time, and closing it cuts its buffers loose without freeing them, so a
 * buffer may outlive its device.
 */
#include "platform/sound/dsound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sound/soundoutput.h"

namespace {

// The single device, counted by reference: DirectSoundCreate hands it out again while it exists,
// and the last Release or dsoundReset clears it.
DirectSound* gDevice = nullptr;

// The last call made on any buffer; a status read that repeats the previous call on the same buffer
// is a busy wait.
const DirectSoundBuffer* gLastStatusRead = nullptr;

// GetStatus alone among the buffer calls leaves this out, since it has to see what the previous
// call was. In Release it also keeps a deleted buffer's address from being matched later.
void noteCall() {
    gLastStatusRead = nullptr;
}

// The result must be kept in a named variable, or the mutex is released at the end of the
// statement. The mutex is not recursive: a caller already holding it must not ask again.
std::unique_lock<std::mutex> mixerLock() {
    return std::unique_lock<std::mutex>(soundMixer().mutex);
}

} // namespace

DirectSoundBuffer::~DirectSoundBuffer() = default;

// Takes no lock itself: the caller holds the mixer's lock, or the voice is not attached yet.
// Volume and pan are attenuations in centibels, so their gains multiply. With pan_ at 600 the left
// side gets the gain of -600 on top of the volume and the right side stays at the volume; at -600
// it is the reverse.
void DirectSoundBuffer::updateGains() {
    const float volume = soundGainFromCentibels(volume_);
    // Pan attenuates the side it turns away from.
    voice_.gain[0] = volume * soundGainFromCentibels(pan_ > 0 ? -pan_ : 0);
    voice_.gain[1] = volume * soundGainFromCentibels(pan_ < 0 ? pan_ : 0);
    voice_.monoGain = volume;
}

DSRESULT DirectSoundBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    // The primary buffer's voice is never attached to the mixer, so playing it succeeds with
    // nothing to start.
    if (primary_) return DS_OK;
    auto lock = mixerLock();
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    soundMixer().start(&voice_);
    return DS_OK;
}

DSRESULT DirectSoundBuffer::Stop() {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    auto lock = mixerLock();
    // The position is left alone, so it can still be read after the stop.
    voice_.playing = false;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetStatus(uint32_t* status) {
    if (status == nullptr) return DSERR_INVALIDPARAM;
    // Two status reads in a row on one buffer mean the caller is looping until the sound ends, so
    // the idle hook runs first. It runs before the mixer's lock is taken.
    if (gLastStatusRead == this) soundIdle();
    gLastStatusRead = this;
    *status = 0;
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    auto lock = mixerLock();
    if (voice_.playing) *status = DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (primary_) return DSERR_INVALIDCALL;
    auto lock = mixerLock();
    const uint32_t size = uint32_t(voice_.data->bytes.size());
    const uint32_t frames = voice_.data->frames();
    // The position is fixed point: the whole frame number is in the upper 32 bits and the fraction
    // of a frame in the lower 32.
    uint32_t frame = uint32_t(voice_.position >> 32);
    // A position may stand at or past the end. With 1000 frames, frame 1003 reads as 3 when
    // looping and as 0 otherwise.
    if (frame >= frames) frame = voice_.looping && frames != 0 ? frame % frames : 0;
    uint32_t cursor = frame * voice_.data->format.blockAlign;
    if (cursor >= size) cursor = 0;
    // Both cursors report the same place: no write lead is modelled.
    if (playCursor != nullptr) *playCursor = cursor;
    if (writeCursor != nullptr) *writeCursor = cursor;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::SetCurrentPosition(uint32_t position) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (primary_) return DSERR_INVALIDCALL;
    auto lock = mixerLock();
    if (position >= voice_.data->bytes.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame and clears the fraction: with 4-byte frames, byte 10 becomes
    // frame 2, which is byte 8.
    voice_.position = uint64_t(position / voice_.data->format.blockAlign) << 32;
    return DS_OK;
}

// Hands out a range of the ring of samples, in two parts when it runs past the end. In a buffer of
// 100 bytes, offset 80 with 50 bytes gives a first part of 20 and a second of 30 that belongs at
// byte 0. A buffer holds one lock at a time.
DSRESULT DirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                                 void** part2, uint32_t* bytes2, uint32_t flags) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (primary_ || part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    if (locked_) return DSERR_INVALIDCALL;
    auto lock = mixerLock();
    const std::vector<uint8_t>& data = voice_.data->bytes;
    const uint32_t size = uint32_t(data.size());
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        const uint32_t frame = uint32_t(voice_.position >> 32);
        // The modulo brings a position at the end back into range. The size is not zero here, as
        // creation refuses buffers under 4 bytes.
        offset = (frame * voice_.data->format.blockAlign) % size;
    }
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const uint32_t first = std::min(bytes, size - offset);
    if (bytes > first && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
    // The caller writes into a copy that Unlock hands over under the mixer's lock, so a pulling
    // thread never reads half-written memory.
    lockArea_.resize(bytes);
    // The copy starts out with the present samples, so bytes the caller leaves untouched go back
    // unchanged.
    std::memcpy(lockArea_.data(), data.data() + offset, first);
    if (bytes > first) std::memcpy(lockArea_.data() + first, data.data(), bytes - first);
    locked_ = true;
    lockOffset_ = offset;
    *part1 = lockArea_.data();
    *bytes1 = first;
    if (part2 != nullptr) *part2 = bytes > first ? lockArea_.data() + first : nullptr;
    if (bytes2 != nullptr) *bytes2 = bytes - first;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    // Only the pointer given out by Lock is accepted. A refused Unlock leaves the buffer locked,
    // so it can be tried again.
    if (!locked_ || part1 != lockArea_.data()) return DSERR_INVALIDPARAM;
    const uint32_t size = uint32_t(voice_.data->bytes.size());
    // Splits the area again just as Lock did, from the stored offset and the area's size.
    const uint32_t first = std::min<uint32_t>(uint32_t(lockArea_.size()), size - lockOffset_);
    const uint32_t second = uint32_t(lockArea_.size()) - first;
    if (bytes1 > first || (part2 != nullptr && (part2 != lockArea_.data() + first || bytes2 > second)))
        return DSERR_INVALIDPARAM;
    auto lock = mixerLock();
    std::vector<uint8_t>& data = voice_.data->bytes;
    // Only the byte counts passed in are written back, so a caller that filled less than it locked
    // changes only that much. A null second part is skipped.
    std::memcpy(data.data() + lockOffset_, lockArea_.data(), bytes1);
    if (part2 != nullptr) std::memcpy(data.data(), lockArea_.data() + first, bytes2);
    locked_ = false;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::SetVolume(int32_t volume) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    auto lock = mixerLock();
    // Values out of range are limited, not refused.
    volume_ = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
    updateGains();
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetVolume(int32_t* volume) {
    noteCall();
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    *volume = volume_;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::SetPan(int32_t pan) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    auto lock = mixerLock();
    pan_ = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    updateGains();
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetPan(int32_t* pan) {
    noteCall();
    if (pan == nullptr) return DSERR_INVALIDPARAM;
    *pan = pan_;
    return DS_OK;
}

// Sets the playback rate of a secondary buffer created with frequency control. For example, 1000
// plus an offset of -3000 arrives as 4294965296 and becomes the minimum.
DSRESULT DirectSoundBuffer::SetFrequency(uint32_t frequency) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (primary_ || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    auto lock = mixerLock();
    // A base frequency plus a negative offset computed in signed arithmetic arrives above 2^31: it is
    // taken as below the minimum.
    if (frequency > uint32_t(INT32_MAX)) frequency = DSBFREQUENCY_MIN;
    voice_.frequency = frequency == DSBFREQUENCY_ORIGINAL
                           ? voice_.data->format.samplesPerSec
                           : std::clamp(frequency, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetFrequency(uint32_t* frequency) {
    noteCall();
    if (frequency == nullptr) return DSERR_INVALIDPARAM;
    if (primary_) return DSERR_CONTROLUNAVAIL;
    auto lock = mixerLock();
    *frequency = voice_.frequency;
    return DS_OK;
}

// The primary buffer's format is the output's format, so this reopens the output at the given
// rate. Outside the original output mode the channel count is forced to 2, whatever was asked. The
// sample size is checked but not passed on.
DSRESULT DirectSoundBuffer::SetFormat(const SoundFormat* format) {
    noteCall();
    if (device_ == nullptr) return DSERR_UNINITIALIZED;
    if (!primary_) return DSERR_INVALIDCALL;
    if (format == nullptr) return DSERR_INVALIDPARAM;
    if (device_->level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!soundFormatPlayable(*format)) return DSERR_BADFORMAT;
    const uint32_t channels = soundOutputMode() == SoundOutputMode::Original ? format->channels : 2;
    if (!soundOutputReformat(format->samplesPerSec, channels)) return DSERR_GENERIC;
    return DS_OK;
}

DSRESULT DirectSoundBuffer::GetFormat(SoundFormat* format) {
    noteCall();
    if (format == nullptr) return DSERR_INVALIDPARAM;
    if (primary_) {
        *format = soundPcmFormat(soundMixer().rate(), uint16_t(soundMixer().channels()), 16);
    } else {
        *format = voice_.data->format;
    }
    return DS_OK;
}

DSRESULT DirectSoundBuffer::Restore() {
    noteCall();
    return device_ == nullptr ? DSERR_UNINITIALIZED : DS_OK;
}

uint32_t DirectSoundBuffer::Release() {
    noteCall();
    if (--refs_ != 0) return refs_;
    // A null device means close has already detached the voice and emptied the list. Otherwise the
    // voice must leave the mixer before the delete, or the mixer would keep a pointer to freed
    // memory.
    if (device_ != nullptr) {
        auto& list = device_->buffers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (device_->primary_ == this) device_->primary_ = nullptr;
        auto lock = mixerLock();
        soundMixer().detach(&voice_);
    }
    delete this;
    return 0;
}

DSRESULT DirectSound::SetCooperativeLevel(const void*, uint32_t level) {
    noteCall();
    if (level < DSSCL_NORMAL || level > DSSCL_EXCLUSIVE) return DSERR_INVALIDPARAM;
    level_ = level;
    return DS_OK;
}

DSRESULT DirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, DirectSoundBuffer** out) {
    noteCall();
    // The description must cover at least its first five 32-bit fields, 20 bytes.
    if (desc == nullptr || out == nullptr || desc->dwSize < sizeof(uint32_t) * 5) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
        // There is one primary buffer per device: asking again adds a reference and keeps the
        // flags of the first request.
        if (primary_ != nullptr) {
            ++primary_->refs_;
        } else {
            primary_ = new DirectSoundBuffer();
            primary_->device_ = this;
            primary_->primary_ = true;
            primary_->flags_ = desc->dwFlags;
            // Empty sample data keeps the voice's data pointer from being null.
            primary_->voice_.data = std::make_shared<SoundData>();
            buffers_.push_back(primary_);
        }
        *out = primary_;
        return DS_OK;
    }
    const SoundFormat* f = desc->lpwfxFormat;
    if (f == nullptr || desc->dwBufferBytes < 4 || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if (!soundFormatPlayable(*f)) return DSERR_BADFORMAT;
    auto* b = new DirectSoundBuffer();
    b->device_ = this;
    b->flags_ = desc->dwFlags;
    b->voice_.data = std::make_shared<SoundData>();
    b->voice_.data->format = *f;
    // Filled with silence, which is the midpoint 0x80 for unsigned 8-bit samples and 0 for the
    // others.
    b->voice_.data->bytes.assign(desc->dwBufferBytes, f->bitsPerSample == 8 ? 0x80 : 0);
    b->voice_.frequency = f->samplesPerSec;
    b->updateGains();
    buffers_.push_back(b);
    auto lock = mixerLock();
    soundMixer().attach(&b->voice_);
    *out = b;
    return DS_OK;
}

// The duplicate shares the source's samples, so data written through either is heard in both.
// Volume, pan and frequency are copied and can then differ; the play position is not carried over.
DSRESULT DirectSound::DuplicateSoundBuffer(DirectSoundBuffer* source, DirectSoundBuffer** out) {
    noteCall();
    if (source == nullptr || out == nullptr || source->primary_ || source->device_ != this)
        return DSERR_INVALIDPARAM;
    auto* b = new DirectSoundBuffer();
    b->device_ = this;
    b->flags_ = source->flags_;
    b->volume_ = source->volume_;
    b->pan_ = source->pan_;
    auto lock = mixerLock();
    b->voice_.data = source->voice_.data;
    b->voice_.frequency = source->voice_.frequency;
    b->updateGains();
    buffers_.push_back(b);
    soundMixer().attach(&b->voice_);
    *out = b;
    return DS_OK;
}

// Shared by the last Release and dsoundReset. The buffers still belong to their holders: with
// device_ null, most calls on them return DSERR_UNINITIALIZED, and their own Release just deletes
// them.
void DirectSound::close() {
    {
        auto lock = mixerLock();
        for (DirectSoundBuffer* b : buffers_) {
            b->voice_.playing = false;
            soundMixer().detach(&b->voice_);
            b->device_ = nullptr;
        }
    }
    buffers_.clear();
    primary_ = nullptr;
    soundOutputRelease();
}

uint32_t DirectSound::Release() {
    noteCall();
    if (--refs_ != 0) return refs_;
    close();
    if (gDevice == this) gDevice = nullptr;
    delete this;
    return 0;
}

DSRESULT DirectSoundCreate(const void* guid, DirectSound** out) {
    noteCall();
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // Only the default device, asked for with a null guid, exists.
    if (guid != nullptr) return DSERR_NODRIVER;
    if (gDevice != nullptr) {
        ++gDevice->refs_;
        *out = gDevice;
        return DS_OK;
    }
    // The output is acquired once per device, and close gives it back.
    if (!soundOutputAcquire()) return DSERR_NODRIVER;
    gDevice = new DirectSound();
    *out = gDevice;
    return DS_OK;
}

DirectSound* dsoundDevice() {
    return gDevice;
}

// Ends the device whatever its reference count, so pointers to it must not be used afterwards.
// Without a device it only forgets the last status read.
void dsoundReset() {
    gLastStatusRead = nullptr;
    if (gDevice == nullptr) return;
    gDevice->close();
    delete gDevice;
    gDevice = nullptr;
}
