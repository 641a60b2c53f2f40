// The air sources and crates: a bubble's delay, its gift of air and its own end, the still bubble, the
// crates' breaking rule and the crate's bubble, and the air pod's pull, docking, shelter and clean-up.
#include "game/scripts/scifi/air.h"

#include <gtest/gtest.h>

#include "game/core/levelfile.h"
#include "game/scripts/common/helpers.h"
#include "scripts/scifi/scifi_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using scififix::kFullAir;
using scififix::ScifiTest;

// Bubbles ---------------------------------------------------------------------------------------

class Bubbles : public ScifiTest {
  protected:
    // Image address of the bubble's placement, which build() sets and then hands to spawn().
    uint32_t bub = 0;
    // A floating bubble; `block` gives its words {air, delay, lifetime} (none: the defaults).
    Object* build(std::vector<int16_t> block = {}) {
        bub = level().place(type("bub", "bub_____", {4}), 0, 0, 0);
        // The words have to go into the level image before loadWithAir() loads it. With an empty
        // block the placement gets no parameters at all, and this is how a test reaches the
        // defaults.
        if (!block.empty()) {
            ParamBlock b;
            for (int16_t v : block)
                b.i16(v);
            level().params(bub, b);
        }
        // The meter is lowered by 600 once the level is loaded, so a gift shows as a rise and a
        // bubble that gave nothing leaves exactly kFullAir - 600.
        loadWithAir();
        airAddFrames(-600);
        return spawn(bub);
    }
};

struct DelayCase {
    const char* name;
    // Frames run between the spawn and the touch.
    int frames;
    bool gives;
};
class BubbleDelay : public Bubbles, public ::testing::WithParamInterface<DelayCase> {};

// The default delay is 30 frames: the bubble wakes at the first frame after it has aged 30.
TEST_P(BubbleDelay, GivesAirOnlyOnceItsDelayHasPassed) {
    // Built without a block, so the default delay of 30 applies. The single touch after 30 frames
    // finds the bubble asleep and the meter stays 600 short; after 31 frames the default gift
    // makes up the whole 600.
    Object* b = build();
    ASSERT_NE(b, nullptr);
    frames(GetParam().frames);
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), GetParam().gives ? kFullAir : kFullAir - 600);
}
INSTANTIATE_TEST_SUITE_P(Table, BubbleDelay,
                         ::testing::Values(DelayCase{"AtTheDelay", 30, false}, DelayCase{"OneFrameLater", 31, true}),
                         CaseName());

TEST_F(Bubbles, ATouchGivesItsPercentAndPopsIt) {
    // Half a meter, a delay of 1 and a lifetime of 0. The delay needs one frame more than its
    // count, so the bubble is awake after the two frames below.
    Object* b = build({50, 1, 0});
    frames(2);
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), kFullAir - 600 + kFullAir / 2);
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), kFullAir - 600 + kFullAir / 2) << "a popping bubble gives nothing more";
    // The process pointer tells whether the bubble still runs: it is bubProcess two frames after
    // the touch and something else after the third. Checking both sides pins the length of the pop
    // exactly.
    frames(2);
    EXPECT_EQ(b->process, bubProcess);
    frames(1);
    EXPECT_NE(b->process, bubProcess) << "popped three frames after the touch";
}

TEST_F(Bubbles, AnUntouchedBubblePopsAfterItsLifetimeAndGivesNothing) {
    // Air 20, delay 5, lifetime 10. The pop begins when the lifetime ends and takes three frames,
    // so the bubble still runs after 12 frames and is gone after 10 + 3 = 13.
    Object* b = build({20, 5, 10});
    frames(12);
    EXPECT_EQ(b->process, bubProcess);
    frames(1);
    EXPECT_NE(b->process, bubProcess) << "popped three frames after its lifetime of 10";
    EXPECT_EQ(airFramesLeft(), kFullAir - 600);
}

