// Search and spot lights: the 32-frame pulse of a light group, the group lookup, the counter's start;
// the spot light's turning beam, its edges and two spot lights fighting over the hero's light.
#include "game/scripts/city/citylights.h"

#include <gtest/gtest.h>

#include "game/render/renderlists.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

class SearchLight : public ScriptTest {
  protected:
    uint32_t lightA = 0, lightB = 0, search = 0;
    // Two groups: id 5 holds light A, id 7 light B; a search light with the given block.
    Object* make(int16_t id, int16_t start, std::array<uint8_t, 3> colourA = {10, 0, 255}) {
        level().theme("qorop___");
        lightA = level().light(colourA, {0, 0, 0}, 500);
        lightB = level().light({90, 90, 90}, {0, 0, 0}, 500);
        level().lightGroup(5, {lightA});
        level().lightGroup(7, {lightB});
        search = level().place(type("srchlit", "srchlit_"), 0, 0, 0);
        level().params(search, ParamBlock().i16(id).i16(start));
        loadOrFail();
        return spawn(search);
    }
    std::array<int, 3> colour(uint32_t light) const {
        const uint8_t* c = at(light + lightrec::kColour);
        return {c[0], c[1], c[2]};
    }
};

TEST_F(SearchLight, AGroupPulsesDarkRisingAndFallingEvery32Frames) {
    make(5, 0);
    frames(21);
    EXPECT_EQ(colour(lightA), (std::array<int, 3>{10, 0, 255})) << "frames 1-21 change nothing";
    const std::array<int, 10> rise = {33, 66, 100, 133, 166, 200, 150, 100, 50, 0};
    for (int k = 0; k < 10; ++k) {
        frames();
        const int v = rise[size_t(k)];
        // A component of 200 or more is left alone while rising.
        EXPECT_EQ(colour(lightA), (std::array<int, 3>{v, v, k < 6 ? 255 : v})) << "counter " << 22 + k;
    }
    EXPECT_EQ(colour(lightB), (std::array<int, 3>{90, 90, 90})) << "other groups are left alone";
    frames(22);
    EXPECT_EQ(colour(lightA), (std::array<int, 3>{0, 0, 0})) << "dark from frame 0 to 21";
    frames();
    EXPECT_EQ(colour(lightA), (std::array<int, 3>{33, 33, 33})) << "the next cycle's first rise, 32 frames on";
}

TEST_F(SearchLight, AnUnmatchedIdActsOnTheFirstGroupRow) {
    make(99, 21);
    frames();
    EXPECT_EQ(colour(lightA), (std::array<int, 3>{33, 33, 255}));
    EXPECT_EQ(colour(lightB), (std::array<int, 3>{90, 90, 90}));
}

TEST_F(SearchLight, AStartingCounterOf21FlashesOnTheFirstFrame) {
    make(7, 21);
    frames();
    EXPECT_EQ(colour(lightB), (std::array<int, 3>{33, 33, 33}));
}

TEST_F(SearchLight, ACounterStartedPast31RunsOnUntilItWrapsTo22) {
    Object* obj = make(7, 31);
    frames(10);
    EXPECT_EQ(colour(lightB), (std::array<int, 3>{90, 90, 90}));
    // The i16 counter at the second half of the first word: put it just before its wrap.
    obj->script[0] = (obj->script[0] & 0xFFFF) | uint32_t(uint16_t(32767)) << 16;
    frames();
    EXPECT_EQ(int16_t(obj->script[0] >> 16), -32768);
    obj->script[0] = (obj->script[0] & 0xFFFF) | uint32_t(uint16_t(21)) << 16;
    frames();
    EXPECT_EQ(colour(lightB), (std::array<int, 3>{33, 33, 33}));
}

class SpotLight : public ScriptTest {
  protected:
    uint32_t spot = 0, far = 0;
    void build() {
        level().theme("qorop___");
        const uint32_t t = type("spotlit", "spotlit_");
        spot = level().place(t, 0, 0, 0);
        far = level().place(t, -20000, 0, 0); // the hero stands at its bearing 2048
        loadOrFail();
    }
    // The frames (1-based) of the next n in which the hero was lit by light 0.
    std::vector<int> litFrames(int n) {
        std::vector<int> out;
        for (int f = 1; f <= n; ++f) {
            frames();
            if (hero->light == 0) out.push_back(f);
        }
        return out;
    }
};

TEST_F(SpotLight, TheBeamTurnsOverTheHeroForNineFramesOf32) {
    build();
    hero->light = 6;
    heroAt(-1000, 0, 0); // bearing 0 from the spot
    spawn(spot);
    // Bearing 0 lies inside the beam (strictly) while its leading edge -128 c stands at 128..1152.
    EXPECT_EQ(litFrames(64), (std::vector<int>{23, 24, 25, 26, 27, 28, 29, 30, 31, 55, 56, 57, 58, 59, 60, 61, 62, 63}));
    EXPECT_EQ(hero->light, 6) << "out of the beam the hero gets its own light back";
}

TEST_F(SpotLight, ItPrintsTheHerosBearingEveryFrame) {
    build();
    heroAt(-1000, 0, 0);
    spawn(spot);
    frames(3);
    ASSERT_EQ(captured().texts.size(), 3u);
    EXPECT_EQ(captured().texts[0].text, "0");
}

TEST_F(SpotLight, AHeroOnTheBeamsEdgeIsOutside) {
    build();
    hero->light = 6;
    heroAt(-1000, 0, 0);
    Object* obj = spawn(spot);
    // Counter 0: the beam runs from -1280 to 0, bearing 0 is on its edge; counter -1 it runs from
    // -1152 to 128.
    scriptData<std::array<int16_t, 2>>(obj)[1] = -1;
    frames();
    EXPECT_EQ(hero->light, 6);
    scriptData<std::array<int16_t, 2>>(obj)[1] = -2;
    frames();
    EXPECT_EQ(hero->light, 0);
}

struct SpotOrder {
    const char* name;
    bool nearFirst; // the near spot light made before the far one
    bool lit;
};
class TwoSpotLights : public SpotLight, public ::testing::WithParamInterface<SpotOrder> {};

TEST_P(TwoSpotLights, TheOneProcessedLaterDecides) {
    const SpotOrder& c = GetParam();
    build();
    hero->light = 6;
    heroAt(-1000, 0, 0);
    // The far one never has the hero in its beam: it always gives back the light it saved.
    if (c.nearFirst) {
        spawn(spot);
        spawn(far);
    } else {
        spawn(far);
        spawn(spot);
    }
    frames(23);
    EXPECT_EQ(hero->light == 0, c.lit);
}

// The object pass runs the newest object first: the one made first runs later and decides.
INSTANTIATE_TEST_SUITE_P(Table, TwoSpotLights,
                         ::testing::Values(SpotOrder{"NearMadeFirst", true, true},
                                           SpotOrder{"FarMadeFirst", false, false}),
                         CaseName());

} // namespace
