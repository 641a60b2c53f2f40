/*
 * Connects the scripts' table of output services to the engine. Constructing a ScriptServices
 * fills in every pointer: an engine routine with a fitting signature is bound directly, and the
 * others go through small adapters that supply a format, the frame's buffers or a bool result. The
 * light and beam adapters drop their arguments and pass on the result of an engine stub.
 */
#include "game/scripts/common/services.h"

#include <cstdarg>

#include "game/audio/cdmusic.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/render/hudsprite.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/renderlists.h"
#include "game/render/text.h"

// The text is an argument of "%s", not the format, so a percent sign in it prints as it is.
void scriptEngineText(int32_t x, int32_t y, const char* text) {
    setTextPosRaw(x, y);
    textPrint("%s\n", text);
}

// A y of 120 on the 240-line grid lands at 120 * 384 / 240 = 192.
void scriptEngineTextScaled(int32_t x, int32_t y, const char* text) {
    setTextPos(x, y);
    textPrint("%s\n", text);
}

// The buffers are looked up on every call, because they belong to the current frame; without them
// the quad is dropped silently.
void scriptEngineBlendQuad(const int16_t xy[8], uint8_t r, uint8_t g, uint8_t b, uint32_t mode,
                           int32_t entry) {
    GameState* gs = gGameState;
    if (gs == nullptr || gs->primBuffer == nullptr || gs->orderingTable == nullptr) return;
    addBlendQuad(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7], r, g, b, mode, gs->primBuffer,
                 orderingEntry(gs->orderingTable, entry));
}

namespace {
void bigTextFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    textFormat(format, TEXT_BIG, args);
    va_end(args);
}
} // namespace

// The text is read as the big font reads its format ("$", "#2", line breaks); it holds no conversions.
void scriptEngineBigText(const char* text) {
    bigTextFormat(text);
}

bool scriptEngineSoundBusy(uint32_t handle) {
    return sfxVoicePlaying(handle) != 0;
}

namespace {
uint32_t engineLightAdd(const void*) {
    return uint32_t(returnZero2());
}
void engineLightRemove(uint32_t) {
    nullStub();
}
Addr32 engineBeamRequest(const SVector*, const SVector*, int16_t, int16_t, uint8_t, uint8_t, uint8_t) {
    return Addr32(returnZero8());
}
} // namespace

// The leading :: is needed where a member shares the routine's name: inside the constructor the
// plain name finds the member, which would then be initialised from itself.
ScriptServices::ScriptServices()
    : signalRun(signalInterpret), soundPlayAt(::soundPlayAt), soundStop(::sfxStopVoice),
      soundBusy(scriptEngineSoundBusy), sfxPlay(::sfxPlayEx), voiceQueue(::voiceQueue),
      cameraPushMode(::cameraPushMode), cameraShake(::cameraShake), musicVariable(::musicSetVariable),
      hudSetItem(::hudSetItem), hudHideItem(::hudHideItem), hudDisableItem(::hudDisableItem),
      drawHudIcon(::drawHudIcon), text(scriptEngineText), textScaled(scriptEngineTextScaled),
      blendQuad(scriptEngineBlendQuad), bigText(scriptEngineBigText), bigTextPos(::setBigTextPos),
      fxAllocEmitter(::fxAllocEmitter), fxShatterModelOwned(::fxShatterModelOwned), cameraView(::cameraNop),
      lightAdd(engineLightAdd), lightRemove(engineLightRemove), beamRequest(engineBeamRequest) {}

ScriptServices gScriptServices;
