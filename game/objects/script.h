// The script registry: object types bound to their operations by name and theme, the SpawnTable of
// types that scripts create by row, and the default operations of a type without a row.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

struct LevelHeader;

// A registry row. Names and themes are 8 characters, "_" padded (a longer literal is fine: only the
// first 8 bytes count); a null theme serves every level; a null operation is none.
// Tags of a registry row, for code that recognises a kind of object by its type's binding.
enum ObjectScriptTags : uint32_t {
    SCRIPT_TAG_COLLECTABLE = 0x1, // the hero's tongue eats it
};
struct ObjectScript {
    const char* name;
    const char* theme;
    ObjectOp init;
    ObjectOp process;
    ObjectOp collide;
    uint32_t tags = 0;
};

// The registry: rows in their fixed order (the first match wins), ended by an all-zero row. The
// scripts install the game's table; until then it is empty.
extern const ObjectScript* ObjectScriptTable;
// The second registry: the rows of script types that no row of the main one names, in the same form.
// The level load consults it for a type the main registry does not bind; its row i is script row
// (main rows + i) of the ObjectDef.
extern const ObjectScript* UnregisteredScriptTable;
// A script file's per-level reset: puts the file's level-scoped record back to its start. Every level
// load runs them all before any object is made, so a second play starts from the state of the first.
using ObjectScriptReset = void (*)();
// Installs both registries and the list of level resets (null-ended; null: none). A null registry is
// an empty one.
void objectScriptsInstall(const ObjectScript* rows, const ObjectScript* unregistered = nullptr,
                          const ObjectScriptReset* levelResets = nullptr);
// Runs the installed level resets in order.
void objectScriptsLevelReset();
// The row that an ObjectDef's script row names in either registry; null for -1 and past both ends.
const ObjectScript* objectScriptRow(int16_t row);

struct SpawnRow {
    const char* name; // 8 characters; null ends the table
    ObjectDef* def;   // resolved at each level load, null when the level lacks the type
};
inline constexpr int kSpawnTableRows = 55;
// Rows resolved through the LevelHeader's three names instead of their own.
inline constexpr int kSpawnLevelRowFirst = 37;
extern SpawnRow SpawnTable[kSpawnTableRows + 1];

// The level's ObjectDef pointer list (LevelHeader field lvh::kObjectDefs).
Addr32 levelObjectDefList(const LevelHeader* level);

// Names are compared as two 32-bit words: all 8 bytes, no terminator.
bool objectNameEquals(const void* a, const void* b);
// True when the object's type has the 8-character object name (false for a null object or an unnamed
// type).
bool objectIsNamed(const Object* obj, const char* name);

void objectScriptsResolveLevel(LevelHeader* level);
void spawnTableClear();
// The current level's ObjectDef whose object name is the 8 characters at `name`; null for a null name
// or none.
ObjectDef* objectDefFind(const char* name);
ObjectDef* findLevelObjectByName(const char* name);

// True when the object's type is bound to a registry row that carries `tag`.
bool objectHasScriptTag(const Object* obj, uint32_t tag);

void objectCallInit(Object* obj);
void objectBindProcess(Object* obj);
void objectBindCollide(Object* obj);

void objectDefaultInit(Object* obj, GameState* gameState);
void objectDefaultProcess(Object* obj, GameState* gameState);
void objectDefaultCollide(Object* obj, GameState* gameState);
void objectNullHandler(Object* obj, GameState* gameState);
