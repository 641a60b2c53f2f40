// The final boss's first stage: hover, swoop, knock-back, hit reaction, retreat, collapse.
#include "game/scripts/final/qorzull.h"

#include <algorithm>
#include <cstdlib>

#include "game/audio/objsound.h"
#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/routines/steer.h"
#include "platform/sys/crt.h"

namespace {

// Drives the boss's first stage as a state machine whose record the barrage code shares. The boss
// hovers, swoops at the hero, recovers, hovers and enters the barrage, which leads back to hover
// and swoop. An attack landing while it recovers or turns back knocks it away; if it then drifts
// into the inner circle it is hit, retreats, and goes on to another barrage or, after enough hits,
// floats to the centre and collapses into the second stage. State number and entry flag are set
// together, and the new state's set-up runs on the next frame.
enum QorAnim : int32_t {
    ANIM_FLOAT = 1,
    ANIM_HOVER = 2,
    ANIM_SWOOP = 4,
    ANIM_HIT = 6,
    ANIM_TURN = 7,
    ANIM_COLLAPSE = 9,
    ANIM_KNOCK_A = 10,
    ANIM_KNOCK_B = 11,
};
constexpr int32_t kSwoopEndFrame = 64, kSwoopAccelFrames = 40, kSwoopDip = 420, kSwoopSegment = 33;
constexpr int32_t kKnockDriftFrame = 15, kDriftLoopFrame = 35;
constexpr int32_t kHitRepeatFrame = 18, kHitRepeatTo = 10, kHitEndFrame = 21;
constexpr int32_t kRetreatFastFrom = 27, kRetreatFastTo = 49;
constexpr int32_t kCollapseFrames = 220, kCollapseEndFrame = 100, kSecondStageDrop = 1450;
constexpr int32_t kCollapseRadius = 10000;
constexpr int32_t kSoundVolume = 85, kSoundRange = 8000;
constexpr int32_t kCollapseSound = 2315, kStruckSound = 2319, kNoEffectSound = 2322, kRetreatSound = 2323,
                  kHurtSound = 2328;
constexpr uint8_t kSwoopPrimitive = 9, kAttackAbove = 5;

// These values outlive the boss object and are cleared by the level reset. The boss's init renews
// only the record and the boss reference. A savedHeroMode of -1 means that no mode is waiting to
// be given back.
struct FinalLevel {
    QorzullRecord record;
    ObjectRef boss;
    int32_t savedHeroMode = -1;
    int32_t sparkCounter = 0;
};
FinalLevel gFinal;

QorzullWords& words(Object* obj) {
    return scriptData<QorzullWords>(obj);
}

Object* heroOf(GameState* gs) {
    return gs != nullptr ? gs->player : nullptr;
}

CameraState* cameraOf(GameState* gs) {
    return gs != nullptr ? gs->camera : nullptr;
}

// A heading is a quarter turn ahead of the angle from ratan2: a point straight along +x gives 0 +
// 1024.
int32_t headingTo(const SVector& from, const SVector& to) {
    return (ratan2(to.y - from.y, to.x - from.x) + 1024) & 4095;
}

void go(QorzullRecord& r, uint16_t state) {
    r.state = state;
    r.entry = 1;
}

// For the hover, ticks counts passes of its animation, so 2 plays it twice before the next state
// begins.
void hoverThen(QorzullRecord& r, uint16_t next, int16_t ticks) {
    go(r, QOR_HOVER);
    r.nextState = next;
    r.ticks = ticks;
}

bool atLastFrame(const Object* obj) {
    return obj->frame == animFrameCount(obj) - 1;
}

void startAnim(Object* obj, int32_t anim) {
    setAnimation(obj, anim, 0);
}

void playUnlessPlaying(Object* obj, QorSound which, int32_t id, int32_t volume, int32_t range) {
    uint32_t& h = gFinal.record.sounds[which];
    if (h != 0 && gScriptServices.soundBusy(h)) return;
    h = gScriptServices.soundPlayAt(obj, id, 0, volume, range);
}

// The camera's heading target follows the line from the boss to the hero, 64 a frame at most.
void cameraHeading(Object* obj, GameState* gs) {
    CameraState* c = cameraOf(gs);
    Object* hero = heroOf(gs);
    if (c == nullptr || hero == nullptr) return;
    turnToward(&c->headingTarget, headingTo(obj->pos, hero->pos), 64);
}

SVector cameraMid(const Object* obj) {
    return SVector{int16_t((obj->pos.x + kArenaX) / 2), int16_t((obj->pos.y + kArenaY) / 2),
                   int16_t(obj->pos.z + 512)};
}

void cameraAim(Object* obj, GameState* gs) {
    CameraState* c = cameraOf(gs);
    if (c == nullptr) return;
    int16_t a[3];
    anglesToPoint(a, cameraMid(obj), c->position);
    std::copy(a, a + 3, c->rotation);
    std::copy(a, a + 3, c->viewAngles);
}

// The hit reaction's cinematic camera: the hero held, the camera placed beside the line from the boss
// to the centre, looking at its midpoint.
void cameraHold(Object* obj, GameState* gs) {
    qorzullHoldHero(gs);
    CameraState* c = cameraOf(gs);
    if (c == nullptr) return;
    cameraSetMode(c, CAMERA_MODE_HELD);
    const SVector m = cameraMid(obj);
    // The offset is the boss-to-centre line turned a quarter and made half as long again: with the
    // boss 1000 out along x, the midpoint is 500 out and the camera 1500 to the side of it.
    c->position = SVector{int16_t(m.x + (obj->pos.y - kArenaY) * 3 / 2),
                          int16_t(m.y + (kArenaX - obj->pos.x) * 3 / 2), m.z};
    c->secondPosition = c->position;
    cameraAim(obj, gs);
}

void cameraRelease(GameState* gs) {
    qorzullFreeHero(gs);
    if (CameraState* c = cameraOf(gs)) cameraPopMode(c);
}

// Shards of "qorfx___" at every sixth segment of the boss, starting at a counter that steps 0..5.
void sparkBody(Object* obj) {
    const Model* model = objectModel(obj);
    gFinal.sparkCounter = (gFinal.sparkCounter + 1) % 6;
    if (model == nullptr) return;
    // The signed cast keeps a model of under four segments from wrapping to a huge count; the last
    // four segments are left out. A counter of 2 gives segments 2, 8, 14 and so on, and six frames
    // cover the rest.
    for (int32_t s = gFinal.sparkCounter; s < int32_t(model->segmentCount()) - 4; s += 6) {
        SVector p = segmentWorld(obj, uint32_t(s));
        p.x = int16_t(p.x + crt::rand() % 40 - 20);
        p.y = int16_t(p.y + crt::rand() % 40 - 20);
        p.z = int16_t(p.z + crt::rand() % 40 - 20);
        spawnModelEffectAt(gFinal.record.flashType, p);
    }
}

// 30 shards of "remsfx__" from the point, each along the direction with its own scatter.
void sparkCloud(const SVector& at, const SVector& direction, int32_t range) {
    const Model* model = defModel(objectDefFind("remsfx__"), 0);
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    for (int i = 0; i < 30; ++i) {
        const SVector v{int16_t(direction.x + crt::rand() % range - range / 2),
                        int16_t(direction.y + crt::rand() % range - range / 2),
                        int16_t(direction.z + crt::rand() % range - range / 2)};
        fxSpawnShard(model, modelPolygon(model, 0), &at, &v, nullptr, gFxSystem, fxInitFromTriangle,
                     fxUpdateParticle, 30);
    }
}

SVector ringTarget(const Object* obj, int32_t min, int32_t max) {
    SVector t = obj->pos;
    clampRadius2D(&t, gFinal.record.centre, min, max);
    t.z = int16_t(obj->pos.z + 512);
    return t;
}

void approachTarget(Object* obj, QorzullRecord& r, int32_t speed) {
    approachVec(EASE_SETTLE, &obj->pos, r.target, &r.targetFollow[0], &r.targetFollow[1], speed);
}

// The pull toward the centre after a knock-back: no damping.
void knockedStep(Object* obj) {
    QorzullRecord& r = gFinal.record;
    QorzullWords& w = words(obj);
    // Positions and speeds carry 12 fraction bits, so 2048 units from the centre adds 8192, or 2
    // units a frame, to the speed on each step. The pull weakens as the boss nears the centre.
    w.acceleration[0] = (kArenaX - obj->pos.x) * 4;
    w.acceleration[1] = (kArenaY - obj->pos.y) * 4;
    for (int k = 0; k < 2; ++k) {
        w.velocity[k] += w.acceleration[k];
        r.fixedPos[k] += w.velocity[k];
    }
    obj->pos.x = int16_t(r.fixedPos[0] >> 12);
    obj->pos.y = int16_t(r.fixedPos[1] >> 12);
}

// The fixed-point position goes stale while other states move the object directly, so the swoop
// and the knock-back reload it here on entry. The drift doesn't, as it carries on from the
// knock-back.
void enterFixed(Object* obj) {
    gFinal.record.fixedPos[0] = obj->pos.x * 4096;
    gFinal.record.fixedPos[1] = obj->pos.y * 4096;
}

void collapseStep(Object* obj, GameState* gs, QorzullRecord& r) {
    if (r.entry) {
        r.entry = 0;
        r.ticks = 0;
        startAnim(obj, ANIM_HOVER);
        if (const Model* m = objectModel(obj))
            wr16(const_cast<Model*>(m)->raw + 36, uint16_t(kCollapseRadius));
        if (obj->placement != nullptr && obj->placement->deathSignal() != 0)
            scriptSignalForced(heroOf(gs), obj->placement->deathSignal());
    }
    // This is the only step during the 220 frames of hovering; after them a second call further
    // down makes the collapse animation run at two steps a frame.
    objectAnimate(obj, -1);
    r.ticks += 1;
    if (r.ticks == kCollapseFrames) {
        startAnim(obj, ANIM_COLLAPSE);
        if (r.deathSound == 0)
            r.deathSound = gScriptServices.soundPlayAt(obj, kCollapseSound, 0, kSoundVolume, kSoundRange);
    }
    if (r.ticks <= kCollapseFrames) return;
    // The volume climbs by 1 every two frames from 85 and stops at 127 after 84 frames. When the
    // update returns 0 the handle is dropped.
    const int32_t volume = std::min(127, kSoundVolume + (r.ticks - kCollapseFrames) / 2);
    if (r.deathSound != 0 && soundUpdateAt(obj, r.deathSound, 0, volume, kSoundRange) == 0) r.deathSound = 0;
    objectAnimate(obj, -1);
    if (obj->frame <= kCollapseEndFrame) return;
    if (Object* second = objectSpawnChild(obj, objectDefFind("fqor____"))) {
        second->pos.z = int16_t(second->pos.z - kSecondStageDrop);
        second->params = obj->params;
    }
    scriptSoundRelease(&r.deathSound);
    obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
    objectKill(obj);
}

} // namespace

