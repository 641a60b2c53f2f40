// The hero's look: palette swaps, eye materials and costumes put on and taken off.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/player/playercostume.h"
#include "game/player/playerpower.h"
#include "player/hero_fixture.h"
#include "player/herotypes.h"
#include "support/casenames.h"

namespace {

constexpr uint32_t kEyeOpen = 0x30F0F0F0;   // model 0 of the eye type: costume eyes
constexpr uint32_t kEyeClosed = 0x30C0E0FF; // model 1: the hero's own eyes

TypeSpec eyeType() {
    return {namedType("vuzeyes_"),
            {"vuzeyes_",
             {eyeModelSpec(kEyeOpen, kHeroEyeFlags, kHeroEyePolygons),
              eyeModelSpec(kEyeClosed, kHeroEyeFlags, kHeroEyePolygons)},
             {}}};
}

// A costume type: a one-box model and the given records.
TypeSpec costumeType(const std::string& name, const CostumeSpec& spec, bool withModel = true) {
    TypeSpec t{namedType(name), {name, {}, [spec](ImageWriter& w) { return placeCostume(w, spec); }}};
    if (withModel) {
        ModelSpec m;
        m.segments.push_back({});
        addBoxSegment(m, {-60, -60, 0}, {60, 60, 200}, 0x301F9000, POLY_GOURAUD, 0);
        m.radius = 300;
        t.contents.models = {m};
    }
    return t;
}

class Costume : public Hero {
  protected:
    void TearDown() override {
        playerCostumeReset();
        Hero::TearDown();
    }
    void startWith(const std::vector<TypeSpec>& types, const HeroSpec& hero = skinnedHeroSpec()) {
        start(hero, heroLevelWith(types));
    }
    std::vector<uint8_t> bytes(Addr32 at, uint32_t n) const {
        const uint8_t* p = ptr32<uint8_t>(at, n);
        return {p, p + n};
    }
    // Every table a costume may patch, and the PlayerState.
    std::vector<uint8_t> tuningSnapshot() const {
        std::vector<uint8_t> out(ps->raw, ps->raw + kPlayerStateBytes);
        const uint32_t anims = hero->def->animCount();
        for (Addr32 table : {hero->def->animTable(), ps->u32(pst::kAttachLists)})
            if (table != 0) {
                const std::vector<uint8_t> t = bytes(table, 4 * anims);
                out.insert(out.end(), t.begin(), t.end());
            }
        const std::vector<uint8_t> speed = bytes(ps->u32(pst::kSpeedTable), 2 * uint32_t(ps->i16(pst::kSpeedSteps)));
        out.insert(out.end(), speed.begin(), speed.end());
        return out;
    }
    const Model* near() const { return ptr32<const Model>(ps->u32(pst::kNearModel)); }
};

TEST_F(Costume, OnAndOffLeavesEveryTuningValueByteIdentical) {
    CostumeSpec spec;
    spec.mode = 1;
    spec.sections = {
        {"tun", {{6, 0x1234FFF0}, {1000 + 324, 0xDEADBEEF}, {1000 + 26, 0x00070009}}},
        {"vel", {{2, 99}, {1004, 0x00420041}}},
        {"ani", {{3, 0}}},
        {"prp", {{5, 0}}},
        {"key", {{7, 0}}},
        {"eye", {{1, 2}}},
        {"ans", {}},
    };
    spec.keyName = "hat_____";
    startWith({eyeType(), costumeType("cosdino_", spec)});
    const std::vector<uint8_t> before = tuningSnapshot();
    const int16_t gravity = ps->i16(pst::kGravity);

    EXPECT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 1);
    EXPECT_TRUE(playerFlagsWord(hero) & PF_COSTUME);
    EXPECT_NE(gravity, ps->i16(pst::kGravity));
    EXPECT_EQ(ps->i16(pst::kGravity), int16_t(0xFFF0)); // an i16 record takes the low half of its value
    EXPECT_EQ(ps->u32(324), 0xDEADBEEFu);
    EXPECT_EQ(ps->u32(26), 0x00070009u);
    EXPECT_EQ(rdI16(ptr32<uint8_t>(ps->u32(pst::kSpeedTable) + 2, 2)), 99);
    EXPECT_EQ(rd32(ptr32<uint8_t>(ps->u32(pst::kSpeedTable) + 4, 4)), 0x00420041u);
    EXPECT_EQ(Hero::slotName(ps, 0), "hat_____");
    EXPECT_EQ(rdI32(ps->slot(0)), 7);
    EXPECT_EQ(rd32(ptr32<uint8_t>(hero->def->animTable() + 12, 4)), 0u);
    EXPECT_NE(tuningSnapshot(), before);

