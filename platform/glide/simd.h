// The vector paths of the board's span loops, for tests and benchmarks that compare them: 0 is the
// portable scalar path, 1 SSE2, 2 AVX2. Every path draws the same pixels.
#pragma once

// The best path this CPU runs.
int glideBestSimdLevel();
// Caps the path the span loops take (the board starts at the best); glideReset lifts the cap.
void glideUseSimdLevel(int level);
