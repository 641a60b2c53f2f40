// A recording back-end for tests of the start-up, the window and the input, and a fatal trap that
// turns a fatal error into an exception.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

struct FatalExit : std::runtime_error {
    int exitCode;
    FatalExit(const char* message, int code)
        : std::runtime_error(message != nullptr ? message : ""), exitCode(code) {}
};

inline void throwOnFatal(const char* message, int exitCode) {
    throw FatalExit(message, exitCode);
}

// Puts the game state, the input, the window and the board back to their start and installs the
// back-end (null: none).
inline void resetGameAndPlatform(SysBackend* backend) {
    gameStateReset();
    inputStateReset();
    windowStateReset();
    sysWindowReset();
    glideReset();
    sysSetBackend(backend);
}

class FakeBackend : public SysBackend {
  public:
    std::deque<SysMessage> queue;     // what the next pumps find
    std::deque<SysMessage> afterWait; // one message moves to the queue per wait
    int waits = 0;
    std::function<void()> onWait; // runs at the start of every wait
    int defWindowProcCalls = 0;
    int windowsCreated = 0;
    bool cursorShown = true;
    bool minimised = false;
    bool glidePresent = true;
    std::vector<std::string> boxes;
    uint32_t now = 0;
    // Joystick 0 and 1: plugged in, position and buttons.
    bool joystick[2] = {false, false};
    SysJoyInfo joy[2] = {{32767, 32767, 0}, {32767, 32767, 0}};

    bool createWindow(const char*) override {
        ++windowsCreated;
        return true;
    }
    void minimiseWindow() override { minimised = true; }
    void bringWindowToTop() override { minimised = false; }
    void showCursor(bool show) override { cursorShown = show; }
    std::function<void()> onPeek; // runs before every peek, may queue a message
    bool peekMessage(SysMessage& out) override {
        if (onPeek) onPeek();
        if (queue.empty()) return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
    void waitMessage() override {
        ++waits;
        if (onWait) onWait();
        if (afterWait.empty()) throw std::logic_error("waiting with nothing left to arrive");
        queue.push_back(afterWait.front());
        afterWait.pop_front();
    }
    uint32_t defWindowProc(const SysMessage&) override {
        ++defWindowProcCalls;
        return 0;
    }
    void messageBox(const char* text, const char*) override {
        boxes.emplace_back(text != nullptr ? text : "");
    }
    uint32_t tickCount() override { return now++; }
    bool libraryPresent(const char*) override { return glidePresent; }
    uint32_t joyGetPos(uint32_t id, SysJoyInfo& out) override {
        if (id > 1 || !joystick[id]) return JOYERR_UNPLUGGED;
        out = joy[id];
        return JOYERR_NOERROR;
    }
    uint32_t joyGetCaps(uint32_t id, SysJoyCaps& out) override {
        if (id > 1 || !joystick[id]) return JOYERR_UNPLUGGED;
        out = {0, 65535, 0, 65535};
        return JOYERR_NOERROR;
    }
};

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};
