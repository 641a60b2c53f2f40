// The paced game frame: input, the world update, the render in its fixed order, the presentation and
// the 34 ms wait; the pause and menu keys; the request to change level.
#pragma once

#include <cstdint>
#include <string>

struct GameState;

inline constexpr unsigned kFrameMilliseconds = 34;
inline constexpr int kOrderingTableLast = 3071;

// Reads input, runs one game frame, presents it and waits until 34 ms have passed since it began.
void frameTick(GameState* gs);
// The name of the level file being played, without its directory and ".dfx" ("horror4", "map5").
std::string frameLevelName(const GameState* gs);
// The world update, then the render unless a level exit was requested.
void gameFrame(GameState* gs);
void renderFrame(GameState* gs);
void checkPauseKey(GameState* gs);
void leavePause(GameState* gs);
// Asks for a level change after this frame (the first request of a frame wins); themeName is not
// read. "map8" in any case asks for the end of the game.
void setNextLevel(const char* themeName, const char* levelName, GameState* gs);

// The level start tick, set by the level load; levelTime runs from it.
extern uint32_t levelStartTick;

// The steps of the frame that belong to other subsystems, in the order the frame calls them; each
// takes the GameState and finds its own arguments there. Tests put recording fakes here.
struct FrameSteps {
    void (*inputPoll)(GameState*);
    void (*matrixArenaReset)(GameState*);
    void (*playerUpdate)(GameState*);
    void (*cinematicPad)(GameState*);
    void (*particlesUpdate)(GameState*);
    void (*animClock)(GameState*);
    void (*objectPass)(GameState*);
    void (*sweep)(GameState*);
    void (*voiceTriggers)(GameState*);
    void (*segmentMatrices)(GameState*);
    void (*events)(GameState*);
    void (*collisions)(GameState*);
    void (*shadows)(GameState*);
    void (*playerInteract)(GameState*);
    void (*camera)(GameState*);
    void (*gameModeUpdate)(GameState*);
    // The render.
    void (*animTextures)(GameState*);
    void (*visibility)(GameState*);
    void (*overlays)(GameState*);
    void (*transition)(GameState*);
    void (*background)(GameState*);
    void (*instances)(GameState*);
    void (*cull)(GameState*);
    void (*collectLeaves)(GameState*);
    void (*world)(GameState*);
    void (*hookNone)(GameState*);
    void (*markVisible)(GameState*);
    void (*particlesDraw)(GameState*);
    void (*warp)(GameState*);
    void (*bigText)(GameState*);
    void (*credits)(GameState*);
    void (*drawTable)(GameState*);
    void (*smallText)(GameState*);
    void (*present)(GameState*);
};

FrameSteps frameDefaultSteps();
void frameSetSteps(const FrameSteps& steps);

// Called after every frame tick (the replay hash of the headless runs); null: none.
using FrameObserver = void (*)(GameState* gs);
void frameSetObserver(FrameObserver observer);
