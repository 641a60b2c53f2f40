// The object services that reach the particle system and the sound layer: the positional sound, the
// segment emitter, the segment flag list, the counted pickup's number effect and sound, and the
// lifecycle's sparkles.
#include <gtest/gtest.h>

#include <vector>

#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/pickup.h"
#include "game/objects/services.h"
#include "render/fx_fixture.h"

namespace {

using fxfix::cardSpec;
using fxfix::FxScene;

// One call to the sound layer, kept for later checks. The fields stand in the order of
// recordSound's parameters, because the recorder fills them by position.
struct SoundCall {
    Object* obj;
    int32_t id, pitch, volume, range;
};
// Shared by the recorder and the tests. SetUp empties it for each test, and tests with several
// steps empty it again before each step, so a size of 1 means one sound for that step.
std::vector<SoundCall> gSounds;
// Takes the place of the positional sound service and answers 1, the value objectPlaySound is then
// expected to hand back to its caller.
uint32_t recordSound(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range) {
    gSounds.push_back({obj, id, pitch, volume, range});
    return 1;
}

class Effects : public ::testing::Test {
  protected:
    void SetUp() override {
        gSounds.clear();
        gObjectServices.soundPlayAt = recordSound;
    }
    // Putting back a default table drops every hook a test has set in it, the recorder as well as
    // the fxRelease one that the blob test installs, so none reaches the next test.
    void TearDown() override { gObjectServices = ObjectServices{}; }
};

// Copies the live list into a vector in list order. Tests read entries 0 and 1 as the pair just
// spawned, so they rely on new particles being at the front. The pointers are borrowed: one taken
// before a particle is freed may later name a reused record.
std::vector<FxParticle*> particles(FxSystem* fx) {
    std::vector<FxParticle*> out;
    for (FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
        out.push_back(p);
    return out;
}

// Volume and range are not arguments of objectPlaySound, so they must come out the same for both
// cases; the negative pitch shows that the sign survives.
TEST_F(Effects, ObjectSoundPlaysAtTheObjectWithVolume90AndRange3000) {
    Object obj{};
    const struct {
        int32_t id, pitch;
    } cases[] = {{12, 0}, {2050, -300}};
    for (const auto& c : cases) {
        gSounds.clear();
        EXPECT_EQ(objectPlaySound(&obj, c.id, c.pitch), 1u);
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(gSounds[0].obj, &obj);
        EXPECT_EQ(gSounds[0].id, c.id);
        EXPECT_EQ(gSounds[0].pitch, c.pitch);
        EXPECT_EQ(gSounds[0].volume, 90);
        EXPECT_EQ(gSounds[0].range, 3000);
    }
}

// Three entries of three words, 36 bytes, all start as 7. Only the middle word of an entry may
// become 1: for entry 2 that is byte offset 12 * 2 + 4 = 28. The 7s on either side show that its
// neighbours are left alone.
TEST_F(Effects, SegmentFlagListSetsEveryFlagWordToOne) {
    FxScene s;
    const uint32_t entries = s.w.place(36);
    for (uint32_t i = 0; i < 9; ++i)
        s.w.put32(entries + 4 * i, 7);
    s.load();
    const SegmentFlagList list{s.base + entries, 3};
    modelSetSegmentFlags(&list);
    for (uint32_t e = 0; e < 3; ++e)
        for (uint32_t word = 0; word < 3; ++word)
            EXPECT_EQ(rd32(s.at<uint8_t>(entries + 12 * e + 4 * word)), word == 1 ? 1u : 7u) << e << "," << word;
}

// The emitter walks the object's segments, one per frame, and spawns a pair at each. With 3 frames
// asked for, updates 0 to 2 spawn, the third also reports the end with 1, and a fourth does
// nothing.
TEST_F(Effects, SegmentEmitterSpawnsOnePairAFrameAtTheNextSegment) {
    FxScene s;
    ModelSpec body = fxfix::cardSpec(10, 0x20FFFFFF);
    body.segments.resize(3); // three segments, the card on the first
    const uint32_t def = s.objectDef(s.model(body));
    const uint32_t effect = s.model(fxfix::cardSpec(5, 0x2000FF00));
    s.load();
    Object* obj = s.spawn(def, {0, 0, 0});
    MatrixRecord xf[3] = {};
    // Segments sit at x 100, 200 and 300, so a particle's position tells which segment it came
    // from.
    for (int i = 0; i < 3; ++i)
        xf[i].t[0] = 100 * (i + 1);
    // The object borrows this local array, so the array has to outlive the emitter updates below.
    obj->segmentXforms = xf;
    const Model* model = s.at<Model>(effect);

    SegmentEmitter rec{};
    // A refused start must leave the record idle, or the valid start on the next line would fail
    // as still running.
    EXPECT_EQ(vertexEmitterStart(&rec, obj, nullptr, 3), 0) << "no model";
    ASSERT_EQ(vertexEmitterStart(&rec, obj, model, 3), 1);
    EXPECT_EQ(vertexEmitterStart(&rec, obj, model, 3), 0) << "still running";
    // The first segment is read from the record, not assumed to be 0; the loop predicts the rest
    // from it, so a start at 2 gives 2, 0, 1.
    uint32_t segment = rec.nextSegment;
    ASSERT_LT(segment, 3u);
    const int32_t results[4] = {0, 0, 1, 0};
    for (int frame = 0; frame < 4; ++frame) {
        const size_t before = particles(s.fx).size();
        EXPECT_EQ(vertexEmitterUpdate(&rec), results[frame]) << frame;
        const std::vector<FxParticle*> now = particles(s.fx);
        if (frame == 3) {
            EXPECT_EQ(now.size(), before) << "no frames left: nothing spawned";
            continue;
        }
        ASSERT_EQ(now.size(), before + 2) << frame;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(now[size_t(k)]->position.x, 100 * int(segment + 1)) << frame;
            EXPECT_EQ(now[size_t(k)]->followObject, obj) << frame;
            EXPECT_EQ(now[size_t(k)]->followSegment, segment) << frame;
            EXPECT_EQ(now[size_t(k)]->life, kSegmentEffectLife) << frame;
        }
        segment = (segment + 1) % 3;
    }
}

// Adds to the sound recorder a level with the three types a counted pickup draws on: the pickup,
// its number and its puff.
class CountedPickup : public Effects {
  protected:
    FxScene s;
    uint32_t coin = 0, puff = 0;
    Object player{};

