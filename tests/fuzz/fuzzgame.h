// The harness of the whole-game fuzz targets: boots once on the demo data (written by the tools into a
// directory of the process's own), then for each input reloads the level (and, for the hero target,
// the hero's file first) and plays 30 headless frames. A refusal through the fatal routine while the
// files load ends the input's run; anything else that goes wrong, including a fatal error during the
// frames, is a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/core/window.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playercostume.h"
#include "platform/glide/glide.h"
#include "platform/headless/headless.h"
#include "platform/sys/window.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"

namespace fuzzgame {

inline constexpr int kFrames = 30;

struct Refused {};
inline void refusedTrap(const char*, int) {
    throw Refused();
}

inline MemPack& arenaBeforeHero() {
    static MemPack saved;
    return saved;
}

// The boot's hero load, remembering the arena as it was before it.
inline Addr32 loadHeroRecorded(const char* path) {
    arenaBeforeHero() = gMemPack;
    return loadObjectFile(path);
}

inline const std::string& dataDirectory() {
    static const std::string dir = [] {
        const std::string d = "/tmp/vuz_fuzz_game_" + std::to_string(getpid());
        std::string error;
        if (!writeDemoData(d, &error)) {
            std::fprintf(stderr, "fuzz: cannot write the demo data: %s\n", error.c_str());
            std::abort();
        }
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1); // no settings file of the user's
        return d;
    }();
    return dir;
}

// Boots on the demo data up to the first level's play.
inline void boot() {
    static bool booted = false;
    if (booted) return;
    booted = true;
    static HeadlessBackend backend;
    backend.setFrameLimit(-1);
    gameStateReset();
    inputStateReset();
    windowStateReset();
    sysWindowReset();
    glideReset();
    sysSetBackend(&backend);
    LoopServices services = loopDefaultServices();
    services.loadRelocatable = loadHeroRecorded;
    loopSetServices(services);
    startup(dataDirectory().c_str());
    while (gLoopState.state != LOOP_PLAY && mainLoopPass()) {
    }
}

// Writes `bytes` over the data file `relative` (below the data directory).
inline bool replaceFile(const char* relative, const uint8_t* data, size_t size) {
    return writeFileBytes(dataDirectory() + "/" + relative, std::vector<uint8_t>(data, data + size));
}

// Loads the level again as the loop does (the hero's file first when asked) and plays kFrames frames.
inline void play(bool reloadHero) {
    GameState* gs = gGameState;
    fatalSetTrap(refusedTrap);
    try {
        if (reloadHero) {
            gMemPack = arenaBeforeHero();
            // The boot's own load, check and bind of the hero's image.
            loadHeroModel();
        } else {
            playerLevelEndCostume(gs); // as the loop ends a level
            memPackPop();
        }
        gs->frameCount = 0;
        textureMemoryNext = textureMemoryLevelBase;
        memPackPush();
        loadLevel(gs->levelImagePath, gs->texturePackPath, gs);
    } catch (const Refused&) {
        fatalSetTrap(nullptr);
        return;
    }
    // Once loaded, a level plays: a fatal error from here on means the load let a fault through.
    gs->levelExitRequest = 0;
    for (int i = 0; i < kFrames && gs->levelExitRequest == 0; ++i)
        frameTick(gs);
    fatalSetTrap(nullptr);
}

} // namespace fuzzgame
