// Golden frames of object drawing through the software board: the animated, lit figure of three jointed
// parts with its mirrored copy below a floor mirror; a static box and a box cut by its surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/golden_board.h"

namespace {

using modelfix::expectGoldenFrame;
using modelfix::openBoard;

// Reviewed by eye against tests/golden/render/model_jointed_mirrored.png. Regenerate both with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new picture.
constexpr const char* kGoldenHash = "93e50cd1bb70f204";

TEST(ModelGolden, AnimatedLitFigureAndItsMirroredCopy) {
    modelfix::DrawScene s;
    ASSERT_TRUE(openBoard());

    const uint32_t def = s.w.place(52);
    s.w.putI16(def + 4, -1);
    placeJointedFigure(s.w, def);
    LightSetSpec lights{};
    // A warm key light from the front left and above, a cool fill from the right.
    lights.directions = {{{-2048, -2896, 2048}, {3547, -2048, 0}, {0, 0, 0}}};
    lights.colours = {{{4096, 1200, 0}, {3800, 1400, 0}, {3400, 2000, 0}}};
    s.w.pointer(s.root + lvh::kLightBlock, placeLightBlock(s.w, {0x30, 0x30, 0x38}, {lights}));
    const uint32_t mirror = s.w.place(8); // a mirror floor at z = -60: n (0, 0, 1), w = -30
    s.w.putI16(mirror + 4, 4096);
    s.w.putI16(mirror + 6, -30);
    s.load();
    setAmbientFromLevel(gGameState->levelHeader);
    gGameState->mirrorPlane = s.at<uint8_t>(mirror);

    Object* figure = s.spawn(def, {0, 0, 0});
    figure->flags |= OBJ_ALWAYS_IN_VIEW;
    figure->rot = {0, 0, -400};
    figure->frame = 1;
    s.camera.position = {0, -1300, 200};
    s.camera.viewAngles[0] = -100; // looking a little down
    s.drawFrame();
    EXPECT_EQ(gGameState->instancesDrawn, 1u);

    expectGoldenFrame(s, "model_jointed_mirrored", kGoldenHash);
}

// Reviewed by eye against tests/golden/render/model_static_surface_cut.png.
constexpr const char* kSurfaceCutHash = "e8afe28af3384d98";

// A static, flat-lit box drawn per segment, and the same box sunk into a tilted surface: the part below
// the surface is drawn semi-transparent.
TEST(ModelGolden, StaticBoxAndABoxCutByItsSurface) {
    modelfix::DrawScene s;
    ASSERT_TRUE(openBoard());

    ModelSpec spec;
    addBoxSegment(spec, {-80, -80, -80}, {80, 80, 80}, 0x2030C0E0, 0, -1);
    spec.radius = 140;
    const uint32_t def = s.objectDef(placeModel(s.w, spec));
    LightSetSpec lights{};
    lights.directions = {{{-2048, -2896, 2048}, {0, 0, 0}, {0, 0, 0}}};
    lights.colours = {{{3600, 0, 0}, {3600, 0, 0}, {3600, 0, 0}}};
    s.w.pointer(s.root + lvh::kLightBlock, placeLightBlock(s.w, {0x40, 0x40, 0x40}, {lights}));
    // The world: vertex 0 at (150, 1200, -20) and normal 1 tilted toward the camera and to the left.
    const uint32_t world = s.w.place(56);
    const uint32_t vertices = s.w.place(12);
    s.w.putI16(vertices + 0, 150);
    s.w.putI16(vertices + 2, 1200);
    s.w.putI16(vertices + 4, -20);
    const uint32_t normals = s.w.place(16);
    s.w.putI16(normals + 8 + 0, -1024);
    s.w.putI16(normals + 8 + 2, -1024);
    s.w.putI16(normals + 8 + 4, 3823);
    const uint32_t poly = s.w.place(20);
    s.w.putI16(poly + 8, 1);
    s.w.pointer(world + kWorldVertices, vertices);
    s.w.pointer(world + kWorldNormals, normals);
    s.w.pointer(s.root + lvh::kWorld, world);
    s.load();
    setAmbientFromLevel(gGameState->levelHeader);

    Object* plain = s.spawn(def, {-220, 1200, 0});
    plain->rot = {200, 0, 300};
    Object* sunk = s.spawn(def, {150, 1200, 0});
    sunk->rot = {200, 0, 300};
    sunk->nearPoly = s.base + poly;
    s.drawFrame();
    EXPECT_EQ(gGameState->instancesDrawn, 2u);

    expectGoldenFrame(s, "model_static_surface_cut", kSurfaceCutHash);
}

} // namespace
