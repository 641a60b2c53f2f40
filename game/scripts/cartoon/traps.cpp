// The springing trap, the hopping trap and the pusher.
#include "game/scripts/cartoon/traps.h"

#include <algorithm>

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

// Three timed hazards run here from their process functions, each keeping its state in the
// object's script data and reading its placement block afresh on every call. The springing and the
// hopping trap are state machines that count calls, while the pusher works out its stroke from the
// game's frame count alone. A pusher also reshapes its model's vertices by factors that its init
// stores in gTraps, which every pusher shares, so init must come before process. The curve below
// is the hopping trap's progress in 4.12, from 0 to 4096 for the whole hop.
const int16_t kHopCurveDefault[kHopCurvePoints] = {0,    0,    0,    -100, -150, -175, -200, -150, -75,  25,
                                                   150,  300,  475,  675,  900,  1150, 1400, 1675, 1975, 2300,
                                                   2550, 2800, 3000, 3200, 3400, 3600, 3700, 3900, 4000, 4096};

namespace {

// True from the last frame on: with 10 frames, from frame 9. An animation of one frame has ended
// as soon as it starts.
bool animEnded(const Object* obj) {
    return obj->frame >= animFrameCount(obj) - 1;
}

// Springing trap --------------------------------------------------------------------------------------

struct TrapsitData {
    int16_t state;
    // Set by trapsitEnter and cleared at the next trapsitProcess, so a state sees it on its first
    // call only.
    int16_t entry;
    int16_t restart;
    // The z at init. The drop is clamped to it, so repeated springs can't drift.
    int16_t restZ;
    // Calls spent waiting, shared by the first wait and the pause; each zeroes it on leaving.
    int32_t counter;
};

// The values here stand in when the placement has no block: no first wait, and a pause of 120
// calls.
struct TrapsitBlock {
    int16_t firstWait = 0;
    int16_t period = kTrapsitDefaultPeriod;
};

TrapsitBlock trapsitBlock(const Object* obj) {
    TrapsitBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, trapsitp::kBytes);
    b.firstWait = rdI16(p + trapsitp::kFirstWait);
    b.period = rdI16(p + trapsitp::kPeriod);
    return b;
}

// The new state runs from the next trapsitProcess call, not within the current one.
void trapsitEnter(TrapsitData& s, int16_t state) {
    s.state = state;
    s.entry = 1;
}

// Hopping trap ----------------------------------------------------------------------------------------

struct TrapmuvData {
    int16_t index;
    int16_t state;
    int16_t targetYaw;
    // Calls left, shared by the hop (from 30) and the turn (from 10).
    int16_t timer;
    int16_t delta[3];
    // Each hop position is worked out from this start, not from the last position, so rounding
    // never adds up.
    int16_t start[3];
};

struct HopBlock {
    int16_t count = 0;
    int16_t first = 0;
    Addr32 table = 0;
};

// A missing block, a negative count or a null table all end as a count of 0, so callers need to
// test the count alone before using the table.
HopBlock hopBlock(const Object* obj) {
    HopBlock b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<const uint8_t>(obj->params, trapmuvp::kBytes);
    b.count = std::max<int16_t>(rdI16(p + trapmuvp::kCount), 0);
    b.first = rdI16(p + trapmuvp::kFirst);
    b.table = rd32(p + trapmuvp::kTable);
    if (b.table == 0) b.count = 0;
    return b;
}

// The remainder in C++ keeps the sign, hence the second step: -1 of 4 gives -1, then 3. The count
// must be above 0, or this divides by zero.
int16_t wrapIndex(int32_t i, int32_t count) {
    return int16_t(((i % count) + count) % count);
}

// Point i of the table; false for a null entry.
bool hopPoint(const HopBlock& b, int32_t i, SVector* out) {
    // The table holds 32-bit addresses of points, not the points themselves, so an entry takes 4
    // bytes and is followed once more.
    const Addr32 at = rd32(ptr32<const uint8_t>(b.table + 4 * uint32_t(wrapIndex(i, b.count)), 4));
    if (at == 0) return false;
    const uint8_t* p = ptr32<const uint8_t>(at, 6);
    *out = SVector{rdI16(p), rdI16(p + 2), rdI16(p + 4)};
    return true;
}

