/*
 * Lets the hero grab a handle by touching it. The collision callback does the grab and starts a
 * 60-frame countdown, the frame callback runs that countdown, and contact is ignored until it
 * reaches zero. The init callback just sets object flags.
 */
#include "game/scripts/kungfu/slider.h"

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/player/player.h"
#include "game/player/playerride.h"
#include "game/player/playerstate.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/follow.h"
#include "platform/sys/crt.h"

namespace {

SliderData& data(Object* obj) {
    return scriptData<SliderData>(obj);
}

} // namespace

void sliderInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
}

void sliderProcess(Object* obj, GameState*) {
    SliderData& s = data(obj);
    if (s.lockOut > 0) s.lockOut -= 1;
}

void sliderCollide(Object* obj, GameState* gs) {
    Object* hero = gs != nullptr ? gs->player : nullptr;
    if (hero == nullptr || obj->collision == nullptr || obj->collision->other != hero) return;
    SliderData& s = data(obj);
    if ((playerFlagsWord(hero) & PF_RIDING) != 0 || s.lockOut != 0) return;
    objectRunParamEventList(obj, gs);
    s.lockOut = kSliderLockOut;
    // The grab call below takes the hero alone, so the handle's address has to be in the player
    // state before it runs.
    if (PlayerState* ps = playerStateOf(hero)) ps->setU32(pst::kSlider, addr32(obj));
    playerFlagsWord(hero) &= ~PF_RIDE_REVERSED;
    playerTryGrabSlider(hero);
    // A sound still playing is not started again; the random offset runs from -15 to 16.
    if (sfxIdPlaying(kSliderSound) == 0)
        gScriptServices.soundPlayAt(hero, kSliderSound, (crt::rand() & 31) - 15, 60, 2000);
}

const ObjectScript kSliderRows[] = {
    {"slider__", "kungfu__", sliderInit, sliderProcess, sliderCollide},
    {"slider__", "nypd____", sliderInit, sliderProcess, sliderCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
