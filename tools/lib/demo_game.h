// The whole demo game as one headless input script ("game.input"): the title's new game, then each
// level in play order: the hub walk from where the hero stands to the level's television, the level's
// own walk (under a `level` line, so that its frames count from the level's first frame whenever it
// comes), and the hub's arrival and statistics screen after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A level of the game's play: the level file's name and where its television stands in the hub.
struct DemoGameLevel {
    std::string level;
    int16_t tvAt[3];
    bool loadsAtOnce; // the hub's first television (it loads its level at once, leaving no return point)
    std::string then; // the levels its walk goes on to, separated by spaces ("map5": back to the hub)
    int32_t mission = 1; // the hint picked before the level: its mission (demoMissions)
};

// The levels the game script plays, in order: the corridor through the hub's first television, then
// the themed rows whose walks win their level and end in the hub (mission 1), ordinary levels in table
// order, then the boss levels as the remotes won open their televisions and the gates in front of them
// (a boss level counts as beaten once its walk is played). Before the bosses, the further missions of
// the ordinary levels are played (demoMissionWalk), in table order, each winning one more red remote.
// The final level, whose walk ends in the credits, comes last when the remotes won open it. After a
// boss level the hub walk starts from the boss television's return point. A level whose walk does not
// end in the hub is played only for its missions.
std::vector<DemoGameLevel> demoGamePlayOrder();

// The level files the game script goes through, in order, as `vuz --hash` names them in its level
// lines: the title, the hub, then each level played and the levels its walk goes on to.
std::vector<std::string> demoGameLevels();

// A leg of the hub walk along the walk holds its key distance / kDemoHubWalkSpeed - kDemoHubWalkCarry
// frames (at least kDemoHubWalkMinFrames): the hero stops at the key's release some 490 short of the
// television's row, and the turn across that follows carries him on along the walk as he goes
// (measured on the demo hub: about 170 on by the time he is 60 across, 390 by 230 across, 490 by 380
// across), so that he walks into an ordinary television near its middle. An open boss television is
// taken by standing on its button plate, which lies on the floor in front of it (170 to 330 short of its
// row, 120 either side of it across): its leg leaves kDemoHubButtonCarry frames, stopping him some 690
// short, so that the turn takes him over the plate. A leg across the walk, into a television beside it,
// holds its key kDemoHubAcrossFrames frames.
inline constexpr int32_t kDemoHubWalkSpeed = 14, kDemoHubWalkCarry = 31, kDemoHubButtonCarry = 45;
inline constexpr uint32_t kDemoHubWalkMinFrames = 12, kDemoHubAcrossFrames = 72;
// The title: JUMP on "new game".
inline constexpr uint32_t kDemoGameNewGameFrame = 150;
// In the hub after a level: the statistics screen opens at the arrival's end (frame 66 of the hub);
// the stick down picks "resume play" and JUMP closes the screen.
inline constexpr uint32_t kDemoGameStatsDown = 100, kDemoGameStatsJump = 115, kDemoGameHubWalk = 140;
// The first arrival (from the title) has no statistics screen: the walk begins here.
inline constexpr uint32_t kDemoGameFirstHubWalk = 60;
// After the walk into a television, the level's hint screen (its keys are taken whenever the screen
// waits): UP twice (the pointer stays where the last level's choice left it), DOWN once a mission
// after the first, and JUMP.
inline constexpr uint32_t kDemoGameHintDelay = 90;

// The script; `frames` gets a frame count that covers it when the levels take the frames their rows
// say (an upper bound for a run of the built game).
std::string demoGameScript(uint32_t* frames = nullptr);

// A game saved ("save.input"): the game script's first level from a new game; then in the hub "save
// game" on the statistics screen (its first entry when no save file is current), JUMP on the save
// screen's first button (a new save in the data directory's save folder) and PAUSE to leave the screen.
inline constexpr uint32_t kDemoSaveChoose = 100, kDemoSavePress = 300, kDemoSaveLeave = 450;
std::string demoSaveScript(uint32_t* frames = nullptr);
// A game saved, then a new game started from the title: the save script's game; in its hub, after PAUSE
// has left the save screen (its menu goes at once and the hero's controls come back), PAUSE again at
// kDemoSaveToTitle (the pause menu), its second entry (OPTIONS: back to the title) and JUMP; on the
// title "new game", the hub walk into the corridor's television and its walk again, and JUMP on the
// first entry of the hub's statistics screen after it.
inline constexpr uint32_t kDemoSaveToTitle = kDemoSaveLeave + 90;
std::string demoSaveThenNewGameScript(uint32_t* frames = nullptr);
// A game loaded ("load.input"): on the title the stick down to "load", JUMP; JUMP on the load screen's
// first button (the first save listed); the loaded game goes on to the hub, which it then shows for
// kDemoLoadHubFrames frames.
inline constexpr uint32_t kDemoLoadDown = 150, kDemoLoadOpen = 170, kDemoLoadPress = 300, kDemoLoadHubFrames = 260;
// The hub makes its televisions near the camera only: at the end of the save's and the load's hub the
// hero takes kDemoHubStepsOn frames of steps toward the corridor's television (from kDemoLoadHubSteps in
// the loaded hub, after "resume play", the third entry of its statistics screen), so that it stands made
// with its remote icons.
inline constexpr uint32_t kDemoHubStepsOn = 40, kDemoLoadHubSteps = 150;
std::string demoLoadScript(uint32_t* frames = nullptr);

// The title's new game, then the hub walk from the hub's start into the television of themed row `row`,
// and a `level` line for its level: the script that checks the hub walk to that television.
std::string demoHubWalkScript(size_t row, uint32_t* frames = nullptr);

// The title's new game, the hub walk into the television of themed row `row` (an ordinary level), hint
// `hint` picked on its hint screen, and the walk of mission `mission` (demoMissionWalk); then a few
// frames of the hub: the script that checks one mission from a new game.
std::string demoMissionScript(size_t row, int32_t mission, int32_t hint, uint32_t* frames = nullptr);
