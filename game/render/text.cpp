/*
 * Turns formatted strings into queued glyphs and draws them when the queue is flushed. textFormat,
 * behind the print functions, interprets the escapes, appends GlyphEntry records and carries each
 * font's print position from call to call. flushText then draws both fonts from the one queue:
 * small glyphs and boxes go straight to the board as triangles, while big letters are lit models,
 * transformed through gTransformRegs and linked into the frame's primitive buffer. Big text falls
 * back to the small font while bigFontDef is null, and the small font needs loadFont to have run.
 */
#include "game/render/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/core/rotation.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/objects/object.h"
#include "game/render/geometry.h"
#include "game/render/hudsprite.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/shell/shell.h"

namespace {
// The queue as the program starts: empty, both fonts at their home positions.
constexpr GlyphQueue startQueue() {
    GlyphQueue q{};
    q.smallX = kSmallHomeX;
    q.smallY = kSmallHomeY;
    q.bigX = kBigHomeX;
    q.bigY = kBigHomeY;
    return q;
}
} // namespace

// Letters printed before any "$" or reset use these defaults.
constinit GlyphQueue gGlyphQueue = startQueue();
FontTextureRecord FontTexture;
constinit BigFontState gBigFont = {kBigTextDepth, int16_t(kBigTextScale / 4096), int16_t(kBigTextScale % 4096)};
ObjectDef* bigFontDef = nullptr;

namespace {

// Top bit of a queued code marks the big font; the low seven bits hold the character.
constexpr uint8_t kBigBit = 0x80;
constexpr uint8_t kBoxCode = 0x40;
constexpr uint32_t kTextureBank = 1u << 21; // the board's 2 MB texture-memory page

struct FontMetrics {
    int32_t cell, lineHeight;
    uint8_t boxCode, bigBit;
    int32_t homeX, homeY;
};
constexpr FontMetrics kFonts[2] = {
    {kSmallCell, kSmallLineHeight, kBoxCode, 0, kSmallHomeX, kSmallHomeY},
    {kBigCell, kBigLineHeight, kBoxCode | kBigBit, kBigBit, kBigHomeX, kBigHomeY},
};

// From 240 design lines to 384 screen lines, so 100 becomes 160; the 64-bit product keeps large
// inputs from overflowing.
int32_t scale240(int32_t y) {
    return int32_t(int64_t(y) * 384 / 240);
}

int32_t& fontX(int font) {
    return font == TEXT_BIG ? gGlyphQueue.bigX : gGlyphQueue.smallX;
}
int32_t& fontY(int font) {
    return font == TEXT_BIG ? gGlyphQueue.bigY : gGlyphQueue.smallY;
}

// The running state of one textFormat call.
struct Printer {
    int font;
    const FontMetrics& m;
    int32_t x, y, leftMargin;
    uint8_t colour = 0;

    // Big text returns to the x at which the call began, or to home after a "$"; small text goes
    // to its home column even if it was placed elsewhere.
    void newline() {
        x = font == TEXT_BIG ? leftMargin : kSmallHomeX;
        y += m.lineHeight;
    }
    // The position advances even when the full queue drops the glyph, so the layout does not
    // depend on the room left.
    void glyph(char c) {
        textQueueGlyph(uint8_t(c) | m.bigBit, x, y, colour);
        x += m.cell;
    }
    // A character taken from a %d, %x or %s argument: only the newline is an escape there.
    void literal(char c) {
        if (c == '\n')
            newline();
        else
            glyph(c);
    }
};

} // namespace

// Also forgets the big font, so big text is drawn small until bigFontDef is set again.
void textStateReset() {
    gGlyphQueue = startQueue();
    bigFontDef = nullptr;
    resetBigTextDepth();
    resetBigTextScale();
}

void textQueueGlyph(int code, int32_t x, int32_t y, int colour) {
    GlyphQueue& q = gGlyphQueue;
    // A full queue drops further glyphs silently.
    if (q.count >= kGlyphQueueEntries) return;
    GlyphEntry& e = q.entries[q.count++];
    // Box entries of both fonts keep their coordinates modulo 256, because drawIconTriangles takes
    // them packed as bytes.
    if ((code & 0x7F) == kBoxCode) {
        e = {int16_t(x & 0xFF), int16_t(y & 0xFF), int8_t(code), 0};
    } else {
        // A big-font code turns negative in int8_t, which is why readers cast it back to uint8_t
        // before testing it.
        e = {int16_t(x), int16_t(y), int8_t(code), uint8_t(colour)};
    }
}

