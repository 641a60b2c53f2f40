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
// How long a new window waits for the window manager to tell its frame before it goes on. The frame is
// still looked for after that, and the window placed again when it comes, however late: a window manager
// on a busy machine may frame the window seconds after it opens.
constexpr uint64_t kFrameWaitMs = 100;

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

// A trigger pulled past this stands for its button.
constexpr int16_t kTriggerPressed = 16384;

// The game's button a controller's trigger stands for (the left button 7, the right button 8); 0 for
// any other axis.
uint32_t triggerButtonBit(int axis) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) return 1u << 6;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return 1u << 7;
    return 0;
}

// The game's button (bit n: button n + 1) a controller button stands for; 0 for none.
uint32_t controllerButtonBit(int button) {
    for (int i = 0; i < 10; ++i)
        if (kControllerButtons[i] == button) return 1u << i;
    return 0;
}

// The direction (in SDL's hat bits) a controller's d-pad button stands for; 0 for none.
uint8_t dpadDirection(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return SDL_HAT_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return SDL_HAT_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return SDL_HAT_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return SDL_HAT_RIGHT;
    default:
        return 0;
    }
}

// Directions (SDL's hat bits) push the stick all the way.
void pushStick(uint8_t directions, int16_t& x, int16_t& y) {
    if (directions & SDL_HAT_LEFT) x = -32768;
    if (directions & SDL_HAT_RIGHT) x = 32767;
    if (directions & SDL_HAT_UP) y = -32768;
    if (directions & SDL_HAT_DOWN) y = 32767;
}

// A pad open as one of the game's two joysticks: a game controller, or a plain joystick (a device SDL
// has no controller mapping for).
struct PadSlot {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
    // What went down since the frame before (the game's button bits, directions in SDL's hat bits):
    // `taps` gathers it for the next frame, `frameTaps` holds this frame's, which count as held in the
    // frame's reads even when let go again before them, as a key tapped between two frames does.
    uint32_t tapButtons = 0, frameTapButtons = 0;
    uint8_t tapDirections = 0, frameTapDirections = 0;

    bool open() const { return instance >= 0; }
    bool attached() const {
        return controller != nullptr ? SDL_GameControllerGetAttached(controller) == SDL_TRUE
                                     : joystick != nullptr && SDL_JoystickGetAttached(joystick) == SDL_TRUE;
    }
};

} // namespace

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    // Joysticks 0 and 1 of the game: the pad in slot 0 drives player 0, the one who plays.
    PadSlot pads[2];
    bool padsChanged = true; // a device came or went: the slots are arranged again at the next input
    bool fullscreen = false;
    bool savedFullscreen = false; // what the settings file holds
    int windowW = 0, windowH = 0; // the window's size while not in full screen
    int savedW = 0, savedH = 0;   // the size the settings file holds
    int placedW = 0, placedH = 0; // the size the window was opened with (the saved one fitted)
    // The window manager's frame is known, or is no longer waited for: the video driver cannot tell it,
    // or the window was given another size before it came (the player's, which is kept). Until then it
    // is looked for while the window is not in full screen, at every look for messages.
    bool frameKnown = false;
    // Per Return key (the main one, the keypad's): it went down with Alt, as Alt+Enter, so its
    // auto-repeats and its key-up are the window's too and never reach the game. Set or cleared by each
    // fresh key-down, so a Return the game already holds is let go there whatever Alt does meanwhile.
    bool returnIsAltEnter[2] = {false, false};

    bool isOpen(SDL_JoystickID id) const { return pads[0].instance == id || pads[1].instance == id; }

    void closeSlot(PadSlot& slot) {
        if (slot.controller != nullptr) SDL_GameControllerClose(slot.controller);
        if (slot.joystick != nullptr) SDL_JoystickClose(slot.joystick);
        slot = PadSlot{};
    }

    // Opens into the empty slot the first attached device not open yet (only a game controller when
    // `controllersOnly`), in SDL's order; false when none opens.
    bool openNext(PadSlot& slot, bool controllersOnly) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            if (id < 0 || isOpen(id)) continue;
            if (SDL_IsGameController(index)) {
                slot.controller = SDL_GameControllerOpen(index);
            } else if (!controllersOnly) {
                slot.joystick = SDL_JoystickOpen(index);
            }
            if (slot.controller != nullptr || slot.joystick != nullptr) {
                slot.instance = id;
                return true;
            }
        }
        return false;
    }

    // The pad in the player's hand is player 0's. A game controller there stays there while it is
    // plugged in; otherwise a game controller takes player 0 (the one in slot 1, else the first one not
    // open), as a plain joystick is often no pad at all (a wheel, a dance mat, a keyboard, mouse or
    // tablet that shows as one): the plain joystick moves to slot 1 when that is free, else it is
    // closed until a slot frees. An empty slot takes the pad in slot 1, else the next device not open,
    // so a pad plugged in while both slots are taken is opened when one frees.
    void arrangePads() {
        for (PadSlot& slot : pads)
            if (slot.open() && !slot.attached()) closeSlot(slot);
        if (pads[0].controller == nullptr) {
            if (pads[1].controller != nullptr) {
                std::swap(pads[0], pads[1]);
            } else {
                PadSlot controller;
                if (openNext(controller, true)) {
                    if (pads[1].open())
                        closeSlot(pads[0]);
                    else
                        std::swap(pads[0], pads[1]);
                    pads[0] = controller;
                } else if (!pads[0].open()) {
                    std::swap(pads[0], pads[1]);
                }
            }
        }
        for (PadSlot& slot : pads)
            if (!slot.open()) openNext(slot, false);
    }

    // A control that went down, noted for the next frame's reads.
    void notePadEvent(const SDL_Event& e) {
        for (PadSlot& slot : pads) {
            if (e.type == SDL_CONTROLLERBUTTONDOWN && slot.controller != nullptr &&
                e.cbutton.which == slot.instance) {
                slot.tapButtons |= controllerButtonBit(e.cbutton.button);
                slot.tapDirections |= dpadDirection(e.cbutton.button);
            } else if (e.type == SDL_CONTROLLERAXISMOTION && slot.controller != nullptr &&
                       e.caxis.which == slot.instance && e.caxis.value > kTriggerPressed) {
                slot.tapButtons |= triggerButtonBit(e.caxis.axis);
            } else if (e.type == SDL_JOYBUTTONDOWN && slot.joystick != nullptr &&
                       e.jbutton.which == slot.instance && e.jbutton.button < 10) {
                slot.tapButtons |= 1u << e.jbutton.button;
            } else if (e.type == SDL_JOYHATMOTION && slot.joystick != nullptr &&
                       e.jhat.which == slot.instance && e.jhat.hat == 0) {
                slot.tapDirections |= e.jhat.value;
            }
        }
    }

    // The pads' presses still in SDL's queue are taken now, so that those of this frame count in it.
    void takePadEvents() {
        SDL_Event e;
        for (const uint32_t type : {uint32_t(SDL_CONTROLLERBUTTONDOWN), uint32_t(SDL_CONTROLLERAXISMOTION),
                                    uint32_t(SDL_JOYBUTTONDOWN), uint32_t(SDL_JOYHATMOTION)}) {
            while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, type, type) == 1)
                notePadEvent(e);
        }
    }

    void applyFullscreen() {
        if (window == nullptr) return;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
        if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) {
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
    b->impl_->arrangePads();
    b->impl_->padsChanged = false;
    return b;
}

