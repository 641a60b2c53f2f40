// What the demo's themed levels build alike: a type the hero's collision pass meets, a flat pad whose top
// face the hero walks on, solid slabs to stand on, the end television that ends a level, and a walk's
// input script from the keys it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"

// The start of a demo level's start signal: `soundStartSequence` (0, 0), which plays the level's CD
// track unless it is playing already. A respawn runs the start signal again, so the music that the
// death stopped starts again from the track's start.
SignalStream demoMusicStart();

// A type of one box model of that half size and colour, with a collision sphere of twice the half size
// at its centre, in the buckets the hero's collision pass tests.
ScriptTypeSpec demoTouchableType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims = {});

// Adds `type` with one flat box model from 20 below the floor up to `top`, `half` x and y each way, whose
// top is a face (contact kind 2) the hero stands on. Returns the type's ObjectDef.
uint32_t demoPadType(ScriptLevelWriter& lv, ScriptTypeSpec type, const std::array<int16_t, 2>& half, int16_t top,
                     uint32_t colour);

// A type whose models are solid slabs to stand on, `half` across each way and `depth` deep, their tops at
// the object's position: one slab a colour, in model slots 0, 1, ... Returns the ObjectDef's offset.
uint32_t demoSlabType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t half,
                      int16_t depth, const std::vector<uint32_t>& colours);

// 16-bit words as the 32-bit type-data words the level writer lays out (a zero pads an odd count).
std::vector<uint32_t> typeWords16(const std::vector<int16_t>& words);

// A key the walk holds: pressed at frame `from`, released at `to`.
struct DemoKeyHold {
    const char* key;
    uint32_t from, to;
};
// The input script of a walk: the comment lines, then the presses and releases of `holds` in frame order.
std::string demoKeyScript(const std::string& comment, const std::vector<DemoKeyHold>& holds);

// The end television that ends a level: the television, its button plate, the red remote shown in front
// of it, its screen and the remote's sparkle. Stepping on the plate takes the remote and ends the level
// through the hero's exit walk and the level-complete tally; ENTER then leaves for the hub.
// The plate lies in front of the television (television-local y from kDemoEndTvPlateNear to
// kDemoEndTvPlateFar), across the spot where the exit walk stops the hero. It is thin: the hero keeps
// standing on the floor, and its box starts just above the floor, so that the ground probe (clipped at
// the floor) meets it from outside.
inline constexpr int16_t kDemoEndTvPlateNear = -700, kDemoEndTvPlateFar = -430;
inline constexpr int16_t kDemoEndTvPlateHalfWidth = 220;
inline constexpr int16_t kDemoEndTvPlateHeight = 16, kDemoEndTvPlateBoxBottom = 2;
// The five types, in the order they are added: name, ObjectDef flags and script name (none when empty).
struct DemoEndTvType {
    const char* name;
    uint32_t flags;
    const char* script;
};
extern const std::array<DemoEndTvType, 5> kDemoEndTvTypes;
// The two models of a button plate type (ObjectDef `def`), up and pressed: a thin plate on the floor
// (at `floorZ` in its owner's frame) from (-half, nearY) to (half, farY), kDemoEndTvPlateHeight high, with
// the box the hero's ground probe stands on (from kDemoEndTvPlateBoxBottom up); `radius` is the models'
// sphere.
void demoButtonPlateModels(ImageWriter& w, uint32_t def, int16_t half, int16_t nearY, int16_t farY, int16_t floorZ,
                           int16_t radius);
// Writes the five types' models (for their ObjectDefs `defs`, in kDemoEndTvTypes' order) and the block
// of the television placement `tv`, which holds `remote`: the red remote's bit in the level's byte.
void demoEndTvWrite(ImageWriter& w, const std::array<uint32_t, 5>& defs, uint32_t tv, uint16_t remote,
                    int16_t plateHalfWidth = kDemoEndTvPlateHalfWidth);
