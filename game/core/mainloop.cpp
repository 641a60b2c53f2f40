/*
 * Drives the program as a state machine: each pass runs the handler of the current loop state, and
 * the handler picks the state for the next pass. Boot leads either straight to a level load or
 * through leaving 3D, playing movies and returning to 3D; a finished level takes one of the same
 * two routes. Neighbouring subsystems are largely reached through the replaceable table in
 * gServices. A level's arena memory is bracketed by a push in the load state and a pop when play
 * ends.
 */
#include "game/core/mainloop.h"

#include <cstdio>

#include "game/3dfx/packetdraw.h"
#include "game/audio/audio.h"
#include "game/audio/movie.h"
#include "game/audio/voice.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/input.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/core/window.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playercostume.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/sinetable.h"
#include "game/render/text.h"
#include "platform/glide/glide.h"
#include "platform/sys/crt.h"
#include "platform/sys/window.h"

// The position is the movie number used by Movie and kEndingMovies, so entries cannot be reordered
// on their own.
const char* const movieTable[kMovieCount] = {
    "\\movie\\brmlogo", "\\movie\\logo",   "\\movie\\intro",  "\\movie\\outro",
    "\\movie\\scans",   "\\movie\\clak1",  "\\movie\\clak2",  "\\movie\\clak3",
    "\\movie\\clak4",   "\\movie\\korlan", "\\movie\\festor", "\\movie\\plenwick",
};

Addr32 heroModelImage = 0;
uint32_t heroModelBytes = 0;

namespace {

enum Movie : int32_t {
    MOVIE_FIRST = 0,
    MOVIE_LOGO = 1,
    MOVIE_INTRO = 2,
    MOVIE_OUTRO = 3,
    MOVIE_EXTRA = 4,
    MOVIE_BOOT_SECOND = 11,
};

constexpr uint32_t kLogoHoldMs = 4000;

// The boot chain: each movie and the one that follows it in state 6.
struct MovieLink {
    int32_t played;
    int32_t next;
};
// The movies run in the order 0, 11, 2, 1; movie 1 has no entry here, which ends the chain.
constexpr MovieLink kBootChain[] = {
    {MOVIE_FIRST, MOVIE_BOOT_SECOND}, {MOVIE_BOOT_SECOND, MOVIE_INTRO}, {MOVIE_INTRO, MOVIE_LOGO}};

LoopServices gServices = loopDefaultServices();

// Counts the low three bits of each redRemoteBits byte, so 5 adds 2 and 0x0F adds 3. The total and
// both masks must match exactly; an extra mask bit fails too.
bool collectionComplete(const GameState* gs) {
    int count = 0;
    for (uint8_t bits : gs->redRemoteBits)
        count += (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1);
    return count == kAllRedRemotes && gs->silverMask == kAllSilverRemotes && gs->goldMask == kAllGoldRemotes;
}

} // namespace

void loadHeroModel() {
    // The image's size is measured up to the arena's next free byte, so nothing may be allocated
    // between this load and that subtraction.
    heroModelImage = gServices.loadRelocatable(heroModelPath);
    // The hero's model image is the player's ObjectDef; its type data is the PlayerState. The image
    // ends at the arena's next free byte.
    heroModelBytes = heroModelImage != 0 ? gMemPack.marks[gMemPack.level].next - heroModelImage : 0;
    if (heroModelImage != 0) playerBindHeroImage(heroModelPath, heroModelImage, heroModelBytes);
}

namespace {

void stateBoot(LoopState* loop, GameState* gs) {
    buildSineTable();
    transformRegsReset();
    matrixArenaInstall(gs);
    // The two tables are static records: a second boot in the same process finds the first ones.
    static OrderingTable* bootTables[2] = {nullptr, nullptr};
    for (int p = 0; p < 2; ++p) {
        if (bootTables[p] == nullptr) bootTables[p] = allocOrderingTable();
        if (gs->orderingTables[p] == nullptr) gs->orderingTables[p] = bootTables[p];
    }
    packetTranslatorReset();
    gServices.loadFont();
    // Taken after the font load, because each level load rewinds texture memory to this point and
    // reuses what lies beyond it.
    textureMemoryLevelBase = textureMemoryNext;
    // Loaded before stateLoadLevel pushes its mark, so popping a level does not release the hero's
    // image.
    loadHeroModel();
    joystickInit();
    gServices.audioInit();
    gServices.voiceInit();
    crt::srand(20); // from here on the random sequence is the same on every run
    loop->state = startupPlaysBootMovies() ? LOOP_LEAVE_3D : LOOP_LOAD_LEVEL;
    loop->movieIndex = MOVIE_FIRST;
}

void stateLeave3d(LoopState* loop, GameState*) {
    // Saved before the window closes; stateReturn3d puts this state into the reopened one.
    grGlideGetState(&savedGlideState);
    grSstWinClose();
    // If no movie window opens, the movie is skipped and the 3D window is reopened on the next
    // pass.
    loop->state = gServices.openMovieWindow() ? LOOP_PLAY_MOVIE : LOOP_RETURN_3D;
}

void statePlayMovie(LoopState* loop, GameState* gs) {
    gServices.cdClose(0);
    // Whatever playback takes from the arena is given back by the pop after it.
    memPackPush();
    const int32_t movie = loop->movieIndex;
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s%s", dataDirectory,
                  movie >= 0 && movie < kMovieCount ? movieTable[movie] : "");
    // The logo is played as not skippable with a 4000 ms hold; the others are skippable with no
    // hold.
    if (movie == MOVIE_LOGO) {
        gServices.moviePlay(pathBuffer, 0, kLogoHoldMs);
    } else {
        gServices.moviePlay(pathBuffer, 1, 0);
    }
    memPackPop();
    for (const MovieLink& link : kBootChain) {
        if (link.played == movie) {
            // The state stays LOOP_PLAY_MOVIE, so the next pass plays the linked movie.
            loop->movieIndex = link.next;
            return;
        }
    }
    if (movie == MOVIE_OUTRO && collectionComplete(gs)) {
        loop->movieIndex = MOVIE_EXTRA;
        return;
    }
    loop->state = LOOP_RETURN_3D;
}