QorzullRecord& qorzullRecord() {
    return gFinal.record;
}
Object* finalBossObject() {
    return objectRefGet(gFinal.boss);
}
void finalBossSet(Object* obj) {
    objectRefSet(&gFinal.boss, obj);
}
// The hit and the retreat can both call this: a hero already held is left alone, since saving the
// held mode over the kept one would leave nothing to give back.
void qorzullHoldHero(GameState* gs) {
    Object* hero = heroOf(gs);
    if (hero == nullptr || playerMovementMode(hero) == PLAYER_MODE_HELD) return;
    // A look under way ends first, as its release ends it, so that the mode kept and given back is the
    // hero's normal play and the camera's is the mode under the look.
    if (playerMovementMode(hero) == PLAYER_MODE_WARP && gs->camera != nullptr) cameraLookCancel(gs->camera);
    gFinal.savedHeroMode = playerMovementMode(hero);
    playerMovementMode(hero) = PLAYER_MODE_HELD;
}
// Setting the saved mode to -1 makes a second call do nothing, so a release without a hold has no
// effect.
void qorzullFreeHero(GameState* gs) {
    Object* hero = heroOf(gs);
    if (hero != nullptr && gFinal.savedHeroMode >= 0) playerMovementMode(hero) = gFinal.savedHeroMode;
    gFinal.savedHeroMode = -1;
}
void qorzullLevelReset() {
    gFinal = FinalLevel{};
    qorzullTargetingReset();
}

