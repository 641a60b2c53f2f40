// Golden frames of drawing scenes: the software board opened in the game's start state, and the check
// that draws a scene's ordering table, presents it and compares the frame with its golden.
#pragma once

#include <string>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "platform/glide/glide.h"
#include "render/model_fixture.h"
#include "support/golden.h"

namespace modelfix {

inline bool openBoard() {
    glideReset();
    packetTranslatorReset();
    if (!grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2,
                      0))
        return false;
    setGlideStartState();
    return true;
}

inline void expectGoldenFrame(const PacketScene& s, const std::string& name, const char* expected) {
    drawOrderingTable(s.entry(kOrderingTableEntries - 1));
    grBufferSwap(0);
    ::expectGoldenFrame(name.c_str(), expected);
    glideReset();
}

} // namespace modelfix
