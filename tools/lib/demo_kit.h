// What the demo's themed levels build alike: a type the hero's collision pass meets, a flat pad whose top
// face the hero walks on, solid slabs to stand on, and a walk's input script from the keys it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/scriptlevel.h"

// A type of one box model of that half size and colour, with a collision sphere of twice the half size
// at its centre, in the buckets the hero's collision pass tests.
ScriptTypeSpec demoTouchableType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims = {});

// Adds `type` with one flat box model from 20 below the floor up to `top`, `half` x and y each way, whose
// top is a face (contact kind 2) the hero stands on. Returns the type's ObjectDef.
uint32_t demoPadType(ScriptLevelWriter& lv, ScriptTypeSpec type, const std::array<int16_t, 2>& half, int16_t top,
                     uint32_t colour);

// A type whose models are solid slabs to stand on, `half` across each way and `depth` deep, their tops at
// the object's position: one slab a colour, in model slots 0, 1, ... Returns the ObjectDef's offset.
uint32_t demoSlabType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t half,
                      int16_t depth, const std::vector<uint32_t>& colours);

// 16-bit words as the 32-bit type-data words the level writer lays out (a zero pads an odd count).
std::vector<uint32_t> typeWords16(const std::vector<int16_t>& words);

// A key the walk holds: pressed at frame `from`, released at `to`.
struct DemoKeyHold {
    const char* key;
    uint32_t from, to;
};
// The input script of a walk: the comment lines, then the presses and releases of `holds` in frame order.
std::string demoKeyScript(const std::string& comment, const std::vector<DemoKeyHold>& holds);
