#include "platform/sdl2/sdlbackend.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "platform/glide/glide.h"
#include "platform/sys/keys.h"
#include "platform/sys/registry.h"

namespace {

SdlBackend* gPresenting = nullptr;

void presentHook() {
    if (gPresenting != nullptr) gPresenting->present();
}

constexpr int kInitialScale = 2;
// The settings file's key and values of the window.
constexpr const char* kWindowKey = "vuz\\window";
constexpr const char* kWidthValue = "Width";
constexpr const char* kHeightValue = "Height";
constexpr const char* kFullscreenValue = "Fullscreen"; // 1: Alt+Enter last chose full screen
constexpr int kMinimumSide = 64, kMaximumSide = 16384;
// How long a new window waits for the window manager to tell its frame before it goes on (the frame is
// still looked for, and the window placed again when it comes, for a few seconds more).
constexpr uint64_t kFrameWaitMs = 100, kFrameLookMs = 3000;

bool readDword(SysRegKey key, const char* name, uint32_t& out) {
    uint32_t type = 0;
    uint8_t bytes[4];
    uint32_t size = sizeof bytes;
    if (sysRegQueryValue(key, name, type, bytes, size) != ERROR_SUCCESS || type != REG_DWORD || size != 4)
        return false;
    out = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

void writeDword(SysRegKey key, const char* name, uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    sysRegSetValue(key, name, REG_DWORD, bytes, 4);
}

// The window size of the last run, or the picture at twice its size; and whether Alt+Enter last chose
// full screen.
void loadWindowSettings(int& w, int& h, bool& fullscreen) {
    w = 512 * kInitialScale;
    h = 384 * kInitialScale;
    fullscreen = false;
    SysRegKey key = 0;
    if (sysRegCreateKey(kWindowKey, key) != ERROR_SUCCESS) return;
    uint32_t sw = 0, sh = 0, full = 0;
    if (readDword(key, kWidthValue, sw) && readDword(key, kHeightValue, sh) && sw >= kMinimumSide &&
        sw <= kMaximumSide && sh >= kMinimumSide && sh <= kMaximumSide) {
        w = int(sw);
        h = int(sh);
    }
    if (readDword(key, kFullscreenValue, full)) fullscreen = full != 0;
    sysRegCloseKey(key);
}

void saveWindowSize(int w, int h) {
    SysRegKey key = 0;
    if (sysRegCreateKey(kWindowKey, key) != ERROR_SUCCESS) return;
    writeDword(key, kWidthValue, uint32_t(w));
    writeDword(key, kHeightValue, uint32_t(h));
    sysRegCloseKey(key);
}

void saveFullscreen(bool on) {
    SysRegKey key = 0;
    if (sysRegCreateKey(kWindowKey, key) != ERROR_SUCCESS) return;
    writeDword(key, kFullscreenValue, on ? 1 : 0);
    sysRegCloseKey(key);
}

// Game-controller buttons as the joystick buttons 1..10 of the game's mapping (1 tail whip, 2 jump,
// 3 tongue, 4 look, 5 camera left, 6 camera right, 7 duck, 8 duck, 9 menu, 10 pause).
constexpr SDL_GameControllerButton kControllerButtons[10] = {
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
};

uint32_t axisToWindows(int16_t v) {
    return uint32_t(int32_t(v) + 32768);
}

} // namespace

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    SDL_GameController* controllers[2] = {nullptr, nullptr};
    SDL_Joystick* joysticks[2] = {nullptr, nullptr};
    SDL_JoystickID instances[2] = {-1, -1};
    bool fullscreen = false;
    bool savedFullscreen = false; // what the settings file holds
    int windowW = 0, windowH = 0; // the window's size while not in full screen
    int savedW = 0, savedH = 0;   // the size the settings file holds
    int placedW = 0, placedH = 0; // the size the window was opened with (the saved one fitted)
    // The window manager's frame is known (or cannot be: no window manager, or a video driver that does
    // not tell); until then it is looked for while the window is not in full screen, up to frameDeadline.
    bool frameKnown = false;
    uint64_t frameDeadline = 0;
    // Per Return key (the main one, the keypad's): it went down with Alt, as Alt+Enter, so its
    // auto-repeats and its key-up are the window's too and never reach the game. Set or cleared by each
    // fresh key-down, so a Return the game already holds is let go there whatever Alt does meanwhile.
    bool returnIsAltEnter[2] = {false, false};

