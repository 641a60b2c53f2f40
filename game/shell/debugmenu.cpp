/*
 * Runs a text menu over tables of MenuItem rows, detects button sequences on the pause screen and
 * moves a free camera from the second pad. debugMenuUpdate draws the current table, then applies
 * the pad to the selected row; a level row is an action whose label names the level to load.
 * gDebugMenu holds the current table and cursor, and the sequence detector sets both when a
 * sequence completes. A table's own cursor rests in the `lo` of its end item, so it has to be
 * saved before another table becomes current.
 */
#include "game/shell/debugmenu.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/core/maths.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/text.h"
#include "game/shell/gamemode.h"
#include "game/shell/pausemenu.h"

namespace {

// Room for up to 14 name characters, the space that ends the name for debugLevelNames, and the
// closing zero.
constexpr int kLabelLength = 16;
constexpr int kLevelNameMax = 13;
constexpr int kMenuLevels = kLevelTableRows + 2; // the level table, then the front end and the ending
constexpr int32_t kFirstGoldLevel = 14, kLastGoldLevel = 22, kFirstBossLevel = 26;

// "LOONEY30 " ... "MAP5 ", "MAP7 ", "MAP8 ": the labels of the level-select items, filled once.
char gLevelLabels[kMenuLevels][kLabelLength];

// The tables hold accessor functions, not addresses, because gGameState is read at the moment of
// the call; an address taken when the tables are initialised would not follow that pointer.
uint32_t* debugFlagsWord() {
    return &gGameState->stateFlags;
}
uint32_t* cheatFlagsWord() {
    return &gGameState->cheatFlags;
}
// This word and the red, silver and gold counts belong to the menu's own record, so editing them
// does not touch silverMask or goldMask.
uint32_t* remoteCheatWord() {
    return &gDebugMenu.remoteCheat;
}
uint32_t* redWord() {
    return &gDebugMenu.redRemotes;
}
uint32_t* silverWord() {
    return &gDebugMenu.silverRemotes;
}
uint32_t* goldCountWord() {
    return &gDebugMenu.goldRemotes;
}
uint32_t* goldMaskWord() {
    return &gGameState->goldMask;
}
uint32_t* tierWord0() {
    return &gGameState->tierCounters[0];
}
uint32_t* tierWord1() {
    return &gGameState->tierCounters[1];
}
uint32_t* tierWord2() {
    return &gGameState->tierCounters[2];
}

// The helpers fill MenuItem by position, so a change to the order of its fields has to be repeated
// in each of them.
constexpr MenuItem toggle(const char* label, MenuWord word, uint32_t mask) {
    return {MENU_TOGGLE, 0, 0, label, word, nullptr, nullptr, mask};
}
constexpr MenuItem number(const char* label, MenuWord word, int32_t lo, int32_t hi) {
    return {MENU_NUMBER, lo, hi, label, word, nullptr, nullptr, 0};
}
constexpr MenuItem action(const char* label, void (*op)()) {
    return {MENU_ACTION, 0, 0, label, nullptr, op, nullptr, 0};
}
constexpr MenuItem submenu(const char* label, MenuItem* menu) {
    return {MENU_SUBMENU, 0, 0, label, nullptr, nullptr, menu, 0};
}
constexpr MenuItem endItem() {
    return {MENU_END, 0, 0, nullptr, nullptr, nullptr, nullptr, 0};
}

void quitGame() {
    menuQuitGame();
}

// The level pages: a first item, a second, then a run of level labels, then the end (and, on the last
// select-only page, the way out).
constexpr int kMaxPageItems = 20;
// Declared ahead because the tables point at each other: mainMenu leads to remoteMenu, whose first
// row leads back to mainMenu.
extern MenuItem mainMenu[];
extern MenuItem levelPages[3][kMaxPageItems];
extern MenuItem selectOnlyPages[3][kMaxPageItems];
extern MenuItem remoteMenu[];
extern MenuItem goldMenu[];

// Row 3 has to stay the collectables row: bindCollectablesMenu and debugMenuStateReset rewrite
// mainMenu[3].submenu by index.
MenuItem mainMenu[] = {
    action("DEBUG MENU + CHEATS OFF", debugCheatsOff),
    toggle("SHORT SHORT STATS", debugFlagsWord, STATE_POSITION_LINE),
    toggle("SHORT STATS", debugFlagsWord, STATE_STATISTICS),
    submenu("COLLECTABLES MENU...", remoteMenu),
    submenu("LEVEL SELECT MENU...", levelPages[0]),
    action("QUIT GAME", quitGame),
    endItem(),
};

MenuItem remoteMenu[] = {
    submenu("MAIN MENU...", mainMenu),
    action("GET ALL REMOTES", cheatGetAllRemotes),
    action("LOSE ALL REMOTES", cheatLoseAllRemotes),
    toggle("remote cheat", remoteCheatWord, 0x1),
    number("...red remotes", redWord, 0, 34),
    number("...silver remotes", silverWord, 0, 28),
    number("...gold remotes", goldCountWord, 0, 13),
    number("TIER ONE COLLECTABLES", tierWord0, 0, 100),
    number("TIER TWO COLLECTABLES", tierWord1, 0, 100),
    number("TIER THREE COLLECTABLES", tierWord2, 0, 100),
    endItem(),
};

// The gold toggle's mask is bound to the level's gold bit each time the menu runs.
constexpr int kGoldToggleItem = 3;
// Replaces remoteMenu on levels that have a gold bit. The toggle has to stay at index
// kGoldToggleItem, and its mask of 0 is only a start value: with no bits to test, drawMenu would
// show YES whatever goldMask held.
MenuItem goldMenu[] = {
    submenu("MAIN MENU...", mainMenu),
    action("GET ALL REMOTES", cheatGetAllRemotes),
    action("LOSE ALL REMOTES", cheatLoseAllRemotes),
    toggle("GOLD REMOTE", goldMaskWord, 0),
    number("TIER ONE COLLECTABLES", tierWord0, 0, 100),
    number("TIER TWO COLLECTABLES", tierWord1, 0, 100),
    number("TIER THREE COLLECTABLES", tierWord2, 0, 100),
    endItem(),
};

MenuItem levelPages[3][kMaxPageItems];
MenuItem selectOnlyPages[3][kMaxPageItems];

// A page: its fixed first items, the levels [first, first + count), then the items after them.
void buildPage(MenuItem* page, std::initializer_list<MenuItem> head, int first, int count,
               std::initializer_list<MenuItem> tail) {
    // No bound is checked here: head, levels, tail and the end item together must fit
    // kMaxPageItems. The fullest pages built below use 18 of the 20 slots, for example 2 + 15 + 1.
    int n = 0;
    for (const MenuItem& item : head)
        page[n++] = item;
    for (int i = 0; i < count; ++i)
        page[n++] = action(gLevelLabels[first + i], debugWarpToLevel);
    for (const MenuItem& item : tail)
        page[n++] = item;
    // A fresh end item has `lo` 0, so rebuilding a page also forgets its saved cursor.
    page[n] = endItem();
}

// The labels come first because each level row keeps a pointer into gLevelLabels, not a copy. The
// pages of each set then link in a ring, 1 to 2 to 3 and back to 1.
void buildLevelPages() {
    for (int i = 0; i < kMenuLevels; ++i) {
        const char* name =
            i < kLevelTableRows ? levelTable[i].fileName : (i == kLevelTableRows ? "map7" : "map8");
        int n = 0;
        // Stops at 14 characters, which leaves indexes 14 and 15 for the space and the zero.
        for (; name[n] != 0 && n < kLabelLength - 2; ++n)
            gLevelLabels[i][n] = char(std::toupper(static_cast<unsigned char>(name[n])));
        gLevelLabels[i][n] = ' ';
        gLevelLabels[i][n + 1] = 0;
    }
    buildPage(levelPages[0],
              {submenu("MAIN MENU...", mainMenu), submenu("LEVEL SELECT MENU 2...", levelPages[1])}, 0, 15,
              {});
    buildPage(levelPages[1],
              {submenu("MAIN MENU...", mainMenu), submenu("LEVEL SELECT MENU 3...", levelPages[2])}, 15, 15,
              {});
    buildPage(levelPages[2],
              {submenu("MAIN MENU...", mainMenu), submenu("LEVEL SELECT MENU 1...", levelPages[0])}, 30, 3,
              {});
    // These pages have no row to the main menu, so a player who has only the level select cannot
    // reach the other debug rows from them.
    buildPage(selectOnlyPages[0], {submenu("LEVEL SELECT MENU 2...", selectOnlyPages[1])}, 0, 14, {});
    buildPage(selectOnlyPages[1], {submenu("LEVEL SELECT MENU 3...", selectOnlyPages[2])}, 14, 16, {});
    buildPage(selectOnlyPages[2], {submenu("LEVEL SELECT MENU 1...", selectOnlyPages[0])}, 30, 1,
              {action("DEBUG MENU + CHEATS OFF", debugMenuClose)});
}

void resetSavedCursors(MenuItem* menu) {
    int i = 0;
    while (menu[i].kind != MENU_END)
        ++i;
    menu[i].lo = 0;
}

// Picks the table behind the collectables row from the current level. Levels 14 to 22 use gold
// bits 0 to 8, so level 16 gives mask 1 << 2 = 4; levels 26 to 31 use the bit of their own number.
// Other levels get remoteMenu, which has counts in place of the toggle.
void bindCollectablesMenu(const GameState* gs) {
    const int32_t level = gs->currentLevel;
    MenuItem* target = remoteMenu;
    if (level >= kFirstGoldLevel && level <= kLastGoldLevel) {
        target = goldMenu;
        goldMenu[kGoldToggleItem].mask = 1u << (level - kFirstGoldLevel);
    } else if (level >= kFirstBossLevel && level < 32) {
        target = goldMenu;
        goldMenu[kGoldToggleItem].mask = 1u << level;
    }
    mainMenu[3].submenu = target;
}

// The end item sits at the index equal to the item count; its `lo` is the menu's saved cursor.
MenuItem& endOf(MenuItem* menu) {
    return menu[menuCountItems(menu)];
}

// Text whose escapes ('$', '@', tabs) act: printed as the format itself.
void printCodes(const char* codes, ...) {
    va_list args;
    va_start(args, codes);
    textPrintV(codes, args);
    va_end(args);
}

// Draws in two passes: the labels from top to bottom, then, back at the home position, the values
// in their own column. A label's length therefore cannot shift the values.
void drawMenu(const MenuItem* menu, int32_t cursor) {
    const int32_t n = menuCountItems(menu);
    // Home, then a darkened box n + 1 lines high behind the items, 22 pairs of cells wide (x 74 to 426):
    // the value column's "    NO" ends at x 418.
    const char header[] = {'$', '\t', '\t', '@', char('A' + n), 'V', 0};
    printCodes(header);
    // The tabs and spaces that lay the columns out are format text, where they move the printer; only
    // the labels are arguments, printed as they stand.
    for (int32_t i = 0; i < n; ++i)
        textPrint(i == cursor ? "\t\t  >> %s\n" : "\t\t \t%s\n", menu[i].label);
    setTextPosRaw(kSmallHomeX, kSmallHomeY);
    for (int32_t i = 0; i < n; ++i) {
        textPrint("\t\t ");
        const MenuItem& item = menu[i];
        if (item.kind == MENU_TOGGLE) {
            // A toggle whose mask has several bits reads YES only when all of them are set.
            const bool on = (*item.word() & item.mask) == item.mask;
            textPrint(on ? "\t\t\t\t\t\t\t\t\tYES   " : "\t\t\t\t\t\t\t\t\t    NO");
        } else if (item.kind == MENU_NUMBER) {
            textPrint("\t\t\t\t\t\t\t\t\t%d", int(*item.word()));
        }
        // Printed for rows without a value too, so that the second pass stays level with the
        // labels.
        textPrint("\n");
    }
}

// The change per press for number rows. The tests run in order, so with several of these buttons
// held the first match wins: PAD_CAMERA_RT with PAD_DUCK gives 10.
int32_t stepOf(uint32_t held) {
    if (held & PAD_CAMERA_RT) return 10;
    if (held & PAD_DUCK) return 100;
    if (held & PAD_DUCK2) return 1000;
    return 1;
}

// The old menu's cursor is stored first, while `current` still points at it; after the switch it
// would be written into the new menu's end item.
void enterMenu(MenuItem* menu) {
    debugMenuSaveCursor();
    gDebugMenu.current = menu;
    gDebugMenu.cursor = endOf(menu).lo;
}

void leaveMenu() {
    leavePause(gGameState);
}

// Fills the pages during static initialisation, so they hold rows and an end item even before
// debugMenuStateReset has run. Without an end item menuCountItems would not know where to stop.
const bool kPagesBuilt = [] {
    buildLevelPages();
    return true;
}();

} // namespace

