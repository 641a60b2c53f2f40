/*
 * Prepares the hero for a level and runs its frame. Binding a hero image gives the fixed player
 * record its definition and PlayerState, the level set-up refills both, and each update then
 * applies the pending move, animates, runs the handler of the current mode, counts the timers,
 * checks the pit and finishes with the face and the level of detail. State is spread over the
 * record's script words, the PlayerState fields and GameState. The run reset zeroes the record, so
 * an image has to be bound after it; without a PlayerState the set-up stops halfway and the update
 * does nothing. The mesh slots hold addresses inside model segments, through which body parts are
 * shown or emptied.
 */
#include "game/player/player.h"

#include <algorithm>
#include <cstring>

#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/playercontact.h"
#include "game/player/playercostume.h"
#include "game/player/playerdeath.h"
#include "game/player/playerhooks.h"
#include "game/player/playerpath.h"
#include "game/player/playerpower.h"
#include "game/player/playerstates.h"
#include "game/render/fxspawn.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "platform/sys/addr32.h"
#include "platform/sys/crt.h"
#include "platform/sys/fixedrecords.h"

PlayerContact gPlayerContact;
// Counts a random blink down from 3 in playerUpdateBlink; 0 means no blink is running. An
// animation's eye string leaves it untouched, so an interrupted blink resumes afterwards.
int32_t blinkCountdown = 0;
uint32_t playerCameraWord = 0;

