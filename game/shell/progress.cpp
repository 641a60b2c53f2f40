#include "game/shell/progress.h"

#include <algorithm>
#include <bit>

#include "game/core/gamestate.h"

namespace {

struct RedThreshold {
    int32_t count;
    uint32_t bits;
};

// In rising order; the last row's count is never reached.
constexpr RedThreshold kRedThresholds[] = {
    {3, 0x1000}, {9, 0x3000}, {14, 0x43000}, {21, 0x47000}, {26, 0x147000}, {33, 0x14F000}, {32767, 0},
};

// Gold bits 26, 27 and 28 (the first three boss levels); bit 29 unlocks nothing.
constexpr uint32_t kBossBits[3] = {0x10000, 0x20000, 0x80000};
// Indexed by gold count / 4; the game has 13 gold remotes, so entries 1 to 3.
constexpr uint32_t kGoldCountBits[4] = {0, 0x200, 0x400, 0x800};
// Indexed by silver count / 3, entries 1 to 9.
constexpr uint32_t kSilverCountBits[10] = {0, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100};

uint8_t bitCount(uint32_t word) {
    return uint8_t(std::popcount(word));
}

} // namespace

void progressCounts(const GameState* gs, ProgressCounts* out) {
    int red = 0;
    for (int level = 0; level <= 13; ++level)
        red += bitCount(gs->redRemoteBits[level]);
    for (int level = 23; level <= 25; ++level)
        red += bitCount(gs->redRemoteBits[level]);
    out->red = uint8_t(red);
    out->silver = bitCount(gs->silverMask);
    out->gold = bitCount(gs->goldMask);
}

uint32_t progressRankBits(const ProgressCounts& counts, uint32_t goldBits) {
    uint32_t bits = 0;
    for (const RedThreshold& t : kRedThresholds) {
        if (t.count > counts.red) break;
        bits = t.bits;
    }
    for (int boss = 0; boss < 3; ++boss)
        if (goldBits & (1u << (26 + boss))) bits |= kBossBits[boss];
    // The gold word may come from a save file with any bits set: a count past the table's last
    // entry earns what the last entry earns.
    for (int k = std::min(counts.gold / 4, 3); k >= 1; --k)
        bits |= kGoldCountBits[k];
    const int silver = counts.silver / 3;
    if (silver >= 10) return bits;
    for (int k = silver; k >= 1; --k)
        bits |= kSilverCountBits[k];
    return bits;
}

int32_t returnTrue() {
    return 1;
}
