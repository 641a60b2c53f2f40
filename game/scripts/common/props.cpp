// Spark fountain, springy sofa, magic sparkle, gas vent and sinking platforms.
#include "game/scripts/common/props.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/player/playerstate.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// The null test on other matters when there is no player: two null pointers would compare equal
// and pass for a touch.
bool otherIsPlayer(const Object* obj, const GameState* gs) {
    return obj->collision != nullptr && gs != nullptr && obj->collision->other != nullptr &&
           obj->collision->other == gs->player;
}

// Spark fountain ------------------------------------------------------------------------------------

constexpr int16_t kSparkGravity = -5;

// Springy sofa --------------------------------------------------------------------------------------

constexpr int16_t kSofaBox = 5;
constexpr int32_t kSofaPitch = 0, kSofaVolume = 100, kSofaRange = 4000;

// Magic sparkle -------------------------------------------------------------------------------------

constexpr int32_t kMagicRest = 0, kMagicGrowing = 1, kMagicHolding = 2, kMagicShrinking = 3;
constexpr int32_t kMagicFull = 4096, kMagicSmallest = 1;

struct MagicData {
    ScriptWords engine;
    // Frames spent at the held size; it is used in the holding state only.
    int32_t counter;
};

// Gas vent ------------------------------------------------------------------------------------------

constexpr int32_t kGasTexFrames = 24;
// An eighth of the 4096-unit circle, so a spinning vent comes round in 8 frames.
constexpr int32_t kGasSpinStep = 512;
constexpr int32_t kGasMaxAnimation = 2;
// Values of subState in the warning: the animation runs forward to warnFrame, back to frame 0,
// then stands still until the warning time is up.
constexpr int32_t kFlickerForward = 2, kFlickerBack = 4, kFlickerDone = 0;
constexpr uint32_t kGasNoHurtStates[] = {PS_TAIL_WHIP, PS_DUCK_WHIP, PS_KNOCK_BACK};

struct GasData {
    ScriptWords engine; // state: GasState; subState: the warning flicker
    GasParams params;
    // Frames counted toward the end of the current timed state. It does not always start at 0: the
    // end of a puff or a fade loads it with the animation's frame count.
    int32_t counter;
    int16_t spin; // bit 0: the heading turns every frame
    int16_t pad;
};

// A null address gives all zeros, which means animation 0 and phases of no length.
GasParams readGasParams(Addr32 at) {
    GasParams p{};
    if (at != 0) std::memcpy(&p, ptr32<uint8_t>(at, sizeof p), sizeof p);
    return p;
}

// Sinking platform ----------------------------------------------------------------------------------

struct SinkData {
    ScriptWords engine;
    // bottom and rest are z heights; sink is the step down per contact, rise the step up per
    // frame; delayCounter and delay are frames.
    int16_t bottom, rest, sink, rise, delayCounter, delay;
};

// The block holds 32-bit words, so the stride is 4 bytes although only 2 are read: index 3 is at
// offset 12.
int16_t blockWord(const Object* obj, uint32_t index) {
    return rdI16(ptr32<uint8_t>(obj->params + 4 * index, 2));
}

} // namespace

// Throws two sparks a frame, with x and y speeds from -30 to 29 and z speeds from 25 to 54, so
// each one starts upward against the negative z acceleration.
void shittrnProcess(Object* obj, GameState*) {
    const SVector accel{0, 0, kSparkGravity};
    for (int i = 0; i < 2; ++i) {
        const int16_t vx = int16_t(crt::rand() % 60 - 30);
        const int16_t vy = int16_t(crt::rand() % 60 - 30);
        const int16_t vz = int16_t(crt::rand() % 30 + 25);
        const SVector velocity{vx, vy, vz};
        fxSpawnFromEffectModel(&obj->pos, &velocity, &accel, obj->pos.z);
    }
}

// Only asks for the bounce; qsofaProcess carries it out. Contacts during a bounce write the same
// state again and do not restart it.
void qsofaCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->otherKind != kContactStoodOn || c->thisKind != kSofaBox || !otherIsPlayer(obj, gs))
        return;
    scriptData<ScriptWords>(obj).state = 1;
}

