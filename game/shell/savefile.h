// Save files: the 168-byte record of progress, options and key bindings, its reading and writing,
// the names (from the completion percentage), the folder they live in and their listing.
#pragma once

#include <cstdint>

struct GameState;
struct Object;

inline constexpr int kSaveFileBytes = 168;
inline constexpr int kSaveEndMagicOffset = 164;
inline constexpr int kSaveKeyBindingsOffset = 139;
inline constexpr int kSaveKeyBindingsBytes = 24;
inline constexpr int kSaveMusicVolumeByte = 18;
// "VUZ2100A.VUZ" and its terminator.
inline constexpr int kSaveNameLength = 13;
// Buttons of the save screen that hold a file.
inline constexpr int kSaveSlots = 15;
inline constexpr int kSaveErrorTextLength = 260;

// Run flags word bits.
enum RunFlags : uint16_t {
    RUN_KEYS_CHANGED = 0x1,  // key bindings changed since start-up: a load keeps them and the option word
    RUN_LEFT_BY_PAUSE = 0x2, // left a level through the pause menu
    RUN_SOUND_CHANGED = 0x4, // sound options changed since start-up: a load keeps them
};

// The shell's words a save works with: the run flags, the save name and result. The sound options a
// save carries are the game's AudioSettings; the lives it never goes below are the hero's defaults.
struct ShellSaveState {
    uint16_t runFlags;
    char saveName[kSaveNameLength];       // current save file name, without directory
    int32_t saveResult;                   // 1 last save or load succeeded, -1 last save failed
    char errorText[kSaveErrorTextLength]; // the last file error, for the save screen to post
};
extern ShellSaveState gShellSave;

// Defaults of a fresh start: no name, no run flags.
void shellSaveReset();

// Bit packer over a byte buffer, lowest bit of each byte first. Put returns the position after the
// last bit written.
uint32_t bitPut(uint8_t* buffer, uint32_t position, uint32_t value, uint32_t count);
uint32_t bitGet(const uint8_t* buffer, uint32_t position, uint32_t count);

// The record to and from the game state. deserialiseSave returns 168, or 0 (nothing changed) when
// either magic is wrong.
int32_t serialiseSave(const GameState* gs, uint8_t* buffer);
int32_t deserialiseSave(GameState* gs, const uint8_t* buffer);
bool validateSave(const uint8_t* buffer);
int32_t packKeyBindings(uint8_t* buffer);
int32_t unpackKeyBindings(const uint8_t* buffer);

// A saved game file to and from the game state; 1 on success, 0 on failure (with the system's text
// in gShellSave.errorText). A failed read changes nothing; a failed write leaves any old file as it
// was. The screen object, when given, is the one that shows the error.
int32_t saveGameRead(Object* screen, GameState* gs, const char* path);
int32_t saveGameWrite(Object* screen, GameState* gs, const char* path);

// The folder the saves live in: the data directory, or $XDG_DATA_HOME/vuz/saves (created on demand)
// when the data directory cannot be written to.
const char* saveDirectory();
// Forgets the folder chosen (tests, and a new data directory).
void saveDirectoryReset();
// "<save directory>\<name>": where a save is written or deleted.
void savePath(const char* name, char* out, int outSize);
// Where a listed save is read from: of the files of that name in the data directory and the fallback
// folder, whatever the case of their names, the newest (the save folder's path when there is none).
void saveReadPath(const char* name, char* out, int outSize);

// The save files of both places a save may be in (the data directory and the fallback folder; saves
// written while the data directory could not be written to stay listed after it can, and the other
// way round): only names of the form VUZ2<percent><letter>.VUZ, one entry for a name in both, at most
// 15, sorted without regard to case (so names that differ only in case are one entry too). A
// temporary file of a save's write in the save folder is removed when it is abandoned
// (sysTemporaryAbandoned: its writer no longer runs and it is a minute old), never while a game may
// still be writing it. Returns the count, or -1 when the save folder cannot be read.
struct SaveList {
    int32_t count;
    char names[kSaveSlots][kSaveNameLength];
};
int32_t listSaveFiles(SaveList* list);
// Whether a file name has the save name form; the percent it was saved at (0..100) or -1.
int32_t saveNamePercent(const char* name);

// Completion: the remotes found, the remotes there are, and the percentage (0..100).
int32_t countCollected(const GameState* gs);
int32_t countCollectable();
int32_t savePercent(const GameState* gs);
// "VUZ2<percent / 10><percent mod 10><'A' + n mod 26>.VUZ".
void formatSaveName(int32_t percent, int32_t n, char* out);
// The first of the 15 names of the current percentage that is free: no button of the list carries it
// and no file of that name is in either place saves are read from, but `freeName` (the file a save
// replaces; null: none) counts as free. It also becomes the current save name. 0 (error text set)
// when all 15 are taken.
int32_t composeSaveName(const SaveList* taken, const GameState* gs, const char* freeName, char* out);
// The first of the 15 names of a percentage with no file (of any case) in either place; it becomes
// the current save name. 0 when all 15 exist.
int32_t makeSaveFileName(GameState* gs, int32_t percent);

// Saving over a listed file (the save screen's overwrite, the hub's update save): writes the game
// first, under the first name of its percentage that is free with the old file's name counting as
// free (so a save written over at the same percentage keeps its name), and only when that succeeded
// deletes every other copy of the old name: in both places, whatever the case of its name.
// 1 on success, with the new name in `out`.
int32_t saveGameOverwrite(Object* screen, GameState* gs, const SaveList* taken, const char* oldName,
                          char* out);
// Deletes a save file from every place saves are read from, each copy whatever the case of its name,
// so that it is never listed again; 0 (error text set) when there is none or a copy cannot be removed.
int32_t saveGameDelete(const char* name);
