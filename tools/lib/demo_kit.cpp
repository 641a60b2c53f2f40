#include "tools/lib/demo_kit.h"

#include <algorithm>
#include <utility>

#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/modelwriter.h"

ScriptTypeSpec demoTouchableType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    t.sphere = uint16_t(box * 2);
    t.flags = DEF_BUCKET_16;
    t.animFrames = std::move(anims);
    return t;
}

uint32_t demoPadType(ScriptLevelWriter& lv, ScriptTypeSpec type, const std::array<int16_t, 2>& half, int16_t top,
                     uint32_t colour) {
    const int16_t x = half[0], y = half[1];
    ModelSpec m;
    addBoxSegment(m, {int16_t(-x), int16_t(-y), -20}, {x, y, top}, colour, 0, -1);
    m.radius = int16_t(x + y);
    type.models = {m};
    type.sphere = 0;
    type.flags |= DEF_BUCKET_16;
    const uint32_t def = lv.type(type);
    const uint32_t table = rd32(lv.w.image().data() + def + 12);
    const uint32_t model0 = rd32(lv.w.image().data() + table);
    const uint32_t faces =
        writeFaceMesh(lv.w, {FaceSpec{{int16_t(-x), int16_t(-y), top}, {x, int16_t(-y), top}, {x, y, top}},
                             FaceSpec{{int16_t(-x), int16_t(-y), top}, {x, y, top}, {int16_t(-x), y, top}}});
    writeModelCollision(lv.w, model0, {SegmentCollisionSpec{0, faces, 0}});
    return def;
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
        addBoxSegment(slab, {int16_t(-half), int16_t(-half), int16_t(-depth)}, {half, half, 0}, colour, 0, -1);
        slab.radius = 800;
        models.push_back(placeModel(lv.w, slab));
        writeModelCollision(lv.w, models.back(), {{0, 0, writeBoxList(lv.w, {solid})}});
    }
    setObjectDefModels(lv.w, def, models, {});
    return def;
}

std::vector<uint32_t> typeWords16(const std::vector<int16_t>& words) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < words.size(); i += 2)
        out.push_back(uint16_t(words[i]) | uint32_t(uint16_t(i + 1 < words.size() ? words[i + 1] : 0)) << 16);
    return out;
}

std::string demoKeyScript(const std::string& comment, const std::vector<DemoKeyHold>& holds) {
    std::vector<std::pair<uint32_t, std::string>> events;
    for (const DemoKeyHold& h : holds) {
        events.push_back({h.from, std::string("keydown ") + h.key});
        events.push_back({h.to, std::string("keyup ") + h.key});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string s = comment;
    for (const auto& e : events)
        s += std::to_string(e.first) + " " + e.second + "\n";
    return s;
}
