// The charging station, the sparkle that rides on a charged hero, the electric bridge's segments and the
// jacks that extend them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/objsound.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/services.h"
#include "game/player/playerpower.h"
#include "game/player/playerservices.h"
#include "game/player/player.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/prehst/prehst.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

// A charger sets the hero's power timer on contact and spawns a sparkle that follows the hero and
// blinks as the timer runs low. When a charged hero stands on a jack, the jack plugs in its whole
// group and activates the group's bridge segments one after another. Each segment grows, stays out
// for its time and shrinks again, unplugging the jacks as it starts to shrink. One segment at most
// holds the camera, recorded in gBridgeCamera; takeCamera and giveCameraBack must stay paired,
// because the first saves the settings that the second restores.
constexpr char kBridgeName[] = "ebridge_";
constexpr char kJackName[] = "ebrijac_";
constexpr uint32_t kChargerGlowFlag = 0x4;
constexpr uint32_t kBridgeFlags2 = 0x8;
// Limits on the power timer's remaining value, below which the sparkle blinks fast or slowly.
constexpr int32_t kBlinkFast = 61, kBlinkSlow = 121;

// The camera record that a bridge segment shows itself with, and the segment that holds the camera.
// Level-scoped: the record lives in the 32-bit space because the camera keeps its address.
struct BridgeCamera {
    // While this refers to a live object, no other segment can take the camera.
    ObjectRef holder;
    Addr32 record; // 24 bytes: the camera's target record
};
BridgeCamera gBridgeCamera;

// Allocated on first use and then kept: circuitChargerLevelReset clears the holder but not the
// record.
Addr32 bridgeCameraRecord() {
    if (gBridgeCamera.record == 0) gBridgeCamera.record = space32::allocStatic(24);
    return gBridgeCamera.record;
}

// A looping sound kept alive: restarted when it has ended, stopped and restarted when out of range.
void keepLoopSound(Object* obj, uint32_t* handle, int32_t id, int32_t pitch, int32_t volume, int32_t range) {
    if (*handle != 0 && gScriptServices.soundBusy(*handle)) {
        // A nonzero result means the sound goes on with its new settings. Otherwise the handle is
        // released first, so the play below doesn't lose track of the old sound.
        if (soundUpdateAt(obj, *handle, pitch, volume, range) != 0) return;
        scriptSoundRelease(handle);
    }
    *handle = gScriptServices.soundPlayAt(obj, id, pitch, volume, range);
}

EbridgeData& bridge(Object* obj) {
    return scriptData<EbridgeData>(obj);
}

bool holdsCamera(Object* obj) {
    return objectRefGet(gBridgeCamera.holder) == obj;
}

// The segment's base point: its start, or its far end when it extends from there.
const int16_t* basePoint(EbridgeData& b) {
    return b.fromFar ? b.far : b.start;
}

void buildCameraRecord(Object* obj, bool farView) {
    EbridgeData& b = bridge(obj);
    uint8_t* rec = ptr32<uint8_t>(bridgeCameraRecord(), 24);
    std::memset(rec, 0, 24);
    // A block whose second word is the marker brings its own 24-byte record, from byte 8 on. It is
    // copied whole, so the far view makes no difference there.
    if (obj->params != 0 && unreg::uword(obj->params, 1) == kBridgeCameraMarker) {
        std::memcpy(rec, ptr32<uint8_t>(obj->params + 8, 24), 24);
        return;
    }
    const int16_t* base = basePoint(b);
    // The far view looks from the opposite side, half a turn of 4096 units further. The sum may
    // leave 0 to 4095, so it is masked when written.
    const int32_t yaw = (obj->placement != nullptr ? obj->placement->yaw() : 0) + obj->rot.z + (farView ? 2048 : 0);
    wr16(rec + 0, uint16_t(fx::trunc16(base[0] + kBridgeCameraReach)));
    wr16(rec + 2, uint16_t(base[1]));
    wr16(rec + 4, uint16_t(base[2]));
    wr16(rec + 8, uint16_t(kBridgePitch));
    wr16(rec + 10, 0);
    wr16(rec + 12, uint16_t(yaw & 4095));
    wr16(rec + 16, uint16_t(base[0]));
    wr16(rec + 18, uint16_t(base[1]));
    wr16(rec + 20, uint16_t(base[2]));
}

