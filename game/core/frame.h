// The paced game frame, as far as the main loop calls it.
#pragma once

struct GameState;

inline constexpr unsigned kFrameMilliseconds = 34;

// Reads input, runs one game frame, presents it and waits until 34 ms have passed since it began.
void frameTick(GameState* gs);