namespace {

constexpr uint32_t kObjectFlagsKept = 0x1831048F;
constexpr uint32_t kObjectFlags2Kept = 0x1801C8;
constexpr uint16_t kContactFlagsAtSetup = 145;
constexpr int32_t kSetupAnim = 8;
constexpr int32_t kWallAnim = 12;
constexpr int32_t kWallAnimRate = 30;
constexpr int32_t kPitDeathAnim = 19;
constexpr int32_t kCameraDeathMode = 8;
constexpr int32_t kCameraKeepMode = 2;
constexpr uint32_t kPadDebugWarp = 0x20000000;
// The near model is drawn up to 1500 units from the camera, the middle one up to 2500.
constexpr int64_t kNearLimitSq = 2250001;
// 2500 squared, tested with >, so a distance of exactly 2500 still gets the middle model. The near
// limit is 1500 squared plus 1 and is tested with <, so exactly 1500 still counts as near.
constexpr int64_t kFarLimitSq = 6250000;
// A segment's mesh word (its polygon range at byte 4) when emptied: first polygon 0, last none.
constexpr uint32_t kEmptyMesh = 0xFFFF0000u;
// A mesh slot holds a segment's address plus this offset, so writing through the slot changes the
// polygon range of the segment itself.
constexpr uint32_t kSegmentMeshField = 4;
constexpr uint32_t kSegmentKindField = 22; // u16: 0x100 | kind when the segment's faces carry a kind
constexpr uint16_t kSegmentHasKind = 0x100;
// The kinds of the mesh slots, in slot order: tail, second mesh, head.
constexpr int32_t kSlotKinds[3] = {9, 8, 0};
// Parallel to kSlotKinds. These fields keep the polygon ranges the segments had before bindSlots
// emptied them, which is what makes it possible to show them again.
constexpr uint32_t kSlotMeshFields[3] = {pst::kTailMesh, pst::kSecondMesh, pst::kHeadMesh};
// Segment indexes found in the near model. bindSlots uses the same indexes for the middle and far
// models, so these parts must sit at the same positions in all three.
constexpr uint32_t kSlotSegmentFields[3] = {pst::kTailSegment, pst::kSecondSegment, pst::kHeadSegment};

// Guards the work done once per hero image: the circle tables, the segment search and the near
// slots. Cleared by the run reset and by binding an image.
bool gCircleTablesFilled = false;

uint8_t* levelBytes(const GameState* gs) {
    return reinterpret_cast<uint8_t*>(gs->levelHeader);
}

int32_t levelPitDepth(const GameState* gs) {
    return gs->levelHeader != nullptr ? rdI32(levelBytes(gs) + lvh::kPitDepth) : kNoPit;
}

// Writes into the loaded level header itself, so every later levelPitDepth call on that header
// sees the new depth.
void setLevelPitDepth(GameState* gs, int32_t depth) {
    if (gs->levelHeader != nullptr) wr32(levelBytes(gs) + lvh::kPitDepth, uint32_t(depth));
}

// Entry `i` of an i16 table of `count` entries; 0 for a missing table or entry.
int16_t tableEntry(Addr32 table, int32_t count, int32_t i) {
    // The index is checked before the address is formed; callers pass a count of 0 or an index of
    // -1 and rely on getting 0 back.
    if (table == 0 || i < 0 || i >= count) return 0;
    return rdI16(ptr32<uint8_t>(table + 2 * uint32_t(i), 2));
}

int16_t lastSpeedEntry(const PlayerState* ps, uint32_t tableField) {
    // The step count serves as both table size and index: 5 steps read entry 4, while 0 steps ask
    // for entry -1 and so give 0.
    const int32_t steps = ps->i16(pst::kSpeedSteps);
    return tableEntry(ps->u32(tableField), steps, steps - 1);
}

// The "zero divisor gives 0" rule for the data's derived speed words.
int32_t divideOrZero(int32_t a, int32_t b) {
    return b == 0 ? 0 : a / b;
}

// Model `index` of the level's type at SpawnTable `row`; null when the level lacks the type or the
// type has no such model.
const Model* spawnTableModel(int row, uint32_t index) {
    const ObjectDef* def = SpawnTable[row].def;
    // The u16 at byte 8 of the definition bounds the index, so the table is not read past its end.
    if (def == nullptr || def->modelTable() == 0 || index >= rd16(def->raw + 8)) return nullptr;
    return defModel(def, index);
}

PointEntry* lookPose(const PlayerState* ps) {
    return ps->u32(pst::kLookPose) != 0 ? ptr32<PointEntry>(ps->u32(pst::kLookPose), 3) : nullptr;
}

// Overwrites entry 0 of the type's model table. From then on defModel(def, 0) returns the model
// stored here, which is why the original near model is kept apart in kDefaultModel.
void setDefModel0(const ObjectDef* def, Addr32 model) {
    if (def != nullptr && def->modelTable() != 0) wr32(ptr32<uint8_t>(def->modelTable(), 4), model);
}

// The near, middle and far models all get the same radius, so switching the level of detail does
// not change it.
void setModelRadius(Addr32 model) {
    if (model != 0) wr16(ptr32<uint8_t>(model + 36, 2), uint16_t(kPlayerModelRadius));
}

// The address of a 24-byte segment, or 0 for a missing model or a bad index. The -1 of a failed
// playerFindSegmentByKind thus becomes 0, which the callers treat as unbound.
Addr32 segmentAddr(const Model* model, int32_t index) {
    if (model == nullptr || index < 0 || uint32_t(index) >= model->segmentCount()) return 0;
    return model->segments() + 24 * uint32_t(index);
}

void writeMesh(Addr32 slot, uint32_t mesh) {
    if (slot != 0) wr32(ptr32<uint8_t>(slot, 4), mesh);
}

// The PolygonMaterial of a segment's first polygon when it is textured: the head's face record.
Addr32 headFaceRecord(const PlayerState* ps) {
    const Model* model = ptr32<const Model>(ps->u32(pst::kNearModel));
    const Addr32 seg = segmentAddr(model, ps->i16(pst::kHeadSegment));
    if (seg == 0) return 0;
    const ModelSegment* s = ptr32<const ModelSegment>(seg);
    // Reads the segment's live polygon range, so the head must not be emptied when this runs. The
    // first polygon is also checked against the model's count before it is used.
    if (!s->hasPolygons() || s->firstPolygon() >= model->polygonCount()) return 0;
    const ModelPolygon* poly = modelPolygon(model, s->firstPolygon());
    return (poly->flags() & POLY_TEXTURED) ? poly->word() : 0;
}

// While the hold flag is set the hero obeys the scripted pad instead of the real one. playerUpdate
// picks the pad at the start of the frame, so a flag cleared later in that frame takes effect on
// the next.
PadState* playerPad(GameState* gs, const Object* player) {
    return (player->flags & kPlayerHoldFlag) ? &gs->scriptPads[0] : &gs->pads[0];
}

void runSlotInit(const uint8_t* slot, GameState* gs) {
    // A slot is a 4-byte word followed by an 8-byte name that need not end in a zero; hence the
    // fixed-length compare here and the ninth zero byte in the copy below.
    if (std::memcmp(slot + 4, kEmptySlotName, 8) == 0) return;
    char name[9] = {};
    std::memcpy(name, slot + 4, 8);
    const ObjectDef* def = objectDefFind(name);
    const ObjectScript* row = def != nullptr ? objectScriptRow(def->scriptRow()) : nullptr;
    // Attached types run with no object: their scripts work on GameState and the hero only.
    if (row != nullptr && row->init != nullptr) row->init(nullptr, gs);
}

// Fills nine cosines and, 36 bytes further on, nine sines of a circle of radius 64, in steps of
// 426 of 4096 angle units. Entry 0 is (64 * 4096) >> 12 = 64; entry 8 stands at 3408, about 300
// degrees. Without a trail buffer nothing is written.
void fillCircleTables(PlayerState* ps) {
    const Addr32 trail = ps->u32(pst::kTrailBuffer);
    if (trail == 0) return;
    uint8_t* tables = ptr32<uint8_t>(trail, pst::kTrailBufferBytes) + pst::kTrailCircleTables;
    for (int32_t i = 0; i < 9; ++i) {
        wr32(tables + 4 * i, uint32_t((64 * int32_t(rcos(i * 426))) >> 12));
        wr32(tables + 36 + 4 * i, uint32_t((64 * int32_t(rsin(i * 426))) >> 12));
    }
}

// playerStartDeath runs first, so the hit points, transition, animation and camera mode written
// after it stand over whatever it left. A camera in kCameraKeepMode keeps its mode, and the music
// is touched only when it is on.
void pitDeath(Object* player, GameState* gs) {
    playerStartDeath(player, gs);
    gs->gameFlags |= 0x20000;
    if (gPlayerNeighbours.musicOn()) {
        sfxStopAll();
        gPlayerNeighbours.musicPause();
        gPlayerNeighbours.musicSetState(gs->lives <= 1 ? 3 : 2, 3);
    }
    gs->hitPoints = 0;
    gs->transitionType = 0;
    gs->transitionCounter = -30;
    gs->transitionLength = 30;
    player->anim = kPitDeathAnim;
    if (gs->camera != nullptr && gs->camera->mode != kCameraKeepMode) gs->camera->mode = kCameraDeathMode;
    if (!(playerFlagsWord(player) & PF_SILENT)) gPlayerNeighbours.voiceMaybePlay(5, 4);
}

// Two independent countdowns, both paused while the hero is in the held mode. Either one releases
// the held object in the frame it reaches 0; a countdown already at 0 does nothing.
void timers(Object* player, GameState* gs, PlayerState* ps) {
    const bool held = playerMovementMode(player) == PLAYER_MODE_HELD;
    if (ps->i16(pst::kPowerTimer) > 0 && !held) {
        ps->setI16(pst::kPowerTimer, ps->i16(pst::kPowerTimer) - 1);
        if (ps->i16(pst::kPowerTimer) == 0) playerReleaseHeld(player, gs);
    }
    if (ps->i16(pst::kBeepCountdown) >= 1 && !held) {
        ps->setI16(pst::kBeepFrame, ps->i16(pst::kBeepFrame) + 1);
        // The period is 8.8 fixed point with whole frames in the high byte. Each beep takes off
        // 85, about a third of a frame: 2560 is 10 frames, then 2475, 2390 and 2305 each give 9,
        // and 2220 gives 8. Shortening stops once the period is below 4 frames.
        const int32_t period = ps->u16(pst::kBeepPeriod) >> 8;
        // The equality test is enough because the period shrinks only in the frame where the
        // counter returns to 0, so the counter cannot step over it here.
        if (ps->i16(pst::kBeepFrame) == period) {
            gPlayerNeighbours.soundPlayAt(2079, player, 0, 250, 2500);
            ps->setI16(pst::kBeepFrame, 0);
            if (period >= 4) ps->setI16(pst::kBeepPeriod, ps->i16(pst::kBeepPeriod) - 85);
        }
        ps->setI16(pst::kBeepCountdown, ps->i16(pst::kBeepCountdown) - 1);
        if (ps->i16(pst::kBeepCountdown) == 0) {
            gPlayerNeighbours.soundPlayAt(2057, player, -128, 100, 2500);
            playerReleaseHeld(player, gs);
        }
    }
}

// Consumes the shift left by playerSetPendingMove: adds it to the position and heading, carries
// the segment transforms along, then zeroes the words so that it is applied once.
void applyPendingMove(Object* player, GameState* gs, PlayerState* ps) {
    int16_t move[4];
    playerPendingMove(player, move);
    // In the prize state the move stays stored for a later frame. A heading change with no x, y or
    // z part does not pass this test either and waits in the words.
    if (playerStateWord(player) == PS_SHOW_PRIZE || (move[0] == 0 && move[1] == 0 && move[2] == 0)) return;
    const int16_t heading = int16_t(ps->i16(pst::kHeading) + move[3]);
    ps->setI16(pst::kHeading, heading);
    // The target follows the heading; otherwise the hero would have a difference left to turn back
    // through.
    ps->setI16(pst::kTargetHeading, heading);
    const SVector delta{move[0], move[1], move[2]};
    player->pos.x = int16_t(player->pos.x + delta.x);
    player->pos.y = int16_t(player->pos.y + delta.y);
    player->pos.z = int16_t(player->pos.z + delta.z);
    // The segment transforms hold world positions, so they need the same shift as pos to stay in
    // line with the body.
    moveCollisionFaces(player, delta, gs);
    playerSetPendingMove(player, 0, 0, 0, 0);
    gPlayerNeighbours.cameraSetMovedWord(gs, 0);
    if (playerMovementMode(player) == PLAYER_MODE_WARP) gPlayerNeighbours.cameraLookRelease(gs);
}

// Picks the playback rate and advances the animation. It tests ACTION_ASKED, so it has to run
// before actionWords clears that bit.
void animate(Object* player, PlayerState* ps) {
    int32_t rate;
    if (player->anim == kWallAnim && !(ps->u16(pst::kActionFlags) & ACTION_ASKED)) {
        rate = kWallAnimRate;
    } else {
        const uint32_t count = player->def != nullptr ? player->def->animCount() : 0;
        rate = tableEntry(ps->u32(pst::kAnimRates), int32_t(count), player->anim);
        // Recovering on a wall pushes the rate 1000 away from zero in its own direction: 200
        // becomes 1200, -200 becomes -1200, and 0 counts as backward and becomes -1000.
        if (playerMovementMode(player) == PLAYER_MODE_WALL && playerStateWord(player) == PS_RECOVER)
            rate = rate < 1 ? rate - 1000 : rate + 1000;
    }
    objectAnimate(player, rate);
}

// Ages the action bits by one frame and works out whether the hero is rising. Needs refPos to hold
// the last frame's position still.
void actionWords(Object* player, PlayerState* ps) {
    uint16_t action = ps->u16(pst::kActionFlags);
    if (ps->u32(pst::kCarrier) != 0 && (action & ACTION_RELEASE_CARRIER)) {
        ptr32<Object>(ps->u32(pst::kCarrier))->flags &= ~uint32_t(OBJ_PLAYER_ON);
        // The ask is dropped together with the release, so it does not turn up as
        // ACTION_ASKED_LAST below.
        action &= uint16_t(~(ACTION_RELEASE_CARRIER | ACTION_ASKED));
    }
    // Moves this frame's ask into the last-frame bit, after clearing the old one. The shift by one
    // relies on ACTION_ASKED_LAST being the bit just above ACTION_ASKED.
    action = uint16_t((action & ~ACTION_ASKED_LAST) | ((action & ACTION_ASKED) << 1));
    ps->setI16(pst::kActionFlags, action & ~ACTION_ASKED);
    uint32_t& flags = playerFlagsWord(player);
    flags &= ~PF_FRAME_20;
    // A pending move has already been added to pos but not to refPos, so being lifted by one
    // counts as rising too.
    if (player->pos.z > player->refPos.z)
        flags |= PF_RISING;
    else
        flags &= ~PF_RISING;
}

} // namespace

