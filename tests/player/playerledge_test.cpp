#include "game/player/playerledge.h"

#include <gtest/gtest.h>

#include "player/hero_fixture.h"

#include <vector>

#include "game/objects/collision.h"
#include "game/player/playerhooks.h"
#include "game/render/matrixrecord.h"
#include "game/render/segxform.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"

namespace {

// A scripted world for the hero's probes: a wall whose front face lies at y = kWallY across the hero's
// way (the hero faces +y), with its top at `topZ`. The top probe (straight down) hits the top when
// it crosses it; the space probe hits `spaceBlocked`; the wall probe hits the face when it reaches it.
struct ProbeWorld {
    int16_t topZ = 700;
    int16_t topNormalZ = 4096;
    int32_t topState = CONTACT_TERRAIN;
    Object* topObject = nullptr;
    bool spaceBlocked = false;
    bool wallThere = true;
    Addr32 prim = 0; // a face or box record: flags at +0 and +6
    struct Call {
        SVector from, to;
    };
    std::vector<Call> calls;
};
ProbeWorld* gWorld = nullptr;
constexpr int16_t kWallY = 300;

void fakeProbe(CollisionProbe* probe, GameState*) {
    ProbeWorld& w = *gWorld;
    w.calls.push_back({*probe->from, *probe->to});
    EXPECT_EQ(probe->flags, 63u | PROBE_FRONT_CROSSINGS);
    EXPECT_TRUE(probe->owner->flags & OBJ_PROBING) << "the hero ignores itself";
    const SVector& from = *probe->from;
    const SVector& to = *probe->to;
    probe->state = CONTACT_NONE;
    if (from.x == to.x && from.y == to.y) { // the top probe
        if (from.y >= kWallY && from.z >= w.topZ && to.z <= w.topZ) {
            probe->state = w.topState;
            probe->hitObject = w.topObject;
            probe->hitPrim = w.prim;
            probe->normal = {0, 0, w.topNormalZ};
            probe->contact = {to.x, to.y, w.topZ};
        }
    } else if (from.z > w.topZ || w.calls.size() == 2) { // the space probe
        if (w.spaceBlocked) {
            probe->state = CONTACT_TERRAIN;
            probe->contact = {to.x, int16_t(kWallY - 10), to.z};
        }
    } else if (w.wallThere && to.y >= kWallY) { // the wall probe
        probe->state = CONTACT_TERRAIN;
        probe->contact = {to.x, kWallY, to.z};
    }
}

class HeroLedge : public Hero {
  protected:
    ProbeWorld world;

    void SetUp() override {
        Hero::SetUp();
        start(heroStatesSpec());
        gWorld = &world;
        gRenderServices.collisionProbe = fakeProbe;
        world.prim = memPackAlloc(16);
        ps->setI16(pst::kHeading, 2048); // facing +y
        hero->rot.z = 2048;
        hero->groundZ = 0;
        hero->pos = {0, 0, 600};
        playerStateWord(hero) = PS_FALL;
        hero->anim = 19;
        ps->setI16(pst::kContactFlags, 0);
    }
    void TearDown() override {
        gWorld = nullptr;
        Hero::TearDown();
    }
    void test() { playerLedgeGrabTest(hero, gs, ps); }
    bool grabbed() const { return playerStateWord(hero) == PS_LEDGE_CLIMB; }
};

TEST_F(HeroLedge, GrabsALedgeInReachAndHangsBackFromTheWall) {
    ps->setI16(pst::kSpeedIndex, 3);
    playerVelocity(hero)[2] = -30;
    test();
    ASSERT_TRUE(grabbed());
    ASSERT_EQ(world.calls.size(), 3u);
    // The top probe: 368 ahead, from 150 above the feet down to them.
    EXPECT_EQ(world.calls[0].from.x, 0);
    EXPECT_EQ(world.calls[0].from.y, 368);
    EXPECT_EQ(world.calls[0].from.z, 600 + 150);
    EXPECT_EQ(world.calls[0].to.z, 600);
    // The space probe from the hero at that height, the wall probe 32 below the top.
    EXPECT_EQ(world.calls[1].from.y, 0);
    EXPECT_EQ(world.calls[1].to.y, 368);
    EXPECT_EQ(world.calls[1].to.z, 600 + 150);
    EXPECT_EQ(world.calls[2].from.z, world.topZ - 32);
    EXPECT_EQ(hero->anim, 31);
    EXPECT_EQ(hero->frame, 0);
    EXPECT_EQ(hero->pos.z, world.topZ);
    EXPECT_EQ(hero->pos.y, kWallY - 240);
    EXPECT_EQ(hero->pos.x, 0);
    EXPECT_TRUE(hero->flags & kPlayerHoldFlag);
    EXPECT_EQ(playerVelocity(hero)[2], 0);
    EXPECT_EQ(int32_t(hero->script[kPlayerGravityWord]), 0);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), 0);
    EXPECT_EQ(ps->u32(pst::kLedgeObject), 0u);
}

