// Hinged door. The swing angle is the object's rotation about z (drawn after the placement's yaw); the
// door swings about the hinge on the side it opens toward, 32 units a frame, so a swing takes 32 frames.
#include "game/scripts/common/door.h"

#include <cstdint>

#include "game/camera/camera.h"
#include "game/camera/cameramode.h"
#include "game/core/gamestate.h"
#include "game/core/fixed.h"
#include "game/core/maths.h"
#include "game/audio/objsound.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

// One hold shared by all doors: the door that has claimed the camera, and the address of the pole
// handed to it, 0 for none.
DoorCameraHold gDoorCamera;

void doorCameraReset() {
    gDoorCamera = DoorCameraHold{};
}

namespace {

// The door's data lives in the object's script words, so a field added to DoorData must still fit
// there.
static_assert(sizeof(DoorData) <= sizeof(uint32_t) * kScriptWords);

constexpr int32_t kSoundPitch = 0, kSoundVolume = 90, kSoundRange = 5500;
constexpr int32_t kHingeOffset = 64;
constexpr int32_t kPoleHeight = 384;
// Heights of the hero relative to the door's origin between which it opens; the lower ceiling is
// for doors flagged DOOR_LOW.
constexpr int32_t kTriggerBelow = -600, kTriggerAbove = 2000, kTriggerAboveLow = 1280;
constexpr int32_t kZoneHalfWidth = 512;
constexpr int32_t kCameraSideNormal = 193, kCameraSideOpposite = -192;
constexpr uint32_t kPickUnlock = CAMERA_LOCK_TILT | CAMERA_LOCK_HEADING;
constexpr uint32_t kTypeDataSmooth = 10; // i16: the camera smoothing when a door lets the camera go
constexpr uint32_t kReleaseSmooth = 8, kThroughSmooth = 30;

// Doorway sizes of a normal and a large door.
struct DoorSize {
    // Measured in the door's own frame: x runs along the doorway from the origin, y through it.
    // The radius is taken around the doorway's centre, the zone from the origin.
    int32_t halfDoorway, poleDistance, radius, zoneXMin, zoneXMax, zoneZMin, zoneZMax;
};
constexpr DoorSize kNormal{320, 960, 1200, -20, 660, -200, 700};
constexpr DoorSize kLarge{640, 1280, 2000, -20, 1300, -200, 700};

DoorData& door(Object* obj) {
    return scriptData<DoorData>(obj);
}
bool isLarge(const DoorData& d) {
    return (d.flags & DOOR_LARGE) != 0;
}
const DoorSize& sizeOf(const DoorData& d) {
    return isLarge(d) ? kLarge : kNormal;
}
int32_t yawOf(const Object* obj) {
    return obj->placement != nullptr ? obj->placement->yaw() : 0;
}
// The object's rotation is drawn on top of the placement's: its rotation about z is the swing angle.
int32_t swingAngle(const Object* obj) {
    return obj->rot.z;
}
bool hasGroup(const Object* obj) {
    return obj->placement != nullptr && obj->placement->group() != 0;
}

// (x, y) turned by `angle` about z, each row's products summed and shifted as a 4.12 matrix does.
void turnXY(int32_t angle, int32_t x, int32_t y, int32_t out[2]) {
    // A quarter turn, 1024, takes (x, y) to (-y, x).
    const int32_t c = rcos(angle), s = rsin(angle);
    out[0] = (c * x - s * y) >> 12;
    out[1] = (s * x + c * y) >> 12;
}

void offsetPoint(const int16_t from[3], int32_t angle, int32_t x, int32_t y, int16_t out[3]) {
    int32_t t[2];
    turnXY(angle, x, y, t);
    out[0] = fx::trunc16(from[0] + t[0]);
    out[1] = fx::trunc16(from[1] + t[1]);
    out[2] = from[2];
}

int64_t squaredXY(int32_t dx, int32_t dy) {
    return int64_t(dx) * dx + int64_t(dy) * dy;
}

// Each live door of the object's group (the object itself included), in list order.
template <class F> void forEachDoor(const Object* obj, F f) {
    forEachLiveGroupMember(obj, [&](Object* m) {
        // A group may hold other objects, whose script words are not DoorData; comparing the
        // process function keeps them out.
        if (m->process == doorProcess) f(m);
    });
}

// Ownership is told by address: the pole given to the camera lies inside the data of the door it
// belongs to.
bool holdsOwnPole(DoorData& d) {
    return gDoorCamera.poleTarget != 0 &&
           (gDoorCamera.poleTarget == addr32(&d.poleA) || gDoorCamera.poleTarget == addr32(&d.poleB));
}

void givePole(CameraState* camera, DoorPole* pole) {
    // Both fields get the same address, because holdsOwnPole looks at the hold and not at the
    // camera.
    camera->target = gDoorCamera.poleTarget = addr32(pole);
    cameraSetValue(camera, CAMERA_VALUE_POLE_MIN, 0);
    cameraSetValue(camera, CAMERA_VALUE_POLE_MAX, 0);
    cameraSetMode(camera, CAMERA_MODE_POLE);
}

void doorCameraThrough(GameState* gs, int32_t angle, Object* obj) {
    CameraState* camera = gs->camera;
    DoorData& d = door(obj);
    cameraLookRelease(camera);
    // An exact comparison, so the caller must pass either the yaw itself or yaw + 2048. The hand
    // test undoes the swap made in doorInit: for both hands the yaw selects the pole on the -y
    // side and yaw + 2048 the one on the +y side.
    const bool facing = angle == yawOf(obj);
    DoorPole* pole = facing != ((d.flags & DOOR_OPPOSITE_HAND) != 0) ? &d.poleA : &d.poleB;
    camera->smooth = camera->snapCount2 != 0 ? 0 : kThroughSmooth;
    givePole(camera, pole);
}

// The first door to claim keeps the camera until release or hand-over. A camera already in pole
// mode is claimed but not moved.
void doorOnPlayerEnter(GameState* gs, int32_t angle, Object* obj) {
    if ((door(obj).flags & DOOR_NO_CAMERA) || objectRefGet(gDoorCamera.claim) != nullptr) return;
    objectRefSet(&gDoorCamera.claim, obj);
    if (gs->camera->mode != CAMERA_MODE_POLE) doorCameraThrough(gs, angle, obj);
}

void doorCameraRelease(GameState* gs, Addr32 typeData, Object* obj) {
    CameraState* camera = gs->camera;
    DoorData& d = door(obj);
    // Without type data the smoothing is left as it is.
    if (typeData != 0) camera->smooth = uint32_t(int32_t(rdI16(ptr32<uint8_t>(typeData + kTypeDataSmooth, 2))));
    if (d.flags & DOOR_NO_CAMERA) return;
    // The smoothing from the type data is in force during this call; kReleaseSmooth replaces it at
    // the end.
    if (holdsOwnPole(d) || isLarge(d)) cameraPopMode(camera);
    // Claim, target and poleTarget are cleared together, after which no door counts as holding a
    // pole and the next one entered can claim.
    gDoorCamera.claim = ObjectRef{};
    camera->target = 0;
    gDoorCamera.poleTarget = 0;
    camera->smooth = kReleaseSmooth;
}

// The group shares one camera state, so walking into a second leaf's zone does not ask for the
// camera again.
void doorSetStateAll(Object* obj, int16_t value) {
    door(obj).cameraState = value;
    forEachDoor(obj, [&](Object* m) { door(m).cameraState = value; });
}

bool cameraAtDoorPoint(const CameraState* camera, const DoorPole& pole) {
    // The camera keeps its pole as bottom and top, so the door's two heights are sorted before
    // comparing.
    const int16_t lo = pole.z < pole.pointZ ? pole.z : pole.pointZ;
    const int16_t hi = pole.z < pole.pointZ ? pole.pointZ : pole.z;
    return camera->poleX == pole.x && camera->poleY == pole.y && camera->poleBottom == lo && camera->poleTop == hi;
}

// Moves the camera from a pole of this door to one of the paired door, with smoothing 0. From
// poleB it goes to the other door's poleA, from poleA to its poleB. At neither pole, a normal-hand
// partner still gives its poleB, while an opposite-hand one only has tilt and heading unlocked.
void doorCameraPick(GameState* gs, Object* paired, Object* obj) {
    CameraState* camera = gs->camera;
    DoorData& d = door(obj);
    DoorData& p = door(paired);
    camera->smooth = 0;
    camera->headingTarget = int16_t(camera->storedHeading);
    if (cameraAtDoorPoint(camera, d.poleB)) {
        givePole(camera, &p.poleA);
    } else if (cameraAtDoorPoint(camera, d.poleA) || !(p.flags & DOOR_OPPOSITE_HAND)) {
        givePole(camera, &p.poleB);
    } else {
        cameraUnlock(camera, kPickUnlock);
    }
}

// The swings: each steps the angle by 32 about its hinge while it has room, else ends the swing.
void swingTo(Object* obj, const int16_t hinge[3], int32_t angle, int32_t offsetY) {
    // The place is worked out from the fixed hinge each time, so rounding does not build up over a
    // swing. With yaw 0 and the origin at (0, 0), h1 is (0, 64): angle 0 gives the origin back and
    // angle 1024 gives (64, 64).
    const int32_t yaw = yawOf(obj);
    int16_t at[3];
    offsetPoint(hinge, angle + yaw, 0, offsetY, at);
    obj->pos = SVector{at[0], at[1], at[2]};
    obj->rot.z = int16_t(angle);
}
void doorSwingStepA(Object* obj) { // opening toward -1024 about h2
    DoorData& d = door(obj);
    const int32_t a = swingAngle(obj);
    // Steps from 0 down to -1024 in 32 calls; the call after that finds no room and reports the
    // door open.
    if (a >= -(kDoorSwingEnd - 1)) swingTo(obj, d.h2, a - kDoorSwingStep, kHingeOffset);
    else d.state = DOOR_OPEN;
}
void doorSwingStepC(Object* obj) { // opening toward +1024 about h1
    DoorData& d = door(obj);
    const int32_t a = swingAngle(obj);
    if (a < kDoorSwingEnd) swingTo(obj, d.h1, a + kDoorSwingStep, -kHingeOffset);
    else d.state = DOOR_OPEN;
}
void doorSwingStepB(Object* obj) { // closing from + about h1
    DoorData& d = door(obj);
    const int32_t a = swingAngle(obj);
    // Stops at angle 0. Called every frame while the door is closed, it then leaves the door in
    // place.
    if (a >= 1) swingTo(obj, d.h1, a - kDoorSwingStep, -kHingeOffset);
    else d.state = DOOR_CLOSED;
}
void doorSwingStepD(Object* obj) { // closing from - about h2
    DoorData& d = door(obj);
    const int32_t a = swingAngle(obj);
    if (a < 0) swingTo(obj, d.h2, a + kDoorSwingStep, kHingeOffset);
    else d.state = DOOR_CLOSED;
}

// The swing direction a member takes when `obj` opens on the hero's near or far side.
int16_t memberSwing(const DoorData& self, const DoorData& m, bool same, bool nearSide) {
    // The opening door follows its own rule, as does a large leaf of equal parity; other members
    // take the reverse. If a normal-hand door opens from the near side it gets 2, a small
    // opposite-hand member also gets 2 and a small normal-hand one gets 1.
    const bool opposite = (m.flags & DOOR_OPPOSITE_HAND) != 0;
    const bool awayFromHero = nearSide != opposite; // the door's own rule: 2 near, 1 far (hand flips)
    const bool sameWay = same || (isLarge(m) && (m.flags & DOOR_LEAF_PARITY) == (self.flags & DOOR_LEAF_PARITY));
    return (awayFromHero == sameWay) ? 2 : 1;
}

// The whole group starts in the same frame. A lone door takes 2 from the near side and 1 from the
// far side; in a group memberSwing also weighs the hand flag.
void openGroup(Object* obj, bool nearSide) {
    DoorData& d = door(obj);
    if (!hasGroup(obj)) {
        d.state = DOOR_OPENING;
        d.swing = nearSide ? 2 : 1;
        return;
    }
    forEachDoor(obj, [&](Object* m) {
        DoorData& md = door(m);
        md.state = DOOR_OPENING;
        md.swing = memberSwing(d, md, m == obj, nearSide);
    });
}

// Leaves the swing direction alone, so an open door keeps the side it opened to.
void setStateAll(Object* obj, uint8_t state) {
    if (!hasGroup(obj)) {
        door(obj).state = state;
        return;
    }
    forEachDoor(obj, [&](Object* m) { door(m).state = state; });
}

// A grouped door whose flags answer this one's on the other side of a passage, nearest to the hero.
void handOver(GameState* gs, Object* obj) {
    const DoorData& d = door(obj);
    constexpr int16_t kIgnored = DOOR_PAIR_IGNORED | DOOR_LOW;
    // The partner must differ in hand, and for a large door in leaf parity too; all flags outside
    // kIgnored must match.
    const int16_t flip = isLarge(d) ? (DOOR_LEAF_PARITY | DOOR_OPPOSITE_HAND) : DOOR_OPPOSITE_HAND;
    const int16_t want = int16_t((d.flags ^ flip) & ~kIgnored);
    const SVector hero = gs->player->pos;
    Object* best = nullptr;
    int64_t bestSq = 0;
    forEachDoor(obj, [&](Object* m) {
        if ((door(m).flags & ~kIgnored) != want) return;
        const int64_t dx = m->pos.x - hero.x, dy = m->pos.y - hero.y, dz = m->pos.z - hero.z;
        const int64_t sq = dx * dx + dy * dy + dz * dz;
        // Strictly nearer, so on equal distances the first door in list order wins.
        if (best == nullptr || sq < bestSq) {
            best = m;
            bestSq = sq;
        }
    });
    if (best != nullptr) doorCameraPick(gs, best, obj);
}

} // namespace