void takeCamera(Object* obj, GameState* gs, bool farView) {
    CameraState* camera = gs != nullptr ? gs->camera : nullptr;
    // Does nothing while some segment holds the camera. When a jack activates several segments,
    // the first to take it keeps it and the later calls change nothing.
    if (camera == nullptr || objectRefGet(gBridgeCamera.holder) != nullptr) return;
    EbridgeData& b = bridge(obj);
    buildCameraRecord(obj, farView);
    // The smoothing and the distance have to be saved before the calls that change them, as
    // giveCameraBack restores both.
    b.savedSmooth = int16_t(camera->smooth);
    cameraSetSmooth(camera, kBridgeCameraSmooth);
    cameraSave(camera, CAMERA_SAVE_DISTANCE);
    cameraSetTarget(camera, bridgeCameraRecord());
    cameraAdjust(camera, 15);
    cameraLock(camera, 7);
    objectRefSet(&gBridgeCamera.holder, obj);
    b.camera |= BRIDGE_HOLDS_CAMERA;
}

void giveCameraBack(Object* obj, GameState* gs) {
    EbridgeData& b = bridge(obj);
    // The segment's own bit is cleared even if it isn't the holder, so bit and holder can't
    // disagree afterwards.
    b.camera &= uint8_t(~BRIDGE_HOLDS_CAMERA);
    if (!holdsCamera(obj)) return;
    // Freed before the camera is tested, so that a missing camera can't leave the hold in place
    // and shut out other segments.
    gBridgeCamera.holder = ObjectRef{};
    CameraState* camera = gs != nullptr ? gs->camera : nullptr;
    if (camera == nullptr) return;
    cameraSetSmooth(camera, uint32_t(b.savedSmooth));
    cameraUnlock(camera, 0xFFFFFFFFu);
    cameraRestore(camera, CAMERA_SAVE_DISTANCE);
    // The target is cleared only while it is still the bridge's record; one set by something else
    // in the meantime is kept.
    if (camera->target == gBridgeCamera.record) camera->target = 0;
}

// The far end: the start plus the model's length along its y axis, turned by the placement's rotation.
void computeFarEnd(Object* obj) {
    EbridgeData& b = bridge(obj);
    // The start is fixed at init, so the far end is worked out once, on the first activation.
    if (b.farDone) return;
    b.farDone = 1;
    SVector lo{}, hi{}, at{};
    objectModelExtents(obj, &lo, &hi);
    const SVector saved = obj->pos;
    // The object is put at its start for the calculation and then back, because its current
    // position need not be the start.
    obj->pos = SVector{b.start[0], b.start[1], b.start[2]};
    aimSegments(obj, 0, hi.y - lo.y, 0, &at);
    obj->pos = saved;
    b.far[0] = at.x;
    b.far[1] = at.y;
    b.far[2] = at.z;
}

void startExtending(Object* obj) {
    objectClearFlags(obj, OBJ_HIDDEN | OBJ_ASLEEP);
    obj->state() = BRIDGE_EXTENDING;
}

// The list follows the mode word, so entry k lies at byte 2 + 2k: entry 0 at 2, entry 3 at 8.
int16_t jackListEntry(Addr32 params, int32_t k) {
    return rdI16(ptr32<uint8_t>(params + 2 + 2 * uint32_t(k), 2));
}

} // namespace

void circuitChargerLevelReset() {
    gBridgeCamera.holder = ObjectRef{};
}

// ---- charger -----------------------------------------------------------------------------------------

void chargerInit(Object* obj, GameState*) {
    ChargerData& c = scriptData<ChargerData>(obj);
    // Init also runs for cleanup, which the OBJ_CLEANUP_INIT flag below asks for. The loop sound
    // has to be released there and nothing set up again.
    if (obj->flags & OBJ_IN_CLEANUP) {
        scriptSoundRelease(&c.sound);
        return;
    }
    c.sound = 0;
    c.volume = kChargerVolume;
    // Gives -16 to 15, so that chargers near each other needn't hum at the same pitch.
    c.pitch = int16_t((crt::rand() & 31) - 16);
    obj->flags |= OBJ_CLEANUP_INIT;
    c.glow = 0;
    c.charge = kChargeFrames;
    c.glowStep = kChargeGlowStep;
    c.glowPeriod = kChargeGlowPeriod;
    // The placement block sets the charge alone, and when there is one the type data isn't read at
    // all: the glow then keeps its defaults.
    if (obj->params != 0) {
        c.charge = rdI16(ptr32<uint8_t>(obj->params, 2));
    } else if (obj->typeData != 0) {
        c.glowStep = typeWord(obj, 0);
        c.glowPeriod = typeWord(obj, 1);
        c.charge = typeWord(obj, 2);
    }
}

