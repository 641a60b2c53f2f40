// Enemies that turn to the hero, chase him or fire at him, judged as the player sees them: once the turn
// has run, the front each is drawn with (its model's forward axis through its object matrix, placement
// turn included) points at the hero, a chaser walks toward him, and a shot leaves from the front and
// flies at him; one that runs a path faces along it. Every case puts the hero (or the path) off the axes
// in one quadrant, above or below, with the enemy's placement unturned or turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/camera/camerastate.h"
#include "game/render/fx.h"
#include "game/scripts/cartoon/hunter.h"
#include "game/scripts/city/mutant.h"
#include "game/scripts/city/ratmaze.h"
#include "game/scripts/city/rebug.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/final/qorzull.h"
#include "game/scripts/scifi/eel.h"
#include "scripts/facing.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using facing::Around;
using facing::bearingDeg;
using facing::frontDeg;
using facing::kToleranceDeg;
using facing::offDeg;

enum class Kind { Eel, Sprayer, Zombie, Huck, Agent, Insect, Boss, LairRobot };

// One aiming enemy: where it stands, the frames its turn needs at most (a half turn at its rate, with
// room), whether it walks at the hero, and how near the hero stands (percent of the cases' offsets).
struct Aimer {
    const char* name;
    Kind kind;
    SVector at;
    int turnFrames;
    bool chases;
    int nearPercent = 100;
};
const Aimer kAimers[] = {
    // Eight frames of rising and then biting, 128 a frame.
    {"Eel", Kind::Eel, {1000, -2000, 0}, 20, false},
    {"Sprayer", Kind::Sprayer, {1000, -2000, 0}, 5, false},
    // The walk's turn and its own, 256 a frame each.
    {"Zombie", Kind::Zombie, {1000, -2000, 0}, 10, true},
    {"Huck", Kind::Huck, {1000, -2000, 0}, 10, true},
    // A chaser without keys, 128 a frame.
    {"Agent", Kind::Agent, {1000, -2000, 0}, 20, true},
    // The insect notices the hero in its rectangle and turns 256 a frame until it faces him, then chases.
    {"Insect", Kind::Insect, {1000, -2000, 150}, 12, false},
    // The final boss hovering at its start, 128 a frame.
    {"Boss", Kind::Boss, {kArenaX - 2500, kArenaY + 1200, 600}, 20, false},
    // The lair robot turns 64 a frame toward a hero within 256 of it (a farther one it walks at).
    {"LairRobot", Kind::LairRobot, {1000, -2000, 0}, 36, false, 30},
};

struct AimCase {
    std::string name;
    Aimer aimer;
    int16_t yaw;
    Around hero;
};

void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<AimCase> aimCases() {
    std::vector<AimCase> out;
    for (const Aimer& a : kAimers)
        for (int16_t yaw : facing::kPlacementYaws)
            for (const Around& h : facing::kAround)
                out.push_back({std::string(a.name) + "_Yaw" + std::to_string(yaw) + "_" + h.name, a, yaw, h});
    return out;
}