void textFormat(const char* format, int font, va_list args) {
    if (format == nullptr) return;
    const FontMetrics& m = kFonts[font == TEXT_BIG ? 1 : 0];
    Printer p{font, m, fontX(font), fontY(font), fontX(font)};
    const char* s = format;
    for (char c; (c = *s) != '\0'; ++s) {
        switch (c) {
        case '%': {
            // Conversions are a single letter without width or flags: "%5d" drops "%5", prints "d"
            // and takes no argument. A lone "%" at the end stops the scan before the terminator is
            // passed.
            const char k = *++s;
            if (k == '\0') goto done;
            if (k == '%') {
                p.glyph('%');
            } else if (k == 'd' || k == 'x') {
                const int32_t v = va_arg(args, int32_t);
                std::snprintf(gGlyphQueue.scratch, sizeof gGlyphQueue.scratch, k == 'd' ? "%d" : "%x", v);
                for (const char* t = gGlyphQueue.scratch; *t != '\0'; ++t)
                    p.literal(*t);
            } else if (k == 's') {
                // A null string prints nothing, but its argument is still consumed.
                const char* t = va_arg(args, const char*);
                for (; t != nullptr && *t != '\0'; ++t)
                    p.literal(*t);
            }
            break;
        }
        case '\n':
            p.newline();
            break;
        case '\r':
            // Goes to the font's home column, not to leftMargin, unlike a newline in big text.
            p.x = m.homeX;
            break;
        case '$':
            // leftMargin moves as well, so later newlines in this call also return to the home
            // column.
            p.x = p.leftMargin = m.homeX;
            p.y = m.homeY;
            if (font == TEXT_BIG) {
                resetBigTextScale();
                resetBigTextDepth();
            }
            break;
        case '#':
            if (s[1] == '\0') goto done;
            // The digit becomes a number, so "#2" selects colour 2, until the next "#" or the end
            // of the call.
            p.colour = uint8_t(*++s - '0');
            break;
        case '@': {
            // Both size characters must be present; otherwise the scan stops with nothing queued.
            if (s[1] == '\0' || s[2] == '\0') goto done;
            const char a = *++s, b = *++s;
            // A box takes two entries, its corner and then its size, and leaves the print position
            // alone. The first character gives the height and the second the width: "@CB" stores 3
            // and 2, which drawIconTriangles makes 36 lines by 32 pixels.
            textQueueGlyph(m.boxCode, p.x, p.y, 0);
            textQueueGlyph(m.boxCode, b - '@', a - '@', 0);
            break;
        }
        case ' ':
        case '_':
            // Blanks move the position without spending a queue entry.
            p.x += m.cell;
            break;
        case '\t':
            // A fixed advance of four cells, not a jump to a tab stop.
            p.x += 4 * m.cell;
            break;
        default:
            p.glyph(c);
            break;
        }
    }
done:
    // Reached from early stops too, so the next call continues where this one ended.
    fontX(font) = p.x;
    fontY(font) = p.y;
}

void textPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    textFormat(format, TEXT_SMALL, args);
    va_end(args);
}

void textPrintBig(const char* format, ...) {
    va_list args;
    va_start(args, format);
    textFormat(format, TEXT_BIG, args);
    va_end(args);
}

void textPrintV(const char* format, va_list args) {
    textFormat(format, TEXT_SMALL, args);
}

// A coordinate of zero or less keeps the current one, so either can be set alone. y is in 240-line
// units.
void setTextPos(int32_t x, int32_t y) {
    if (x > 0) gGlyphQueue.smallX = x;
    if (y > 0) gGlyphQueue.smallY = scale240(y);
}

// As setTextPos, but y is already in screen lines.
void setTextPosRaw(int32_t x, int32_t y) {
    if (x > 0) gGlyphQueue.smallX = x;
    if (y > 0) gGlyphQueue.smallY = y;
}

// Sets both coordinates whatever their sign, unlike the small font's setters.
void setBigTextPos(int32_t x, int32_t y) {
    gGlyphQueue.bigX = x;
    gGlyphQueue.bigY = scale240(y);
}

