/*
 * Gives the rest of the game its handle on the hero: thin forwarding calls, predicates, mode
 * switches and effects that reach him mostly through gGameState. Riding a carrier takes two steps
 * that share state: objectTouchPlayer stores the hero's place and heading relative to the carrier
 * and sets OBJ_PLAYER_ON, then objectCarryPlayer turns that place back into world coordinates and
 * clears the flag, so a further carry needs a fresh touch. playerAdjustHeading turns the hero
 * along, using the stored heading pair. Functions that compare an object with hero() have to rule
 * out null as well, since hero() is itself null without a game.
 */
#include "game/player/playerservices.h"

#include <algorithm>
#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/rotation.h"
#include "game/events/signal.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/player/playerhooks.h"
#include "game/player/playerpower.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"
#include "game/render/segxform.h"

namespace {

constexpr int kWhackRow = 12;
constexpr int kPuffRow = 7;
constexpr int kSplatRow = 8;
constexpr int kLookPoseEntries = kCameraLookPoses;
constexpr uint32_t kCameraEntryCodes[4] = {10, 11, 12, 13};
constexpr uint16_t kSecondRotation = 0x1000;
constexpr uint16_t kJawCode = 14;
constexpr int kCarrierEulerYaw = 2;

GameState* game() {
    return gGameState;
}

// The rotation of a carrier's root transform: the frame in which the hero's place on it is kept, so
// that boarding and carrying agree on every kind of turn (its own angles, its Placement's, its key
// set's matrix).
void carrierRotation(const Object* carrier, int16_t r[3][3]) {
    // The copy is sized by root.m because r, as a parameter, is only a pointer. The record's
    // translation is left behind; objectCarryPlayer adds the carrier's position separately.
    MatrixRecord root;
    objectRootTransform(carrier, &root);
    std::memcpy(r, root.m, sizeof root.m);
}

// A carrier's heading: the angle about z of its rotation (Euler order 21), 0..4095.
int16_t carrierYaw(const int16_t r[3][3]) {
    EulerAngles e;
    matrixToEuler(r, e, kEulerRotMatrixOrder);
    return int16_t(e[kCarrierEulerYaw] & 4095);
}

Object* hero() {
    return gGameState != nullptr ? gGameState->player : nullptr;
}

// Model `index` of the level's type at SpawnTable `row`, or null when the level lacks it.
const Model* spawnTableModel(int row, uint32_t index) {
    const ObjectDef* def = SpawnTable[row].def;
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    // Entries are 32-bit addresses, so index 5 is read 20 bytes into the table. The caller must
    // pass an index that the type's table has.
    return ptr32<const Model>(rd32(ptr32<uint8_t>(def->modelTable() + 4 * index, 4)));
}

bool holdingFirePower(const PlayerState* ps) {
    const Addr32 held = ps != nullptr ? ps->u32(pst::kHeldObject) : 0;
    return held != 0 && objectIsNamed(ptr32<const Object>(held), "fpower__");
}

// An absent primitive yields 0, which fails the attack tests for 8 and above but still counts as
// below 8 in objectTouchPlayer's hurt test.
uint8_t primIdByte(Addr32 prim) {
    return prim != 0 ? rd8(ptr32<uint8_t>(prim + coll::kSphereKind + 1, 1)) : 0;
}

// The hero's ground is probed every frame unless it is held or its wall tests are off.
bool playerProbesEveryFrame(const Object* player) {
    // The accessors hand out writable references, so const is cast away; nothing is written here.
    Object* p = const_cast<Object*>(player);
    return playerMovementMode(p) != PLAYER_MODE_HELD && !(playerFlagsWord(p) & PF_NO_WALL_TESTS);
}

} // namespace

// Wrappers --------------------------------------------------------------------------------------------

void callCopyPlayerParams(const CollisionProbe* probe) {
    PlayerState* ps = playerState(game());
    if (ps == nullptr || probe == nullptr) return;
    // Each half is narrowed to 16 unsigned bits before packing, or a negative x would spread its
    // sign over y: x = -1 and y = 2 give 0x0002FFFF. The last three words are written as zero
    // rather than left as they were.
    const uint32_t words[pst::kGroundQueryWords] = {
        uint32_t(probe->state),
        probe->hitPrim,
        addr32(probe->hitObject),
        uint32_t(uint16_t(probe->normal.x)) | uint32_t(uint16_t(probe->normal.y)) << 16,
        uint32_t(uint16_t(probe->normal.z)),
        uint32_t(uint16_t(probe->contact.x)) | uint32_t(uint16_t(probe->contact.y)) << 16,
        uint32_t(uint16_t(probe->contact.z)),
        probe->flags,
        0,
        0,
        0};
    for (uint32_t i = 0; i < pst::kGroundQueryWords; ++i)
        ps->setU32(pst::kGroundQuery + 4 * i, words[i]);
}

