// The SDL2 back-end: a real resizable window showing the board's front buffer after each buffer
// swap (scaled, aspect kept), the keyboard as Windows key messages, and two joysticks (opened when they
// are plugged in, also after start-up, or when a slot frees; a game controller drives player 0 before a
// plain joystick; an unplugged one reads as unplugged; a button tapped between two frames is held for
// one). The window opens whole
// inside the desktop's usable area, its frame included. Alt+Enter switches between the window and full
// screen; the window's size and Alt+Enter's choice are kept in the settings file for the next run. Only
// in full screen does the window minimise when it loses the focus, and only a minimised window is
// restored when the focus comes back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sys/window.h"

class SdlBackend : public SysBackend {
  public:
    // Null when SDL's video cannot start.
    static std::unique_ptr<SdlBackend> create();
    ~SdlBackend() override;

    // Posts a close when game frame `frames` - 1 begins (movie frames do not count). Negative: never.
    void setFrameLimit(int64_t frames) { frameLimit_ = frames; }
    // Full screen (on the desktop's mode) instead of a window; at any time. Set before createWindow it
    // forces full screen; else the window opens as Alt+Enter last left it.
    void setFullscreen(bool on);

    bool createWindow(const char* title) override;
    void destroyWindow() override;
    void bringWindowToTop() override;
    void minimiseWindow() override;
    void showCursor(bool show) override;
    bool peekMessage(SysMessage& out) override;
    void waitMessage() override;
    void messageBox(const char* text, const char* caption) override;
    uint32_t tickCount() override;
    void sleep(uint32_t ms) override;
    void inputFrame() override;
    void gameFrameBegins() override;
    uint32_t joyGetPos(uint32_t id, SysJoyInfo& out) override;
    uint32_t joyGetCaps(uint32_t id, SysJoyCaps& out) override;

    // Shows the board's front buffer (called after every buffer swap).
    void present();

  private:
    SdlBackend() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int64_t frameLimit_ = -1;
    uint32_t framesPlayed_ = 0;
    bool closePosted_ = false;
    bool focused_ = true;
    bool focusOwed_ = false; // a close arrived while unfocused: the focus message goes first
};
