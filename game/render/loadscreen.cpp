/*
 * Draws the screen shown around a level load: a title, a game-over text, or a hint menu when the
 * player comes from the hub. drawLoadScreenFrame runs one whole frame, from picking buffers to
 * swapping and waiting, and calls hintMenu to draw and hintMenuInput to read the pad. The game
 * state's hintIndex carries the outcome: 0 while a choice is open, the chosen hint counted from 1,
 * or -1 when there is no menu. The one screen-clear packet is resized from frame to frame, so its
 * size carries over until it is set again.
 */
#include "game/render/loadscreen.h"

#include <algorithm>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/render/hudsprite.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

// One row per level number, one column per hint. A null marks a hint the level does not have, and
// hintMenu picks its prompt by whether the second or third is present.
const char* const HintTable[kHintLevels][kHintsPerLevel] = {
    {"jump to the teetering rock", "hunt the two hunters", "whack five purple mushrooms"},
    {"climb the bell tower", "free the caged ghouls", "light the four candles"},
    {"ride the coffin lift", "cross the crypt bridge", "smash the mad doctor's jars"},
    {"scale the bionic launch tower", "cross the data bus bridges", nullptr},
    {"break the temple gong", "beat the three masters", nullptr},
    {"reach the launch pad", "bat the meteor back", nullptr},
    {"climb the great volcano", "catch the flying lizard", nullptr},
    {"paint the town red", "open the giant safe", nullptr},
    {"crack the dinosaur egg", "fill the stone tub", "find the cave paintings"},
    {"shrink the circuit board", "jump the capacitors", "reset the three chips"},
    {"catch the phantom train", "stop the haunted engine", "clear the ghost tracks"},
    {"land on the asteroid", "fix the space station", "dodge the comet field"},
    {"climb the pagoda", "break the twelve boards", "defeat the dragon dancer"},
    {"get to the funeral on time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"find the items in the given time", nullptr, nullptr},
    {"cool the lava flow", nullptr, nullptr},
    {"escape the chainsaw salon", nullptr, nullptr},
    {"find the way out of the maze", "switch off the maze lights", nullptr},
    {"beat the island boss", nullptr, nullptr},
    {"beat the pork master", nullptr, nullptr},
    {"beat mechaqor", nullptr, nullptr},
    {"beat the last boss", nullptr, nullptr},
};

// Counted from 0, unlike hintIndex, which is this plus 1 once a hint is chosen.
int16_t hintSelection = 0;

namespace {

constexpr int kFarEntry = kOrderingTableEntries - 1;
constexpr int kMapIconRow = 54; // SpawnTable row "mapicon_"
constexpr int kChannelFrame = 12, kPointerFrame = 6;
constexpr int kFoundFrame = 0, kToFindFrame = 2, kBonusFrame = 1, kGoldFrame = 5;
constexpr int kChannelDepth = 540;
// Each picture is shown for two vertical retraces of the 75 Hz screen.
constexpr uint32_t kRefreshHz = 75, kSwapInterval = 2;

// Fields of the screen clear rectangle (a fill-rectangle packet).
constexpr uint32_t kClearY = 14, kClearWidth = 16, kClearHeight = 18;

uint8_t* clearPacket() {
    return ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize);
}
void setClearSize(uint16_t width, uint16_t height) {
    uint8_t* p = clearPacket();
    wr16(p + kClearWidth, width);
    wr16(p + kClearHeight, height);
}
void setClearHeight(uint16_t height) {
    wr16(clearPacket() + kClearHeight, height);
}

// True for a level entered from the hub.
bool hintScreenUp(const GameState* gs) {
    return gs->previousLevel == kHubLevel && gs->currentLevel != 0xFF;
}

const char* hintText(int level, int i) {
    return level >= 0 && level < kHintLevels ? HintTable[level][i] : nullptr;
}

// Where a channel line's left edge lands once projected at the channel-line depth.
int32_t projectedLeft(int32_t x) {
    // At depth 540, x = 100 gives -156 * 320 / 540 = -92, so the edge lands at 164. hintMenu needs
    // this to compare big text with small text, which is placed in screen pixels.
    return (x - 256) * 320 / kChannelDepth + 256;
}

bool goldRemoteHeld(const GameState* gs, int level) {
    // Two level ranges share one mask without overlapping: level 16 uses bit 2, level 27 uses bit
    // 27.
    if (level >= 14 && level <= 22) return (gs->goldMask >> (level - 14)) & 1;
    if (level >= 26 && level <= 29) return (gs->goldMask >> level) & 1;
    return false;
}

} // namespace

