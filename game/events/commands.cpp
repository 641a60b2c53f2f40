// The event-command table and the rows that act on placements and objects, level values, the logic
// variables, the flow of streams, timers, height triggers and texts.
#include "game/events/commands.h"

#include <cstdlib>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/eventrows.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/objdraw.h"

// Written by the miscValue row and cleared by eventCommandsReset.
int32_t gameMiscValues[kMiscValues];
// The movement mode that freezePlayer puts away and unfreezePlayer writes back.
int32_t savedPlayerMode;
namespace {

// The object the hero holds (a power, an ice block): PlayerState +304; null without one.
Object* heroHeldObject() {
    const GameState* gs = gGameState;
    const PlayerState* ps = gs != nullptr ? playerStateOf(gs->player) : nullptr;
    const Addr32 held = ps != nullptr ? ps->u32(pst::kHeldObject) : 0;
    return held != 0 ? ptr32<Object>(held) : nullptr;
}

} // namespace

// A function pointer, so that another source of the held object can be put in. powerQuery asks
// through it, and eventCommandsReset restores heroHeldObject.
Object* (*eventHeldObject)() = heroHeldObject;

namespace {

// Placement flags the rows set.
constexpr uint32_t kPlaceHidden = 0x80;
constexpr uint32_t kPlaceFrozen = 0x100;
constexpr uint32_t kPlaceNotRemoved = 0x2000;
// Object flags the rows set.
constexpr uint32_t kObjNotRemoved = 0x400;
constexpr uint32_t kObjLoopSoundWait = 0x100000; // tested before a looping sound may start again
constexpr uint32_t kObjHeldFrozen = 0x800000;
constexpr uint32_t kObjFollowsKeys = 0x2000000;
constexpr uint32_t kObjMirrored = 0x20000000;
constexpr uint32_t kObj2LoopMayStart = 0x1000;
constexpr uint32_t kObj2LoopPlaying = 0x10000;
constexpr uint32_t kObj2LoopArmed = 0x20000;
// gameValue: an argument of kLogicRefBase + k stands for logic[35 - k].
constexpr uint32_t kLogicRefBase = 0x7FFFFFD9u;

// The level header as bytes, for reading fields by offset; null while there is no game state or no
// level.
uint8_t* levelBytes() {
    return gGameState != nullptr ? reinterpret_cast<uint8_t*>(gGameState->levelHeader) : nullptr;
}

// A Placement inside the array named by the header's (count, pointer) fields.
Placement* placementIn(Addr32 a, uint32_t countField, uint32_t arrayField) {
    const uint8_t* level = levelBytes();
    if (level == nullptr) return nullptr;
    const uint32_t count = rd32(level + countField);
    const Addr32 array = rd32(level + arrayField);
    // The address must be the start of an element. With the array at 0x1000 and a count of 2,
    // 0x1030 passes as element 1, 0x1010 fails on the remainder and 0x1060 on the count. a < array
    // has to be tested before the subtraction, which is unsigned and would wrap.
    if (array == 0 || a < array || (a - array) % 48 != 0 || (a - array) / 48 >= count) return nullptr;
    return signalInImage(a, 48) ? ptr32<Placement>(a) : nullptr;
}

// Gives permission, it does not start the sound. An object that still waits or whose loop is
// already playing is left as it is.
void allowLoopSound(Object* obj) {
    if (!(obj->flags & kObjLoopSoundWait) && !(obj->flags2 & kObj2LoopPlaying))
        obj->flags2 |= kObj2LoopMayStart;
}

// An address that is no placement is ignored, as in the other rows that go through eventPlacement.
void setPlacementFlag(Addr32 a, uint32_t bit, bool on) {
    if (Placement* p = eventPlacement(a)) p->setFlags(on ? p->flags() | bit : p->flags() & ~bit);
}

void freezePlayer() {
    Object* player = gGameState != nullptr ? gGameState->player : nullptr;
    if (player == nullptr) return;
    int32_t& mode = playerMovementMode(player);
    // Freezing twice must not save again: savedPlayerMode would become PLAYER_MODE_HELD, and the
    // unfreeze would leave the hero held.
    if (mode == PLAYER_MODE_HELD) return;
    // The camera's look is released here because the hero leaves the warp mode by being held.
    if (mode == PLAYER_MODE_WARP) eventCameraLookRelease();
    savedPlayerMode = mode;
    mode = PLAYER_MODE_HELD;
}

void unfreezePlayer() {
    if (gGameState != nullptr && gGameState->player != nullptr)
        playerMovementMode(gGameState->player) = savedPlayerMode;
}

// Clears the placement's flag and, when it has a live object, the object's own held flag, then
// lets a loop sound that freeze stopped start again.
void unfreezePlacement(Placement* p) {
    p->setFlags(p->flags() & ~kPlaceFrozen);
    if (Object* obj = eventPlacementObject(p)) {
        obj->flags &= ~kObjHeldFrozen;
        allowLoopSound(obj);
    }
}

// Every Placement of the freeze list, in order.
template <class F> void forFreezeList(F f) {
    const uint8_t* level = levelBytes();
    if (level == nullptr) return;
    const uint32_t count = rd32(level + lvh::kFreezeCount);
    const Addr32 array = rd32(level + lvh::kFreezeList);
    for (uint32_t i = 0; i < count; ++i) {
        // The walk ends at the first entry outside the image, so a count larger than the list does
        // not lead to reads beyond it.
        if (!signalInImage(array + 48 * i, 48)) return;
        f(ptr32<Placement>(array + 48 * i));
    }
}

// Bit 0 of the record's first 16-bit word hides the model; the other 15 bits are kept.
void setBgHidden(Addr32 record, bool hidden) {
    if (uint8_t* r = eventRecord(record, world::kBgBytes)) {
        const uint16_t w = rd16(r);
        wr16(r, hidden ? uint16_t(w | 1) : uint16_t(w & ~1u));
    }
}

void setAllBgHidden(bool hidden) {
    const uint8_t* level = levelBytes();
    if (level == nullptr) return;
    const uint32_t count = rd32(level + lvh::kBackgroundCount);
    const Addr32 array = rd32(level + lvh::kBackgroundModels);
    for (uint32_t i = 0; i < count && array != 0; ++i)
        setBgHidden(array + world::kBgBytes * i, hidden);
}

// Logic rows: bytes 0, 1, 2 of the argument are the target and the two sources; an index past the
// variables makes the row do nothing.
template <class Op> int32_t logicOp(uint32_t arg, Op op) {
    // An argument of 0x00030201 means logic[1] = op(logic[2], logic[3]). The top byte is not used.
    // All three indices are tested before anything is written.
    const uint32_t a = arg & 0xFF, b = arg >> 8 & 0xFF, c = arg >> 16 & 0xFF;
    if (a >= kLogicVariables || b >= kLogicVariables || c >= kLogicVariables) return 1;
    logicVariables[a] = op(logicVariables[b], logicVariables[c]);
    return 1;
}

// False means that the index is out of range and *value was not set; the branch rows then go on
// with the next command.
bool logicTest(uint32_t index, bool* value) {
    if (index >= uint32_t(kLogicVariables)) return false;
    *value = logicVariables[index] != 0;
    return true;
}

// logicTrue / logicFalse: a true test with a stream jumps to it; a false one without a stream stops.
int32_t logicBranch(uint32_t* cmd, bool wantNonZero) {
    bool v = false;
    if (!logicTest(cmd[1], &v)) return 1;
    const bool hit = v == wantNonZero;
    if (cmd[2] != 0) return hit ? signalTailJump(cmd[2]) : 1;
    return hit ? 1 : 0;
}

// Differs from logicBranch when the test does not hit: the stream goes on with the next command,
// which so serves as the else part, and is not stopped.
int32_t logicBranchElse(uint32_t* cmd, bool wantNonZero) {
    bool v = false;
    if (!logicTest(cmd[1], &v)) return 1;
    return v == wantNonZero && cmd[2] != 0 ? signalTailJump(cmd[2]) : 1;
}

// Written into the loaded level header itself, so the value stays until the field is written
// again.
void setLevelWord(uint32_t field, uint32_t value) {
    if (uint8_t* level = levelBytes()) wr32(level + field, value);
}

// A group is a count followed by that many placement addresses. Entries that are no placement are
// skipped and the rest still get f.
template <class F> void forGroup(Addr32 group, F f) {
    const uint8_t* g = eventRecord(group, 4);
    if (g == nullptr) return;
    const uint32_t count = rd32(g);
    // The first eventRecord call covers just the count, this one the whole list. The limit keeps
    // the size from wrapping: a count of 0x40000000 would make 4 + 4 * count come out as 4 and
    // pass.
    if (count > 0x10000 || eventRecord(group, 4 + 4 * count) == nullptr) return;
    for (uint32_t i = 0; i < count; ++i)
        if (Placement* p = eventPlacement(rd32(g + 4 + 4 * i))) f(p);
}

// Handlers, in row order. lo and hi are the signed 16-bit halves of a word.
int16_t lo(uint32_t w) {
    // Going through the 16-bit type keeps the sign: of 0xFFFE0010, lo gives 16 and hi gives -2.
    return int16_t(uint16_t(w));
}
int16_t hi(uint32_t w) {
    return int16_t(uint16_t(w >> 16));
}

// As in the other handlers, the arguments start at c[1]. Returning 1 lets the stream go on with
// the next command, returning 0 ends it.
int32_t hideObject(Object*, uint32_t* c) {
    setPlacementFlag(c[1], kPlaceHidden, true);
    return 1;
}
int32_t unhideObject(Object*, uint32_t* c) {
    setPlacementFlag(c[1], kPlaceHidden, false);
    return 1;
}
// Hands the rest of the stream to a timer of c[1] frames: c + 2 is the command after this one's
// single argument, where the stream resumes. The result of signalAddTimer is passed on as the
// row's own.
int32_t timer(Object* o, uint32_t* c) {
    return signalAddTimer(o, int32_t(c[1]), nullptr, 0, addr32(c + 2));
}
// The low byte alone is used, so 0x105 sets frame 5. Nothing happens while the placement has no
// live object.
int32_t gotoFrame(Object*, uint32_t* c) {
    if (Object* obj = eventPlacementObject(eventPlacement(c[1]))) obj->frame = int16_t(c[2] & 0xFF);
    return 1;
}
int32_t changeModel(Object*, uint32_t* c) {
    if (Object* obj = eventPlacementObject(eventPlacement(c[1]))) obj->model = lo(c[2]);
    return 1;
}
// For rows without an effect. Their table entries still need the right argument count, so that the
// arguments are stepped over and not run as commands.
int32_t noOp(Object*, uint32_t*) {
    return 1;
}
// Sets the object moving along its keys and allows its loop sound; stopSpline takes back the
// movement flag alone.
int32_t startSpline(Object*, uint32_t* c) {
    if (Object* obj = eventPlacementObject(eventPlacement(c[1]))) {
        obj->flags |= kObjFollowsKeys;
        allowLoopSound(obj);
    }
    return 1;
}
int32_t stopSpline(Object*, uint32_t* c) {
    if (Object* obj = eventPlacementObject(eventPlacement(c[1]))) obj->flags &= ~kObjFollowsKeys;
    return 1;
}
int32_t deathZ(Object*, uint32_t* c) {
    setLevelWord(lvh::kPitDepth, c[1]);
    return 1;
}
// Replaces the last word of the 48-byte placement, at byte 44. The change is made in the record
// itself and needs no live object.
int32_t dsignal(Object*, uint32_t* c) {
    if (Placement* p = eventPlacement(c[1])) wr32(p->raw + 44, c[2]);
    return 1;
}
// Acts on the object that the stream runs for, and does nothing for a stream without one.
int32_t lightGroup(Object* o, uint32_t* c) {
    if (o != nullptr) o->light = uint8_t(c[1]);
    return 1;
}
// Lets the stream pass a set number of times: a counter of 2 goes to 1, then to 0, and the third
// run ends here. setTimes fills the counter again. An address that is no counter record does not
// stop the stream.
int32_t times(Object*, uint32_t* c) {
    uint8_t* counter = eventRecord(c[1], kEventCounterBytes);
    if (counter == nullptr) return 1;
    const int32_t n = rdI32(counter + 4);
    if (n < 1) return 0;
    wr32(counter + 4, uint32_t(n - 1));
    return 1;
}
// An argument of 0 means the hero, as in unfreeze; anything else is a placement's address.
int32_t freeze(Object*, uint32_t* c) {
    if (c[1] == 0) {
        freezePlayer();
        return 1;
    }
    Placement* p = eventPlacement(c[1]);
    if (p == nullptr) return 1;
    p->setFlags(p->flags() | kPlaceFrozen);
    Object* obj = eventPlacementObject(p);
    if (obj != nullptr && (obj->flags2 & kObj2LoopPlaying)) {
        if (gObjectServices.sfxStopVoice != nullptr) gObjectServices.sfxStopVoice(obj->keySoundHandle());
        // The playing bit has to go along with the voice: allowLoopSound refuses while it is set,
        // and the sound would stay silent after the unfreeze.
        obj->flags2 &= ~(kObj2LoopPlaying | kObj2LoopArmed);
    }
    return 1;
}
int32_t unfreeze(Object*, uint32_t* c) {
    if (c[1] == 0)
        unfreezePlayer();
    else if (Placement* p = eventPlacement(c[1]))
        unfreezePlacement(p);
    return 1;
}
// Sets the flag on the placements of the freeze list and holds the hero. Voices of loop sounds are
// not stopped here, as they are in freeze.
int32_t freezeAll(Object*, uint32_t*) {
    forFreezeList([](Placement* p) { p->setFlags(p->flags() | kPlaceFrozen); });
    freezePlayer();
    return 1;
}
int32_t unfreezeAll(Object*, uint32_t*) {
    forFreezeList(unfreezePlacement);
    unfreezePlayer();
    return 1;
}
int32_t hideBG(Object*, uint32_t*) {
    setAllBgHidden(true);
    return 1;
}
int32_t unhideBG(Object*, uint32_t*) {
    setAllBgHidden(false);
    return 1;
}
int32_t hideBGObject(Object*, uint32_t* c) {
    setBgHidden(c[1], true);
    return 1;
}
int32_t unhideBGObject(Object*, uint32_t* c) {
    setBgHidden(c[1], false);
    return 1;
}
int32_t mirror(Object* o, uint32_t*) {
    if (o != nullptr) o->flags |= kObjMirrored;
    return 1;
}
int32_t unmirror(Object* o, uint32_t*) {
    if (o != nullptr) o->flags &= ~kObjMirrored;
    return 1;
}
int32_t setMirror(Object*, uint32_t* c) {
    // The renderer reads the record every frame: only a record inside the image, or none.
    if (gGameState == nullptr) return 1;
    // An argument of 0 takes the mirror away; an address that fails the check leaves the present
    // plane in place.
    if (c[1] == 0)
        gGameState->mirrorPlane = nullptr;
    else if (uint8_t* r = eventRecord(c[1], mirrorplane::kBytes))
        gGameState->mirrorPlane = r;
    return 1;
}
// Bit 1 of the record's first word halts the morph: it is cleared here and set by stopVertexMorph,
// and the other bits are kept.
int32_t startVertexMorph(Object*, uint32_t* c) {
    if (uint8_t* r = eventRecord(c[1], 4)) wr32(r, rd32(r) & ~2u);
    return 1;
}
int32_t stopVertexMorph(Object*, uint32_t* c) {
    if (uint8_t* r = eventRecord(c[1], 4)) wr32(r, rd32(r) | 2u);
    return 1;
}
int32_t logicValue(Object*, uint32_t* c) {
    if (c[1] < uint32_t(kLogicVariables)) logicVariables[c[1]] = int32_t(c[2]);
    return 1;
}
// The result is 0 or 1 whatever the sources hold: 6 and 3 give 1.
int32_t logicAnd(Object*, uint32_t* c) {
    return logicOp(c[1], [](int32_t b, int32_t d) { return int32_t(b != 0 && d != 0); });
}
int32_t logicOr(Object*, uint32_t* c) {
    return logicOp(c[1], [](int32_t b, int32_t d) { return int32_t(b != 0 || d != 0); });
}
// Works bit by bit, unlike logicAnd and logicOr: 6 and 3 give 5. Two sources that are both
// non-zero but differ therefore still test as true.
int32_t logicXor(Object*, uint32_t* c) {
    return logicOp(c[1], [](int32_t b, int32_t d) { return b ^ d; });
}
int32_t logicTrue(Object*, uint32_t* c) {
    return logicBranch(c, true);
}
int32_t logicFalse(Object*, uint32_t* c) {
    return logicBranch(c, false);
}
// The commands of a signal begin 4 bytes into its record, so the check asks for 8 bytes: the
// leading word and at least one command. The calling stream then goes on.
int32_t callSignal(Object* o, uint32_t* c) {
    if (eventRecord(c[1], 8) != nullptr) signalRunStream(o, c[1] + 4, nullptr);
    return 1;
}
int32_t logicAdd(Object*, uint32_t* c) {
    // Added as unsigned so that an overflow wraps round: 0x7FFFFFFF plus 1 gives -2147483648.
    // Signed addition would be undefined there.
    return logicOp(c[1], [](int32_t b, int32_t d) { return int32_t(uint32_t(b) + uint32_t(d)); });
}
int32_t logicSub(Object*, uint32_t* c) {
    return logicOp(c[1], [](int32_t b, int32_t d) { return int32_t(uint32_t(b) - uint32_t(d)); });
}
int32_t gotoStream(Object*, uint32_t* c) {
    return signalTailJump(c[1]);
}
int32_t endStream(Object*, uint32_t*) {
    return 0;
}
// Runs the stream inside this call and then goes on with the next command, whereas gotoStream
// leaves through signalTailJump.
int32_t gosub(Object* o, uint32_t* c) {
    signalRunStream(o, c[1], nullptr);
    return 1;
}
// The top bit of c[1] chooses between two uses. With it, bits 16 to 30 are the hook number and the
// low half is the hook's first argument: 0x80000007 calls hook 0 with 7. Without it, c[1] is a
// logic variable that powerQuery fills.
int32_t gameValue(Object*, uint32_t* c) {
    if (c[1] & 0x80000000u) {
        uint32_t value = c[2];
        // Values from kLogicRefBase up stand for variables, counted from the last one down:
        // 0x7FFFFFD9 is logic[35] and 0x7FFFFFFC is logic[0]. Smaller values wrap to large ones in
        // the unsigned subtraction, fail the test and are passed on as plain numbers.
        if (value - kLogicRefBase < uint32_t(kLogicVariables))
            value = uint32_t(logicVariables[kLogicVariables - 1 - (value - kLogicRefBase)]);
        const uint32_t hook = uint32_t(hi(c[1])) & 0x7FFF;
        if (hook < kGameValueHooks) GameValueHookTable[hook](uint32_t(uint16_t(c[1])), value);
        return 1;
    }
    powerQuery(c[1], int32_t(c[2]));
    return 1;
}
// The low half of c[1] is the slot, the high half the height: 0x01000002 sets slot 2 to height
// 256. A slot out of range changes nothing.
int32_t setZSignal(Object*, uint32_t* c) {
    const int16_t slot = lo(c[1]);
    if (slot < 0 || slot >= kHeightTriggers) return 1;
    ZSignal& z = zSignals[slot];
    z.z = hi(c[1]);
    // A zero address keeps the signal already set for that direction. The 4 added bytes step over
    // the signal's leading word, as in callSignal.
    if (c[2] != 0) z.rising = c[2] + 4;
    if (c[3] != 0) z.falling = c[3] + 4;
    return 1;
}
// Clears both signals and leaves the height as it was.
int32_t resetZSignal(Object*, uint32_t* c) {
    const int16_t slot = lo(c[1]);
    if (slot >= 0 && slot < kHeightTriggers) zSignals[slot].rising = zSignals[slot].falling = 0;
    return 1;
}
int32_t hideObjectGroup(Object*, uint32_t* c) {
    forGroup(c[1], [](Placement* p) { p->setFlags(p->flags() | kPlaceHidden); });
    return 1;
}
int32_t unhideObjectGroup(Object*, uint32_t* c) {
    forGroup(c[1], [](Placement* p) { p->setFlags(p->flags() & ~kPlaceHidden); });
    return 1;
}
// Jumps to the stream when the placement has been spawned; otherwise the present stream goes on.
int32_t introActive(Object*, uint32_t* c) {
    const Placement* p = eventPlacement(c[1]);
    if (p != nullptr && (p->flags() & PLACE_SPAWNED) && c[2] != 0) return signalTailJump(c[2]);
    return 1;
}
int32_t introFX(Object*, uint32_t* c) {
    if (gGameState == nullptr) return 1;
    Placement* p = nullptr;
    // A zero target is allowed and stored as null. A target that is given must be a placement with
    // a live object, or none of the warp fields change.
    if (c[2] != 0) {
        p = eventPlacement(c[2]);
        if (p == nullptr || eventPlacementObject(p) == nullptr) return 1;
    }
    gGameState->warpCounter = int32_t(c[1]);
    // The length is the size of the counter without its sign: -30 gives 30. It is negated as
    // unsigned because negating the lowest int32_t would overflow.
    gGameState->warpLength = int32_t(c[1]) < 0 ? int32_t(0u - c[1]) : int32_t(c[1]);
    gGameState->warpTarget = p;
    return 1;
}
int32_t frame(Object* o, uint32_t* c) {
    const uint32_t now = gGameState != nullptr ? gGameState->frameCount : 0;
    // c[1] is an absolute frame number, not a delay: at frame 100 an argument of 160 waits 60
    // frames.
    int32_t frames = int32_t(c[1] - now);
    // A frame already passed resumes the stream at the next frame instead of losing it.
    if (frames < 1) frames = 1;
    return signalAddTimer(o, frames, nullptr, 0, addr32(c + 2));
}
int32_t birthObject(Object*, uint32_t* c) {
    Placement* p = eventPlacement(c[1]);
    // The spawned flag is tested so that a placement that already has its object does not get a
    // second one.
    if (p != nullptr && !(p->flags() & PLACE_SPAWNED) && gGameState != nullptr &&
        gGameState->objectList != nullptr)
        objectSpawnFromPlacement(p);
    return 1;
}
int32_t blendStart(Object*, uint32_t* c) {
    setLevelWord(lvh::kBlendValue, c[1]);
    return 1;
}
int32_t miscValue(Object*, uint32_t* c) {
    if (c[1] < kMiscValues) gameMiscValues[c[1]] = int32_t(c[2]);
    return 1;
}
int32_t setTimes(Object*, uint32_t* c) {
    if (uint8_t* counter = eventRecord(c[1], kEventCounterBytes)) wr32(counter + 4, c[2]);
    return 1;
}
int32_t logicTrueElse(Object*, uint32_t* c) {
    return logicBranchElse(c, true);
}
int32_t logicFalseElse(Object*, uint32_t* c) {
    return logicBranchElse(c, false);
}
// c[1] holds x in its low half and y in its high half; c[2] holds the variable's first value in
// its low half and its index in the high half; c[3] is the text's address.
int32_t print(Object*, uint32_t* c) {
    const uint32_t variable = uint32_t(uint16_t(hi(c[2])));
    if (variable >= uint32_t(kLogicVariables) || !eventTextInImage(c[3])) return 1;
    for (SignalText& s : signalTexts) {
        // A slot with a text of 0 is free. When all are taken nothing is shown, and the variable
        // keeps its value too.
        if (s.text != 0) continue;
        s.variable = variable;
        logicVariables[variable] = lo(c[2]);
        s.x = lo(c[1]);
        s.y = hi(c[1]);
        s.text = c[3];
        return 1;
    }
    return 1;
}
int32_t tagTimer(Object*, uint32_t*) {
    tagPending = 1;
    return 1;
}
// Marks both the placement and the live object; a placement not yet spawned gets just its own
// flag. resetNoRemove clears the same pair.
int32_t setNoRemove(Object*, uint32_t* c) {
    if (Placement* p = eventPlacement(c[1])) {
        p->setFlags(p->flags() | kPlaceNotRemoved);
        if (Object* obj = eventPlacementObject(p)) obj->flags |= kObjNotRemoved;
    }
    return 1;
}
int32_t resetNoRemove(Object*, uint32_t* c) {
    if (Placement* p = eventPlacement(c[1])) {
        p->setFlags(p->flags() & ~kPlaceNotRemoved);
        if (Object* obj = eventPlacementObject(p)) obj->flags &= ~kObjNotRemoved;
    }
    return 1;
}

// Joined to the argument count with | in the table, so that one word carries both.
constexpr uint32_t G = kEventGated;
// Argument kinds of the table's rows (Value where a row lists none).
constexpr EventArg V = EventArg::Value, S = EventArg::Stream, SOPT = EventArg::StreamOrNone,
                   SIG = EventArg::Signal, P = EventArg::Placement, GROUP = EventArg::PlacementGroup,
                   DEF = EventArg::ObjectDef, COUNTER = EventArg::Counter, MARKER = EventArg::CameraMarker,
                   SPLINE = EventArg::CameraSplineRecord, BG = EventArg::BackgroundModel,
                   VA = EventArg::VertexAnim, MIRROR = EventArg::MirrorPlane, NAME = EventArg::TypeName,
                   TEXT = EventArg::Text;

} // namespace

