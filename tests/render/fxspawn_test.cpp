// Effect spawners: shatters of models and objects, pairs and their setters, bursts, sparks, flames,
// drops and splashes, ground blobs, each against its rule with the game's seeded generator.
#include "game/render/fxspawn.h"

#include <gtest/gtest.h>

#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "render/fx_fixture.h"

namespace {

using fxfix::cardSpec;
using fxfix::FxScene;

// Reads one component of the first vertex as the spawned particle holds it. The shatter tests
// derive the expected velocity from it, so they do not depend on the order in which polygons
// become particles.
int16_t v0(const FxParticle* p, int c) {
    return p->vertices[0][c];
}

// A shatter of an object's model: one particle per polygon, each moving out from its first vertex.
TEST(FxSpawnFromObjectModel, OneParticlePerPolygonWithTheVelocityOfItsFirstVertex) {
    // The previous segment transform and the object's position are given different values, so the
    // position checks show which one the spawner uses: x is 11 from the record, not 0 from the
    // object.
    FxScene s;
    ModelSpec spec;
    addBoxSegment(spec, {-40, -40, -40}, {40, 40, 40}, 0x20FF8040, POLY_UNLIT, -1);
    spec.radius = 70;
    const uint32_t def = s.objectDef(placeModel(s.w, spec));
    s.load();
    Object* obj = s.spawn(def, {0, 500, 0});
    MatrixRecord rec[2]{};
    rec[0].t[0] = 11;
    rec[0].t[1] = 500;
    rec[0].t[2] = -3;
    obj->prevSegmentXforms = rec;
    fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, s.fx, nullptr, nullptr);
    ASSERT_EQ(s.activeCount(), 12);
    EXPECT_EQ(s.activeEmitters(), 1) << "12 polygons / 1 segment + 1 = 13 a group";
    for (const FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p)) {
        EXPECT_EQ(p->position.x, 11);
        EXPECT_EQ(p->position.y, 500);
        EXPECT_EQ(p->position.z, -3);
        EXPECT_EQ(p->velocity.x, v0(p, 0) >> 2);
        EXPECT_EQ(p->velocity.y, v0(p, 1) >> 2);
        // The extra 50 on z is expected here, where both origin and addition are null; the next
        // test passes at least one of them and expects no such lift. A first vertex with z 40
        // gives 10 + 50 = 60, one with z -40 gives -10 + 50 = 40.
        EXPECT_EQ(p->velocity.z, (v0(p, 2) >> 2) + 50);
        EXPECT_EQ(p->acceleration.z, -3);
        EXPECT_EQ(p->life, 30);
        EXPECT_EQ(p->update, fxUpdateBallistic);
        EXPECT_EQ(p->packetWord, 0x20FF8040u);
    }
}

// The velocity is a quarter of the offset from the origin to the first vertex, and the addition is
// applied after that division. For a vertex x of -40 with both vectors given, (-40 - 8) >> 2 is
// -12, and adding 1 gives -11. A null vector counts as zero.
TEST(FxSpawnFromObjectModel, OriginAndAdditionShapeTheVelocity) {
    struct Case {
        bool origin, add;
    };
    // The case with both pointers null is left out because its expected z differs: the test above
    // covers it with the default lift of 50.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        FxScene s;
        const uint32_t def = s.objectDef(s.model(cardSpec(40, 0x20FFFFFF)));
        s.load();
        Object* obj = s.spawn(def, {0, 500, 0});
        MatrixRecord rec[1]{};
        obj->prevSegmentXforms = rec;
        const SVector o{8, -8, 20}, a{1, 2, 3};
        fxSpawnFromObjectModelDefault(obj, c.origin ? &o : nullptr, c.add ? &a : nullptr, nullptr, s.fx,
                                      nullptr, nullptr);
        ASSERT_EQ(s.activeCount(), 2);
        for (const FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p)) {
            const SVector base = c.origin ? o : SVector{0, 0, 0};
            const SVector add = c.add ? a : SVector{0, 0, 0};
            EXPECT_EQ(p->velocity.x, ((v0(p, 0) - base.x) >> 2) + add.x);
            EXPECT_EQ(p->velocity.z, ((v0(p, 2) - base.z) >> 2) + add.z);
        }
    }
}

