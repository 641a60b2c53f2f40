/*
 * Plays one long sound by decoding 4-bit ADPCM into a looping device buffer, one half at a time.
 * streamStart opens the source, lets sagParseHeader move it to the first ADPCM byte, fills the
 * first half and starts the buffer; after that the sound depends on regular streamRefill calls.
 * The shared stream object carries what must last between refills: the source position, the
 * decoder state, the half to write next and the play cursor's travel. When the data runs out,
 * silence fills the rest of that half and one more, and the next refill that comes due stops the
 * buffer.
 */
#include "game/audio/stream.h"

#include <cstring>
#include <vector>

#include "game/audio/audio.h"
#include "game/audio/imaadpcm.h"
#include "game/audio/samplebank.h"
#include "game/core/diag.h"
#include "platform/sound/dsound.h"
#include "platform/sys/addr32.h"
#include "platform/sys/files.h"

bool SagSource::openFile(const char* path, std::string* why) {
    close();
    file_ = sysFileOpen(path, "rb", why);
    return file_ != nullptr;
}

bool SagSource::openMemory(const char* path, std::string* why) {
    close();
    std::vector<uint8_t> bytes;
    // Reads into a local first, so a failed read leaves the source closed.
    if (!sysReadFile(path, kSagMemoryMaxBytes, &bytes, why)) return false;
    bytes_ = std::move(bytes);
    pos_ = 0;
    inMemory_ = true;
    return true;
}

void SagSource::openBytes(const uint8_t* bytes, size_t size) {
    close();
    bytes_.assign(bytes, bytes + size);
    pos_ = 0;
    inMemory_ = true;
}

// Each open calls this first, so an earlier file is not leaked; closing a closed source does
// nothing.
void SagSource::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    inMemory_ = false;
    bytes_ = {};
    pos_ = 0;
}

size_t SagSource::read(uint8_t* out, size_t n) {
    if (file_ != nullptr) return std::fread(out, 1, n, file_);
    if (!inMemory_) return 0;
    // pos_ grows only by what was taken and never passes the size, so the subtraction cannot wrap.
    const size_t take = std::min(n, bytes_.size() - pos_);
    if (take == 0) return 0; // an empty file holds no bytes at all
    std::memcpy(out, bytes_.data() + pos_, take);
    pos_ += take;
    return take;
}

// Reads and discards instead of seeking: this works for both kinds of source and notices a short
// file, where a seek past the end could succeed.
bool SagSource::skip(uint64_t n) {
    uint8_t scrap[4096];
    while (n > 0) {
        const size_t piece = size_t(std::min<uint64_t>(n, sizeof scrap));
        if (read(scrap, piece) != piece) return false;
        n -= piece;
    }
    return true;
}

// Consumes the source as it goes and returns 0 on success. Chunks may come in any order as long as
// the format precedes the data; unknown ones are skipped.
int64_t sagParseHeader(SagSource& source, SoundFormat* format, std::string* why) {
    uint8_t head[12];
    if (source.read(head, sizeof head) != sizeof head) {
        *why = "header cut short";
        return -1;
    }
    if (std::memcmp(head, "SLAG", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        *why = "not a SLAG WAVE container";
        return -1;
    }
    bool haveFormat = false;
    for (;;) {
        uint8_t chunk[8];
        if (source.read(chunk, sizeof chunk) != sizeof chunk) {
            *why = "no data chunk";
            return -1;
        }
        const uint32_t size = rd32(chunk + 4);
        // Leaves the loop without reading on, so the source stands at the first ADPCM byte, where
        // streamRefill continues.
        if (std::memcmp(chunk, "data", 4) == 0) break;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[sag::kFormatBytes] = {};
            // A 16-byte chunk leaves the last field zero; of a 40-byte one, 18 bytes are taken and
            // 22 skipped, so the next chunk header is still read from its start.
            const uint32_t take = std::min(size, sag::kFormatBytes);
            if (source.read(f, take) != take || !source.skip(size - take)) {
                *why = "fmt chunk cut short";
                return -1;
            }
            *format = {rd16(f),      rd16(f + 2),  rd32(f + 4), rd32(f + 8),
                       rd16(f + 12), rd16(f + 14), rd16(f + 16)};
            haveFormat = true;
        } else if (!source.skip(size)) {
            *why = "no data chunk";
            return -1;
        }
    }
    if (!haveFormat) {
        *why = "no fmt chunk before the data";
        return -1;
    }
    // The decoder writes 16-bit mono samples: any other format would play as noise.
    if (format->formatTag != WAVE_FORMAT_PCM || format->channels != 1 || format->bitsPerSample != 16 ||
        !soundFormatPlayable(*format)) {
        *why = "fmt is not 16-bit mono PCM";
        return -1;
    }
    return 0;
}