DebugMenuState gDebugMenu{mainMenu, 0, 0, 0, 0, 0, 0};

// A row holds the steps, the word and bits to flip, the number of steps and the progress. The
// length has to equal the number of steps listed: the unused steps are 0, which no press can
// match, so too large a length could never be completed.
CheatSequence cheatSequences[kCheatSequences] = {
    {{0x2, 0x40, 0x8, 0x80, 0x1, 0x4, 0x20, 0x2, 0x40, 0x8}, debugFlagsWord, STATE_NORMAL_PLAY, 10, 0},
    {{0x20, 0x1, 0x80, 0x4, 0x40, 0x8}, cheatFlagsWord, CHEAT_NO_DAMAGE, 6, 0},
    {{0x4, 0x4, 0x40, 0x1, 0x20, 0x80, 0x2}, cheatFlagsWord, CHEAT_LEVEL_SELECT, 7, 0},
    {{0x80, 0x8, 0x2, 0x20, 0x1, 0x40}, cheatFlagsWord, CHEAT_LEVEL_TIMER, 6, 0},
    {{0x1, 0x20, 0x4, 0x80, 0x8, 0x40, 0x2, 0x1, 0x20}, cheatFlagsWord, CHEAT_EVERY_VOICE, 9, 0},
    {{0x40, 0x2, 0x80, 0x8, 0x4}, cheatFlagsWord, CHEAT_MENU_VOICE, 5, 0},
    {{0x8, 0x80, 0x20, 0x4, 0x2, 0x1}, cheatFlagsWord, CHEAT_NO_LIFE_LOST, 6, 0},
    {{0x4, 0x20, 0x1, 0x40, 0x80, 0x2}, cheatFlagsWord, CHEAT_BOSS_MODEL, 6, 0},
};