TEST_F(Bubbles, BobsAndSpins) {
    Object* b = build();
    frames(30);
    // Angles wrap at 4096 units a turn, hence the mask on the summed spin.
    EXPECT_EQ(b->rot.z, (30 * kBubSpin) & 4095);
    // Thirty steps of 2 that end at 44 are 26 up and 4 down: the bubble reaches 52 at frame 26,
    // the first height past 50, then sinks through 50, 48 and 46 to 44.
    EXPECT_EQ(b->pos.z, 50 - 6) << "up 2 a frame past 50 above its start, then down";
}

// The texture animation: an entry of n records steps through records 1..n-3 while floating; an entry of
// three records or fewer has no frames and leaves its target alone.
struct TextureCase {
    const char* name;
    int records;
    int32_t shownFrame; // the target's record after the bubble's first frame (-1: untouched)
};
class BubbleTexture : public ScifiTest, public ::testing::WithParamInterface<TextureCase> {};
TEST_P(BubbleTexture, StepsThroughItsFloatingRecords) {
    ModelSpec m;
    TexturedQuadSpec quad;
    quad.corners = {{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}};
    quad.frames.clear();
    // Each record gets its own u range (record 2 spans 20 to 25), so a byte comparison can tell
    // which one was copied.
    for (int i = 0; i < GetParam().records; ++i)
        quad.frames.push_back(UVRect{uint8_t(10 * i), 0, uint8_t(10 * i + 5), 5});
    addTexturedQuadSegment(m, quad, -1);
    ScriptTypeSpec spec;
    spec.name = "bub";
    spec.script = "bub_____";
    spec.animFrames = {4};
    spec.models = {m};
    const uint32_t d = level().type(spec);
    const uint32_t p = level().place(d, 0, 0, 0);
    ASSERT_TRUE(load());
    const Model* model = modelOf(d);
    const Addr32 table = model->uvAnimTable();
    ASSERT_NE(table, 0u);
    // The table's second word holds the address of the target, which is record 0 of a run of
    // 16-byte records. The animation overwrites that record in place with a later one, so record k
    // is found at target + 16 * k.
    const Addr32 target = rd32(ptr32<uint8_t>(table + 4, 4));
    uint8_t before[16];
    // The copy must be taken before the bubble runs, because the untouched case compares the
    // target with its own earlier bytes.
    std::memcpy(before, ptr32<uint8_t>(target, 16), 16);
    // The record shown depends on the global frame counter, so it is fixed here. With five records
    // a count of 1 gives record 1 + 1 % 2 = 2, while an even count would give record 1.
    gs->frameCount = 1;
    spawn(p);
    frames(1);
    if (GetParam().shownFrame < 0) {
        EXPECT_EQ(std::memcmp(before, ptr32<uint8_t>(target, 16), 16), 0);
    } else {
        EXPECT_EQ(std::memcmp(ptr32<uint8_t>(target + 16 * uint32_t(GetParam().shownFrame), 16),
                              ptr32<uint8_t>(target, 16), 16),
                  0);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, BubbleTexture,
                         ::testing::Values(TextureCase{"ThreeRecordsHaveNoFrames", 3, -1},
                                           // Frame counter 1, period 1, two floating records: record 1 + 1 % 2.
                                           TextureCase{"FiveRecordsStepFromRecordOne", 5, 2}),
                         CaseName());

TEST_F(ScifiTest, StillBubbleWakesAfterItsDelayAndIsUsedUp) {
    const uint32_t p = level().place(type("abub", "abubble_"), 0, 0, 0);
    // A quarter of the meter and a delay of 3, so the bubble is awake from the fourth frame.
    level().params(p, ParamBlock().i16(25).i16(3));
    loadWithAir();
    airAddFrames(-600);
    Object* b = spawn(p);
    frames(3);
    // A touch during the delay must neither give air nor use the bubble up: the same bubble still
    // gives its quarter one frame later.
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), kFullAir - 600) << "still asleep after three frames";
    frames(1);
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), kFullAir - 600 + kFullAir / 4);
    EXPECT_EQ(b->collide, nullptr) << "used up";
}

// Crates ------------------------------------------------------------------------------------------

