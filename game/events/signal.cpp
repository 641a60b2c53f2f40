/*
 * Runs level event streams and keeps the timers, height triggers and texts that go with them.
 * signalInterpret reads a command word, checks it and its arguments against the bounds from
 * signalSetImage and calls the row's handler, whose result lets the stream go on, stop or jump.
 * Handlers can start nested runs, so the depth, step budget and pending jump are shared between
 * runs. signalUpdateFrame, called once a frame, counts timers down and starts the streams that
 * fall due. signalRespawn restores level words, clears the slots, then runs the start signal.
 */
#include "game/events/signal.h"

#include <cstring>

#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/commands.h"
#include "game/objects/object.h"
#include "game/render/text.h"

int32_t logicVariables[kLogicVariables];
SignalTimer signalTimers[kEventTimers];
ZSignal zSignals[kHeightTriggers];
SignalText signalTexts[kTextSlots];
uint16_t taggedTimerIndex = kNoTaggedTimer;
// Non-zero makes the next timer that signalAddTimer arms the tagged one.
uint16_t tagPending;
uint32_t signalFaultCount;

namespace {

Addr32 imageBase;
uint32_t imageBytes;
SVector oldPlayerPos;

int depth;          // nested runs in progress
uint32_t stepsLeft; // commands the current top-level run may still execute
Addr32 tailStream;  // set by a command that ends its stream by jumping to another

void fault(const char* what, Addr32 at) {
    signalFaultCount += 1;
    diagPrintf("signal stream at 0x%08x: %s\n", at, what);
}

bool isPlayer(const Object* owner) {
    return gGameState != nullptr && owner != nullptr && owner == gGameState->player;
}

} // namespace

void signalSetImage(Addr32 image, uint32_t bytes) {
    imageBase = image;
    imageBytes = bytes;
}

bool signalInImage(Addr32 a, uint32_t size) {
    if (imageBytes == 0) return space32::contains(a, size);
    // Summed in 64 bits: in 32 bits, address 0xFFFFFFFC with size 8 would wrap to 4 and pass the
    // upper test.
    return a >= imageBase && uint64_t(a) + size <= uint64_t(imageBase) + imageBytes;
}

int32_t signalTailJump(Addr32 stream) {
    tailStream = stream;
    return 0;
}

void signalInterpret(Object* owner, Addr32 stream, int32_t run, const void* query) {
    // A query of 1 forces the run just as null does.
    const bool forced = query == nullptr || query == reinterpret_cast<const void*>(1);
    if (run == 0) return;
    if (depth >= kSignalMaxDepth) {
        fault("nested runs too deep", stream);
        return;
    }
    // Only a top-level run refills the budget; nested runs spend from it. Once depth is raised,
    // leave the loop by break: a return would keep it raised for good.
    if (depth == 0) stepsLeft = kSignalMaxSteps;
    depth += 1;
    bool gateOpen = forced || isPlayer(owner);
    Addr32 at = stream;
    for (;;) {
        if (at % 4 != 0 || !signalInImage(at, 4)) {
            fault("runs off the image", at);
            break;
        }
        if (stepsLeft == 0) {
            fault("never stops", at);
            break;
        }
        stepsLeft -= 1;
        const uint32_t word = rd32(ptr32<uint8_t>(at, 4));
        const uint32_t row = word & ~kSkipMarker;
        if (row >= kEventCommandCount) {
            fault("command row out of range", at);
            break;
        }
        const EventCommand& cmd = EventCommandTable[row];
        const uint32_t argc = eventCommandArgc(row);
        if (!signalInImage(at, 4 + 4 * argc)) {
            fault("arguments run off the image", at);
            break;
        }
        const bool gated = (cmd.flags >> 16) != 0;
        const bool skipped =
            (word & kSkipMarker) && gGameState != nullptr && (gGameState->gameFlags & kGameFlagSkipMarked);
        // A closed gate or a skip marker passes over one command, not the stream: the address
        // still advances, by 16 bytes for three arguments.
        if (!(gated && !gateOpen) && !skipped) {
            // Cleared so that a jump left by an earlier handler is not taken. A handler that
            // starts nested runs must request its own jump after them, since they clear this too.
            tailStream = 0;
            if (cmd.handler(owner, ptr32<uint32_t>(at, 1 + argc)) == 0) {
                if (tailStream == 0) break;
                // A jump to another stream ends this one: the jump target runs forced in its place.
                at = tailStream;
                // The jump keeps the depth and the remaining steps, so a circle of gotos ends at
                // the step limit.
                tailStream = 0;
                gateOpen = true;
                continue;
            }
        }
        at += 4 + 4 * argc;
    }
    depth -= 1;
}

void signalRunStream(Object* owner, Addr32 stream, const void* query) {
    signalInterpret(owner, stream, 1, query);
}

void signalResetAll() {
    std::memset(signalTimers, 0, sizeof signalTimers);
    std::memset(zSignals, 0, sizeof zSignals);
    std::memset(signalTexts, 0, sizeof signalTexts);
    std::memset(logicVariables, 0, kLevelLogicVariables * sizeof logicVariables[0]);
    // A cleared slot must not be reached through a stale tag.
    taggedTimerIndex = kNoTaggedTimer;
    tagPending = 0;
    if (gGameState != nullptr && gGameState->player != nullptr) oldPlayerPos = gGameState->player->pos;
}

