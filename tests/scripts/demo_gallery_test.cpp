// The demo's galleries: each passes the load-time check, every type it places binds to a registry row
// of its own name under the level's theme (or a row that serves every theme), and its walk asks that
// every one of them is made (or meets it acting). A piece stands with a zero block, bare (its type's own
// defaults) or with a block made for where it stands.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/scripts/common/enemies.h"
#include "scripts/script_fixture.h"
#include "tools/lib/demo_gal_aztec.h"
#include "tools/lib/demo_gal_circuit.h"
#include "tools/lib/demo_gal_final.h"
#include "tools/lib/demo_gal_junk.h"
#include "tools/lib/demo_gal_kungfu.h"
#include "tools/lib/demo_gal_looney.h"
#include "tools/lib/demo_gal_map.h"
#include "tools/lib/demo_gal_mooshu.h"
#include "tools/lib/demo_gal_scifi.h"
#include "tools/lib/demo_gal_spy.h"
#include "tools/lib/demo_gal_vuzzil.h"

namespace {

using namespace scriptfix;

struct GalleryCase {
    const char* level;
    const char* theme;
};
const GalleryCase kGalleryCases[] = {
    {kDemoGalScifiLevel, "scifi___"},  {kDemoGalCircuitLevel, "circuit_"}, {kDemoGalLooneyLevel, "looney__"},
    {kDemoGalMooshuLevel, "mooshu__"}, {kDemoGalSpyLevel, "spy_____"},
    {kDemoGalJunkLevel, "junk____"},   {kDemoGalAztecLevel, "aztec___"},  {kDemoGalMapLevel, "map_____"},
    {kDemoGalVuzzilLevel, "vuzzil__"}, {kDemoGalFinalLevel, "final___"},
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
    // The gallery's end (its televisions, a boss level's gold remote) is no piece of it.
    const auto isEnd = [](const std::string& name) {
        for (const char* script : demoGalleryEndScripts())
            if (name == script) return true;
        return false;
    };
    // Every meeting asks that the walk makes its type: a gallery type is met made, or met acting.
    std::set<std::string> made;
    for (const DemoMeeting& m : row->meetings)
        if (!isEnd(std::string(m.type, 8))) made.insert(std::string(m.type, 8));

    std::set<std::string> types;
    const Addr32 list = levelObjectDefList(gs->levelHeader);
    ASSERT_NE(list, 0u);
    for (Addr32 at = list; *ptr32<uint32_t>(at) != list; at += 4) {
        const ObjectDef* def = ptr32<const ObjectDef>(*ptr32<uint32_t>(at));
        if (def->scriptName() == 0) continue;
        const std::string name(ptr32<const char>(def->scriptName(), 8), 8);
        if (isEnd(name)) continue;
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

class DemoGalleryPieces : public ScriptTest {};

TEST_F(DemoGalleryPieces, StandZeroFilledBareOrWithABlockForWhereTheyStand) {
    static const DemoGalleryPiece pieces[] = {
        {"pend____"},
        {.type = "ninja___", .bare = true},
        {.type = "bug_____", .paramsAt = demoGalleryBug},
    };
    std::string why;
    ASSERT_TRUE(loadFile(demoGalleryFiles(kDemoGalKungfuLevel, "kungfu__", pieces).image, &why)) << why;

    // The default piece: type data and a block, all zeros.
    Object* pend = spawnNamed("pend____");
    ASSERT_NE(pend, nullptr);
    ASSERT_NE(pend->typeData, 0u);
    ASSERT_NE(pend->params, 0u);
    EXPECT_EQ(rd32(ptr32<uint8_t>(pend->typeData, 4)), 0u);
    EXPECT_EQ(rd32(ptr32<uint8_t>(pend->params, 4)), 0u);

    // The bare piece: neither, so the type takes its own defaults.
    Object* ninja = spawnNamed("ninja___");
    ASSERT_NE(ninja, nullptr);
    EXPECT_EQ(ninja->typeData, 0u);
    EXPECT_EQ(ninja->params, 0u);

    // The insect's rectangle lies around the place the gallery gave it.
    int16_t at[3];
    demoGalleryAt(2, false, at);
    Object* bug = spawnNamed("bug_____");
    ASSERT_NE(bug, nullptr);
    const BugView v = bugView(bug);
    EXPECT_EQ(v.x0, at[0] - kDemoGalleryBugReachX);
    EXPECT_EQ(v.x1, at[0] + kDemoGalleryBugReachX);
    EXPECT_EQ(v.y0, at[1] - kDemoGalleryBugReachY);
    EXPECT_EQ(v.y1, at[1] + kDemoGalleryBugReachY);
    EXPECT_EQ(v.chaseSpeed, kDemoGalleryBugChaseSpeed);
}

} // namespace
