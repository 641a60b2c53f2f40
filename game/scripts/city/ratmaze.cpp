// Rat maze: a generator sends rats along three paths. A rat that reaches its path's end discharges 20
// sparks into the zapper; after five such rats the zapper shocks the player. A rat the player strikes
// sends 10 sparks to the counter panel instead, which lights one of its 20 cells in a fixed order; when
// all 20 are lit the generator stops.
//
// The generator's group: entries 1..3 the paths (placements whose key sets the rats run), entry k + P
// the spark source at the end of path k, entry 2P + 2 the counter panel.
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objref.h"
#include "game/objects/services.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/city/ratmaze.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "platform/sys/crt.h"

namespace {

// RatGenParams block (i16 words).
namespace ratp {
constexpr uint32_t kSourceOffset = 0, kPeriod = 6, kDelay = 8;
constexpr uint32_t kBytes = 10;
} // namespace ratp

enum GenState : int32_t { kGenDelay = 1, kGenSpawning = 2, kGenResting = 3, kGenStopped = 4 };
enum RatState : int32_t { kRunning = 0, kDischarging = 1, kCaught = 2 };

constexpr int32_t kRestFrames = 60, kShockFrames = 60;
constexpr int32_t kZapperSparks = 20, kPanelSparks = 10, kSparkSteps = 15;
constexpr int16_t kZapperRise = 384;
constexpr int32_t kRatSound = 2310;
constexpr uint32_t kPlayerNoPad = 0x100; // the player's object flag: it reads no game pad
constexpr int32_t kAttackClass = 6;

// The cells light in this order, whichever rat is caught.
constexpr int16_t kRatOrder[kRatCells] = {3, 7, 2, 9, 8, 11, 16, 0, 15, 19, 5, 10, 18, 1, 4, 12, 6, 13, 17, 14};
constexpr uint32_t kLitPolygon = 2 * kRatCells; // polygons 40 and 41 hold the lit look

struct GenData {
    ScriptWords engine; // state
    int32_t counter;
    int32_t nextPath; // 1..3
    ObjectRef zapper;
    int32_t discharges; // rats that reached the zapper, 0..5
};

struct RatData {
    ScriptWords engine; // state; its key cursors 0 and 1 step the position and rotation tracks
    int32_t sparks;
    int32_t sourceEntry;
    Addr32 path; // its key set
    ObjectRef panel;
    ObjectRef generator;
};

struct SparkData {
    ObjectRef target;
    int32_t start[3];
    int32_t step, steps;
};

struct ZapData {
    ScriptWords engine; // state
    int32_t counter;
    int32_t speed;
    ObjectRef generator;
};

struct PanelData {
    ScriptWords engine; // state: 1 lights the stored cell
    int32_t cellTimes2;
    int32_t caught; // 0..20
};

const uint8_t* genParams(const Object* gen) {
    return gen->params != 0 ? ptr32<uint8_t>(gen->params, ratp::kBytes) : nullptr;
}
int32_t genWord(const Object* gen, uint32_t at) {
    const uint8_t* p = genParams(gen);
    return p != nullptr ? rdI16(p + at) : 0;
}

void setPlacementKeySet(Placement* p, Addr32 keySet) {
    if (p != nullptr) wr32(p->raw + 40, keySet);
}

int32_t discharges(Object* rat) {
    Object* gen = objectRefGet(scriptData<RatData>(rat).generator);
    return gen != nullptr ? scriptData<GenData>(gen).discharges : 0;
}
int32_t caught(const ObjectRef& panel) {
    Object* p = objectRefGet(panel);
    return p != nullptr ? scriptData<PanelData>(p).caught : 0;
}

Object* spawnSpark(Object* rat, const SVector& at, Object* target) {
    if (target == nullptr) return nullptr;
    Object* spark = objectSpawnChild(rat, objectDefFind("rrspark_"));
    if (spark == nullptr) return nullptr;
    spark->pos = at;
    SparkData& s = scriptData<SparkData>(spark);
    objectRefSet(&s.target, target);
    s.start[0] = at.x, s.start[1] = at.y, s.start[2] = at.z;
    s.step = 0;
    s.steps = kSparkSteps;
    return spark;
}

void spawnRat(Object* gen, GenData& g) {
    const int32_t k = g.nextPath;
    const Placement* path = groupEntry(gen->placement, k);
    const int32_t source = k + genWord(gen, ratp::kSourceOffset);
    g.counter = 0;
    g.nextPath = crt::rand() % 3 + 1;
    if (path == nullptr || path->keySet() == 0) return; // a path without keys sends no rat
    Object* rat = objectSpawnChild(gen, objectDefFind("qorrat__"));
    if (rat == nullptr) return;
    rat->pos = SVector{path->x(), path->y(), path->z()};
    RatData& r = scriptData<RatData>(rat);
    r.sourceEntry = source;
    r.path = path->keySet();
    setPlacementKeySet(gen->placement, r.path);
    objectRefSet(&r.panel, groupEntryObject(gen->placement, 2 * genWord(gen, ratp::kSourceOffset) + 2));
    objectRefSet(&r.generator, gen);
}

// The panel's cell lights: its two polygons take the lit look (on every copy of the panel). A model
// too small to hold the cells and the lit look is left alone.
void lightCell(Object* panel, int32_t cell) {
    const ObjectDef* def = panel->def;
    if (def == nullptr || def->modelTable() == 0 || cell < 0 || cell >= kRatCells) return;
    const Addr32 model = rd32(ptr32<uint8_t>(def->modelTable(), 4));
    if (model == 0) return;
    const Model* m = ptr32<const Model>(model);
    if (m->polygonCount() < kLitPolygon + 2) return;
    constexpr uint32_t kWordAt = 8; // the polygon's colour or material word
    uint8_t* first = const_cast<uint8_t*>(modelPolygon(m, 2 * uint32_t(cell))->raw);
    uint8_t* second = const_cast<uint8_t*>(modelPolygon(m, 2 * uint32_t(cell) + 1)->raw);
    const uint32_t lit = modelPolygon(m, kLitPolygon)->word(), lit2 = modelPolygon(m, kLitPolygon + 1)->word();
    if (rd32(first + kWordAt) == lit) return;
    wr32(first + kWordAt, lit);
    wr32(second + kWordAt, lit2);
}

} // namespace

