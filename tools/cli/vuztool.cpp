// vuztool: the command-line face of the writer library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/bytewriter.h"
#include "tools/lib/corpus.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

int usage();

// corpus <name> <dir>: writes the seed files of fuzz target <name> into <dir>.
int cmdCorpus(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    std::vector<CorpusFile> files;
    if (!corpusFiles(args[0], &files)) {
        std::fprintf(stderr, "vuztool: no corpus named %s\n", args[0].c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(args[1], ec);
    for (const CorpusFile& f : files) {
        const std::string path = (std::filesystem::path(args[1]) / f.first).string();
        if (!writeFileBytes(path, f.second)) {
            std::fprintf(stderr, "vuztool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::printf("vuztool: %zu files in %s\n", files.size(), args[1].c_str());
    return 0;
}

// font <path>: writes our demo small font as a 3DF file ("font.3df" of a data directory).
int cmdFont(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    if (!writeFileBytes(args[0], tex3dfBytes(tex3dfFont(kDemoFontGlyphs)))) {
        std::fprintf(stderr, "vuztool: cannot write %s: %s\n", args[0].c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

// demo-data <dir>: writes the demo data directory (the level "map7" and the hero's model file).
int cmdDemoData(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::string error;
    if (!writeDemoData(args[0], &error)) {
        std::fprintf(stderr, "vuztool: %s\n", error.c_str());
        return 1;
    }
    std::printf("vuztool: demo data in %s\n", args[0].c_str());
    return 0;
}

// demo-levels: the demo data's themed levels, a line each: the level's name, its walk's frame count (the
// walk is "<level>.input" in the demo data) and the levels the walk goes on to, the last the one it
// ends in (its own level when it stays).
int cmdDemoLevels(const std::vector<std::string>& args) {
    if (!args.empty()) return usage();
    for (const DemoThemeLevel& theme : demoThemeLevels())
        std::printf("%s %u %s\n", theme.level, unsigned(theme.walkFrames),
                    theme.endsIn != nullptr ? theme.endsIn : theme.level);
    return 0;
}

// demo-game: the whole-game script ("game.input" in the demo data): the game frames it takes at most,
// then the level files it goes through in order, on one line.
int cmdDemoGame(const std::vector<std::string>& args) {
    if (!args.empty()) return usage();
    uint32_t frames = 0;
    demoGameScript(&frames);
    std::printf("%u\n", unsigned(frames));
    const std::vector<std::string> levels = demoGameLevels();
    for (size_t i = 0; i < levels.size(); ++i)
        std::printf("%s%s", i == 0 ? "" : " ", levels[i].c_str());
    std::printf("\n");
    return 0;
}

// demo-hub-walk ROW: the script of the hub walk into themed row ROW's television (its frame bound is
// its last line, "# frames N").
int cmdDemoHubWalk(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    char* end = nullptr;
    const unsigned long row = std::strtoul(args[0].c_str(), &end, 10);
    if (*end != 0 || args[0].empty() || row >= demoThemeLevels().size()) return usage();
    std::fputs(demoHubWalkScript(row).c_str(), stdout);
    return 0;
}

struct Command {
    const char* name;
    const char* args;
    int (*run)(const std::vector<std::string>&);
};

const Command kCommands[] = {
    {"corpus", "<name> <dir>", cmdCorpus},
    {"font", "<path>", cmdFont},
    {"demo-data", "<dir>", cmdDemoData},
    {"demo-levels", "", cmdDemoLevels},
    {"demo-game", "", cmdDemoGame},
    {"demo-hub-walk", "<row>", cmdDemoHubWalk},
};

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  vuztool %s %s\n", c.name, c.args);
    std::fprintf(stderr, "corpora:");
    for (const std::string& n : corpusNames()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return usage();
}
