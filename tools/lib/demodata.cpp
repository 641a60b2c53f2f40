#include "tools/lib/demodata.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>

#include "game/audio/cdmusic.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/pad.h"
#include "game/events/commands.h"
#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/render/worldtree.h"
#include "platform/sound/soundfile.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demo_hud.h"
#include "tools/lib/demo_voice.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/jamwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/sagwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"
#include "tools/lib/tadwriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/voicetablewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

constexpr uint32_t kPlacementBytes = 48;
constexpr uint32_t kKeySetBytes = 64;
constexpr uint32_t kFogTableEntries = 3464;

std::string padded(const std::string& name) {
    std::string s = name.substr(0, 8);
    s.resize(8, '_');
    return s;
}

uint32_t keyTrack(ImageWriter& w, const std::vector<std::array<int16_t, 4>>& keys) {
    const uint32_t arr = w.place(uint32_t(32 * keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint32_t k = arr + uint32_t(32 * i);
        for (int a = 0; a < 4; ++a)
            w.putI16(k + 2 * uint32_t(a), keys[i][size_t(a)]);
    }
    const uint32_t t = w.place(8);
    w.pointer(t, arr);
    w.put16(t + 4, uint16_t(keys.size()));
    return t;
}

} // namespace

LevelSpec demoLevelSpec() {
    LevelSpec s;
    s.theme = "demo____";
    s.start[0] = 0;
    s.start[1] = -600;
    s.start[2] = 200;
    LevelTypeSpec intro{"intro___", 0, 0, 6000, 8000, 4000, {{0, 0, 0, 0, {}}}, {}};
    LevelTypeSpec crate{
        "crate___", 0x8 | 0x10, 0, 6000, 8000, 4000, {{-300, 200, 0, 0, {}}, {300, 200, 0, 0, {}}}, {}};
    LevelTypeSpec coin{"coin____", 0x10, 0, 6000, 8000, 4000, {{0, 400, 64, 0x4, {}}}, {}};
    LevelTypeSpec lift{"lift____",
                       0x8,
                       0,
                       6000,
                       8000,
                       4000,
                       {{0, 800, 0, 0, {{30, 0, 800, 0}, {30, 0, 800, 300}, {0, 0, 800, 0}}}}, {}};
    s.types = {intro, crate, coin, lift};
    return s;
}

