/*
 * Breaks an object's current model into separate triangle particles, each moving on its own
 * emitter. The spawning loop copies a segment's transform into a fresh emitter, has the piece
 * initialised from it, and links the particle last. From then on the update callbacks carry the
 * piece: ballistic motion first, then spin applied to the emitter's matrix, then a single change
 * of direction.
 */
#include "game/scripts/routines/shatter.h"

#include "game/core/rotation.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "platform/sys/crt.h"

namespace {

constexpr int kPiecesPerSpin = 4;

// The result wraps to eight bits: a bias of 128 gives -128..127, while with a bias of 0 a draw of
// 200 becomes -56.
int8_t randomSpin(int32_t bias) {
    return int8_t((crt::rand() & 255) - bias);
}

} // namespace

// The emitter's matrix must already be filled in, because the piece's position is taken from its
// translation.
void shatterPieceInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object*,
                      const ModelPolygon* polygon, Addr32 vertices, int16_t life) {
    int32_t v[3][3];
    int32_t c[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const ModelVertex* mv = ptr32<const ModelVertex>(vertices + 12u * polygon->vertex(k));
        v[k][0] = mv->x(), v[k][1] = mv->y(), v[k][2] = mv->z();
        for (int a = 0; a < 3; ++a)
            c[a] += v[k][a];
    }
    // Integer division truncates toward zero, so x values 10, 20 and 31 give a centroid of 20.
    for (int a = 0; a < 3; ++a)
        c[a] /= 3;
    const int32_t* t = emitter->matrix.t;
    p->position = SVector{int16_t(t[0] + c[0]), int16_t(t[1] + c[1]), int16_t(t[2] + c[2])};
    for (int k = 0; k < 3; ++k) {
        // Storing the corners relative to the centroid makes the piece turn about its own middle.
        for (int a = 0; a < 3; ++a)
            p->vertices[k][a] = int16_t(v[k][a] - c[a]);
        p->vertices[k][3] = 0;
    }
    // A textured triangle (0x24) with the polygon's material, else a flat one (0x20) with its colour.
    fxAttachToSegment(p, polygon, nullptr);
    // This points back toward the segment's origin; shatterPieceUpdate negates it after one step,
    // which sends the piece outward. The shift rounds down, so a centroid of 5 gives -3.
    p->velocity = SVector{int16_t(-c[0] >> 1), int16_t(-c[1] >> 1), int16_t(-c[2] >> 1)};
    p->acceleration = SVector{0, 0, 0};
    p->update = update;
    p->owner = emitter;
    p->life = life;
}

void shatterSpinUpdate(FxParticle* p, FxSystem* fx) {
    fxUpdateBallistic(p, fx);
    // A piece that died in the ballistic step leaves its emitter's matrix alone.
    if (p->flags & FXP_DEAD) return;
    if (p->owner != nullptr) {
        rotMatrixX(p->spin(0), p->owner->matrix.m);
        rotMatrixY(p->spin(1), p->owner->matrix.m);
        rotMatrixZ(p->spin(2), p->owner->matrix.m);
    }
}

void shatterPieceUpdate(FxParticle* p, FxSystem* fx) {
    shatterSpinUpdate(p, fx);
    // The same test is needed again, since the return inside shatterSpinUpdate leaves only that
    // function.
    if (p->flags & FXP_DEAD) return;
    if (p->life == kShatterPieceLife - 1)
        p->velocity = SVector{int16_t(-p->velocity.x), int16_t(-p->velocity.y), int16_t(-p->velocity.z)};
}

void shatterModel(Object* obj, FxSystem* fx) {
    shatterModelStyled(obj, fx, ShatterStyle{});
}

void shatterModelStyled(Object* obj, FxSystem* fx, const ShatterStyle& style) {
    const Model* model = objectModel(obj);
    if (model == nullptr || fx == nullptr || obj->segmentXforms == nullptr) return;
    const uint32_t polygons = model->polygonCount();
    if (polygons == 0) return;
    // Runs on across segments and also counts polygons that got no particle, so the groups of four
    // sharing a spin follow polygon order.
    uint32_t counter = 0;
    int8_t spin[3] = {0, 0, 0};
    for (uint32_t s = 0; s < model->segmentCount(); ++s) {
        const ModelSegment* seg = modelSegment(model, s);
        // A segment without polygons has no range to break (its first index means nothing).
        if (!seg->hasPolygons()) continue;
        const uint32_t last = seg->lastPolygon() < polygons - 1 ? seg->lastPolygon() : polygons - 1;
        for (uint32_t i = seg->firstPolygon(); i < last; ++i, ++counter) {
            if (counter % kPiecesPerSpin == 0)
                for (int8_t& a : spin)
                    a = randomSpin(style.spinBias);
            FxEmitter* e = fxAllocEmitter(fx);
            if (e == nullptr) continue;
            FxParticle* p = fxAllocParticle(fx);
            if (p == nullptr) continue;
            // Each piece needs its own copy because the spin rotates the matrix in place.
            e->matrix = obj->segmentXforms[s];
            shatterPieceInit(p, style.update != nullptr ? style.update : shatterPieceUpdate, e, obj,
                             modelPolygon(model, i), model->vertices(), style.life);
            // Replaces the centroid-based motion just set by shatterPieceInit, so it has to come
            // after it. The default update still reverses this velocity at life 29.
            if (style.fixedMotion) {
                p->velocity = style.velocity;
                p->acceleration = style.acceleration;
            }
            for (int k = 0; k < 3; ++k)
                p->setSpin(k, spin[k]);
            fxLinkParticle(p, fx);
        }
    }
}
