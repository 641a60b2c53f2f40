// The game's script files and the tables assembled from them: the registry, the second registry of
// types that no registry row names, and the per-level resets of the files' level-scoped records.
#pragma once

#include <span>

#include "game/objects/script.h"

// What one script file gives the game. Each list is the file's own export, ended by an all-zero row.
struct ScriptFile {
    const ObjectScript* rows;                   // its registry rows (null: none)
    const ObjectScript* unregistered = nullptr; // rows bound through the second registry (null: none)
    ObjectScriptReset levelReset = nullptr;     // puts its level-scoped record back (null: it has none)
};

// The game's script files in registry order (the first matching row wins).
std::span<const ScriptFile> gameScriptFiles();

// Built once from the files, each ended by an all-zero row.
const ObjectScript* gameScriptTable();
const ObjectScript* gameUnregisteredScriptTable();
// The files' level resets in file order, ended by null.
const ObjectScriptReset* gameScriptLevelResets();

// Installs the registry, the second registry and the level resets for the level load.
void gameScriptsInstall();
