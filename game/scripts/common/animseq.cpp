// Animation sequence: plays a small program of waits and animations from its parameter block and sets
// its texture frame at the times its type's cue table lists.
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/scriptdata.h"

namespace {

// Program steps (4 bytes): i16 op, then its argument.
constexpr uint32_t kStepBytes = 4;
enum AnimSeqOp : int16_t { OP_WAIT = 0, OP_PLAY = 1, OP_RESTART = 2 };
// Cues (4 bytes): i16 time, i16 texture frame.
constexpr uint32_t kCueBytes = 4;
// Level data ends the cue table with a cue of the largest time an i16 holds. The clock stops one frame
// short of it, so that cue is never taken, nothing past it is read and the last cue holds.
constexpr int32_t kClockLast = INT16_MAX - 1;

struct AnimSeqData {
    ScriptWords engine;
    Addr32 step; // the current step; 0 once the program has stopped
    int32_t newStep;
    int32_t wait;
    int32_t cueIndex;
    int32_t clock; // frames since creation, up to kClockLast
};

// One step; true when the frame is done.
bool runStep(Object* obj, AnimSeqData& s) {
    // Steps are read only inside the level image; a program that runs off its end stops.
    if (!signalInImage(s.step, kStepBytes)) {
        s.step = 0;
        return true;
    }
    const uint8_t* step = ptr32<uint8_t>(s.step, kStepBytes);
    switch (rdI16(step)) {
    case OP_WAIT:
        if (s.newStep) {
            s.newStep = 0;
            s.wait = rdI16(step + 2);
        } else {
            --s.wait;
        }
        if (s.wait <= 0) {
            s.step += kStepBytes;
            s.newStep = 1;
        }
        return true;
    case OP_PLAY: {
        if (s.newStep) {
            s.newStep = 0;
            const uint8_t anim = rd8(step + 2);
            if (obj->def != nullptr && anim < obj->def->animCount()) obj->anim = anim;
            obj->frame = 0;
        } else {
            objectAnimate(obj, -1);
        }
        // A type without the animation shows nothing to wait for.
        const int32_t frames = obj->def != nullptr && obj->def->animTable() != 0 ? animFrameCount(obj) : -1;
        if (frames <= 0 || obj->frame == frames - 1) {
            s.step += kStepBytes;
            s.newStep = 1;
        }
        return true;
    }
    case OP_RESTART:
        if (s.newStep) {
            s.newStep = 0;
            s.step = obj->params;
        }
        return false;
    default:
        // An op the format does not define ends the program.
        s.step = 0;
        return true;
    }
}

} // namespace

void animseqInit(Object* obj, GameState*) {
    AnimSeqData& s = scriptData<AnimSeqData>(obj);
    if (obj->params != 0) {
        s.step = obj->params;
        s.newStep = 1;
    }
    if (obj->typeData != 0) {
        obj->flags |= OBJ_SCRIPT_TEX_FRAME;
        s.cueIndex = 0;
    }
    s.clock = 0;
}

void animseqProcess(Object* obj, GameState*) {
    AnimSeqData& s = scriptData<AnimSeqData>(obj);
    for (int n = 0; s.step != 0 && n < kAnimSeqStepsPerFrame; ++n)
        if (runStep(obj, s)) break;
    // The cue table has no count: it ends where the level image does.
    const Addr32 cue = obj->typeData != 0 ? obj->typeData + kCueBytes * uint32_t(s.cueIndex) : 0;
    if (cue != 0 && s.cueIndex >= 0 && signalInImage(cue, kCueBytes)) {
        const uint8_t* c = ptr32<uint8_t>(cue, kCueBytes);
        if (s.clock >= rdI16(c)) {
            obj->texFrame = rdI16(c + 2);
            ++s.cueIndex;
        }
    }
    if (s.clock < kClockLast) ++s.clock;
}

void animseqCollide(Object*, GameState*) {}

const ObjectScript kAnimSeqRows[] = {
    {"animseq_", nullptr, animseqInit, animseqProcess, animseqCollide},
    {},
};
