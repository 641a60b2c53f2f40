#include "tools/lib/demo_themes.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "tools/lib/demo_aztec.h"
#include "tools/lib/demo_circuit.h"
#include "tools/lib/demo_cartoon.h"
#include "tools/lib/demo_final.h"
#include "tools/lib/demo_gal_aztec.h"
#include "tools/lib/demo_gal_circuit.h"
#include "tools/lib/demo_gal_final.h"
#include "tools/lib/demo_gal_gillig.h"
#include "tools/lib/demo_gal_horror.h"
#include "tools/lib/demo_gal_junk.h"
#include "tools/lib/demo_gal_kungfu.h"
#include "tools/lib/demo_gal_looney.h"
#include "tools/lib/demo_gal_lost.h"
#include "tools/lib/demo_gal_map.h"
#include "tools/lib/demo_gal_mooshu.h"
#include "tools/lib/demo_gal_nypd.h"
#include "tools/lib/demo_gal_prehst.h"
#include "tools/lib/demo_gal_qorop.h"
#include "tools/lib/demo_gal_scifi.h"
#include "tools/lib/demo_gal_spy.h"
#include "tools/lib/demo_gal_train.h"
#include "tools/lib/demo_gal_vuzzil.h"
#include "tools/lib/demo_horror.h"
#include "tools/lib/demo_unreg.h"
#include "tools/lib/demo_qorop.h"
#include "tools/lib/demo_kungfu.h"
#include "tools/lib/demo_prehst.h"
#include "tools/lib/demo_scifi.h"
#include "tools/lib/demo_vuzzil.h"

