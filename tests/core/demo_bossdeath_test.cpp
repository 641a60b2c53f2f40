// A death in a boss fight, through the main loop, ends as every death does: one life fewer and, within
// the death's own frames (its animation, the longest a fight holds a beaten hero, the death wait), the
// hero back at the level's start in normal play, shown by the camera and walked by the stick. In the
// city arena he is killed by the robot's bolt from the roof (the level's walk without its whips) or by
// the robot's blow forced while it walks, charges, shoots from the roof, reels from its first hit, or
// lands with the hero in the air; the level's own walk, played again from his return, meets the fight
// started again (a robot with no hits walks at him) and, after the bolt's death, wins it again: the
// robot breaks apart and hands him the gold remote. (The walk's keys are timed for the robot of the
// level's start; after a forced blow's death the robot starts its walk at another moment, as the
// voice-overs of the death let it, and the keys no longer meet it as they did.) In the final arena the
// villain's blow is forced in each of its two stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/player/playerdamage.h"
#include "game/player/playerdeath.h"
#include "game/player/playerstate.h"
#include "support/casenames.h"
#include "support/demoboot.h"
#include "tools/lib/demo_final.h"
#include "tools/lib/demo_vuzzil.h"

namespace {

// The moments the boss's blow is forced at; kCityBolt forces none (the bolt of the city walk without
// whips kills the hero).
enum class Blow {
    kCityBolt,
    kCityWalking,
    kCityCharging,
    kCityShootingFromTheRoof,
    kCityReelingFromItsFirstHit,
    kCityLandingOnAHeroInTheAir,
    kFinalSwoop,
    kFinalSecondStage,
};

struct DeathCase {
    const char* name;
    Blow blow;
};

bool inCity(Blow b) {
    return b != Blow::kFinalSwoop && b != Blow::kFinalSecondStage;
}

// Frames to the hero's return beyond his death animation, the longest hold and the death wait: the
// boss's animation ending and the respawn.
constexpr int32_t kReturnSlack = 60;
// The hero's picture under the camera: his green, the most of it in a frame from 40 to 80 frames after
// his return (the iris has opened).
constexpr int kHeroPixels = 100;
// The city walk's first keys (A from frame 20 to 75) move the hero this far at least.
constexpr int32_t kWalkedAtLeast = 200;
// The final walk's second stage comes by this frame.
constexpr int32_t kFinalStagesBy = 2000;

struct DeathWatch {
    Blow blow = Blow::kCityBolt;
    int32_t blowFrame = -1, deathFrame = -1, backFrame = -1;
    int32_t livesBefore = -1, livesBack = -1;
    int32_t deathAnimFrames = 0;
    bool heldFrozen = false;     // the hero in the held mode after his death started
    bool backAtStart = false;    // back at the level's start
    int32_t heroPixelsBack = -1; // the hero's pixels in the picture after his return
    int32_t walked = 0;          // the farthest the walk took him from the start in its first 80 frames
    bool robotWalksAgain = false; // a robot with no hits walking at him again
    bool robotBrokeAfter = false;
    bool goldRemote = false; // the broken robot's gold remote handed to the hero
    SVector start{};
};
DeathWatch gDeath;

int32_t frameNow(const GameState* gs) {
    return int32_t(gs->frameCount) - 1;
}

// The frames the hero may take from the start of his death to his return.
int32_t returnBound() {
    return gDeath.deathAnimFrames + kDeathHoldFrames + kDeathWait + kReturnSlack;
}

// The boss whose blow is due now, or null.
Object* blowDue(GameState* gs, Object* hero) {
    const MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    switch (gDeath.blow) {
    case Blow::kCityBolt: return nullptr;
    case Blow::kCityWalking: return robot != nullptr && robot->state() == MECHA_WALK ? robot : nullptr;
    case Blow::kCityCharging: return robot != nullptr && robot->state() == MECHA_CHARGING ? robot : nullptr;
    case Blow::kCityShootingFromTheRoof:
        return robot != nullptr && robot->state() == MECHA_SHOOT && m.standingOn != nullptr ? robot : nullptr;
    case Blow::kCityReelingFromItsFirstHit:
        return robot != nullptr && m.mode == kMechaModeHit && m.hits == 1 ? robot : nullptr;
    case Blow::kCityLandingOnAHeroInTheAir:
        if (robot == nullptr || robot->state() != MECHA_LEAP || robot->frame <= 20 || !(m.flags & MF_AIRBORNE))
            return nullptr;
        // The hero has leapt as the robot comes down on him: 300 up.
        hero->pos.z = int16_t(hero->pos.z + 300);
        hero->refPos = hero->pos;
        return robot;
    case Blow::kFinalSwoop: {
        Object* villain = liveNamed(gs, "qorzull_");
        return villain != nullptr && qorzullRecord().state == QOR_SWOOP ? villain : nullptr;
    }
    case Blow::kFinalSecondStage: return liveNamed(gs, "fqor____");
    }
    return nullptr;
}

// After the city hero's return: the level's walk again, from the next frame on.
void walkAgain(int32_t f) {
    std::vector<HeadlessEvent> walk;
    std::string error;
    EXPECT_TRUE(headlessParseScript(demoCityWalkScript(), walk, error)) << error;
    EXPECT_TRUE(gDemoBackend->appendEvents(walk, uint32_t(f + 1)));
}

void observeDeath(GameState* gs) {
    Object* hero = gs->player;
    if (hero == nullptr || gs->levelHeader == nullptr) return;
    const int32_t f = frameNow(gs);
    const int32_t mode = playerMovementMode(hero);
    if (gDeath.deathFrame < 0) {
        // A blow lands on a hero who is not blinking from an earlier one.
        if (mode == PLAYER_MODE_NORMAL) {
            if (Object* boss = blowDue(gs, hero)) {
                const int32_t lives = gs->lives;
                // The blow lands whatever blinking an earlier one left.
                playerStateOf(hero)->setI16(pst::kInvulnerable, 0);
                gs->hitPoints = 1;
                playerHurtForced(boss, gs);
                if (playerMovementMode(hero) == PLAYER_MODE_DYING) {
                    gDeath.blowFrame = f;
                    gDeath.livesBefore = lives;
                }
            }
        }
        if (playerMovementMode(hero) == PLAYER_MODE_DYING) {
            gDeath.deathFrame = f;
            if (gDeath.livesBefore < 0) gDeath.livesBefore = gs->lives;
            gDeath.deathAnimFrames = animFrameCount(hero);
        }
        if (gDeath.deathFrame < 0 && f > (inCity(gDeath.blow) ? int32_t(kDemoCityFrames) : kFinalStagesBy))
            demoEndRun(); // the moment never came
        return;
    }
    if (gDeath.backFrame < 0) {
        if (mode == PLAYER_MODE_HELD) gDeath.heldFrozen = true;
        if (mode != PLAYER_MODE_NORMAL) {
            if (f - gDeath.deathFrame > returnBound()) demoEndRun();
            return;
        }
        gDeath.backFrame = f;
        gDeath.livesBack = gs->lives;
        const uint8_t* level = reinterpret_cast<const uint8_t*>(gs->levelHeader);
        gDeath.start = SVector{rdI16(level + lvh::kStartX), rdI16(level + lvh::kStartX + 2),
                               rdI16(level + lvh::kStartX + 4)};
        gDeath.backAtStart = hero->pos.x == gDeath.start.x && hero->pos.y == gDeath.start.y;
        if (inCity(gDeath.blow)) walkAgain(f);
        return;
    }
    const int32_t since = f - gDeath.backFrame;
    if (since >= 40 && since <= 80) gDeath.heroPixelsBack = std::max(gDeath.heroPixelsBack, demoGreenPixels());
    if (since <= 80) {
        const int32_t dx = hero->pos.x - gDeath.start.x, dy = hero->pos.y - gDeath.start.y;
        gDeath.walked = std::max(gDeath.walked, std::abs(dx) + std::abs(dy));
    }
    const MechaData& m = mechaRecord();
    if (Object* robot = objectRefGet(m.robot)) {
        if (m.hits == 0 && (robot->state() == MECHA_WALK || robot->state() == MECHA_WALK_START))
            gDeath.robotWalksAgain = true;
        if (robot->state() == MECHA_DYING) gDeath.robotBrokeAfter = true;
    }
    if (gDeath.robotBrokeAfter && (playerFlagsWord(hero) & PF_PRIZE_PENDING)) gDeath.goldRemote = true;
    const bool seen = since >= 80 && (!inCity(gDeath.blow) || gDeath.robotWalksAgain) &&
                      (gDeath.blow != Blow::kCityBolt || gDeath.goldRemote);
    if (seen || since > 2 * int32_t(kDemoCityFrames)) demoEndRun();
}

// The city walk without its tail whips and without the ENTER of the tally: a player who never whips
// the robot.
std::string cityWalkWithoutWhips() {
    std::istringstream in(demoCityWalkScript());
    std::string out, line;
    while (std::getline(in, line)) {
        const bool whip = line.size() >= 2 && line.compare(line.size() - 2, 2, " K") == 0;
        if (!whip && line.find("0x0D") == std::string::npos) out += line + "\n";
    }
    return out;
}

class DemoBossDeath : public DemoSoundBoot, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DemoBossDeath, TheBeatenHeroComesBackWithALifeFewerAndTheFightGoesOn) {
    const DeathCase& c = GetParam();
    const bool city = inCity(c.blow);
    bootLevel = city ? kDemoCityLevel : kDemoFinalLevel;
    std::string error;
    const std::string script = c.blow == Blow::kCityBolt ? cityWalkWithoutWhips()
                               : city                    ? demoCityWalkScript()
                                                         : demoFinalWalkScript();
    ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
    gDeath = DeathWatch{};
    gDeath.blow = c.blow;
    // Ended by the watch once it has seen what it waits for.
    boot(4 * int32_t(kDemoCityFrames) + kFinalStagesBy, observeDeath);