namespace {

// Image offsets of the records a level spec lays out.
struct LevelRecords {
    uint32_t root = 0;
    std::vector<uint32_t> defs;       // one per type, in spec order
    std::vector<uint32_t> placements; // in spec order
};

// The LevelHeader, the types and their placements; the fog table is left to the caller.
LevelRecords writeLevelRecords(ImageWriter& w, const LevelSpec& spec) {
    LevelRecords out;
    const uint32_t root = w.place(lvh::kBytes);
    out.root = root;
    w.putI16(root + lvh::kStartX + 0, spec.start[0]);
    w.putI16(root + lvh::kStartX + 2, spec.start[1]);
    w.putI16(root + lvh::kStartX + 4, spec.start[2]);
    w.putI16(root + lvh::kStartHeading, spec.startHeading);
    w.put16(root + lvh::kFogNear, spec.fogNear);
    w.put16(root + lvh::kFogFar, spec.fogFar);
    for (uint32_t i = 0; i < 3; ++i) {
        w.put8(root + lvh::kClearColour + i, spec.clearColour[i]);
        w.put8(root + lvh::kWorldFarColour + i, spec.worldFarColour[i]);
        w.put8(root + lvh::kObjectFarColour + i, spec.objectFarColour[i]);
    }
    w.put32(root + lvh::kLevelFlags, spec.levelFlags);
    w.pointer(root + lvh::kTheme, w.placeString(padded(spec.theme)));

    uint32_t placementCount = 0;
    for (const LevelTypeSpec& t : spec.types)
        placementCount += uint32_t(t.placements.size());
    const uint32_t placements = placementCount != 0 ? w.place(kPlacementBytes * placementCount) : 0;
    uint32_t next = placements;
    for (const LevelTypeSpec& t : spec.types) {
        const uint32_t d = placeObjectDef(w, t.name, t.script, t.flags, t.flags2, t.spawnRadius, t.cullDistance,
                                          t.altCullDistance);
        for (const LevelTypeContents& c : spec.contents) {
            if (c.name != t.name) continue;
            std::vector<uint32_t> models;
            for (const ModelSpec& m : c.models)
                models.push_back(placeModel(w, m));
            std::vector<uint32_t> animations;
            for (const AnimationSpec& a : c.animations)
                animations.push_back(placeAnimation(w, a));
            if (!models.empty()) setObjectDefModels(w, d, models, animations);
            if (c.typeData) w.pointer(d + 28, c.typeData(w));
        }
        out.defs.push_back(d);
        for (const LevelPlacementSpec& p : t.placements) {
            w.pointer(next + 0, d);
            w.putI16(next + 16, p.x);
            w.putI16(next + 18, p.y);
            w.putI16(next + 20, p.z);
            w.put32(next + 28, p.flags);
            if (!p.keys.empty()) {
                const uint32_t ks = w.place(kKeySetBytes);
                w.pointer(ks, keyTrack(w, p.keys));
                w.pointer(next + 40, ks);
            }
            out.placements.push_back(next);
            next += kPlacementBytes;
        }
    }
    w.put32(root + lvh::kPlacementCount, placementCount);
    if (placementCount != 0) w.pointer(root + lvh::kPlacements, placements);
    // The ObjectDef list ends with an entry holding the list's own address.
    const uint32_t list = w.place(uint32_t(4 * out.defs.size() + 4));
    for (size_t i = 0; i < out.defs.size(); ++i)
        w.pointer(list + uint32_t(4 * i), out.defs[i]);
    w.pointer(list + uint32_t(4 * out.defs.size()), list);
    w.pointer(root + lvh::kObjectDefs, list);
    return out;
}

// The laid-out records named by type, as the parts find them.
DemoLevelRecords namedRecords(const LevelSpec& spec, const LevelRecords& level) {
    DemoLevelRecords named;
    named.root = level.root;
    size_t next = 0;
    for (size_t i = 0; i < spec.types.size(); ++i) {
        named.defs[spec.types[i].name] = level.defs[i];
        std::vector<uint32_t>& own = named.placements[spec.types[i].name];
        for (size_t k = 0; k < spec.types[i].placements.size(); ++k)
            own.push_back(level.placements[next++]);
    }
    return named;
}

} // namespace

std::vector<uint8_t> levelImageFile(const LevelSpec& spec) {
    return levelImageFileWithParts(spec, {});
}

std::vector<uint8_t> levelImageFileWithParts(LevelSpec spec, const std::vector<DemoLevelPart>& parts) {
    for (const DemoLevelPart& part : parts)
        part.addTypes(spec);
    ImageWriter w;
    const LevelRecords level = writeLevelRecords(w, spec);
    if (!parts.empty()) {
        const DemoLevelRecords named = namedRecords(spec, level);
        for (const DemoLevelPart& part : parts)
            part.write(w, named);
    }
    w.pointer(level.root + lvh::kFogTable, w.place(2 * kFogTableEntries));
    w.putI32(level.root + lvh::kPitDepth, spec.pitDepth);
    if (!spec.checkpoints.empty()) {
        const uint32_t list = w.place(uint32_t(8 * spec.checkpoints.size()));
        for (size_t i = 0; i < spec.checkpoints.size(); ++i)
            for (uint32_t k = 0; k < 3; ++k)
                w.putI16(list + uint32_t(8 * i) + 2 * k, spec.checkpoints[i][k]);
        w.put32(level.root + lvh::kCheckpointCount, uint32_t(spec.checkpoints.size()));
        w.pointer(level.root + lvh::kCheckpoints, list);
    }
    if (!spec.world.leaves.empty()) {
        const uint32_t tree = writeWorldMesh(w, spec.world);
        writeWorldCollision(w, tree);
        w.pointer(level.root + lvh::kWorld, tree);
    }
    return w.file();
}

std::vector<uint8_t> demoTexturePackFile() {
    TexturePackWriter pack;
    std::vector<Rgba> checker(16 * 16);
    std::vector<Rgba> stripes(16 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool dark = ((x / 4) + (y / 4)) % 2 != 0;
            checker[size_t(y * 16 + x)] = dark ? Rgba{60, 60, 90, 255} : Rgba{200, 200, 220, 255};
            stripes[size_t(y * 16 + x)] =
                (y / 2) % 2 != 0 ? Rgba{220, 120, 40, 255} : Rgba{250, 220, 90, 255};
        }
    }
    pack.add(makeTexture(10, 4, 4, 3, checker)); // RGB 565, 16 x 16
    pack.add(makeTexture(12, 4, 4, 3, stripes)); // ARGB 4444, 16 x 16
    return pack.file();
}

