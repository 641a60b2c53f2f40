// Television menus: a menu object (`tvmenu__`) owns the button objects (`tvbutn__`) of its placement's
// group. Once every button stands, the menu links each button to its neighbours below, above, right and
// left by probing the level, the stick moves the selection along those links, and presses run signals
// of the level's event language. `ctrlbutn` hosts the key-binding screen.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/shell/menustick.h"

struct CameraState;
struct Placement;
struct GameState;
struct KeyConfigScreen;

inline constexpr int32_t kTvMenuSound = 2080;
inline constexpr int32_t kTvProbeReach = 2500;
inline constexpr uint16_t kTvNoLink = 0xFFFF;
inline constexpr int32_t kCtrlCameraDistance = 3100;

enum TvMenuState : uint32_t {
    TVMENU_WAITING = 0, // for its buttons
    TVMENU_ACTIVE = 2,
    TVMENU_CLOSING = 3,
};
enum TvButtonState : uint32_t {
    TVBUTN_APPEARING = 1,
    TVBUTN_SHOWN = 2,
    TVBUTN_CLOSING = 3,
};
enum TvLink : int { TVLINK_BELOW = 0, TVLINK_ABOVE = 1, TVLINK_RIGHT = 2, TVLINK_LEFT = 3 };

// The menu's parameter block (level image, 26 bytes read).
inline constexpr uint32_t kTvMenuParamBytes = 26;
struct TvMenuParams {
    Addr32 back, select, tail, tongue; // Signals
    int16_t x, y, z;                   // where the hero is held while the menu is up; all 0: not held
    int16_t noRearm;
    int16_t yaw;
};
struct TvMenuData {
    uint32_t state;
    int16_t pressed;
    int16_t buttonCount;
    int16_t active;
    uint8_t ready;
    // The stick as the selected button reads it (direction: a TvLink + 1, 0 centred). A push moves the
    // selection at once; a held stick moves it again when the button's blink re-arms it (`canMove`).
    MenuStick stick;
};
// A button's parameter block (level image, 12 bytes).
struct TvButtonParams {
    Addr32 press;  // Signal
    uint32_t kind; // 0..3: the model pair and the frame table
    char tag[4];   // "quit" quits; kind 1: the first byte is the fixed frame
};
struct TvButtonData {
    ObjectRef menu;
    uint16_t links[4];
    uint16_t groupIndex;
    uint8_t toggle, selected;
    uint8_t loopFirst, loopLast;
    uint8_t canMove;
    uint8_t startFrame, appearEnd, spare[2];
    uint8_t blinkCount;
    uint32_t state;
};

// The first live "tvmenu__" of the object list that is not closing, or null.
Object* findActiveTvMenu(GameState* gs);
// Group index of the menu's first selected button, -1 for none.
int32_t findSelectedTvButton(Object* menu);
void resetTvMenuButtons(Object* menu);
void tvmenuClose(Object* menu, GameState* gs);
// Closes the menu of the object's placement group at once: every member's object is killed and its
// placement hidden, whether or not the members stand in view.
void tvmenuCloseAtOnce(Object* obj);
// Whether the placement belongs to a closed menu: a member of a group whose television menu's placement
// is hidden (never opened, or closed since). A respawn leaves such placements hidden.
bool tvmenuPlacementClosed(const Placement* placement);
// One try at linking the buttons: true once every member stands and the links are made.
bool tvmenuLayout(Object* menu, GameState* gs);
void tvmenuPlacePlayer(Object* menu, GameState* gs);
// The cinematic camera's position spline has reached its last key (its cursor time is at least the
// track's total time minus 1); a camera without a spline has arrived.
bool cameraSplineFinished(const CameraState* camera);
// The camera plays a cinematic spline: mode 5, both spline slots set and the spline not yet finished.
bool cameraSplinePlaying(const CameraState* camera);

void tvmenuInit(Object* obj, GameState* gs);
void tvmenuProcess(Object* obj, GameState* gs);
void tvbutnInit(Object* obj, GameState* gs);
void tvbutnProcess(Object* obj, GameState* gs);
void ctrlbutnInit(Object* obj, GameState* gs);
// The key-binding screen that the `ctrlbutn` television runs.
KeyConfigScreen& ctrlbutnScreen();
void ctrlbutnProcess(Object* obj, GameState* gs);

extern const ObjectScript kTvMenuRows[];