class Aim : public ScriptTest, public ::testing::WithParamInterface<AimCase> {
  protected:
    void TearDown() override {
        gs->camera = nullptr;
        ScriptTest::TearDown();
    }
    uint32_t placeAt(uint32_t type, const SVector& at, int16_t yaw) {
        const uint32_t p = level().place(type, at.x, at.y, at.z);
        level().w.putI16(p + 12, yaw);
        return p;
    }
    // The enemy of the row at its place, turned by `yaw`, in a level of its theme.
    Object* build(const Aimer& a, int16_t yaw) {
        const SVector& at = a.at;
        uint32_t p = 0;
        switch (a.kind) {
        case Kind::Eel:
            level().theme("prehst__");
            // Rise, its partner, bite, sink; a trigger distance of 3000.
            p = placeAt(type("eel_____", "eel_____", {16, 16, 30, 16}, 40, {0, 0, 3000u * 3000u}), at, yaw);
            break;
        case Kind::Sprayer:
            level().theme("horror__");
            type("sprysht_", "", {}, 20);
            p = placeAt(type("spray___", "spray___"), at, yaw);
            break;
        case Kind::Zombie:
            level().theme("horror__");
            level().floor(-4000, -6000, 6000, 4000, 0);
            p = placeAt(type("zombie", "zombie__", {8, 8, 6, 6, 8, 10, 10, 10, 6, 6, 6}), at, yaw);
            level().params(p, ParamBlock().u32(0));
            break;
        case Kind::Huck:
            level().theme("horror__");
            level().floor(-4000, -6000, 6000, 4000, 0);
            p = placeAt(type("huck", "huck____", {8, 8, 6, 6, 6}), at, yaw);
            break;
        case Kind::Agent:
            // Type data {period 0, phase 0, chase step 20}; a chaser's block and no keys: it chases at once.
            level().theme("circuit_");
            p = placeAt(type("agent", "qora____", {8, 8, 3, 4, 1, 2}, 40, {0, 20}), at, yaw);
            level().params(p, ParamBlock().i16(2).i16(0));
            break;
        case Kind::Insect:
            level().theme("horror__");
            p = placeAt(type("bug", "bug_____", {4}), at, yaw);
            // Height 150, a rectangle that holds every hero of the cases, chase speed 40.
            level().params(p, ParamBlock().i16(150).i16(-2000).i16(-5000).i16(4000).i16(1000).i16(40));
            break;
        case Kind::Boss:
            level().theme("final___");
            level().floor(kArenaX - 4500, kArenaY - 4500, kArenaX + 4500, kArenaY + 4500, 0);
            cameraInit(&gCamera);
            gs->camera = &gCamera;
            p = placeAt(type("qorzull", "qorzull_", {10, 20, 30, 10, 80, 10, 60, 20, 10, 120, 40, 40}, 200), at, yaw);
            level().params(p, ParamBlock().i16(0).i16(0));
            type("qorfx", "", {}, 10);
            type("qorbomb", "qorbomb_", {}, 20);
            break;
        case Kind::LairRobot:
            level().theme("qorop___");
            p = placeAt(type("qorbot", "qorbot__", {8, 8, 8, 8}), at, yaw);
            break;
        }
        EXPECT_TRUE(load());
        const int32_t near = a.nearPercent;
        const Around& h = GetParam().hero;
        heroAt(int16_t(at.x + h.dx * near / 100), int16_t(at.y + h.dy * near / 100), int16_t(at.z + h.dz * near / 100));
        return spawn(p);
    }
};

// Once its turn has run, its drawn front points at the hero; a chaser then walks straight at him.
TEST_P(Aim, TheFrontAsDrawnPointsAtTheHeroAndAChaserWalksAtHim) {
    const AimCase& c = GetParam();
    Object* obj = build(c.aimer, c.yaw);
    ASSERT_NE(obj, nullptr);
    // The insect is judged on the frame its turn ends, before its chase steers it.
    for (int i = 0; i < c.aimer.turnFrames; ++i) {
        frames();
        if (c.aimer.kind == Kind::Insect && obj->state() == BUG_CHASING) break;
    }
    if (c.aimer.kind == Kind::Insect) {
        ASSERT_EQ(obj->state(), BUG_CHASING) << "its turn ends";
    }
    EXPECT_LE(offDeg(frontDeg(obj), bearingDeg(obj->pos, hero->pos)), kToleranceDeg)
        << "front " << frontDeg(obj) << " hero at " << bearingDeg(obj->pos, hero->pos);
    if (!c.aimer.chases) return;
    const SVector from = obj->pos;
    frames(4);
    ASSERT_NE(xyz(obj->pos), xyz(from)) << "it walks";
    EXPECT_LE(offDeg(bearingDeg(from, obj->pos), bearingDeg(from, hero->pos)), kToleranceDeg)
        << "walked along " << bearingDeg(from, obj->pos) << " hero at " << bearingDeg(from, hero->pos);
    EXPECT_LE(offDeg(frontDeg(obj), bearingDeg(obj->pos, hero->pos)), kToleranceDeg) << "and still faces him";
}

