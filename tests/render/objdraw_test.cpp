// Object drawing: the cull and the drawn bit, the flag-0x400 filter, mirrored copies, the buffer room
// rule, the ground-clipped path, instance lights and the helper matrices.
#include "game/render/objdraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/events/commands.h"
#include "game/events/signal.h"
#include "render/model_fixture.h"
#include "tools/lib/signalwriter.h"
#include "tools/lib/worldwriter.h"

namespace {

using modelfix::DrawScene;
using modelfix::packetsOf;

TransformRegs& R = gTransformRegs;

// A triangle facing a camera on its -y side: world (0, 0, 0), (0, 0, -100), (100, 0, 0).
ModelSpec facingTriangle(uint8_t flags = POLY_UNLIT) {
    return modelfix::triangleModel({{{0, 0, 0, 0}, {0, 0, -100, 0}, {100, 0, 0, 0}}}, flags, 0x20FFFFFF);
}

// The facing triangle; when `animated`, on the projected path: segment 0 is an empty root, the triangle
// moves with segment 1, and `anims` gets the type's one animation.
ModelSpec facingTriangleOf(ImageWriter& w, bool animated, std::vector<uint32_t>* anims) {
    ModelSpec spec = facingTriangle();
    if (!animated) return spec;
    spec.segments.insert(spec.segments.begin(), ModelSegmentSpec{});
    spec.segments[1].parent = 0;
    AnimationSpec a;
    a.masks = {0, 0};
    a.rest = {{}, {}};
    anims->push_back(placeAnimation(w, a));
    return spec;
}

TEST(DrawInstances, CullClearsTheDrawnBitUnlessAlwaysInView) {
    struct Case {
        SVector pos;
        uint32_t flags;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 1000, 0}, 0, true},                   // in front
        {{0, -1000, 0}, 0, false},                 // behind
        {{0, 13000, 0}, 0, false},                 // beyond the far distance
        {{0, -1000, 0}, OBJ_ALWAYS_IN_VIEW, true}, // behind, never culled
        {{0, 1000, 0}, OBJ_HIDDEN, true},          // passes, hidden: drawn bit without packets
    };
    for (const Case& c : cases) {
        DrawScene s;
        ModelSpec spec = facingTriangle();
        spec.radius = 150;
        const uint32_t def = s.objectDef(placeModel(s.w, spec));
        s.load();
        Object* obj = s.spawn(def, c.pos);
        obj->flags = c.flags | OBJ_IN_VIEW;
        s.drawFrame();
        EXPECT_EQ((obj->flags & OBJ_IN_VIEW) != 0, c.drawn) << c.pos.y;
        const bool counted = c.drawn && !(c.flags & OBJ_HIDDEN);
        EXPECT_EQ(gGameState->instancesDrawn, counted ? 1u : 0u) << c.pos.y;
        if (c.pos.y > 0 && c.pos.y < 12000) {
            EXPECT_EQ(packetsOf(s.table).size(), counted ? 1u : 0u) << c.pos.y;
        }
    }
}

TEST(DrawInstances, CullCoversTheObjectAsDrawnItsRadiusTimesItsLargestScale) {
    // The model's radius is 150; the object stands 200 or 100 beyond the right view plane (45 degrees).
    // It is kept while its radius times its largest scale reaches into view, whatever its heading.
    struct Case {
        int16_t sx, sy, sz;
        double beyond;
        bool drawn;
    };
    const Case cases[] = {
        {8192, 3072, 4096, 200, true},  // x scale 2: bound 300
        {2048, 3072, 6144, 200, true},  // z scale 1.5: bound 225
        {4096, 4096, 4096, 200, false}, // unscaled: bound 150
        {2048, 1024, 2560, 100, false}, // z scale 0.625: bound 94
        {2560, 2048, 1024, 100, false}, // x scale 0.625
        {3072, 2048, 1024, 100, true},  // x scale 0.75: bound 112.5 still reaches
        {4096, 4096, 4096, 100, true},  // unscaled: bound 150
    };
    for (const Case& c : cases) {
        for (const int16_t heading : {0, 1300, 3000}) {
            SCOPED_TRACE(::testing::Message() << "scale " << c.sx << "," << c.sy << "," << c.sz << " beyond "
                                              << c.beyond << " heading " << heading);
            DrawScene s;
            ModelSpec spec = facingTriangle();
            spec.radius = 150;
            const uint32_t def = s.objectDef(placeModel(s.w, spec));
            s.load();
            // The right plane is x = y: a point (1000 + d * sqrt 2, 1000) lies d beyond it.
            Object* obj = s.spawn(def, {int16_t(std::lround(1000 + c.beyond * std::sqrt(2.0))), 1000, 0});
            obj->scale = SVector{c.sx, c.sy, c.sz};
            obj->rot.z = heading;
            s.drawFrame();
            EXPECT_EQ((obj->flags & OBJ_IN_VIEW) != 0, c.drawn);
        }
    }
}