int32_t glyphAdvance(int, int, int32_t cellWidth) {
    return cellWidth;
}

// Counts every character, escapes included: "#1AB" measures four cells although two letters show.
int32_t textWidth(int font, const char* string) {
    const int32_t cell = font == TEXT_BIG ? kBigCell : kSmallCell;
    int32_t w = 0;
    for (const char* s = string; s != nullptr && *s != '\0'; ++s)
        w += glyphAdvance(font, *s, cell);
    return w;
}

int32_t smallTextWidth(const char* string) {
    return string != nullptr ? int32_t(std::strlen(string)) * kSmallCell : 0;
}

void textPrintCentred(const char* string, int32_t y) {
    // 256 is the middle of the 512-pixel screen.
    setTextPos(256 - (smallTextWidth(string) >> 1), y);
    textPrint(string, nullptr);
}

namespace {

// Splits a copy of `string` (at most 39 characters) at its newlines.
template <class F> void forEachLine(const char* string, F&& line) {
    char buffer[40];
    // The copy lets newlines be overwritten with terminators and leaves the caller's string
    // untouched. A null string becomes one empty line, so the callback runs at least once.
    std::snprintf(buffer, sizeof buffer, "%s", string != nullptr ? string : "");
    char* start = buffer;
    for (;;) {
        char* nl = std::strchr(start, '\n');
        if (nl != nullptr) *nl = '\0';
        line(start);
        if (nl == nullptr) break;
        start = nl + 1;
    }
}

} // namespace

void textPrintBigLines(const char* string, int32_t y) {
    char colour = 0;
    forEachLine(string, [&](char* line) {
        // The marker is stripped before measuring, so it does not shift the centring. The colour
        // outlives this line and applies to later ones without a marker.
        if (line[0] == '#' && line[1] != '\0') {
            colour = line[1];
            line += 2;
        }
        const int32_t n = int32_t(std::strlen(line));
        // n letters have n - 1 steps between their positions, which puts the first and the last
        // equally far from x = 256.
        setBigTextPos((512 - (n - 1) * kBigCell) / 2, y);
        if (colour == '1')
            textPrintBig("#1%s", line);
        else if (colour == '2')
            textPrintBig("#2%s", line);
        else if (colour == 0)
            textPrintBig(line, nullptr);
        y += kBigLineHeight;
    });
}

void textPrintBigFormatted(const char* text, int32_t y) {
    forEachLine(text, [&](char* line) {
        const int32_t n = int32_t(std::strlen(line));
        // The lower bound keeps a long line from starting too far left.
        setBigTextPos(std::max<int32_t>((512 - (n - 1) * kBigCell) / 2, kBigFormattedMinX), y);
        // Passed as an argument, the line has its own escapes left uninterpreted.
        textPrintBig("#2%s", line);
        y += kBigLineHeight;
    });
}

void textPrintLinesCentred(int font, const char* string, int32_t centreX, int32_t y) {
    forEachLine(string, [&](char* line) {
        int32_t x = centreX - textWidth(font, line) / 2;
        // The minimum also keeps x positive; setTextPos would ignore zero or less and print at the
        // old column.
        if (x < 10) x = 10;
        if (font == TEXT_BIG) {
            setBigTextPos(x, y);
            textPrintBig(line, nullptr);
        } else {
            setTextPos(x, y);
            textPrint(line, nullptr);
        }
        y += kSmallLineHeight;
    });
}

void setBigTextDepth(int32_t depth) {
    gBigFont.depth = depth;
}
void resetBigTextDepth() {
    gBigFont.depth = kBigTextDepth;
}
// The two parts are put together again in drawBigGlyph: 6000 is stored as 1 and 1904, and 1 * 4096
// + 1904 is 6000.
void setBigTextScale(int32_t value) {
    gBigFont.scaleWhole = int16_t(value / 4096);
    gBigFont.scaleFraction = int16_t(value % 4096);
}
void resetBigTextScale() {
    setBigTextScale(kBigTextScale);
}

// --- Drawing ---

void clearTextQueue() {
    gGlyphQueue.count = 0;
}

