#include "game/core/window.h"

#include "game/audio/audio.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

uint32_t appInactive = 0;
uint32_t lastKeyDown = 0;
uint32_t lastKeyUp = 0;

namespace {

using MessageHandler = uint32_t (*)(const SysMessage& msg);

uint32_t onClose(const SysMessage&) {
    gLoopState.quit = 1;
    return 0;
}

uint32_t onSetFocus(const SysMessage&) {
    appActivate();
    return 0;
}

uint32_t onKillFocus(const SysMessage&) {
    appDeactivate();
    return 0;
}

// The screen saver never starts while the game runs.
uint32_t onSysCommand(const SysMessage& msg) {
    if (msg.wParam == SC_SCREENSAVE) return 0;
    return sysDefWindowProc(msg);
}

// A finished CD track plays the level's music again; one that failed part-way closes the device.
uint32_t onMciNotify(const SysMessage& msg) {
    const AudioSettings& audio = gGameState->audio;
    if (msg.lParam != audio.cdDeviceId || audio.cdOpen == 0) return 0;
    if (msg.wParam == MCI_NOTIFY_SUCCESSFUL) cdCheckMusic(0, 0);
    if (msg.wParam == MCI_NOTIFY_FAILURE) cdPlayFailed();
    return 0;
}

// Command 100 would open the about box; the window has no menu that sends it.
uint32_t onCommand(const SysMessage&) {
    return 0;
}

uint32_t onKeyDown(const SysMessage& msg) {
    lastKeyDown = msg.wParam;
    keyDownMessage(&gGameState->rawPads[0]);
    return 0;
}

uint32_t onKeyUp(const SysMessage& msg) {
    lastKeyUp = msg.wParam;
    keyUpMessage(&gGameState->rawPads[0]);
    return 0;
}

struct MessageRow {
    uint32_t message;
    MessageHandler handler;
};

constexpr MessageRow kMessageTable[] = {
    {WM_CLOSE, onClose},           {WM_SETFOCUS, onSetFocus},   {WM_KILLFOCUS, onKillFocus},
    {WM_SYSCOMMAND, onSysCommand}, {MM_MCINOTIFY, onMciNotify}, {WM_COMMAND, onCommand},
    {WM_KEYDOWN, onKeyDown},       {WM_KEYUP, onKeyUp},
};

} // namespace

uint32_t mainWindowProc(uint32_t message, uint32_t wParam, uint32_t lParam) {
    const SysMessage msg{message, wParam, lParam};
    for (const MessageRow& row : kMessageTable) {
        if (row.message == message) return row.handler(msg);
    }
    return sysDefWindowProc(msg);
}

void createMainWindow() {
    if (!sysRegisterClass(kWindowClassName, mainWindowProc)) fatalError("Unable to register window class.");
    if (!sysCreateWindow(kWindowClassName, kWindowTitle)) fatalError("Unable to create window.");
    sysBringWindowToTop();
}

int createMainWindowChecked() {
    createMainWindow();
    return 1;
}

int glideWindowOpen() {
    return grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT,
                        2, 0);
}

// Key-ups of keys let go while the window has no focus never arrive (the system sends the ones it owes
// before the focus goes): every key and button is let go here.
void appDeactivate() {
    inputReleaseAll();
    grSstControl(GR_CONTROL_DEACTIVATE);
    sysShowCursor(true);
    sysMinimiseWindow();
    appInactive = 1;
}

void appActivate() {
    grSstControl(GR_CONTROL_ACTIVATE);
    appInactive = 0;
    sysShowCursor(false);
    sysBringWindowToTop();
    inputReset();
}

void pumpWindowMessages() {
    SysMessage msg;
    while (sysPeekMessage(msg))
        sysDispatchMessage(msg);
}

void pumpMessages() {
    streamRefill();
    pumpWindowMessages();
    if (appInactive == 0) return;
    // The running stream is played out (looked at every millisecond), then the game stands still with
    // its music stopped.
    while (streamIsPlaying()) {
        streamRefill();
        sysSleep(1);
    }
    cdStop();
    while (appInactive != 0) {
        sysWaitMessage();
        pumpWindowMessages();
    }
    cdResume();
}

void windowStateReset() {
    appInactive = 0;
    lastKeyDown = lastKeyUp = 0;
}
