// Drawer, face, gate, floating chest, ledges and their activator, bookshelf.
#include "game/scripts/horror/hhprops.h"

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/player/playerservices.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/walkers.h"

namespace {

constexpr int32_t kPitch = 0, kVolume = 100, kRange = 4000, kFaceRange = 7500;
constexpr int32_t kFullScale = 4096;

void playAt(Object* obj, int32_t id, int32_t range = kRange) {
    gScriptServices.soundPlayAt(obj, id, kPitch, kVolume, range);
}

const uint8_t* block(const Object* obj, uint32_t bytes) {
    return obj->params != 0 ? ptr32<const uint8_t>(obj->params, bytes) : nullptr;
}

// Drawer ----------------------------------------------------------------------------------------------

struct DrawerData {
    ScriptWords engine;
    int32_t counter;
};

// Face ------------------------------------------------------------------------------------------------

struct FaceData {
    ScriptWords engine;
    int32_t counter;
    uint32_t sound;
    // Kept apart from sound, which returns to 0 once playback ends; without it a short sound would
    // start again during the same showing.
    int32_t soundStarted;
};
// Byte offsets of two signed 16-bit frame counts in the face's block.
constexpr uint32_t kFaceHiddenFrames = 0, kFaceFirstDelay = 2, kFaceBlockBytes = 4;
constexpr uint32_t kModelVertexCount = 0, kVertexNormal = 6;

// Gate ------------------------------------------------------------------------------------------------

enum GateState : int32_t { GATE_STANDING = 0, GATE_SINKING = 1, GATE_SUNK = 2 };

// Floating chest --------------------------------------------------------------------------------------

enum ChestState : int32_t { CHEST_FLOATING = 0, CHEST_ARRIVED = 1, CHEST_DONE = 2 };
// Names the hero coordinate that is pinned during a ride, the one across the chest's line of
// travel.
enum ChestAxis : int32_t { CHEST_AXIS_NONE = 0, CHEST_HOLD_Y = 1, CHEST_HOLD_X = 2 };

struct ChestData {
    ScriptWords engine; // subState: 1 ridden this frame
    int32_t axis;
    int16_t held;
    int16_t pad;
    // Set by fltchstProcess one step after the contact, so fltchstCollide can tell the first frame
    // of a ride from the later ones.
    int32_t wasRidden;
    // Serves two waits: frames since the hero stepped off while the chest floats, and frames since
    // it arrived.
    int32_t timer;
    // 1 from the run of the ride stream at boarding until its second run after the hero has been
    // off long enough.
    int32_t rideStreamRan;
    int32_t steps;
};
namespace chestp {
constexpr uint32_t kLimit = 0, kMember = 4, kRideStream = 12, kEndStream = 16, kBytes = 20;
} // namespace chestp

// Reads the block without a null test. That holds because fltchstInit replaces both process and
// collide on a chest that has no block.
Addr32 chestStream(const Object* obj, uint32_t at) {
    return rd32(block(obj, chestp::kBytes) + at);
}

// Ledges ----------------------------------------------------------------------------------------------

enum LedgeState : int32_t { LEDGE_STANDING = 0, LEDGE_SHAKING = 1, LEDGE_FLICKER = 2, LEDGE_FALLEN = 3 };

struct LedgeData {
    ScriptWords engine;
    int32_t counter;
    // Length of the next shaking spell; it shrinks by one with each flicker.
    int32_t interval;
};

// Works on objects of other scripts because their data begins with ScriptWords. Null is accepted,
// so a group member that is not live can be passed straight in.
void setState(Object* obj, int32_t state) {
    if (obj != nullptr) scriptData<ScriptWords>(obj).state = state;
}

} // namespace

void hauntedPropNothing(Object*, GameState*) {}

void drawerInit(Object* obj, GameState*) {
    DrawerData& d = scriptData<DrawerData>(obj);
    d.engine.state = int32_t(paramWord(obj, DRAWER_CLOSING));
    // A drawer that starts by opening has to begin shut, and shut is 1 here rather than 0.
    if (d.engine.state == DRAWER_OPENING) obj->scale.x = 1;
}