TEST(FxSpawnFromObjectModel, AnEmptyPoolStopsEarlyAndKeepsWhatWasMade) {
    FxScene s;
    ModelSpec spec;
    addBoxSegment(spec, {-40, -40, -40}, {40, 40, 40}, 0x20FF8040, POLY_UNLIT, -1);
    const uint32_t def = s.objectDef(placeModel(s.w, spec));
    s.load();
    // Leaves five free particles for a box that needs twelve. The spawner has to stop after the
    // fifth and leave those five linked, which brings the active count to exactly the pool size.
    for (int i = 0; i < kFxParticles - 5; ++i)
        fxLinkParticle(fxAllocParticle(s.fx), s.fx);
    Object* obj = s.spawn(def, {0, 500, 0});
    MatrixRecord rec[1]{};
    obj->prevSegmentXforms = rec;
    fxSpawnFromObjectModelDefault(obj, nullptr, nullptr, nullptr, s.fx, nullptr, nullptr);
    EXPECT_EQ(s.activeCount(), kFxParticles);
}

TEST(FxShatter, PairFromTheFirstTwoPolygonsLinkedPartnerAfterTheReturnedOne) {
    FxScene s;
    const uint32_t m = s.model(cardSpec(30, 0x20FF0000));
    s.load();
    const SVector at{5, 600, 7};
    // The returned card comes from polygon 1 and its partner from polygon 0. New particles go to
    // the head of the list, so the card made last is both the returned one and the first in the
    // list.
    FxParticle* pair = fxShatterModel(&at, s.at<Model>(m), s.fx, -1);
    ASSERT_NE(pair, nullptr);
    FxParticle* partner = fxNext(pair);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(fxFirst(s.fx), pair);
    EXPECT_EQ(pair->owner, partner->owner);
    // Polygon 1 is (0, 2, 1): its second vertex is (30, 0, -30); polygon 0 is (0, 3, 2): (-30, 0, -30).
    EXPECT_EQ(pair->vertices[1][0], 30);
    EXPECT_EQ(pair->vertices[1][2], -30);
    EXPECT_EQ(partner->vertices[1][0], -30);
    EXPECT_EQ(partner->vertices[1][2], -30);
    for (const FxParticle* p : {pair, partner}) {
        EXPECT_EQ(p->life, 30) << "not animated: -1 becomes 30 frames";
        EXPECT_NE(p->flags & FXP_FROZEN, 0);
        EXPECT_EQ(p->update, fxUpdateParticle);
        EXPECT_EQ(p->position.y, 600);
    }
    // The setters receive only the returned card, yet the loop below expects both cards to change.
    // By the end of these three calls the frozen flag must also be gone from both.
    fxSetVelocity(pair, 1, 2, 3);
    fxSetLife(pair, 9);
    fxSetFlags(pair, FXP_NEAR_BIAS);
    for (const FxParticle* p : {pair, partner}) {
        EXPECT_EQ(p->velocity.z, 3);
        EXPECT_EQ(p->life, 9);
        EXPECT_EQ(p->flags & FXP_FROZEN, 0);
        EXPECT_NE(p->flags & FXP_NEAR_BIAS, 0);
    }
    fxSetVelocity(nullptr, 1, 1, 1); // ignored
}

// An animated pair made with life 0 stores -1 and is then ended by its animation rather than by a
// frame count. Non-animated cards made with life 0 behave differently: the spark test expects them
// to die on their first update.
TEST(FxShatter, AnimatedShardMadeWithLifeZeroLivesOneCycle) {
    FxScene s;
    UVAnimSpec anim;
    anim.block = {0, 0x1000, 0x10, 0x24808080};
    anim.frames = {{1, 0, 0, 0x24808080}, {2, 0, 0, 0x24808080}};
    // With two frames held for three updates each, one cycle lasts 2 * 3 = 6 updates, which is
    // where the loop count below comes from.
    anim.period = 3;
    const uint32_t table = writeUVAnimTable(s.w, {anim});
    // The card's polygons use the table's target block (the entry's first word) as their material.
    const uint32_t block = rd32(s.w.image().data() + table + 4);
    const uint32_t m = s.model(cardSpec(20, 0, POLY_TEXTURED | POLY_UNLIT, block), table);
    s.load();
    const Model* model = s.at<Model>(m);

    const SVector at{0, 600, 0};
    FxParticle* pair = fxShatterModel(&at, model, s.fx, 0);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->life, -1);
    EXPECT_NE(pair->flags & FXP_ANIMATED, 0);
    // Two frames of three: alive for six updates, freed on the seventh.
    for (int n = 0; n < 6; ++n)
        fxProcessAll(s.fx);
    EXPECT_EQ(s.activeCount(), 2);
    fxProcessAll(s.fx);
    EXPECT_EQ(s.activeCount(), 0);
}

