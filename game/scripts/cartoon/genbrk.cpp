// The cartoon block and the plain breakable.
#include "game/scripts/cartoon/genbrk.h"

#include <cmath>

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/routines/shatter.h"
#include "game/shell/collect.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kDefCollides = 0x400; // the type also takes the default process and collide
// Compared with the hero's whole state word for equality, not tested as single bits.
constexpr uint32_t kStateBounceDive = 32, kStateDuckWhip = 128;
constexpr int16_t kFunRise = 320;
constexpr int16_t kFunLife = 15;
constexpr int kFunStars = 20;
constexpr int32_t kChainReach = 32;

// The four collectables: velocity x, y and the offset from the block.
constexpr int16_t kDrops[4][4] = {{-24, -24, -128, 128}, {-24, 24, 128, 128}, {24, -24, -128, -128}, {24, 24, 128, -128}};

BrkblokData& data(Object* obj) {
    return scriptData<BrkblokData>(obj);
}

Addr32 chainNext(const Placement* p) {
    return p->params() != 0 ? rd32(ptr32<const uint8_t>(p->params(), 4)) : 0;
}

// Height of the contact above the block's base: where the hero touched it.
int32_t contactHeight(const Object* obj, const GameState* gs) {
    // Measured from the hero's own position. Without a hero the result is 0, which counts as a low
    // hit.
    return gs->player != nullptr ? gs->player->pos.z - obj->pos.z : 0;
}

bool defCollides(const Object* obj) {
    return obj->def != nullptr && (obj->def->flags() & kDefCollides) != 0;
}

} // namespace

void funDirection(int i, int16_t out[3]) {
    // The first four are a tetrahedron; the rest a spiral of even spacing over the sphere.
    static const int16_t kFirst[4][3] = {{0, 0, 4096}, {-1930, -3344, -1365}, {3861, 0, -1365}, {-1930, 3344, -1365}};
    // The second modulo brings negative indices into range: -1 becomes 243.
    i = ((i % kFunDirections) + kFunDirections) % kFunDirections;
    if (i < 4) {
        for (int k = 0; k < 3; ++k)
            out[k] = kFirst[i][k];
        return;
    }
    const int n = kFunDirections - 4, j = i - 4;
    // Takes the middle of each of 240 equal height bands, from 0.9958 down to -0.9958, so the
    // square root below never gets a negative argument.
    const double z = 1.0 - (2.0 * j + 1.0) / n;
    const double r = std::sqrt(1.0 - z * z);
    const double a = j * 2.399963229728653; // the golden angle
    out[0] = int16_t(std::lround(4096 * r * std::cos(a)));
    out[1] = int16_t(std::lround(4096 * r * std::sin(a)));
    out[2] = int16_t(std::lround(4096 * z));
}

void genbrkInit(Object*, GameState*) {}

void genbrkCollide(Object* obj, GameState* gs) {
    if (!contactIsPlayerAttack(obj->collision, gs)) return;
    shatterModel(obj, gFxSystem);
    objectKillMode5(obj);
}

// Runs at setup and again at cleanup. Setup fills just the two block words, so falling, death and
// velocity must already be zero in the script data.
void brkblokInit(Object* obj, GameState*) {
    BrkblokData& s = data(obj);
    if (obj->flags & OBJ_IN_CLEANUP) {
        // A block moved by falling comes back where it stopped.
        if (Placement* p = obj->placement) {
            wr16(p->raw + 16, uint16_t(obj->pos.x));
            wr16(p->raw + 18, uint16_t(obj->pos.y));
            wr16(p->raw + 20, uint16_t(obj->pos.z));
        }
        return;
    }
    if (obj->params != 0) {
        const uint8_t* p = ptr32<const uint8_t>(obj->params, 8);
        s.chain = rd32(p);
        s.value = rd32(p + 4);
    }
    obj->flags |= OBJ_CLEANUP_INIT;
}

// Walks the chain once, reusing objects that are already live and spawning the others. The guard
// ends the walk after 4096 links if the chain loops back on itself.
void brkblokSpawnPlacements(Object* block, GameState*) {
    const BrkblokData& s = data(block);
    int32_t previousZ = block->pos.z;
    int guard = 0;
    for (Addr32 at = s.chain; at != 0 && guard < 4096; at = chainNext(ptr32<Placement>(at)), ++guard) {
        Placement* p = ptr32<Placement>(at);
        if (p == block->placement) continue;
        Object* live = placementObject(p);
        if (live == nullptr) live = objectSpawnPlacement(p);
        const bool stacked = block->def != nullptr && p->def() == addr32(block->def) && p->z() > block->pos.z &&
                             std::abs(p->x() - block->pos.x) <= kChainReach &&
                             std::abs(p->y() - block->pos.y) <= kChainReach;
        // The process check proves that the object runs this script, so its data really is a
        // BrkblokData before it is written to.
        if (stacked && live != nullptr && live->process == brkblokProcess) {
            data(live).falling = 1;
            // A stacked block lands where the link before it stood. With the broken block at 0 and
            // links at 500 and 1000, the floors are 0 and 500, so the chain must list a stack from
            // the bottom up.
            data(live).floor = previousZ;
        }
        previousZ = p->z();
    }
}

