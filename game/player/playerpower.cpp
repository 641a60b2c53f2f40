/*
 * Runs the hero's fire and ice powers, the ice cubes, the orbiting shield bug, the tail puff and
 * the helmet's air supply, as object scripts bound to type names in the table at the end. A
 * power's process function calls playerPowerUpdate each frame, which records the hero's trail
 * while a charge runs and hands it to fireRelease or iceRelease when the charge ends. The trail
 * lives in a buffer of the player state, the area it encloses in IceSpanTable, and per-object
 * state in script words. The release functions read the trail's point count, so it is reset only
 * after them.
 */
#include "game/player/playerpower.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/audio/cdmusic.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playercostume.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/text.h"
#include "platform/sys/crt.h"

// The area enclosed by the last filled trail, as one run of cells from xMin to xMax for each row.
// A run has no gaps, so a dent in the side of a loop counts as inside.
IceSpan IceSpanTable[kIceSpans];

namespace {

// Cells are 128 units wide. The arithmetic shift rounds down, so -10 falls in cell -1 and not in
// cell 0 with +10.
constexpr int32_t kCellShift = 7;
constexpr int32_t kCellSize = 1 << kCellShift;
constexpr int16_t kShatterLife = 40;
constexpr int32_t kLongestTrailSq = 0x100000; // 1024 units between the first and the last point
constexpr int32_t kWalkTrailSq = 0x1000;      // 64 units
constexpr int32_t kWalkStep = 64;
constexpr int32_t kCloseSq = 0x10000;         // 256 units from an early point closes the loop
constexpr int32_t kMinClosingPoints = 6;
constexpr int32_t kMinReleasePoints = 5;
constexpr uint32_t kDirectionBits = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;
constexpr uint32_t kWhipStates = PS_TAIL_WHIP | PS_DUCK_WHIP;
constexpr uint32_t kDefFreezable = 0x1;  // ObjectDef flags2: a loop of ice freezes it
constexpr uint32_t kDefBurnable = 0x4000; // ObjectDef flags: a loop of fire kills it
// Frozen is the no-process bit itself, not a mark of its own: an object that has the bit for
// another reason also counts as frozen in iceRelease.
constexpr uint32_t kFrozen = OBJ2_NO_PROCESS;
constexpr int32_t kSoundPowerLoop = 2051;
constexpr int32_t kSoundRelease = 2052;
constexpr int32_t kSoundCubeBreak = 2068;
constexpr int32_t kSoundBreath = 2334;
constexpr int32_t kSoundRange = 2500; // audible range of the powers' positional sounds
constexpr int32_t kFirePowerSegment = 0;
constexpr int32_t kHelmetSegment = 20;
constexpr int16_t kBreathAtStart = 300;
constexpr int32_t kShieldSegment = 12;
constexpr int32_t kShieldRadius = 200;

// Fire power words after its charge record.
constexpr int kFireSpots = 4;    // i16 spots left | i16 delay << 16
constexpr int kFireSparks = 5;   // spark cool-down
constexpr int kFireVoice = 6;    // voice word
// The fire power's voice: the category of its lines, the chance (one in n) of a line while the word
// is 0, and the frames the word waits after a line.
constexpr int32_t kFireVoiceCategory = 4;
constexpr int32_t kFireVoiceChance = 300;
constexpr int32_t kFireVoiceWait = 120;
// Ice power words before its charge record.
constexpr int kIceOwner = 0;
constexpr int kIceCooldown = 1;
constexpr int kIceSegment = 2;
constexpr int kIceRun = 3; // five words: the vertex sparkle run's SegmentEmitter
// The emitter is laid over script words from kIceRun on, so it must end before the charge record
// that follows in the same array.
static_assert(kIceRun + sizeof(SegmentEmitter) / 4 <= kIceChargeWord);
constexpr int32_t kSparkleLife = 60;
constexpr int32_t kSparkleRunFrames = 30;
constexpr int32_t kSparkleRunPitch = -32, kSparkleRunVolume = 35;
// The ice breath: three shards from every second segment of the hero's mouth (segments 14..19), each
// flying kIceBreathSpeed units a frame for kIceBreathLife frames along its segment's forward axis
// turned about the vertical by up to a sixteenth of a turn either way, one and a half times its size.
constexpr uint32_t kIceBreathFirstSegment = 14;
constexpr uint32_t kIceBreathSegments = 6;
constexpr int kIceBreathShards = 3;
constexpr int32_t kIceBreathSpeed = 16;
constexpr int16_t kIceBreathLife = 16;
constexpr int16_t kIceBreathScale = 6144;
// Ice cube words.
constexpr int kCubeObject = 0, kCubePhase = 1, kCubeFrames = 2, kCubeRate = 3, kCubeTime = 4, kCubeDir = 5,
              kCubeWait = 6, kCubeSaved = 7;
// Colfire words.
constexpr int kColfireCount = 0;
// Power bug words.
constexpr int kBugCounter = 0, kBugMode = kPowerBugModeWord, kBugOffset = 2 /* 2 words: x, y | z */,
              kBugAngle = 4, kBugFirst = 5, kBugLast = 6, kBugTrackWord = 7, kBugTrackStarted = 8;
// The power bug's animation runs one frame backwards every frame.
constexpr int32_t kBugAnimRate = -1001;
// Tail puff words.
constexpr int kPuffSegment = 0;

// Model `index` of a type, or null past its model count (a level's effect types carry few models).
const Model* typeModel(const ObjectDef* def, uint32_t index) {
    // A stored model count of 0 is taken as 1, so index 0 still passes the count test while index
    // 1 is refused.
    if (def == nullptr || def->modelTable() == 0 || index >= std::max<uint32_t>(rd16(def->raw + 8), 1)) return nullptr;
    return defModel(def, index);
}

// Effects need the level's particle system and a model; without either there is nothing to show.
FxParticle* shatter(const SVector* at, const Model* model, int16_t life) {
    return gFxSystem != nullptr && model != nullptr ? fxShatterModel(at, model, gFxSystem, life) : nullptr;
}

PlayerState* heroState(GameState* gs) {
    return gs != nullptr && gs->player != nullptr ? playerStateOf(gs->player) : nullptr;
}

SVector posOf(const int16_t* p) {
    return {p[0], p[1], p[2]};
}

int32_t dist2(int32_t dx, int32_t dy) {
    // Two 16-bit coordinates can differ by up to 65535, whose square does not fit 32 bits. The sum
    // is made in 64 bits and held at INT32_MAX, so a far point compares as far instead of wrapping
    // to a small or negative distance.
    return int32_t(std::min<int64_t>(int64_t(dx) * dx + int64_t(dy) * dy, INT32_MAX));
}

Object* objectAt(Addr32 a) {
    return a != 0 ? ptr32<Object>(a) : nullptr;
}

template <class F> void forEachLive(GameState* gs, F f) {
    if (gs->objectList == nullptr) return;
    for (Object *obj = gs->objectList->activeHead, *next = nullptr; obj != nullptr; obj = next) {
        // The link is read before the callback runs, because the callback may kill the object.
        next = obj->next;
        if (!(obj->flags & (OBJ_KILLED | OBJ_MARKED))) f(obj);
    }
}

const Model* modelOf(const Object* obj) {
    return obj != nullptr ? objectModel(obj) : nullptr;
}

bool hasAnimations(const ObjectDef* def) {
    return def != nullptr && def->animTable() != 0 && def->animCount() > 0;
}

// A positional sound through the object system's service (tests record it there).
void playAt(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range) {
    if (gObjectServices.soundPlayAt != nullptr) gObjectServices.soundPlayAt(obj, id, pitch, volume, range);
}

void stopLoopSound(PlayerState* ps) {
    ps->setU32(pst::kPowerSound, 0);
}

// The AirMeter of this level's helmet type, or null.
uint8_t* airMeter() {
    // The meter sits in the type data of the helmet type, not in an object, so it outlives the
    // helmet object that helmetInit kills. A level without that type gives null, and the air
    // functions then do nothing.
    const ObjectDef* def = spawnRowDef("helmet__");
    return def != nullptr && def->typeData() != 0 ? ptr32<uint8_t>(def->typeData(), air::kBytes) : nullptr;
}

int32_t stageSeconds(const uint8_t* m, int32_t s) {
    return rdI16(m + air::kStageBytes * uint32_t(s) + air::kSeconds);
}

void setAirStage(uint8_t* m, int32_t stage, int32_t left) {
    wr16(m + air::kStage, uint16_t(stage));
    wr16(m + air::kFramesLeft, uint16_t(left));
}

} // namespace

