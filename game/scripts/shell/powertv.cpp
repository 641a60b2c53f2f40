/*
 * Runs a television that plays an animation when hit, then either leaves a power bug beside it or,
 * for the checkpoint kind, has already moved the level's restart point at the moment of the hit.
 * Init picks idle or used from the placement flags, a collision moves idle to activated, and the
 * per-frame process plays the run out to used, or back to idle for a repeatable one. Animation
 * state and screen flash live side by side in the object's script data but advance independently.
 */
#include <cstring>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerpower.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/render/segxform.h"
#include "game/render/text.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hubprops.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kActivated = PLACE_KEYS_AT_END; // placement flag 0x800: used before the last respawn
constexpr int32_t kFlashBlend = 1;
constexpr int32_t kFlashEntry = 2; // ordering-table entry: in front of the scene
constexpr int32_t kSoundVolume = 110, kBugSoundVolume = 80, kSoundRange = 2500;

PowerTvData& data(Object* obj) {
    return scriptData<PowerTvData>(obj);
}

// The mask keeps 0 to 31, so the result runs from -15 to 16.
int32_t soundPitch() {
    return (crt::rand() & 31) - 15;
}

// The grey is cut to a byte, so callers must stay within 0 to 255; both ramps in flash() peak at
// exactly 255 (3 * 85 and 51 * 5).
void flashQuad(int32_t grey) {
    static const int16_t kScreen[8] = {0, 0, 512, 0, 0, 384, 512, 384};
    const uint8_t g = uint8_t(grey);
    gScriptServices.blendQuad(kScreen, g, g, g, kFlashBlend, kFlashEntry);
}

// The checkpoint: the level restarts 256 units in front of the television with its signal.
void moveRestart(Object* tv, GameState* gs) {
    if (gs->levelHeader == nullptr) return;
    uint8_t* header = reinterpret_cast<uint8_t*>(gs->levelHeader);
    const int32_t yaw = tv->placement != nullptr ? tv->placement->yaw() : 0;
    // Facing: (0, -1, 0) turned about z by the placement yaw.
    wr16(header + lvh::kStartX, uint16_t(tv->pos.x + ((kCheckpointReach * rsin(yaw)) >> 12)));
    wr16(header + lvh::kStartX + 2, uint16_t(tv->pos.y - ((kCheckpointReach * rcos(yaw)) >> 12)));
    wr16(header + lvh::kStartX + 4, uint16_t(tv->pos.z));
    // Without usable params the signal written is 0, which also replaces whatever an earlier
    // checkpoint stored in the header.
    const Addr32 signal = tv->params != 0 && signalInImage(tv->params, kPowerTvParamBytes)
                              ? ptr32<PowerTvParams>(tv->params)->signal
                              : 0;
    wr32(header + lvh::kStartSignal, signal);
}

// Advances one step per call: four rising calls draw grey 0, 85, 170 and 255, then 51 falling
// calls fade from 255 down to 5.
void flash(PowerTvData& d) {
    if (d.flashState == FLASH_RISING) {
        flashQuad(d.flashLevel * 85);
        if (d.flashLevel < 3) {
            d.flashLevel += 1;
        } else {
            d.flashState = FLASH_FALLING;
            d.flashLevel = 51;
        }
    } else if (d.flashState == FLASH_FALLING) {
        flashQuad(d.flashLevel * 5);
        // Levels 51 down to 11 show the text, so it is up for 41 calls and gone before the fade
        // ends.
        if (d.flashLevel > 10) textPrintBigLines("#2checkpoint", 120);
        d.flashLevel -= 1;
        if (d.flashLevel <= 0) {
            d.flashLevel = 0;
            d.flashState = FLASH_NONE;
        }
    }
}

// The end of a forward run: the sound, and unless a checkpoint the power bug beside the television.
void forwardRunEnded(Object* tv, PowerTvData& d) {
    gScriptServices.soundPlayAt(tv, kPowerTvDoneSound, soundPitch(), kSoundVolume, kSoundRange);
    if (d.kind == kPowerTvCheckpoint) return;
    Object* bug = objectSpawnFromTable(tv, kPowerBugRow);
    if (bug == nullptr) return;
    bug->pos.x = int16_t(bug->pos.x - kPowerBugOffset);
    bug->pos.z = int16_t(bug->pos.z + kPowerBugOffset);
    powerbugSetKind(bug, d.kind);
    gScriptServices.soundPlayAt(tv, kPowerBugSound, soundPitch(), kBugSoundVolume, kSoundRange);
}

