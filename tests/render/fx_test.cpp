// The particle system: pools and their exhaustion, the update operations traced over frames against
// their rules, emitter upkeep and orientation, and the packets of the draw pass.
#include "game/render/fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/core/maths.h"
#include "render/fx_fixture.h"

namespace {

using fxfix::FxScene;
using modelfix::packetsOf;

// A particle of one flat triangle (0, 0, 0), (40, 0, 0), (0, 0, 40) on a fresh emitter.
FxParticle* flatParticle(FxSystem* fx, SVector pos, FxParticleUpdateFn update, int16_t life) {
    // Each call takes a new emitter as well as a particle, so particles do not share a matrix
    // unless a test reassigns the owner. Null comes back when either pool is empty.
    FxEmitter* e = fxAllocEmitter(fx);
    FxParticle* p = fxAllocParticle(fx);
    if (e == nullptr || p == nullptr) return nullptr;
    matrixIdentity(e->matrix.m);
    p->owner = e;
    p->position = pos;
    p->update = update;
    p->life = life;
    p->packetWord = 0x20C08040;
    const int16_t v[3][3] = {{0, 0, 0}, {40, 0, 0}, {0, 0, 40}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            p->vertices[k][c] = v[k][c];
    // Linking puts the particle at the head of the active list, so the particle made last is the
    // first one that a pass meets.
    fxLinkParticle(p, fx);
    return p;
}

// A random i16 in lo..hi from the game's generator.
int16_t randomIn(int lo, int hi) {
    // Both ends are included: for -3..3 this is rand() % 7 - 3.
    return int16_t(lo + crt::rand() % (hi - lo + 1));
}

TEST(FxPools, InitListsEveryRecordInOrderAndExhaustionGivesNull) {
    FxScene s;
    EXPECT_EQ(listCount(&s.fx->particleFree), kFxParticles);
    EXPECT_EQ(listCount(&s.fx->emitterFree), kFxEmitters);
    EXPECT_EQ(fxAllocParticle(s.fx), &s.fx->particles[0]);
    EXPECT_EQ(fxAllocEmitter(s.fx), &s.fx->emitters[0]);
    // Starts at 1 because record 0 was taken just above. The last turn therefore empties the pool,
    // and the next call must give null.
    for (int i = 1; i < kFxParticles; ++i)
        ASSERT_NE(fxAllocParticle(s.fx), nullptr);
    for (int i = 1; i < kFxEmitters; ++i)
        ASSERT_NE(fxAllocEmitter(s.fx), nullptr);
    EXPECT_EQ(fxAllocParticle(s.fx), nullptr);
    EXPECT_EQ(fxAllocEmitter(s.fx), nullptr);
}

TEST(FxPools, With512LiveParticlesEverySpawnReturnsNull) {
    FxScene s;
    const uint32_t card = s.model(fxfix::cardSpec(30, 0x20FFFFFF));
    s.load();
    const Model* m = s.at<Model>(card);
    // All the particles hang on this one emitter, so the particle pool runs out while emitters are
    // still to be had. The hold update never counts life down, so the particles also survive the
    // fxProcessAll below.
    FxEmitter* shared = flatParticle(s.fx, {0, 0, 0}, fxUpdateHold, 1)->owner;
    for (int i = 1; i < kFxParticles; ++i) {
        FxParticle* p = fxAllocParticle(s.fx);
        ASSERT_NE(p, nullptr) << i;
        *p = *fxFirst(s.fx);
        // The copy above overwrites the whole record, so the owner is set and the particle linked
        // only after it.
        p->owner = shared;
        fxLinkParticle(p, s.fx);
    }
    const SVector at{0, 500, 0};
    // Both spawns take an emitter before they find that no particle is left. With the shared one
    // that makes the three active emitters counted below.
    EXPECT_EQ(fxSpawnShard(m, modelPolygon(m, 0), &at, nullptr, nullptr, s.fx, nullptr, nullptr, 5), nullptr);
    EXPECT_EQ(fxShatterModel(&at, m, s.fx, 5), nullptr);
    EXPECT_EQ(s.activeCount(), kFxParticles);
    // The emitters those spawns took hold no particle: the next pass gives them back.
    EXPECT_EQ(s.activeEmitters(), 3);
    fxProcessAll(s.fx);
    EXPECT_EQ(s.activeEmitters(), 1);
}

TEST(FxPools, FreeingTwiceLeavesTheListsWhole) {
    FxScene s;
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, nullptr, 1);
    fxFreeParticle(p, s.fx);
    // The second call must leave the record alone. If it were listed as free twice, two later
    // allocations could get the same particle.
    fxFreeParticle(p, s.fx);
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_EQ(listCount(&s.fx->particleFree), kFxParticles);
}

TEST(FxProcess, EmittersWithoutParticlesAreFreedUnlessKept) {
    FxScene s;
    FxEmitter* lone = fxAllocEmitter(s.fx);
    FxEmitter* kept = fxAllocEmitter(s.fx);
    // A plain assignment, which drops all other flags. The FXE_USED found on this emitter below
    // was therefore set after this point, although no particle belongs to it.
    kept->flags = FXE_KEEP;
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, fxUpdateHold, 2);
    fxProcessAll(s.fx);
    EXPECT_EQ(s.activeEmitters(), 2);
    EXPECT_EQ(listFirst(&s.fx->emitterFree), &lone->link);
    EXPECT_NE(kept->flags & FXE_USED, 0u);
    EXPECT_NE(p->owner->flags & FXE_USED, 0u);
}