void drawerProcess(Object* obj, GameState*) {
    DrawerData& d = scriptData<DrawerData>(obj);
    // The tests below match the counter exactly, so each change of state sets it back to 0. The
    // cycle is closing, closed, opening, open, with a sound each time a hold ends.
    d.counter += 1;
    switch (d.engine.state) {
    case DRAWER_CLOSING:
        obj->scale.x = int16_t(obj->scale.x - kDrawerStep);
        // Only an exact 0 is turned into 1. kDrawerStep times kDrawerMoveFrames must therefore not
        // exceed kFullScale, or the scale would go negative.
        if (obj->scale.x == 0) obj->scale.x = 1;
        if (d.counter == kDrawerMoveFrames) {
            d.engine.state = DRAWER_CLOSED;
            d.counter = 0;
        }
        break;
    case DRAWER_CLOSED:
        if (d.counter == kDrawerHoldFrames) {
            d.engine.state = DRAWER_OPENING;
            d.counter = 0;
            playAt(obj, kDrawerSound);
        }
        break;
    case DRAWER_OPENING:
        // If closing ended on 1 instead of 0, opening by the same distance would come to 4097; the
        // cap brings it back to 4096.
        obj->scale.x = int16_t(obj->scale.x + kDrawerStep > kFullScale ? kFullScale : obj->scale.x + kDrawerStep);
        if (d.counter == kDrawerMoveFrames) {
            d.engine.state = DRAWER_OPEN;
            d.counter = 0;
        }
        break;
    case DRAWER_OPEN:
        if (d.counter == kDrawerHoldFrames) {
            d.engine.state = DRAWER_CLOSING;
            d.counter = 0;
            playAt(obj, kDrawerSound);
        }
        break;
    default:
        break;
    }
}

void faceInit(Object* obj, GameState*) {
    FaceData& f = scriptData<FaceData>(obj);
    // Every vertex of the type's first model takes normal 93 (the load checked the model's vertex count
    // against the image).
    const Addr32 table = obj->def != nullptr ? obj->def->modelTable() : 0;
    const Addr32 model = table != 0 ? rd32(ptr32<uint8_t>(table, 4)) : 0;
    if (model != 0) {
        const uint8_t* m = ptr32<uint8_t>(model, sizeof(Model));
        const uint32_t count = rd32(m + kModelVertexCount);
        const Addr32 vertices = rd32(m + 4);
        // Vertices lie 12 bytes apart with the normal at byte 6. The model belongs to the type, so
        // each face that starts writes the same value over it again.
        for (uint32_t i = 0; i < count && vertices != 0; ++i)
            wr16(ptr32<uint8_t>(vertices + 12 * i, 12) + kVertexNormal, kFaceVertexNormal);
    }
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    f.counter = 0;
    f.sound = 0;
    f.soundStarted = 0;
    const uint8_t* b = block(obj, kFaceBlockBytes);
    // Without its block the face never shows.
    if (b == nullptr) {
        f.engine.state = FACE_NO_BLOCK;
        obj->flags |= OBJ_HIDDEN;
        return;
    }
    f.engine.state = FACE_SHOWN;
    // Any delay other than 0 starts the face hidden. A negative one is never matched by the rising
    // counter in faceProcess, so such a face stays hidden.
    if (rdI16(b + kFaceFirstDelay) != 0) {
        f.engine.state = FACE_FIRST_WAIT;
        obj->flags |= OBJ_HIDDEN;
    }
}