    // Must run before anything is spawned. The writes into the image come before load; the player
    // is set after it, since the pickup sound is played at gGameState->player.
    void build() {
        const uint32_t card = s.model(fxfix::cardSpec(8, 0x20FFFFFF));
        const uint32_t countType = placeEffectType(s.w, "count___", {card});
        puff = placeEffectType(s.w, "puffa___", {card});
        coin = s.objectDef(card);
        s.w.pointer(coin + 36, s.w.placeString("coin____"));
        // The first tier's name equals the name given to the coin type, and its quota of 10 is
        // above the two pickups that a test collects at most.
        s.w.pointer(s.root + lvh::kTierNames, s.w.placeString("coin____"));
        s.w.putI32(s.root + lvh::kTierQuotas, 10);
        const uint32_t defs = s.w.place(16);
        s.w.pointer(defs, countType);
        s.w.pointer(defs + 4, puff);
        s.w.pointer(defs + 8, coin);
        s.w.pointer(defs + 12, defs);
        s.w.pointer(s.root + lvh::kObjectDefs, defs);
        s.load();
        gGameState->player = &player;
    }
};

// Each pickup raises the count by one and the sound's pitch by 50: the first plays at 50, the
// second at 100. The number starts 256 above the pickup, at z 556, while the sound belongs to the
// player rather than to the coin.
TEST_F(CountedPickup, NumberRisesFromAboveThePickupAndTheSoundPlaysAtThePlayer) {
    build();
    Object* obj = s.spawn(coin, {100, 200, 300});
    for (uint32_t counter = 1; counter <= 2; ++counter) {
        gSounds.clear();
        const size_t before = particles(s.fx).size();
        countedPickup(obj);
        const std::vector<FxParticle*> now = particles(s.fx);
        ASSERT_EQ(now.size(), before + 2);
        for (int k = 0; k < 2; ++k) {
            const FxParticle* p = now[size_t(k)];
            EXPECT_EQ(p->position.z, 300 + 256);
            EXPECT_EQ(p->life, 120);
            EXPECT_EQ(p->velocity.z, 70);
            EXPECT_EQ(p->acceleration.z, -8);
            EXPECT_EQ(p->update, countFxUpdate);
        }
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(gSounds[0].obj, &player);
        EXPECT_EQ(gSounds[0].id, 2050);
        EXPECT_EQ(gSounds[0].pitch, int32_t(counter) * 50);
        EXPECT_EQ(gSounds[0].volume, 100);
        EXPECT_EQ(gSounds[0].range, 1500);
    }
}

// Steps one of the number's two particles by hand through its whole life of 120 frames. The pickup
// lies at z 0, so that height is the floor the number bounces on.
TEST_F(CountedPickup, NumberBouncesTwiceOnThePickupsHeightThenEndsInAPuff) {
    build();
    s.registerType(7, puff);
    Object* obj = s.spawn(coin, {0, 0, 0});
    countedPickup(obj);
    FxParticle* p = particles(s.fx)[0];
    std::vector<int16_t> bounces; // upward speeds given at the floor
    int16_t lowest = 0;
    for (int frame = 0; frame < 119; ++frame) {
        const int16_t zBefore = p->position.z;
        countFxUpdate(p, s.fx);
        lowest = std::min(lowest, p->position.z);
        // A bounce is the frame that lands on 0 from another height and leaves with an upward
        // speed. The recorded speeds shrink from the starting 70 to 46 and then 32.
        if (p->position.z == 0 && zBefore != 0 && p->velocity.z > 0) bounces.push_back(p->velocity.z);
    }
    EXPECT_EQ(lowest, 0) << "never below the pickup's height";
    ASSERT_GE(bounces.size(), 2u);
    EXPECT_EQ(bounces[0], 46);
    EXPECT_EQ(bounces[1], 32);
    // Copied by value, because the next update frees the particle and p must not be read after it.
    const SVector last = p->position;
    const size_t before = particles(s.fx).size();
    countFxUpdate(p, s.fx); // the 120th frame: freed, a puff pair above it
    const std::vector<FxParticle*> now = particles(s.fx);
    // One particle goes and a pair comes, a net gain of one; the pair heads the list, so entry 0
    // is part of the puff.
    ASSERT_EQ(now.size(), before - 1 + 2);
    EXPECT_EQ(now[0]->position.x, last.x);
    EXPECT_EQ(now[0]->position.z, last.z + 64);
}

// Random speeds can only be checked against bounds. Sideways they run from -(spread - 1) to
// spread, upward from lift / 2 to lift - 1: spread 80 and lift 40 give -79 to 80 and 20 to 39.
// With lift 1 the halved value is 0. A spread too large for a 16-bit speed is held at 32767.
TEST_F(Effects, RandomSpreadThrowsOneFallingParticleWithinItsSpreadAndLift) {
    struct Case {
        const char* what;
        uint32_t spread;
        int32_t lift;
        int32_t minXY, maxXY, minZ, maxZ;
    } cases[] = {
        {"spread 80, lift 40", 80, 40, -79, 80, 20, 39},
        {"spread 1, lift 1", 1, 1, 0, 1, 0, 0},
        {"no spread or lift: still", 0, 0, 0, 0, 0, 0},
        {"a spread past the speeds' range gives the largest speed", 100000, 40, 32767, 32767, 20, 39},
    };
    for (const Case& c : cases) {
        // A scene per case keeps the closing count of 50 from including the particles of earlier
        // cases.
        FxScene s;
        const uint32_t model = s.model(fxfix::cardSpec(4, 0x20FF00FF));
        s.load();
        Object obj{};
        obj.pos = SVector{100, -200, 300};
        for (int i = 0; i < 50; ++i) {
            FxParticle* p = randomSpread(&obj, s.at<Model>(model), 20, c.spread, c.lift);
            ASSERT_NE(p, nullptr) << c.what;
            EXPECT_EQ(p->position.x, 100) << c.what;
            EXPECT_EQ(p->position.y, -200) << c.what;
            EXPECT_EQ(p->position.z, 300) << c.what;
            EXPECT_EQ(p->life, 20) << c.what;
            for (int16_t v : {p->velocity.x, p->velocity.y}) {
                EXPECT_GE(v, c.minXY) << c.what;
                EXPECT_LE(v, c.maxXY) << c.what;
            }
            EXPECT_GE(p->velocity.z, c.minZ) << c.what;
            EXPECT_LE(p->velocity.z, c.maxZ) << c.what;
            EXPECT_EQ(p->acceleration.x, 0) << c.what;
            EXPECT_EQ(p->acceleration.y, 0) << c.what;
            EXPECT_EQ(p->acceleration.z, -2) << c.what;
        }
        EXPECT_EQ(particles(s.fx).size(), 50u) << c.what << ": one particle a call";
    }
}

// With no model the call gives null and takes nothing from the pool, so callers must be ready for
// a null particle.
TEST_F(Effects, RandomSpreadNeedsAModelWithAFace) {
    FxScene s;
    s.load();
    Object obj{};
    EXPECT_EQ(randomSpread(&obj, nullptr, 20, 80, 40), nullptr);
    EXPECT_TRUE(particles(s.fx).empty());
}

// Both missing things are ordinary input: a null type, for a level that has no sparkles, and a
// life of 0 each spawn nothing at all.
TEST_F(Effects, SparkleIsAPairOfTheTypesFirstModelAtThePoint) {
    struct Case {
        const char* what;
        bool withType;
        int32_t life;
        size_t spawned;
    } cases[] = {
        {"a sparkle type", true, 30, 2},
        {"no sparkle type in the level", false, 30, 0},
        {"no life left", true, 0, 0},
    };
    for (const Case& c : cases) {
        FxScene s;
        const uint32_t type = placeEffectType(s.w, "fxpurple", {s.model(fxfix::cardSpec(4, 0x20FF00FF))});
        s.load();
        fxSparkle(10, 20, 30, c.life, c.withType ? s.at<ObjectDef>(type) : nullptr);
        const std::vector<FxParticle*> now = particles(s.fx);
        ASSERT_EQ(now.size(), c.spawned) << c.what;
        for (const FxParticle* p : now) {
            EXPECT_EQ(p->position.x, 10) << c.what;
            EXPECT_EQ(p->position.z, 30) << c.what;
            EXPECT_EQ(p->life, c.life) << c.what;
        }
    }
}

// The blob depends on a collision probe below the object. On a hit the two handles name the pair,
// at the object's x but at the ground's z of -40; on a miss both stay null.
TEST_F(Effects, EffectHandlesAreTheGroundBlobUnderTheObject) {
    struct Case {
        const char* what;
        bool ground;
    } cases[] = {{"terrain below", true}, {"nothing below", false}};
    for (const Case& c : cases) {
        FxScene s;
        s.load();
        // Neither lambda captures anything, so both convert to the one function pointer type that
        // the conditional needs.
        gRenderServices.collisionProbe = c.ground ? [](CollisionProbe* probe, GameState*) {
            probe->state = 3;
            probe->normal = {0, 0, 4096};
            probe->from->z = -40;
        } : [](CollisionProbe*, GameState*) {};
        Object obj{};
        obj.pos = {30, 60, 90};
        objectInitCollision(&obj);
        const std::vector<FxParticle*> now = particles(s.fx);
        ASSERT_EQ(now.size(), c.ground ? 2u : 0u) << c.what;
        if (!c.ground) {
            EXPECT_EQ(obj.fx1, nullptr) << c.what;
            EXPECT_EQ(obj.fx2, nullptr) << c.what;
            continue;
        }
        // Which handle holds which particle is left open, so both pairings pass.
        EXPECT_TRUE((obj.fx1 == now[0] && obj.fx2 == now[1]) || (obj.fx1 == now[1] && obj.fx2 == now[0])) << c.what;
        for (const FxParticle* p : now) {
            EXPECT_EQ(p->position.x, 30) << c.what;
            EXPECT_EQ(p->position.z, -40) << c.what;
            EXPECT_EQ(p->update, fxUpdateHold) << c.what;
        }
    }
}

// Ground below every object: the probe meets flat terrain at z -40.
void flatGroundAtMinus40(CollisionProbe* probe, GameState*) {
    probe->state = 3;
    probe->normal = {0, 0, 4096};
    // The hit height is returned by writing it into the point that the probe was given.
    probe->from->z = -40;
}

// A blob's life of 1 never counts down, so the pool gets its two particles back only from the removal.
// Each way an object leaves (killed and swept, a restart) runs hundreds of times over the 512-particle
// pool; a shatter still makes its pair afterwards.
TEST_F(Effects, RemovedObjectsGiveTheirGroundBlobsBackToThePool) {
    enum Removal { KILL, RESTART };
    for (const Removal removal : {KILL, RESTART}) {
        FxScene s;
        const uint32_t card = s.model(cardSpec(10, 0x20FFFFFF));
        const uint32_t parentDef = s.objectDef(card);
        const uint32_t blobDef = s.objectDef(card);
        s.load();
        ObjectDef* blobType = s.at<ObjectDef>(blobDef);
        blobType->setScriptRow(-1);
        wr32(blobType->raw, blobType->flags() | DEF_EFFECT_HANDLES);
        gRenderServices.collisionProbe = flatGroundAtMinus40;
        // Removal hands the object's particles back through this hook, which the fixture's SetUp
        // does not set.
        gObjectServices.fxRelease = fxReleaseHandle;
        Object* parent = s.spawn(parentDef, {0, 0, 0});
        // At two particles a cycle a leak would empty the 512-particle pool after 256 cycles, so
        // 600 cycles go well past that point.
        for (int cycle = 0; cycle < 600; ++cycle) {
            Object* obj = objectSpawnChild(parent, blobType);
            ASSERT_NE(obj, nullptr) << cycle;
            ASSERT_NE(obj->fx1, nullptr) << "cycle " << cycle << ": the pool ran dry";
            ASSERT_EQ(s.activeCount(), 2) << cycle;
            if (removal == KILL) {
                objectKill(obj);
                objectSweepDead(s.list, kSweepMaskProcess);
            } else {
                objectsResetForRestart(nullptr, 0);
                objectSweepDead(s.list, kSweepMaskProcess);
                // A restart takes the parent as well, so a new one is spawned for the next cycle.
                parent = s.spawn(parentDef, {0, 0, 0});
            }
            EXPECT_EQ(s.activeCount(), 0) << cycle;
            fxProcessAll(s.fx);
        }
        EXPECT_EQ(s.activeEmitters(), 0) << "the blob's emitter goes back with its last particle";
        const SVector at{5, 6, 7};
        ASSERT_NE(fxShatterModel(&at, s.at<Model>(card), s.fx, 10), nullptr);
        EXPECT_EQ(s.activeCount(), 2);
    }
}

// The tally resets the particle system while objects live on: a particle that a reset took from an
// object and another object's blob took since is not the first object's to give back.
TEST_F(Effects, AHandleWhoseParticleWentToAnotherObjectIsLeftAlone) {
    FxScene s;
    s.load();
    gRenderServices.collisionProbe = flatGroundAtMinus40;
    Object first{}, second{};
    objectInitCollision(&first);
    ASSERT_NE(first.fx1, nullptr);
    // The reset takes back the records but does not touch the object: first still holds its two
    // old pointers.
    fxInit(s.fx);
    objectInitCollision(&second);
    ASSERT_NE(second.fx1, nullptr);
    // Without a shared record the calls below would prove nothing.
    ASSERT_TRUE(first.fx1 == second.fx1 || first.fx1 == second.fx2) << "the reset hands out the same records";
    // The object goes along with the handle because the pointer alone cannot tell an old owner
    // from the new one.
    fxReleaseHandle(first.fx1, &first);
    fxReleaseHandle(first.fx2, &first);
    EXPECT_EQ(s.activeCount(), 2) << "the second object's blob stays";
    fxReleaseHandle(second.fx1, &second);
    fxReleaseHandle(second.fx2, &second);
    EXPECT_EQ(s.activeCount(), 0);
}

} // namespace