// The page is found by subtracting the first id of its set, so the three ids of a set have to stay
// consecutive. An unknown id gives mainMenu.
MenuItem* debugMenu(DebugMenuId id) {
    (void)kPagesBuilt;
    switch (id) {
    case DEBUG_MENU_MAIN:
        return mainMenu;
    case DEBUG_MENU_LEVELS_1:
    case DEBUG_MENU_LEVELS_2:
    case DEBUG_MENU_LEVELS_3:
        return levelPages[id - DEBUG_MENU_LEVELS_1];
    case DEBUG_MENU_SELECT_ONLY_1:
    case DEBUG_MENU_SELECT_ONLY_2:
    case DEBUG_MENU_SELECT_ONLY_3:
        return selectOnlyPages[id - DEBUG_MENU_SELECT_ONLY_1];
    case DEBUG_MENU_REMOTES:
        return remoteMenu;
    case DEBUG_MENU_GOLD:
        return goldMenu;
    }
    return mainMenu;
}

// Clearing the record leaves `current` null, hence the assignment after it. The saved cursors live
// in the tables, not in the record, so they are cleared one table at a time.
void debugMenuStateReset() {
    buildLevelPages();
    gDebugMenu = DebugMenuState{};
    gDebugMenu.current = mainMenu;
    for (MenuItem* menu : {mainMenu, remoteMenu, goldMenu, levelPages[0], levelPages[1], levelPages[2],
                           selectOnlyPages[0], selectOnlyPages[1], selectOnlyPages[2]})
        resetSavedCursors(menu);
    mainMenu[3].submenu = remoteMenu;
    cheatSequenceReset();
}

