#include "game/shell/shell.h"

void setHubExitCode(int32_t) {}
