// The demo's small game around the corridor: the title level "map7" and the hub "map5". Both stand in
// the corridor's world (its floor, walls and fog), each with its own objects.
#include <algorithm>
#include <array>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/levelfile.h"
#include "game/core/pad.h"
#include "game/events/commands.h"
#include "game/objects/object.h"
#include "game/render/worldtree.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demo_hud.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"
#include "tools/lib/signalwriter.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

using A = SignalArg;

constexpr int16_t kStartHeading = 2048; // down the corridor, along +y
constexpr uint8_t kFog[3] = {90, 100, 120};
// The title's and the hub's placements at most: the menus' buttons, a television for each themed level
// and the gates.
constexpr uint32_t kDemoMenuLevelPlacements = 160;
// An open television's button: a plate on the floor in front of it (television-local y from
// kTvButtonNear to kTvButtonFar, kTvButtonHalf each way across), clear of the walk's line and of the
// televisions before it.
constexpr int16_t kTvButtonNear = -330, kTvButtonFar = -170, kTvButtonHalf = 120;

} // namespace

namespace {

// What the demo levels share around their world: the big font (the menus' letters), the HUD's pictures
// (but the title's), the fog colours, the collision normals, the first placements in the one instance
// leaf (spawned as the camera comes within reach of its sphere), the light block and, for a level without
// a start signal of its own, one that starts its music (run at the level's start and again at each
// respawn, after the death that stopped it); then the files.
DemoLevelFiles finishWorld(ScriptLevelWriter& lv, uint32_t worldTree, TexturePackWriter& pack,
                           uint32_t placementCount, const std::array<int16_t, 4>& reach, bool hud) {
    ImageWriter& w = lv.w;
    if (!lv.hasStartSignal()) lv.startSignal(lv.signal(demoMusicStart().cmd(EV_END)));
    addDemoBigFont(lv);
    addDemoHudSheet(pack);
    if (hud) addDemoHud(lv);
    for (uint32_t i = 0; i < 3; ++i) {
        w.put8(lv.root + lvh::kClearColour + i, kFog[i]);
        w.put8(lv.root + lvh::kWorldFarColour + i, kFog[i]);
        w.put8(lv.root + lvh::kObjectFarColour + i, kFog[i]);
    }
    writeWorldCollision(w, worldTree);
    std::vector<uint32_t> placements;
    const uint32_t first = rd32(w.image().data() + lv.root + lvh::kPlacements);
    for (uint32_t i = 0; i < placementCount; ++i)
        placements.push_back(first + 48 * i);
    w.pointer(worldTree + world::kInstanceRoot,
              writeInstanceLeaf(w, {reach[0], reach[1], reach[2], uint16_t(reach[3])}, placements, {}));
    LightSetSpec lights{};
    lights.directions = {{{-2048, -2896, -2048}, {2896, -1024, -1024}, {0, 0, 0}}};
    lights.colours = {{{3600, 900, 0}, {3000, 1400, 0}, {2400, 2200, 0}}};
    w.pointer(lv.root + lvh::kLightBlock, placeLightBlock(w, {0x40, 0x40, 0x48}, {lights}));
    return {lv.file(), pack.file()};
}

} // namespace

DemoLevelFiles finishInCorridor(ScriptLevelWriter& lv, uint32_t placementCount, bool closedHall, bool hud) {
    ImageWriter& w = lv.w;
    lv.start(kDemoStart[0], kDemoStart[1], kDemoStart[2]);
    w.putI16(lv.root + lvh::kStartHeading, kStartHeading);
    w.putI32(lv.root + lvh::kPitDepth, kDemoPitDepth);
    TexturePackWriter pack;
    const DemoWorld world = writeDemoWorld(w, lv.root, pack, closedHall);
    return finishWorld(lv, world.worldTree, pack, placementCount, {0, -8192, 300, 8400}, hud);
}

