// The registry's stand-in: keys of typed values kept in a small text file in the user's config
// directory ($XDG_CONFIG_HOME/vuz/registry.txt, else ~/.config/vuz/registry.txt; see userdirs.h for how
// the folder is found). Without a home there is no file: the values are kept in memory for the run,
// with one warning saying so.
//
// File layout: a line "[key path]" starts a key; each value is a line "name=type:data" where type is
// "sz" (data: the text to the end of the line), "dword" (data: a number, decimal or 0x hex) or
// "hex(T)" (data: bytes as two-digit hex, T the numeric value type). Blank lines and comments (starting
// with ';' or '#') are kept as they are. A UTF-8 byte-order mark at the very start of the file (as
// Windows editors save one) is read as absent and written back. A line that cannot be read is kept too,
// unused, and gives a one-line warning naming the file, the line and why. The file is written atomically: a
// temporary file in the same folder, renamed over the old one, so a failed write never loses what was there.
// A write holds a lock (on registry.txt.lock beside the file) from its read to its rename, so values set by
// two processes at once are all kept; it goes through a symbolic link to the link's target, keeps the file's
// permission bits, and writes every line it does not set with the bytes and line ending it had.
#pragma once

#include <cstdint>

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

// Error codes of the stand-in.
inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_MORE_DATA = 234;

using SysRegKey = uint32_t; // 0: none

// The file the values are kept in; "(none: no home folder)" when there is no home.
const char* sysRegistryPath();

// Opens a key, creating it when needed (the file is written when a value is set).
int32_t sysRegCreateKey(const char* keyPath, SysRegKey& out);
int32_t sysRegCloseKey(SysRegKey key);

// Reads a value: its type, and its bytes into data (size in: room in bytes; out: the value's size).
// A string's size counts its terminating zero. ERROR_MORE_DATA when the room is too small (nothing
// is copied then). data may be null to ask only for type and size.
int32_t sysRegQueryValue(SysRegKey key, const char* name, uint32_t& type, uint8_t* data, uint32_t& size);

// The line (from 1) of the file that holds a value, 0 when none does.
uint32_t sysRegValueLine(SysRegKey key, const char* name);

// Writes a value and saves the file, changing only that value's line (a new value goes at the end of
// its key, a new key at the end of the file; a new line is ended as the file's first line is).
// ERROR_ACCESS_DENIED, with a warning, when the file cannot be written. A string is stored up to its first
// zero byte (or all size bytes); a string holding a line break is refused.
int32_t sysRegSetValue(SysRegKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size);

// Where warnings about the settings file go (one line each, without a line break); null: standard
// error, prefixed with "vuz: ". A line's warning is given once per process.
using SysWarningSink = void (*)(const char* text);
void sysRegSetWarningSink(SysWarningSink sink);

// Where every warning is copied as well (the game's diagnostic log); null: nowhere.
void sysRegSetWarningLog(SysWarningSink log);

// Gives a warning about a value of the file (once per process for the same text).
void sysRegWarning(const char* text);

// Closes every key and forgets the warnings given and the values kept in memory (tests).
void sysRegistryReset();
