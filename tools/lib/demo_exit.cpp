#include "tools/lib/demo_exit.h"

#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"

namespace {

constexpr uint32_t kGrey = 0x20404048, kDarkGrey = 0x20282830, kRed = 0x202020E0, kPlate = 0x2030C0E0;
constexpr uint32_t kScreenBlue = 0x20A06020, kTakenGrey = 0x20606060, kSparkRed = 0x204040FF;

uint32_t boxModel(ImageWriter& w, const std::array<int16_t, 3>& min, const std::array<int16_t, 3>& max,
                  uint32_t colour, int16_t radius) {
    ModelSpec spec;
    addBoxSegment(spec, min, max, colour, 0, -1);
    spec.radius = radius;
    return placeModel(w, spec);
}

} // namespace

void demoExitAddTypes(LevelSpec& spec) {
    const LevelPlacementSpec tv{kDemoExitTv[0], kDemoExitTv[1], kDemoExitTv[2], 0, {}};
    spec.types.push_back(LevelTypeSpec{"tvend___", 0, 0, 6000, 8000, 4000, {tv}, "tvend___"});
    // The button is stood on: its box lies in the buckets the hero's ground probe reaches.
    spec.types.push_back(
        LevelTypeSpec{"etvbutn_", DEF_BUCKET_16 | DEF_EFFECT_HANDLES, 0, 6000, 8000, 4000, {}, "etvbutn_"});
    spec.types.push_back(LevelTypeSpec{"remred__", 0, 0, 6000, 8000, 4000, {}, "remred__"});
    spec.types.push_back(LevelTypeSpec{"tvscrho_", 0, 0, 6000, 8000, 4000, {}, "tvscrho_"});
    spec.types.push_back(LevelTypeSpec{"remrfx__", 0, 0, 6000, 8000, 4000, {}, {}});
}

void demoExitWrite(ImageWriter& w, const DemoLevelRecords& level) {
    setObjectDefModels(w, level.def("tvend___"),
                       {boxModel(w, {-320, -140, 0}, {320, 140, 1000}, kGrey, 1100)}, {});

    const uint32_t plate = boxModel(w, {-220, kDemoExitPlateNear, 0},
                                    {220, kDemoExitPlateFar, kDemoExitPlateHeight}, kPlate, 800);
    BoxSpec box;
    box.min = {-220, kDemoExitPlateNear, kDemoExitPlateBoxBottom};
    box.max = {220, kDemoExitPlateFar, kDemoExitPlateHeight};
    box.tag = 1;
    writeModelCollision(w, plate, {{0, 0, writeBoxList(w, {box})}});
    const uint32_t pressed =
        boxModel(w, {-220, kDemoExitPlateNear, 0}, {220, kDemoExitPlateFar, 6}, kDarkGrey, 800);
    writeModelCollision(w, pressed, {{0, 0, writeBoxList(w, {box})}});
    setObjectDefModels(w, level.def("etvbutn_"), {plate, pressed}, {});

    setObjectDefModels(w, level.def("remred__"),
                       {boxModel(w, {-40, -20, -60}, {40, 20, 60}, kRed, 120),
                        boxModel(w, {-40, -20, -60}, {40, 20, 60}, kTakenGrey, 120)},
                       {});
    setObjectDefModels(w, level.def("tvscrho_"),
                       {boxModel(w, {-260, -152, -240}, {260, -146, 240}, kScreenBlue, 400)}, {});
    setObjectDefModels(w, level.def("remrfx__"), {placeModel(w, effectCardSpec(12, kSparkRed))}, {});

    // The television's block: its remote's bit, a word not read, no gate, the gate-open word.
    const uint32_t params = w.place(8);
    w.put16(params + 0, kDemoExitRemote);
    w.pointer(level.placementsOf("tvend___")[0] + 32, params);
}

std::string demoExitScript() {
    return "# The demo hero walks down the corridor onto the end television's plate; ENTER leaves the "
           "tally.\n" +
           std::to_string(kDemoExitWalkFrame) + " keydown W\n" + std::to_string(kDemoExitEnterFrame) +
           " keydown 0x0D\n" + std::to_string(kDemoExitEnterFrame + 2) + " keyup 0x0D\n";
}
