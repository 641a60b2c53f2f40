#include "tools/lib/demoparts.h"

#include <cstdio>
#include <cstdlib>

#include "game/objects/object.h"
#include "tools/lib/demo_doors.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/demo_hubtv.h"
#include "tools/lib/demo_enemies.h"
#include "tools/lib/demo_collect.h"
#include "tools/lib/demo_exit.h"

namespace {

[[noreturn]] void missingType(const std::string& name) {
    std::fprintf(stderr, "demo level: no type \"%s\" with placements\n", name.c_str());
    std::abort();
}

} // namespace

uint32_t DemoLevelRecords::def(const std::string& name) const {
    const auto it = defs.find(name);
    if (it == defs.end()) missingType(name);
    return it->second;
}

const std::vector<uint32_t>& DemoLevelRecords::placementsOf(const std::string& name) const {
    const auto it = placements.find(name);
    if (it == placements.end() || it->second.empty()) missingType(name);
    return it->second;
}

const std::vector<DemoLevelPart>& demoLevelParts() {
    // Each subsystem's part is one row here.
    static const std::vector<DemoLevelPart> parts = {
        demoDoorsPart(),
        demoHubtvPart(),
        demoEnemiesPart(),
        kDemoCollectPart,
        {"exit", demoExitAddTypes, demoExitWrite},
    };
    return parts;
}

const std::vector<DemoLevelPart>& demoHubParts() {
    static const std::vector<DemoLevelPart> parts = {
        demoHubPropsPart(),
    };
    return parts;
}

ScriptTypeSpec touchableSpec(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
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

std::vector<uint32_t> typeWords16(const std::vector<int16_t>& words) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < words.size(); i += 2)
        out.push_back(uint16_t(words[i]) | uint32_t(uint16_t(i + 1 < words.size() ? words[i + 1] : 0)) << 16);
    return out;
}
