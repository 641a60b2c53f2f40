// Whole headless runs of the demo data under scripted keys, kept as state-hash traces: a change to
// anything these runs meet (the hero, the camera, the objects on the way) changes a line.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "support/statetrace.h"
#include "tools/lib/demodata.h"

namespace {

class DemoTrace : public DemoBoot {
  protected:
    void trace(const char* name, const std::string& script, int frames, uint32_t every) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        stateTraceStart(every);
        boot(frames, stateTraceObserve);
        expectGoldenTrace(name, stateTraceLines());
    }
};

TEST_F(DemoTrace, TheWalkOntoTheStep) {
    trace("demo_walk", demoWalkScript(), int(kDemoWalkFirstFrame + kDemoWalkFrames) + 40, 5);
}

} // namespace