namespace {

// ObjectDef flags of the demo types.
constexpr uint32_t kDefBurstAtDeath = 0x8000;  // killed with reaction 1: the model burst
constexpr uint32_t kDef2DeathReaction = 0x100; // a kill runs the death reaction at once
constexpr int16_t kDemoStartHeading = 2048;    // along +y, down the corridor
constexpr int16_t kFigureY = kDemoStart[1] + 1100;
constexpr int16_t kBombX = kDemoStart[0] - 120;
constexpr int16_t kBombY = kDemoStart[1] + 600;
// The bomb rises for 56 frames and bursts when its keys end, a few frames before the golden frame.
constexpr int16_t kBombRise = 56;
constexpr uint8_t kFogColour[3] = {90, 100, 120};

} // namespace

void writeWorldCollision(ImageWriter& w, uint32_t worldTree) {
    const auto word = [&w](uint32_t at) { return rd32(w.image().data() + at); };
    const auto half = [&w](uint32_t at) { return rdI16(w.image().data() + at); };
    const uint32_t vertices = word(worldTree + world::kVertices);
    const auto vertex = [&](uint32_t polygon, uint32_t field) {
        const uint32_t v =
            vertices + uint32_t(rd16(w.image().data() + polygon + field)) * world::kVertexBytes;
        return Vec3i16{half(v), half(v + 2), half(v + 4)};
    };
    NormalTableSpec table;
    std::vector<uint32_t> nodes{word(worldTree + world::kDrawRoot)};
    while (!nodes.empty()) {
        const uint32_t node = nodes.back();
        nodes.pop_back();
        const uint16_t flags = rd16(w.image().data() + node + world::kNodeFlags);
        if (flags & world::NODE_INTERNAL) {
            for (const uint32_t child : {word(node + world::kNodeFront), word(node + world::kNodeBack)})
                if (child != 0) nodes.push_back(child);
            continue;
        }
        const uint32_t polygons = word(node + world::kLeafPolygons);
        for (int16_t i = 0; i < half(node + world::kLeafPolyCount); ++i) {
            const uint32_t p = polygons + uint32_t(i) * world::kPolygonBytes;
            writePolygonNormals(w, p, vertex(p, world::kPolyA), vertex(p, world::kPolyB),
                                vertex(p, world::kPolyC), table);
        }
    }
    setWorldNormals(w, worldTree, writeNormalTable(w, table));
}

