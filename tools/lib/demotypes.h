// Types the demo's themed levels are built from: a box the hero's collision pass meets, and solid slabs
// to stand on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/scriptlevel.h"

// A type of one box model (half size `box`) with a collision sphere round it that the hero meets.
ScriptTypeSpec demoTouchableSpec(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims = {});

// A type whose models are solid slabs to stand on, `half` across each way and `depth` deep, their tops at
// the object's position: one slab a colour, in model slots 0, 1, ... Returns the ObjectDef's offset.
uint32_t demoSlabType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t half,
                      int16_t depth, const std::vector<uint32_t>& colours);