void qsofaProcess(Object* obj, GameState* gs) {
    ScriptWords& w = scriptData<ScriptWords>(obj);
    if (w.state != 1) return;
    // Frame 0 marks the start of a bounce. The impulse is stored before playerEnterLaunch is
    // called.
    if (obj->frame == 0) {
        if (PlayerState* ps = playerState(gs)) {
            ps->setI16(pst::kImpulse + 4, kSofaLaunchSpeed);
            ps->setI16(pst::kImpulseDamping + 4, kSofaLaunchChange);
        }
        playerEnterLaunch(gs);
        gScriptServices.soundPlayAt(obj, kSofaSound, kSofaPitch, kSofaVolume, kSofaRange);
    }
    objectAnimate(obj, -1);
    // Without an animation there is no cycle: the bounce ends at once.
    if (obj->frame >= animFrameCount(obj) - 1) {
        w.state = 0;
        // The launch above waits for frame 0, so without this reset the next bounce would play
        // without launching the hero.
        obj->frame = 0;
    }
}

void magicInit(Object* obj, GameState*) {
    obj->scale = SVector{kMagicSmallest, kMagicSmallest, kMagicSmallest};
    // Unseen until touched: it is felt at its full size however small it is drawn.
    obj->metAtModelSize = true;
}

// Restarts growth from any state and from the current scale. A hero who stays in touch therefore
// keeps the sparkle from shrinking away.
void magicCollide(Object* obj, GameState* gs) {
    if (otherIsPlayer(obj, gs)) scriptData<MagicData>(obj).engine.state = kMagicGrowing;
}

// Grows, holds and shrinks in steps of 136, and a step that would reach a limit is not taken. From
// 1 the scale climbs to 4081, since 4217 would pass 4096; it then shrinks to 137 and rests there,
// since the next step would give 1.
void magicProcess(Object* obj, GameState*) {
    MagicData& m = scriptData<MagicData>(obj);
    objectAnimate(obj, -1);
    const auto setScale = [obj](int32_t s) { obj->scale = SVector{int16_t(s), int16_t(s), int16_t(s)}; };
    switch (m.engine.state) {
    case kMagicGrowing:
        if (obj->scale.x + kMagicStep < kMagicFull) {
            setScale(obj->scale.x + kMagicStep);
        } else {
            m.engine.state = kMagicHolding;
            m.counter = 0;
        }
        break;
    case kMagicHolding:
        if (++m.counter >= kMagicHoldFrames) {
            m.engine.state = kMagicShrinking;
            m.counter = 0;
        }
        break;
    case kMagicShrinking:
        if (obj->scale.x - kMagicStep > kMagicSmallest) {
            setScale(obj->scale.x - kMagicStep);
        } else {
            m.engine.state = kMagicRest;
            m.counter = 0;
        }
        break;
    default:
        break;
    }
}

void gasInit(Object* obj, GameState*) {
    if (obj->flags & OBJ_IN_CLEANUP) return; // the removal call of an always-on vent
    GasData& g = scriptData<GasData>(obj);
    g.params = readGasParams(obj->typeData);
    // A random first texture frame keeps neighbouring vents from flickering in step; gasProcess
    // advances it from here.
    obj->texFrame = int16_t(crt::rand() % kGasTexFrames);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    int32_t animation = g.params.animation;
    int32_t frame = 0;
    g.engine.state = GAS_QUIET;
    g.counter = 0;
    if (obj->params != 0) {
        const uint16_t phase = rd16(ptr32<uint8_t>(obj->params + kGasBlockPhase, 2));
        // This phase value is a marker and not a time. Such a vent keeps the type data's
        // parameters, and the rest of its block is not read.
        if (phase == kGasAlwaysOn) {
            g.engine.state = GAS_ALWAYS_ON;
            frame = std::max(animFrameCount(obj) - 1, 0);
            obj->flags |= OBJ_CLEANUP_INIT;
        } else {
            g.params = readGasParams(obj->params + kGasBlockParams);
            animation = g.params.animation;
            // A negative number carries the spin as well as the animation: -1 is animation 0 and
            // -3 is animation 2, both spinning. The extra 1 is there because 0 has no sign.
            if (animation < 0) {
                g.spin = 1;
                animation = -animation - 1;
            }
            const uint32_t f = uint32_t(std::max(animFrameCount(obj), 0));
            const uint32_t off = g.params.offFrames, warn = g.params.warnFrames, hold = g.params.holdFrames;
            const uint32_t period = off + hold + warn;
            // A cycle of no length starts quiet.
            uint32_t p = period != 0 ? uint32_t(phase) % period : 0;
            if (period == 0) {
                frame = 0;
            } else if (p < off) {
                g.counter = int32_t(p);
                frame = int32_t(f);
            } else if ((p -= off) < warn) {
                g.engine.state = GAS_WARNING;
                g.counter = int32_t(p);
                frame = int32_t(f);
            } else if ((p -= warn) < f) {
                g.engine.state = GAS_PUFFING;
                frame = int32_t(p);
            } else if ((p -= f) < hold) {
                g.engine.state = GAS_HOLDING;
                g.counter = int32_t(p);
                frame = int32_t(f);
            } else if ((p -= hold) < f) {
                g.engine.state = GAS_FADING;
                frame = int32_t(f - p);
            } else {
                frame = 0;
            }
        }
    }
    setAnimation(obj, std::min(animation, kGasMaxAnimation), frame);
}