// Both passes read the same entries and skip the other font's, so the queue may be emptied only
// after the second.
void flushText() {
    flushSmallText();
    flushBigText();
    clearTextQueue();
}

void textDrawGlyph(const GlyphEntry& entry) {
    int code = uint8_t(entry.code) & 0x7F;
    // Both fonts draw lower case as capitals.
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if ((uint8_t(entry.code) & kBigBit) != 0 && bigFontDef != nullptr)
        drawBigGlyph(code, entry.x, entry.y, entry.colour);
    else
        drawSmallGlyph((code - 0x20) & 63, entry.x, entry.y);
}

namespace {

GrVertex screenVertex(int32_t x, int32_t y, float s, float t) {
    GrVertex v{};
    v.x = float(x);
    v.y = float(y);
    // Equal oow at all corners means no perspective across the glyph.
    v.oow = 1.0f;
    v.tmuvtx[0].sow = s;
    v.tmuvtx[0].tow = t;
    v.tmuvtx[0].oow = 1.0f;
    return v;
}

// Text alpha: the constant's alpha (128) whatever the texel.
void setTextAlphaCombine() {
    grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
}

} // namespace

void drawSmallGlyph(int cell, int32_t x, int32_t y) {
    const int column = cell & 15, row = cell >> 4;
    // Cells are 16 texels square and drawn 8 pixels square. The far edge stops at the cell's last
    // texel so that the neighbour does not bleed in: column 1 spans 16 to 31.
    const float s0 = float(column * 16), s1 = float((column + 1) * 16 - 1);
    const float t0 = float(row * 16), t1 = float((row + 1) * 16 - 1);
    const GrVertex a = screenVertex(x, y, s0, t0), b = screenVertex(x + 8, y, s1, t0);
    const GrVertex c = screenVertex(x + 8, y + 8, s1, t1), d = screenVertex(x, y + 8, s0, t1);
    grConstantColorValue4(128, 0, 0, 0);
    setTextAlphaCombine();
    // Text and what lies beneath each at about half strength.
    grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_SRC_ALPHA, GR_BLEND_ZERO, GR_BLEND_ZERO);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    grTexSource(GR_TMU0, FontTexture.startAddress, GR_MIPMAPLEVELMASK_BOTH, &FontTexture.info);
    grDrawTriangle(&a, &b, &c);
    grDrawTriangle(&a, &c, &d);
}

void drawIconTriangles(uint32_t position, uint32_t size) {
    // Both arguments pack x in the low byte and y above it: position 0x2010 gives left 16 and top
    // 32 + 3 = 35.
    const int32_t left = int32_t(position & 255), top = int32_t(position >> 8) + 3;
    const int32_t width = int32_t(size & 255) * 16, height = int32_t(size >> 8) * 12;
    // The vertex colours do not reach the board under this combine; mid grey is kept for clarity.
    auto corner = [](int32_t x, int32_t y) {
        GrVertex v = screenVertex(x, y, 0, 0);
        v.r = v.g = v.b = 128;
        return v;
    };
    const GrVertex tl = corner(left, top), tr = corner(left + width, top);
    const GrVertex bl = corner(left, top + height), br = corner(left + width, top + height);
    // Darkens what lies beneath by the constant colour; adds nothing.
    grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ZERO, GR_BLEND_ZERO);
    grConstantColorValue4(0, 128, 128, 128);
    setTextAlphaCombine();
    guColorCombineFunction(GR_COLORCOMBINE_ITRGB_DELTA0);
    grDrawTriangle(&tl, &tr, &bl);
    grDrawTriangle(&br, &tr, &bl);
}

void flushSmallText() {
    GlyphQueue& q = gGlyphQueue;
    // Text printed after a flush starts at home again, without a "$".
    q.smallX = kSmallHomeX;
    q.smallY = kSmallHomeY;
    for (int32_t i = 0; i < q.count; ++i) {
        const GlyphEntry& e = q.entries[i];
        const uint8_t code = uint8_t(e.code);
        if (code == ' ') continue;
        if (code == kBoxCode) {
            // A box whose size entry was dropped by a full queue is not drawn.
            if (i + 1 >= q.count) break;
            // Advancing i here consumes the size entry, which carries the same code and would
            // otherwise be taken for another box.
            const GlyphEntry& size = q.entries[++i];
            drawIconTriangles(uint32_t(uint8_t(e.x)) + 256u * uint8_t(e.y),
                              uint32_t(uint8_t(size.x)) + 256u * uint8_t(size.y));
        } else if ((code & kBigBit) == 0) {
            textDrawGlyph(e);
        }
    }
}

