// The villain's agent. In the level whose theme string is the walker theme it walks its placement
// spline under the object system, its animation and heading following the key time, and every touch
// hurts the hero. Elsewhere it steps its own keys on its clock, back and forth, turning round at each
// end; it is vulnerable in some frames of its walk, falls when struck then, and a chaser gets up once to
// chase the hero before a second fall kills it.
#include <cstring>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "platform/sys/crt.h"

namespace {

struct AgentData {
    ScriptWords engine;
    int32_t clock; // units of kAgentClockUnit make a step
    int32_t speed;
    int32_t counter; // frames into a turn at a track end; the walker's countdown between idles
    int32_t storedHeading;
    uint8_t keyDuration; // total time of its track, truncated to 8 bits
    uint8_t mode;
    uint8_t prevKeyTime;
    uint8_t flags;
    int16_t turnOffset;
    uint8_t walker; // 1: the spline-walker behaviour
    uint8_t pad;
};

constexpr int32_t kFallKillMode = 2;
constexpr int32_t kFallPerFrame = 10;
constexpr int32_t kChaseTurn = 128;
constexpr int32_t kHalfTurn = 2048;
// The walker: an idle after its walk when a draw & 7 is 0 and the countdown has run out; the countdown
// after an idle.
constexpr uint32_t kIdleDrawMask = 7;
constexpr int32_t kIdleCountdown = 5;
// The pacing walker turns round over this much key time at each end, 128 units of heading a unit.
constexpr int32_t kPaceTurnTime = 16;
constexpr int32_t kPaceTurnStep = 128;
constexpr int32_t kTiltPerDuration = 10, kTiltPerTime = 20;

struct AgentTypeData {
    int32_t period = 0, phase = 0, chaseStep = 0;
};

AgentTypeData typeData(const Object* obj) {
    AgentTypeData t;
    if (obj->typeData == 0) return t;
    const uint8_t* d = ptr32<const uint8_t>(obj->typeData, agentp::kTypeDataBytes);
    t.period = rdI16(d + agentp::kPeriod);
    t.phase = rdI16(d + agentp::kPhase);
    t.chaseStep = rdI16(d + agentp::kChaseStep);
    return t;
}

// The level's theme string equals the walker theme in full (terminator included), read only inside the
// image.
bool walkerTheme(const GameState* gs) {
    if (gs == nullptr || gs->levelHeader == nullptr) return false;
    const Addr32 theme = rd32(reinterpret_cast<const uint8_t*>(gs->levelHeader) + lvh::kTheme);
    if (theme == 0) return false;
    for (uint32_t i = 0; i < sizeof kAgentWalkerTheme; ++i) {
        if (!signalInImage(theme + i, 1)) return false;
        if (*ptr32<const char>(theme + i, 1) != kAgentWalkerTheme[i]) return false;
    }
    return true;
}

int32_t placementYaw(const Object* obj) {
    return obj->placement != nullptr ? obj->placement->yaw() : 0;
}

KeyCursor* positionCursor(Object* obj) {
    int32_t perObject = 0, relative = 0;
    KeySet* set = objectKeySet(obj, &perObject, &relative);
    return set != nullptr ? keyCursorA(obj, set, perObject, relative) : nullptr;
}

void setAnim(Object* obj, int32_t anim) {
    setAnimation(obj, anim, 0);
}

// The walker's animation and pose from its key time.
void qoraUpdateAnim(Object* obj, AgentData& s) {
    const int32_t t = objectKeyTime(obj, positionCursor(obj));
    objectAnimate(obj, -1);
    if (obj->flags2 & OBJ2_ANIM_ENDED) {
        switch (obj->anim) {
        case AGENT_WALK_A:
            obj->anim = AGENT_STEP;
            break;
        case AGENT_WALK_B:
            if (s.counter == 0 && (uint32_t(crt::rand()) & kIdleDrawMask) == 0) {
                obj->anim = AGENT_GET_UP;
            } else {
                // The countdown stops at 0, where the next walk may draw an idle again.
                if (s.counter > 0) --s.counter;
                obj->anim = AGENT_WALK_A;
            }
            break;
        case AGENT_STEP:
            // A track whose time truncates to 0 has no whole lap to wait for: it keeps stepping.
            if (s.keyDuration != 0 && t % s.keyDuration == 0) obj->anim = AGENT_WALK_B;
            break;
        case AGENT_GET_UP:
            obj->anim = AGENT_STEP;
            s.counter = kIdleCountdown;
            break;
        default:
            break;
        }
        obj->frame = 0;
        obj->flags2 &= ~OBJ2_ANIM_ENDED;
    }
    const int32_t duration = s.keyDuration;
    int32_t heading = placementYaw(obj);
    if (s.mode == kAgentModePacer) {
        if (t < s.prevKeyTime) {
            heading += kHalfTurn;
            if (t + kPaceTurnTime >= duration) heading += (duration - t) * kPaceTurnStep + kHalfTurn;
        } else if (t <= kPaceTurnTime) {
            heading += t * kPaceTurnStep + kHalfTurn;
        }
    }
    obj->rot.z = int16_t(fx::angleWrap(heading));
    obj->rot.x = fx::trunc16(duration * kTiltPerDuration - t * kTiltPerTime);
    s.prevKeyTime = uint8_t(t);
}

// One frame on the track: stepping on a tick, turning round over period x 2 frames at an end.
void agentTrack(Object* obj, AgentData& s, bool tick, int32_t period) {
    if (s.flags & AGENT_AT_END) {
        const int32_t turnFrames = period * 2;
        obj->rot.z = int16_t(s.storedHeading);
        // Without a period there is no turn: it goes back at once.
        if (turnFrames > 0) {
            const int32_t step = kHalfTurn / turnFrames;
            s.turnOffset = fx::trunc16(s.turnOffset + (s.storedHeading < kHalfTurn ? step : -step));
        }
        if (++s.counter >= turnFrames) {
            s.flags &= ~AGENT_AT_END;
            s.turnOffset = 0;
            s.flags ^= AGENT_BACKWARD;
            s.counter = 0;
        }
    } else if (tick) {
        const int32_t ended = objectEvalKeys(obj, nullptr, nullptr, nullptr, (s.flags & AGENT_BACKWARD) ? -1 : 1);
        s.storedHeading = fx::angleWrap(obj->rot.z);
        if (ended > 0) {
            s.flags |= AGENT_AT_END;
            s.counter = 0;
        }
    }
    obj->rot.z = int16_t(fx::angleWrap(obj->rot.z + s.turnOffset));
}

void agentChase(Object* obj, int32_t step, const Object* hero) {
    const int32_t target = objectYawFor(obj, ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x) + 3072);
    turnToward(&obj->rot.z, target, kChaseTurn);
    // Forward as it is drawn: its placement's yaw plus its own.
    objectMoveForward(obj, step);
    const int32_t limit = step / 2, gap = hero->pos.z - obj->pos.z;
    obj->pos.z = fx::trunc16(obj->pos.z + (gap > limit ? limit : gap < -limit ? -limit : gap));
}

