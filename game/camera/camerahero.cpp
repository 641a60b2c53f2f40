/*
 * Answers the camera's questions about the hero from the player object, its player state and the
 * terrain polygon it stands on. Null checks come before the reads, so a missing game or player
 * gives zero, false or a zero vector and the camera code can ask without testing first. Nothing is
 * cached: an answer reflects the object at the moment of the call.
 */
#include "game/camera/camerahero.h"

#include "platform/sys/addr32.h"
#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playerstate.h"
#include "game/render/worldtree.h"

namespace {

const Object* hero(const GameState* gs) {
    return gs != nullptr ? gs->player : nullptr;
}

} // namespace

bool heroPresent(const GameState* gs) {
    return hero(gs) != nullptr;
}

SVector heroPosition(const GameState* gs) {
    const Object* h = hero(gs);
    return h != nullptr ? h->pos : SVector{0, 0, 0};
}

int32_t heroHeading(const GameState* gs) {
    const Object* h = hero(gs);
    // The mask turns a negative or overrun rotation into 0 to 4095, so -1024 reads as 3072.
    return h != nullptr ? h->rot.z & 4095 : 0;
}

SVector heroRotation(const GameState* gs) {
    const Object* h = hero(gs);
    return h != nullptr ? h->rot : SVector{0, 0, 0};
}

bool heroOnWall(const GameState* gs) {
    Object* h = gs != nullptr ? gs->player : nullptr;
    return h != nullptr && playerMovementMode(h) == PLAYER_MODE_WALL;
}

bool heroGroundFace(const GameState* gs, uint16_t* flags, SVector* normal) {
    const Object* h = hero(gs);
    // On false neither output is written, so the caller must set its own defaults first.
    if (h == nullptr || h->groundPoly == 0) return false;
    *flags = rd16(ptr32<uint8_t>(h->groundPoly, world::kPolygonBytes) + world::kPolyFlags);
    *normal = h->groundNormal;
    return true;
}

SVector heroSurfaceVector(const GameState* gs) {
    // The last good wall surface and its normal, kept by the hero's climb test; the normal counts only
    // while a surface is named before it.
    const PlayerState* ps = playerState(gs);
    if (ps == nullptr || ps->u32(pst::kWallSurface) == 0) return {0, 0, 0};
    return {ps->i16(pst::kWallNormal), ps->i16(pst::kWallNormal + 2), ps->i16(pst::kWallNormal + 4)};
}

int32_t heroAlternateModel(const GameState* gs) {
    return heroPresent(gs) ? gs->player->altModel : 0;
}