// Ballistic motion: velocity += acceleration, then position += velocity, so after n frames
// position = p0 + n v0 + n (n + 1) / 2 a. The particle is freed on the frame its life reaches 0.
TEST(FxUpdate, BallisticTraceFollowsTheMotionRuleUntilItsLifeEnds) {
    struct Case {
        int16_t life;
        bool frozen;
    };
    // The cases are a limited life, the same life while frozen, a life that ends in the first
    // pass, and one that never ends. The frozen case shows that life still counts down when motion
    // has stopped.
    for (const Case c : {Case{12, false}, Case{12, true}, Case{1, false}, Case{-1, false}}) {
        FxScene s;
        // Replaces the seed set by FxScene, so each case draws the same start, velocity and
        // acceleration.
        crt::srand(1234);
        const SVector p0{randomIn(-200, 200), randomIn(-200, 200), randomIn(-200, 200)};
        const SVector v0{randomIn(-20, 20), randomIn(-20, 20), randomIn(-20, 20)};
        const SVector a{randomIn(-3, 3), randomIn(-3, 3), randomIn(-3, 3)};
        FxParticle* p = flatParticle(s.fx, p0, fxUpdateBallistic, c.life);
        p->velocity = v0;
        p->acceleration = a;
        if (c.frozen) p->flags |= FXP_FROZEN;
        // A forever particle is followed for 40 frames. Even the largest draws stay within an i16
        // coordinate: 200 + 40 x 20 + 820 x 3 = 3460.
        const int frames = c.life > 0 ? c.life : 40;
        for (int n = 1; n <= frames; ++n) {
            fxProcessAll(s.fx);
            // The end of life is tested before the motion, as the particle is no longer active
            // here. Its record still lies in the system's array, so reading the flags is valid.
            if (c.life > 0 && n == c.life) {
                EXPECT_NE(p->flags & FXP_DEAD, 0) << "freed on its last frame";
                EXPECT_EQ(s.activeCount(), 0);
                break;
            }
            // Frozen counts as zero frames of motion. Otherwise, with v0 = 5 and a = -1, three
            // frames give 3 x 5 - 6 = 9.
            const int m = c.frozen ? 0 : n;
            EXPECT_EQ(p->position.x, p0.x + m * v0.x + m * (m + 1) / 2 * a.x) << n;
            EXPECT_EQ(p->position.y, p0.y + m * v0.y + m * (m + 1) / 2 * a.y) << n;
            EXPECT_EQ(p->position.z, p0.z + m * v0.z + m * (m + 1) / 2 * a.z) << n;
        }
        if (c.life < 0) {
            EXPECT_EQ(s.activeCount(), 1) << "a forever particle lives on";
        }
    }
}