DemoLevelFiles finishInArena(ScriptLevelWriter& lv, uint32_t placementCount, const DemoArena& arena) {
    ImageWriter& w = lv.w;
    lv.start(arena.start[0], arena.start[1], arena.start[2]);
    w.putI16(lv.root + lvh::kStartHeading, arena.startHeading);
    w.putI32(lv.root + lvh::kPitDepth, kDemoPitDepth);
    TexturePackWriter pack;
    const uint32_t tree = writeDemoArenaWorld(w, lv.root, pack, arena.centre[0], arena.centre[1], arena.half);
    return finishWorld(lv, tree, pack, placementCount,
                       {arena.centre[0], arena.centre[1], 300, int16_t(std::min(32000, arena.half * 2))},
                       true);
}

namespace {

// The hub's parts (demoHubParts): their types and placements laid into the level, then their
// records; returns the number of placements they added.
uint32_t addHubParts(ScriptLevelWriter& lv) {
    LevelSpec spec;
    for (const DemoLevelPart& part : demoHubParts())
        part.addTypes(spec);
    DemoLevelRecords named;
    named.root = lv.root;
    uint32_t added = 0;
    for (const LevelTypeSpec& t : spec.types) {
        ScriptTypeSpec type;
        type.name = t.name;
        type.script = t.script;
        type.flags = t.flags;
        type.flags2 = t.flags2;
        type.box = 0; // the part gives its own models
        type.spawnRadius = t.spawnRadius;
        type.cullDistance = t.cullDistance;
        type.altCullDistance = t.altCullDistance;
        const uint32_t def = lv.type(type);
        named.defs[t.name] = def;
        std::vector<uint32_t>& own = named.placements[t.name];
        for (const LevelPlacementSpec& p : t.placements) {
            own.push_back(lv.place(def, p.x, p.y, p.z, p.flags));
            ++added;
        }
    }
    for (const DemoLevelPart& part : demoHubParts())
        part.write(lv.w, named);
    return added;
}

// The logic variable a printed line counts its frames down in: one the hub leaves free (0 to 15 are its
// unlocks, 16 to 20 its gates, 29 the unlock guard). A gate's variable would close the gate again: the
// count ends at 0.
constexpr uint32_t kHubPrintLogic = 24;

uint32_t printSignal(ScriptLevelWriter& lv, const char* text, int16_t x, int16_t y, int16_t frames) {
    const uint32_t t = lv.w.placeString(text);
    return lv.signal(
        SignalStream().cmd(EV_PRINT, {A::pair(x, y), A::pair(frames, kHubPrintLogic), A::at(t)}).cmd(EV_END));
}

// The record a camera-spline event command names: the spline of these keys at its word 10.
uint32_t splineEvent(ScriptLevelWriter& lv, const std::vector<VectorKeySpec>& keys) {
    const uint32_t record = lv.w.place(kEventSplineRecordBytes);
    lv.w.pointer(record + kEventSplinePointer, placeCameraSpline(lv.w, keys));
    return record;
}

// A type of one box model (none for 0) of that half size and colour.
uint32_t boxType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t box,
                 uint32_t colour = 0x2080C0E0) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = colour;
    return lv.type(t);
}

// The hub's gate: a wall across the corridor, kDemoHubGateHeight high, that the hero cannot pass.
uint32_t gateWallType(ScriptLevelWriter& lv) {
    ScriptTypeSpec t;
    t.name = "mapgate_";
    t.script = "mapgate_";
    t.box = 0;
    t.flags = DEF_BUCKET_16 | DEF_KEYS_NO_START | DEF_KEYS_STOP_AT_END;
    const uint32_t def = lv.type(t);
    const std::array<int16_t, 3> lo = {-512, -40, 0}, hi = {512, 40, kDemoHubGateHeight};
    ModelSpec wall;
    addBoxSegment(wall, lo, hi, 0x20806040, 0, -1);
    wall.radius = 1100;
    const uint32_t model = placeModel(lv.w, wall);
    BoxSpec solid;
    solid.min = lo;
    solid.max = hi;
    writeModelCollision(lv.w, model, {{0, 0, writeBoxList(lv.w, {solid})}});
    setObjectDefModels(lv.w, def, {model}, {});
    return def;
}

