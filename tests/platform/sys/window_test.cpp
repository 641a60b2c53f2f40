#include "platform/sys/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "support/sleepclock.h"

namespace {

struct PlaceCase {
    const char* name;
    SysRect usable;
    SysBorders borders;
    int w, h; // the size asked for
};

// A window opens whole in the usable area, frame and title bar included, centred there; a size that
// fits is kept; one that does not is scaled down with its shape kept until one side fills the room.
TEST(SysPlaceWindow, OpensWholeInsideTheUsableAreaWithItsShapeKept) {
    const SysBorders frame{20, 1, 5, 1};
    const PlaceCase cases[] = {
        {"saved on a bigger desktop", {0, 0, 800, 600}, frame, 1598, 1160},
        {"first start on a laptop", {0, 0, 1366, 768}, frame, 1024, 768},
        {"a panel at the top", {0, 30, 1366, 738}, frame, 1024, 768},
        {"a second display", {1920, 0, 1280, 1024}, frame, 1920, 1200},
        {"wider than the desktop", {0, 0, 1024, 768}, frame, 3000, 400},
        {"no window manager", {0, 0, 800, 600}, {0, 0, 0, 0}, 1024, 768},
        {"fits", {0, 0, 1280, 1024}, frame, 700, 500},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SysRect r = sysPlaceWindow(c.usable, c.borders, c.w, c.h, 64);
        const SysBorders& b = c.borders;
        // Frame inside the usable area.
        EXPECT_GE(r.x - b.left, c.usable.x);
        EXPECT_GE(r.y - b.top, c.usable.y);
        EXPECT_LE(r.x + r.w + b.right, c.usable.x + c.usable.w);
        EXPECT_LE(r.y + r.h + b.bottom, c.usable.y + c.usable.h);
        // Centred: as much room on the left as on the right, and above as below (to a pixel).
        const int roomLeft = r.x - b.left - c.usable.x,
                  roomRight = c.usable.x + c.usable.w - (r.x + r.w + b.right);
        const int roomAbove = r.y - b.top - c.usable.y,
                  roomBelow = c.usable.y + c.usable.h - (r.y + r.h + b.bottom);
        EXPECT_LE(std::abs(roomLeft - roomRight), 1);
        EXPECT_LE(std::abs(roomAbove - roomBelow), 1);
        const bool fits = c.w + b.left + b.right <= c.usable.w && c.h + b.top + b.bottom <= c.usable.h;
        if (fits) {
            EXPECT_EQ(r.w, c.w);
            EXPECT_EQ(r.h, c.h);
        } else {
            // The shape to within a pixel, and one side filling its room.
            EXPECT_LE(std::abs(int64_t(r.w) * c.h - int64_t(r.h) * c.w), int64_t(std::max(c.w, c.h)));
            EXPECT_TRUE(r.w + b.left + b.right == c.usable.w || r.h + b.top + b.bottom == c.usable.h);
        }
    }
}

TEST(SysPlaceWindow, KeepsTheSmallestSideUnlessTheDesktopIsSmaller) {
    // 3000 x 100 scaled to 1000 wide would be 33 high: it keeps 64.
    const SysRect wide = sysPlaceWindow({0, 0, 1000, 700}, {0, 0, 0, 0}, 3000, 100, 64);
    EXPECT_EQ(wide.w, 1000);
    EXPECT_EQ(wide.h, 64);
    // A desktop smaller than that: the window is as large as the desktop, never larger.
    const SysRect tiny = sysPlaceWindow({0, 0, 50, 40}, {0, 0, 0, 0}, 1024, 768, 64);
    EXPECT_EQ(tiny.x, 0);
    EXPECT_EQ(tiny.y, 0);
    EXPECT_EQ(tiny.w, 50);
    EXPECT_EQ(tiny.h, 40);
}

struct WaitCase {
    const char* name;
    uint64_t clockTick;   // the clock when the wait is asked for
    uint32_t intoUs;      // how far into that tick
    uint32_t start, ms;   // the wait
    uint32_t endTick;     // the first tick that ends it
};

class SysWait : public ::testing::Test {
  protected:
    SleepingClock clock;
    void SetUp() override { sysSetBackend(&clock); }
    void TearDown() override { sysSetBackend(nullptr); }
};

class SysWaitTicks : public SysWait, public ::testing::WithParamInterface<WaitCase> {};

// The wait ends on the first tick at or past its deadline, or on the first tick below its start (the
// count wrapped past 2^32), whichever comes first; it sleeps until within a millisecond of that tick
// and reads the clock for at most the rest.
TEST_P(SysWaitTicks, SleepsToItsEndAndEndsOnTheFirstTickThatEndsIt) {
    const WaitCase& c = GetParam();
    clock.setTick(c.clockTick, c.intoUs);
    EXPECT_EQ(sysWaitTicks(c.start, c.ms), c.endTick);
    EXPECT_EQ(uint32_t(clock.us / 1000), c.endTick) << "it ends on that tick, not a tick later";
    EXPECT_LE(clock.readingUs, 1000u + 2 * clock.readCostUs) << "no more than a millisecond spent reading";
}

constexpr uint64_t kWrap = uint64_t(1) << 32;

INSTANTIATE_TEST_SUITE_P(
    Table, SysWaitTicks,
    ::testing::Values(WaitCase{"FromTheStartOfATick", 1000, 0, 1000, 34, 1034},
                      WaitCase{"FromLateInATick", 1000, 990, 1000, 34, 1034},
                      WaitCase{"PartOfTheTimeAlreadyGone", 1020, 500, 1000, 34, 1034},
                      WaitCase{"AlreadyOver", 1050, 0, 1000, 34, 1050},
                      WaitCase{"NothingToWait", 1000, 0, 1000, 0, 1000},
                      WaitCase{"OneMillisecond", 1000, 300, 1000, 1, 1001},
                      // The deadline (2^32 + 18) lies past the wrap: the wrap to 0 ends the wait first.
                      WaitCase{"DeadlineAcrossTheWrap", kWrap - 16, 0, uint32_t(kWrap - 16), 34, 0},
                      WaitCase{"DeadlineOnTheWrap", kWrap - 34, 700, uint32_t(kWrap - 34), 34, 0},
                      WaitCase{"DeadlineJustBeforeTheWrap", kWrap - 40, 0, uint32_t(kWrap - 40), 34,
                               uint32_t(kWrap - 6)},
                      // The count has wrapped since the wait's start: over at once.
                      WaitCase{"ClockAlreadyWrapped", kWrap + 3, 0, uint32_t(kWrap - 10), 34, 3}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// Most of a 34 ms wait is slept: the sleeps asked for come to all but its last millisecond.
TEST_F(SysWait, SleepsAllButTheLastMillisecond) {
    clock.setTick(5000, 0);
    sysWaitTicks(5000, 34);
    uint32_t slept = 0;
    for (uint32_t ms : clock.sleeps)
        slept += ms;
    EXPECT_EQ(slept, 33u);
}

// A sleep does not read the clock, and one of no length still returns.
TEST_F(SysWait, SleepLetsTimePassWithoutReadingTheClock) {
    clock.setTick(100, 0);
    sysSleep(5);
    sysSleep(0);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{5, 0}));
    EXPECT_EQ(clock.readingUs, 0u);
    EXPECT_EQ(sysGetTickCount(), 105u);
}

} // namespace
