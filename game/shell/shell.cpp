#include "game/shell/shell.h"

#include "platform/glide/glide.h"

void displayFlip() { grBufferSwap(1); }
