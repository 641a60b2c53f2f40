/*
 * Builds the pieces that the demo levels share and composes the key scripts that walk the hero
 * through them. The functions that write a type first add its definition, then attach models or
 * collision at the offset they get back. demoEndTv adds five types, places the first television,
 * lets demoEndTvWrite fill in the models and the television's block, and then adds one gated
 * television for each further mission. The walks rest on the same header constants as the plates'
 * places, so the two have to change together.
 */
#include "tools/lib/demo_kit.h"

#include <algorithm>
#include <utility>

#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/events/commands.h"
#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demodata.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"

namespace {

constexpr uint32_t kEndTvGrey = 0x20404048, kEndTvDarkGrey = 0x20282830, kEndTvRed = 0x202020E0;
constexpr uint32_t kEndTvPlate = 0x2030C0E0, kEndTvScreenBlue = 0x20A06020, kEndTvTakenGrey = 0x20606060;
constexpr uint32_t kEndTvSparkRed = 0x204040FF;

uint32_t endTvBox(ImageWriter& w, const std::array<int16_t, 3>& min, const std::array<int16_t, 3>& max,
                  uint32_t colour, int16_t radius) {
    ModelSpec spec;
    addBoxSegment(spec, min, max, colour, 0, -1);
    spec.radius = radius;
    return placeModel(w, spec);
}

} // namespace

SignalStream demoMusicStart() {
    SignalStream start;
    start.cmd(EV_SOUND_START_SEQUENCE, {SignalArg::word(0), SignalArg::word(0)});
    return start;
}

ScriptTypeSpec demoTouchableType(const std::string& name, const std::string& script, int16_t box, uint32_t colour,
                                 std::vector<int16_t> anims) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    // Twice the half size reaches past the cube's corners, which lie about 1.73 half sizes from
    // the centre: a half size of 90 gives a radius of 180 against corners at about 156.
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
    // The sum of the two halves is never less than the distance to a corner in plan: halves of 300
    // and 400 give 700 against 500, which leaves room for the pad's height.
    m.radius = int16_t(x + y);
    type.models = {m};
    // The pad is met through its top face alone, so any sphere the caller asked for is dropped.
    type.sphere = 0;
    type.flags |= DEF_BUCKET_16;
    const uint32_t def = lv.type(type);
    // The definition's word at 12 leads to its model table, and the table's first entry is the
    // model that lv.type has just placed. The face mesh hangs on that model, so it can be attached
    // only once the type exists.
    const uint32_t table = rd32(lv.w.image().data() + def + 12);
    const uint32_t model0 = rd32(lv.w.image().data() + table);
    // Two triangles split the top along the diagonal from (-x, -y) to (x, y). Both run
    // counter-clockwise seen from above, so their normals agree; turning one round would make it
    // face the other way.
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
        // Each colour's model carries a box of its own, so the slab stays solid whichever model
        // the object shows.
        writeModelCollision(lv.w, models.back(), {{0, 0, writeBoxList(lv.w, {solid})}});
    }
    setObjectDefModels(lv.w, def, models, {});
    return def;
}

// The first word of a pair goes into the low half: {1, 2, 3} becomes 0x00020001 and 0x00000003.
// The casts to uint16_t keep a negative low word from spreading its sign over the high half.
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
    // Events of one frame keep the order of `holds`. For one key held 10 to 20 and then 20 to 30,
    // the release at 20 comes before the new press; with the holds listed the other way round the
    // release would come last.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The comment goes in as it stands, so it must be empty or end with its own line break, or the
    // first event would run on behind it.
    std::string s = comment;
    for (const auto& e : events)
        s += std::to_string(e.first) + " " + e.second + "\n";
    return s;
}

// The button is stood on: its box lies in the buckets the hero's ground probe reaches.
const std::array<DemoEndTvType, 5> kDemoEndTvTypes = {{
    {"tvend___", 0, "tvend___"},
    {"etvbutn_", DEF_BUCKET_16 | DEF_EFFECT_HANDLES, "etvbutn_"},
    {"remred__", 0, "remred__"},
    {"tvscrho_", 0, "tvscrho_"},
    {"remrfx__", 0, ""},
}};

