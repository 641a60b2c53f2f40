// What the hub's objects ask of the voice player and the input beyond the shell's services; tests
// replace them to see what was asked.
#pragma once

#include <cstdint>

struct GameState;

struct HubServices {
    void (*voiceForce)(int32_t category);  // a line at once (voice enabled)
    void (*voiceQuiet)(int32_t category);  // a line without the hero's mouth
    void (*voiceEnable)();
    void (*voiceDisable)();
    void (*readJoysticks)(GameState* gs); // into the raw pads, again within the frame
    void (*inputPoll)(GameState* gs);     // the whole poll, again within the frame
    HubServices();
};
extern HubServices gHubServices;