Object* playerObject() {
    // At the first fixed address: scripts keep references to the player's record in their words.
    static_assert(sizeof(Object) <= space32::kFixedBytes && space32::kFixedBase % 8 == 0);
    return ptr32<Object>(space32::kFixedBase);
}

// Returns a reference into the record's script words, as the next two accessors do, so callers can
// assign through it; the player must not be null.
int32_t& playerMovementMode(Object* player) {
    return reinterpret_cast<int32_t&>(player->script[kPlayerModeWord]);
}
uint32_t& playerStateWord(Object* player) {
    return player->script[kPlayerStateWord];
}
uint32_t& playerFlagsWord(Object* player) {
    return player->script[kPlayerFlagsWord];
}
int32_t* playerVelocity(Object* player) {
    return reinterpret_cast<int32_t*>(&player->script[kPlayerVelocityWord]);
}

// Null for a missing object and also for a record with no hero image bound yet, so one check by
// the caller covers both.
PlayerState* playerStateOf(const Object* player) {
    return player != nullptr && player->typeData != 0 ? ptr32<PlayerState>(player->typeData) : nullptr;
}
PlayerState* playerState(const GameState* gs) {
    return gs != nullptr ? playerStateOf(gs->player) : nullptr;
}
int32_t playerDefaultHitPoints(const GameState* gs) {
    const PlayerState* ps = playerState(gs);
    return ps != nullptr ? ps->i16(pst::kStartHitPoints) : 0;
}

void playerSetPendingMove(Object* player, int16_t dx, int16_t dy, int16_t dz, int16_t heading) {
    // The casts to uint16_t stop the sign bits of a negative low half from spilling into the high
    // half: dx = -1 and dy = 2 pack to 0x0002FFFF. playerPendingMove restores the signs with its
    // int16_t casts.
    player->script[kPlayerPendingMove] = uint32_t(uint16_t(dx)) | uint32_t(uint16_t(dy)) << 16;
    player->script[kPlayerPendingMove + 1] = uint32_t(uint16_t(dz)) | uint32_t(uint16_t(heading)) << 16;
}
void playerPendingMove(const Object* player, int16_t out[4]) {
    const uint32_t a = player->script[kPlayerPendingMove], b = player->script[kPlayerPendingMove + 1];
    out[0] = int16_t(uint16_t(a));
    out[1] = int16_t(uint16_t(a >> 16));
    out[2] = int16_t(uint16_t(b));
    out[3] = int16_t(uint16_t(b >> 16));
}

