// The fog table and the two fog depths, from the level's fog distances and the projection distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "game/core/mempack.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/worldwriter.h"

namespace {

// The header must be the first thing placed: level() takes the start of the image as the header.
// table() follows the pointer stored in that header, so it has a meaning only once the image is
// loaded.
struct FogLevel {
    explicit FogLevel(uint16_t nearDist, uint16_t farDist, int16_t cueWord = 0, uint16_t cueHigh = 0) {
        memPackInit();
        transformRegsReset(); // projection 320
        fogReset();
        const uint32_t header = w.place(128);
        const uint8_t grey[3] = {128, 128, 128};
        writeLevelFog(w, header, nearDist, farDist, cueWord, grey);
        w.put16(header + fogfield::kCueDepth + 2, cueHigh);
        image = loadImageInArena(w);
    }
    const LevelHeader* level() const { return reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 128)); }
    int16_t* table() const { return ptr32<int16_t>(rd32(ptr32<uint8_t>(image + fogfield::kFogTable, 4)), kFogTableEntries); }
    ImageWriter w;
    Addr32 image;
};

TEST(FogFadeUpdate, FadeRunsFromNearToFarDistance) {
    FogLevel f(1000, 5000);
    fogFadeUpdate(f.level());
    // B = 5000 x 4096 / 4000 = 5120, A = -(5000 x 1000 / 4000) = -1250; start = 1250 x 4096 / 5120.
    EXPECT_EQ(fogStartDepth, 1000);
    EXPECT_EQ(fogCueDepth, 1000);
    ASSERT_EQ(fogTable, f.table());
    struct Case {
        uint32_t k;
        int16_t factor;
    };
    // Entry k stands for depth 4k + 1, with the quotient cut to a whole number. Entry 500: 5120 -
    // 5120000 / 2001 = 5120 - 2558 = 2562. Entry 249 would come to -15 and entry 1250 to 4097, so
    // both ends of the clamp to 0..4096 are covered.
    for (const Case c : {Case{0, 0}, Case{249, 0}, Case{250, 6}, Case{500, 2562}, Case{1000, 3841}, Case{1250, 4096},
                         Case{kFogTableEntries - 1, 4096}}) {
        EXPECT_EQ(fogTable[c.k], c.factor) << "entry " << c.k;
    }
    // Four depths share an entry: 2001 >> 2 = 500.
    EXPECT_EQ(fogFactorAt(2001), fogTable[500]);
    EXPECT_EQ(fogFactorAt(-40), fogTable[0]) << "depths outside the table read its nearest entry";
    EXPECT_EQ(fogFactorAt(60000), fogTable[kFogTableEntries - 1]);
}

TEST(FogFadeUpdate, CueDepthWordMinusOneGivesAnOwnDepth) {
    FogLevel f(1000, 5000, -1, 0);
    fogFadeUpdate(f.level());
    EXPECT_EQ(fogStartDepth, 1000);
    EXPECT_EQ(fogCueDepth, 0x0000FFFF) << "the word and the halfword after it, read as one i32";
}

TEST(FogFadeUpdate, NearTermIsClampedByTheProjection) {
    FogLevel f(1000, 5000);
    gTransformRegs.projection = 4; // K = 4 x 32767 >> 8 = 511
    fogFadeUpdate(f.level());
    // The near term 1250 is cut to 511, so the fade starts at 408 instead of 1000. At projection
    // 320 the limit is 40958 and the cut has no effect.
    EXPECT_EQ(fogStartDepth, 511 * 4096 / 5120);
    EXPECT_EQ(fogTable[0], 0);
    EXPECT_EQ(fogTable[300], 5120 - 511 * 4096 / 1201);
}

TEST(FogFadeUpdate, EqualDistancesLeaveEverythingAsItWas) {
    FogLevel f(3000, 3000);
    // The difference far - near is the divisor, and here it is 0. The marker in entry 7 shows that
    // the table is not written in that case.
    f.table()[7] = 1234;
    fogFadeUpdate(f.level());
    EXPECT_EQ(fogStartDepth, INT32_MAX);
    EXPECT_EQ(fogCueDepth, INT32_MAX);
    EXPECT_EQ(f.table()[7], 1234);
}

TEST(FogFadeUpdate, ZeroFarDistanceFogsNothing) {
    // A far distance of 0 makes B 0, and the start depth is a quotient by B. INT32_MAX puts the
    // start beyond all depths.
    FogLevel f(1000, 0);
    fogFadeUpdate(f.level());
    EXPECT_EQ(fogStartDepth, INT32_MAX);
}

} // namespace
