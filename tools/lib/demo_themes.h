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
// The level a row's walk ends in: the last of its `endsIn`, or its own level.
std::string demoThemeLastLevel(const DemoThemeLevel& theme);

// The hub's television of row `row`: its type's name (a type a row) and where it stands. The
// televisions line the hub's walk beyond its first television, left and right in turn, away from the
// line the hero walks from the start to the first.
std::string demoThemeTvType(size_t row);
void demoThemeTvAt(size_t row, int16_t at[3]);