// Returns the hero and its helpers to the state before any level. The record's def and typeData
// are zeroed too, so playerStateOf gives null until playerBindHeroImage runs again.
void playerRunReset() {
    std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
    gPlayerContact = PlayerContact{};
    playerProbesReset();
    blinkCountdown = 0;
    playerCameraWord = 0;
    gCircleTablesFilled = false;
    playerNeighboursReset();
    playerCostumeReset();
    iceSpanClear();
    playerSurfaceEffectReset();
    playerFollowReset();
}

void playerBindHeroImage(const char* path, Addr32 image, uint32_t size) {
    // Address 0 leaves the current binding as it is.
    if (image == 0) return;
    // Validation comes first because the lines below read the definition and its type data
    // straight from the image.
    playerValidateHeroImage(path, image, size);
    Object* player = playerObject();
    player->def = ptr32<ObjectDef>(image);
    player->typeData = player->def->typeData();
    // The model and mesh-slot words are the set-up's to fill: whatever a fresh file holds there is never
    // read, so a file cannot point them outside its own image.
    PlayerState* ps = playerStateOf(player);
    // Nine slot words: three models times tail, second mesh and head.
    for (uint32_t k = 0; k < 9; ++k)
        ps->setU32(pst::kMeshSlots + 4 * k, 0);
    // Clearing kDefaultModel makes the next set-up take the near model from the new definition's
    // table instead of keeping the old image's.
    for (uint32_t field : {pst::kSmallModelB, pst::kSmallModelA, pst::kDefaultModel, pst::kFarModel,
                           pst::kMiddleModel, pst::kNearModel, pst::kPrizeObject, pst::kExitTarget})
        ps->setU32(field, 0);
    // A new hero image: its mesh slots and circle tables are bound afresh at the next set-up, and it
    // wears no costume (a costume's records name the tables of the image it was put on).
    gCircleTablesFilled = false;
    playerCostumeReset();
}

// Set-up ---------------------------------------------------------------------------------------------