void faceProcess(Object* obj, GameState*) {
    FaceData& f = scriptData<FaceData>(obj);
    const uint8_t* b = block(obj, kFaceBlockBytes);
    switch (f.engine.state) {
    case FACE_FIRST_WAIT:
        f.counter += 1;
        if (b != nullptr && f.counter == rdI16(b + kFaceFirstDelay)) {
            f.counter = 0;
            f.engine.state = FACE_SHOWN;
            obj->flags &= ~OBJ_HIDDEN;
        }
        break;
    case FACE_SHOWN: {
        // One start per showing; the flag is cleared when the face hides.
        if (f.soundStarted == 0) {
            f.sound = gScriptServices.soundPlayAt(obj, kFaceSound, kPitch, kVolume, kFaceRange);
            f.soundStarted = 1;
        }
        const int32_t n = animFrameCount(obj);
        // With no frames the last frame counts as 0, so a face standing at frame 0 hides at once
        // instead of waiting for an end that never comes.
        if (obj->frame == (n > 0 ? n - 1 : 0)) {
            obj->frame = 0;
            f.engine.state = FACE_HIDDEN;
            f.soundStarted = 0;
            obj->flags |= OBJ_HIDDEN;
            // The hidden wait is counted in this same method, so it depends on process still being
            // called for a sleeping object. objectWake undoes the sleep when the face returns.
            objectSleep(obj);
            f.counter = 0;
        } else {
            objectAnimate(obj, -1);
        }
        break;
    }
    case FACE_HIDDEN:
        f.counter += 1;
        // The counter is already 1 at the first test, so a hidden length of 0 never matches and
        // the face shows only once.
        if (b != nullptr && f.counter == rdI16(b + kFaceHiddenFrames)) {
            f.counter = 0;
            f.engine.state = FACE_SHOWN;
            obj->flags &= ~OBJ_HIDDEN;
            objectWake(obj);
        }
        break;
    default:
        break;
    }
    // Runs in every state, so a sound that outlasts the showing keeps following the object until
    // it finishes. A handle of 0 means there is nothing to follow.
    if (f.sound != 0) {
        if (!scriptSoundFinished(f.sound))
            soundUpdateAt(obj, f.sound, kPitch, kVolume, kFaceRange);
        else
            f.sound = 0;
    }
}

void faceCollide(Object* obj, GameState* gs) {
    // The state is tested because a hidden face must not hurt the hero.
    if (scriptData<FaceData>(obj).engine.state == FACE_SHOWN && contactHeroHit(obj->collision, gs))
        playerHurtByObject(obj, gs);
}

// The first word of the block records that the gate has sunk. gateProcess writes it, and a gate
// that starts with it set is flat from the beginning.
void gateInit(Object* obj, GameState*) {
    if (obj->params != 0 && rd16(ptr32<uint8_t>(obj->params, 2)) == 1) {
        obj->scale.z = 1;
        scriptData<ScriptWords>(obj).state = GATE_SUNK;
    }
}

// Nothing here starts the sinking: fltchstProcess sets GATE_SINKING on the gate in its group. A
// gate without a block stays as it is, since there is nowhere to record the result.
void gateProcess(Object* obj, GameState*) {
    ScriptWords& w = scriptData<ScriptWords>(obj);
    if (obj->params == 0 || w.state != GATE_SINKING) return;
    obj->scale.z = int16_t(obj->scale.z - kGateStep);
    if (obj->scale.z < 1) {
        // The last step may land on 0 or below, so the scale is brought back to 1.
        obj->scale.z = 1;
        w.state = GATE_SUNK;
        wr16(ptr32<uint8_t>(obj->params, 2), 1);
    }
}

void fltchstInit(Object* obj, GameState*) {
    ChestData& c = scriptData<ChestData>(obj);
    c.engine.state = CHEST_FLOATING;
    if (obj->params == 0) {
        // The chest's own process and collide read the block unchecked, so without one they must
        // not run.
        obj->process = objectDefaultProcess;
        obj->collide = objectDefaultCollide;
        return;
    }
    const int32_t yaw = fx::angleWrap(obj->placement != nullptr ? obj->placement->yaw() : 0);
    // At yaw 0 or 2048 the chest travels along x, so the hero's y is held; at 1024 or 3072 it
    // travels along y and x is held. At any other yaw neither is pinned.
    c.axis = yaw == 0 || yaw == 2048 ? CHEST_HOLD_Y : yaw == 1024 || yaw == 3072 ? CHEST_HOLD_X : CHEST_AXIS_NONE;
}