// Sets the sprite's x and size itself; the caller supplies row, frame, y and scale.
void hintDrawItem(HudSprite* sprite, const char* text) {
    sprite->x = 100;
    sprite->width = sprite->height = 20;
    drawHudIconByIndex(sprite);
    setTextPos(130, sprite->y);
    textPrint(text, nullptr);
}

void hintDrawItemSelected(HudSprite* sprite, const char* text) {
    hintDrawItem(sprite, text);
    const int32_t y = sprite->y;
    sprite->frame = kPointerFrame;
    sprite->x = 45;
    sprite->y = y + 5;
    sprite->width = sprite->height = 20;
    drawHudIconByIndex(sprite);
    // Only y is put back. The frame and x remain the pointer's, so the caller must set the frame
    // again before drawing another item.
    sprite->y = y;
}

void hintMenu() {
    GameState* gs = gGameState;
    const int level = gs->currentLevel;
    const LevelInfo& info = levelTable[level >= 0 && level < kLevelTableRows ? level : 0];
    const int n = levelRedRemoteCount(level);

    // Ends up as the leftmost edge of the two channel lines and the title, so the channel picture
    // can sit clear of whichever is widest.
    int32_t left = 0;
    const char* lines[2] = {info.channelLine1, info.channelLine2};
    for (int i = 0; i < 2; ++i) {
        // Centred on 360 before projection, which comes out at 104 * 320 / 540 + 256 = 317 on
        // screen.
        const int32_t x = 360 - textWidth(TEXT_BIG, lines[i]) / 2;
        setBigTextPos(x, -48 + 48 * i);
        setBigTextDepth(kChannelDepth);
        textPrintBig(lines[i], nullptr);
        left = i == 0 ? projectedLeft(x) : std::min(left, projectedLeft(x));
    }
    const char* title = levelTitle(level);
    const int32_t titleX = 300 - smallTextWidth(title) / 2;
    setTextPos(titleX, 68);
    textPrint(title, nullptr);
    left = std::min(left, titleX);

    HudSprite sprite{};
    sprite.row = kMapIconRow;
    sprite.frame = kChannelFrame;
    // The channel number selects the picture through the model's texture animation: channel 3
    // passes time 2.
    sprite.time = info.channel - 1;
    sprite.x = left - 80;
    sprite.y = 50;
    sprite.width = sprite.height = 64;
    sprite.scaleX = sprite.scaleY = 4096;
    // Puts the picture behind the nearest entry. The variable is shared by all sprites, so it must
    // go back to 0 before the hint icons are drawn.
    spriteOrderingEntry = 10;
    drawHudIconByIndex(&sprite);
    spriteOrderingEntry = 0;

    const uint8_t found = level >= 0 && level < kLevelCount ? gs->redRemoteBits[level] : 0;
    auto frameOf = [&](int i) { return (found >> i) & 1 ? kFoundFrame : kToFindFrame; };
    if (n <= 1) {
        // A level with no red remotes still gets one line, with a gold or bonus icon in place of
        // the found or to-find one.
        sprite.frame = n == 0 ? (goldRemoteHeld(gs, level) ? kGoldFrame : kBonusFrame) : frameOf(0);
        sprite.y = 120;
        hintDrawItemSelected(&sprite, hintText(level, 0));
    } else {
        static constexpr int32_t kRowsOfTwo[2] = {114, 166}, kRowsOfThree[3] = {100, 140, 180};
        const int32_t* rows = n == 2 ? kRowsOfTwo : kRowsOfThree;
        for (int i = 0; i < n && i < kHintsPerLevel; ++i) {
            sprite.frame = frameOf(i);
            sprite.y = rows[i];
            if (i == hintSelection)
                hintDrawItemSelected(&sprite, hintText(level, i));
            else
                hintDrawItem(&sprite, hintText(level, i));
        }
    }
    const bool choice = hintText(level, 1) != nullptr || hintText(level, 2) != nullptr;
    textPrintCentred(choice ? "choose a hint then press enter to continue" : "press enter to continue", 220);
}