TEST_F(HeroLedge, TestsOnlyMoreThan512AboveTheGround) {
    for (const int16_t height : {512, 513}) {
        SCOPED_TRACE(height);
        world.calls.clear();
        playerStateWord(hero) = PS_FALL;
        hero->groundZ = 100;
        hero->pos = {0, 0, int16_t(100 + height)};
        world.topZ = int16_t(100 + height + 50);
        test();
        EXPECT_EQ(world.calls.empty(), height == 512);
        EXPECT_EQ(grabbed(), height == 513);
    }
}

TEST_F(HeroLedge, NoTestOnTheGroundRisingOrHeld) {
    const struct {
        const char* name;
        uint16_t contact;
        uint32_t flags;
    } cases[] = {
        {"on the ground", CONTACT_ON_GROUND, 0},
        {"rising", 0, PF_RISING},
        {"held", 0, PF_HELD_DYING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ps->setI16(pst::kContactFlags, c.contact);
        playerFlagsWord(hero) = c.flags;
        test();
        EXPECT_TRUE(world.calls.empty());
        EXPECT_FALSE(grabbed());
    }
}

TEST_F(HeroLedge, ATopMustBeFlatterThan4034) {
    for (const int16_t normalZ : {4034, 4035}) {
        SCOPED_TRACE(normalZ);
        playerStateWord(hero) = PS_FALL;
        world.topNormalZ = normalZ;
        test();
        EXPECT_EQ(grabbed(), normalZ == 4035);
    }
}

TEST_F(HeroLedge, FacesMarkedNotGrabbableAndInactiveBoxesAreRefused) {
    const struct {
        const char* name;
        int32_t state;
        uint16_t flagsAt0, flagsAt6;
        bool grab;
    } cases[] = {
        {"terrain", CONTACT_TERRAIN, 0, 0, true},
        {"terrain flag 0x200", CONTACT_TERRAIN, 0, 0x200, false},
        {"terrain flag 0x1", CONTACT_TERRAIN, 0, 0x1, false},
        {"active box", CONTACT_BOX, 0x2000, 0, true},
        {"inactive box", CONTACT_BOX, 0, 0, false},
        {"a sphere", CONTACT_SPHERE, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playerStateWord(hero) = PS_FALL;
        world.topState = c.state;
        wr16(ptr32<uint8_t>(world.prim, 8), c.flagsAt0);
        wr16(ptr32<uint8_t>(world.prim, 8) + 6, c.flagsAt6);
        test();
        EXPECT_EQ(grabbed(), c.grab);
    }
}

TEST_F(HeroLedge, ABlockedSpaceProbeLeavesTheHeroFallingWithNoLedge) {
    ps->setU32(pst::kLedgeObject, 0x12345678);
    world.spaceBlocked = true;
    test();
    EXPECT_FALSE(grabbed());
    EXPECT_EQ(playerStateWord(hero), PS_FALL);
    EXPECT_EQ(ps->u32(pst::kLedgeObject), 0u);
    EXPECT_EQ(hero->pos.z, 600);
}

TEST_F(HeroLedge, WithoutAWallHitTheHeroClimbsFromWhereItIsLiftedToTheTop) {
    world.wallThere = false;
    hero->pos = {10, 20, 600};
    test();
    ASSERT_TRUE(grabbed());
    EXPECT_EQ(hero->pos.x, 10);
    EXPECT_EQ(hero->pos.y, 20);
    EXPECT_EQ(hero->pos.z, world.topZ);
}

class HeroLedgeObject : public HeroLedge {
  protected:
    Object* ledge = nullptr;
    MatrixRecord* now = nullptr;
    MatrixRecord* old = nullptr;

    void SetUp() override {
        HeroLedge::SetUp();
        ledge = objectPoolTake(gs->objectList);
        now = memPackNew<MatrixRecord>();
        old = memPackNew<MatrixRecord>();
        for (MatrixRecord* m : {now, old}) {
            *m = MatrixRecord{};
            for (int i = 0; i < 3; ++i)
                m->m[i][i] = 4096;
        }
        ledge->segmentXforms = now;
        ledge->prevSegmentXforms = old;
        world.topObject = ledge;
        world.topState = CONTACT_FACE;
    }
    void climbable(bool yes) {
        ObjectDef* def = memPackNew<ObjectDef>();
        *def = ObjectDef{};
        wr32(def->raw, yes ? 0x400 : 0);
        ledge->def = def;
    }
};

TEST_F(HeroLedgeObject, AnObjectLedgeNeedsTheClimbableFlag) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        playerStateWord(hero) = PS_FALL;
        climbable(yes);
        test();
        EXPECT_EQ(grabbed(), yes);
        EXPECT_EQ(ps->u32(pst::kLedgeObject), addr32(ledge)) << "recorded even when refused";
    }
}

