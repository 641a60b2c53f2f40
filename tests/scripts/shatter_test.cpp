#include "game/scripts/routines/shatter.h"

#include <vector>

#include "platform/sys/crt.h"
#include "scripts/script_fixture.h"

namespace {

using scriptfix::RoutineTest;

class Shatter : public RoutineTest {
  protected:
    Object* obj = nullptr;
    MatrixRecord xforms[2] = {};

    // A type whose model has two segments: polygons 0..4 and 5..6 (of 7 triangles).
    void level() {
        const uint32_t def = img.objectDef(0, "brick___");
        ModelSegmentSpec a, b;
        a.firstPolygon = 0, a.lastPolygon = 4;
        b.firstPolygon = 5, b.lastPolygon = 6;
        setObjectDefModels(img.w, def, {scriptfix::triangleModel(img.w, 7, {a, b})}, {});
        load({def});
        obj = spawn(img.at<ObjectDef>(def));
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < 3; ++i)
                xforms[s].m[i][i] = 4096;
            xforms[s].t[0] = 1000 * (s + 1);
        }
        obj->segmentXforms = xforms;
    }
    std::vector<FxParticle*> pieces() const {
        std::vector<FxParticle*> v;
        for (FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            if (p->update == shatterPieceUpdate) v.push_back(p);
        return v;
    }
};

// Each segment breaks from its first polygon up to, not including, its last: polygons 0..3 and 5 here.
TEST_F(Shatter, EachSegmentBreaksUpToItsLastPolygon) {
    level();
    crt::srand(7);
    shatterModel(obj, fx);
    const std::vector<FxParticle*> v = pieces();
    ASSERT_EQ(v.size(), 5u);
    // Linked at the head: the last piece first. Polygon 5 (centroid x 510) of segment 1 (at x 2000).
    const FxParticle* last = v.front();
    EXPECT_EQ(last->position.x, 2000 + 510);
    EXPECT_EQ(last->position.z, 20);
    EXPECT_EQ(last->velocity.x, -255);
    EXPECT_EQ(last->velocity.z, -10);
    EXPECT_EQ(last->life, kShatterPieceLife);
    EXPECT_EQ(last->packetWord >> 24, 0x20u) << "a flat triangle";
    EXPECT_EQ(last->vertices[2][2], 40) << "vertex relative to the centroid";
    EXPECT_EQ(last->owner->matrix.t[0], 2000) << "the segment's transform copied into its own emitter";
    // Four pieces in a row share a spin: the first four (in breaking order) alike, the fifth new.
    const FxParticle* p0 = v[4];
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v[4 - i]->spin(k), p0->spin(k));
    EXPECT_FALSE(v[0]->spin(0) == p0->spin(0) && v[0]->spin(1) == p0->spin(1) && v[0]->spin(2) == p0->spin(2));
}

// The first step moves a piece half its centroid in, every later step half its centroid out; at life 0
// the piece is gone.
TEST_F(Shatter, PiecesTurnRoundAfterTheirFirstStepAndEndAtThirtyFrames) {
    level();
    shatterModel(obj, fx);
    FxParticle* p = pieces().front();
    const int16_t x0 = p->position.x;
    fxProcessAll(fx);
    EXPECT_EQ(p->position.x, x0 - 255);
    EXPECT_EQ(p->velocity.x, 255);
    fxProcessAll(fx);
    EXPECT_EQ(p->position.x, x0);
    for (int f = 2; f < kShatterPieceLife; ++f)
        fxProcessAll(fx);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(Shatter, AModelWithMorePiecesThanFreeParticlesYieldsWhatThePoolAllows) {
    level();
    for (int i = 0; i < kFxParticles - 2; ++i)
        fxLinkParticle(fxAllocParticle(fx), fx);
    shatterModel(obj, fx);
    EXPECT_EQ(pieces().size(), 2u);
}

TEST_F(Shatter, AnObjectWithoutTransformsOrModelBreaksIntoNothing) {
    level();
    obj->segmentXforms = nullptr;
    shatterModel(obj, fx);
    obj->segmentXforms = xforms;
    obj->model = -1; // no model
    shatterModel(obj, fx);
    EXPECT_TRUE(pieces().empty());
}

} // namespace
