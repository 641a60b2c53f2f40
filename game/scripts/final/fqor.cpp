// The villain's second form and the end of the game.
#include "game/scripts/final/fqor.h"

#include <algorithm>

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
#include "game/player/playerdamage.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/final/finprops.h"
#include "game/scripts/final/qorzull.h"
#include "game/shell/gamemode.h"
#include "platform/sys/crt.h"

namespace {

// Steps a boss through its attack rounds, its damage and its ending, one step per process call.
// fqorProcess first settles timers, the screen flash, the floor polygon list and the hero's
// distance from the arena centre, then calls stateStep, and last stores the hero's position for
// the beams to aim at. Slams and collisions write to the same FqorData: a slam on a raised popper
// brings on a television, and a television's collision raises the hit count, which sets the length
// of the next round. The trail, head pose table and polygon list are file-wide, so two such bosses
// would share them.
enum FqorAnim : int32_t {
    ANIM_IDLE = 1, ANIM_STAMP_A = 3, ANIM_STEP_A = 4, ANIM_STAMP_B = 5, ANIM_STEP_B = 6, ANIM_STRUCK = 7,
    ANIM_SLAM_NEAR = 8, ANIM_SLAM_MID = 9, ANIM_SLAM_FAR = 10, ANIM_BEAMS = 11, ANIM_DEATH = 12,
};
constexpr int32_t kRoarFrame = 23, kStampAFrame = 96, kStampBFrame = 94, kStepResumeFrame = 31;
constexpr int32_t kBeamStartFrame = 20, kSlamTurnFrames = 20, kDeathSparksAfter = 150;
// Squared ground distances, 2200 and 3100 units, so the choice of slam needs no square root.
constexpr int64_t kNearSlam = 4840000, kMidSlam = 9610000;
// This table and the next are indexed by the slam state minus FQOR_SLAM_NEAR: near, mid, far.
constexpr int32_t kSlamImpact[3] = {32, 30, 24};
constexpr uint32_t kSlamSegment[3] = {13, 26, 13};
constexpr uint32_t kEyeSegment = 30, kHeadSegment = 28;
constexpr int32_t kSmashReachSquared = 160000;
constexpr int16_t kEndEventFrames = 10, kFlashFrames = 20;
constexpr int32_t kRoarSound = 2327, kBeamSound = 2329;
constexpr int32_t kBeamHurt = 128;
constexpr int32_t kListRadius = 1600;
// Read from the start as d.flash counts down from 20: 20 gives 70, 18 gives the peak of 255 and 1
// gives 0. The table must hold kFlashFrames entries.
constexpr uint8_t kFlashLevels[20] = {70, 150, 255, 240, 225, 210, 195, 180, 165, 150,
                                      135, 120, 105, 90, 75, 60, 45, 30, 15, 0};
constexpr int kTrail = 16;

// State that outlives a single call but belongs to the level. The head pose table has to live here
// because obj->points keeps pointing at it after headPose returns.
struct FqorLevel {
    SVector trail[kTrail]{};
    PointEntry headPose[2]{};
    std::vector<Addr32> polygons;
    Sphere sphere{};
    Addr32 vertices = 0;
};
FqorLevel gFqor;

Object* heroOf(GameState* gs) {
    return gs != nullptr ? gs->player : nullptr;
}

// Takes effect on the next stateStep call, which reads the entry flag once and clears it. Code
// that must not run a state's entry work sets d.state directly instead.
void go(FqorData& d, uint16_t state) {
    d.state = state;
    d.entry = 1;
}

bool atLastFrame(const Object* obj) {
    return obj->frame == animFrameCount(obj) - 1;
}

bool isTelevision(const Object* o) {
    return objectIsNamed(o, "finltv__");
}

// The slot count is read from the definition and taken as at least 1, so slot 0 stays allowed when
// the count reads 0. A zero address or a slot past the end gives null, which shard ignores.
const Model* fxModel(Addr32 def, uint32_t slot) {
    if (def == 0) return nullptr;
    const ObjectDef* d = ptr32<ObjectDef>(def);
    if (slot >= std::max<uint32_t>(rd16(d->raw + 8), 1)) return nullptr;
    return defModel(d, slot);
}

// Only the model's first polygon is used, so a model without polygons has to be turned away before
// it is fetched.
void shard(const Model* model, const SVector& at, const SVector& v, int16_t life, FxParticleUpdateFn update) {
    if (model == nullptr || model->polygonCount() == 0 || gFxSystem == nullptr) return;
    fxSpawnShard(model, modelPolygon(model, 0), &at, &v, nullptr, gFxSystem, fxInitFromTriangle, update, life);
}

// The polygon-list walk's leaf callback: floor polygons whose first vertex lies in the sphere.
void listLeaf(Addr32 leaf) {
    using namespace world;
    const int32_t n = rdI16(ptr32<uint8_t>(leaf + kLeafPolyCount, 2));
    const Addr32 polys = rd32(ptr32<uint8_t>(leaf + kLeafPolygons, 4));
    const Sphere& s = gFqor.sphere;
    for (int32_t i = 0; i < n && polys != 0; ++i) {
        uint8_t* p = ptr32<uint8_t>(polys + kPolygonBytes * uint32_t(i), kPolygonBytes);
        const uint16_t flags = rd16(p + kPolyFlags);
        // A polygon that already carries either bit is passed over. That keeps one reached through
        // several leaves from being listed twice, and means fqorClearList removes only bits that
        // were set here.
        if (!(flags & kFqorPolyWanted) || (flags & (kFqorPolyMarked | kFqorPolyListed))) continue;
        if (gFqor.vertices == 0) continue;
        const uint8_t* v = ptr32<uint8_t>(gFqor.vertices + kVertexBytes * rd16(p + kPolyA), kVertexBytes);
        // Differences of 16-bit coordinates can reach 65535, whose square does not fit in 32 bits,
        // hence the 64-bit sums.
        const int64_t dx = rdI16(v) - s.x, dy = rdI16(v + 2) - s.y, dz = rdI16(v + 4) - s.z;
        if (dx * dx + dy * dy + dz * dz >= int64_t(s.radius) * s.radius) continue;
        wr16(p + kPolyFlags, uint16_t(flags | kFqorPolyListed | kFqorPolyMarked));
        gFqor.polygons.push_back(polys + kPolygonBytes * uint32_t(i));
    }
}

// Loads the camera's view into the shared transform registers, so that points given in world
// coordinates can be projected afterwards.
void loadView(const CameraState* c) {
    if (c == nullptr || c->viewMatrix == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            gTransformRegs.rotation[i][j] = c->viewMatrix->m[i][j];
        gTransformRegs.translation[i] = c->viewMatrix->t[i];
    }
}

// A red quad 20 units wide at the start and 40 at the end, into the ordering-table entry of its
// nearest corner when that lies in 0..3071.
void drawBeam(GameState* gs, const SVector& a, const SVector& b) {
    if (gs->camera == nullptr || gs->camera->viewMatrix == nullptr || gs->primBuffer == nullptr ||
        gs->orderingTable == nullptr)
        return;
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t l = int32_t(isqrt(uint32_t(dx * dx + dy * dy)));
    // A beam with no ground length has no sideways direction, and the division below would be by
    // zero.
    if (l == 0) return;
    // The ground direction turned by a right angle and scaled to 20 units. For dx 300 and dy 400,
    // l is 500 and the offset is (16, -12). The start corners use half of it to each side and the
    // end corners all of it.
    const int32_t px = dy * 20 / l, py = -dx * 20 / l;
    const int16_t corners[4][3] = {{int16_t(a.x - px / 2), int16_t(a.y - py / 2), a.z},
                                   {int16_t(a.x + px / 2), int16_t(a.y + py / 2), a.z},
                                   {int16_t(b.x - px), int16_t(b.y - py), b.z},
                                   {int16_t(b.x + px), int16_t(b.y + py), b.z}};
    loadView(gs->camera);
    uint32_t xy[4];
    int32_t nearest = INT32_MAX;
    for (int k = 0; k < 4; ++k) {
        uint32_t flags = 0;
        int32_t cue = 0;
        nearest = std::min(nearest, transformPointToScreen(corners[k], &xy[k], &cue, &flags));
    }
    if (nearest < 0 || nearest > 3071) return;
    const uint8_t red[4] = {255, 0, 0, 0};
    addFlatQuad(red, screenX(xy[0]), screenY(xy[0]), screenX(xy[1]), screenY(xy[1]), screenX(xy[2]),
                screenY(xy[2]), screenX(xy[3]), screenY(xy[3]), gs->primBuffer, orderingEntry(gs->orderingTable, nearest));
}

// Turns a point local to a segment into a world point. Without segment matrices, or with a segment
// the model lacks, it falls back to the object's position plus the unrotated offset.
SVector segmentPoint(const Object* obj, uint32_t segment, const int16_t local[3]) {
    const Model* model = objectModel(obj);
    if (obj->segmentXforms == nullptr || model == nullptr || segment >= model->segmentCount()) {
        return SVector{int16_t(obj->pos.x + local[0]), int16_t(obj->pos.y + local[1]), int16_t(obj->pos.z + local[2])};
    }
    // Matrix entries are fixed point with 12 fraction bits: an entry of 4096 carries a local 160
    // over as 160.
    const MatrixRecord& m = obj->segmentXforms[segment];
    int16_t out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = int16_t(m.t[i] + ((m.m[i][0] * local[0] + m.m[i][1] * local[1] + m.m[i][2] * local[2]) >> 12));
    return SVector{out[0], out[1], out[2]};
}

void eyeBeams(Object* obj, GameState* gs) {
    FqorData& d = fqorData(obj);
    Object* hero = heroOf(gs);
    static constexpr int16_t kFrom[2][3] = {{-160, -500, -20}, {160, -500, -20}};
    static constexpr int16_t kTo[2][3] = {{-160, -10000, -4000}, {160, -10000, -4000}};
    for (int k = 0; k < 2; ++k) {
        SVector from = segmentPoint(obj, kEyeSegment, kFrom[k]);
        SVector to = segmentPoint(obj, kEyeSegment, kTo[k]);
        CollisionProbe probe{};
        // The probe holds pointers to both ends, so whatever it writes to them is what the
        // drawing, the shards and the hurt test below work with.
        probe.from = &from;
        probe.to = &to;
        probe.flags = PROBE_TERRAIN | PROBE_QUERY_BUCKETS | PROBE_SOLID_BUCKETS;
        probe.owner = obj;
        collisionProbe(&probe, gs);
        drawBeam(gs, from, to);
        const SVector v{int16_t((crt::rand() & 15) - 8), int16_t((crt::rand() & 15) - 8), int16_t((crt::rand() & 15) + 24)};
        shard(fxModel(d.fxType, 2), to, v, 15, fxUpdateParticle);
        shard(fxModel(d.fxType, 7), to, SVector{0, 0, 0}, 45, nullptr);
        if (hero == nullptr) continue;
        // The test point is 128 units above the hero's position. Each beam is tested on its own,
        // so both can report a hurt in the same call.
        const SVector chest{hero->pos.x, hero->pos.y, int16_t(hero->pos.z + 128)};
        SVector near{};
        closestPointOnSegment(&near, from, to, chest);
        const int64_t dx = near.x - chest.x, dy = near.y - chest.y, dz = near.z - chest.z;
        if (dx * dx + dy * dy + dz * dz < int64_t(kBeamHurt) * kBeamHurt) playerHurtByObject(obj, gs);
    }
}

// Tilts the head segment toward the hero and sways it by a sine of headPhase. Called only during
// the beams; fqorProcess drops the table again at the start of the next call.
void headPose(Object* obj, GameState* gs) {
    FqorData& d = fqorData(obj);
    Object* hero = heroOf(gs);
    if (hero == nullptr) return;
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y, dz = hero->pos.z - obj->pos.z;
    // Distance is capped at 4200 and then shifted, giving a range from -2000 to 2200.
    const int32_t dist = int32_t(std::min<int64_t>(int64_t(isqrt64(uint64_t(dx * dx + dy * dy + dz * dz))), 4200)) - 2000;
    const int16_t none[3] = {0, 0, 0};
    int16_t p = 0;
    pitchToPoint(&p, hero->pos, segmentPoint(obj, kHeadSegment, none));
    PointEntry& e = gFqor.headPose[0];
    // The correction weakens with distance. With a pitch of 400, a hero 2000 away gives -400, one
    // 3800 away gives 200 - 400 = -200, and anything from 4200 on gives 244 - 400 = -156.
    e.x = int16_t(p * dist / 1800 / 2 - p);
    e.y = 0;
    e.z = int16_t(rsin(d.headPhase) >> 5);
    e.id = uint16_t(kHeadSegment);
    // The end marker closes the table after its single real entry.
    gFqor.headPose[1] = PointEntry{0, 0, 0, kPointTableEnd};
    obj->points = gFqor.headPose;
    d.headPhase = uint16_t(d.headPhase + 64);
}

// Ten shards per call, scattered around a point 2500 above the object. Each moves by a sixteenth
// of its own offset, so the cloud spreads away from its middle.
void deathSparks(Object* obj) {
    const Addr32 def = fqorData(obj).fxType;
    for (int i = 0; i < 10; ++i) {
        const Model* model = fxModel(def, uint32_t(4 + crt::rand() % 3));
        const SVector o{int16_t(crt::rand() % 300 - 150), int16_t(crt::rand() % 300 - 150),
                        int16_t(crt::rand() % 500 - 250)};
        const SVector at{int16_t(obj->pos.x + o.x), int16_t(obj->pos.y + o.y), int16_t(obj->pos.z + o.z + 2500)};
        shard(model, at, SVector{int16_t(o.x >> 4), int16_t(o.y >> 4), int16_t(o.z >> 4)}, 30, fxUpdateParticle);
    }
}

// A zero type falls back to a lookup by name, which is how the last television is made, as no
// popper's type is passed then.
Object* spawnTelevision(Object* obj, Addr32 tvType) {
    ObjectDef* def = tvType != 0 ? ptr32<ObjectDef>(tvType) : objectDefFind("finltv__");
    Object* tv = objectSpawnChild(obj, def);
    if (tv != nullptr) tv->flags |= OBJ_KEEP_ALIVE;
    return tv;
}

int64_t heroGround2(const Object* obj, const Object* hero) {
    const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
    return dx * dx + dy * dy;
}

void stateStep(Object* obj, GameState* gs, FqorData& d) {
    Object* hero = heroOf(gs);
    const bool entering = d.entry != 0;
    // Cleared before the switch, so that a go() inside a case leaves the flag set for the next
    // call.
    d.entry = 0;
    switch (d.state) {
    case FQOR_IDLE:
        if (entering) setAnimation(obj, ANIM_IDLE, 0);
        turnTowardPlayer(obj, gs, 128);
        objectAnimate(obj, -1);
        // The handle test keeps the roar from starting again while an earlier one is still held.
        if (obj->frame == kRoarFrame && d.roarSound == 0)
            d.roarSound = gScriptServices.soundPlayAt(obj, kRoarSound, -165, 127, 10000);
        // The counter starts at 1, so the first idle has to meet its last frame twice. It then
        // stays below zero, and later idles end at the first last frame.
        if (atLastFrame(obj) && --d.counter < 0) {
            // Rounds alternate their opening stamp; side starts at 0, so the first round opens
            // with A.
            d.side ^= 1;
            d.afterTurn = d.side == 1 ? FQOR_STAMP_A : FQOR_STAMP_B;
            // Rounds grow with the hits taken. No hits gives 1, a single stamp before the beams.
            // Two hits give 3: stamp A, step A, stamp B, step B, then stamp A played to its end.
            d.steps = int16_t(d.hits + 1);
            d.next = FQOR_BEAMS;
            // Slam attempts shrink as hits rise: 3, then 2, then 1.
            d.slamsLeft = int16_t(kFqorTelevisions - d.hits);
            go(d, FQOR_TURN);
        }
        break;
    case FQOR_TURN:
        go(d, d.afterTurn);
        break;
    case FQOR_STAMP_A:
    case FQOR_STAMP_B: {
        const bool a = d.state == FQOR_STAMP_A;
        if (entering) {
            setAnimation(obj, a ? ANIM_STAMP_A : ANIM_STAMP_B, 0);
            // Spent on entry only; a stamp resumed after a step arrives without the entry flag and
            // costs nothing.
            d.steps -= 1;
        }
        turnTowardPlayer(obj, gs, 128);
        objectAnimate(obj, -1);
        // With no steps left the stamp plays out and the round moves on; otherwise it is cut at a
        // set frame to go into the step.
        if (d.steps == 0) {
            if (atLastFrame(obj)) go(d, d.next);
        } else if (obj->frame == (a ? kStampAFrame : kStampBFrame)) {
            go(d, a ? FQOR_STEP_A : FQOR_STEP_B);
        }
        break;
    }
    case FQOR_STEP_A:
    case FQOR_STEP_B: {
        const bool a = d.state == FQOR_STEP_A;
        if (entering) {
            setAnimation(obj, a ? ANIM_STEP_A : ANIM_STEP_B, 0);
            d.steps -= 1;
        }
        turnTowardPlayer(obj, gs, 128);
        objectAnimate(obj, -1);
        if (atLastFrame(obj)) {
            // Set directly rather than through go(), since stamp entry would restart the animation
            // at frame 0 and spend another step. The other foot's stamp picks up at frame 31
            // instead.
            d.state = a ? FQOR_STAMP_B : FQOR_STAMP_A;
            setAnimation(obj, a ? ANIM_STAMP_B : ANIM_STAMP_A, kStepResumeFrame);
        }
        break;
    }
    case FQOR_BEAMS:
        if (entering) {
            setAnimation(obj, ANIM_BEAMS, 0);
            const int32_t n = fqorPopperCount(obj);
            // A block naming no popper raises none.
            Object* p = n > 0 ? fqorPopper(obj, crt::rand() % n) : nullptr;
            // Remembered so that a round whose slams all miss can lower this popper again. It may
            // be empty.
            objectRefSet(&d.chosenPopper, p);
            if (p != nullptr) popperSetState(p, POPPER_RISE, true);
            d.headPhase = 0;
        }
        if (obj->frame > kBeamStartFrame) {
            if (obj->frame == kBeamStartFrame + 1 && d.laserSound == 0)
                d.laserSound = gScriptServices.soundPlayAt(obj, kBeamSound, 0, 90, 10000);
            headPose(obj, gs);
            eyeBeams(obj, gs);
        }
        // Aims at the oldest stored position, 16 calls back, so the beams lag behind a hero who
        // keeps moving.
        turnTowardPoint(obj, gFqor.trail[0], gs, 64);
        objectAnimate(obj, -1);
        if (atLastFrame(obj)) {
            scriptSoundRelease(&d.laserSound);
            go(d, FQOR_CHOOSE_SLAM);
        }
        break;
    case FQOR_CHOOSE_SLAM: {
        // With no hero the distance counts as 0, which picks the near slam.
        const int64_t d2 = hero != nullptr ? heroGround2(obj, hero) : 0;
        go(d, d2 < kNearSlam ? FQOR_SLAM_NEAR : d2 < kMidSlam ? FQOR_SLAM_MID : FQOR_SLAM_FAR);
        d.slamsLeft -= 1;
        break;
    }
    case FQOR_SLAM_NEAR:
    case FQOR_SLAM_MID:
    case FQOR_SLAM_FAR: {
        // Relies on the three slam states, and the three slam animations, being numbered in a row
        // in the same order.
        const int k = d.state - FQOR_SLAM_NEAR;
        if (entering) setAnimation(obj, ANIM_SLAM_NEAR + k, 0);
        // Turning stops at frame 20, ahead of every impact frame, so the hero can still step away
        // from the blow.
        if (obj->frame < kSlamTurnFrames) turnTowardPlayer(obj, gs, 64);
        objectAnimate(obj, -1);
        if (obj->frame == kSlamImpact[k]) {
            gScriptServices.cameraShake(gs->camera, 16, 1024);
            // Here next holds the result of the blow rather than a state: 0 for a smashed popper,
            // kFqorMissed for none. It is read when the animation ends.
            d.next = fqorSmashPopper(obj, gs, kSlamSegment[k]) != 0 ? 0 : kFqorMissed;
        }
        if (atLastFrame(obj)) {
            if (d.next == 0) {
                go(d, FQOR_IDLE);
            } else if (d.slamsLeft <= 0) {
                // Every attempt of the round missed, so the raised popper goes back down before
                // the idle.
                if (Object* p = objectRefGet(d.chosenPopper)) popperSetState(p, POPPER_SINK, true);
                go(d, FQOR_IDLE);
            } else {
                go(d, FQOR_CHOOSE_SLAM);
            }
        }
        break;
    }
    case FQOR_STRUCK:
        if (entering) setAnimation(obj, ANIM_STRUCK, 0);
        objectAnimate(obj, -1);
        if (atLastFrame(obj)) go(d, FQOR_IDLE);
        break;
    case FQOR_DEATH: {
        if (entering) setAnimation(obj, ANIM_DEATH, 0);
        hudHideAll();
        objectAnimate(obj, -1);
        if (obj->frame > kDeathSparksAfter) deathSparks(obj);
        const int32_t last = animFrameCount(obj) - 1;
        // The flash is drawn by fqorProcess from the next call on, so it covers the change to
        // FQOR_END, where the object is hidden.
        if (obj->frame == last - 10) d.flash = kFlashFrames;
        if (obj->frame == last - 2) go(d, FQOR_END);
        break;
    }
    case FQOR_END:
        if (entering) {
            d.counter = kFqorEndFrames;
            obj->flags |= OBJ_HIDDEN;
        }
        hudHideAll();
        // The test is for below zero, so a counter of 270 runs out on the 271st call in this
        // state.
        if (--d.counter < 0) {
            shellServices().setNextLevel("map", "map8", gs);
            obj->flags &= ~uint32_t(OBJ_KEEP_ALIVE);
            objectKill(obj);
            if (gs->camera != nullptr) gs->camera->lock &= ~uint32_t(CAMERA_LOCK_NO_LOOK);
        }
        break;
    default:
        break;
    }
}

} // namespace

