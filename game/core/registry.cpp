/*
 * Stores and fetches settings through one cached key handle that each accessor opens on demand.
 * The two value readers release it after a successful read, while the writers and the info query
 * leave it open for regCloseKey.
 */
#include "game/core/registry.h"

#include "game/core/diag.h"
#include "platform/sys/registry.h"

namespace {
SysRegKey gKey = 0;

// The settings file's warnings go to the diagnostic log too, besides standard error.
void logWarning(const char* text) {
    diagPrintf("settings: %s\n", text);
}
// The constant exists for its initialiser, which installs the log callback during static
// initialisation.
const bool kWarningsLogged = (sysRegSetWarningLog(logWarning), true);
} // namespace

int regOpenKey() {
    if (gKey != 0) return 1;
    // A local handle keeps gKey at 0 when opening fails, so the next call tries again.
    SysRegKey key = 0;
    if (sysRegCreateKey(kRegistryKey, key) != ERROR_SUCCESS) return 0;
    gKey = key;
    return 1;
}

void regCloseKey() {
    if (gKey != 0) sysRegCloseKey(gKey);
    gKey = 0;
}

int regGetString(const char* name, char* buffer, uint32_t size) {
    if (!regOpenKey() || buffer == nullptr) return 0;
    uint32_t type = 0;
    uint32_t n = size;
    if (sysRegQueryValue(gKey, name, type, reinterpret_cast<uint8_t*>(buffer), n) != ERROR_SUCCESS) return 0;
    // The type is known only after the query, so a caller must ignore the buffer when the result
    // is 0.
    if (type != REG_SZ) return 0;
    regCloseKey();
    return 1;
}

int regGetValueInfo(const char* name, uint32_t* type, uint32_t* size, uint32_t* line) {
    if (!regOpenKey() || type == nullptr || size == nullptr || line == nullptr) return 0;
    *size = 0;
    // The null data pointer asks for the type and size without copying the value.
    if (sysRegQueryValue(gKey, name, *type, nullptr, *size) != ERROR_SUCCESS) return 0;
    *line = sysRegValueLine(gKey, name);
    return 1;
}

int regSetString(const char* name, const char* text, uint32_t byteCount) {
    if (!regOpenKey()) return 0;
    sysRegSetValue(gKey, name, REG_SZ, reinterpret_cast<const uint8_t*>(text), byteCount);
    return 1;
}

int regGetDword(const char* name, uint32_t* value) {
    if (!regOpenKey() || value == nullptr) return 0;
    uint32_t type = 0;
    uint8_t bytes[4];
    uint32_t n = sizeof bytes;
    if (sysRegQueryValue(gKey, name, type, bytes, n) != ERROR_SUCCESS) return 0;
    // The caller's value is written only once type and length are right, so a failure leaves its
    // default intact.
    if (type != REG_DWORD || n != 4) return 0;
    *value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    regCloseKey();
    return 1;
}

int regSetDword(const char* name, uint32_t value) {
    if (!regOpenKey()) return 0;
    // Stored low byte first, matching regGetDword on any host: 0x12345678 becomes 78 56 34 12.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    sysRegSetValue(gKey, name, REG_DWORD, bytes, 4);
    return 1;
}
