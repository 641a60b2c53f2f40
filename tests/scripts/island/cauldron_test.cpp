// The island boss arena: the cauldron's fans and fires, the fireballs and what a whip, a head-hunter and
// the terrain do to them, the fires' sweep, the head-hunters' dance, walk and knock-out, and the whole
// fight from its start to the hand-over of the gold remote and the return to the hub.
#include "game/scripts/island/cauldron.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/objects/anim.h"
#include "game/player/player.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

const std::vector<int16_t> kHunterAnims = {12, 12, 10, 12, 8};

class Island : public ScriptTest {
  protected:
    Object* cauldron = nullptr;
    Object* hunters[3] = {};
    uint32_t pc = 0, ph[3] = {};
    // The arena: a floor, the cauldron at the origin and the three head-hunters at their stops around
    // it, all in one group; `hunters` of them are placed (a short group when fewer).
    void build(int count = 3) {
        level().theme("gillig__");
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
        level().floor(-8000, -8000, 8000, 8000, 0);
        level().start(0, 1500, 0);
        pc = level().place(type("couldrn", "couldrn_"), 0, 0, 0);
        const uint32_t h = type("hedhntr", "hedhntr_", kHunterAnims);
        std::vector<uint32_t> group{pc};
        for (int i = 0; i < count; ++i) {
            const int32_t a = kHunterStops[i];
            ph[i] = level().place(h, int16_t((kArenaRadius * rcos(a)) >> 12), int16_t((kArenaRadius * rsin(a)) >> 12), 0);
            level().params(ph[i], ParamBlock().i16(int16_t(i)));
            group.push_back(ph[i]);
        }
        level().group(group);
        type("tikifb", "tikifb__");
        type("tikifc", "tikifb__");
        type("tikifir", "tikifir_");
        type("remgold_", "remsilv_", {}, 25, {1});
        loadOrFail();
        heroAt(0, 1500, 0);
        cauldron = spawn(pc);
        for (int i = 0; i < count; ++i)
            hunters[i] = spawn(ph[i]);
    }
    CauldronData& c() { return scriptData<CauldronData>(cauldron); }
    HeadHunterData& h(int i) { return scriptData<HeadHunterData>(hunters[i]); }
    std::vector<Object*> childrenNamed(const char* script) {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o != cauldron && !(o->flags & OBJ_KILLED) && o->def != nullptr && o->def->scriptName() != 0 &&
                objectNameEquals(ptr32<char>(o->def->scriptName(), 8), script))
                out.push_back(o);
        std::reverse(out.begin(), out.end()); // in the order made
        return out;
    }
    std::vector<Object*> fireballs() { return childrenNamed("tikifb__"); }
    std::vector<Object*> fires() { return childrenNamed("tikifir_"); }
    FireballData& fb(Object* o) { return scriptData<FireballData>(o); }
    // The newest catchable fireball.
    Object* catchable() {
        const std::vector<Object*> balls = fireballs();
        for (auto it = balls.rbegin(); it != balls.rend(); ++it)
            if ((*it)->model == kFireballCatchableModel && (*it)->collide != nullptr) return *it;
        return nullptr;
    }
    // Gone: killed, or freed since (its record's serial changed).
    static bool gone(const Object* o, uint32_t serial) { return o->serial != serial || (o->flags & OBJ_KILLED); }
    void knockOut(Object* ball, int i) { touch(ball, Touch{.otherKind = 2, .other = hunters[i]}); }

    // After startHero: the hero stands on the arena's floor. It joins the object list, as a level load
    // puts it there, and each frame also runs the parts of the game frame that find its ground (its
    // segment matrices, the terrain collision pass, the ground probe and the interaction pass) and ends
    // as a game frame ends, so what waits for the hero to stand (showing a prize) goes ahead.
    void heroOnFloor() {
        collisionMargin = kIslandHeroMargin; // a level loaded by an earlier test may have left its own
        objectListPush(list, hero);
        onFloor = true;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (onFloor) matrixArenaBegin(gs);
            ScriptTest::frames();
            if (!onFloor) continue;
            segmentMatricesUpdate(gs);
            collideObjectsWithTerrain(list, gs);
            instanceShadowGroundUpdate(gs);
            callPlayerInteract(gs);
            gs->drawParity ^= 1;
            gs->stateFlags &= ~STATE_ONE_FRAME; // as at the end of every game frame
        }
    }

  private:
    static constexpr int32_t kIslandHeroMargin = 320;
    bool onFloor = false;
};

