// Drop shadows: which objects probe the ground, what the probe asks and what its answer leaves in the
// object, and the shadow packet drawn at the ground point.
#include "game/render/shadow.h"

#include <gtest/gtest.h>

#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/script.h"
#include "game/render/objdraw.h"
#include "game/render/renderservices.h"
#include "game/render/worldtree.h"
#include "render/model_fixture.h"

namespace {

using modelfix::DrawScene;
using modelfix::packetsOf;

// The answer the fake probe gives, and what it was asked.
struct ProbeLog {
    int32_t state = 0;
    int16_t normal[3] = {0, 0, 0};
    Addr32 polygon = 0;
    int16_t hitZ = 0;
    int calls = 0;
    SVector from{}, to{};
    uint32_t flags = 0;
    uint32_t ownerFlags = 0;
};
ProbeLog gProbe;

void fakeProbe(CollisionProbe* probe, GameState*) {
    gProbe.calls += 1;
    gProbe.from = *probe->from;
    gProbe.to = *probe->to;
    gProbe.flags = probe->flags;
    gProbe.ownerFlags = probe->owner->flags;
    probe->state = gProbe.state;
    probe->normal = {gProbe.normal[0], gProbe.normal[1], gProbe.normal[2]};
    probe->hitPrim = gProbe.polygon;
    if (gProbe.state == 3) probe->from->z = gProbe.hitZ;
}

struct ShadowScene : DrawScene {
    uint32_t def = 0, shadowDef = 0, polyShade = 0, polyPlain = 0;
    explicit ShadowScene(int16_t radius = 240) {
        gProbe = ProbeLog{};
        gRenderServices = RenderServices{};
        gRenderServices.collisionProbe = fakeProbe;
        spawnTableClear();
        ModelSpec body =
            modelfix::triangleModel({{{0, 0, 0, 0}, {0, 0, 10, 0}, {10, 0, 0, 0}}}, POLY_UNLIT, 0);
        body.radius = radius;
        def = objectDef(placeModel(w, body));
        // A flat shadow triangle on the ground plane, wound to face up.
        ModelSpec shadow =
            modelfix::triangleModel({{{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}}}, POLY_UNLIT, 0x20202020);
        shadowDef = objectDef(placeModel(w, shadow));
        polyShade = w.place(20);
        w.put16(polyShade + world::kPolyFlags, TPOLY_SHADE);
        polyPlain = w.place(20);
        w.put16(polyPlain + world::kPolyFlags, 0x400);
    }
    ~ShadowScene() {
        gRenderServices = RenderServices{};
        spawnTableClear();
    }
    Object* caster(SVector pos) {
        Object* obj = spawn(def, pos);
        obj->flags2 |= OBJ2_CASTS_SHADOW;
        obj->flags |= OBJ_IN_VIEW;
        return obj;
    }
    // A caster `height` above flat ground at (0, 1000, -200), 200 below the eye, with the frame's view.
    Object* casterAbove(int16_t height) {
        cameraMatrixSetup(&camera);
        Object* obj = caster({0, 1000, int16_t(-200 + height)});
        obj->groundNormal = {0, 0, 4096};
        obj->shadowX = 0;
        obj->shadowY = 1000;
        obj->groundZ = -200;
        return obj;
    }
};

TEST(ShadowGround, TheProbeAnswerSetsNormalShadeAndGroundPoint) {
    struct Case {
        const char* what;
        int32_t state;
        bool shadePolygon;
        SVector normal;  // expected
        bool shade;      // expected
        int16_t groundZ; // expected
    };
    const Case cases[] = {
        {"terrain in shade", 3, true, {100, -200, 4080}, true, -75},
        {"terrain in light", 3, false, {100, -200, 4080}, false, -75},
        {"collision sphere: flat ground", 1, false, {0, 0, 4096}, true, 500 - 1280},
        {"model face", 2, false, {100, -200, 4080}, false, 500 - 1280},
        {"nothing hit", 0, false, {7, 8, 9}, true, 500 - 1280},
    };
    for (const Case& c : cases) {
        ShadowScene s;
        s.load();
        gProbe.state = c.state;
        gProbe.normal[0] = 100;
        gProbe.normal[1] = -200;
        gProbe.normal[2] = 4080;
        gProbe.hitZ = -75;
        gProbe.polygon = s.base + (c.shadePolygon ? s.polyShade : s.polyPlain);
        Object* obj = s.caster({40, 60, 500});
        obj->groundNormal = {7, 8, 9};
        obj->flags |= OBJ_ON_SHADE_POLY | OBJ_GROUND_PROBED | OBJ_PROBE_ALWAYS;
        obj->segmentXforms = nullptr; // probes from its position
        instanceShadowGroundUpdate(gGameState);
        ASSERT_EQ(gProbe.calls, 1) << c.what;
        EXPECT_EQ(gProbe.flags, 23u);
        EXPECT_EQ(gProbe.from.z, 500 - 1280);
        EXPECT_EQ(gProbe.to.z, 500 + 256);
        EXPECT_EQ(gProbe.to.x, 40);
        EXPECT_NE(gProbe.ownerFlags & OBJ_PROBING, 0u) << "set during its own probe";
        EXPECT_EQ(obj->flags & OBJ_PROBING, 0u);
        EXPECT_EQ(obj->groundNormal.x, c.normal.x) << c.what;
        EXPECT_EQ(obj->groundNormal.z, c.normal.z) << c.what;
        EXPECT_EQ((obj->flags & OBJ_ON_SHADE_POLY) != 0, c.shade) << c.what;
        EXPECT_EQ(obj->shadowX, 40);
        EXPECT_EQ(obj->shadowY, 60);
        EXPECT_EQ(obj->groundZ, c.groundZ) << c.what;
        EXPECT_EQ(obj->flags & OBJ_GROUND_PROBED, 0u);
    }
}

TEST(ShadowGround, OnlyDrawnCastersNotMarkedSkippedAreProbed) {
    struct Case {
        uint32_t flags, flags2;
        bool probed;
    };
    const Case cases[] = {
        {OBJ_IN_VIEW, OBJ2_CASTS_SHADOW, true},
        {0, OBJ2_CASTS_SHADOW, false},                               // not drawn
        {OBJ_IN_VIEW, 0, false},                                     // casts none
        {OBJ_IN_VIEW | OBJ_GROUND_PROBED, OBJ2_CASTS_SHADOW, false}, // skips one probe
        {OBJ_IN_VIEW | OBJ_GROUND_PROBED | OBJ_PROBE_ALWAYS, OBJ2_CASTS_SHADOW, true},
    };
    for (const Case& c : cases) {
        ShadowScene s;
        s.load();
        Object* obj = s.spawn(s.def, {0, 0, 0});
        obj->flags = c.flags;
        obj->flags2 = c.flags2;
        instanceShadowGroundUpdate(gGameState);
        EXPECT_EQ(gProbe.calls, c.probed ? 1 : 0) << std::hex << c.flags;
        EXPECT_EQ(obj->flags & OBJ_GROUND_PROBED, 0u);
    }
}

TEST(ShadowGround, SecondSegmentOriginAndOwnDepth) {
    ShadowScene s;
    s.load();
    ObjectDef* def = s.at<ObjectDef>(s.def);
    wr32(def->raw, DEF_OWN_SHADOW_SIZE);
    Object* obj = s.caster({0, 0, 0});
    obj->script[20] = 600u | (90u << 16); // shadow depth 600, size 90
    obj->flags |= OBJ_PROBE_ALWAYS;
    MatrixRecord segs[2]{};
    segs[1].t[0] = 70;
    segs[1].t[1] = -20;
    segs[1].t[2] = 300;
    obj->segmentXforms = segs;
    instanceShadowGroundUpdate(gGameState);
    EXPECT_EQ(gProbe.from.x, 70);
    EXPECT_EQ(gProbe.from.y, -20);
    EXPECT_EQ(gProbe.from.z, 300 - 600);
    EXPECT_EQ(gProbe.to.z, 300 + 256);
}

TEST(ShadowGround, ThePlayerIsProbedEveryFrameWithItsOwnFlagsAndCopiesTheAnswer) {
    ShadowScene s;
    s.load();
    static int copies;
    copies = 0;
    gRenderServices.playerProbesEveryFrame = [](const Object*) { return true; };
    gRenderServices.callCopyPlayerParams = [](const CollisionProbe*) { ++copies; };
    Object* player = s.spawn(s.def, {0, 0, 0});
    gGameState->player = player;
    instanceShadowGroundUpdate(gGameState);
    EXPECT_EQ(gProbe.calls, 1);
    EXPECT_EQ(gProbe.flags, 31u);
    EXPECT_EQ(copies, 1);
}

// The shadow of a caster of radius 240 at height h is scaled by s = (240 x 4096 / 240 x (4096 - h x
// 4096 / 1280)) >> 12 = 4096 - h x 4096 / 1280 and placed at the ground point.
TEST(DrawShadow, PacketAtTheGroundPointScaledByHeightAndTurnedByHeading) {
    struct Case {
        int16_t height;
        int16_t heading;
        bool drawn;
    };
    for (const Case c : {Case{0, 0, true}, Case{640, 0, true}, Case{640, 1024, true}, Case{1200, 0, true},
                         Case{1280, 0, false}}) {
        ShadowScene s;
        s.load();
        SpawnTable[kShadowRow].def = s.at<ObjectDef>(s.shadowDef);
        Object* obj = s.casterAbove(c.height);
        obj->rot.z = c.heading;
        drawInstanceShadow(s.camera.viewMatrix, obj, s.buffer, s.table);
        const auto packets = packetsOf(s.table);
        if (!c.drawn) {
            EXPECT_TRUE(packets.empty()) << c.height;
            continue;
        }
        ASSERT_EQ(packets.size(), 1u) << c.height;
        const int32_t scale = 4096 - c.height * 4096 / 1280;
        const int32_t arm = 100 * scale / 4096;
        // Corners (0, 0), (arm, 0), (0, arm) on the ground; a quarter turn carries (x, y) to (-y, x).
        const bool turned = c.heading == 1024;
        const int32_t expect[3][2] = {
            {0, 0}, {turned ? 0 : arm, turned ? arm : 0}, {turned ? -arm : 0, turned ? 0 : arm}};
        for (int k = 0; k < 3; ++k) {
            const int32_t x = expect[k][0], y = 1000 + expect[k][1];
            const uint32_t xy = packets[0].word(12 + 4 * k);
            EXPECT_NEAR(screenX(xy), 256 + 512 * x / y, 2) << c.height << " corner " << k;
            EXPECT_NEAR(screenY(xy), 192 + 512 * 200 / y, 2) << c.height << " corner " << k;
        }
    }
}

TEST(DrawShadow, OwnDepthTypesAndThePlayerSizeTheirShadowsByTheirOwnRules) {
    // Own depth and size: q = (h x 4096 / depth x 3) >> 2, s = (4096 - q) x size / 130. The player:
    // s = (radius x 4096 / 480 x (4096 - h x 4096 / 1280)) >> 12. The shadow triangle's legs are 100.
    struct Case {
        bool own, player;
        int16_t depth, size, height;
        int32_t arm; // leg length on the ground; -1: no shadow
    };
    const Case cases[] = {
        {true, false, 2000, 130, 0, 100},   // q 0: full size
        {true, false, 2000, 130, 1500, 43}, // past 1280 but within its own depth: q 2304, s 1792
        {true, false, 2000, 65, 1000, 31},  // q 1536, s 2560 x 65 / 130 = 1280
        {true, false, 2000, 130, 2000, -1}, // at its own depth and past 1280
        {true, false, 0, 130, 0, -1},       // no depth to divide by: no shadow
        {false, true, 0, 0, 640, 25},       // radius 240: 2048 x 2048 >> 12 = 1024
    };
    for (const Case& c : cases) {
        ShadowScene s;
        s.load();
        SpawnTable[kShadowRow].def = s.at<ObjectDef>(s.shadowDef);
        SpawnTable[kShadowPlayerRow].def = s.at<ObjectDef>(s.shadowDef);
        if (c.own) wr32(s.at<ObjectDef>(s.def)->raw, DEF_OWN_SHADOW_SIZE);
        Object* obj = s.casterAbove(c.height);
        obj->script[20] = uint32_t(uint16_t(c.depth)) | uint32_t(uint16_t(c.size)) << 16;
        if (c.player) gGameState->player = obj;
        drawInstanceShadow(s.camera.viewMatrix, obj, s.buffer, s.table);
        const auto packets = packetsOf(s.table);
        gGameState->player = nullptr;
        if (c.arm < 0) {
            EXPECT_TRUE(packets.empty()) << c.height << " depth " << c.depth;
            continue;
        }
        ASSERT_EQ(packets.size(), 1u) << c.height;
        // Corner (arm, 0) on the ground at y 1000, 200 below the eye.
        const uint32_t xy = packets[0].word(16);
        EXPECT_NEAR(screenX(xy), 256 + 512 * c.arm / 1000, 1) << c.height << " depth " << c.depth;
        EXPECT_NEAR(screenY(xy), 192 + 512 * 200 / 1000, 1) << c.height << " depth " << c.depth;
    }
}

TEST(DrawShadow, NoShadowTypeNoPacket) {
    ShadowScene s;
    s.load();
    cameraMatrixSetup(&s.camera);
    Object* obj = s.caster({0, 1000, -200});
    obj->groundZ = -200;
    obj->groundNormal = {0, 0, 4096};
    drawInstanceShadow(s.camera.viewMatrix, obj, s.buffer, s.table);
    EXPECT_TRUE(packetsOf(s.table).empty());
}

} // namespace

