// The effect and shadow model writers: the disc faces up with its rim on the radius, the card keeps
// the corner order the particle code relies on, and effect types carry their 8-character names.
#include "tools/lib/fxwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/sys/addr32.h"

namespace {

TEST(FxWriter, ShadowDiscFacesUpWithItsRimOnTheRadius) {
    const ModelSpec disc = shadowDiscSpec(200, 0x22000000, 12);
    ASSERT_EQ(disc.polygons.size(), 12u);
    ASSERT_EQ(disc.vertices.size(), 13u);
    for (size_t i = 1; i < disc.vertices.size(); ++i) {
        const auto& v = disc.vertices[i];
        EXPECT_NEAR(std::hypot(v.x, v.y), 200, 1) << i;
        EXPECT_EQ(v.z, 0);
    }
    for (const auto& p : disc.polygons) {
        const auto& a = disc.vertices[p.a];
        const auto& b = disc.vertices[p.b];
        const auto& c = disc.vertices[p.c];
        const int32_t nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(nz, 0) << "counter-clockwise seen from above";
        EXPECT_EQ(p.colour, 0x22000000u);
    }
    EXPECT_THROW(shadowDiscSpec(10, 0, 2), std::invalid_argument);
}

TEST(FxWriter, CardCornersInTheOrderTheCardsUse) {
    const ModelSpec card = effectCardSpec(30, 0x20FFFFFF);
    ASSERT_EQ(card.vertices.size(), 4u);
    // Round the card from its top left seen from -y.
    const int16_t want[4][3] = {{-30, 0, 30}, {30, 0, 30}, {30, 0, -30}, {-30, 0, -30}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(card.vertices[size_t(k)].x, want[k][0]);
        EXPECT_EQ(card.vertices[size_t(k)].z, want[k][2]);
    }
    ASSERT_EQ(card.polygons.size(), 2u);
    EXPECT_EQ(card.polygons[0].b, 3);
    EXPECT_EQ(card.polygons[1].b, 2);
    EXPECT_EQ(card.polygons[1].c, 1);
}

TEST(FxWriter, EffectTypeHasItsNameAndModels) {
    ImageWriter w;
    w.place(16);
    const uint32_t m = placeModel(w, effectCardSpec(10, 0));
    const uint32_t def = placeEffectType(w, "flame___", {m, m});
    const uint8_t* img = w.image().data();
    const uint32_t name = rd32(img + def + 36);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img + name), 8), "flame___");
    const uint32_t table = rd32(img + def + 12);
    EXPECT_EQ(rd32(img + table), m);
    EXPECT_EQ(rd32(img + table + 4), m);
    EXPECT_THROW(placeEffectType(w, "flame", {m}), std::invalid_argument);
}

} // namespace