TEST(FxShatter, EffectMakesACentrePairAndARingOfSixMovingOutward) {
    FxScene s;
    // Built before the effect runs, because the ring's positions and velocities, and the values
    // expected of them, all go through rcos and rsin.
    buildSineTable();
    const uint32_t m = s.model(cardSpec(10, 0x20FFFFFF));
    s.load();
    Object obj{};
    obj.pos = {100, 1000, 50};
    fxShatterEffect(&obj, 0, s.at<Model>(m), s.fx);
    EXPECT_EQ(s.activeCount(), 0) << "disabled";
    fxShatterEffect(&obj, 1, s.at<Model>(m), s.fx);
    // One centre pair and six ring pairs make 7 * 2 = 14 particles. The ring step is 4096 / 6 =
    // 682 in whole numbers, so the sixth pair sits at 5 * 682 = 3410.
    ASSERT_EQ(s.activeCount(), 14);
    // The last ring pair (a = 3410) is at the head.
    const FxParticle* p = fxFirst(s.fx);
    // Sines and cosines are scaled by 4096, so the shift by 12 brings the product back to units:
    // the ring has a radius of 48, and the outward speed below is 16 along the same angle.
    EXPECT_EQ(p->position.x, 100 + ((48 * rcos(3410)) >> 12));
    EXPECT_EQ(p->position.y, 1000 + ((48 * rsin(3410)) >> 12));
    EXPECT_EQ(p->position.z, 50 + 32);
    EXPECT_EQ(p->velocity.x, (16 * rcos(3410)) >> 12);
    EXPECT_EQ(p->velocity.z, 1);
    EXPECT_EQ(p->flags & FXP_FROZEN, 0);
    // The centre pair, made first, is at the tail: still frozen, life 3.
    const FxParticle* last = p;
    while (fxNext(last) != nullptr)
        last = fxNext(last);
    EXPECT_EQ(last->life, 3);
    EXPECT_NE(last->flags & FXP_FROZEN, 0);
}

TEST(FxExplode, EightStepsOfTwoPairsAroundTheFrameAngle) {
    for (bool scaled : {false, true}) {
        FxScene s;
        buildSineTable();
        // Static, because the service is a plain function pointer: its lambdas cannot capture and
        // can reach only variables with static storage.
        static uint32_t burstModel;
        static Addr32 base;
        burstModel = s.model(cardSpec(16, 0x20FFFFFF));
        s.load();
        // The model offset becomes an address only once the image is loaded, so the base is taken
        // after load and added inside the callbacks.
        base = s.base;
        gGameState->frameCount = 0x1234;
        // The unary plus turns each lambda into a plain function pointer, giving both arms of the
        // conditional the same type. The scaled arm fills in three factors where 4096 means full
        // size; the y factor leaves no trace because the card's vertices all have y 0.
        gRenderServices.callPlayerGetWhackEffect = scaled ? +[](Object*, int16_t sc[3], int32_t* flag) {
            sc[0] = 2048;
            sc[1] = 77;
            sc[2] = 1024;
            *flag = 1;
            return ptr32<const Model>(base + burstModel);
        }
                                                          : +[](Object*, int16_t*, int32_t* flag) {
                                                                *flag = 0;
                                                                return ptr32<const Model>(base + burstModel);
                                                            };
        Object obj{};
        fxExplodeModel(&obj, s.fx, 10, 20, 30);
        // Eight steps of two pairs, with two cards in each pair, make 8 * 2 * 2 = 32 particles,
        // all under a single emitter.
        ASSERT_EQ(s.activeCount(), 32);
        EXPECT_EQ(s.activeEmitters(), 1);
        // Walk from the tail: the first pair made has angle (0x34 << 4).
        std::vector<const FxParticle*> order;
        // Inserting at the front reverses the list into creation order. Each step then takes four
        // entries: the first pair at 0 and 1, the second at 2 and 3, with the polygon 0 card
        // before the polygon 1 card in each.
        for (const FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p))
            order.insert(order.begin(), p);
        for (int step = 0; step < 8; ++step) {
            // 512 is an eighth of a 4096-unit turn. The start is 0x34 << 4 = 832, so the last step
            // reaches 832 + 3584 = 4416, past a full turn, and rcos and rsin must accept that.
            const int32_t a = (0x34 << 4) + 512 * step;
            const int16_t c = int16_t((12 * rcos(a)) >> 12), sn = int16_t((12 * rsin(a)) >> 12);
            const FxParticle* first = order[size_t(4 * step)];
            const FxParticle* second = order[size_t(4 * step + 2)];
            // The first pair of a step moves in the x-z plane, and the second carries the cosine
            // on y instead.
            EXPECT_EQ(first->velocity.x, c) << step;
            EXPECT_EQ(first->velocity.y, 0) << step;
            EXPECT_EQ(first->velocity.z, sn) << step;
            EXPECT_EQ(second->velocity.y, c) << step;
            EXPECT_EQ(first->position.z, 30);
            if (scaled) {
                // Polygon 1's first vertex (-16, 0, 16) scaled by (2048, -, 1024).
                EXPECT_EQ(order[size_t(4 * step + 1)]->vertices[0][0], -8);
                EXPECT_EQ(order[size_t(4 * step + 1)]->vertices[0][2], 4);
                EXPECT_EQ(first->update, fxUpdateParticle);
            } else {
                // Without scaling the burst drifts. The y slots of the flat card's vertices then
                // hold the current scale, starting at 4096, and modeArea holds the amount taken
                // off per frame, 4096 / 15 = 273.
                EXPECT_EQ(first->update, fxUpdateDrift);
                EXPECT_EQ(first->life, 10);
                EXPECT_EQ(first->vertices[0][1], 4096);
                EXPECT_EQ(first->modeArea[0], 4096 / 15);
            }
        }
    }
}

