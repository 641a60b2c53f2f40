// A level for the shared script routines: the real object pool, a particle system, a terrain when a test
// lays one, object types with small models, and the routines' registry rows bound for a theme.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/core/gamestate.h"
#include "game/objects/lifecycle.h"
#include "game/objects/script.h"
#include "game/render/fx.h"
#include "objects/collision_fixture.h"
#include "objects/object_fixture.h"
#include "tools/lib/modelwriter.h"

namespace routinefix {

// A point as a comparable, printable triple.
inline std::array<int, 3> xyz(const SVector& v) {
    return {v.x, v.y, v.z};
}

// A model of `triangles` flat triangles in one segment; triangle i has its corners around (100 i, 0, 0).
inline uint32_t triangleModel(ImageWriter& w, int triangles, std::vector<ModelSegmentSpec> segments = {}) {
    ModelSpec spec;
    for (int i = 0; i < triangles; ++i) {
        const int16_t x = int16_t(100 * i);
        const uint16_t v = uint16_t(spec.vertices.size());
        spec.vertices.push_back({x, 0, 0, 0});
        spec.vertices.push_back({int16_t(x + 30), 0, 0, 0});
        spec.vertices.push_back({x, 0, 60, 0});
        spec.polygons.push_back({v, uint16_t(v + 1), uint16_t(v + 2), 0, 0, 0x00FF8040});
    }
    if (segments.empty()) {
        ModelSegmentSpec s;
        s.firstPolygon = 0;
        s.lastPolygon = uint16_t(triangles - 1);
        s.firstVertex = 0;
        s.lastVertex = int16_t(3 * triangles - 1);
        segments.push_back(s);
    }
    spec.segments = segments;
    spec.radius = 100;
    return placeModel(w, spec);
}

class RoutineTest : public objfix::ObjectTest {
  protected:
    objfix::LevelImage img;
    FxSystem* fx = nullptr;

    void SetUp() override {
        ObjectTest::SetUp();
        collisionMargin = 320;
        fx = memPackNew<FxSystem>();
        fxInit(fx);
        gFxSystem = fx;
    }
    void TearDown() override {
        gFxSystem = nullptr;
        ObjectTest::TearDown();
    }
    // An object type with a model of `triangles` triangles.
    uint32_t modelType(const char* name, int triangles) {
        const uint32_t def = img.objectDef(0, name, name);
        setObjectDefModels(img.w, def, {routinefix::triangleModel(img.w, triangles)}, {});
        return def;
    }
    // Loads the image as the current level of the theme with the registry rows bound.
    void load(const std::vector<uint32_t>& defs, const char* theme = nullptr, const ObjectScript* rows = nullptr) {
        img.objectDefList(defs);
        if (theme != nullptr) img.theme(theme);
        img.load();
        gGameState->levelHeader = img.header();
        objectScriptsInstall(rows);
        objectScriptsResolveLevel(img.header());
    }
    // One frame of the objects: the process pass, then the sweep of the dead.
    void frame() {
        objectProcessAll(list);
        objectSweepDead(list, kSweepMaskProcess);
    }
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

} // namespace routinefix