INSTANTIATE_TEST_SUITE_P(AroundTheHero, Aim, ::testing::ValuesIn(aimCases()),
                         [](const ::testing::TestParamInfo<AimCase>& i) { return i.param.name; });

struct ShotCase {
    std::string name;
    int16_t yaw;
    Around hero;
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ShotCase> shotCases() {
    std::vector<ShotCase> out;
    for (int16_t yaw : facing::kPlacementYaws)
        for (const Around& h : facing::kAround)
            out.push_back({"Yaw" + std::to_string(yaw) + "_" + h.name, yaw, h});
    return out;
}

class AimedShot : public ScriptTest, public ::testing::WithParamInterface<ShotCase> {
  protected:
    SVector at{1000, -2000, 0};
    uint32_t placeAt(uint32_t type, int16_t yaw) {
        const uint32_t p = level().place(type, at.x, at.y, at.z);
        level().w.putI16(p + 12, yaw);
        return p;
    }
    void heroAround() {
        const Around& h = GetParam().hero;
        heroAt(int16_t(at.x + h.dx), int16_t(at.y + h.dy), int16_t(at.z + h.dz));
    }
};

// The sprayer's first shot starts 128 ahead of the front it is drawn with, which faces the hero, and
// flies at him within its sweep.
TEST_P(AimedShot, TheSprayersShotLeavesFromItsFrontTowardTheHero) {
    level().theme("horror__");
    type("sprysht_", "", {}, 20);
    const uint32_t p = placeAt(type("spray___", "spray___"), GetParam().yaw);
    ASSERT_TRUE(load());
    heroAround();
    Object* sprayer = spawn(p);
    ASSERT_NE(sprayer, nullptr);
    frames(kSprayPeriod + 1); // it rests, then sprays its first shot
    const Addr32 first = gFxSystem->particleActive.next;
    ASSERT_NE(first, 0u);
    const FxParticle* shot = ptr32<FxParticle>(first);
    const double toHero = bearingDeg(sprayer->pos, hero->pos);
    EXPECT_NEAR(std::hypot(shot->position.x - sprayer->pos.x, shot->position.y - sprayer->pos.y), kSprayMuzzle, 2);
    EXPECT_LE(offDeg(bearingDeg(sprayer->pos, shot->position), frontDeg(sprayer)), kToleranceDeg);
    EXPECT_LE(offDeg(bearingDeg(sprayer->pos, shot->position), toHero), kToleranceDeg);
    const double sweepDeg = kSpraySweepLimit * 360.0 / 4096;
    EXPECT_LE(offDeg(bearingDeg(shot->velocity.x, shot->velocity.y), toHero), sweepDeg + kToleranceDeg);
}

// The hunter's bullet starts 192 in front of him (he faces the hero by his second shot) and its first
// step carries it on toward the hero.
TEST_P(AimedShot, TheHuntersBulletLeavesFromInFrontOfTheGunTowardTheHero) {
    level().theme("looney__");
    const uint32_t bulletType = type("bullet", "bullet__", {1});
    type("elmpuff", "", {}, 10);
    const uint32_t p = placeAt(type("hunter", "hunter__", {80, 4, 4, 3, 3, 3, 20, 5, 4}), GetParam().yaw);
    ASSERT_TRUE(load());
    heroAround();
    Object* hunter = spawn(p);
    ASSERT_NE(hunter, nullptr);
    auto bullets = [&] {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->def == def(bulletType)) out.push_back(o);
        return out;
    };
    Object* first = nullptr;
    for (int i = 0; i < 60 && bullets().size() < 2; ++i) {
        frames();
        if (first == nullptr && !bullets().empty()) first = bullets()[0];
    }
    ASSERT_EQ(bullets().size(), 2u);
    Object* bullet = bullets()[0] == first ? bullets()[1] : bullets()[0];
    const double toHero = bearingDeg(hunter->pos, hero->pos);
    ASSERT_LE(offDeg(frontDeg(hunter), toHero), kToleranceDeg) << "he faces the hero as he fires";
    EXPECT_NEAR(std::hypot(bullet->pos.x - hunter->pos.x, bullet->pos.y - hunter->pos.y), kHunterMuzzleReach, 2);
    EXPECT_LE(offDeg(bearingDeg(hunter->pos, bullet->pos), frontDeg(hunter)), kToleranceDeg)
        << "bullet at " << bearingDeg(hunter->pos, bullet->pos) << " front " << frontDeg(hunter);
    const SVector from = bullet->pos;
    frames();
    EXPECT_LE(offDeg(bearingDeg(from, bullet->pos), bearingDeg(from, hero->pos)), kToleranceDeg)
        << "it flies at him";
}