    EXPECT_EQ(playerChangeCostume(hero, gs, nullptr), 1);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_COSTUME);
    EXPECT_EQ(Hero::slotName(ps, 0), "________");
    EXPECT_EQ(tuningSnapshot(), before);
}

// A level's records are gone once the level ends (the next one loads where they were): a costume worn
// at the end is taken off first, so that no table or tuning word of the hero keeps a value of the
// level's (an "ani" record puts the address of the level's animation in the hero's table).
TEST_F(Costume, TheLevelsEndTakesTheWornCostumeOff) {
    CostumeSpec spec;
    spec.sections = {{"tun", {{6, 0x0123}}}, {"ani", {{3, 0}}}, {"vel", {{2, 99}}}};
    startWith({eyeType(), costumeType("cosdino_", spec)});
    const std::vector<uint8_t> before = tuningSnapshot();
    ASSERT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 1);
    ASSERT_NE(tuningSnapshot(), before);
    playerLevelEndCostume(gs);
    EXPECT_EQ(tuningSnapshot(), before);
    EXPECT_EQ(playerCurrentCostume(), nullptr);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_COSTUME);
    // Without a costume on, the level's end changes nothing.
    playerLevelEndCostume(gs);
    EXPECT_EQ(tuningSnapshot(), before);
}

TEST_F(Costume, ChangingToTheWornCostumeChangesNothing) {
    CostumeSpec spec;
    spec.sections = {{"tun", {{6, 7}}}};
    startWith({costumeType("cosdino_", spec)});
    ASSERT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 1);
    const std::vector<uint8_t> worn = tuningSnapshot();
    const Addr32 model = ps->u32(pst::kNearModel);
    EXPECT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 0);
    EXPECT_EQ(tuningSnapshot(), worn);
    EXPECT_EQ(ps->u32(pst::kNearModel), model);
    EXPECT_STREQ(playerCurrentCostume(), "cosdino_");
}

TEST_F(Costume, TakesTheCostumeModelAndGivesTheOwnOneBack) {
    startWith({costumeType("cosdino_", {})});
    const Addr32 own = ps->u32(pst::kNearModel);
    ASSERT_EQ(playerChangeCostume(hero, gs, "cosdino_"), 1);
    EXPECT_NE(ps->u32(pst::kNearModel), own);
    EXPECT_EQ(addr32(ptr32<const Model>(rd32(ptr32<uint8_t>(hero->def->modelTable(), 4)))), ps->u32(pst::kNearModel));
    // One model: it serves at every distance.
    EXPECT_EQ(ps->u32(pst::kMiddleModel), ps->u32(pst::kNearModel));
    EXPECT_EQ(ps->u32(pst::kFarModel), ps->u32(pst::kNearModel));
    ASSERT_EQ(callPlayerChangeCostume(gs, "vuz_____"), 1);
    EXPECT_EQ(ps->u32(pst::kNearModel), own);
    EXPECT_EQ(playerCurrentCostume(), nullptr);
}

