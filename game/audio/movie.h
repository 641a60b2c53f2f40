// The movie surface and player as the main loop calls them, and the .jam movie reader: a 16-byte header,
// then chunks of palettes and 8-bit frames compressed against the previous frame or within the frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens the board's screen for movies (640 x 480, two colour buffers); non-zero on success.
int openMovieWindow();
// Plays base + ".jam" with base + ".sag" (when both files open) and then holds the last picture for
// holdMs; returns 0. skippable: Escape, a mouse button or the pause button ends it; losing the focus
// ends any movie.
int moviePlay(const char* basePath, int skippable, int holdMs);
// The video with its sound streamed from memory: 0 played, 1 a file is missing.
int movieRun(const char* jamPath, const char* sagPath, int skippable);
// Shows the movie's frames at framesPerSecond, refilling the sound stream on every pass.
void movieVideoLoop(const char* jamPath, uint32_t framesPerSecond, int skippable);
// Reads the window's waiting messages and the pads once per movie frame: 1 to go on, 0 to stop.
int moviePollSkip(int skippable);

inline constexpr uint32_t kMovieFramesPerSecond = 15;
// How late a movie frame may be by the clock and still be caught up whatever its sound did (ms).
// Catching up is for a busy machine, on which the sound plays on: a frame late by more than this is
// caught up too when its sound is as far past it. A movie later than this whose sound is not was
// stopped (a closed lid), its sound device with it: it goes on at its own pace from the frame it
// reached, in step with its sound. A second, 15 frames, is above a hitch of a few frames.
inline constexpr uint32_t kMovieCatchUpMs = 1000;
// A movie's sound track plays at the stream's start level, whatever volume a voice line set last.
inline constexpr int32_t kMovieVolume = 100; // percent
inline constexpr int kMovieImageWidth = 640;
inline constexpr int kMovieImageHeight = 480;
// An RGB palette entry as the board's 565 pixel; bit 0 is set so that no colour is 0.
uint16_t moviePixel565(uint8_t r, uint8_t g, uint8_t b);
// Writes a w x h frame through the 256-colour table into the 640 x 480 image: source line y goes to
// image line 2y, each pixel doubled; the odd lines are left as they are.
void movieDoubleFrame(const uint8_t* frame, uint32_t w, uint32_t h, const uint16_t table[256],
                      uint16_t* image);

// Called with each frame number as it is shown (tests, the headless run's frame hashes). Null: none.
void movieSetFrameObserver(void (*observer)(uint32_t frameNumber));

namespace jam {
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kChunkHeaderBytes = 16;
constexpr uint32_t kMaxWidth = 320;
constexpr uint32_t kMaxHeight = 240;
constexpr uint32_t kPaletteBytes = 768;
constexpr uint32_t kChunkFrame = 0;
constexpr uint32_t kChunkPalette = 2;
constexpr uint32_t kMethodDelta = 0; // LZ against the previous frame
constexpr uint32_t kMethodSelf = 1;  // LZ within the frame
constexpr uint32_t kMethodRaw = 2;
// Copy tokens: u16, length (t >> 11) + 3, offset field t & 0x7FF.
constexpr uint32_t kMinCopy = 3;
constexpr uint32_t kMaxCopy = 34;
constexpr int32_t kDeltaBias = 1024; // previous frame, same position + field - 1024
constexpr int32_t kSelfBias = 2081;  // this frame, field - 2081 bytes from the output position
constexpr uint32_t kGroupItems = 32;
} // namespace jam

// One open movie. Both frame buffers start zeroed; frame n is built in frames[n & 1], so for the
// delta method the other buffer holds the previous frame.
struct JamMovie {
    std::FILE* file = nullptr;
    std::string path;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> chunk; // one chunk's payload
    std::vector<uint8_t> frames[2];
    uint8_t palette[jam::kPaletteBytes] = {};
    // Why the movie ended before its last chunk (file and fault); empty for a clean end.
    std::string error;
};

// Opens a movie and checks its header (width 1..320, height 1..240); false with movie.error set.
bool jamOpen(JamMovie& movie, const char* path);
// Reads the next chunk for step n (a palette chunk takes the chunk after it in the same step): 1 when
// frames[n & 1] is ready to show (unchanged for ignored chunks and unknown methods), 0 at the end of the
// movie. A malformed chunk ends the movie with movie.error naming the fault.
int jamReadChunk(JamMovie& movie, uint32_t frameNumber);
void jamClose(JamMovie& movie);

// LZ decoders: write exactly `length` bytes to out from `payload`. Delta copies come from prev (also
// `length` bytes) near the same position; self copies from 34..2081 bytes back in out. Null on success,
// else the fault (payload overrun, copy outside its source, copy past the length).
const char* jamDecodeDelta(const uint8_t* payload, size_t payloadBytes, uint8_t* out, const uint8_t* prev,
                           uint32_t length);
const char* jamDecodeSelf(const uint8_t* payload, size_t payloadBytes, uint8_t* out, uint32_t length);