// The block of a television placement `tv`: its remote's bit, and its gate: the logic variable that
// opens it (0: none, open).
void demoEndTvBlock(ImageWriter& w, uint32_t tv, uint16_t remote, uint16_t gate = 0);
// A level's end television: adds the five types, places the television at `at` facing `yaw` (12-bit:
// 0 faces -y, toward a hero walking up +y) and writes it with demoEndTvWrite, holding the red remote of
// the level's first mission (bit 0). The hero walks onto the plate from the front; the exit walk then
// stops him 575 in front of the television. A level of more than one mission (`missions`, see
// demoMissions) also gets the closed televisions of its further missions (kDemoMissionTvs), each with
// the hint signal that opens it. Returns the number of placements added, in order. The plates are
// `plateHalfWidth` across each way.
uint32_t demoEndTv(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at, int16_t yaw, int32_t missions = 1,
                   int16_t plateHalfWidth = kDemoEndTvPlateHalfWidth);

// A level's missions: one a red remote of the level (the level table's count), at least one and at
// most kDemoMissionsMax. Mission 1 is won at the level's end television. Mission m > 1 is won at a
// television of its own (kDemoMissionTvs[m - 2]) that stands beside the corridor's start, outside its
// wall, facing across the corridor, so that its plate lies across the walk's line and the camera behind
// the hero never looks through the television at him; it holds the remote of bit m - 1 and stays closed
// (its gate is the mission's logic variable, with no remote shown) until the level's hint signal m (run
// when the player picks hint m on the hint screen before the level) sets that variable. Mission 2's
// plate (as wide as the level's end television's, it runs along the walk) ends kDemoMissionPlateReach
// past the start (demoMissionTvY), so the hero starts on it: once it opens (and its remote has grown) he
// takes its remote where he stands. Mission 3's stands on the other side, its plate kDemoMissionPlateGap
// past mission 2's, reaching under the corridor's step, just ahead of the start: the hero walks up (W)
// onto it. Closed, a plate is
// only a thin step on the floor that does not lift the hero: the levels' own walks cross both.
int32_t demoMissions(const char* level);
inline constexpr int32_t kDemoMissionsMax = 3;
// The gates: level logic variables no script of the demo's levels reads (31 arms the cartoon rocket; the
// title's and the hub's are their own levels').
inline constexpr uint16_t kDemoMissionLogic = 29, kDemoMission3Logic = 30;
// The televisions stand kDemoMissionTvX from the walk's line (the corridor's wall stands at 512, the
// television's box reaches 140 to either side of its place), facing the line (12-bit yaw: 1024 faces
// +x, 3072 faces -x); the plate then reaches from 80 the other side of the line to 190 this side.
inline constexpr int16_t kDemoMissionTvX = 620, kDemoMissionPlateReach = 60, kDemoMissionPlateGap = 20;
struct DemoMissionTv {
    int16_t x;
    int16_t yaw;
    uint16_t logic;
};
inline constexpr DemoMissionTv kDemoMissionTvs[kDemoMissionsMax - 1] = {
    {kDemoMissionTvX, 3072, kDemoMissionLogic}, {int16_t(-kDemoMissionTvX), 1024, kDemoMission3Logic}};
// The y of mission m's television (m > 1) in a level whose plates are `plateHalfWidth` across each way.
int16_t demoMissionTvY(int32_t mission, int16_t plateHalfWidth);
// The walk of mission m > 1 from the level's first frame: mission 2's hero stands on the plate and
// ENTER leaves the tally for the hub (kDemoMissionEnter); mission 3's waits for its remote to grow,
// holds W from kDemoMission3WalkFrom to kDemoMission3WalkTo onto its plate (he meets it some 15 frames
// on, and the exit walk takes over), and ENTER at kDemoMission3Enter leaves the tally.
// demoMissionFrames: the frames mission m's walk runs.
std::string demoMissionWalk(int32_t mission);
uint32_t demoMissionFrames(int32_t mission);
inline constexpr uint32_t kDemoMissionEnter = 120;
inline constexpr uint32_t kDemoMissionFrames = kDemoMissionEnter + 10;
inline constexpr uint32_t kDemoMission3WalkFrom = 40, kDemoMission3WalkTo = 60, kDemoMission3Enter = 200;

// The last leg of a walk that ends its level at an end television: W held from `from` to `to` carries
// the hero onto the plate (the exit walk and the tally follow), with the keys of `steer` held beside it,
// and ENTER at `enter` leaves the tally for the hub. The lines of an input script, in frame order, to be
// appended to the walk's.
std::string demoEndTvWalk(uint32_t from, uint32_t to, uint32_t enter, std::vector<DemoKeyHold> steer = {});
