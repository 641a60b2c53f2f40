// The demo levels' HUD pictures. Every demo level but the title carries the HUD's sprite types, cut from
// the HUD sheet (hudwriter.h), so that the HUD shows the lives, the hit points and the collect counts in
// play and in the pause, the pause shows its camera icons and the play the camera's mode icon; the hub
// carries the map's icons that its hint screen and statistics page draw.
#pragma once

#include <cstdint>

#include "tools/lib/demoparts.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/texturewriter.h"

class ScriptLevelWriter;

// The HUD sheet is a demo level's third texture, after the world's floor and wall.
inline constexpr uint16_t kDemoHudTexture = 2;
// Adds the sheet to a level's textures once its world has added its own.
void addDemoHudSheet(TexturePackWriter& pack);

// A collectable of tier `tier` (0..2): a box 2 x kDemoCollectableHalf across whose faces show the
// tier's gem, the picture the HUD and the tally show beside its count; the hero touches it through one
// sphere of twice its half size.
inline constexpr int16_t kDemoCollectableHalf = 30;
uint32_t placeDemoCollectableModel(ImageWriter& w, int tier);

// The types a level written with ScriptLevelWriter gets for its HUD: "hud_____" and "cammode_"; a
// "btimer__" of the level shows the clock; and a level that names no collectable types names three of
// kDemoTierPictureTypes (no placements, no script), so that its count has a picture beside it.
inline constexpr const char* kDemoTierPictureTypes[3] = {"hudgema_", "hudgemb_", "hudgemc_"};
void addDemoHud(ScriptLevelWriter& lv);
// The same for the corridor, a level put together from parts (its collectables are its own).
DemoLevelPart demoHudPart();

// The hub's "mapicon_": the hint screen's remotes, pointer and channel pictures and the statistics
// page's icons.
void addDemoMapIcons(ScriptLevelWriter& lv);
