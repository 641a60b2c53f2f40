// The search light rewrites the colours of one light group of the level in place, frame by frame; the
// spot light sweeps an invisible beam and sets the light index of the hero that stands in it.
#include "game/scripts/city/citylights.h"

#include <cstdio>
#include <cstdlib>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/objects/services.h"
#include "game/render/renderlists.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

constexpr uint32_t kGroupRowBytes = 12; // {i32 id; i32 light count; pointer to light pointers}

struct SearchData {
    uint16_t group; // the light group row
    int16_t counter;
};

struct SpotData {
    uint8_t savedLight; // the hero's light index when the spot light was made
    int16_t counter;
};

// Rising frames set each component below 200 to the step's value; falling frames set each component
// that is not 0.
struct PulseStep {
    bool rising;
    uint8_t value;
};
constexpr int32_t kPulseFirst = 22;
constexpr PulseStep kPulse[] = {{true, 33},   {true, 66},   {true, 100},  {true, 133}, {true, 166},
                                {true, 200},  {false, 150}, {false, 100}, {false, 50}, {false, 0}};
constexpr uint8_t kRiseCeiling = 200;

// The level's light group rows and their count (none when the level has no table).
const uint8_t* groupRows(const GameState* gs, int32_t* count) {
    *count = 0;
    if (gs->levelHeader == nullptr) return nullptr;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(gs->levelHeader);
    const Addr32 rows = rd32(h + lvh::kLightGroups);
    const int32_t n = rdI32(h + lvh::kLightGroupCount);
    if (rows == 0 || n <= 0) return nullptr;
    *count = n;
    return ptr32<uint8_t>(rows, kGroupRowBytes * uint32_t(n));
}

void pulseGroup(const GameState* gs, int32_t index, const PulseStep& step) {
    int32_t n = 0;
    const uint8_t* rows = groupRows(gs, &n);
    if (rows == nullptr || index >= n) return;
    const uint8_t* row = rows + kGroupRowBytes * uint32_t(index);
    const int32_t lights = rdI32(row + 4);
    const Addr32 list = rd32(row + 8);
    for (int32_t i = 0; i < lights && list != 0; ++i) {
        const Addr32 light = rd32(ptr32<uint8_t>(list + 4 * uint32_t(i), 4));
        if (light == 0) continue;
        uint8_t* colour = ptr32<uint8_t>(light + lightrec::kColour, 3);
        for (int k = 0; k < 3; ++k)
            if (step.rising ? colour[k] < kRiseCeiling : colour[k] != 0) colour[k] = step.value;
    }
}

} // namespace

void srchlitInit(Object* obj, GameState* gs) {
    SearchData& s = scriptData<SearchData>(obj);
    const uint8_t* p = obj->params != 0 ? ptr32<uint8_t>(obj->params, 4) : nullptr;
    const int32_t id = p != nullptr ? rdI16(p) : 0;
    s.group = 0;
    int32_t n = 0;
    const uint8_t* rows = groupRows(gs, &n);
    for (int32_t i = 0; i < n; ++i)
        if (rdI32(rows + kGroupRowBytes * uint32_t(i)) == id) s.group = uint16_t(i);
    s.counter = p != nullptr ? rdI16(p + 2) : 0;
}

void srchlitProcess(Object* obj, GameState* gs) {
    SearchData& s = scriptData<SearchData>(obj);
    s.counter = fx::trunc16(s.counter + 1);
    if (s.counter >= kPulseFirst && s.counter <= kSearchCycleEnd)
        pulseGroup(gs, s.group, kPulse[s.counter - kPulseFirst]);
    if (s.counter == kSearchCycleEnd) s.counter = -1;
}

void spotlitInit(Object* obj, GameState* gs) {
    scriptData<SpotData>(obj).savedLight = gs->player != nullptr ? gs->player->light : 0;
}

void spotlitProcess(Object* obj, GameState* gs) {
    SpotData& s = scriptData<SpotData>(obj);
    Object* hero = gs->player;
    if (hero == nullptr) return;
    s.counter = fx::trunc16(s.counter + 1);
    const int32_t b = fx::angleWrap(ratan2(obj->pos.y - hero->pos.y, obj->pos.x - hero->pos.x));
    char text[16];
    std::snprintf(text, sizeof text, "%d", b);
    gScriptServices.text(0, 0, text);
    const int32_t a1 = fx::angleWrap(kSpotBeamStep * s.counter);
    const int32_t a2 = fx::angleWrap(kSpotBeamStep * (s.counter + kSpotBeamSteps));
    const int32_t w = std::abs(angleDiff(a2, a1));
    const bool inBeam = std::abs(angleDiff(b, a1)) < w && std::abs(angleDiff(b, a2)) < w;
    hero->light = inBeam ? 0 : s.savedLight;
    if (s.counter == kSearchCycleEnd) s.counter = -1;
}

const ObjectScript kCityLightRows[] = {
    {"srchlit_", "qorop___", srchlitInit, srchlitProcess, objectNullHandler},
    {"spotlit_", "qorop___", spotlitInit, spotlitProcess, objectNullHandler},
    {},
};
