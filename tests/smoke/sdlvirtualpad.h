// SDL's virtual joysticks as the game pads of the SDL back-end's tests: a virtual game controller, or a
// plain joystick (one SDL has no controller mapping for, with a hat for its d-pad), is plugged in (SDL
// announces it with a device-added event, which the back-end's next pump takes), its JUMP button, stick
// and hat are moved, and it is pulled out again.
#pragma once

#include <SDL.h>

enum class PadKind { Controller, Plain };

struct VirtualPad {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr; // null when SDL could not make the pad
    // The virtual buttons that reach the game as joystick button 2 (JUMP) and as the d-pad's right.
    int jumpButton = 1;
    int dpadRightButton = -1; // a plain joystick's d-pad is its hat
};

inline VirtualPad plugVirtualPad(PadKind kind = PadKind::Controller) {
    VirtualPad v;
    const bool controller = kind == PadKind::Controller;
    const int index = SDL_JoystickAttachVirtual(
        controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, 6, 15, controller ? 0 : 1);
    if (index < 0) return v;
    v.id = SDL_JoystickGetDeviceInstanceID(index);
    v.joystick = SDL_JoystickOpen(index);
    // SDL's mapping of the virtual controller says which buttons are the controller's A and d-pad.
    if (SDL_IsGameController(index)) {
        SDL_GameController* c = SDL_GameControllerOpen(index);
        v.jumpButton = SDL_GameControllerGetBindForButton(c, SDL_CONTROLLER_BUTTON_A).value.button;
        v.dpadRightButton =
            SDL_GameControllerGetBindForButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT).value.button;
        SDL_GameControllerClose(c);
    }
    return v;
}

inline void unplugVirtualPad(VirtualPad& v) {
    if (v.joystick == nullptr) return;
    SDL_JoystickClose(v.joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == v.id) SDL_JoystickDetachVirtual(i);
    v = VirtualPad{};
}

// Button A (JUMP) and the stick pushed right (axis 0), or both let go.
inline void pressVirtualPad(VirtualPad& v, bool on) {
    SDL_JoystickSetVirtualButton(v.joystick, v.jumpButton, on ? SDL_PRESSED : SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(v.joystick, 0, on ? 32767 : 0);
}

// The pad's hat (its d-pad) pushed: SDL_HAT_RIGHT, SDL_HAT_LEFTUP, ... or SDL_HAT_CENTERED.
inline void pushVirtualHat(VirtualPad& v, Uint8 value) {
    SDL_JoystickSetVirtualHat(v.joystick, 0, value);
}

// A button pressed and let go before the game's next frame: the system tells SDL of both, each at its
// own time (SDL's update between them), and the game reads the pad only after the release.
inline void tapVirtualButton(VirtualPad& v, int button) {
    SDL_JoystickSetVirtualButton(v.joystick, button, SDL_PRESSED);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(v.joystick, button, SDL_RELEASED);
    SDL_JoystickUpdate();
}

// The hat pushed and let go back to the centre before the game's next frame.
inline void tapVirtualHat(VirtualPad& v, Uint8 value) {
    pushVirtualHat(v, value);
    SDL_JoystickUpdate();
    pushVirtualHat(v, SDL_HAT_CENTERED);
    SDL_JoystickUpdate();
}