void playerInstallRenderServices() {
    gRenderServices.callPlayerGetWhackEffect = playerGetWhackEffect;
    gRenderServices.callCopyPlayerParams = callCopyPlayerParams;
    gRenderServices.playerProbesEveryFrame = playerProbesEveryFrame;
    gObjectServices.callObjectCarryPlayer = callObjectCarryPlayer;
    gObjectServices.callObjectTouchPlayer = callObjectTouchPlayer;
}

// The hooks go in before the set-up runs, so code it calls can already reach the hero through the
// service tables.
void callPlayerLevelSetup(GameState*) {
    playerInstallRenderServices();
    playerLevelSetup();
}
void callPlayerUpdate(GameState* gs) {
    playerUpdate(gs);
}
void callPlayerCollide(Object* player, GameState* gs) {
    playerCollide(player, gs);
}
void callPlayerInteract(GameState* gs) {
    playerInteract(gs);
}
void callPlayerSetLookPose(Object* player, int16_t* pitch, int16_t* heading, GameState* gs) {
    playerSetLookPose(player, pitch, heading, gs);
}
bool callPlayerCanAct(GameState*) {
    return playerCanAct();
}
// playerSetModeWarp compares its argument with gGameState's player, so a player object that is not
// the current hero is left alone.
void callPlayerSetModeWarp(GameState* gs) {
    if (gs != nullptr) playerSetModeWarp(gs->player);
}
void callPlayerSetModeNormal(GameState* gs) {
    if (gs != nullptr) playerSetModeNormal(gs->player);
}
void callPlayerAdjustHeading(int32_t angle) {
    playerAdjustHeading(angle);
}
void callObjectCarryPlayer(Object* obj, GameState* gs) {
    objectCarryPlayer(obj, gs);
}
void callObjectTouchPlayer(Object* obj, GameState* gs) {
    objectTouchPlayer(obj, gs);
}
const Model* callPlayerGetWhackEffect(Object* obj, int16_t scale[3], int32_t* flag) {
    return playerGetWhackEffect(obj, scale, flag);
}
int32_t playerHurtByObject(Object* source, GameState* gs) {
    return playerHurtDefault(source, gs);
}

// Look pose -------------------------------------------------------------------------------------------

PointEntry* playerCameraLookPose() {
    GameState* gs = game();
    return gs != nullptr && gs->camera != nullptr ? gs->camera->lookPose : nullptr;
}

// Clamping comes before the camera check, so the caller's angles are limited even when there are
// no entries to fill. Entries 0 to 7 form four pairs, one per camera code: the first of a pair
// takes -3/16 of the pitch in x, the second 3/16 of the heading in z. A pitch of 512 gives -96 and
// a heading of 2048 gives 384. Entry 8 is the jaw and entry 9 ends the list.
void playerSetLookPose(Object* player, int16_t* pitch, int16_t* heading, GameState*) {
    *pitch = std::clamp<int16_t>(*pitch, -768, 512);
    *heading = std::clamp<int16_t>(*heading, -2048, 2048);
    PointEntry* entries = playerCameraLookPose();
    if (entries == nullptr) return;
    // Only some fields are assigned below, so whatever the others held before would otherwise stay
    // in the pose.
    std::memset(entries, 0, sizeof(PointEntry) * kLookPoseEntries);
    for (int k = 0; k < 4; ++k) {
        entries[2 * k].x = int16_t(*pitch * -3 / 16);
        entries[2 * k].id = uint16_t(kCameraEntryCodes[k]);
        entries[2 * k + 1].z = int16_t(*heading * 3 / 16);
        entries[2 * k + 1].id = uint16_t(kSecondRotation | kCameraEntryCodes[k]);
    }
    // The jaw's x comes from the third entry of the hero's own list, the last of the three that
    // playerValidateHeroImage checks for. Another object, or a hero without a list, gets 0.
    const PlayerState* ps = player == hero() ? playerStateOf(player) : nullptr;
    const PointEntry* own = ps != nullptr && ps->u32(pst::kLookPose) != 0
                                ? ptr32<const PointEntry>(ps->u32(pst::kLookPose), 3)
                                : nullptr;
    entries[8].x = own != nullptr ? own[2].x : 0;
    entries[8].id = kJawCode;
    entries[9].id = kPointTableEnd;
    // The hero now points at entries reached through the camera; playerSetModeNormal puts his own
    // list back.
    if (player != nullptr && player == hero()) player->points = entries;
}

