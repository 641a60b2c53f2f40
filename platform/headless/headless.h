// The headless back-end: no window; a virtual clock; scripted input; the fatal message on standard
// error.
//
// The virtual clock moves only while the program polls it: a tick read that directly follows another
// tick read (no other call of the back-end in between) advances it by 1 ms first. A busy wait of
// n ms therefore ends exactly n ms after the time it started from, and runs are reproducible.
//
// Input script, one event a line ('#' starts a comment), frames counted from 0; the events of frame k
// reach the window procedure when frame k's input is read. Frames are the game's input polls, or, with
// countGameFrames, the game frames from the first frame of play (see there):
//   <frame> keydown <vk>        a key goes down (vk: decimal, 0x hex, or a letter or digit)
//   <frame> keyup <vk>          a key goes up
//   <frame> pad <player> <bits> joystick <player> (0 or 1) shows these pad bits from now on
//   <frame> focus-lost | focus-gained | close
//   level <name>                the events after it count their frames from the first game frame of the
//                               next level of that file name (e.g. "horror2") to begin; frames start
//                               again from 0 under it. Events before it still waiting when that level
//                               begins are delivered at once.
// While the window is inactive the program waits for messages: the next scripted event is delivered
// at once, whatever its frame. When the script has nothing left then, focus returns and a close
// follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/window.h"

struct HeadlessEvent {
    uint32_t frame;
    enum Kind : uint8_t { KEY_DOWN, KEY_UP, PAD, FOCUS_LOST, FOCUS_GAINED, CLOSE, LEVEL } kind;
    uint32_t a; // key code, or player
    uint32_t b; // pad bits
    std::string level = {}; // LEVEL: the level file's name, without directory and ".dfx"
};

// The longest level name a `level` line takes (a level file's name, as the level table's are).
inline constexpr size_t kHeadlessLevelNameMax = 31;

// The largest script read: 4 MiB of text.
inline constexpr size_t kHeadlessScriptMaxBytes = size_t(4) << 20;

// Parses a script; false with a message naming the line on a malformed one.
bool headlessParseScript(const std::string& text, std::vector<HeadlessEvent>& out, std::string& error);

class HeadlessBackend : public SysBackend {
  public:
    explicit HeadlessBackend(std::vector<HeadlessEvent> events = {}, uint32_t startTick = 0);
    ~HeadlessBackend() override;

    // Drives the sound output's clock from this clock, and lets a busy poll of the sound move it by
    // 1 ms, as a busy poll of the tick count does.
    void attachSound();
    // Moves the clock on by ms.
    void advanceClock(uint32_t ms);

    // Closes the window when frame `frames` - 1 reads its input, so that the loop leaves after the
    // pass that runs it: exactly `frames` frames. Negative: never.
    void setFrameLimit(int64_t frames) { frameLimit_ = frames; }
    // Frames are game frames (those the game announces with gameFrameBegins), as `vuz` counts them:
    // the script's frame numbers and the frame limit leave the movies' input polls out, so a script
    // works the same with or without movies before it. A poll between game frames after play has
    // begun takes the events of the next game frame; one before play (the boot movies) takes none.
    // When the game polls kWaitPolls times between two frames and none brings an event, it waits for a
    // key (the hint screen before a level): the next event is delivered then, whatever its frame, and
    // past the end of the script a close. Otherwise every input poll is a frame.
    void countGameFrames(bool on) { countGameFrames_ = on; }
    // Whether a wait for a key past the end of the script brings the close (headless: on, so a run
    // never hangs there) or goes on waiting until the window is closed (a window: the game stays on
    // the screen it waits at, as for a player who has not pressed anything yet).
    void closeWaitsPastScriptEnd(bool on) { closeWaitsPastEnd_ = on; }
    // Adds events while the game runs (a test that plays on from what it has seen): their frames count
    // from frame `from` of this run's count (game frames, or polls), and they are taken in frame order
    // with the script's events still to come. Refused (false) while the script waits at a `level` line.
    bool appendEvents(const std::vector<HeadlessEvent>& more, uint32_t from);
    uint32_t framesPolled() const { return framesPolled_; }
    uint32_t gameFramesBegun() const { return gameFrames_; }
    // Whether the script waits at a `level` line for its level to begin.
    bool waitingForLevel() const { return next_ < events_.size() && events_[next_].kind == HeadlessEvent::LEVEL; }
    bool cursorShown() const { return cursorShown_; }
    bool minimised() const { return minimised_; }

    bool createWindow(const char* title) override;
    void destroyWindow() override;
    void bringWindowToTop() override;
    void minimiseWindow() override;
    void showCursor(bool show) override;
    bool peekMessage(SysMessage& out) override;
    void waitMessage() override;
    void messageBox(const char* text, const char* caption) override;
    uint32_t tickCount() override;
    void inputFrame() override;
    void gameFrameBegins() override;
    void levelBegins(const char* name) override;
    uint32_t joyGetPos(uint32_t id, SysJoyInfo& out) override;
    uint32_t joyGetCaps(uint32_t id, SysJoyCaps& out) override;

  private:
    void touch() { polling_ = false; }
    void deliver(const HeadlessEvent& e);
    // Queues the events of frames up to `frame`, and the close when `frame` is the limit's last.
    void frameEvents(uint32_t frame);
    // Whether the next event is due by `frame` (a frame of this run's count); never while the script
    // waits at a `level` line.
    bool nextDue(uint32_t frame) const;

    std::vector<HeadlessEvent> events_;
    size_t next_ = 0;
    uint32_t base_ = 0; // the frame the script's frames count from (moved by each `level` line met)
    std::vector<SysMessage> queue_;
    uint32_t now_;
    bool polling_ = false;
    uint32_t framesPolled_ = 0;
    uint32_t gameFrames_ = 0;
    bool countGameFrames_ = false;
    bool closeWaitsPastEnd_ = true;
    bool gameFramePending_ = false; // a game frame has begun and its input poll is still to come
    static constexpr int kWaitPolls = 8;
    int waitPolls_ = 0; // polls since the last game frame that brought no event
    int64_t frameLimit_ = -1;
    bool hasJoystick_[2] = {false, false};
    uint32_t padBits_[2] = {0, 0};
    bool cursorShown_ = true;
    bool minimised_ = false;
};
