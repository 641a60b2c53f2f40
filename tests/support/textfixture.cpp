/*
 * Prepares everything text drawing needs, in the order the parts depend on each other: memory
 * space and arena, game and text state, Glide window, font, then the ordering table and primitive
 * buffer. The game state is pointed at that table and buffer at the end. Destroying the board
 * removes the font folder and resets Glide.
 */
#include "support/textfixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/render/geometry.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

// One directory per process: ctest runs tests side by side.
std::filesystem::path testFontDirectory() {
    return std::filesystem::temp_directory_path() / ("vuz_text_test_" + std::to_string(::getpid()));
}

} // namespace

std::string writeTestFont(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path dir = testFontDirectory();
    // Clearing the folder first keeps files of an earlier call in this process from being found.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "font.3df").string();
    EXPECT_TRUE(writeFileBytes(path, bytes));
    // This changes the game's global data directory, and nothing here puts the old one back.
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.string().c_str());
    return path;
}

TextBoard::TextBoard() {
    space32::resetScratch();
    memPackInit();
    memPackSetOutOfMemoryReport(nullptr);
    gameStateReset();
    textStateReset();
    transformRegsReset();
    glideReset();
    packetTranslatorReset();
    EXPECT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    setGlideStartState();
    // Texture allocation goes back to its start before the font is loaded.
    textureMemoryNext = textureMemoryStart;
    // The font file and data directory must be in place before loadFont runs.
    writeTestFont(tex3dfBytes(tex3dfFont(kDemoFontGlyphs)));
    loadFont();
    table = allocScratchOrderingTable();
    clearOrderingTable(table, kOrderingTableEntries);
    buffer = ptr32<PrimBuffer>(memPackAlloc(64 * 1024));
    // The end counts from the buffer's own address, header included.
    buffer->end = addr32(buffer) + 64 * 1024;
    primBufferReset(buffer);
    gGameState->primBuffer = buffer;
    gGameState->orderingTable = table;
}

TextBoard::~TextBoard() {
    std::error_code ec;
    // The error code form does not throw when the folder cannot be removed, which matters in a
    // destructor.
    std::filesystem::remove_all(testFontDirectory(), ec);
    memPackSetOutOfMemoryReport(nullptr);
    glideReset();
}

void TextBoard::fillBackground(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t colour[4] = {r, g, b, 0};
    // The corners go left to right in the top row, then in the bottom row.
    addFlatQuad(colour, 0, 0, 512, 0, 0, 384, 512, 384, buffer, orderingEntry(table, 3071));
    drawOrderingTable(orderingEntry(table, 3071));
    // Table and buffer are emptied after drawing, so the background is not drawn again with the
    // text that follows.
    clearOrderingTable(table, kOrderingTableEntries);
    primBufferReset(buffer);
}
