// Rebug master, generators and rebugs: a wave wakes distinct generators, the waves' counts and their
// guards, the release of a rebug, its run along the path and its burst with three drops.
#include "game/objects/objref.h"
#include "game/scripts/city/rebug.h"

#include <gtest/gtest.h>

#include <set>

#include "game/objects/lifecycle.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

// Drives the master by hand: a test attaches a signal to its placement, runs its process once and
// looks at which generators changed state.
class Rebug : public ScriptTest {
  protected:
    uint32_t master = 0, signal = 0, rebugType = 0;
    // gens holds the placements and genObjs the spawned objects. Index k means the same generator
    // in both, though genObjs may be shorter.
    std::vector<uint32_t> gens;
    Object* masterObj = nullptr;
    std::vector<Object*> genObjs;
    // A master over `candidates` generators (each with a path along +x) and its counts.
    void make(std::vector<uint32_t> counts, int candidates = 5, int made = 5) {
        level().theme("qorop___");
        const uint32_t gt = type("rebggen", "rebggen_");
        for (int k = 0; k < candidates; ++k) {
            const uint32_t g = level().place(gt, int16_t(1000 * k), 0, 0);
            level().keys(g, {{40, int16_t(1000 * k), 0, 0}, {1, int16_t(1000 * k + 800), 0, 0}});
            gens.push_back(g);
        }
        master = level().place(type("rbmastr", "rbmastr_"), 0, -2000, 0);
        // The master's group names the generators; they themselves keep theirs.
        level().w.pointer(master + 4, level().group(gens));
        // The master's parameters are the number of counts and a pointer to this array, which
        // holds one 32-bit count per wave.
        ParamBlock c;
        for (uint32_t n : counts)
            c.u32(n);
        level().params(master, ParamBlock().u32(uint32_t(counts.size())).ptr(level().block(c)));
        rebugType = type("rebug", "rebug___", {10, 6});
        type("cold", "cold____");
        // The signal is created here but not yet attached, so the master stays idle until wave()
        // is called.
        signal = countingSignal(kOne);
        loadOrFail();
        masterObj = spawn(master);
        // Only the first `made` generators become objects. The others remain in the group without
        // a live object, and the master must pass over them.
        for (int k = 0; k < made; ++k)
            genObjs.push_back(spawn(gens[size_t(k)]));
    }
    // One signal to the master; the generators it woke (their group indices), seen before they run.
    std::set<int> wave() {
        wrSignal();
        // Calls the master's process alone instead of running a frame. In a full frame the woken
        // generators would also run, release their rebugs and return to state 0 before they could
        // be counted.
        masterObj->process(masterObj, gs);
        std::set<int> woken;
        for (size_t k = 0; k < genObjs.size(); ++k)
            if (genObjs[k]->state() == 1) woken.insert(int(k));
        return woken;
    }
    // Offset 44 is the placement's signal slot. The master clears it when it starts a wave, so it
    // has to be written again for each one.
    void wrSignal() { wr32(placement(master)->raw + 44, addr(signal)); }
    std::vector<Object*> rebugs() const {
        std::vector<Object*> out;
        // Matches on the process function, so a rebug drops out of the result once it is killed
        // and its process changes.
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (o->process == rebugProcess) out.push_back(o);
        return out;
    }
};

TEST_F(Rebug, ASignalWakesTheWavesCountOfDistinctGeneratorsAndEachReleasesOneRebug) {
    make({3});
    const std::set<int> woken = wave();
    EXPECT_EQ(woken.size(), 3u);
    EXPECT_EQ(rd32(placement(master)->raw + 44), 0u) << "one signal, one wave";
    frames();
    EXPECT_EQ(rebugs().size(), 3u);
    for (Object* g : genObjs)
        EXPECT_EQ(g->state(), 0);
    EXPECT_TRUE(def(rebugType)->flags() & DEF_KILL_AT_KEYS_END);
    for (Object* r : rebugs()) {
        EXPECT_EQ(r->params, 0u);
        EXPECT_TRUE(r->flags & OBJ_KEEP_ALIVE);
        // A heading of 1024 is a quarter turn, which points the rebug's front along its path; it
        // is added to the generator's own heading.
        EXPECT_EQ(r->rot.z, objectParent(r)->rot.z + 1024);
    }
    frames(3);
    EXPECT_EQ(rebugs().size(), 3u) << "nothing more without a signal";
}

