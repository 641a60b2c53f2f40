// Floating lamp.
#include "game/scripts/horror/fltlamp.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/lightgroups.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/skel.h"
#include "game/scripts/horror/walkers.h"

namespace {

constexpr int32_t kRiseStep = 32, kEaseDistance = 64, kNearHeight = 1024;
constexpr int32_t kSoundPitch = 0, kSoundVolume = 110, kSoundRange = 3200;
constexpr int32_t kScaleStep = 256, kFull = 4096, kShrunk = 130;
constexpr int32_t kSlotAngle = 512;

constexpr char kLampName[] = "fltlamp_";

// The engine's words at their places (the state at word 9), the lamp's own in the spring block.
struct LampData {
    uint32_t keySound;
    // near is set by nearTest and cleared again at the end of fltlampProcess. switchRequest is 0
    // for none, 1 when another lamp of the group took the switch and 2 when this lamp did; it is
    // acted on only when a sink ends.
    int16_t near, switchRequest;
    // nearLast is near from the frame before, which tells entering the range from staying in it.
    int16_t flicker, nearLast;
    int32_t counter;
    uint32_t distance2;
    int16_t riseSpeed, ease;
    // The saved lights are -1 while nothing is saved, because 0 is itself a possible light byte.
    int16_t group, savedHeroLight;
    int16_t savedExtraLight;
    uint8_t base[3]; // the group's colour as the lamp found it
    uint8_t pad[3];
    int32_t state;
    int32_t subState;
    KeyCursor keys[3];
};
// Code that knows a script only through ScriptWords finds the state at this offset, so a field
// added or resized above it would break that.
static_assert(offsetof(LampData, state) == offsetof(ScriptWords, state));

struct Block {
    uint16_t flags = 0;
    int16_t height = 0, chain = 0, group = 0;
    uint8_t heroLight = 0;
    int16_t extraCount = 0;
    Addr32 extras = 0, nearA = 0, nearB = 0;
};

// An object without a block gets all zeros: no flags, no chain, no extra lights. fltlampInit still
// tests params itself, because the zero in group would otherwise be looked up like a real group
// number.
Block readBlock(const Object* obj) {
    Block b;
    if (obj->params == 0) return b;
    const uint8_t* p = ptr32<uint8_t>(obj->params, lampp::kBytes);
    b.flags = rd16(p + lampp::kFlags);
    b.height = rdI16(p + lampp::kHeight);
    b.chain = rdI16(p + lampp::kChain);
    b.group = rdI16(p + lampp::kGroup);
    b.heroLight = p[lampp::kHeroLight];
    b.extraCount = rdI16(p + lampp::kExtraCount);
    b.extras = rd32(p + lampp::kExtras);
    b.nearA = rd32(p + lampp::kNearA);
    b.nearB = rd32(p + lampp::kNearB);
    return b;
}

uint8_t* typeData(const Object* obj) {
    return obj->typeData != 0 ? ptr32<uint8_t>(obj->typeData, lampp::kTypeDataBytes) : nullptr;
}

// The light records of the lamp's group; none when the level has no such group or it is empty.
bool isLamp(const Object* obj) {
    return obj != nullptr && obj->def != nullptr && obj->def->scriptName() != 0 &&
           objectNameEquals(ptr32<char>(obj->def->scriptName(), 8), kLampName);
}

bool placementIsSkeleton(const Placement* p) {
    if (p == nullptr || p->def() == 0) return false;
    const ObjectDef* d = ptr32<ObjectDef>(p->def());
    return d->scriptName() != 0 && objectNameEquals(ptr32<char>(d->scriptName(), 8), "skel____");
}

// Each member of the lamp's group with its live object (null when not live), in list order.
template <class F> void eachMember(const Object* obj, F f) {
    // A null placement does not end the walk by itself, as it may be a gap in the list. The walk
    // stops at a null once the index has reached the count in the group's first word, or at once
    // when there is no group.
    for (int32_t i = 0;; ++i) {
        const Placement* p = groupPlacement(obj, i);
        if (p == nullptr && (obj->placement == nullptr || obj->placement->group() == 0 ||
                             uint32_t(i) >= rd32(ptr32<uint8_t>(obj->placement->group(), 4))))
            return;
        f(i, p, placementObject(p));
    }
}

void setLampState(Object* obj, int32_t state) {
    scriptData<LampData>(obj).state = state;
}

// Overwrites whatever state the lamp was in. One that is already at full scale drops back to
// LAMP_OFF on its next frame.
void showAndGrow(Object* obj) {
    if (obj == nullptr || !isLamp(obj)) return;
    setLampState(obj, LAMP_GROWING);
    obj->flags &= ~OBJ_HIDDEN;
}

void offLampsShrink(const Object* obj) {
    eachMember(obj, [&](int32_t, const Placement*, Object* m) {
        if (m != nullptr && m != obj && isLamp(m) && scriptData<LampData>(m).state == LAMP_OFF)
            setLampState(m, LAMP_SHRINKING);
    });
}

// All extras get one value, so restoring from the single light that firstExtraLight returned gives
// each of them the first one's old light.
void setExtraLights(const Block& b, int32_t value) {
    for (int32_t i = 0; i < b.extraCount && b.extras != 0; ++i) {
        const Addr32 p = rd32(ptr32<uint8_t>(b.extras + 4 * uint32_t(i), 4));
        if (Object* o = p != 0 ? placementObject(ptr32<Placement>(p)) : nullptr) o->light = uint8_t(value);
    }
}

int32_t firstExtraLight(const Block& b) {
    if (b.extraCount <= 0 || b.extras == 0) return -1;
    const Addr32 p = rd32(ptr32<uint8_t>(b.extras, 4));
    const Object* o = p != 0 ? placementObject(ptr32<Placement>(p)) : nullptr;
    return o != nullptr ? o->light : -1;
}

// Raises the first two colour bytes and leaves the third alone. The last step can go from 249 to
// 251, which still fits in a byte.
void glow(const Lights& l) {
    eachLight(l, [](uint8_t* c) {
        for (int k = 0; k < 2; ++k)
            if (c[k] < kLampGlowTop) c[k] = uint8_t(c[k] + kLampGlowStep);
    });
}

// Takes back what glow added, at the same pace; a byte no longer above the colour stored by
// fltlampInit is left as it is.
void dim(const Lights& l, const LampData& d) {
    eachLight(l, [&](uint8_t* c) {
        for (int k = 0; k < 2; ++k)
            if (c[k] > d.base[k]) c[k] = uint8_t(c[k] - kLampGlowStep);
    });
}

// The eased move of the last 64 units of a rise or a sink.
int32_t ease(LampData& d) {
    // From 32 the moves are 24, 16, 8, 4, 2, 1 and then 1 each time. The first six cover 55 of the
    // 64 units and nine single units finish, 15 frames in all. The speed never drops to 0, so the
    // end is always reached, but the caller has to reset it to kRiseStep for the next move.
    if (d.riseSpeed >= 9)
        d.riseSpeed = int16_t(d.riseSpeed - 8);
    else if (d.riseSpeed > 1)
        d.riseSpeed = int16_t(d.riseSpeed / 2);
    return d.riseSpeed;
}

// The lamp that takes the switch appears and grows if it was off; otherwise it notes a 2 and rises
// again when its next sink ends. The mark in the type data is shared by the lamps of that type and
// changes which signal nearTest picks.
void switchTaken(Object* obj, LampData& d) {
    if (!deathSignalTakeIfRun(obj)) return;
    if (d.state == LAMP_OFF) {
        d.state = LAMP_GROWING;
        obj->flags &= ~OBJ_HIDDEN;
    } else {
        d.switchRequest = 2;
    }
    if (uint8_t* t = typeData(obj)) wr16(t + lampp::kSwitched, 1);
    eachMember(obj, [&](int32_t, const Placement*, Object* m) {
        if (m != nullptr && m != obj && isLamp(m) && scriptData<LampData>(m).state != LAMP_OFF)
            scriptData<LampData>(m).switchRequest = 1;
    });
}

void nearTest(Object* obj, LampData& d, const Block& b, Object* hero, int64_t d2, int32_t dz, uint32_t range) {
    // range is compared with a squared distance, so the type data must hold it squared. Height is
    // tested on its own.
    if (!(d2 < int64_t(range) && std::abs(dz) < kNearHeight && playerMovementMode(hero) != PLAYER_MODE_HELD))
        return;
    d.near = 1;
    int32_t slot = 0;
    eachMember(obj, [&](int32_t, const Placement* p, Object* m) {
        if (!placementIsSkeleton(p)) return;
        if (m != nullptr) skelSetLamp(m, obj, slot * kSlotAngle);
        // A skeleton that is not live still uses up a slot, so the angles stay put: if the second
        // of three is gone, the others keep 0 and 1024.
        ++slot;
    });
    // What follows happens once per approach. Without this test the second frame would save the
    // lamp's own light as the hero's.
    if (d.nearLast != 0) return;
    d.savedHeroLight = hero->light;
    hero->light = b.heroLight;
    const uint8_t* t = typeData(obj);
    const bool switched = t != nullptr && rd16(t + lampp::kSwitched) != 0;
    // A proximity lamp uses nearA whether or not the type has been switched.
    const Addr32 signal = switched && !(b.flags & LAMP_PROXIMITY) ? b.nearB : b.nearA;
    scriptSignalFlagged(hero, signal);
    gScriptServices.soundPlayAt(obj, kLampSound, kSoundPitch, kSoundVolume, kSoundRange);
}

void colours(Object* obj, LampData& d, const Lights& l) {
    d.flicker = int16_t(d.flicker + 1);
    // The phase flips every 4 frames, so the texture frame alternates between 0 and 1 while the
    // hero is away and between 2 and 3 while he is near.
    const int32_t phase = (d.flicker >> 2) & 1;
    obj->texFrame = int16_t(d.near != 0 ? 2 + phase : phase);
    const uint8_t* first = l.first();
    if (first == nullptr) return;
    // The whole group moves together and only its first light is checked for the end. From 180 and
    // 0 a full change takes ten steps of 18. The end test is an exact match, so kLampRed has to
    // stay a multiple of kLampColourStep.
    if (d.near == 0) {
        if (first[0] == kLampRed && first[1] == 0) return;
        eachLight(l, [](uint8_t* c) {
            c[0] = uint8_t(c[0] + kLampColourStep);
            c[1] = uint8_t(c[1] - kLampColourStep);
        });
    } else {
        if (first[0] == 0 && first[1] == kLampRed) return;
        eachLight(l, [](uint8_t* c) {
            c[0] = uint8_t(c[0] - kLampColourStep);
            c[1] = uint8_t(c[1] + kLampColourStep);
        });
    }
}

void lit(Object* obj, LampData& d, const Block& b, int64_t d2, uint32_t range) {
    d.counter += 1;
    if (b.flags & (LAMP_START_LIT | LAMP_PROXIMITY)) animAdvance(obj, 1);
    // Without LAMP_PROXIMITY the lamp simply stays lit. With it, the choice between dimming and
    // looping falls on the last animation frame, so the lamp can burn for most of a run after the
    // hero has left.
    if (!(b.flags & LAMP_PROXIMITY) || obj->frame != animLastFrame(obj)) return;
    if (d2 >= int64_t(range)) {
        d.state = LAMP_DIMMING;
        setAnimation(obj, 1, 0);
        // LAMP_DIMMING plays this animation backwards, so it has to begin at the last frame.
        animSetFrame(obj, animLastFrame(obj), 0);
        d.counter = 0;
    } else {
        obj->frame = 0;
    }
    if (obj->placement == nullptr || obj->placement->group() == 0) return;
    const int32_t self = modelAnimFind(obj);
    const int32_t count = modelAnimCount(obj);
    // A chained lamp calls up the lamps before and after it in the group list. Being in
    // LAMP_GROWING, they are passed over by offLampsShrink, while other idle lamps shrink away.
    if (b.chain != 0 && self >= 0) {
        showAndGrow(placementObject(groupPlacement(obj, self - 1)));
        if (self + 1 < count) showAndGrow(placementObject(groupPlacement(obj, self + 1)));
    }
    offLampsShrink(obj);
}

} // namespace

