// A tick clock that runs by itself, as a machine's does: each read takes a little of its time, and a
// sleep lets the milliseconds asked for pass and a slack more (a system's sleep ends late, never
// early). The time spent reading is kept apart: a wait that spins on the clock shows there.
#pragma once

#include <cstdint>
#include <vector>

#include "support/fakesys.h"

class SleepingClock : public FakeBackend {
  public:
    uint64_t us = 0;          // microseconds since the clock's tick 0 (past 2^32 ms, the tick wraps)
    uint32_t readCostUs = 1;  // what one read takes
    uint32_t slackUs = 100;   // how late a sleep ends
    uint64_t readingUs = 0;   // time spent reading the clock
    std::vector<uint32_t> sleeps;

    // The clock at `tick`, `intoUs` microseconds into it.
    void setTick(uint64_t tick, uint32_t intoUs = 0) { us = tick * 1000 + intoUs; }
    uint32_t tickCount() override {
        us += readCostUs;
        readingUs += readCostUs;
        return uint32_t(us / 1000);
    }
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        us += uint64_t(ms) * 1000 + slackUs;
    }
};