ObjectDef* spawnRowDef(const char* name) {
    for (SpawnRow* row = SpawnTable; row->name != nullptr; ++row)
        if (objectNameEquals(row->name, name)) return row->def;
    return nullptr;
}

// Span table -----------------------------------------------------------------------------------------

IceSpan* iceSpanAlloc() {
    // The span is not marked as used here. The caller must fill it in before asking again, or it
    // gets the same one twice.
    for (IceSpan& s : IceSpanTable)
        if (!s.used) return &s;
    return nullptr;
}

void iceSpanClear() {
    std::memset(IceSpanTable, 0, sizeof IceSpanTable);
}

IceSpan* iceSpanFindRow(int32_t row) {
    for (IceSpan& s : IceSpanTable)
        if (s.used && s.row == row) return &s;
    return nullptr;
}

bool iceSpanContains(const SVector& p) {
    // Height plays no part: an object far above or below the ice counts as inside when its cell
    // does. The point (300, -10) is looked up as cell 2 of row -1.
    const int32_t x = p.x >> kCellShift, row = p.y >> kCellShift;
    for (const IceSpan& s : IceSpanTable)
        if (s.used && s.row == row && s.xMin <= x && x <= s.xMax) return true;
    return false;
}

void iceSpanAdd(int32_t x, int32_t row) {
    // A row already present is only widened: cells 2 and 5 of row 3 become the run 2 to 5, which
    // takes in 3 and 4 as well. This is what fills the inside of a loop when only its outline is
    // added. With no free span left, the cell is dropped.
    if (IceSpan* s = iceSpanFindRow(row)) {
        s->xMin = int16_t(std::min<int32_t>(s->xMin, x));
        s->xMax = int16_t(std::max<int32_t>(s->xMax, x));
    } else if (IceSpan* f = iceSpanAlloc()) {
        *f = {1, int16_t(x), int16_t(x), int16_t(row)};
    }
}

void iceSpanShatter() {
    const Model* model = typeModel(spawnRowDef("splata__"), 0);
    const Object* player = gGameState != nullptr ? gGameState->player : nullptr;
    if (model == nullptr || player == nullptr) return;
    for (const IceSpan& s : IceSpanTable) {
        if (!s.used) continue;
        for (int32_t x = s.xMin; x <= s.xMax; ++x) {
            // Each shard goes to the middle of its cell, so cell 2 gives 2 * 128 + 64 = 320. Spans
            // hold no height, so the hero's is used for all of them.
            const SVector at{int16_t(x * kCellSize + kCellSize / 2), int16_t(s.row * kCellSize + kCellSize / 2),
                             player->pos.z};
            shatter(&at, model, kShatterLife);
        }
    }
}

// Giving and dropping ----------------------------------------------------------------------------------

PowerCharge powerChargeOf(Object* power) {
    // The two powers keep the same charge record at different script words, and any object not
    // named as ice gets the fire position. The result points into the object's script, so changes
    // made through a copy of it still reach the object.
    const bool ice = objectIsNamed(power, "ice_____");
    return PowerCharge{&power->script[ice ? kIceChargeWord : kFireChargeWord]};
}

namespace {

void startCountdown(PlayerState* ps) {
    ps->setI16(pst::kBeepCountdown, kPowerFrames);
    ps->setI16(pst::kBeepFrame, 0);
    ps->setI16(pst::kBeepPeriod, kBeepPeriodAtPickUp);
}

} // namespace

Object* spawnFirePower(Object* player, GameState* gs) {
    ObjectDef* flame = spawnRowDef("flame___");
    ObjectDef* fpower = spawnRowDef("fpower__");
    PlayerState* ps = playerStateOf(player);
    // Everything the power needs is looked up before the spawn, so a level lacking one of the
    // types leaves the hero unchanged.
    if (flame == nullptr || fpower == nullptr || ps == nullptr) return nullptr;
    Object* power = objectSpawnChild(player, fpower);
    if (power == nullptr) return nullptr;
    // Read back as a signed number by fpowerProcess, which counts it up on frames when no voice
    // plays; after 20 such frames the pick-up line is forced.
    power->script[kFireVoice] = uint32_t(-20);
    playerAttachHeld(power, kFirePowerSegment, gs);
    startCountdown(ps);
    power->flags |= OBJ_HIDDEN;
    power->params = 0;
    PowerCharge c = powerChargeOf(power);
    c.setCount(0);
    c.effect() = addr32(flame);
    c.setModels(1, 2);
    playerSwapPalette(player, PALETTE_SKIN, PALETTE_FIRE);
    if (gFxSystem != nullptr) fxSpawnFromGlobalModel(player, -2, gFxSystem);
    // The loop is started only if it is not sounding yet, so a new pick-up does not lay a second
    // copy over it.
    if (!sfxIdPlaying(kSoundPowerLoop)) ps->setU32(pst::kPowerSound, sfxPlayEx(kSoundPowerLoop, 70, 64, 0));
    return power;
}

Object* spawnIcePower(Object* obj, GameState* gs) {
    ObjectDef* ice = spawnRowDef("ice_____");
    ObjectDef* splat = spawnRowDef("splata__");
    PlayerState* ps = heroState(gs);
    // The ice cube type is checked although nothing here uses it: without it, freezeObject could
    // freeze nothing when the trail is released.
    if (ice == nullptr || splat == nullptr || spawnRowDef("icecube_") == nullptr || ps == nullptr) return nullptr;
    Object* power = objectSpawnChild(obj, ice);
    if (power == nullptr) return nullptr;
    // The palette always changes on the hero, while the power is a child of the object passed in.
    // Nothing here fills the hero's held slot, and playerReleaseHeld finds the power only once
    // that slot names it.
    playerSwapPalette(gs->player, PALETTE_SKIN, PALETTE_ICE);
    startCountdown(ps);
    power->flags |= OBJ_KEEP_ALIVE | OBJ_HIDDEN;
    power->script[kIceOwner] = addr32(obj);
    PowerCharge c = powerChargeOf(power);
    c.effect() = addr32(splat);
    c.setModels(0, 0);
    return power;
}

void playerGiveFirePower() {
    GameState* gs = gGameState;
    PlayerState* ps = heroState(gs);
    if (ps == nullptr) return;
    const Addr32 held = ps->u32(pst::kHeldObject);
    if (held != 0 && objectIsNamed(ptr32<Object>(held), "fpower__")) return;
    spawnFirePower(gs->player, gs);
}

void callPlayerGiveFirePower() {
    playerGiveFirePower();
}

void playerAttachHeld(Object* obj, int32_t segment, GameState* gs) {
    PlayerState* ps = heroState(gs);
    if (obj == nullptr || ps == nullptr) return;
    // Set even when the slot is taken. The slot itself goes to the first comer: a second object
    // does not push out the one already held.
    obj->flags |= OBJ_KEEP_ALIVE;
    if (ps->u32(pst::kHeldObject) != 0) return;
    ps->setU32(pst::kHeldObject, addr32(obj));
    ps->setI16(pst::kHeldSegment, segment);
}

void playerDetachHeld(Object* obj, GameState* gs) {
    PlayerState* ps = heroState(gs);
    // The slot, the timers and the beep countdown are cleared whichever object is passed; the
    // argument only decides which object loses its keep-alive flag, and it may be null.
    if (obj != nullptr) obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    if (ps == nullptr) return;
    ps->setU32(pst::kHeldObject, 0);
    ps->setI16(pst::kHeldSegment, 0);
    ps->setI16(pst::kPowerTimer, 0);
    ps->setI16(pst::kBeepCountdown, 0);
}

void releaseFirePower(PlayerState* ps, Object* power, GameState* gs) {
    playerDetachHeld(power, gs);
    playerSwapPalette(gs->player, PALETTE_FIRE, PALETTE_SKIN);
    // The effects are found by their owner, so they go while the power object is still there to
    // name them.
    if (gFxSystem != nullptr) fxKillOwnedBy(power, gFxSystem);
    objectKill(power);
    stopLoopSound(ps);
}

