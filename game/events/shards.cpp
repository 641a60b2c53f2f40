// The Shards row: triangles of a model scattered from the owner as flying shards that bounce up to
// three times at the height they started from (or at a height the command gives).
#include "game/events/shards.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/events/commands.h"
#include "game/events/eventrows.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "platform/sys/crt.h"

namespace {

// The low byte of the command's second argument word. evShards tests SHARD_NO_BOUNCE before
// SHARD_BOUNCE_HEIGHT, so with both set the height is ignored.
enum ShardFlags : uint32_t {
    SHARD_NO_BOUNCE = 0x1,
    SHARD_BOUNCE_HEIGHT = 0x2, // the bounce height is byte 1 of the first argument
    SHARD_WIDE_SPREAD = 0x4,   // speed spread = speed / 2 instead of 10
    SHARD_SPIN = 0x8,
};

// True when `def` is one of the level's ObjectDefs (the list ends with an entry holding its own address).
bool levelObjectDef(Addr32 def) {
    if (gGameState == nullptr || gGameState->levelHeader == nullptr || def == 0) return false;
    const Addr32 list = rd32(reinterpret_cast<const uint8_t*>(gGameState->levelHeader) + lvh::kObjectDefs);
    for (Addr32 at = list; list != 0 && signalInImage(at, 4); at += 4) {
        const Addr32 entry = rd32(ptr32<uint8_t>(at, 4));
        // The end mark is tested before the match, so the address of the list itself is refused as
        // a type.
        if (entry == list) return false;
        if (entry == def) return true;
    }
    return false;
}

// The first model of the type and its first polygon, when every record they use lies in the image.
const Model* shardModel(Addr32 def, const ModelPolygon** polygon) {
    // Each address is bounds-checked before the record behind it is read, in the order type, model
    // table, model, polygon, corners, so these tests can't be reordered. On a null result evShards
    // spawns nothing.
    if (!levelObjectDef(def) || !signalInImage(def, sizeof(ObjectDef))) return nullptr;
    const Addr32 table = ptr32<ObjectDef>(def)->modelTable();
    if (table == 0 || !signalInImage(table, 4)) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(table, 4));
    if (m == 0 || !signalInImage(m, sizeof(Model))) return nullptr;
    const Model* model = ptr32<Model>(m);
    if (model->polygonCount() == 0 || !signalInImage(model->polygons(), sizeof(ModelPolygon))) return nullptr;
    const ModelPolygon* p = modelPolygon(model, 0);
    // Vertices are 12 bytes apart: a corner index of 5 needs bytes 60 to 71 of the vertex array
    // inside the image.
    for (int k = 0; k < 3; ++k)
        if (!signalInImage(model->vertices() + 12u * p->vertex(k), 12)) return nullptr;
    if ((p->flags() & POLY_TEXTURED) && !signalInImage(p->word(), 16)) return nullptr;
    *polygon = p;
    return model;
}

// Byte 2 of modeArea, right behind the 16-bit height in modeArea[0]; a write to modeArea[1] would
// overwrite the count.
uint8_t& bounceCount(FxParticle* p) {
    return reinterpret_cast<uint8_t*>(p->modeArea)[2];
}

} // namespace

int16_t& shardBounceHeight(FxParticle* p) {
    return p->modeArea[0];
}
int16_t shardBounceSpeed(const FxParticle* p) {
    // The casts restore the sign: a stored 0xFFFB reads back as -5.
    return int16_t(uint16_t(p->followSegment));
}
uint8_t shardBounceCount(const FxParticle* p) {
    return reinterpret_cast<const uint8_t*>(p->modeArea)[2];
}

void shardInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
               const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
               const SVector* acceleration, FxSystem* fxSystem, int16_t life) {
    fxInitShard(p, update, emitter, object, polygon, vertices, position, velocity, acceleration, fxSystem,
                life);
    // Set after fxInitShard, because the bounce speed is taken from the velocity now in the
    // particle. The start height is the bounce height unless evShards replaces it.
    p->modeArea[0] = position->z;
    bounceCount(p) = 0;
    p->followSegment = uint16_t(p->velocity.z);
}

