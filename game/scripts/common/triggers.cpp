// Proximity trigger: runs signals while the hero is within distance bands of it. On/off switch: a hit
// starts the placement splines of linked objects and runs a signal. Gate opener: starts a linked
// object's spline once a red-remote bit of the current level is set.
#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"

namespace {

// ProximityBand block: u32 count, then {i16 minDist; i16 maxDist; u32 Signal} per band.
namespace prox {
// Band i starts at 4 + 8 * i, so band 2 lies at offset 20 and its signal at 24.
constexpr uint32_t kCount = 0, kBands = 4, kBandBytes = 8;
constexpr uint32_t kMin = 0, kMax = 2, kSignal = 4;
} // namespace prox

// OnOffParams block: i16 count, i16 mode, count Placement pointers, then the marker word and a Signal.
namespace onoffp {
// Link i is at 4 + 4 * i and the marker word follows the last one: with two links it is at offset
// 12.
constexpr uint32_t kCount = 0, kMode = 2, kLinks = 4;
constexpr int16_t kModeAlways = 0, kModeWhileOff = 1, kModeWhileOn = 2;
// Tested against the mode word, so kModeWhileOn (2) also means "starts on". A mode of 0x10 starts
// on too but matches no case in onoffCollide, so that switch toggles only when it has no links.
constexpr int16_t kStartsOnBits = 0x2 | 0x10;
} // namespace onoffp

// GateOpParams block: i16 bit, i16 disabled, Placement pointer.
namespace gatep {
constexpr uint32_t kBit = 0, kDisabled = 2, kLink = 4;
} // namespace gatep

// A hit must come from a primitive at least this strong.
constexpr int32_t kSwitchHitClass = 8;
constexpr int32_t kAnimForward = -1, kAnimBackward = -1001;

// The state and the placement's PLACE_KEYS_AT_END flag are flipped together by onoffCollide; the
// record goes with the object, while the flag lets onoffInit rebuild the state.
struct OnOffData {
    ScriptWords engine; // state: 1 on, 0 off; subState: 1 while the animation plays
    int32_t forwardOnly;
};

const uint8_t* block(Addr32 params, uint32_t at, uint32_t bytes) {
    return ptr32<uint8_t>(params + at, bytes);
}

// Reads the first animation of the table: a count of 12 gives frame 11, and an empty entry gives
// 0. Callers check animTable() first, since it is read here without a test.
int32_t anim0LastFrame(const ObjectDef* def) {
    const Addr32 anim = rd32(ptr32<uint8_t>(def->animTable(), 4));
    return anim != 0 ? rdI16(ptr32<uint8_t>(anim, 4) + 2) - 1 : 0;
}

// Null both for an empty link and for a placement whose object is not live, so callers need a
// single test.
Object* liveObjectOf(Addr32 placement) {
    if (placement == 0) return nullptr;
    const Addr32 live = ptr32<Placement>(placement)->liveObject();
    return live != 0 ? ptr32<Object>(live) : nullptr;
}

// True tells the caller that this is a pre-init pass and its own setup should be skipped. Clearing
// PLACE_KEYS_AT_END makes the next full onoffInit start from the state its mode gives.
bool restartPass(Object* obj) {
    Placement* p = obj->placement;
    if (p == nullptr || !(p->flags() & PLACE_PRE_INIT)) return false;
    p->setFlags(p->flags() & ~uint32_t(PLACE_KEYS_AT_END));
    return true;
}

} // namespace

void proxsigInit(Object* obj, GameState*) {
    obj->flags |= OBJ_HIDDEN;
}

// Nothing runs while the trigger's death-signal word is 0. After that the bands are tested afresh
// on each pass, so a signal repeats for as long as the hero stays inside its band.
void proxsigProcess(Object* obj, GameState* gs) {
    if (obj->params == 0 || deathSignalWord(obj) == 0 || gs == nullptr || gs->player == nullptr) return;
    int16_t off[3];
    offset16(obj->pos, gs->player->pos, off);
    const int64_t d = proxsigDistance(off);
    const uint32_t count = rd32(block(obj->params, prox::kCount, 4));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* band = block(obj->params, prox::kBands + prox::kBandBytes * i, prox::kBandBytes);
        // Bands are half-open and independent: with 100..200 and 200..300, a distance of 200 runs
        // only the second, while overlapping bands both run. The signal is given the hero as its
        // object, not the trigger.
        if (rdI16(band + prox::kMin) <= d && d < rdI16(band + prox::kMax))
            scriptSignalForced(gs->player, rd32(band + prox::kSignal));
    }
}

void proxsigCollide(Object*, GameState*) {}

void onoffInit(Object* obj, GameState*) {
    if (restartPass(obj)) return;
    OnOffData& s = scriptData<OnOffData>(obj);
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    s.engine.state = 0;
    if (obj->params != 0 && (rdI16(block(obj->params, onoffp::kMode, 2)) & onoffp::kStartsOnBits))
        s.engine.state = 1;
    // The flag means "toggled away from the starting state". A mode 2 switch starts at 1; after
    // one hit the flag is set, and a later init gets 1 ^ 1 = 0, the state it was left in.
    if (obj->placement != nullptr && (obj->placement->flags() & PLACE_KEYS_AT_END)) s.engine.state ^= 1;
    const Addr32 typeData = obj->def != nullptr ? obj->def->typeData() : 0;
    s.forwardOnly = typeData != 0 && rd32(ptr32<uint8_t>(typeData, 4)) != 0 ? 1 : 0;
    const bool animated = obj->def != nullptr && obj->def->animCount() > 0 && obj->def->animTable() != 0;
    // Shows the end pose of the state without playing the animation. A forward-only switch rests
    // at frame 0 in both states.
    obj->frame = int16_t(s.engine.state == 1 && !s.forwardOnly && animated ? anim0LastFrame(obj->def) : 0);
}

