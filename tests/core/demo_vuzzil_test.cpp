// The demo's city arena under its own walk: the boss's jet, lit while it charges, is held where the
// matrix of the robot's model segment 0 puts it (the offset (0, 8, 116) turned by that matrix from the
// segment's place, plus how far the robot moved this frame), not at a fixed offset from the robot.
// The walk's whips meet both charges and each hit clears the charge count, so the robot walks on after
// each and never reaches its leap or the roof it would shoot from: the jet is seen lit by the charges.
#include "tools/lib/demo_vuzzil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/vuzzil/mecha.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"

namespace {

constexpr int32_t kJetOffset[3] = {0, 8, 116};
constexpr int32_t kChargeAnim = 1;

struct JetWatch {
    bool havePrev = false;
    MatrixRecord prevSegment{}; // segment 0 of the robot as last drawn
    SVector prevRobot{};        // the robot's place then
    int checked = 0;            // frames the lit jet was compared with the segment
    int worst = 0;              // the largest difference on any axis
    int offFixed = 0;           // frames on which the segment's place is 3 or more from robot + offset
};
JetWatch gJet;

void observeJet(GameState*) {
    MechaData& m = mechaRecord();
    Object* robot = objectRefGet(m.robot);
    if (robot == nullptr) return;
    Object* jet = objectRefGet(m.jet);
    if (jet != nullptr && gJet.havePrev && robot->anim == kChargeAnim) {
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

class DemoVuzzil : public DemoSoundBoot {};

TEST_F(DemoVuzzil, TheJetOfAChargingBossIsHeldAtItsSegmentZeroMatrix) {
    bootLevel = kDemoCityLevel;
    std::string error;
    ASSERT_TRUE(headlessParseScript(demoCityWalkScript(), input, error)) << error;
    gJet = JetWatch{};
    boot(int(kDemoCityFrames), observeJet);
    // Both charges of the walk light the jet for many frames.
    EXPECT_GE(gJet.checked, 20);
    // Rounding of the turned offset (a quarter of a unit per axis at most) and nothing more.
    EXPECT_LE(gJet.worst, 1);
    // The second charge comes at the hero turned well off the robot's starting heading: there the
    // segment's matrix puts the jet away from a fixed offset, so a jet placed by one would fail above.
    EXPECT_GE(gJet.offFixed, 5);
}

} // namespace
