// The demo corridor's collectables (region y -11200..-9600).
#pragma once

#include <cstdint>

#include "tools/lib/demoparts.h"

// Collectables on the walking line x = 0, 300 apart from kDemoCollectFirstY; the last is the roaming
// type. The tier-0 quota is one more, so walking by gives no prize.
inline constexpr int32_t kDemoCollectOnLine = 4;
inline constexpr int16_t kDemoCollectFirstY = -11000;

extern const DemoLevelPart kDemoCollectPart;
