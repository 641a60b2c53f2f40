// The demo's city arena under its own walk: the boss's jet, lit while it charges and while it leaps, is
// held where the matrix of the robot's model segment 0 puts it (the offset (0, 8, 116) turned by that
// matrix from the segment's place, plus how far the robot moved this frame), not at a fixed offset from
// the robot, and goes out once the robot has left the charge. The robot's first charge runs out short
// of the hero, so it leaps onto a roof and shoots at him from there while a building stands between
// them: the beam ends where it enters that building's box, and the hero loses no hit point to it. Its
// leaps end where it touches down: on the roof it aimed for, or on the street after a jump down. The
// boss camera shows the hero throughout, and the robot whenever it stands near enough to be framed.
#include "tools/lib/demo_vuzzil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/vuzzil/building.h"
#include "game/scripts/vuzzil/mecha.h"
#include "game/shell/gamemode.h"
#include "platform/glide/glide.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

constexpr int32_t kJetOffset[3] = {0, 8, 116};
constexpr int32_t kLeapAnim = 0, kChargeAnim = 1;
// The building model's box: its half widths across, its height twice the third half, and the damage
// picture hung 2 units before its front face.
constexpr int32_t kPictureGap = 2;

struct JetWatch {
    bool havePrev = false;
    MatrixRecord prevSegment{}; // segment 0 of the robot as last drawn
    SVector prevRobot{};        // the robot's place then
    int checked = 0;            // frames the lit jet was compared with the segment
    int leapChecked = 0;        // of those, frames in the leap
    int worst = 0;              // the largest difference on any axis
    int offFixed = 0;           // frames on which the segment's place is 3 or more from robot + offset
};
JetWatch gJet;

void observeJet(GameState*) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    if (robot == nullptr) return;
    Object* jet = objectRefGet(m.jet);
    const bool leaping = robot->state() == MECHA_LEAP;
    if (jet != nullptr && gJet.havePrev && (robot->anim == kChargeAnim || leaping)) {
        const MatrixRecord& s = gJet.prevSegment;
        int32_t want[3], fixed[3];
        const int16_t robotAt[3] = {robot->pos.x, robot->pos.y, robot->pos.z};
        const int16_t before[3] = {gJet.prevRobot.x, gJet.prevRobot.y, gJet.prevRobot.z};
        const int16_t jetAt[3] = {jet->pos.x, jet->pos.y, jet->pos.z};
        for (int i = 0; i < 3; ++i) {
            int32_t turned = 0;
            for (int j = 0; j < 3; ++j)
                turned += s.m[i][j] * kJetOffset[j];
            want[i] = s.t[i] + turned / 4096 + (robotAt[i] - before[i]);
            fixed[i] = robotAt[i] + kJetOffset[i];
        }
        int diff = 0, fromFixed = 0;
        for (int i = 0; i < 3; ++i) {
            diff = std::max(diff, std::abs(jetAt[i] - want[i]));
            fromFixed = std::max(fromFixed, std::abs(want[i] - fixed[i]));
        }
        ++gJet.checked;
        if (leaping) ++gJet.leapChecked;
        gJet.worst = std::max(gJet.worst, diff);
        if (fromFixed >= 3) ++gJet.offFixed;
        EXPECT_FALSE(jet->flags & OBJ_HIDDEN);
    }
    gJet.havePrev = robot->segmentXforms != nullptr && objectModel(robot) != nullptr;
    if (gJet.havePrev) {
        gJet.prevSegment = robot->segmentXforms[0];
        gJet.prevRobot = robot->pos;
    }
}

// The beam while a bolt is out: where it ended, at which building, and the hero's hit points.
struct BeamWatch {
    int frames = 0;     // frames a bolt was out
    int atBuilding = 0; // frames its end lay on the box face of a building other than the robot's stand
    int beforeHero = 0; // frames its end lay nearer to the robot than the hero does
    int hitPointsAtFirst = -1;
    int hitPointsLost = 0; // hit points lost while a bolt was out
    int stoppedAtHits = 0; // the hit count of the building it stopped at, while the bolt was out
};
BeamWatch gBeam;

// The box of the demo's building `i`, on the ground at its placement.
void buildingBox(int i, int32_t lo[3], int32_t hi[3]) {
    const int16_t* at = kDemoCityBuildingAt[i];
    const int16_t* half = kDemoCityBuildingHalf;
    lo[0] = at[0] - half[0], hi[0] = at[0] + half[0];
    lo[1] = at[1] - half[1] - kPictureGap, hi[1] = at[1] + half[1];
    lo[2] = at[2], hi[2] = at[2] + 2 * half[2];
}