namespace {

uint32_t boxModel(ImageWriter& w, int16_t half, uint32_t colour, uint8_t flags) {
    ModelSpec box;
    addBoxSegment(box, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, flags,
                  -1);
    box.radius = int16_t(half * 2);
    return placeModel(w, box);
}

// The level's types, in this order, with their placements: "figure__", "crate___" (shadow caster),
// "bomb____", and the effect types "shadow3_" (the shadow of types that ask for one) and "whack___" (the
// burst model of a hit). It has no "intro___" type, which would keep the HUD from showing the hero's
// counts at the start and the collect counts all through the level.
LevelSpec demoMapSpec() {
    LevelSpec s;
    // A theme in which the switch and the hint sign have scripts.
    s.theme = "horror__";
    for (int k = 0; k < 3; ++k) {
        s.start[k] = kDemoStart[k];
        s.clearColour[k] = s.worldFarColour[k] = s.objectFarColour[k] = kFogColour[k];
    }
    s.startHeading = kDemoStartHeading;
    s.pitDepth = kDemoPitDepth;
    s.fogNear = 1500;
    s.fogFar = 7000;
    const int16_t x = kDemoStart[0];
    const LevelTypeSpec figure{
        "figure__",
        0,
        0,
        6000,
        8000,
        4000,
        {{int16_t(x - 300), kFigureY, 0, 0, {}}, {int16_t(x + 300), kFigureY, 0, 0, {}}}, {}};
    const LevelTypeSpec crate{"crate___",
                              DEF_CASTS_SHADOW,
                              0,
                              6000,
                              8000,
                              4000,
                              {{kDemoCratePosition[0], kDemoCratePosition[1], kDemoCratePosition[2], 0, {}}}, {}};
    const LevelTypeSpec bomb{
        "bomb____",
        DEF_KILL_AT_KEYS_END | kDefBurstAtDeath,
        kDef2DeathReaction | DEF2_ANIM_SOUNDS,
        6000,
        8000,
        4000,
        {{kBombX, kBombY, 40, 0, {{kBombRise, kBombX, kBombY, 40}, {0, kBombX, kBombY, 240}}}}, {}};
    const LevelTypeSpec shadow{"shadow3_", 0, 0, 6000, 8000, 4000, {}, {}};
    const LevelTypeSpec whack{"whack___", 0, 0, 6000, 8000, 4000, {}, {}};
    const LevelTypeSpec chime{"chime___",
                              0,
                              DEF2_ANIM_SOUNDS,
                              6000,
                              8000,
                              4000,
                              {{kDemoChimePosition[0], kDemoChimePosition[1], kDemoChimePosition[2], 0, {}}},
                              {}};
    // Down the corridor, out of reach of the start: a switch that raises a door, and a hint sign.
    const LevelTypeSpec lever{"switch__", DEF_BUCKET_16, 0, 6000, 8000, kDemoScriptReach,
                              {{kDemoSwitchAt[0], kDemoSwitchAt[1], kDemoSwitchAt[2], 0, {}}}, "onoff___"};
    const LevelTypeSpec door{"door____",
                             DEF_KEYS_NO_START | DEF_KEYS_STOP_AT_END,
                             0,
                             6000,
                             8000,
                             kDemoScriptReach,
                             {{kDemoDoorAt[0], kDemoDoorAt[1], kDemoDoorAt[2], 0,
                               {{kDemoDoorRise, kDemoDoorAt[0], kDemoDoorAt[1], kDemoDoorAt[2]},
                                {0, kDemoDoorAt[0], kDemoDoorAt[1], int16_t(kDemoDoorAt[2] + 400)}}}},
                             {}};
    const LevelTypeSpec hint{"hint____", DEF_BUCKET_16, 0, 6000, 8000, kDemoScriptReach,
                             {{kDemoHintAt[0], kDemoHintAt[1], kDemoHintAt[2], 0, {}}}, "qmark___"};
    s.types = {figure, crate, bomb, shadow, whack, chime, lever, door, hint};
    for (const DemoLevelPart& part : demoLevelParts())
        part.addTypes(s);
    return s;
}

// A sound event record of the plain layout: type, SoundId, range, volume, no variations, repeat delay.
uint32_t ambientSound(ImageWriter& w, uint8_t type, uint16_t id, uint16_t range, uint8_t volume,
                      uint16_t repeat) {
    const uint32_t r = w.place(16);
    w.put8(r, type);
    w.put16(r + 2, id);
    w.put16(r + 4, range);
    w.put8(r + 6, volume);
    w.put16(r + 12, repeat);
    return r;
}

// An ObjectDef's list of up to four sound event records, ended by a null pointer.
uint32_t soundEventList(ImageWriter& w, const std::vector<uint32_t>& records) {
    const uint32_t list = w.place(16);
    for (size_t i = 0; i < records.size() && i < 4; ++i)
        w.pointer(list + 4 * uint32_t(i), records[i]);
    return list;
}

// The switch's parameters (one linked door, mode 0, a signal that prints a line) and the hint sign's
// panel; the models of the three, the switch and the sign with a collision sphere to strike.
void writeDemoScriptObjects(ImageWriter& w, const DemoLevelRecords& level) {
    using A = SignalArg;
    const uint32_t switchDef = level.def("switch__"), doorDef = level.def("door____"), hintDef = level.def("hint____");
    const uint32_t switchAt = level.placementsOf("switch__")[0];
    const uint32_t doorAt = level.placementsOf("door____")[0];
    const uint32_t hintAt = level.placementsOf("hint____")[0];
    const auto collidable = [&w](int16_t half, uint32_t colour) {
        const uint32_t model = boxModel(w, half, colour, 0);
        CollisionSphereSpec sphere;
        sphere.radius = uint16_t(half * 2);
        writeModelCollision(w, model, {{writeSphereSet(w, {sphere}), 0, 0}});
        return model;
    };
    setObjectDefModels(w, switchDef, {collidable(40, 0x2020C020)}, {});
    setObjectDefModels(w, doorDef, {boxModel(w, 120, 0x20406080, 0)}, {});
    setObjectDefModels(w, hintDef, {collidable(50, 0x2030D0F0)}, {});

    const uint32_t opened = w.placeString(kDemoDoorText);
    const uint32_t signal = placeSignal(
        w, SignalStream().cmd(EV_PRINT, {A::pair(kDemoDoorTextAt[0], kDemoDoorTextAt[1]), A::pair(90, 21), A::at(opened)})
               .cmd(EV_END));
    const uint32_t switchParams = w.place(16);
    w.putI16(switchParams + 0, 1);
    w.putI16(switchParams + 2, 0);
    w.pointer(switchParams + 4, doorAt);
    w.put32(switchParams + 8, 666);
    w.pointer(switchParams + 12, signal);
    w.pointer(switchAt + 32, switchParams);

    const uint32_t lines[2] = {w.placeString(kDemoHintLines[0]), w.placeString(kDemoHintLines[1])};
    const uint32_t hintParams = w.place(12 + 8 * 2);
    const int16_t box[6] = {10, 70, 90, 92, 150, 2};
    for (uint32_t k = 0; k < 6; ++k)
        w.putI16(hintParams + 2 * k, box[k]);
    for (uint32_t i = 0; i < 2; ++i) {
        w.putI16(hintParams + 12 + 8 * i, 14);
        w.putI16(hintParams + 14 + 8 * i, int16_t(74 + 8 * i));
        w.pointer(hintParams + 16 + 8 * i, lines[i]);
    }
    w.pointer(hintAt + 32, hintParams);
}

// The level's start signal: a greeting for the first frames, a height trigger above the start that
// prints a line when the hero rises through it, and a short scripted jump that takes the hero there.
uint32_t writeDemoStartSignal(ImageWriter& w) {
    using A = SignalArg;
    const uint32_t greeting = w.placeString(kDemoGreeting);
    const uint32_t heightText = w.placeString(kDemoHeightText);
    const uint32_t rising = placeSignal(
        w, SignalStream()
               .cmd(EV_PRINT, {A::pair(kDemoHeightTextAt[0], kDemoHeightTextAt[1]), A::pair(90, 21), A::at(heightText)})
               .cmd(EV_END));
    SignalStream start;
    start.cmd(EV_PRINT, {A::pair(kDemoGreetingAt[0], kDemoGreetingAt[1]), A::pair(kDemoGreetingFrames, 20), A::at(greeting)})
        .cmd(EV_SET_Z_SIGNAL, {A::pair(0, kDemoTriggerZ), A::at(rising), A::word(0)})
        .cmd(EV_SOUND_START_SEQUENCE, {A::word(0), A::word(0)})
        .cmd(EV_STOP_PLAYER_CONTROL)
        .cmd(EV_SET_PLAYER_CONTROL, {A::word(20), A::word(PAD_JUMP)})
        .cmd(EV_START_PLAYER_CONTROL)
        .cmd(EV_END);
    return placeSignal(w, start);
}

} // namespace