// Predicates ------------------------------------------------------------------------------------------

bool playerCanAct() {
    // The state word must equal PS_IDLE exactly, so a hero in normal mode who is in another state
    // is refused, as is one with a non-zero warp counter.
    Object* player = hero();
    const PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return false;
    return playerMovementMode(player) == PLAYER_MODE_NORMAL && playerStateWord(player) == PS_IDLE &&
           !(ps->u16(pst::kActionFlags) & ACTION_ASKED_LAST) && game()->warpCounter == 0;
}

// Two null pointers would compare equal, hence the separate null test on other. Only id 8 counts
// here, whereas objectTouchPlayer can kill on 8 and above.
bool contactIsPlayerAttack(const CollisionRecord* record, const GameState* gs) {
    return record != nullptr && gs != nullptr && record->other == gs->player && record->other != nullptr &&
           record->otherKind == CONTACT_SPHERE && primIdByte(record->otherPrim) == 8;
}

bool contactIsPlayerBump(const CollisionRecord* record, const GameState* gs) {
    return record != nullptr && gs != nullptr && record->other == gs->player && record->other != nullptr &&
           record->otherKind == 4;
}

// A non-zero kInvulnerable protects whatever its sign, and playerClearWarpWords resets it. Without
// a hero the answer is false.
bool playerIsInvulnerable() {
    Object* player = hero();
    const PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return false;
    const int32_t mode = playerMovementMode(player);
    return mode == PLAYER_MODE_DYING || mode == PLAYER_MODE_DEATH_WAIT || ps->i16(pst::kInvulnerable) != 0;
}

bool objectIsGrounded(const Object* obj) {
    if (obj == nullptr) return false;
    if (obj == hero()) {
        const int32_t mode = int32_t(obj->script[kPlayerModeWord]);
        if (mode == 1 || mode == 0x8000) return true;
        const PlayerState* ps = playerStateOf(obj);
        return ps != nullptr && (ps->u16(pst::kContactFlags) & CONTACT_GROUNDED);
    }
    // Another object's type data is not a PlayerState: only its mode word counts.
    const int32_t mode = int32_t(obj->script[kPlayerModeWord]);
    return mode == 1 || mode == 0x8000;
}

// Mode switches ---------------------------------------------------------------------------------------

void playerSetModeWarp(Object* obj) {
    if (obj == nullptr || obj != hero()) return;
    playerMovementMode(obj) = PLAYER_MODE_WARP;
    obj->anim = 0;
}

// Besides the mode, this undoes playerSetLookPose: the pose list goes back to the hero's own, or
// to none when he has no list. The animation is left as it is, unlike in playerSetModeWarp.
void playerSetModeNormal(Object* obj) {
    if (obj == nullptr || obj != hero()) return;
    playerMovementMode(obj) = PLAYER_MODE_NORMAL;
    const PlayerState* ps = playerStateOf(obj);
    if (ps != nullptr)
        obj->points = ps->u32(pst::kLookPose) != 0 ? ptr32<PointEntry>(ps->u32(pst::kLookPose), 3) : nullptr;
}

// Turns the hero with his carrier: the result is his heading when the pair was stored plus the
// carrier's turn since then. With A = 4000, B = 100 and an angle of 300 the sum is 4200, which the
// mask wraps to 104. While the stick angle is non-zero the heading is left alone.
void playerAdjustHeading(int32_t angle) {
    PlayerState* ps = playerState(game());
    if (ps == nullptr || ps->i16(pst::kStickAngle) != 0) return;
    ps->setI16(pst::kHeading, (angle + ps->i16(pst::kHeadingOffsetA) - ps->i16(pst::kHeadingOffsetB)) & 4095);
}

