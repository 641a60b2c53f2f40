// The surface effect: while the hero is at a surface (a terrain face the hero's line queries remembered
// in its surface-effect word, nearPoly, with the point in nearPoint), a held fire power goes out, debris
// and splash droplets rise at the point and the surface's sounds play; entering and leaving it splash.
#include "game/audio/cdmusic.h"
#include "game/audio/objsound.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/player/playercontact.h"
#include "game/render/fxspawn.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kSplashSound = 2304;
constexpr int32_t kLoopSound = 2305;
constexpr int32_t kSplashVoice = 8;
constexpr int32_t kSplashDroplets = 16;
constexpr int32_t kIdleDebrisPeriod = 5;
// A splash droplet falls back at this many units a frame per frame, onto the height of its point.
constexpr int16_t kDropletFall = -5;

// Last frame's surface-effect word and point, the loop sound and the frames spent at the surface.
struct SurfaceMemory {
    Addr32 word = 0;
    SVector point{0, 0, 0};
    uint32_t loopSound = 0;
    uint32_t frames = 0;
};
SurfaceMemory gSurface;

// rand() % n, then moved down by `low`.
int16_t randomIn(int32_t n, int32_t low) {
    return int16_t(crt::rand() % n - low);
}

// One droplet at the point: thrown sideways by -spread..spread-1 on x and y and up by `up`.
void droplet(const SVector& at, int32_t spread, int32_t up) {
    const int16_t vx = randomIn(2 * spread, spread);
    const int16_t vy = randomIn(2 * spread, spread);
    const SVector velocity{vx, vy, int16_t(up)};
    const SVector fall{0, 0, kDropletFall};
    fxSpawnFromEffectModel(&at, &velocity, &fall, at.z);
}

// The splash of entering or leaving: sixteen droplets thrown up by upLow..upLow+upSpan-1.
void splash(const SVector& at, int32_t upLow, int32_t upSpan) {
    for (int32_t i = 0; i < kSplashDroplets; ++i)
        droplet(at, 15, upLow + crt::rand() % upSpan);
}

void stopLoop() {
    if (gSurface.loopSound != 0) sfxStopVoice(gSurface.loopSound);
    gSurface.loopSound = 0;
}

bool holdingFire(const PlayerState* ps) {
    const Addr32 held = ps->u32(pst::kHeldObject);
    return held != 0 && objectIsNamed(ptr32<const Object>(held), "fpower__");
}

} // namespace

void playerSurfaceEffectReset() {
    gSurface = SurfaceMemory{};
}

void playerUpdateSurfaceEffect(Object* player) {
    GameState* gs = gGameState;
    PlayerState* ps = playerStateOf(player);
    if (gs == nullptr || ps == nullptr) return;
    const Addr32 word = player->nearPoly;
    const SVector point = player->nearPoint;
    const bool paused = gs->gameMode == GAME_MODE_PAUSE;
    if (word != 0) {
        if (holdingFire(ps)) playerReleaseHeld(player, gs);
        gSurface.frames += 1;
        const uint32_t state = playerStateWord(player);
        if (state == PS_IDLE) {
            if (gSurface.frames % kIdleDebrisPeriod == 0) fxSpawnDebris(&point);
            stopLoop();
            if (!paused && (crt::rand() & 31) == 0 && !sfxIdPlaying(kSplashSound))
                soundPlayAt(player, kSplashSound, (crt::rand() & 31) - 15, 20, 1500);
        } else if (state != PS_DUCK) {
            fxSpawnDebris(&point);
            droplet(point, 10, 20 + crt::rand() % 10);
            if (!paused && (gSurface.loopSound == 0 || !sfxVoicePlaying(gSurface.loopSound)))
                gSurface.loopSound = soundPlayAt(player, kLoopSound, -160, 20, 1500);
        }
        if ((crt::rand() & 63) == 0) voiceRequest(kSplashVoice);
        if (gSurface.word == 0) {
            splash(point, 25, 15);
            musicSetVariable(2, 4);
            soundPlayAt(player, kSplashSound, 0, 80, 2000);
        }
    } else if (gSurface.word != 0) {
        splash(gSurface.point, 25, 10);
        musicSetVariable(2, 0);
        if (!sfxIdPlaying(kSplashSound)) soundPlayAt(player, kSplashSound, (crt::rand() & 31) + 15, 60, 2000);
        stopLoop();
        gSurface.frames = 0;
    }
    gSurface.word = word;
    gSurface.point = point;
}
