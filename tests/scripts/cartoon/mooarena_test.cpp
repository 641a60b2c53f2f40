// The cow arena's props on their own: the light tower's lace, fade and dams, the zapper's bolt and its
// reach, the falling spark and the cheer's fade.
#include "game/objects/objref.h"
#include "game/scripts/cartoon/moolevr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/text.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Fixture the groups below share. Each builds its own props on top of it in the same order: lights
// and placements, then the params that point at them, then the load, then the spawn. State is then
// read straight from the placement, light and script records. Light and placement handles are
// 32-bit level addresses, not pointers, so they go through helpers such as at() and placement().
class MooArena : public ScriptTest {
  protected:
    uint32_t lightA = 0, lightB = 0;
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("mooshu__");
    }
    // Two lights of group 7, both bright.
    void lights() {
        lightA = level().light({200, 180, 160}, {0, 0, 500}, 1000);
        lightB = level().light({90, 220, 30}, {0, 400, 500}, 1000);
        level().lightGroup(7, {lightA, lightB});
    }
    // The colour is read from the light's own record, three bytes from offset 8 in the order red,
    // green, blue, so the tests see what the scripts wrote there.
    uint8_t* colour(uint32_t light) const { return at<uint8_t>(light + 8); }
    std::array<int, 3> rgb(uint32_t light) const {
        const uint8_t* c = colour(light);
        return {c[0], c[1], c[2]};
    }
    // Still in the active list and not on its way out.
    bool active(const Object* x) const {
        // x is only compared; the flags are read through the list entry. Asking about an object
        // that has already left the list therefore gives false without touching its record.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o == x) return !(o->flags & (OBJ_KILLED | OBJ_MARKED));
        return false;
    }
    // Counts whatever is in the particle system, whoever made it, so tests compare counts between
    // frames and don't rely on an exact number.
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

// Light tower -----------------------------------------------------------------------------------------

class LightTower : public MooArena {
  protected:
    uint32_t tower = 0, dam = 0;
    // A tower over group 7 listing one dam placement, with the lace and dam types in the level.
    Object* build(bool withDamType = true) {
        // The lights and the dam are made before the params because the block names group 7 and
        // holds the dam's address. Only the tower is spawned here; the dam stays a bare placement,
        // so a live object on it can only come from later play.
        lights();
        tower = level().place(type("tower", "jacob___", {}), 0, 0, 0);
        // Just the type's name changes between the two variants. The placement and the tower's
        // list stay the same, so a missing dam comes down to the type name alone.
        const uint32_t damDef = type(withDamType ? "moodam" : "notadam", "", {}, 40);
        dam = level().place(damDef, 300, 0, 0, 0x80);
        type("lace", "", {}, 10);
        level().params(tower, ParamBlock().i16(7).i16(0).u32(1).ptr(dam));
        loadOrFail();
        return spawn(tower);
    }
};

TEST_F(LightTower, InitDimsItsLightsAndHoldsItsDamsBack) {
    Object* t = build();
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{40, 40, 40}));
    EXPECT_EQ(rgb(lightB), (std::array<int, 3>{40, 40, 30})); // capped at 40, not raised
    // The dam was placed with 0x80 set and 0x8 clear, so both checks fail if the tower's init
    // leaves the placement alone.
    EXPECT_EQ(placement(dam)->flags() & 0x80u, 0u);
    EXPECT_NE(placement(dam)->flags() & 0x8u, 0u);
    EXPECT_NE(t->flags & OBJ_KEEP_ALIVE, 0u);
    // Its loop sound starts on its first frame.
    frames(1);
    ASSERT_FALSE(captured().sounds().empty());
    const Sound s = captured().sounds()[0];
    EXPECT_EQ(s.id, kTowerLoopSound);
    EXPECT_EQ(s.pitch, -30);
    EXPECT_EQ(s.volume, 55);
    EXPECT_EQ(s.range, 4900);
}

