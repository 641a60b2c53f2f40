// The one window: its procedure, focus handling and the message service of each loop pass.
#pragma once

#include <cstdint>

extern uint32_t appInactive; // 1 while the window has lost the keyboard focus
extern uint32_t lastKeyDown; // virtual-key code of the last key-down message
extern uint32_t lastKeyUp;   // virtual-key code of the last key-up message

inline constexpr const char* kWindowClassName = "TestCodeWClass";

// Registers the class and creates the window; fatal on failure.
void createMainWindow();
int createMainWindowChecked();
// Opens the board's screen: 512 x 384 at 75 Hz, two colour buffers, no auxiliary buffer.
int glideWindowOpen();

uint32_t mainWindowProc(uint32_t message, uint32_t wParam, uint32_t lParam);
void appActivate();
void appDeactivate();

// Dispatches every queued message.
void pumpWindowMessages();
// The message service of each main-loop pass; while the window is inactive it waits here.
void pumpMessages();

// Forgets focus and key codes (start of a run, tests).
void windowStateReset();
