// The demo's galleries: levels that show every object type of a theme no other demo level places, one
// after another beside the corridor's walk. Each gallery names its pieces (a type, and its type data and
// parameter block where zero words would not do); the walk holds UP down the corridor past them all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/demodata.h"
#include "tools/lib/scriptlevel.h"

struct Object;

struct DemoGalleryPiece {
    const char* type;                    // the object and script name (8 characters)
    std::vector<uint32_t> typeData = {}; // empty: kDemoGalleryBlockBytes of zeros
    // The placement's parameter block; null: kDemoGalleryBlockBytes of zeros (every count, flag and
    // pointer of the block zero: the type's quiet default).
    ParamBlock (*params)(ScriptLevelWriter& lv) = nullptr;
    int16_t box = 40;           // the half size of its box model
    bool onWalk = false;        // on the walk's line (the hero meets it) in place of beside it
    int16_t spawnRadius = 4000; // made once the camera comes this near
    int16_t y = 0;              // where along the corridor it stands; 0: its place in the row
};

// Zero blocks are as long as the longest block of any gallery type, so that no read runs past them.
inline constexpr uint32_t kDemoGalleryBlockBytes = 256;
// Pieces stand from kDemoGalleryFirstY on, kDemoGalleryStep apart along the walk, left and right of it.
inline constexpr int16_t kDemoGalleryFirstY = -15500, kDemoGalleryStep = 220, kDemoGallerySide = 380;
// The walk: UP held from kDemoGalleryWalkFrom to kDemoGalleryWalkTo; the row runs kDemoGalleryFrames.
inline constexpr uint32_t kDemoGalleryWalkFrom = 30, kDemoGalleryWalkTo = 560, kDemoGalleryFrames = 600;

// The level of `theme` with the pieces along the corridor, in order.
DemoLevelFiles demoGalleryFiles(const std::string& theme, std::span<const DemoGalleryPiece> pieces);
// Where piece `i` stands.
void demoGalleryAt(size_t i, bool onWalk, int16_t at[3]);
// The walk of every gallery ("<level>.input"): UP held down the corridor past every piece.
std::string demoGalleryWalkScript();
// A reader for meetings: 1 for any object, so that a meeting on it asks only that the walk made one.
int32_t demoGalleryMade(Object* obj);