void demoButtonPlateModels(ImageWriter& w, uint32_t def, int16_t half, int16_t nearY, int16_t farY, int16_t floorZ,
                           int16_t radius) {
    const uint32_t plate = endTvBox(w, {int16_t(-half), nearY, floorZ},
                                    {half, farY, int16_t(floorZ + kDemoEndTvPlateHeight)}, kEndTvPlate, radius);
    BoxSpec box;
    box.min = {int16_t(-half), nearY, int16_t(floorZ + kDemoEndTvPlateBoxBottom)};
    box.max = {half, farY, int16_t(floorZ + kDemoEndTvPlateHeight)};
    box.tag = 1;
    writeModelCollision(w, plate, {{0, 0, writeBoxList(w, {box})}});
    // The pressed plate is drawn only 6 high but keeps the raised plate's box, so what the ground
    // probe meets does not change when the plate switches from model 0 to model 1.
    const uint32_t pressed =
        endTvBox(w, {int16_t(-half), nearY, floorZ}, {half, farY, int16_t(floorZ + 6)}, kEndTvDarkGrey, radius);
    writeModelCollision(w, pressed, {{0, 0, writeBoxList(w, {box})}});
    setObjectDefModels(w, def, {plate, pressed}, {});
}

void demoEndTvWrite(ImageWriter& w, const std::array<uint32_t, 5>& defs, uint32_t tv, uint16_t remote,
                    int16_t plateHalfWidth) {
    setObjectDefModels(w, defs[0], {endTvBox(w, {-320, -140, 0}, {320, 140, 1000}, kEndTvGrey, 1100)}, {});

    demoButtonPlateModels(w, defs[1], plateHalfWidth, kDemoEndTvPlateNear, kDemoEndTvPlateFar, 0, 800);

    // The red remote is a slim one: the tally shows the level's remotes with this model, seen from above
    // and spinning, in a row just over its red-remote line, and a wider one reached the line.
    setObjectDefModels(w, defs[2],
                       {endTvBox(w, {-24, -12, -60}, {24, 12, 60}, kEndTvRed, 120),
                        endTvBox(w, {-24, -12, -60}, {24, 12, 60}, kEndTvTakenGrey, 120)},
                       {});
    // The slab runs from y -152 to -146, just ahead of the television's front at -140, which keeps
    // it clear of that face as long as both stand at the same y.
    setObjectDefModels(w, defs[3],
                       {endTvBox(w, {-260, -152, -240}, {260, -146, 240}, kEndTvScreenBlue, 400)}, {});
    setObjectDefModels(w, defs[4], {placeModel(w, effectCardSpec(12, kEndTvSparkRed))}, {});

    demoEndTvBlock(w, tv, remote);
}

void demoEndTvBlock(ImageWriter& w, uint32_t tv, uint16_t remote, uint16_t gate) {
    // Its remote's bit, a word not read, the gate's logic variable, the gate-open word (closed).
    const uint32_t params = w.place(8);
    w.put16(params + 0, remote);
    w.put16(params + 4, gate);
    w.pointer(tv + 32, params);
}

int32_t demoMissions(const char* level) {
    const int32_t index = levelFindByName(level);
    // A level the table does not know counts as one mission. The clamp turns a count of 0 into 1
    // and a count of 5 into 3, so later lookups in kDemoMissionTvs stay in range.
    return index < 0 ? 1 : std::clamp<int32_t>(levelRedRemoteCount(index), 1, kDemoMissionsMax);
}

