// The hero on screen: its whole model drawn without the segments its update empties, the types its
// attachment slots name drawn at its segments, and golden frames of the hero in its skin with its eyes
// and in a costume with the costume's prop.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/player/playercostume.h"
#include "game/player/playerdraw.h"
#include "game/render/objdraw.h"
#include "game/render/segxform.h"
#include "player/hero_fixture.h"
#include "player/herotypes.h"
#include "render/golden_board.h"
#include "support/casenames.h"

namespace {

constexpr uint32_t kEyeWhite = 0x30F8F8F8;
constexpr uint32_t kEyeDark = 0x30302010;

TypeSpec eyeType() {
    return {namedType("vuzeyes_"),
            {"vuzeyes_",
             {eyeModelSpec(kEyeDark, kHeroEyeFlags, kHeroEyePolygons),
              eyeModelSpec(kEyeWhite, kHeroEyeFlags, kHeroEyePolygons)},
             {}}};
}

// A hat: one box, no animations.
TypeSpec hatType() {
    ModelSpec hat;
    addBoxSegment(hat, {-50, -50, 220}, {50, 50, 260}, 0x302020C0, POLY_GOURAUD, -1);
    addBoxSegment(hat, {-25, -25, 260}, {25, 25, 330}, 0x304040E0, POLY_GOURAUD, 0);
    hat.radius = 200;
    return {namedType("hat_____"), {"hat_____", {hat}, {}}};
}

// The costume "dino": the hero's shape in greens and a hat at the root segment.
TypeSpec dinoType() {
    ModelSpec dino = skinnedHeroSpec().model;
    const uint32_t greens[4] = {0x30208030, 0x3030B040, 0x30106020, 0x300000C0};
    for (int seg = kHeroBodySegment; seg <= kHeroTongueSegment; ++seg)
        for (uint32_t p = dino.segments[size_t(seg)].firstPolygon; p <= dino.segments[size_t(seg)].lastPolygon; ++p)
            if (dino.polygons[p].flags != kHeroEyeFlags) dino.polygons[p].colour = greens[seg - kHeroBodySegment];
    CostumeSpec spec;
    spec.sections = {{"key", {{0, 0}}}, {"tun", {{6, 0xFFFE}}}};
    spec.keyName = "hat_____";
    return {namedType("cosdino_"), {"cosdino_", {dino}, [spec](ImageWriter& w) { return placeCostume(w, spec); }}};
}

class HeroDraw : public Hero {
  protected:
    // The frame's packet buffer and ordering table, taken from the arena after the level load.
    struct Scene {
        OrderingTable* table;
        PrimBuffer* buffer;
    };
    Scene* scene = nullptr;
    CameraState* cam = nullptr;