FqorData& fqorData(Object* obj) {
    return scriptData<FqorData>(obj);
}

void fqorLevelReset() {
    gFqor = FqorLevel{};
}

const std::vector<Addr32>& fqorPolygonList() {
    return gFqor.polygons;
}

const SVector* fqorHeroTrail() {
    return gFqor.trail;
}

// A negative count in the block is read as 0, so loops and the random pick never see one.
int32_t fqorPopperCount(const Object* obj) {
    if (obj->params == 0) return 0;
    return std::max<int32_t>(rdI16(ptr32<uint8_t>(obj->params + 2, 2)), 0);
}

Object* fqorPopper(const Object* obj, int32_t i) {
    if (i < 0 || i >= fqorPopperCount(obj)) return nullptr;
    // Entries are four bytes each after a four-byte head: popper 2 is read at offset 12. A zero
    // entry gives null, so callers must check the result.
    const Addr32 p = rd32(ptr32<uint8_t>(obj->params + 4 + 4 * uint32_t(i), 4));
    return p != 0 ? placementLiveObject(ptr32<Placement>(p)) : nullptr;
}

int32_t fqorSmashPopper(Object* obj, GameState* gs, uint32_t segment) {
    FqorData& d = fqorData(obj);
    const int16_t none[3] = {0, 0, 0};
    const SVector at = segmentPoint(obj, segment, none);
    for (int32_t i = 0; i < fqorPopperCount(obj); ++i) {
        Object* p = fqorPopper(obj, i);
        if (p == nullptr) continue;
        PopperData& pd = popperData(p);
        // Rising and sinking poppers both count as raised; waiting ones and those already down
        // cannot be smashed.
        if (pd.state == POPPER_WAIT || pd.state == POPPER_DOWN) continue;
        const int64_t dx = p->pos.x - at.x, dy = p->pos.y - at.y;
        if (dx * dx + dy * dy >= kSmashReachSquared) continue;
        // The hit count moves only when a television strikes, so it is still 2 when the third one
        // is due. That one is delayed through endEventCountdown, while earlier ones appear at once
        // together with the popper's death signal.
        if (d.hits < kFqorTelevisions - 1) {
            spawnTelevision(obj, pd.tvType);
            if (p->placement != nullptr && p->placement->deathSignal() != 0)
                scriptSignalForced(heroOf(gs), p->placement->deathSignal());
        } else {
            // The last television comes with the villain's end event (its death Signal, when it has one).
            d.endEventCountdown = kEndEventFrames;
        }
        popperSetState(p, POPPER_DOWN, false);
        return 1;
    }
    return 0;
}

