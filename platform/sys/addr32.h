// The 32-bit space: one contiguous block that holds every record a 32-bit word of the game's data can
// name (relocated level images, packet links, placement and texture fields, script words). An Addr32
// is an offset into that block; 0 is null and the first 64 KiB are never handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using Addr32 = uint32_t;

namespace space32 {

inline constexpr uint32_t kGuardBytes = 0x10000;     // never handed out: no record sits at address 0
inline constexpr uint32_t kStaticBytes = 0x200000;   // static records (ordering tables, static packets, ...)
inline constexpr uint32_t kStaticBase = kGuardBytes;
// The upper half of the static region is scratch for tests and tools; the game's records sit below.
inline constexpr uint32_t kScratchBytes = kStaticBytes / 2;
inline constexpr uint32_t kScratchBase = kStaticBase + kStaticBytes - kScratchBytes;
inline constexpr uint32_t kMemPackBase = kStaticBase + kStaticBytes;
inline constexpr uint32_t kMemPackBlockBytes = 0x500000;
inline constexpr uint32_t kSize = kMemPackBase + kMemPackBlockBytes;

// The block, reserved on first use and kept for the whole process.
uint8_t* base();

// True when [a, a + size) lies in the block and past the guard.
inline bool contains(Addr32 a, uint64_t size) {
    return a >= kGuardBytes && uint64_t(a) + size <= kSize;
}

// Static records: taken once from the static region (aligned to `align`, zeroed) and held for the whole
// process, since the game keeps their addresses in globals. Exhausting the region is a programming
// fault and ends through the fatal-error routine.
Addr32 allocStatic(uint32_t size, uint32_t align = 4);
// Short-lived records of tests and tools, from the scratch region: resetScratch gives them all back
// without touching a static record, so no game global ever comes to share memory with a later one.
Addr32 allocScratch(uint32_t size, uint32_t align = 4);
void resetScratch();

// Where a fault of the space ends: `message` for the user, `detail` (or null) for the diagnostic log.
// The game installs its fatal-error routine here; a handler never returns. Without one a fault is
// printed and the process aborts.
using FaultHandler = void (*)(const char* message, const char* detail);
void setFaultHandler(FaultHandler handler);

// A conversion outside the block: ends through the fatal-error routine. While a level is in play the
// message names the level's files as a load refusal does ("Unable to load %s."), the address on the
// diagnostic log: only a record of those files can have led there.
[[noreturn]] void addressFault(const char* what, uint64_t value, uint64_t size);
// The files whose records are in use, for that message (null or "": none).
void setFaultFiles(const char* files);

} // namespace space32

// Native pointer -> Addr32. Null maps to 0.
inline Addr32 addr32(const void* p) {
    if (p == nullptr) return 0;
    auto off = uint64_t(static_cast<const uint8_t*>(p) - space32::base());
#if VUZ_CHECKED
    if (off >= space32::kSize || off < space32::kGuardBytes) space32::addressFault("addr32", off, 0);
#endif
    return Addr32(off);
}

// Addr32 -> native pointer to `count` records of T. 0 maps to null.
template <class T> inline T* ptr32(Addr32 a, uint32_t count = 1) {
    if (a == 0) return nullptr;
#if VUZ_CHECKED
    if (!space32::contains(a, uint64_t(sizeof(std::conditional_t<std::is_void_v<T>, uint8_t, T>)) * count))
        space32::addressFault("ptr32", a, uint64_t(count));
#else
    (void)count;
#endif
    return reinterpret_cast<T*>(space32::base() + a);
}

// Little-endian field access at any alignment inside the 32-bit space or a byte buffer.
inline uint8_t rd8(const void* p) { return *static_cast<const uint8_t*>(p); }
inline uint16_t rd16(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return uint16_t(b[0] | (b[1] << 8));
}
inline uint32_t rd32(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline int16_t rdI16(const void* p) { return int16_t(rd16(p)); }
inline int32_t rdI32(const void* p) { return int32_t(rd32(p)); }
inline void wr8(void* p, uint8_t v) { *static_cast<uint8_t*>(p) = v; }
inline void wr16(void* p, uint16_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
inline void wr32(void* p, uint32_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}