void playerLevelSetup() {
    // The set-up has two parts: what needs just the object and GameState is done even without a
    // PlayerState, and the model, slot and effect work after the early return needs one.
    GameState* gs = gGameState;
    Object* player = gs != nullptr ? gs->player : nullptr;
    if (player == nullptr) return;
    PlayerState* ps = playerStateOf(player);
    uint32_t& pflags = playerFlagsWord(player);

    // Two flags survive from the last level. The mask has to come before playerApplyLevelPowers,
    // which only adds bits and would otherwise have its result wiped.
    pflags &= PF_NO_LIFE_LOST | PF_SKIP_FRAME;
    playerApplyLevelPowers(player);

    player->flags &= kObjectFlagsKept;
    player->flags &= ~uint32_t(0x100 | 0x800 | 0x400000);
    player->flags |= 0x400 | 0x80;
    player->flags2 &= kObjectFlags2Kept;
    player->flags2 |= 0x40 | 0x8;
    player->params = 0;

    const uint8_t* level = levelBytes(gs);
    if (!(gs->stateFlags & kStateDebugStart)) {
        playerSetPendingMove(player, 0, 0, 0, 0);
        if (level != nullptr)
            player->pos = SVector{rdI16(level + lvh::kStartX), rdI16(level + lvh::kStartX + 2),
                                  rdI16(level + lvh::kStartX + 4)};
    } else {
        // A debug start takes its own position and replaces the level's pit depth with kNoPit. The
        // state flag stays set here; the first playerUpdate clears it.
        player->pos = gs->debugStartPosition;
        setLevelPitDepth(gs, kNoPit);
    }
    const int16_t startHeading = level != nullptr ? rdI16(level + lvh::kStartHeading) : 0;
    // Equal positions keep the first update from seeing a height difference and setting PF_RISING,
    // unless a pending move comes in between.
    player->refPos = player->pos;
    player->shadowX = player->pos.x;
    player->shadowY = player->pos.y;
    player->groundZ = player->pos.z;
    player->groundPoly = 0;
    player->rot = SVector{0, 0, startHeading};
    player->scale = SVector{4096, 4096, 4096};
    // The links are cleared without touching any neighbours, so the hero must no longer stand in
    // an object list when this runs.
    player->next = player->prev = nullptr;
    player->bucketLink = ListNode{};
    // Clears a run of consecutive script words, so whatever is placed between the velocity and
    // gravity words is reset as well.
    for (int w = kPlayerVelocityWord; w <= kPlayerGravityWord; ++w)
        player->script[w] = 0;
    player->animAccum = 0;
    player->anim = kSetupAnim;
    player->frame = 0;
    player->texFrame = 0;
    player->model = 0;
    player->light = 0;
    playerMovementMode(player) = PLAYER_MODE_NORMAL;
    deathHoldFrames = 0;
    playerStateWord(player) = PS_WALK;
    player->collide = playerCollide;
    player->draw = playerSegmentHook;

    if (ps != nullptr) {
        ps->setU32(pst::kGroundQuery, 0);
        // The last entry of the speed table seeds both speed words; the cast through int32_t below
        // keeps the sign of a negative entry.
        const int16_t speedSeed = lastSpeedEntry(ps, pst::kSpeedTable);
        player->script[kPlayerSpeedWordA] = player->script[kPlayerSpeedWordB] = uint32_t(int32_t(speedSeed));
        player->script[kPlayerTerminalWord] = uint32_t(int32_t(ps->i16(pst::kTerminalSpeed)));
        player->points = lookPose(ps);

        ps->setI16(pst::kHeading, startHeading);
        ps->setI16(pst::kTargetHeading, startHeading);
        const int32_t top = lastSpeedEntry(ps, pst::kThresholdTable);
        ps->setI16(pst::kTopStepFrames, top);
        const int32_t a = ps->i16(pst::kSpeedParamA), b = ps->i16(pst::kSpeedParamB);
        // The order matters, since the next line divides by this result. With a = 10, b = 50 and
        // top = 8, B is 40 / 8 = 5 and A is 10 / 5 = 2. When b - a is smaller than top, B
        // truncates to 0 and A becomes 0 too.
        ps->setI16(pst::kSpeedDerivedB, divideOrZero(b - a, top));
        ps->setI16(pst::kSpeedDerivedA, divideOrZero(a, ps->i16(pst::kSpeedDerivedB)));
        if (PointEntry* pose = lookPose(ps)) {
            pose[0].x = pose[0].y = 0;
            pose[1].x = 0;
            pose[2].x = 0;
        }
        // These words must not carry addresses over from the last level: playerMountHeld, for one,
        // writes through kHeldObject with no check beyond it being nonzero.
        for (uint32_t field : {pst::kSlider, pst::kHeldObject, pst::kShield, pst::kPrizeObject, pst::kCarrier,
                               pst::kExitTarget})
            ps->setU32(field, 0);
        ps->setI16(pst::kHeldSegment, 0);
        ps->setI16(pst::kContactFlags, kContactFlagsAtSetup);
        ps->setI16(pst::kSpeedStepFrame, 0);
        ps->setI16(pst::kStickAngle, 0);
        ps->setI16(pst::kSpeedFactor, 4096);
        // The opening invulnerability is given just in levels that contain the hud type.
        if (objectDefFind("hud_____") != nullptr) ps->setI16(pst::kInvulnerable, kPlayerInvulnerableFrames);
    }
    gPlayerContact.surface = gPlayerContact.previousSurface = 0;
    playerProbesReset();

    // A new level is never in the level-complete tally: the tally sets its flag and leaves with the
    // flag set, and the hero of the next level would otherwise stay frozen (as reset clears it too).
    gs->tallyMode = 0;
    gs->gameFlags &= ~uint32_t(0x10 | 0x1 | 0x4);
    if (ps != nullptr) {
        // Raises the hit points to the starting value but does not take any away: with a start of
        // 3, 1 becomes 3 and 5 stays 5.
        gs->hitPoints = std::max<int32_t>(gs->hitPoints, ps->i16(pst::kStartHitPoints));
        gs->fallSpeed = ps->i16(pst::kGravity);
    }
    for (uint32_t& c : gs->tierCounters)
        c = 0;
    if (objectDefFind("intro___") == nullptr) {
        gs->playerLevelWord = 1;
        pflags |= PF_HUD_REFRESH;
    }
    if (ps == nullptr) return;

    // Slot 0 keeps its type for the level, so its init runs once here; slots 1 and 2 are rewritten
    // from the animation by playerUpdateAttachments.
    runSlotInit(ps->slot(0), gs);
    helmetResetTextureSet();
    // A new level starts away from any surface: no leaving splash at a point of the last one.
    playerSurfaceEffectReset();
    // The run's dust puffs and the knock-back's landing debris, from this level's effect types.
    gPlayerDustModel = spawnTableModel(kDustRow, 0);
    gPlayerDebrisModel = spawnTableModel(kWaterFxRow, kWaterFxDebrisModel);

    const ObjectDef* small = objectDefFind("vuzsml__");
    if (small == nullptr) small = objectDefFind("cheapvz_");
    // Both small models are needed. If either is missing, neither is used and the near model
    // serves at every distance.
    if (small != nullptr && defModel(small, 0) != nullptr && defModel(small, 1) != nullptr) {
        const Addr32 far = addr32(defModel(small, 0)), middle = addr32(defModel(small, 1));
        ps->setU32(pst::kSmallModelA, far);
        ps->setU32(pst::kFarModel, far);
        ps->setU32(pst::kSmallModelB, middle);
        ps->setU32(pst::kMiddleModel, middle);
        setModelRadius(far);
        setModelRadius(middle);
    } else {
        // A zero here is the signal for playerSelectLevelOfDetail to stay with the near model and
        // for playerBindLodSlots to reuse the near slots.
        for (uint32_t field : {pst::kSmallModelA, pst::kSmallModelB, pst::kFarModel, pst::kMiddleModel})
            ps->setU32(field, 0);
    }
    // Model 0 of the hero's own type is its near model (the LOD choice of the last level is undone).
    const Addr32 near =
        ps->u32(pst::kDefaultModel) != 0 ? ps->u32(pst::kDefaultModel) : addr32(defModel(player->def, 0));
    ps->setU32(pst::kNearModel, near);
    // Remembered because playerSelectLevelOfDetail overwrites entry 0 of the table; at the next
    // level defModel could return a middle or far model instead.
    ps->setU32(pst::kDefaultModel, near);
    setDefModel0(player->def, near);
    setModelRadius(near);

    playerApplyCostumeMaterials(player, 0);
    // The search must run before the binding, which empties the segments it reads. Doing it again
    // for the same image would save the emptied ranges as the meshes, and the tail could not be
    // shown any more.
    if (!gCircleTablesFilled) {
        gCircleTablesFilled = true;
        fillCircleTables(ps);
        playerFindTailSegments(ps);
        playerBindNearSlots(ps);
    }
    // Repeated at every level because the middle and far models come from the level's own types.
    // It uses the segment indexes and near slots set above.
    playerBindLodSlots(ps);
    for (int32_t category : {1, 8, 10, 0})
        voiceQueue(category);
    // Read at the end, so a debug start stores kNoPit here and not the level's own depth.
    ps->setU32(pst::kPitDepth, uint32_t(levelPitDepth(gs)));
}

// Mesh slots -----------------------------------------------------------------------------------------

int32_t playerFindSegmentByKind(int32_t kind, const Model* model) {
    if (model == nullptr) return -1;
    for (uint32_t i = 0; i < model->segmentCount(); ++i) {
        const uint16_t mark = rd16(ptr32<uint8_t>(segmentAddr(model, int32_t(i)) + kSegmentKindField, 2));
        // The kind mark has to be tested separately: the head's kind is 0, which a segment without
        // a mark could also show in its low byte. The first match wins.
        if ((mark & kSegmentHasKind) && int32_t(mark & 0xFF) == kind) return int32_t(i);
    }
    return -1;
}

