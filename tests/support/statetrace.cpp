/*
 * Collects one text line per sampled frame of a run and compares the lines with a stored trace
 * file. Starting a trace clears the shared frame counter and line list; the observer then counts
 * each frame it is called for and adds the lines. The comparison takes its lines as an argument,
 * so it does not depend on that shared state.
 */
#include "support/statetrace.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/core/gamestate.h"
#include "game/core/statehash.h"
#include "game/objects/object.h"
#include "game/player/player.h"

namespace {

uint32_t gEvery = 1;
uint32_t gFrame = 0;
std::vector<std::string> gLines;

std::string storedPath(const char* name) {
    return std::string(VUZ_SOURCE_DIR) + "/tests/golden/trace/" + name + ".trace";
}

} // namespace

std::string stateTraceLine(const GameState* gs, uint32_t frame) {
    Object* hero = playerObject();
    char line[160];
    // Fixed widths keep the columns aligned between lines. Level 0xFF is printed as -1.
    std::snprintf(line, sizeof line, "%6u %016" PRIx64 " level %3d hero %6d %6d %6d state %08x", frame,
                  gameStateHash(gs), int(gs->currentLevel == 0xFF ? -1 : gs->currentLevel), int(hero->pos.x),
                  int(hero->pos.y), int(hero->pos.z), unsigned(playerStateWord(hero)));
    return line;
}

void stateTraceStart(uint32_t every) {
    // Zero becomes 1, since the observer takes the frame number modulo this value.
    gEvery = every == 0 ? 1 : every;
    gFrame = 0;
    gLines.clear();
}

void stateTraceObserve(GameState* gs) {
    // Counting comes first, so the first call is frame 1; with a step of 60 the first line is for
    // frame 60.
    ++gFrame;
    if (gFrame % gEvery == 0) gLines.push_back(stateTraceLine(gs, gFrame));
}

const std::vector<std::string>& stateTraceLines() {
    return gLines;
}

void expectGoldenTrace(const char* name, const std::vector<std::string>& lines) {
    const std::string path = storedPath(name);
    // After an update the function goes on to read the file back and compare it. The stream is
    // closed at the end of this block, so the lines are on file by then.
    if (const char* update = std::getenv("VUZ_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& l : lines)
            out << l << '\n';
        std::printf("%s: %zu lines written to %s\n", name, lines.size(), path.c_str());
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "no stored trace " << path << "; write it with VUZ_UPDATE_GOLDEN=1";
    std::vector<std::string> stored;
    for (std::string l; std::getline(in, l);)
        stored.push_back(l);
    // Stops at the first differing line within the common length; a run that is merely shorter or
    // longer is caught by the size check below.
    for (size_t i = 0; i < std::min(stored.size(), lines.size()); ++i)
        ASSERT_EQ(lines[i], stored[i]) << name << ": line " << i + 1 << " of " << path
                                       << " differs; regenerate with VUZ_UPDATE_GOLDEN=1 only for a reviewed "
                                          "change of behaviour.";
    EXPECT_EQ(lines.size(), stored.size()) << name << ": the run and " << path << " differ in length";
}
