// The least frame: input, presentation and pacing; the world update and the render are not built.
#include "game/core/frame.h"

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

OrderingTable* orderingTables[2];
PrimBuffer* primBuffers[2];

void frameTick(GameState* gs) {
    const uint32_t t0 = sysGetTickCount();
    inputPoll(gs);
    grBufferSwap(1);
    // A busy wait; a tick count below t0 (wrapped past 2^32) ends it at once.
    for (;;) {
        const uint32_t t = sysGetTickCount();
        if (t < t0 || t - t0 >= kFrameMilliseconds) break;
    }
    gs->frameCount += 1;
}
