#include "game/player/playercarry.h"

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/segxform.h"

namespace {

constexpr int kStarsOwner = 0, kStarsPlacement = 1, kStarsOffsetScale = 2, kStarsSegmentLife = 3;
// The owner's serial beside its address (an ObjectRef split over words 0 and 4): an owner freed and its
// record handed to another object, even to its own placement's next object, reads as gone.
constexpr int kStarsOwnerSerial = 4;
constexpr int32_t kStarsTurn = 96;
constexpr uint8_t kStunnedAnim = 40;
constexpr uint32_t kPlacementSpawned = 0x8;

int16_t low16(uint32_t w) {
    return int16_t(uint16_t(w));
}
int16_t high16(uint32_t w) {
    return int16_t(uint16_t(w >> 16));
}
uint32_t pack16(int32_t lo, int32_t hi) {
    return uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16;
}

// An owner that has left the pool no longer holds its Placement's live-object word; its record may
// already serve another object.
bool ownerGone(const Object* owner, Addr32 placement) {
    if (placement == 0) return false;
    return ptr32<Placement>(placement)->liveObject() != addr32(owner);
}

// The segments of the owner's model in use (its transforms cover exactly these).
int32_t segmentCount(const Object* owner) {
    const Model* model = objectModel(owner);
    return model != nullptr ? int32_t(model->segmentCount()) : 0;
}

} // namespace

Object* objectSpawnStars(Object* owner, int32_t zOffset, int32_t scale, int32_t segment, int32_t scaleZ,
                         int32_t lifetime) {
    GameState* gs = gGameState;
    if (owner == nullptr || gs == nullptr || gs->player == nullptr) return nullptr;
    Object* stars = objectSpawnFromTable(gs->player, kStarsRow);
    if (stars == nullptr) return nullptr;
    stars->script[kStarsOwner] = addr32(owner);
    stars->script[kStarsOwnerSerial] = owner->serial;
    // A child's Placement is its parent's: the owner's is kept as an address of the level image.
    stars->script[kStarsPlacement] = owner->placement != nullptr ? addr32(owner->placement) : 0;
    stars->script[kStarsOffsetScale] = pack16(zOffset, scale);
    stars->script[kStarsSegmentLife] = pack16(segment, lifetime);
    stars->scale = SVector{int16_t(scale), int16_t(scale), int16_t(scaleZ)};
    stars->process = starzProcess;
    objectSetFlags(stars, OBJ_HIDDEN);
    return stars;
}

void starzProcess(Object* obj, GameState* gs) {
    const Addr32 placement = obj->script[kStarsPlacement];
    Object* owner = objectRefGet(ObjectRef{obj->script[kStarsOwner], obj->script[kStarsOwnerSerial]});
    if (owner == nullptr || ownerGone(owner, placement)) {
        objectKill(obj);
        return;
    }
    const int32_t segment = low16(obj->script[kStarsSegmentLife]);
    if (owner->segmentXforms != nullptr && segment >= 0 && segment < segmentCount(owner)) {
        const MatrixRecord& m = owner->segmentXforms[segment];
        obj->pos.x = int16_t(m.t[0]);
        obj->pos.y = int16_t(m.t[1]);
        obj->pos.z = int16_t(m.t[2] + low16(obj->script[kStarsOffsetScale]));
        obj->rot.z = int16_t((obj->rot.z + kStarsTurn) & 4095);
    }
    const int32_t life = high16(obj->script[kStarsSegmentLife]) - 1;
    obj->script[kStarsSegmentLife] = pack16(segment, life);
    const bool spawned = placement == 0 || (ptr32<Placement>(placement)->flags() & kPlacementSpawned);
    const bool heroDone = gs != nullptr && owner == gs->player && owner->anim != kStunnedAnim &&
                          playerStateWord(owner) != PS_SHOCKED;
    if (life <= 0 || !spawned || heroDone) {
        objectKill(obj);
        return;
    }
    objectClearFlags(obj, OBJ_HIDDEN);
}