// Plays the animation that onoffCollide requested by setting subState to 1, forward when turning
// on and backward when turning off, then settles on the rest frame that onoffInit would choose for
// the state.
void onoffProcess(Object* obj, GameState*) {
    OnOffData& s = scriptData<OnOffData>(obj);
    obj->texFrame = int16_t(1 - s.engine.state);
    if (s.engine.subState != 1) return;
    objectAnimate(obj, s.engine.state == 1 || s.forwardOnly ? kAnimForward : kAnimBackward);
    if (!(obj->flags2 & OBJ2_ANIM_ENDED)) return;
    obj->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    s.engine.subState = 0;
    if (s.engine.state == 0 || s.forwardOnly)
        obj->frame = 0;
    else if (obj->def->animCount() > 0 && obj->def->animTable() != 0)
        obj->frame = int16_t(anim0LastFrame(obj->def));
}

// Hits are ignored while the animation plays, so one toggle finishes before the next begins. The
// mode decides whether linked splines may start from the current state, and the switch changes
// only if at least one did or if it has no links.
void onoffCollide(Object* obj, GameState*) {
    OnOffData& s = scriptData<OnOffData>(obj);
    if (obj->params == 0 || !contactHitByClass(obj->collision, kSwitchHitClass) || s.engine.subState == 1)
        return;
    // A negative count becomes 0 and is treated as a switch without links, which also keeps the
    // marker offset below from going backwards.
    const int32_t count = std::max<int32_t>(rdI16(block(obj->params, onoffp::kCount, 2)), 0);
    const int16_t mode = rdI16(block(obj->params, onoffp::kMode, 2));
    bool act = false, checkDirection = true;
    switch (mode) {
    case onoffp::kModeAlways:
        act = true;
        checkDirection = false;
        break;
    case onoffp::kModeWhileOff:
        act = s.engine.state == 0;
        break;
    case onoffp::kModeWhileOn:
        act = s.engine.state == 1;
        break;
    default:
        break;
    }
    int32_t started = 0;
    for (int32_t i = 0; i < count; ++i) {
        Object* linked = liveObjectOf(rd32(block(obj->params, onoffp::kLinks + 4 * uint32_t(i), 4)));
        // A linked object already moving is left alone, so its spline is not restarted halfway.
        if (linked == nullptr || (linked->flags & keysPlaying) || !act) continue;
        const bool reversed = (linked->flags & keysReversed) != 0;
        // Mode 1 starts only links not marked reversed, and mode 2 only reversed ones, so each
        // works in one direction. Mode 0 takes both.
        if (!checkDirection || ((mode & 1) && !reversed) || ((mode & 2) && reversed)) {
            placementSplineStart(linked);
            ++started;
        }
    }
    // With two links that are both still moving, started is 0 and the hit changes nothing, which
    // keeps the switch in step with what it drives.
    const bool toggle = (act && started > 0) || count == 0;
    if (toggle) {
        if (obj->placement != nullptr) obj->placement->setFlags(obj->placement->flags() ^ PLACE_KEYS_AT_END);
        s.engine.state ^= 1;
    } else {
        // A gong still plays its animation and runs its signal when nothing toggled; any other
        // type stops here.
        const Addr32 name = obj->def != nullptr ? obj->def->objectName() : 0;
        if (name == 0 || std::memcmp(ptr32<char>(name, 8), "gong____", 8) != 0) return;
    }
    if (obj->def != nullptr && obj->def->animCount() > 0) s.engine.subState = 1;
    scriptSignalForced(obj,
                       optionalSignal(obj->params + onoffp::kLinks + 4 * uint32_t(count), kSignalMarker));
}

void kgateopInit(Object* obj, GameState*) {
    restartPass(obj);
}

// Polls until the remote bit is set and the gate is live, then starts the gate and kills itself,
// so the spline is started once. The level is checked before it indexes redRemoteBits.
void kgateopProcess(Object* obj, GameState* gs) {
    if (obj->params == 0 || gs == nullptr || gs->currentLevel >= kLevelCount) return;
    const uint32_t bits = gs->redRemoteBits[gs->currentLevel];
    // The mask keeps the shift below within 0..31: a stored 33 tests bit 1.
    const int32_t bit = rdI16(block(obj->params, gatep::kBit, 2)) & 31;
    if (!((bits >> bit) & 1) || rdI16(block(obj->params, gatep::kDisabled, 2)) != 0) return;
    // A gate not yet spawned is waited for: the opener acts once it can start it.
    Object* gate = liveObjectOf(rd32(block(obj->params, gatep::kLink, 4)));
    if (gate == nullptr) return;
    placementSplineStartBare(gate);
    objectKill(obj);
}

void kgateopCollide(Object*, GameState*) {}

const ObjectScript kTriggerRows[] = {
    {"proxsig_", nullptr, proxsigInit, proxsigProcess, proxsigCollide},
    {"onoff___", "kungfu__", onoffInit, onoffProcess, onoffCollide},
    {"onoff___", "scifi___", onoffInit, onoffProcess, onoffCollide},
    {"onoff___", "spy_____", onoffInit, onoffProcess, onoffCollide},
    {"onoff___", "horror__", onoffInit, onoffProcess, onoffCollide},
    {"kgateop_", nullptr, kgateopInit, kgateopProcess, kgateopCollide},
    {},
};