Addr32 finalTypeAddr(const char* name) {
    ObjectDef* def = objectDefFind(name);
    return def != nullptr ? addr32(def) : 0;
}

void spawnModelEffectAt(Addr32 def, const SVector& point) {
    const Model* model = def != 0 ? defModel(ptr32<ObjectDef>(def), 0) : nullptr;
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    const SVector still{0, 0, 0};
    fxSpawnShard(model, modelPolygon(model, 0), &point, &still, nullptr, gFxSystem, fxInitFromTriangle,
                 fxUpdateParticle, 30);
}

SVector segmentWorld(const Object* obj, uint32_t segment) {
    const Model* model = objectModel(obj);
    if (obj->segmentXforms == nullptr || model == nullptr || segment >= model->segmentCount())
        return obj->pos;
    const MatrixRecord& m = obj->segmentXforms[segment];
    return SVector{int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
}

// Serves both set-up and cleanup. With OBJ_IN_CLEANUP set it only releases the two sounds; going
// on would clear the record, handles included, and register this object as the boss again.
void qorzullInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_CLEANUP_INIT;
    QorzullRecord& r = gFinal.record;
    if (obj->flags & OBJ_IN_CLEANUP) {
        scriptSoundRelease(&r.deathSound);
        scriptSoundRelease(&r.hurtSound);
        return;
    }
    r = QorzullRecord{};
    r.baseZ = obj->pos.z;
    r.flashType = finalTypeAddr("qorfx___");
    const Model* flash = r.flashType != 0 ? defModel(ptr32<ObjectDef>(r.flashType), 0) : nullptr;
    r.flashModel = flash != nullptr ? addr32(flash) : 0;
    r.bombType = finalTypeAddr("qorbomb_");
    finalBossSet(obj);
    words(obj) = QorzullWords{};
    obj->flags |= OBJ_KEEP_ALIVE;
    if (CameraState* c = cameraOf(gs)) {
        cameraSetProjection(c, kQorProjection);
        c->lock |= CAMERA_LOCK_NO_LOOK;
    }
}