void gasProcess(Object* obj, GameState*) {
    GasData& g = scriptData<GasData>(obj);
    // Counted before the switch, so a state entered with 0 and a limit of 20 ends on the 20th call
    // after that.
    g.counter += 1;
    obj->texFrame = int16_t(obj->texFrame + 1);
    if (g.spin & 1) obj->rot.z = int16_t((obj->rot.z + kGasSpinStep) & 4095);
    const int32_t frames = animFrameCount(obj);
    switch (g.engine.state) {
    case GAS_QUIET:
        if (g.counter >= g.params.offFrames) {
            g.counter = 0;
            g.engine.state = GAS_WARNING;
            g.engine.subState = kFlickerForward;
            // The fade leaves this flag set; left alone, it could turn the flicker back on its
            // first frame.
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
        }
        break;
    case GAS_WARNING:
        // The time limit is tested first and cuts the flicker short. The frame is not reset, so
        // the puff goes on from wherever the flicker stands.
        if (g.counter >= g.params.warnFrames) {
            g.counter = 0;
            g.engine.state = GAS_PUFFING;
            // The flicker may have set the flag at either end of the animation, and a stale one
            // could end the puff at once.
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
            obj->flags |= OBJ_KEEP_ALIVE;
        } else if (g.engine.subState == kFlickerForward) {
            animAdvance(obj, 0);
            if (obj->frame >= g.params.warnFrame || (obj->flags2 & OBJ2_ANIM_ENDED))
                g.engine.subState = kFlickerBack;
        } else if (g.engine.subState == kFlickerBack) {
            animRetreat(obj, 0);
            if (obj->frame == 0) g.engine.subState = kFlickerDone;
        }
        break;
    case GAS_PUFFING:
        animAdvance(obj, 0);
        if (obj->flags2 & OBJ2_ANIM_ENDED) {
            // Counts the puff animation as part of holdFrames: with 10 frames and a holdFrames of
            // 40, the fade begins 30 frames later.
            g.counter = frames;
            g.engine.state = GAS_HOLDING;
        }
        break;
    case GAS_HOLDING:
        if (g.counter >= g.params.holdFrames) {
            g.counter = 0;
            g.engine.state = GAS_FADING;
            // Still set from the end of the puff; the fade waits for the same flag and must see it
            // raised anew.
            obj->flags2 &= ~OBJ2_ANIM_ENDED;
        }
        break;
    case GAS_FADING:
        animRetreat(obj, 0);
        if (obj->flags2 & OBJ2_ANIM_ENDED) {
            // The fade is likewise counted as part of offFrames, which shortens the quiet time
            // that follows.
            g.counter = frames;
            g.engine.state = GAS_QUIET;
            obj->flags &= ~OBJ_KEEP_ALIVE;
        }
        break;
    default:
        break;
    }
}