// The index must lie in 0 to kHopCurvePoints - 1; nothing is checked here, so the caller clamps
// it.
int16_t hopCurve(const Object* obj, int32_t i) {
    if (obj->typeData == 0) return kHopCurveDefault[i];
    return rdI16(ptr32<const uint8_t>(obj->typeData + 2 * uint32_t(i), 2));
}

// Sets the target yaw only. Init snaps to it, while process turns toward it step by step.
void faceToward(Object* obj, TrapmuvData& s, const SVector& to) {
    // Its own yaw: it is drawn with its placement's yaw as well.
    s.targetYaw = int16_t(objectYawFor(obj, ratan2(to.y - obj->pos.y, to.x - obj->pos.x) + 1024));
}

// Pusher ----------------------------------------------------------------------------------------------

struct PusherData {
    // The full stroke as a vector: the length along the model's negative x axis, turned by the
    // placement's rotation.
    int16_t push[3];
    int16_t extension;
};

// The vertex factors of a pusher type whose type data lists none: computed from its model's shape at
// the first init of the level, kept here rather than written into the level's type data.
struct PusherFactors {
    // The address of the type's definition serves as the key, so all pushers of one type share an
    // entry.
    Addr32 def;
    int16_t count;
    int16_t factors[kPusherMaxVertices];
};
// A type beyond the sixteenth gets no factors: its pushers still move, but their vertices are left
// alone.
constexpr int kPusherTypes = 16;
struct TrapsLevel {
    PusherFactors pushers[kPusherTypes];
    int used;
};
TrapsLevel gTraps;

// The vertices a model holds: one past the last that its segments name.
uint32_t modelVertexCount(const Model* m) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m->segmentCount(); ++i) {
        // A negative last vertex is skipped, since adding it as unsigned would wrap to a huge
        // count.
        const int32_t last = modelSegment(m, i)->lastVertex();
        if (last >= 0) n = std::max(n, uint32_t(last) + 1);
    }
    return n;
}

int16_t pusherLength(const Object* obj) {
    if (obj->typeData == 0) return kPusherDefaultLength;
    return rdI16(ptr32<const uint8_t>(obj->typeData + pusherp::kLength, 2));
}

// The type's factors: from its type data when it lists some, else the ones computed at init (null when
// the record has no room for another type).
const PusherFactors* pusherFactors(const Object* obj, PusherFactors* scratch) {
    const int16_t listed =
        obj->typeData != 0 ? rdI16(ptr32<const uint8_t>(obj->typeData + pusherp::kVertexCount, 2)) : 0;
    // Listed factors go into the caller's scratch, so the result lives no longer than that does.
    // The count is cut to the array's size.
    if (listed > 0) {
        scratch->count = int16_t(std::min<int>(listed, kPusherMaxVertices));
        for (int i = 0; i < scratch->count; ++i)
            scratch->factors[i] = rdI16(ptr32<const uint8_t>(obj->typeData + pusherp::kFactors + 2 * uint32_t(i), 2));
        return scratch;
    }
    const Addr32 def = addr32(obj->def);
    for (int i = 0; i < gTraps.used; ++i)
        if (gTraps.pushers[i].def == def) return &gTraps.pushers[i];
    return nullptr;
}

// A factor tells how far a vertex lies from x = -length, in 4.12. With length 2304, x = -2304
// gives 0, x = -1152 gives 2048 and x = 0 gives 4096. This has to read the undeformed shape, and
// pusherProcess overwrites those same vertices, so a type already stored is never computed again.
void pusherComputeFactors(Object* obj, const Model* m, int16_t length) {
    const Addr32 def = addr32(obj->def);
    for (int i = 0; i < gTraps.used; ++i)
        if (gTraps.pushers[i].def == def) return;
    // A length of 0 would divide by zero below.
    if (gTraps.used >= kPusherTypes || length == 0) return;
    PusherFactors& f = gTraps.pushers[gTraps.used++];
    f.def = def;
    // Without a model the entry is still taken, with a count of 0, and nothing is reshaped.
    f.count = int16_t(std::min<uint32_t>(m != nullptr ? modelVertexCount(m) : 0, kPusherMaxVertices));
    for (int i = 0; i < f.count; ++i)
        f.factors[i] = int16_t((int32_t(modelVertex(m, uint32_t(i))->x()) + length) * 4096 / length);
}

