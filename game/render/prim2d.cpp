/*
 * Writes flat shapes in screen coordinates into the primitive buffer. A builder claims room, fills
 * a packet at the returned address, links it to the ordering entry and commits its size, which
 * moves the cursor on for the next packet. The iris wipe is put together from flat quads, so its
 * packets take the same route.
 */
#include "game/render/prim2d.h"

#include <cstdlib>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/render/primpacket.h"

namespace {

struct Point {
    int16_t x, y;
};

// Stores x, then y, four bytes per point. The cast keeps the bit pattern, so negative coordinates
// survive.
void writePoints(uint8_t* p, const Point* points, int n) {
    for (int i = 0; i < n; ++i) {
        wr16(p + 4 * i, uint16_t(points[i].x));
        wr16(p + 4 * i + 2, uint16_t(points[i].y));
    }
}

// Header and command word; the code-specific fields start at offset 12.
uint8_t* beginPacket(Addr32 at, uint32_t size, uint8_t r, uint8_t g, uint8_t b, uint8_t code) {
    uint8_t* p = ptr32<uint8_t>(at, size);
    wr32(p + prim::kSize, size);
    wr8(p + prim::kColour, r);
    wr8(p + prim::kColour + 1, g);
    wr8(p + prim::kColour + 2, b);
    wr8(p + prim::kCode, code);
    return p;
}

// `at` must be the address the packet was written to, taken before the commit moves the cursor.
void finishPacket(PrimBuffer* primBuffer, Addr32 entry, Addr32 at, uint32_t size) {
    linkPacket(entry, at);
    primBufferCommit(primBuffer, size);
}

// Claims no room itself; the caller must have done so. The cursor is read afresh on each call, so
// a second polyline lands right after the first.
void writePolyline3(PrimBuffer* primBuffer, Addr32 entry, const Point (&points)[3], uint8_t r, uint8_t g,
                    uint8_t b) {
    const Addr32 at = primBuffer->cursor;
    // The last word, not read by the translator, keeps whatever the buffer held.
    uint8_t* p = beginPacket(at, prim::kPolyline3Size, r, g, b, prim::Polyline3);
    writePoints(p + 12, points, 3);
    finishPacket(primBuffer, entry, at, prim::kPolyline3Size);
}

constexpr int kEdgeSamples = 33;   // points along each screen edge
constexpr int kCircleSamples = 65; // points over half a turn, every 1/128 turn
// Each of the four bands has 32 quads, which need 33 edge points and the circle samples 16 to 48,
// a quarter turn.
constexpr int kBandQuads = 32;

} // namespace

