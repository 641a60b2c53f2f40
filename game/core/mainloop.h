// The main loop: each pass services the window's messages, then acts on the loop state.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/core/gamestate.h"

inline constexpr int kMovieCount = 12;
extern const char* const movieTable[kMovieCount]; // base names below the data directory

// Red remotes of a complete collection, and the full silver and gold masks.
inline constexpr int kAllRedRemotes = 39;
inline constexpr uint32_t kAllSilverRemotes = 0x0FFFFFFF;
inline constexpr uint32_t kAllGoldRemotes = 0x1C0001FF;

// The hero's model image loaded at boot (0 before) and its size in bytes.
extern Addr32 heroModelImage;
extern uint32_t heroModelBytes;
// The boot's load of the hero's model file: loads it through the loop's services, checks it and binds
// it as the player's ObjectDef.
void loadHeroModel();

// What the loop calls in its neighbours. Tests put recording fakes here.
struct LoopServices {
    void (*frameTick)(GameState* gs);
    void (*loadLevel)(const char* levelImagePath, const char* texturePackPath, GameState* gs);
    Addr32 (*loadRelocatable)(const char* path);
    void (*loadFont)();
    void (*audioInit)();
    void (*audioStart)(const char* soundBankPath);
    void (*voiceInit)();
    void (*voiceUpdate)();
    void (*cdClose)(int unused);
    int (*openMovieWindow)();
    int (*moviePlay)(const char* basePath, int skippable, int holdMs);
    int (*glideWindowOpen)();
};

LoopServices loopDefaultServices();
void loopSetServices(const LoopServices& services);
const LoopServices& loopServices();

void loopStateInit(LoopState* loop);

// One pass: messages, then the current state. False once the quit request has been seen; the
// caller then shuts down.
bool mainLoopPass();