// Called on each frame of a stroke, so the test keeps the sound from starting over every time. It
// goes by sound id, not by object: one pusher's sound also holds back another's.
void pusherSound(Object* obj, int32_t range) {
    if (!sfxIdPlaying(kPusherSound)) gScriptServices.soundPlayAt(obj, kPusherSound, 0, 90, range);
}

} // namespace

void trapsLevelReset() {
    gTraps = TrapsLevel{};
}

void trapsitInit(Object* obj, GameState*) {
    TrapsitData& s = scriptData<TrapsitData>(obj);
    s.restZ = obj->pos.z;
    // The first wait happens once at most, since the cycle later returns through the pause. It
    // lets traps with equal periods run out of step.
    trapsitEnter(s, trapsitBlock(obj).firstWait != 0 ? TRAPSIT_FIRST_WAIT : TRAPSIT_WIND_UP);
}

// The cycle is wind-up, rise, drop, settle, pause and wind-up again. The entry flag is copied and
// cleared before the switch, so that one raised by trapsitEnter inside the switch survives until
// the next call.
void trapsitProcess(Object* obj, GameState*) {
    TrapsitData& s = scriptData<TrapsitData>(obj);
    const TrapsitBlock b = trapsitBlock(obj);
    const bool entry = s.entry != 0;
    s.entry = 0;
    switch (s.state) {
    case TRAPSIT_FIRST_WAIT:
        if (++s.counter >= b.firstWait) {
            s.counter = 0;
            trapsitEnter(s, TRAPSIT_WIND_UP);
        }
        break;
    case TRAPSIT_PAUSE:
        // The pause holds the first wind-up frame, so the wind-up then starts without a jump in
        // the pose.
        obj->anim = TRAPSIT_ANIM_WIND_UP;
        obj->frame = 0;
        if (++s.counter >= b.period) {
            s.counter = 0;
            trapsitEnter(s, TRAPSIT_WIND_UP);
        }
        break;
    case TRAPSIT_WIND_UP:
        if (entry) {
            obj->anim = TRAPSIT_ANIM_WIND_UP;
            obj->frame = 0;
        }
        objectAnimate(obj, -1);
        if (animEnded(obj)) trapsitEnter(s, TRAPSIT_RISE);
        break;
    case TRAPSIT_RISE:
        if (entry) {
            obj->anim = TRAPSIT_ANIM_RISE;
            obj->frame = 0;
        }
        objectAnimate(obj, -1);
        // No height is stored: the trap climbs a step on each call until the rise animation ends,
        // so that animation's length sets how high it goes.
        obj->pos.z = int16_t(obj->pos.z + kTrapsitStep);
        if (animEnded(obj)) trapsitEnter(s, TRAPSIT_DROP);
        break;
    case TRAPSIT_DROP:
        obj->anim = TRAPSIT_ANIM_FALL;
        obj->frame = 0;
        obj->pos.z = int16_t(obj->pos.z - kTrapsitStep);
        // Landing exactly on the rest height isn't below it, so the drop takes one call more than
        // the rise. From 60 above, it goes to 30, to 0, then below and is clamped.
        if (obj->pos.z < s.restZ) {
            obj->pos.z = s.restZ;
            trapsitEnter(s, TRAPSIT_SETTLE);
        }
        break;
    case TRAPSIT_SETTLE:
        if (entry) {
            obj->anim = TRAPSIT_ANIM_FALL;
            obj->frame = 0;
        }
        objectAnimate(obj, -1);
        if (animEnded(obj)) trapsitEnter(s, TRAPSIT_PAUSE);
        break;
    default:
        break;
    }
}

void trapmuvInit(Object* obj, GameState*) {
    TrapmuvData& s = scriptData<TrapmuvData>(obj);
    const HopBlock b = hopBlock(obj);
    // Index, state and timer are set before the count is tested, so a trap without points still
    // holds a valid state.
    s.index = b.first;
    s.state = TRAPMUV_TURN;
    s.timer = 0;
    if (b.count <= 0) return;
    // The first index names the point the trap is taken to stand at, so it faces the next one:
    // with 4 points and first 3, that is point 0.
    s.index = wrapIndex(s.index + 1, b.count);
    SVector to{};
    if (hopPoint(b, s.index, &to)) {
        faceToward(obj, s, to);
        obj->rot.z = s.targetYaw;
    }
}