// A television of the hub: made only near the camera, as the hub's walk passes it. Each brings its label
// and remote icons, and the object pool holds 90 objects: made at the types' usual reach, the
// televisions along a long walk left none for those the walk meets last.
// A boss television is made from further away: the hub puts a hero back from a boss level in front of
// it with the camera some 3000 behind him, and the next boss television, in the same wing or the next,
// must stand made (with its button) as he walks to it. There are four of them.
constexpr int16_t kHubTvSpawnRadius = 2500, kHubTvCullDistance = 3000;
constexpr int16_t kHubBossTvSpawnRadius = 3600, kHubBossTvCullDistance = 4000;
enum class HubTvReach { Usual, Near, Boss };
uint32_t hubTv(ScriptLevelWriter& lv, const std::string& name, HubTvReach reach = HubTvReach::Near) {
    ScriptTypeSpec t = demoTouchableType(name, "lvltv___", 120, 0x20404040);
    if (reach == HubTvReach::Near) {
        t.spawnRadius = kHubTvSpawnRadius;
        t.cullDistance = kHubTvCullDistance;
    } else if (reach == HubTvReach::Boss) {
        t.spawnRadius = kHubBossTvSpawnRadius;
        t.cullDistance = kHubBossTvCullDistance;
    }
    return lv.type(t);
}

// Gives a type two box models of one size: a bright one and a dim one (a pressed button, an icon not
// yet taken).
void twoLooks(ScriptLevelWriter& lv, uint32_t def, int16_t half, uint32_t bright, uint32_t dim) {
    std::vector<uint32_t> models;
    for (const uint32_t colour : {bright, dim}) {
        ModelSpec box;
        addBoxSegment(box, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, 0, -1);
        box.radius = int16_t(half * 2);
        models.push_back(placeModel(lv.w, box));
    }
    setObjectDefModels(lv.w, def, models, {});
}

// A type of a box model per colour (model slot i of colour i), with one collision sphere each: buttons
// whose kind picks a pair of models, the gate's wall.
uint32_t looksType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t half,
                   const std::vector<uint32_t>& colours) {
    const uint32_t def = boxType(lv, name, script, 0);
    std::vector<uint32_t> models;
    for (const uint32_t colour : colours) {
        ModelSpec box;
        addBoxSegment(box, {int16_t(-half), int16_t(-half), int16_t(-half)}, {half, half, half}, colour, 0, -1);
        box.radius = int16_t(half * 2);
        models.push_back(placeModel(lv.w, box));
    }
    setObjectDefModels(lv.w, def, models, {});
    return def;
}

// The save screen: a television menu, the screen ("loadtv__", mode 0 load, 1 save) and its sixteen
// file buttons on a 4 x 4 grid across the walk at `y` (button n = column + 4 x row, row 0 on top;
// button 15 is "back"), every member hidden until `open` runs: the group's placements are returned
// through `group`. `exit` and `afterLoad` are the screen's Signals (0: none); the exit Signal is
// followed by the screen's own closing (the group hidden again).
struct SaveScreenPlaces {
    uint32_t group;
    uint32_t screen;
};
struct SaveScreenTypes {
    uint32_t menu, button;
    bool holdHero; // the hero is held on the start, facing the screen, while it is up
};
// The menu and button types of a level with menus: kind 0 buttons show models 0 and 1, file buttons
// (kind 2) models 4 and 5.
SaveScreenTypes menuTypes(ScriptLevelWriter& lv, bool holdHero) {
    return {boxType(lv, "tvmenu__", "tvmenu__", 20),
            looksType(lv, "tvbutn__", "tvbutn__", 60,
                      {0x2040C0F0, 0x20204060, 0x2040C0F0, 0x20204060, 0x20F0E040, 0x20605020}),
            holdHero};
}

