// The game's table of object scripts: the rows of every script file, in one fixed order.
#pragma once

#include "game/objects/script.h"

// Built once; ended by an all-zero row.
const ObjectScript* gameScriptTable();