void fltchstProcess(Object* obj, GameState* gs) {
    ChestData& c = scriptData<ChestData>(obj);
    const Addr32 ride = chestStream(obj, chestp::kRideStream);
    switch (c.engine.state) {
    case CHEST_ARRIVED:
        c.timer += 1;
        // Reaching the end closes the ride by signalling the ride stream once more, after the same
        // wait as when the hero steps off.
        if (c.timer == kChestRideFrames) {
            scriptSignalFlagged(gs->player, ride);
            c.engine.state = CHEST_DONE;
        }
        break;
    case CHEST_FLOATING: {
        // fltchstCollide sets this on contact and the end of this case clears it, so the chest
        // moves only in frames that follow a fresh contact.
        const bool ridden = c.engine.subState == 1;
        if (ridden) {
            const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
            obj->pos.x = int16_t(obj->pos.x + ((kChestStep * rcos(yaw)) >> 12));
            obj->pos.y = int16_t(obj->pos.y + ((kChestStep * rsin(yaw)) >> 12));
            c.steps += 1;
            if (c.steps % 10 == 0) playAt(obj, kDrawerSound);
        }
        const uint8_t* b = block(obj, chestp::kBytes);
        // Arriving does not leave the case: the riding bookkeeping below still runs once more in
        // this frame.
        if (leashDistance(obj, obj->pos) >= int64_t(rdI32(b + chestp::kLimit))) {
            c.engine.state = CHEST_ARRIVED;
            c.timer = 0;
            // The block counts group members from 1, groupPlacement from 0. A gate that is already
            // down gets no stream, no sound and no new state.
            Object* member = placementObject(groupPlacement(obj, rdI16(b + chestp::kMember) - 1));
            if (member != nullptr && member->state() != GATE_SUNK) {
                scriptSignalFlagged(gs->player, chestStream(obj, chestp::kEndStream));
                setState(member, GATE_SINKING);
                playAt(obj, kChestEndSound);
            }
        }
        if (!ridden) {
            c.wasRidden = 0;
            // Stepping off does not signal at once. If the hero is back before kChestRideFrames
            // have passed, the timer returns to 0 and the ride stream is not run again; otherwise
            // it runs a second time and the next boarding can start it afresh.
            if (c.rideStreamRan == 1) {
                c.timer += 1;
                if (c.timer >= kChestRideFrames && ride != 0) {
                    scriptSignalFlagged(gs->player, ride);
                    c.rideStreamRan = 0;
                }
            }
        } else {
            c.wasRidden = 1;
            c.timer = 0;
        }
        c.engine.subState = 0;
        break;
    }
    default:
        break;
    }
}

void fltchstCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    ChestData& c = scriptData<ChestData>(obj);
    // Contact counts as riding only while the chest floats and the first contact offset is at or
    // below kChestRideOffset.
    if (!contactHeroHit(r, gs) || c.engine.state != CHEST_FLOATING || r->offset[0] > kChestRideOffset) return;
    Object* hero = gs->player;
    c.engine.subState = 1;
    // The first contact of a ride records the hero's coordinate, and later ones put him back on
    // it, so he cannot drift sideways off the chest.
    if (c.wasRidden == 0) {
        if (c.axis == CHEST_HOLD_Y) c.held = hero->pos.y;
        if (c.axis == CHEST_HOLD_X) c.held = hero->pos.x;
        const Addr32 ride = chestStream(obj, chestp::kRideStream);
        if (c.rideStreamRan != 1 && ride != 0) {
            scriptSignalFlagged(hero, ride);
            c.rideStreamRan = 1;
        }
    } else {
        if (c.axis == CHEST_HOLD_Y) hero->pos.y = c.held;
        if (c.axis == CHEST_HOLD_X) hero->pos.x = c.held;
    }
}

ChestView chestView(Object* obj) {
    const ChestData& c = scriptData<ChestData>(obj);
    return {c.axis, c.held, c.wasRidden, c.timer, c.rideStreamRan, c.steps};
}

void ledgeInit(Object* obj, GameState*) {
    LedgeData& l = scriptData<LedgeData>(obj);
    l.interval = kLedgeFirstInterval;
    // A ledge whose block already says it fell shows its fallen model from the start.
    if (paramWord(obj, 0) == 1) obj->model = 1;
}