// The flash sets a lace count of 16 that drops by one a frame. The eight odd counts throw 8 * 6 =
// 48 pieces and the last count 36 more, 84 in all. The lights stay at 250 until the count has run
// out.
TEST_F(LightTower, AFlashThrowsLaceOnOddCountsThenFadesTheLightsByTenAFrame) {
    Object* t = build();
    moolevrLightsFlash(t, gs);
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{250, 250, 250}));
    EXPECT_EQ(scriptData<TowerData>(t).lace, 16);
    // Counts 15, 13, .., 1 each throw six pieces (a pair of shards each), 0 throws thirty-six.
    frames(1); // 15
    const int afterFirst = liveParticles();
    EXPECT_GT(afterFirst, 0);
    frames(1); // 14: none
    EXPECT_EQ(liveParticles(), afterFirst);
    frames(14); // down to 0
    // The state changes on the frame the count reaches 0, but the first step down comes a frame
    // later, which is why the lights still read 250 here.
    EXPECT_EQ(scriptData<TowerData>(t).state, TOWER_FADING);
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{250, 250, 250}));
    frames(1);
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{240, 240, 240}));
    // With the frame before, this makes 21 steps of ten: 250 - 210 = 40.
    frames(20);
    // The fade stops at the target, 40.
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{40, 40, 40}));
    // Blue ends at 40 here, though init left it at 30: the flash raised every channel to 250, so
    // the old low value is gone.
    EXPECT_EQ(rgb(lightB), (std::array<int, 3>{40, 40, 40}));
}

// The countdown stands at 37 after the 16th frame and at 6 after 31 more, with no dam yet. The
// next frame takes it to 5 and the dam appears, 48 frames after the flash.
TEST_F(LightTower, ItsDamsComeToLife32FramesAfterTheLastLace) {
    Object* t = build();
    moolevrLightsFlash(t, gs);
    frames(16); // the lace ends; the dam countdown starts at 38 and counts that frame too
    EXPECT_EQ(placement(dam)->liveObject(), 0u);
    frames(31);
    EXPECT_EQ(placement(dam)->liveObject(), 0u);
    frames(1);
    EXPECT_NE(placement(dam)->liveObject(), 0u);
}

TEST_F(LightTower, WithoutTheDamTypeNoDamComes) {
    Object* t = build(false);
    moolevrLightsFlash(t, gs);
    // Well past the 48 frames after which a dam would have appeared.
    frames(60);
    EXPECT_EQ(placement(dam)->liveObject(), 0u);
}

// The tower is killed straight after the flash, with the lights at 250 and no fade begun, so 40
// can only come from the removal itself. The sound handle is read before the kill, while the
// tower's script data still holds it, and needs the one frame on which the sound starts.
TEST_F(LightTower, RemovalPutsItsLightsAtTheTargetColourAndStopsItsSound) {
    Object* t = build();
    frames(1);
    const uint32_t handle = scriptData<TowerData>(t).sound;
    ASSERT_NE(handle, 0u);
    moolevrLightsFlash(t, gs);
    objectKill(t);
    frames(1);
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{40, 40, 40}));
    const std::vector<uint32_t> stopped = captured().stoppedSounds();
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), handle), stopped.end());
}

// ArenaZapper ----------------------------------------------------------------------------------------------

class ArenaZapper : public MooArena {
  protected:
    uint32_t zapper = 0;
    // The bolt's type only has to be in the level; nothing is spawned from it here. The hero is
    // put on his feet after the load, so a test that wants him in the air must say so after
    // build().
    Object* build() {
        zapper = level().place(type("zapper", "vandb___", {}), 0, 0, 0);
        type("ebolt", "ebolt___", {});
        loadOrFail();
        grounded(true);
        return spawn(zapper);
    }
    // Writes the player's mode word directly: 1 counts as standing for the zapper, 0 as jumping.
    void grounded(bool on) { hero->script[kPlayerModeWord] = on ? 1 : 0; }
    // Goes through the object reference, so it gives null both before the first strike and once
    // the bolt has been killed.
    static Object* bolt(Object* z) { return objectRefGet(scriptData<ZapperData>(z).bolt); }
};

struct ReachCase {
    const char* name;
    int16_t x, y;
    bool grounded;
    bool zaps;
};
// Each case needs one frame only, since a zapper with a hero in reach strikes on its first.
class ArenaZapperReach : public ArenaZapper, public ::testing::WithParamInterface<ReachCase> {};

// In reach: |dx| below 980, |dy| below 650, and standing.
TEST_P(ArenaZapperReach, BoltsAHeroStandingInsideItsBox) {
    const ReachCase& c = GetParam();
    Object* z = build();
    heroAt(c.x, c.y, 0);
    grounded(c.grounded);
    frames(1);
    EXPECT_EQ(bolt(z) != nullptr, c.zaps);
}