TEST(FxUpdate, FloorStopsAFallingParticleAtItsHeightAndFreezesIt) {
    FxScene s;
    FxParticle* p = flatParticle(s.fx, {0, 0, 100}, fxUpdateParticle, -1);
    p->velocity = {3, 0, 0};
    p->acceleration = {0, 0, -4};
    fxSetSpinSpeed(p, 40); // the floor setter; the pair partner is absent
    int n = 0;
    int32_t z = 100, vz = 0;
    // Repeats the fall by the ballistic rule: z goes 96, 88, 76, 60, 40. So n is 5, and x must
    // stand at 15 when the particle freezes.
    while (z > 40) {
        vz -= 4;
        z += vz;
        ++n;
    }
    for (int i = 0; i < n; ++i)
        fxProcessAll(s.fx);
    EXPECT_EQ(p->position.z, 40);
    EXPECT_EQ(p->position.x, 3 * n);
    EXPECT_NE(p->flags & FXP_FROZEN, 0);
    fxProcessAll(s.fx);
    EXPECT_EQ(p->position.x, 3 * n) << "frozen: no more motion";
}

TEST(FxUpdate, HoldNeverCountsAndFreesOnceTheOwnerSetsLifeZero) {
    FxScene s;
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, fxUpdateHold, 1);
    // A velocity that must have no effect: ten passes leave x at 0 and life at 1.
    p->velocity = {5, 5, 5};
    for (int i = 0; i < 10; ++i)
        fxProcessAll(s.fx);
    EXPECT_EQ(p->life, 1);
    EXPECT_EQ(p->position.x, 0);
    p->life = 0;
    fxProcessAll(s.fx);
    EXPECT_NE(p->flags & FXP_DEAD, 0);
}

TEST(FxUpdate, FollowTakesTheSegmentTranslationEachFrame) {
    FxScene s;
    MatrixRecord segs[3]{};
    Object obj{};
    obj.segmentXforms = segs;
    // The life of 5 outlasts the three passes, so each of them reads a live particle.
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, fxUpdateParticle, 5);
    p->flags |= FXP_FOLLOW;
    p->followObject = &obj;
    p->followSegment = 2;
    for (int n = 1; n <= 3; ++n) {
        segs[2].t[0] = 100 * n;
        segs[2].t[1] = -7 * n;
        // Position is an i16, so 70001 arrives as 70001 - 65536 = 4465.
        segs[2].t[2] = 70000 + n; // low half kept
        fxProcessAll(s.fx);
        EXPECT_EQ(p->position.x, 100 * n);
        EXPECT_EQ(p->position.y, -7 * n);
        EXPECT_EQ(p->position.z, int16_t(70000 + n));
    }
}