// ldgeactProcess starts this by setting LEDGE_SHAKING. Each shaking spell ends in one frame of
// model 1 and the next spell is one frame shorter. An interval of 3 gives spells of 3, 2 and 1
// frames with a flicker after each, nine calls in all, and the last flicker stays as the fall.
void ledgeProcess(Object* obj, GameState*) {
    LedgeData& l = scriptData<LedgeData>(obj);
    if (l.engine.state == LEDGE_SHAKING) {
        l.counter += 1;
        if (l.counter == l.interval) {
            l.interval -= 1;
            l.engine.state = LEDGE_FLICKER;
            obj->model = 1;
            l.counter = 0;
        }
    } else if (l.engine.state == LEDGE_FLICKER) {
        if (l.interval < 1) {
            l.engine.state = LEDGE_FALLEN;
            // This word is what ledgeInit reads on a later start and what keeps ldgeactProcess
            // from shaking the ledge again.
            if (obj->params != 0) wr32(ptr32<uint8_t>(obj->params, 4), 1);
        } else {
            l.engine.state = LEDGE_SHAKING;
            obj->model = 0;
        }
    }
}

LedgeView ledgeView(Object* obj) {
    const LedgeData& l = scriptData<LedgeData>(obj);
    return {l.counter, l.interval};
}

// Waits until the word behind its signal is 1, then shakes the first two members of its group and
// runs its stream. It does nothing if the first ledge has already fallen.
void ldgeactProcess(Object* obj, GameState* gs) {
    const Addr32 signal = deathSignalWord(obj);
    if (signal == 0 || rd32(ptr32<uint8_t>(signal, 4)) != 1 || obj->params == 0) return;
    const Addr32 stream = rd32(ptr32<uint8_t>(obj->params, 4));
    if (stream == 0 || placementParamWord(groupPlacement(obj, 0), 0) != 0) return;
    setState(placementObject(groupPlacement(obj, 0)), LEDGE_SHAKING);
    setState(placementObject(groupPlacement(obj, 1)), LEDGE_SHAKING);
    scriptData<ScriptWords>(obj).state = 1;
    scriptSignalFlagged(gs->player, stream);
    // Clearing the stream word makes this a one-time event, since a zero stream ends the method
    // early above.
    wr32(ptr32<uint8_t>(obj->params, 4), 0);
}

// The side of the shelf that is touched and the face it is touched on together choose the turn: at
// -kShelfReach or beyond, a positive first offset gives 2, while at the other end it gives 1.
// Contact nearer the middle leaves the shelf still.
void bkshlfCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (!contactHeroHit(r, gs)) return;
    ScriptWords& w = scriptData<ScriptWords>(obj);
    const int16_t a = r->offset[0], b = r->offset[1];
    if (b <= -kShelfReach) w.subState = a > 0 ? 2 : 1;
    if (b >= kShelfReach) w.subState = a > 0 ? 1 : 2;
}

// Turns one step for the contact noted by bkshlfCollide and then forgets it, so the shelf stops as
// soon as the hero stops pushing.
void bkshlfProcess(Object* obj, GameState*) {
    ScriptWords& w = scriptData<ScriptWords>(obj);
    if (w.subState == 1) obj->rot.z = int16_t(obj->rot.z - kShelfTurn);
    if (w.subState == 2) obj->rot.z = int16_t(obj->rot.z + kShelfTurn);
    w.subState = 0;
}

const ObjectScript kHauntedPropRows[] = {
    {"drawer__", "horror__", drawerInit, drawerProcess, hauntedPropNothing},
    {"drawer__", "train___", drawerInit, drawerProcess, hauntedPropNothing},
    {"face____", "horror__", faceInit, faceProcess, faceCollide},
    {"face____", "train___", faceInit, faceProcess, faceCollide},
    {"gate____", "horror__", gateInit, gateProcess, hauntedPropNothing},
    {"gate____", "train___", gateInit, gateProcess, hauntedPropNothing},
    {"fltchst_", "horror__", fltchstInit, fltchstProcess, fltchstCollide},
    {"fltchst_", "train___", fltchstInit, fltchstProcess, fltchstCollide},
    {"ledge___", "horror__", ledgeInit, ledgeProcess, hauntedPropNothing},
    {"ledge___", "train___", ledgeInit, ledgeProcess, hauntedPropNothing},
    {"ldgeact_", "horror__", hauntedPropNothing, ldgeactProcess, hauntedPropNothing},
    {"ldgeact_", "train___", hauntedPropNothing, ldgeactProcess, hauntedPropNothing},
    {"bkshlf__", "horror__", hauntedPropNothing, bkshlfProcess, bkshlfCollide},
    {"bkshlf__", "train___", hauntedPropNothing, bkshlfProcess, bkshlfCollide},
    {},
};
