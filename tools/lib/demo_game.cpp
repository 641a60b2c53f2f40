#include "tools/lib/demo_game.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "game/core/levelload.h"
#include "game/shell/progress.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

namespace {

constexpr int32_t kFirstBossLevel = 26, kLastBossLevel = 29;
// Heading 2048: the hero (and the camera behind him) faces +y, as at the hub's start; 0 faces -y, as
// after coming back out of a television (the hub puts him 1000 units in front of it, facing away).
constexpr int16_t kFacingUp = 2048, kFacingDown = 0;
constexpr int32_t kTvReturnDistance = 1000;
// Frames between one walk key's release and the next one's press.
constexpr uint32_t kLegGap = 4;
// The last leg walks on into the television: it stops the hero, and the level loads.
constexpr uint32_t kIntoTheTv = 40;

// Whether a level's win adds a red remote: an end television in a level that has red remotes.
bool winsRedRemote(int32_t level) {
    return level >= 0 && ((level <= 13) || (level >= 23 && level <= 25)) && levelRedRemoteCount(level) > 0;
}

// One part of the script: its level line (empty for the title's, which begins the run) and its events.
struct Part {
    std::string level;
    std::string comment;
    std::vector<std::pair<uint32_t, std::string>> events;
    uint32_t frames = 0; // the frames the part takes at most
};

void hold(Part& p, const char* key, uint32_t from, uint32_t to) {
    p.events.push_back({from, std::string("keydown ") + key});
    p.events.push_back({to, std::string("keyup ") + key});
}

// Where the hero stands in the hub and which way the camera looks.
struct HubSpot {
    int32_t x, y;
    int16_t heading;
    bool bossReturn = false; // put back in front of a boss television (see bossReturnWalk)
};

// The walk keys, camera-relative: forward and back along the heading, left and right across it.
const char* alongKey(int16_t heading, int32_t dy) {
    return (dy > 0) == (heading == kFacingUp) ? "W" : "S";
}
const char* acrossKey(int16_t heading, int32_t dx) {
    return (dx > 0) == (heading == kFacingUp) ? "D" : "A";
}

uint32_t legFrames(int32_t distance, int32_t carry = kDemoHubWalkCarry) {
    return uint32_t(std::max<int32_t>(int32_t(kDemoHubWalkMinFrames), std::abs(distance) / kDemoHubWalkSpeed - carry));
}

// The hub walk from `from` into the television at `tv`, from frame `at`: back to the middle of the walk,
// along it to the television's row, then across into it. Returns the frame after the last leg.
// `carry`: the frames the leg along the walk leaves (kDemoHubButtonCarry for a boss television's button).
uint32_t hubWalk(Part& p, const HubSpot& from, const int16_t tv[3], uint32_t at, int32_t carry = kDemoHubWalkCarry) {
    if (from.x != tv[0] && from.x != 0) {
        const uint32_t n = kDemoHubAcrossFrames;
        hold(p, acrossKey(from.heading, -from.x), at, at + n);
        at += n + kLegGap;
    }
    if (tv[0] == 0) {
        // A television on the walk's line: walk on into it.
        const uint32_t n = legFrames(tv[1] - from.y) + kIntoTheTv;
        hold(p, alongKey(from.heading, tv[1] - from.y), at, at + n);
        return at + n;
    }
    if (from.y != tv[1]) {
        const uint32_t n = legFrames(tv[1] - from.y, carry);
        hold(p, alongKey(from.heading, tv[1] - from.y), at, at + n);
        at += n + kLegGap;
    }
    hold(p, acrossKey(from.heading, tv[0]), at, at + kDemoHubAcrossFrames);
    return at + kDemoHubAcrossFrames;
}

// The hub walk from a boss television's return point into the television at `tv`, from frame `at`.
// The hub puts the hero 1000 in front of the boss television, facing away from it, with the camera some
// 3000 behind that spot looking up the walk (+y), so the keys move him as from the hub's start (UP: +y,
// RIGHT: +x). A leg across toward the walk's middle turns him (measured on the demo hub): held
// kDemoHubAcrossFrames it carries him some 610 across, past the middle, and 580 along, and a television
// in the same row on the other side of the walk is then one short step up onto its plate; held
// kBossReturnToMiddle it leaves him some 110 short of the middle and 430 along, and the usual walk along
// the walk's line follows. Its leg up the walk begins with his turn up it, and the camera still looks a
// little aside, so the leg leaves kBossReturnCarry frames (not kDemoHubButtonCarry): on the demo hub the
// walks from the second and third boss televisions take the next one's button with the leg from 23
// frames shorter to 7 longer and from 7 shorter to 11 longer.
uint32_t bossReturnWalk(Part& p, const HubSpot& from, const int16_t tv[3], uint32_t at) {
    constexpr uint32_t kBossReturnToMiddle = 40;
    constexpr int32_t kAcrossAlong = 580, kToMiddleAlong = 430, kBossReturnCarry = kDemoHubButtonCarry - 19;
    const char* across = acrossKey(kFacingUp, -from.x);
    if (tv[1] - (from.y + kAcrossAlong) < kTvReturnDistance) {
        hold(p, across, at, at + kDemoHubAcrossFrames);
        at += kDemoHubAcrossFrames + kLegGap;
        hold(p, "W", at, at + kIntoTheTv);
        return at + kIntoTheTv;
    }
    hold(p, across, at, at + kBossReturnToMiddle);
    at += kBossReturnToMiddle + kLegGap;
    return hubWalk(p, {0, from.y + kToMiddleAlong, kFacingUp}, tv, at, kBossReturnCarry);
}

// The hint screen's keys from frame `at` (each taken when the screen waits for a key): the pointer up
// to the first hint, down to `mission`'s, and JUMP. Returns the frame after them.
uint32_t hintKeys(Part& p, uint32_t at, int32_t mission) {
    std::vector<const char*> keys = {"W", "W"};
    for (int32_t m = 1; m < mission; ++m)
        keys.push_back("S");
    keys.push_back("J");
    for (const char* key : keys) {
        hold(p, key, at, at + 1);
        at += 2;
    }
    return at + 8;
}

// The keys a script's events leave held at its end.
std::set<std::string> heldAtEnd(const std::vector<std::pair<uint32_t, std::string>>& events) {
    std::set<std::string> held;
    for (const auto& [frame, line] : events) {
        std::istringstream words(line);
        std::string kind, key;
        words >> kind >> key;
        if (kind == "keydown") held.insert(key);
        if (kind == "keyup") held.erase(key);
    }
    return held;
}

// The events of an input script's lines ("F event ..."), frames as written.
std::vector<std::pair<uint32_t, std::string>> scriptEvents(const std::string& script) {
    std::vector<std::pair<uint32_t, std::string>> out;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        uint32_t frame = 0;
        if (!(words >> frame)) continue;
        std::string rest;
        std::getline(words, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        out.push_back({frame, rest});
    }
    return out;
}

struct PlayedLevel {
    DemoGameLevel game;
    std::string walk;
    uint32_t walkFrames;
    bool endsInHub;
};

// A further mission of a themed row's level.
struct Mission {
    size_t row;
    int32_t mission;
};

std::vector<PlayedLevel> playOrder() {
    std::vector<PlayedLevel> out;
    DemoGameLevel corridor{kDemoCorridorLevel, {kDemoHubTvAt[0], kDemoHubTvAt[1], kDemoHubTvAt[2]}, true, kDemoHubLevel};
    out.push_back({corridor, demoExitScript(), kDemoExitEnterFrame + 10, true});
    ProgressCounts counts{};
    if (winsRedRemote(levelFindByName(kDemoCorridorLevel))) counts.red += 1;
    const std::span<const DemoThemeLevel> rows = demoThemeLevels();
    const auto played = [&](size_t row) {
        const DemoThemeLevel& t = rows[row];
        DemoGameLevel g{t.level, {}, !demoThemeIsBoss(row), t.endsIn != nullptr ? t.endsIn : ""};
        demoThemeTvAt(row, g.tvAt);
        out.push_back({g, t.walk(), t.walkFrames, demoThemeLastLevel(t) == kDemoHubLevel});
    };
    std::vector<Mission> missions;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (demoThemeIsBoss(row)) continue;
        const int32_t level = demoThemeLevelIndex(row);
        if (winsRedRemote(level))
            for (int32_t m = 2; m <= demoMissions(rows[row].level); ++m)
                missions.push_back({row, m});
        if (demoThemeLastLevel(rows[row]) != kDemoHubLevel) continue;
        played(row);
        if (winsRedRemote(level)) counts.red += 1;
    }
    std::sort(missions.begin(), missions.end(), [&](const Mission& a, const Mission& b) {
        const int32_t la = demoThemeLevelIndex(a.row), lb = demoThemeLevelIndex(b.row);
        return la != lb ? la < lb : a.mission < b.mission;
    });
    // The further missions, while the hero still walks from the hub's start (see the end of the bosses'
    // loop): each wins a red remote, and the boss televisions open as the counts pass their marks.
    for (const Mission& m : missions) {
        const DemoThemeLevel& t = rows[m.row];
        DemoGameLevel g{t.level, {}, true, kDemoHubLevel, m.mission};
        demoThemeTvAt(m.row, g.tvAt);
        out.push_back({g, demoMissionWalk(m.mission), demoMissionFrames(m.mission), true});
        counts.red += 1;
    }
    // The bosses, in the level table's order, while the game's rules let the hero reach them: the
    // television open (its unlock bit) and every gate before it open (theirs).
    uint32_t goldBits = 0;
    for (int32_t level = kFirstBossLevel; level <= kLastBossLevel; ++level) {
        size_t row = rows.size();
        for (size_t r = 0; r < rows.size(); ++r)
            if (demoThemeLevelIndex(r) == level) row = r;
        if (row == rows.size() || rows[row].endsIn == nullptr) break;
        int16_t at[3];
        demoThemeTvAt(row, at);
        const uint32_t bits = progressRankBits(counts, goldBits);
        bool open = (bits & (1u << (level - 14))) != 0;
        for (const DemoHubGate& g : demoHubGates())
            if (g.y < at[1] && !(bits & (1u << g.logic))) open = false;
        if (!open) break;
        played(row);
        goldBits |= 1u << level;
        counts.gold += 1;
    }
    return out;
}

} // namespace