DemoLevelFiles demoLevelFiles() {
    const LevelSpec spec = demoMapSpec();
    ImageWriter w;
    const LevelRecords level = writeLevelRecords(w, spec);
    w.putI32(level.root + lvh::kPitDepth, spec.pitDepth);
    const uint32_t figureDef = level.defs[0], crateDef = level.defs[1], bombDef = level.defs[2],
                   shadowDef = level.defs[3], whackDef = level.defs[4], chimeDef = level.defs[5];

    TexturePackWriter pack;
    const DemoWorld world = writeDemoWorld(w, level.root, pack);
    addDemoHudSheet(pack);
    writeWorldCollision(w, world.worldTree);
    // Every placement in one instance leaf around the near end of the corridor: the visibility walk
    // spawns each one once it is within its type's spawn radius of the camera.
    std::vector<uint32_t> placements(level.placements.begin(), level.placements.end());
    // The leaf holds the whole corridor.
    const uint32_t instances = writeInstanceLeaf(w, {0, -8192, 300, 8400}, placements, {});
    w.pointer(world.worldTree + world::kInstanceRoot, instances);

    placeJointedFigure(w, figureDef);
    setObjectDefModels(w, crateDef, {boxModel(w, 60, 0x2030A0E0, 0)}, {});
    setObjectDefModels(w, bombDef, {boxModel(w, 40, 0x202060F0, 0)}, {});
    // The shadow is the type's second model: an opaque dark disc whose triangles are sorted by their
    // average depth, so that the floor tile under its far rim is not drawn over it.
    ModelSpec discSpec = shadowDiscSpec(260, 0x20302828, 16);
    for (ModelPolygonSpec& p : discSpec.polygons)
        p.flags |= POLY_AVG_BUCKET;
    const uint32_t disc = placeModel(w, discSpec);
    setObjectDefModels(w, shadowDef, {disc, disc}, {});
    setObjectDefModels(w, whackDef, {placeModel(w, effectCardSpec(16, 0x2040D0FF, POLY_UNLIT))}, {});

    // One light set: a warm key light from the upper left behind the camera, a cool fill from the right.
    LightSetSpec lights{};
    lights.directions = {{{-2048, -2896, -2048}, {2896, -1024, -1024}, {0, 0, 0}}};
    lights.colours = {{{3600, 900, 0}, {3000, 1400, 0}, {2400, 2200, 0}}};
    w.pointer(level.root + lvh::kLightBlock, placeLightBlock(w, {0x40, 0x40, 0x48}, {lights}));
    w.pointer(level.root + lvh::kStartSignal, writeDemoStartSignal(w));
    // The chime repeats at once and every kDemoChimeRepeat frames (type 5); the bomb bursts with a sound
    // when it dies (type 8 on its death bit).
    w.pointer(chimeDef + 40, soundEventList(w, {ambientSound(w, 5, kDemoChimeSound, kDemoChimeRange, 110,
                                                                kDemoChimeRepeat)}));
    w.pointer(bombDef + 40, soundEventList(w, {ambientSound(w, 8, kDemoBurstSound, 3000, 120, 0)}));
    const DemoLevelRecords named = namedRecords(spec, level);
    writeDemoScriptObjects(w, named);
    for (const DemoLevelPart& part : demoLevelParts())
        part.write(w, named);
    return {w.file(), pack.file()};
}