void observeBeam(GameState* gs) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    Object* bolt = objectRefGet(m.bolt);
    Object* hero = gs->player;
    if (robot == nullptr || bolt == nullptr || hero == nullptr) return;
    ++gBeam.frames;
    if (gBeam.hitPointsAtFirst < 0) gBeam.hitPointsAtFirst = gs->hitPoints;
    gBeam.hitPointsLost = gBeam.hitPointsAtFirst - gs->hitPoints;
    const int32_t* end = scriptData<BoltData>(bolt).fixed;
    for (int i = 0; i < 3; ++i) {
        if (m.buildings.size() <= size_t(i) || m.buildings[size_t(i)] == m.standingOn) continue;
        int32_t lo[3], hi[3];
        buildingBox(i, lo, hi);
        bool inside = true, onFace = false;
        for (int a = 0; a < 3; ++a) {
            inside = inside && end[a] >= lo[a] - 1 && end[a] <= hi[a] + 1;
            onFace = onFace || std::abs(end[a] - lo[a]) <= 1 || std::abs(end[a] - hi[a]) <= 1;
        }
        if (inside && onFace) {
            ++gBeam.atBuilding;
            gBeam.stoppedAtHits = std::max(gBeam.stoppedAtHits, buildingHits(m.buildings[size_t(i)]));
        }
    }
    const auto far = [&](int32_t x, int32_t y) {
        const int64_t dx = x - robot->pos.x, dy = y - robot->pos.y;
        return dx * dx + dy * dy;
    };
    if (far(end[0], end[1]) < far(hero->pos.x, hero->pos.y)) ++gBeam.beforeHero;
}

// The jet after the charges: once the robot has charged, each frame it has been out of the jet's lit
// animations for a frame already, the jet is playing out (state 2) or gone; `out` counts the jets that
// played out and went, `burningWhenOut` the frames a jet still burned or held there.
struct JetOutWatch {
    bool charged = false;
    bool unlitBefore = false;
    bool playingOut = false;
    int out = 0;
    int burningWhenOut = 0;
};
JetOutWatch gJetOut;

bool jetLitBy(const Object* robot) {
    return robot->anim == kChargeAnim ||
           (robot->anim == kLeapAnim && robot->frame >= 13 && robot->frame <= 53);
}

void observeJetOut(GameState*) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    if (robot == nullptr) return;
    gJetOut.charged = gJetOut.charged || robot->state() == MECHA_CHARGING;
    Object* jet = objectRefGet(m.jet);
    const bool unlit = !jetLitBy(robot);
    if (gJetOut.charged && unlit && gJetOut.unlitBefore && jet != nullptr && jet->state() != 2)
        ++gJetOut.burningWhenOut;
    if (gJetOut.charged && gJetOut.playingOut && jet == nullptr) ++gJetOut.out;
    gJetOut.playingOut = jet != nullptr && jet->state() == 2;
    gJetOut.unlitBefore = unlit;
}

// The ends of the leaps: each leap the robot leaves stands it on its roof's top (the waypoint it aimed
// for) or, after a jump down, on the street.
struct LandingWatch {
    bool leaping = false, jumpingDown = false;
    Placement* roof = nullptr;
    int roofLandings = 0, streetLandings = 0;
    int elsewhere = 0;       // leaps that ended anywhere else
    int walkedOffStreet = 0; // frames the robot walked above the street after a jump down
    bool downOnStreet = false;
    int longestLeap = 0, leapFrames = 0;
};
LandingWatch gLanding;

void observeLandings(GameState*) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    if (robot == nullptr) return;
    const bool leaping = robot->state() == MECHA_LEAP;
    if (leaping) {
        if (!gLanding.leaping) gLanding.leapFrames = 0;
        gLanding.longestLeap = std::max(gLanding.longestLeap, ++gLanding.leapFrames);
        gLanding.jumpingDown = (m.flags & MF_JUMP_DOWN) != 0;
        gLanding.roof = m.roofTarget != nullptr ? m.roofTarget : gLanding.roof;
    } else if (gLanding.leaping) {
        if (gLanding.jumpingDown && robot->pos.z == 0) {
            ++gLanding.streetLandings;
            gLanding.downOnStreet = true;
        } else if (!gLanding.jumpingDown && m.standingOn == gLanding.roof && gLanding.roof != nullptr &&
                   robot->pos.z == 2 * kDemoCityBuildingHalf[2]) {
            ++gLanding.roofLandings;
        } else {
            ++gLanding.elsewhere;
        }
        gLanding.roof = nullptr;
    }
    if (gLanding.downOnStreet && (robot->state() == MECHA_WALK || robot->state() == MECHA_WALK_START) &&
        robot->pos.z != 0)
        ++gLanding.walkedOffStreet;
    gLanding.leaping = leaping;
}

// The picture while the boss camera holds (in play, camera mode 8, the fight not over), sampled every
// 40 frames from frame 30: the hero's green and, while the robot is shown within 2800 of him, the
// robot's purple. (The camera looks down 372 at a point near the hero from behind him: a robot farther
// off stands above the picture's top edge.)
struct PictureWatch {
    int sampled = 0, withHero = 0, robotDue = 0, withRobot = 0;
};
PictureWatch gPicture;
constexpr int kHeroPixels = 200, kRobotPixels = 500, kRobotFramedWithin = 2800;