#include "objects/collision_fixture.h"

namespace {

// Through the collision code's own probe: a caster over a shaded floor finds it, the same caster off
// the floor keeps its last normal and shade and takes the bottom of its probe as its ground.
class ShadowOnTerrain : public objfix::ObjectTest {};

TEST_F(ShadowOnTerrain, TheCollisionProbeFindsTheFloorUnderTheCaster) {
    gRenderServices = RenderServices{};
    collisionMargin = 320;
    objfix::LevelImage img;
    collfix::Terrain t(img);
    t.finish(t.leaf(collfix::floorSquare(-1000, -1000, 1000, 1000, -50, TPOLY_SHADE), collfix::kBigSphere));
    const uint32_t def = img.objectDef(0, "caster__");
    img.load();
    gGameState->levelHeader = img.header();
    Object* obj = spawn(img.at<ObjectDef>(def));
    obj->flags |= OBJ_IN_VIEW;
    obj->flags2 |= OBJ2_CASTS_SHADOW;
    obj->pos = {300, 100, 400};
    instanceShadowGroundUpdate(gGameState);
    EXPECT_EQ(obj->shadowX, 300);
    EXPECT_EQ(obj->shadowY, 100);
    EXPECT_NEAR(obj->groundZ, -50, 1) << "the hit point as the terrain query leaves it";
    EXPECT_EQ(obj->groundNormal.z, 4096);
    EXPECT_TRUE(obj->flags & OBJ_ON_SHADE_POLY);

    obj->pos = {5000, 0, 400};
    obj->flags |= OBJ_IN_VIEW;
    instanceShadowGroundUpdate(gGameState);
    EXPECT_EQ(obj->groundZ, 400 - 1280) << "nothing found: the bottom of the probe";
    EXPECT_EQ(obj->groundNormal.z, 4096) << "kept";
    EXPECT_TRUE(obj->flags & OBJ_ON_SHADE_POLY) << "kept";
}

} // namespace
