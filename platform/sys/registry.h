// The registry's stand-in: keys of typed values kept in a small text file in the user's config
// directory ($XDG_CONFIG_HOME/vuz/registry.txt, else ~/.config/vuz/registry.txt).
//
// File layout: a line "[key path]" starts a key; each value is a line "name=type:data" where type is
// "sz" (data: the text to the end of the line), "dword" (data: a number, decimal or 0x hex) or
// "hex(T)" (data: bytes as two-digit hex, T the numeric value type). Other lines are ignored.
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

// The file the values are kept in.
const char* sysRegistryPath();

// Opens a key, creating it when needed (the file is written when a value is set).
int32_t sysRegCreateKey(const char* keyPath, SysRegKey& out);
int32_t sysRegCloseKey(SysRegKey key);

// Reads a value: its type, and its bytes into data (size in: room in bytes; out: the value's size).
// A string's size counts its terminating zero. ERROR_MORE_DATA when the room is too small (nothing
// is copied then). data may be null to ask only for type and size.
int32_t sysRegQueryValue(SysRegKey key, const char* name, uint32_t& type, uint8_t* data, uint32_t& size);

// Writes a value and saves the file. A string is stored up to its first zero byte (or all size
// bytes); a string holding a line break is refused.
int32_t sysRegSetValue(SysRegKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size);