    // Opens the device at SDL's index into a free slot, unless it is open already.
    void openJoystick(int index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || instances[0] == id || instances[1] == id) return;
        for (int slot = 0; slot < 2; ++slot) {
            if (controllers[slot] != nullptr || joysticks[slot] != nullptr) continue;
            if (SDL_IsGameController(index)) {
                controllers[slot] = SDL_GameControllerOpen(index);
            } else {
                joysticks[slot] = SDL_JoystickOpen(index);
            }
            if (controllers[slot] != nullptr || joysticks[slot] != nullptr) instances[slot] = id;
            return;
        }
    }

    void closeSlot(int slot) {
        if (controllers[slot] != nullptr) SDL_GameControllerClose(controllers[slot]);
        if (joysticks[slot] != nullptr) SDL_JoystickClose(joysticks[slot]);
        controllers[slot] = nullptr;
        joysticks[slot] = nullptr;
        instances[slot] = -1;
    }

    // The pad still plugged in when the first is pulled out moves to the first slot, so that it drives
    // player 0, the one the game plays with, at once; a pad plugged in later takes the free second slot.
    void compactSlots() {
        if (instances[0] >= 0 || instances[1] < 0) return;
        controllers[0] = controllers[1];
        joysticks[0] = joysticks[1];
        instances[0] = instances[1];
        controllers[1] = nullptr;
        joysticks[1] = nullptr;
        instances[1] = -1;
    }

    void closeJoystick(SDL_JoystickID id) {
        for (int slot = 0; slot < 2; ++slot)
            if (instances[slot] == id) closeSlot(slot);
        compactSlots();
    }

    // A pad found pulled out by the latest update is closed at once, before its device-removed event
    // is taken, so that the pad left in the first slot's place is read in this very frame.
    void closeDetached() {
        for (int slot = 0; slot < 2; ++slot) {
            if ((controllers[slot] != nullptr && !SDL_GameControllerGetAttached(controllers[slot])) ||
                (joysticks[slot] != nullptr && !SDL_JoystickGetAttached(joysticks[slot])))
                closeSlot(slot);
        }
        compactSlots();
    }

    void openJoysticks() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            openJoystick(i);
    }

    void applyFullscreen() {
        if (window == nullptr) return;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!fullscreen && !frameKnown) frameDeadline = SDL_GetTicks64() + kFrameLookMs;
    }

    // Where the window opens with the saved size: whole in the usable area of its display (of the first
    // display before it exists), inside the frame the window manager draws around it. False when SDL
    // cannot tell the display's size.
    bool placement(const SysBorders& borders, SysRect& out) const {
        const int display = window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
            return false;
        out = sysPlaceWindow({usable.x, usable.y, usable.w, usable.h}, borders, savedW, savedH, kMinimumSide);
        return true;
    }

    // Once the window manager has framed the window, the window is placed again inside its frame.
    void lookForFrame() {
        if (frameKnown || fullscreen || window == nullptr) return;
        SysBorders b{};
        if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0 ||
            SDL_GetTicks64() > frameDeadline) {
            frameKnown = true;
            return;
        }
        if (b.top == 0 && b.left == 0 && b.bottom == 0 && b.right == 0) return;
        frameKnown = true;
        SysRect r;
        if (!placement(b, r)) return;
        placedW = r.w;
        placedH = r.h;
        SDL_SetWindowSize(window, r.w, r.h);
        SDL_SetWindowPosition(window, r.x, r.y);
    }
};

std::unique_ptr<SdlBackend> SdlBackend::create() {
    // The display is a socket: a write to a server that has gone (a log-out, a lost remote session)
    // would raise SIGPIPE and kill the game before the X library sees the broken connection and ends
    // the process through its own exit, which closes the sound first. The write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "vuz: SDL video unavailable: %s\n", SDL_GetError());
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) SDL_ClearError();
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->impl_ = std::make_unique<Impl>();
    b->impl_->openJoysticks();
    return b;
}

SdlBackend::~SdlBackend() {
    destroyWindow();
    for (int slot = 0; slot < 2; ++slot)
        impl_->closeSlot(slot);
    SDL_Quit();
}

void SdlBackend::setFullscreen(bool on) {
    impl_->fullscreen = on;
    impl_->applyFullscreen();
}