int32_t menuCountItems(const MenuItem* menu) {
    int32_t n = 0;
    while (menu[n].kind != MENU_END)
        ++n;
    return n;
}

void debugMenuSaveCursor() {
    if (gDebugMenu.current != nullptr) endOf(gDebugMenu.current).lo = gDebugMenu.cursor;
}

// One frame of the menu. Drawing comes before input, so a press shows its effect on the next
// frame. The collectables row is bound first, so that entering it leads to the table for this
// level.
void debugMenuUpdate(GameState* gs) {
    bindCollectablesMenu(gs);
    if (gDebugMenu.current == nullptr) gDebugMenu.current = mainMenu;
    if (gs->player != nullptr) gs->player->flags |= kPlayerHoldFlag;
    MenuItem* menu = gDebugMenu.current;
    const int32_t n = menuCountItems(menu);
    if (n == 0) return;
    // A cursor outside the table, such as one kept from a longer menu, falls back to the first row
    // before it is used as an index.
    if (gDebugMenu.cursor < 0 || gDebugMenu.cursor >= n) gDebugMenu.cursor = 0;
    drawMenu(menu, gDebugMenu.cursor);

    const PadState pad = gameModePad(gs);
    const int32_t step = stepOf(pad.held);
    // The cursor wraps at both ends: with six rows, up from 0 goes to 5 and down from 5 goes to 0.
    if (pad.pressed & PAD_UP) gDebugMenu.cursor = gDebugMenu.cursor == 0 ? n - 1 : gDebugMenu.cursor - 1;
    if (pad.pressed & PAD_DOWN) gDebugMenu.cursor = gDebugMenu.cursor == n - 1 ? 0 : gDebugMenu.cursor + 1;
    MenuItem& item = menu[gDebugMenu.cursor];
    // Left and jump share a branch: both set a toggle, lower a number and enter a sub-menu. An
    // action needs jump itself, so left on an action row does nothing.
    if (pad.pressed & (PAD_LEFT | PAD_JUMP)) {
        switch (item.kind) {
        case MENU_TOGGLE:
            *item.word() |= item.mask;
            break;
        case MENU_NUMBER:
            *item.word() = uint32_t(int32_t(*item.word()) - step);
            break;
        case MENU_SUBMENU:
            enterMenu(item.submenu);
            // Returns at once because `item` still refers to a row of the menu just left.
            return;
        case MENU_ACTION:
            if (pad.pressed & PAD_JUMP) item.action();
            return;
        default:
            break;
        }
    } else if (pad.pressed & PAD_RIGHT) {
        if (item.kind == MENU_TOGGLE) *item.word() &= ~item.mask;
        if (item.kind == MENU_NUMBER) *item.word() = uint32_t(int32_t(*item.word()) + step);
    }
    // Clamps the selected number on every frame, pressed or not, so resting the cursor on a value
    // out of range is enough to pull it in. The signed reading matters: 0 less 1 becomes -1 and
    // then the minimum, where unsigned it would become the maximum. Red remotes at 30 plus a step
    // of 10 gives 40, stored as 34.
    if (item.kind == MENU_NUMBER) {
        const int32_t v = int32_t(*item.word());
        *item.word() = uint32_t(v < item.lo ? item.lo : v > item.hi ? item.hi : v);
    }
}