// Covers two ways of having no model: the call before this test installs its callback, and a
// callback that returns null. The emitter count matters as well, since an emitter taken before the
// model check would stay in use with no particles.
TEST(FxExplode, NoBurstModelMakesNothing) {
    FxScene s;
    Object obj{};
    fxExplodeModel(&obj, s.fx, 0, 0, 0);
    gRenderServices.callPlayerGetWhackEffect = [](Object*, int16_t*, int32_t*) -> const Model* {
        return nullptr;
    };
    fxExplodeModel(&obj, s.fx, 0, 0, 0);
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_EQ(s.activeEmitters(), 0);
}

// A drifting card shrinks by s / steps each frame from full size and dies with its life.
TEST(FxDrift, ScaleShrinksByFixedStepsAndTheCardDiesWithItsLife) {
    FxScene s;
    const uint32_t m = s.model(cardSpec(16, 0x20FFFFFF));
    s.load();
    const SVector at{0, 800, 0};
    FxParticle* p = fxShatterModel(&at, s.at<Model>(m), s.fx, 5);
    // The per-frame step is a whole-number division: 4000 / 15 = 266 and 3000 / 15 = 200. After
    // five updates the scales are 2670 and 2000, so the card's life ends it well before it shrinks
    // to nothing.
    const int16_t scale[3] = {4000, 0, 3000};
    fxSetDrift(p, scale, 15, 6);
    p->flags |= FXP_FROZEN; // drift moves even frozen particles
    p->velocity = {0, 0, 2};
    for (int n = 1; n <= 5; ++n) {
        fxProcessAll(s.fx);
        EXPECT_EQ(p->vertices[0][1], 4000 - n * (4000 / 15)) << n;
        EXPECT_EQ(p->vertices[2][1], 3000 - n * (3000 / 15)) << n;
        EXPECT_EQ(p->position.z, 2 * n) << n;
        EXPECT_NE(p->flags & FXP_SCALED, 0);
    }
    // Life 5 allows five updates and the sixth marks the card dead. The flag is read from the
    // particle's own record, as the list may no longer lead to it.
    fxProcessAll(s.fx);
    EXPECT_NE(p->flags & FXP_DEAD, 0);
}