void fltlampInit(Object* obj, GameState* gs) {
    LampData& d = scriptData<LampData>(obj);
    // At cleanup this relies on the group index stored by the earlier call. On that first call the
    // result goes unused and the lights are looked up again below.
    const Lights lights = groupLights(gs, d.group);
    if (obj->flags & OBJ_IN_CLEANUP) {
        // The group gets back the colour the lamp found.
        eachLight(lights, [&](uint8_t* c) { std::copy(d.base, d.base + 3, c); });
        return;
    }
    const Block b = readBlock(obj);
    d.group = int16_t(obj->params != 0 ? findGroup(gs, b.group) : -1);
    const Lights l = groupLights(gs, d.group);
    // Has to come before LAMP_START_LIT paints the lights, or red would be stored as the colour to
    // give back.
    if (const uint8_t* first = l.first()) std::copy(first, first + 3, d.base);
    // When several start flags are set the later test wins, so LAMP_PROXIMITY ends in LAMP_OFF
    // whatever the others chose.
    if (b.flags & LAMP_START_RISING) d.state = LAMP_RISING;
    if (b.flags & LAMP_START_OFF) d.state = LAMP_OFF;
    if (b.flags & LAMP_START_LIT) {
        // A block height of 100 lifts the lamp by 636 units instead of the full 736.
        obj->pos.z = int16_t(obj->pos.z + kLampRise - b.height);
        d.state = LAMP_LIT;
        eachLight(l, [](uint8_t* c) {
            c[0] = kLampRed;
            c[1] = 0;
            c[2] = 0;
        });
    }
    if (b.flags & LAMP_START_WAITING) {
        d.state = LAMP_WAITING;
        obj->flags |= OBJ_HIDDEN;
    }
    if (b.flags & LAMP_PROXIMITY) {
        d.state = LAMP_OFF;
        d.counter = kLampProximityCounter;
        // A proximity lamp rises only at full scale, so a chained one stays out of play until a
        // neighbour or the switch makes it grow.
        if (b.chain != 0) {
            obj->scale = SVector{1, 1, 1};
            obj->flags |= OBJ_HIDDEN;
        }
    }
    d.riseSpeed = kRiseStep;
    d.ease = kEaseDistance;
    if (b.flags & LAMP_START_LIT) {
        setAnimation(obj, 0, 0);
        animSetFrame(obj, animLastFrame(obj), 0);
    } else {
        setAnimation(obj, 1, 0);
    }
    d.savedHeroLight = -1;
    d.savedExtraLight = -1;
    obj->flags |= OBJ_CLEANUP_INIT | OBJ_SCRIPT_TEX_FRAME;
}