SdlBackend::~SdlBackend() {
    destroyWindow();
    for (PadSlot& slot : impl_->pads)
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
        case SDL_JOYDEVICEREMOVED:
            impl_->padsChanged = true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYHATMOTION:
            impl_->notePadEvent(e);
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
    Impl& m = *impl_;
    SDL_GameControllerUpdate();
    SDL_JoystickUpdate();
    m.takePadEvents();
    // A pad found pulled out by the update is closed now, before its device-removed event is taken, so
    // that the pad taking its place is read in this very frame.
    bool detached = false;
    for (const PadSlot& slot : m.pads)
        detached = detached || (slot.open() && !slot.attached());
    if (detached || m.padsChanged) m.arrangePads();
    m.padsChanged = false;
    for (PadSlot& slot : m.pads) {
        slot.frameTapButtons = slot.tapButtons;
        slot.frameTapDirections = slot.tapDirections;
        slot.tapButtons = 0;
        slot.tapDirections = 0;
    }
}

uint32_t SdlBackend::joyGetPos(uint32_t id, SysJoyInfo& out) {
    if (id > 1) return JOYERR_UNPLUGGED;
    const PadSlot& slot = impl_->pads[id];
    out = {};
    if (!slot.open() || !slot.attached()) return JOYERR_UNPLUGGED;
    int16_t x = 0, y = 0;
    uint8_t directions = slot.frameTapDirections;
    out.buttons = slot.frameTapButtons;
    if (SDL_GameController* c = slot.controller) {
        x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            if (!SDL_GameControllerGetButton(c, SDL_GameControllerButton(button))) continue;
            out.buttons |= controllerButtonBit(button);
            directions |= dpadDirection(button);
        }
        for (const auto axis : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            if (SDL_GameControllerGetAxis(c, axis) > kTriggerPressed) out.buttons |= triggerButtonBit(axis);
    } else {
        SDL_Joystick* j = slot.joystick;
        if (SDL_JoystickNumAxes(j) > 0) x = SDL_JoystickGetAxis(j, 0);
        if (SDL_JoystickNumAxes(j) > 1) y = SDL_JoystickGetAxis(j, 1);
        const int buttons = SDL_JoystickNumButtons(j);
        for (int i = 0; i < 10 && i < buttons; ++i) {
            if (SDL_JoystickGetButton(j, i)) out.buttons |= 1u << i;
        }
        // The first hat is the pad's d-pad.
        if (SDL_JoystickNumHats(j) > 0) directions |= SDL_JoystickGetHat(j, 0);
    }
    // The d-pad counts as the stick pushed all the way.
    pushStick(directions, x, y);
    out.x = axisToWindows(x);
    out.y = axisToWindows(y);
    return JOYERR_NOERROR;
}

uint32_t SdlBackend::joyGetCaps(uint32_t id, SysJoyCaps& out) {
    if (id > 1 || !impl_->pads[id].open()) return JOYERR_UNPLUGGED;
    out = {0, 65535, 0, 65535};
    return JOYERR_NOERROR;
}
