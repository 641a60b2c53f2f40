/*
 * Forwards the game's window, message, timing, joystick and frame notices to one installed
 * back-end. Messages posted here wait in a queue of their own, which is drained before the
 * back-end is asked for its messages. A class must be registered before a window can be created
 * under its name, and dispatched messages go to the procedure registered last. The mutex covers
 * only the posted queue; the back-end pointer, the class and the window flag are plain globals.
 */
#include "platform/sys/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

SysBackend gNullBackend;
// Never null: a null back-end is replaced by gNullBackend, so the functions below call through it
// unchecked.
SysBackend* gBackend = &gNullBackend;

std::string gClassName;
SysWindowProc gClassProc = nullptr;
bool gWindowOpen = false;

std::mutex gPostedMutex;
std::deque<SysMessage> gPosted;

bool takePosted(SysMessage& out) {
    std::lock_guard<std::mutex> lock(gPostedMutex);
    if (gPosted.empty()) return false;
    out = gPosted.front();
    gPosted.pop_front();
    return true;
}

// The lock is released before the caller acts, so other threads can still post while
// sysWaitMessage blocks in the back-end.
bool anyPosted() {
    std::lock_guard<std::mutex> lock(gPostedMutex);
    return !gPosted.empty();
}

} // namespace

void SysBackend::messageBox(const char* text, const char* caption) {
    if (text != nullptr) std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text);
}

SysRect sysPlaceWindow(const SysRect& usable, const SysBorders& borders, int w, int h, int minSide) {
    const int roomW = std::max(1, usable.w - borders.left - borders.right);
    const int roomH = std::max(1, usable.h - borders.top - borders.bottom);
    w = std::max(1, w);
    h = std::max(1, h);
    if (w > roomW || h > roomH) {
        // The side that overflows more sets the scale.
        if (int64_t(w) * roomH > int64_t(h) * roomW) {
            // Room 1000 x 700 for 1600 x 900: 1600 * 700 exceeds 900 * 1000, so the width governs
            // and h becomes 562. The height is computed first because it needs the old width;
            // 64-bit products avoid overflow.
            h = int(int64_t(h) * roomW / w);
            w = roomW;
        } else {
            w = int(int64_t(w) * roomH / h);
            h = roomH;
        }
        // The room is applied last, so it wins over minSide. Raising a side can change the shape:
        // 4000 x 100 in that room scales to 1000 x 25, and a minSide of 200 makes it 1000 x 200.
        w = std::min(roomW, std::max(w, minSide));
        h = std::min(roomH, std::max(h, minSide));
    }
    return {usable.x + borders.left + (roomW - w) / 2, usable.y + borders.top + (roomH - h) / 2, w, h};
}

void sysSetBackend(SysBackend* backend) {
    gBackend = backend != nullptr ? backend : &gNullBackend;
}
SysBackend& sysBackend() {
    return *gBackend;
}

bool sysRegisterClass(const char* className, SysWindowProc proc) {
    if (className == nullptr || proc == nullptr) return false;
    gClassName = className;
    gClassProc = proc;
    return true;
}

bool sysCreateWindow(const char* className, const char* title) {
    if (className == nullptr || gClassProc == nullptr || gClassName != className) return false;
    if (!gBackend->createWindow(title)) return false;
    gWindowOpen = true;
    return true;
}

void sysDestroyWindow() {
    if (!gWindowOpen) return;
    // Cleared before the call, so a nested sysDestroyWindow from the back-end returns at once.
    gWindowOpen = false;
    gBackend->destroyWindow();
}

bool sysWindowExists() {
    return gWindowOpen;
}
void sysBringWindowToTop() {
    gBackend->bringWindowToTop();
}
void sysMinimiseWindow() {
    gBackend->minimiseWindow();
}
void sysShowCursor(bool show) {
    gBackend->showCursor(show);
}

bool sysPeekMessage(SysMessage& out) {
    return takePosted(out) || gBackend->peekMessage(out);
}
void sysWaitMessage() {
    if (!anyPosted()) gBackend->waitMessage();
}
void sysPostMessage(const SysMessage& msg) {
    std::lock_guard<std::mutex> lock(gPostedMutex);
    gPosted.push_back(msg);
}

uint32_t sysDispatchMessage(const SysMessage& msg) {
    if (gClassProc == nullptr) return 0;
    return gClassProc(msg.message, msg.wParam, msg.lParam);
}

uint32_t sysDefWindowProc(const SysMessage& msg) {
    return gBackend->defWindowProc(msg);
}

void sysMessageBox(const char* text, const char* caption) {
    gBackend->messageBox(text, caption);
}

uint32_t sysGetTickCount() {
    return gBackend->tickCount();
}

void sysSleep(uint32_t ms) {
    gBackend->sleep(ms);
}

uint32_t sysWaitTicks(uint32_t start, uint32_t ms) {
    for (;;) {
        const uint32_t t = gBackend->tickCount();
        if (t < start || t - start >= ms) return t;
        // The wait ends at its deadline or at the wrap past 2^32, whichever comes first. A sleep may end
        // later than asked, never earlier: the last millisecond is read out.
        const uint64_t left = std::min<uint64_t>(ms - (t - start), (uint64_t(1) << 32) - t);
        // With start 100, ms 16 and a tick of 103, 13 ms are left: it sleeps 12 and polls the
        // rest.
        if (left > 1) gBackend->sleep(uint32_t(left - 1));
    }
}

bool sysLibraryPresent(const char* name) {
    return name != nullptr && gBackend->libraryPresent(name);
}

uint32_t sysJoyGetPos(uint32_t id, SysJoyInfo& out) {
    return gBackend->joyGetPos(id, out);
}
uint32_t sysJoyGetCaps(uint32_t id, SysJoyCaps& out) {
    return gBackend->joyGetCaps(id, out);
}

void sysInputFrame() {
    gBackend->inputFrame();
}

void sysGameFrameBegins() {
    gBackend->gameFrameBegins();
}

void sysLevelBegins(const char* name) {
    gBackend->levelBegins(name);
}

// Posted messages are dropped too, but the back-end stays installed and its destroyWindow is not
// called.
void sysWindowReset() {
    gClassName.clear();
    gClassProc = nullptr;
    gWindowOpen = false;
    std::lock_guard<std::mutex> lock(gPostedMutex);
    gPosted.clear();
}
