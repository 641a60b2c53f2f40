// An input script played in a real window. The game runs on the headless back-end (its virtual clock,
// the script's keys, pads and focus, its count of game frames and its frame limit), so it plays frame
// for frame as it does headless; the SDL back-end only shows it: the board's picture in the window, and
// the virtual clock held back to real time, so that the walk is seen at the game's own speed. The
// player's keys, mouse buttons and pads and the window's focus never reach the game (they would make
// the run another than the script's); Alt+Enter still switches full screen, and closing the window
// ends the run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl2/sdlbackend.h"

class SdlScriptedBackend : public HeadlessBackend {
  public:
    // Null, with the events left as they were, when SDL's video cannot start.
    static std::unique_ptr<SdlScriptedBackend> create(std::vector<HeadlessEvent>& events);
    ~SdlScriptedBackend() override;

    void setFullscreen(bool on) { window_->setFullscreen(on); }

    bool createWindow(const char* title) override;
    void destroyWindow() override;
    void bringWindowToTop() override;
    void minimiseWindow() override;
    void showCursor(bool show) override;
    bool peekMessage(SysMessage& out) override;
    void messageBox(const char* text, const char* caption) override;
    uint32_t tickCount() override;

  private:
    SdlScriptedBackend(std::vector<HeadlessEvent> events, std::unique_ptr<SdlBackend> window);
    // Handles the window's own events; a close of the window is kept for the game.
    void pumpWindow();
    // Sleeps while the virtual clock, at `now`, is ahead of real time.
    void pace(uint32_t now);

    std::unique_ptr<SdlBackend> window_;
    bool closeAsked_ = false;
    bool paced_ = false;
    uint32_t virtualStart_ = 0;
    uint64_t realStart_ = 0;
};