struct CrateCase {
    const char* name;
    const char* script;
    int16_t kind;
    // Strength of the attack; the rows put the limit between 7, which is too weak, and 8, which
    // breaks.
    uint8_t strength;
    // Chooses who touches the crate: the rtblast object or the hero.
    bool byShot;
    bool breaks;
};
class Crates : public ScifiTest, public ::testing::WithParamInterface<CrateCase> {};
TEST_P(Crates, BreakOnlyUnderAStrongAttackOrAShot) {
    const CrateCase& c = GetParam();
    const uint32_t p = level().place(type("box", c.script), 0, 0, 0);
    // No bubble is placed in the level; the type is there for the broken air crate to spawn one
    // from.
    type("bub", "bub_____", {4});
    const uint32_t shot = level().place(type("rtblast", ""), 500, 0, 0);
    loadWithAir();
    Object* crate = spawn(p);
    Object* blast = spawn(shot);
    hit(crate, c.kind, c.strength, c.byShot ? blast : hero);
    // Either sign counts as broken, a cleared collide handler or the killed flag, so one check
    // serves both crate scripts.
    EXPECT_EQ(crate->collide == nullptr || (crate->flags & OBJ_KILLED) != 0, c.breaks);
    const bool airCrate = std::string(c.script) == "acrate__";
    // One bubble is expected only from an air crate that breaks. A plain crate leaves none even
    // when broken, nor does an air crate that holds.
    EXPECT_EQ(allNamed("bub_____").size(), c.breaks && airCrate ? 1u : 0u);
}
// For the air crate a shot is enough, even at strength 0 and with either contact kind tried. The
// hero needs a kContactHit of at least 8, so standing on the crate at strength 9 does nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Crates,
    ::testing::Values(CrateCase{"AirCrateStrongAttack", "acrate__", kContactHit, 8, false, true},
                      CrateCase{"AirCrateWeakAttack", "acrate__", kContactHit, 7, false, false},
                      CrateCase{"AirCrateShotByAFace", "acrate__", CONTACT_FACE, 0, true, true},
                      CrateCase{"AirCrateStoodOnByTheHero", "acrate__", kContactStoodOn, 9, false, false},
                      CrateCase{"CrateStrongAttack", "crate___", kContactHit, 8, false, true},
                      CrateCase{"AirCrateWeakShot", "acrate__", kContactHit, 0, true, true},
                      CrateCase{"CrateWeakAttack", "crate___", kContactHit, 7, false, false},
                      // A plain crate judges a kind-1 contact by its strength alone, a shot's too; any
                      // other contact only by whether it comes from a shot.
                      CrateCase{"CrateWeakShot", "crate___", kContactHit, 0, true, false},
                      CrateCase{"CrateStrongShot", "crate___", kContactHit, 8, true, true},
                      CrateCase{"CrateShotByAFace", "crate___", CONTACT_FACE, 0, true, true},
                      CrateCase{"CrateFaceOfTheHero", "crate___", CONTACT_FACE, 9, false, false}),
    CaseName());

TEST_F(ScifiTest, AirCrateBubbleCarriesTheCratesAirAndDelayAndNoPlacement) {
    const uint32_t p = level().place(type("acrate", "acrate__"), 0, 0, 0);
    level().params(p, ParamBlock().i16(40).i16(2));
    type("bub", "bub_____", {4});
    loadWithAir();
    airAddFrames(-600);
    Object* crate = spawn(p);
    hit(crate, kContactHit, 9);
    const std::vector<Object*> bubbles = allNamed("bub_____");
    ASSERT_EQ(bubbles.size(), 1u);
    Object* b = bubbles[0];
    // Without a placement the bubble has no parameter block to read, so the crate's 40 percent and
    // delay of 2 have to arrive in its script data.
    EXPECT_EQ(b->placement, nullptr);
    EXPECT_EQ(b->params, 0u);
    EXPECT_EQ(scriptData<BubData>(b).air, 40);
    EXPECT_EQ(scriptData<BubData>(b).delay, 2);
    // One frame more than the inherited delay of 2, which shows that the bubble really uses the
    // crate's value and not the default of 30.
    frames(3);
    hit(b, kContactHit, 0, hero, 0);
    EXPECT_EQ(airFramesLeft(), kFullAir - 600 + kFullAir * 40 / 100);
}