// The first fan comes 65 frames after the start: one catchable fireball and two ordinary ones, their
// fan angles by the first pattern, and every head-hunter is told.
TEST_F(Island, FirstFanAfterSixtyFiveFrames) {
    build();
    frames(64);
    EXPECT_TRUE(fireballs().empty());
    frames();
    const std::vector<Object*> balls = fireballs();
    ASSERT_EQ(balls.size(), 3u);
    EXPECT_EQ(balls[0]->model, kFireballCatchableModel);
    EXPECT_EQ(fb(balls[0]).fanAngle, -128);
    EXPECT_EQ(fb(balls[1]).fanAngle, 0);
    EXPECT_EQ(fb(balls[2]).fanAngle, 128);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h(i).signal, 1);
    EXPECT_EQ(c().pattern, 1);
}

// A fireball rises 32 a frame to 800 over the arena, then flies toward the hero 64 a frame, sinking 19
// a frame down to 256, where it rolls at 67.
TEST_F(Island, FireballRisesThenFliesAtTheHero) {
    build();
    frames(65);
    Object* b = fireballs().at(1); // fan angle 0
    frames(26);
    EXPECT_EQ(b->pos.z, 800);
    EXPECT_EQ(fb(b).state, FIREBALL_FLY);
    const SVector before = b->pos;
    frames();
    EXPECT_EQ(b->pos.y - before.y, 64);
    EXPECT_EQ(b->pos.x, before.x);
    EXPECT_EQ(b->pos.z, 800 - 19);
    while (b->pos.z > 256)
        frames();
    const SVector low = b->pos;
    frames();
    EXPECT_EQ(b->pos.y - low.y, 67);
    EXPECT_EQ(b->pos.z, low.z);
}

struct WhipCase {
    const char* name;
    bool catchable, whipping;
    int32_t state; // after the touch
    bool hurts;
};
class IslandWhip : public Island, public ::testing::WithParamInterface<WhipCase> {};

// Only a whip sends a catchable fireball back; a catchable one touched otherwise fizzles out harmlessly;
// an ordinary one hurts when not whipped and flies on when whipped.
TEST_P(IslandWhip, WhipRules) {
    const WhipCase& k = GetParam();
    build();
    startHero();
    frames(65);
    Object* b = k.catchable ? catchable() : fireballs().at(1);
    ASSERT_NE(b, nullptr);
    frames(30);
    ASSERT_EQ(fb(b).state, FIREBALL_FLY);
    playerStateWord(hero) = k.whipping ? PS_TAIL_WHIP : PS_IDLE;
    const int32_t hp = gs->hitPoints;
    touch(b, Touch{.otherKind = kContactHit});
    EXPECT_EQ(fb(b).state, k.state);
    EXPECT_EQ(gs->hitPoints, k.hurts ? hp - 1 : hp);
    if (k.state == FIREBALL_BURST) {
        const uint32_t serial = b->serial;
        frames(3);
        EXPECT_EQ(b->collide, tikifbCollide);
        frames();
        EXPECT_TRUE(gone(b, serial) || b->collide == nullptr) << "bursting on its fourth frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IslandWhip,
                         ::testing::Values(WhipCase{"CatchableWhippedGoesBack", true, true, FIREBALL_BATTED, false},
                                           WhipCase{"CatchableTouchedFizzles", true, false, FIREBALL_BURST, false},
                                           WhipCase{"OrdinaryWhippedFliesOn", false, true, FIREBALL_FLY, false},
                                           WhipCase{"OrdinaryTouchedHurts", false, false, FIREBALL_FLY, true}),
                         CaseName());

// A fireball on its way to the hero that meets a head-hunter knocks it out: the stage drops to 2, a fan
// comes at once and fires 65 frames later; the head-hunter falls, leaves the world and the music is
// told. A head-hunter already knocked out takes no more hits.
TEST_F(Island, FireballKnocksAHeadHunterOut) {
    build();
    frames(66);
    const std::vector<Object*> balls = fireballs();
    ASSERT_EQ(balls.size(), 3u);
    knockOut(balls[0], 1);
    EXPECT_EQ(c().stage, 2);
    EXPECT_EQ(h(1).state, HEADHUNTER_KNOCKED_OUT);
    EXPECT_EQ(hunters[1]->anim, HEADHUNTER_FALL);
    knockOut(balls[1], 1);
    EXPECT_EQ(c().stage, 2) << "a knocked-out head-hunter counts once";
    EXPECT_EQ(balls[1]->collide, tikifbCollide) << "and the fireball flies on";
    frames();
    int fresh = 0;
    for (Object* o : fireballs())
        fresh += o->pos.z == 0 ? 1 : 0;
    EXPECT_EQ(fresh, 3) << "a fan at once";
    EXPECT_EQ(c().fanCounter, 1);
    frames(kHunterAnims[HEADHUNTER_FALL]);
    EXPECT_EQ(h(1).state, HEADHUNTER_GONE);
    EXPECT_TRUE(placement(ph[1])->flags() & PLACE_REMOVE_AT_ONCE);
    const std::vector<std::string> lines = captured().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "music 0,1"), lines.end());
    frames(64 - kHunterAnims[HEADHUNTER_FALL]);
    EXPECT_TRUE(fires().empty());
    frames();
    EXPECT_EQ(fires().size(), 2u);
}