TEST_F(Costume, UnknownOrPlainTypesAreNoCostume) {
    startWith({plainType("plain___")});
    EXPECT_EQ(playerChangeCostume(hero, gs, "missing_"), 0);
    EXPECT_EQ(playerChangeCostume(hero, gs, "plain___"), 0);
    EXPECT_FALSE(playerFlagsWord(hero) & PF_COSTUME);
}

struct PatchCase {
    const char* name;
    const char* tag;
    uint32_t index;
};

// Records naming a place outside the PlayerState (432 bytes), the four-step speed table (8 bytes) or
// the 53 animations are passed over: nothing is written anywhere.
const PatchCase kOutside[] = {
    {"TuningI16PastTheRecord", "tun", 431},
    {"TuningI16FarPastTheRecord", "tun", 999},
    {"TuningU32PastTheRecord", "tun", 1000 + 429},
    {"TuningU32Huge", "tun", 0xFFFFFFF0u},
    {"SpeedI16PastTheTable", "vel", 8},
    {"SpeedU32PastTheTable", "vel", 1006},
    {"AnimationPastTheCount", "ani", 53},
    {"AttachListPastTheCount", "prp", 53},
    {"FrameSoundWithoutATable", "ans", 0},
};

class CostumePatch : public Costume, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(CostumePatch, OutsideItsTableIsIgnored) {
    CostumeSpec spec;
    spec.sections = {{GetParam().tag, {{GetParam().index, 0x55555555}}}};
    HeroSpec heroSpec = skinnedHeroSpec();
    heroSpec.attachLists.resize(53);
    startWith({costumeType("cosdino_", spec)}, heroSpec);
    const std::vector<uint8_t> before = tuningSnapshot();
    EXPECT_EQ(playerApplyCostumeModel(hero, objectDefFind("cosdino_"), 1), 0);
    EXPECT_EQ(tuningSnapshot(), before);
    EXPECT_EQ(playerApplyCostumeModel(hero, objectDefFind("cosdino_"), 0), 0);
    EXPECT_EQ(tuningSnapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Records, CostumePatch, ::testing::ValuesIn(kOutside), CaseName());

TEST_F(Costume, EmptyAndEyeSectionsHandleNoRecord) {
    CostumeSpec spec;
    spec.sections = {{"tun", {}}, {"eye", {{6, 1}, {8, 2}}}, {"vel", {}}};
    startWith({costumeType("cosdino_", spec, false)});
    const std::vector<uint8_t> before = tuningSnapshot();
    EXPECT_EQ(playerApplyCostumeModel(hero, objectDefFind("cosdino_"), 1), 0);
    EXPECT_EQ(tuningSnapshot(), before);
}

TEST_F(Costume, PaletteSwapAndBackRestoresTheSkin) {
    startWith({});
    const uint32_t count = near()->polygonCount();
    std::vector<uint32_t> skin(count);
    for (uint32_t i = 0; i < count; ++i)
        skin[i] = modelPolygon(near(), i)->word();
    for (int32_t tint : {PALETTE_FIRE, PALETTE_TIMER, PALETTE_ICE}) {
        playerSwapPalette(hero, PALETTE_SKIN, tint);
        uint32_t changed = 0;
        for (uint32_t i = 0; i < count; ++i)
            changed += modelPolygon(near(), i)->word() != skin[i];
        EXPECT_GT(changed, 0u) << tint;
        playerSwapPalette(hero, tint, PALETTE_SKIN);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(modelPolygon(near(), i)->word(), skin[i]) << tint << " polygon " << i;
    }
}

TEST_F(Costume, AColourTwiceInAPaletteMapsThroughItsFirstPlace) {
    startWith({});
    // Ice words 5 and 6 are both 0x30FFF1D9: back to the skin it becomes skin word 5.
    uint8_t* p = ptr32<uint8_t>(near()->polygons(), 12);
    wr32(p + 8, PlayerPalettes[PALETTE_ICE][6]);
    p[7] = POLY_GOURAUD;
    swapPalette(near(), PALETTE_ICE, PALETTE_SKIN);
    EXPECT_EQ(modelPolygon(near(), 0)->word(), PlayerPalettes[PALETTE_SKIN][5]);
}

TEST_F(Costume, EyePolygonsTakeTheEyeTypeWords) {
    startWith({eyeType()});
    // The level set-up applied mode 0: the hero's eyes take model 1's words.
    std::vector<uint32_t> eyes;
    for (uint32_t i = 0; i < near()->polygonCount(); ++i)
        if (modelPolygon(near(), i)->flags() == kHeroEyeFlags) eyes.push_back(modelPolygon(near(), i)->word());
    ASSERT_EQ(eyes.size(), size_t(kHeroEyePolygons));
    for (uint32_t w : eyes)
        EXPECT_EQ(w, kEyeClosed);
    playerApplyCostumeMaterials(hero, 1);
    for (uint32_t i = 0; i < near()->polygonCount(); ++i) {
        if (modelPolygon(near(), i)->flags() == kHeroEyeFlags) {
            EXPECT_EQ(modelPolygon(near(), i)->word(), kEyeOpen);
        }
    }
}

TEST_F(Costume, WithoutTheEyeTypeTexturedPolygonsTurnPlainWhite) {
    HeroSpec spec = skinnedHeroSpec();
    spec.model.polygons[0].flags = POLY_TEXTURED;
    startWith({}, spec);
    const ModelPolygon* p = modelPolygon(near(), 0);
    EXPECT_EQ(p->flags(), POLY_GOURAUD);
    EXPECT_EQ(p->word(), 0x30FFFFFFu);
}

} // namespace