std::vector<uint8_t> heroModelFile() {
    // The hero with its state animations (the body leans forward through each, the jump swings the tail
    // up, the whips spin him round with the tail thrown out), drawn by the animated models' path, which
    // leaves out the segments the update empties.
    HeroSpec spec = heroStatesSpec();
    // His body sphere and body part ride on the upright root, not on the body segment that leans and
    // spins: things he walks into push him from where he stands, however his drawn body tips. The
    // body sphere rides above the corridor's step (64 high), so that the hero walks up onto it.
    spec.spheres[kHeroBodySegment].clear();
    spec.spheres[kHeroRootSegment] = {CollisionSphereSpec{0x2000, 0, 0, {0, 0, 150}, 80}};
    // Its body part: the box that a launch pad's sphere meets (a pad answers no sphere).
    addHeroBodyBox(spec, kHeroRootSegment);
    // A bounce pad holds the demo hero (it flies on with the pad's speed factor) rather than raising it.
    spec.holdLaunch = 1;
    return heroModelFile(spec);
}

DemoMovieFiles demoMovieFiles() {
    DemoMovieFiles m;
    m.video = jamSampleMovie(kDemoMovieWidth, kDemoMovieHeight, kDemoMovieFrames);
    // A rising tone that fades out, as long as the pictures (a frame lasts 1/15 s).
    const size_t n = size_t(kDemoMovieRate) * kDemoMovieFrames / 15;
    std::vector<int16_t> tone(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        phase += 2 * 3.14159265358979 * (330 + 330 * t) / kDemoMovieRate;
        tone[i] = int16_t(9000 * (1 - t) * std::sin(phase));
    }
    m.sound = sagFile(kDemoMovieRate, tone);
    return m;
}