void doorInit(Object* obj, GameState*) {
    DoorData& d = door(obj);
    d = DoorData{};
    obj->refPos = obj->pos;
    int32_t yaw = 0;
    if (obj->placement != nullptr) {
        // Brings the yaw into 0..4095, so -1024 becomes 3072, and writes it back because yawOf
        // reads the placement every frame.
        yaw = obj->placement->yaw() & 4095;
        wr16(obj->placement->raw + 12, uint16_t(yaw));
    }
    obj->rot.z = 0;
    d.flags = obj->params != 0 ? rdI16(ptr32<uint8_t>(obj->params, 2)) : 0;
    // Needs the flags read just above, which choose the size.
    const DoorSize& s = sizeOf(d);
    d.origin[0] = obj->pos.x;
    d.origin[1] = obj->pos.y;
    d.origin[2] = obj->pos.z;
    offsetPoint(d.origin, yaw, 0, kHingeOffset, d.h1);
    offsetPoint(d.origin, yaw, 0, -kHingeOffset, d.h2);
    offsetPoint(d.origin, yaw, s.halfDoorway, 0, d.centre);
    int16_t a[3], b[3];
    // One pole on each side of the doorway's middle: for a normal door at the origin with yaw 0,
    // at (320, -960) and (320, 960), both 384 up.
    offsetPoint(d.origin, yaw, s.halfDoorway, -s.poleDistance, a);
    offsetPoint(d.origin, yaw, s.halfDoorway, s.poleDistance, b);
    const int16_t z = fx::trunc16(d.origin[2] + kPoleHeight);
    d.poleA = DoorPole{a[0], a[1], z, 0, 0, 0, 0, 0, 0, 0, z};
    d.poleB = DoorPole{b[0], b[1], z, 0, 0, 0, 0, 0, 0, 0, z};
    if (d.flags & DOOR_OPPOSITE_HAND) {
        const DoorPole t = d.poleA;
        d.poleA = d.poleB;
        d.poleB = t;
    }
}