void fltlampProcess(Object* obj, GameState* gs) {
    LampData& d = scriptData<LampData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    const Block b = readBlock(obj);
    const uint8_t* t = typeData(obj);
    const uint32_t range = t != nullptr ? rd32(t + lampp::kRange) : 0;
    // Distances are measured from the placement rather than the moving lamp, so rising and sinking
    // do not alter who is in range.
    const int32_t px = obj->placement != nullptr ? obj->placement->x() : obj->pos.x;
    const int32_t py = obj->placement != nullptr ? obj->placement->y() : obj->pos.y;
    const int32_t pz = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    const int64_t dx = px - hero->pos.x, dy = py - hero->pos.y;
    // Two squared 16-bit distances can add up to more than 32 bits hold, hence the 64-bit sum;
    // distance2 keeps a capped copy.
    const int64_t d2 = dx * dx + dy * dy;
    d.distance2 = uint32_t(std::min<int64_t>(d2, UINT32_MAX));
    const int32_t dz = pz - hero->pos.z;
    switchTaken(obj, d);
    // Fixed before the state switch, so a lamp that finishes sinking this frame still counts as
    // up, and the hero gets his light back on the next one.
    const bool up = d.state >= LAMP_RISING && d.state <= LAMP_SINKING;
    const Lights l = groupLights(gs, d.group);
    if (up) {
        nearTest(obj, d, b, hero, d2, dz, range);
        colours(obj, d, l);
    }
    // Unlike nearTest, this start does not look at height. The switch below already handles the
    // new state in the same frame.
    if ((b.flags & LAMP_PROXIMITY) && d.state == LAMP_OFF && obj->scale.x == kFull && d2 < int64_t(range) &&
        playerMovementMode(hero) != PLAYER_MODE_HELD) {
        d.state = LAMP_RISING;
        d.counter = 0;
        offLampsShrink(obj);
        if (b.extraCount != 0) {
            // The old light must be read before setExtraLights overwrites it.
            d.savedExtraLight = int16_t(firstExtraLight(b));
            setExtraLights(b, b.heroLight);
        }
    }
    const int32_t top = pz + kLampRise;
    switch (d.state) {
    case LAMP_HIDDEN_LOW:
        d.counter = 0;
        obj->pos.z = int16_t(pz - kLampRise);
        break;
    case LAMP_RISING:
        // Starting from the placement height, 21 moves of 32 bring the lamp to 64 below the top
        // and 15 eased ones complete the 736 units.
        if (obj->pos.z < top - kEaseDistance)
            obj->pos.z = int16_t(obj->pos.z + kRiseStep);
        else
            obj->pos.z = int16_t(obj->pos.z + ease(d));
        if (obj->pos.z >= top) {
            obj->pos.z = int16_t(top);
            d.riseSpeed = kRiseStep;
            d.state = LAMP_LIGHTING;
            d.counter = 0;
        }
        glow(l);
        break;
    case LAMP_LIGHTING:
        d.counter += 1;
        animAdvance(obj, 0);
        // An exact match, so each way into this state has to zero the counter first. The animation
        // played forwards here is the one LAMP_DIMMING plays backwards for the same 34 frames.
        if (d.counter == kLampAnimFrames) {
            d.state = LAMP_LIT;
            setAnimation(obj, 0, 0);
            d.counter = 0;
        }
        glow(l);
        break;
    case LAMP_LIT:
        lit(obj, d, b, d2, range);
        break;
    case LAMP_DIMMING:
        d.counter += 1;
        animRetreat(obj, 0);
        if (d.counter == kLampAnimFrames) {
            d.state = LAMP_SINKING;
            d.counter = 0;
        }
        dim(l, d);
        break;
    case LAMP_SINKING:
        if (obj->pos.z > pz + kEaseDistance)
            obj->pos.z = int16_t(obj->pos.z - kRiseStep);
        else
            obj->pos.z = int16_t(obj->pos.z - ease(d));
        if (obj->pos.z <= pz) {
            obj->pos.z = int16_t(pz);
            d.riseSpeed = kRiseStep;
            d.state = (b.flags & LAMP_STAY_VISIBLE) ? LAMP_OFF : LAMP_SHRINKING;
            // A request of 1 is just dropped, while a 2 replaces the resting state chosen above
            // and sends the lamp straight up again.
            if (d.switchRequest == 1) d.switchRequest = 0;
            if (d.switchRequest == 2) {
                d.switchRequest = 0;
                d.state = LAMP_RISING;
            }
            if (b.extraCount != 0 && d.savedExtraLight >= 0) setExtraLights(b, d.savedExtraLight);
        }
        dim(l, d);
        break;
    case LAMP_OFF:
        d.counter += 1;
        break;
    case LAMP_WAITING:
        break;
    case LAMP_GROWING:
        // From 1 the scale climbs by 256 a frame to 3841, and the 16th frame sets exactly 4096,
        // the value the proximity start tests for.
        if (obj->scale.x + kScaleStep < kFull) {
            const int16_t s = int16_t(obj->scale.x + kScaleStep);
            obj->scale = SVector{s, s, s};
        } else {
            obj->scale = SVector{kFull, kFull, kFull};
            d.state = LAMP_OFF;
        }
        break;
    case LAMP_SHRINKING:
        // From 4096, sixteen steps bring the scale to 0; the next frame stores 1 and hides the
        // lamp.
        if (obj->scale.x >= kShrunk) {
            const int16_t s = int16_t(obj->scale.x - kScaleStep);
            obj->scale = SVector{s, s, s};
        } else {
            obj->scale = SVector{1, 1, 1};
            obj->flags |= OBJ_HIDDEN;
            d.state = LAMP_OFF;
        }
        break;
    default:
        d.counter = 0;
        break;
    }
    if (d.near == 0) {
        d.nearLast = 0;
        // Gives the light back once. The -1 then keeps later frames from overwriting a light that
        // something else has set.
        if (d.savedHeroLight >= 0) {
            hero->light = uint8_t(d.savedHeroLight);
            d.savedHeroLight = -1;
        }
    } else {
        d.nearLast = 1;
    }
    d.near = 0;
}

void fltlampCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    LampData& d = scriptData<LampData>(obj);
    if (c == nullptr || c->otherKind != 1 || c->thisKind != 1 || d.state < LAMP_RISING || d.state > LAMP_SINKING)
        return;
    Object* skel = c->other;
    if (!objectIsSkeleton(skel) || skel->state() == SKEL_CIRCLE) return;
    SVector delta{int16_t(-c->push.x), int16_t(-c->push.y), 0};
    // During the rise the skeleton moves by only 2/23 of the push, rounded towards zero: a push of
    // 46 gives -4 and a push of 11 gives 0. In the other raised states it is moved by the whole
    // push.
    if (d.state == LAMP_RISING) delta = SVector{int16_t(c->push.x * -2 / 23), int16_t(c->push.y * -2 / 23), 0};
    skel->pos.x = int16_t(skel->pos.x + delta.x);
    skel->pos.y = int16_t(skel->pos.y + delta.y);
    const int32_t floor = obj->placement != nullptr ? obj->placement->z() : obj->pos.z;
    if (skel->pos.z < floor) {
        // The lift goes into delta as well, because the skeleton's collision faces have to move by
        // the same amount as its position.
        delta.z = int16_t(floor - skel->pos.z);
        skel->pos.z = int16_t(floor);
    }
    moveCollisionFaces(skel, delta, gs);
}

LampView lampView(Object* obj) {
    const LampData& d = scriptData<LampData>(obj);
    return {d.nearLast, d.switchRequest, d.counter, d.riseSpeed, d.group, d.savedHeroLight, d.savedExtraLight,
            {d.base[0], d.base[1], d.base[2]}};
}

const ObjectScript kFloatingLampRows[] = {
    {"fltlamp_", "horror__", fltlampInit, fltlampProcess, fltlampCollide},
    {"fltlamp_", "train___", fltlampInit, fltlampProcess, fltlampCollide},
    {},
};
