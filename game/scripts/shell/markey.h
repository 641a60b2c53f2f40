// The scrolling sign (markey__) and the hub television's level label (lvllabl_), which draws its text as
// such a sign: the rows of a texture rectangle scroll upward through a window of the model's faces.
#pragma once

#include <cstdint>

struct GameState;
struct Model;
struct Object;

// The sign type data (shared by every sign of the type): u8 ready, windowHeight, rowStep, speed
// (sixteenths of a texel per frame), uLeft, vTop, uRight, a pad byte; then the UV storage, 8 model slots
// of one 16-byte block per face; a label's type data goes on with two u32 slot masks (one per display
// parity), eight u32 slot frames and a u16 height per texture frame.
namespace markey {
inline constexpr uint32_t kReady = 0;
inline constexpr uint32_t kWindowHeight = 1;
inline constexpr uint32_t kRowStep = 2;
inline constexpr uint32_t kSpeed = 3;
inline constexpr uint32_t kULeft = 4;
inline constexpr uint32_t kVTop = 5;
inline constexpr uint32_t kURight = 6;
inline constexpr uint32_t kStorage = 8;
inline constexpr uint32_t kBlockBytes = 16;
inline constexpr uint32_t kSlots = 8;
// Offsets from the end of the UV storage.
inline constexpr uint32_t kSlotMasks = 0;
inline constexpr uint32_t kSlotFrames = 8;
inline constexpr uint32_t kHeights = 40;
// Bytes the type data holds for a type whose models have at most `faces` polygons and whose first
// model's texture animation has `frames` frames.
inline constexpr uint64_t typeDataBytes(uint32_t faces, uint32_t frames, bool label) {
    const uint64_t storage = kStorage + uint64_t(kSlots) * faces * kBlockBytes;
    return label ? storage + kHeights + 2ull * frames : storage;
}
} // namespace markey

// The frame count of the first entry of a model's texture animation (0 without one).
uint32_t markeyUVFrameCount(const Model* model);

void markeyInit(Object* obj, GameState* gs);
void markeyProcess(Object* obj, GameState* gs);
// A label just spawned in front of its television: its level index, the type's frame heights and all
// eight model slots.
void lvllablBuildLabel(Object* label, GameState* gs);
void lvllablProcess(Object* obj, GameState* gs);
