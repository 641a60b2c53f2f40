// Model shattering: an object's current model turned into one flying, spinning particle per triangle.
// Each piece keeps a copy of its segment's world transform in its own emitter and spins it.
#pragma once

#include <cstdint>

#include "game/render/fx.h"

inline constexpr int16_t kShatterPieceLife = 30;

// Breaks the object's current model into pieces (as many as the particle pools allow).
void shatterModel(Object* obj, FxSystem* fxSystem);

// How the pieces of a shatter fly. Every fourth piece draws three spin rates (rand() & 255) - spinBias
// that it shares with the next three. Without `fixedMotion` a piece bursts outward (-centroid / 2);
// with it, every piece starts with `velocity` and `acceleration`.
struct ShatterStyle {
    int32_t spinBias = 128;
    int16_t life = kShatterPieceLife;
    FxParticleUpdateFn update = nullptr; // null: shatterPieceUpdate
    bool fixedMotion = false;
    SVector velocity{0, 0, 0}, acceleration{0, 0, 0};
};
void shatterModelStyled(Object* obj, FxSystem* fxSystem, const ShatterStyle& style);
// One piece: at the emitter's translation plus the triangle's centroid c, vertices relative to c,
// moving by -c / 2 (reversed after the first step), no acceleration.
void shatterPieceInit(FxParticle* particle, FxParticleUpdateFn update, FxEmitter* emitter, Object* obj,
                      const ModelPolygon* polygon, Addr32 vertices, int16_t life);
// Ballistic motion and the spin of the piece's emitter about x, y and z by its three rates.
void shatterSpinUpdate(FxParticle* particle, FxSystem* fxSystem);
// Ballistic motion and the spin of the piece's emitter; the velocity turns round at life 29.
void shatterPieceUpdate(FxParticle* particle, FxSystem* fxSystem);
