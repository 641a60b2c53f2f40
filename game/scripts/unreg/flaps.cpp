/*
 * Runs hinged flaps with the wheels and panels that drive them, plus a breakable prop and two
 * spinners. A hit wheel writes speed and state straight into the flaps of its group. A hit panel
 * marks only its own block, and when the whole group is on, its process puts a close request into
 * the flaps' blocks. The flap's process turns that request into closing and saves the angle to the
 * block, from which init can resume.
 */
#include "game/scripts/unreg/flaps.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/render/fx.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/services.h"
#include "game/scripts/unreg/unreg.h"

using unreg::uword;
using unreg::word;

namespace {

uint32_t flagsOf(const Object* obj) {
    return uword(obj->params, 0);
}
// Neither flag helper checks params, so the caller must have made sure that the block exists.
void setFlags(Object* obj, uint32_t f) {
    unreg::setWord(obj->params, 0, int32_t(f));
}

void stopVoiceNone() {
    if (gScriptServices.soundStop != nullptr) gScriptServices.soundStop(0);
}

// The live flap gate of group entry `entry` (from 1), or null.
Object* flapOf(const Object* obj, int32_t entry) {
    Object* o = obj->placement != nullptr ? groupEntryObject(obj->placement, entry) : nullptr;
    return o != nullptr && o->process == flapGateProcess && o->params != 0 ? o : nullptr;
}

// Every member of the panel's group is on; a member without a live object or block counts as off.
bool allPanelsOn(const Object* obj) {
    const Placement* p = obj->placement;
    const int32_t n = groupCount(p);
    for (int32_t i = 1; i <= n; ++i) {
        const Object* o = groupEntryObject(p, i);
        if (o == nullptr || o->params == 0 || !(uword(o->params, 0) & kPanelOn)) return false;
    }
    return n > 0;
}

// Sets the close request in the block of every flap placement that group member 0 lists.
void requestFlapsClose(const Object* obj) {
    const Placement* first = groupEntry(obj->placement, 1);
    if (first == nullptr || first->params() == 0) return;
    // Member 0's block holds the flap count in word 1 and the list address in word 2. Writing to
    // placement blocks instead of objects also reaches a flap that is not live, whose init then
    // finds the request.
    const int32_t count = word(first->params(), 1);
    const Addr32 list = uword(first->params(), 2);
    for (int32_t i = 0; list != 0 && i < count; ++i) {
        const Addr32 flap = rd32(ptr32<uint8_t>(list + 4 * uint32_t(i), 4));
        if (flap == 0) continue;
        const Addr32 block = ptr32<Placement>(flap)->params();
        if (block != 0) unreg::setWord(block, 0, int32_t(uword(block, 0) | FLAP_CLOSE_REQUEST));
    }
}

bool heroAttack(const Object* obj) {
    return contactHitByClass(obj->collision, kHeroAttackClass);
}

} // namespace

void flapGateInit(Object* obj, GameState*) {
    FlapGateData& d = scriptData<FlapGateData>(obj);
    d.state = 1;
    if (obj->params == 0) return;
    uint32_t f = flagsOf(obj);
    int32_t angle = (f & FLAP_STARTS_CLOSED) ? 0 : kFlapOpen;
    // A flap made again resumes swinging from the angle that process saved in word 2. The tests
    // below must follow, as they override this: a latched flap rests at 0, and a pending request
    // starts closing and latches it for the next init.
    if (f & FLAP_INITIALISED) {
        angle = word(obj->params, 2);
        d.state = 0;
    }
    d.speed = 0;
    if (f & FLAP_LATCHED) {
        angle = 0;
        d.state = 1;
    } else if (f & FLAP_CLOSE_REQUEST) {
        d.state = 2;
        f |= FLAP_LATCHED;
    }
    setFlags(obj, f | FLAP_INITIALISED);
    obj->rot.y = fx::trunc16(angle);
}

void flapGateProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    FlapGateData& d = scriptData<FlapGateData>(obj);
    const int32_t top = word(obj->params, 1);
    int32_t angle = obj->rot.y;
    // Only a swinging flap swings: a closing one moves by the close step alone, or a flap at rest open
    // (its speed still winding toward the top) would be thrown back to rest each frame and never close.
    if (angle >= kFlapOpen && angle <= 0 && d.state == 0) {
        angle += d.speed;
        if (angle < kFlapOpen) {
            d.state = 1;
            angle = kFlapOpen;
            stopVoiceNone();
        } else if (angle > 0) {
            angle = 0;
        }
    }
    // Without the wind-back flag the speed sinks by 1 a frame to -top, so a driven flap swings
    // open again; with word 1 at 20 that takes 20 frames from 0. With the flag, a negative speed
    // fades to 0 instead. Closing leaves the speed alone.
    if (!(flagsOf(obj) & FLAP_WINDS_BACK)) {
        if (d.speed > -top && d.state != 2) d.speed -= 1;
    } else if (d.speed < 0 && d.state != 2) {
        d.speed += 1;
    }
    if (angle <= 0 && d.state == 2) {
        angle += kFlapCloseStep;
        if (angle > 0) {
            angle = 0;
            d.state = 1;
            setFlags(obj, flagsOf(obj) & ~FLAP_CLOSE_REQUEST);
        }
    }
    // The request stands until a closing step carries the angle past 0, so a wheel hit during a
    // close interrupts it for one frame at most. The test comes after the clearing above, so a
    // flap that has just closed stays at rest.
    if (flagsOf(obj) & FLAP_CLOSE_REQUEST) d.state = 2;
    obj->rot.y = fx::trunc16(angle);
    unreg::setWord(obj->params, 2, angle);
}

