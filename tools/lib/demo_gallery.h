// A gallery level of the demo: the types of one theme that no other demo level places, each standing
// beside a corridor that the hero walks down, left and right in turn, so that the walk passes each one.
// A gallery type carries the parameter block and type data its script reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/demodata.h"
#include "tools/lib/scriptlevel.h"

struct DemoGalleryType {
    const char* name;                      // the type's and its script's name, 8 characters
    std::vector<int16_t> anims = {};       // frame counts of its box model's animations
    std::function<ParamBlock()> params = {}; // its placement's parameter block (none when empty)
    std::vector<uint32_t> typeData = {};   // its type data words (none when empty)
    int16_t z = 0;                         // its height above the floor
};

// Where the gallery's types stand: from kDemoGalleryFirstY up the corridor every kDemoGalleryStepY,
// kDemoGallerySideX to the left of the walk, then to the right.
inline constexpr int16_t kDemoGalleryFirstY = -15300, kDemoGalleryStepY = 260, kDemoGallerySideX = 320;
// The walk: W held from kDemoGalleryWalkFrom to kDemoGalleryWalkTo, tail whips (K) every
// kDemoGalleryWhipEvery frames between them; the level runs kDemoGalleryFrames.
inline constexpr uint32_t kDemoGalleryWalkFrom = 30, kDemoGalleryWalkTo = 540, kDemoGalleryWhipEvery = 40;
inline constexpr uint32_t kDemoGalleryFrames = 580;

// The gallery of `theme` ("horror__") holding `types` in order along the corridor.
DemoLevelFiles demoGalleryFiles(const std::string& theme, const std::vector<DemoGalleryType>& types);
// Where type `index` of a gallery stands.
void demoGalleryAt(size_t index, int16_t at[3]);
// The walk down a gallery's corridor, past every type.
std::string demoGalleryWalkScript(const std::string& what);
// A parameter block of `bytes` zero bytes: a block whose counts, timers and links are all none.
ParamBlock demoGalleryZeros(uint32_t bytes);
// A bonus timer's block: a minute on the clock (longer than the walk), its messages shown a second.
ParamBlock demoGalleryBonusTimer();