// Air pod -----------------------------------------------------------------------------------------

class Pods : public ScifiTest {
  protected:
    Object* pod = nullptr;
    // Pull 20 (5 near the centre), inside radius 400, shelter radius 500, docked after 10 frames.
    void build() {
        const uint32_t d = type("apod", "apod____", {8}, 40, words16({20, 5, 400, 500, 10}));
        const uint32_t p = level().place(d, 0, 0, 0);
        loadWithAir();
        // The pod sets its look lock on the camera of the game state, and the tests read it from
        // gCamera, so the two are tied together before a frame runs.
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        pod = spawn(p);
        ASSERT_NE(pod, nullptr);
    }
    // Reads the flags from the loaded level's header, where the pod sets and clears its bit.
    uint32_t levelFlags() const { return rd32(at(lvh::kLevelFlags)); }
};

TEST_F(Pods, DrawsTheHeroInByItsPullThenOntoTheCentre) {
    build();
    // One step of the pull of 20 along x takes the hero from 300 to 280.
    heroAt(300, 0, 0);
    frames(1);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{280, 0, 0}));
    EXPECT_TRUE(gCamera.lock & CAMERA_LOCK_NO_LOOK);
    // The pull is still 20 here, so 12 is less than one step, and a full step would carry the hero
    // past the centre.
    heroAt(0, 12, 0);
    frames(1);
    EXPECT_EQ(xyz(hero->pos), (std::array<int, 3>{0, 0, 0})) << "nearer than the pull: onto the centre";
    // One unit beyond the inside radius of 400.
    heroAt(0, 401, 0);
    frames(1);
    EXPECT_EQ(hero->pos.y, 401) << "outside the radius nothing pulls";
    EXPECT_FALSE(gCamera.lock & CAMERA_LOCK_NO_LOOK);
}

TEST_F(Pods, StandingCentredForItsDockFramesDocksAndKeepsTheMeterFull) {
    build();
    airAddFrames(-300);
    heroAt(0, 0, 0);
    // frames() itself spends no air in these tests, so the single frame of air the pod adds each
    // frame to offset the loss shows up as +9. The tenth centred frame reaches the dock count and
    // fills the meter.
    frames(9);
    EXPECT_EQ(airFramesLeft(), kFullAir - 300 + 9) << "undocked, the pod only cancels the meter's own loss";
    EXPECT_EQ(scriptData<ApodData>(pod).docked, 0u);
    frames(1);
    EXPECT_EQ(scriptData<ApodData>(pod).docked, 1u);
    EXPECT_EQ(airFramesLeft(), kFullAir);
    airAddFrames(-300);
    heroAt(100, 0, 0);
    frames(1);
    EXPECT_EQ(airFramesLeft(), kFullAir) << "docked, anywhere in the pod the meter is refilled";
    // 450 lies between the inside radius of 400 and the shelter radius of 500, so leaving the
    // inner one is enough to undock. The meter then gets neither the refill nor the one frame of
    // air and stays at kFullAir - 300.
    heroAt(0, 450, 0);
    airAddFrames(-300);
    frames(1);
    EXPECT_EQ(scriptData<ApodData>(pod).docked, 0u) << "stepping out undocks";
    EXPECT_EQ(airFramesLeft(), kFullAir - 300);
}

TEST_F(Pods, TheCentringBitOfTheLevelFlagsFollowsTheHero) {
    build();
    // Three units from the centre the pod sets its level bit and drops the stored pull from 20 to
    // 5. At 600, outside both radii, both go back.
    heroAt(3, 0, 0);
    frames(1);
    EXPECT_EQ(levelFlags() & kLevelPodPull, kLevelPodPull);
    EXPECT_EQ(scriptData<ApodData>(pod).pull, 5);
    heroAt(0, 600, 0);
    frames(1);
    EXPECT_EQ(levelFlags() & kLevelPodPull, 0u);
    EXPECT_EQ(scriptData<ApodData>(pod).pull, 20);
}

