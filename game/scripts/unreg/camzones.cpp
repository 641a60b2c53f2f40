/*
 * Moves the camera or the hero in answer to touches, with placements as the targets. A zone touch
 * stores the current view words and a state of 1 in the group's live members from 1 on; process
 * then sends the zone's view to the camera service each frame, and the exit, one of those members,
 * puts the view back from its own copy. The teleporter's collide only raises the state and its
 * process does the move. The far distance is set once, at init.
 */
#include "game/scripts/unreg/camzones.h"

#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/scripts/common/services.h"
#include "game/scripts/unreg/unreg.h"

namespace {

SVector placementPoint(const Placement* p) {
    return SVector{p->x(), p->y(), p->z()};
}

// The three angle words of a placement that end with its yaw.
void placementAngles(const Placement* p, int16_t out[3]) {
    out[0] = p->rotX();
    out[1] = p->rotY();
    out[2] = p->yaw();
}

// Calls f(object) for the live object of every group member from 1 to the last.
template <class F> void forMembersFromOne(const Object* obj, F f) {
    const int32_t n = obj->placement != nullptr ? groupCount(obj->placement) : 0;
    for (int32_t m = 1; m < n; ++m)
        if (Object* o = unreg::memberObject(obj, m)) f(o);
}

} // namespace

void cameraZoneInit(Object* obj, GameState*) {
    scriptData<CameraZoneData>(obj).mode = obj->params != 0 ? unreg::word(obj->params, 0) : 0;
}

void cameraZoneCollide(Object* obj, GameState* gs) {
    CameraZoneData& d = scriptData<CameraZoneData>(obj);
    const Placement* view = unreg::member(obj, 0);
    // The state test keeps a second touch from saving the zone's own view over the earlier one;
    // the words are read before cameraView for the same reason.
    if (!unreg::heroTouched(obj, gs) || d.state == 1 || view == nullptr) return;
    const unreg::CameraViewWords words = unreg::cameraViewWords(gs->camera);
    forMembersFromOne(obj, [&](Object* o) {
        o->state() = 1;
        scriptData<CameraZoneData>(o).saved = words;
    });
    const SVector at = placementPoint(view);
    int16_t angles[3];
    placementAngles(view, angles);
    gScriptServices.cameraView(&at, angles, 0);
}

void cameraZoneProcess(Object* obj, GameState* gs) {
    CameraZoneData& d = scriptData<CameraZoneData>(obj);
    Placement* view = unreg::member(obj, 0);
    if (d.state != 1 || view == nullptr) return;
    const Object* hero = gs->player;
    SVector at = placementPoint(view);
    if (d.mode == 1) at.z = fx::trunc16(hero->pos.z + kZoneAboveHero);
    d.bearing = ratan2(view->y() - hero->pos.y, view->x() - hero->pos.x);
    int16_t yaw = view->yaw();
    turnToward(&yaw, d.bearing + 1024, kZoneTurnStep);
    // Stored back into the placement, so each frame's turn goes on from the last one and a later
    // touch starts from wherever the view was left.
    wr16(view->raw + 12, uint16_t(yaw));
    int16_t angles[3];
    placementAngles(view, angles);
    gScriptServices.cameraView(&at, angles, 0);
}

void cameraZoneExitCollide(Object* obj, GameState* gs) {
    CameraZoneData& d = scriptData<CameraZoneData>(obj);
    if (!unreg::heroTouched(obj, gs) || d.state != 1) return;
    const unreg::CameraViewWords words = d.saved;
    forMembersFromOne(obj, [](Object* o) { o->state() = 0; });
    if (gs->camera != nullptr) cameraRestore(gs->camera, unreg::kRestoreMask);
    // Written after cameraRestore, so the saved words have the last say on the view.
    unreg::cameraSetViewWords(gs->camera, words);
}

void teleporterInit(Object* obj, GameState*) {
    obj->state() = 0;
}

void teleporterCollide(Object* obj, GameState* gs) {
    if (unreg::heroTouched(obj, gs)) obj->state() = 1;
}

void teleporterProcess(Object* obj, GameState* gs) {
    const Placement* to = unreg::member(obj, 0);
    Object* hero = gs->player;
    if (obj->state() == 1 && to != nullptr && hero != nullptr) {
        const SVector goal = placementPoint(to);
        // The offset must be taken before pos changes, as it is the goal minus the old position:
        // from x 100 to x 700 the faces move by 600.
        moveCollisionFaces2(hero, SVector{fx::trunc16(goal.x - hero->pos.x), fx::trunc16(goal.y - hero->pos.y),
                                          fx::trunc16(goal.z - hero->pos.z)});
        hero->pos = hero->refPos = goal;
        CameraState* camera = gs->camera;
        // Member 1 is optional: without it the hero still moves and turns, and these camera fields
        // keep their values. The height words come from the goal, not from member 1.
        if (const Placement* look = unreg::member(obj, 1); look != nullptr && camera != nullptr) {
            camera->desiredRotation[0] = look->rotX();
            camera->desiredRotation[1] = look->rotY();
            camera->desiredRotation[2] = look->yaw();
            camera->headingCopy = rd16(look->raw + 14);
            camera->heightWords[0] = camera->heightWords[1] = goal.z;
            camera->viewAngles[2] = look->yaw();
        }
        hero->rot.z = to->yaw();
        if (PlayerState* ps = playerState(gs)) ps->setI16(pst::kHeading, to->yaw());
    }
    // Cleared whether or not the move was possible, so a touch without a destination is forgotten
    // instead of firing later.
    obj->state() = 0;
}

void farPlaneInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_HIDDEN;
    if (gs->camera != nullptr)
        gs->camera->farDistance = obj->params != 0 ? unreg::word(obj->params, 0) : kFarPlaneDefault;
}

// The exit needs no init: it acts only at state 1, which a zone's touch writes together with the
// saved words.
const ObjectScript kCameraZoneRows[] = {
    {"camzone_", nullptr, cameraZoneInit, cameraZoneProcess, cameraZoneCollide},
    {"camzexit", nullptr, nullptr, nullptr, cameraZoneExitCollide},
    {"teleprtr", nullptr, teleporterInit, teleporterProcess, teleporterCollide},
    {"farplane", nullptr, farPlaneInit, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