INSTANTIATE_TEST_SUITE_P(AroundTheHero, AimedShot, ::testing::ValuesIn(shotCases()),
                         [](const ::testing::TestParamInfo<ShotCase>& i) { return i.param.name; });

class Crawl : public AimedShot {};

// The crawler faces the way its spline carries it: its drawn front along its last frame's move, for a
// spline into each quadrant (off the axes, rising or falling) and a turned placement.
TEST_P(Crawl, ACrawlerFacesTheWayItsSplineCarriesIt) {
    const Around& h = GetParam().hero;
    level().theme("scifi___");
    const uint32_t p = placeAt(type("crawler", "crawler_", {6, 4}), GetParam().yaw);
    level().keys(p, {{100, 1000, -2000, 0}, {0, int16_t(1000 + 2 * h.dx), int16_t(-2000 + 2 * h.dy), int16_t(2 * h.dz)}});
    ASSERT_TRUE(load());
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    frames(3);
    const SVector from = obj->pos;
    frames(1);
    ASSERT_NE(xyz(obj->pos), xyz(from)) << "it crawls";
    EXPECT_LE(offDeg(frontDeg(obj), bearingDeg(from, obj->pos)), kToleranceDeg)
        << "front " << frontDeg(obj) << " crawling along " << bearingDeg(from, obj->pos);
}

INSTANTIATE_TEST_SUITE_P(AroundTheHero, Crawl, ::testing::ValuesIn(shotCases()),
                         [](const ::testing::TestParamInfo<ShotCase>& i) { return i.param.name; });

class RunAlong : public AimedShot {
  protected:
    // The path from the placement toward the case's offset, rising or falling, over `frameCount` frames.
    std::vector<std::array<int16_t, 4>> path(int16_t frameCount) const {
        const Around& h = GetParam().hero;
        return {{frameCount, at.x, at.y, at.z},
                {0, int16_t(at.x + 2 * h.dx), int16_t(at.y + 2 * h.dy), int16_t(at.z + 2 * h.dz)}};
    }
    // After three frames, the object run by `process` has its drawn front along its next frame's step.
    void expectFacesItsStep(decltype(Object::process) process) {
        frames(3);
        Object* obj = nullptr;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->process == process) obj = o;
        ASSERT_NE(obj, nullptr) << "it is released";
        const SVector from = obj->pos;
        frames(1);
        ASSERT_NE(xyz(obj->pos), xyz(from)) << "it runs";
        EXPECT_LE(offDeg(frontDeg(obj), bearingDeg(from, obj->pos)), kToleranceDeg)
            << "front " << frontDeg(obj) << " running along " << bearingDeg(from, obj->pos);
    }
};

// A rebug runs its generator's key path (the generator's placement, so its turn) facing the way it runs.
TEST_P(RunAlong, ARebugFacesTheWayItRuns) {
    level().theme("qorop___");
    const uint32_t g = placeAt(type("rebggen", "rebggen_"), GetParam().yaw);
    level().keys(g, path(100));
    type("rebug", "rebug___", {10, 6});
    ASSERT_TRUE(load());
    Object* gen = spawn(g);
    ASSERT_NE(gen, nullptr);
    scriptData<ScriptWords>(gen).state = 1; // woken: it releases a rebug
    expectFacesItsStep(rebugProcess);
}

