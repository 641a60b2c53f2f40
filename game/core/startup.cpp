#include "game/core/startup.h"

#include <cstdio>
#include <cstring>
#include <ctime>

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

constexpr uint32_t kScreenClearPacketBytes = 20;

void fatalShutdownGlide() { grGlideShutdown(); }
void fatalDestroyWindow() { sysDestroyWindow(); }
void fatalMessageBox(const char* text, const char* caption) { sysMessageBox(text, caption); }

void setupScreenClearPacket() {
    if (screenClearPacket == 0) screenClearPacket = space32::allocStatic(kScreenClearPacketBytes);
    uint8_t* p = ptr32<uint8_t>(screenClearPacket, kScreenClearPacketBytes);
    std::memset(p, 0, kScreenClearPacketBytes);
    wr32(p + 0, 4);
    p[8] = p[9] = p[10] = 0;
    p[11] = 0xF0;
    wr16(p + 12, 0);
    wr16(p + 14, 0);
    wr16(p + 16, 512);
    wr16(p + 18, 384);
}

// The fixed board state: no mipmaps, no depth buffer, no culling, bilinear filtering, texture
// decal, chroma key on with key colour 0, no fog.
void setFixedGlideState() {
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_DISABLE, FXFALSE);
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grDepthMask(FXTRUE);
    grCullMode(GR_CULL_DISABLE);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    grTexCombineFunction(GR_TMU1, GR_TEXTURECOMBINE_ZERO);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    grChromakeyValue(0);
    grFogMode(GR_FOG_DISABLE);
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
    if (!grSstQueryHardware(&hardware)) fatalError("main: grSstQueryHardware failed!");
    grSstSelect(0);

    createMainWindowChecked();
    if (!glideWindowOpen()) fatalError("main: grSstOpen failed!");
    setFixedGlideState();

    textureMemoryStart = textureMemoryNext = grTexMinAddress(GR_TMU0);
    textureMemoryEnd = grTexMaxAddress(GR_TMU0);
    setupScreenClearPacket();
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
