#include "game/core/startup.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "game/3dfx/glidestate.h"
#include "game/audio/audio.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/registry.h"
#include "game/core/texmem.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "game/shell/shell.h"
#include "platform/sys/crt.h"
#include "platform/sys/window.h"

char dataDirectory[kDataDirectoryLength];
char pathBuffer[kPathLength];
char heroModelPath[kPathLength];
GrState savedGlideState;

namespace {

void fatalShutdownGlide() {
    grGlideShutdown();
}
void fatalDestroyWindow() {
    sysDestroyWindow();
}
void fatalMessageBox(const char* text, const char* caption) {
    sysMessageBox(text, caption);
}

} // namespace

void startup(const char* dataDirectoryOverride) {
    fatalSetHooks({fatalShutdownGlide, fatalDestroyWindow, fatalMessageBox});

    if (dataDirectoryOverride != nullptr) {
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dataDirectoryOverride);
    } else if (!regGetString("InstallDir", dataDirectory, sizeof dataDirectory)) {
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", kDefaultDataDirectory);
    }
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s\\vuz.dfx", dataDirectory);
    std::memcpy(heroModelPath, pathBuffer, sizeof heroModelPath);

    GameState* gs = gGameState;
    gs->stateFlags = 0;
    gs->currentLevel = 0xFF;
    gs->levelHeader = nullptr;
    gs->displayParity = gs->drawParity = 0;
    std::snprintf(gs->levelImagePath, sizeof gs->levelImagePath, "%s\\level\\map7.dfx", dataDirectory);
    std::snprintf(gs->texturePackPath, sizeof gs->texturePackPath, "%s\\level\\map7.vfx", dataDirectory);
    std::snprintf(gs->soundBankPath, sizeof gs->soundBankPath, "%s\\audio\\map7.tad", dataDirectory);
    gs->stateFlags |= STATE_NORMAL_PLAY;

    char library[16];
    std::snprintf(library, sizeof library, "%s", "glide2x.dll");
    if (!sysLibraryPresent(library))
        fatalError("Error: Unable to load glide2x.dll\nThis game requires Glide version 2.1 or higher.");

    grGlideInit();
    GrHwConfiguration hardware{};
    queryGlideHardware(&hardware);
    // Start-up asks the board a second time itself, with the same message on failure.
    if (!grSstQueryHardware(&hardware)) fatalError("main: grSstQueryHardware failed!");
    grSstSelect(0);

    createMainWindowChecked();
    if (!glideWindowOpen()) fatalError("main: grSstOpen failed!");
    setGlideStartState();
    prepareScreenClearPacket();
    memPackInit();

    gs->stateFlags |= STATE_NORMAL_PLAY;
    gs->previousLevel = gs->currentLevel = 0xFF;
    gs->levelHeader = nullptr;
    gs->displayParity = gs->drawParity = 0;
    gs->lives = 5;

    crt::srand(uint32_t(std::time(nullptr)));
    loopStateInit(&gLoopState);
}

int WinMain(const char* dataDirectoryOverride) {
    startup(dataDirectoryOverride);
    while (mainLoopPass()) {
    }
    cdClose(0);
    grGlideShutdown();
    return 0;
}

void assertFailed(const char* path, unsigned line) {
    const char* name = path != nullptr ? path : "";
    if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
    diagPrintf("\nAssertion failed: %s, line %u\n", name, line);
    textPrint("\nAssertion failed: %s, line %d\n", name, int(line));
    displayFlip();
    fatalError("Failed Assertion: %s, line %u", name, line);
}

void verifyFailed(const char* name, unsigned line) {
    diagPrintf("Verify failed: %s, line %u\n", name, line);
    textPrint("Verify failed: %s, line %d\n", name, int(line));
}

void assertFailedSoft(const char* message, const char* name, unsigned line) {
    diagPrintf("Assert failed: %s, line %u\n", name, line);
    diagPrintf("%s\n", message);
    textPrint("Assert failed: %s, line %d\n", name, int(line));
    textPrint("%s\n", message);
}