// A cycle of n frames shown p frames each: the counter selects frame (counter / p) % n; a forever
// particle ends when the cycle comes round to frame 0 again.
TEST(FxUpdate, AnimatedForeverParticleShowsEachFrameAndEndsAfterOneCycle) {
    FxScene s;
    UVAnimSpec anim;
    anim.block = {0x00010000, 0x00110000, 0x00200000, 0x24808080};
    for (uint32_t k = 0; k < 3; ++k)
        anim.frames.push_back({0x10 * k, 0x10 * k + 1, 0x10 * k + 2, 0x24808080});
    // Three frames shown for two passes each make a cycle of six. The passes show 0, 0, 0x10,
    // 0x10, 0x20, 0x20, and the seventh frees the particle.
    anim.period = 2;
    const uint32_t table = writeUVAnimTable(s.w, {anim});
    s.load();
    // The target block is placed right after the table's entry.
    const Addr32 block = rd32(s.at<uint8_t>(table + 4));
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, fxUpdateBallistic, -1);
    p->flags |= FXP_TEXTURED | FXP_ANIMATED;
    // The material is the block address read from the table itself, so the particle and its table
    // refer to the same block.
    p->material = block;
    p->uvTable = s.base + table;
    for (uint32_t n = 0; n < 6; ++n) {
        fxProcessAll(s.fx);
        ASSERT_EQ(p->flags & FXP_DEAD, 0) << n;
        EXPECT_EQ(rd32(p->uvFrame), 0x10 * ((n / 2) % 3)) << n;
        EXPECT_EQ(p->uvCounter, n + 1);
    }
    fxProcessAll(s.fx);
    EXPECT_NE(p->flags & FXP_DEAD, 0);
}

TEST(FxUpdate, AnimationStandsStillWhilePaused) {
    FxScene s;
    UVAnimSpec anim;
    anim.frames = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    const uint32_t table = writeUVAnimTable(s.w, {anim});
    s.load();
    FxParticle* p = flatParticle(s.fx, {0, 0, 0}, fxUpdateBallistic, -2);
    p->flags |= FXP_TEXTURED | FXP_ANIMATED;
    p->material = rd32(s.at<uint8_t>(table + 4));
    p->uvTable = s.base + table;
    // Outside pause one pass would raise the counter to 1, as the test above shows.
    gGameState->gameMode = GAME_MODE_PAUSE;
    fxProcessAll(s.fx);
    EXPECT_EQ(p->uvCounter, 0u);
}

TEST(FxUpdate, SpinTurnsASharedEmitterOncePerFrame) {
    FxScene s;
    FxParticle* a = flatParticle(s.fx, {0, 0, 0}, fxUpdateParticle, -1);
    FxParticle* b = flatParticle(s.fx, {0, 0, 0}, fxUpdateParticle, -1);
    // b now turns with a's emitter. If each particle applied its own spin, two passes would turn
    // the matrix by 512 units instead of 256.
    b->owner = a->owner;
    for (FxParticle* p : {a, b}) {
        // Freezing stops the motion but not the spin.
        p->flags |= FXP_SPIN | FXP_FROZEN;
        p->setSpin(0, 0);
        p->setSpin(1, 0);
        p->setSpin(2, 32); // 128 units a frame about z
    }
    fxProcessAll(s.fx);
    fxProcessAll(s.fx);
    // Two frames of 128: a turn of 256 units about z.
    const double angle = 256 * 2 * M_PI / 4096;
    // 256 units are 22.5 degrees, so the entries are near 3784 and 1567. The margin of 4 allows
    // for fixed-point rounding. The z axis is the axis of the turn, so its entry stays exactly
    // 4096.
    EXPECT_NEAR(a->owner->matrix.m[0][0], 4096 * std::cos(angle), 4);
    EXPECT_NEAR(a->owner->matrix.m[1][0], 4096 * std::sin(angle), 4);
    EXPECT_EQ(a->owner->matrix.m[2][2], 4096);
}