void releaseIcePower(PlayerState* ps, Object* power, GameState* gs) {
    playerDetachHeld(power, gs);
    playerSwapPalette(gs->player, PALETTE_ICE, PALETTE_SKIN);
    objectKillUnlessDead(power);
    // Empties the span table with the power, so iceSpanContains reports no ice from its last loop.
    iceSpanClear();
    stopLoopSound(ps);
}

void releaseChargePower(Object* power, GameState* gs) {
    playerDetachHeld(power, gs);
    objectKill(power);
    playerSwapPalette(gs->player, PALETTE_TIMER, PALETTE_SKIN);
    musicSetVariable(0, 10);
}

void playerReleaseHeld(Object* player, GameState* gs) {
    PlayerState* ps = playerStateOf(player);
    Object* held = ps != nullptr ? objectAt(ps->u32(pst::kHeldObject)) : nullptr;
    if (held == nullptr) return;
    // Each kind has its own palette and clean-up, so the name picks the release. A held object of
    // some other type stays held.
    if (objectIsNamed(held, "fpower__"))
        releaseFirePower(ps, held, gs);
    else if (objectIsNamed(held, "ice_____"))
        releaseIcePower(ps, held, gs);
    else if (objectIsNamed(held, "chrganm_"))
        releaseChargePower(held, gs);
}

// Charge ---------------------------------------------------------------------------------------------

int16_t* playerTrailPoints(GameState* gs) {
    PlayerState* ps = heroState(gs);
    const Addr32 trail = ps != nullptr ? ps->u32(pst::kTrailBuffer) : 0;
    // The buffer holds kTrailPoints points of three 16-bit values, then the three fire spots that
    // fireRelease writes, and at kTrailCircleTables the offsets that colfireProcess reads. It is
    // null until the player state has a buffer.
    return trail != 0 ? ptr32<int16_t>(trail, pst::kTrailBufferBytes / 2) : nullptr;
}

void playerPowerUpdate(Object* power, PowerCharge c, GameState* gs) {
    Object* player = gs->player;
    if (player == nullptr) return;
    // While the hold flag is set the scripted pad steers the power, as it does during a path ride.
    const PadState& pad = (player->flags & kPlayerHoldFlag) ? gs->scriptPads[0] : gs->pads[0];
    const bool whipHeld = pad.held & PAD_TAIL_WHIP;
    // Charging is armed by a whip on the spot and begins when the hero moves off its reference
    // position with the whip button still held. Moving without the button only disarms it.
    c.setWhipInPlace(playerStateWord(player) & kWhipStates);
    if (c.whipInPlace() && c.count() == 0) {
        const bool moved = player->pos.x != player->refPos.x || player->pos.y != player->refPos.y ||
                           player->pos.z != player->refPos.z;
        if (moved) {
            c.setWhipInPlace(false);
            if (whipHeld) c.setCharging(true);
        }
    }
    if (!c.charging()) return;
    c.setCharge(std::min<int32_t>(c.charge() + 1, kChargeFull));
    const bool steering = (pad.held & kDirectionBits) || pad.x != 0 || pad.y != 0;
    // Points are laid on odd charge counts while the hero steers, one every second frame. Steering
    // from the start, the fifth point falls at charge 9, the least that gives a release, and the
    // sixth at charge 11, the first that can close a loop.
    if ((c.charge() & 1) && c.count() < kTrailPoints && steering) playerPowerTrailPoint(c, gs);
    if (gs->stateFlags & 0x200) playerDrawTrail(c.count(), gs);
    // Three things end the charge: it is full, the whip button is up, or the trail has come back
    // near its start.
    if (c.charge() < kChargeFull && whipHeld && !playerTrailClosed(c, gs)) return;
    c.setCharge(0);
    // A shorter trail is thrown away with no effect, but the charge is still reset below.
    if (c.count() >= kMinReleasePoints) {
        if (objectIsNamed(power, "fpower__"))
            fireRelease(power, c, gs);
        else
            iceRelease(power, c, gs);
    }
    c.setCharging(false);
    c.setWhipInPlace(false);
    c.setCount(0);
}

void playerPowerTrailPoint(PowerCharge c, GameState* gs) {
    Object* player = gs->player;
    int16_t* points = playerTrailPoints(gs);
    if (points == nullptr || c.count() >= kTrailPoints) return;
    const ObjectDef* effect = c.effect() != 0 ? ptr32<ObjectDef>(c.effect()) : nullptr;
    // Later points live shorter, so the whole trail fades together: a point laid at charge 1 gets
    // 120 frames and one laid at charge 61 gets 60.
    const int16_t life = int16_t(121 - c.charge());
    const bool fire = effect != nullptr && effect == spawnRowDef("flame___");
    if (objectIsGrounded(player)) {
        // Bit 1 of the charge flips between neighbouring odd counts, so a steady trail alternates
        // its two models: charges 1, 3, 5 and 7 give B, A, B, A.
        const Model* m = typeModel(effect, (c.charge() & 2) ? c.modelA() : c.modelB());
        if (FxParticle* p = shatter(&player->pos, m, life)) fxSetLife(p, int16_t(life + 4));
    } else if (fire) {
        shatter(&player->pos, typeModel(effect, 5), 0);
    } else if (FxParticle* p = shatter(&player->pos, typeModel(effect, 0), life)) {
        fxSetVelocity(p, 0, 0, -12);
        fxRandomSpin(p);
    }
    // The point is stored even if no effect could be shown, because the release needs the trail
    // and not the particles.
    int16_t* at = points + 3 * c.count();
    at[0] = player->pos.x;
    at[1] = player->pos.y;
    at[2] = player->pos.z;
    c.setCount(c.count() + 1);
}

bool playerTrailClosed(PowerCharge c, GameState* gs) {
    const int16_t* points = playerTrailPoints(gs);
    if (points == nullptr || c.count() < kMinClosingPoints) return false;
    const Object* player = gs->player;
    // Leaves out the last five points, which lie close to the hero simply because it has just
    // passed them, and tests every second one of the rest. With 6 points only point 0 is tested,
    // with 8 points 0 and 2. Height is ignored.
    for (int32_t i = 0; i < c.count() - 5; i += 2)
        if (dist2(player->pos.x - points[3 * i], player->pos.y - points[3 * i + 1]) < kCloseSq) return true;
    return false;
}

namespace {

void addCell(int32_t x, int32_t y) {
    iceSpanAdd(x >> kCellShift, y >> kCellShift);
}

} // namespace