// Runs one state step, then keeps the boss inside the arena ring, which can itself change the
// state, and last stores the hero's position and the boss's yaw. The next frame's bomb aiming
// measures movement from those two, so they must be written after the step.
void qorzullProcess(Object* obj, GameState* gs) {
    QorzullRecord& r = gFinal.record;
    Object* hero = heroOf(gs);
    if (hero == nullptr) return;
    CameraState* cam = cameraOf(gs);
    if (cam != nullptr && cam->projection != kQorProjection) cameraSetProjection(cam, kQorProjection);
    // A full turn is 4096, so the bob takes 32 frames, or 16 in the hover, which adds the same
    // again. The 16-bit wrap at 65536 falls on a whole number of turns and causes no jump.
    r.phase = uint16_t(r.phase + 128);
    QorzullWords& w = words(obj);
    switch (r.state) {
    case QOR_START:
        hoverThen(r, QOR_SWOOP, 2);
        break;
    case QOR_HOVER:
        if (r.entry) {
            r.entry = 0;
            startAnim(obj, ANIM_HOVER);
        }
        r.phase = uint16_t(r.phase + 128);
        objectAnimate(obj, -1);
        r.target = SVector{obj->pos.x, obj->pos.y, int16_t(r.baseZ + (rsin(r.phase) >> 6))};
        approachTarget(obj, r, 48);
        cameraHeading(obj, gs);
        turnTowardPlayer(obj, gs, 128);
        if (atLastFrame(obj)) {
            r.ticks -= 1;
            if (r.ticks < 1) go(r, r.nextState);
        }
        break;
    case QOR_SWOOP: {
        if (r.entry) {
            r.entry = 0;
            // The direction is fixed here and not corrected later, so the hero can step out of its
            // way. The acceleration is 5 units a frame along the line in three dimensions, but
            // only x and y are kept, so a height difference makes the swoop slower.
            const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y,
                          dz = hero->pos.z - obj->pos.z;
            const int64_t l = int64_t(isqrt64(uint64_t(dx * dx + dy * dy + dz * dz)));
            if (l != 0) {
                w.acceleration[0] = int32_t(dx * 5 * 4096 / l);
                w.acceleration[1] = int32_t(dy * 5 * 4096 / l);
            }
            w.velocity[0] = w.velocity[1] = 0;
            r.ticks = 0;
            startAnim(obj, ANIM_SWOOP);
            enterFixed(obj);
        }
        objectAnimate(obj, -1);
        spawnModelEffectAt(r.flashType, segmentWorld(obj, kSwoopSegment));
        r.ticks += 1;
        // Speeds up for 39 frames, to 195 units a frame at most, then brakes at the same rate.
        const int32_t sign = r.ticks < kSwoopAccelFrames ? 1 : -1;
        for (int k = 0; k < 2; ++k) {
            w.velocity[k] += sign * w.acceleration[k];
            r.fixedPos[k] += w.velocity[k];
        }
        obj->pos.x = int16_t(r.fixedPos[0] >> 12);
        obj->pos.y = int16_t(r.fixedPos[1] >> 12);
        // Frames 0 to 64 map to half a turn, so the dip starts at 0, is deepest at 420 on frame 32
        // and is back at the base height on frame 64.
        const int32_t a = obj->frame <= kSwoopEndFrame ? obj->frame * 32 : 2048;
        obj->pos.z = int16_t(r.baseZ - ((rsin(a) * kSwoopDip) >> 12));
        cameraHeading(obj, gs);
        if (obj->frame == kSwoopEndFrame) go(r, QOR_RECOVER);
        break;
    }
    case QOR_RECOVER:
        // An attack counts from here until the animation ends, so the length of the animation sets
        // the time the player has.
        r.entry = 0;
        objectAnimate(obj, -1);
        cameraHeading(obj, gs);
        if (atLastFrame(obj)) hoverThen(r, QOR_BARRAGE, 1);
        break;
    case QOR_TURN_BACK:
        if (r.entry) {
            r.entry = 0;
            startAnim(obj, ANIM_TURN);
            r.target = ringTarget(obj, 2000, 3300);
            r.targetFollow[0] = r.targetFollow[1] = SVector{};
        }
        objectAnimate(obj, -1);
        approachTarget(obj, r, 128);
        turnTowardPlayer(obj, gs, 64);
        if (atLastFrame(obj)) hoverThen(r, QOR_BARRAGE, 1);
        break;
    case QOR_KNOCKED_A:
    case QOR_KNOCKED_B:
        if (r.entry) {
            r.entry = 0;
            enterFixed(obj);
            startAnim(obj, r.state == QOR_KNOCKED_A ? ANIM_KNOCK_A : ANIM_KNOCK_B);
            r.driftLoops = 0;
        }
        knockedStep(obj);
        objectAnimate(obj, -1);
        cameraHeading(obj, gs);
        if (obj->frame == kKnockDriftFrame) go(r, QOR_DRIFT);
        break;
    case QOR_DRIFT:
        r.entry = 0;
        knockedStep(obj);
        objectAnimate(obj, -1);
        cameraHeading(obj, gs);
        if (obj->frame == kDriftLoopFrame) {
            animSetFrame(obj, kKnockDriftFrame, 0);
            // A drift that never brings the boss into the inner circle is given up after a few loops.
            if (++r.driftLoops >= kQorDriftLoops) go(r, QOR_TURN_BACK);
        }
        break;
    case QOR_HIT:
        if (r.entry) {
            r.entry = 0;
            // Gives two repeats of frames 10 to 18: the first two times at frame 18 ticks falls to
            // 1 and then 0 and the animation is sent back, and the third time it runs on to frame
            // 21 and the retreat.
            r.ticks = 2;
            startAnim(obj, ANIM_HIT);
            r.hits += 1;
            cameraHold(obj, gs);
            if (r.hurtSound == 0) r.hurtSound = gScriptServices.sfxPlay(kHurtSound, 127, 64, 0);
        }
        turnTowardPoint(obj, r.centre, gs, 128);
        sparkBody(obj);
        cameraAim(obj, gs);
        objectAnimate(obj, -1);
        if (obj->frame == kHitRepeatFrame && r.ticks != 0) {
            r.ticks -= 1;
            animSetFrame(obj, kHitRepeatTo, 0);
        } else if (obj->frame == kHitEndFrame && r.ticks == 0) {
            go(r, QOR_RETREAT);
        }
        break;
    case QOR_RETREAT:
        if (r.entry) {
            r.entry = 0;
            r.ticks = 0;
            r.target = ringTarget(obj, 2500, 3500);
            // Points outward from the centre with a rise of 400 and is then scaled to length 50: a
            // boss 300 out along x gives a length of 500, so 30, 0, 40. The sparks take this as
            // their common direction.
            SVector dir{int16_t(obj->pos.x - kArenaX), int16_t(obj->pos.y - kArenaY), 400};
            const int32_t l = vecLength(dir);
            if (l != 0)
                dir = SVector{int16_t(dir.x * 50 / l), int16_t(dir.y * 50 / l), int16_t(dir.z * 50 / l)};
            sparkCloud(SVector{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + 512)}, dir, 30);
            r.targetFollow[0] = r.targetFollow[1] = SVector{};
            cameraHold(obj, gs);
            uint32_t& h = r.sounds[QS_RETREAT];
            if (h == 0 || !gScriptServices.soundBusy(h))
                h = gScriptServices.sfxPlay(kRetreatSound, 127, 64, 0);
        }
        sparkBody(obj);
        cameraAim(obj, gs);
        objectAnimate(obj, -1);
        // Frames 27 to 49 play at triple speed, one step above and two here.
        if (obj->frame >= kRetreatFastFrom && obj->frame <= kRetreatFastTo) {
            objectAnimate(obj, -1);
            objectAnimate(obj, -1);
        }
        approachTarget(obj, r, 128);
        cameraHeading(obj, gs);
        if (atLastFrame(obj)) {
            scriptSoundRelease(&r.hurtSound);
            cameraRelease(gs);
            go(r, r.hits >= uint32_t(kQorHits) ? QOR_FLOAT : QOR_BARRAGE);
        }
        break;
    case QOR_BARRAGE:
        if (r.entry) {
            r.entry = 0;
            qorzullBarrageEnter(obj, gs);
        }
        qorzullBarrageFrame(obj, gs);
        break;
    case QOR_FLOAT: {
        if (r.entry) {
            r.entry = 0;
            startAnim(obj, ANIM_FLOAT);
        }
        cameraHeading(obj, gs);
        const int32_t arrived = moveTowardPoint(obj, gs, r.centre, r.walkSpeed);
        const int32_t facing = turnTowardPlayer(obj, gs, 64);
        objectAnimate(obj, -1);
        if (arrived && facing) go(r, QOR_COLLAPSE);
        break;
    }
    case QOR_COLLAPSE:
        collapseStep(obj, gs, r);
        // The collapse may have killed the object, so the ring check and the saved yaw below are
        // skipped.
        if (obj->flags & OBJ_KILLED) return;
        break;
    default:
        break;
    }
    // The float is left out because it heads for the centre, from which the inner radius would
    // push it. The result is -1 at the inner circle and 1 at the outer: a boss brought inside by a
    // swoop or knock-back is hit there, while a swoop that meets the outer edge before frame 40 is
    // broken off and a later one is just held at the edge.
    if (r.state != QOR_FLOAT) {
        const int32_t c = clampRadius2D(&obj->pos, r.centre, kQorInner, kQorOuter);
        const bool driven = r.state == QOR_SWOOP || r.state == QOR_KNOCKED_A || r.state == QOR_KNOCKED_B ||
                            r.state == QOR_DRIFT;
        if (c == -1 && driven) {
            go(r, QOR_HIT);
        } else if (c == 1 && r.state == QOR_SWOOP && obj->frame < kSwoopAccelFrames) {
            go(r, QOR_TURN_BACK);
        }
    }
    r.lastPlayerPos = hero->pos;
    r.lastYaw = obj->rot.z;
}