void activated(Object* tv, PowerTvData& d) {
    // The pause before a backward run: a delay of 3 returns twice, and the third call restores the
    // idle picture and already animates.
    if (d.delay > 0) {
        d.delay -= 1;
        if (d.delay > 0) return;
        tv->texFrame = int16_t(d.first);
    }
    bool ended = objectAnimate(tv, d.rate) != 0;
    // The backward run also ends on reaching this frame, whatever objectAnimate returns.
    if (d.rate == kPowerTvBackward && tv->frame == kPowerTvBackwardEnd) ended = true;
    if (!ended) return;
    tv->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    if (d.rate == kPowerTvBackward) {
        d.state = POWERTV_IDLE;
        tv->frame = 0;
        d.rate = -1;
        return;
    }
    // The forward run wrapped to frame 0: one step back stands it on its last frame, where a used
    // television stays and from where a repeatable one runs backwards.
    animBackOneFrame(tv);
    // The state stays activated through the pause and the backward run, so new hits are ignored
    // until the television is idle again.
    if (d.flags & kPowerTvRepeatable) {
        d.delay = kPowerTvRearmDelay;
        d.rate = int16_t(kPowerTvBackward);
    } else {
        d.state = POWERTV_USED;
    }
    forwardRunEnded(tv, d);
}

} // namespace

void powertvSetAnimRange(Object* tv) {
    PowerTvData& d = data(tv);
    // A model without a texture-animation period counts as a period of 1.
    int32_t n = int32_t(fxUvPeriod(objectModel(tv)));
    if (n <= 0) n = 1;
    // Each kind owns three pictures of n frames, after one leading picture: kind 1 with n = 2 runs
    // from 8 to 13.
    d.first = (d.kind * 3 + 1) * n;
    d.last = (d.kind * 3 + 4) * n - 1;
    tv->texFrame = int16_t(d.first);
    d.rate = -1;
}

void powertvInit(Object* obj, GameState*) {
    Placement* p = obj->placement;
    // This pass only clears the used mark and returns before the script data is touched.
    if (p != nullptr && (p->flags() & PLACE_PRE_INIT)) {
        p->setFlags(p->flags() & ~kActivated);
        return;
    }
    PowerTvData& d = data(obj);
    setAnimation(obj, 0, 0);
    obj->frame = 0;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    if (obj->params != 0 && signalInImage(obj->params, kPowerTvParamBytes)) {
        const PowerTvParams* params = ptr32<PowerTvParams>(obj->params);
        d.kind = params->kind;
        d.flags = params->flags;
    }
    d.state = POWERTV_IDLE;
    // A used television stands on its last animation frame; it needs no texture range because
    // process leaves texFrame alone in that state.
    if (p != nullptr && (p->flags() & kActivated)) {
        d.state = POWERTV_USED;
        const int32_t n = animFrameCount(obj);
        obj->frame = int16_t(n > 0 ? n - 1 : 0);
        obj->texFrame = 0;
    } else {
        powertvSetAnimRange(obj);
    }
}

void powertvCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    PowerTvData& d = data(obj);
    if (!contactHitByClass(c, 8) || d.state != POWERTV_IDLE) return;
    // Marked at the hit rather than at the end of the run, so an init during the run already finds
    // it used. Repeatable ones are never marked here.
    if (!(d.flags & kPowerTvRepeatable) && obj->placement != nullptr)
        obj->placement->setFlags(obj->placement->flags() | kActivated);
    obj->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    d.state = POWERTV_ACTIVATED;
    obj->texFrame = 0;
    gScriptServices.soundPlayAt(obj, kPowerTvHitSound, soundPitch(), kSoundVolume, kSoundRange);
    // A hit while the flash is still running skips the sound, the flash restart and the restart
    // point.
    if (d.kind == kPowerTvCheckpoint && d.flashState == FLASH_NONE) {
        objectPlaySound(obj, kCheckpointSound, 0);
        d.flashState = FLASH_RISING;
        d.flashLevel = 0;
        moveRestart(obj, gs);
    }
    Object* hero = gs->player;
    PlayerState* ps = playerStateOf(hero);
    if (ps != nullptr && ps->u32(pst::kShield) != 0 && c->other == hero)
        playerFlagsWord(hero) |= PF_TONGUE_ASKED;
}

void powertvProcess(Object* obj, GameState*) {
    PowerTvData& d = data(obj);
    if (d.state == POWERTV_ACTIVATED) {
        activated(obj, d);
    } else if (d.state != POWERTV_USED) {
        // Idle pictures loop within the range: with first 1 and last 3 the frames go 1, 2, 3, 1.
        obj->texFrame = int16_t(obj->texFrame + 1 > d.last ? d.first : obj->texFrame + 1);
    }
    // Called in every state, so a flash begun by the hit plays out even after the television is
    // used.
    flash(d);
}

const ObjectScript kPowerTvRows[] = {
    {"powertv_", nullptr, powertvInit, powertvProcess, powertvCollide},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