// Carry and touch -------------------------------------------------------------------------------------

void objectCarryPlayer(Object* obj, GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    PlayerState* ps = playerStateOf(player);
    if (obj != nullptr && ps != nullptr && obj != player && (obj->flags & OBJ_PLAYER_ON)) {
        // The hero's displacement from refPos is set aside and added to the carried position, so
        // it is not lost when pos is rebuilt from the carrier.
        const SVector m{int16_t(player->pos.x - player->refPos.x), int16_t(player->pos.y - player->refPos.y),
                        int16_t(player->pos.z - player->refPos.z)};
        int16_t r[3][3];
        carrierRotation(obj, r);
        const int32_t off[3] = {ps->i16(pst::kCarrierOffset), ps->i16(pst::kCarrierOffset + 2),
                                ps->i16(pst::kCarrierOffset + 4)};
        int32_t rotated[3];
        // Matrix entries are fixed point with 4096 as one, hence the shift by 12. For a quarter
        // turn with first rows (0, -4096, 0) and (4096, 0, 0), an offset of (100, 0, 0) becomes
        // (0, 100, 0).
        for (int i = 0; i < 3; ++i)
            rotated[i] = (r[i][0] * off[0] + r[i][1] * off[1] + r[i][2] * off[2]) >> 12;
        playerAdjustHeading(carrierYaw(r));
        player->pos = SVector{int16_t(rotated[0] + obj->pos.x + m.x), int16_t(rotated[1] + obj->pos.y + m.y),
                              int16_t(rotated[2] + obj->pos.z + m.z)};
    }
    if (obj == nullptr) return;
    // The marks are dropped whether or not the hero was carried. objectTouchPlayer has to set them
    // again, so an object he has left stops moving him.
    obj->flags &= ~uint32_t(OBJ_PLAYER_ON | 0x80000000u);
    obj->flags2 &= ~uint32_t(0x1 | 0x2 | 0x1000000);
}