struct ShelterCase {
    const char* name;
    // Used as the hero's y with z kept at 300: 700 gives a distance of about 762, under twice the
    // radius, and 3000 gives about 3015.
    int16_t to; // the hero's distance after leaving the sphere of 500
};
class PodShelter : public Pods, public ::testing::WithParamInterface<ShelterCase> {};
// The shelter flag clears at the first frame outside the sphere, whether the hero stopped within twice
// the radius or went further in one frame.
TEST_P(PodShelter, LeavingTheSphereClearsTheShelter) {
    build();
    // 300 in y and in z is about 424 from the centre, within the shelter radius of 500 though
    // beyond 400.
    heroAt(0, 300, 300);
    frames(1);
    EXPECT_TRUE(gs->gameFlags & kGameHeroSheltered);
    heroAt(0, GetParam().to, 300);
    frames(1);
    EXPECT_FALSE(gs->gameFlags & kGameHeroSheltered);
}
INSTANTIATE_TEST_SUITE_P(Table, PodShelter,
                         ::testing::Values(ShelterCase{"WithinTwiceTheRadius", 700}, ShelterCase{"FarBeyond", 3000}),
                         CaseName());

TEST_F(Pods, RemovalGivesUpTheShelterAndStopsTheHum) {
    build();
    heroAt(0, 300, 300);
    frames(1);
    ASSERT_TRUE(gs->gameFlags & kGameHeroSheltered);
    // The handle is noted while the pod is alive, to be compared with the list of stopped sounds
    // after its removal.
    const uint32_t hum = scriptData<ApodData>(pod).sound;
    ASSERT_NE(hum, 0u);
    EXPECT_EQ(captured().sounds().back().id, kPodSound);
    // The hero stays inside the sphere, so only the pod's removal can clear the flag. The checks
    // follow one more frame, and the hum must be the one sound stopped.
    objectKill(pod);
    frames(1);
    EXPECT_FALSE(gs->gameFlags & kGameHeroSheltered);
    EXPECT_EQ(captured().stoppedSounds(), std::vector<uint32_t>{hum});
}

TEST_F(Pods, TheDrawHookPutsTheGlowModelsTableBack) {
    ModelSpec body, glow;
    addBoxSegment(body, {-40, -40, 0}, {40, 40, 80}, 0x30808080, 0, -1);
    TexturedQuadSpec quad;
    quad.corners = {{{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}};
    // Two records give the glow quad an animation table, the thing this test watches.
    quad.frames = {UVRect{0, 0, 5, 5}, UVRect{10, 0, 15, 5}};
    addTexturedQuadSegment(glow, quad, -1);
    ScriptTypeSpec spec;
    spec.name = "apod";
    spec.script = "apod____";
    spec.typeData = words16({20, 5, 400, 500, 10});
    // The order matters: the body is model 0, which the object must show again after drawing, and
    // the glow is model 1.
    spec.models = {body, glow};
    const uint32_t d = level().type(spec);
    const uint32_t p = level().place(d, 0, 0, 0);
    loadWithAir();
    Object* obj = spawn(p);
    // Far outside both radii, so neither pull nor shelter plays a part.
    heroAt(3000, 0, 0);
    frames(1);
    ASSERT_EQ(obj->draw, apodDrawHook);
    const Addr32 table = modelOf(d, 1)->uvAnimTable();
    ASSERT_NE(table, 0u);
    // The hook is called directly with only the object given. The table address was read
    // beforehand, so a change the hook left behind in the glow model, or in the object's model
    // index, would show.
    obj->draw(nullptr, obj, nullptr, nullptr, nullptr);
    EXPECT_EQ(modelOf(d, 1)->uvAnimTable(), table);
    EXPECT_EQ(obj->model, 0);
}

} // namespace