void flapWheelInit(Object* obj, GameState*) {
    scriptData<FlapWheelData>(obj).state = 0;
}

void flapWheelCollide(Object* obj, GameState*) {
    if (!heroAttack(obj)) return;
    FlapWheelData& d = scriptData<FlapWheelData>(obj);
    const bool windBack = obj->params != 0 && (flagsOf(obj) & 0x1);
    for (int32_t entry = 1; entry <= 2; ++entry) {
        Object* flap = flapOf(obj, entry);
        if (flap == nullptr) continue;
        FlapGateData& g = scriptData<FlapGateData>(flap);
        g.state = 0;
        // Speed and flag must change together, because the flag decides which way flapGateProcess
        // lets the speed run. Bit 0x1 of the wheel's own block picks the direction; without a
        // block the wheel drives toward closed.
        g.speed = windBack ? -kFlapDrive : kFlapDrive;
        setFlags(flap, windBack ? flagsOf(flap) | FLAP_WINDS_BACK : flagsOf(flap) & ~FLAP_WINDS_BACK);
    }
    unreg::sfx(0);
    d.state = 1;
    unreg::sfx(0);
    // Boosting only below the threshold keeps repeated hits from pushing the spin beyond the
    // threshold plus one boost.
    if (d.spin < kFlapWheelBoostBelow) d.spin += kFlapWheelBoost;
}

void flapWheelProcess(Object* obj, GameState*) {
    FlapWheelData& d = scriptData<FlapWheelData>(obj);
    if (d.state != 1) return;
    // When the spin reaches 0, state 1 lasts one more frame, and that pass stops the sound.
    if (d.spin >= 1) {
        d.spin = std::max(d.spin - kFlapWheelSlow, 0);
    } else if (d.spin == 0) {
        d.state = 0;
        stopVoiceNone();
    }
    obj->rot.z = fx::trunc16(obj->rot.z + d.spin);
}

void switchPanelInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->texFrame = 0;
}

void switchPanelCollide(Object* obj, GameState*) {
    // The test is on the panel's own primitive, not on what touched it. A panel without a block
    // still lights up, but keeps allPanelsOn false for its group.
    if (!(contactOwnClass(obj->collision) & kPanelOwnFlag)) return;
    scriptData<SwitchPanelData>(obj).state = 1;
    if (obj->params != 0) setFlags(obj, flagsOf(obj) | kPanelOn);
    unreg::sfx(0);
}

void switchPanelProcess(Object* obj, GameState*) {
    SwitchPanelData& d = scriptData<SwitchPanelData>(obj);
    if (d.state != 1) return;
    // The check runs once per panel whatever it finds, so the last panel sends the request: of
    // three hit one after another, the first two still see one off. The lit frames cycle from 1 to
    // 7, leaving 0 for an untouched panel.
    if (d.reported == 0 && allPanelsOn(obj)) requestFlapsClose(obj);
    obj->texFrame = int16_t(obj->texFrame + 1 >= 8 ? 1 : obj->texFrame + 1);
    d.reported = 1;
}

void breakablePropCollide(Object* obj, GameState*) {
    if (!heroAttack(obj)) return;
    fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
    objectKillUnlessDead(obj);
}

void yawSpinnerProcess(Object* obj, GameState*) {
    if (obj->typeData == 0) return;
    obj->rot.z = fx::trunc16(obj->rot.z + rdI16(ptr32<uint8_t>(obj->typeData, 2)));
}

// Block word 0 picks the direction, word 1 turns pulsing on and word 2 holds the speed, which
// stays constant while word 1 is 0. The states ramp up, hold, ramp down, hold and repeat. The hold
// is decremented before its test, so a value of 3 would last three frames.
void pulseSpinnerProcess(Object* obj, GameState*) {
    if (obj->params == 0) return;
    PulseSpinnerData& d = scriptData<PulseSpinnerData>(obj);
    int32_t speed = word(obj->params, 2);
    if (word(obj->params, 1) != 0) {
        switch (d.state) {
        case 0:
            speed += kPulseStep;
            if (speed >= kPulseTop) {
                d.state = 1;
                d.hold = kPulseHold;
            }
            break;
        case 1:
            if (--d.hold <= 0) d.state = 2;
            break;
        case 2:
            speed -= kPulseStep;
            if (speed < kPulseLow) {
                d.state = 3;
                d.hold = kPulseHold;
            }
            break;
        case 3:
            if (--d.hold <= 0) d.state = 0;
            break;
        default: break;
        }
        unreg::setWord(obj->params, 2, speed);
    }
    const int16_t turn = fx::trunc16(speed);
    obj->rot.y = fx::trunc16(word(obj->params, 0) == 0 ? obj->rot.y - turn : obj->rot.y + turn);
}

const ObjectScript kFlapRows[] = {
    {"flapgate", nullptr, flapGateInit, flapGateProcess, nullptr},
    {"flapwhl_", nullptr, flapWheelInit, flapWheelProcess, flapWheelCollide},
    {"swpanel_", nullptr, switchPanelInit, switchPanelProcess, switchPanelCollide},
    {"brkprop_", nullptr, nullptr, nullptr, breakablePropCollide},
    {"yawspin_", nullptr, nullptr, yawSpinnerProcess, nullptr},
    {"plsspin_", nullptr, nullptr, pulseSpinnerProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
