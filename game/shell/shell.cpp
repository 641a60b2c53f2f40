#include "game/shell/shell.h"

void setHubExitCode(int32_t) {}
int32_t getHubExitCode() {
    return 0;
}
