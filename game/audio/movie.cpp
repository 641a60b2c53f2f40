#include "game/audio/movie.h"

#include <algorithm>
#include <cstring>

#include "game/audio/stream.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/sys/files.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"

int openMovieWindow() {
    return grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT,
                        2, 0);
}

namespace {

void (*gFrameObserver)(uint32_t) = nullptr;

// A movie's file that cannot be opened is taken as absent; anything but a missing file (a directory,
// FIFO, device, link loop) also gives a line on the diagnostic log.
bool fileOpens(const char* path) {
    std::string why;
    bool missing = false;
    std::FILE* f = sysFileOpen(path, "rb", &why, &missing);
    if (f == nullptr) {
        if (!missing) diagPrintf("%s: %s; the movie is not played\n", path, why.c_str());
        return false;
    }
    std::fclose(f);
    return true;
}

// What the movie's messages ask for.
enum class MessageVerdict { Ignore, Dispatch, Stop, StopAndDispatch };

MessageVerdict movieMessage(const SysMessage& msg, int skippable) {
    switch (msg.message) {
    case WM_PAINT:
        return MessageVerdict::Ignore; // nothing to repaint: the next frame is written whole
    case WM_KILLFOCUS:
    case WM_CLOSE:
        // The window procedure still sees them, so that the game pauses in the background, or quits
        // after this pass of the main loop.
        return MessageVerdict::StopAndDispatch;
    case WM_KEYDOWN:
        // The Escape that skips the movie stays the movie's, so that it does not also pause the level
        // after it. Every other key goes down in the game's input, so that it is held after the movie
        // while it is down and its key-up lets go of it.
        if (skippable && msg.wParam == VK_ESCAPE) return MessageVerdict::Stop;
        return MessageVerdict::Dispatch;
    case WM_KEYUP:
        // A key held into the movie and let go during it is not held after it.
        return MessageVerdict::Dispatch;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return skippable ? MessageVerdict::Stop : MessageVerdict::Ignore;
    default:
        return MessageVerdict::Ignore;
    }
}

} // namespace

void movieSetFrameObserver(void (*observer)(uint32_t)) {
    gFrameObserver = observer;
}

uint16_t moviePixel565(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t(((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3)) | 1;
}

void movieDoubleFrame(const uint8_t* frame, uint32_t w, uint32_t h, const uint16_t table[256],
                      uint16_t* image) {
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = frame + size_t(y) * w;
        uint16_t* dst = image + size_t(2 * y) * kMovieImageWidth;
        for (uint32_t x = 0; x < w; ++x)
            dst[2 * x] = dst[2 * x + 1] = table[src[x]];
    }
}

int moviePollSkip(int skippable) {
    if (appInactive) return 0;
    bool stop = false;
    SysMessage msg;
    while (sysPeekMessage(msg)) {
        const MessageVerdict v = movieMessage(msg, skippable);
        if (v == MessageVerdict::Dispatch || v == MessageVerdict::StopAndDispatch) sysDispatchMessage(msg);
        stop = stop || v == MessageVerdict::Stop || v == MessageVerdict::StopAndDispatch;
    }
    if (stop) return 0;
    inputPoll(gGameState);
    // Joystick 0 is read as the keys are: after a level's exit the pending level change blanks the
    // pads, and with them the pad's PAUSE, while the keys go on reaching the raw pad.
    const uint32_t pressed =
        gGameState->pads[0].pressed | gGameState->rawPads[0].pressed | joystickPressed(0);
    const bool pause = (pressed & PAD_PAUSE) != 0;
    return skippable && pause ? 0 : 1;
}

namespace {

// Whether frame n, late by the clock, is late by its sound as well: the sound track played on through
// the lateness (a busy machine), rather than stopping with the process (a closed lid). The sound
// starts with the movie; frame n belongs to (n + 1) / fps s of it. Times in milliseconds x fps.
bool soundPlayedOn(uint32_t n, uint32_t fps, uint32_t lateBy) {
    if (streamIsPlaying() == 0) return false;
    const int64_t late = int64_t(streamPlayedMs()) * fps - int64_t(n + 1) * 1000;
    return late > int64_t(lateBy);
}

} // namespace

