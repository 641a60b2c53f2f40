// Golden frame of shadows and particles through the software board: a box floating over a grey floor
// with its drop shadow on the (slightly tilted) ground, a second box shattered into one shard per
// polygon, and an impact ring of shards, all four frames into their flight.
#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "game/objects/collision.h"
#include "game/render/renderservices.h"
#include "game/render/shadow.h"
#include "render/fx_fixture.h"
#include "render/golden_board.h"
#include "tools/lib/fxwriter.h"

namespace {

// Reviewed by eye against tests/golden/render/fx_shadow_burst.png. Regenerate both with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new picture.
constexpr const char* kGoldenHash = "bb9e0680c127e7ac";

// The ground the shadow probe finds: the plane z = 0, tilted a little toward the camera.
void groundProbe(CollisionProbe* probe, GameState*) {
    probe->state = CONTACT_TERRAIN;
    probe->normal = {0, -600, 4052};
    probe->from->z = 0;
}

TEST(FxGolden, ShadowedBoxShatteredBoxAndImpactRing) {
    fxfix::FxScene s;
    ASSERT_TRUE(modelfix::openBoard());

    ModelSpec floor;
    addBoxSegment(floor, {-900, -500, -40}, {900, 900, -2}, 0x20707070, POLY_UNLIT, -1);
    floor.radius = 1400;
    const uint32_t floorDef = s.objectDef(placeModel(s.w, floor));
    ModelSpec box;
    addBoxSegment(box, {-60, -60, -60}, {60, 60, 60}, 0x2030A0E0, 0, -1);
    box.radius = 120;
    const uint32_t boxDef = s.objectDef(placeModel(s.w, box));
    ModelSpec crate;
    addBoxSegment(crate, {-50, -50, -50}, {50, 50, 50}, 0x2020C0F0, POLY_UNLIT, -1);
    crate.radius = 90;
    const uint32_t crateDef = s.objectDef(placeModel(s.w, crate));
    const uint32_t shadowType =
        placeEffectType(s.w, "shadow2_", {placeModel(s.w, shadowDiscSpec(200, 0x22000000, 12))});
    const uint32_t ringCard = placeModel(s.w, effectCardSpec(24, 0x20FFD040, POLY_UNLIT));
    LightSetSpec lights{};
    lights.directions = {{{-2048, -2896, 2048}, {0, 0, 0}, {0, 0, 0}}};
    lights.colours = {{{3600, 0, 0}, {3600, 0, 0}, {3600, 0, 0}}};
    s.w.pointer(s.root + lvh::kLightBlock, placeLightBlock(s.w, {0x40, 0x40, 0x40}, {lights}));
    s.load();
    setAmbientFromLevel(gGameState->levelHeader);
    SpawnTable[kShadowRow].def = s.at<ObjectDef>(shadowType);
    gRenderServices.collisionProbe = groundProbe;

    s.camera.position = {0, -1500, 800};
    s.camera.viewAngles[0] = -380; // looking down at the floor
    Object* ground = s.spawn(floorDef, {0, 0, 0});
    ground->flags |= OBJ_ALWAYS_IN_VIEW;
    Object* caster = s.spawn(boxDef, {-260, 100, 200});
    caster->flags |= OBJ_ALWAYS_IN_VIEW | OBJ_IN_VIEW;
    caster->flags2 |= OBJ2_CASTS_SHADOW;
    caster->rot = {0, 0, 300};

    // The shattered crate: its shards start at its place and fly out for four frames.
    Object* crateObj = s.spawn(crateDef, {280, 150, 100});
    MatrixRecord at[1]{};
    matrixIdentity(at[0].m);
    at[0].t[0] = 280;
    at[0].t[1] = 150;
    at[0].t[2] = 100;
    crateObj->prevSegmentXforms = at;
    fxSpawnFromObjectModelDefault(crateObj, nullptr, nullptr, nullptr, s.fx, nullptr, nullptr);
    crateObj->flags |= OBJ_HIDDEN | OBJ_ALWAYS_IN_VIEW;
    // The impact ring around a point on the floor.
    Object hit{};
    hit.pos = {40, 300, 0};
    fxShatterEffect(&hit, 1, s.at<Model>(ringCard), s.fx);
    ASSERT_EQ(s.activeCount(), 12 + 14);

    cameraMatrixSetup(&s.camera);
    for (int frame = 0; frame < 4; ++frame)
        fxProcessAll(s.fx);
    instanceShadowGroundUpdate(gGameState);
    EXPECT_EQ(caster->groundZ, 0);
    s.drawFrame();
    fxDrawAll(s.fx, gGameState, s.table);

    modelfix::expectGoldenFrame(s, "fx_shadow_burst", kGoldenHash);
}

} // namespace
