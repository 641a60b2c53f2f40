// The paced game frame, as far as the main loop calls it.
#pragma once

struct GameState;

inline constexpr unsigned kFrameMilliseconds = 34;

// Reads input, runs one game frame, presents it and waits until 34 ms have passed since it began.
void frameTick(GameState* gs);

struct OrderingTable;
struct PrimBuffer;

// The buffer set of each parity: the ordering tables are taken once at start-up, the primitive
// buffers at each level load. The frame fills the set of drawParity while the other is shown.
extern OrderingTable* orderingTables[2];
extern PrimBuffer* primBuffers[2];