void rrgenInit(Object* obj, GameState*) {
    GenData& g = scriptData<GenData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_SCRIPT_TEX_FRAME;
    g.engine.state = kGenSpawning;
    g.counter = genWord(obj, ratp::kPeriod);
    if (genWord(obj, ratp::kDelay) != 0) {
        g.engine.state = kGenDelay;
        g.counter = 0;
    }
    g.nextPath = 1;
    g.discharges = 0;
    Object* zap = objectSpawnChild(obj, objectDefFind("rrzap___"));
    if (zap != nullptr) {
        zap->pos.z = int16_t(zap->pos.z + kZapperRise);
        objectRefSet(&scriptData<ZapData>(zap).generator, obj);
    }
    objectRefSet(&g.zapper, zap);
}

void rrgenProcess(Object* obj, GameState*) {
    GenData& g = scriptData<GenData>(obj);
    obj->texFrame = int16_t(g.discharges);
    // A count of 5 rests the generator whatever its state: a stopped one too, for a rat still discharging
    // when the last cell lit must not leave the count at 5, which would shock the hero over and over.
    if (g.discharges == kRatDischarges && g.engine.state != kGenResting) {
        g.engine.state = kGenResting;
        g.counter = 0;
    }
    switch (g.engine.state) {
    case kGenDelay:
        if (++g.counter >= genWord(obj, ratp::kDelay)) {
            g.counter = genWord(obj, ratp::kPeriod);
            g.engine.state = kGenSpawning;
        }
        break;
    case kGenSpawning:
        // The counter starts at the period when there is no delay: the first rat comes at once.
        if (++g.counter >= genWord(obj, ratp::kPeriod)) spawnRat(obj, g);
        break;
    case kGenResting:
        if (++g.counter == kRestFrames) {
            g.engine.state = kGenSpawning;
            g.discharges = 0;
            g.counter = 0;
        }
        break;
    default: break;
    }
}

void qorratInit(Object* obj, GameState*) {
    scriptData<RatData>(obj).engine.state = kRunning;
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    objectPlaySound(obj, kRatSound, 0);
}