TEST_F(HeroLedgeObject, AClimbOnAMovingTurningObjectCarriesAndTurnsTheHero) {
    climbable(true);
    test();
    ASSERT_TRUE(grabbed());
    const SVector hung = hero->pos;
    // The object moves by (100, 50, 20) and turns a quarter about its origin (0, 0, 0) in one frame.
    *old = *now;
    now->m[0][0] = 0;
    now->m[0][1] = -4096;
    now->m[1][0] = 4096;
    now->m[1][1] = 0;
    now->t[0] = 100;
    now->t[1] = 50;
    now->t[2] = 20;
    hero->rot.z = 2048;
    ps->setI16(pst::kContactFlags, 0);
    gs->pads[0] = PadState{};
    playerStateLedgeClimb(hero, gs, ps, &gs->pads[0]);
    // The wall point 240 ahead (+y) of the hero turns with the object: (0, hung.y + 240) -> (-(hung.y +
    // 240), 0), then moves; the hero hangs 240 back from it along its new heading.
    const int32_t pivotY = hung.y + 240;
    EXPECT_EQ(hero->rot.z, 2048 + 1024);
    // Heading 3072 points along -x: the hero is 240 back along +x from the turned pivot.
    EXPECT_EQ(hero->pos.x, -pivotY + 100 + 240);
    EXPECT_EQ(hero->pos.y, 0 + 50);
    EXPECT_EQ(hero->pos.z, hung.z + 20);
}

