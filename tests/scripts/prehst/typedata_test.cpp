// The load check of the prehistoric types' type data: a record shorter than its type reads is refused,
// naming it; a whole one loads.
#include <gtest/gtest.h>

#include "scripts/prehst/prehst_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using prehstfix::PrehstTest;

struct TypeDataCase {
    const char* name;
    const char* script;
    uint32_t bytes; // of the type data, the last record of the image
    const char* reason; // empty: accepted
};
class PrehstTypeData : public PrehstTest, public ::testing::WithParamInterface<TypeDataCase> {};

TEST_P(PrehstTypeData, RefusesTypeDataShorterThanItsType) {
    const TypeDataCase& c = GetParam();
    const uint32_t d = type("thing", c.script);
    level().place(d, 0, 0, 0);
    level().finish();
    ParamBlock data;
    for (uint32_t i = 0; i < c.bytes; ++i)
        data.u8(0);
    level().w.pointer(d + 28, level().block(data));
    std::string reason;
    const bool ok = load(&reason);
    if (*c.reason == '\0') {
        EXPECT_TRUE(ok) << reason;
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PrehstTypeData,
                         ::testing::Values(TypeDataCase{"RaptorWhole", "raptor__", 10, ""},
                                           TypeDataCase{"RaptorShort", "raptor__", 8, "RaptorTypeData"},
                                           TypeDataCase{"FlowerWhole", "zviolet_", 20, ""},
                                           TypeDataCase{"FlowerShort", "zviolet_", 12, "FlowerTypeData"},
                                           TypeDataCase{"LavaDropWhole", "lavadrp_", 16, ""},
                                           TypeDataCase{"LavaDropShort", "lavadrp_", 14, "LavaDropParams"},
                                           TypeDataCase{"PterodactylWhole", "ptera___", 46, ""},
                                           TypeDataCase{"PterodactylShort", "ptera___", 44, "PteraTypeData"},
                                           // Ten head-down values after word 20 (which is 0 here).
                                           TypeDataCase{"TriceratopsWhole", "tricer__", 62, ""},
                                           TypeDataCase{"TriceratopsShortSequence", "tricer__", 60, "head sequence"}),
                         CaseName());

} // namespace