    if (c.blow != Blow::kCityBolt) {
        ASSERT_GE(gDeath.blowFrame, 0) << "the boss never reached the moment";
    }
    ASSERT_GE(gDeath.deathFrame, 0) << "the hero never died";
    EXPECT_FALSE(gDeath.heldFrozen);
    ASSERT_GE(gDeath.backFrame, 0) << "the hero never came back";
    EXPECT_LE(gDeath.backFrame - gDeath.deathFrame, returnBound());
    EXPECT_EQ(gDeath.livesBack, gDeath.livesBefore - 1);
    EXPECT_TRUE(gDeath.backAtStart);
    EXPECT_GE(gDeath.heroPixelsBack, kHeroPixels) << "the camera shows the hero back";
    if (!city) return;
    EXPECT_GE(gDeath.walked, kWalkedAtLeast) << "the stick walks him";
    EXPECT_TRUE(gDeath.robotWalksAgain) << "the fight starts again";
    if (c.blow != Blow::kCityBolt) return;
    EXPECT_TRUE(gDeath.robotBrokeAfter);
    EXPECT_TRUE(gDeath.goldRemote);
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, DemoBossDeath,
    ::testing::Values(DeathCase{"CityByTheBoltFromTheRoof", Blow::kCityBolt},
                      DeathCase{"CityWhileTheRobotWalks", Blow::kCityWalking},
                      DeathCase{"CityWhileTheRobotCharges", Blow::kCityCharging},
                      DeathCase{"CityWhileTheRobotShootsFromTheRoof", Blow::kCityShootingFromTheRoof},
                      DeathCase{"CityWhileTheRobotReelsFromItsFirstHit", Blow::kCityReelingFromItsFirstHit},
                      DeathCase{"CityByTheLandingWithTheHeroInTheAir", Blow::kCityLandingOnAHeroInTheAir},
                      DeathCase{"FinalInTheVillainsSwoop", Blow::kFinalSwoop},
                      DeathCase{"FinalInTheVillainsSecondStage", Blow::kFinalSecondStage}),
    CaseName());

} // namespace