TEST_F(HeroLedge, TheClimbEndsStandingOnTopFromSegmentOne) {
    test();
    ASSERT_TRUE(grabbed());
    MatrixRecord xforms[5] = {};
    xforms[1].t[0] = 5;
    xforms[1].t[1] = 400;
    xforms[1].t[2] = 900;
    hero->segmentXforms = xforms;
    hero->flags2 |= OBJ2_ANIM_ENDED;
    Object* carrier = objectPoolTake(gs->objectList);
    carrier->flags |= OBJ_PLAYER_ON;
    ps->setU32(pst::kCarrier, addr32(carrier));
    ps->setI16(pst::kActionFlags, ACTION_ASKED);
    playerStateLedgeClimb(hero, gs, ps, &gs->pads[0]);
    hero->segmentXforms = nullptr;
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(hero->anim, 0);
    EXPECT_FALSE(hero->flags & kPlayerHoldFlag);
    EXPECT_EQ(hero->pos.x, 5);
    EXPECT_EQ(hero->pos.y, 400);
    EXPECT_EQ(hero->pos.z, 900 - 114);
    EXPECT_FALSE(carrier->flags & OBJ_PLAYER_ON);
    EXPECT_EQ(ps->u16(pst::kActionFlags) & ACTION_ASKED, 0);
}

TEST_F(HeroLedge, TheFallHandlerGrabsTheLedgeFromPadScripts) {
    hero->refPos = hero->pos; // falling, not rising
    ps->setI16(pst::kContactFlags, 0);
    gs->pads[0] = PadState{};
    callPlayerUpdate(gs);
    EXPECT_TRUE(grabbed());
    EXPECT_EQ(hero->anim, 31);
    // The climb plays out with the stick held off, and the hero stands at the end.
    for (int i = 1; i < kHeroStateAnimFrames; ++i)
        callPlayerUpdate(gs);
    EXPECT_TRUE(grabbed());
    EXPECT_EQ(playerCallsNamed("voiceMaybePlay"), 1); // on frame 1
    callPlayerUpdate(gs);
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
}

} // namespace

namespace {

// A climbable block object through the real probes: an active box 400 wide whose top is its origin,
// placed with its top at z 700 and its near face at y 300, across the way of a hero facing +y.
class HeroBoxLedge : public Hero {
  protected:
    Object* block = nullptr;
    Addr32 boxList = 0;
    MatrixRecord now{}, before{};

