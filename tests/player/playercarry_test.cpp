#include "game/player/playercarry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/render/matrixrecord.h"
#include "player/hero_fixture.h"
#include "support/casenames.h"

namespace {

// A key set (in the arena) whose matrix is a quarter turn about z.
Addr32 quarterTurnKeySet() {
    const Addr32 keys = memPackAlloc(sizeof(KeySet));
    std::memset(ptr32<uint8_t>(keys, sizeof(KeySet)), 0, sizeof(KeySet));
    int16_t quarter[3][3];
    const int16_t angles[3] = {0, 0, 1024};
    rotMatrix(angles, quarter);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            wr16(ptr32<uint8_t>(keys + 32 + 2 * uint32_t(3 * r + c), 2), uint16_t(quarter[r][c]));
    return keys;
}

class HeroCarry : public Hero {
  protected:
    static LevelSpec level() {
        LevelSpec l = heroTestLevelSpec();
        LevelTypeSpec lift;
        lift.name = "lift____";
        lift.flags = 0x400; // carries the hero
        LevelTypeSpec prize;
        prize.name = "remgold_";
        LevelTypeSpec stars;
        stars.name = "starz___";
        LevelTypeSpec enemy;
        enemy.name = "enemy___";
        enemy.placements = {LevelPlacementSpec{500, 0, 0, 0, {}}};
        l.types = {lift, prize, stars, enemy};
        return l;
    }
    Object* objectOf(const char* name) {
        Object* o = objectPoolTake(gs->objectList);
        o->flags = 0; // a record back from the pool keeps its old flags
        o->def = objectDefFind(name);
        return o;
    }
    void free(Object* o) {
        o->flags |= OBJ_MARKED;
        objectSweepDead(gs->objectList, 0x10);
    }
};

TEST_F(HeroCarry, APlatformCarriesTheHeroAndTurnsItWithIt) {
    start(referenceHeroSpec(), level());
    Object* lift = objectOf("lift____");
    lift->pos = SVector{1000, 0, 100};
    hero->pos = SVector{1050, 0, 150};
    hero->refPos = hero->pos;
    ps->setI16(pst::kHeading, 300);
    ps->setI16(pst::kStickAngle, 0);

    // The hero lands on it: the touch records the carrier, the offset and both headings.
    CollisionRecord standing{};
    standing.other = hero;
    standing.otherKind = 4;
    lift->collision = &standing;
    callObjectTouchPlayer(lift, gs);
    EXPECT_EQ(ps->u32(pst::kCarrier), addr32(lift));
    EXPECT_NE(lift->flags & OBJ_PLAYER_ON, 0u);

    // The platform moves and turns a quarter turn: the hero keeps its place on it and turns along.
    lift->pos = SVector{1010, 20, 105};
    lift->rot.z = 1024;
    callObjectCarryPlayer(lift, gs);
    EXPECT_EQ(hero->pos.x, 1010);
    EXPECT_EQ(hero->pos.y, 20 + 50);
    EXPECT_EQ(hero->pos.z, 105 + 50);
    EXPECT_EQ(ps->i16(pst::kHeading), 300 + 1024);
    EXPECT_EQ(lift->flags & OBJ_PLAYER_ON, 0u);

    // The hero's own step of this frame is added to the ride.
    lift->flags |= OBJ_PLAYER_ON;
    lift->rot.z = 0;
    hero->refPos = hero->pos;
    hero->pos.x = int16_t(hero->pos.x + 7);
    callObjectCarryPlayer(lift, gs);
    EXPECT_EQ(hero->pos.x, 1010 + 50 + 7);
    EXPECT_EQ(hero->pos.y, 20);
}

TEST_F(HeroCarry, APlatformTurnedByItsKeyMatrixTurnsTheHeroAlong) {
    start(referenceHeroSpec(), level());
    Object* lift = objectOf("lift____");
    // A Placement (no rotation of its own) whose key set holds a quarter turn about z.
    const Addr32 keys = quarterTurnKeySet();
    const Addr32 place = memPackAlloc(sizeof(Placement));
    std::memset(ptr32<uint8_t>(place, sizeof(Placement)), 0, sizeof(Placement));
    wr32(ptr32<uint8_t>(place + 40, 4), keys);
    lift->placement = ptr32<Placement>(place);
    lift->flags = OBJ_KEY_MATRIX | OBJ_PLAYER_ON;
    lift->pos = SVector{1000, 0, 100};
    hero->refPos = hero->pos;
    ps->setI16(pst::kStickAngle, 0);
    ps->setI16(pst::kCarrierOffset, 50);
    ps->setI16(pst::kCarrierOffset + 2, 0);
    ps->setI16(pst::kCarrierOffset + 4, 50);
    ps->setI16(pst::kHeadingOffsetA, 300); // the hero's heading when it boarded
    ps->setI16(pst::kHeadingOffsetB, 0);   // and the platform's
    callObjectCarryPlayer(lift, gs);
    EXPECT_EQ(hero->pos.x, 1000);
    EXPECT_EQ(hero->pos.y, 50);
    EXPECT_EQ(hero->pos.z, 150);
    EXPECT_EQ(ps->i16(pst::kHeading), 300 + 1024);
}

// A carrier turned a quarter turn by one of the three kinds of turn.
enum class Turn { OwnYaw, PlacementYaw, KeyMatrix };

struct BoardCase {
    const char* name;
    Turn turn;
};

const BoardCase kBoardCases[] = {
    {"ByItsOwnYaw", Turn::OwnYaw},
    {"ByItsPlacement", Turn::PlacementYaw},
    {"ByItsKeyMatrix", Turn::KeyMatrix},
};

class HeroBoard : public HeroCarry, public ::testing::WithParamInterface<BoardCase> {
  protected:
    // A lift at (1000, 0, 100) turned a quarter turn the case's way.
    Object* turnedLift() {
        Object* lift = objectOf("lift____");
        lift->pos = SVector{1000, 0, 100};
        const Addr32 place = memPackAlloc(sizeof(Placement));
        std::memset(ptr32<uint8_t>(place, sizeof(Placement)), 0, sizeof(Placement));
        lift->placement = ptr32<Placement>(place);
        switch (GetParam().turn) {
        case Turn::OwnYaw:
            lift->rot.z = 1024;
            break;
        case Turn::PlacementYaw:
            wr16(ptr32<uint8_t>(place + 12, 2), 1024); // the Placement's yaw
            break;
        case Turn::KeyMatrix: {
            const Addr32 keys = quarterTurnKeySet();
            wr32(ptr32<uint8_t>(place + 40, 4), keys);
            lift->flags |= OBJ_KEY_MATRIX;
            break;
        }
        }
        return lift;
    }
};

// Boarding keeps the hero's place and heading in the carrier's own frame: on the first carried frame
// of a carrier that has not moved, the hero neither swings round it nor turns.
TEST_P(HeroBoard, TheFirstCarriedFrameLeavesTheHeroWhereItBoarded) {
    start(referenceHeroSpec(), level());
    Object* lift = turnedLift();
    ASSERT_EQ(lift->placement->yaw(), GetParam().turn == Turn::PlacementYaw ? 1024 : 0);
    const SVector boarded{1050, 30, 150};
    hero->pos = hero->refPos = boarded;
    ps->setI16(pst::kHeading, 300);
    ps->setI16(pst::kStickAngle, 0);
    CollisionRecord standing{};
    standing.other = hero;
    standing.otherKind = 4;
    lift->collision = &standing;
    callObjectTouchPlayer(lift, gs);
    ASSERT_EQ(ps->u32(pst::kCarrier), addr32(lift));

    for (int f = 0; f < 3; ++f) {
        hero->refPos = hero->pos;
        lift->flags |= OBJ_PLAYER_ON;
        callObjectCarryPlayer(lift, gs);
        EXPECT_NEAR(hero->pos.x, boarded.x, 1) << "frame " << f;
        EXPECT_NEAR(hero->pos.y, boarded.y, 1) << "frame " << f;
        EXPECT_NEAR(hero->pos.z, boarded.z, 1) << "frame " << f;
        EXPECT_EQ(ps->i16(pst::kHeading), 300) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(HeroCarry, HeroBoard, ::testing::ValuesIn(kBoardCases), CaseName());

TEST_F(HeroCarry, EveryReferenceToAFreedObjectIsCleared) {
    const struct {
        const char* name;
        uint32_t field;
    } cases[] = {{"ledge", pst::kLedgeObject},
                 {"slider", pst::kSlider},
                 {"held object", pst::kHeldObject},
                 {"shield", pst::kShield},
                 {"prize on show", pst::kPrizeObject},
                 {"exit target", pst::kExitTarget},
                 {"carrier", pst::kCarrier}};
    start(referenceHeroSpec(), level());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = objectOf("enemy___");
        Object* other = objectOf("enemy___");
        ps->setU32(c.field, addr32(o));
        free(other);
        EXPECT_EQ(ps->u32(c.field), addr32(o)); // another object leaving changes nothing
        free(o);
        EXPECT_EQ(ps->u32(c.field), 0u);
    }
}

TEST_F(HeroCarry, APrizeThatCannotSpawnStaysPending) {
    start(referenceHeroSpec(), level());
    objectSetRewardGold(nullptr);
    const uint32_t pending = hero->script[kPlayerPrizeWord];
    ASSERT_NE(pending, 0u);
    Object* last = nullptr;
    while (Object* o = objectPoolTake(gs->objectList))
        last = o;
    playerStateWord(hero) = PS_WALK;
    playerStartShowPrize(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
    EXPECT_EQ(hero->script[kPlayerPrizeWord], pending);
    EXPECT_NE(playerFlagsWord(hero) & PF_PRIZE_PENDING, 0u);
    EXPECT_EQ(ps->u32(pst::kPrizeObject), 0u);

    free(last);
    playerStartShowPrize(hero, gs, ps, &gs->pads[0]);
    EXPECT_EQ(playerStateWord(hero), PS_SHOW_PRIZE);
    EXPECT_EQ(hero->anim, 52);
    EXPECT_EQ(hero->script[kPlayerPrizeWord], 0u);
    ASSERT_NE(ps->u32(pst::kPrizeObject), 0u);
    EXPECT_NE(ptr32<Object>(ps->u32(pst::kPrizeObject))->flags & OBJ_KEEP_ALIVE, 0u);
}

TEST_F(HeroCarry, StarsCircleTheStunnedHeadForTheirLifetime) {
    start(referenceHeroSpec(), level());
    MatrixRecord xforms[5] = {};
    xforms[kHeroHeadSegment].t[0] = 11;
    xforms[kHeroHeadSegment].t[1] = 22;
    xforms[kHeroHeadSegment].t[2] = 33;
    hero->segmentXforms = xforms;
    hero->anim = 40; // the stunned animation
    Object* stars = objectSpawnStars(hero, 30, 2048, kHeroHeadSegment, 1024, 3);
    ASSERT_NE(stars, nullptr);
    EXPECT_NE(stars->flags & OBJ_HIDDEN, 0u); // until its first step
    EXPECT_EQ(stars->scale.x, 2048);
    EXPECT_EQ(stars->scale.z, 1024);
    const int32_t yaw = stars->rot.z;
    for (int step = 1; step <= 2; ++step) {
        stars->process(stars, gs);
        EXPECT_EQ(stars->pos.x, 11);
        EXPECT_EQ(stars->pos.y, 22);
        EXPECT_EQ(stars->pos.z, 33 + 30);
        EXPECT_EQ(stars->rot.z, (yaw + 96 * step) & 4095);
        EXPECT_EQ(stars->flags & (OBJ_HIDDEN | OBJ_KILLED), 0u);
    }
    stars->process(stars, gs);
    EXPECT_NE(stars->flags & OBJ_KILLED, 0u); // the lifetime has run out

    // Stars over the hero end as soon as it is neither stunned nor shocked.
    stars = objectSpawnStars(hero, 30, 2048, kHeroHeadSegment, 1024, 100);
    hero->anim = 8;
    stars->process(stars, gs);
    EXPECT_NE(stars->flags & OBJ_KILLED, 0u);
    hero->segmentXforms = nullptr;
}

// The level's first placement spawned, with stars over its object.
struct Starred {
    Placement* place;
    Object* owner;
    Object* stars;
};
Starred starredFirstPlacement(GameState* gs) {
    const uint8_t* header = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    Placement* place = ptr32<Placement>(rd32(header + lvh::kPlacements));
    Object* owner = objectSpawnFromPlacement(place);
    return {place, owner, owner != nullptr ? objectSpawnStars(owner, 0, 4096, 0, 4096, 100) : nullptr};
}

TEST_F(HeroCarry, StarsEndWhenTheirOwnerLeavesThePool) {
    start(referenceHeroSpec(), level());
    const auto [place, owner, stars] = starredFirstPlacement(gs);
    ASSERT_NE(stars, nullptr);
    stars->process(stars, gs);
    EXPECT_EQ(stars->flags & OBJ_KILLED, 0u);
    free(owner);
    stars->process(stars, gs);
    EXPECT_NE(stars->flags & OBJ_KILLED, 0u);
}

// The owner is culled and its placement, back in view, spawns again into the same record: the stars were
// over the object that left, not over the one that came back.
TEST_F(HeroCarry, StarsEndWhenTheirOwnerLeavesThePoolEvenWhenItsPlacementReturnsInItsRecord) {
    start(referenceHeroSpec(), level());
    const auto [place, owner, stars] = starredFirstPlacement(gs);
    ASSERT_NE(stars, nullptr);
    owner->flags |= OBJ_MARKED;
    objectSweepDead(gs->objectList, kSweepMaskCull);
    Object* back = objectSpawnFromPlacement(place);
    ASSERT_EQ(back, owner) << "the placement's next object takes the freed record";
    stars->process(stars, gs);
    EXPECT_NE(stars->flags & OBJ_KILLED, 0u);
}

int gBumps = 0;
void countBump(Object*, GameState*) {
    ++gBumps;
}

// The ground probe's answer names the lift under the hero; the lift is freed and its record handed to
// another object before the next contact step reads that answer (as during a warp, when the probe does
// not renew it): the newcomer is not bumped as if the hero stood on it.
TEST_F(HeroCarry, AFreedObjectUnderTheHeroLeavesTheGroundAnswerAndItsRecordsNewcomerIsNotBumped) {
    start(referenceHeroSpec(), level());
    hero->groundZ = hero->pos.z;
    Object* lift = objectOf("lift____");
    lift->collide = countBump;
    CollisionProbe probe{};
    probe.state = CONTACT_BOX;
    probe.hitObject = lift;
    callCopyPlayerParams(&probe);
    gBumps = 0;
    callPlayerInteract(gs);
    ASSERT_EQ(gBumps, 1) << "the hero standing on the lift bumps it";
    free(lift);
    Object* newcomer = objectOf("enemy___");
    ASSERT_EQ(newcomer, lift) << "the freed record is handed to the next object";
    newcomer->collide = countBump;
    gBumps = 0;
    callPlayerInteract(gs);
    EXPECT_EQ(gBumps, 0);
    EXPECT_EQ(ps->u32(pst::kGroundQuery + 8), 0u);
}

using HeroEffects = Hero;

int32_t particleCount(const FxSystem* fx) {
    int32_t n = 0;
    for (Addr32 a = fx->particleActive.next; a != 0; a = ptr32<FxParticle>(a)->link.next)
        ++n;
    return n;
}

TEST_F(HeroEffects, AnImpactThrowsPuffAndSplatCardsOnlyWhenTheLevelHasBoth) {
    start();
    FxSystem* fx = memPackNew<FxSystem>();
    fxInit(fx);
    gFxSystem = fx;
    // The hero's own type stands in for the effect types: its model 0 has polygons to cut cards from.
    SpawnTable[7].def = hero->def;
    spawnImpactEffect(hero, gs);
    EXPECT_EQ(particleCount(fx), 0); // no splat type
    SpawnTable[8].def = hero->def;
    spawnImpactEffect(hero, gs);
    // Each of the two models: one pair at the object and a ring of six pairs.
    EXPECT_EQ(particleCount(fx), 2 * 7 * 2);
    gFxSystem = nullptr;
}

} // namespace