void flushBigText() {
    const CameraState* camera = gGameState != nullptr ? gGameState->camera : nullptr;
    // Before a level has a camera the engine's own distance stands for the camera's.
    const int32_t cameraProjection = camera != nullptr ? camera->projection : gTransformRegs.projection;
    // Big letters are placed for the default projection distance, so a zoomed camera must not
    // change their size. The camera's distance and near limit are put back after the loop.
    if (cameraProjection != kCameraProjectionDefault) {
        gTransformRegs.projection = kCameraProjectionDefault;
        gTransformRegs.nearLimit = kCameraProjectionDefault / 2;
    }
    GlyphQueue& q = gGlyphQueue;
    q.bigX = kBigHomeX;
    q.bigY = kBigHomeY;
    for (int32_t i = 0; i < q.count; ++i) {
        GlyphEntry& e = q.entries[i];
        const uint8_t code = uint8_t(e.code);
        if (code == ' ' || code == kBoxCode || (code & kBigBit) == 0) continue;
        textDrawGlyph(e);
        // Blanked once drawn, so another flush before the queue is cleared does not draw the
        // letter again.
        e.code = ' ';
    }
    gTransformRegs.projection = cameraProjection;
    gTransformRegs.nearLimit = cameraProjection / 2;
}

namespace {

// The big font's glyph table (the type data of "fonts___"): per glyph i16 model index, a word not
// read, start angles about y and z.
constexpr uint32_t kGlyphEntryBytes = 8;
// Offset of the u16 count of an ObjectDef's model table (read for the big font only).
constexpr uint32_t kObjectDefModelCount = 8;
constexpr int16_t kLightDirection = 2364; // 0.577 in 4.12
constexpr int16_t kTiltBack = 100;
constexpr int32_t kLetterWobble = 150;
constexpr int32_t kBob[5] = {4, 2, 1, 1, 0};

// Glyph number of a character, or -1 when it has none; '-' is glyph 1 ('1') and has its own angles.
int bigGlyphNumber(int code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= 'A' && code <= 'Z') return 10 + code - 'A';
    switch (code) {
    case '!':
        return 36;
    case ',':
        return 37;
    case '.':
        return 38;
    case '-':
        return 1;
    default:
        return -1;
    }
}

} // namespace