void chargerProcess(Object* obj, GameState* gs) {
    ChargerData& c = scriptData<ChargerData>(obj);
    const bool animated = obj->def != nullptr && obj->def->animCount() > 0;
    if (animated) objectAnimate(obj, -1);
    if (c.glow > 0) {
        // The glow falls to 0 and no lower, and the size follows it: 4096 + 6144 * glow / period.
        // Half of the period left gives 7168, or 1.75 times the size; at 0 the charger is back at
        // 4096.
        c.glow = int16_t(std::max(0, c.glow - c.glowStep));
        // A period of 0 from data leaves the charger at its own size.
        const int32_t grow = c.glowPeriod != 0 ? c.glow * 6144 / c.glowPeriod : 0;
        obj->scale.x = obj->scale.y = obj->scale.z = fx::trunc16(4096 + grow);
        if (animated) obj->flags |= kChargerGlowFlag;
        // Comes after the line that sets the flag, so the call on which the glow reaches 0 ends
        // with it cleared.
        if (c.glow == 0) obj->flags &= ~kChargerGlowFlag;
    }
    // Each contact puts the timer back to the full charge, so a reading two below it means that
    // the hero has let go. The music then changes over and the jingle stops.
    if (gs != nullptr && gs->player != nullptr && objectGetPowerTimer(gs->player) == c.charge - 2) {
        gScriptServices.musicVariable(0, 3);
        c.jingle = 0;
    }
    keepLoopSound(obj, &c.sound, kChargerLoopSound, c.pitch, c.volume, kChargerRange);
    // The countdown is only touched while the jingle is on. Set to 0 by a contact, it fires on the
    // next call and then once per period.
    if (c.jingle != 0 && --c.jingleCountdown <= 0) {
        gScriptServices.soundPlayAt(obj, kChargerJingleSound, 0, kChargerJingleVolume, kChargerRange);
        c.jingleCountdown = kChargerJinglePeriod;
    }
}

void chargerCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    // Only the hero charges; a contact with anything else is ignored.
    if (r == nullptr || gs == nullptr || gs->player == nullptr || r->other != gs->player) return;
    ChargerData& c = scriptData<ChargerData>(obj);
    // Has to be read before the power timer is set below. Afterwards the hero would count as
    // charged, and neither the glow nor the sparkle would start.
    const bool charged = circuitHeroCharged(gs);
    if (c.glow == 0 && !charged) c.glow = c.glowPeriod;
    // An already charged hero has the timer refilled but gets no second sparkle.
    if (!charged) objectSpawnFromTable(obj, kChrganmRow);
    playerSetPowerTimer(gs->player, 0, c.charge);
    gScriptServices.musicVariable(0, 2);
    c.jingle = 1;
    c.jingleCountdown = 0;
}

void chrganmInit(Object* obj, GameState* gs) {
    playerAttachHeld(obj, kChrganmSegment, gs);
}

void chrganmProcess(Object* obj, GameState* gs) {
    Object* hero = gs != nullptr ? gs->player : nullptr;
    const int32_t left = hero != nullptr ? objectGetPowerTimer(hero) : 0;
    // Also covers a missing hero, for whom the value is 0, so the hero can be used freely below.
    if (left <= 0) return;
    // As the hero's held object the hero mounts it at its segment; otherwise it rides at the hero.
    const PlayerState* ps = playerStateOf(hero);
    if (ps == nullptr || ps->u32(pst::kHeldObject) != addr32(obj)) obj->pos = hero->pos;
    objectAnimate(obj, -1);
    bool hide = false;
    // Bit 0 of the frame count hides every other frame, bit 1 hides two frames out of four. With
    // 100 left the slow blink applies, with 60 the fast one. A refilled timer shows the sparkle
    // steadily again.
    if (left < kBlinkFast)
        hide = (gs->frameCount & 1) != 0;
    else if (left < kBlinkSlow)
        hide = (gs->frameCount & 2) != 0;
    if (hide)
        obj->flags |= OBJ_HIDDEN;
    else
        obj->flags &= ~OBJ_HIDDEN;
}

// ---- bridge segment ----------------------------------------------------------------------------------

