// The text a frame draws, measured through the real text pass: each queued big letter is turned into
// packets by the real flush, one letter at a time, and the screen box of its triangles is taken; the
// small glyphs are read from the queue as the small flush draws them. Installed
// as the frame's big-letter step (measureBigText), it leaves the queue as the flush leaves it, so the
// frame drawn is the game's own.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/screenbox.h"

struct GameState;

// One printed big line: its letters in queue order, at one queued y with x growing.
struct BigLine {
    std::string text; // upper case, a space for each empty cell between letters
    int32_t y = 0, lastX = 0;
    int32_t x = 0; // where its first letter is queued
    ScreenBox box;
    std::vector<ScreenBox> letters; // each letter's own box, in the order of `text` without its spaces
};

// One queued small glyph: its 8 x 8 cell's top-left corner and its character (upper case).
struct SmallGlyph {
    int32_t x, y;
    char c;
};

// One line of small glyphs: glyphs at one y, none more than three cells after the one before.
struct SmallLine {
    std::string text;
    int32_t x, y;
    ScreenBox box; // the cells' box
};

struct MeasuredText {
    std::vector<BigLine> big;
    std::vector<SmallGlyph> small; // box pairs left out
};

// The small glyphs queued so far this frame, in queue order (boxes left out).
std::vector<SmallGlyph> queuedSmallGlyphs();

// Measures the queued text of the frame and spends its big letters as flushBigText does.
MeasuredText measureBigText(GameState* gs);

std::vector<SmallLine> smallLines(const std::vector<SmallGlyph>& glyphs);
std::string bigLinesText(const std::vector<BigLine>& lines);

// What `textFitFaults` finds wrong with a frame's text, one sentence a fault: a big line not whole on
// the screen, two big lines over each other, a small line not whole on the screen.
std::vector<std::string> textFitFaults(const MeasuredText& text);