void gameValueHookNone(uint32_t, uint32_t) {}
const GameValueHook GameValueHookTable[kGameValueHooks] = {gameValueHookNone};

// Answers whether the hero holds a power: the variable becomes 1 when the held object's definition
// name starts with "fpower__" and 0 for another object or none. A value other than 0 asks nothing
// and leaves the variable alone.
void powerQuery(uint32_t index, int32_t value) {
    if (value != 0 || index >= uint32_t(kLogicVariables)) return;
    const Object* held = eventHeldObject();
    const char* name = nullptr;
    // All 8 bytes must lie in the image, since the memcmp below reads that many whatever the
    // name's length.
    if (held != nullptr && held->def != nullptr && held->def->objectName() != 0 &&
        signalInImage(held->def->objectName(), 8))
        name = ptr32<const char>(held->def->objectName(), 8);
    logicVariables[index] = name != nullptr && std::memcmp(name, "fpower__", 8) == 0 ? 1 : 0;
}

bool eventTextInImage(Addr32 text) {
    // The text is kept and printed for many frames: all of it, with its terminator, must lie in the image.
    for (Addr32 a = text;; ++a) {
        if (!signalInImage(a, 1)) return false;
        if (*ptr32<const char>(a) == '\0') return text != 0;
    }
}

// Accepts an address from the level's placement array or from the freeze list, which are separate
// arrays of the same record. Anything else gives null, which the handlers take as nothing to do.
Placement* eventPlacement(Addr32 a) {
    if (a == 0) return nullptr;
    if (Placement* p = placementIn(a, lvh::kPlacementCount, lvh::kPlacements)) return p;
    return placementIn(a, lvh::kFreezeCount, lvh::kFreezeList);
}

