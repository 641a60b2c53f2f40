// Translation of drawing packets into Glide calls: the alpha combine, chroma key, blend function and
// colour combine picked from each packet's code byte, texture format and semi-transparency mode, then
// triangles, planar quads or lines. The only place where the 3D frame reaches the board.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

// Start of the run: chroma key on (as the start state leaves it), draw mode 0, caches empty.
void packetTranslatorReset();
// The semi-transparency mode 0..3 that persists across packets and frames.
uint32_t packetCurrentDrawMode();

// Translates and draws one packet (never an ordering-table entry).
void drawPacket(Addr32 packet);
// Resets the per-walk caches and draws every packet chained from `first` (entry 3071 of a table).
void drawOrderingTable(Addr32 first);

struct GrVertex;
// The translator's vertex records 0..3 as the last packet left them.
const GrVertex& packetVertex(int i);