void shardStep(FxParticle* p, FxSystem* fxSystem) {
    // The test looks one step ahead, at the height the shard is about to reach. A bounce takes the
    // remembered speed less a loss, not the current falling speed: a launch at 40 rebounds at 25,
    // then 10, then 0. After the third bounce, or with a count of 255, the shard falls on through
    // the height.
    if (p->position.z + p->velocity.z <= p->modeArea[0]) {
        uint8_t& count = bounceCount(p);
        if (count < 3) {
            const int16_t loss = count < 2 ? 15 : 10;
            p->velocity.z = int16_t(int16_t(uint16_t(p->followSegment)) - loss);
            p->followSegment = uint16_t(p->velocity.z);
            count += 1;
        }
    }
    // The corners shift by unequal amounts, so the triangle changes shape as it flies: in x,
    // corner 2 gains 4 on corner 0 each step.
    p->vertices[0][0] -= 1;
    p->vertices[0][2] += 3;
    p->vertices[1][0] -= 1;
    p->vertices[1][2] -= 1;
    p->vertices[2][0] += 3;
    p->vertices[2][2] -= 1;
    fxUpdateParticle(p, fxSystem);
}

int32_t evShards(Object* owner, uint32_t* c) {
    if (owner == nullptr || gFxSystem == nullptr) return 1;
    // The count is a signed byte: 127 is the most one command spawns, while 200 reads as -56 and
    // spawns none.
    const int32_t count = int8_t(c[1]);
    int32_t speed = int8_t(c[1] >> 8);
    const uint32_t flags = c[2] & 0xFF;
    int32_t life = int8_t(c[2] >> 8);
    if (speed == 0) speed = 60;
    if (life == 0) life = 25;
    // At speed 60 the draws below give 60 to 69, or 60 to 89 with SHARD_WIDE_SPREAD. A wide speed
    // of 1 halves to a spread of 0.
    const int32_t spread = (flags & SHARD_WIDE_SPREAD) ? speed / 2 : 10;
    const ModelPolygon* polygon = nullptr;
    const Model* model = shardModel(c[3], &polygon);
    if (model == nullptr) return 1;
    const Placement* place = owner->placement;
    // Decides whether m is filled; m is read only under this same flag.
    const bool tilted = owner->rot.x != 0 || owner->rot.y != 0 ||
                        (place != nullptr && (place->rotX() != 0 || place->rotY() != 0));
    int16_t m[3][3];
    if (tilted) {
        const int16_t angles[3] = {owner->rot.x, owner->rot.y, owner->rot.z};
        rotMatrix(angles, m);
    }
    const SVector acceleration{0, -1, -5};
    for (int32_t i = 0; i < count; ++i) {
        // 4096 steps make a full turn, and sine and cosine are scaled by 4096, hence the shifts by
        // 12: a speed of 64 at a cosine of 2048 gives 32.
        const int32_t heading = crt::rand() & 0xFFF;
        // A spread of 0 adds nothing (a remainder by 0 has no value).
        const int32_t sx = speed + (spread != 0 ? crt::rand() % spread : 0);
        const int32_t vx = (sx * rcos(heading)) >> 12;
        const int32_t sy = speed + (spread != 0 ? crt::rand() % spread : 0);
        const int32_t vy = (sy * rsin(heading)) >> 12;
        const int32_t vz = crt::rand() % 20 + 25;
        SVector velocity{int16_t(vx), int16_t(vy), int16_t(vz)};
        if (tilted) {
            const int32_t v[3] = {vx, vy, vz};
            int32_t r[3];
            for (int k = 0; k < 3; ++k)
                r[k] = (m[k][0] * v[0] + m[k][1] * v[1] + m[k][2] * v[2]) >> 12;
            velocity = {int16_t(r[0]), int16_t(r[1]), int16_t(r[2])};
        }
        FxParticle* p = fxSpawnShard(model, polygon, &owner->pos, &velocity, &acceleration, gFxSystem,
                                     shardInit, shardStep, int16_t(life));
        // A failed spawn costs only this shard; the loop still tries the rest.
        if (p == nullptr) continue;
        if (flags & SHARD_SPIN) fxRandomSpin(p);
        // A model with animated textures: the shard shows the animation from a random phase.
        const Addr32 uvTable = model->uvAnimTable();
        if (uvTable != 0 && (p->flags & FXP_TEXTURED) && signalInImage(uvTable, 4)) {
            p->flags |= FXP_ANIMATED;
            std::memcpy(p->uvFrame, ptr32<const uint8_t>(p->material, 16), 16);
            p->uvTable = uvTable;
            p->uvCounter = uint32_t(crt::rand());
        }
        // Done after the spawn, so that it replaces what shardInit stored. Byte 1 is the speed as
        // well: 200 there gives speed -56 and, read unsigned, bounce height 200.
        if (flags & SHARD_NO_BOUNCE)
            bounceCount(p) = 255;
        else if (flags & SHARD_BOUNCE_HEIGHT)
            p->modeArea[0] = int16_t(uint8_t(c[1] >> 8));
    }
    return 1;
}