uint32_t demoEndTv(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at, int16_t yaw, int32_t missions,
                   int16_t plateHalfWidth) {
    std::array<uint32_t, 5> defs{};
    for (size_t i = 0; i < defs.size(); ++i) {
        ScriptTypeSpec t;
        t.name = kDemoEndTvTypes[i].name;
        t.script = kDemoEndTvTypes[i].script;
        t.flags = kDemoEndTvTypes[i].flags;
        t.box = 0; // the models are written below
        // demoEndTvWrite picks its models by index, so the definitions must stay in
        // kDemoEndTvTypes' order.
        defs[i] = lv.type(t);
    }
    const uint32_t tv = lv.place(defs[0], at[0], at[1], at[2]);
    lv.w.putI16(tv + 12, yaw);
    demoEndTvWrite(lv.w, defs, tv, 0, plateHalfWidth);
    if (missions < 2) return 1;
    // The further missions' televisions, each gated by its own logic variable and opened by its hint's
    // signal (in place of the level's start signal).
    const int32_t further = std::min(missions, kDemoMissionsMax);
    for (int32_t m = 2; m <= further; ++m) {
        // This `at` hides the parameter: from here on the place and the facing come from the
        // mission table. Mission 3 reads entry 1, and so gets gate variable 30 and remote bit 2.
        const DemoMissionTv& at = kDemoMissionTvs[size_t(m - 2)];
        const uint32_t tvAt = lv.place(defs[0], at.x, demoMissionTvY(m, plateHalfWidth), kDemoStart[2]);
        lv.w.putI16(tvAt + 12, at.yaw);
        demoEndTvBlock(lv.w, tvAt, uint16_t(m - 1), at.logic);
        const uint32_t open = lv.signal(
            SignalStream().cmd(EV_LOGIC_VALUE, {SignalArg::word(at.logic), SignalArg::word(1)}).cmd(EV_END));
        // The hint signals are 4-byte pointers indexed by the mission's number, so mission 2's
        // lies 8 bytes in and the slots for 0 and 1 are left alone.
        lv.w.pointer(lv.root + lvh::kHintSignals + 4 * uint32_t(m), open);
    }
    return uint32_t(further);
}

// These televisions face across the walk, so a plate's half width lies along y. With a half width
// of 220, mission 2's television stands 160 before the start and its plate runs from -380 to +60
// around it; mission 3's stands 300 past the start, its plate from +80 to +520.
int16_t demoMissionTvY(int32_t mission, int16_t plateHalfWidth) {
    // Mission 2's plate ends kDemoMissionPlateReach past the start, under the hero; mission 3's begins
    // kDemoMissionPlateGap past that.
    return mission < 3
               ? int16_t(kDemoStart[1] + kDemoMissionPlateReach - plateHalfWidth)
               : int16_t(kDemoStart[1] + kDemoMissionPlateReach + kDemoMissionPlateGap + plateHalfWidth);
}

std::string demoMissionWalk(int32_t mission) {
    if (mission < 3)
        return demoKeyScript("# Mission " + std::to_string(mission) + ": the hero starts on its television's plate.\n",
                             {{"0x0D", kDemoMissionEnter, kDemoMissionEnter + 2}});
    return demoKeyScript("# Mission " + std::to_string(mission) +
                             ": once its remote has grown, the hero walks up off the plate he starts on onto its\n"
                             "# television's plate.\n",
                         {{"W", kDemoMission3WalkFrom, kDemoMission3WalkTo},
                          {"0x0D", kDemoMission3Enter, kDemoMission3Enter + 2}});
}

// The run lasts ten frames past the press of ENTER, 130 frames for mission 2 and 210 for mission
// 3, so the key's release two frames after the press still falls within it.
uint32_t demoMissionFrames(int32_t mission) {
    return mission < 3 ? kDemoMissionFrames : kDemoMission3Enter + 10;
}

// Only these lines are sorted among themselves. For the joined script to stay in frame order, the
// earliest key here must not come before the last event of the walk it is appended to.
std::string demoEndTvWalk(uint32_t from, uint32_t to, uint32_t enter, std::vector<DemoKeyHold> steer) {
    steer.push_back({"W", from, to});
    steer.push_back({"0x0D", enter, enter + 2});
    return demoKeyScript("", steer);
}
