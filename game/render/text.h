// The text printer. Printing never draws: every entry point formats into the frame-wide GlyphQueue.
// The frame turns queued big glyphs into packets before the ordering table is drawn (flushBigText) and
// draws queued small glyphs straight through Glide after it (flushSmallText), so small text lies on top
// of everything. The small font is a 3DF texture of 4 rows of 16 cells of 16 x 16 texels holding the
// characters ' ' to '_', each shown as an 8 x 8 pixel cell; the big font is the letter models of the
// object type "fonts___".
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/sys/addr32.h"
#include "platform/glide/glide.h"

struct Model;
struct ModelSegment;
struct ObjectDef;
struct PrimBuffer;

inline constexpr int kGlyphQueueEntries = 511;

struct GlyphEntry {
    int16_t x;      // screen x of the cell's left edge (box entries: low 8 bits only)
    int16_t y;      // screen y of the cell's top edge (box entries: low 8 bits only)
    int8_t code;    // character; bit 7 marks the big font; 0x40 / 0xC0 mark a box pair
    uint8_t colour; // the last "#D" digit; chooses the big letters' animation
};
static_assert(sizeof(GlyphEntry) == 6);

struct GlyphQueue {
    GlyphEntry entries[kGlyphQueueEntries];
    int32_t count;
    int32_t smallX, smallY; // defaults 10, 16
    int32_t bigX, bigY;     // defaults 40, 48
    char scratch[16];       // text of a %d or %x conversion
};

extern GlyphQueue gGlyphQueue;

enum TextFont : int { TEXT_SMALL = 0, TEXT_BIG = 1 };

inline constexpr int32_t kSmallCell = 8, kSmallLineHeight = 12;
inline constexpr int32_t kBigCell = 42, kBigLineHeight = 48;
inline constexpr int32_t kSmallHomeX = 10, kSmallHomeY = 16;
inline constexpr int32_t kBigHomeX = 40, kBigHomeY = 48;
inline constexpr int32_t kBigTextDepth = 320;
inline constexpr int32_t kBigTextScale = 16384; // 4.12

// The small font's Glide texture and where it sits in texture memory of unit 0.
struct FontTextureRecord {
    GrTexInfo info;
    FxU32 startAddress;
};
extern FontTextureRecord FontTexture;

// The big font of the current level: the ObjectDef of "fonts___", stored by the level load (null when
// the level has none).
extern ObjectDef* bigFontDef;
// The letters' camera-space depth and their 4.12 scale kept as whole part and fraction.
struct BigFontState {
    int32_t depth;
    int16_t scaleWhole, scaleFraction;
};
extern BigFontState gBigFont;

// Empties the queue and puts positions, depth and scale back to their defaults (start of a run, tests).
void textStateReset();

// --- Printing ---
void textPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void textPrintBig(const char* format, ...) __attribute__((format(printf, 1, 2)));
void textPrintV(const char* format, va_list args);
void textFormat(const char* format, int font, va_list args);
void textQueueGlyph(int code, int32_t x, int32_t y, int colour);

// Small position; x is set only when above 0, y only when above 0 and then scaled by 384/240.
void setTextPos(int32_t x, int32_t y);
void setTextPosRaw(int32_t x, int32_t y);
// Big position, both always set, y scaled by 384/240.
void setBigTextPos(int32_t x, int32_t y);

// Small text centred on x = 256 at y (240-line units); the string is the format.
void textPrintCentred(const char* string, int32_t y);
// Big text, one centred line per newline from y (240-line units); "#1"/"#2" at a line's start picks
// the letters' animation for it and the lines after it.
void textPrintBigLines(const char* string, int32_t y);
// Big text in colour 2, one line per newline from y, each centred but at least at x 40; the text is cut
// to 39 characters.
inline constexpr int32_t kBigFormattedMinX = 40;
void textPrintBigFormatted(const char* text, int32_t y);
// One line per newline, each centred on centreX, at least at x 10.
void textPrintLinesCentred(int font, const char* string, int32_t centreX, int32_t y);

int32_t textWidth(int font, const char* string);
int32_t glyphAdvance(int font, int code, int32_t cellWidth);
int32_t smallTextWidth(const char* string);

void setBigTextDepth(int32_t depth);
void resetBigTextDepth();
void setBigTextScale(int32_t value);
void resetBigTextScale();

// --- Drawing ---
void flushBigText();
void flushSmallText();
void clearTextQueue();
// flushSmallText, flushBigText, clearTextQueue: for screens drawn outside the game frame.
void flushText();

void textDrawGlyph(const GlyphEntry& entry);
void drawSmallGlyph(int cell, int32_t x, int32_t y);
void drawIconTriangles(uint32_t position, uint32_t size);
// One big letter: the glyph's model of the big font at screen (x, y), lit, turned by the colour's
// animation; nothing for a code without a glyph or a level without the font.
void drawBigGlyph(int code, int32_t x, int32_t y, int colour);
// Emits the front-facing polygons of a letter's segment as lit flat triangles at the head of an
// ordering-table entry, while 208 bytes of room remain; returns the new cursor.
Addr32 drawBigGlyphModel(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                         Addr32 orderingEntry);

// --- Font loading ---
// Reads "\font.3df" from the data directory into the arena and downloads it at the texture-memory
// cursor; fatal when the file is missing or unreadable. Installs the arena's on-screen overrun report.
void loadFont();

// The arena's overrun report: the message on screen and one presented frame.
void textOutOfMemoryReport(const char* message);