namespace {

struct Stream {
    SagSource source;
    DirectSoundBuffer* buffer = nullptr;
    // Byte offset of the half to write next; an exclusive or with kHalfBytes switches it between 0
    // and 16384.
    uint32_t nextHalf = 0;
    bool ended = false;
    // Each ADPCM code builds on the sample before it, so the state must carry over from one half
    // to the next; a reset in between would be heard.
    ImaState decoder;
    int32_t volume = 100;
    uint32_t bytesPerSecond = 0;
    uint32_t lastCursor = 0;  // the play cursor at the last look
    uint64_t playedBytes = 0; // the cursor's travel round the ring since the start
};
Stream stream;

// Adds the forward distance round the ring: from 30000 to 2000 it is 2000 + 32768 - 30000 = 4768
// bytes.
void notePlayCursor(uint32_t play) {
    stream.playedBytes += (play + sag::kBufferBytes - stream.lastCursor) % sag::kBufferBytes;
    stream.lastCursor = play;
}

bool bufferPlaying() {
    uint32_t status = 0;
    return stream.buffer != nullptr && stream.buffer->GetStatus(&status) == DS_OK &&
           (status & DSBSTATUS_PLAYING) != 0;
}

void releaseBuffer() {
    if (stream.buffer == nullptr) return;
    stream.buffer->Stop();
    stream.buffer->Release();
    stream.buffer = nullptr;
}

// Closes the source so that a failed start leaves no file open.
int32_t startFailed(const char* path, const std::string& why) {
    diagPrintf("stream: %s: %s\n", path, why.c_str());
    stream.source.close();
    return -1;
}

} // namespace

void adpcmDecodeStream(const uint8_t* input, int16_t* output, size_t samples) {
    adpcmDecodeBank(stream.decoder, input, output, samples);
}

int32_t streamStart(const void* window, const char* path, int32_t inMemory) {
    if (dsoundInit(window) == -1) return -1;
    // The previous stream ends here, so it is gone even if the new one then fails to open.
    releaseBuffer();
    stream.source.close();
    std::string why;
    const bool opened = inMemory ? stream.source.openMemory(path, &why) : stream.source.openFile(path, &why);
    if (!opened) return startFailed(path, "cannot open: " + why);
    SoundFormat format{};
    if (sagParseHeader(stream.source, &format, &why) == -1) return startFailed(path, why);
    const DSBUFFERDESC desc{20, sag::kBufferFlags, sag::kBufferBytes, 0, &format};
    if (gDirectSound->CreateSoundBuffer(&desc, &stream.buffer) != DS_OK) {
        stream.buffer = nullptr;
        return startFailed(path, "the sound device refused the stream buffer");
    }
    // All of this must be reset before the first streamRefill, which reads it. The volume is left
    // out because it is meant to carry over.
    stream.decoder = ImaState{};
    stream.nextHalf = 0;
    stream.ended = false;
    // For 22050 Hz 16-bit mono this is 22050 x 2 = 44100; streamPlayedMs divides by it.
    stream.bytesPerSecond = format.samplesPerSec * format.blockAlign;
    stream.lastCursor = 0;
    stream.playedBytes = 0;
    streamRefill(); // not playing yet: the first half is filled now
    uint32_t status = 0;
    if (stream.buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_BUFFERLOST) != 0)
        stream.buffer->Restore();
    if (stream.buffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) return -1;
    stream.buffer->SetVolume(volumeAttenuation(stream.volume));
    return 0;
}

