// The prize remotes and the extra life: a placed remote that the hero touches, and the prize sequence of
// whatever the hero was given (the prize circles the hero, then flies into it). The hero's code spawns
// the prize as its child in phase 1.
#include <algorithm>
#include <cstdlib>

#include "game/audio/sound.h"
#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objmove.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/shell/collect.h"
#include "platform/sys/crt.h"

namespace {

// The script state of one remote. A prize runs kStart, kCircling and kFlyingIn in that order and
// returns to kIdle just before it is killed; the function that ends a phase clears subState and
// ticks for the next one.
struct RemoteData {
    ScriptWords engine; // state: the phase; subState: 1 once the phase's first frame ran
    // The unit depends on the phase: circle adds 128 a frame, flyIn adds 1. It has to be zeroed
    // between the two, or flyIn would start far past its frame tests.
    int32_t ticks;
    int32_t oneUp;        // 1: an extra life (a type without type data)
    int32_t cameraPushed; // 1: the sequence took the camera and gives it back at its end
};

enum RemotePhase : int32_t { kIdle = 0, kStart = 1, kCircling = 2, kFlyingIn = 3 };
enum RemoteKind : uint32_t { kSilverRemote = 0, kGoldRemote = 1, kEndingRemote = 2 };

constexpr int32_t kTakenModel = 1; // the model that shows a remote as already taken
constexpr int32_t kRemoteSound = 2050;
constexpr int32_t kRemoteSoundPitch = -150;
constexpr int32_t kLifeSound = 2077;
constexpr int32_t kShowAnim = 52; // the hero's anim while it shows a prize
constexpr int32_t kWallAnim = 14;
constexpr int32_t kTickStep = 128;
// 12288 is also three full turns of 4096, because circle uses the tick count directly as its
// angle.
constexpr int32_t kCircleTicks = 12288; // 96 frames
constexpr int32_t kTurnAnimAt = 50;     // ticks / kTickStep at which the hero starts its show anim
constexpr int32_t kCircleScale = 2048;
constexpr int32_t kGrowStep = 682;
constexpr int32_t kShrinkStep = 256;
constexpr int32_t kHeightRule = 1234;
constexpr int32_t kSparkleLife = 30;
constexpr int16_t kSparkleRise = 96;
constexpr uint32_t kCameraPrizeLock = 0x100;
constexpr uint32_t kFlagsPrizeEnded = 0x400000;
constexpr int32_t kGoldBossFirst = 26, kGoldBossLast = 29;
constexpr int16_t kLevelCompleteTimer = -10;

bool hasTypeData(const Object* obj) {
    return obj->typeData != 0;
}
// The kind is the first 32-bit word of the type data. Check hasTypeData first: an extra life has
// no such data to read.
uint32_t remoteKind(const Object* obj) {
    return rd32(ptr32<uint8_t>(obj->typeData, 4));
}
bool wallMode(Object* player) {
    return playerMovementMode(player) == PLAYER_MODE_WALL;
}
// Words are 4 bytes apart, so index 2 reads at params + 8. The caller must have checked that
// params is not 0.
int32_t paramWord(const Object* obj, uint32_t index) {
    return rdI32(ptr32<uint8_t>(obj->params + 4 * index, 4));
}

// Throws one short-lived shard from an idle remote. Only silver and gold have an effect model; an
// ending remote, an extra life and a remote shown as taken give none.
void sparkle(Object* obj, GameState*) {
    if (!hasTypeData(obj) || gFxSystem == nullptr) return;
    const uint32_t kind = remoteKind(obj);
    const char* name = kind == kSilverRemote ? "remsfx__" : kind == kGoldRemote ? "remgfx__" : nullptr;
    const ObjectDef* def = name != nullptr ? objectDefFind(name) : nullptr;
    const Model* model = def != nullptr ? defModel(def, 0) : nullptr;
    if (model == nullptr || obj->model == kTakenModel) return;
    const SVector at{obj->pos.x, obj->pos.y, fx::trunc16(obj->pos.z + kSparkleRise)};
    FxParticle* p = fxShatterModel(&at, model, gFxSystem, kSparkleLife);
    if (p == nullptr) return;
    // The sideways speeds fall in -14 to 15 and the upward speed in 10 to 49; the acceleration of
    // -2 then pulls the shard back down.
    const int16_t vx = int16_t(15 - crt::rand() % 30);
    const int16_t vy = int16_t(15 - crt::rand() % 30);
    const int16_t vz = int16_t(crt::rand() % 40 + 10);
    fxSetVelocity(p, vx, vy, vz);
    fxSetAcceleration(p, 0, 0, -2);
}

constexpr int32_t kWhackaPairs = 16;
// 16 steps of 512 make two turns of 4096, so the burst has eight directions with two pairs in
// each.
constexpr int32_t kWhackaStep = 512; // angle between the burst's pairs
// Sine and cosine reach 4096, so the speed across peaks at 12 * 4096 / 512 = 96, and the upward
// speed runs from -96 + 20 = -76 to 96 + 20 = 116.
constexpr int32_t kWhackaSpeed = 12; // velocity: 12 * sin / 512 across, 12 * cos / 512 + 20 up
constexpr int32_t kWhackaRise = 20;
constexpr int16_t kWhackaDrift = 12;    // steps and life of the shrinking card
constexpr int32_t kWhackaBurstFrom = 4; // fly-in frames before the bursts start

// Null when the definition is not found; both spawners then do nothing.
const Model* whackaModel() {
    const ObjectDef* def = objectDefFind("whacka__");
    return def != nullptr ? defModel(def, 0) : nullptr;
}

// The card of a shard pair shrinks away over kWhackaDrift frames.
void whackaDrift(FxParticle* pair) {
    const int16_t scale[3] = {4096, 0, 4096};
    fxSetDrift(pair, scale, kWhackaDrift, kWhackaDrift);
    // A shatter gives two linked particles, and the drift is set on each separately. Without this
    // the second would not shrink with the first.
    if (FxParticle* partner = fxNext(pair)) fxSetDrift(partner, scale, kWhackaDrift, kWhackaDrift);
}

// One still shard pair left behind on the circle.
void remsilvSpawnWhacka(const SVector& at) {
    const Model* model = whackaModel();
    if (model == nullptr || gFxSystem == nullptr) return;
    FxEmitter* emitter = gScriptServices.fxAllocEmitter(gFxSystem);
    if (emitter == nullptr) return;
    if (FxParticle* pair = fxShatterTriangles(&at, model, gFxSystem, kWhackaDrift, emitter))
        whackaDrift(pair);
}

// A ring of 16 shard pairs thrown out and up in the object's own frame.
void remsilvSpawnWhackaBurst(Object* obj) {
    const Model* model = whackaModel();
    if (model == nullptr || gFxSystem == nullptr) return;
    FxEmitter* emitter = gScriptServices.fxAllocEmitter(gFxSystem);
    if (emitter == nullptr) return;
    int16_t m[3][3];
    objectRotation(obj, m);
    const SVector still{0, 0, 0};
    // A random start angle keeps the bursts of successive frames from lining up.
    int32_t angle = crt::rand() & 4095;
    for (int32_t i = 0; i < kWhackaPairs; ++i, angle += kWhackaStep) {
        const int32_t local[3] = {kWhackaSpeed * rsin(angle) / 512, 0,
                                  kWhackaSpeed * rcos(angle) / 512 + kWhackaRise};
        int32_t turned[3];
        // The velocity is built in the object's frame and turned by its rotation, so the ring
        // tilts with the remote, which flyIn has turned toward the camera.
        matrixApply12(m, local, turned);
        FxParticle* pair = fxShatterTriangles(&obj->pos, model, gFxSystem, kWhackaDrift, emitter);
        // When no pair can be had, the rest of the ring is dropped; the pairs already thrown keep
        // flying.
        if (pair == nullptr) return;
        const SVector v{fx::trunc16(turned[0]), fx::trunc16(turned[1]), fx::trunc16(turned[2])};
        fxSetMotion(pair, &v, &still);
        whackaDrift(pair);
    }
}

// Runs each frame of kStart until the hero is ready. The subState test keeps the explosion, the
// hiding and the voice call to the first frame, however long the wait lasts.
void startSequence(Object* obj, GameState* gs, RemoteData& s) {
    Object* player = gs->player;
    if (s.engine.subState == 0) {
        s.engine.subState = 1;
        if (gFxSystem != nullptr) fxExplodeModel(player, gFxSystem, obj->pos.x, obj->pos.y, obj->pos.z);
        obj->flags |= OBJ_HIDDEN;
        gScriptServices.voiceQueue(0);
    }
    const bool wall = wallMode(player);
    // Off the wall the sequence waits here for the hero's show anim. In wall mode it goes straight
    // on and leaves the camera alone.
    if (!wall && player->anim != kShowAnim) return;
    s.cameraPushed = 0;
    if (!wall) {
        const Addr32 signal = obj->params != 0 ? rd32(ptr32<uint8_t>(obj->params, 4)) : 0;
        CameraState* cam = gs->camera;
        // A placed remote whose first parameter word is not 0 signals the hero with it instead of
        // taking the camera. A child, or a remote with no signal, tries the camera.
        if (!(obj->flags & OBJ_CHILD) && signal != 0) {
            scriptSignalFlagged(player, signal);
        } else if (cam != nullptr && cam->mode != CAMERA_MODE_POLE && cam->mode != CAMERA_MODE_CINEMATIC &&
                   !(cam->lock & kCameraPrizeLock)) {
            if (cam->mode != 0 && cam->mode != 12 && cam->mode != 13)
                gScriptServices.cameraPushMode(cam, cam->mode, int32_t(cam->target));
            cameraSetMode(cam, 0);
            // The lock bit is also what the test above looks for, so the camera is not taken again
            // while a prize holds it. flyIn releases it when cameraPushed is set.
            cameraLock(cam, kCameraPrizeLock);
            s.cameraPushed = 1;
        }
    }
    // Leaving the show anim here lets circle start it afresh at frame 50, so that its end can time
    // the end of flyIn.
    player->anim = 0;
    player->frame = 0;
    obj->state() = kCircling;
    s.engine.subState = 0;
    s.ticks = 0;
    // Half of 4096. This also makes a child visible, since remsilvInit gave it scale 0.
    obj->scale = SVector{kCircleScale, kCircleScale, kCircleScale};
}

// The angle, in the ground plane, from the player toward the camera.
int32_t angleToCamera(const Object* player, const GameState* gs) {
    if (gs->camera == nullptr) return player->rot.z;
    return ratan2(gs->camera->position.y - player->pos.y, gs->camera->position.x - player->pos.x);
}

// Moves the prize in a spiral that closes on the hero while it rises, and turns him toward the
// camera meanwhile.
void circle(Object* obj, GameState* gs, RemoteData& s) {
    Object* player = gs->player;
    const bool wall = wallMode(player);
    obj->flags &= ~OBJ_HIDDEN;
    player->flags &= ~OBJ_HIDDEN;
    if (PlayerState* ps = playerStateOf(player)) ps->setU32(pst::kPrizeObject, addr32(obj));
    s.ticks += kTickStep;
    // The ticks were already advanced, so this holds on exactly one frame, at 50 * 128 = 6400, a
    // little past half of the 96 frames.
    if (s.ticks / kTickStep == kTurnAnimAt && !wall) {
        player->anim = kShowAnim;
        player->frame = 0;
    }
    const int32_t toCamera = angleToCamera(player, gs);
    obj->rot.z = int16_t((toCamera + 1024) & 4095);
    // The hero's target is an eighth of a turn (512 of 4096) short of the camera's direction,
    // while the remote itself is set a quarter turn from it.
    if (!wall) turnToward(&player->rot.z, (toCamera - 512) & 4095, 64);
    // The radius shrinks from (12288 - 128) / 32 = 380 on the first frame to 0 on the last. The
    // height meanwhile reaches 12288 / 16 = 768, or 384 for an extra life.
    const int32_t radius = (kCircleTicks - s.ticks) / 32;
    int32_t height = s.ticks / 16;
    // Parameter word 2 gives the height as a shift when word 1 holds kHeightRule; a shift of 5
    // ends at 384. The clamp keeps it within 0 to 31, as a wider shift of a 32-bit value is
    // undefined.
    if (s.oneUp)
        height = s.ticks / 32;
    else if (obj->params != 0 && paramWord(obj, 1) == kHeightRule)
        height = s.ticks >> std::clamp(paramWord(obj, 2), 0, 31);
    const int32_t offset[3] = {radius * rcos(s.ticks) >> 12, radius * rsin(s.ticks) >> 12, height};
    int16_t m[3][3];
    // The offset is turned by the hero's rotation, so the height follows his own up direction when
    // he is tilted.
    objectRotation(player, m);
    int32_t turned[3];
    matrixApply12(m, offset, turned);
    // Spawned before the position changes, so on every second frame the pair stays where the
    // remote was a frame ago and marks its path.
    if ((s.ticks / kTickStep) % 2 == 0) remsilvSpawnWhacka(obj->pos);
    obj->pos = SVector{fx::trunc16(player->pos.x + turned[0]), fx::trunc16(player->pos.y + turned[1]),
                       fx::trunc16(player->pos.z + turned[2])};
    if (s.ticks >= kCircleTicks) {
        obj->state() = kFlyingIn;
        s.engine.subState = 0;
        s.ticks = 0;
    }
}

// Shows the prize to the camera, waits for the hero's anim to end, then gives him back his state
// and removes the prize.
void flyIn(Object* obj, GameState* gs, RemoteData& s) {
    Object* player = gs->player;
    const bool wall = wallMode(player);
    if (s.engine.subState == 0) {
        s.engine.subState = 1;
        // The direction to the camera is taken once, on the first frame; the remote does not
        // follow later camera moves. With no camera it keeps its rotation.
        if (gs->camera != nullptr) {
            const int32_t dx = gs->camera->position.x - obj->pos.x, dy = gs->camera->position.y - obj->pos.y,
                          dz = gs->camera->position.z - obj->pos.z;
            obj->rot.x = int16_t((ratan2(dz, distanceEstimate(dx, dy, dz)) + 3072) & 4095);
            obj->rot.z = int16_t((ratan2(dy, dx) + 1024) & 4095);
        }
        if (s.oneUp) {
            // Inside the first-frame block, so one prize gives one life. At the maximum the count
            // stays put, but the sound and the HUD still run.
            gs->lives = std::min(gs->lives + 1, kPlayerMaxLives);
            if (!sfxIdPlaying(kLifeSound)) gScriptServices.soundPlayAt(obj, kLifeSound, 0, 127, 2500);
            gScriptServices.hudSetItem(0, gs->lives);
        }
    }
    // From 2048, three steps of 682 grow the remote to 4094 on frames 0 to 2; ten steps of 256
    // then bring it down to 1534 by frame 12.
    if (s.ticks < 3) {
        obj->scale = SVector{fx::trunc16(obj->scale.x + kGrowStep), fx::trunc16(obj->scale.y + kGrowStep),
                             fx::trunc16(obj->scale.z + kGrowStep)};
    } else if (s.ticks <= 12) {
        obj->scale = SVector{fx::trunc16(obj->scale.x - kShrinkStep), fx::trunc16(obj->scale.y - kShrinkStep),
                             fx::trunc16(obj->scale.z - kShrinkStep)};
        if (obj->scale.x < kShrinkStep) obj->flags |= OBJ_HIDDEN;
    }
    if (s.ticks >= kWhackaBurstFrom) remsilvSpawnWhackaBurst(obj);
    // On the wall there is no show anim to wait for, so the phase ends at tick 20. Elsewhere the
    // length is that of the anim, which circle started.
    const bool ended =
        wall ? s.ticks == 20 : player->anim == kShowAnim && (player->flags2 & OBJ2_ANIM_ENDED) != 0;
    if (ended) {
        PlayerState* ps = playerStateOf(player);
        // A gold remote ends the level; the other kinds and the extra life return the hero to
        // walking. The hasTypeData test must come first, because remoteKind reads through the type
        // data.
        if (hasTypeData(obj) && remoteKind(obj) == kGoldRemote) {
            playerStateWord(player) = PS_LEVEL_COMPLETE;
            if (ps != nullptr) {
                ps->setU32(pst::kExitTarget, 0);
                ps->setI16(pst::kStateTimer, kLevelCompleteTimer);
            }
        } else {
            playerStateWord(player) = PS_WALK;
            player->frame = 0;
        }
        if (!wall) {
            if (s.cameraPushed && gs->camera != nullptr) {
                cameraUnlock(gs->camera, kCameraPrizeLock);
                cameraPopMode(gs->camera);
            }
            player->anim = 0;
            if (ps != nullptr) {
                // circle turned the hero's rotation directly, so both headings are brought into
                // line with it; otherwise they would still hold the direction from before the
                // prize.
                ps->setI16(pst::kHeading, player->rot.z);
                ps->setI16(pst::kTargetHeading, player->rot.z);
            }
        } else {
            player->anim = kWallAnim;
        }
        obj->state() = kIdle;
        if (ps != nullptr) ps->setU32(pst::kPrizeObject, 0);
        // Clearing the pending flag lets remsilvCollide accept the next remote. Without it no
        // further remote could be picked up.
        playerFlagsWord(player) = (playerFlagsWord(player) & ~uint32_t(PF_PRIZE_PENDING)) | kFlagsPrizeEnded;
        obj->flags &= ~OBJ_KEEP_ALIVE;
        objectKill(obj);
        playerApplyLevelPowers(player);
        return;
    }
    s.ticks += 1;
}

} // namespace