void cheatSequenceReset() {
    for (CheatSequence& c : cheatSequences)
        c.progress = 0;
    gDebugMenu.previousPress = 0;
}

// Follows all sequences side by side on the raw first pad. It runs only in pause mode with
// PAD_DUCK or PAD_DUCK2 held; letting go of both, or leaving the pause, drops the progress made.
void cheatSequenceUpdate(GameState* gs) {
    const PadState& raw = gs->rawPads[0];
    if (gs->gameMode != GAME_MODE_PAUSE || !(raw.held & (PAD_DUCK | PAD_DUCK2))) {
        cheatSequenceReset();
        return;
    }
    // The held buttons are masked out, so pressing one of them neither advances nor breaks a
    // sequence.
    const uint32_t pressed = raw.pressed & ~uint32_t(PAD_DUCK | PAD_DUCK2);
    // A press counts only when the frame before had none, so the second of two presses on
    // consecutive frames is ignored.
    if (pressed != 0 && gDebugMenu.previousPress == 0) {
        for (CheatSequence& c : cheatSequences) {
            // A wrong button sets the progress to 0 and is not tried again as a first step. For
            // the sequence starting 0x4, 0x4, 0x40, pressing 0x4 three times gives progress 1, 2,
            // 0.
            c.progress = (pressed & c.steps[c.progress]) ? uint16_t(c.progress + 1) : 0;
            if (c.progress < c.length) continue;
            *c.target() ^= c.mask;
            const uint32_t mask = c.mask;
            // Clears every sequence, so the steps just entered cannot also count towards another
            // one.
            cheatSequenceReset();
            shellServices().playSound(kCheatSound, 91, 64, 100);
            gDebugMenu.current = mask == CHEAT_LEVEL_SELECT ? selectOnlyPages[0] : mainMenu;
            gDebugMenu.cursor = endOf(gDebugMenu.current).lo;
            break;
        }
    }
    // Also runs after a completed sequence and replaces the 0 that the reset stored, so the
    // finishing press still needs a frame without a press after it.
    gDebugMenu.previousPress = pressed;
}