SaveScreenPlaces placeSaveScreen(ScriptLevelWriter& lv, const SaveScreenTypes& types, uint32_t mode, int16_t y,
                                 const SignalStream& exitExtra, uint32_t afterLoad) {
    const uint32_t menu = lv.place(types.menu, 0, y, 700, PLACE_REMOVE_AT_ONCE);
    ParamBlock mp;
    mp.u32(0).u32(0).u32(0).u32(0);
    if (types.holdHero) {
        mp.i16(kDemoStart[0]).i16(kDemoStart[1]).i16(1).i16(0).i16(kStartHeading);
    } else {
        mp.i16(0).i16(0).i16(0).i16(0).i16(0);
    }
    lv.params(menu, mp);
    const uint32_t screen = lv.place(boxType(lv, "loadtv__", "loadtv__", 20), 0, y, 700, PLACE_REMOVE_AT_ONCE);
    const uint32_t buttonType = types.button;
    std::vector<uint32_t> members = {menu, screen};
    for (int n = 0; n < 16; ++n) {
        const int16_t x = int16_t(-300 + 200 * (n % 4));
        const int16_t z = int16_t(600 - 150 * (n / 4));
        const uint32_t b = lv.place(buttonType, x, y, z, PLACE_REMOVE_AT_ONCE);
        lv.params(b, ParamBlock().u32(0).u32(2).name(n == 15 ? "back" : "file"));
        members.push_back(b);
    }
    const uint32_t group = lv.group(members);
    SignalStream exit = exitExtra;
    const uint32_t exitSignal = lv.signal(exit.cmd(EV_HIDE_OBJECT_GROUP, {A::at(group)}).cmd(EV_END));
    ParamBlock sp;
    sp.u32(mode).ptr(exitSignal);
    if (afterLoad != 0) {
        sp.ptr(afterLoad);
    } else {
        sp.u32(0);
    }
    lv.params(screen, sp);
    return {group, screen};
}

// The key-binding television (kDemoHubKeyTvAt): a box that a proximity trigger shows as the hero comes
// near, and a hidden group of a television menu and the key-binding screen ("ctrlbutn") that the same
// trigger opens when he comes nearer. The menu holds him at kDemoHubKeyTvHeld, facing the television
// (the camera behind him looks at the screen), and its back Signal, which LOOK runs as the screen is
// left (Enter keeps the new keys, Escape puts back the old ones), hides the group again: the screen
// closes, the camera and the hero come back. The screen is placed after the menu in the group, so it
// stands before it in the object list and runs first: the menu reads the LOOK the screen leaves.
// The television and the trigger are made only within kKeyTvReach of the camera and go beyond
// kKeyTvCull: the trigger is made at every walk's start, and the hub's long walks fill the object pool
// near their far end (a trigger kept at the usual reach still held a slot there, and a television the
// game script walks into was never made).
constexpr int16_t kKeyTvReach = 2500, kKeyTvCull = 2600;
uint32_t keyTvType(ScriptLevelWriter& lv, const std::string& name, const std::string& script, int16_t box) {
    ScriptTypeSpec t;
    t.name = name;
    t.script = script;
    t.box = box;
    t.boxColour = 0x20C0C0F0;
    t.spawnRadius = kKeyTvReach;
    t.cullDistance = t.altCullDistance = kKeyTvCull;
    return lv.type(t);
}

// A television menu that holds the hero at (x, y, z) facing back down the hall (yaw 0 faces -y, the key-
// binding television and the speakers) while it is up, and whose back Signal (LOOK or PAUSE) hides its
// group again.
void holdingMenu(ScriptLevelWriter& lv, uint32_t menu, uint32_t group, int16_t x, int16_t y, int16_t z) {
    const uint32_t back = lv.signal(SignalStream().cmd(EV_HIDE_OBJECT_GROUP, {A::at(group)}).cmd(EV_END));
    lv.params(menu, ParamBlock().ptr(back).u32(0).u32(0).u32(0).i16(x).i16(y).i16(z).i16(0).i16(0));
}

