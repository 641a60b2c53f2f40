// The window, its message queue and the other user-interface services the game expects of the
// operating system, as our own stand-ins. A back-end (SDL2 or headless) sits behind them; the game
// reaches them only through the functions below.
#pragma once

#include <cstdint>

// Message numbers, with the values the window procedure was written against.
enum SysMessageId : uint32_t {
    WM_SETFOCUS = 0x0007,
    WM_PAINT = 0x000F,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_LBUTTONDOWN = 0x0201,
    WM_RBUTTONDOWN = 0x0204,
    MM_MCINOTIFY = 0x03B9,
};

inline constexpr uint32_t SC_SCREENSAVE = 0xF140;
inline constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
inline constexpr uint32_t MCI_NOTIFY_FAILURE = 0x0008;

struct SysMessage {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};

using SysWindowProc = uint32_t (*)(uint32_t message, uint32_t wParam, uint32_t lParam);

// Position and buttons of a joystick: axes 0..65535, bit n of buttons = button n + 1 held.
struct SysJoyInfo {
    uint32_t x;
    uint32_t y;
    uint32_t buttons;
};

// Axis ranges of a joystick.
struct SysJoyCaps {
    uint32_t xMin, xMax;
    uint32_t yMin, yMax;
};

// Error codes of the joystick calls.
inline constexpr uint32_t JOYERR_NOERROR = 0;
inline constexpr uint32_t JOYERR_UNPLUGGED = 167;

// A rectangle on the desktop, in pixels.
struct SysRect {
    int x, y, w, h;
};

// The window manager's frame around a window's client area, in pixels on each side.
struct SysBorders {
    int top, left, bottom, right;
};

// Where a window whose client area would be w x h opens in the desktop's usable area (the screen less
// its panels): the size is kept when the client and its frame fit there, else scaled down to fit with
// its shape kept (never below minSide on a side, unless the area itself is smaller); the frame is
// centred in the area, so its title bar and edges are on the screen. Returns the client area.
SysRect sysPlaceWindow(const SysRect& usable, const SysBorders& borders, int w, int h, int minSide);

// What a back-end provides. Every entry has a do-nothing default, so a back-end overrides only what
// it has.
class SysBackend {
  public:
    virtual ~SysBackend() = default;

    virtual bool createWindow(const char* /*title*/) { return true; }
    virtual void destroyWindow() {}
    virtual void bringWindowToTop() {}
    virtual void minimiseWindow() {}
    virtual void showCursor(bool /*show*/) {}
    // Takes the next queued message; false when the queue is empty.
    virtual bool peekMessage(SysMessage& /*out*/) { return false; }
    // Blocks until a message is queued.
    virtual void waitMessage() {}
    virtual uint32_t defWindowProc(const SysMessage& /*msg*/) { return 0; }
    // Null text: nothing to show.
    virtual void messageBox(const char* text, const char* caption);
    // Milliseconds, wrapping at 2^32.
    virtual uint32_t tickCount() { return 0; }
    // Gives up the processor for at least ms milliseconds of the tick clock. The default does nothing:
    // it suits a clock that moves only as it is read, which the reads of the wait then move on.
    virtual void sleep(uint32_t /*ms*/) {}
    // The game is about to read its input (a game frame's, a movie's, or a wait's between frames).
    virtual void inputFrame() {}
    // A game frame begins: its input is read next. Movie frames and waits between frames do not come
    // here.
    virtual void gameFrameBegins() {}
    // A level begins: its first game frame is the next to begin. `name` is its level file's name
    // without directory and ".dfx".
    virtual void levelBegins(const char* /*name*/) {}
    virtual bool libraryPresent(const char* /*name*/) { return true; }
    virtual uint32_t joyGetPos(uint32_t /*id*/, SysJoyInfo& /*out*/) { return JOYERR_UNPLUGGED; }
    virtual uint32_t joyGetCaps(uint32_t /*id*/, SysJoyCaps& /*out*/) { return JOYERR_UNPLUGGED; }
};

// Installs the back-end (null: one that does nothing). The back-end stays owned by the caller.
void sysSetBackend(SysBackend* backend);
SysBackend& sysBackend();

// Window class and window.
bool sysRegisterClass(const char* className, SysWindowProc proc);
bool sysCreateWindow(const char* className, const char* title);
void sysDestroyWindow();
bool sysWindowExists();
void sysBringWindowToTop();
void sysMinimiseWindow();
void sysShowCursor(bool show);

// Message queue. Messages posted (from any thread) come before the back-end's own; a wait returns at
// once while one is queued.
bool sysPeekMessage(SysMessage& out);
void sysWaitMessage();
void sysPostMessage(const SysMessage& msg);
// Hands a message to the procedure of the window class; 0 when no class is registered.
uint32_t sysDispatchMessage(const SysMessage& msg);
uint32_t sysDefWindowProc(const SysMessage& msg);

// Message box (standard error when the back-end has none).
void sysMessageBox(const char* text, const char* caption);

// GetTickCount's stand-in: milliseconds, wrapping at 2^32.
uint32_t sysGetTickCount();

// Gives up the processor for at least ms milliseconds; no message is handled meanwhile. The tick clock
// is not read.
void sysSleep(uint32_t ms);

// Waits until the tick count has moved at least ms past start, handling no message; a tick count below
// start (it wrapped past 2^32) ends the wait at once. The wait sleeps to within a millisecond of its
// end (the deadline, or the wrap when that comes first) and reads the tick count for the rest, so that
// it ends on the first tick that ends it rather than a sleep's slack later. Returns that tick count.
uint32_t sysWaitTicks(uint32_t start, uint32_t ms);

// Whether a library of the given name could be loaded.
bool sysLibraryPresent(const char* name);

// Joysticks 0 and 1.
uint32_t sysJoyGetPos(uint32_t id, SysJoyInfo& out);
uint32_t sysJoyGetCaps(uint32_t id, SysJoyCaps& out);

// The game calls this first when it reads a frame's input.
void sysInputFrame();
// The game calls this when a game frame begins, before the frame reads its input.
void sysGameFrameBegins();
// The game calls this before the first game frame of each level, with the level file's name.
void sysLevelBegins(const char* name);

// Clears the registered class and the window (tests).
void sysWindowReset();
