// The monster-city script tests' level: buildings with a damage flip-book, the boss with its
// animations and parameter block, and the effect types the two spawn.
#pragma once

#include <string>
#include <vector>

#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "tools/lib/citymodels.h"

namespace cityfix {

using namespace scriptfix;

inline constexpr uint8_t kAttack = 8;
// A building's texture frames: max hits = frames - 2.
inline constexpr int kBuildingFrames = 6, kBuildingMaxHits = kBuildingFrames - 2;
inline constexpr int16_t kBuildingHitFrames = 30; // its one animation
// Buckets 28 and up collide with each other; bucket bit 1 adds the terrain.
inline constexpr uint32_t kMutualBuckets = DEF_BUCKET_16 | DEF_BUCKET_8 | DEF_BUCKET_4;
// Frame counts of the boss's eighteen animations.
inline const std::vector<int16_t> kMechaAnims = {60, 60, 70, 40, 24, 30, 16, 20, 8, 60, 10, 16, 10, 10, 10, 24, 24, 60};

class CityTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("vuzzil__");
        level().floor(-6000, -6000, 6000, 6000, 0);
    }
    // A building type (box half sizes; 2 half z tall) with the given texture frames: a solid box that
    // the boss meets (both in the buckets that collide with each other).
    uint32_t buildingType(const std::string& name = "bldg", std::array<int16_t, 3> half = {100, 50, 150},
                          int frames = kBuildingFrames) {
        ScriptTypeSpec spec;
        spec.name = name;
        spec.script = "bldg____";
        spec.flags = kMutualBuckets;
        spec.animFrames = {kBuildingHitFrames};
        spec.models = {cityBuildingModel(half, frames)};
        spec.boxes = {cityBuildingBox(half)};
        return level().type(spec);
    }
    uint32_t buildingAt(uint32_t type, int16_t x, int16_t y) { return level().place(type, x, y, 0); }
    // A hero attack on the object.
    void attack(Object* obj) { hit(obj, kContactHit, kAttack); }
};

} // namespace cityfix

namespace cityfix {

inline constexpr int16_t kMechaHeight = 900, kMechaSphere = 150;
inline constexpr int16_t kJetFrames = 12; // the jet's one animation

// The boss's phases in the tests: one per third of the max hits.
struct PhaseSpec {
    int16_t windup = 2, leapDelay = 10, headTurn = 64, bodyTurn = 256, step = 30, recovery = 20;
    int16_t knockLimit = 3, chargeLimit = 3, bolts = 1, walkLimit = 400, chargeDistance = 800, chargeSpeed = 20;
};
struct MechaSpec {
    int16_t maxHits = 9, idleWait = 0;
    PhaseSpec phases[3];
    std::vector<std::pair<uint32_t, uint32_t>> pairs; // {count, signal offset}
    int16_t aimHeight = 0, invulnerable = 0, blink = 0, fallDamage = 2;
    std::vector<uint32_t> buildings; // placements
};

inline ParamBlock mechaParams(const MechaSpec& s) {
    ParamBlock b;
    b.u32(0).i16(s.maxHits).i16(0).i16(s.idleWait).i16(0);
    for (const PhaseSpec& p : s.phases) {
        b.i16(p.windup).i16(p.leapDelay).i16(p.headTurn).i16(p.bodyTurn).i16(p.step).i16(p.recovery);
        b.i16(p.knockLimit).i16(p.chargeLimit).i16(p.bolts).i16(0).i16(p.walkLimit).i16(0);
        b.i16(p.chargeDistance).i16(p.chargeSpeed);
    }
    for (size_t k = 0; k < 6; ++k) {
        if (k < s.pairs.size())
            b.u32(s.pairs[k].first).ptr(s.pairs[k].second);
        else
            b.u32(0).u32(0);
    }
    b.i16(s.aimHeight).i16(s.invulnerable).i16(s.blink).i16(s.fallDamage);
    while (b.size() < 176)
        b.u8(0);
    b.u32(uint32_t(s.buildings.size()));
    for (uint32_t p : s.buildings)
        b.ptr(p);
    return b;
}

class MechaTest : public CityTest {
  protected:
    // The boss, 900 tall, its head hinged 750 up; a sphere resting on its feet meets the terrain and the
    // buildings.
    uint32_t mechaType() {
        ScriptTypeSpec spec;
        spec.name = "mecha";
        spec.script = "mecha___";
        spec.flags = kMutualBuckets | DEF_BUCKET_1;
        spec.animFrames = kMechaAnims;
        spec.models = {cityRobotModel(150, kMechaHeight)};
        spec.rest = cityRobotRest(kMechaHeight);
        spec.sphere = kMechaSphere;
        spec.sphereAt = {0, 0, kMechaSphere};
        return level().type(spec);
    }
    // The effect types the boss spawns.
    void effectTypes() {
        type("mekblst", "mekblst_", {}, 30);
        type("redgas", "mechjet_", {kJetFrames}, 20);
        type("explode", "explode_", {}, 20);
        type("bluspot", "", {}, 10);
        type("blusmal", "", {}, 10);
        type("ebolt", "ebolt___", {}, 10);
        type("remgold", "remsilv_", {}, 25, {1});
    }
    uint32_t mechaAt(int16_t x, int16_t y, const MechaSpec& s) {
        const uint32_t m = level().place(mechaType(), x, y, 0);
        level().params(m, mechaParams(s));
        return m;
    }
};

} // namespace cityfix
