/*
 * Plays one frame of a screen wipe: the counter, length and type in the game state become cover
 * quads for the ordering table, and the counter then moves toward its rest state. A local helper
 * carries the buffer and entry and remembers the points of the latest quad written. Those points
 * go into the clear packet at the end, so the drawing has to come before that copy. The length is
 * written back with the counter because the squash replaces it with 30.
 */
#include "game/render/transition.h"

#include <cstdlib>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"

// Index 0 is full size. The flat tail keeps the height a thin line while the width, read 15
// entries behind it, runs through the first sixteen entries.
const int16_t SquashTable[kSquashTableEntries] = {
    4096, 3072, 2304, 1728, 1296, 972, 729, 546, 410, 307, 230, 172, 129, 97, 72, 54,
    41,   41,   41,   41,   41,   41,  41,  41,  41,  41,  41,  41,  41,  41, 41,
};

Addr32 transitionClearPacket = 0;

namespace {

constexpr int16_t kW = 512, kH = 384;
constexpr int32_t kIrisFullRadius = 200;
constexpr int32_t kLetterboxBar = 72;
constexpr uint32_t kFadeBlendMode = 2;
constexpr uint32_t kPointBytes = 16; // four (x, y) pairs of i16

struct Transition {
    GameState* gs;
    PrimBuffer* buffer;
    Addr32 entry;
    Addr32 lastPoints = 0; // points of the last cover quad written this frame

    // Notes the points of the packet just written, if one was: a quad packet ends with its points.
    void noteWritten(Addr32 cursorBefore) {
        // A builder that writes no packet leaves the cursor where it was, and the points noted
        // earlier then stay in force.
        if (buffer->cursor != cursorBefore) lastPoints = buffer->cursor - kPointBytes;
    }
    void cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Addr32 at) {
        const Addr32 before = buffer->cursor;
        addFlatQuad(gs->tint, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y0), int16_t(x0), int16_t(y1),
                    int16_t(x1), int16_t(y1), buffer, at);
        noteWritten(before);
    }
    void cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { cover(x0, y0, x1, y1, entry); }
    void iris(int32_t radius) {
        const Addr32 before = buffer->cursor;
        buildIrisWipe(radius, buffer, entry);
        noteWritten(before);
    }
    void fade(int32_t grey) {
        const Addr32 before = buffer->cursor;
        addBlendQuad(0, 0, kW, 0, 0, kH, kW, kH, uint8_t(grey), uint8_t(grey), uint8_t(grey), kFadeBlendMode,
                     buffer, entry);
        noteWritten(before);
    }
    void letterbox(int32_t h) {
        cover(0, 0, kW, h);
        // The lower bar comes last, so when it is written its points are the ones the clear packet
        // receives.
        cover(0, kH - h, kW, kH);
    }
    void setViewScale(int axis, int16_t scale) {
        if (gs->camera != nullptr) gs->camera->viewScale[axis] = scale;
    }
    // The squash's bars around a picture of view scales sx (when given) and sy.
    void squash(int index, int sideIndex) {
        const int16_t sy = SquashTable[clampIndex(index)];
        setViewScale(1, sy);
        // The picture shrinks about the middle row, 192. With sy = 3072 the upper bar ends at 48
        // and the lower one starts at 336.
        const int32_t top = ((4096 - sy) * 192) >> 12, bottom = ((4096 + sy) * 192) >> 12;
        cover(0, 0, kW, top);
        cover(0, bottom, kW, kH);
        // A negative side index means the width is not moving yet, or has finished, so the
        // horizontal scale keeps its last value.
        if (sideIndex < 0) return;
        const int16_t sx = SquashTable[clampIndex(sideIndex)];
        setViewScale(0, sx);
        const int32_t left = (4096 - sx) >> 4, right = (4096 + sx) >> 4;
        // The side bars fill only the rows between the upper and lower bars. With sx = 3072 they
        // leave x 64 to 448 open.
        cover(0, top, left, bottom);
        cover(right, top, kW, bottom);
    }
    // A counter that does not start at the length (a caller's fault) stays inside the table.
    static int clampIndex(int i) {
        return i < 0 ? 0 : i >= kSquashTableEntries ? kSquashTableEntries - 1 : i;
    }
};

} // namespace

