// The plain breakable: only the hero's attack shatters it.
#include "game/scripts/cartoon/genbrk.h"

#include <gtest/gtest.h>

#include "game/render/matrixrecord.h"
#include "game/scripts/routines/shatter.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Spawns a crate for each table row, gives it one contact and checks the outcome: shatter pieces
// in the particle list, no collide handler and death mode 5, or no pieces and the handler still in
// place. Each row after the first changes just one of theme, contact kind and class, so a failing
// row points at the condition behind it.
struct BreakCase {
    const char* name;
    const char* theme;
    int16_t kind;
    uint8_t cls;
    bool breaks;
};
class Breakable : public ScriptTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(Breakable, ShattersAndGoesOnlyAtTheHerosAttack) {
    const BreakCase& c = GetParam();
    level().theme(c.theme);
    const uint32_t p = level().place(type("crate", "genbrk__", {}, 60), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    ASSERT_NE(obj, nullptr);
    // Four identity transforms, with 4096 as 1.0 in fixed point, so that the segments have valid
    // matrices when the contact comes.
    MatrixRecord xforms[4]{};
    for (MatrixRecord& x : xforms)
        for (int i = 0; i < 3; ++i)
            x.m[i][i] = 4096;
    obj->segmentXforms = xforms;
    hit(obj, c.kind, c.cls);
    int pieces = 0;
    // Pieces are told from other effects by their update function, and counted before any frame is
    // run, so the contact itself has to make them.
    for (FxParticle* q = fxFirst(gFxSystem); q != nullptr; q = fxNext(q))
        if (q->update == shatterPieceUpdate) ++pieces;
    // The matrices are locals of this test, so the object must not keep pointing at them after it
    // returns.
    obj->segmentXforms = nullptr;
    if (c.breaks) {
        EXPECT_GT(pieces, 0);
        EXPECT_EQ(obj->collide, nullptr);
        EXPECT_EQ(int32_t(obj->script[kDeathMode]), 5);
    } else {
        EXPECT_EQ(pieces, 0);
        EXPECT_EQ(obj->collide, genbrkCollide);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Breakable,
                         ::testing::Values(BreakCase{"AttackCartoon", "looney__", kContactHit, 8, true},
                                           BreakCase{"AttackScifi", "scifi___", kContactHit, 8, true},
                                           BreakCase{"OtherPrimitive", "looney__", kContactHit, 6, false},
                                           BreakCase{"StoodOn", "looney__", kContactStoodOn, 8, false}),
                         CaseName());

} // namespace
