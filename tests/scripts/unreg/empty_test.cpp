// The three empty types: their process clears the state word and nothing else happens.
#include "game/scripts/unreg/empty.h"

#include <gtest/gtest.h>

#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct EmptyCase {
    const char* name;
    const char* script;
};
class EmptyTypes : public ScriptTest, public ::testing::WithParamInterface<EmptyCase> {};
TEST_P(EmptyTypes, ProcessClearsTheStateWordOnly) {
    const uint32_t p = level().place(type("thing", GetParam().script, {6}), 100, 200, 300);
    loadWithReason();
    Object* o = spawn(p);
    // Both words start non-zero so that a change shows: the 5 must be 0 after the frames, while
    // the 9 must survive, which proves that only the first word is cleared.
    o->state() = 5;
    o->subState() = 9;
    // The hit comes before the frames run, so a reaction to it, immediate or delayed by up to
    // three frames, would still show in the checks on position, frame and sub-state.
    hit(o, 1, 9);
    frames(3);
    EXPECT_EQ(o->state(), 0);
    EXPECT_EQ(o->subState(), 9);
    EXPECT_EQ(xyz(o->pos), (std::array<int, 3>{100, 200, 300}));
    EXPECT_EQ(o->frame, 0);
    EXPECT_EQ(o->collide, nullptr);
}
INSTANTIATE_TEST_SUITE_P(Types, EmptyTypes,
                         ::testing::Values(EmptyCase{"A", "emptya__"}, EmptyCase{"B", "emptyb__"},
                                           EmptyCase{"C", "emptyc__"}),
                         CaseName());

} // namespace