void debugFreeCamera(GameState* gs) {
    CameraState* camera = gs->camera;
    if (camera == nullptr) return;
    const uint32_t held = gs->pads[1].held;
    struct Direction {
        uint32_t bits;
        // Multiplied by 256 on a circle of 4096, so 16 of these make a full turn: PAD_RIGHT's 4
        // adds 1024, a quarter turn.
        int32_t offset; // 256ths of a turn
    };
    // The diagonals before the single directions, so that a diagonal is not read as its first arrow.
    static constexpr Direction kDirections[] = {
        {PAD_UP | PAD_RIGHT, 6},
        {PAD_DOWN | PAD_RIGHT, 2},
        {PAD_DOWN | PAD_LEFT, 14},
        {PAD_UP | PAD_LEFT, 10},
        {PAD_UP, 8},
        {PAD_RIGHT, 4},
        {PAD_DOWN, 16},
        {PAD_LEFT, 12},
    };
    int16_t& pitch = camera->freeAngles[0];
    int16_t& heading = camera->freeAngles[2];
    SVector& p = camera->freePosition;
    // While PAD_PAUSE is held, up and down change the height and the horizontal movement is
    // skipped.
    if (held & PAD_PAUSE) {
        if (held & PAD_UP) p.z = int16_t(p.z + 100);
        if (held & PAD_DOWN) p.z = int16_t(p.z - 100);
    } else {
        for (const Direction& d : kDirections) {
            if ((held & d.bits) != d.bits) continue;
            const int32_t angle = (heading + d.offset * 256) & 4095;
            // Moves 100 units along the angle; the shift by 12 removes the 4096 scale of the sine
            // and cosine. With heading 0, PAD_UP gives angle 2048, whose cosine is -4096, so y
            // grows by 100 and x stays.
            p.x = int16_t(p.x + ((100 * rsin(angle)) >> 12));
            p.y = int16_t(p.y - ((100 * rcos(angle)) >> 12));
            break;
        }
    }
    // The mask keeps the heading in 0 to 4095 across zero: 16 - 32 = -16 becomes 4080.
    if (held & PAD_CAMERA_LT) heading = int16_t((heading - 32) & 4095);
    if (held & PAD_CAMERA_RT) heading = int16_t((heading + 32) & 4095);
    // Tilts by 16 a frame and stops short of a quarter turn either way: from 0, down halts at 1008
    // and up at 3088, which is 4096 - 1008. The arrows still move the position as well unless
    // PAD_PAUSE is held.
    if (held & 0x40000000) {
        const int32_t a = pitch & 4095;
        if ((held & PAD_DOWN) && !(a >= 1008 && a <= 2048)) pitch = int16_t((a + 16) & 4095);
        if ((held & PAD_UP) && !(a >= 2048 && a <= 3088)) pitch = int16_t((a - 16) & 4095);
    }
}

