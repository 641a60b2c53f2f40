// The demo's themed levels, one row each: the level's file name, the hub television that leads to it
// (its name and number make the level's name), the level's files and the scripted walk through it. The
// hub places one television a row; the demo data writes each row's level, sound bank and walk
// ("<level>.input"); each row's walk is kept as a golden state trace and run through the built vuz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/lib/demodata.h"

struct Object;

// What a walk meets: at least `objects` objects of the type named `type` are seen in script state
// `state` on some frame of the walk (a lamp lit, an enemy hit, a platform moving). A type that keeps its
// state in a record of its own, not in script word 9, names the reader of that state in `read`; a reader
// may also tell a motion (the object rose this frame) where the state alone does not show it.
struct DemoMeeting {
    const char* type; // the type's 8-character name
    int32_t state;
    uint32_t objects;
    const char* what;                   // said when the walk misses it
    int32_t (*read)(Object*) = nullptr; // what is compared with `state`; script word 9 when null
};

// Whether `obj` is of the meeting's type and shows its state now.
bool demoMeetingSeen(const DemoMeeting& meeting, Object* obj);
// A reader for meetings: 1 when the object rose during this frame's process step, else 0.
int32_t demoObjectRose(Object* obj);

struct DemoThemeLevel {
    const char* level;    // "horror2": level/horror2.dfx, audio/horror2.tad, horror2.input
    const char* tvPrefix; // the television's level name and number ("horror", 2)
    int16_t tvNumber;
    DemoLevelFiles (*files)();
    std::string (*walk)(); // the input script of the walk
    uint32_t walkFrames;   // game frames the walk runs
    std::span<const DemoMeeting> meetings;
    // The levels the walk goes on to, in order, when it wins its level (a boss's prize and the tally,
    // then the hub; or the game's ending, its credits and then the title), separated by spaces; the last
    // is the level it ends in. Null: the walk stays in its own level to the end.
    const char* endsIn = nullptr;
};

std::span<const DemoThemeLevel> demoThemeLevels();
// The level-table index of row `row`'s television's level ("%s%d" of its prefix and number), -1 for a
// level outside the table.
int32_t demoThemeLevelIndex(size_t row);
// The level a row's walk ends in: the last of its `endsIn`, or its own level.
std::string demoThemeLastLevel(const DemoThemeLevel& theme);

// The hub's television of row `row`: its type's name ("bobbox__", the type of the televisions walked
// into, for an ordinary level; a type of its own for a boss level's) and where it stands. The
// televisions line the hub's walk from its first television on (the first row's across the walk from
// it), left and right in turn, away from the line the hero walks: first the rows of ordinary levels in
// table order,
// then, behind the hub's gates, the boss levels' (the level table's levels 26..29) in wings:
//   gate 18 (14 red remotes)                          -> levels 26 and 27
//   gates 16 and 17 (the bosses of 26 and 27 beaten)  -> level 28
//   gates 19 and 20 (the boss of 28 beaten, 26 red)   -> level 29
// so each gate opens before the boss television behind it can, and every boss television lies behind
// a gate. A row whose level is not in the level table counts as an ordinary level.
std::string demoThemeTvType(size_t row);
void demoThemeTvAt(size_t row, int16_t at[3]);
// Whether row `row`'s level is a boss level (its television stays closed until its logic variable
// opens it).
bool demoThemeIsBoss(size_t row);

// A gate of the hub: a wall across the walk at `y` that stands until logic variable `logic` (16..20)
// opens it, in the order the walk meets them.
struct DemoHubGate {
    uint32_t logic;
    int16_t y;
};
std::span<const DemoHubGate> demoHubGates();
// The hub's walk: the hero walks along x = 0; the televisions stand kDemoHubTvSideX to either side.
inline constexpr int16_t kDemoHubTvSideX = 400;
// The far end of the hub's walk: televisions and gates lie short of it.
inline constexpr int16_t kDemoHubWalkEnd = -600;