// Five spark pairs are spread over the segments from a random start, wrapping at the segment
// count. With 12 segments, step 2 and start 11 they land on 11, 1, 3, 5 and 7; with 4 segments and
// step 1 the fifth pair returns to the first one's segment.
TEST(FxSparks, FewerThanTenSegmentsStepOneSegmentAtATime) {
    struct Case {
        int segments;
        uint32_t step;
    };
    for (const Case c : {Case{4, 1}, Case{9, 1}, Case{12, 2}}) {
        FxScene s;
        ModelSpec spec;
        for (int i = 0; i < c.segments; ++i)
            spec.segments.push_back(ModelSegmentSpec{});
        const uint32_t def = s.objectDef(placeModel(s.w, spec));
        const uint32_t spark = s.model(cardSpec(4, 0x20FFFF00));
        s.load();
        Object* obj = s.spawn(def, {0, 0, 0});
        std::vector<MatrixRecord> segs(size_t(c.segments));
        // Each segment gets its own x, 100 times its index, so a spark's position tells which
        // segment it was placed on.
        for (int i = 0; i < c.segments; ++i)
            segs[size_t(i)].t[0] = 100 * i;
        obj->segmentXforms = segs.data();
        // Draws the start segment the spawner will get, then seeds again so that the spawner sees
        // the same sequence. This holds only while the segment pick is the spawner's first draw.
        crt::srand(77);
        const uint32_t k0 = uint32_t(crt::rand()) % uint32_t(c.segments);
        crt::srand(77);
        fxSpawnSparks(obj, 0xDEAD, s.at<Model>(spark), s.fx);
        ASSERT_EQ(s.activeCount(), 10);
        std::vector<const FxParticle*> order;
        for (const FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p))
            order.insert(order.begin(), p);
        for (int i = 0; i < 5; ++i) {
            const FxParticle* p = order[size_t(2 * i)];
            EXPECT_EQ(p->position.x, 100 * int((k0 + c.step * uint32_t(i)) % uint32_t(c.segments))) << i;
            EXPECT_EQ(p->velocity.z, 12 * (i + 1));
            EXPECT_NE(p->flags & FXP_NEAR_BIAS, 0);
            EXPECT_EQ(p->life, 0);
        }
        fxProcessAll(s.fx);
        EXPECT_EQ(s.activeCount(), 0) << "non-animated sparks made with life 0 die on their first update";
    }
}

TEST(FxFlames, TwoFollowParticlesPerSegmentSkippingThePlayersHandSegments) {
    for (bool player : {false, true}) {
        FxScene s;
        ModelSpec body;
        for (int i = 0; i < 21; ++i)
            body.segments.push_back(ModelSegmentSpec{});
        const uint32_t def = s.objectDef(placeModel(s.w, body));
        const uint32_t flame = s.type({s.model(cardSpec(8, 0x20FF8000))});
        s.load();
        s.registerType(kFlameRow, flame);
        Object* obj = s.spawn(def, {0, 0, 0});
        if (player) gGameState->player = obj;
        fxSpawnFromGlobalModel(obj, 40, s.fx);
        // The player's segments 14 to 19 are skipped, six in all, so 21 segments give 30 particles
        // instead of 42.
        EXPECT_EQ(s.activeCount(), player ? 2 * (21 - 6) : 2 * 21);
        for (const FxParticle* p = fxFirst(s.fx); p != nullptr; p = fxNext(p)) {
            EXPECT_EQ(p->flags & (FXP_FOLLOW | FXP_ROLL | FXP_MIRROR_U | FXP_FROZEN),
                      FXP_FOLLOW | FXP_ROLL | FXP_MIRROR_U | FXP_FROZEN);
            EXPECT_EQ(p->followObject, obj);
            // There is no update function: the particle carries the object and segment it follows
            // instead of moving by a velocity of its own.
            EXPECT_EQ(p->update, nullptr);
            EXPECT_EQ(p->life, 40);
            if (player) {
                EXPECT_TRUE(p->followSegment < 14 || p->followSegment > 19);
            }
        }
        Object other{};
        // Killing by owner compares the followed object, so a call for an unrelated object must
        // leave the flames alone.
        fxKillOwnedBy(&other, s.fx);
        EXPECT_GT(s.activeCount(), 0);
        fxKillOwnedBy(obj, s.fx);
        EXPECT_EQ(s.activeCount(), 0);
    }
}

TEST(FxFlames, NoFlameTypeMakesNothing) {
    FxScene s;
    Object obj{};
    fxSpawnFromGlobalModel(&obj, 40, s.fx);
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_EQ(s.activeEmitters(), 0);
}

