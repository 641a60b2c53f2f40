#include "platform/sdl2/sdlscripted.h"

#include <SDL.h>

namespace {

// How far the virtual clock may run ahead of real time (ms): the sound queued ahead of the device.
constexpr int64_t kLeadMs = 40;
// Further behind real time than this (ms) the clock no longer tries to catch up.
constexpr int64_t kBehindMs = 250;
// Further ahead than this (ms) the clock is taken as it is rather than waited for: a wait that long
// would only freeze the window.
constexpr int64_t kResyncMs = 1000;

} // namespace

std::unique_ptr<SdlScriptedBackend> SdlScriptedBackend::create(std::vector<HeadlessEvent>& events) {
    std::unique_ptr<SdlBackend> window = SdlBackend::create();
    if (!window) return nullptr;
    return std::unique_ptr<SdlScriptedBackend>(new SdlScriptedBackend(std::move(events), std::move(window)));
}

SdlScriptedBackend::SdlScriptedBackend(std::vector<HeadlessEvent> events, std::unique_ptr<SdlBackend> window)
    : HeadlessBackend(std::move(events)), window_(std::move(window)) {
    // Past the script's end the window stays on a screen that waits for a key until it is closed.
    closeWaitsPastScriptEnd(false);
}

SdlScriptedBackend::~SdlScriptedBackend() = default;

bool SdlScriptedBackend::createWindow(const char* title) {
    return HeadlessBackend::createWindow(title) && window_->createWindow(title);
}

void SdlScriptedBackend::destroyWindow() {
    HeadlessBackend::destroyWindow();
    window_->destroyWindow();
}

void SdlScriptedBackend::bringWindowToTop() {
    HeadlessBackend::bringWindowToTop();
    window_->bringWindowToTop();
}

void SdlScriptedBackend::minimiseWindow() {
    HeadlessBackend::minimiseWindow();
    window_->minimiseWindow();
}

void SdlScriptedBackend::showCursor(bool show) {
    HeadlessBackend::showCursor(show);
    window_->showCursor(show);
}

void SdlScriptedBackend::pumpWindow() {
    SysMessage m;
    while (window_->peekMessage(m)) {
        if (m.message == WM_CLOSE) closeAsked_ = true;
    }
}

bool SdlScriptedBackend::peekMessage(SysMessage& out) {
    pumpWindow();
    if (HeadlessBackend::peekMessage(out)) return true;
    if (!closeAsked_) return false;
    closeAsked_ = false;
    out = {WM_CLOSE, 0, 0};
    return true;
}

void SdlScriptedBackend::messageBox(const char* text, const char* caption) {
    window_->messageBox(text, caption);
}

void SdlScriptedBackend::pace(uint32_t now) {
    const uint64_t real = SDL_GetTicks64();
    const int64_t ahead = int64_t(uint32_t(now - virtualStart_)) - int64_t(real - realStart_);
    // Time lost to real work (a level's load, a slow frame) is not made up by running fast afterwards,
    // nor is a long stretch of virtual time waited out: the clocks are matched again.
    if (!paced_ || ahead < -kBehindMs || ahead > kLeadMs + kResyncMs) {
        paced_ = true;
        virtualStart_ = now;
        realStart_ = real;
        return;
    }
    if (ahead > kLeadMs) SDL_Delay(uint32_t(ahead - kLeadMs));
}

uint32_t SdlScriptedBackend::tickCount() {
    const uint32_t now = HeadlessBackend::tickCount();
    pace(now);
    return now;
}