// Has to run before the list is dropped: a polygon left marked would be skipped by every later
// collection.
void fqorClearList() {
    for (Addr32 poly : gFqor.polygons) {
        uint8_t* p = ptr32<uint8_t>(poly, world::kPolygonBytes);
        wr16(p + world::kPolyFlags, uint16_t(rd16(p + world::kPolyFlags) & ~(kFqorPolyListed | kFqorPolyMarked)));
    }
    gFqor.polygons.clear();
}

void fqorCollectPolygons(Object* obj, GameState* gs) {
    finalBossSet(obj);
    // Done ahead of the early return, so a call without a camera or world leaves an empty list and
    // no marks from the previous call.
    fqorClearList();
    const CameraState* c = gs->camera;
    const Addr32 world = levelWorld(gs);
    if (c == nullptr || world == 0) return;
    // The centre lies 3/43 of the way from the camera to its look-at point on the ground plane, at
    // the camera's own height. A look-at point 4300 units off in x moves it by 300.
    gFqor.sphere = Sphere{int16_t(c->position.x + (c->lookAt.x - c->position.x) * 3 / 43),
                          int16_t(c->position.y + (c->lookAt.y - c->position.y) * 3 / 43), c->position.z,
                          uint16_t(kListRadius)};
    gFqor.vertices = rd32(ptr32<uint8_t>(world + world::kVertices, 4));
    const Addr32 root = rd32(ptr32<uint8_t>(world + world::kDrawRoot, 4));
    if (root != 0) bspForLeavesInSphere(root, gFqor.sphere, listLeaf);
}