TEST(FxWater, ADropBelowItsThresholdBecomesASplashOnItsFirstUpdate) {
    FxScene s;
    const uint32_t splash = s.model(cardSpec(12, 0x20FFFFFF));
    const uint32_t debris = s.model(cardSpec(6, 0x20808080));
    const uint32_t drop = s.model(cardSpec(3, 0x20C0C0FF));
    // The order of the models sets their roles: index 0 is the splash, 1 the debris and 2 the
    // drop. The three sizes differ, so a vertex is enough to tell which model was used.
    const uint32_t water = s.type({splash, debris, drop});
    s.load();
    s.registerType(kWaterFxRow, water);
    const SVector at{0, 500, 100}, v{0, 0, -10}, g{0, 0, -1};
    // The last argument is stored in the life field but acts as a height: the drop turns into a
    // splash once its z falls below it.
    FxParticle* d = fxSpawnFromEffectModel(&at, &v, &g, 95);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->flags & FXP_CARD, 0);
    EXPECT_EQ(d->life, 95);
    EXPECT_EQ(d->packetWord, 0x28C0C0FFu);
    EXPECT_EQ(d->vertices[2][0], -3) << "card corners 0, 1, 3, 2: corner 2 is model vertex 3";
    // Acceleration joins the velocity before the move, so the first step is -10 - 1 = -11. The
    // splash then appears at the height the drop reached, 89, not at the threshold of 95.
    fxProcessAll(s.fx); // z = 100 - 11 = 89 < 95
    ASSERT_EQ(s.activeCount(), 1);
    const FxParticle* sp = fxFirst(s.fx);
    EXPECT_NE(sp, d);
    EXPECT_EQ(sp->position.z, 89);
    EXPECT_EQ(sp->update, fxUpdateBallistic);
    EXPECT_EQ(sp->vertices[1][0], 12);

    // The splash from the first half may still be active, so this half checks the drop's own flag
    // rather than the particle count.
    FxParticle* above = fxSpawnFromEffectModel(&at, &v, &g, 50);
    fxProcessAll(s.fx);
    EXPECT_EQ(above->flags & FXP_DEAD, 0) << "89 is still above 50";
}

TEST(FxWater, DebrisShrinksToSevenEighthsEachFrame) {
    FxScene s;
    const uint32_t debris = s.model(cardSpec(64, 0x20808080));
    const uint32_t water = s.type({debris, debris});
    s.load();
    s.registerType(kWaterFxRow, water);
    const SVector at{0, 500, 0};
    FxParticle* p = fxSpawnDebris(&at);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->life, -1);
    // The two signs are tracked separately because the shift rounds down: 64 goes to 56, 49, 42,
    // while -64 goes to -56, -49, -43.
    int32_t x = 64, z = -64;
    for (int n = 0; n < 3; ++n) {
        fxProcessAll(s.fx);
        x = (x * 7) >> 3;
        z = (z * 7) >> 3;
        // Card corner 1 is model vertex 1 (64, 0, 64); corner 3 is model vertex 2 (64, 0, -64).
        EXPECT_EQ(p->vertices[1][0], x);
        EXPECT_EQ(p->vertices[3][2], z);
    }
}