void movieVideoLoop(const char* jamPath, uint32_t fps, int skippable) {
    JamMovie movie;
    if (!jamOpen(movie, jamPath)) return;
    std::vector<uint16_t> image(size_t(kMovieImageWidth) * kMovieImageHeight, 0);
    uint16_t table[256];
    // Clock times are milliseconds x fps, wrapping with the tick count: a frame time is 1000.
    uint32_t start = sysGetTickCount() * fps;
    // How the frame shown last went: the look that found it due, whether that was the first look of
    // its pass (shown back to back with the one before), and whether showing it took longer than a
    // frame time while catching up, so that showing every frame cannot catch up on this machine.
    uint32_t shownAt = 0;
    bool shownAtOnce = false;
    bool measureShow = false;
    bool cannotCatchUp = false;
    for (uint32_t n = 0;; ++n) {
        // Wait until one frame time has passed. The stream is refilled at every look at the clock,
        // the first one too, so that a movie whose frames are all late still refills its sound; the
        // sleep between looks lasts until the frame is due (a frame time is far shorter than the half
        // of the stream that plays).
        uint32_t look = 0;
        uint32_t elapsed = 0;
        bool atOnce = true;
        for (;;) {
            streamRefill();
            look = sysGetTickCount() * fps;
            elapsed = look - start;
            if (measureShow) {
                cannotCatchUp = shownAtOnce && look - shownAt > 1000;
                measureShow = false;
            }
            if (elapsed >= 1000) break;
            atOnce = false;
            sysSleep((1000 - elapsed + fps - 1) / std::max(fps, 1u));
        }
        // A late movie catches up, never drifting from its sound. A frame later than kMovieCatchUpMs
        // whose sound did not play on (the process was stopped, its sound device with it) restarts
        // the pace instead: shown now, the next one a frame time on. A clock that went backwards reads
        // as late by nearly 2^32 and does the same.
        const uint32_t late = elapsed - 1000;
        const uint32_t limit = kMovieCatchUpMs * fps;
        start += late > limit && !soundPlayedOn(n, fps, limit) ? elapsed : 1000;
        if (jamReadChunk(movie, n) == 0) break;
        // Catching up shows the frames due back to back; on a machine that shows a frame in more
        // than a frame time that never catches up, so a frame whose next one is due as well is
        // decoded (the next frame is built on it) but not shown.
        if (cannotCatchUp && look - start >= 1000) continue;
        for (int i = 0; i < 256; ++i)
            table[i] =
                moviePixel565(movie.palette[3 * i], movie.palette[3 * i + 1], movie.palette[3 * i + 2]);
        movieDoubleFrame(movie.frames[n & 1].data(), movie.width, movie.height, table, image.data());
        grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, kMovieImageWidth, kMovieImageHeight,
                         kMovieImageWidth * 2, image.data());
        grBufferSwap(1);
        if (gFrameObserver != nullptr) gFrameObserver(n);
        shownAt = look;
        shownAtOnce = atOnce;
        measureShow = true;
        if (moviePollSkip(skippable) == 0) break;
    }
    jamClose(movie);
}

int movieRun(const char* jamPath, const char* sagPath, int skippable) {
    if (!fileOpens(jamPath) || !fileOpens(sagPath)) return 1;
    // From memory: the video's file reads must not delay the sound. A movie without sound still plays.
    streamSetVolume(kMovieVolume);
    streamStart(nullptr, sagPath, 1);
    movieVideoLoop(jamPath, kMovieFramesPerSecond, skippable);
    streamStop();
    return 0;
}

int moviePlay(const char* basePath, int skippable, int holdMs) {
    const std::string sag = std::string(basePath) + ".sag";
    const std::string jam = std::string(basePath) + ".jam";
    if (!fileOpens(sag.c_str()) || !fileOpens(jam.c_str())) return 0;
    movieRun(jam.c_str(), sag.c_str(), skippable);
    if (holdMs > 0) {
        // A tick count below the start (the clock went backwards, or wrapped) ends the wait.
        sysWaitTicks(sysGetTickCount(), uint32_t(holdMs));
    }
    return 0;
}

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The one LZ loop of both methods; `Self` picks where copies come from. Groups are a u32 flag word
// (bit k set: item k is a literal byte) and min(32, bytes still to produce) items; the frame ends when
// `length` bytes are out, even inside a group.
template <bool Self>
const char* lzDecode(const uint8_t* payload, size_t payloadBytes, uint8_t* out, const uint8_t* prev,
                     uint32_t length) {
    const uint8_t* in = payload;
    const uint8_t* end = payload + payloadBytes;
    uint32_t pos = 0;
    while (pos < length) {
        if (end - in < 4) return "payload ends inside a flag word";
        uint32_t flags = le32(in);
        in += 4;
        const uint32_t items = std::min(jam::kGroupItems, length - pos);
        for (uint32_t k = 0; k < items && pos < length; ++k, flags >>= 1) {
            if (flags & 1) {
                if (in == end) return "payload ends inside a literal";
                out[pos++] = *in++;
                continue;
            }
            if (end - in < 2) return "payload ends inside a copy token";
            const uint32_t t = uint32_t(in[0]) | uint32_t(in[1]) << 8;
            in += 2;
            const uint32_t n = (t >> 11) + jam::kMinCopy;
            if (n > length - pos) return "copy past the frame's length";
            const int64_t field = int64_t(t & 0x7FF);
            if (Self) {
                const int64_t from = int64_t(pos) + field - jam::kSelfBias;
                if (from < 0) return "copy from before the frame";
                // At least 34 bytes back and at most 34 long: source and output never overlap.
                std::memcpy(out + pos, out + from, n);
            } else {
                const int64_t from = int64_t(pos) + field - jam::kDeltaBias;
                if (from < 0 || from + n > length) return "copy from outside the previous frame";
                std::memcpy(out + pos, prev + from, n);
            }
            pos += n;
        }
    }
    return nullptr;
}