// The pacer's and chaser's frame; false when it was killed.
bool agentRun(Object* obj, AgentData& s, GameState* gs) {
    const AgentTypeData td = typeData(obj);
    s.clock += s.speed;
    const bool tick = s.clock >= kAgentClockUnit;
    s.clock %= kAgentClockUnit;

    if (obj->anim == AGENT_GET_UP || (s.flags & AGENT_FALLING)) {
        animAdvance(obj, 0);
    } else if (tick && s.mode != kAgentModePacer) {
        animAdvance(obj, 0);
        // A period of 0 never toggles.
        if (td.period != 0 && obj->frame % td.period == td.phase) s.flags ^= AGENT_VULNERABLE;
    }

    if (obj->flags2 & OBJ2_ANIM_ENDED) {
        if (obj->anim == AGENT_GET_UP && (s.flags & AGENT_CHASING)) {
            setAnim(obj, AGENT_WALK_B);
            s.flags &= ~AGENT_VULNERABLE;
        } else if (s.flags & AGENT_FALLING) {
            if (s.mode == kAgentModeChaser && !(s.flags & AGENT_CHASING)) {
                s.flags = uint8_t((s.flags & ~(AGENT_FALLING | AGENT_VULNERABLE)) | AGENT_CHASING);
                setAnim(obj, AGENT_GET_UP);
            } else {
                objectKillEx(obj, kFallKillMode, -1);
                return false;
            }
        } else if (s.mode != kAgentModePacer) {
            setAnim(obj, obj->anim == AGENT_WALK_A ? AGENT_WALK_B : AGENT_WALK_A);
        }
    }

    if (s.flags & AGENT_FALLING) {
        obj->pos.z = fx::trunc16(obj->pos.z - kFallPerFrame);
    } else if (s.flags & AGENT_CHASING) {
        if (gs->player != nullptr) agentChase(obj, td.chaseStep, gs->player);
    } else {
        agentTrack(obj, s, tick, td.period);
    }
    return true;
}

} // namespace