std::vector<uint8_t> demoSoundBankFile() {
    constexpr uint32_t kRate = 11025;
    // The chime: 880 Hz with its octave, fading over 0.4 s, as PCM. Its last 50 ms are a half-cosine
    // release that reaches silence at its end, so that it stops without a click.
    std::vector<uint8_t> chime(kRate * 2 / 5 * 2);
    const uint32_t chimeFrames = uint32_t(chime.size() / 2);
    for (uint32_t i = 0; i < chimeFrames; ++i) {
        const double t = double(i) / kRate;
        const double left = double(chimeFrames - i) / kRate;
        const double release = left >= 0.05 ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * left / 0.05);
        const double v = 9000.0 * std::exp(-6.0 * t) * release *
                         (std::sin(2 * M_PI * 880 * t) + 0.4 * std::sin(2 * M_PI * 1760 * t));
        const auto s = uint16_t(int16_t(std::lround(v)));
        chime[2 * i] = uint8_t(s);
        chime[2 * i + 1] = uint8_t(s >> 8);
    }
    // The burst: falling noise over 0.3 s, as IMA ADPCM.
    std::vector<int16_t> burst(kRate * 3 / 10);
    uint32_t seed = 1;
    for (size_t i = 0; i < burst.size(); ++i) {
        seed = seed * 214013 + 2531011;
        const double noise = double(int32_t((seed >> 16) & 0x7FFF) - 16384) / 16384.0;
        burst[i] = int16_t(std::lround(12000.0 * noise * std::exp(-10.0 * double(i) / kRate)));
    }
    TadWriter bank;
    bank.addPcm(kDemoChimeSound & 0xFF, 0, soundPcmFormat(kRate, 1, 16), chime);
    bank.addAdpcm(kDemoBurstSound & 0xFF, 0, kRate, burst);
    return bank.file();
}

std::vector<int16_t> demoMusicTrack(int32_t track) {
    // A slow arpeggio in A minor, moved to the track's key (each track a fourth above the one before,
    // folded into -5..+6 semitones) and started at a note of the track's own.
    constexpr double kNotes[kDemoMusicNotes] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63, 220.0, 196.0};
    constexpr double kAttack = 0.02, kRelease = 0.05; // seconds
    const double key = std::pow(2.0, double((track * 5) % 12 - 5) / 12.0);
    std::vector<int16_t> out(size_t(kDemoMusicNoteSamples) * kDemoMusicNotes);
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t note = (i / kDemoMusicNoteSamples + size_t(track)) % kDemoMusicNotes;
        const size_t k = i % kDemoMusicNoteSamples;
        const double t = double(k) / kDemoMusicRate;
        // Seconds to the note's end (the first sample of the next): the release is a half cosine that
        // reaches silence there, so the note ends without a step and the next starts from silence.
        const double left = double(kDemoMusicNoteSamples - k) / kDemoMusicRate;
        const double release = left >= kRelease ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * left / kRelease);
        const double envelope = std::min(1.0, t / kAttack) * std::exp(-3.0 * t) * release;
        out[i] = int16_t(std::lround(6000.0 * envelope * std::sin(2 * M_PI * kNotes[note] * key * t)));
    }
    return out;
}

std::string demoWalkScript() {
    return "# The demo hero walks up the corridor onto the step: W held, then let go.\n" +
           std::to_string(kDemoWalkFirstFrame) + " keydown W\n" +
           std::to_string(kDemoWalkFirstFrame + kDemoWalkFrames) + " keyup W\n";
}

namespace {

struct DataFile {
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
};

bool writeDataFiles(std::span<const DataFile> files, std::string* error) {
    for (const DataFile& f : files)
        if (!writeFileBytes(f.path.string(), f.bytes)) {
            *error = "cannot write " + f.path.string();
            return false;
        }
    return true;
}

} // namespace