void placeKeyBindingTv(ScriptLevelWriter& lv, uint32_t menuType) {
    const int16_t* at = kDemoHubKeyTvAt;
    const uint32_t tv =
        lv.place(keyTvType(lv, "keytv___", "", kDemoHubKeyTvHalf), at[0], at[1], at[2], PLACE_REMOVE_AT_ONCE);
    const uint32_t menu = lv.place(menuType, at[0], at[1], at[2], PLACE_REMOVE_AT_ONCE);
    const uint32_t screen =
        lv.place(boxType(lv, "ctrlbutn", "ctrlbutn", 20), at[0], at[1], at[2], PLACE_REMOVE_AT_ONCE);
    const uint32_t group = lv.group({menu, screen});
    holdingMenu(lv, menu, group, kDemoHubKeyTvHeld[0], kDemoHubKeyTvHeld[1], kDemoHubKeyTvHeld[2]);
    // The trigger, on the floor below the television: its bands run every frame the hero is within them.
    const uint32_t show = lv.signal(SignalStream().cmd(EV_UNHIDE_OBJECT, {A::at(tv)}).cmd(EV_END));
    const uint32_t open = lv.signal(SignalStream().cmd(EV_UNHIDE_OBJECT_GROUP, {A::at(group)}).cmd(EV_END));
    const uint32_t trigger = lv.place(keyTvType(lv, "proxsig_", "proxsig_", 0), at[0], at[1], 0);
    lv.params(trigger, ParamBlock()
                           .u32(2)
                           .i16(0)
                           .i16(kDemoHubKeyTvShowReach)
                           .ptr(show)
                           .i16(0)
                           .i16(kDemoHubKeyTvOpenReach)
                           .ptr(open));
    // A trigger acts only while its placement's death-signal word is set.
    lv.deathSignal(trigger, lv.signal(SignalStream().cmd(EV_END)));
}

// The sound options (kDemoHubSpeakerX): for each channel a speaker, and a hidden group of a television
// menu and the speaker's button that a trigger beside the speaker opens, as the key-binding
// television's does. The menu holds the hero beside the speaker, past the trigger (walking on, he leaves
// it behind), and its back Signal (PAUSE or LOOK) hides the group again. A speaker's models are its
// channel's colour, dim and lit (lit while its button is selected), with a cone on the face it turns
// toward the walk back while its channel is on; its key track raises it with its volume.
constexpr int16_t kSpeakerReach = 3600, kSpeakerCull = 4000;

ModelSpec speakerModel(uint32_t colour) {
    ModelSpec m;
    addBoxSegment(m, {-45, -30, 0}, {45, 30, 120}, colour, 0, -1);
    addBoxSegment(m, {-28, -48, 30}, {28, -30, 90}, 0x20202020, 0, 0);
    m.radius = 120;
    return m;
}

void placeSpeakers(ScriptLevelWriter& lv, uint32_t menuType, uint32_t buttonType) {
    // Made from as far as the camera stands while a menu holds the hero (some 2900 behind him).
    ScriptTypeSpec t = {};
    t.name = t.script = "speaker_";
    t.box = 0;
    t.spawnRadius = kSpeakerReach;
    t.cullDistance = t.altCullDistance = kSpeakerCull;
    // Effects, music, voice: dim and lit.
    for (const uint32_t colour : {0x20A06020u, 0x20F0A040u, 0x2040A040u, 0x2060F060u, 0x208040A0u, 0x20C070F0u})
        t.models.push_back(speakerModel(colour));
    const uint32_t speakerType = lv.type(t);
    ScriptTypeSpec triggerSpec = {};
    triggerSpec.name = triggerSpec.script = "proxsig_";
    triggerSpec.box = 0;
    triggerSpec.spawnRadius = kSpeakerReach;
    triggerSpec.cullDistance = triggerSpec.altCullDistance = kSpeakerCull;
    const uint32_t triggerType = lv.type(triggerSpec);
    const int16_t x = kDemoHubSpeakerX;
    for (int16_t channel = 0; channel < 3; ++channel) {
        const auto y = int16_t(kDemoHubSpeakerFirstY - kDemoHubSpeakerStep * channel);
        constexpr int16_t kButtonZ = 300;
        // The button is placed before its menu, so that it runs after it: PAUSE, which runs the menu's
        // back Signal, then finds the button closing in the same frame and removes both at once.
        const uint32_t button = lv.place(buttonType, x, y, kButtonZ, PLACE_REMOVE_AT_ONCE);
        const uint32_t menu = lv.place(menuType, x, y, kButtonZ, PLACE_REMOVE_AT_ONCE);
        lv.params(button, ParamBlock().u32(0).u32(0).name("sound"));
        const uint32_t group = lv.group({menu, button});
        holdingMenu(lv, menu, group, kDemoHubSpeakerTriggerX, int16_t(y - kDemoHubSpeakerHeld), 0);
        const uint32_t speaker = lv.place(speakerType, x, y, 0);
        lv.params(speaker, ParamBlock().ptr(button).i16(channel));
        lv.keys(speaker, {{256, x, y, 0}, {0, x, y, kDemoHubSpeakerRise}});
        const uint32_t open = lv.signal(SignalStream().cmd(EV_UNHIDE_OBJECT_GROUP, {A::at(group)}).cmd(EV_END));
        const uint32_t trigger = lv.place(triggerType, kDemoHubSpeakerTriggerX, y, 0);
        lv.params(trigger, ParamBlock().u32(1).i16(0).i16(kDemoHubSpeakerOpenReach).ptr(open));
        lv.deathSignal(trigger, lv.signal(SignalStream().cmd(EV_END)));
    }
}

} // namespace

