/*
 * Sheds leaf particles from a bush while the hero touches it. The collide handler only notes the
 * contact point and raises a flag; the process handler, which lowers that flag again, compares it
 * with the previous frame and decides how many leaves to drop. Each leaf is cut from polygon 1 of
 * the leaf type's model, then scaled, given gravity and set spinning by an init callback. That
 * callback takes its size and gravity from two file globals, so the size must be written before
 * each spawn.
 */
#include "game/scripts/cartoon/leaf.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/rotation.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/services.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// The leaves' gravity alternates between -2 and -1 from one leaf to the next, across every bush.
struct LeafGlobals {
    // Starts at 1, so after a reset the first leaf gets -2, the second -1, and so on.
    int32_t nextHeavy = 1;
};
LeafGlobals gLeaf;

int32_t gLeafSize = 2; // the size factor of the leaf being made, for its init

LeafData& leaf(Object* obj) {
    return scriptData<LeafData>(obj);
}

bool attackingPart(const CollisionRecord* c) {
    const int32_t part = contactClass(c);
    return part == 7 || part == 8 || part == 9;
}

// The hero's touching sphere's centre taken into the world by the hero's rotation and position.
SVector attackPoint(const CollisionRecord* c, const Object* hero) {
    // The hero's position is the fallback when the contact carries no primitive, and the base that
    // aimSegments works from otherwise.
    SVector out = hero->pos;
    if (c->otherPrim == 0) return out;
    const uint8_t* s = ptr32<const uint8_t>(c->otherPrim, coll::kSphereBytes);
    aimSegments(hero, rdI16(s + coll::kSphereCentre), rdI16(s + coll::kSphereCentre + 2),
                rdI16(s + coll::kSphereCentre + 4), &out);
    return out;
}

void leafInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
              const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
              const SVector* acceleration, FxSystem* fx, int16_t life) {
    fxInitFromTriangle(p, update, emitter, object, polygon, vertices, position, velocity, acceleration, fx, life);
    // The leaf is the two edges to its third corner, grown by the size factor.
    const int16_t third[3] = {p->vertices[3][0], p->vertices[3][1], p->vertices[3][2]};
    // The third corner was copied out first because this loop overwrites it too: it ends at zero
    // and becomes the leaf's origin. With a factor of 3, a coordinate of 10 against a corner at 4
    // becomes 18.
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            p->vertices[k][a] = int16_t((p->vertices[k][a] - third[a]) * gLeafSize);
    p->acceleration = SVector{0, 0, int16_t(gLeaf.nextHeavy ? -2 : -1)};
    gLeaf.nextHeavy ^= 1;
    // The spin per axis lies between -16 and 47, so more leaves turn forward than backward.
    for (int k = 0; k < 3; ++k)
        p->setSpin(k, int8_t((crt::rand() & 63) - 16));
    if (emitter != nullptr) {
        const int16_t angles[3] = {int16_t(crt::rand() & 4095), int16_t(crt::rand() & 4095),
                                   int16_t(crt::rand() & 4095)};
        rotMatrix(angles, emitter->matrix.m);
    }
}

void shed(Object* obj, int n) {
    LeafData& s = leaf(obj);
    for (int i = 0; i < n; ++i)
        leafgenSpawnLeaf(obj, s.point);
}

void leafSound(Object* obj) {
    gScriptServices.soundPlayAt(obj, kLeafSound, 0, 100, 3000);
}

} // namespace

void leafLevelReset() {
    gLeaf = LeafGlobals{};
}

void leafgenSpawnLeaf(Object* obj, const SVector& point) {
    const Addr32 def = leaf(obj).leafDef;
    const Model* model = def != 0 ? defModel(ptr32<const ObjectDef>(def), 0) : nullptr;
    // Polygon 1 is the one used, so the model needs at least two polygons.
    if (model == nullptr || model->polygonCount() < 2 || gFxSystem == nullptr) return;
    // Picks 2 to 5, ahead of the spawn because leafInit reads it.
    gLeafSize = (crt::rand() & 3) + 2;
    fxSpawnShard(model, modelPolygon(model, 1), &point, nullptr, nullptr, gFxSystem, leafInit, leafParticleUpdate,
                 kLeafLife);
}

void leafParticleUpdate(FxParticle* p, FxSystem* fx) {
    FxEmitter* e = p->owner;
    fxUpdateBallistic(p, fx);
    // A particle that died in this step is not turned any more, and one without an emitter has no
    // matrix to turn.
    if (e == nullptr || (p->flags & FXP_DEAD)) return;
    rotMatrixX(p->spin(0), e->matrix.m);
    rotMatrixY(p->spin(1), e->matrix.m);
    rotMatrixZ(p->spin(2), e->matrix.m);
}

void leafgenInit(Object* obj, GameState*) {
    LeafData& s = leaf(obj);
    s = LeafData{};
    // Eight characters and a terminator. The copies below replace just the first eight bytes, so
    // the name stays terminated.
    char name[9] = "leaffx__";
    if (obj->params != 0)
        std::memcpy(name, ptr32<const char>(obj->params, 8), 8);
    else if (obj->typeData != 0)
        std::memcpy(name, ptr32<const char>(obj->typeData, 8), 8);
    const ObjectDef* def = objectDefFind(name);
    s.leafDef = def != nullptr ? addr32(def) : 0;
    s.countdown = (crt::rand() & 15) + 1;
}

void leafgenCollide(Object* obj, GameState* gs) {
    const CollisionRecord* c = obj->collision;
    Object* hero = gs->player;
    if (c == nullptr || hero == nullptr || c->other != hero) return;
    LeafData& s = leaf(obj);
    switch (c->otherKind) {
    case 1:
        if (!attackingPart(c)) return;
        s.point = attackPoint(c, hero);
        break;
    case 5: // a box has no centre of its own: the hero's position stands for the point
        if (!attackingPart(c)) return;
        s.point = hero->pos;
        break;
    // Leaves the stored point alone. A continuing contact of this kind by itself therefore sheds
    // nothing more, as the point equals the previous one.
    case 2:
        break;
    case 4:
        s.point = hero->pos;
        break;
    default:
        return;
    }
    s.touched = 1;
}

void leafgenProcess(Object* obj, GameState*) {
    LeafData& s = leaf(obj);
    if (obj->def != nullptr && obj->def->animCount() > 0) objectAnimate(obj, -1);
    if (s.touched) {
        if (!s.touchedLast) {
            shed(obj, kLeafFirstTouch);
            leafSound(obj);
        } else if (s.point.x != s.previous.x || s.point.y != s.previous.y || s.point.z != s.previous.z) {
            // Counts only frames in which the point moved. A countdown of 1 sheds on the second
            // such frame, 16 on the seventeenth.
            if (--s.countdown < 0) {
                shed(obj, 1);
                s.countdown = (crt::rand() & 15) + 1;
                leafSound(obj);
            }
        }
    }
    s.previous = s.point;
    // The flag is passed on and then lowered, so a contact has to be reported again before the
    // next process call to count as continuing.
    s.touchedLast = s.touched;
    s.touched = 0;
}

const ObjectScript kLeafRows[] = {
    {"leafgen_", "looney__", leafgenInit, leafgenProcess, leafgenCollide},
    {"leafgen_", "kungfu__", leafgenInit, leafgenProcess, leafgenCollide},
    {},
};