    void SetUp() override {
        Hero::SetUp();
        start(heroStatesSpec());
        ImageWriter w;
        const uint32_t def = w.place(52);
        w.put32(def, 0x400 | DEF_BUCKET_16); // climbable, in the buckets the probe reaches
        w.putI16(def + 4, -1);
        ModelSpec spec;
        spec.segments.push_back(ModelSegmentSpec{});
        spec.radius = 600;
        const uint32_t model = placeModel(w, spec);
        const uint32_t boxes = writeBoxList(w, {{coll::BOX_ACTIVE, {-200, -200, -700}, {200, 200, 0}}});
        writeModelCollision(w, model, {{0, 0, boxes}});
        setObjectDefModels(w, def, {model}, {});
        const Addr32 base = loadBytes("block.dfx", w.file());
        ObjectDef* type = ptr32<ObjectDef>(base + def);
        boxList = base + boxes;
        block = objectPoolTake(gs->objectList);
        objectInit(block, type);
        objectListPush(gs->objectList, block);
        objectLinkBucket(gs->objectList, block);
        for (MatrixRecord* r : {&now, &before})
            for (int i = 0; i < 3; ++i)
                r->m[i][i] = 4096;
        now.t[1] = before.t[1] = 500;
        now.t[2] = before.t[2] = 700;
        block->pos = {0, 500, 700};
        block->scale = {4096, 4096, 4096}; // drawn at its model's size, as its identity transforms say
        block->segmentXforms = &now;
        block->prevSegmentXforms = &before;

        ps->setI16(pst::kHeading, 2048);
        hero->rot.z = 2048;
        hero->groundZ = 0;
        hero->pos = {0, 0, 600};
        playerStateWord(hero) = PS_FALL;
        ps->setI16(pst::kContactFlags, 0);
    }
    void TearDown() override {
        block->segmentXforms = block->prevSegmentXforms = nullptr;
        Hero::TearDown();
    }
};

TEST_F(HeroBoxLedge, GrabsTheBlockAndIsCarriedWhenItMoves) {
    playerLedgeGrabTest(hero, gs, ps);
    ASSERT_EQ(playerStateWord(hero), PS_LEDGE_CLIMB);
    EXPECT_EQ(ps->u32(pst::kLedgeObject), addr32(block));
    EXPECT_EQ(hero->pos.z, 700);
    EXPECT_NEAR(hero->pos.y, 300 - 240, 1) << "240 back from where the wall probe entered the box";
    const int16_t hungY = hero->pos.y;
    EXPECT_FALSE(hero->flags & OBJ_PROBING) << "the hero's own probe flag is put back";
    // The block slides 100 along x and rises 20 in one frame: the climbing hero goes with it.
    before = now;
    now.t[0] += 100;
    now.t[2] += 20;
    playerStateLedgeClimb(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(hero->pos.x, 100);
    EXPECT_EQ(hero->pos.y, hungY);
    EXPECT_EQ(hero->pos.z, 720);
    EXPECT_EQ(hero->rot.z, 2048);
}

TEST_F(HeroBoxLedge, AnInactiveBoxIsNoLedge) {
    wr16(ptr32<uint8_t>(collisionList(boxList).array, 2), 0);
    playerLedgeGrabTest(hero, gs, ps);
    EXPECT_EQ(playerStateWord(hero), PS_FALL);
}

// A ledge of the level's own terrain through the real probes: a block across the way of a hero facing
// +y, its face toward the hero at y 300 and its flat top at z 700, on a floor at z 0.
class HeroTerrainLedge : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        LevelSpec level = heroTestLevelSpec();
        WorldMesh& m = level.world;
        m.vertices = {
            {-1024, -1024, 0}, {1024, -1024, 0}, {1024, 1024, 0}, {-1024, 1024, 0}, // floor
            {-400, 300, 0},    {400, 300, 0},    {400, 300, 700}, {-400, 300, 700}, // the face
            {400, 800, 700},   {-400, 800, 700},                                     // the top
        };
        // Counter-clockwise seen from the front: the floor and the top face up, the face faces -y.
        m.leaves = {{{0, 1, 2}, {0, 2, 3}}, {{4, 5, 6}, {4, 6, 7}}, {{7, 6, 8}, {7, 8, 9}}};
        start(heroStatesSpec(), level);
        // The collision margin of a level that does not set its own: the test world's tree splits
        // between leaf centres, and the face and the top reach across those planes.
        collisionMargin = 320;
        ps->setI16(pst::kHeading, 2048); // facing +y
        hero->rot.z = 2048;
        hero->groundZ = 0;
        playerStateWord(hero) = PS_FALL;
        ps->setI16(pst::kContactFlags, 0);
    }
};

TEST_F(HeroTerrainLedge, GrabsTheTopFromBelowItAndHangsBackFromTheFace) {
    hero->pos = {0, 0, 600};
    playerLedgeGrabTest(hero, gs, ps);
    ASSERT_EQ(playerStateWord(hero), PS_LEDGE_CLIMB);
    EXPECT_EQ(ps->u32(pst::kLedgeObject), 0u) << "a terrain ledge names no object";
    EXPECT_EQ(hero->pos.z, 700);
    EXPECT_NEAR(hero->pos.y, 300 - 240, 1) << "240 back from where the wall probe met the face";
}

TEST_F(HeroTerrainLedge, NoGrabWhereTheTopLiesOutsideTheTopProbe) {
    // Feet more than 150 below the top: the top probe stops short of it.
    hero->pos = {0, 0, 540};
    playerLedgeGrabTest(hero, gs, ps);
    EXPECT_EQ(playerStateWord(hero), PS_FALL);
    // Feet above the top: the probe starts and ends above it.
    hero->pos = {0, 0, 710};
    playerLedgeGrabTest(hero, gs, ps);
    EXPECT_EQ(playerStateWord(hero), PS_FALL);
}

} // namespace
