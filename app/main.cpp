// Entry point: reads the command line and starts the game.
#include <cstdio>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/render/sinetable.h"

int main(int argc, char** argv) {
    const char* data = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data = argv[++i];
    }
    gameStateReset();
    memPackInit();
    buildSineTable();
    std::printf("Vuz: Enter the Mirlo\n");
    std::printf("data directory: %s\n", data != nullptr ? data : "(registry value InstallDir, or the default)");
    std::printf("needs: level\\map7.dfx, level\\map7.vfx, audio\\map7.tad, vuz.dfx, font.3df\n");
    return 0;
}