// When both counters reach a multiple of 189 in one frame only the fires come; that fan is lost.
TEST_F(Island, FiresWinOverAFanOfTheSameFrame) {
    build();
    c().stage = 2;
    c().fanCounter = 189;
    c().fireCounter = 189;
    frames();
    EXPECT_TRUE(fireballs().empty());
    EXPECT_EQ(fires().size(), 2u);
}

// The two fires grow, sweep 116 frames round the cauldron in opposite directions and die down; a hero
// in the knock-back state is not hurt again.
TEST_F(Island, FiresSweepAndDieDown) {
    build();
    startHero();
    c().stage = 2;
    c().fireCounter = 0;
    c().fanCounter = 1;
    frames();
    std::vector<Object*> f = fires();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]->pos.z, 128);
    const int32_t hp = gs->hitPoints;
    playerStateWord(hero) = PS_KNOCK_BACK;
    touch(f[0], Touch{.otherKind = kContactHit});
    EXPECT_EQ(gs->hitPoints, hp);
    frames(8);
    EXPECT_EQ(scriptData<FireData>(f[0]).state, FIRE_SWEEP);
    for (int i = 0; i < 116; ++i) {
        frames();
        const int32_t dx = f[0]->pos.x, dy = f[0]->pos.y;
        EXPECT_NEAR(std::sqrt(double(dx * dx + dy * dy)), kArenaRadius, 3);
    }
    EXPECT_EQ(scriptData<FireData>(f[0]).state, FIRE_DIE);
    EXPECT_EQ(f[0]->rot.z, -928 + 115 * 16);
    EXPECT_EQ(f[1]->rot.z, 928 - 115 * 16);
    const uint32_t serial = f[0]->serial;
    frames(7);
    EXPECT_FALSE(gone(f[0], serial));
    frames(3);
    EXPECT_TRUE(gone(f[0], serial));
}

// At stage 1 the last head-hunter walks between the stops, 8 a frame, waiting at each until the fan
// counter stands at 124.
TEST_F(Island, LastHeadHunterWalksBetweenTheStops) {
    build();
    c().stage = 1;
    frames(kHunterAnims[HEADHUNTER_ENTER] + 1);
    EXPECT_EQ(h(2).state, HEADHUNTER_WALK);
    EXPECT_EQ(h(2).target, 1);
    int n = 0;
    while (h(2).state == HEADHUNTER_WALK && n++ < 200)
        frames();
    EXPECT_EQ(h(2).state, HEADHUNTER_WAIT);
    EXPECT_EQ(n, (3686 - 3106 + 7) / 8 + 1);
    EXPECT_LE(h(2).angle, kHunterStops[1]);
    EXPECT_GT(h(2).angle, kHunterStops[1] - 8);
    EXPECT_EQ(h(2).target, 0);
}

// A group shorter than the arena's: the cauldron still throws its fans, telling the head-hunters there.
TEST_F(Island, ShortGroupSkipsTheMissingHeadHunters) {
    build(1);
    frames(65);
    EXPECT_EQ(fireballs().size(), 3u);
    EXPECT_EQ(h(0).signal, 1);
}