// The card's local y axis (its face normal) points along the line to the eye, for eyes all around.
TEST(FxOrient, CardNormalLiesOnTheLineToTheEye) {
    FxScene s;
    const SVector pos{100, 200, -50};
    const SVector eyes[] = {
        {100, -800, -50}, {1100, 200, -50}, {-600, 900, 300}, {100, 1200, 600}, {400, -300, -700}};
    for (const SVector& eye : eyes) {
        MatrixRecord m{};
        fxOrientToward(&m, eye, pos, 0);
        const double d[3] = {double(eye.x - pos.x), double(eye.y - pos.y), double(eye.z - pos.z)};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Column 1 of the matrix is where the card's local y axis ends up, with 4096 as one.
        const double col[3] = {m.m[0][1] / 4096.0, m.m[1][1] / 4096.0, m.m[2][1] / 4096.0};
        const double cosine = (col[0] * d[0] + col[1] * d[1] + col[2] * d[2]) / len;
        // The absolute value accepts a normal that points at the eye or straight away from it.
        // 0.98 allows about 11 degrees off the line.
        EXPECT_GT(std::abs(cosine), 0.98) << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_EQ(m.t[0], pos.x);
        EXPECT_EQ(m.t[2], pos.z);
    }
}

// Screen point of a world point for the test camera at the origin looking along +y: the view scales
// x by 512 / 320 and y by 384 / 240 before the projection by 320.
int32_t screenXOf(int32_t x, int32_t y) {
    // Both scales come to 512: 320 x 512 / 320 across and 320 x 384 / 240 down. The screen centre
    // is (256, 192). A corner at x = 40 and depth 1000 lands at 256 + 20 = 276.
    return 256 + 512 * x / y;
}
int32_t screenYOf(int32_t z, int32_t y) {
    // Subtracted because world z grows upward and screen y grows downward.
    return 192 - 512 * z / y;
}

TEST(FxDraw, FlatParticleBecomesOneTriangleAtItsDepth) {
    FxScene s;
    s.setupCamera();
    FxParticle* p = flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
    p->flags |= FXP_SCALED;
    // With FXP_SCALED set these slots are not offsets along y. As offsets they would move the
    // corners to depth 5096, but the triangle stays at depth 1000 and keeps its size, so 4096 acts
    // as a factor of one.
    p->vertices[0][1] = 4096;
    p->vertices[2][1] = 4096;
    fxDrawAll(s.fx, gGameState, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size, prim::kFlatTriSize);
    EXPECT_EQ(packets[0].word(prim::kSize), prim::kFlatTriSize);
    EXPECT_EQ(packets[0].word(prim::kColour), 0x20C08040u);
    EXPECT_EQ(packets[0].bucket, 1000 >> 2);
    const int16_t corners[3][2] = {{0, 0}, {40, 0}, {0, 40}};
    for (int k = 0; k < 3; ++k) {
        const uint32_t xy = packets[0].word(12 + 4 * k);
        EXPECT_NEAR(screenX(xy), screenXOf(corners[k][0], 1000), 1) << k;
        EXPECT_NEAR(screenY(xy), screenYOf(corners[k][1], 1000), 1) << k;
    }
    EXPECT_EQ(s.buffer->count, 1u);
    EXPECT_EQ(p->flags & FXP_SCALED, 0) << "cleared after drawing";
}

TEST(FxDraw, ParticlesOutsideTheDepthRangeOrScreenAreNotDrawn) {
    struct Case {
        SVector pos;
        bool drawn;
    };
    // The limits can be followed with the helpers above. The left case has its corners near x =
    // -4864, the high one near y = -3648, and depth 13000 gives bucket 3250.
    const Case cases[] = {
        {{0, 1000, 0}, true},     {{0, 2, 0}, false}, // touching the camera: depth below the near limit
        {{0, -500, 0}, false},                        // behind
        {{-4000, 400, 0}, false},                     // all left of the screen
        {{0, 400, 3000}, false},                      // all above
        {{0, 13000, 0}, false},                       // depth bucket past 3071
    };
    for (const Case& c : cases) {
        FxScene s;
        s.setupCamera();
        flatParticle(s.fx, c.pos, nullptr, -1);
        fxDrawAll(s.fx, gGameState, s.table);
        EXPECT_EQ(packetsOf(s.table).size(), c.drawn ? 1u : 0u)
            << c.pos.x << "," << c.pos.y << "," << c.pos.z;
    }
}

