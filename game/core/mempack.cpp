/*
 * Hands out consecutive pieces of one fixed block and frees them only in bulk. Allocation moves
 * the current level's mark; a push copies that mark to a new level, and a pop returns to the older
 * one, releasing what was taken since.
 */
#include "game/core/mempack.h"

#include <cstdio>
#include <cstring>

#include "game/core/diag.h"
#include "game/core/fatal.h"

MemPack gMemPack;

namespace {

MemPackReport gReport = nullptr;

constexpr const char* kOutOfMemory = "ERROR: MemPack - out of memory by %d bytes\n";

} // namespace

void memPackSetOutOfMemoryReport(MemPackReport report) { gReport = report; }

int memPackInit() {
    space32::base();
    gMemPack = {};
    gMemPack.base = space32::kMemPackBase;
    gMemPack.initialFree = kMemPackInitialFree;
    gMemPack.level = 0;
    gMemPack.marks[0] = {gMemPack.base, kMemPackInitialFree};
    return diagPrintf("MemPack init: %d free bytes\n", kMemPackInitialFree);
}

Addr32 memPackAlloc(uint32_t size) {
    MemPackMark& mark = gMemPack.marks[gMemPack.level];
    // Computed in 64 bits so that a size near 2^32 cannot wrap to a tiny request; 5 becomes 8.
    const uint64_t n = (uint64_t(size) + 3) & ~uint64_t(3);
    const uint64_t end = uint64_t(mark.next) + n;
    if (end > uint64_t(gMemPack.base) + kMemPackBlockSize) {
        // Past the reserve: the request cannot be met inside the block.
        const int64_t shortfall = int64_t(n) - int64_t(mark.free);
        fatalError(kOutOfMemory, int(shortfall > INT32_MAX ? INT32_MAX : shortfall));
    }
    const Addr32 result = mark.next;
    mark.next = Addr32(end);
    mark.free = int32_t(int64_t(mark.free) - int64_t(n));
    gMemPack.lastSize = uint32_t(n);
    // The free count stays negative after an overrun, so later allocations report again, each with
    // the total overrun so far.
    if (mark.free < 0) {
        char message[96];
        std::snprintf(message, sizeof message, kOutOfMemory, -mark.free);
        diagPrintf("%s", message);
        if (gReport != nullptr) gReport(message);
    }
    // Fresh memory reads as zero, whatever an earlier level left behind.
    std::memset(space32::base() + result, 0, size_t(n));
    return result;
}

void memPackShrink(uint32_t count) {
    MemPackMark& mark = gMemPack.marks[gMemPack.level];
    // Rounds down, so giving back 7 bytes returns 4 and the mark stays on a 4-byte boundary.
    uint32_t m = count & ~3u;
    const uint32_t used = mark.next - gMemPack.base;
    if (m > used) m = used; // never give back more than the arena holds
    mark.next -= m;
    mark.free += int32_t(m);
}

void memPackPush() {
    if (gMemPack.level >= kMemPackMaxLevel) return;
    gMemPack.marks[gMemPack.level + 1] = gMemPack.marks[gMemPack.level];
    gMemPack.level += 1;
}

void memPackPop() {
    // At level 0 nothing happens, which lets stateLoadLevel pop before its first push.
    if (gMemPack.level <= 0) return;
    gMemPack.level -= 1;
}
