/*
 * Holds the hub's exit code and, when polled, either quits the game or reactivates the television
 * menu.
 */
#include "game/shell/hubexit.h"

#include "game/scripts/shell/tvmenu.h"
#include "game/scripts/common/scriptdata.h"
#include "game/shell/pausemenu.h"

namespace {
int32_t gHubExitCode = 0;
} // namespace

int32_t getHubExitCode() {
    return gHubExitCode;
}

void setHubExitCode(int32_t code) {
    gHubExitCode = code;
}

int32_t hubQuitCheck(GameState* gs) {
    if (gHubExitCode != 0) {
        menuQuitGame();
    }
    // Also reached if menuQuitGame returns.
    if (Object* menu = findActiveTvMenu(gs)) scriptData<TvMenuData>(menu).active = 1;
    return 0;
}