namespace {

struct FaceCase {
    const char* name;
    uint32_t uvFrames; // of the level-of-detail model's UV table; 0 none
    bool firePower;
    int32_t frame;
    int16_t expected;
};

// The middle and far models: frames 2 and up fall back to 0 unless the table has exactly three frames;
// with four or more frames a held power picks its pair of frames (fire: kind 1, +2).
const FaceCase kFaces[] = {
    {"NoTableKeepsTheFrame", 0, false, 2, 2},
    {"HalfClosedNeedsThreeFrames", 2, false, 2, 0},
    {"ThreeFramesKeepHalfClosed", 3, false, 2, 2},
    {"FourFramesDropHalfClosed", 4, false, 2, 0},
    {"ClosedWithFourFrames", 4, false, 1, 1},
    {"FirePowerEyesOpen", 4, true, 0, 2},
    {"FirePowerEyesClosed", 6, true, 1, 3},
    {"TwoFramesIgnoreThePower", 2, true, 1, 1},
};

class FaceFrame : public Costume, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceFrame, FarModelsPickTheFramesTheyHave) {
    const FaceCase& c = GetParam();
    startWith({plainType("flame___"), plainType("fpower__")});
    if (c.firePower) {
        ASSERT_NE(spawnFirePower(hero, gs), nullptr);
    }
    // The hero draws a level-of-detail model: its model 0 is not the near model.
    const Model* lod = ptr32<const Model>(rd32(ptr32<uint8_t>(hero->def->modelTable(), 4)));
    ps->setU32(pst::kNearModel, 0);
    if (c.uvFrames != 0) {
        const Addr32 table = memPackAlloc(4 + 12 * c.uvFrames);
        wr32(ptr32<uint8_t>(table, 4), c.uvFrames);
        wr32(ptr32<uint8_t>(addr32(lod) + 32, 4), table);
    }
    playerSetFaceFrame(hero, c.frame);
    EXPECT_EQ(hero->texFrame, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Costume, FaceFrame, ::testing::ValuesIn(kFaces), CaseName());

TEST_F(Costume, TheNearModelTakesTheFrameAsItIs) {
    startWith({});
    for (int32_t f : {0, 1, 2}) {
        playerSetFaceFrame(hero, f);
        EXPECT_EQ(hero->texFrame, f);
    }
}

} // namespace