namespace {

// One row a theme; a new theme's level adds its row at the end (the hub's televisions keep their
// places).
const DemoThemeLevel kThemes[] = {
    {kDemoHorrorLevel, "horror", 2, demoHorrorFiles, demoHorrorWalkScript, kDemoHorrorFrames, kDemoHorrorMeetings, kDemoHubLevel},
    {kDemoCityLevel, kDemoCityTvPrefix, kDemoCityLevelNumber, demoCityFiles, demoCityWalkScript, kDemoCityFrames,
     kDemoCityMeetings, kDemoHubLevel},
    {kDemoUnregLevel, kDemoUnregTvPrefix, kDemoUnregLevelNumber, demoUnregFiles, demoUnregWalkScript, kDemoUnregFrames,
     kDemoUnregMeetings, kDemoHubLevel},
    {kDemoQoropLevel, kDemoQoropTvPrefix, kDemoQoropLevelNumber, demoQoropFiles, demoQoropWalkScript, kDemoQoropFrames,
     kDemoQoropMeetings, kDemoHubLevel},
    {kDemoAztecLevel, kDemoAztecTvPrefix, kDemoAztecLevelNumber, demoAztecFiles, demoAztecWalkScript, kDemoAztecFrames,
     kDemoAztecMeetings, kDemoHubLevel},
    {kDemoPrehstLevel, kDemoPrehstTvPrefix, kDemoPrehstLevelNumber, demoPrehstFiles, demoPrehstWalkScript,
     kDemoPrehstFrames, kDemoPrehstMeetings, kDemoHubLevel},
    {kDemoKungfuLevel, kDemoKungfuTvPrefix, kDemoKungfuLevelNumber, demoKungfuFiles, demoKungfuWalkScript,
     kDemoKungfuFrames, kDemoKungfuMeetings, kDemoHubLevel},
    {kDemoCircuitLevel, kDemoCircuitTvPrefix, kDemoCircuitLevelNumber, demoCircuitFiles, demoCircuitWalkScript,
     kDemoCircuitFrames, kDemoCircuitMeetings, kDemoHubLevel},
    {kDemoCartoonLevel, kDemoCartoonTvPrefix, kDemoCartoonLevelNumber, demoCartoonFiles, demoCartoonWalkScript,
     kDemoCartoonFrames, kDemoCartoonMeetings, kDemoHubLevel},
    {kDemoScifiLevel, kDemoScifiTvPrefix, kDemoScifiLevelNumber, demoScifiFiles, demoScifiWalkScript, kDemoScifiFrames,
     kDemoScifiMeetings, kDemoHubLevel},
    {kDemoFinalLevel, kDemoFinalTvPrefix, kDemoFinalLevelNumber, demoFinalFiles, demoFinalWalkScript, kDemoFinalFrames,
     kDemoFinalMeetings, kDemoFinalEndsIn},
    // The galleries: the types that no other demo level places. Each ends at its end television (a
    // boss level's at its gold remote), and the hub follows.
    {kDemoGalScifiLevel, kDemoGalScifiTvPrefix, kDemoGalScifiLevelNumber, demoGalScifiFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalScifiMeetings, kDemoHubLevel},
    {kDemoGalCircuitLevel, kDemoGalCircuitTvPrefix, kDemoGalCircuitLevelNumber, demoGalCircuitFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalCircuitMeetings, kDemoHubLevel},
    {kDemoGalLooneyLevel, kDemoGalLooneyTvPrefix, kDemoGalLooneyLevelNumber, demoGalLooneyFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalLooneyMeetings, kDemoHubLevel},
    {kDemoGalMooshuLevel, kDemoGalMooshuTvPrefix, kDemoGalMooshuLevelNumber, demoGalMooshuFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalMooshuMeetings, kDemoHubLevel},
    {kDemoGalSpyLevel, kDemoGalSpyTvPrefix, kDemoGalSpyLevelNumber, demoGalSpyFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalSpyMeetings, kDemoHubLevel},
    // The galleries whose pieces react to the tail: the walk whips it on the way.
    {kDemoGalHorrorLevel, kDemoGalHorrorTvPrefix, kDemoGalHorrorLevelNumber, demoGalHorrorFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalHorrorMeetings, kDemoHubLevel},
    {kDemoGalTrainLevel, kDemoGalTrainTvPrefix, kDemoGalTrainLevelNumber, demoGalTrainFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalTrainMeetings, kDemoHubLevel},
    {kDemoGalQoropLevel, kDemoGalQoropTvPrefix, kDemoGalQoropLevelNumber, demoGalQoropFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalQoropMeetings, kDemoHubLevel},
    {kDemoGalKungfuLevel, kDemoGalKungfuTvPrefix, kDemoGalKungfuLevelNumber, demoGalKungfuFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalKungfuMeetings, kDemoHubLevel},
    {kDemoGalGilligLevel, kDemoGalGilligTvPrefix, kDemoGalGilligLevelNumber, demoGalGilligFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalGilligMeetings, kDemoHubLevel},
    {kDemoGalPrehstLevel, kDemoGalPrehstTvPrefix, kDemoGalPrehstLevelNumber, demoGalPrehstFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalPrehstMeetings, kDemoHubLevel},
    {kDemoGalNypdLevel, kDemoGalNypdTvPrefix, kDemoGalNypdLevelNumber, demoGalNypdFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalNypdMeetings, kDemoHubLevel},
    {kDemoGalLostLevel, kDemoGalLostTvPrefix, kDemoGalLostLevelNumber, demoGalLostFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalLostMeetings, kDemoHubLevel},
    {kDemoGalJunkLevel, kDemoGalJunkTvPrefix, kDemoGalJunkLevelNumber, demoGalJunkFiles,
     demoGalleryWhipWalkScript, kDemoGalleryFrames, kDemoGalJunkMeetings, kDemoHubLevel},
    // The galleries of the themes whose only levels of the table are the title and the hub (map), the
    // final arena (final), the city boss level (vuzzil) and the temple level (aztec), under free level
    // names: three bonus levels and a secret one.
    {kDemoGalAztecLevel, kDemoGalAztecTvPrefix, kDemoGalAztecLevelNumber, demoGalAztecFiles, demoGalleryWalkScript,
     kDemoGalleryFrames, kDemoGalAztecMeetings, kDemoHubLevel},
    {kDemoGalMapLevel, kDemoGalMapTvPrefix, kDemoGalMapLevelNumber, demoGalMapFiles, demoGalMapWalkScript,
     kDemoGalleryFrames, kDemoGalMapMeetings, kDemoHubLevel},
    {kDemoGalVuzzilLevel, kDemoGalVuzzilTvPrefix, kDemoGalVuzzilLevelNumber, demoGalVuzzilFiles,
     demoGalleryWalkScript, kDemoGalleryFrames, kDemoGalVuzzilMeetings, kDemoHubLevel},
    {kDemoGalFinalLevel, kDemoGalFinalTvPrefix, kDemoGalFinalLevelNumber, demoGalFinalFiles, demoGalleryWalkScript,
     kDemoGalleryFrames, kDemoGalFinalMeetings, kDemoHubLevel},
};

// The ordinary levels' televisions fill the places of a grid of pairs, kTvStepY apart along the walk,
// whose first place (left, at the first row) is the corridor's television: the first themed row's stands
// across the walk from it.
constexpr int16_t kTvFirstY = kDemoHubTvAt[1], kTvStepY = 700, kTvHeight = 120;
static_assert(kDemoHubTvAt[0] == -kDemoHubTvSideX, "the corridor's television takes the grid's first place");
// Past a row of televisions to the first gate, between gates, and past the last gate of a wing to its
// televisions. The hub puts a hero back from a boss level 1000 in front of its television: the gaps keep
// that spot clear of the televisions before it.
constexpr int16_t kGateGap = 800, kGateStep = 200;
constexpr int32_t kBossFirstLevel = 26;

// The boss wings: the gates in front of each and the boss levels behind them.
struct Wing {
    std::vector<uint32_t> gates;
    std::vector<int32_t> levels;
};
const Wing kWings[] = {{{18}, {26, 27}}, {{16, 17}, {28}}, {{19, 20}, {29}}};

struct HubLayout {
    std::vector<std::array<int16_t, 3>> tvAt;
    std::vector<DemoHubGate> gates;
};

HubLayout layOut() {
    HubLayout l;
    const size_t rows = std::size(kThemes);
    l.tvAt.resize(rows);
    // Ordinary levels: pairs left and right along the walk, from the place after the corridor's.
    size_t k = 1;
    for (size_t row = 0; row < rows; ++row) {
        if (demoThemeLevelIndex(row) >= kBossFirstLevel) continue;
        l.tvAt[row] = {int16_t(k % 2 == 0 ? -kDemoHubTvSideX : kDemoHubTvSideX), int16_t(kTvFirstY + kTvStepY * int(k / 2)),
                       kTvHeight};
        ++k;
    }
    int32_t y = kTvFirstY + kTvStepY * int32_t((k + 1) / 2) - kTvStepY + kGateGap;
    for (const Wing& wing : kWings) {
        for (const uint32_t logic : wing.gates) {
            l.gates.push_back({logic, int16_t(y)});
            y += kGateStep;
        }
        y += kGateGap - kGateStep;
        size_t side = 0;
        for (const int32_t level : wing.levels) {
            for (size_t row = 0; row < rows; ++row) {
                if (demoThemeLevelIndex(row) != level) continue;
                l.tvAt[row] = {int16_t(side % 2 == 0 ? -kDemoHubTvSideX : kDemoHubTvSideX),
                               int16_t(y + kTvStepY * int32_t(side / 2)), kTvHeight};
                ++side;
            }
        }
        y += (side == 0 ? 0 : kTvStepY * int32_t((side + 1) / 2) - kTvStepY) + kGateGap;
    }
    return l;
}

const HubLayout& hubLayout() {
    static const HubLayout layout = layOut();
    return layout;
}

} // namespace

