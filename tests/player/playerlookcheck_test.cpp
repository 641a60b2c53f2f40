// The load-time check of the look records a level carries: costumes and the helmet's air meter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/core/levelcheck.h"
#include "game/player/playercostume.h"
#include "game/player/playerpower.h"
#include "player/hero_fixture.h"
#include "player/herotypes.h"
#include "support/casenames.h"

namespace {

struct LookCase {
    const char* name;
    std::function<uint32_t(ImageWriter&)> typeData;
    const char* typeName;
    const char* reason; // empty: the level passes
    // When set, the type data is moved to this many bytes before the image's end after the load (and,
    // for a costume, given its magic there).
    uint32_t atEnd = 0;
};

// A costume of one section holding one record.
std::function<uint32_t(ImageWriter&)> oneRecord(const char* tag, uint32_t index, uint32_t value) {
    return [=](ImageWriter& w) {
        CostumeSpec s;
        s.sections = {{tag, {{index, value}}}};
        return placeCostume(w, s);
    };
}

const LookCase kLooks[] = {
    {"WellFormedCostume",
     [](ImageWriter& w) {
         CostumeSpec s;
         s.sections = {{"tun", {{6, 1}}}, {"key", {{3, 0}}}, {"eye", {}}};
         return placeCostume(w, s);
     },
     "cosdino_", ""},
    {"CostumeWithoutItsEndTag",
     [](ImageWriter& w) {
         CostumeSpec s;
         s.sections = {{"tun", {{6, 1}}}};
         s.endTag = false;
         const uint32_t at = placeCostume(w, s);
         w.place(4); // zeros after it, to the end of the image: records that never end
         return at;
     },
     "cosdino_", "not ended"},
    {"CostumeRecordBeforeAnyTag", oneRecord("", 6, 1), "cosdino_", "before the first tag"},
    {"CostumeKeyNameOutsideTheImage",
     [](ImageWriter& w) {
         const uint32_t at = oneRecord("tun", 3, 1)(w);
         // Make the section a "key" section whose value points far past the image.
         w.put32(at + 12, costume::tag("key"));
         w.put32(at + 20, 0x00FFFFF0);
         return at;
     },
     "cosdino_", "key name"},
    {"CostumeAnimationOutsideTheImage", oneRecord("ani", 1, 0x00FFFFF0), "cosdino_", "animation"},
    // The record's value stands in the hero's animation table, where the segment transforms read it.
    {"CostumeAnimationMissing", oneRecord("ani", 1, 0), "cosdino_", "an animation is missing"},
    {"CostumeAttachListOutsideTheImage", oneRecord("prp", 1, 0x00FFFFF0), "cosdino_", "attachment list"},
    {"CostumeCutByTheImageEnd", [](ImageWriter& w) { return placeCostume(w, CostumeSpec{}); }, "cosdino_",
     "not ended", 12},
    {"FullAirMeter", [](ImageWriter& w) { return placeAirMeter(w, AirMeterSpec{}); }, "helmet__", ""},
    {"AirMeterCutByTheImageEnd", [](ImageWriter& w) { return placeAirMeter(w, AirMeterSpec{}); }, "helmet__",
     "air meter", 40},
};

class LookCheck : public Hero, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookCheck, RefusesMalformedLookRecords) {
    const LookCase& c = GetParam();
    LevelSpec spec = heroTestLevelSpec();
    // The look type is the last record of the image, so that what runs on runs out of it.
    spec.types.push_back(namedType(c.typeName));
    spec.contents.push_back({c.typeName, {}, c.typeData});
    const Addr32 image = loadBytes("level.dfx", levelImageFile(spec));
    const uint32_t bytes = gMemPack.marks[gMemPack.level].next - image;
    if (c.atEnd != 0) {
        gs->levelHeader = reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(image));
        ObjectDef* def = objectDefFind(c.typeName);
        ASSERT_NE(def, nullptr);
        const Addr32 moved = image + bytes - c.atEnd;
        if (std::string(c.typeName) != "helmet__") std::memcpy(ptr32<uint8_t>(moved, 8), costume::kMagic, 8);
        wr32(def->raw + 28, moved);
    }
    std::string reason;
    const bool ok = levelCheckImage("LevelHeader", image, bytes, &reason);
    if (c.reason[0] == 0) {
        EXPECT_TRUE(ok) << reason;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << "reason: " << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, LookCheck, ::testing::ValuesIn(kLooks), CaseName());

} // namespace