    void TearDown() override {
        delete scene;
        playerCostumeReset();
        Hero::TearDown();
    }
    // The hero at the origin facing +y, its front toward a camera 900 units ahead of it and a little
    // above, looking back at it.
    void startScene(const HeroSpec& heroSpec, const std::vector<TypeSpec>& types) {
        start(heroSpec, heroLevelWith(types));
        freshScene();
        gs->projectedVertices = ptr32<ProjectedVertex>(
            memPackAlloc(uint32_t(sizeof(ProjectedVertex) * kProjectedVertexCapacity)), kProjectedVertexCapacity);
        gs->drawHooks.emitSegmentPolygons = emitSegmentPolygons;
        gs->drawHooks.emitProjectedModel = emitProjectedModel;
        matrixArenaInstall(gs);
        cam = gs->camera;
        cam->identityBase = 1;
        cam->position = {0, 700, 330};
        cam->viewAngles[0] = -150;
        cam->viewAngles[1] = 0;
        cam->viewAngles[2] = 2048;
        light();
        hero->flags |= OBJ_ALWAYS_IN_VIEW;
        objectListPush(gs->objectList, hero); // as the level load does
        frameInPlace();
        hero->rot.z = 2048 + 200; // turned a little to its left, so that a side shows
    }
    // One update with the hero kept where it stands: the scene has no floor, so the update's gravity
    // would pull it down.
    void frameInPlace() {
        const SVector at = hero->pos;
        frame();
        hero->pos = at;
    }
    // The level's lighting: a soft ambient, a warm key light from the upper left in front of the hero
    // and a cool fill from its right.
    void light() {
        uint8_t* block = ptr32<uint8_t>(memPackAlloc(8), 8);
        uint8_t* set = ptr32<uint8_t>(memPackAlloc(lightset::kBytes), lightset::kBytes);
        std::memset(set, 0, lightset::kBytes);
        block[0] = 0x50, block[1] = 0x50, block[2] = 0x58;
        wr32(block + kLightBlockLightSets, addr32(set));
        const int16_t directions[3][3] = {{-2048, 2896, -2048}, {2896, 1024, -1024}, {0, 0, 0}};
        const int16_t colours[3][3] = {{3400, 1000, 0}, {3000, 1400, 0}, {2600, 2200, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                wr16(set + lightset::kDirections + 6 * r + 2 * c, uint16_t(directions[r][c]));
                wr16(set + lightset::kColours + 6 * r + 2 * c, uint16_t(colours[r][c]));
            }
        wr32(reinterpret_cast<uint8_t*>(gs->levelHeader) + lvh::kLightBlock, addr32(block));
        setAmbientFromLevel(gs->levelHeader);
    }
    void draw() {
        matrixArenaBegin(gs);
        cameraMatrixSetup(cam);
        segmentMatricesUpdate(gs);
        drawInstances(gs, scene->table);
    }
    // A fresh packet buffer and ordering table for the next draw.
    void freshScene() {
        delete scene;
        space32::resetScratch();
        constexpr uint32_t kBytes = 256 * 1024;
        scene = new Scene{allocScratchOrderingTable(), ptr32<PrimBuffer>(memPackAlloc(kBytes))};
        clearOrderingTable(scene->table, kOrderingTableEntries);
        scene->buffer->end = addr32(scene->buffer) + kBytes;
        primBufferReset(scene->buffer);
        gs->primBuffer = scene->buffer;
        gs->orderingTable = scene->table;
    }
    void expectGolden(const char* name, const char* hash) {
        drawOrderingTable(orderingEntry(scene->table, kOrderingTableEntries - 1));
        grBufferSwap(0);
        ::expectGoldenFrame(name, hash);
        glideReset();
    }
    std::vector<modelfix::Placed> packets() const { return modelfix::packetsOf(scene->table); }
};

// The hero's tail and tongue segments hold no polygons at all.
HeroSpec heroWithoutTailAndTongue() {
    HeroSpec s = skinnedHeroSpec();
    for (int seg : {kHeroTailSegment, kHeroTongueSegment}) {
        s.model.segments[size_t(seg)].lastPolygon = 0xFFFF;
        s.model.segments[size_t(seg)].firstPolygon = 0;
    }
    return s;
}

std::vector<std::vector<uint8_t>> packetBytes(const std::vector<modelfix::Placed>& list) {
    std::vector<std::vector<uint8_t>> out;
    for (const modelfix::Placed& p : list) {
        const uint8_t* b = ptr32<uint8_t>(p.packet, p.size);
        // The link word differs with the packets' addresses; the bucket, size and body must not.
        std::vector<uint8_t> body(b + 8, b + p.size);
        body.push_back(uint8_t(p.bucket));
        body.push_back(uint8_t(p.bucket >> 8));
        out.push_back(body);
    }
    return out;
}

TEST_F(HeroDraw, EmptiedTailAndTongueAreNotDrawnByTheWholeModelPath) {
    startScene(heroWithoutTailAndTongue(), {});
    draw();
    const std::vector<std::vector<uint8_t>> without = packetBytes(packets());
    ASSERT_FALSE(without.empty());
    delete scene;
    scene = nullptr;
    TearDown();
    SetUp();

    startScene(skinnedHeroSpec(), {});
    ASSERT_FALSE(drawn(kHeroTailSegment));
    ASSERT_FALSE(drawn(kHeroTongueSegment));
    draw();
    EXPECT_EQ(packetBytes(packets()), without);

    // Put back, the tail is drawn again.
    playerShowTailMeshes(ps);
    freshScene();
    draw();
    EXPECT_GT(packets().size(), without.size());
}

TEST_F(HeroDraw, TheSlotTypeIsDrawnAtTheHeroSegments) {
    startScene(skinnedHeroSpec(), {hatType()});
    draw();
    const size_t alone = packets().size();
    freshScene();
    wr32(ps->slot(0), kHeroBodySegment);
    std::memcpy(ps->slot(0) + 4, "hat_____", 8);
    draw();
    EXPECT_GT(packets().size(), alone);
}

struct SlotCase {
    const char* name;
    int32_t segment;
    size_t hatSegmentsDrawn;
};

// The hat's two segments take the hero's segments (slot + 0) and (slot + 1); the hero has six.
const SlotCase kSlots[] = {
    {"BothInside", 2, 2},
    {"SecondPastTheHeroModel", 5, 1},
    {"BothPastTheHeroModel", 6, 0},
    {"BeforeTheFirstSegment", -1, 1},
};

class HeroSlot : public HeroDraw, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(HeroSlot, SegmentsPastTheHeroModelAreSkipped) {
    startScene(skinnedHeroSpec(), {hatType()});
    // Count the segment emitter's calls.
    static int calls;
    calls = 0;
    gs->drawHooks.emitSegmentPolygons = [](const ModelSegment* s, PrimBuffer* b, const Model* m,
                                           OrderingTable* t) {
        calls += 1;
        return emitSegmentPolygons(s, b, m, t);
    };
    matrixArenaBegin(gs);
    cameraMatrixSetup(cam);
    segmentMatricesUpdate(gs);
    const ObjectDef* hat = objectDefFind("hat_____");
    playerDrawAttached(cam->viewMatrix, hero, ptr32<const Model>(rd32(ptr32<uint8_t>(hat->modelTable(), 4))),
                       GetParam().segment, false, static_cast<ProjectedVertex*>(gs->projectedVertices),
                       scene->buffer, scene->table);
    EXPECT_EQ(size_t(calls), GetParam().hatSegmentsDrawn);
}

INSTANTIATE_TEST_SUITE_P(HeroDraw, HeroSlot, ::testing::ValuesIn(kSlots), CaseName());

// Reviewed by eye against tests/golden/render/hero_skin_eyes.png and hero_costume.png; regenerate with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new pictures.
constexpr const char* kSkinEyesHash = "5d011d82092298dd";
constexpr const char* kCostumeHash = "205506e42a2bd4ac";

TEST_F(HeroDraw, GoldenHeroInItsSkinWithItsEyes) {
    ASSERT_TRUE(modelfix::openBoard());
    startScene(skinnedHeroSpec(), {eyeType()});
    draw();
    expectGolden("hero_skin_eyes", kSkinEyesHash);
}

TEST_F(HeroDraw, GoldenHeroInACostumeWithItsProp) {
    ASSERT_TRUE(modelfix::openBoard());
    startScene(skinnedHeroSpec(), {eyeType(), hatType(), dinoType()});
    ASSERT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 1);
    frameInPlace();
    draw();
    expectGolden("hero_costume", kCostumeHash);
}

} // namespace
