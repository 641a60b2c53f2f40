#include "tools/lib/demo_themes.h"

#include <cstdio>
#include <cstring>

#include "game/objects/object.h"
#include "tools/lib/demo_aztec.h"
#include "tools/lib/demo_circuit.h"
#include "tools/lib/demo_cartoon.h"
#include "tools/lib/demo_final.h"
#include "tools/lib/demo_gal_gillig.h"
#include "tools/lib/demo_gal_horror.h"
#include "tools/lib/demo_gal_junk.h"
#include "tools/lib/demo_gal_kungfu.h"
#include "tools/lib/demo_gal_lost.h"
#include "tools/lib/demo_gal_nypd.h"
#include "tools/lib/demo_gal_prehst.h"
#include "tools/lib/demo_gal_qorop.h"
#include "tools/lib/demo_gal_train.h"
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
    {kDemoHorrorLevel, "horror", 2, demoHorrorFiles, demoHorrorWalkScript, kDemoHorrorFrames, kDemoHorrorMeetings},
    {kDemoCityLevel, kDemoCityTvPrefix, kDemoCityLevelNumber, demoCityFiles, demoCityWalkScript, kDemoCityFrames,
     kDemoCityMeetings, kDemoHubLevel},
    {kDemoUnregLevel, kDemoUnregTvPrefix, kDemoUnregLevelNumber, demoUnregFiles, demoUnregWalkScript, kDemoUnregFrames,
     kDemoUnregMeetings},
    {kDemoQoropLevel, kDemoQoropTvPrefix, kDemoQoropLevelNumber, demoQoropFiles, demoQoropWalkScript, kDemoQoropFrames,
     kDemoQoropMeetings},
    {kDemoAztecLevel, kDemoAztecTvPrefix, kDemoAztecLevelNumber, demoAztecFiles, demoAztecWalkScript, kDemoAztecFrames,
     kDemoAztecMeetings},
    {kDemoPrehstLevel, kDemoPrehstTvPrefix, kDemoPrehstLevelNumber, demoPrehstFiles, demoPrehstWalkScript,
     kDemoPrehstFrames, kDemoPrehstMeetings},
    {kDemoKungfuLevel, kDemoKungfuTvPrefix, kDemoKungfuLevelNumber, demoKungfuFiles, demoKungfuWalkScript,
     kDemoKungfuFrames, kDemoKungfuMeetings},
    {kDemoCircuitLevel, kDemoCircuitTvPrefix, kDemoCircuitLevelNumber, demoCircuitFiles, demoCircuitWalkScript,
     kDemoCircuitFrames, kDemoCircuitMeetings},
    {kDemoCartoonLevel, kDemoCartoonTvPrefix, kDemoCartoonLevelNumber, demoCartoonFiles, demoCartoonWalkScript,
     kDemoCartoonFrames, kDemoCartoonMeetings},
    {kDemoScifiLevel, kDemoScifiTvPrefix, kDemoScifiLevelNumber, demoScifiFiles, demoScifiWalkScript, kDemoScifiFrames,
     kDemoScifiMeetings},
    {kDemoFinalLevel, kDemoFinalTvPrefix, kDemoFinalLevelNumber, demoFinalFiles, demoFinalWalkScript, kDemoFinalFrames,
     kDemoFinalMeetings, kDemoFinalEndsIn},
    // The galleries: the types of a theme that no level above places.
    {kDemoGalHorrorLevel, kDemoGalHorrorTvPrefix, kDemoGalHorrorLevelNumber, demoGalHorrorFiles, demoGalHorrorWalkScript, kDemoGalHorrorFrames,
     kDemoGalHorrorMeetings},
    {kDemoGalTrainLevel, kDemoGalTrainTvPrefix, kDemoGalTrainLevelNumber, demoGalTrainFiles, demoGalTrainWalkScript, kDemoGalTrainFrames,
     kDemoGalTrainMeetings},
    {kDemoGalQoropLevel, kDemoGalQoropTvPrefix, kDemoGalQoropLevelNumber, demoGalQoropFiles, demoGalQoropWalkScript, kDemoGalQoropFrames,
     kDemoGalQoropMeetings},
    {kDemoGalKungfuLevel, kDemoGalKungfuTvPrefix, kDemoGalKungfuLevelNumber, demoGalKungfuFiles, demoGalKungfuWalkScript, kDemoGalKungfuFrames,
     kDemoGalKungfuMeetings},
    {kDemoGalGilligLevel, kDemoGalGilligTvPrefix, kDemoGalGilligLevelNumber, demoGalGilligFiles, demoGalGilligWalkScript, kDemoGalGilligFrames,
     kDemoGalGilligMeetings},
    {kDemoGalPrehstLevel, kDemoGalPrehstTvPrefix, kDemoGalPrehstLevelNumber, demoGalPrehstFiles, demoGalPrehstWalkScript, kDemoGalPrehstFrames,
     kDemoGalPrehstMeetings},
    {kDemoGalNypdLevel, kDemoGalNypdTvPrefix, kDemoGalNypdLevelNumber, demoGalNypdFiles, demoGalNypdWalkScript, kDemoGalNypdFrames,
     kDemoGalNypdMeetings},
    {kDemoGalLostLevel, kDemoGalLostTvPrefix, kDemoGalLostLevelNumber, demoGalLostFiles, demoGalLostWalkScript, kDemoGalLostFrames,
     kDemoGalLostMeetings},
    {kDemoGalJunkLevel, kDemoGalJunkTvPrefix, kDemoGalJunkLevelNumber, demoGalJunkFiles, demoGalJunkWalkScript, kDemoGalJunkFrames,
     kDemoGalJunkMeetings},
};

constexpr int16_t kTvSideX = 400, kTvFirstY = -13000, kTvStepY = 700, kTvHeight = 120;

} // namespace

std::span<const DemoThemeLevel> demoThemeLevels() {
    return kThemes;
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
    char name[9];
    std::snprintf(name, sizeof name, "thmtv%02u_", unsigned(row % 100));
    return name;
}

void demoThemeTvAt(size_t row, int16_t at[3]) {
    at[0] = row % 2 == 0 ? int16_t(-kTvSideX) : kTvSideX;
    at[1] = int16_t(kTvFirstY + kTvStepY * int(row / 2));
    at[2] = kTvHeight;
}