// A rat runs its path on its generator's placement (so its turn) facing the way it runs.
TEST_P(RunAlong, ARatFacesTheWayItRuns) {
    level().theme("qorop___");
    const uint32_t g = placeAt(type("rrgen", "rrgen___", {}, 0), GetParam().yaw);
    type("qorrat", "qorrat__", {}, 20);
    const uint32_t p = level().place(type("marker", "", {}, 0), at.x, at.y, at.z);
    level().keys(p, path(100));
    level().w.pointer(g + 4, level().group({p}));
    // Spark sources one entry on, a period of 100 frames and no delay: the first rat comes at once.
    level().params(g, ParamBlock().i16(1).i16(0).i16(0).i16(100).i16(0));
    ASSERT_TRUE(load());
    ASSERT_NE(spawn(g), nullptr);
    expectFacesItsStep(qorratProcess);
}

INSTANTIATE_TEST_SUITE_P(AroundThePlacement, RunAlong, ::testing::ValuesIn(shotCases()),
                         [](const ::testing::TestParamInfo<ShotCase>& i) { return i.param.name; });

// The mutant fires its first shot six frames into its fire, turning 64 a frame but not while within 64
// of its aim. A hero a little off its front as drawn (its placement's turn): by the frame before the
// shot it faces him as drawn, within that margin, and still does as it fires; the shot flies at him.
struct MutantCase {
    const char* name;
    int16_t yaw;
    double offFrontDeg; // where the hero stands, from the mutant's front as placed
    int16_t dz;
};
const MutantCase kMutantCases[] = {
    {"Yaw0_LeftAbove", 0, 15, 150},      {"Yaw0_RightBelow", 0, -15, -150},
    {"Yaw700_LeftBelow", 700, 14, -120}, {"Yaw700_RightAbove", 700, -16, 200},
    {"Yaw2900_LeftAbove", 2900, 15, 90}, {"Yaw2900_RightBelow", 2900, -15, -200},
};
class MutantAim : public ScriptTest, public ::testing::WithParamInterface<MutantCase> {};

TEST_P(MutantAim, ItsFirstShotFacesAndFliesAtTheHero) {
    const MutantCase& c = GetParam();
    const SVector at{1000, -2000, 0};
    level().theme("qorop___");
    const uint32_t p = level().place(type("mutant", "mutant__", {40, 8, 6, 12, 60}), at.x, at.y, at.z);
    level().w.putI16(p + 12, c.yaw);
    level().params(p, ParamBlock().u32(2000u * 2000u));
    type("mtntsht", "mtntsht_");
    type("mtntfx", "");
    ASSERT_TRUE(load());
    const double front = c.yaw * 360.0 / 4096 - 90 + c.offFrontDeg, r = 800;
    heroAt(int16_t(at.x + std::lround(r * std::cos(front * 3.14159265358979323846 / 180))),
           int16_t(at.y + std::lround(r * std::sin(front * 3.14159265358979323846 / 180))), c.dz);
    Object* mutant = spawn(p);
    ASSERT_NE(mutant, nullptr);
    auto shots = [&] {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->process == mtntshtProcess) out.push_back(o);
        return out;
    };
    const double margin = 64 * 360.0 / 4096 + 1; // its dead band, and rounding
    for (int i = 0; i < 60 && shots().empty(); ++i) {
        frames();
        // The frame before the shot, its placement still turned: already facing him as drawn.
        if (mutant->state() == MUTANT_FIRE && mutant->frame == kMutantFireFrame - 1) {
            EXPECT_LE(offDeg(frontDeg(mutant), bearingDeg(mutant->pos, hero->pos)), margin)
                << "before the shot: front " << frontDeg(mutant) << " hero at " << bearingDeg(mutant->pos, hero->pos);
        }
    }
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_LE(offDeg(frontDeg(mutant), bearingDeg(mutant->pos, hero->pos)), margin)
        << "front " << frontDeg(mutant) << " hero at " << bearingDeg(mutant->pos, hero->pos);
    Object* shot = shots()[0];
    const SVector from = shot->pos;
    frames();
    EXPECT_LE(offDeg(bearingDeg(from, shot->pos), bearingDeg(from, hero->pos)), margin)
        << "the shot flies along " << bearingDeg(from, shot->pos);
}