void signalClearSystemLogic() {
    for (int i = kLevelLogicVariables; i < kLogicVariables; ++i)
        logicVariables[i] = 0;
}

void signalApplyValueList(Addr32 list) {
    if (list == 0) return;
    for (Addr32 pair = list;; pair += 8) {
        // A pair outside the image ends the whole list; a bad target address skips just its own
        // pair.
        if (!signalInImage(pair, 8)) {
            fault("value list runs off the image", pair);
            return;
        }
        const uint8_t* p = ptr32<uint8_t>(pair, 8);
        const Addr32 address = rd32(p);
        if (address == 0) return;
        if (address % 4 == 0 && signalInImage(address, 4))
            wr32(ptr32<uint8_t>(address, 4), rd32(p + 4));
        else
            fault("value list address outside the image", pair);
    }
}

void signalRespawn() {
    if (gGameState == nullptr || gGameState->levelHeader == nullptr) return;
    const uint8_t* level = reinterpret_cast<const uint8_t*>(gGameState->levelHeader);
    signalApplyValueList(rd32(level + lvh::kValueList));
    // The reset must precede the start signal, or it would wipe the timers, triggers and texts
    // that stream sets up.
    signalResetAll();
    const Addr32 start = rd32(level + lvh::kStartSignal);
    if (start != 0) signalRunStream(gGameState->player, start + 4, nullptr);
}

namespace {

// The timer's owner, or null once that object has been freed (its record may serve another object by
// now): the stream then runs as an ownerless one.
Object* timerOwner(const SignalTimer& t) {
    return t.owner != nullptr && t.owner->serial == t.ownerSerial ? t.owner : nullptr;
}

} // namespace

int32_t signalAddTimer(Object* owner, int32_t frames, SignalTimerCallback callback, uint32_t argument,
                       Addr32 stream) {
    for (int i = 0; i < kEventTimers; ++i) {
        SignalTimer& t = signalTimers[i];
        if (t.frames != 0) continue;
        t = {frames, owner, callback, argument, stream, owner != nullptr ? owner->serial : 0};
        // With the table full the tag stays pending and goes to the next timer that finds a slot.
        if (tagPending) {
            taggedTimerIndex = uint16_t(i);
            tagPending = 0;
        }
        return 0;
    }
    return 0;
}

void signalUpdateFrame() {
    for (SignalText& s : signalTexts) {
        if (s.text == 0 || s.variable >= uint32_t(kLogicVariables)) continue;
        int32_t& left = logicVariables[s.variable];
        // Below 1 the text is hidden but keeps its slot. A variable of 3 shows it for three
        // frames, then the slot is freed.
        if (left < 1) continue;
        setTextPosRaw(s.x * 512 / 100, s.y * 384 / 100);
        textPrint("%s\n", ptr32<const char>(s.text));
        left -= 1;
        if (left < 1) s.text = 0;
    }

    for (int i = 0; i < kEventTimers; ++i) {
        SignalTimer& t = signalTimers[i];
        if (t.frames <= 0) continue;
        // Called before the countdown, so a timer of 3 frames makes three calls, the last just
        // before its stream runs.
        if (t.callback != nullptr && t.argument != 0) t.callback(timerOwner(t), t.argument);
        t.frames -= 1;
        if (t.frames != 0) continue;
        // The slot is free and untagged before the stream runs, so the stream may arm and tag a
        // new timer in it; dropping the tag afterwards would lose that one.
        if (taggedTimerIndex == i) taggedTimerIndex = kNoTaggedTimer;
        signalRunStream(timerOwner(t), t.stream, nullptr);
    }

    if (gGameState == nullptr || gGameState->player == nullptr) return;
    Object* player = gGameState->player;
    const int16_t oldZ = oldPlayerPos.z;
    for (const ZSignal& z : zSignals) {
        // Read again for each trigger, because a stream started by an earlier one may have moved
        // the player. Standing on the height counts as above it: with z at 100, going from 90 to
        // 100 rises and from 100 to 90 falls.
        const int16_t newZ = player->pos.z;
        if (z.rising != 0 && oldZ < z.z && z.z <= newZ) signalRunStream(player, z.rising, nullptr);
        if (z.falling != 0 && newZ < z.z && z.z <= oldZ) {
            if (gGameState->stateFlags & 0x800000)
                diagPrintf("DOWN   ZSignal: z = %d  oldPos = %d  newPos = %d\n", z.z, oldZ, newZ);
            signalRunStream(player, z.falling, nullptr);
        }
    }
    oldPlayerPos = player->pos;
}

void signalExpireShownTimer() {
    if (taggedTimerIndex >= kEventTimers) return;
    SignalTimer& t = signalTimers[taggedTimerIndex];
    // Tag and slot are released first, so that the stream can use both again.
    taggedTimerIndex = kNoTaggedTimer;
    t.frames = 0;
    signalRunStream(timerOwner(t), t.stream, nullptr);
}

void signalShortenShownTimer() {
    if (taggedTimerIndex >= kEventTimers) return;
    SignalTimer& t = signalTimers[taggedTimerIndex];
    // Stops at 1 so that signalUpdateFrame makes the last count and runs the stream; at 0 the slot
    // would pass for free and the stream would be lost.
    if (t.frames > 1) t.frames -= 1;
}
