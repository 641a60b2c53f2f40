// The explosion: a flash that plays its texture frames once with a bang and hurts the hero it touches.
// The circuit's bombs burst into clusters of them; the monster city uses its model for the shard bursts
// of collapsing buildings and of its boss.
#pragma once

#include <cstdint>

#include "game/objects/script.h"
#include "game/render/geometry.h"

struct GameState;
struct Model;
struct Object;

inline constexpr char kExplodeName[] = "explode_";
inline constexpr int32_t kExplodeSound = 2321, kExplodeVolume = 92, kExplodeRange = 7500;
inline constexpr int16_t kExplodeBurstLife = 16; // frames a shard burst's pieces live
inline constexpr uint32_t kNotKeyDriven = 0x100000;

struct ExplodeData {
    int32_t frameCounter;
    int32_t frameBudget; // (texture frames - 1) x rate
    uint32_t sound;
    int32_t pitch;
};

// Where a bomb keeps the offsets (x, z) for its next explosion: word kBombOffsetsWord of its script
// area, x in the low half and z in the high half. An explosion spawned as a bomb's child moves by them.
inline constexpr int kBombOffsetsWord = 2;
inline constexpr char kBombName[] = "bomb____";

// A model's texture-frame count: the frame count of its first flip-book (0 without one).
int32_t modelTextureFrames(const Model* model);
// The rate of that flip-book: the ticks each of its frames is shown, at least 1 (1 without one).
int32_t modelTextureRate(const Model* model);

// A shard burst of the level's explosion model at the point; nothing when the level lacks the type.
void explodeBurst(const SVector& at);
// The same at the point moved by a random offset of -range..range-1 on each axis (drawn x, y, z).
void explodeBurstNear(const SVector& at, int32_t range);

void explodeInit(Object* obj, GameState* gs);
void explodeProcess(Object* obj, GameState* gs);
void explodeCollide(Object* obj, GameState* gs);

extern const ObjectScript kExplodeRows[];