void stateReturn3d(LoopState* loop, GameState*) {
    if (!gServices.glideWindowOpen()) fatalError("main: reopen grSstOpen failed!");
    grGlideSetState(&savedGlideState);
    loop->state = LOOP_LOAD_LEVEL;
}

void stateLoadLevel(LoopState* loop, GameState* gs) {
    // A level never loads under a speaking voice; the line is looked at every millisecond.
    while (voiceState != 0) {
        gServices.voiceUpdate();
        if (voiceState != 0) sysSleep(1);
    }
    // Drops a mark that is still pushed; at arena level 0 this does nothing.
    memPackPop();
    gs->frameCount = 0;
    textureMemoryNext = textureMemoryLevelBase;
    // Pushed before the sound bank and level load, so the pop in statePlay releases both.
    memPackPush();
    gServices.audioStart(gs->soundBankPath);
    gServices.loadLevel(gs->levelImagePath, gs->texturePackPath, gs);
    // statePlay leaves its request set, so the 2 that chose the outro is still seen here and
    // switches to the credits. It is cleared afterwards, or the next frame would end the new level
    // at once.
    if (gs->levelExitRequest == 2) {
        gs->gameFlags |= GAME_LEVEL_CHANGE_PENDING;
        gs->gameMode = GAME_MODE_CREDITS;
    }
    gs->levelExitRequest = 0;
    loop->state = LOOP_PLAY;
}

// Ending requests and the movies they play.
struct EndingMovie {
    int16_t request;
    int32_t movie;
};
// Request 24, for instance, plays movie 6, the clak2 entry.
constexpr EndingMovie kEndingMovies[] = {{23, 5}, {25, 7}, {24, 6}};

// Runs one frame and, once an exit is requested, ends the level. The costume step comes before the
// pop, while the level's memory is still held. Exit request 2 takes precedence over an ending
// request; with neither, the next level loads without leaving 3D.
void statePlay(LoopState* loop, GameState* gs) {
    gServices.frameTick(gs);
    gServices.voiceUpdate();
    if (gs->levelExitRequest == 0) return;
    playerLevelEndCostume(gs);
    memPackPop();
    if (gs->levelExitRequest == 2) {
        loop->state = LOOP_LEAVE_3D;
        loop->movieIndex = MOVIE_OUTRO;
    } else if (gs->endingRequest != 0) {
        loop->state = LOOP_LEAVE_3D;
        for (const EndingMovie& e : kEndingMovies) {
            if (e.request == gs->endingRequest) loop->movieIndex = e.movie;
        }
    } else {
        loop->state = LOOP_LOAD_LEVEL;
    }
}

struct StateRow {
    int32_t state;
    void (*handler)(LoopState* loop, GameState* gs);
};

constexpr StateRow kStateTable[] = {
    {LOOP_BOOT, stateBoot},
    {LOOP_PLAY, statePlay},
    {LOOP_LOAD_LEVEL, stateLoadLevel},
    {LOOP_PLAY_MOVIE, statePlayMovie},
    {LOOP_LEAVE_3D, stateLeave3d},
    {LOOP_RETURN_3D, stateReturn3d},
};

} // namespace

// The values fill LoopServices by position. Several members share a signature, so swapping
// loadFont and audioInit, for example, would still compile.
LoopServices loopDefaultServices() {
    return {frameTick, loadLevel,   loadObjectFile,  loadFont,        audioInit, audioStart,
            voiceInit, voiceUpdate, cdClose,         openMovieWindow, moviePlay, glideWindowOpen};
}

const LoopServices& loopServices() {
    return gServices;
}

// Handlers call the pointers without null tests, so a replacement table must fill each one that
// will be reached.
void loopSetServices(const LoopServices& services) {
    gServices = services;
}

// movieIndex is left alone here; stateBoot sets it.
void loopStateInit(LoopState* loop) {
    loop->state = LOOP_BOOT;
    loop->previousState = 0;
    loop->quit = 0;
}

bool mainLoopPass() {
    LoopState* loop = &gLoopState;
    pumpMessages();
    // Matching against this copy keeps a handler's state change from starting a second handler in
    // the same pass. A state with no row does nothing.
    const int32_t state = loop->state;
    for (const StateRow& row : kStateTable) {
        if (row.state == state) row.handler(loop, gGameState);
    }
    loop->previousState = state;
    return loop->quit == 0;
}