// Pins the order of the six draws: three spin speeds, then the x, y and z start angles. A speed is
// (r & 63) - 16, so it ranges from -16 to 47.
TEST(FxRandomSpin, SpeedsAndStartAnglesComeFromTheGenerator) {
    FxScene s;
    FxEmitter* e = fxAllocEmitter(s.fx);
    FxParticle* p = fxAllocParticle(s.fx);
    // The start rotation is written to the emitter's matrix, not to the particle, so the particle
    // needs an owner before the call.
    p->owner = e;
    crt::srand(5);
    int r[6];
    for (int& x : r)
        x = crt::rand();
    crt::srand(5);
    fxRandomSpin(p);
    EXPECT_NE(p->flags & FXP_SPIN, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(p->spin(k), (r[k] & 63) - 16);
    int16_t m[3][3];
    // Rotations do not commute, so the expected matrix must be built from identity in the same x,
    // y, z order as the spawner's.
    matrixIdentity(m);
    rotMatrixX(r[3] & 4095, m);
    rotMatrixY(r[4] & 4095, m);
    rotMatrixZ(r[5] & 4095, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(e->matrix.m[i][j], m[i][j]);
}

// The ground blob: two triangles on the plane of the terrain hit below the object.
TEST(FxModelBurst, CornersLieOnTheGroundPlaneThroughTheHitPoint) {
    FxScene s;
    s.load();
    gRenderServices.collisionProbe = [](CollisionProbe* probe, GameState*) {
        EXPECT_EQ(probe->flags, 9u);
        EXPECT_NE(probe->owner->flags & OBJ_PROBING, 0u);
        EXPECT_EQ(probe->from->z, 90 - 4096);
        EXPECT_EQ(probe->to->z, 90);
        probe->state = 3;
        probe->normal = {1024, 0, 3965};
        probe->from->z = -40;
    };
    Object obj{};
    obj.pos = {30, 60, 90};
    const int16_t corners[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    FxParticle* a = nullptr;
    FxParticle* b = nullptr;
    fxSpawnModelBurst(&obj, corners, s.fx, &a, &b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(obj.flags & OBJ_PROBING, 0u);
    EXPECT_EQ(a->position.z, -40);
    EXPECT_EQ(a->position.x, 30);
    // z = -(nx dx + ny dy) / nz.
    EXPECT_EQ(a->vertices[0][2], -(1024 * -50) / 3965);
    // Corner heights are relative to the hit point. 51200 / 3965 truncates toward zero, so the
    // corners at x -50 and 50 get 12 and -12.
    EXPECT_EQ(a->vertices[1][2], -(1024 * 50) / 3965);
    // The second triangle runs C, D, A and so closes the quad along the diagonal between A and C.
    EXPECT_EQ(b->vertices[0][0], 50);  // C
    EXPECT_EQ(b->vertices[1][0], -50); // D
    EXPECT_EQ(b->vertices[2][1], -50); // A
    EXPECT_EQ(a->packetWord, 0x20000001u);
    EXPECT_EQ(a->update, fxUpdateHold);
    EXPECT_EQ(a->life, 1);
}

TEST(FxModelBurst, SteepOrNonTerrainHitsMakeNoBlob) {
    struct Case {
        int32_t state;
        int16_t nz;
    };
    // Each case breaks one condition only: the first is terrain, but its normal has just 255 of
    // 4096 on z; the other two are level but have a state other than 3.
    for (const Case c : {Case{3, 255}, Case{2, 4096}, Case{0, 4096}}) {
        FxScene s;
        // Static so that the captureless callback can read the case being run.
        static Case current;
        current = c;
        gRenderServices.collisionProbe = [](CollisionProbe* probe, GameState*) {
            probe->state = current.state;
            probe->normal.z = current.nz;
        };
        Object obj{};
        const int16_t corners[4][2] = {};
        FxParticle* a = nullptr;
        FxParticle* b = nullptr;
        fxSpawnModelBurst(&obj, corners, s.fx, &a, &b);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(s.activeCount(), 0);
    }
}

} // namespace

namespace {

// A vector track of two keys (duration 3 each) from (0, 500, 0) to (60, 500, 30), no tangents, and a
// key set holding it as its position track.
uint32_t placeKeySet(ImageWriter& w) {
    // Builds from the leaves up, since each pointer needs the offset of what it points to. A key
    // takes 32 bytes, with its duration first and three values from byte 2; the track holds the
    // key pointer and a count at byte 4; the set's first pointer is the position track.
    const uint32_t keys = w.place(64);
    const int16_t values[2][3] = {{0, 500, 0}, {60, 500, 30}};
    for (uint32_t k = 0; k < 2; ++k) {
        w.putI16(keys + 32 * k, 3);
        for (uint32_t c = 0; c < 3; ++c)
            w.putI16(keys + 32 * k + 2 + 2 * c, values[k][c]);
    }
    const uint32_t track = w.place(8);
    w.pointer(track, keys);
    w.put16(track + 4, 2);
    const uint32_t set = w.place(64);
    w.pointer(set, track);
    return set;
}

TEST(FxShatterOwned, KeyDrivenPairWalksThePositionTrackAndEndsWithIt) {
    for (bool relative : {false, true}) {
        FxScene s;
        const uint32_t m = s.model(cardSpec(10, 0x20FFFFFF));
        const uint32_t set = placeKeySet(s.w);
        s.load();
        KeySet* ks = s.at<KeySet>(set);
        FxParticle* pair = fxShatterModelOwned(ks, s.at<Model>(m), nullptr, s.fx);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->position.y, 500) << "starts at the first key";
        const int16_t base[3] = {7, 8, 9};
        // With an origin set, the track counts as movement from its first key: the key (60, 500,
        // 30) becomes (60 - 0 + 7, 500 - 500 + 8, 30 - 0 + 9) = (67, 8, 39). The call names one
        // card, but both must follow.
        if (relative) fxSetTrackOrigin(pair, base);
        for (FxParticle* p : {pair, fxNext(pair)}) {
            EXPECT_EQ(p->life, -2);
            EXPECT_NE(p->flags & FXP_KEYS, 0);
        }
        // The reference walk: the same track stepped with its own cursor.
        KeyCursor ref{};
        const KeyTrack* track = ks->track(kKeySetPosition);
        int frames = 0;
        // The reference cursor advances once per processed frame, in step with the pair. When it
        // returns null the track is used up, and the pair must go on the very next update.
        while (const int16_t* v = keyTrackForward(track, &ref)) {
            // Copied before the particles are processed, so the comparison does not rely on the
            // returned pointer staying valid while the same track is stepped again.
            const int16_t want[3] = {v[0], v[1], v[2]};
            fxProcessAll(s.fx);
            ASSERT_EQ(pair->flags & FXP_DEAD, 0) << frames;
            const int16_t first[3] = {0, 500, 0};
            for (int c = 0; c < 3; ++c) {
                const int16_t expected = relative ? int16_t(want[c] - first[c] + base[c]) : want[c];
                EXPECT_EQ((&pair->position.x)[c], expected) << frames << " " << c;
                EXPECT_EQ((&fxNext(pair)->position.x)[c], expected);
            }
            ++frames;
        }
        // Keeps the test from passing without a single comparison, should the reference track end
        // at once.
        EXPECT_GT(frames, 2);
        fxProcessAll(s.fx);
        EXPECT_EQ(s.activeCount(), 0) << "freed when the track gives no more keys";
    }
}

} // namespace

namespace {

// Reports level terrain, so the tests using it depend only on what the blob looks like. It leaves
// the start point's z as the caller set it.
void flatGround(CollisionProbe* probe, GameState*) {
    probe->state = CONTACT_TERRAIN;
    probe->normal = {0, 0, 4096};
}

// The blob borrows the materials of the "shadow2_" model when it is textured; an untextured one (or
// none) leaves it flat.
TEST(FxModelBurst, TexturedOnlyWithATexturedShadowModel) {
    for (bool textured : {false, true}) {
        FxScene s;
        const uint32_t mat = placeMaterial(s.w, 0, 0x1000, 0x10, 0x24808080);
        const uint32_t m = s.model(
            cardSpec(40, 0x22000000, textured ? POLY_TEXTURED | POLY_UNLIT : POLY_UNLIT, textured ? mat : 0));
        const uint32_t shadow = placeEffectType(s.w, "shadow2_", {m});
        s.load();
        s.registerType(3, shadow);
        gRenderServices.collisionProbe = flatGround;
        Object obj{};
        const int16_t corners[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
        FxParticle* a = nullptr;
        FxParticle* b = nullptr;
        fxSpawnModelBurst(&obj, corners, s.fx, &a, &b);
        ASSERT_NE(b, nullptr);
        // The textured blob keeps the material's colour, and its word differs from the material's
        // 0x24808080 only by 0x02 in the top byte. An untextured shadow model gives the same flat
        // word as having no shadow model.
        EXPECT_EQ(a->packetWord, textured ? 0x26808080u : 0x20000001u);
        EXPECT_EQ((a->flags & FXP_TEXTURED) != 0, textured);
        if (textured) {
            // The particle holds the material's loaded address, hence the base added to its offset
            // in the image.
            EXPECT_EQ(a->material, s.base + mat);
        }
    }
}

TEST(FxExplode, ObjectWithoutSegment38BurstsAtItsPosition) {
    FxScene s;
    buildSineTable();
    static Addr32 burst;
    const uint32_t card = s.model(cardSpec(16, 0x20FFFFFF));
    const uint32_t def = s.objectDef(s.model(cardSpec(30, 0x20808080)));
    s.load();
    burst = s.base + card;
    gRenderServices.callPlayerGetWhackEffect = [](Object*, int16_t*, int32_t* flag) {
        *flag = 0;
        return ptr32<const Model>(burst);
    };
    Object* obj = s.spawn(def, {70, 80, 90});
    // The model has a single segment, so index 38 does not exist. The one transform is all zeros,
    // so a burst placed from it would land at 0 rather than at the object's x of 70.
    MatrixRecord one[1]{};
    obj->segmentXforms = one;
    fxExplodeObject(obj, s.fx);
    ASSERT_EQ(s.activeCount(), 32);
    EXPECT_EQ(fxFirst(s.fx)->position.x, 70);
    EXPECT_EQ(fxFirst(s.fx)->position.z, 90);
}

} // namespace