// Records where the tail, second mesh and head sit in the near model and what polygon ranges they
// have. Must run while those segments are still whole; a part that is not found gets index -1 and
// mesh 0.
void playerFindTailSegments(PlayerState* ps) {
    const Model* near = ptr32<const Model>(ps->u32(pst::kNearModel));
    for (int k = 0; k < 3; ++k) {
        const int32_t seg = playerFindSegmentByKind(kSlotKinds[k], near);
        ps->setI16(kSlotSegmentFields[k], seg);
        const Addr32 at = segmentAddr(near, seg);
        ps->setU32(kSlotMeshFields[k], at != 0 ? rd32(ptr32<uint8_t>(at + kSegmentMeshField, 4)) : 0);
    }
    // Uses the head index stored by the loop above. The texture word saved here is the one
    // playerUpdate puts back on the face every frame it gets that far.
    const Addr32 face = headFaceRecord(ps);
    ps->setI16(pst::kHeadTexture, face != 0 ? rd16(ptr32<uint8_t>(face + material::kTexA + 2, 2)) : 0);
}

namespace {

// Points the three slots of one model at its tail, second and head segments (a missing segment leaves
// its slot unbound) and empties them.
void bindSlots(PlayerState* ps, uint32_t firstSlot, const Model* model) {
    for (int k = 0; k < 3; ++k) {
        const Addr32 seg = segmentAddr(model, ps->i16(kSlotSegmentFields[k]));
        const Addr32 slot = seg != 0 ? seg + kSegmentMeshField : 0;
        ps->setU32(firstSlot + 4 * uint32_t(k), slot);
        writeMesh(slot, kEmptyMesh);
    }
}

// Slots are laid out model by model, 12 bytes each: the middle model's head is 12 * 1 + 4 * 2 =
// byte 20. Unbound slots are skipped by writeMesh.
void fillSlots(PlayerState* ps, const uint32_t meshes[3]) {
    for (uint32_t model = 0; model < 3; ++model)
        for (uint32_t k = 0; k < 3; ++k)
            writeMesh(ps->u32(pst::kMeshSlots + 12 * model + 4 * k), meshes[k]);
}

} // namespace

void playerBindNearSlots(PlayerState* ps) {
    bindSlots(ps, pst::kMeshSlots, ptr32<const Model>(ps->u32(pst::kNearModel)));
}

void playerBindLodSlots(PlayerState* ps) {
    const uint32_t fields[2] = {pst::kMiddleModel, pst::kFarModel};
    for (uint32_t i = 0; i < 2; ++i) {
        // The near model owns the first 12 bytes, so the middle model's slots start at 12 and the
        // far model's at 24.
        const uint32_t first = pst::kMeshSlots + 12 * (i + 1);
        if (ps->u32(fields[i]) != 0) {
            bindSlots(ps, first, ptr32<const Model>(ps->u32(fields[i])));
        } else {
            // With no such model its slots repeat the near ones; fillSlots then writes the same
            // value to the same place more than once, which changes nothing.
            for (uint32_t k = 0; k < 3; ++k)
                ps->setU32(first + 4 * k, ps->u32(pst::kMeshSlots + 4 * k));
        }
    }
}

void playerShowTailMeshes(PlayerState* ps) {
    // Puts the saved ranges back into all three models. playerUpdateMeshSlots empties the tail and
    // second mesh again in the next update, so this has to be called in each frame that shows
    // them.
    const uint32_t meshes[3] = {ps->u32(pst::kTailMesh), ps->u32(pst::kSecondMesh), ps->u32(pst::kHeadMesh)};
    fillSlots(ps, meshes);
}

Addr32 playerHeadFaceRecord(const PlayerState* ps) {
    return headFaceRecord(ps);
}

void playerUpdateMeshSlots(PlayerState* ps) {
    const uint32_t meshes[3] = {kEmptyMesh, kEmptyMesh, ps->u32(pst::kHeadMesh)};
    fillSlots(ps, meshes);
}

// Writes the halfword at byte 2 of the first two texture words and the whole of the third, leaving
// the rest of the material alone. A face of 0, as headFaceRecord gives for an untextured head, is
// skipped.
void playerRestoreFaceTexture(Addr32 face, uint16_t a, uint16_t b, uint32_t c) {
    if (face == 0) return;
    uint8_t* m = ptr32<uint8_t>(face, material::kBytes);
    wr16(m + material::kTexA + 2, a);
    wr16(m + material::kTexB + 2, b);
    wr32(m + material::kTexC, c);
}

namespace {

void clearMovingSlots(PlayerState* ps) {
    // Slot 0 is left out: it is set apart from the animation-driven pair and keeps its type.
    for (int s = 1; s <= 2; ++s) {
        wr32(ps->slot(s), 0);
        std::memcpy(ps->slot(s) + 4, kEmptySlotName, 8);
    }
}

} // namespace

// Per-frame routines ---------------------------------------------------------------------------------

void playerUpdateBlink(Object* player, GameState*, PlayerState* ps) {
    // The animation's eye string, with one character per frame, has priority over the random
    // blink; a '_', a frame past its end or a missing string hands the face to the blink.
    const Addr32 eyes = ps->u32(pst::kEyeStrings);
    const uint32_t count = player->def != nullptr ? player->def->animCount() : 0;
    const Addr32 text =
        eyes != 0 && player->anim < count ? rd32(ptr32<uint8_t>(eyes + 4u * player->anim, 4)) : 0;
    if (text != 0 && player->frame >= 0) {
        const char* s = ptr32<const char>(text);
        // The string was checked at load to end inside the file; frames past it have no override.
        if (size_t(player->frame) < std::strlen(s) && s[player->frame] != '_') {
            // 'C' shows face frame 1, 'H' frame 2, and any other character frame 0.
            const char c = s[player->frame];
            playerSetFaceFrame(player, c == 'C' ? 1 : c == 'H' ? 2 : 0);
            return;
        }
    }
    if (blinkCountdown != 0) {
        blinkCountdown -= 1;
        // A blink started with 3 shows face frame 1 when it starts, then 1 again at count 2, 2 at
        // count 1 and 0 at count 0. Outside a blink each frame has a 1 in 32 chance of starting
        // one.
        playerSetFaceFrame(player, blinkCountdown == 2 ? 1 : blinkCountdown == 1 ? 2 : 0);
    } else if ((crt::rand() & 31) == 0) {
        playerSetFaceFrame(player, 1);
        blinkCountdown = 3;
    } else {
        playerSetFaceFrame(player, 0);
    }
}

