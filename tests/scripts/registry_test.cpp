#include "game/scripts/registry.h"

#include <gtest/gtest.h>

#include "game/scripts/common/common.h"
#include "game/scripts/routines/ebolt.h"
#include "game/scripts/routines/follow.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/tvmenu.h"
#include "scripts/script_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;

struct BindCase {
    const char* name;
    const char* script;
    const char* theme;
    ObjectOp init, process, collide; // all null: the name is not bound in that theme
};

class ScriptRegistry : public ScriptTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(ScriptRegistry, BindsEachNameOfItsThemesToItsOperations) {
    const BindCase& c = GetParam();
    level().theme(c.theme);
    const uint32_t d = type("thing", c.script);
    loadOrFail();
    const int16_t row = def(d)->scriptRow();
    if (c.init == nullptr && c.process == nullptr && c.collide == nullptr) {
        EXPECT_EQ(row, -1);
        return;
    }
    ASSERT_GE(row, 0);
    const ObjectScript& r = ObjectScriptTable[row];
    EXPECT_EQ(r.init, c.init);
    EXPECT_EQ(r.process, c.process);
    EXPECT_EQ(r.collide, c.collide);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptRegistry,
    ::testing::Values(
        BindCase{"ProxsigAnyTheme", "proxsig_", "circuit_", proxsigInit, proxsigProcess, proxsigCollide},
        BindCase{"OnoffKungfu", "onoff___", "kungfu__", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffScifi", "onoff___", "scifi___", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffSpy", "onoff___", "spy_____", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffHorror", "onoff___", "horror__", onoffInit, onoffProcess, onoffCollide},
        BindCase{"OnoffNotInTheHub", "onoff___", "map_____", nullptr, nullptr, nullptr},
        BindCase{"KgateopAnyTheme", "kgateop_", "kungfu__", kgateopInit, kgateopProcess, kgateopCollide},
        BindCase{"GengenAnyThemeWithoutCollide", "gengen__", "spy_____", gengenInit, gengenProcess, nullptr},
        BindCase{"AnimseqAnyTheme", "animseq_", "map_____", animseqInit, animseqProcess, animseqCollide},
        BindCase{"QmarkHub", "qmark___", "map_____", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkCircuit", "qmark___", "circuit_", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkHorror", "qmark___", "horror__", qmarkInit, qmarkProcess, qmarkCollide},
        BindCase{"QmarkNotInScifi", "qmark___", "scifi___", nullptr, nullptr, nullptr},
        BindCase{"EboltCow", "ebolt___", "mooshu__", eboltInit, eboltProcess, objectDefaultCollide},
        BindCase{"EboltCity", "ebolt___", "vuzzil__", eboltInit, eboltProcess, objectDefaultCollide},
        BindCase{"EboltNotInCircuit", "ebolt___", "circuit_", nullptr, nullptr, nullptr},
        BindCase{"FollowCircuit", "follow__", "circuit_", followInit, followProcess, followCollide},
        BindCase{"FollowNotInKungfu", "follow__", "kungfu__", nullptr, nullptr, nullptr},
        BindCase{"TvMenuHub", "tvmenu__", "map_____", tvmenuInit, tvmenuProcess, nullptr},
        BindCase{"TvButtonCredits", "tvbutn__", "credits_", tvbutnInit, tvbutnProcess, objectNullHandler},
        BindCase{"CtrlButtonHub", "ctrlbutn", "map_____", ctrlbutnInit, ctrlbutnProcess, nullptr},
        BindCase{"CtrlButtonNotOnCredits", "ctrlbutn", "credits_", nullptr, nullptr, nullptr},
        BindCase{"StartCredits", "start___", "credits_", startInit, startProcess, nullptr},
        BindCase{"SelectHub", "select__", "map_____", selectInit, selectProcess, nullptr},
        BindCase{"SelectNotInHorror", "select__", "horror__", nullptr, nullptr, nullptr},
        BindCase{"LevelTvHub", "lvltv___", "map_____", lvltvInit, lvltvProcess, lvltvCollide},
        BindCase{"MarkeyQorop", "markey__", "qorop___", markeyInit, markeyProcess, nullptr},
        BindCase{"SpeakerNotOnCredits", "speaker_", "credits_", nullptr, nullptr, nullptr}),
    CaseName());

TEST(ScriptTable, EndsWithAnEmptyRowAndStartsWithARowWithoutRestartState) {
    const ObjectScript* t = gameScriptTable();
    // The restart pass takes row 0 for "no script".
    EXPECT_STREQ(t[0].name, "proxsig_");
    int n = 0;
    while (t[n].name != nullptr)
        ++n;
    // proxsig_ 1, onoff___ 4, kgateop_ 1, gengen__ 1, animseq_ 1, qmark___ 3, ebolt___ 2, follow__ 1,
    // tvmenu__ 2, tvbutn__ 2, ctrlbutn 1, the hub's and front end's 13, the hero's powers 7
    EXPECT_EQ(n, 39);
    EXPECT_EQ(t[n].init, nullptr);
}

} // namespace