TEST(FxDraw, NearBiasMovesTheBucketTwentyNearer) {
    FxScene s;
    // Materials go into the writer before load(), because the particle needs the address that the
    // block has in the loaded image.
    const uint32_t mat = placeMaterial(s.w, 0, 0x1000, 0x10, 0x24808080);
    s.load();
    s.setupCamera();
    FxParticle* p = flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
    p->flags |= FXP_TEXTURED | FXP_NEAR_BIAS;
    p->material = s.base + mat;
    fxDrawAll(s.fx, gGameState, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bucket, (1000 >> 2) - 20);
    EXPECT_EQ(packets[0].size, prim::kFlatTexTriSize);
}

// Textured cards take the corners of the material's texel box; the mirror swaps u in each row.
TEST(FxDraw, TexturedCardUsesTheTexelBoxCornersAndMirrorSwapsU) {
    for (bool mirror : {false, true}) {
        FxScene s;
        // Texel pairs (10, 20), (90, 20), (10, 70); palette 0x1234, texture word 0x0042.
        const uint32_t mat = placeMaterial(s.w, 0x1234140A, 0x0042145A, 0x0000460A, 0x2C808080);
        s.load();
        s.setupCamera();
        FxParticle* p = flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
        p->flags |= FXP_TEXTURED | FXP_CARD | (mirror ? FXP_MIRROR_U : 0);
        p->material = s.base + mat;
        // flatParticle fills only three vertices, so the card's fourth corner is set here.
        p->vertices[3][0] = 40;
        p->vertices[3][2] = 40;
        fxDrawAll(s.fx, gGameState, s.table);
        const auto packets = packetsOf(s.table);
        ASSERT_EQ(packets.size(), 1u);
        ASSERT_EQ(packets[0].size, prim::kFlatTexQuadSize);
        const uint8_t* b = ptr32<uint8_t>(packets[0].packet, 44);
        const uint8_t u[4] = {10, 90, 10, 90}, v[4] = {20, 20, 70, 70};
        for (int k = 0; k < 4; ++k) {
            // k ^ 1 exchanges corners 0 with 1 and 2 with 3, the two ends of each row, while v
            // stays.
            const int ku = mirror ? (k ^ 1) : k;
            EXPECT_EQ(b[16 + 8 * k], u[ku]) << k;
            EXPECT_EQ(b[17 + 8 * k], v[k]) << k;
        }
        EXPECT_EQ(rd16(b + 18), 0x1234);
        EXPECT_EQ(rd16(b + 26), 0x0042);
        // Each corner takes 8 bytes, with its screen position from byte 12 and its texel pair from
        // byte 16. The fourth position is therefore at 12 + 3 x 8 = 36.
        EXPECT_NEAR(screenX(rd32(b + 36)), screenXOf(40, 1000), 1);
        EXPECT_NEAR(screenY(rd32(b + 36)), screenYOf(40, 1000), 1);
    }
}