void addFlatQuad(const uint8_t* colour, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2, int16_t x3, int16_t y3, PrimBuffer* primBuffer, Addr32 entry) {
    const Addr32 at = primBufferClaim(primBuffer);
    if (at == 0) return;
    uint8_t* p = beginPacket(at, prim::kFlatQuadSize, colour[0], colour[1], colour[2], prim::FlatQuad);
    const Point points[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    writePoints(p + 12, points, 4);
    finishPacket(primBuffer, entry, at, prim::kFlatQuadSize);
}

void addBlendQuad(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3, uint8_t r, uint8_t g, uint8_t b, uint32_t mode, PrimBuffer* primBuffer,
                  Addr32 entry) {
    const Addr32 at = primBufferClaim(primBuffer);
    if (at == 0) return;
    // The draw-mode word and the quad form one packet with one size, so they are linked together
    // and nothing can come between them.
    constexpr uint32_t size = prim::kFlatQuadSize + prim::kDrawModeBytes;
    uint8_t* p = ptr32<uint8_t>(at, size);
    wr32(p + prim::kSize, size);
    wr32(p + prim::kColour, prim::drawModeWord(mode));
    // Shifting the base lets the usual field offsets serve for the quad behind the draw-mode word.
    uint8_t* q = p + prim::kDrawModeBytes;
    wr8(q + prim::kColour, r);
    wr8(q + prim::kColour + 1, g);
    wr8(q + prim::kColour + 2, b);
    wr8(q + prim::kCode, prim::FlatQuad | prim::kSemi);
    const Point points[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    writePoints(q + 12, points, 4);
    finishPacket(primBuffer, entry, at, size);
}

void addLinePacket(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                   int16_t y3, uint8_t r, uint8_t g, uint8_t b, PrimBuffer* primBuffer, Addr32 entry) {
    // Room for both polylines is claimed at once, so the outline is either complete or absent.
    if (primBufferClaim(primBuffer, prim::kRoomTwo) == 0) return;
    writePolyline3(primBuffer, entry, {{x0, y0}, {x1, y1}, {x3, y3}}, r, g, b);
    writePolyline3(primBuffer, entry, {{x0, y0}, {x2, y2}, {x3, y3}}, r, g, b);
}

// Each quad claims its own room, so a buffer that fills up midway keeps the quads already built
// and drops the rest. A radius of 0 puts all circle points at the centre, and the quads cover the
// whole screen.
void buildIrisWipe(int32_t radius, PrimBuffer* primBuffer, Addr32 entry) {
    int16_t ex[kEdgeSamples], ey[kEdgeSamples];
    for (int i = 0; i < kEdgeSamples; ++i) {
        ex[i] = int16_t(i * 512 / 32);
        ey[i] = int16_t(i * 384 / 32);
    }
    // The circle from angle 0 to half a turn: -cos runs -1..1, so px and py sweep the whole diameter.
    int16_t px[kCircleSamples], py[kCircleSamples];
    for (int k = 0; k < kCircleSamples; ++k) {
        // A full turn is 4096 units, so k = 0, 32 and 64 give -4096, 0 and 4096.
        const int32_t c = -rcos(32 * k);
        const int32_t scaled = fx::mulWrap(c, radius);
        // With radius 100 and k = 64 the offset is 409600 * 512 / 320 >> 12 = 160, so px is 416. A
        // radius of up to 1023 keeps the product within 32 bits.
        px[k] = int16_t(256 + ((fx::mulWrap(scaled, 512) / 320) >> 12));
        py[k] = int16_t(192 + ((fx::mulWrap(scaled, 384) / 240) >> 12));
    }
    const uint8_t* tint = gGameState->tint;
    for (int i = 0; i < kBandQuads; ++i) { // top
        // Sine is cosine a quarter turn (32 samples) away, so px[i + 16] pairs with py[|16 - i|].
        // At i = 0 that is the upper-left diagonal point, at i = 16 the top of the circle. b
        // serves sample i and a serves i + 1.
        const int a = std::abs(15 - i), b = std::abs(16 - i);
        addFlatQuad(tint, ex[i], 0, ex[i + 1], 0, px[i + 16], py[b], px[i + 17], py[a], primBuffer, entry);
    }
    for (int i = 0; i < kBandQuads; ++i) { // bottom
        const int a = std::abs(15 - i), b = std::abs(16 - i);
        // Index 64 - b reflects the top arc through the centre line. The circle points come first
        // here because they are the quad's upper corners.
        addFlatQuad(tint, px[i + 16], py[64 - b], px[i + 17], py[64 - a], ex[i], 384, ex[i + 1], 384,
                    primBuffer, entry);
    }
    // The side bands swap the roles of px and py, and i runs from top to bottom.
    for (int i = 0; i < kBandQuads; ++i) { // left
        const int a = std::abs(15 - i), b = std::abs(16 - i);
        addFlatQuad(tint, 0, ey[i], px[b], py[i + 16], 0, ey[i + 1], px[a], py[i + 17], primBuffer, entry);
    }
    for (int i = 0; i < kBandQuads; ++i) { // right
        const int a = std::abs(15 - i), b = std::abs(16 - i);
        addFlatQuad(tint, px[64 - b], py[i + 16], 512, ey[i], px[64 - a], py[i + 17], 512, ey[i + 1],
                    primBuffer, entry);
    }
}
