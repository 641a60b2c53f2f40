// The save screen: a television menu of sixteen buttons (fifteen file slots and "back") on which the
// player loads, saves, overwrites and deletes save files, with its messages and yes/no dialog.
// The screen runs on its own record; the television menu that hosts it sets the selected button.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/shell/savefile.h"

struct GameState;
struct Placement;

inline constexpr int kSaveScreenButtons = 16;
inline constexpr int kSaveBackButton = 15;
inline constexpr uint16_t kNoLink = 0xFFFF;
inline constexpr uint32_t kSaveScreenClosing = 15;
inline constexpr int32_t kSaveScreenSound = 2080;

// A file button: its name (empty = no file), state and the two animations that show empty (17, 20)
// or holding a file (21, 21), and its links below, above, right and left.
struct TvButton {
    char fileName[kSaveNameLength];
    uint32_t state;
    uint16_t animations[2];
    uint16_t links[4];
};

struct SaveScreen;
using SaveScreenOperation = void (*)(SaveScreen* screen, GameState* gs);

struct SaveScreenDialog {
    const char* title;
    const char* first;
    const char* second;
    SaveScreenOperation firstOperation;
    SaveScreenOperation secondOperation;
};

// Screen flags bits.
enum SaveScreenFlags : uint16_t {
    SAVE_SCREEN_SET_UP = 0x1,
    SAVE_SCREEN_COUNT_SHIFT = 1, // bits 1-4: files listed, mod 16
    SAVE_SCREEN_FIRST_OPTION = 0x20,
};

struct SaveScreen {
    // Parameter block.
    int32_t mode;           // 0 load, otherwise save
    Addr32 exitSignal;      // run on leaving
    Addr32 afterLoadSignal; // run when the "#2LOADing" message ends after a load (0 none)
    // The screen's placement (null: none). Leaving closes the screen when this placement is hidden
    // (flag 0x80) once the exit Signal has run: the Signal is what hides it.
    const Placement* placement;
    // State.
    uint32_t state;
    uint16_t flags;
    uint8_t bigFrames;
    uint8_t smallFrames;
    int16_t messageX, messageY;
    char message[kSaveErrorTextLength];
    SaveScreenDialog dialog;
    Addr32 pendingStream;
    int32_t selected; // the selected button, -1 none (set by the hosting menu)
    bool menuInput;   // the hosting menu reacts to the stick (off while a dialog is up)
    TvButton buttons[kSaveScreenButtons];
};

// Per frame, while a button is selected and the screen is not closing.
void saveScreenUpdate(SaveScreen* screen, GameState* gs);
void saveScreenSetup(SaveScreen* screen, GameState* gs);
void saveScreenMenu(SaveScreen* screen, GameState* gs);
void saveScreenDialog(SaveScreen* screen, GameState* gs);
void saveScreenPostMessage(SaveScreen* screen, int32_t frames, const char* text, int16_t x, int16_t y);
void saveScreenSetDialog(SaveScreen* screen, const char* title, const char* first, const char* second,
                         SaveScreenOperation firstOperation, SaveScreenOperation secondOperation);
void saveScreenClearDialog(SaveScreen* screen);

// Button services.
void linkTvButtonGrid(SaveScreen* screen);
void tvButtonSetFileName(TvButton* button, const char* name);
void tvButtonSetEmpty(TvButton* button);
// The line under a file button: its percent and letter ("100" for a file saved at 100 percent).
void saveScreenPercentText(const char* name, char* out, int outSize);

// File actions on the selected button; a load gives 1 when the file was read.
int32_t saveScreenLoad(SaveScreen* screen, GameState* gs);
void saveScreenSave(SaveScreen* screen, GameState* gs);
void saveScreenOverwrite(SaveScreen* screen, GameState* gs);
void saveScreenDelete(SaveScreen* screen, GameState* gs);
void saveScreenAbortSave(SaveScreen* screen, GameState* gs);
void saveScreenAbortDelete(SaveScreen* screen, GameState* gs);