TEST_F(Rebug, TheLastCountRepeatsForEveryLaterSignal) {
    // The waves wake 1, 2 and 2 generators: after the last count the master stays on it and does
    // not wrap or stop.
    make({1, 2});
    EXPECT_EQ(wave().size(), 1u);
    frames();
    EXPECT_EQ(wave().size(), 2u);
    frames();
    EXPECT_EQ(wave().size(), 2u);
}

TEST_F(Rebug, ACountOf0WakesNoneButAdvancesTheWave) {
    make({0, 4});
    EXPECT_TRUE(wave().empty());
    frames();
    EXPECT_EQ(wave().size(), 4u);
}

TEST_F(Rebug, TheChoiceDiffersFromSignalToSignal) {
    make({2});
    // A set of sets, so repeated choices collapse into one. Two of five generators allow ten
    // pairs, and six waves need to show at least two of them; no particular pair is expected.
    std::set<std::set<int>> seen;
    for (int i = 0; i < 6; ++i) {
        seen.insert(wave());
        frames();
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(Rebug, ASignalThatDoesNotRunStartsNoWave) {
    make({3});
    // The signal is still attached but its run flag is 0, so having a signal in the slot is not
    // enough to start a wave.
    wr32(ptr32<uint8_t>(addr(signal), 4), 0); // its run flag
    EXPECT_TRUE(wave().empty());
}

// The expected number is the smallest of the count, 4 and the generators that exist as objects. A
// count of 7 with five made gives 4, and a count of 4 with three made gives 3.
struct GuardCase {
    const char* name;
    uint32_t count;
    int candidates, made;
    size_t woken;
};
class RebugGuards : public Rebug, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(RebugGuards, WakesNoMoreThan4NorMoreThanTheLiveCandidates) {
    const GuardCase& c = GetParam();
    make({c.count}, c.candidates, c.made);
    EXPECT_EQ(wave().size(), c.woken);
}

INSTANTIATE_TEST_SUITE_P(Table, RebugGuards,
                         ::testing::Values(GuardCase{"CountAbove4", 7, 5, 5, 4},
                                           GuardCase{"ThreeOfFiveMade", 4, 5, 3, 3},
                                           GuardCase{"GroupOfTwo", 3, 2, 2, 2},
                                           GuardCase{"NoneMade", 2, 5, 0, 0}),
                         CaseName());

TEST_F(Rebug, ARebugFacesAlongItsPathAndBurstsIntoThreeDropsWhenStruck) {
    make({1});
    wave();
    frames();
    ASSERT_EQ(rebugs().size(), 1u);
    Object* r = rebugs()[0];
    frames(5);
    // Its path runs along +x, and its front (local -y) faces +x at heading 1024.
    EXPECT_GT(r->pos.x, r->refPos.x);
    EXPECT_EQ(r->rot.z, 1024);
    // A copy, because the object's position is compared with it after more frames have run.
    const SVector at = r->pos;
    hit(r, kContactHit, 8);
    EXPECT_EQ(r->state(), REBUG_BURSTING);
    EXPECT_EQ(r->anim, kRebugBurstAnim);
    // With this flag set the path no longer moves the rebug, which is why its position stays fixed
    // below.
    EXPECT_TRUE(r->flags & OBJ_NOT_KEY_DRIVEN);
    int drops = 0;
    // Drops are recognised by their parent, the struck rebug. Rebugs themselves are skipped before
    // that check.
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        if (o->def == def(rebugType) || o->process == rebugProcess) continue;
        else if (objectParent(o) == r) {
            ++drops;
            EXPECT_EQ(o->pos.z, at.z + 128 + kRebugDropRaise);
        }
    EXPECT_EQ(drops, kRebugDrops);
    frames(2);
    EXPECT_EQ(xyz(r->pos), xyz(at)) << "it stops where it was hit";
    hit(r, kContactHit, 8);
    int again = 0;
    for (Object* o = list->activeHead; o != nullptr; o = o->next)
        again += objectParent(o) == r;
    EXPECT_EQ(again, kRebugDrops) << "a second attack while it bursts does nothing";
    // Six frames after the hit in total. The object's process has changed by then, which is how
    // the kill shows.
    frames(4);
    EXPECT_NE(r->process, rebugProcess) << "killed at the burst's last frame";
}

TEST_F(Rebug, OnlyTheHerosAttacksBurstIt) {
    make({1});
    wave();
    frames();
    Object* r = rebugs()[0];
    // In turn: a class that does not count, standing on it instead of striking, and a strike whose
    // source is the rebug itself.
    hit(r, kContactHit, 5);
    hit(r, kContactStoodOn, 8);
    hit(r, kContactHit, 8, r);
    EXPECT_EQ(r->state(), REBUG_RUNNING);
}

} // namespace
