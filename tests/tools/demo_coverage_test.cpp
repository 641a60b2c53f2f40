// Every row of both script registries is bound by some level of the demo data, or named with the reason
// no demo level places it in docs/demo-coverage.md: a player without the original data sees every type.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/levelload.h"
#include "scripts/script_fixture.h"
#include "support/golden.h"
#include "tools/lib/demodata.h"

namespace {

using namespace scriptfix;

// A registry row as the table in the file names it: its name and its theme ("-" for a row of the
// second registry, which serves every theme, and for a row of the main one without a theme).
std::string coverageKey(const char* name, const char* theme) {
    return std::string(name, 8) + " " + (theme != nullptr ? std::string(theme, 8) : std::string("-"));
}

// The rows of a registry by their keys, in registry order (a second row of the same key is never bound:
// the first match wins).
std::vector<std::string> registryKeys(const ObjectScript* rows, bool second) {
    std::vector<std::string> keys;
    for (const ObjectScript* r = rows; r->name != nullptr; ++r)
        keys.push_back(coverageKey(r->name, second ? nullptr : r->theme));
    return keys;
}

// The table rows of the file: `| \`name\` | theme | reason |`, keyed as above; a row without a reason
// is kept with an empty one.
std::map<std::string, std::string> listedRows(const std::string& path) {
    std::map<std::string, std::string> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line.substr(1));
        std::string cell;
        while (std::getline(cellsIn, cell, '|')) {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        cells.resize(3);
        const std::string name = cells[0].size() >= 2 ? cells[0].substr(1, cells[0].size() - 2) : "";
        const std::string theme = cells[1];
        rows[coverageKey((name + "________").c_str(), theme == "-" ? nullptr : (theme + "________").c_str())] =
            cells[2];
    }
    return rows;
}

class DemoCoverage : public ScriptTest {
  protected:
    // Loads the level file as the level load does and adds the registry row each of its types binds
    // (an index into the main registry, or past it into the second). The ending loads the title's image
    // under the credits' theme.
    void bindLevel(const std::filesystem::path& file, std::set<int16_t>& bound) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> dfx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        memPackPush();
        std::string reason;
        ASSERT_TRUE(loadFile(dfx, &reason)) << file << ": " << reason;
        if (file.stem() == "map8") {
            const Addr32 theme = rd32(reinterpret_cast<const uint8_t*>(gs->levelHeader) + lvh::kTheme);
            ASSERT_NE(theme, 0u);
            std::memcpy(ptr32<char>(theme, 8), "credits_", 8);
            objectScriptsResolveLevel(gs->levelHeader);
        }
        const Addr32 list = levelObjectDefList(gs->levelHeader);
        for (Addr32 at = list; list != 0; at += 4) {
            const Addr32 entry = *ptr32<uint32_t>(at);
            if (entry == list) break;
            if (entry != 0 && ptr32<ObjectDef>(entry)->scriptRow() >= 0)
                bound.insert(ptr32<ObjectDef>(entry)->scriptRow());
        }
        memPackPop();
    }
};

TEST_F(DemoCoverage, EveryRegistryRowIsPlacedOrListedWithItsReason) {
    TempDir dir("vuz_demo_coverage");
    std::string error;
    ASSERT_TRUE(writeDemoData(dir.str(), &error)) << error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "level"))
        if (entry.path().extension() == ".dfx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    std::set<int16_t> bound;
    for (const std::filesystem::path& file : files) {
        bindLevel(file, bound);
        if (HasFatalFailure()) return;
    }

    std::vector<std::string> keys = registryKeys(gameScriptTable(), false);
    const std::vector<std::string> second = registryKeys(gameUnregisteredScriptTable(), true);
    keys.insert(keys.end(), second.begin(), second.end());
    std::set<std::string> placed, unplaced;
    for (size_t row = 0; row < keys.size(); ++row)
        (bound.count(int16_t(row)) != 0 ? placed : unplaced).insert(keys[row]);
    // A key of a row never bound but of the same key as a bound one is placed.
    for (const std::string& key : placed)
        unplaced.erase(key);

    const std::string doc = sourceTreePath("docs/demo-coverage.md");
    ASSERT_TRUE(std::filesystem::exists(doc)) << doc;
    const std::map<std::string, std::string> listed = listedRows(doc);
    const std::set<std::string> known(keys.begin(), keys.end());
    for (const std::string& key : unplaced)
        EXPECT_EQ(listed.count(key), 1u) << key << ": no demo level places it, and " << doc
                                         << " does not name it with its reason";
    for (const auto& [key, reason] : listed) {
        EXPECT_EQ(placed.count(key), 0u) << key << " is listed in " << doc << " but a demo level places it";
        EXPECT_EQ(known.count(key), 1u) << key << " is listed in " << doc << " but no registry has the row";
        EXPECT_FALSE(reason.empty()) << key << " is listed in " << doc << " without its reason";
    }
    std::printf("demo coverage: %zu rows placed, %zu listed\n", placed.size(), listed.size());
}

// The file's rows are read as the table writes them: name in backquotes, theme, reason.
TEST(DemoCoverageTable, ReadsEachRowOfTheTable) {
    TempDir dir("vuz_demo_coverage_table");
    const std::filesystem::path file = dir.path() / "table.md";
    std::ofstream(file) << "Intro with | `bar` in it\n"
                           "| type | theme | why no demo level places it |\n"
                           "|---|---|---|\n"
                           "| `lamp____` | horror__ | needs a model |\n"
                           "| `spring` | - | a second-registry row |\n"
                           "| `bare____` | kungfu__ |  |\n";
    const std::map<std::string, std::string> rows = listedRows(file.string());
    const std::map<std::string, std::string> expected = {
        {"lamp____ horror__", "needs a model"},
        {"spring__ -", "a second-registry row"},
        {"bare____ kungfu__", ""},
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