TEST(DrawInstances, OnlyFlaggedObjectsUnderGameFlag400KeepTheOthersDrawnBit) {
    DrawScene s;
    const uint32_t def = s.objectDef(placeModel(s.w, facingTriangle()));
    s.load();
    gGameState->gameFlags = 0x400;
    Object* wasDrawn = s.spawn(def, {0, 1000, 0});
    Object* wasNot = s.spawn(def, {0, 1000, 0});
    Object* flagged = s.spawn(def, {0, 1000, 0});
    wasDrawn->flags |= OBJ_IN_VIEW;
    flagged->flags2 |= OBJ2_DRAW_IN_FLAG_400;
    s.drawFrame();
    EXPECT_NE(wasDrawn->flags & OBJ_IN_VIEW, 0u);
    EXPECT_EQ(wasNot->flags & OBJ_IN_VIEW, 0u);
    EXPECT_NE(flagged->flags & OBJ_IN_VIEW, 0u);
    EXPECT_EQ(gGameState->instancesDrawn, 1u);
    EXPECT_EQ(packetsOf(s.table).size(), 1u);
}

TEST(DrawInstances, AlwaysInViewObjectIsDrawnTwiceWithAMirrorPlane) {
    for (bool animated : {false, true}) {
        DrawScene s;
        std::vector<uint32_t> anims;
        const ModelSpec spec = facingTriangleOf(s.w, animated, &anims);
        const uint32_t def = s.objectDef(placeModel(s.w, spec), anims);
        const uint32_t plane = s.w.place(8); // z = -200: n (0, 0, 1), w -100
        s.w.putI16(plane + 4, 4096);
        s.w.putI16(plane + 6, -100);
        s.load();
        Object* obj = s.spawn(def, {0, 1000, 0});
        obj->flags |= OBJ_ALWAYS_IN_VIEW;
        gGameState->mirrorPlane = s.at<uint8_t>(plane);
        s.drawFrame();
        const auto packets = packetsOf(s.table);
        ASSERT_EQ(packets.size(), 2u) << (animated ? "animated" : "static");
        EXPECT_EQ(gGameState->mirrorDrawing, 0u);
        // The copy lies below the plane: its screen points are lower (larger y) on screen.
        int16_t lowest[2];
        for (int k = 0; k < 2; ++k)
            lowest[k] = std::max({screenY(packets[size_t(k)].word(12)), screenY(packets[size_t(k)].word(16)),
                                  screenY(packets[size_t(k)].word(20))});
        EXPECT_NE(lowest[0], lowest[1]);
        // Without the flag there is no copy.
        DrawScene plain;
        const uint32_t d2 = plain.objectDef(
            placeModel(plain.w, spec),
            animated ? std::vector<uint32_t>{placeAnimation(plain.w, AnimationSpec{1, {0, 0}, {{}, {}}, {}})}
                     : std::vector<uint32_t>{});
        plain.load();
        plain.spawn(d2, {0, 1000, 0});
        gGameState->mirrorPlane = s.at<uint8_t>(plane);
        plain.drawFrame();
        EXPECT_EQ(packetsOf(plain.table).size(), 1u);
    }
}

TEST(DrawInstances, GlowPassIsDrawnInTheGlowColour) {
    const uint8_t colours[][3] = {{0, 255, 0}, {40, 80, 120}};
    for (const auto& rgb : colours) {
        DrawScene s;
        ModelSpec spec = facingTriangle();
        spec.segments.insert(spec.segments.begin(), ModelSegmentSpec{}); // animated: the projected path
        spec.segments[1].parent = 0;
        const uint32_t def = s.objectDef(placeModel(s.w, spec), {placeAnimation(s.w, AnimationSpec{1, {0, 0}, {{}, {}}, {}})});
        s.load();
        Object* obj = s.spawn(def, {0, 1000, 0});
        obj->flags2 |= OBJ2_EMITTER_A;
        std::copy(rgb, rgb + 3, gGameState->glowColour);
        s.drawFrame();
        const uint32_t want = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
        int glowing = 0;
        for (const auto& p : packetsOf(s.table))
            if (p.size >= prim::kColour + 8 && (p.word(prim::kColour + 4) & 0xFFFFFF) == want) ++glowing;
        EXPECT_EQ(glowing, 1) << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
    }
}