// Turns the address kept in a placement into an object pointer, but just for the hero or for the
// exact start of a pool slot. Null therefore covers both a placement without a live object and an
// address that fits neither.
Object* eventPlacementObject(const Placement* p) {
    if (p == nullptr || gGameState == nullptr) return nullptr;
    const Addr32 a = p->liveObject();
    if (a == 0) return nullptr;
    if (gGameState->player != nullptr && a == addr32(gGameState->player)) return gGameState->player;
    const ObjectPool* pool = gGameState->objectPool;
    if (pool == nullptr) return nullptr;
    const Addr32 first = addr32(&pool->objects[0]);
    if (a < first || (a - first) % sizeof(Object) != 0 || (a - first) / sizeof(Object) >= kObjectPoolSize)
        return nullptr;
    return ptr32<Object>(a);
}

// The gate for records that are read or written by offset: the address must be a multiple of 4,
// and all size bytes must lie in the image. Callers have to ask for as many bytes as they touch.
uint8_t* eventRecord(Addr32 a, uint32_t size) {
    if (a == 0 || a % 4 != 0 || !signalInImage(a, size)) return nullptr;
    return ptr32<uint8_t>(a, size);
}

// Logic variables are not cleared here, and the hero's present mode is left alone.
void eventCommandsReset() {
    savedPlayerMode = 0;
    std::memset(gameMiscValues, 0, sizeof gameMiscValues);
    eventHeldObject = heroHeldObject;
    eventRequestsClear();
}

