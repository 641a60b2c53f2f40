#include "game/player/player.h"

#include <gtest/gtest.h>

#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/model.h"
#include "game/render/renderservices.h"

namespace {

constexpr int kWhackRow = 12;

class WhackEffect : public ::testing::Test {
protected:
    void SetUp() override { memPackInit(); }
    void TearDown() override { SpawnTable[kWhackRow].def = nullptr; }
};

} // namespace

TEST_F(WhackEffect, IsModelZeroOfTheWhackTypeUnscaled) {
    // An ObjectDef whose model table (word at 12) names two models.
    uint8_t* def = ptr32<uint8_t>(memPackAlloc(64), 64);
    const Addr32 table = memPackAlloc(8);
    const Addr32 model0 = memPackAlloc(64), model1 = memPackAlloc(64);
    wr32(ptr32<uint8_t>(table, 8), model0);
    wr32(ptr32<uint8_t>(table, 8) + 4, model1);
    wr32(def + 12, table);
    SpawnTable[kWhackRow].def = reinterpret_cast<ObjectDef*>(def);

    int16_t scale[3] = {1, 2, 3};
    int32_t flag = 7;
    EXPECT_EQ(playerGetWhackEffect(nullptr, scale, &flag), ptr32<const Model>(model0));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(scale[0], 4096);
}

TEST_F(WhackEffect, IsNoneWhenTheLevelLacksTheType) {
    SpawnTable[kWhackRow].def = nullptr;
    int32_t flag = 7;
    EXPECT_EQ(playerGetWhackEffect(nullptr, nullptr, &flag), nullptr);
    EXPECT_EQ(flag, 0);
}

TEST_F(WhackEffect, LevelSetupInstallsItForTheEffectSpawners) {
    gRenderServices = RenderServices{};
    callPlayerLevelSetup(nullptr);
    EXPECT_EQ(gRenderServices.callPlayerGetWhackEffect, &playerGetWhackEffect);
    gRenderServices = RenderServices{};
}