void playerUpdateLipSync(GameState* gs, PlayerState* ps) {
    PointEntry* pose = lookPose(ps);
    if (pose == nullptr) return;
    const uint8_t* bytes = nullptr;
    int32_t n = 0;
    uint32_t start = 0;
    if (voiceState == 3 && gPlayerNeighbours.voiceLipSync(&bytes, &n, &start) && bytes != nullptr && n >= 1) {
        // One byte covers two ticks of level time, read one entry ahead: 10 ticks after the start
        // give entry 6. The clamp holds the last entry once the voice outlasts its data.
        const int32_t i = std::clamp<int32_t>((int32_t(gs->levelTime - start) >> 1) + 1, 0, n - 1);
        // A byte of 255 becomes 1020, just under a quarter turn of 1024 in 12-bit angles.
        pose[2].x = int16_t(bytes[i] * 4);
    } else {
        pose[2].x = 0;
    }
}

void playerUpdateAttachments(Object* player, GameState*, PlayerState* ps) {
    const Addr32 lists = ps->u32(pst::kAttachLists);
    const uint32_t count = player->def != nullptr ? player->def->animCount() : 0;
    const Addr32 list =
        lists != 0 && player->anim < count ? rd32(ptr32<uint8_t>(lists + 4u * player->anim, 4)) : 0;
    if (list == 0) {
        clearMovingSlots(ps);
        return;
    }
    // Walk until the summed frame counts reach the current frame or the list ends, then step back one
    // record unless the frame is 0: that record names the two attachments. An empty list is no list.
    if (rd32(ptr32<uint8_t>(list, 4)) == 0) {
        clearMovingSlots(ps);
        return;
    }
    Addr32 rec = list;
    int32_t sum = 0;
    // With counts 10 and 5, frame 7 stops after the first record and steps back to it; frame 10
    // still belongs to the first and frame 12 to the second. Frames past 15 stop at the zero count
    // and step back to the last record.
    while (rd32(ptr32<uint8_t>(rec, 4)) != 0 && sum < player->frame) {
        // The cap keeps a huge unsigned count from turning the signed sum negative.
        sum += int32_t(std::min<uint32_t>(rd32(ptr32<uint8_t>(rec, 4)), 0x7FFF));
        rec += pst::kAttachRecordBytes;
    }
    if (player->frame != 0) rec -= pst::kAttachRecordBytes;
    const uint8_t* r = ptr32<uint8_t>(rec, pst::kAttachRecordBytes);
    // A record is a 4-byte frame count followed by two 12-byte slots, each copied whole with its
    // word and name.
    std::memcpy(ps->slot(1), r + 4, 12);
    std::memcpy(ps->slot(2), r + 16, 12);
}