std::vector<DemoGameLevel> demoGamePlayOrder() {
    std::vector<DemoGameLevel> out;
    for (const PlayedLevel& p : playOrder())
        out.push_back(p.game);
    return out;
}

namespace {

// The events of the hub after the last level, from its first frame.
using HubEnd = std::vector<std::pair<uint32_t, std::string>>;

std::string render(const std::string& header, const std::vector<Part>& parts, uint32_t* frames) {
    std::string s = header;
    uint32_t total = 0;
    for (const Part& p : parts) {
        s += "# " + p.comment + "\n";
        s += "level " + p.level + "\n";
        for (const auto& [frame, line] : p.events)
            s += std::to_string(frame) + " " + line + "\n";
        total += p.frames;
    }
    if (frames != nullptr) *frames = total;
    return s + "# frames " + std::to_string(total) + "\n";
}

Part titleNewGame() {
    Part title;
    title.level = "map7";
    title.comment = "the title: JUMP on \"new game\"";
    hold(title, "J", kDemoGameNewGameFrame, kDemoGameNewGameFrame + 6);
    title.frames = kDemoGameNewGameFrame + 200;
    return title;
}

// The parts of a game that plays `order` from the title's new game; the hub after the last level gets
// `end` (after the keys the last walk held come up), and `endFrames` frames.
std::vector<Part> gameParts(const std::vector<PlayedLevel>& order, const HubEnd& end, uint32_t endFrames) {
    std::vector<Part> parts = {titleNewGame()};
    HubSpot hero{kDemoStart[0], kDemoStart[1], kFacingUp};
    bool firstArrival = true;
    for (const PlayedLevel& level : order) {
        Part hub;
        hub.level = kDemoHubLevel;
        hub.comment = "the hub: the walk into " + level.game.level + "'s television";
        uint32_t at = kDemoGameFirstHubWalk;
        if (!firstArrival) {
            // Keys the level's walk left held come up; "resume play" on the statistics screen.
            for (const std::string& key : heldAtEnd(parts.back().events))
                hub.events.push_back({0, "keyup " + key});
            hold(hub, "S", kDemoGameStatsDown, kDemoGameStatsDown + 3);
            hold(hub, "J", kDemoGameStatsJump, kDemoGameStatsJump + 3);
            at = kDemoGameHubWalk;
        }
        firstArrival = false;
        at = hero.bossReturn ? bossReturnWalk(hub, hero, level.game.tvAt, at)
                             : hubWalk(hub, hero, level.game.tvAt, at,
                                       level.game.loadsAtOnce ? kDemoHubWalkCarry : kDemoHubButtonCarry);
        hub.frames = hintKeys(hub, at + kDemoGameHintDelay, level.game.mission);
        std::stable_sort(hub.events.begin(), hub.events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        parts.push_back(hub);

        Part walk;
        walk.level = level.game.level;
        walk.comment = level.game.level + "'s own walk";
        walk.events = scriptEvents(level.walk);
        walk.frames = level.walkFrames;
        parts.push_back(walk);
        // The hub puts the hero back in front of the television he used (the first loads its level at
        // once and leaves no return point: he starts from the hub's start).
        if (level.game.loadsAtOnce) {
            hero = {kDemoStart[0], kDemoStart[1], kFacingUp};
        } else {
            hero = {level.game.tvAt[0], level.game.tvAt[1] - kTvReturnDistance, kFacingDown, true};
        }
    }
    // A game that ends in the credits has no hub after its last level.
    if (order.empty() || !order.back().endsInHub) return parts;
    Part last;
    last.level = kDemoHubLevel;
    last.comment = "the hub after the last level";
    for (const std::string& key : heldAtEnd(parts.back().events))
        last.events.push_back({0, "keyup " + key});
    last.events.insert(last.events.end(), end.begin(), end.end());
    last.frames = endFrames;
    parts.push_back(last);
    return parts;
}

} // namespace

std::vector<std::string> demoGameLevels() {
    std::vector<std::string> out = {"map7", kDemoHubLevel};
    for (const DemoGameLevel& g : demoGamePlayOrder()) {
        out.push_back(g.level);
        std::istringstream then(g.then);
        std::string name;
        while (then >> name)
            out.push_back(name);
    }
    return out;
}

std::string demoGameScript(uint32_t* frames) {
    HubEnd end;
    end.push_back({kDemoGameStatsDown, "keydown S"});
    end.push_back({kDemoGameStatsDown + 3, "keyup S"});
    end.push_back({kDemoGameStatsJump, "keydown J"});
    end.push_back({kDemoGameStatsJump + 3, "keyup J"});
    return render("# The whole demo game: the title's new game, then each level in play order: the hub walk to its\n"
                  "# television, the level's own walk (its frames count from the level's first frame), and the\n"
                  "# hub's statistics screen after it.\n",
                  gameParts(playOrder(), end, kDemoGameHubWalk + 60), frames);
}

std::string demoSaveScript(uint32_t* frames) {
    std::vector<PlayedLevel> order = playOrder();
    order.resize(1);
    HubEnd end;
    for (const auto& [from, key] : std::initializer_list<std::pair<uint32_t, const char*>>{
             {kDemoSaveChoose, "J"}, {kDemoSavePress, "J"}, {kDemoSaveLeave, "27"}}) {
        end.push_back({from, std::string("keydown ") + key});
        end.push_back({from + 3, std::string("keyup ") + key});
    }
    end.push_back({kDemoSaveLeave + 20, "keydown W"});
    end.push_back({kDemoSaveLeave + 20 + kDemoHubStepsOn, "keyup W"});
    return render("# A game saved: the corridor won from a new game; in the hub, \"save game\" on the statistics\n"
                  "# screen, JUMP on the save screen's first button (a new save), PAUSE to leave it, and a few\n"
                  "# steps toward the corridor's television.\n",
                  gameParts(order, end, kDemoSaveLeave + 80 + kDemoHubStepsOn), frames);
}

std::string demoSaveThenNewGameScript(uint32_t* frames) {
    std::vector<PlayedLevel> order = playOrder();
    order.resize(1);
    HubEnd saved;
    const auto press = [](HubEnd& end, uint32_t from, const char* key) {
        end.push_back({from, std::string("keydown ") + key});
        end.push_back({from + 3, std::string("keyup ") + key});
    };
    press(saved, kDemoSaveChoose, "J");
    press(saved, kDemoSavePress, "J");
    press(saved, kDemoSaveLeave, "27");
    press(saved, kDemoSaveToTitle, "27");
    press(saved, kDemoSaveToTitle + 20, "S");
    press(saved, kDemoSaveToTitle + 30, "J");
    HubEnd stats;
    press(stats, kDemoGameStatsJump, "J");
    std::vector<Part> parts = gameParts(order, saved, kDemoSaveToTitle + 60);
    const std::vector<Part> again = gameParts(order, stats, kDemoGameStatsJump + 60);
    parts.insert(parts.end(), again.begin(), again.end());
    return render(
        "# A game saved, then a new one: the corridor won from a new game; in the hub, \"save game\" on the\n"
        "# statistics screen, JUMP on the save screen's first button (a new save), PAUSE to leave it;\n"
        "# PAUSE again for the pause menu, its OPTIONS back to the title; there a new game,\n"
        "# the corridor won again, and JUMP on the first entry of the hub's statistics screen.\n",
        parts, frames);
}

std::string demoLoadScript(uint32_t* frames) {
    Part title;
    title.level = "map7";
    title.comment = "the title: the stick down to \"load\", JUMP; JUMP on the load screen's first button";
    hold(title, "S", kDemoLoadDown, kDemoLoadDown + 3);
    hold(title, "J", kDemoLoadOpen, kDemoLoadOpen + 3);
    hold(title, "J", kDemoLoadPress, kDemoLoadPress + 3);
    title.frames = kDemoLoadPress + 120;
    Part hub;
    hub.level = kDemoHubLevel;
    hub.comment = "the hub of the loaded game: \"resume play\" on the statistics screen, a few steps toward the\n"
                  "# corridor's television";
    hold(hub, "S", kDemoGameStatsDown, kDemoGameStatsDown + 3);
    hold(hub, "S", kDemoGameStatsDown + 15, kDemoGameStatsDown + 18);
    hold(hub, "J", kDemoGameStatsJump + 15, kDemoGameStatsJump + 18);
    hold(hub, "W", kDemoLoadHubSteps, kDemoLoadHubSteps + kDemoHubStepsOn);
    hub.frames = kDemoLoadHubFrames;
    return render("# A saved game loaded from the title: it goes on to the hub with what the save holds.\n",
                  {title, hub}, frames);
}

std::string demoHubWalkScript(size_t row, uint32_t* frames) {
    const DemoThemeLevel& t = demoThemeLevels()[row];
    Part hub;
    hub.level = kDemoHubLevel;
    hub.comment = std::string("the hub: the walk into ") + t.level + "'s television";
    int16_t at[3];
    demoThemeTvAt(row, at);
    const uint32_t end = hubWalk(hub, {kDemoStart[0], kDemoStart[1], kFacingUp}, at, kDemoGameFirstHubWalk);
    hub.frames = hintKeys(hub, end + kDemoGameHintDelay, 1);
    std::stable_sort(hub.events.begin(), hub.events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Part level;
    level.level = t.level;
    level.comment = std::string(t.level) + ": its first frames";
    level.frames = 20;
    const std::string header = demoThemeIsBoss(row) ? "# The hub walk into one television from the hub's start.\n"
                                                      "# a boss television: closed, behind a gate, in a new game\n"
                                                    : "# The hub walk into one television from the hub's start.\n";
    return render(header, {titleNewGame(), hub, level}, frames);
}

std::string demoMissionScript(size_t row, int32_t mission, int32_t hint, uint32_t* frames) {
    const DemoThemeLevel& t = demoThemeLevels()[row];
    DemoGameLevel g{t.level, {}, true, kDemoHubLevel, hint};
    demoThemeTvAt(row, g.tvAt);
    HubEnd end;
    return render("# One mission from a new game: the hub walk into the level's television, a hint picked, and the\n"
                  "# mission's walk; then the hub.\n",
                  gameParts({{g, demoMissionWalk(mission), demoMissionFrames(mission), true}}, end, 20), frames);
}
