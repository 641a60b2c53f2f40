#include "game/scripts/shell/hubservices.h"

#include "game/audio/voice.h"
#include "game/core/input.h"

HubServices::HubServices()
    : voiceForce(::voiceForce), voiceQuiet(voicePlayCategoryQuiet), voiceEnable(::voiceEnable),
      voiceDisable(::voiceDisable), readJoysticks([](GameState*) {}), inputPoll(::inputPoll) {}

HubServices gHubServices;