// Sets the idle state and picks the model. With no hero the power flags count as 0, so the remote
// shows as not taken.
void remsilvInit(Object* obj, GameState* gs) {
    if (obj->flags & OBJ_IN_CLEANUP) return;
    RemoteData& s = scriptData<RemoteData>(obj);
    obj->state() = kIdle;
    s.ticks = 0;
    obj->model = 0;
    obj->flags |= OBJ_CLEANUP_INIT;
    const uint32_t heroFlags = gs->player != nullptr ? playerFlagsWord(gs->player) : 0;
    if (hasTypeData(obj)) {
        const uint32_t kind = remoteKind(obj);
        if (kind == kGoldRemote) {
            if (heroFlags & PF_POWER_UNLOCKED) obj->model = kTakenModel;
            // In levels 26 to 29 the gold bit is set as soon as the remote is set up, not when it
            // is touched: level 27 sets bit 27. countCollected counts these four bits.
            if (gs->currentLevel >= kGoldBossFirst && gs->currentLevel <= kGoldBossLast)
                gs->goldMask |= 1u << gs->currentLevel;
        } else if (kind == kSilverRemote) {
            // A child is the prize being shown, so it keeps its normal model even when the hero
            // already has the silver flag.
            if (!(obj->flags & OBJ_CHILD) && (heroFlags & PF_SILVER_1)) obj->model = kTakenModel;
        }
    }
    s.oneUp = hasTypeData(obj) ? 0 : 1;
    if (obj->flags & OBJ_CHILD) obj->scale = SVector{0, 0, 0};
}