void qorzullCollide(Object* obj, GameState* gs) {
    QorzullRecord& r = gFinal.record;
    const CollisionRecord* c = obj->collision;
    Object* hero = heroOf(gs);
    if (c == nullptr || r.state == QOR_COLLAPSE || c->otherKind != kContactHit || c->other != hero ||
        hero == nullptr)
        return;
    if (r.state == QOR_SWOOP && contactOwnClass(c) == kSwoopPrimitive) playerHurtByObject(obj, gs);
    const bool attack = contactClass(c) > kAttackAbove;
    if (!attack) return;
    if (r.state == QOR_RECOVER || r.state == QOR_TURN_BACK) {
        int32_t d[2] = {obj->pos.x - hero->pos.x, obj->pos.y - hero->pos.y};
        const int32_t n = octagonalLength(d[0], d[1], 0);
        if (n != 0) {
            // Scaled to about 16384 and then by 16, which with 12 fraction bits is a speed of
            // about 64 units a frame straight away from the hero. A length of zero skips the
            // division and leaves the speed at zero.
            d[0] = d[0] * 16384 / n;
            d[1] = d[1] * 16384 / n;
        }
        QorzullWords& w = words(obj);
        w.velocity[0] = d[0] * 16;
        w.velocity[1] = d[1] * 16;
        // The half-turn test comes down to the sign of x: a boss on the +x side of the hero, or
        // level with it, takes knock-back B, otherwise A.
        go(r, ((ratan2(d[1], d[0]) + 1024) & 4095) <= 2048 ? QOR_KNOCKED_B : QOR_KNOCKED_A);
        playUnlessPlaying(obj, QS_STRUCK, kStruckSound, kSoundVolume, kSoundRange);
    } else if (r.state != QOR_KNOCKED_A && r.state != QOR_KNOCKED_B && r.state != QOR_DRIFT) {
        // During a knock-back or drift a further attack makes no sound; in the remaining states it
        // gets this one and changes nothing else.
        playUnlessPlaying(obj, QS_NO_EFFECT, kNoEffectSound, kSoundVolume, kSoundRange);
    }
}

const ObjectScript kQorzullRows[] = {
    {"qorzull_", "final___", qorzullInit, qorzullProcess, qorzullCollide},
    {},
};
