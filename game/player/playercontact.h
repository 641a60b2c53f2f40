// How the hero touches the world: its collide operation (push-out, contact flags, the surface it stands
// on or runs into), the interaction pass after the collision passes (standing on the ground or an
// object, the ground under a ducking hero, the floor ahead, the wall-mode probes) and the bump that tells
// an object the hero stands on it.
#pragma once

#include <cstdint>

#include "game/render/geometry.h"
#include "platform/sys/addr32.h"

struct CollisionProbe;
struct GameState;
struct Object;
struct PlayerState;

// The own kind of a contact record that says the hero stands on the other party.
inline constexpr int16_t kContactStanding = 4;
// Contact flag set with the floor-ahead bit by the floor probe.
inline constexpr uint16_t kContactFloorProbed = 0x200;

void playerProbeFloorAhead(Object* player, GameState* gs, PlayerState* ps, int32_t unused);
// Tells the object a probe found that the hero touches it: a record of other kind 4 with the negated
// push-out goes to the object's collide operation.
void playerSendBump(const CollisionProbe* query, const SVector& push);
// The surface effect of the hero's surface-effect word (nearPoly) and point (nearPoint), run first in
// the interaction pass; the reset forgets last frame's word, point and loop sound.
void playerUpdateSurfaceEffect(Object* player);
void playerSurfaceEffectReset();

// The segment of the hero's current model whose sphere set or box list holds the primitive `prim`
// (-1 when none does).
int32_t playerPartSegment(const Object* player, Addr32 prim);
// Whether `prim` is a held part: the hero holds an object and the primitive lies on the segment that
// carries it.
bool playerPartIsHeld(const Object* player, Addr32 prim);