// Both limits are strict, and the negative y shows that distance counts on either side. Each
// refusing case breaks a single condition, so a failure points to the one at fault.
INSTANTIATE_TEST_SUITE_P(Edges, ArenaZapperReach,
                         ::testing::Values(ReachCase{"Inside", 979, -649, true, true},
                                           ReachCase{"OnTheXEdge", 980, 0, true, false},
                                           ReachCase{"OnTheYEdge", 0, 650, true, false},
                                           ReachCase{"InsideButJumping", 100, 100, false, false}),
                         CaseName());

TEST_F(ArenaZapper, TheBoltGoesWhenTheHeroJumpsAndANewOneComesWhenHeLands) {
    Object* z = build();
    heroAt(100, 0, 0);
    frames(1);
    Object* first = bolt(z);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scriptData<ZapperData>(z).timer, 9); // set to 10 and counted on the frame it strikes
    grounded(false);
    frames(1);
    EXPECT_EQ(bolt(z), nullptr);
    // The old bolt is flagged on the very frame the hero leaves the ground, and its record can
    // still be read then.
    EXPECT_NE(first->flags & OBJ_KILLED, 0u);
    grounded(true);
    frames(1);
    // The new bolt comes on the first frame after landing, with far fewer than ten frames gone
    // since the first strike: the wait does not carry over a jump.
    EXPECT_NE(bolt(z), nullptr);
}

// The strike leaves the timer at 9. Eight frames later it is 1, and the next frame shows 10, not 0
// or 9: a renewal is not counted on its own frame as the first strike is. So the first renewal
// comes nine frames after the strike, and the following ones ten apart.
TEST_F(ArenaZapper, AHeroWhoStaysIsZappedAgainEveryTenFrames) {
    Object* z = build();
    heroAt(100, 0, 0);
    frames(1);
    std::vector<int32_t> timers;
    for (int i = 0; i < 11; ++i) {
        frames(1);
        timers.push_back(scriptData<ZapperData>(z).timer);
    }
    EXPECT_EQ(timers, (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1, 10, 9, 8}));
}

TEST_F(ArenaZapper, SwitchedOffItNeverZaps) {
    Object* z = build();
    // Set after the spawn, so the zapper's init cannot overwrite it. The hero stands within reach,
    // which leaves the state as the only reason not to strike.
    scriptData<ZapperData>(z).state = kZapperOff;
    heroAt(100, 0, 0);
    frames(5);
    EXPECT_EQ(bolt(z), nullptr);
}

// FallingSpark -----------------------------------------------------------------------------------------------

class FallingSpark : public MooArena {
  protected:
    uint32_t owner = 0, spark = 0, newcomer = 0;
    // A spark placed 1000 up, falling with the given speed and heading, its owner a plain prop; a
    // second prop of the owner's type waits unspawned.
    Object* build(int16_t speed, int16_t heading) {
        // Speed, heading and parent are filled in by hand after the spawn, standing in for
        // whatever would throw the spark. The owner is spawned first because the parent reference
        // needs a live object.
        const uint32_t sparkDef = type("spark", "moosprk_", {}, 20);
        spark = level().place(sparkDef, 0, 0, 1000);
        const uint32_t ownerType = type("owner", "", {});
        owner = level().place(ownerType, 0, 0, 0);
        newcomer = level().place(ownerType, 300, 0, 0);
        loadOrFail();
        Object* o = spawn(owner);
        Object* s = spawn(spark);
        objectRefSet(&s->parent, o);
        scriptData<SparkData>(s).speed = speed;
        scriptData<SparkData>(s).heading = heading;
        return s;
    }
    // Looks the owner up through its placement, so it only works while the owner lives. A test
    // that kills the owner must fetch the pointer beforehand.
    Object* ownerObj() const { return ptr32<Object>(placement(owner)->liveObject()); }
};

// The speed down grows by 16 a frame, while the drift stays at the given speed. The landing comes
// on the eighth frame, which is why the tests below run frames(8) to put a spark on the ground.
TEST_F(FallingSpark, FallsFasterEachFrameAndDriftsAlongItsHeading) {
    Object* s = build(100, 0);
    frames(1);
    EXPECT_EQ(scriptData<SparkData>(s).velocity, -16);
    EXPECT_EQ(s->pos.z, 1000 - 16);
    EXPECT_EQ(s->pos.x, 100); // heading 0: along x
    EXPECT_EQ(s->pos.y, 0);
    frames(6); // 16 + 32 + .. + 112 = 448 down: not yet 512 below its placement
    EXPECT_EQ(s->pos.z, 1000 - 448);
    EXPECT_EQ(scriptData<SparkData>(s).state, 0);
    frames(1); // 128 more would reach 576 below: it lands, 640 below
    EXPECT_EQ(scriptData<SparkData>(s).state, 1);
    EXPECT_EQ(s->pos.z, 1000 - 640);
}