// A level event sets a placement's object to a model index; past its type's model count (the u16 at +8,
// 0 counting as 1) the object shows nothing and has no segments, whatever lies after the table, and the
// frames go on. The type's table holds two more words than its count admits: a second model, then a
// word that is no address.
TEST(DrawInstances, ModelIndexPastTheTypesTableShowsNothing) {
    struct Case {
        uint16_t count;
        uint32_t index;
        bool drawn;
    };
    const Case cases[] = {
        {1, 0, true},       // the one model
        {0, 0, true},       // a count of 0 still names one model
        {1, 1, false},      // the word after the table is a model, not the type's
        {0, 1, false},      // likewise with a count of 0
        {1, 2, false},      // the next word is no address
        {1, 0x7FFF, false}, // far past the table
        {1, 0xFFFF, false}, // -1: no model
    };
    for (const bool animated : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(animated ? "animated" : "static") + " count " + std::to_string(c.count) +
                         " index " + std::to_string(c.index));
            DrawScene s;
            std::vector<uint32_t> anims;
            const uint32_t own = placeModel(s.w, facingTriangleOf(s.w, animated, &anims));
            const uint32_t other = placeModel(s.w, facingTriangle());
            const uint32_t def = s.objectDef(own, anims);
            const uint32_t table = s.w.place(12);
            s.w.pointer(table, own);
            s.w.pointer(table + 4, other);
            s.w.put32(table + 8, 0xFFFFFFF0u);
            s.w.pointer(def + 12, table);
            s.w.put16(def + 8, c.count);
            const uint32_t placement = s.w.place(48);
            s.w.pointer(placement, def);
            s.w.put32(s.root + lvh::kPlacementCount, 1);
            s.w.pointer(s.root + lvh::kPlacements, placement);
            const uint32_t stream = placeStream(
                s.w, SignalStream()
                         .cmd(EV_CHANGE_MODEL, {SignalArg::at(placement), SignalArg::word(c.index)})
                         .cmd(EV_END));
            s.load();
            signalSetImage(s.base, s.w.size());
            Object* obj = s.spawn(def, {0, 1000, 0});
            s.at<Placement>(placement)->setLiveObject(addr32(obj));
            signalRunStream(obj, s.base + stream, nullptr);
            ASSERT_EQ(uint32_t(uint16_t(obj->model)), c.index);
            for (uint32_t frame = 1; frame <= 2; ++frame) {
                matrixArenaBegin(gGameState);
                s.drawFrame();
                EXPECT_EQ(obj->segmentXforms != nullptr, c.drawn);
                if (frame == 1) {
                    EXPECT_EQ(packetsOf(s.table).size(), c.drawn ? 1u : 0u);
                }
            }
            signalSetImage(0, 0);
        }
    }
}

struct HookCall {
    const MatrixRecord* view;
    Object* obj;
    uint32_t packetsBefore;
};
std::vector<HookCall> gHookCalls;

void recordHook(const MatrixRecord* view, Object* obj, ProjectedVertex*, PrimBuffer* buffer, OrderingTable*) {
    gHookCalls.push_back({view, obj, buffer->count});
}

TEST(DrawInstances, OwnDrawHookFollowsTheModelUnlessHidden) {
    DrawScene s;
    const uint32_t def = s.objectDef(placeModel(s.w, facingTriangle()));
    s.load();
    Object* shown = s.spawn(def, {0, 1000, 0});
    Object* hidden = s.spawn(def, {0, 1000, 0});
    shown->draw = recordHook;
    hidden->draw = recordHook;
    hidden->flags |= OBJ_HIDDEN;
    gHookCalls.clear();
    s.drawFrame();
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].obj, shown);
    EXPECT_EQ(gHookCalls[0].view, &s.view);
    EXPECT_EQ(gHookCalls[0].packetsBefore, 1u);
}