void gasCollide(Object* obj, GameState* gs) {
    // Relies on the order of GasState: puffing, holding, fading and always-on hurt, while quiet
    // and warning do not. A new state must be placed with this in mind.
    if (!otherIsPlayer(obj, gs) || scriptData<GasData>(obj).engine.state < GAS_PUFFING) return;
    if (playerIsInvulnerable()) return;
    const uint32_t heroState = playerStateWord(gs->player);
    for (uint32_t s : kGasNoHurtStates)
        if (heroState == s) return;
    playerHurtKnockback(gs, kGasHurtSpeed, 0);
}

void tstrpltInit(Object* obj, GameState*) {
    SinkData& s = scriptData<SinkData>(obj);
    s.sink = kSinkStep;
    s.rise = kRiseStep;
    s.delay = kSinkDelay;
    s.delayCounter = 0;
    // The height at init is the one it rises back to, so the object must already stand at its
    // placed height.
    s.rest = obj->pos.z;
    // The member before it in the group gives the bottom; the first member, or one without a group or
    // whose predecessor is not live, has none and stays at its own height unless its block says.
    const Object* before = modelAnimByIndex(obj, modelAnimFind(obj) - 1);
    s.bottom = before != nullptr ? before->pos.z : obj->pos.z;
    if (obj->params != 0) {
        s.sink = blockWord(obj, 0);
        s.rise = blockWord(obj, 1);
        s.delay = blockWord(obj, 2);
        // A 0 here means no bottom is given, so a block cannot ask for height 0. Zeros in the
        // other three words are taken as they are.
        if (blockWord(obj, 3) != 0) s.bottom = blockWord(obj, 3);
    }
}

void tstrpltCollide(Object* obj, GameState* gs) {
    if (!contactIsPlayerBump(obj->collision, gs)) return;
    // Each contact reloads the delay, so the platform cannot rise while the hero stands on it. The
    // last step is cut at the bottom: from 101 with a step of 2 and a bottom of 100 it stops at
    // 100. The height test keeps a platform that is already lower from being lifted to its bottom.
    const auto sink = [](Object* m) {
        SinkData& s = scriptData<SinkData>(m);
        s.delayCounter = s.delay;
        if (m->pos.z > s.bottom) m->pos.z = int16_t(std::max<int32_t>(m->pos.z - s.sink, s.bottom));
    };
    // A platform outside any group sinks on its own.
    if (obj->placement == nullptr || obj->placement->group() == 0) {
        sink(obj);
        return;
    }
    forEachLiveGroupMember(obj, [&](Object* m) {
        // A group may hold other kinds of object, whose script data is not a SinkData; the process
        // pointer tells them apart.
        if (m->process == tstrpltProcess) sink(m);
    });
}

// Waits out the delay, then climbs to rest without passing it. With a delay of 60 the first rise
// comes on the 61st call after the last contact.
void tstrpltProcess(Object* obj, GameState*) {
    SinkData& s = scriptData<SinkData>(obj);
    if (s.delayCounter != 0) {
        s.delayCounter = int16_t(s.delayCounter - 1);
    } else if (obj->pos.z != s.rest) {
        obj->pos.z = int16_t(std::min<int32_t>(obj->pos.z + s.rise, s.rest));
    }
}

// The rows with a null init handler set up no script data of their own. The empty last row closes
// the table and must stay last.
const ObjectScript kPropRows[] = {
    {"shittrn_", "horror__", objectNullHandler, shittrnProcess, objectNullHandler},
    {"shittrn_", "looney__", objectNullHandler, shittrnProcess, objectNullHandler},
    {"qsofa___", "spy_____", objectNullHandler, qsofaProcess, qsofaCollide},
    {"magic___", nullptr, magicInit, magicProcess, magicCollide},
    {"gas_____", "scifi___", gasInit, gasProcess, gasCollide},
    {"gas_____", "prehst__", gasInit, gasProcess, gasCollide},
    {"gas_____", "vuzzil__", gasInit, gasProcess, gasCollide},
    {"gas_____", "qorop___", gasInit, gasProcess, gasCollide},
    {"tstrplt_", nullptr, tstrpltInit, tstrpltProcess, tstrpltCollide},
    {},
};
