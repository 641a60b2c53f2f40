/*
 * Checks three groups of script helpers frame by frame: bouncing shards, a rider moved by its
 * platform, and a fan of six puffs. The shard tests build a particle by hand, let the init routine
 * prepare it for a spec, then call the update directly and collect the launch speed at each change
 * of the bounce count. The rider and puff tests make one call and compare positions or velocities
 * with worked values.
 */
#include "game/scripts/routines/bounceshard.h"

#include <array>
#include <cstring>
#include <vector>

#include "game/player/player.h"
#include "game/render/fxspawn.h"
#include "game/scripts/routines/carry.h"
#include "game/scripts/routines/puffs.h"
#include "scripts/script_fixture.h"

namespace {

using scriptfix::RoutineTest;

class BounceShard : public RoutineTest {
  protected:
    FxParticle* shard(int16_t launch) {
        FxParticle* p = fxAllocParticle(fx);
        p->position = SVector{0, 0, 100};
        p->velocity = SVector{0, 0, launch};
        p->acceleration = SVector{0, 0, -5};
        p->life = -1;
        fxLinkParticle(p, fx);
        return p;
    }
    // The launch speed of each bounce, running until the shard has fallen well below its start.
    std::vector<int> bounces(FxParticle* p, const BounceShardSpec& spec) {
        std::vector<int> speeds;
        // Two limits end the run: z at -200, which is 300 below the start height of 100, and 400
        // frames, so that a shard that never falls away cannot hang the test.
        for (int f = 0; f < 400 && p->position.z > -200; ++f) {
            const int32_t before = bounceShardBounces(p);
            bounceShardUpdate(p, fx, spec);
            if (bounceShardBounces(p) != before) speeds.push_back(bounceShardLaunchSpeed(p));
        }
        return speeds;
    }
};

TEST_F(BounceShard, ChipsBounceThreeTimesWeakerThenFallThrough) {
    FxParticle* p = shard(50);
    bounceShardInit(p, kBoulderChip);
    EXPECT_EQ(bounces(p, kBoulderChip), (std::vector<int>{35, 20, 10}));
    EXPECT_LT(p->position.z, -200) << "after the third bounce it falls through its start height";
}

TEST_F(BounceShard, DropsLoseTenEachBounceAndAreWidenedTwice) {
    FxParticle* p = shard(40);
    // Cleared first, so that the corners read after the init hold nothing but what the init put
    // there.
    std::memset(p->vertices, 0, sizeof p->vertices);
    bounceShardInit(p, kLavaDrop);
    EXPECT_EQ((std::array<int, 4>{p->vertices[0][0], p->vertices[0][2], p->vertices[2][0], p->vertices[2][2]}),
              (std::array<int, 4>{40, -120, -120, 40}));
    bounceShardUpdate(p, fx, kLavaDrop);
    // Each corner loses one fortieth: 40 - 1 = 39 and -120 + 3 = -117.
    EXPECT_EQ((std::array<int, 2>{p->vertices[0][0], p->vertices[0][2]}), (std::array<int, 2>{39, -117}))
        << "shrinks every frame";
    EXPECT_EQ(bounces(p, kLavaDrop), (std::vector<int>{30, 20, 10}));
}

TEST_F(BounceShard, ARiderMovesWithItsPlatform) {
    Object* hero = playerObject();
    std::memset(static_cast<void*>(hero), 0, sizeof(Object));
    gGameState->player = hero;
    hero->pos = SVector{10, 20, 30};
    // The last argument decides whether height is carried: with false z stays 30, with true it
    // becomes 30 + 9 = 39, while x and y move both times.
    carryRiderBy(gGameState, SVector{0, 0, 0}, SVector{5, -7, 9}, false);
    EXPECT_EQ((std::array<int, 3>{hero->pos.x, hero->pos.y, hero->pos.z}), (std::array<int, 3>{15, 13, 30}));
    carryRiderBy(gGameState, SVector{0, 0, 0}, SVector{5, -7, 9}, true);
    EXPECT_EQ((std::array<int, 3>{hero->pos.x, hero->pos.y, hero->pos.z}), (std::array<int, 3>{20, 6, 39}));
}

} // namespace

namespace {

class Puffs : public scriptfix::RoutineTest {};

TEST_F(Puffs, SixPuffsFanForwardTurnedByTheYaw) {
    const uint32_t def = modelType("puff____", 2);
    load({def});
    const Model* model = defModel(img.at<ObjectDef>(def), 0);
    ASSERT_EQ(spawnSixPuffs(model, SVector{0, 0, 500}, 1024, fx), kPuffCount);
    std::vector<std::array<int, 3>> velocities;
    for (const FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p)) {
        velocities.push_back({p->velocity.x, p->velocity.y, p->velocity.z});
        EXPECT_EQ(p->life, kPuffLife);
        EXPECT_EQ(p->position.z, 500);
    }
    // A quarter turn takes forward (-y) to +x: (16, -50, 32) becomes (50, 16, 32). Linked at the head, the
    // last puff comes first.
    ASSERT_EQ(velocities.size(), 6u);
    EXPECT_EQ(velocities.back(), (std::array<int, 3>{50, 16, 32}));
    // The same turn takes (x, y) to (-y, x), so this puff was (-16, -50, -32) before it.
    EXPECT_EQ(velocities.front(), (std::array<int, 3>{50, -16, -32}));
}

} // namespace
