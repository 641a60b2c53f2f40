// Process start-up up to the main loop, shut-down, and the assertion reporters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/core/gamestate.h"
#include "platform/glide/glide.h"
#include "platform/sys/addr32.h"

inline constexpr int kDataDirectoryLength = 256;
inline constexpr const char* kDefaultDataDirectory = "\\Program Files\\Brimvale\\Vuz23dfx_demo";

extern char dataDirectory[kDataDirectoryLength];
// The hero's model path at start-up; the main loop reuses it for each movie's path.
extern char pathBuffer[kPathLength];
// The hero's model path the boot state loads.
extern char heroModelPath[kPathLength];
extern GrState savedGlideState;

// Start-up, the main loop and shut-down; returns 0. A data directory given by the caller (the
// command line) takes the place of the registry value. The data directory is checked first.
int WinMain(const char* dataDirectoryOverride);

// The files the game reads from the data directory before its first level.
inline constexpr const char* kDataDirectoryStartFiles[] = {"vuz.dfx", "font.3df"};

// Ends through the fatal-error routine when the data directory (chosen as the start-up chooses it)
// does not exist, is no folder (a file given for it) or lacks a file of kDataDirectoryStartFiles: the
// message names the directory as it was given, what is wrong, where the directory came from, and how
// to give another.
void checkDataDirectory(const char* dataDirectoryOverride);

// The level file the boot loads first: "map7" (the front end) unless a run option names another. A
// name that startupBootLevelProblem finds wrong is refused (false).
// Another level than the front end is a way into that one level (for tests, and for a player who
// wants only it): the boot then goes to it without the boot movies, and it runs with the number the
// level table gives its name (as a television of the hub leads there: the pause menu, the level
// timer, the tally, its remotes and the way back to the hub), a name outside the table with none, as
// the front end does.
inline constexpr const char* kFrontEndLevel = "map7";
inline constexpr size_t kLevelNameMax = 39;
bool startupSetBootLevel(const char* name);
// What is wrong with a boot level's name, one sentence that quotes the name ("\"level/horror4\" is a
// path: give the level file's name alone, as horror4"); empty when the name will do: 1 to
// kLevelNameMax characters, no folder (no '/', '\' or ':'), no ".dfx" at its end.
std::string startupBootLevelProblem(const char* name);
const char* startupBootLevel();
bool startupPlaysBootMovies();
// The level number the boot level runs with: its row of the level table (names compared without
// regard to case, as files are found), kNoLevel for a name outside it (the front end among them).
uint8_t startupBootLevelNumber();
// What a player who names this boot level should know before it runs, one sentence that quotes the
// name: that a name outside the level table is no level of the game and runs with no level number, so
// that the pause menu does not open there. Empty for a level of the table and for the front end.
std::string startupBootLevelNote(const char* name);

// Start-up alone, up to the main loop (tests run the loop pass by pass after it).
void startup(const char* dataDirectoryOverride);

[[noreturn]] void assertFailed(const char* path, unsigned line);
void verifyFailed(const char* name, unsigned line);
void assertFailedSoft(const char* message, const char* name, unsigned line);