std::span<const DemoThemeLevel> demoThemeLevels() {
    return kThemes;
}

int32_t demoThemeLevelIndex(size_t row) {
    const DemoThemeLevel& t = kThemes[row];
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", t.tvPrefix, int(t.tvNumber));
    return levelFindByName(name);
}

bool demoMeetingSeen(const DemoMeeting& meeting, Object* obj) {
    if (obj == nullptr || obj->def == nullptr) return false;
    if (std::memcmp(ptr32<char>(obj->def->objectName(), 8), meeting.type, 8) != 0) return false;
    return (meeting.read != nullptr ? meeting.read(obj) : obj->state()) == meeting.state;
}

int32_t demoObjectRose(Object* obj) {
    return obj->pos.z > obj->refPos.z ? 1 : 0;
}

std::string demoThemeLastLevel(const DemoThemeLevel& theme) {
    if (theme.endsIn == nullptr) return theme.level;
    const std::string levels = theme.endsIn;
    const size_t space = levels.find_last_of(' ');
    return space == std::string::npos ? levels : levels.substr(space + 1);
}

std::string demoThemeTvType(size_t row) {
    if (!demoThemeIsBoss(row)) return "bobbox__";
    char name[9];
    std::snprintf(name, sizeof name, "thmtv%02u_", unsigned(row % 100));
    return name;
}

void demoThemeTvAt(size_t row, int16_t at[3]) {
    const std::array<int16_t, 3>& p = hubLayout().tvAt.at(row);
    at[0] = p[0];
    at[1] = p[1];
    at[2] = p[2];
}

bool demoThemeIsBoss(size_t row) {
    return demoThemeLevelIndex(row) >= kBossFirstLevel;
}

std::span<const DemoHubGate> demoHubGates() {
    return hubLayout().gates;
}