// Each row gives the name, the handler, the number of argument words and the kinds of the
// arguments. The count must match what the handler reads from c[1] on: one too low would let an
// argument be run as a command, one too high would swallow the next command.
const EventCommand EventCommandTable[kEventCommandCount] = {
    {"hideObject", hideObject, 1, {P}},
    {"unhideObject", unhideObject, 1, {P}},
    {"timer", timer, 1 | G},
    // Declared with one argument word in the format, the frame number is read from a second: both are
    // arguments here, so that the second is never run as a command.
    {"gotoFrame", gotoFrame, 2 | G, {P}},
    {"changeModel", changeModel, 2 | G, {P}},
    {"startAniTex", noOp, 1 | G},
    {"stopAniTex", noOp, 1 | G},
    {"startSpline", startSpline, 1 | G, {P}},
    {"stopSpline", stopSpline, 1 | G, {P}},
    {"deathZ", deathZ, 1 | G},
    {"dsignal", dsignal, 2 | G, {P, SIG}},
    {"gsignal", noOp, 1 | G},
    {"lightGroup", lightGroup, 1},
    {"cameraAdjust", evCameraAdjust, 1 | G},
    {"cameraMode", evCameraMode, 1 | G},
    {"camera", evCameraTarget, 1 | G, {MARKER}},
    {"cameraTimer", evCameraTimer, 1 | G},
    {"cameraSmooth", evCameraSmooth, 1 | G},
    {"cameraValue??", evCameraValue, 2 | G},
    {"cameraLock", evCameraLock, 1 | G},
    {"cameraUnlock", evCameraUnlock, 1 | G},
    {"cameraSave", evCameraSave, 1 | G},
    {"cameraRestore", evCameraRestore, 1 | G},
    {"teleport", evTeleport, 4 | G},
    {"farPlane", evFarPlane, 1 | G},
    {"soundStartSequence", evSoundCommand, 2 | G},
    {"soundStopSlot", evSoundCommand, 1 | G},
    {"soundPauseSlot", evSoundCommand, 1 | G},
    {"soundResumeSlot", evSoundCommand, 1 | G},
    {"soundMuteChannel", evSoundCommand, 2 | G},
    {"soundUnmuteChannel", evSoundCommand, 2 | G},
    {"times", times, 1 | G, {COUNTER}},
    {"freeze", freeze, 1 | G, {P}},
    {"unfreeze", unfreeze, 1 | G, {P}},
    {"freezeAll", freezeAll, 0 | G},
    {"unfreezeAll", unfreezeAll, 0 | G},
    {"hideBG", hideBG, 0 | G},
    {"unhideBG", unhideBG, 0 | G},
    {"hideBGObject", hideBGObject, 1 | G, {BG}},
    {"unhideBGObject", unhideBGObject, 1 | G, {BG}},
    {"mirror", mirror, 0},
    {"unmirror", unmirror, 0},
    {"setMirror", setMirror, 1 | G, {MIRROR}},
    {"fogNear", evFogNear, 1 | G},
    {"fogFar", evFogFar, 1 | G},
    {"startVertexMorph", startVertexMorph, 1 | G, {VA}},
    {"stopVertexMorph", stopVertexMorph, 1 | G, {VA}},
    {"logicValue", logicValue, 2 | G},
    {"cameraShake", evCameraShake, 2 | G},
    {"logicAnd", logicAnd, 1 | G},
    {"logicOr", logicOr, 1 | G},
    {"logicXor", logicXor, 1 | G},
    {"logicTrue", logicTrue, 2 | G, {V, SOPT}},
    {"logicFalse", logicFalse, 2 | G, {V, SOPT}},
    {"callSignal", callSignal, 1 | G, {SIG}},
    {"offset", evOffset, 2},
    {"logicAdd", logicAdd, 1 | G},
    {"logicSub", logicSub, 1 | G},
    {"goto", gotoStream, 1, {S}},
    {"label", noOp, 0},
    {"end", endStream, 0},
    {"gosub", gosub, 1, {S}},
    {"stopPlayerControl", evStopPlayerControl, 0 | G},
    {"startPlayerControl", evStartPlayerControl, 0 | G},
    {"setPlayerControl", evSetPlayerControl, 2 | G},
    {"launch", evLaunch, 2 | G},
    {"costumeChange", evCostumeChange, 1 | G, {NAME}},
    {"gameValue", gameValue, 2 | G},
    {"setZSignal", setZSignal, 3 | G, {V, SIG, SIG}},
    {"resetZSignal", resetZSignal, 1 | G},
    {"SoundEffect", evSoundEffect, 1},
    {"MusicControl", evMusicControl, 1 | G},
    {"LevelChange", noOp, 1 | G},
    {"VoiceControl", noOp, 1 | G},
    {"BankChange", noOp, 1 | G},
    {"GameLoadSave", noOp, 1 | G},
    {"HideObjectGroup", hideObjectGroup, 1 | G, {GROUP}},
    {"UnhideObjectGroup", unhideObjectGroup, 1 | G, {GROUP}},
    {"Shards", evShards, 3, {V, V, DEF}},
    {"cameraSpline??", evCameraSpline, 2 | G, {V, SPLINE}},
    {"screenWipe", evScreenWipe, 1 | G},
    {"VoiceQueue", evVoiceQueue, 1 | G},
    {"VoiceUnQueue", evVoiceUnqueue, 1 | G},
    {"VoiceRequest", evVoiceRequest, 1 | G},
    {"VoiceClearQueue", evVoiceClearQueue, 0 | G},
    {"VoiceForce", evVoiceForce, 1 | G},
    {"setMusicVariable", evSoundCommand, 2 | G},
    // As gotoFrame: the stream to run is a second argument word.
    {"introActive", introActive, 2 | G, {P, SOPT}},
    {"introFX", introFX, 2 | G, {V, P}},
    {"gotoPos", evGotoPos, 2 | G},
    {"frame", frame, 1 | G},
    {"birthObject", birthObject, 1 | G, {P}},
    {"blendStart", blendStart, 1 | G},
    {"miscValue", miscValue, 2 | G},
    {"VoiceDisable", evVoiceDisable, 0 | G},
    {"VoiceReEnable", evVoiceEnable, 0 | G},
    {"setTimes", setTimes, 2 | G, {COUNTER}},
    {"screenWipeColor", evScreenWipeColor, 1 | G},
    {"relocate", evRelocate, 4 | G},
    {"logicTrueElse", logicTrueElse, 2 | G, {V, SOPT}},
    {"logicFalseElse", logicFalseElse, 2 | G, {V, SOPT}},
    {"print", print, 3 | G, {V, V, TEXT}},
    {"tagTimer", tagTimer, 0 | G},
    {"setNoRemove", setNoRemove, 1 | G, {P}},
    {"resetNoRemove", resetNoRemove, 1 | G, {P}},
};