void ebridgeInit(Object* obj, GameState* gs) {
    EbridgeData& b = bridge(obj);
    // A segment that goes away while holding the camera must hand it back, or the camera would
    // keep its lock and the bridge's target.
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (holdsCamera(obj)) giveCameraBack(obj, gs);
        return;
    }
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_HIDDEN | OBJ_ASLEEP;
    obj->flags2 |= kBridgeFlags2;
    b.scale = kBridgeShort;
    b.step = kBridgeStep;
    obj->scale.y = b.scale;
    obj->state() = BRIDGE_RETRACTED;
    b.duration = kBridgeDuration;
    // A placement block comes before the type data, and the type data before the default.
    if (obj->params != 0)
        b.duration = int16_t(unreg::word(obj->params, 0));
    else if (obj->typeData != 0)
        b.duration = typeWord(obj, 0);
    b.timeLeft = b.duration;
    // Kept because activation moves the object to whichever end it grows from.
    b.start[0] = obj->pos.x;
    b.start[1] = obj->pos.y;
    b.start[2] = obj->pos.z;
}

// Accepted only when fully retracted, so a hero who stays on the jack doesn't restart a segment
// that is already waiting, growing or out.
void ebridgeActivate(Object* segment, bool fromFar, GameState* gs, int32_t delay) {
    if (segment == nullptr || segment->state() != BRIDGE_RETRACTED) return;
    EbridgeData& b = bridge(segment);
    computeFarEnd(segment);
    b.fromFar = fromFar ? 1 : 0;
    const int16_t* at = fromFar ? b.far : b.start;
    segment->pos = SVector{at[0], at[1], at[2]};
    // From the far end the segment is turned by half a turn, so that it grows back toward the
    // start.
    segment->rot.z = fromFar ? 2048 : 0;
    b.delay = int16_t(delay);
    // Taken at activation, before any delay has passed, so the view is in place when the segment
    // appears.
    takeCamera(segment, gs, false);
    if (delay == 0) {
        startExtending(segment);
    } else {
        segment->state() = BRIDGE_WAITING;
        b.timeLeft = int16_t(delay);
    }
}

void ebridgeProcess(Object* obj, GameState* gs) {
    EbridgeData& b = bridge(obj);
    switch (obj->state()) {
    case BRIDGE_WAITING:
        // The start delay counts down in the time-left word, which the extended state sets afresh.
        b.timeLeft = int16_t(b.timeLeft - 1);
        if (b.timeLeft <= 0) startExtending(obj);
        break;
    case BRIDGE_EXTENDING:
        // The clamp makes the scale meet kBridgeLong exactly, which the equality test below relies
        // on. Shrinking does the same with kBridgeShort.
        b.scale = int16_t(std::min<int32_t>(b.scale + b.step, kBridgeLong));
        if (b.scale == kBridgeLong) {
            obj->state() = BRIDGE_EXTENDED;
            // The start delay is taken off again, so segments of equal duration retract together.
            // With a duration of 300, one delayed by 20 starts 20 calls late but stays out for
            // 280.
            b.timeLeft = int16_t(b.duration - b.delay);
        }
        break;
    case BRIDGE_EXTENDED: {
        b.timeLeft = int16_t(b.timeLeft - 1);
        Object* hero = gs != nullptr ? gs->player : nullptr;
        if ((b.camera & BRIDGE_TOUCHED) && !holdsCamera(obj) && hero != nullptr) {
            const int32_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
            // Compared as squares, which needs no root, and in 64 bits, since the squares of large
            // distances can exceed 32.
            const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy + int64_t(dz) * dz;
            takeCamera(obj, gs, d2 >= int64_t(kBridgeFarView) * kBridgeFarView);
        }
        if (b.timeLeft <= 0) {
            // One segment running out of time unplugs every jack of the group, so they can be used
            // with their sound again.
            ebrijacSetAll(obj, 0);
            obj->state() = BRIDGE_RETRACTING;
            giveCameraBack(obj, gs);
        }
        break;
    }
    case BRIDGE_RETRACTING:
        b.scale = int16_t(std::max<int32_t>(b.scale - b.step, kBridgeShort));
        if (b.scale == kBridgeShort) {
            objectSetFlags(obj, OBJ_HIDDEN | OBJ_ASLEEP);
            obj->state() = BRIDGE_RETRACTED;
            b.timeLeft = b.duration;
        }
        break;
    default:
        break;
    }
    obj->scale.y = b.scale;
    if (obj->state() != BRIDGE_RETRACTED && obj->def != nullptr && obj->def->animCount() > 0) objectAnimate(obj, -1);
    // This call's touch moves into the "last" bit and its own bit is cleared, ready for the next
    // contact. The camera bit passes through unchanged.
    b.camera = uint8_t((b.camera & ~(BRIDGE_TOUCHED | BRIDGE_TOUCHED_LAST)) |
                       ((b.camera & BRIDGE_TOUCHED) ? BRIDGE_TOUCHED_LAST : 0));
    if (b.touch > 0) b.touch = int8_t(b.touch - 1);
    // The camera goes back only when the touch count has run out and the hero is on the ground, so
    // a jump along the bridge doesn't switch the view in mid-air.
    if (gs != nullptr && gs->player != nullptr && b.touch == 0 && holdsCamera(obj) &&
        objectIsGrounded(gs->player))
        giveCameraBack(obj, gs);
}

void ebridgeCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || gs == nullptr || r->other != gs->player || gs->player == nullptr) return;
    EbridgeData& b = bridge(obj);
    b.camera |= BRIDGE_TOUCHED;
    // Renewed on each contact; ebridgeProcess counts it down, so the hold on the camera outlasts
    // short gaps between contacts.
    b.touch = kBridgeTouchFrames;
}

// ---- jack --------------------------------------------------------------------------------------------

void ebrijacInit(Object* obj, GameState*) {
    EbrijacData& j = scriptData<EbrijacData>(obj);
    // Without a block the mode is left open, and the first use settles it by distance.
    j.mode = obj->params != 0 ? unreg::word(obj->params, 0) : kJackChooseByDistance;
    j.plugged = 0;
}

void ebrijacProcess(Object* obj, GameState*) {
    // A plugged jack is drawn at half its height: 2048 of 4096.
    obj->scale.z = scriptData<EbrijacData>(obj).plugged != 0 ? 2048 : 4096;
}

// Works from a jack or from a bridge segment, as both walk the group they belong to. The process
// test makes sure that the script data really is a jack's before it is written.
void ebrijacSetAll(Object* obj, int32_t value) {
    forEachLiveGroupMember(obj, [&](Object* m) {
        if (objectIsNamed(m, kJackName) && m->process == ebrijacProcess) scriptData<EbrijacData>(m).plugged = value;
    });
}

void ebrijacCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || gs == nullptr || r->other != gs->player || r->otherKind != kContactStoodOn) return;
    if (!circuitHeroCharged(gs)) return;
    EbrijacData& j = scriptData<EbrijacData>(obj);
    // Tested before all jacks are set, so the sound plays on the change alone and not on each
    // frame of standing there.
    if (j.plugged == 0) objectPlaySound(obj, kJackSound, 0);
    ebrijacSetAll(obj, 1);
    int32_t k = 0;
    forEachLiveGroupMember(obj, [&](Object* m) {
        if (!objectIsNamed(m, kBridgeName) || m->process != ebridgeProcess) return;
        int32_t direction = 0;
        if (j.mode == kJackChooseByDistance) {
            // The first segment met decides: near the jack it grows from its start, otherwise from
            // its far end. The choice is stored in the mode, so the remaining segments and later
            // uses follow it rather than measuring for themselves.
            direction = std::abs(obj->pos.x - bridge(m).start[0]) <= kJackNearX ? 0 : 1;
            j.mode = direction;
        } else if (j.mode == 0 || j.mode == 1) {
            direction = j.mode;
        } else if (j.mode >= 2 && k < j.mode && obj->params != 0) {
            // Here the mode is the length of the list. With a mode of 3, segments 0 to 2 read
            // their entry, and segment 3 falls back to direction 0.
            direction = jackListEntry(obj->params, k) != 0 ? 1 : 0;
        }
        // Set even if the activation is refused, so a segment holding the camera keeps it while
        // the hero stands on the jack.
        bridge(m).touch = kBridgeTouchFrames;
        // The delay grows with each bridge segment found, so they start one by one in the group's
        // order, the first at once.
        ebridgeActivate(m, direction != 0, gs, kBridgeSegmentDelay * k);
        ++k;
    });
}

const ObjectScript kChargerRows[] = {
    {"charger_", "circuit_", chargerInit, chargerProcess, chargerCollide},
    {"chrganm_", "circuit_", chrganmInit, chrganmProcess, nullptr},
    {"ebridge_", "circuit_", ebridgeInit, ebridgeProcess, ebridgeCollide},
    {"ebrijac_", "circuit_", ebrijacInit, ebrijacProcess, ebrijacCollide},
    {},
};
