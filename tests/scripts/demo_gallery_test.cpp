// The demo's galleries: each passes the load-time check, every type it places binds to a registry row
// of its own name under the level's theme (or a row that serves every theme), and its walk asks that
// every one of them is made.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "scripts/script_fixture.h"
#include "tools/lib/demo_gal_circuit.h"
#include "tools/lib/demo_gal_junk.h"
#include "tools/lib/demo_gal_looney.h"
#include "tools/lib/demo_gal_mooshu.h"
#include "tools/lib/demo_gal_scifi.h"
#include "tools/lib/demo_gal_spy.h"

namespace {

using namespace scriptfix;

struct GalleryCase {
    const char* level;
    const char* theme;
};
const GalleryCase kGalleryCases[] = {
    {kDemoGalScifiLevel, "scifi___"},  {kDemoGalCircuitLevel, "circuit_"}, {kDemoGalLooneyLevel, "looney__"},
    {kDemoGalMooshuLevel, "mooshu__"}, {kDemoGalSpyLevel, "spy_____"},
    {kDemoGalJunkLevel, "junk____"},
};

const DemoThemeLevel* galleryRow(const char* level) {
    for (const DemoThemeLevel& t : demoThemeLevels())
        if (std::strcmp(t.level, level) == 0) return &t;
    return nullptr;
}

class DemoGalleryBinding : public ScriptTest, public ::testing::WithParamInterface<GalleryCase> {};

TEST_P(DemoGalleryBinding, EveryTypeItPlacesBindsUnderItsThemeAndItsWalkMakesIt) {
    const DemoThemeLevel* row = galleryRow(GetParam().level);
    ASSERT_NE(row, nullptr) << GetParam().level;
    std::string why;
    ASSERT_TRUE(loadFile(row->files().image, &why)) << why;
    const std::string theme = GetParam().theme;
    std::set<std::string> made;
    for (const DemoMeeting& m : row->meetings)
        if (m.read == demoGalleryMade) made.insert(std::string(m.type, 8));

    std::set<std::string> types;
    const Addr32 list = levelObjectDefList(gs->levelHeader);
    ASSERT_NE(list, 0u);
    for (Addr32 at = list; *ptr32<uint32_t>(at) != list; at += 4) {
        const ObjectDef* def = ptr32<const ObjectDef>(*ptr32<uint32_t>(at));
        if (def->scriptName() == 0) continue;
        const std::string name(ptr32<const char>(def->scriptName(), 8), 8);
        // The gallery's end (its televisions, a boss level's gold remote) is no piece of it.
        bool end = false;
        for (const char* script : demoGalleryEndScripts())
            end = end || name == script;
        if (end) continue;
        types.insert(name);
        const ObjectScript* bound = objectScriptRow(def->scriptRow());
        ASSERT_NE(bound, nullptr) << name << " binds to no row in " << row->level;
        EXPECT_EQ(std::string(bound->name, 8), name);
        if (bound->theme != nullptr) {
            EXPECT_EQ(std::string(bound->theme, 8), theme) << name;
        }
        EXPECT_TRUE(made.count(name)) << name << ": the walk does not ask for it to be made";
    }
    EXPECT_EQ(types, made) << "a meeting names a type the gallery does not place";
}

INSTANTIATE_TEST_SUITE_P(Galleries, DemoGalleryBinding, ::testing::ValuesIn(kGalleryCases),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) {
                             return std::string(info.param.level);
                         });

} // namespace