// Contacts do nothing; the door works from positions alone.
void doorCollide(Object*, GameState*) {}

// The order matters: the camera hand-over comes first, then the trigger may set the opening state
// that the zone test and swing act on, and the zone bits are passed on last.
void doorProcess(Object* obj, GameState* gs) {
    DoorData& d = door(obj);
    if (gs == nullptr || gs->player == nullptr || gs->camera == nullptr) return;
    CameraState* camera = gs->camera;
    const Object* hero = gs->player;
    const DoorSize& s = sizeOf(d);
    const int32_t yaw = yawOf(obj);
    const bool opposite = (d.flags & DOOR_OPPOSITE_HAND) != 0;

    if (d.sound != 0) {
        if (gScriptServices.soundBusy(d.sound))
            soundUpdateAt(obj, d.sound, kSoundPitch, kSoundVolume, kSoundRange);
        else
            d.sound = 0;
    }

    // Bit 0 means the hero is in the zone this frame, bit 1 that he was in the last one.
    d.zoneBits &= uint8_t(~1u);
    const int64_t heroSq = squaredXY(hero->pos.x - d.centre[0], hero->pos.y - d.centre[1]);
    const int64_t cameraSq = squaredXY(camera->position.x - d.centre[0], camera->position.y - d.centre[1]);
    int32_t local[2];
    turnXY(-yaw, hero->pos.x - d.origin[0], hero->pos.y - d.origin[1], local);
    const int32_t lx = local[0], ly = local[1], lz = hero->pos.z - d.origin[2];
    int32_t camLocal[2];
    // Origin minus camera, the reverse of the hero's difference above, so cy is positive when the
    // camera is on the -y side.
    turnXY(-yaw, d.origin[0] - camera->position.x, d.origin[1] - camera->position.y, camLocal);
    const int32_t cy = camLocal[1];

    if (objectRefGet(gDoorCamera.claim) == obj && camera->snapCount2 == 2 && hasGroup(obj)) handOver(gs, obj);
    // Completes a hand-over: once a door has been given the camera through its pole, it takes the
    // claim in its own turn.
    if (holdsOwnPole(d)) objectRefSet(&gDoorCamera.claim, obj);

    const int64_t r2 = int64_t(s.radius) * s.radius;
    if (d.state != DOOR_OPENING) {
        const int32_t above = (d.flags & DOOR_LOW) ? kTriggerAboveLow : kTriggerAbove;
        if (heroSq < r2 && lz >= kTriggerBelow && lz <= above) {
            const bool nearSide = opposite ? ly >= 0 : ly <= 0;
            if (d.state == DOOR_CLOSED) {
                // openGroup takes the other members out of the closed state at once, so one
                // opening plays one sound.
                d.sound = gScriptServices.soundPlayAt(obj, kDoorSoundOpen, kSoundPitch, kSoundVolume, kSoundRange);
                openGroup(obj, nearSide);
            } else if (d.state == DOOR_WAITING || d.state == DOOR_OPEN) {
                // While the hero stays near, an open door passes through opening again each frame.
                // It has no room left to swing, but the zone and camera test below runs only in
                // that state.
                setStateAll(obj, DOOR_OPENING);
            }
        }
    }

    if (d.state == DOOR_OPENING) {
        if (hasGroup(obj)) {
            const bool inY = opposite ? (ly >= -kZoneHalfWidth && ly < kZoneHalfWidth)
                                      : (ly > -kZoneHalfWidth && ly <= kZoneHalfWidth);
            const bool inside =
                lx >= s.zoneXMin && lx <= s.zoneXMax && inY && lz >= s.zoneZMin && lz <= s.zoneZMax;
            if (inside) {
                d.zoneBits |= 1;
                if (d.cameraState == 0) {
                    // Picks the angle by the side the camera is on, so that it gets the pole on
                    // its own side of the doorway.
                    const bool behind = opposite ? cy < kCameraSideOpposite : cy < kCameraSideNormal;
                    doorOnPlayerEnter(gs, behind ? yaw + 2048 : yaw, obj);
                    doorSetStateAll(obj, 1);
                }
            } else if ((d.zoneBits & 2) && camera->snapCount2 == 0 && d.cameraState == 1) {
                doorCameraRelease(gs, obj->typeData, obj);
                doorSetStateAll(obj, 0);
            }
        }
        if (d.swing == 1) doorSwingStepA(obj);
        else if (d.swing == 2) doorSwingStepC(obj);
    }

    // Open lasts only to this point of the frame; the door then waits for hero and camera to
    // leave.
    if (d.state == DOOR_OPEN) d.state = DOOR_WAITING;

    // Three times the squared radius is about 1.73 times the distance: a normal door opens within
    // 1200 units but closes only beyond about 2078, so a hero at the edge does not make it flap.
    // The camera must be as far away and not held by the group.
    if (d.state == DOOR_WAITING && heroSq > 3 * r2 && cameraSq > 3 * r2 && d.cameraState == 0) {
        d.state = DOOR_CLOSED;
        // A lone door closes silently.
        forEachDoor(obj, [](Object* m) {
            DoorData& md = door(m);
            md.state = DOOR_CLOSED;
            md.closePending = 1;
            // Delays only the sound, by 0 to 7 frames, so the members of a group need not sound
            // together; the swing starts at once.
            md.closeDelay = int16_t(crt::rand() & 7);
        });
    }

    if (d.state == DOOR_CLOSED) {
        // The closing step must use the hinge of the opening one: 2 swung about h1, 1 about h2.
        if (d.swing == 2) doorSwingStepB(obj);
        else if (d.swing == 1) doorSwingStepD(obj);
        if (d.closePending) {
            if (d.closeDelay == 0) {
                d.sound = gScriptServices.soundPlayAt(obj, kDoorSoundClose, kSoundPitch, kSoundVolume, kSoundRange);
                d.closePending = 0;
            } else {
                d.closeDelay = int16_t(d.closeDelay - 1);
            }
        }
    }

    // Moves this frame's bit into the last frame's place. A hero who steps out leaves 2 at the
    // next test, which marks the exit for that one frame, and 0 after it.
    d.zoneBits = uint8_t((d.zoneBits & 1) | (d.zoneBits & 1) << 1);
}

const ObjectScript kDoorRows[] = {
    {"door____", "train___", doorInit, doorProcess, doorCollide},
    {"door____", "horror__", doorInit, doorProcess, doorCollide},
    {},
};