void trapmuvProcess(Object* obj, GameState*) {
    const HopBlock b = hopBlock(obj);
    // One point leaves nowhere to hop to, and a count of 0 must not reach wrapIndex.
    if (b.count < 2) return;
    TrapmuvData& s = scriptData<TrapmuvData>(obj);
    SVector to{};
    switch (s.state) {
    case TRAPMUV_START:
        // A null entry makes the trap hop on the spot, with a delta of 0.
        if (!hopPoint(b, s.index, &to)) to = obj->pos;
        s.delta[0] = int16_t(to.x - obj->pos.x);
        s.delta[1] = int16_t(to.y - obj->pos.y);
        s.delta[2] = 0;
        s.start[0] = obj->pos.x;
        s.start[1] = obj->pos.y;
        s.start[2] = obj->pos.z;
        s.state = TRAPMUV_HOP;
        s.timer = kHopFrames;
        break;
    case TRAPMUV_HOP: {
        // The timer runs from 30 down to 1, so the curve is read from 0 to 29. Its early values
        // are negative and draw the trap back first: at -200 a delta of 1000 gives -49. The last
        // value, 4096, lands it exactly on the point.
        const int32_t c = hopCurve(obj, std::clamp<int32_t>(kHopFrames - s.timer, 0, kHopCurvePoints - 1));
        obj->pos.x = int16_t(s.start[0] + ((s.delta[0] * c) >> 12));
        obj->pos.y = int16_t(s.start[1] + ((s.delta[1] * c) >> 12));
        objectAnimate(obj, -1);
        if (--s.timer <= 0) s.state = TRAPMUV_NEXT;
        break;
    }
    case TRAPMUV_NEXT:
        s.index = wrapIndex(s.index + 1, b.count);
        // With a null entry the old target yaw stays.
        if (hopPoint(b, s.index, &to)) faceToward(obj, s, to);
        s.state = TRAPMUV_TURN;
        // Falling through spends the first turning call at once. Ten calls of 256 allow 2560, more
        // than a half turn of 2048.
        s.timer = kHopTurnFrames;
        [[fallthrough]];
    case TRAPMUV_TURN:
        if (--s.timer < 1) s.state = TRAPMUV_START;
        turnToward(&obj->rot.z, s.targetYaw, kHopTurn);
        break;
    default:
        break;
    }
}

void pusherInit(Object* obj, GameState*) {
    if (obj->params != 0) {
        uint8_t* p = ptr32<uint8_t>(obj->params, pusherp::kBytes);
        // Added up in 32 bits and clamped to fit the 16-bit word. pusherProcess adds the four
        // times itself and doesn't read this word.
        const int32_t cycle = rdI16(p + pusherp::kRest) + rdI16(p + pusherp::kOut) + rdI16(p + pusherp::kHold) +
                              rdI16(p + pusherp::kBack);
        wr16(p + pusherp::kCycle, uint16_t(int16_t(std::clamp<int32_t>(cycle, INT16_MIN, INT16_MAX))));
    }
    const int16_t length = pusherLength(obj);
    const int16_t listed =
        obj->typeData != 0 ? rdI16(ptr32<const uint8_t>(obj->typeData + pusherp::kVertexCount, 2)) : 0;
    // Must happen before the first pusherProcess of this type, while the model still has its own
    // shape.
    if (listed <= 0) pusherComputeFactors(obj, objectModel(obj), length);
    int16_t angles[3] = {0, 0, 0};
    if (const Placement* pl = obj->placement) {
        angles[0] = pl->rotX();
        angles[1] = pl->rotY();
        angles[2] = pl->yaw();
    }
    int16_t m[3][3];
    rotMatrix(angles, m);
    const int32_t in[3] = {-length, 0, 0};
    int32_t out[3];
    matrixApply12(m, in, out);
    PusherData& s = scriptData<PusherData>(obj);
    for (int k = 0; k < 3; ++k)
        s.push[k] = int16_t(out[k]);
}

