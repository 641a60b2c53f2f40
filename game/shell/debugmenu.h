// The debug menu (text items: toggles, numbers, actions, sub-menus) that MENU opens while the normal
// game flag is clear, the eight button sequences entered on the pause screen that switch the hidden
// options, the free camera and the object label of the debug displays.
#pragma once

#include <cstdint>

struct GameState;
struct Object;

enum MenuItemKind : uint32_t {
    MENU_TOGGLE = 0,
    MENU_NUMBER = 1,
    MENU_ACTION = 2,
    MENU_SUBMENU = 3,
    MENU_END = 4,
};

struct MenuItem;
using MenuWord = uint32_t* (*)();

// One row of a menu; a menu is an array ended by an end item, whose `lo` keeps the menu's cursor.
struct MenuItem {
    uint32_t kind;
    int32_t lo; // number: minimum; end item: the saved cursor
    int32_t hi; // number: maximum
    const char* label;
    MenuWord word;     // toggle, number: the word it shows and changes
    void (*action)();  // action
    MenuItem* submenu; // sub-menu: the first item of that menu
    uint32_t mask;     // toggle: the bits it sets and clears
};

// The menus the tests and the sequences name.
enum DebugMenuId : int {
    DEBUG_MENU_MAIN,
    DEBUG_MENU_LEVELS_1,
    DEBUG_MENU_LEVELS_2,
    DEBUG_MENU_LEVELS_3,
    DEBUG_MENU_SELECT_ONLY_1,
    DEBUG_MENU_SELECT_ONLY_2,
    DEBUG_MENU_SELECT_ONLY_3,
    DEBUG_MENU_REMOTES,
    DEBUG_MENU_GOLD,
};
MenuItem* debugMenu(DebugMenuId id);

// The debug menu's state and the cheat words its remote menu shows.
struct DebugMenuState {
    MenuItem* current;
    int32_t cursor;
    uint32_t remoteCheat;   // bit 0x1: the remote cheat
    uint32_t redRemotes;    // 0..34
    uint32_t silverRemotes; // 0..28
    uint32_t goldRemotes;   // 0..13
    uint32_t previousPress; // the sequence detector's pressed buttons of the previous frame
};
extern DebugMenuState gDebugMenu;
void debugMenuStateReset();

// Mode 4, each frame.
void debugMenuUpdate(GameState* gs);
// Stores the cursor in the current menu's end item (when the debug mode is left).
void debugMenuSaveCursor();
// Items before the end item.
int32_t menuCountItems(const MenuItem* menu);

// The button sequences.
inline constexpr int kCheatSequences = 8;
inline constexpr int kCheatStepsMax = 10;
inline constexpr int32_t kCheatSound = 2050;
struct CheatSequence {
    uint32_t steps[kCheatStepsMax];
    uint32_t* (*target)();
    uint32_t mask;
    uint16_t length;
    uint16_t progress;
};
extern CheatSequence cheatSequences[kCheatSequences];
void cheatSequenceReset();
void cheatSequenceUpdate(GameState* gs);

// The free camera (mode 0 with the free-camera debug flag) and its marker.
void debugFreeCamera(GameState* gs);
void freeCameraMarkerDraw(GameState* gs);

// Menu actions.
void debugCheatsOff();
void debugMenuClose();
void debugWarpToLevel();
void cheatGetAllRemotes();
void cheatLoseAllRemotes();

// The level and bank names of a level-select label ("HORROR2 " -> "HORROR2" and "HORROR"); each out
// holds at least 14 characters.
void debugLevelNames(const char* label, char* level, char* bank);

// The object's type name between double quotes at (x, y), or its script name between < and >.
void debugPrintInstanceLabel(const Object* obj, int32_t x, int32_t y);