bool fail(JamMovie& movie, const char* what) {
    movie.error = movie.path + ": " + what;
    diagPrintf("movie: %s\n", movie.error.c_str());
    jamClose(movie); // nothing after a fault is read
    return false;
}

// Reads one chunk into movie.chunk; false at a clean end of file (no bytes left) or a fault.
bool readChunk(JamMovie& movie, uint32_t* type, uint32_t* method, uint32_t* length, size_t* payloadBytes) {
    uint8_t h[jam::kChunkHeaderBytes];
    const size_t got = std::fread(h, 1, sizeof h, movie.file);
    if (got == 0) return false;
    if (got < sizeof h) return fail(movie, "chunk header cut short");
    *type = le32(h);
    *method = le32(h + 4);
    const uint32_t size = le32(h + 8);
    *length = le32(h + 12);
    if (size < jam::kChunkHeaderBytes) return fail(movie, "chunk smaller than its header");
    *payloadBytes = size - jam::kChunkHeaderBytes;
    if (*payloadBytes > movie.chunk.size()) return fail(movie, "chunk payload larger than a frame");
    if (std::fread(movie.chunk.data(), 1, *payloadBytes, movie.file) != *payloadBytes)
        return fail(movie, "chunk payload cut short");
    return true;
}

} // namespace

const char* jamDecodeDelta(const uint8_t* payload, size_t payloadBytes, uint8_t* out, const uint8_t* prev,
                           uint32_t length) {
    return lzDecode<false>(payload, payloadBytes, out, prev, length);
}

const char* jamDecodeSelf(const uint8_t* payload, size_t payloadBytes, uint8_t* out, uint32_t length) {
    return lzDecode<true>(payload, payloadBytes, out, nullptr, length);
}

bool jamOpen(JamMovie& movie, const char* path) {
    jamClose(movie);
    movie = JamMovie{};
    movie.path = path;
    movie.file = sysFileOpen(path, "rb");
    if (movie.file == nullptr) return fail(movie, "cannot open");
    uint8_t h[jam::kHeaderBytes];
    if (std::fread(h, 1, sizeof h, movie.file) != sizeof h) return fail(movie, "header cut short");
    movie.width = le32(h + 4);
    movie.height = le32(h + 8);
    if (movie.width == 0 || movie.width > jam::kMaxWidth || movie.height == 0 ||
        movie.height > jam::kMaxHeight)
        return fail(movie, "picture size outside 1..320 x 1..240");
    const size_t pixels = size_t(movie.width) * movie.height;
    // A palette chunk must fit as well in a movie smaller than 768 pixels.
    movie.chunk.assign(std::max<size_t>(pixels, jam::kPaletteBytes), 0);
    movie.frames[0].assign(pixels, 0);
    movie.frames[1].assign(pixels, 0);
    return true;
}

int jamReadChunk(JamMovie& movie, uint32_t frameNumber) {
    if (movie.file == nullptr) return 0;
    uint32_t type = 0, method = 0, length = 0;
    size_t payloadBytes = 0;
    if (!readChunk(movie, &type, &method, &length, &payloadBytes)) return 0;
    if (type == jam::kChunkPalette) {
        if (length > jam::kPaletteBytes) return fail(movie, "palette longer than 768 bytes");
        if (length > payloadBytes) return fail(movie, "palette longer than its chunk");
        std::memcpy(movie.palette, movie.chunk.data(), length);
        // The palette travels with the chunk after it, in the same step.
        if (!readChunk(movie, &type, &method, &length, &payloadBytes)) return 0;
    }
    // Ignored chunks still take their step, so frames[n & 1] is shown as it stands.
    if (type != jam::kChunkFrame || method > jam::kMethodRaw) return 1;
    uint8_t* out = movie.frames[frameNumber & 1].data();
    if (length > movie.frames[0].size()) return fail(movie, "frame longer than width x height");
    const char* fault = nullptr;
    if (method == jam::kMethodRaw) {
        if (length > payloadBytes) return fail(movie, "raw frame longer than its chunk");
        std::memcpy(out, movie.chunk.data(), length);
    } else if (method == jam::kMethodDelta) {
        fault = jamDecodeDelta(movie.chunk.data(), payloadBytes, out,
                               movie.frames[(frameNumber + 1) & 1].data(), length);
    } else {
        fault = jamDecodeSelf(movie.chunk.data(), payloadBytes, out, length);
    }
    if (fault != nullptr) return fail(movie, fault);
    return 1;
}

void jamClose(JamMovie& movie) {
    if (movie.file != nullptr) std::fclose(movie.file);
    movie.file = nullptr;
}
