/*
 * Builds the object types the themed levels share. demoTouchableSpec just fills in a spec, which
 * the caller still has to register, while demoSlabType registers its type at once and then writes
 * the models and their collision into the same image.
 */
#include "tools/lib/demotypes.h"

#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"

ScriptTypeSpec demoTouchableSpec(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    // Twice the half size reaches past the corners: for box 100 the sphere is 200, and a corner
    // lies about 173 from the centre.
    t.sphere = uint16_t(box * 2);
    t.flags = DEF_BUCKET_16;
    t.animFrames = std::move(anims);
    return t;
}

uint32_t demoSlabType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t half,
                      int16_t depth, const std::vector<uint32_t>& colours) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = 0;
    // Bucket 16: the hero's ground probe finds the slab and he stands on it.
    t.flags = DEF_BUCKET_16;
    const uint32_t def = lv.type(t);
    BoxSpec solid;
    solid.min = {int16_t(-half), int16_t(-half), int16_t(-depth)};
    solid.max = {half, half, 0};
    std::vector<uint32_t> models;
    for (const uint32_t colour : colours) {
        ModelSpec slab;
        // Same extents as the collision box above, so the hero stands exactly where the top is
        // drawn, at z 0.
        addBoxSegment(slab, {int16_t(-half), int16_t(-half), int16_t(-depth)}, {half, half, 0}, colour, 0, -1);
        slab.radius = 800;
        models.push_back(placeModel(lv.w, slab));
        writeModelCollision(lv.w, models.back(), {{0, 0, writeBoxList(lv.w, {solid})}});
    }
    setObjectDefModels(lv.w, def, models, {});
    return def;
}
