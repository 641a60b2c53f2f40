/*
 * Fills the function-pointer records through which the player, object, render and event code call
 * routines they do not name themselves. Where an owner's routine does not fit a slot, a small
 * adapter above the installer reorders the arguments, supplies a missing one, turns a status into
 * a bool or takes the camera or player out of GameState. The adapters look up game state when they
 * are called, not when they are installed, so the records can be filled before a camera or player
 * exists.
 */
#include "game/core/gameservices.h"

#include "game/audio/cdmusic.h"
#include "game/audio/objsound.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/mainloop.h"
#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playercarry.h"
#include "game/player/playerdeath.h"
#include "game/player/playerhooks.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/player/playerstates.h"
#include "game/render/fx.h"
#include "game/render/renderservices.h"
#include "game/render/warp.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hubservices.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/collect.h"
#include "game/shell/gamemode.h"

namespace {

// The hero's calls on the camera, sound, music and voice-overs.
void heroCameraInput(GameState* gs) {
    // The camera routine takes the player as well, so both pointers must be set; with either one
    // null the call does nothing.
    if (gs != nullptr && gs->camera != nullptr && gs->player != nullptr) cameraPlayerInput(gs->player, gs);
}
void heroLookRelease(GameState* gs) {
    if (gs != nullptr && gs->camera != nullptr) cameraLookRelease(gs->camera);
}
void heroLookCancel(GameState* gs) {
    if (gs != nullptr && gs->camera != nullptr) cameraLookCancel(gs->camera);
}
void heroSetMovedWord(GameState* gs, int32_t value) {
    if (gs != nullptr && gs->camera != nullptr) gs->camera->heroMoved = value;
}
// The slot passes the sound id first and soundPlayAt takes the object first, so the two change
// places here.
uint32_t heroSoundPlayAt(int32_t id, const Object* at, int32_t pitch, int32_t volume, int32_t range) {
    // The sound layer only reads the object (its position and its sound handles are not touched).
    return soundPlayAt(const_cast<Object*>(at), id, pitch, volume, range);
}
void heroMusicPause() {
    musicPause();
}
void heroVoiceMaybePlay(int32_t category, int32_t chance) {
    voiceMaybePlay(category, chance);
}
// The signature has no GameState parameter, so this goes through gGameState. The result is null
// without a game state, without a player state or with nothing held.
Object* heroHeldObject() {
    const PlayerState* ps = gGameState != nullptr ? playerState(gGameState) : nullptr;
    const Addr32 held = ps != nullptr ? ps->u32(pst::kHeldObject) : 0;
    // The held object is stored as an Addr32 in which 0 means none, so 0 is tested before the
    // conversion.
    return held != 0 ? ptr32<Object>(held) : nullptr;
}
bool heroMusicOn() {
    return gGameState != nullptr && gGameState->audio.musicOn != 0;
}
void heroSpawnStars(Object* owner, int32_t zOffset, int32_t scale, int32_t segment, int32_t scaleZ,
                    int32_t frames) {
    objectSpawnStars(owner, zOffset, scale, segment, scaleZ, frames);
}
int32_t heroLevelVoice(GameState* gs) {
    // With no GameState there is no level to ask about, and the answer is -1.
    return gs != nullptr ? voiceLevelCategory(gs) : -1;
}
bool heroSoundPlaying(int32_t id) {
    return sfxIdPlaying(id) != 0;
}
void heroSignalRun(Object* owner, Addr32 stream) {
    // The slot carries only the owner and the stream; the third argument of signalRunStream is
    // always null from here.
    signalRunStream(owner, stream, nullptr);
}

} // namespace

void installGameServices() {
    // These slots are overwritten on every call, so a test's fake for one of them has to be put in
    // afterwards.
    ObjectServices& o = gObjectServices;
    o.sfxStopVoice = sfxStopVoice;
    o.fxRelease = fxReleaseHandle;
    o.soundPlayFrameSounds = soundPlayFrameSounds;
    o.callObjectCarryPlayer = callObjectCarryPlayer;
    o.callObjectTouchPlayer = callObjectTouchPlayer;
    o.objectKillUnlessDead = objectKillUnlessDead;
    o.soundPlayAt = soundPlayAt;

    // ScriptServices, CameraServices, ShellServices, HubServices, WarpServices and LoopServices start
    // out holding their owners' routines; a caller that put other routines there before the start-up
    // (a test recording the loop's calls) keeps them.

    RenderServices& r = gRenderServices;
    r.collisionProbe = collisionProbe;
    playerInstallRenderServices();

    collectInstallServices();
    gPlayerDeathServices.placementInClosedMenu = tvmenuPlacementClosed;
    // The instance walk's spawn and the event language's power query.
    worldSpawnPlacement = objectSpawnPlacementMet;
    // The hero's adapter serves here too, so the event language and the hero code get the same
    // answer about what is held.
    eventHeldObject = heroHeldObject;

    PlayerNeighbours& n = gPlayerNeighbours;
    n.cameraPlayerInput = heroCameraInput;
    n.cameraLookRelease = heroLookRelease;
    n.cameraLookCancel = heroLookCancel;
    n.cameraSetMovedWord = heroSetMovedWord;
    n.soundPlayAt = heroSoundPlayAt;
    n.musicPause = heroMusicPause;
    // This routine matches its slot's signature and goes in without an adapter, as voiceLipSync
    // does below.
    n.musicSetState = musicSetState;
    n.musicOn = heroMusicOn;
    n.voiceMaybePlay = heroVoiceMaybePlay;
    n.voiceLipSync = voiceLipSync;

    PlayerStateNeighbours& sn = gPlayerStateNeighbours;
    sn.spawnImpactEffect = spawnImpactEffect;
    sn.objectSpawnStars = heroSpawnStars;
    sn.voiceRequest = voiceRequest;
    sn.levelVoiceEntry = heroLevelVoice;
    sn.soundPlaying = heroSoundPlaying;
    sn.musicVariable = musicSetVariable;
    sn.signalRun = heroSignalRun;
}
