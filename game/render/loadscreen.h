// Whole frames drawn while a level loads: the load screen and, when the player comes from the hub,
// the hint screen on which one of the level's hints is chosen before the level starts.
#pragma once

#include <cstdint>

struct HudSprite;

inline constexpr int kHintsPerLevel = 3;
inline constexpr int kHintLevels = 30;

// Per level 0..29 its three hints; null where the level has fewer.
extern const char* const HintTable[kHintLevels][kHintsPerLevel];

// The highlighted hint, 0-based; level loading sets it to 0 before the hint screen.
extern int16_t hintSelection;

// One complete frame of the load screen: clear, text, ordering table, buffer swap. While the hint
// screen is up it reads the pad from the fourth frame on and leaves the chosen hint (1..3) in the game
// state's hintIndex.
void drawLoadScreenFrame();
// Queues this frame's hint screen: channel lines, title, pictures, hints and prompt.
void hintMenu();
// Moves the highlight with UP and DOWN; JUMP confirms it.
void hintMenuInput();
void hintDrawItem(HudSprite* sprite, const char* text);
void hintDrawItemSelected(HudSprite* sprite, const char* text);