// Since the stroke depends on the frame count and the block alone, pushers with equal blocks stay
// in step, and the phase shifts one against another.
void pusherProcess(Object* obj, GameState* gs) {
    // The built-in timing when the placement has no block: phase 0, rest 60, out 10, hold 60, back 10.
    int32_t phase = 0, rest = 60, out = 10, hold = 60, back = 10;
    if (obj->params != 0) {
        const uint8_t* p = ptr32<const uint8_t>(obj->params, pusherp::kBytes);
        phase = rdI16(p + pusherp::kPhase);
        rest = rdI16(p + pusherp::kRest);
        out = rdI16(p + pusherp::kOut);
        hold = rdI16(p + pusherp::kHold);
        back = rdI16(p + pusherp::kBack);
    }
    const int32_t cycle = rest + out + hold + back;
    if (cycle <= 0) return; // no cycle: the pusher stays as it is
    // Widened so that the sum can't overflow. The double remainder keeps a negative phase in
    // range: frame 10 with phase -30 and cycle 140 gives -20, then 120.
    const int64_t at = int64_t(gs->frameCount) + phase;
    const int32_t t = int32_t(((at % cycle) + cycle) % cycle);
    // The phases' tests order: a phase of no length (or less) is never reached, so no division by 0.
    int32_t e = 0;
    if (t < rest) {
        e = 0;
    } else if (t < rest + out) {
        // With the built-in times, t = 65 gives 5 * 4096 / 10 = 2048, half way out.
        e = (t - rest) * 4096 / out;
        pusherSound(obj, 6000);
    } else if (t < rest + out + hold) {
        e = 4096;
    } else {
        e = 4096 - ((t - rest - out - hold) << 12) / back;
        pusherSound(obj, 4000);
    }
    PusherData& s = scriptData<PusherData>(obj);
    s.extension = int16_t(e);
    const int32_t length = pusherLength(obj);
    PusherFactors scratch{};
    const Model* model = objectModel(obj);
    if (const PusherFactors* f = pusherFactors(obj, &scratch); f != nullptr && model != nullptr) {
        // The factors may list more vertices than the model holds; the smaller count bounds the
        // writes.
        const int32_t n = std::min<int32_t>(f->count, int32_t(modelVertexCount(model)));
        for (int32_t i = 0; i < n; ++i) {
            // The level image is the game's to change: the model's own vertices take the new shape.
            auto* v = const_cast<ModelVertex*>(modelVertex(model, uint32_t(i)));
            // At e = 0 every listed vertex lies flat at x = -length; at 4096 computed factors
            // restore the original x, give or take rounding. For length 2304, factor 4096 and e =
            // 2048 this gives 1152 - 2304 = -1152.
            wr16(v->raw, uint16_t(int16_t((((f->factors[i] * e) >> 12) * length >> 12) - length)));
        }
    }
    if (const Placement* pl = obj->placement) {
        // Shifts the object against the stroke, so vertices at x = 0 stay at the placement while
        // those at -length move out. For length 2304 and e = 2048 the shift is 1152 along the
        // model's x, which cancels the -1152 above.
        obj->pos = SVector{int16_t(pl->x() + ((s.push[0] * (e - 4096)) >> 12)),
                           int16_t(pl->y() + ((s.push[1] * (e - 4096)) >> 12)),
                           int16_t(pl->z() + ((s.push[2] * (e - 4096)) >> 12))};
    }
}

// The process pointer tells which layout the script data has. Fields that the trap doesn't use
// stay 0.
TrapView trapView(Object* obj) {
    TrapView v{};
    const ObjectOp process = obj->process;
    if (process == trapsitProcess) {
        const TrapsitData& s = scriptData<TrapsitData>(obj);
        v.state = s.state;
        v.counter = s.counter;
    } else if (process == trapmuvProcess) {
        const TrapmuvData& s = scriptData<TrapmuvData>(obj);
        v.state = s.state;
        v.index = s.index;
        v.timer = s.timer;
        v.targetYaw = s.targetYaw;
    } else if (process == pusherProcess) {
        v.extension = scriptData<PusherData>(obj).extension;
    }
    return v;
}

// The collide slots are empty: the hero meets the traps through their collision models alone.
const ObjectScript kTrapRows[] = {
    {"trapsit_", "looney__", trapsitInit, trapsitProcess, objectNullHandler},
    {"trapmuv_", "looney__", trapmuvInit, trapmuvProcess, objectNullHandler},
    {"pusher__", "looney__", pusherInit, pusherProcess, objectNullHandler},
    {},
};
