// Load-time checks of the level's signals: every stream the level header and the streams themselves
// name is walked command by command, so that a malformed level is refused at load instead of stopping
// streams while it plays.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct LevelHeader;

// Null when the level's signals are sound; otherwise what is wrong. Checked: the start signal, the
// hint and tier signals and the value list lie in the image; every stream reached from them (and from
// the streams, signals and placement death signals they name) has its command rows below the table's
// size and its argument words inside the image, and reaches a row that stops it.
const char* signalsValidate(const LevelHeader* level, Addr32 image, uint32_t bytes);