// Places the held object at the translation of the hero segment that carries it, replacing
// whatever position it had. Nothing happens without a held object, segment transforms or a valid
// segment index.
void playerMountHeld(Object* player, PlayerState* ps) {
    const Addr32 held = ps->u32(pst::kHeldObject);
    if (held == 0 || player->segmentXforms == nullptr) return;
    const Model* model = defModel(player->def, 0);
    const int32_t seg = ps->i16(pst::kHeldSegment);
    if (model == nullptr || seg < 0 || uint32_t(seg) >= model->segmentCount()) return;
    const MatrixRecord& m = player->segmentXforms[seg];
    ptr32<Object>(held)->pos = SVector{int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
}

void playerSelectLevelOfDetail(Object* player, GameState* gs, PlayerState* ps) {
    if (gs->levelExitRequest != 0 || gs->camera == nullptr) return;
    // 64-bit arithmetic is needed: a difference of two 16-bit coordinates can reach 65535, and its
    // square does not fit in a signed 32-bit integer.
    const int64_t dx = int64_t(gs->camera->position.x) - player->pos.x;
    const int64_t dy = int64_t(gs->camera->position.y) - player->pos.y;
    const int64_t dz = int64_t(gs->camera->position.z) - player->pos.z;
    const int64_t d2 = dx * dx + dy * dy + dz * dz;
    // Starts from the middle model. Without one the near model is used at any distance, and beyond
    // the far limit a missing far model leaves the middle one in place.
    Addr32 choice = ps->u32(pst::kMiddleModel);
    if (d2 < kNearLimitSq || choice == 0)
        choice = ps->u32(pst::kNearModel);
    else if (d2 > kFarLimitSq && ps->u32(pst::kFarModel) != 0)
        choice = ps->u32(pst::kFarModel);
    setDefModel0(player->def, choice);
}

void playerApplyLevelPowers(Object* player) {
    const GameState* gs = gGameState;
    if (gs == nullptr) return;
    const int32_t level = gs->currentLevel;
    uint32_t& flags = playerFlagsWord(player);
    // Levels 0 to 13 use two silver bits each, so level 3 reads bits 6 and 7. Levels 14 to 22 use
    // gold bits 0 to 8, while 26 to 29 use the gold bit of their own number; 23 to 25 grant
    // nothing. Bits are only added here.
    if (level < 14) {
        if (gs->silverMask & (1u << (2 * level))) flags |= PF_SILVER_1;
        if (gs->silverMask & (1u << (2 * level + 1))) flags |= PF_SILVER_2;
    } else if (level <= 22) {
        if (gs->goldMask & (1u << (level - 14))) flags |= PF_POWER_UNLOCKED;
    } else if (level >= 26 && level <= 29) {
        if (gs->goldMask & (1u << level)) flags |= PF_POWER_UNLOCKED;
    }
}

void playerDebugWarpCheckpoint(Object* player, PadState* pad, LevelHeader* level, GameState* gs) {
    if (level == nullptr || !(pad->pressed & kPadDebugWarp)) return;
    const bool right = pad->pressed & PAD_RIGHT, left = pad->pressed & PAD_LEFT;
    if (!right && !left) return;
    const uint8_t* header = reinterpret_cast<const uint8_t*>(level);
    const int32_t count = int32_t(rd32(header + lvh::kCheckpointCount));
    const Addr32 list = rd32(header + lvh::kCheckpoints);
    if (count < 1 || list == 0) return;
    // The index names the checkpoint to visit next, and an index outside the list restarts from an
    // end. With 5 checkpoints, right at 4 warps to 4 and leaves 5, so the next right warps to 0
    // and leaves 1. Left at 0 leaves -1, and the next left warps to 4. If both directions are
    // pressed, right wins.
    int32_t& i = gs->checkpointIndex;
    int32_t target;
    if (right) {
        if (i < 0 || i >= count) {
            target = 0;
            i = 1;
        } else {
            target = i++;
        }
    } else {
        if (i < 0 || i >= count) {
            target = count - 1;
            i = count - 2;
        } else {
            target = i--;
        }
    }
    const uint8_t* c = ptr32<uint8_t>(list + 8 * uint32_t(target), 8);
    const SVector to{rdI16(c), rdI16(c + 2), rdI16(c + 4)};
    // Computed before pos changes, so the segment transforms can be shifted by the same distance
    // as the body.
    const SVector delta{int16_t(to.x - player->pos.x), int16_t(to.y - player->pos.y),
                        int16_t(to.z - player->pos.z)};
    player->pos = to;
    gPlayerNeighbours.cameraSetMovedWord(gs, 1);
    moveCollisionFaces(player, delta, gs);
}

// The update -----------------------------------------------------------------------------------------

int32_t playerStateIndex(uint32_t state) {
    // Turns a one-bit state word into its handler index, the position of the highest set bit: 8
    // gives 3, while 0 and 1 both give 0.
    int32_t index = 0;
    while (state > 1) {
        state >>= 1;
        ++index;
    }
    return index;
}

void playerUpdate(GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    PadState* pad = playerPad(gs, player);
    // The set-up has already used this flag; clearing it here lets the next level start from its
    // own position.
    if (gs->stateFlags & kStateDebugStart) {
        setLevelPitDepth(gs, kNoPit);
        gs->stateFlags &= ~kStateDebugStart;
    }
    if (gs->lives < 1 || gs->gameMode == GAME_MODE_PAUSE) return;
    // During the tally the hero is frozen: the camera still reads input, but of the state handlers
    // just the level-complete one runs, and the speed steps stay at 0.
    if (gs->tallyMode == 1) {
        gPlayerNeighbours.cameraPlayerInput(gs);
        ps->setI16(pst::kSpeedIndex, 0);
        ps->setI16(pst::kSpeedStepFrame, 0);
        if (playerStateWord(player) == PS_LEVEL_COMPLETE)
            if (PlayerHandler h = PlayerStateHandler[playerStateIndex(PS_LEVEL_COMPLETE)])
                h(player, gs, ps, pad);
        return;
    }
    // Comes before everything that reads the position, so the whole frame works with the moved
    // hero.
    applyPendingMove(player, gs, ps);
    if (!(gs->stateFlags & STATE_NORMAL_PLAY)) playerDebugWarpCheckpoint(player, pad, gs->levelHeader, gs);
    // Cleared before animate, so that a set bit later in the frame belongs to this frame's
    // animation step.
    player->flags2 &= ~uint32_t(OBJ2_ANIM_ENDED);
    playerFlagsWord(player) &= ~PF_SKIP_FRAME;
    animate(player, ps);
    actionWords(player, ps);
    // Has to follow actionWords, which compares pos with the old refPos. From here on refPos is
    // the position before this frame's own movement.
    player->refPos = player->pos;
    for (int a = 0; a < 3; ++a)
        ps->setI16(pst::kPrevRotation + 2 * uint32_t(a), (&player->rot.x)[a]);
    playerMountHeld(player, ps);
    playerUpdateAttachments(player, gs, ps);
    playerBlinkInvulnerable(player, gs, ps);
    // Must precede the face restore below, because headFaceRecord reads the head segment's polygon
    // range that this call puts back. It also hides the tail and second mesh before the handlers
    // run, which may show them again.
    playerUpdateMeshSlots(ps);
    playerRestoreFaceTexture(headFaceRecord(ps), ps->u16(pst::kHeadTexture), 102, 10404);
    player->points = lookPose(ps);

    // A path ride carries the hero in place of its own movement, in the modes it can move in.
    const int32_t mode = playerMovementMode(player);
    if (playerFollowing(player) && (mode == PLAYER_MODE_NORMAL || mode == PLAYER_MODE_WALL))
        playerFollowStep(player, gs, ps, pad);
    else if (mode >= 0 && mode < kPlayerModes && PlayerModeHandler[mode] != nullptr)
        PlayerModeHandler[mode](player, gs, ps, pad);

    // A handler can end the frame here by setting PF_SKIP_FRAME, which was cleared before it ran,
    // or by taking the last life.
    if (gs->lives < 1 || (playerFlagsWord(player) & PF_SKIP_FRAME)) return;
    gPlayerNeighbours.cameraPlayerInput(gs);
    // Read before the contact bits are cleared below. Landing, except in the slider state, or
    // being on a wall gives control back to the real pad.
    const bool onGround = ps->u16(pst::kContactFlags) & CONTACT_ON_GROUND;
    if ((onGround && playerStateWord(player) != PS_SLIDER) || playerMovementMode(player) == PLAYER_MODE_WALL)
        player->flags &= ~kPlayerHoldFlag;
    if (!(gs->stateFlags & (STATE_FREEZE | STATE_ONE_FRAME))) timers(player, gs, ps);
    if (playerMovementMode(player) != PLAYER_MODE_WALL)
        ps->setI16(pst::kContactFlags, ps->u16(pst::kContactFlags) & ~0x7Fu);
    // Read again, because the handler or a timer may have changed the mode since the start of the
    // frame. The two death modes are left out, so a death already under way is not started afresh
    // below the pit.
    const int32_t m = playerMovementMode(player);
    if (m != PLAYER_MODE_DYING && m != PLAYER_MODE_DEATH_WAIT && player->pos.z < levelPitDepth(gs)) {
        pitDeath(player, gs);
        return;
    }
    playerUpdateLipSync(gs, ps);
    playerFlagsWord(player) &= ~(PF_FRAME_200 | PF_FRAME_40000000);
    if (gs->hitPoints == 1) hudShowHitPoints(gs);
    playerSelectLevelOfDetail(player, gs, ps);
    // Sets the face after the earlier restore of the head texture, so the eye frame chosen here is
    // the one that stays for this frame.
    playerUpdateBlink(player, gs, ps);
}
