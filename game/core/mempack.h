// MemPack: the arena every level, texture bookkeeping, primitive buffer, sound bank and movie buffer
// lives in. A bump allocator with a stack of 33 mark levels; nothing is freed singly.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

inline constexpr uint32_t kMemPackBlockSize = 0x500000;  // the whole block
inline constexpr int32_t kMemPackInitialFree = 0x400000; // handed out; the rest is the overrun reserve
inline constexpr int32_t kMemPackMaxLevel = 32;

struct MemPackMark {
    Addr32 next;  // next free byte
    int32_t free; // bytes still free (negative after an overrun)
};

struct MemPack {
    Addr32 base;
    int32_t initialFree;
    int32_t level;
    MemPackMark marks[kMemPackMaxLevel + 1];
    uint32_t lastSize; // rounded size of the last allocation
};

extern MemPack gMemPack;

// Resets the arena to level 0 with everything free; returns the length of the diagnostic line.
int memPackInit();
// Rounds up to 4 bytes and never fails: an overrun is reported and met from the reserve; an overrun
// past the reserve ends the program with the out-of-memory message.
Addr32 memPackAlloc(uint32_t size);
void memPackShrink(uint32_t count);
void memPackPush();
void memPackPop();

// The typed form: `count` zero-initialised records of T, aligned for T (records holding native
// pointers need 8 bytes; the arena itself rounds to 4).
template <class T> inline T* memPackNew(uint32_t count = 1) {
    constexpr uint32_t align = alignof(T) > 4 ? uint32_t(alignof(T)) : 4u;
    const uint32_t pad = (0u - gMemPack.marks[gMemPack.level].next) & (align - 1);
    if (pad != 0) memPackAlloc(pad);
    return ptr32<T>(memPackAlloc(uint32_t(sizeof(T)) * count), count);
}

// How an overrun is shown: by default on the diagnostic log only; the text printer installs a
// report that also prints on screen and presents one frame.
using MemPackReport = void (*)(const char* message);
void memPackSetOutOfMemoryReport(MemPackReport report);