INSTANTIATE_TEST_SUITE_P(BesideItsFront, MutantAim, ::testing::ValuesIn(kMutantCases), CaseName());

// Wherever the hero stands round it, and however its placement is turned, a mutant keeps firing at a
// hero who stands still: by its third shot it has turned to him (it turns 64 a frame while it fires, a
// whole fire being 24 frames), faces him as drawn after the shot, and the shot flies at him, passing
// within his body's reach (80) of his middle. A mutant that stopped turning within 64 of its aim would
// miss him by up to a hundred at this range.
struct MutantRoundCase {
    std::string name;
    int16_t yaw;
    int bearing; // degrees, counter-clockwise from +x: where the hero stands from the mutant
};
std::vector<MutantRoundCase> mutantRoundCases() {
    std::vector<MutantRoundCase> out;
    for (int16_t yaw : {0, 700, 1400, 2900, 3700})
        for (int bearing : {20, 75, 140, 225, 260, 330})
            out.push_back({"Yaw" + std::to_string(yaw) + "_Hero" + std::to_string(bearing), yaw, bearing});
    return out;
}
class MutantRound : public ScriptTest, public ::testing::WithParamInterface<MutantRoundCase> {};

TEST_P(MutantRound, ItsThirdShotFacesAndFliesAtAHeroWhoStandsStill) {
    const MutantRoundCase& c = GetParam();
    const SVector at{-1500, 2500, 40};
    level().theme("qorop___");
    const uint32_t p = level().place(type("mutant", "mutant__", {40, 30, 20, 24, 60}), at.x, at.y, at.z);
    level().w.putI16(p + 12, c.yaw);
    type("mtntsht", "mtntsht_");
    type("mtntfx", "");
    ASSERT_TRUE(load());
    const double r = 1200, a = c.bearing * 3.14159265358979323846 / 180;
    heroAt(int16_t(at.x + std::lround(r * std::cos(a))), int16_t(at.y + std::lround(r * std::sin(a))), 60);
    Object* mutant = spawn(p);
    ASSERT_NE(mutant, nullptr);
    // A shot is new when it was not in the list the frame before (a freed record may be taken again).
    std::vector<Object*> shots, before;
    for (int i = 0; i < 400 && shots.size() < 3; ++i) {
        frames();
        std::vector<Object*> now;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->process == mtntshtProcess) now.push_back(o);
        for (Object* o : now)
            if (std::find(before.begin(), before.end(), o) == before.end()) shots.push_back(o);
        before = now;
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_LE(offDeg(frontDeg(mutant), bearingDeg(mutant->pos, hero->pos)), kToleranceDeg)
        << "front " << frontDeg(mutant) << " hero at " << bearingDeg(mutant->pos, hero->pos);
    Object* shot = shots[2];
    const SVector from = shot->pos;
    frames();
    const double fx = shot->pos.x - from.x, fy = shot->pos.y - from.y;
    const double hx = hero->pos.x - from.x, hy = hero->pos.y - from.y;
    const double miss = std::fabs(fx * hy - fy * hx) / std::hypot(fx, fy);
    EXPECT_GT(fx * hx + fy * hy, 0) << "the shot flies away from him";
    EXPECT_LE(miss, 80) << "the shot passes " << miss << " from him";
}

INSTANTIATE_TEST_SUITE_P(RoundIt, MutantRound, ::testing::ValuesIn(mutantRoundCases()),
                         [](const ::testing::TestParamInfo<MutantRoundCase>& i) { return i.param.name; });


} // namespace
