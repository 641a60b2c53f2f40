#include "game/events/signalcheck.h"

#include <string>

#include "events/event_fixture.h"
#include "game/3dfx/glidestate.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "platform/glide/glide.h"
#include "support/fakesys.h"
#include "support/fatal_trap.h"
#include "support/levelloadfixture.h"
#include "tools/lib/demodata.h"

namespace {

using namespace evfix;

class SignalCheck : public EventTest {
  protected:
    const char* validate() { return signalsValidate(lv.header(), lv.base, lv.w.size()); }
    void startSignal(uint32_t signal) { lv.w.pointer(lv.root + lvh::kStartSignal, signal); }
};

TEST_F(SignalCheck, AcceptsStreamsThatStopAndTheStreamsTheyName) {
    const uint32_t sub = lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)}).cmd(EV_END));
    const uint32_t up = lv.signal(SignalStream().cmd(EV_GOSUB, {A::at(sub)}).cmd(EV_END));
    SignalStream start;
    start.cmd(EV_SET_Z_SIGNAL, {A::pair(0, 100), A::at(up), A::word(0)})
        .cmd(EV_TIMER, {A::word(10)})
        .cmd(EV_LOGIC_TRUE, {A::word(1), A::at(sub)})
        .cmd(EV_GOTO, {A::here(0)});
    startSignal(lv.signal(start));
    const uint32_t target = lv.w.place(4);
    lv.w.pointer(lv.root + lvh::kValueList, placeValueList(lv.w, {{target, 5}}));
    lv.install();
    EXPECT_EQ(validate(), nullptr);
}

TEST_F(SignalCheck, NamesWhatIsWrong) {
    struct Case {
        const char* what;
        const char* fault;
        void (*build)(EventLevel& lv);
    };
    const Case cases[] = {
        {"row past the table", "a signal stream names a command past the table",
         [](EventLevel& lv) {
             lv.w.pointer(lv.root + lvh::kStartSignal, lv.signal(SignalStream().raw(A::word(105))));
         }},
        {"no stopping row", "a signal stream runs off the image",
         [](EventLevel& lv) {
             // The last record of the image: nothing stops it.
             lv.w.pointer(lv.root + lvh::kStartSignal,
                          lv.signal(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)})));
         }},
        {"goto nowhere", "a signal stream jumps to no stream",
         [](EventLevel& lv) {
             lv.w.pointer(lv.root + lvh::kStartSignal, lv.signal(SignalStream().cmd(EV_GOTO, {A::word(0)})));
         }},
        {"bad nested stream", "a signal stream names a command past the table",
         [](EventLevel& lv) {
             const uint32_t bad = lv.stream(SignalStream().raw(A::word(0x7FFFFFFF)));
             const uint32_t up = lv.signal(SignalStream().cmd(EV_GOSUB, {A::at(bad)}).cmd(EV_END));
             lv.w.pointer(lv.root + lvh::kTierSignals + 4,
                          lv.signal(SignalStream()
                                        .cmd(EV_SET_Z_SIGNAL, {A::pair(0, 0), A::word(0), A::at(up)})
                                        .cmd(EV_END)));
         }},
        {"death signal", "a signal stream names a command past the table",
         [](EventLevel& lv) {
             lv.w.pointer(lv.placement(2) + 44, lv.signal(SignalStream().raw(A::word(300))));
         }},
        {"value list off the image", "the value list runs off the image",
         [](EventLevel& lv) {
             // A pair with an address and no terminating pair: the last record of the image.
             const uint32_t list = lv.w.place(8);
             lv.w.pointer(list, lv.root);
             lv.w.pointer(lv.root + lvh::kValueList, list);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLevel level;
        c.build(level);
        level.install();
        const char* fault = signalsValidate(level.header(), level.base, level.w.size());
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, c.fault);
    }
}

TEST_F(SignalCheck, SignalOutsideTheImageIsRefused) {
    lv.install();
    wr32(lv.at<uint8_t>(lv.root + lvh::kStartSignal), 0x100);
    EXPECT_STREQ(validate(), "a signal lies outside the image");
    wr32(lv.at<uint8_t>(lv.root + lvh::kStartSignal), lv.base + lv.w.size() - 4);
    EXPECT_STREQ(validate(), "a signal lies outside the image");
}

class SignalCheckLoad : public LevelLoadFixture {
  protected:
    SignalCheckLoad() : LevelLoadFixture("vuz_signalcheck") {}
    void TearDown() override {
        LevelLoadFixture::TearDown();
        signalSetImage(0, 0);
    }
};

TEST_F(SignalCheckLoad, ALevelWithABrokenStartSignalIsNotLoaded) {
    const std::string path = (dir.path() / "level.dfx").string();
    const std::string vfx = (dir.path() / "level.vfx").string();
    ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
    // The same level with a sound start signal loads and runs it.
    for (const uint32_t last : {uint32_t(EV_END), 105u}) {
        ImageWriter w;
        const uint32_t root = w.place(lvh::kBytes);
        SignalStream start;
        start.cmd(EV_LOGIC_VALUE, {A::word(33), A::word(4)}).raw(A::word(last));
        w.pointer(root + lvh::kStartSignal, placeSignal(w, start));
        ASSERT_TRUE(writeFileBytes(path, w.file()));
        fatalSetTrap(throwOnFatal);
        try {
            memPackPush();
            loadLevel(path.c_str(), vfx.c_str(), gGameState);
            EXPECT_EQ(last, uint32_t(EV_END)) << "the level was accepted";
            EXPECT_EQ(logicVariables[33], 4);
        } catch (const FatalExit& f) {
            EXPECT_EQ(last, 105u);
            EXPECT_EQ(std::string(f.what()), "Unable to load " + path + ".");
        }
        fatalSetTrap(nullptr);
    }
}

} // namespace
