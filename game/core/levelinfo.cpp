/*
 * Holds the fixed level data and answers lookups on it by level number or by file name. The
 * lookups by number go through levelInfoRow, which does the range check, so the small getters read
 * a field of its result without a check of their own. The search by name returns an index that can
 * be passed straight back to them. The table is constant, so the order of calls does not matter.
 */
#include "game/core/levelinfo.h"

#include <cctype>
#include <cstring>

// The row index is the level number, so rows must keep their places: kHubLevel is 30 and finds
// "map5" in the last row. File names must be written in lower case, because levelFindByName lowers
// only its argument.
const LevelInfoRow LevelInfo[kLevelInfoRows] = {
    {"looney30", "out of toon", "Toon", "TV", 3, 10},
    {"horror4", "smellraiser", "Scream", "TV", 3, 12},
    {"horror2", "night of the living dread", "Scream", "TV", 3, 12},
    {"circuit5", "bionic boogie", "Circuit", "Central", 2, 11},
    {"kungfu02", "enter the mirlo", "Kung-Fu", "Theater", 2, 14},
    {"scifi10", "the umpire strikes out", "Rocket", "Channel", 2, 13},
    {"prehst1", "pangaea 90210", "Pre-History", "Channel", 2, 9},
    {"looney69", "fine tooning", "Toon", "TV", 2, 10},
    {"prehst2", "this old cave", "Pre-History", "Channel", 3, 9},
    {"circuit9", "honey i shrunk the mirlo", "Circuit", "Central", 3, 11},
    {"train30", "poltervuz", "Scream", "TV", 3, 12},
    {"scifi14", "pain in the asteroids", "Rocket", "Channel", 3, 13},
    {"kungfu1", "samurai night fever", "Kung-Fu", "Theater", 3, 14},
    {"qorop3", "no weddings and a funeral", "qoropolis", "", 1, 8},
    {"aztec16", "aztec 2 step", "Bonus", "Bonanza", 0, 16},
    {"horror6", "thursday the 12th", "Bonus", "Bonanza", 0, 16},
    {"nypd01", "in drag net", "Bonus", "Bonanza", 0, 16},
    {"spy2", "the spy who loved himself", "Bonus", "Bonanza", 0, 16},
    {"junk1", "i got the reruns", "Bonus", "Bonanza", 0, 16},
    {"lost01", "trouble in uranus", "Bonus", "Bonanza", 0, 16},
    {"kungfu4", "hero in a china shop", "Bonus", "Bonanza", 0, 16},
    {"qorop2", "bugged out", "Bonus", "Bonanza", 0, 16},
    {"circuit0", "chips and dips", "Bonus", "Bonanza", 0, 16},
    {"prehst3", "lava daba doo", "Secret", "Station", 1, 9},
    {"horror5", "texas chainsaw manicure", "Secret", "Station", 1, 12},
    {"qorop1", "mazed and confused", "Secret", "Station", 2, 8},
    {"gillig1", "gillivuz isle", "Boss", "TV", 0, 5},
    {"mooshu1", "mooshoo pork", "Boss", "TV", 0, 6},
    {"vuzzil9", "divedovi vs. mechaqor", "Boss", "TV", 0, 7},
    {"final01", "the last channel", "Boss", "TV", 0, 15},
    {"map5", "the channel hub", "", "", 0, 0},
};

const LevelInfoRow& levelInfoRow(int level) {
    return LevelInfo[level >= 0 && level < kLevelInfoRows ? level : 0];
}

const char* levelChannelName(int level) {
    return levelInfoRow(level).channelLine1;
}

const char* levelTitle(int level, uint32_t* rows) {
    // The count is written before the row is looked up, so it is valid even when the level number
    // is out of range.
    if (rows != nullptr) *rows = kLevelInfoRows;
    return levelInfoRow(level).title;
}

int16_t levelRedRemoteCount(int level) {
    return levelInfoRow(level).redRemotes;
}

int levelFindByName(const char* name) {
    if (name == nullptr) return -1;
    char lower[16];
    size_t n = 0;
    for (; name[n] != '\0'; ++n) {
        // Leaves room for the terminator: a name of 15 characters still fits in the 16 bytes, a
        // sixteenth ends the search with -1.
        if (n + 1 >= sizeof lower) return -1; // longer than any file name of the table
        lower[n] = char(std::tolower(static_cast<unsigned char>(name[n])));
    }
    lower[n] = '\0';
    for (int i = 0; i < kLevelInfoRows; ++i)
        if (std::strcmp(LevelInfo[i].fileName, lower) == 0) return i;
    return -1;
}
