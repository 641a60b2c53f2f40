/*
 * Points each entry of the hub's service table at the real voice or input function, for scripts to
 * call through gHubServices.
 */
#include "game/scripts/shell/hubservices.h"

#include "game/audio/voice.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"

namespace {
// Does nothing on a null gs.
void hubReadJoysticks(GameState* gs) {
    if (gs != nullptr) joystickReadAgain(gs);
}
} // namespace

HubServices::HubServices()
    : voiceForce(::voiceForce), voiceQuiet(voicePlayCategoryQuiet), voiceEnable(::voiceEnable),
      voiceDisable(::voiceDisable), readJoysticks(hubReadJoysticks), inputPoll(inputPollAgain) {}

HubServices gHubServices;
