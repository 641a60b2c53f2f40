// The demo's final arena ("final01", theme "final___"): a wide floor round the arena centre, the villain
// hovering at its rim with two poppers beside the centre. The hero waits near the centre, so that each
// swoop at him crosses the inner circle: three hits, and the villain floats to the centre and collapses
// into its second stage, while the hero steps out of its reach. Each slam smashes a raised popper and
// brings a television down onto the villain; the third ends it, and the game goes on to its ending
// ("map8": the credits), from which JUMP leads back to the title.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/final/fqor.h"
#include "game/scripts/final/qorzull.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

inline constexpr const char* kDemoFinalLevel = "final01";
inline constexpr const char* kDemoFinalTvPrefix = "final0";
inline constexpr int16_t kDemoFinalLevelNumber = 1;
// The arena's floor reaches this far from the centre each way, past the villain's outer ring.
inline constexpr int16_t kDemoFinalArenaHalf = 4096;
// The hero starts this far from the centre (toward +y), inside the inner circle but off the centre
// (the barrage's bombs aim at least 1200 from the centre, away from him), facing the villain.
inline constexpr int16_t kDemoFinalStartOffset = 300;
inline constexpr int16_t kDemoFinalVillainAt[3] = {kArenaX, int16_t(kArenaY - 3000), 600};
// The poppers stand within a slam's reach (400) of the centre, left and right of it.
inline constexpr int16_t kDemoFinalPopperOffset = 300;

DemoLevelFiles demoFinalFiles();

// The scripted walk ("final01.input"): the hero waits through the first stage; S (back, away from the
// centre under the collapse's camera) held over kDemoFinalStepOut while the villain collapses takes him
// out of the second stage's inner ring; J on the credits goes back to the title.
inline constexpr uint32_t kDemoFinalStepOut[2] = {1200, 1280};
inline constexpr uint32_t kDemoFinalCreditsJump = 3300;
inline constexpr uint32_t kDemoFinalFrames = 3360;
// Where the won fight leads: the ending's credits, then the title.
inline constexpr const char* kDemoFinalEndsIn = "map8 map7";
std::string demoFinalWalkScript();

// The walk meets the barrage's bursting bombs, the villain's second stage and the televisions that fall
// onto it (their script words 9 stay 0: they are seen at all; the objects are counted by pool slot,
// which the bombs' blasts and the televisions share one after another). The third television's win
// shows in the levels the walk goes on to.
// Readers of the fight's own records: the hits the villain's first stage has taken, and the
// televisions that have struck its second stage.
int32_t demoFinalVillainHits(Object* obj);
int32_t demoFinalStrikes(Object* obj);

inline constexpr DemoMeeting kDemoFinalMeetings[] = {
    {"qorxpl__", 0, 2, "the barrage's bombs bursting"},
    {"qorzull_", 3, 1, "the villain hit three times", demoFinalVillainHits},
    {"fqor____", 0, 1, "the villain's second stage"},
    {"finltv__", 0, 1, "a television falling onto the villain"},
    {"fqor____", 3, 1, "three televisions striking the second stage", demoFinalStrikes},
};