void drawBigGlyph(int code, int32_t x, int32_t y, int colour) {
    const ObjectDef* def = bigFontDef;
    const int glyph = bigGlyphNumber(code);
    if (def == nullptr || def->typeData() == 0 || glyph < 0) return;
    const uint8_t* entry =
        ptr32<const uint8_t>(def->typeData() + kGlyphEntryBytes * uint32_t(glyph), kGlyphEntryBytes);
    const int32_t modelIndex = rdI16(entry + 0);

    // Model x to screen right, model z (height) to screen up, model y to depth; stretched from the
    // 320 x 240 design to the 512 x 384 screen.
    const int32_t s = int32_t(gBigFont.scaleWhole) * 4096 + gBigFont.scaleFraction;
    const int16_t S[3][3] = {{int16_t(s * 512 / 320), 0, 0}, {0, 0, int16_t(-s * 384 / 240)}, {0, 4096, 0}};

    int16_t angles[3] = {0, rdI16(entry + 4), rdI16(entry + 6)};
    // The digit 1 laid on its side: 1024 is a quarter of the 4096-unit turn.
    if (code == '-') {
        angles[1] = 1024;
        angles[2] = 0;
    }
    // Adding half of y puts lines at different heights out of step, so they do not move as one. t
    // advances 32 per frame and repeats after 128 frames.
    const int32_t p = int32_t(gGameState != nullptr ? gGameState->frameCount : 0) + (y >> 1);
    const int32_t t = (p & 127) * 32;
    if (colour == 1) {
        // A swing between -512 and +512 over 64 frames, and a bob.
        angles[0] = int16_t(angles[0] - kTiltBack);
        const int32_t u = t & 2047;
        // A triangle wave: u of 0, 512, 1024 and 1536 gives 0, 512, 0 and -512.
        angles[1] = int16_t(angles[1] + (u < 512 ? u : u < 1536 ? 1024 - u : u - 2048));
        int32_t k = (p >> 1) & 7;
        // Folds 0..7 into 0, 1, 2, 3, 4, 3, 2, 1, so the index stays within kBob and the bob runs
        // down and back in 16 frames.
        if ((p >> 1) & 4) k = 8 - k;
        y += kBob[k];
    } else if (colour == 2) {
        // A circling wobble, one turn every 32 frames.
        const int32_t a = (4 * t) & 4095;
        angles[0] = int16_t(angles[0] + ((kLetterWobble * rcos(a)) >> 12));
        angles[1] = int16_t(angles[1] + ((kLetterWobble * rsin(a)) >> 12));
    } else {
        angles[0] = int16_t(angles[0] - kTiltBack);
    }
    int16_t rot[3][3];
    rotMatrix(angles, rot);

    // S x R, a column of R at a time through the engine.
    TransformRegs& r = gTransformRegs;
    std::memcpy(r.rotation, S, sizeof S);
    int16_t m[3][3];
    for (int j = 0; j < 3; ++j) {
        r.v0 = {rot[0][j], rot[1][j], rot[2][j]};
        r.longVector[0] = r.longVector[1] = r.longVector[2] = 0;
        transformRotate();
        for (int i = 0; i < 3; ++i)
            m[i][j] = int16_t(r.rotated[i]);
    }
    std::memcpy(r.rotation, m, sizeof m);
    // Offsets are measured from the screen centre (256, 192). The factor 5 is common to all three
    // axes, so it cancels in the perspective division and leaves the position alone, but it draws
    // the letter at a fifth of the size.
    r.translation[0] = (x - 256) * 5;
    r.translation[1] = (y - 192) * 5;
    r.translation[2] = gBigFont.depth * 5;

    // Light from the right, the front and above, against the letter's normals as R turns them.
    const int32_t dir[3] = {kLightDirection, -kLightDirection, kLightDirection};
    for (int j = 0; j < 3; ++j) {
        // Uses rot and not m, so the screen stretch in S does not distort the lighting. The other
        // two rows are zeroed, which leaves a single light.
        r.lightMatrix[0][j] = int16_t((dir[0] * rot[0][j] + dir[1] * rot[1][j] + dir[2] * rot[2][j]) >> 12);
        r.lightMatrix[1][j] = r.lightMatrix[2][j] = 0;
    }
    for (auto& row : r.colorMatrix) {
        row[0] = 4095;
        row[1] = 2048;
        row[2] = 4095;
    }

    const uint32_t models = rd16(def->raw + kObjectDefModelCount);
    // The index comes from the font's data, so it is checked against the model count before the
    // table is read.
    if (modelIndex < 0 || uint32_t(modelIndex) >= models || def->modelTable() == 0) return;
    const Addr32 ma = rd32(ptr32<const uint8_t>(def->modelTable() + 4 * uint32_t(modelIndex), 4));
    if (ma == 0) return;
    const Model* model = ptr32<const Model>(ma);
    if (model->segmentCount() == 0 || gGameState == nullptr || gGameState->primBuffer == nullptr ||
        gGameState->orderingTable == nullptr)
        return;
    PrimBuffer* buffer = gGameState->primBuffer;
    buffer->cursor =
        drawBigGlyphModel(modelSegment(model, 0), buffer, model, orderingEntry(gGameState->orderingTable, 0));
}

