// State-hash traces of whole headless runs. Every `every` frames the run adds one line: the frame, the
// game state hash, the level being played, the hero's position and state. The lines are compared with
// tests/golden/trace/<name>.trace, so a later change to anything the run meets shows as the first line
// that differs. Only with VUZ_UPDATE_GOLDEN=1 set is the stored trace rewritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameState;

// One trace line for the state after frame `frame`.
std::string stateTraceLine(const GameState* gs, uint32_t frame);

// A frame observer (for frameSetObserver) that adds a line every `every` frames to the collected lines.
void stateTraceStart(uint32_t every);
void stateTraceObserve(GameState* gs);
const std::vector<std::string>& stateTraceLines();

// Adds a test failure naming the first differing line when `lines` differ from the stored trace.
void expectGoldenTrace(const char* name, const std::vector<std::string>& lines);