// The whole fight under the hero's pads: the hero stands opposite a head-hunter and whips each catchable
// fireball back through the cauldron; the collision pass's contacts are delivered as it would deliver
// them. Three knock-outs hand over the gold remote; the hero, standing on the floor, collects it through
// the remote's own prize sequence, and the level ends toward the hub.
TEST_F(Island, FightRunsToTheHub) {
    build();
    startHero();
    heroOnFloor();
    int knocked = 0, frame = 0;
    for (; frame < 6000; ++frame) {
        if (playerFlagsWord(hero) & PF_PRIZE_PENDING) break;
        // Stand 1200 from the cauldron opposite the next head-hunter, shifted by the catchable fan angle.
        int target = -1;
        for (int i = 0; i < 3 && target < 0; ++i)
            if (h(i).state <= HEADHUNTER_WAIT) target = i;
        Object* ball = catchable();
        if (target >= 0 && ball != nullptr && fb(ball).state == FIREBALL_RISE) {
            const int32_t a = ratan2(hunters[target]->pos.y, hunters[target]->pos.x) - 2048 - fb(ball).fanAngle;
            heroAt(int16_t((1200 * rcos(a)) >> 12), int16_t((1200 * rsin(a)) >> 12), 0);
        }
        uint32_t pressed = 0;
        if (ball != nullptr && fb(ball).state == FIREBALL_FLY) {
            const int32_t dx = ball->pos.x - hero->pos.x, dy = ball->pos.y - hero->pos.y;
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 < 500 * 500 && !(playerStateWord(hero) & PS_TAIL_WHIP)) pressed = PAD_TAIL_WHIP;
            if (d2 < 300 * 300) touch(ball, Touch{.otherKind = kContactHit});
        }
        pads(pressed, pressed);
        for (Object* b : fireballs())
            if (std::abs(b->pos.x) > 6000 || std::abs(b->pos.y) > 6000) objectKill(b); // as the distance cull
        for (Object* b : fireballs())
            for (int i = 0; i < 3; ++i) {
                if (h(i).state > HEADHUNTER_WAIT || b->collide == nullptr) continue;
                const int32_t dx = b->pos.x - hunters[i]->pos.x, dy = b->pos.y - hunters[i]->pos.y;
                if (dx * dx + dy * dy < 250 * 250) {
                    knockOut(b, i);
                    ++knocked;
                }
            }
        frames();
    }
    EXPECT_EQ(knocked, 3);
    EXPECT_EQ(c().stage, 0);
    // The gold remote is handed over to the hero...
    ASSERT_TRUE(playerFlagsWord(hero) & PF_PRIZE_PENDING);
    EXPECT_EQ(hero->script[kPlayerPrizeWord], addr32(objectDefFind("remgold_")));
    EXPECT_FALSE(playerFlagsWord(hero) & kHeroPrizeCollected);
    // ...which shows it (the remote circles the hero for 96 frames and flies into it): the remote's own
    // sequence collects it and sets the hero's prize-collected flag. The gold remote ends the level: the
    // tally comes up, holding the world still, and the jump button leaves it for the hub.
    pads(0, 0);
    bool shown = false;
    int n = 0, collectedAt = -1;
    for (; n < 600 && gs->levelExitRequest == 0; ++n) {
        gs->rawPads[0] = PadState{0, collectedAt >= 0 ? uint32_t(PAD_JUMP) : 0u, 0, 0, 0};
        frames();
        shown = shown || playerStateWord(hero) == PS_SHOW_PRIZE;
        if (collectedAt < 0 && (playerFlagsWord(hero) & kHeroPrizeCollected)) collectedAt = n;
    }
    EXPECT_TRUE(shown);
    EXPECT_GT(collectedAt, 96);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_PRIZE_PENDING);
    EXPECT_EQ(playerStateWord(hero), PS_LEVEL_COMPLETE);
    EXPECT_EQ(gs->levelExitRequest, 1);
    EXPECT_TRUE(std::string(gs->levelImagePath).ends_with("\\level\\map5.dfx")) << gs->levelImagePath;
}

// Once the hero's prize-collected flag is up, the cauldron's next frame sends the game to the hub (as
// when the world runs on after the remote is collected); before that it does not.
TEST_F(Island, CollectedPrizeSendsTheCauldronToTheHub) {
    build();
    startHero();
    c().stage = 0;
    frames(3);
    EXPECT_TRUE(captured().of(Svc::Level).empty());
    playerFlagsWord(hero) |= kHeroPrizeCollected;
    frames();
    ASSERT_EQ(captured().of(Svc::Level).size(), 1u);
    EXPECT_EQ(captured().of(Svc::Level)[0].text, "map/map5");
}

} // namespace