bool playerPowerTrailFill(PowerCharge c, GameState* gs) {
    const int16_t* p = playerTrailPoints(gs);
    // Cleared before the early returns, so a failed fill does not leave the previous trail's area
    // in the table.
    iceSpanClear();
    const int32_t n = c.count();
    if (p == nullptr || n < 1) return false;
    addCell(p[0], p[1]);
    for (int32_t i = 1; i < n; ++i) {
        const int16_t* a = p + 3 * (i - 1);
        const int16_t* b = p + 3 * i;
        // The midpoint is added as well, so a fast hero does not step over a row between two
        // points and leave a gap in the area.
        addCell((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        addCell(b[0], b[1]);
    }
    const int32_t dx = p[3 * (n - 1)] - p[0], dy = p[3 * (n - 1) + 1] - p[1];
    const int32_t d2 = dist2(dx, dy);
    // Ends more than 1024 units apart make no loop. The cells added so far stay in the table, so
    // callers have to go by the result and not by the spans.
    if (d2 > kLongestTrailSq) return false;
    if (d2 > kWalkTrailSq) {
        // Close the loop along the straight line from the first point back to the last.
        const int32_t steps = int32_t(isqrt(uint32_t(d2))) / kWalkStep;
        // The added quarter turn is taken out again by using the sine for x and minus the cosine
        // for y. With the last point straight along +x the heading is 1024, rsin gives 4096, and
        // after the shift by 12 step k lies 64 * k units along x. A gap of 300 units takes 4
        // steps, the last at 256.
        const int32_t heading = ratan2(dy, dx) + 1024;
        for (int32_t k = 1; k <= steps; ++k)
            addCell(p[0] + ((kWalkStep * k * rsin(heading)) >> 12), p[1] - ((kWalkStep * k * rcos(heading)) >> 12));
    }
    // The fire power fills the table too, but its effect type is the flame, so only the ice power
    // shows shards over the area.
    if (c.effect() != 0 && ptr32<ObjectDef>(c.effect()) == spawnRowDef("splata__")) iceSpanShatter();
    return true;
}

void iceRelease(Object* power, PowerCharge c, GameState* gs) {
    if (!playerPowerTrailFill(c, gs)) return;
    forEachLive(gs, [&](Object* obj) {
        // An ice cube has its placement cleared by freezeObject, so this test also keeps cubes,
        // even those made during this walk, from being frozen themselves.
        if (obj == gs->player || obj == power || obj->placement == nullptr || obj->def == nullptr) return;
        // A second cube on a frozen object would save the flags the first one had set, and the
        // thaw would then restore the wrong ones.
        if (!(obj->def->flags2() & kDefFreezable) || (obj->flags2 & kFrozen)) return;
        if (!iceSpanContains(obj->pos)) return;
        if (freezeObject(obj, kFreezeFrames, gs) != nullptr)
            playAt(power, kSoundRelease, 0, 117, kSoundRange);
    });
}

void fireRelease(Object* power, PowerCharge c, GameState* gs) {
    // Fire needs the fill only for its verdict on the gap between the trail's ends; what burns is
    // decided by the box around the points, not by the spans.
    if (!playerPowerTrailFill(c, gs)) return;
    int16_t* p = playerTrailPoints(gs);
    const int32_t n = c.count();
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min<int32_t>(lo[k], p[3 * i + k]);
            hi[k] = std::max<int32_t>(hi[k], p[3 * i + k]);
        }
    const int32_t centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    // Three points about a quarter of the trail apart, from a random start: with 12 points the
    // step is 3, and a start of 7 gives points 7, 10 and 1. The modulus needs at least one point,
    // which the successful fill has already shown.
    const int32_t start = crt::rand() % n, step = std::max<int32_t>(n / 4, 1);
    int16_t* spots = p + 3 * kTrailPoints;
    for (int32_t k = 0; k < 3; ++k) {
        const int16_t* q = p + 3 * ((start + k * step) % n);
        // Pulls each spot a quarter of the way to the middle, so the fire rises inside the loop: a
        // point at 400 with the centre at 200 gives (1200 + 200) / 4 = 350.
        for (int a = 0; a < 3; ++a)
            spots[3 * k + a] = int16_t((3 * q[a] + centre[a]) / 4);
    }
    // Three bursts to come, the first after 6 frames. fpowerProcess counts this word down and sets
    // 10 frames between the later ones, so they come on its 6th, 16th and 26th frames from here.
    power->script[kFireSpots] = 3u | 6u << 16;
    const ObjectDef* flame = c.effect() != 0 ? ptr32<ObjectDef>(c.effect()) : nullptr;
    // Each flame flies at a sixth of its distance to the centre and lives 7, so all arrive
    // together however far out they start: 300 units away means 50 a frame.
    for (int32_t i = 0; i < n; ++i) {
        const SVector at = posOf(p + 3 * i);
        if (FxParticle* f = shatter(&at, typeModel(flame, 2), 7))
            fxSetVelocity(f, int16_t((centre[0] - at.x) / 6), int16_t((centre[1] - at.y) / 6),
                          int16_t((centre[2] - at.z) / 6));
    }
    objectPlaySound(power, kSoundRelease, 0);
    forEachLive(gs, [&](Object* obj) {
        if (obj == gs->player || obj == power || obj->def == nullptr) return;
        const SVector& q = obj->pos;
        // The box is widened by 32 units sideways and 128 up and down, so objects standing on its
        // edge or a little above the ground still count.
        if (q.x < lo[0] - 32 || q.x > hi[0] + 32 || q.y < lo[1] - 32 || q.y > hi[1] + 32) return;
        if (q.z < lo[2] - 128 || q.z > hi[2] + 128) return;
        if (obj->def->flags() & kDefBurnable)
            objectKillEx(obj, 5, 0);
        else if (hasAnimations(obj->def) && gFxSystem != nullptr)
            fxSpawnFromGlobalModel(obj, 30, gFxSystem);
    });
}

void objectModelExtents(const Object* obj, SVector* min, SVector* max) {
    const Model* m = modelOf(obj);
    *min = *max = {0, 0, 0};
    if (m == nullptr || m->vertices() == 0) return;
    // The vertex count is taken from the highest last vertex of the segments. Without a model or
    // vertices both corners stay at zero, which gives a cube of no size.
    uint32_t vertices = 0;
    for (uint32_t s = 0; s < m->segmentCount(); ++s)
        vertices = std::max<uint32_t>(vertices, uint32_t(modelSegment(m, s)->lastVertex() + 1));
    for (uint32_t i = 0; i < vertices; ++i) {
        const ModelVertex* v = modelVertex(m, i);
        const int16_t c[3] = {v->x(), v->y(), v->z()};
        int16_t* lo[3] = {&min->x, &min->y, &min->z};
        int16_t* hi[3] = {&max->x, &max->y, &max->z};
        for (int k = 0; k < 3; ++k) {
            // The first vertex replaces the zeros outright; otherwise a model lying wholly to one
            // side of its origin would get a box stretched to the origin.
            if (i == 0 || c[k] < *lo[k]) *lo[k] = c[k];
            if (i == 0 || c[k] > *hi[k]) *hi[k] = c[k];
        }
    }
}

Object* freezeObject(Object* obj, int32_t frames, GameState*) {
    ObjectDef* cubeDef = spawnRowDef("icecube_");
    if (obj == nullptr || cubeDef == nullptr) return nullptr;
    obj->flags2 |= kFrozen;
    Object* cube = objectSpawnChild(obj, cubeDef);
    if (cube == nullptr) {
        // With no cube there would be nothing to thaw the object later, so the freeze is taken
        // back.
        obj->flags2 &= ~kFrozen;
        return nullptr;
    }
    // These two flags are saved before the next line forces them on. releaseFrozen puts them back,
    // so an object that was kept alive before stays so after the thaw.
    cube->script[kCubeSaved] = obj->flags & (OBJ_SCRIPT_TEX_FRAME | OBJ_KEEP_ALIVE);
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_SCRIPT_TEX_FRAME;
    cube->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_KEEP_ALIVE | OBJ_SCRIPT_TEX_FRAME;
    cube->placement = nullptr;
    cube->script[kCubeObject] = addr32(obj);
    cube->script[kCubeFrames] = uint32_t(frames);
    // Phase 3 makes icecubeProcess start with the texture running forwards from frame 0.
    cube->script[kCubePhase] = 3;
    cube->script[kCubeRate] = 1;
    cube->script[kCubeTime] = 0;
    cube->script[kCubeDir] = 1;
    // The cube turns with the object and its placement together.
    int16_t m[3][3];
    const int16_t a[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
    rotMatrix(a, m);
    if (obj->placement != nullptr) {
        int16_t pm[3][3];
        const int16_t pa[3] = {obj->placement->rotX(), obj->placement->rotY(), obj->placement->yaw()};
        rotMatrix(pa, pm);
        matrixMultiply(m, pm, m);
    }
    EulerAngles angles;
    matrixToEuler(m, angles, kEulerRotMatrixOrder);
    cube->rot = {angles[0], angles[1], angles[2]};
    SVector lo, hi;
    objectModelExtents(obj, &lo, &hi);
    aimSegments(obj, (lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, &cube->pos);
    // A cube at scale 4096 stands for 256 units, so an extent of 256 gives 4096 and one of 384
    // gives 6144, one and a half times the size. Each axis is scaled on its own to fit the model's
    // box.
    cube->scale = {int16_t((hi.x - lo.x) * 4096 / 256), int16_t((hi.y - lo.y) * 4096 / 256),
                   int16_t((hi.z - lo.z) * 4096 / 256)};
    return cube;
}

void playerDrawTrail(int32_t count, GameState* gs) {
    const int16_t* p = playerTrailPoints(gs);
    PrimBuffer* b = gs->primBuffer;
    const CameraState* cam = gs->camera;
    if (p == nullptr || b == nullptr || cam == nullptr || cam->viewMatrix == nullptr || gs->orderingTable == nullptr)
        return;
    for (int32_t i = 1; i < count; ++i) {
        // The first test keeps the subtraction in the second from going below zero. With no room
        // for one more packet the rest of the line is left out.
        if (b->end < prim::kRoomOne || b->cursor > b->end - prim::kRoomOne) return;
        int16_t sx[2], sy[2];
        for (int k = 0; k < 2; ++k) {
            const int16_t* q = p + 3 * (i - 1 + k);
            const MatrixRecord* v = cam->viewMatrix;
            int32_t r[3];
            for (int a = 0; a < 3; ++a)
                r[a] = ((v->m[a][0] * q[0] + v->m[a][1] * q[1] + v->m[a][2] * q[2]) >> 12) + v->t[a];
            // A point level with or behind the camera cannot be projected: the division below
            // would fail or mirror it. Drawing stops here, leaving out the later pieces as well.
            if (r[2] <= 0) return;
            // Perspective about the point (256, 192) with a distance of 320: an offset of 100 at
            // depth 640 lands at 256 + 50 = 306.
            sx[k] = int16_t(std::clamp(256 + r[0] * 320 / r[2], -1024, 1023));
            sy[k] = int16_t(std::clamp(192 + r[1] * 320 / r[2], -1024, 1023));
        }
        addLinePacket(sx[0], sy[0], sx[1], sy[1], sx[0], sy[0], sx[1], sy[1], 255, 255, 255, b,
                      orderingEntry(gs->orderingTable, 0));
    }
}

Object* spawnColfire(Object* power, const SVector& point, GameState*) {
    Object* fire = objectSpawnChild(power, spawnRowDef("colfire_"));
    if (fire == nullptr) return nullptr;
    fire->flags |= OBJ_HIDDEN;
    fire->pos = point;
    fire->script[kColfireCount] = 0;
    return fire;
}

void spawnPowerEffect(Object* power, GameState* gs) {
    const int32_t spots = int16_t(power->script[kFireSpots]);
    const int16_t* p = playerTrailPoints(gs);
    if (spots < 1 || p == nullptr) return;
    // The spots are used from the last to the first: with 3 left it takes the third one behind the
    // trail points. The caller lowers the count only after this call.
    spawnColfire(power, posOf(p + 3 * (kTrailPoints + spots - 1)), gs);
}

// Power objects --------------------------------------------------------------------------------------

void fpowerProcess(Object* obj, GameState* gs) {
    Object* player = gs->player;
    PlayerState* ps = heroState(gs);
    if (player == nullptr || ps == nullptr) return;
    if (!sfxIdPlaying(kSoundPowerLoop)) ps->setU32(pst::kPowerSound, sfxPlayEx(kSoundPowerLoop, 70, 64, 0));
    int32_t& sparks = reinterpret_cast<int32_t&>(obj->script[kFireSparks]);
    // About one frame in 32 throws sparks, but not until 12 frames after the last time. The
    // counter keeps falling below zero while it waits, so the test is for less than 1.
    if ((crt::rand() & 31) == 0 && sparks < 1 && gFxSystem != nullptr) {
        fxSpawnSparks(player, 0, typeModel(spawnRowDef("flame___"), 5), gFxSystem);
        sparks = 12;
    }
    int32_t spots = int16_t(obj->script[kFireSpots]), delay = int16_t(obj->script[kFireSpots] >> 16);
    if (spots > 0 && --delay <= 0) {
        gs->gameFlags |= GAME_WHITE_FLASH;
        spawnPowerEffect(obj, gs);
        spots -= 1;
        if (spots > 0) delay = 10;
    }
    // Written back before playerPowerUpdate runs below, because a release there sets a new count
    // and delay in this same word; storing afterwards would wipe them out.
    obj->script[kFireSpots] = uint32_t(uint16_t(spots)) | uint32_t(uint16_t(delay)) << 16;
    // The voice word waits while no line plays: down after a line, up from the pick-up's -20. A wait
    // from above ends in a chance of a line each frame, a wait from below in a line at once.
    int32_t& voice = reinterpret_cast<int32_t&>(obj->script[kFireVoice]);
    if (voice == 0) {
        if (voiceMaybePlay(kFireVoiceCategory, kFireVoiceChance) != 0) voice = kFireVoiceWait;
    } else if (voiceState == 0) {
        if (voice > 0) {
            voice -= 1;
        } else if (++voice == 0) {
            voiceForce(kFireVoiceCategory);
            voice = kFireVoiceWait;
        }
    }
    sparks -= 1;
    playerPowerUpdate(obj, powerChargeOf(obj), gs);
}

void colfireProcess(Object* obj, GameState* gs) {
    const int16_t* p = playerTrailPoints(gs);
    const Addr32 tables = gs != nullptr && heroState(gs) != nullptr ? heroState(gs)->u32(pst::kTrailBuffer) : 0;
    const Model* flame = typeModel(spawnRowDef("flame___"), 3);
    uint32_t& c = obj->script[kColfireCount];
    // Six counts a frame up to 48, so the column is built in 8 frames. The count lives in the
    // object's script and carries on from frame to frame.
    for (int pair = 0; pair < 6 && c < 48 && p != nullptr && tables != 0; ++pair, ++c) {
        const uint8_t* t = ptr32<uint8_t>(tables + pst::kTrailCircleTables, 72);
        // Two shards on the nine-step circle, the second 5 places on, since 2048 leaves 5 when
        // divided by 9. The two places never match, so the test below always lifts just the second
        // by 50. The x offsets fill the first 36 bytes of the table and the y offsets the next 36.
        for (uint32_t k : {c % 9, (c + 2048) % 9}) {
            const int32_t lift = k == c % 9 ? 0 : 50;
            const SVector at{int16_t(obj->pos.x + rdI32(t + 4 * k)), int16_t(obj->pos.y + rdI32(t + 36 + 4 * k)),
                             int16_t(obj->pos.z + 50 * int32_t(c) + lift)};
            shatter(&at, flame, 20);
        }
    }
    if (c >= 48) objectKill(obj);
}

namespace {

SegmentEmitter* iceSparkleRun(Object* power) {
    return reinterpret_cast<SegmentEmitter*>(&power->script[kIceRun]);
}

// The hero breathes ice in anim 7 frames 10..42 and anim 3 frames 12..20.
bool breathesIce(const Object* player) {
    return (player->anim == 7 && player->frame >= 10 && player->frame <= 42) ||
           (player->anim == 3 && player->frame >= 12 && player->frame <= 20);
}

void iceBreath(Object* player, const Model* sparkle) {
    const Model* model = modelOf(player);
    if (!breathesIce(player) || model == nullptr || player->segmentXforms == nullptr ||
        model->segmentCount() < kIceBreathFirstSegment + kIceBreathSegments)
        return;
    for (int k = 0; k < kIceBreathShards; ++k) {
        // Each frame takes every second segment, and the next frame the ones between: frame 10
        // uses segments 18, 14 and 16, frame 11 uses 19, 15 and 17.
        const uint32_t segment =
            kIceBreathFirstSegment + uint32_t(player->frame + 2 * k) % kIceBreathSegments;
        const int32_t turn = (crt::rand() & 511) - 255;
        const MatrixRecord& m = player->segmentXforms[segment];
        // Forward is the segment's -y axis, as for every object.
        const int32_t dx = -m.m[0][1], dy = -m.m[1][1], dz = -m.m[2][1];
        const int32_t c = rcos(turn), s = rsin(turn);
        // Turns only the horizontal part of the direction; the climb or fall along the segment's
        // axis is kept as it is.
        const int32_t vx = fx::mul12(dx, c) - fx::mul12(dy, s), vy = fx::mul12(dx, s) + fx::mul12(dy, c);
        const SVector at{fx::trunc16(m.t[0]), fx::trunc16(m.t[1]), fx::trunc16(m.t[2])};
        if (FxParticle* p = shatter(&at, sparkle, kIceBreathLife)) {
            fxSetVelocity(p, int16_t(fx::mul12(vx, kIceBreathSpeed)), int16_t(fx::mul12(vy, kIceBreathSpeed)),
                          int16_t(fx::mul12(dz, kIceBreathSpeed)));
            const int16_t scale[3] = {kIceBreathScale, kIceBreathScale, kIceBreathScale};
            fxScaleShard(p, scale);
        }
    }
}

} // namespace

void iceProcess(Object* obj, GameState* gs) {
    const ObjectDef* sparkleDef = objectDefFind("sparkl__");
    // Without the sparkle type nothing below runs, the charge included.
    if (sparkleDef == nullptr) return;
    const Model* sparkle = typeModel(sparkleDef, 0);
    Object* holder = objectAt(obj->script[kIceOwner]);
    const Model* model = modelOf(holder);
    if (sparkle != nullptr && model != nullptr && holder->segmentXforms != nullptr && model->segmentCount() > 0 &&
        (gs->frameCount & 1) == 0) {
        uint32_t& seg = obj->script[kIceSegment];
        // Brought into range before use, because the holder's model may have fewer segments than
        // the one the index was counted on.
        seg %= model->segmentCount();
        const MatrixRecord& m = holder->segmentXforms[seg];
        const SVector at{int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
        if (FxParticle* s = shatter(&at, sparkle, kSparkleLife)) {
            fxSetVelocity(s, 0, 0, -4);
            fxRandomSpin(s);
        }
        seg = (seg + 1) % model->segmentCount();
    }
    int32_t& cooldown = reinterpret_cast<int32_t&>(obj->script[kIceCooldown]);
    // A sparkle run starts on about one frame in 32, and not within 30 frames of the last, which
    // is also the length given to the run.
    if ((crt::rand() & 31) == 0 && cooldown < 1) {
        if (gs->player != nullptr)
            vertexEmitterStart(iceSparkleRun(obj), gs->player, sparkle, kSparkleRunFrames);
        playAt(obj, kSoundRelease, kSparkleRunPitch, kSparkleRunVolume, kSoundRange);
        cooldown = kSparkleRunFrames;
    }
    vertexEmitterUpdate(iceSparkleRun(obj));
    if (holder != nullptr && holder == gs->player) iceBreath(holder, sparkle);
    playerPowerUpdate(obj, powerChargeOf(obj), gs);
    cooldown -= 1;
}

namespace {

void releaseFrozen(Object* frozen, uint32_t saved) {
    // Both flags are cleared first and the saved ones added, so the object ends with just what it
    // had before the freeze.
    frozen->flags2 &= ~kFrozen;
    frozen->flags = (frozen->flags & ~uint32_t(OBJ_SCRIPT_TEX_FRAME | OBJ_KEEP_ALIVE)) | saved;
}

} // namespace

void icecubeProcess(Object* cube, GameState*) {
    Object* frozen = objectAt(cube->script[kCubeObject]);
    // If something else has ended the freeze, the cube has no more to hold and removes itself
    // without touching the object's flags.
    if (frozen == nullptr || !(frozen->flags2 & kFrozen)) {
        objectKill(cube);
        return;
    }
    int32_t phase = int32_t(cube->script[kCubePhase]);
    const int32_t rate = std::max<int32_t>(int32_t(cube->script[kCubeRate]), 1);
    int32_t time = int32_t(cube->script[kCubeTime]), dir = int32_t(cube->script[kCubeDir]);
    int32_t wait = int32_t(cube->script[kCubeWait]);
    const Model* m = modelOf(cube);
    // At least one frame, so the span used as a modulus below is never zero.
    const int32_t frames = m != nullptr && m->uvAnimTable() != 0
                               ? std::max<int32_t>(int32_t(rd32(ptr32<uint8_t>(m->uvAnimTable(), 4))), 1)
                               : 1;
    if (phase != 2) {
        int32_t& left = reinterpret_cast<int32_t&>(cube->script[kCubeFrames]);
        // The thaw starts at texture frame 4 and runs backwards. At rate 1 the first step already
        // follows in this call, so 3, 2 and 1 are shown and the object is freed on reaching 0.
        if (--left <= 0) {
            phase = 2;
            dir = -1;
            time = 4 * rate;
        }
    }
    const int32_t span = rate * frames;
    const int32_t before = time;
    // The second modulus keeps the time from going negative: with a span of 10, stepping back from
    // 0 gives -1, then 9.
    time = ((time + dir) % span + span) % span;
    int32_t frame = time / rate;
    if (phase == 0 && frame >= 5) {
        time = 4 * rate;
        phase = 4;
        // A pause of 15 to 30 frames before the texture runs again.
        wait = (crt::rand() & 15) + 15;
    } else if (phase == 3) {
        // With 10 frames at rate 1, the step from 9 wraps to 0. That drop shows the forward run is
        // over, so the time goes back to 9 and runs down; at frame 4 the pause begins, and after
        // it the run restarts from frame 5.
        if (dir > 0 && time < before) {
            time = (frames - 1) * rate;
            dir = -1;
        } else if (dir < 0 && frame <= 4) {
            phase = 4;
            wait = (crt::rand() & 15) + 15;
        }
    } else if (phase == 4 && --wait <= 0) {
        phase = 3;
        time = 5 * rate;
        dir = 1;
    } else if (phase == 2 && (frame == 0 || time > before)) {
        releaseFrozen(frozen, cube->script[kCubeSaved]);
        objectKill(cube);
        return;
    }
    cube->texFrame = int16_t(time / rate);
    cube->script[kCubePhase] = uint32_t(phase);
    cube->script[kCubeTime] = uint32_t(time);
    cube->script[kCubeDir] = uint32_t(dir);
    cube->script[kCubeWait] = uint32_t(wait);
}

Object* icecubeHeldObject(const Object* cube) {
    return cube != nullptr ? objectAt(cube->script[kCubeObject]) : nullptr;
}

void icecubeCollide(Object* cube, GameState*) {
    Object* frozen = objectAt(cube->script[kCubeObject]);
    if (frozen != nullptr) {
        // Breaking the cube kills the object inside instead of thawing it, so the saved flags are
        // not put back.
        frozen->flags |= OBJ_KILLED;
        frozen->flags2 &= ~uint32_t(OBJ2_STRUCK_B | kFrozen);
        objectKillEx(frozen, 5, 0);
    }
    playAt(cube, kSoundCubeBreak, 0, 117, kSoundRange);
    cube->flags &= ~uint32_t(OBJ_HIDDEN);
    objectKillMode5(cube);
}

// Power bug ------------------------------------------------------------------------------------------

namespace {

SVector bugOffset(const Object* obj) {
    // x and y share one word, x in the low half, and z has the next. The casts to 16 bits bring
    // back the sign.
    return {int16_t(obj->script[kBugOffset]), int16_t(obj->script[kBugOffset] >> 16),
            int16_t(obj->script[kBugOffset + 1])};
}

// The position track of the default key set of the bug's model; null without one.
const KeyTrack* bugTrack(const Object* obj) {
    const Model* m = modelOf(obj);
    const Addr32 keys = m != nullptr ? rd32(m->raw + kModelDefaultKeySet) : 0;
    return keys != 0 ? ptr32<KeySet>(keys)->track(kKeySetPosition) : nullptr;
}

// The point of the bug's track at its own cursor plus its offset (the offset alone without a track).
// With `step` the cursor first moves one frame on, or to the track's start on the first such frame.
SVector bugTrackPoint(Object* obj, bool step) {
    SVector p = bugOffset(obj);
    const KeyTrack* track = bugTrack(obj);
    if (track == nullptr) return p;
    // The bug moves its own cursor here, which is why powerbugInit marks a bug with a key set as
    // not key driven.
    KeyCursor* cursor = &obj->keyCursors()[0];
    if (step) {
        if (obj->script[kBugTrackStarted] == 0) {
            keyTrackRewindA(track, cursor);
            obj->script[kBugTrackStarted] = 1;
        } else {
            keyTrackAdvance(track, cursor);
        }
    }
    int16_t v[3];
    if (evalRotationTrack(track, cursor, v) != 0)
        p = SVector{fx::trunc16(p.x + v[0]), fx::trunc16(p.y + v[1]), fx::trunc16(p.z + v[2])};
    return p;
}

} // namespace

void powerbugInit(Object* obj, GameState*) {
    obj->script[kBugCounter] = 200;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_KEEP_ALIVE;
    // The parent's position at the start becomes the offset added to each track point, so one
    // track serves bugs spawned in different places. It is not updated if the parent moves later.
    if (const Object* parent = objectParent(obj)) {
        obj->script[kBugOffset] = uint32_t(uint16_t(parent->pos.x)) | uint32_t(uint16_t(parent->pos.y)) << 16;
        obj->script[kBugOffset + 1] = uint32_t(uint16_t(parent->pos.z));
    }
    const Model* m = modelOf(obj);
    if (m != nullptr && rd32(m->raw + kModelDefaultKeySet) != 0) {
        obj->flags |= OBJ_NOT_KEY_DRIVEN;
        obj->script[kBugMode] = BUG_TRACK;
        obj->script[kBugTrackWord] = obj->typeData != 0 ? rd32(ptr32<uint8_t>(obj->typeData, 4)) : 240;
    }
}

void powerbugSetKind(Object* obj, int32_t kind) {
    const Model* m = modelOf(obj);
    if (m == nullptr || m->uvAnimTable() == 0 || kind < 1 || kind > 5) return;
    const int32_t n = int32_t(rd32(ptr32<uint8_t>(m->uvAnimTable(), 4)));
    // Each kind owns 2 * n texture frames: with n = 4, kind 2 runs from 16 to 23. Kinds start at
    // 1, so the frames below 2 * n belong to none of them.
    obj->script[kBugFirst] = uint32_t(kind * 2 * n);
    obj->script[kBugLast] = uint32_t((kind + 1) * 2 * n - 1);
    // Starting on the last frame makes the first process step wrap to the first one.
    obj->texFrame = int16_t(obj->script[kBugLast]);
}

void powerbugProcess(Object* obj, GameState* gs) {
    obj->texFrame = int16_t(obj->texFrame + 1);
    if (obj->texFrame > int16_t(obj->script[kBugLast])) obj->texFrame = int16_t(obj->script[kBugFirst]);
    const int32_t mode = int32_t(obj->script[kBugMode]);
    const SVector before = obj->pos;
    Object* player = gs->player;
    objectAnimate(obj, kBugAnimRate);
    if (mode == BUG_TRACK) {
        // The bug closes on a moving point of the track, and settles once the move reports a
        // nonzero result.
        if (moveHalfwayToward(&obj->pos, bugTrackPoint(obj, true), 10000) != 0) obj->script[kBugMode] = BUG_SIT;
    } else if (mode == BUG_SIT) {
        // The cursor stands still in this mode, so the bug stays at the point it had reached.
        obj->pos = bugTrackPoint(obj, false);
    } else if (mode == BUG_RELEASED) {
        obj->pos.x = int16_t(obj->pos.x + (crt::rand() & 63));
        obj->pos.y = int16_t(obj->pos.y + (crt::rand() & 63));
        obj->pos.z = int16_t(obj->pos.z + 128);
    } else if (mode == BUG_SHIELD && !(obj->flags & OBJ_HIDDEN) && player != nullptr) {
        // 128 of 4096 a frame is a full circle in 32 frames. It goes round segment 12 of the hero,
        // or round its position when that segment is not there.
        const int32_t angle = (int32_t(obj->script[kBugAngle]) + 128) & 4095;
        obj->script[kBugAngle] = uint32_t(angle);
        const Model* pm = modelOf(player);
        SVector centre = player->pos;
        if (pm != nullptr && player->segmentXforms != nullptr && uint32_t(kShieldSegment) < pm->segmentCount()) {
            const MatrixRecord& s = player->segmentXforms[kShieldSegment];
            centre = {int16_t(s.t[0]), int16_t(s.t[1]), int16_t(s.t[2])};
        }
        obj->pos = {int16_t(centre.x + ((kShieldRadius * rcos(angle)) >> 12)),
                    int16_t(centre.y + ((kShieldRadius * rsin(angle)) >> 12)), centre.z};
        // Half a turn on from the orbit angle is the heading along the circle: at angle 0 the bug
        // is on the +x side moving towards +y, and heading 2048 points along +y.
        obj->rot.z = int16_t((angle + 2048) & 4095);
        // The heading that looks at the bug is its angle plus a quarter turn, so this asks whether
        // the tongue points at it to within 128 of 4096. The bug is then hidden and stops
        // circling, but kShield still names it, so it goes on protecting the hero until
        // playerSpendShield shows and frees it.
        if (playerStateWord(player) == PS_TONGUE &&
            std::abs(angleDiff(playerStateOf(player)->i16(pst::kHeading), angle + 1024)) < 128)
            obj->flags |= OBJ_HIDDEN;
        return;
    }
    if (obj->pos.x != before.x || obj->pos.y != before.y)
        obj->rot.z = int16_t((ratan2(obj->pos.y - before.y, obj->pos.x - before.x) + 1024) & 4095);
}

void powerbugCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* player = gs->player;
    PlayerState* ps = heroState(gs);
    if (c == nullptr || player == nullptr || ps == nullptr || c->other != player) return;
    // Rests on the order of the mode values: any mode above BUG_TRACK refuses the pick-up.
    if (int32_t(obj->script[kBugMode]) > BUG_TRACK) return;
    // The hero has one shield at a time, so the old bug is sent off before its address is
    // overwritten.
    if (Object* old = objectAt(ps->u32(pst::kShield))) old->script[kBugMode] = BUG_RELEASED;
    ps->setU32(pst::kShield, addr32(obj));
    obj->script[kBugMode] = BUG_SHIELD;
}

bool playerSpendShield(Object* player, GameState*) {
    PlayerState* ps = playerStateOf(player);
    Object* shield = ps != nullptr ? objectAt(ps->u32(pst::kShield)) : nullptr;
    // False means there was no shield to spend.
    if (shield == nullptr) return false;
    shield->script[kBugMode] = BUG_RELEASED;
    shield->flags &= ~uint32_t(OBJ_HIDDEN);
    ps->setU32(pst::kShield, 0);
    return true;
}

// Tail puff ------------------------------------------------------------------------------------------

void tailpufInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_HIDDEN;
}

void tailpufProcess(Object* obj, GameState* gs) {
    Object* player = gs->player;
    // The puff lasts only as long as the whip, and removes itself on the first frame the hero is
    // in another state.
    if (player == nullptr || !(playerStateWord(player) & kWhipStates)) {
        objectKill(obj);
        return;
    }
    obj->pos = player->pos;
    const Model* m = modelOf(obj);
    const Model* pm = modelOf(player);
    const uint32_t seg = obj->script[kPuffSegment] + 36;
    if (m == nullptr || pm == nullptr || player->segmentXforms == nullptr || seg >= pm->segmentCount()) return;
    const MatrixRecord& s = player->segmentXforms[seg];
    const SVector at{int16_t(s.t[0]), int16_t(s.t[1]), int16_t(s.t[2])};
    if (FxParticle* p = shatter(&at, m, 10)) {
        // 4096 is full size, so the shards are shown at twice the model's size.
        const int16_t scale[3] = {8192, 8192, 8192};
        fxScaleShard(p, scale);
    }
}

// Helmet and air ---------------------------------------------------------------------------------------

void helmetSetTexture(int32_t stage, int32_t frame) {
    uint8_t* m = airMeter();
    const Model* model = typeModel(spawnRowDef("helmet__"), 0);
    if (m == nullptr || stage < 0 || stage > 2 || frame < 0 || frame > 2) return;
    // Nine texture words, three for each stage: stage 1 frame 2 is word 5, at byte 20. The
    // out-of-air stage has none and is turned away above.
    const uint32_t word = rd32(m + air::kTextures + 4 * uint32_t(3 * stage + frame));
    for (uint32_t i = 0; model != nullptr && i < model->polygonCount(); ++i) {
        // The word is written into the type's own model, so everything drawn from that model
        // changes with it.
        uint8_t* p = ptr32<uint8_t>(model->polygons() + 12 * i, 12);
        if (p[7] & 0x8) wr32(p + 8, word);
    }
    wr16(m + air::kStage, uint16_t(stage));
    wr16(m + air::kFrame, uint16_t(frame));
}

void helmetStartTextureSet(int32_t stage) {
    uint8_t* m = airMeter();
    if (m == nullptr || stage < 0 || stage > 2) return;
    wr16(m + air::kFrame, 0);
    wr16(m + air::kStepLeft, uint16_t(rdI16(m + air::kStageBytes * uint32_t(stage) + air::kStep)));
    // Stage lengths are given in seconds and counted at 30 frames each, so 20 seconds become 600
    // frames.
    wr16(m + air::kFramesLeft, uint16_t(30 * stageSeconds(m, stage)));
    helmetSetTexture(stage, 0);
}

void helmetResetTextureSet() {
    if (airMeter() == nullptr) return;
    helmetStartTextureSet(0);
    wr16(airMeter() + air::kBreath, uint16_t(kBreathAtStart));
}

int32_t airFramesLeft() {
    const uint8_t* m = airMeter();
    if (m == nullptr) return 0;
    const int32_t left = rdI16(m + air::kFramesLeft);
    switch (rdI16(m + air::kStage)) {
    // The frames left cover the current stage only, so the later ones are added in full. With
    // stages of 60, 30 and 10 seconds, stage 1 with 200 frames left gives 300 + 200 = 500.
    case 0: return 30 * (stageSeconds(m, 1) + stageSeconds(m, 2)) + left;
    case 1: return 30 * stageSeconds(m, 2) + left;
    case 2: return left;
    default: return 0;
    }
}

void airAddFrames(int32_t n) {
    uint8_t* m = airMeter();
    if (m == nullptr) return;
    const int32_t s1 = 30 * stageSeconds(m, 1), s2 = 30 * stageSeconds(m, 2);
    const int32_t full = 30 * stageSeconds(m, 0) + s1 + s2;
    // Works on the total and then splits it into stage and remainder, the reverse of
    // airFramesLeft. With those same stages, 500 frames lie between 300 and 1200, so it is stage 1
    // with 200 left. More than the full 3000 is cut to that, and less than 1 leaves stage 2 with
    // nothing. A negative n takes air away.
    const int32_t t = airFramesLeft() + n;
    int32_t stage;
    if (t < 1) {
        stage = 2;
        setAirStage(m, 2, 0);
    } else if (t < s2) {
        stage = 2;
        setAirStage(m, 2, t);
    } else if (t >= s1 + s2) {
        stage = 0;
        setAirStage(m, 0, std::min(t, full) - (s1 + s2));
    } else {
        stage = 1;
        setAirStage(m, 1, t - s2);
    }
    wr16(m + air::kFrame, 0);
    wr16(m + air::kStepLeft, uint16_t(rdI16(m + air::kStageBytes * uint32_t(stage) + air::kStep)));
    helmetSetTexture(stage, 0);
}

void airAddPercent(int32_t percent) {
    const uint8_t* m = airMeter();
    if (m == nullptr) return;
    const int32_t total = 30 * (stageSeconds(m, 0) + stageSeconds(m, 1) + stageSeconds(m, 2));
    // A share of the full supply, not of what is left: 25 percent of 3000 frames adds 750.
    airAddFrames(total * percent / 100);
}

void airMeterDraw(GameState* gs) {
    const uint8_t* m = airMeter();
    if (m == nullptr || gs->primBuffer == nullptr || gs->orderingTable == nullptr) return;
    const int32_t total = stageSeconds(m, 0) + stageSeconds(m, 1) + stageSeconds(m, 2);
    if (total <= 0) return; // a meter of no air has no bands
    static constexpr uint8_t kColours[3][4] = {{0, 255, 0, 0}, {255, 255, 0, 0}, {255, 0, 0, 0}};
    const int32_t stage = rdI16(m + air::kStage);
    int32_t top = 96;
    for (int32_t s = 0; s < 3; ++s) {
        const int32_t secs = stageSeconds(m, s);
        // The bands share 192 lines by their seconds: 60, 30 and 10 give 115, 57 and 19, since the
        // division drops the fraction.
        const int32_t h = secs * 192 / total;
        int32_t from = top;
        if (s == stage && secs > 0) {
            const int32_t left = rdI16(m + air::kFramesLeft);
            // The current band empties from the top: with a height of 57 and 450 of 900 frames
            // left, 28 lines remain. Spent bands are not drawn but still take up their space, so
            // the others do not move.
            from = top + h - h * left / (secs * 30);
        }
        if (s >= stage && h > 0)
            addFlatQuad(kColours[s], 480, int16_t(from), 488, int16_t(from), 480, int16_t(top + h), 488,
                        int16_t(top + h), gs->primBuffer, orderingEntry(gs->orderingTable, 0));
        top += h;
    }
}

void helmetInit(Object* obj, GameState* gs) {
    PlayerState* ps = heroState(gs);
    // The object only marks that the level has a helmet. What the hero wears is the entry in slot
    // 0, a segment number followed by the eight letters of the type name with no end mark.
    if (obj != nullptr) objectKill(obj);
    if (ps == nullptr) return;
    wr32(ps->slot(0), uint32_t(kHelmetSegment));
    std::memcpy(ps->slot(0) + 4, "helmet__", 8);
    helmetResetTextureSet();
}

void helmetProcess(Object*, GameState* gs) {
    uint8_t* m = airMeter();
    Object* player = gs->player;
    if (m == nullptr || player == nullptr) return;
    const uint32_t state = playerStateWord(player);
    // In these states the air neither runs down nor shows, so the hero cannot run out while the
    // player has no control or cannot be hurt.
    if (gs->tallyMode != 0 || (gs->cheatFlags & CHEAT_NO_DAMAGE) || state == PS_SHOW_PRIZE || state == PS_LEVEL_COMPLETE ||
        gs->warpCounter != 0 || (gs->gameFlags & GAME_SCRIPTED_INPUT))
        return;
    airMeterDraw(gs);
    int32_t stage = rdI16(m + air::kStage);
    int32_t left = rdI16(m + air::kFramesLeft);
    if (left > 0) left -= 1;
    wr16(m + air::kFramesLeft, uint16_t(left));
    if (left > 0 && stage < air::kOutOfAir) {
        int32_t step = rdI16(m + air::kStepLeft) - 1;
        if (step <= 0) {
            step = rdI16(m + air::kStageBytes * uint32_t(stage) + air::kStep);
            // helmetSetTexture stores the new frame in the meter, so the next step goes on from it
            // and the three frames repeat.
            helmetSetTexture(stage, (rdI16(m + air::kFrame) + 1) % 3);
        }
        wr16(m + air::kStepLeft, uint16_t(step));
    } else if (left == 0 && stage < air::kOutOfAir) {
        stage += 1;
        if (stage < air::kOutOfAir) {
            helmetStartTextureSet(stage);
        } else if (gs->stateFlags & STATE_NORMAL_PLAY) {
            wr16(m + air::kStage, uint16_t(stage));
            playerStartDeath(player, gs);
            // Set after playerStartDeath, so this pose is the one that stands when the function
            // ends.
            player->anim = 49;
            textPrintBig("$\n\n   OUT OF\n    AIR");
        } else {
            wr16(m + air::kStage, 2);
        }
    }
    // Read again, because the stage may have moved on above.
    stage = rdI16(m + air::kStage);
    int32_t breath = rdI16(m + air::kBreath);
    if (stage < air::kOutOfAir && --breath <= 0) {
        const uint8_t* s = m + air::kStageBytes * uint32_t(stage);
        const int32_t jitter = s[air::kJitter];
        // An interval of 60 with a jitter of 10 gives 51 to 70 frames to the next breath. A jitter
        // of 0 skips the modulus, which would otherwise divide by zero.
        breath = s[air::kInterval] + (jitter != 0 ? jitter - crt::rand() % (2 * jitter) : 0);
        sfxPlayEx(kSoundBreath, 50, 64, rdI16(s + air::kPitch));
    }
    wr16(m + air::kBreath, uint16_t(breath));
}

// The types without an init function are set up by whoever spawns them: spawnFirePower,
// spawnColfire, spawnIcePower and freezeObject fill in their script words. The row of nulls ends
// the table.
const ObjectScript PlayerPowerScripts[] = {
    {"helmet__", nullptr, helmetInit, helmetProcess, nullptr},
    {"fpower__", nullptr, nullptr, fpowerProcess, nullptr},
    {"colfire_", nullptr, nullptr, colfireProcess, nullptr},
    {"ice_____", nullptr, nullptr, iceProcess, nullptr},
    {"icecube_", nullptr, nullptr, icecubeProcess, icecubeCollide},
    {"powerbug", nullptr, powerbugInit, powerbugProcess, powerbugCollide},
    {"tailpuf_", nullptr, tailpufInit, tailpufProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