// Books a touched remote in the game state and hands it to the hero. Only the hero's touch counts,
// and only while the remote is idle.
void remsilvCollide(Object* obj, GameState* gs) {
    Object* player = gs->player;
    if (obj->collision == nullptr || player == nullptr || obj->collision->other != player) return;
    // One prize at a time: until flyIn clears the pending flag, a touch is ignored and the remote
    // stays in place.
    if ((playerFlagsWord(player) & PF_PRIZE_PENDING) || obj->state() != kIdle) return;
    if (!sfxIdPlaying(kRemoteSound))
        gScriptServices.soundPlayAt(obj, kRemoteSound, kRemoteSoundPitch, 127, kCollectSoundRange);
    playerFlagsWord(player) |= PF_PRIZE_PENDING;
    // The word holds the definition's address, not the object's, because this object is killed
    // below.
    player->script[kPlayerPrizeWord] = addr32(obj->def);
    if (hasTypeData(obj)) {
        const int32_t level = gs->currentLevel;
        switch (remoteKind(obj)) {
        case kGoldRemote:
            // Bonus levels count from 14, so a level 16 in that range sets bit 2. Setting a bit
            // twice changes nothing, whereas the tier counter below goes up at each pickup.
            if (level >= kBonusLevelFirst && level <= kBonusLevelLast) gs->goldMask |= 1u << (level - 14);
            gs->tierCounters[1] += 1;
            break;
        case kSilverRemote:
            // Levels are two bits apart in the silver word: level 3 sets bit 6, and bit 7 is left
            // alone here.
            if (level < kBonusLevelFirst) gs->silverMask |= 1u << (2 * level);
            break;
        case kEndingRemote:
            gs->tallyEndingWord = int16_t(level);
            if (!(obj->flags & OBJ_CHILD)) {
                // These flags go into the definition and the placement, not the object, so they
                // outlast the kill. A child skips them.
                wr32(obj->def->raw + 48, obj->def->flags2() | DEF2_KEEP_SPAWNED);
                if (obj->placement != nullptr)
                    obj->placement->setFlags(obj->placement->flags() | PLACE_REMOVE_AT_ONCE);
            }
            break;
        default:
            break;
        }
    }
    // The kill comes last, since the code above still reads the object's type data, definition and
    // placement.
    objectKill(obj);
}

// Runs one phase function a frame. The hero is checked here once, and the phase functions use
// gs->player without a test of their own; a phase change takes effect on the next call.
void remsilvProcess(Object* obj, GameState* gs) {
    RemoteData& s = scriptData<RemoteData>(obj);
    if (gs->player == nullptr) return;
    switch (obj->state()) {
    case kIdle:
        sparkle(obj, gs);
        break;
    case kStart:
        startSequence(obj, gs, s);
        break;
    case kCircling:
        circle(obj, gs, s);
        break;
    case kFlyingIn:
        flyIn(obj, gs, s);
        break;
    default:
        break;
    }
}

// One row serves the silver, gold and ending remotes and the extra life; the functions tell them
// apart by the type data.
const ObjectScript kRemoteRows[] = {
    {"remsilv_", nullptr, remsilvInit, remsilvProcess, remsilvCollide},
    {},
};