// The owner is freed while the spark lies on the ground and another object takes its record: the spark
// that goes out tells nobody.
TEST_F(FallingSpark, AnOwnerFreedBeforeTheSparkGoesOutLeavesTheObjectInItsRecordAlone) {
    Object* s = build(0, 0);
    Object* o = ownerObj();
    frames(8);
    ASSERT_EQ(scriptData<SparkData>(s).state, 1);
    // Fewer than the 90 frames a landed spark lasts, so the owner dies while the spark still has
    // its report to make.
    frames(40);
    objectKill(o);
    frames(1);
    Object* other = objectSpawnFromPlacement(placement(newcomer));
    // Without this the test would prove nothing: the newcomer must sit in the very record the
    // spark's parent reference was set to.
    ASSERT_EQ(other, o) << "the freed record is handed to the next spawn";
    std::array<uint32_t, kScriptWords> before;
    std::copy(std::begin(other->script), std::end(other->script), before.begin());
    // 40 + 1 + 60 = 101 frames on the ground, past the 90th, on which the spark would have told
    // its owner.
    frames(60);
    ASSERT_FALSE(active(s)) << "the spark has gone out";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(other->script)))
        << "the spark counted on the newcomer";
}

TEST_F(FallingSpark, LandsBelowItsPlacementAndGoesOutAfter90FramesTellingItsOwner) {
    Object* s = build(0, 0);
    frames(8);
    ASSERT_EQ(scriptData<SparkData>(s).state, 1);
    frames(89);
    // The owner is a plain prop with no script data of its own, so its script words are read in
    // the spark's layout, where the spark leaves its count.
    EXPECT_EQ(scriptData<SparkData>(ownerObj()).counter, 0);
    EXPECT_TRUE(active(s));
    frames(1);
    EXPECT_EQ(scriptData<SparkData>(ownerObj()).counter, 1);
    frames(2); // its death's own frame
    EXPECT_FALSE(active(s));
}

TEST_F(FallingSpark, TouchingTheHeroWithoutAnAttackBurnsItOutAtOnce) {
    Object* s = build(0, 0);
    // An attack value of 0 is a bare touch. It sets the age to 90, the age a spark reaches by
    // lying out its time.
    hit(s, kContactHit, 0);
    EXPECT_EQ(scriptData<SparkData>(s).age, 90);
    // The hero's attack does not.
    Object* s2 = s;
    // The touch above left the age at 90, so it is cleared first; otherwise the next check could
    // not tell whether the attack had changed it.
    scriptData<SparkData>(s2).age = 0;
    hit(s2, kContactHit, 8);
    EXPECT_EQ(scriptData<SparkData>(s2).age, 0);
}

// ArenaCheer -----------------------------------------------------------------------------------------------

class ArenaCheer : public MooArena {
  protected:
    // The cheer takes its light group as a 32-bit value, unlike the tower's 16-bit one. The lights
    // keep their placed colours here until a test sets the state.
    Object* build() {
        lights();
        const uint32_t p = level().place(type("cheer", "sprkshr_", {}), 0, 0, 0);
        level().params(p, ParamBlock().u32(7));
        loadOrFail();
        return spawn(p);
    }
};

TEST_F(ArenaCheer, StartsHiddenAndKeptAlive) {
    Object* c = build();
    EXPECT_NE(c->flags & OBJ_HIDDEN, 0u);
    EXPECT_NE(c->flags & OBJ_KEEP_ALIVE, 0u);
    EXPECT_EQ(scriptData<CheerData>(c).state, 0);
}

// State 2 covers both the fade and the wait: light A's red takes (200 - 40) / 5 = 32 frames, then
// 120 more pass, so the state changes on frame 152. Green and blue get there sooner, after 28 and
// 24 frames, and hold at 40.
TEST_F(ArenaCheer, FadingDimsItsLightsByFiveToFortyThenWaits120Frames) {
    Object* c = build();
    scriptData<CheerData>(c).state = 2;
    frames(1);
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{195, 175, 155}));
    EXPECT_EQ(rgb(lightB), (std::array<int, 3>{85, 215, 30})); // 30 is not above 40: kept
    frames(31); // red, the brightest, reaches 40 on the 32nd frame
    EXPECT_EQ(rgb(lightA), (std::array<int, 3>{40, 40, 40}));
    frames(119);
    EXPECT_EQ(scriptData<CheerData>(c).state, 2);
    frames(1);
    EXPECT_EQ(scriptData<CheerData>(c).state, 1);
}