void runScreenTransition(GameState* gs, Addr32 entry) {
    Transition t{gs, gs->primBuffer, entry};
    int32_t c = gs->transitionCounter, l = gs->transitionLength;
    const int16_t type = gs->transitionType;

    // Every moving type below that draws by proportion divides by the length, so a zero length
    // must be caught first. Nothing is drawn on this frame.
    if (l == 0 && transitionActive(c)) {
        // A transition of no frames is over at once.
        c = c > 0 ? 0 : -1;
    } else if (c > 0) {
        switch (type) {
        case TRANSITION_IRIS:
            // Uncovering starts at radius 0 when c equals l; with l = 20 and c = 5 the radius is
            // 150.
            t.iris((l - c) * kIrisFullRadius / l);
            break;
        case TRANSITION_SLIDE_RIGHT:
            t.cover((l - c) * kW / l, 0, kW, kH);
            break;
        case TRANSITION_SLIDE_LEFT:
            t.cover(0, 0, c * kW / l, kH);
            break;
        case TRANSITION_SLIDE_DOWN:
            t.cover(0, (l - c) * kH / l, kW, kH);
            break;
        case TRANSITION_SLIDE_UP:
            t.cover(0, 0, kW, c * kH / l);
            break;
        case TRANSITION_SQUASH:
            // The squash has a fixed run of 30 steps, whatever length was asked for. It opens as a
            // dot about 7 pixels wide and 3 high, reaches full width at c = 15, and then grows in
            // height.
            if (c == l) c = l = 30;
            t.squash(c, c >= 15 ? c - 15 : -1);
            break;
        case TRANSITION_FADE:
            // With l = 10, c = 5 gives a grey of 127.
            t.fade(c * 255 / l);
            break;
        case TRANSITION_LETTERBOX:
            t.letterbox(c * kLetterboxBar / l);
            break;
        // The hold types draw nothing but still count down.
        default:
            break;
        }
        c -= 1;
    } else if (c <= -2) {
        switch (type) {
        case TRANSITION_IRIS:
            t.iris(-c * kIrisFullRadius / l);
            break;
        case TRANSITION_SLIDE_RIGHT:
            t.cover(0, 0, (l + c) * kW / l, kH);
            break;
        case TRANSITION_SLIDE_LEFT:
            t.cover(-c * kW / l, 0, kW, kH);
            break;
        case TRANSITION_SLIDE_DOWN:
            t.cover(0, 0, kW, (l + c) * kH / l);
            break;
        case TRANSITION_SLIDE_UP:
            t.cover(0, -c * kH / l, kW, kH);
            break;
        case TRANSITION_SQUASH:
            if (-c == l) {
                c = -30;
                l = 30;
            }
            // This is the opening run backwards: the height closes from c = -30, and from c = -15
            // the width follows. The last moving frame, c = -2, reads entries 28 and 13.
            t.squash(30 + c, c >= -15 ? 15 + c : -1);
            break;
        case TRANSITION_FADE:
            t.fade((l + c) * 255 / l);
            break;
        case TRANSITION_LETTERBOX:
            t.letterbox((l + c) * kLetterboxBar / l);
            break;
        default:
            break;
        }
        c += 1;
    } else if (c == 0) {
        // The last uncovering frame of a squash leaves the vertical scale at 3072, so the idle
        // state has to put it back to full size.
        for (int axis = 0; axis < 3; ++axis)
            t.setViewScale(axis, kCameraScaleOne);
    } else if (type == TRANSITION_LETTERBOX) {
        // A held letterbox keeps its two bars and leaves rows 72 to 312 visible, where the other
        // types get a full cover.
        t.letterbox(kLetterboxBar);
    } else {
        // Fully covered, below whatever is linked at entry 0 (text, sprites).
        t.cover(0, 0, kW, kH, entry + kOrderingEntryBytes);
    }

    gs->transitionCounter = int16_t(c);
    gs->transitionLength = int16_t(l);
    if (transitionClearPacket != 0) {
        uint8_t* points = ptr32<uint8_t>(transitionClearPacket + 12, kPointBytes);
        // With no quad written this frame, the corners collapse to one point instead of keeping
        // those of an earlier frame.
        if (t.lastPoints != 0)
            std::memcpy(points, ptr32<uint8_t>(t.lastPoints, kPointBytes), kPointBytes);
        else
            std::memset(points, 0, kPointBytes);
    }
}