// Turns one contact record into effects in a fixed order: kill, hurt, carry, marks, signal. A kill
// returns at once, so the object then neither hurts nor carries. Without a collision record
// nothing happens, and marks set earlier stay.
void objectTouchPlayer(Object* obj, GameState* gs) {
    Object* player = gs != nullptr ? gs->player : nullptr;
    const CollisionRecord* c = obj != nullptr ? obj->collision : nullptr;
    if (c == nullptr || obj->def == nullptr || obj == player) return;
    PlayerState* ps = playerStateOf(player);
    const uint32_t type = obj->def->flags();
    const bool byPlayer = player != nullptr && c->other == player;
    const uint8_t id = primIdByte(c->otherPrim);
    // Type bit 0x40000 lets a sphere with id 8 or more kill in any player state; 0x100000 allows
    // it only during PS_DUCK_JUMP.
    if (byPlayer && c->otherKind == CONTACT_SPHERE && id >= 8 &&
        ((type & 0x40000) || ((type & 0x100000) && playerStateWord(player) == PS_DUCK_JUMP))) {
        // This stream lies 4 bytes into params itself and is started before the kill; type bit
        // 0x20000000 holds it back.
        if ((type & 0x4000000) && obj->params != 0 && !(type & 0x20000000))
            signalRunStream(obj, obj->params + 4, nullptr);
        objectKillUnlessDead(obj);
        return;
    }
    // Spheres below id 8 hurt and those from 8 up do not, so striking the object with an attack
    // sphere costs the hero nothing here.
    if ((type & 0x80000) && byPlayer && (c->otherKind == 4 || (c->otherKind == CONTACT_SPHERE && id < 8)))
        playerHurtByObject(obj, gs);
    if (byPlayer && c->otherKind == 4) {
        if ((type & 0x400) && ps != nullptr) {
            // The place is measured anew while the stick angle is non-zero or ACTION_ASKED_LAST is
            // clear. Otherwise the old offset stays, so the rounding of the shifts below is not
            // repeated and cannot build up into drift.
            if (ps->i16(pst::kStickAngle) != 0 || !(ps->u16(pst::kActionFlags) & ACTION_ASKED_LAST)) {
                // The hero's place and the carrier's heading in the carrier's own frame: the inverse of
                // its root transform takes the hero's position there.
                MatrixRecord root, inverse;
                objectRootTransform(obj, &root);
                matrixFromTransform(&inverse, &root);
                const int32_t p[3] = {player->pos.x, player->pos.y, player->pos.z};
                for (int i = 0; i < 3; ++i) {
                    // The inverse's translation is already in the carrier's frame, so it is added
                    // after the rotation and the shift.
                    const int32_t local =
                        ((inverse.m[i][0] * p[0] + inverse.m[i][1] * p[1] + inverse.m[i][2] * p[2]) >> 12) +
                        inverse.t[i];
                    ps->setI16(pst::kCarrierOffset + 2 * uint32_t(i), local);
                }
                int16_t r[3][3];
                carrierRotation(obj, r);
                // These two belong together: playerAdjustHeading uses only their difference, so
                // both must be taken at the same moment.
                ps->setI16(pst::kHeadingOffsetA, ps->i16(pst::kHeading));
                ps->setI16(pst::kHeadingOffsetB, carrierYaw(r));
            }
            ps->setI16(pst::kActionFlags, ps->u16(pst::kActionFlags) | ACTION_ASKED);
            // Set again on each carrier touch, even when the old offset is kept, because
            // objectCarryPlayer clears the flag.
            obj->flags |= OBJ_PLAYER_ON;
            ps->setU32(pst::kCarrier, addr32(obj));
        }
        // Kind 4 marks the object whether or not it is a carrier; the tests below may take the
        // mark off or turn it into a signal.
        obj->flags |= 0x80000000u;
    }
    if (byPlayer && c->otherKind == CONTACT_SPHERE && id == 8)
        obj->flags2 |= playerStateWord(player) == PS_BOUNCE ? 0x2u : 0x1u;
    // Types with this bit ignore a touch while the hero is in one of these states or a bounce is
    // marked. The mark must come off before the next test, or the signal would still fire.
    if ((obj->def->flags2() & 0x20) && (obj->flags & 0x80000000u) && player != nullptr) {
        const uint32_t s = playerStateWord(player);
        if ((obj->flags2 & 0x2) || (s & (PS_BOUNCE | PS_REBOUND | PS_JUMP | PS_STOP | PS_LAND)))
            obj->flags &= ~0x80000000u;
    }
    // The mark may date from an earlier touch, as this test does not ask who is in the current
    // record. Here the first word of params is an address and the stream starts 4 bytes past it,
    // unlike the kill stream.
    if ((obj->flags & 0x80000000u) && !(obj->flags & OBJ_KILLED) && (type & 0x400000) && obj->params != 0) {
        const Addr32 signal = rd32(ptr32<uint8_t>(obj->params, 4));
        if (signal != 0) signalRunStream(obj, signal + 4, nullptr);
    }
}

// Power timer -----------------------------------------------------------------------------------------

void playerSetPowerTimer(Object* obj, int32_t, int32_t frames) {
    PlayerState* ps = obj == hero() ? playerStateOf(obj) : nullptr;
    if (ps == nullptr) return;
    // The old value must be read before the new one is stored; renewing a running timer then
    // leaves the palette alone. The timer is 16 bits wide, so frames has to stay within 32767.
    if (ps->i16(pst::kPowerTimer) == 0) playerSwapPalette(obj, 0, 3);
    ps->setI16(pst::kPowerTimer, frames);
}

int16_t objectGetPowerTimer(const Object* obj) {
    const PlayerState* ps = obj != nullptr && obj == hero() ? playerStateOf(obj) : nullptr;
    return ps != nullptr ? ps->i16(pst::kPowerTimer) : 0;
}

// Effects and prizes ----------------------------------------------------------------------------------

const Model* playerGetWhackEffect(Object*, int16_t scale[3], int32_t* flag) {
    // The flame model needs both the fire power and a level that has it; otherwise the ordinary
    // whack is used. Flames get a scale of 8192, twice the whack's 4096. The scale may be null but
    // flag may not, and the result is null when the whack row has no model either.
    if (holdingFirePower(playerState(game())) && spawnTableModel(kFlameRow, 5) != nullptr) {
        *flag = 1;
        if (scale != nullptr) scale[0] = scale[1] = scale[2] = 8192;
        return spawnTableModel(kFlameRow, 5);
    }
    *flag = 0;
    if (scale != nullptr) scale[0] = scale[1] = scale[2] = 4096;
    return spawnTableModel(kWhackRow, 0);
}