void qoraInit(Object* obj, GameState* gs) {
    AgentData& s = scriptData<AgentData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    const uint8_t* b = obj->params != 0 ? ptr32<const uint8_t>(obj->params, agentp::kBytes) : nullptr;
    int32_t perObject = 0, relative = 0;
    const bool hasKeys = objectKeySet(obj, &perObject, &relative) != nullptr;
    if (walkerTheme(gs)) {
        s.walker = 1;
        obj->flags &= ~OBJ_NOT_KEY_DRIVEN;
        obj->anim = AGENT_WALK_A;
        obj->frame = 0;
        obj->flags2 &= ~OBJ2_ANIM_ENDED;
        s.counter = 0;
        s.keyDuration = uint8_t(objectKeyDuration(obj));
        // The pacing heading reads the block's mode.
        if (b != nullptr) s.mode = uint8_t(rdI16(b + agentp::kMode) & ~AGENT_BACKWARD);
        return;
    }
    if (b != nullptr) {
        const int16_t speed = rdI16(b + agentp::kSpeed);
        s.speed = speed != 0 ? speed : kAgentClockUnit;
        if (hasKeys) {
            s.flags |= AGENT_HAS_KEYS;
            s.keyDuration = uint8_t(objectKeyDuration(obj));
            s.mode = uint8_t(rdI16(b + agentp::kMode) & ~AGENT_BACKWARD);
        } else {
            s.mode = 0;
            s.flags |= AGENT_CHASING;
        }
    } else {
        s.mode = 0;
        s.speed = kAgentClockUnit;
    }
    if (s.mode != kAgentModePacer) {
        s.flags |= AGENT_VULNERABLE;
        obj->anim = AGENT_WALK_A;
    } else {
        obj->anim = AGENT_STEP;
    }
}

void qoraProcess(Object* obj, GameState* gs) {
    AgentData& s = scriptData<AgentData>(obj);
    if (s.walker)
        qoraUpdateAnim(obj, s);
    else
        agentRun(obj, s, gs);
}

void qoraCollide(Object* obj, GameState* gs) {
    if (!contactHeroHit(obj->collision, gs)) return;
    AgentData& s = scriptData<AgentData>(obj);
    // The walker has no fall: its idle animation is no getting up, and every touch hurts.
    if (!s.walker && (obj->anim == AGENT_GET_UP || (s.flags & AGENT_FALLING))) return;
    if (!s.walker && (s.flags & AGENT_VULNERABLE)) {
        s.flags |= AGENT_FALLING;
        setAnim(obj, AGENT_FALL);
        return;
    }
    playerHurtByObject(obj, gs);
}

AgentView qoraView(Object* obj) {
    const AgentData& s = scriptData<AgentData>(obj);
    return {s.clock, s.speed, s.counter, s.keyDuration, s.mode, s.flags, s.turnOffset, s.walker != 0};
}

const ObjectScript kQoraRows[] = {
    {"qora____", "circuit_", qoraInit, qoraProcess, qoraCollide},
    {"qora____", "horror__", qoraInit, qoraProcess, qoraCollide},
    {"qora____", "scifi___", qoraInit, qoraProcess, qoraCollide},
    {},
};