void hintMenuInput() {
    GameState* gs = gGameState;
    const int n = levelRedRemoteCount(gs->currentLevel);
    // A level without red remotes has one line to select, so the selection stays at 0 there.
    const int items = n == 0 ? 1 : n;
    const uint32_t flags = gs->gameFlags;
    // The poll runs with no game flags set, and whatever it does to them is undone by the restore
    // after it.
    gs->gameFlags = 0;
    inputPoll(gs);
    gs->gameFlags = flags;
    const uint32_t pressed = gs->rawPads[0].pressed;
    // Up is taken first if both are pressed, and the selection stops at either end instead of
    // wrapping round.
    if (pressed & PAD_UP) {
        if (hintSelection > 0) --hintSelection;
    } else if (pressed & PAD_DOWN) {
        if (hintSelection < items - 1) ++hintSelection;
    }
    if (pressed & PAD_JUMP) {
        // A value above 0 ends the menu: the next frame no longer takes the branch that calls
        // hintMenu and this function.
        gs->hintIndex = hintSelection + 1;
        setClearHeight(384);
    }
}

void drawLoadScreenFrame() {
    GameState* gs = gGameState;
    // Without a level header there is nothing to draw for; hintIndex becomes -1, and neither the
    // frame count nor the buffers move on.
    if (gs->levelHeader == nullptr) {
        gs->hintIndex = -1;
        setClearHeight(384);
        return;
    }
    const uint32_t t0 = sysGetTickCount();
    uint8_t* clear = clearPacket();
    clear[prim::kColour] = clear[prim::kColour + 1] = clear[prim::kColour + 2] = 0;

    // Switches to the other ordering table and primitive buffer. This must come before anything is
    // drawn, since the sprites write to whichever pair is current.
    gs->drawParity = 1 - gs->drawParity;
    gs->orderingTable = gs->orderingTables[gs->drawParity];
    gs->primBuffer = gs->primBuffers[gs->drawParity];
    primBufferReset(gs->primBuffer);

    const bool hints = hintScreenUp(gs);
    if (!(hints && gs->hintIndex == 0) && gs->lives == 0) textPrintBig("$#2\n\n\n GAME OVER");
    // Has to precede hintMenu, whose sprites link packets into this table.
    clearOrderingTable(gs->orderingTable, kOrderingTableEntries);

    int farEntry = kFarEntry;
    const uint32_t f = gs->frameCount;
    // The first two frames draw the full picture, one for each parity, so both halves of the
    // buffer pair start from a complete screen.
    if (f == 1 || f == 2) {
        if (hints) {
            hintMenu();
        } else {
            if (gs->currentLevel <= kHubLevel && gs->lives != 0)
                textPrintCentred(levelTitle(gs->currentLevel), 160);
            gs->hintIndex = -1;
        }
        setClearHeight(384);
    } else if (f > 2) {
        if (hints && gs->hintIndex == 0) {
            // Only the pointer column is wiped: the text drawn after earlier swaps stays.
            setClearSize(65, 384);
            // One entry nearer than usual, so the wipe is drawn after whatever the farthest entry
            // holds.
            farEntry = kFarEntry - 1;
            hintMenu();
            hintMenuInput();
        } else if (gs->hintIndex > 0) {
            // The pointer wipe left the width at 65, so the full 512 has to be set again once a
            // hint is chosen.
            setClearSize(512, 384);
        } else {
            setClearHeight(224);
        }
    }
    // Gives 0 or 384, the top line of the screen half that belongs to this parity.
    wr16(clear + kClearY, uint16_t(gs->drawParity * 384));
    linkPacket(orderingEntry(gs->orderingTable, farEntry), screenClearPacket);

    flushBigText();
    drawOrderingTable(orderingEntry(gs->orderingTable, kFarEntry));
    // Spins until no earlier swap is waiting, so swaps do not pile up in the board's queue.
    while (grBufferNumPending() != 0) {
    }
    // Two retraces at 75 Hz take 26.67 ms, so the wait that follows rounds up: (2000 + 74) / 75 =
    // 27 ms from t0.
    grBufferSwap(kSwapInterval);
    // The swap is done at the second retrace after the frame began: the frame waits for it as the game
    // frame waits (a tick count below t0, wrapped past 2^32, ends it at once), until the first whole
    // millisecond at or past the retrace.
    sysWaitTicks(t0, (kSwapInterval * 1000 + kRefreshHz - 1) / kRefreshHz);
    // Into the new back buffer: shown at the next swap.
    flushSmallText();
    // Emptied after the flush, or the same text would be drawn again next frame.
    clearTextQueue();
    gs->frameCount += 1;
    setClearHeight(384);
}