void streamRefill() {
    if (gDirectSound == nullptr || stream.buffer == nullptr) return;
    DirectSoundBuffer* b = stream.buffer;
    uint32_t status = 0;
    if (b->GetStatus(&status) == DS_OK && (status & DSBSTATUS_BUFFERLOST) != 0) b->Restore();
    uint32_t play = 0, write = 0;
    if (bufferPlaying() && b->GetCurrentPosition(&play, &write) == DS_OK) {
        notePlayCursor(play);
        // Only the half the cursor has left may be written.
        const bool due = stream.nextHalf == 0 ? play >= sag::kHalfBytes : play <= sag::kHalfBytes;
        // Each write switches nextHalf, so calls return here until the cursor crosses over: once
        // the second half is filled at cursor 5000, the next write waits for 16384.
        if (!due) return;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A lock of one half that starts on a half boundary does not run past the buffer's end, so p1
    // covers all of it.
    if (b->Lock(stream.nextHalf, sag::kHalfBytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return;
    uint8_t* half = static_cast<uint8_t*>(p1);
    if (stream.source.isOpen()) {
        stream.nextHalf ^= sag::kHalfBytes;
        uint8_t adpcm[sag::kReadBytes];
        const size_t got = stream.source.read(adpcm, sizeof adpcm);
        int16_t pcm[2 * sag::kReadBytes];
        adpcmDecodeStream(adpcm, pcm, 2 * got);
        for (size_t i = 0; i < 2 * got; ++i)
            wr16(half + 2 * i, uint16_t(pcm[i]));
        if (got < sizeof adpcm) {
            // 1000 bytes read make 2000 samples, or 4000 bytes, and the other 12384 are cleared so
            // that old sound is not heard again. Data that ends exactly on a full read gives 0
            // bytes next time and a wholly silent half.
            std::memset(half + 4 * got, 0, sag::kHalfBytes - 4 * got);
            stream.source.close(); // the data has ended
        }
    } else if (!stream.ended) {
        // The buffer loops, so without this the half before the last data would be heard a second
        // time.
        std::memset(half, 0, sag::kHalfBytes);
        stream.ended = true;
        stream.nextHalf ^= sag::kHalfBytes;
    } else {
        // Reached once the cursor has moved into the silent half, so the last data has been played
        // in full.
        b->Stop();
    }
    b->Unlock(p1, n1, p2, n2);
}

int streamIsPlaying() {
    return bufferPlaying() ? 1 : 0;
}

void streamStop() {
    if (bufferPlaying()) stream.buffer->Stop();
}

// 88200 bytes at 44100 per second give 2000 ms. Once the buffer has stopped, the total from the
// last look stands; the zero test covers the time before the first start.
uint64_t streamPlayedMs() {
    uint32_t play = 0, write = 0;
    if (bufferPlaying() && stream.buffer->GetCurrentPosition(&play, &write) == DS_OK) notePlayCursor(play);
    return stream.bytesPerSecond == 0 ? 0 : stream.playedBytes * 1000 / stream.bytesPerSecond;
}

void streamSetVolume(int32_t percent) {
    stream.volume = percent;
}

StreamStatus streamStatus() {
    return {stream.buffer != nullptr, stream.source.isOpen(), stream.ended, stream.nextHalf, stream.volume};
}

void streamReset() {
    // The buffer and the file must be let go first, since this assignment overwrites their
    // pointers. The volume returns to 100.
    releaseBuffer();
    stream.source.close();
    stream = Stream{};
}