DemoLevelFiles demoTitleFiles() {
    ScriptLevelWriter lv("map_____", kDemoMenuLevelPlacements);
    // The start object: its front-end signal prints the title.
    const uint32_t start = lv.place(boxType(lv, "start___", "start___", 0), kDemoStart[0],
                                    int16_t(kDemoStart[1] + 200), 0);
    const uint32_t title = printSignal(lv, kDemoTitleText, kDemoTitleAt[0], kDemoTitleAt[1], 32000);
    lv.params(start, ParamBlock().ptr(title).u32(0));
    // The box that moves on to the hub, hidden until a new game begins.
    const uint32_t box =
        lv.place(boxType(lv, "bobbox__", "bobbox__", 0), kDemoStart[0], kDemoStart[1], 0, PLACE_REMOVE_AT_ONCE);
    // The title's menu: "new game", and above it "load" (the stick up selects it).
    const SaveScreenTypes types = menuTypes(lv, false);
    const uint32_t menu = lv.place(types.menu, kDemoStart[0], int16_t(kDemoStart[1] + 900), 100);
    lv.params(menu, ParamBlock().u32(0).u32(0).u32(0).u32(0).i16(0).i16(0).i16(0).i16(0).i16(0));
    const uint32_t buttonType = types.button;
    const uint32_t button = lv.place(buttonType, kDemoStart[0], int16_t(kDemoStart[1] + 900), 120);
    const uint32_t load = lv.place(buttonType, kDemoStart[0], int16_t(kDemoStart[1] + 900), kDemoTitleLoadZ);
    const uint32_t titleMenu = lv.group({menu, button, load});
    // "new game" sets the new-game and title-done logic, closes the title's menu and moves the camera
    // toward the hero along a spline; the box moves on to the hub when the spline ends. The menu closes
    // so that the choice is taken once: the start object enables its menu again every frame, and a
    // second press would start the camera's move afresh (a player tapping JUMP twice a second would
    // never leave the title). The box is shown two frames on: the start object, which clears the
    // progress of a new game while the new-game logic is set, has run with it by then, so PAUSE (which
    // sends the box on at once) cannot go round it.
    const int16_t y = kDemoStart[1];
    const uint32_t newGame =
        lv.signal(SignalStream()
                      .cmd(EV_LOGIC_VALUE, {A::word(0), A::word(1)})
                      .cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)})
                      .cmd(EV_HIDE_OBJECT_GROUP, {A::at(titleMenu)})
                      .cmd(EV_CAMERA_SPLINE,
                           {A::word(0), A::at(splineEvent(lv, {{kDemoNewGameSpline, 0, int16_t(y - 900), 300},
                                                               {0, 0, int16_t(y - 400), 400}}))})
                      .cmd(EV_CAMERA_SPLINE,
                           {A::word(1), A::at(splineEvent(lv, {{kDemoNewGameSpline, 0, int16_t(y + 900), 150},
                                                               {0, 0, int16_t(y + 200), 100}}))})
                      .cmd(EV_CAMERA_MODE, {A::word(CAMERA_MODE_CINEMATIC)})
                      .cmd(EV_TIMER, {A::word(2)})
                      .cmd(EV_UNHIDE_OBJECT, {A::at(box)})
                      .cmd(EV_END));
    lv.params(button, ParamBlock().ptr(newGame).u32(0).name("new_"));
    // "load": the title's menu gives way to the load screen; a loaded game goes on to the hub as a new
    // one does, keeping what the save holds (logic variable 0, the new game's clearing, stays 0).
    // Leaving the load screen brings the title's menu back.
    const uint32_t loaded = lv.signal(SignalStream()
                                          .cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)})
                                          .cmd(EV_UNHIDE_OBJECT, {A::at(box)})
                                          .cmd(EV_END));
    const SaveScreenPlaces loadScreen =
        placeSaveScreen(lv, types, 0, int16_t(kDemoStart[1] + 1100),
                        SignalStream().cmd(EV_UNHIDE_OBJECT_GROUP, {A::at(titleMenu)}), loaded);
    const uint32_t openLoad = lv.signal(SignalStream()
                                            .cmd(EV_HIDE_OBJECT_GROUP, {A::at(titleMenu)})
                                            .cmd(EV_UNHIDE_OBJECT_GROUP, {A::at(loadScreen.group)})
                                            .cmd(EV_END));
    lv.params(load, ParamBlock().ptr(openLoad).u32(0).name("load"));
    // The fly-through: the camera comes down the corridor towards the hero, looking at the start.
    const uint32_t intro = lv.place(boxType(lv, "intro___", "intro___", 0), 0, kDemoStart[1], 0);
    lv.params(intro, ParamBlock().u32(0x1));
    const uint32_t path = boxType(lv, "path____", "", 0);
    const uint32_t cam = lv.place(path, 0, kDemoStart[1], 0);
    const uint32_t look = lv.place(path, 0, kDemoStart[1], 0);
    lv.keys(cam, {{{kDemoTitleFlyFrames, 0, int16_t(kDemoStart[1] + 4000), 500}},
                  {{0, 0, int16_t(kDemoStart[1] - 900), 300}}});
    lv.keys(look, {{{kDemoTitleFlyFrames, 0, int16_t(kDemoStart[1] + 6000), 300}},
                   {{0, 0, int16_t(kDemoStart[1] + 900), 150}}});
    lv.group({cam, look, intro});
    // The front end shows no HUD (it has no pause, no lives to count and no camera to choose).
    return finishInCorridor(lv, lv.placementCount(), false, false);
}

