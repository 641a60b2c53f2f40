// Golden frames: the board's front buffer compared by hash with the one reviewed by eye. With
// VUZ_UPDATE_GOLDEN=1 set, the frame is written to tests/golden/render/<name>.png and its hash printed.
#pragma once

// Adds a test failure when the front buffer's hash differs from `hash`.
void expectGoldenFrame(const char* name, const char* hash);