bool SdlBackend::createWindow(const char* title) {
    Impl& m = *impl_;
    loadWindowSettings(m.savedW, m.savedH, m.savedFullscreen);
    // --fullscreen forces full screen; otherwise the window opens as Alt+Enter last left it.
    if (m.savedFullscreen) m.fullscreen = true;
    // Placed first as if the window had no frame, and again once the window manager tells its frame.
    SysRect r{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m.savedW, m.savedH};
    m.frameKnown = !m.placement({}, r);
    m.windowW = m.placedW = r.w;
    m.windowH = m.placedH = r.h;
    // Hidden until its renderer is made: making it may make the window anew.
    m.window = SDL_CreateWindow(title, r.x, r.y, r.w, r.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                                    (m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (m.window == nullptr) return false;
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED);
    if (m.renderer == nullptr) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (m.renderer == nullptr) {
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
        return false;
    }
    SDL_ShowWindow(m.window);
    m.frameDeadline = SDL_GetTicks64() + kFrameLookMs;
    for (const uint64_t until = SDL_GetTicks64() + kFrameWaitMs;
         !m.frameKnown && !m.fullscreen && SDL_GetTicks64() < until; SDL_Delay(2)) {
        SDL_PumpEvents();
        m.lookForFrame();
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
    SDL_RenderPresent(m.renderer);
    gPresenting = this;
    if (frameLimit_ == 0) closePosted_ = true;
    glideSetPresentHook(presentHook);
    return true;
}

void SdlBackend::destroyWindow() {
    Impl& m = *impl_;
    if (gPresenting == this) {
        glideSetPresentHook(nullptr);
        gPresenting = nullptr;
    }
    // A size only fitted to a smaller desktop is not kept: the saved one is still there for a larger.
    if (m.window != nullptr && (m.windowW != m.placedW || m.windowH != m.placedH) &&
        (m.windowW != m.savedW || m.windowH != m.savedH)) {
        saveWindowSize(m.windowW, m.windowH);
        m.savedW = m.windowW;
        m.savedH = m.windowH;
    }
    if (m.texture != nullptr) SDL_DestroyTexture(m.texture);
    if (m.renderer != nullptr) SDL_DestroyRenderer(m.renderer);
    if (m.window != nullptr) SDL_DestroyWindow(m.window);
    m.texture = nullptr;
    m.renderer = nullptr;
    m.window = nullptr;
}

void SdlBackend::present() {
    Impl& m = *impl_;
    if (m.renderer == nullptr) return;
    const int w = glideScreenWidth(), h = glideScreenHeight();
    const uint16_t* pixels = glideFrontBuffer();
    if (pixels == nullptr || w <= 0 || h <= 0) return;
    if (m.texture == nullptr || m.textureW != w || m.textureH != h) {
        if (m.texture != nullptr) SDL_DestroyTexture(m.texture);
        m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
        m.textureW = w;
        m.textureH = h;
        if (m.texture == nullptr) return;
    }
    SDL_UpdateTexture(m.texture, nullptr, pixels, w * int(sizeof(uint16_t)));
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m.renderer, &outW, &outH);
    // Scaled to the window with the picture's aspect kept; the rest is black.
    SDL_Rect dst{0, 0, outW, outH};
    if (int64_t(outW) * h > int64_t(outH) * w) {
        dst.w = int(int64_t(outH) * w / h);
        dst.x = (outW - dst.w) / 2;
    } else {
        dst.h = int(int64_t(outW) * h / w);
        dst.y = (outH - dst.h) / 2;
    }
    SDL_RenderClear(m.renderer);
    SDL_RenderCopy(m.renderer, m.texture, nullptr, &dst);
    SDL_RenderPresent(m.renderer);
}

// Only a minimised window is restored: a maximised one stays maximised.
void SdlBackend::bringWindowToTop() {
    if (impl_->window == nullptr) return;
    if (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(impl_->window);
    SDL_RaiseWindow(impl_->window);
}

// A window that loses the focus stays where it is (the game still pauses); full screen gives way to the
// desktop.
void SdlBackend::minimiseWindow() {
    if (impl_->window != nullptr && impl_->fullscreen) SDL_MinimizeWindow(impl_->window);
}

void SdlBackend::showCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlBackend::peekMessage(SysMessage& out) {
    // Clicking the close button of an inactive window activates it first, as the game's window
    // expects: otherwise the close would wait unseen behind the inactive wait.
    auto close = [&] {
        if (!focused_) {
            focusOwed_ = true;
            focused_ = true;
            out = {WM_SETFOCUS, 0, 0};
        } else {
            out = {WM_CLOSE, 0, 0};
        }
        return true;
    };
    if (focusOwed_) {
        focusOwed_ = false;
        out = {WM_CLOSE, 0, 0};
        return true;
    }
    if (closePosted_) {
        closePosted_ = false;
        out = {WM_CLOSE, 0, 0};
        return true;
    }
    impl_->lookForFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            return close();
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return close();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
                out = {WM_SETFOCUS, 0, 0};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focused_ = false;
                out = {WM_KILLFOCUS, 0, 0};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !impl_->fullscreen &&
                !(SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                impl_->windowW = e.window.data1;
                impl_->windowH = e.window.data2;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                present();
            break;
        case SDL_JOYDEVICEADDED:
            impl_->openJoystick(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            impl_->closeJoystick(e.jdevice.which);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                bool& altEnter = impl_->returnIsAltEnter[e.key.keysym.sym == SDLK_RETURN ? 0 : 1];
                if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
                    altEnter = (e.key.keysym.mod & KMOD_ALT) != 0;
                    if (altEnter) {
                        // The choice is kept for the next start.
                        setFullscreen(!impl_->fullscreen);
                        if (impl_->fullscreen != impl_->savedFullscreen) {
                            saveFullscreen(impl_->fullscreen);
                            impl_->savedFullscreen = impl_->fullscreen;
                        }
                    }
                }
                const bool swallow = altEnter;
                if (e.type == SDL_KEYUP) altEnter = false;
                if (swallow) break;
            }
            const uint8_t vk = sysVirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            if (vk == 0) break;
            out = {e.type == SDL_KEYDOWN ? uint32_t(WM_KEYDOWN) : uint32_t(WM_KEYUP), vk, 0};
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The buttons only matter to movies, which a click may skip.
            if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
                out = {e.button.button == SDL_BUTTON_LEFT ? uint32_t(WM_LBUTTONDOWN)
                                                          : uint32_t(WM_RBUTTONDOWN),
                       0, 0};
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void SdlBackend::waitMessage() {
    SDL_WaitEvent(nullptr);
}

void SdlBackend::messageBox(const char* text, const char* caption) {
    if (text == nullptr) return;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

uint32_t SdlBackend::tickCount() {
    return uint32_t(SDL_GetTicks64());
}

void SdlBackend::sleep(uint32_t ms) {
    SDL_Delay(ms);
}

void SdlBackend::gameFrameBegins() {
    const uint32_t frame = framesPlayed_++;
    // The close reaches the window with the last frame's input, so that this pass is the last.
    if (frameLimit_ > 0 && int64_t(frame) == frameLimit_ - 1) sysDispatchMessage({WM_CLOSE, 0, 0});
}

void SdlBackend::inputFrame() {
    SDL_GameControllerUpdate();
    SDL_JoystickUpdate();
    impl_->closeDetached();
}

uint32_t SdlBackend::joyGetPos(uint32_t id, SysJoyInfo& out) {
    if (id > 1) return JOYERR_UNPLUGGED;
    Impl& m = *impl_;
    out = {};
    if (SDL_GameController* c = m.controllers[id]) {
        if (!SDL_GameControllerGetAttached(c)) return JOYERR_UNPLUGGED;
        int16_t x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        int16_t y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        // The d-pad counts as the stick pushed all the way.
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x = -32768;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x = 32767;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) y = -32768;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y = 32767;
        out.x = axisToWindows(x);
        out.y = axisToWindows(y);
        for (int i = 0; i < 10; ++i) {
            if (SDL_GameControllerGetButton(c, kControllerButtons[i])) out.buttons |= 1u << i;
        }
        // The triggers stand for buttons 7 and 8 as well.
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) out.buttons |= 1u << 6;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384) out.buttons |= 1u << 7;
        return JOYERR_NOERROR;
    }
    if (SDL_Joystick* j = m.joysticks[id]) {
        if (!SDL_JoystickGetAttached(j)) return JOYERR_UNPLUGGED;
        out.x = axisToWindows(SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickGetAxis(j, 0) : 0);
        out.y = axisToWindows(SDL_JoystickNumAxes(j) > 1 ? SDL_JoystickGetAxis(j, 1) : 0);
        const int buttons = SDL_JoystickNumButtons(j);
        for (int i = 0; i < 10 && i < buttons; ++i) {
            if (SDL_JoystickGetButton(j, i)) out.buttons |= 1u << i;
        }
        return JOYERR_NOERROR;
    }
    return JOYERR_UNPLUGGED;
}

uint32_t SdlBackend::joyGetCaps(uint32_t id, SysJoyCaps& out) {
    if (id > 1 || (impl_->controllers[id] == nullptr && impl_->joysticks[id] == nullptr))
        return JOYERR_UNPLUGGED;
    out = {0, 65535, 0, 65535};
    return JOYERR_NOERROR;
}
