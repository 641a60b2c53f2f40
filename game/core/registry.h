// The program's registry key "SOFTWARE\Brimvale\Vuz2\1.00": one handle stays open between
// regOpenKey and regCloseKey. The readers close it only on success.
#pragma once

#include <cstdint>

inline constexpr const char* kRegistryKey = "SOFTWARE\\Brimvale\\Vuz2\\1.00";

// 1 when the key is open (opened, and created when needed, on the first call).
int regOpenKey();
void regCloseKey();
// A string value into buffer (size in bytes, terminator included); 1 on success, 0 when it is
// missing, of another type or longer than the buffer.
int regGetString(const char* name, char* buffer, uint32_t size);
// What the key holds under a name, whatever its type: its type, its size in bytes (a string's with its
// terminator) and the settings file's line that holds it. 0 when the value is missing.
int regGetValueInfo(const char* name, uint32_t* type, uint32_t* size, uint32_t* line);
// 1, or 0 when the key cannot be opened.
int regSetString(const char* name, const char* text, uint32_t byteCount);
// A 4-byte DWORD value; 1 on success.
int regGetDword(const char* name, uint32_t* value);
int regSetDword(const char* name, uint32_t value);