void fqorInit(Object* obj, GameState*) {
    // The cleanup call only takes the polygon marks off and must return before the fields are set
    // up afresh.
    if (obj->flags & OBJ_IN_CLEANUP) {
        fqorClearList();
        return;
    }
    FqorData& d = fqorData(obj);
    d = FqorData{};
    d.fxType = finalTypeAddr("qorfx___");
    d.state = FQOR_IDLE;
    d.entry = 1;
    d.counter = 1;
    obj->pos.z = int16_t(obj->pos.z - 300);
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_CLEANUP_INIT;
    obj->flags2 |= OBJ2_DEF_8;
}

void fqorProcess(Object* obj, GameState* gs) {
    FqorData& d = fqorData(obj);
    Object* hero = heroOf(gs);
    // A smash sets this to 10, so the last television and the villain's own death signal come on
    // the tenth process call after it.
    if (d.endEventCountdown > 0 && --d.endEventCountdown == 0) {
        spawnTelevision(obj, 0);
        if (obj->placement != nullptr && obj->placement->deathSignal() != 0)
            scriptSignalForced(hero, obj->placement->deathSignal());
    }
    if (d.flash > 0) {
        const int16_t screen[8] = {0, 0, 512, 0, 0, 384, 512, 384};
        gScriptServices.blendQuad(screen, 0, kFlashLevels[kFlashFrames - d.flash], 0, 1, 0);
        d.flash -= 1;
    }
    if (CameraState* c = gs->camera; c != nullptr && c->projection != kQorProjection)
        cameraSetProjection(c, kQorProjection);
    if (d.roarSound != 0 && !gScriptServices.soundBusy(d.roarSound)) d.roarSound = 0;
    // The pose counts for one call only; the beams state sets it again while it needs it.
    obj->points = nullptr;
    fqorCollectPolygons(obj, gs);
    if (hero != nullptr) {
        const SVector centre{kArenaX, kArenaY, 0};
        // Runs before stateStep, so turning, beams and the choice of slam use the position this
        // leaves the hero at. A result of -1 also hurts the hero.
        if (clampRadius2D(&hero->pos, centre, kFqorHeroInner, kFqorHeroOuter) == -1) playerHurtByObject(obj, gs);
    }
    stateStep(obj, gs, d);
    if (obj->flags & OBJ_KILLED) return;
    if (hero != nullptr) {
        // Shifts the trail by one and appends the newest position. It comes after stateStep, so
        // the beams see positions from earlier calls only.
        std::copy(gFqor.trail + 1, gFqor.trail + kTrail, gFqor.trail);
        gFqor.trail[kTrail - 1] = hero->pos;
    }
}

void fqorCollide(Object* obj, GameState* gs) {
    FqorData& d = fqorData(obj);
    const CollisionRecord* c = obj->collision;
    if (c == nullptr || c->other == nullptr) return;
    if (isTelevision(c->other)) {
        // Once the third television has struck, the end cannot be interrupted.
        if (d.state == FQOR_DEATH || d.state == FQOR_END) return;
        scriptSoundRelease(&d.roarSound);
        // A strike cuts short whatever state is running, and the first two lead back to idle
        // through FQOR_STRUCK. The third goes to FQOR_DEATH.
        d.hits += 1;
        go(d, d.hits >= kFqorTelevisions ? FQOR_DEATH : FQOR_STRUCK);
    } else if (c->other == heroOf(gs) || objectIsNamed(c->other, "vuz_____")) {
        // A zero result also cancels a pending end event, so neither the last television nor the
        // end signal follows from that smash.
        if (playerHurtForced(obj, gs) == 0) d.endEventCountdown = 0;
    }
}

const ObjectScript kFqorRows[] = {
    {"fqor____", "final___", fqorInit, fqorProcess, fqorCollide},
    {},
};