TEST(DrawInstances, StepsTheModelUVFramesByTextureFrame) {
    struct Case {
        uint32_t flags;
        int16_t texFrame;
        uint32_t frameCount;
        uint32_t block;        // UV frame k holds k + 1; 9 is the block as stored
        int16_t texFrameAfter;
    };
    const Case cases[] = {
        {0, 0, 5, 2, 1},                     // clock 5 + frame 0: frame 5 % 4 = 1, then counted on
        {0, 2, 5, 4, 3},                     // clock 5 + frame 2: frame 3
        {OBJ_SCRIPT_TEX_FRAME, 2, 5, 3, 2},  // the script's frame alone, not counted
        {OBJ_SCRIPT_TEX_FRAME, -1, 5, 9, -1} // frame -1: the block stays as it is
    };
    for (const Case& c : cases) {
        DrawScene s;
        const uint32_t model = placeModel(s.w, facingTriangle());
        UVAnimSpec uv;
        uv.block = {9, 9, 9, 9};
        uv.frames = {{{1, 1, 1, 1}}, {{2, 2, 2, 2}}, {{3, 3, 3, 3}}, {{4, 4, 4, 4}}};
        uv.period = 1;
        const uint32_t table = writeUVAnimTable(s.w, {uv});
        s.w.pointer(model + 32, table);
        const uint32_t def = s.objectDef(model);
        s.load();
        Object* obj = s.spawn(def, {0, 1000, 0});
        obj->flags |= c.flags;
        obj->texFrame = c.texFrame;
        gGameState->frameCount = c.frameCount;
        s.drawFrame();
        const uint8_t* block = ptr32<uint8_t>(rd32(ptr32<uint8_t>(s.base + table + 4, 4)), 16);
        EXPECT_EQ(rd32(block), c.block) << c.texFrame;
        EXPECT_EQ(obj->texFrame, c.texFrameAfter) << c.texFrame;
    }
}

TEST(DrawInstances, ModelNeedsRoomStrictlyBelowTheEnd) {
    for (int32_t slack : {0, 1}) {
        DrawScene s;
        const uint32_t def = s.objectDef(placeModel(s.w, facingTriangle()));
        s.load();
        s.spawn(def, {0, 1000, 0});
        s.buffer->cursor = s.buffer->end - 52 - uint32_t(slack);
        s.drawFrame();
        EXPECT_EQ(packetsOf(s.table).size(), slack ? 1u : 0u) << slack;
    }
}

TEST(DrawInstances, GroundClippedObjectDrawsBelowTheSurfaceSemiTransparent) {
    for (uint32_t clipFlag : {0u, uint32_t(OBJ_CLIP_NEAR_POLY)}) {
        DrawScene s;
        // A triangle facing the camera that reaches 50 units below its object's origin.
        ModelSpec spec = modelfix::triangleModel({{{0, 0, 50, 0}, {0, 0, -50, 0}, {100, 0, 50, 0}}},
                                                 POLY_UNLIT, 0x20FFFFFF);
        const uint32_t def = s.objectDef(placeModel(s.w, spec));
        // The world: one vertex at (0, 0, 0) and normal 1 = up, the terrain polygon naming them.
        const uint32_t world = s.w.place(56);
        const uint32_t vertices = s.w.place(12);
        const uint32_t normals = s.w.place(16);
        s.w.putI16(normals + 8 + 4, 4096);
        const uint32_t poly = s.w.place(20);
        s.w.putI16(poly + 8, 1);
        s.w.pointer(world + kWorldVertices, vertices);
        s.w.pointer(world + kWorldNormals, normals);
        s.w.pointer(s.root + lvh::kWorld, world);
        s.load();
        Object* obj = s.spawn(def, {0, 1000, 0});
        obj->nearPoly = s.base + poly;
        obj->flags |= clipFlag;
        s.drawFrame();
        const auto packets = packetsOf(s.table);
        int semi = 0;
        for (const auto& p : packets)
            semi += (p.code() & prim::kSemi) ? 1 : 0;
        EXPECT_EQ(int(packets.size()) - semi, 2) << clipFlag;
        EXPECT_EQ(semi, clipFlag ? 0 : 1) << clipFlag;
    }
}

TEST(InstanceLights, UnrotatedLoadTakesLightSetZeroAsItStands) {
    LightSetSpec first{}, second{};
    first.directions = {{{0, 4096, 0}, {2896, 0, 2896}, {0, 0, -4096}}};
    first.colours = {{{100, 200, 300}, {400, 500, 600}, {700, 800, 900}}};
    second.directions = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};
    for (bool withSets : {true, false}) {
        DrawScene s;
        if (withSets) s.w.pointer(s.root + lvh::kLightBlock, placeLightBlock(s.w, {0, 0, 0}, {first, second}));
        s.load();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                R.lightMatrix[r][c] = R.colorMatrix[r][c] = 1;
        lightSetApplyUnrotated(gGameState);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(R.lightMatrix[r][c], withSets ? first.directions[size_t(r)][size_t(c)] : 0) << r << c;
                EXPECT_EQ(R.colorMatrix[r][c], withSets ? first.colours[size_t(r)][size_t(c)] : 0) << r << c;
            }
    }
}