// The small text a frame queued, read back line by line: a gap of more than one cell is a space.
std::vector<std::string> printedLines() {
    std::vector<std::string> lines;
    // No glyph is expected at y = -1, so the first one opens a line. Spaces leave no glyph and are
    // rebuilt from the gap: a glyph two cells after the last adds one space, one cell after adds
    // none. Blanks at the start of a line are lost.
    int32_t lastX = 0, lastY = -1;
    for (int i = 0; i < gGlyphQueue.count; ++i) {
        const GlyphEntry& e = gGlyphQueue.entries[i];
        if (e.y != lastY) {
            lines.emplace_back();
            lastY = e.y;
        } else {
            for (int32_t x = lastX + kSmallCell; x < e.x; x += kSmallCell)
                lines.back() += ' ';
        }
        lines.back() += char(e.code);
        lastX = e.x;
    }
    return lines;
}

struct CheerLineCase {
    const char* name;
    int32_t frame; // the cheer's frame count in view
    const char* line; // empty: nothing printed
};
class ArenaCheerLines : public ArenaCheer, public ::testing::WithParamInterface<CheerLineCase> {};

TEST_P(ArenaCheerLines, PrintsItsApplauseByTheFramesItHasBeenInView) {
    const CheerLineCase& c = GetParam();
    Object* cheer = build();
    cheer->flags |= OBJ_IN_VIEW;
    // One less than wanted, because the frame run below counts first and then picks the line by
    // the new count.
    scriptData<CheerData>(cheer).frames = c.frame - 1;
    textStateReset();
    frames(1);
    ASSERT_EQ(scriptData<CheerData>(cheer).frames, c.frame);
    // A quiet frame must give no lines at all; a list holding one empty string would not match an
    // empty queue.
    const std::vector<std::string> expected =
        *c.line != 0 ? std::vector<std::string>{c.line} : std::vector<std::string>{};
    EXPECT_EQ(printedLines(), expected);
    if (!expected.empty()) {
        // Each line starts at the small text's home, whatever was printed before it.
        EXPECT_EQ(gGlyphQueue.entries[0].x, kSmallHomeX);
        EXPECT_EQ(gGlyphQueue.entries[0].y, kSmallHomeY);
    }
}
// The cases sit on both sides of each change, so the lines cover frames 91 to 119, 120 to 149 and
// 150 to 179.
INSTANTIATE_TEST_SUITE_P(
    Table, ArenaCheerLines,
    ::testing::Values(CheerLineCase{"QuietAt90", 90, ""},
                      CheerLineCase{"HurrayFrom91", 91, "HURRAY FOR BUNNY VUZ"},
                      CheerLineCase{"HurrayTo119", 119, "HURRAY FOR BUNNY VUZ"},
                      CheerLineCase{"FunnyFrom120", 120, "HE SURE IS A FUNNY VUZ"},
                      CheerLineCase{"FunnyTo149", 149, "HE SURE IS A FUNNY VUZ"},
                      CheerLineCase{"RaFrom150", 150, "RA RA RA!"},
                      CheerLineCase{"RaTo179", 179, "RA RA RA!"},
                      CheerLineCase{"QuietFrom180", 180, ""}),
    CaseName());

TEST_F(ArenaCheer, PrintsNothingOutOfView) {
    Object* cheer = build();
    // A count that would print the first line if the cheer were in view, so only the missing flag
    // keeps it quiet.
    scriptData<CheerData>(cheer).frames = 100;
    textStateReset();
    frames(1);
    EXPECT_EQ(gGlyphQueue.count, 0);
}

// Leaving the view sets the count back to 0 instead of pausing it, so the applause starts over the
// next time the cheer is seen.
TEST_F(ArenaCheer, CountsItsFramesOnlyWhileInView) {
    Object* c = build();
    c->flags |= OBJ_IN_VIEW;
    frames(100);
    EXPECT_EQ(scriptData<CheerData>(c).frames, 100);
    c->flags &= ~OBJ_IN_VIEW;
    frames(1);
    EXPECT_EQ(scriptData<CheerData>(c).frames, 0);
}

} // namespace