TEST(FxDraw, MirroredTriangleSwapsEachUBetweenTheExtremes) {
    FxScene s;
    // The middle value 42 separates the two possible rules: a true reflection between 10 and 90
    // would give 58, but the swap gives 10.
    const uint32_t mat = placeMaterial(s.w, 0x0000000A, 0x0042002A, 0x0000005A, 0x24808080);
    s.load();
    s.setupCamera();
    FxParticle* p = flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
    p->flags |= FXP_TEXTURED | FXP_MIRROR_U;
    p->material = s.base + mat;
    fxDrawAll(s.fx, gGameState, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    const uint8_t* b = ptr32<uint8_t>(packets[0].packet, 36);
    // u 10, 42, 90: the minimum becomes the maximum, the others the minimum.
    EXPECT_EQ(b[16], 90);
    EXPECT_EQ(b[24], 10);
    EXPECT_EQ(b[32], 10);
    EXPECT_EQ(rd16(b + 26), 0x0042);
}

TEST(FxDraw, AFullBufferStopsThePassAndKeepsTheCursor) {
    FxScene s;
    s.setupCamera();
    for (int i = 0; i < 4; ++i)
        flatParticle(s.fx, {int16_t(i * 10), 1000, 0}, nullptr, -1);
    // Room for exactly two 24-byte packets: a packet needs the cursor 44 bytes short of the end.
    s.buffer->end = s.buffer->cursor + 2 * prim::kFlatTriSize + 44;
    fxDrawAll(s.fx, gGameState, s.table);
    EXPECT_EQ(s.buffer->count, 2u);
    EXPECT_EQ(s.buffer->cursor + 44, s.buffer->end);
}

TEST(FxDraw, GouraudCommandWritesOneColourAtEachCorner) {
    FxScene s;
    s.setupCamera();
    FxParticle* p = flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
    // The top byte is the command, and 0x30 in place of the helper's 0x20 selects the larger
    // packet. The later corners are compared without their top byte, because only the low three
    // bytes carry the colour.
    p->packetWord = 0x30102030;
    fxDrawAll(s.fx, gGameState, s.table);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size, prim::kGouraudTriSize);
    EXPECT_EQ(packets[0].word(8), 0x30102030u);
    EXPECT_EQ(packets[0].word(16) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(packets[0].word(24) & 0xFFFFFF, 0x102030u);
}

// An object whose segment 0 stands 800 ahead of the test camera, and a particle following it.
struct Followed {
    // obj points into this array and each follower points at obj. A Followed must therefore
    // outlive the passes that use it, and a copy would still point at the segments of the first
    // one.
    MatrixRecord segs[1]{};
    Object obj{};
    Followed() {
        segs[0].t[1] = 800;
        obj.segmentXforms = segs;
    }
    FxParticle* follower(FxSystem* fx, int16_t life) {
        // There is no update function, so the changes the tests see in position and life come from
        // the draw pass.
        FxParticle* p = flatParticle(fx, {0, 0, 0}, nullptr, life);
        p->flags |= FXP_FOLLOW;
        p->followObject = &obj;
        return p;
    }
};

TEST(FxDraw, FollowParticlesAreRefreshedAndCountedByTheDrawPass) {
    FxScene s;
    s.setupCamera();
    Followed f;
    // Life 2 lasts for one drawing: the first pass lowers it to 1 and draws, the second frees the
    // particle. Bucket 200 also shows that the position is refreshed before it is projected, since
    // the particle was created at the origin.
    FxParticle* p = f.follower(s.fx, 2);
    fxDrawAll(s.fx, gGameState, s.table);
    EXPECT_EQ(p->position.y, 800);
    EXPECT_EQ(p->life, 1);
    ASSERT_EQ(packetsOf(s.table).size(), 1u);
    EXPECT_EQ(packetsOf(s.table)[0].bucket, 800 >> 2);
    fxDrawAll(s.fx, gGameState, s.table);
    EXPECT_NE(p->flags & FXP_DEAD, 0) << "its life ran out in the draw pass";
}

// A follow particle freed by its refresh leaves the active list; the particles after it are drawn.
TEST(FxDraw, AFollowParticleFreedByItsRefreshDoesNotEndThePass) {
    FxScene s;
    s.setupCamera();
    Followed f;
    // Made first, so it ends up behind the follower in the list. It is drawn only if the pass gets
    // past the freed record, whose link no longer belongs to the active list. The single packet in
    // bucket 250 shows this; the follower would have been in bucket 200.
    flatParticle(s.fx, {0, 1000, 0}, nullptr, -1);
    FxParticle* p = f.follower(s.fx, 1); // at the head, drawn first
    fxDrawAll(s.fx, gGameState, s.table);
    EXPECT_NE(p->flags & FXP_DEAD, 0);
    const auto packets = packetsOf(s.table);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bucket, 1000 >> 2);
}

} // namespace
