/*
 * Turns cells of the HUD sheet into models and hangs them on the object types that the HUD looks
 * up. A level written with ScriptLevelWriter goes through addDemoHud, which adds a type and sets
 * its models in one step. A level put together from parts gets the two basic types in two steps:
 * hudAddTypes names them in the spec, and hudWrite later finds their definitions by the same
 * names.
 */
#include "tools/lib/demo_hud.h"

#include <cstdio>
#include <cstdlib>

#include "game/core/levelfile.h"
#include "platform/sys/addr32.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/hudwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

constexpr const char* kHudType = "hud_____";
constexpr const char* kCameraModeType = "cammode_";

// A type of the level's with no model of its own yet: its models are written below.
uint32_t modelLessType(ScriptLevelWriter& lv, const char* name) {
    ScriptTypeSpec t;
    t.name = name;
    t.box = 0;
    return lv.type(t);
}

void hudAddTypes(LevelSpec& spec) {
    for (const char* name : {kHudType, kCameraModeType}) {
        LevelTypeSpec t;
        t.name = name;
        spec.types.push_back(t);
    }
}

void hudWrite(ImageWriter& w, const DemoLevelRecords& level) {
    setObjectDefModels(w, level.def(kHudType), {placeHudModel(w, kDemoHudTexture)}, {});
    setObjectDefModels(w, level.def(kCameraModeType), {placeCameraModeModel(w, kDemoHudTexture)}, {});
}

} // namespace

void addDemoHudSheet(TexturePackWriter& pack) {
    // The models name the sheet by this fixed index, so a world that added one texture more or
    // fewer would leave them drawing from another picture. Stopping here catches that while the
    // level is being built.
    if (pack.add(hudSheetTexture()) != kDemoHudTexture) {
        std::fprintf(stderr, "demo level: the HUD sheet is not the level's texture %u\n",
                     unsigned(kDemoHudTexture));
        std::abort();
    }
}

uint32_t placeDemoCollectableModel(ImageWriter& w, int tier) {
    // The gem cells follow one another on the sheet, so tier 2 takes HUD_CELL_GEM_A + 2.
    const uint32_t model =
        placeModel(w, pictureBoxSpec(kDemoCollectableHalf, HUD_CELL_GEM_A + tier, kDemoHudTexture));
    CollisionSphereSpec sphere;
    sphere.radius = uint16_t(2 * kDemoCollectableHalf);
    writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}});
    return model;
}

void addDemoHud(ScriptLevelWriter& lv) {
    ImageWriter& w = lv.w;
    setObjectDefModels(w, modelLessType(lv, kHudType), {placeHudModel(w, kDemoHudTexture)}, {});
    setObjectDefModels(w, modelLessType(lv, kCameraModeType), {placeCameraModeModel(w, kDemoHudTexture)}, {});
    // The bonus timer's object stays hidden: its model is the HUD's clock.
    if (const uint32_t timer = lv.typeNamed("btimer__"))
        setObjectDefModels(
            w, timer, {placeSpriteModel(w, kDemoHudTexture, {{{hudTallCell(HUD_CELL_CLOCK_TALL)}}})}, {});
    // A nonzero word means the level has named its own collectables, which are kept. The level
    // must therefore have set its tiers, and added its timer type, before addDemoHud runs.
    if (rd32(w.image().data() + lv.root + lvh::kTierNames) != 0) return;
    for (int k = 0; k < 3; ++k)
        setObjectDefModels(w, modelLessType(lv, kDemoTierPictureTypes[k]), {placeDemoCollectableModel(w, k)},
                           {});
    lv.tiers({kDemoTierPictureTypes[0], kDemoTierPictureTypes[1], kDemoTierPictureTypes[2]}, {0, 0, 0});
}

DemoLevelPart demoHudPart() {
    return {"hud", hudAddTypes, hudWrite};
}

void addDemoMapIcons(ScriptLevelWriter& lv) {
    setObjectDefModels(lv.w, modelLessType(lv, "mapicon_"), {placeMapIconModel(lv.w, kDemoHudTexture)}, {});
}