DemoLevelFiles demoHubFiles() {
    ScriptLevelWriter lv("map_____", kDemoMenuLevelPlacements);
    // The select object: its signals print what the hub has to say.
    const uint32_t select = lv.place(boxType(lv, "select__", "select__", 0), kDemoStart[0],
                                     int16_t(kDemoStart[1] + 100), 0);
    // "save game" (and a failed update of the save) opens the save screen.
    const SaveScreenTypes hubMenus = menuTypes(lv, true);
    const SaveScreenPlaces saveScreen =
        placeSaveScreen(lv, hubMenus, 1, kDemoHubSaveScreenY, SignalStream(), 0);
    const uint32_t saved = lv.signal(SignalStream().cmd(EV_UNHIDE_OBJECT_GROUP, {A::at(saveScreen.group)}).cmd(EV_END));
    const uint32_t begin = printSignal(lv, "NEW CHANNELS", 38, 30, 90);
    // A new unlock of the gates' bits (0x1f0000) and of the boss televisions' (0xf000).
    const uint32_t gateOpens = printSignal(lv, "A GATE OPENS", 38, 40, 90);
    const uint32_t bossOpens = printSignal(lv, "A BOSS CHANNEL OPENS", 30, 40, 90);
    ParamBlock sp;
    sp.u32(0).ptr(saved).ptr(begin).u32(0).ptr(gateOpens).ptr(bossOpens);
    for (int i = 6; i < 25; ++i) // 25 words
        sp.u32(0);
    lv.params(select, sp);
    // The television into the corridor: the hero walks into it (it loads its level at once), with the
    // level's remote icons above it and its label behind.
    // (It is made at the usual reach, as the hero stands at the start: its remote icons show from there.)
    const uint32_t tv = lv.place(hubTv(lv, "bobbox__", HubTvReach::Usual), kDemoHubTvAt[0], kDemoHubTvAt[1], kDemoHubTvAt[2]);
    ParamBlock tp;
    tp.i16(0).i16(4);
    for (char c : std::string("horror"))
        tp.u8(uint8_t(c));
    tp.u8(0).u8(0);
    lv.params(tv, tp);
    // A television into each themed level, lining the walk beyond the first. An ordinary level's is
    // another "bobbox__" (walked into, it loads its level at once); a boss level's is a type of its own,
    // which stays closed until its logic variable opens it.
    const std::span<const DemoThemeLevel> themes = demoThemeLevels();
    const uint32_t walkInTv = hubTv(lv, "bobbox__");
    for (size_t row = 0; row < themes.size(); ++row) {
        int16_t at[3];
        demoThemeTvAt(row, at);
        const uint32_t def =
            demoThemeIsBoss(row) ? hubTv(lv, demoThemeTvType(row), HubTvReach::Boss) : walkInTv;
        const uint32_t themeTv = lv.place(def, at[0], at[1], at[2]);
        ParamBlock p;
        p.i16(0).i16(themes[row].tvNumber);
        for (const char* c = themes[row].tvPrefix; *c != 0; ++c)
            p.u8(uint8_t(*c));
        p.u8(0).u8(0);
        lv.params(themeTv, p);
    }
    // What the televisions spawn: the red remote icons of ordinary levels, the gold ones of an open boss
    // level, the label, and the button an open television stands on its floor in front of it (stood on,
    // the hero walks out through the television to its level).
    twoLooks(lv, boxType(lv, "remrlow_", "remrlow_", 0), 30, 0x20E02020, 0x20402020);
    twoLooks(lv, boxType(lv, "remglow_", "", 0), 30, 0x20E0C020, 0x20403020);
    boxType(lv, "lvllabl_", "lvllabl_", 20, 0x20E0E0E0);
    ScriptTypeSpec button;
    button.name = button.script = "etvbutn_";
    button.flags = DEF_BUCKET_16 | DEF_EFFECT_HANDLES;
    button.box = 0;
    demoButtonPlateModels(lv.w, lv.type(button), kTvButtonHalf, kTvButtonNear, kTvButtonFar,
                          int16_t(-kDemoHubTvAt[2]), 500);
    // The gates: walls across the walk that sink into the floor when their logic variable opens them
    // (their key animation waits for the gate to start it, and stops at its end).
    const uint32_t gateType = gateWallType(lv);
    const std::span<const DemoHubGate> gates = demoHubGates();
    for (const DemoHubGate& g : gates) {
        const uint32_t gate = lv.place(gateType, 0, g.y, 0);
        lv.params(gate, ParamBlock().u32(g.logic));
        lv.keys(gate, {{{kDemoHubGateFrames, 0, g.y, 0}}, {{0, 0, g.y, int16_t(-kDemoHubGateHeight - 20)}}});
    }
    // At the walk's far end: the password object (it does nothing) and a guardian angel whose trigger
    // height lies below the hub's floor (it never has a fall to catch).
    lv.place(boxType(lv, "password", "password", 0), 0, int16_t(kDemoHubWalkEnd + 200), 0);
    lv.place(boxType(lv, "angel___", "angel___", 30, 0x20F0F0F0), -300, int16_t(kDemoHubWalkEnd + 200), 400);
    addHubParts(lv);
    placeKeyBindingTv(lv, hubMenus.menu);
    placeSpeakers(lv, hubMenus.menu, hubMenus.button);
    addDemoMapIcons(lv);
    // The hub's own music: the start signal starts its level's track.
    lv.startSignal(lv.signal(demoMusicStart().cmd(EV_END)));
    // The hall is closed at both ends: no walk, however long a key is held, leads off its floor.
    return finishInCorridor(lv, lv.placementCount(), true);
}

std::string demoLoopScript() {
    std::string s = "# The demo's loop: a new game from the title, into the hub, through the television into the\n"
                    "# corridor, and back to the hub through the pause menu's EXIT TO MAP.\n";
    for (const auto& [frame, line] : kDemoLoopSteps)
        s += std::to_string(frame) + " " + line + "\n";
    return s;
}
