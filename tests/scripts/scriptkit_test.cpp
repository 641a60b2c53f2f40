// The script kit's richer test data in use: a textured flip-book type, a type of several models, a key
// set that turns and scales, a contact that carries its side word and its polygon's flags, a model's
// bounding box, and a world of several faces with their own flags, each read back through the game's
// own routines.
#include "script_fixture.h"

#include "game/core/rotation.h"
#include "game/objects/services.h"
#include "game/render/levelanim.h"
#include "game/render/segxform.h"

namespace {

using namespace scriptfix;

class ScriptKitTest : public ScriptTest {
  protected:
    Addr32 worldTree() const { return rd32(at(lvh::kWorld)); }
};

uint32_t texWord(uint32_t u, uint32_t v, uint32_t upper = 0) {
    return u | v << 8 | upper << 16;
}

TEST_F(ScriptKitTest, FlipBookTypeShowsTheRectangleItsTextureFrameChooses) {
    ModelSpec m;
    TexturedQuadSpec quad;
    quad.corners = {{{-64, 0, 0}, {64, 0, 0}, {64, 0, 128}, {-64, 0, 128}}};
    quad.texture = 3;
    quad.frames = {{0, 0, 63, 63}, {64, 0, 127, 63}, {128, 64, 191, 127}};
    quad.period = 2;
    addTexturedQuadSegment(m, quad, -1);
    m.radius = 200;
    ScriptTypeSpec spec;
    spec.name = "sign";
    spec.models = {m};
    const uint32_t p = level().place(level().type(spec), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    const Model* model = objectModel(obj);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->uvAnimTable(), 0u);
    // One entry per triangle, each with the quad's three frames and period.
    const uint8_t* table = ptr32<uint8_t>(model->uvAnimTable(), 28);
    ASSERT_EQ(rd32(table), 2u);
    for (uint32_t e = 0; e < 2; ++e) {
        EXPECT_EQ(rd32(table + 8 + 12 * e), 3u);
        EXPECT_EQ(rd32(table + 12 + 12 * e), 2u);
    }

    // Frame k is shown while (texture frame / period) % 3 is k. The quad's corners run from its bottom
    // left: the first triangle takes corners 0, 1, 2: (u0, v1), (u1, v1), (u1, v0); the second 0, 2, 3:
    // (u0, v1), (u1, v0), (u0, v0).
    // The texture word rides in the upper half of the second word.
    const struct {
        int16_t texFrame;
        size_t rect;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {6, 0}};
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    for (const auto& c : cases) {
        obj->texFrame = c.texFrame;
        animUVTableStep(model->uvAnimTable(), uint32_t(obj->texFrame));
        const UVRect& r = quad.frames[c.rect];
        const uint32_t expected[2][3] = {
            {texWord(r.u0, r.v1), texWord(r.u1, r.v1, 3), texWord(r.u1, r.v0)},
            {texWord(r.u0, r.v1), texWord(r.u1, r.v0, 3), texWord(r.u0, r.v0)},
        };
        for (uint32_t t = 0; t < 2; ++t) {
            const ModelPolygon* poly = modelPolygon(model, t);
            ASSERT_TRUE(poly->flags() & POLY_TEXTURED);
            const uint8_t* mat = ptr32<uint8_t>(poly->word(), material::kBytes);
            for (uint32_t k = 0; k < 3; ++k)
                EXPECT_EQ(rd32(mat + 4 * k), expected[t][k])
                    << "texture frame " << c.texFrame << ", triangle " << t << ", word " << k;
        }
    }
}

TEST_F(ScriptKitTest, TypeOfSeveralModelsKeepsEachSlotsSegmentsAndPolygons) {
    // Model 0: a body with a head segment; model 1, its other skin: the same in another colour, with a
    // panel of 42 polygons of which 40 and 41 carry their own colour and flags.
    ModelSpec body;
    addBoxSegment(body, {-40, -40, -40}, {40, 40, 40}, 0x20FF0000, 0, -1);
    addBoxSegment(body, {-10, -10, 40}, {10, 10, 60}, 0x2000FF00, 0, 0);
    body.radius = 120;
    ModelSpec skin = body;
    for (ModelPolygonSpec& p : skin.polygons)
        p.colour = 0x200000FF;
    const uint16_t panel = addPolygonRunSegment(skin, 42, 0x20404040, 0, -1);
    skin.polygons[panel + 40].colour = 0x20FFFF00;
    skin.polygons[panel + 41].flags = POLY_UNLIT;
    ScriptTypeSpec spec;
    spec.name = "twoskin";
    spec.models = {body, skin};
    spec.animFrames = {4};
    const uint32_t type = level().type(spec);
    const uint32_t p = level().place(type, 0, 0, 0);
    loadOrFail(); // the animation covers the segments of both models

    const Model* m0 = modelOf(type, 0);
    const Model* m1 = modelOf(type, 1);
    ASSERT_NE(m0, nullptr);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(def(type)->modelTable() != 0 ? rd16(at(type) + 8) : 0, 2); // the model count
    EXPECT_EQ(m0->segmentCount(), 2u);
    EXPECT_EQ(m1->segmentCount(), 3u);
    EXPECT_EQ(modelSegment(m0, 1)->parent(), 0);
    EXPECT_EQ(m1->polygonCount(), 24u + 42u);
    EXPECT_EQ(modelPolygon(m0, 0)->word(), 0x20FF0000u);
    EXPECT_EQ(modelPolygon(m1, 0)->word(), 0x200000FFu);
    EXPECT_EQ(modelPolygon(m1, panel + 39)->word(), 0x20404040u);
    EXPECT_EQ(modelPolygon(m1, panel + 40)->word(), 0x20FFFF00u);
    EXPECT_EQ(modelPolygon(m1, panel + 41)->flags(), POLY_UNLIT);
    const ModelSegment* run = modelSegment(m1, 2);
    EXPECT_EQ(run->firstPolygon(), panel);
    EXPECT_EQ(run->lastPolygon(), panel + 41);

    // An object of the type draws the model of its slot.
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(objectModel(obj), m0);
    obj->model = 1;
    EXPECT_EQ(objectModel(obj), m1);
}

TEST_F(ScriptKitTest, KeySetTurnsScalesAndMovesTheObjectAlongItsTracks) {
    const uint32_t t = type("turner", "", {}, 40);
    const uint32_t p = level().place(t, 0, 0, 0);
    KeySetSpec keys;
    keys.position = {{8, 100, 200, 0}, {0, 180, 200, 0}};
    keys.rotation = {{8, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    const auto q0 = keyQuaternion(0, 0, 0), q1 = keyQuaternion(0, 0, 1024);
    std::copy(q0.begin(), q0.end(), keys.rotation[0].begin() + 1);
    std::copy(q1.begin(), q1.end(), keys.rotation[1].begin() + 1);
    keys.scale = {{8, 4096, 4096, 4096}, {0, 8192, 8192, 8192}};
    level().keySet(p, keys);
    loadOrFail();

    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    // The placement's own key set turns the object through the key set's matrix (object flag 0x1), in
    // the angles' own convention: a turn of a about z is the matrix of rotMatrix({0, 0, a}).
    const auto expectTurn = [&](int16_t angle) {
        EXPECT_TRUE(obj->flags & OBJ_KEY_MATRIX);
        int16_t r[3][3], want[3][3];
        objectRotation(obj, r);
        const int16_t angles[3] = {0, 0, angle};
        rotMatrix(angles, want);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(r[i][j], want[i][j], 8) << "turn " << angle << ", entry " << i << j;
    };
    EXPECT_EQ(obj->pos.x, 100);
    expectTurn(0);
    EXPECT_EQ(obj->scale.x, 4096);
    frames(4); // half way: a quarter turn blends through an eighth
    expectTurn(512);
    EXPECT_GT(obj->scale.x, 4096);
    EXPECT_LT(obj->scale.x, 8192);
    frames(4);
    expectTurn(1024);
    EXPECT_EQ(obj->scale.x, 8192);
    EXPECT_EQ(obj->pos.x, 180);
}

// What the last collide call saw of its contact.
CollisionRecord gSeen;
SVector gSeenNormal;
int32_t gSeenHasNormal;
void recordContact(Object* obj, GameState* gs) {
    gSeen = *obj->collision;
    gSeenHasNormal = collisionNormal(obj->collision, &gSeenNormal, gs);
}

TEST_F(ScriptKitTest, ContactCarriesItsSideWordsAndItsTerrainPolygonsFlagsAndNormal) {
    const std::vector<uint32_t> faces = level().world({
        {{{-500, -500, 0}, {500, -500, 0}, {500, 500, 0}, {-500, 500, 0}}, 0x8}, // a hurting floor
        {{{-500, 500, 0}, {500, 500, 0}, {500, 500, 400}, {-500, 500, 400}}, 0x1},
    });
    const uint32_t p = level().place(type("pad", ""), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    obj->collide = recordContact;

    Touch floor;
    floor.otherKind = CONTACT_TERRAIN;
    floor.polygon = faces[0];
    floor.sideBits = CONTACT_SIDE_QUERY_FACE;
    floor.push = {0, 0, 12};
    floor.side = -7;
    floor.measure = 12;
    touch(obj, floor);
    EXPECT_EQ(gSeen.otherKind, CONTACT_TERRAIN);
    EXPECT_EQ(gSeen.other, nullptr);
    EXPECT_EQ(polygonFlagsOf(gSeen), 0x8);
    EXPECT_EQ(gSeen.sideBits, uint32_t(CONTACT_SIDE_QUERY_FACE));
    EXPECT_EQ(gSeen.side, -7);
    EXPECT_EQ(gSeen.measure, 12);
    EXPECT_EQ(gSeen.push.z, 12);
    ASSERT_EQ(gSeenHasNormal, 1); // the floor faces up
    EXPECT_EQ(gSeenNormal.x, 0);
    EXPECT_EQ(gSeenNormal.y, 0);
    EXPECT_EQ(gSeenNormal.z, 4096);

    // The wall's own flags and normal (it faces -y, away from its back at y > 500).
    Touch wall = floor;
    wall.polygon = faces[1];
    touch(obj, wall);
    EXPECT_EQ(polygonFlagsOf(gSeen), 0x1);
    ASSERT_EQ(gSeenHasNormal, 1);
    EXPECT_EQ(gSeenNormal.y, -4096);

    // A contact from the hero's attack: its class, the other object and the offsets.
    Touch attack;
    attack.otherClass = 8;
    attack.ownPart = 2;
    attack.offset = {-400, 30};
    touch(obj, attack);
    EXPECT_EQ(gSeen.other, hero);
    EXPECT_EQ(ptr32<uint8_t>(gSeen.otherPrim, 8)[5], 8);
    EXPECT_EQ(ptr32<uint8_t>(gSeen.thisPrim, 8)[4], 2);
    EXPECT_EQ(gSeen.offset[0], -400);
    EXPECT_EQ(gSeen.offset[1], 30);

    // A terrain contact without a world polygon still carries the flags asked for.
    Touch lone;
    lone.otherKind = CONTACT_TERRAIN;
    lone.polygonFlags = 0x80;
    touch(obj, lone);
    EXPECT_EQ(polygonFlagsOf(gSeen), 0x80);
}

ModelBox boxOf(const ModelSpec& spec) {
    ImageWriter w;
    w.place(16); // the root: no model sits at address 0
    const uint32_t m = placeModel(w, spec);
    return modelBoundingBox(ptr32<const Model>(loadImageInArena(w) + m));
}

TEST_F(ScriptKitTest, BoundingBoxSpansEveryVertexTheModelNames) {
    ModelSpec box;
    addBoxSegment(box, {-40, -30, -20}, {40, 30, 20}, 0x20808080, 0, -1);
    ModelSpec withHead = box;
    addBoxSegment(withHead, {-10, -10, 20}, {10, 10, 90}, 0x20808080, 0, 0);
    ModelSpec run;
    addPolygonRunSegment(run, 3, 0x20808080, 0, -1); // vertices (0, 0) .. (32, 16) at z = 0
    ModelSpec none;
    none.segments.push_back({});

    const struct {
        const char* name;
        const ModelSpec& spec;
        SVector min, max;
    } cases[] = {
        {"one box", box, {-40, -30, -20}, {40, 30, 20}},
        {"box and head", withHead, {-40, -30, -20}, {40, 30, 90}},
        {"polygon run", run, {0, 0, 0}, {32, 16, 0}},
        {"no vertices", none, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ModelBox b = boxOf(c.spec);
        EXPECT_EQ(b.min.x, c.min.x) << c.name;
        EXPECT_EQ(b.min.y, c.min.y) << c.name;
        EXPECT_EQ(b.min.z, c.min.z) << c.name;
        EXPECT_EQ(b.max.x, c.max.x) << c.name;
        EXPECT_EQ(b.max.y, c.max.y) << c.name;
        EXPECT_EQ(b.max.z, c.max.z) << c.name;
    }
}

TEST_F(ScriptKitTest, WorldOfSeveralFacesGivesEachItsOwnFlagsHeightAndSignal) {
    const uint32_t effect = level().faceSignal(
        SignalStream().cmd(EV_LOGIC_ADD, {SignalArg::bytes(0, 0, kOne)}).cmd(EV_END));
    // x from -1000 to 0: a plain floor (y < 0) and a hurting one (y > 0); x from 0 to 1000: a slippery
    // slope rising 500; a wall at x = -1000 solid from +x; an effect face at z = 0 beyond the slope.
    const std::vector<uint32_t> faces = level().world({
        {{{-1000, -1000, 0}, {0, -1000, 0}, {0, 0, 0}, {-1000, 0, 0}}},
        {{{-1000, 0, 0}, {0, 0, 0}, {0, 1000, 0}, {-1000, 1000, 0}}, 0x8},
        {{{0, -1000, 0}, {1000, -1000, 500}, {1000, 1000, 500}, {0, 1000, 0}}, 0x1},
        {{{-1000, -1000, 0}, {-1000, 1000, 0}, {-1000, 1000, 600}, {-1000, -1000, 600}}},
        {{{1000, -1000, 500}, {2000, -1000, 500}, {2000, 1000, 500}, {1000, 1000, 500}}, 0x400, effect},
    });
    const uint32_t p = level().place(type("walker", ""), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);

    // The ground under each floor: its height and its own polygon and flags.
    const struct {
        int16_t x, y;
        size_t face;
        int16_t height;
        uint16_t flags;
    } grounds[] = {
        {-500, -500, 0, 0, 0},
        {-500, 500, 1, 0, 0x8},
        {500, -500, 2, 250, 0x1},
        {900, 500, 2, 450, 0x1},
    };
    for (const auto& g : grounds) {
        obj->pos = {g.x, g.y, int16_t(g.height + 100)};
        obj->flags &= ~uint32_t(OBJ_GROUND_PROBED);
        objectProbeGround(obj, 256, 1280);
        // A quad is two polygons, one after the other.
        EXPECT_TRUE(obj->groundPoly == addr(faces[g.face]) || obj->groundPoly == addr(faces[g.face]) + 20)
            << g.x << "," << g.y;
        EXPECT_NEAR(obj->groundZ, g.height, 1) << g.x << "," << g.y;
        EXPECT_EQ(rd16(ptr32<uint8_t>(obj->groundPoly, 20) + 6), g.flags) << g.x << "," << g.y;
    }

    // A line of sight that crosses the wall from behind is stopped at it.
    SVector from{-1500, 0, 100};
    const SVector to{-500, 0, 100};
    const Addr32 wall = terrainLineQuery(worldTree(), &from, &to, nullptr);
    EXPECT_TRUE(wall == addr(faces[3]) || wall == addr(faces[3]) + 20);
    EXPECT_EQ(from.x, -1000);

    // The effect face runs its signal when an object standing at it crosses it from above.
    logicVariables[0] = 0;
    obj->pos = {1800, -600, 500};
    SVector down{1800, -600, 504};
    const SVector below{1800, -600, 400};
    terrainSegmentQuery(worldTree(), &down, &below, 0, obj, 0, 0);
    EXPECT_EQ(logicVariables[0], 1);
}

} // namespace
