// The small enemies several themes share: the flying insect that patrols its spline and chases the hero
// inside its rectangle, the crawler that curls up at a first attack, the robot that switches animations
// at listed key times and takes a number of hits, and the villain's agent (a spline walker in one theme
// string, a pacer or chaser that is vulnerable in some frames elsewhere).
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

extern const ObjectScript kBugRows[];
extern const ObjectScript kCrawlerRows[];
extern const ObjectScript kGnrobotRows[];
extern const ObjectScript kQoraRows[];

// Flying insect: states, and its parameter block (i16 fields at these offsets, 12 bytes).
enum BugState : int32_t { BUG_PATROL = 0, BUG_TURNING = 1, BUG_CHASING = 2 };
namespace bugp {
inline constexpr uint32_t kHeight = 0, kX0 = 2, kY0 = 4, kX1 = 6, kY1 = 8, kChaseSpeed = 10, kBytes = 12;
} // namespace bugp
inline constexpr int16_t kBugPatrolSpeed = 24;
inline constexpr int16_t kBugDefaultHeight = 150;
inline constexpr int16_t kBugDefaultReachX = 1280, kBugDefaultReachY = 1920;
inline constexpr int16_t kBugDefaultChaseSpeed = 64;
inline constexpr int16_t kBugLostDelay = 60; // frames without a new chase after leaving the rectangle
inline constexpr int16_t kBugHurtDelay = 90; // the same after hurting the hero
void bugInit(Object* obj, GameState* gs);
void bugProcess(Object* obj, GameState* gs);
void bugCollide(Object* obj, GameState* gs);
// The insect's fields as the tests read them.
struct BugView {
    int16_t height, speed, delay, x0, y0, x1, y1, chaseSpeed;
};
BugView bugView(Object* obj);

// Crawler.
enum CrawlerState : int32_t { CRAWLER_CRAWLING = 0, CRAWLER_CURLING = 1, CRAWLER_CURLED = 2 };
void crawlerInit(Object* obj, GameState* gs);
void crawlerProcess(Object* obj, GameState* gs);
void crawlerCollide(Object* obj, GameState* gs);

// Robot: parameter block {u8 base animation, u8, i16 hit points, u32 n, n x {i16 key time, u8
// animation, u8}}.
namespace robotp {
inline constexpr uint32_t kBaseAnim = 0, kHitPoints = 2, kCount = 4, kEntries = 8, kEntryBytes = 4;
} // namespace robotp
void gnrobotInit(Object* obj, GameState* gs);
void gnrobotProcess(Object* obj, GameState* gs);
void gnrobotCollide(Object* obj, GameState* gs);
int32_t gnrobotHitPoints(Object* obj);

// Agent: parameter block {i16 mode, i16 speed} and type data {i16 period, i16 phase, i16 chase step}.
namespace agentp {
inline constexpr uint32_t kMode = 0, kSpeed = 2, kBytes = 4;
inline constexpr uint32_t kPeriod = 0, kPhase = 2, kChaseStep = 4, kTypeDataBytes = 6;
} // namespace agentp
inline constexpr int16_t kAgentModePacer = 1, kAgentModeChaser = 2;
inline constexpr int32_t kAgentClockUnit = 128; // clock units of one step
// The theme string in which the agent is a plain spline walker.
inline constexpr char kAgentWalkerTheme[] = "horror_____";
// Flag byte.
enum AgentFlags : uint8_t {
    AGENT_HAS_KEYS = 0x1,
    AGENT_VULNERABLE = 0x2,
    AGENT_BACKWARD = 0x4,
    AGENT_CHASING = 0x8,
    AGENT_AT_END = 0x10,
    AGENT_FALLING = 0x80,
};
// Animations.
enum AgentAnim : uint8_t {
    AGENT_WALK_A = 0,
    AGENT_WALK_B = 1,
    AGENT_FALL = 2,
    AGENT_STEP = 3,
    AGENT_GET_UP = 5,
};
void qoraInit(Object* obj, GameState* gs);
void qoraProcess(Object* obj, GameState* gs);
void qoraCollide(Object* obj, GameState* gs);
struct AgentView {
    int32_t clock, speed, counter;
    uint8_t keyDuration, mode, flags;
    int16_t turnOffset;
    bool walker;
};
AgentView qoraView(Object* obj);
