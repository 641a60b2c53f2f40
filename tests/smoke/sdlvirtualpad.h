// SDL's virtual joysticks as the game pads of the SDL back-end's tests: a virtual game controller is
// plugged in (SDL announces it with a device-added event, which the back-end's next pump takes), its
// JUMP button and stick are moved, and it is pulled out again.
#pragma once

#include <SDL.h>

struct VirtualPad {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr; // null when SDL could not make the pad
    // The virtual button that reaches the game as joystick button 2 (JUMP).
    int jumpButton = 1;
};

inline VirtualPad plugVirtualPad() {
    VirtualPad v;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index < 0) return v;
    v.id = SDL_JoystickGetDeviceInstanceID(index);
    v.joystick = SDL_JoystickOpen(index);
    // SDL's mapping of the virtual controller says which button is the controller's A.
    if (SDL_IsGameController(index)) {
        SDL_GameController* c = SDL_GameControllerOpen(index);
        v.jumpButton = SDL_GameControllerGetBindForButton(c, SDL_CONTROLLER_BUTTON_A).value.button;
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