namespace {

// An input script's text as the bytes of its file.
std::vector<uint8_t> scriptBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

bool writeDemoData(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* sub : {"level", "audio", "audio/voiceuk", "music", "movie"}) {
        fs::create_directories(fs::path(dir) / sub, ec);
        if (ec) {
            *error = "cannot create " + (fs::path(dir) / sub).string() + ": " + ec.message();
            return false;
        }
    }
    {
        // Every track a level asks for: the level table's (levels 0 to 30) and track 3, which the title,
        // the ending and a level started by a name outside the table play.
        std::set<int32_t> tracks;
        for (int level = 0; level <= kLevelTableRows; ++level) // the last: the first number past the table
            tracks.insert(cdTrackForLevel(uint8_t(level)));
        for (const int32_t track : tracks) {
            PcmClip music;
            music.rate = kDemoMusicRate;
            music.channels = 1;
            music.samples = demoMusicTrack(track);
            char name[16];
            std::snprintf(name, sizeof name, "track%02d.wav", track);
            const std::string path = (fs::path(dir) / "music" / name).string();
            std::string why;
            if (!soundFileWrite(path, music, SoundFileType::Wav, why)) {
                *error = "cannot write " + path + ": " + why;
                return false;
            }
        }
    }
    const DemoLevelFiles level = demoLevelFiles();
    const DemoLevelFiles title = demoTitleFiles();
    const DemoLevelFiles hub = demoHubFiles();
    const DemoMovieFiles movie = demoMovieFiles();
    const DataFile files[] = {
        {fs::path(dir) / "level" / (std::string(kDemoCorridorLevel) + ".dfx"), level.image},
        {fs::path(dir) / "level" / (std::string(kDemoCorridorLevel) + ".vfx"), level.texturePack},
        {fs::path(dir) / "audio" / (std::string(kDemoCorridorLevel) + ".tad"), demoSoundBankFile()},
        {fs::path(dir) / "level" / "map7.dfx", title.image},
        {fs::path(dir) / "level" / "map7.vfx", title.texturePack},
        // The ending: the credits roll over the title's scene (its theme is "credits_" when the game's
        // end loads it).
        {fs::path(dir) / "level" / "map8.dfx", title.image},
        {fs::path(dir) / "level" / "map8.vfx", title.texturePack},
        {fs::path(dir) / "audio" / "map8.tad", demoSoundBankFile()},
        {fs::path(dir) / "level" / (std::string(kDemoHubLevel) + ".dfx"), hub.image},
        {fs::path(dir) / "level" / (std::string(kDemoHubLevel) + ".vfx"), hub.texturePack},
        {fs::path(dir) / "audio" / (std::string(kDemoHubLevel) + ".tad"), demoSoundBankFile()},
        {fs::path(dir) / "loop.input", scriptBytes(demoLoopScript())},
        {fs::path(dir) / "vuz.dfx", heroModelFile()},
        {fs::path(dir) / "font.3df", tex3dfBytes(tex3dfFont(kDemoFontGlyphs))},
        {fs::path(dir) / "movie" / (std::string(kDemoMovieName) + ".jam"), movie.video},
        {fs::path(dir) / "movie" / (std::string(kDemoMovieName) + ".sag"), movie.sound},
        {fs::path(dir) / "audio" / "map7.tad", demoSoundBankFile()},
        {fs::path(dir) / "walk.input", scriptBytes(demoWalkScript())},
        {fs::path(dir) / "exit.input", scriptBytes(demoExitScript())},
        {fs::path(dir) / "game.input", scriptBytes(demoGameScript())},
        {fs::path(dir) / "save.input", scriptBytes(demoSaveScript())},
        {fs::path(dir) / "load.input", scriptBytes(demoLoadScript())},
    };
    if (!writeDataFiles(files, error)) return false;
    // The voice lines of the hub's voice speaker and their table.
    std::vector<VoiceTableLine> table;
    for (const DemoVoiceLine& line : demoVoiceLines()) {
        table.push_back({uint8_t(kDemoSpeakerVoiceCategory), line.name, line.mouth});
        const DataFile sag[] = {{fs::path(dir) / "audio" / "voiceuk" / (line.name + ".sag"), sagFile(kDemoVoiceRate, line.samples)}};
        if (!writeDataFiles(sag, error)) return false;
    }
    const DataFile tableFile[] = {{fs::path(dir) / "audio" / "voiceuk" / "lines.tab", voiceTableFile(table)}};
    if (!writeDataFiles(tableFile, error)) return false;
    // Each themed level: its image and textures, a sound bank and the walk through it.
    for (const DemoThemeLevel& theme : demoThemeLevels()) {
        const DemoLevelFiles level = theme.files();
        const std::string walk = theme.walk();
        const DataFile themeFiles[] = {
            {fs::path(dir) / "level" / (std::string(theme.level) + ".dfx"), level.image},
            {fs::path(dir) / "level" / (std::string(theme.level) + ".vfx"), level.texturePack},
            {fs::path(dir) / "audio" / (std::string(theme.level) + ".tad"), demoSoundBankFile()},
            {fs::path(dir) / (std::string(theme.level) + ".input"), scriptBytes(walk)},
        };
        if (!writeDataFiles(themeFiles, error)) return false;
    }
    return true;
}