void brkblokSpawnFunFx(Object* block, FxSystem* fx) {
    ObjectDef* def = objectDefFind("funfx___");
    const Model* model = def != nullptr ? defModel(def, 0) : nullptr;
    if (model == nullptr || fx == nullptr || model->polygonCount() == 0) return;
    const SVector at{block->pos.x, block->pos.y, int16_t(block->pos.z + kFunRise)};
    for (int i = 0; i < kFunStars; ++i) {
        int16_t d[3];
        funDirection(crt::rand() % kFunDirections, d);
        // Scales the 4096-long direction down to a speed of about 32 units a frame.
        const SVector velocity{int16_t(d[0] >> 7), int16_t(d[1] >> 7), int16_t(d[2] >> 7)};
        FxParticle* p = fxSpawnShard(model, modelPolygon(model, 0), &at, &velocity, nullptr, fx, fxInitFromTriangle,
                                     fxUpdateParticle, kFunLife);
        // A failed spawn ends the burst with the stars made so far.
        if (p == nullptr) break;
        fxAnimateFromModel(p, model);
    }
}

// A hit that fails the height test returns at once and skips the default collide as well; contacts
// that are not attacks go straight to it.
void brkblokCollide(Object* obj, GameState* gs) {
    if (contactIsPlayerAttack(obj->collision, gs)) {
        const int32_t h = contactHeight(obj, gs);
        const uint32_t state = gs->player != nullptr ? playerStateWord(gs->player) : 0;
        bool counts = true;
        // A plain attack at height 200 counts and a bounce dive at 4500 counts, but a dive at
        // exactly 4000 does not. The duck whip is turned away at every height: from 500 up by this
        // test, below that by the next.
        if (h >= kBrkblokSideHit && state != kStateBounceDive) counts = false;
        if (h <= kBrkblokTopHit && (state == kStateBounceDive || state == kStateDuckWhip)) counts = false;
        if (!counts) return;
        brkblokSpawnPlacements(obj, gs);
        for (const auto& d : kDrops) {
            if (Object* c = spawnCollectibleDrop(obj, d[0], d[1], 64, 0, 0, -5)) {
                c->pos.x = int16_t(c->pos.x + d[2]);
                c->pos.y = int16_t(c->pos.y + d[3]);
            }
        }
        brkblokSpawnFunFx(obj, gFxSystem);
        shatterModel(obj, gFxSystem);
        // The block is hidden rather than killed here. Clearing its collide stops a second hit
        // from dropping the collectables again, and the process step kills it when the death count
        // runs out.
        obj->flags |= OBJ_HIDDEN;
        obj->collide = nullptr;
        data(obj).death = kBrkblokDeathFrames;
    }
    if (defCollides(obj)) objectDefaultCollide(obj, gs);
}

// Falling and the death count exclude each other, so a block broken in mid-air lands before its
// ten frames start to run.
void brkblokProcess(Object* obj, GameState* gs) {
    BrkblokData& s = data(obj);
    if (s.falling) {
        // Speed builds by 10 a frame, giving drops of 10, 20 and 30, or 60 units after three
        // frames. The floor test below is strict, so a block that meets its floor exactly settles
        // one frame later.
        s.velocity -= kBrkblokFall;
        obj->pos.z = int16_t(obj->pos.z + s.velocity);
        if (obj->pos.z < s.floor) {
            obj->pos.z = int16_t(s.floor);
            s.velocity = 0;
            s.falling = 0;
        }
    } else if (s.death > 0 && --s.death == 0) {
        // Reached once, when the count steps from 1 to 0; a count of 0 means the block was never
        // broken.
        objectKill(obj);
    }
    if (defCollides(obj)) objectDefaultProcess(obj, gs);
}

const ObjectScript kGenbrkRows[] = {
    {"genbrk__", "looney__", genbrkInit, objectDefaultProcess, genbrkCollide},
    {"genbrk__", "scifi___", genbrkInit, objectDefaultProcess, genbrkCollide},
    {"brkblok_", "looney__", brkblokInit, brkblokProcess, brkblokCollide},
    {},
};