TEST(InstanceLights, LightSetTurnedIntoTheObjectWithExtraLightAndShade) {
    DrawScene s;
    const int16_t quarter = 1024;
    LightSetSpec set{};
    set.directions = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};
    set.colours = {{{4096, 2048, 1024}, {4096, 2048, 1024}, {4096, 2048, 1024}}};
    const uint32_t block = placeLightBlock(s.w, {0x81, 0x40, 0x10}, {LightSetSpec{}, set});
    s.w.pointer(s.root + lvh::kLightBlock, block);
    const uint32_t extra = s.w.place(12);
    s.w.put8(extra + 8, 10);
    s.w.put8(extra + 9, 20);
    s.w.put8(extra + 10, 30);
    s.load();
    setAmbientFromLevel(gGameState->levelHeader);
    EXPECT_EQ(R.backColor[0], 0x80 * 8); // the low bit is dropped
    EXPECT_EQ(R.backColor[1], 0x40 * 8);
    EXPECT_EQ(R.backColor[2], 0x10 * 8);

    Object obj{};
    obj.light = 1;
    obj.rot = {0, 0, quarter};
    obj.extraLight = s.base + extra;
    obj.extraLightDir = {0, 4096, 0};
    obj.extraLightLevel = 2048;
    obj.flags = OBJ_ON_SHADE_POLY;
    setInstanceMatrix(&obj);
    // Directions x Rz(90): light 0 (1, 0, 0) -> (0, -1, 0); light 1 (0, 1, 0) -> (1, 0, 0); light 2 the
    // extra light at half level, (0, 1/2, 0) -> (1/2, 0, 0).
    const int16_t lights[3][3] = {{0, -4096, 0}, {4096, 0, 0}, {2048, 0, 0}};
    // Colours at half strength; the extra light's column is its colour bytes x 16.
    const int16_t colours[3][3] = {{2048, 1024, 80}, {2048, 1024, 160}, {2048, 1024, 240}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(R.lightMatrix[r][c], lights[r][c]) << r << c;
            EXPECT_EQ(R.colorMatrix[r][c], colours[r][c]) << r << c;
        }
}

TEST(ObjectMatrices, LookAlongNearVerticalSkipsTheEulerRoundTrip) {
    struct Case {
        int16_t d[3];
        int16_t m[3][3];
    };
    const Case cases[] = {{{4, -4, 4096}, {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}},
                          {{0, 0, -4096}, {{4096, 0, 0}, {0, -4096, 0}, {0, 0, -4096}}}};
    for (const Case& c : cases) {
        MatrixRecord out{};
        matrixLookAlong(&out, c.d);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(out.m[r][k], c.m[r][k]);
    }
}

TEST(ObjectMatrices, LookAlongMakesTheDirectionTheThirdRow) {
    buildSineTable();
    const int16_t directions[][3] = {{4096, 0, 0}, {0, 2896, 2896}, {-2365, 2365, 2365}};
    for (const auto& d : directions) {
        MatrixRecord out{};
        const int16_t p[3] = {100, 200, 300};
        matrixLookAlongAt(&out, d, p);
        // u and v go in at their approximate lengths, which tilts the result by up to two degrees.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out.m[2][k], d[k], 160) << d[0] << " " << d[1];
        // Orthonormal rows, and the point maps to the origin.
        for (int r = 0; r < 3; ++r) {
            double len = 0;
            for (int k = 0; k < 3; ++k)
                len += double(out.m[r][k]) * out.m[r][k];
            EXPECT_NEAR(std::sqrt(len), 4096.0, 8.0);
        }
        for (int r = 0; r < 3; ++r) {
            const int64_t v =
                (int64_t(out.m[r][0]) * p[0] + int64_t(out.m[r][1]) * p[1] + int64_t(out.m[r][2]) * p[2]) >>
                12;
            EXPECT_NEAR(v + out.t[r], 0, 2);
        }
    }
}

TEST(ObjectMatrices, ReflectAboutTheMirrorPlane) {
    buildSineTable();
    transformRegsReset();
    uint8_t plane[8] = {};
    wr16(plane + 4, 4096); // n = (0, 0, 1)
    wr16(plane + 6, 50);   // the plane z = 100
    MatrixRecord in{{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, 0, {10, 20, 30}};
    MatrixRecord out{};
    matrixReflect(&out, &in, plane);
    // Rows of in with z negated; the point (10, 20, 30) goes to (10, 20, 170).
    const int16_t m[3][3] = {{4096, 0, 0}, {0, 0, -4096}, {0, -4096, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.m[r][c], m[r][c]);
    EXPECT_EQ(out.t[0], 10);
    EXPECT_EQ(out.t[1], 20);
    EXPECT_EQ(out.t[2], 170);
}

} // namespace
