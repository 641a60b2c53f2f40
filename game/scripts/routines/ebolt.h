// The electric bolt: one object whose model, 760 units long along x, is placed at its start point,
// turned toward a target and stretched to reach it, with a glow on the target point. The cow arena's
// lever and zappers and the city boss shoot it.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"

struct FxParticle;
struct GameState;

inline constexpr int32_t kBoltModelLength = 760;
inline constexpr uint32_t kBoltGlowFlags = 0x8000; // the glow draws in front of what it sits on

struct BoltData {
    int32_t life;        // frames left; negative: until killed
    ObjectRef target;
    int32_t targetIndex; // a segment of the target, or negative for the fixed point
    Addr32 glow;         // first of the glow's shard pair, or 0
    Addr32 glowMaterial; // the glow's material when it was made: a reused particle has another
    int32_t fixed[3];    // the aim point for a negative index (and the last point aimed at)
    int16_t segment;
};

// Spawns a bolt as a child of `source` at `start`, aimed at `target` (segment `index`, or the fixed point
// for a negative index); a life of 65535 lives until killed. Null without the "ebolt___" type or a free
// object.
Object* spawnElectricBolt(Object* source, Object* target, int16_t index, const int16_t start[3], uint16_t life);
// Turns and stretches the bolt toward the aim point and moves the glow there.
void aimElectricBolt(Object* bolt, Object* target);
// Moves the fixed aim point of a bolt that aims at one (a negative index), as a beam that is stopped
// short sets its end each frame; the bolt turns toward it when it is next aimed.
void electricBoltSetEnd(Object* bolt, const int32_t end[3]);

void eboltInit(Object* obj, GameState* gs);
void eboltProcess(Object* obj, GameState* gs);

extern const ObjectScript kEboltRows[];