void freeCameraMarkerDraw(GameState*) {
    // The marker model is a debug asset the game data does not carry: nothing to draw.
}

// STATE_NORMAL_PLAY is flipped, not set, so this counts on the flag being clear while the menu is
// open. cheatFlags is left as it is.
void debugCheatsOff() {
    leaveMenu();
    gGameState->stateFlags ^= STATE_NORMAL_PLAY;
    gShellGame.debugOverlay = 0;
}

// The way out of the select-only pages: it withdraws the level select alone and leaves the other
// cheat bits and STATE_NORMAL_PLAY unchanged.
void debugMenuClose() {
    leaveMenu();
    gGameState->cheatFlags &= ~uint32_t(CHEAT_LEVEL_SELECT);
}

// Copies the label up to its first blank or 13 characters; the bank name is the same text without
// its digits, so "MAP7 " gives "MAP7" and "MAP". An empty label gives two empty names.
void debugLevelNames(const char* label, char* level, char* bank) {
    int n = 0, b = 0;
    for (; n < kLevelNameMax && label[n] != 0 && label[n] != ' ' && label[n] != '\t' && label[n] != '\n';
         ++n) {
        level[n] = label[n];
        if (!std::isdigit(static_cast<unsigned char>(label[n]))) bank[b++] = label[n];
    }
    level[n] = 0;
    bank[b] = 0;
}

// Takes the level from the label of the selected row, so it works only as the action of a level
// row, with gDebugMenu.cursor already moved to that row.
void debugWarpToLevel() {
    GameState* gs = gGameState;
    const MenuItem& item = gDebugMenu.current[gDebugMenu.cursor];
    char level[kLevelNameMax + 1], bank[kLevelNameMax + 1];
    debugLevelNames(item.label, level, bank);
    shellServices().setNextLevel(bank, level, gs);
    gs->gameMode = GAME_MODE_PLAY;
}

// Sets silver bits 0 to 27, 28 in all, and gold bits 0 to 8 and 26 to 29, 13 in all; these totals
// match the upper limits of the remote counts in remoteMenu.
void cheatGetAllRemotes() {
    gGameState->silverMask = 0x0FFFFFFF;
    gGameState->goldMask = 0x3C0001FF;
}

void cheatLoseAllRemotes() {
    gGameState->silverMask = 0;
    gGameState->goldMask = 0;
}

// Prefers the object name and falls back to the script name; with neither, only the text position
// changes.
void debugPrintInstanceLabel(const Object* obj, int32_t x, int32_t y) {
    if (obj == nullptr || obj->def == nullptr) return;
    // The names are copied as 8 bytes that need not end in a zero; the ninth byte stays 0 and ends
    // the string for %s.
    char name[9] = {};
    const Addr32 objectName = obj->def->objectName();
    const Addr32 scriptName = obj->def->scriptName();
    setTextPosRaw(x, y);
    if (objectName != 0) {
        std::memcpy(name, ptr32<char>(objectName, 8), 8);
        textPrint("\"%s\"", name);
    } else if (scriptName != 0) {
        std::memcpy(name, ptr32<char>(scriptName, 8), 8);
        textPrint("<%s>", name);
    }
}