void spawnImpactEffect(Object* obj, GameState* gs) {
    if (obj == nullptr || gFxSystem == nullptr) return;
    if (holdingFirePower(playerState(gs))) {
        fxShatterEffect(obj, 1, spawnTableModel(kFlameRow, 5), gFxSystem);
        fxShatterEffect(obj, 1, spawnTableModel(kFlameRow, 2), gFxSystem);
        return;
    }
    const Model* puff = spawnTableModel(kPuffRow, 0);
    const Model* splat = spawnTableModel(kSplatRow, 0);
    if (puff == nullptr || splat == nullptr) return;
    fxShatterEffect(obj, 1, puff, gFxSystem);
    fxShatterEffect(obj, 1, splat, gFxSystem);
}

void objectSetRewardGold(Object*) {
    // The argument plays no part: the prize goes to the hero. The word holds a single definition,
    // so a new reward replaces one not yet shown, and playerStartShowPrize later spawns it.
    Object* player = hero();
    if (player == nullptr) return;
    player->script[kPlayerPrizeWord] = addr32(objectDefFind("remgold_"));
    playerFlagsWord(player) |= PF_PRIZE_PENDING;
}

void playerStartShowPrize(Object* player, GameState*, PlayerState* ps, PadState*) {
    const Addr32 prize = player->script[kPlayerPrizeWord];
    if (prize == 0) return;
    Object* child = objectSpawnChild(player, ptr32<ObjectDef>(prize));
    // A full pool shows nothing now: the prize stays pending and is tried again next time.
    if (child == nullptr) return;
    // The hero changes state only now that the spawn has succeeded. Clearing the prize word below
    // keeps the same prize from being spawned twice.
    child->flags |= OBJ_KEEP_ALIVE;
    child->state() = 1;
    child->script[0] = 0;
    playerStateWord(player) = PS_SHOW_PRIZE;
    player->anim = 52;
    player->frame = 0;
    player->script[kPlayerPrizeWord] = 0;
    ps->setU32(pst::kPrizeObject, addr32(child));
}

// HUD -------------------------------------------------------------------------------------------------

void hudShowHitPoints(GameState* gs) {
    hudSetItem(HUD_HIT_POINTS, gs->hitPoints);
}

void hudShowCollectCounts(GameState* gs) {
    if (gs->currentLevel >= 26) return;
    // The word selects both counter and HUD item: 1 shows counter 0 in item 1, and so on up to 3.
    // Other values leave the HUD untouched.
    switch (gs->playerLevelWord) {
    case 1:
        hudSetItem(1, int32_t(gs->tierCounters[0]));
        break;
    case 2:
        hudSetItem(2, int32_t(gs->tierCounters[1]));
        break;
    case 3: {
        const int32_t total =
            gs->levelHeader != nullptr
                ? rdI32(reinterpret_cast<const uint8_t*>(gs->levelHeader) + lvh::kTierQuotas + 8)
                : 0;
        // The third tier is shown in rounds of total: with a total of 50, a count of 50 shows 50
        // and 53 shows 3. Testing for zero first also keeps the remainder from dividing by zero.
        const int32_t count = int32_t(gs->tierCounters[2]);
        // A zero total from the data shows the counter itself.
        hudSetItem(3, total == 0 || count == total ? count : count % total);
        break;
    }
    default:
        break;
    }
}

// Slide vector ----------------------------------------------------------------------------------------

void slopeSlideVector(const int16_t normal[3], int32_t out[3], int32_t speed) {
    // The two shifts add up to 24 because two components with 4096 as one are multiplied. Normal
    // (2896, 0, 2896) and speed 100 give t = 18100 and out[0] = 49. The second product is made in
    // 64 bits, since at full scale it would pass 32 bits from a speed of 2048. Flat ground and
    // upright walls both give no slide.
    const int32_t t = (normal[2] * speed) >> 4;
    out[0] = int32_t((int64_t(t) * normal[0]) >> 20);
    out[1] = int32_t((int64_t(t) * normal[1]) >> 20);
    out[2] = 0;
}

void playerClearWarpWords(GameState* gs) {
    PlayerState* ps = playerState(gs);
    if (ps == nullptr) return;
    ps->setI16(pst::kInvulnerable, 0);
    ps->setU32(pst::kExitTarget, 0);
}