void qorratProcess(Object* obj, GameState*) {
    RatData& r = scriptData<RatData>(obj);
    Object* gen = objectRefGet(r.generator);
    switch (r.engine.state) {
    case kRunning: {
        if (r.path == 0) {
            objectKill(obj);
            return;
        }
        setPlacementKeySet(obj->placement, r.path);
        const SVector before = obj->pos;
        const int32_t end = objectEvalKeys(obj, &r.engine.keys[0], &r.engine.keys[1], nullptr, 1);
        // Front (local -y) along the step, as drawn on the generator's placement.
        obj->rot.z = int16_t(objectYawFor(obj, ratan2(before.y - obj->pos.y, before.x - obj->pos.x) - 1024));
        if (end == 0) return;
        if (caught(r.panel) < kRatCells && discharges(obj) != kRatDischarges)
            r.engine.state = kDischarging;
        else
            objectKill(obj);
        break;
    }
    case kDischarging:
        if (r.sparks >= kZapperSparks) {
            objectKill(obj);
            if (gen != nullptr) ++scriptData<GenData>(gen).discharges;
            return;
        }
        if (gen != nullptr) {
            const Placement* source = groupEntry(gen->placement, r.sourceEntry);
            if (source != nullptr)
                spawnSpark(obj, SVector{source->x(), source->y(), source->z()},
                           objectRefGet(scriptData<GenData>(gen).zapper));
        }
        ++r.sparks;
        break;
    case kCaught: {
        Object* panel = objectRefGet(r.panel);
        if (r.sparks < kPanelSparks && panel != nullptr) {
            spawnSpark(obj, obj->pos, panel);
            ++r.sparks;
            return;
        }
        // A rat that finds the panel full (or gone) lights nothing.
        if (panel != nullptr && scriptData<PanelData>(panel).caught < kRatCells) {
            PanelData& p = scriptData<PanelData>(panel);
            const int16_t b = kRatOrder[p.caught];
            ++p.caught;
            if (panel->params != 0) {
                uint8_t* word = ptr32<uint8_t>(panel->params, 4);
                wr32(word, rd32(word) | 1u << uint32_t(b));
            }
            p.cellTimes2 = 2 * b;
            p.engine.state = 1;
            if (p.caught > kRatCells - 1 && gen != nullptr) scriptData<GenData>(gen).engine.state = kGenStopped;
        }
        objectKill(obj);
        break;
    }
    default: break;
    }
}

void qorratCollide(Object* obj, GameState* gs) {
    RatData& r = scriptData<RatData>(obj);
    if (!contactHeroHitByClass(obj->collision, gs, kAttackClass) || r.engine.state == kCaught) return;
    fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, gFxSystem, nullptr, nullptr);
    if (caught(r.panel) < kRatCells) {
        r.engine.state = kCaught;
        obj->flags |= OBJ_HIDDEN;
    } else {
        objectKill(obj);
    }
}

void rrzapInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN | OBJ_SCRIPT_TEX_FRAME;
    scriptData<ZapData>(obj).speed = 32;
}

void rrzapProcess(Object* obj, GameState* gs) {
    ZapData& z = scriptData<ZapData>(obj);
    Object* player = gs->player;
    Object* gen = objectRefGet(z.generator);
    if (player == nullptr) return;
    if (z.engine.state == 0) {
        if (obj->pos.x != player->pos.x || obj->pos.y != player->pos.y) {
            TurnSpeed speed{int16_t(z.speed), 0, 0};
            objectPlayKeyframes(obj, &speed, 256, 3547, 256, &player->pos, PLAY_OPT_KEEP_Z);
        }
        const int32_t count = gen != nullptr ? scriptData<GenData>(gen).discharges : 0;
        obj->texFrame = int16_t(count);
        if (count == kRatDischarges) {
            z.engine.state = 1;
            player->flags |= kPlayerNoPad;
        }
        return;
    }
    if (z.counter == 0) playerHurtByObject(obj, gs);
    if (++z.counter == kShockFrames) {
        z.engine.state = 0;
        z.counter = 0;
        player->flags &= ~kPlayerNoPad;
    }
}

void rrsparkInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
}

void rrsparkProcess(Object* obj, GameState*) {
    SparkData& s = scriptData<SparkData>(obj);
    Object* target = objectRefGet(s.target);
    if (target == nullptr || s.steps <= 0) {
        objectKill(obj);
        return;
    }
    ++s.step;
    const int32_t t[3] = {target->pos.x, target->pos.y, target->pos.z};
    int16_t p[3];
    for (int a = 0; a < 3; ++a)
        p[a] = int16_t(s.start[a] + (t[a] - s.start[a]) * s.step / s.steps);
    obj->pos = SVector{p[0], p[1], p[2]};
    if (s.step == s.steps && obj->pos.x == target->pos.x && obj->pos.y == target->pos.y &&
        obj->pos.z == target->pos.z)
        objectKill(obj);
}

void rrdoorProcess(Object* obj, GameState*) {
    PanelData& p = scriptData<PanelData>(obj);
    if (p.engine.state != 1) return;
    lightCell(obj, p.cellTimes2 / 2);
    p.engine.state = 0;
}

const ObjectScript kRatMazeRows[] = {
    {"rrgen___", "qorop___", rrgenInit, rrgenProcess, nullptr},
    {"qorrat__", "qorop___", qorratInit, qorratProcess, qorratCollide},
    {"rrzap___", "qorop___", rrzapInit, rrzapProcess, nullptr},
    {"rrspark_", "qorop___", rrsparkInit, rrsparkProcess, nullptr},
    {"rrdoor__", "qorop___", nullptr, rrdoorProcess, nullptr},
    {},
};
