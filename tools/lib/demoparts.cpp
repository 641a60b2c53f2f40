/*
 * Supplies the part lists of the corridor and hub levels, the big font, and the lookup of laid-out
 * records by type name. The font reaches a level by two routes, as a listed part or straight
 * through a ScriptLevelWriter, and both end in writeDemoBigFont, so its glyphs, colour and scale
 * are set in one place. Lookups work once the level's records have been filled in; before that any
 * name aborts.
 */
#include "tools/lib/demoparts.h"

#include <cstdio>
#include <cstdlib>

#include "tools/lib/demo_collect.h"
#include "tools/lib/demo_doors.h"
#include "tools/lib/demo_enemies.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_hubtv.h"
#include "tools/lib/demo_hud.h"
#include "tools/lib/hudwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

// Does not return, so the lookups below need no fallback value after calling it.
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

// An empty list counts as missing, so a caller may take the first placement without a check.
const std::vector<uint32_t>& DemoLevelRecords::placementsOf(const std::string& name) const {
    const auto it = placements.find(name);
    if (it == placements.end() || it->second.empty()) missingType(name);
    return it->second;
}

namespace {

void writeDemoBigFont(ImageWriter& w, uint32_t def) {
    setBigFontModels(w, def, kDemoFontGlyphs, kDemoBigFontColour,
                     {kDemoBigFontUnitAcross, kDemoBigFontUnitUp});
}

void bigFontAddTypes(LevelSpec& spec) {
    LevelTypeSpec font;
    font.name = kDemoBigFontType;
    spec.types.push_back(font);
}

void bigFontWrite(ImageWriter& w, const DemoLevelRecords& level) {
    writeDemoBigFont(w, level.def(kDemoBigFontType));
}

} // namespace

DemoLevelPart demoBigFontPart() {
    return {"bigfont", bigFontAddTypes, bigFontWrite};
}

uint32_t addDemoBigFont(ScriptLevelWriter& lv) {
    ScriptTypeSpec font;
    font.name = kDemoBigFontType;
    font.box = 0; // the letters are its models
    // The type has to be registered first: the models are hung on the ObjectDef it returns.
    const uint32_t def = lv.type(font);
    writeDemoBigFont(lv.w, def);
    return def;
}

// Built on the first call; later calls return the same list.
const std::vector<DemoLevelPart>& demoLevelParts() {
    // Each subsystem's part is one row here.
    static const std::vector<DemoLevelPart> parts = {
        demoDoorsPart(),
        demoHubtvPart(),
        demoEnemiesPart(),
        kDemoCollectPart,
        {"exit", demoExitAddTypes, demoExitWrite},
        demoBigFontPart(),
        demoHudPart(),
    };
    return parts;
}

const std::vector<DemoLevelPart>& demoHubParts() {
    static const std::vector<DemoLevelPart> parts = {
        demoHubPropsPart(),
    };
    return parts;
}