void observePicture(GameState* gs) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    Object* hero = gs->player;
    const uint32_t frame = gs->frameCount - 1; // the frame just presented
    if (robot == nullptr || hero == nullptr || frame < 30 || (frame - 30) % 40 != 0) return;
    if (gs->gameMode != GAME_MODE_PLAY || gs->camera == nullptr || gs->camera->mode != CAMERA_MODE_HELD ||
        robot->state() == MECHA_DONE)
        return;
    const uint16_t* px = glideFrontBuffer();
    const int n = glideScreenWidth() * glideScreenHeight();
    const int green = demoGreenPixels();
    int purple = 0;
    for (int i = 0; i < n; ++i) {
        const int r = (px[i] >> 11) << 3, g = ((px[i] >> 5) & 63) << 2, b = (px[i] & 31) << 3;
        if (r >= g + 16 && b >= g + 16) ++purple;
    }
    ++gPicture.sampled;
    if (green >= kHeroPixels) ++gPicture.withHero;
    const int64_t dx = robot->pos.x - hero->pos.x, dy = robot->pos.y - hero->pos.y;
    if (!(robot->flags & OBJ_HIDDEN) &&
        dx * dx + dy * dy < int64_t(kRobotFramedWithin) * kRobotFramedWithin) {
        ++gPicture.robotDue;
        if (purple >= kRobotPixels) ++gPicture.withRobot;
    }
}

void observeCity(GameState* gs) {
    observeJet(gs);
    observeBeam(gs);
    observeJetOut(gs);
    observeLandings(gs);
    observePicture(gs);
}

class DemoVuzzil : public DemoSoundBoot {
  protected:
    // The level's own walk, watched from its first frame to its last. Every watch records in the one
    // pass, so a test process plays it once and the later tests read what it recorded.
    void playWalk() {
        static bool played = false;
        if (played) return;
        played = true;
        bootLevel = kDemoCityLevel;
        std::string error;
        ASSERT_TRUE(headlessParseScript(demoCityWalkScript(), input, error)) << error;
        gJet = JetWatch{};
        gBeam = BeamWatch{};
        gJetOut = JetOutWatch{};
        gLanding = LandingWatch{};
        gPicture = PictureWatch{};
        boot(int(kDemoCityFrames), observeCity);
    }
};

TEST_F(DemoVuzzil, TheJetOfAChargingBossIsHeldAtItsSegmentZeroMatrix) {
    playWalk();
    // The charges and the leaps of the walk light the jet for many frames.
    EXPECT_GE(gJet.checked, 20);
    EXPECT_GE(gJet.leapChecked, 10);
    // Rounding of the turned offset (a quarter of a unit per axis at most) and nothing more.
    EXPECT_LE(gJet.worst, 1);
    // The second charge comes at the hero turned well off the robot's starting heading: there the
    // segment's matrix puts the jet away from a fixed offset, so a jet placed by one would fail above.
    EXPECT_GE(gJet.offFixed, 5);
}

TEST_F(DemoVuzzil, TheBeamFromTheRoofStopsAtTheBuildingBetweenTheBossAndTheHero) {
    playWalk();
    // The bolt stays out for its holding animation (ten frames); on every one of them the beam ends
    // on a face of another building's box, short of the hero, and the hero is not hurt by it.
    EXPECT_GE(gBeam.frames, 10);
    EXPECT_EQ(gBeam.atBuilding, gBeam.frames);
    EXPECT_EQ(gBeam.beforeHero, gBeam.frames);
    EXPECT_EQ(gBeam.hitPointsLost, 0);
    // The building the beam stopped at took its hit.
    EXPECT_GE(gBeam.stoppedAtHits, 1);
}

TEST_F(DemoVuzzil, TheJetGoesOutAfterACharge) {
    playWalk();
    EXPECT_GE(gJetOut.out, 1);
    EXPECT_EQ(gJetOut.burningWhenOut, 0);
}

TEST_F(DemoVuzzil, ItsLeapsEndOnTheRoofAndAfterAJumpDownOnTheStreet) {
    playWalk();
    EXPECT_GE(gLanding.roofLandings, 1);
    EXPECT_GE(gLanding.streetLandings, 1);
    EXPECT_EQ(gLanding.elsewhere, 0);
    EXPECT_EQ(gLanding.walkedOffStreet, 0);
    // A leap is one leap animation (60 frames) and a little turning: none hangs on.
    EXPECT_LE(gLanding.longestLeap, 90);
}

TEST_F(DemoVuzzil, TheBossCameraShowsTheHeroAndTheRobot) {
    playWalk();
    EXPECT_GE(gPicture.sampled, 10);
    EXPECT_EQ(gPicture.withHero, gPicture.sampled);
    EXPECT_GE(gPicture.robotDue, 6);
    EXPECT_EQ(gPicture.withRobot, gPicture.robotDue);
}

} // namespace