// Expects drawBigGlyph to have loaded the rotation, translation and light registers. It raises the
// packet count itself but hands back the new cursor for the caller to store.
Addr32 drawBigGlyphModel(const ModelSegment* segment, PrimBuffer* primBuffer, const Model* model,
                         Addr32 entry) {
    TransformRegs& r = gTransformRegs;
    Addr32 cursor = primBuffer->cursor;
    if (!segment->hasPolygons()) return cursor;
    const NormalEntry* normals = normalTable();
    for (uint32_t i = segment->firstPolygon(); i <= segment->lastPolygon(); ++i) {
        // The first test keeps the unsigned subtraction from wrapping when end is very small. When
        // room runs out, the remaining polygons are left off.
        if (primBuffer->end < prim::kRoomLetter || cursor > primBuffer->end - prim::kRoomLetter) break;
        const ModelPolygon* polygon = modelPolygon(model, i);
        SVector* v[3] = {&r.v0, &r.v1, &r.v2};
        for (int k = 0; k < 3; ++k) {
            const ModelVertex* mv = modelVertex(model, polygon->vertex(k));
            *v[k] = {mv->x(), mv->y(), mv->z()};
        }
        transformRotTransPers3();
        transformNormalClip();
        if (r.normalClip >= 0) continue; // faces away
        // Taken out before v0 is reused for the normal and the lighting runs on the same
        // registers.
        const uint32_t xy0 = r.screenXY0, xy1 = r.screenXY1, xy2 = r.screenXY2;
        const uint32_t word = polygon->word();
        // An index past the table takes its first normal, as the model emitters do.
        const int16_t* n = normals[polygon->normal() < kNormalTableSize ? polygon->normal() : 0];
        r.v0 = {n[0], n[1], n[2]};
        r.color = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
        r.depthCue = 0;
        transformLightColor();
        uint8_t* p = ptr32<uint8_t>(cursor, prim::kFlatTriSize);
        wr32(p + prim::kSize, prim::kFlatTriSize);
        // Lighting replaces the low three bytes; the top byte of the polygon's word passes through
        // unchanged.
        wr32(p + prim::kColour, uint32_t(r.color.r) | uint32_t(r.color.g) << 8 | uint32_t(r.color.b) << 16 |
                                    (word & 0xFF000000u));
        wr32(p + 12, xy0);
        wr32(p + 16, xy2);
        wr32(p + 20, xy1);
        linkPacket(entry, cursor);
        primBuffer->count += 1;
        cursor += prim::kFlatTriSize;
    }
    return cursor;
}

// --- Font loading ---

void textOutOfMemoryReport(const char* message) {
    // Printed through "%s", so escapes in the message are not interpreted.
    textPrint("%s", message);
    displayFlip();
}

void loadFont() {
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s\\font.3df", dataDirectory);
    Gu3dfInfo info{};
    if (!gu3dfGetInfo(pathBuffer, &info)) {
        diagPrintf("Cannot load font\n");
        fatalFileError("Cannot load font\n%s", pathBuffer, gu3dfFailure());
    }
    // The header is read first because it tells how much memory the texels need; gu3dfLoad then
    // fills that block.
    info.data = ptr32<uint8_t>(memPackAlloc(info.mem_required), info.mem_required);
    if (!gu3dfLoad(pathBuffer, &info)) {
        diagPrintf("Cannot load font\n");
        fatalFileError("Cannot load font 2\n%s", pathBuffer, gu3dfFailure());
    }
    FontTexture.info = {info.header.small_lod, info.header.large_lod, info.header.aspect_ratio,
                        info.header.format, addr32(info.data)};

    uint32_t cursor = textureMemoryNext;
    FontTexture.startAddress = cursor;
    const uint32_t size = grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &FontTexture.info);
    // Without room nothing is downloaded and the allocation mark stays where it was.
    if (cursor + size < textureMemoryEnd) {
        // Compares the pages of the start and of the first byte past the end: 0x1F0000 plus
        // 0x20000 reaches 0x210000, so the texture moves to 0x200000.
        if ((cursor & ~(kTextureBank - 1)) == ((cursor + size) & ~(kTextureBank - 1))) {
            grTexDownloadMipMap(GR_TMU0, cursor, GR_MIPMAPLEVELMASK_BOTH, &FontTexture.info);
        } else {
            // A texture may not straddle a 2 MB page: start it on the next one.
            cursor = (cursor & ~(kTextureBank - 1)) + kTextureBank;
            FontTexture.startAddress = cursor;
            if (cursor + size < textureMemoryEnd)
                grTexDownloadMipMap(GR_TMU0, cursor, GR_MIPMAPLEVELMASK_BOTH, &FontTexture.info);
        }
        textureMemoryNext = cursor + size;
    }
    spriteOrderingEntry = 0;
    // Installed last, because the report prints with the font loaded above.
    memPackSetOutOfMemoryReport(textOutOfMemoryReport);
}
