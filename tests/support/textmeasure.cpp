/*
 * Measures queued text and reports where it does not fit. Small glyphs are read straight from the
 * glyph queue and given cell-sized boxes, while each big letter is drawn alone so that its box
 * comes from the packets it produced. Letters are then joined into lines by their positions, and
 * the fault check tests those lines against the screen and each other. Measuring big text changes
 * the global queue, so a second measurement of the same queue finds no big letters.
 */
#include "support/textmeasure.h"

#include <algorithm>
#include <sstream>

#include "game/core/gamestate.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"

namespace {

// Letters outside a to z are returned unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The screen box of the packets written between two cursors of the frame's buffer.
ScreenBox packetsBox(Addr32 from, Addr32 to) {
    ScreenBox box;
    for (Addr32 a = from; a < to;) {
        // Each packet is read as a flat triangle, with its three corner words at bytes 12, 16 and
        // 20.
        const uint8_t* p = ptr32<uint8_t>(a, prim::kFlatTriSize);
        const uint32_t size = rd32(p);
        // A size of zero would keep the address in place and the loop running for ever.
        if (size == 0) break;
        for (int k = 0; k < 3; ++k) {
            const uint32_t xy = rd32(p + 12 + 4 * k);
            box.add(screenX(xy), screenY(xy));
        }
        a += size;
    }
    return box;
}

// The far corner is one cell on. Neighbouring cells share an edge, which overlaps() does not count
// as an overlap.
ScreenBox cellBox(int32_t x, int32_t y) {
    ScreenBox cell;
    cell.add(x, y);
    cell.add(x + kSmallCell, y + kSmallCell);
    return cell;
}

} // namespace

std::vector<SmallGlyph> queuedSmallGlyphs() {
    std::vector<SmallGlyph> glyphs;
    for (int32_t i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        const uint8_t code = uint8_t(e.code);
        if ((code & 0x7F) == '@') {
            ++i; // a box: its second entry holds the size
            continue;
        }
        // The high bit marks big letters, which are measured elsewhere, and spaces have nothing to
        // show.
        if (!(code & 0x80) && code != ' ') glyphs.push_back({e.x, e.y, upper(char(code))});
    }
    return glyphs;
}

// Small glyphs are taken first, while the queue is still whole. The loop then works on a copy,
// because the global queue is cut down to one entry for each flush.
MeasuredText measureBigText(GameState* gs) {
    MeasuredText out;
    out.small = queuedSmallGlyphs();
    GlyphQueue queue = gGlyphQueue;
    for (int32_t i = 0; i < queue.count; ++i) {
        GlyphEntry& e = queue.entries[i];
        const uint8_t code = uint8_t(e.code);
        if (!(code & 0x80) || code == (' ' | 0x80)) continue;
        // With a single entry queued, the packets written between the two cursor readings belong
        // to this letter. Without a primitive buffer both readings are 0 and the box stays empty.
        gGlyphQueue.entries[0] = e;
        gGlyphQueue.count = 1;
        const Addr32 before = gs->primBuffer != nullptr ? gs->primBuffer->cursor : 0;
        flushBigText();
        const Addr32 after = gs->primBuffer != nullptr ? gs->primBuffer->cursor : 0;
        const char c = upper(char(code & 0x7F));
        std::vector<BigLine>& lines = out.big;
        // A new line starts when the height changes or x does not move right, so two texts queued
        // at one height are told apart if the second begins further left.
        if (lines.empty() || lines.back().y != e.y || e.x <= lines.back().lastX) {
            lines.push_back({std::string(1, c), e.y, e.x, e.x, {}, {}});
        } else {
            // Spaces are not in the measured letters, so they are worked out from the distance:
            // three cells apart gives 3 - 1 = 2 spaces, adjacent cells none.
            lines.back().text +=
                std::string(size_t(std::max(0, (e.x - lines.back().lastX) / kBigCell - 1)), ' ');
            lines.back().text += c;
            lines.back().lastX = e.x;
        }
        const ScreenBox letter = packetsBox(before, after);
        lines.back().box.add(letter);
        lines.back().letters.push_back(letter);
        // Blanked in the copy, the letter is not drawn a second time when the queue is put back
        // and flushed later; its packets are already in the buffer.
        e.code = ' ';
    }
    // The big-text position is taken over from the live queue as the flushes left it, before the
    // copy replaces the rest.
    queue.bigX = gGlyphQueue.bigX;
    queue.bigY = gGlyphQueue.bigY;
    gGlyphQueue = queue;
    return out;
}

std::vector<SmallLine> smallLines(const std::vector<SmallGlyph>& glyphs) {
    std::vector<SmallLine> lines;
    int32_t lastX = 0;
    for (const SmallGlyph& g : glyphs) {
        // Besides a change of height or a step back, a gap of more than three small cells splits
        // the line, so separate columns are not measured as one wide box. At exactly three cells
        // the glyph still joins, after two spaces.
        if (lines.empty() || lines.back().y != g.y || g.x <= lastX || g.x - lastX > 3 * kSmallCell) {
            lines.push_back({std::string(1, g.c), g.x, g.y, {}});
        } else {
            // Glyphs closer than a cell (drawn over each other) take no space between them.
            lines.back().text += std::string(size_t(std::max(0, (g.x - lastX) / kSmallCell - 1)), ' ') + g.c;
        }
        lines.back().box.add(cellBox(g.x, g.y));
        lastX = g.x;
    }
    return lines;
}

std::string bigLinesText(const std::vector<BigLine>& lines) {
    std::ostringstream s;
    for (const BigLine& l : lines)
        s << " \"" << l.text << "\" " << l.box;
    return s.str();
}

// Returns one message per fault, so an empty list means that the text fits.
std::vector<std::string> textFitFaults(const MeasuredText& text) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < text.big.size(); ++i) {
        const BigLine& l = text.big[i];
        // A line whose letters wrote no packets has an empty box and is not tested against the
        // screen.
        if (!l.box.empty && !l.box.onScreen()) {
            std::ostringstream s;
            s << "\"" << l.text << "\" at " << l.box << " is not whole on the 512 x 384 screen;"
              << bigLinesText(text.big);
            faults.push_back(s.str());
        }
        // Starting at i + 1 reports each pair once and keeps a line from being compared with
        // itself.
        for (size_t j = i + 1; j < text.big.size(); ++j)
            if (l.box.overlaps(text.big[j].box)) {
                std::ostringstream s;
                s << "\"" << l.text << "\" " << l.box << " overlaps \"" << text.big[j].text << "\" "
                  << text.big[j].box;
                faults.push_back(s.str());
            }
    }
    const std::vector<SmallLine> small = smallLines(text.small);
    for (size_t i = 0; i < small.size(); ++i) {
        const SmallLine& l = small[i];
        if (!l.box.onScreen()) {
            std::ostringstream s;
            s << "small \"" << l.text << "\" at " << l.box << " is not whole on the 512 x 384 screen";
            faults.push_back(s.str());
        }
        for (size_t j = i + 1; j < small.size(); ++j)
            if (l.box.overlaps(small[j].box)) {
                std::ostringstream s;
                s << "small \"" << l.text << "\" " << l.box << " overlaps small \"" << small[j].text << "\" "
                  << small[j].box;
                faults.push_back(s.str());
            }
        // Small lines are also tested against every big line, as the two kinds are kept in
        // separate lists.
        for (const BigLine& b : text.big)
            if (l.box.overlaps(b.box)) {
                std::ostringstream s;
                s << "small \"" << l.text << "\" " << l.box << " lies under \"" << b.text << "\" " << b.box;
                faults.push_back(s.str());
            }
    }
    return faults;
}
