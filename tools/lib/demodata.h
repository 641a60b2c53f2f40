// Small levels built with the writers: the level image of a few object types and their placements,
// its texture pack and the hero's model file, and the demo data directory the game runs on when no
// data directory is configured.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/worldwriter.h"

struct LevelPlacementSpec {
    int16_t x = 0, y = 0, z = 0;
    uint32_t flags = 0;
    // Vector keys {duration, x, y, z} moving the object back and forth; none when empty.
    std::vector<std::array<int16_t, 4>> keys;
};

struct LevelTypeSpec {
    std::string name; // 8 characters, "_" padded
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    int16_t cullDistance = 6000;
    int16_t altCullDistance = 8000;
    int16_t spawnRadius = 4000;
    std::vector<LevelPlacementSpec> placements;
    std::string script; // the script name bound through the registry; none when empty
};

// What a type of the level carries besides its placements: its model table (none when empty), its
// type data (written into the image by `typeData`, which gives its offset; none when empty) and the
// animations of its models (none when empty; only with models).
struct LevelTypeContents {
    std::string name; // the type it belongs to
    std::vector<ModelSpec> models;
    std::function<uint32_t(ImageWriter&)> typeData;
    std::vector<AnimationSpec> animations = {};
};

struct LevelSpec {
    std::string theme = "demo____";
    int16_t start[3] = {0, 0, 0};
    int16_t startHeading = 0; // the hero's heading at the start (12-bit)
    uint16_t fogNear = 2000;
    uint16_t fogFar = 8000;
    uint8_t clearColour[3] = {16, 24, 48};
    uint8_t worldFarColour[3] = {64, 64, 96};
    uint8_t objectFarColour[3] = {64, 64, 96};
    uint32_t levelFlags = 0;
    int32_t pitDepth = 0;                             // the height below which the hero dies
    std::vector<std::array<int16_t, 3>> checkpoints;  // the debug checkpoint warp's points
    WorldMesh world;                                  // no leaves: no world; polygons get collision normals
    std::vector<LevelTypeSpec> types;
    std::vector<LevelTypeContents> contents;
};

// A small level: an "intro___" type and three others with placements, one of them moving on keys.
LevelSpec demoLevelSpec();
// The .dfx file of a level.
std::vector<uint8_t> levelImageFile(const LevelSpec& spec);
// Adds the collision normals of every polygon of the drawing tree at `worldTree`, so that probes (the
// drop shadow's ground probe among them) find the floor and walls.
void writeWorldCollision(ImageWriter& w, uint32_t worldTree);
// A texture pack of two small textures.
std::vector<uint8_t> demoTexturePackFile();

// The demo level "map7" the game runs on: a textured corridor running into the fog, and in it, ahead of
// the start position along +y (the direction a camera with view angles 0 looks), two animated, lit
// jointed figures, a floating box casting a drop shadow, and a box on keys that bursts into particles
// when its keys end (docs/formats.md lists the layout).
struct DemoLevelFiles {
    std::vector<uint8_t> image;       // level/map7.dfx
    std::vector<uint8_t> texturePack; // level/map7.vfx
};
DemoLevelFiles demoLevelFiles();
// Positions of the demo level.
inline constexpr int16_t kDemoStart[3] = {0, -16000, 0}; // on the floor: the hero stands here
// Well below the floor: a hero that sinks into the floor during a frame is not taken for fallen.
inline constexpr int32_t kDemoPitDepth = -2000;
inline constexpr int16_t kDemoCratePosition[3] = {60, -15200, 200};
// The start signal's texts: a greeting shown for the first frames, and the line of the height trigger
// above the start; positions in percent of the screen.
inline constexpr const char* kDemoGreeting = "START SIGNAL";
inline constexpr int16_t kDemoGreetingAt[2] = {38, 20};
inline constexpr int16_t kDemoGreetingFrames = 45;
inline constexpr const char* kDemoHeightText = "HEIGHT TRIGGER";
inline constexpr int16_t kDemoHeightTextAt[2] = {36, 30};
inline constexpr int16_t kDemoTriggerZ = kDemoStart[2] + 60;
// Down the corridor: a switch that raises a door (its signal prints a line) and a hint sign. They are
// made once the camera comes within kDemoScriptReach of them.
inline constexpr int16_t kDemoScriptReach = 2500;
inline constexpr int16_t kDemoSwitchAt[3] = {-300, kDemoStart[1] + 3500, 80};
inline constexpr int16_t kDemoDoorAt[3] = {0, kDemoStart[1] + 4300, 120};
inline constexpr int16_t kDemoDoorRise = 40; // frames the door takes to rise 400
inline constexpr int16_t kDemoHintAt[3] = {300, kDemoStart[1] + 3200, 150};
inline constexpr const char* kDemoDoorText = "THE DOOR OPENS";
inline constexpr int16_t kDemoDoorTextAt[2] = {36, 40};
inline constexpr const char* kDemoHintLines[2] = {"Whip_the_green_switch", "to_raise_the_door."};
// The demo's sounds (audio/map7.tad, SoundIds of bank 8): a chime that the invisible "chime___" object
// repeats where it stands, beside the corridor to the right of the walk, and the burst the bomb makes
// when it dies. The level's music, started by the start signal, is its level's CD track: the corridor's
// (level 1) is track 12 (music/track12.wav); a level with no level number plays track 3 (track03.wav).
// The demo data holds a track for every track the level table names, and track 3.
inline constexpr uint16_t kDemoChimeSound = 0x0801;
inline constexpr uint16_t kDemoBurstSound = 0x0802;
inline constexpr int16_t kDemoChimePosition[3] = {1200, -15000, 100};
inline constexpr uint16_t kDemoChimeRange = 2500;
inline constexpr uint16_t kDemoChimeRepeat = 40; // frames between chimes
inline constexpr int32_t kDemoMusicTrack = 3;
inline constexpr int32_t kDemoCorridorTrack = 12; // the CD track of level 1
std::vector<uint8_t> demoSoundBankFile();
// The demo's music of CD track `track`: 16-bit mono samples at 11025 Hz, 4 s of eight notes, each
// track in a key and with a first note of its own. Every note rises from silence and falls back to it
// before the next begins.
inline constexpr uint32_t kDemoMusicRate = 11025;
inline constexpr uint32_t kDemoMusicNoteSamples = kDemoMusicRate / 2;
inline constexpr uint32_t kDemoMusicNotes = 8;
std::vector<int16_t> demoMusicTrack(int32_t track);

// The demo's hero file: the reference hero without animations.
std::vector<uint8_t> heroModelFile();

// The demo's own short movie, which the boot chain plays as its intro: the sample picture with a second
// palette half-way, and a fading tone as its sound track.
inline constexpr const char* kDemoMovieName = "intro";
inline constexpr uint32_t kDemoMovieWidth = 320;
inline constexpr uint32_t kDemoMovieHeight = 240;
inline constexpr uint32_t kDemoMovieFrames = 12;
inline constexpr uint32_t kDemoMovieRate = 11025;
struct DemoMovieFiles {
    std::vector<uint8_t> video; // movie/intro.jam
    std::vector<uint8_t> sound; // movie/intro.sag
};
DemoMovieFiles demoMovieFiles();

// A headless input script (docs/formats.md) that walks the demo hero up the corridor and onto the step:
// the UP key (W) held from frame kDemoWalkFirstFrame for kDemoWalkFrames frames. writeDemoData puts it
// into the data directory as "walk.input".
inline constexpr uint32_t kDemoWalkFirstFrame = 30, kDemoWalkFrames = 35;
std::string demoWalkScript();
// The demo's small game: the title "map7" (the start object holding the hero while the camera flies
// down the corridor to it, the title line, and a "new game" television button that moves on to the
// hub), the hub "map5" (the select object, a television into the corridor and a closed gate), and the
// corridor above as level 1 of the level table, "horror4" (`vuz --level horror4` starts in it).
inline constexpr const char* kDemoCorridorLevel = "horror4";
inline constexpr const char* kDemoHubLevel = "map5";
inline constexpr const char* kDemoTitleText = "VUZ - JUMP FOR A NEW GAME";
inline constexpr int16_t kDemoTitleAt[2] = {22, 20};
inline constexpr int16_t kDemoTitleFlyFrames = 90;
// "new game": the camera's move toward the hero (its spline's frames) before the title gives way to the
// hub. The camera first eases from where the fly-through left it onto the spline's start: measured on
// the demo title, the hub begins kDemoNewGameDelay frames later than it would at once.
inline constexpr int16_t kDemoNewGameSpline = 30;
inline constexpr uint32_t kDemoNewGameDelay = 82;
// The hub's first television stands beside the walk (x = 0 stays free for the walk to the others).
inline constexpr int16_t kDemoHubTvAt[3] = {-400, -14200, 120};
// The title's "load" button stands above "new game" (the stick up selects it).
inline constexpr int16_t kDemoTitleLoadZ = 320;
// The hub's save screen: its 4 x 4 buttons across the walk, in front of the start where the hero is held.
inline constexpr int16_t kDemoHubSaveScreenY = -15300;
// The hub's key-binding television: behind the start, by the left-hand wall, facing up the hall.
// It stays dark (hidden) until the hero comes within kDemoHubKeyTvShowReach of it, and the key-binding
// screen opens when he comes within kDemoHubKeyTvOpenReach; while the screen is up the hero is held at
// kDemoHubKeyTvHeld, facing it (outside the opening reach, so that the screen stays shut once left).
// The walks that stand at the start or walk up the hall from it stay further from it than either reach.
inline constexpr int16_t kDemoHubKeyTvAt[3] = {-420, -16290, 90};
inline constexpr int16_t kDemoHubKeyTvHalf = 90; // half the size of its box
inline constexpr int16_t kDemoHubKeyTvShowReach = 420, kDemoHubKeyTvOpenReach = 280;
inline constexpr int16_t kDemoHubKeyTvHeld[3] = {-420, -15900, 0};
// The hub's sound options: three speakers (effects, music, voice) in a column behind the start on the
// right, kDemoHubSpeakerStep apart from kDemoHubSpeakerFirstY back, each with a television menu and its
// one button (above the speaker). A proximity trigger by the right-hand wall beside each speaker opens
// its menu as the hero comes within kDemoHubSpeakerOpenReach of it (walking back along that wall): the
// menu holds him kDemoHubSpeakerHeld past the trigger, beside the speaker, its button selected (JUMP
// switches the channel on or off, the stick up and down sets its volume), and PAUSE (or LOOK) closes
// it; walking on back he comes to the next. A speaker stands kDemoHubSpeakerRise higher at full volume
// than at none. The walks from the start, up the hall or back along the left-hand wall to the
// key-binding television, stay further from every trigger than its reach.
inline constexpr int16_t kDemoHubSpeakerX = 280, kDemoHubSpeakerFirstY = -16600, kDemoHubSpeakerStep = 400;
inline constexpr int16_t kDemoHubSpeakerTriggerX = 430;
inline constexpr int16_t kDemoHubSpeakerOpenReach = 70;
inline constexpr int16_t kDemoHubSpeakerHeld = 120;
inline constexpr int16_t kDemoHubSpeakerRise = 100;
// The hub's music: its level's CD track (the hub is level 30), started by its start signal.
inline constexpr int32_t kDemoHubTrack = 2;
// The hub's gates: walls this high, sinking below the floor over this many frames when they open.
inline constexpr int16_t kDemoHubGateHeight = 800;
inline constexpr int16_t kDemoHubGateFrames = 40;
DemoLevelFiles demoTitleFiles();
DemoLevelFiles demoHubFiles();
// The loop's input script, by frame ("loop.input"): title -> hub -> corridor -> hub.
struct DemoLoopStep {
    uint32_t frame;
    const char* event;
};
// The hub begins kDemoNewGameDelay frames after "new game": the steps after it wait as long.
inline constexpr uint32_t kDemoLoopHub = kDemoNewGameDelay;
inline constexpr DemoLoopStep kDemoLoopSteps[] = {
    // new game
    {150, "keydown J"}, {156, "keyup J"},
    // up the walk to the television's row, and left into it
    {kDemoLoopHub + 200, "keydown W"}, {kDemoLoopHub + 302, "keyup W"},
    {kDemoLoopHub + 306, "keydown A"}, {kDemoLoopHub + 378, "keyup A"},
    // the level's hint screen: go
    {kDemoLoopHub + 420, "keydown J"}, {kDemoLoopHub + 423, "keyup J"},
    // pause in the corridor, EXIT TO MAP
    {kDemoLoopHub + 520, "keydown 27"}, {kDemoLoopHub + 523, "keyup 27"},
    {kDemoLoopHub + 540, "keydown S"}, {kDemoLoopHub + 543, "keyup S"},
    {kDemoLoopHub + 550, "keydown J"}, {kDemoLoopHub + 553, "keyup J"},
};
inline constexpr uint32_t kDemoLoopFrames = kDemoLoopHub + 760;
std::string demoLoopScript();
// Writes level/map7.dfx, level/map7.vfx (and as map8, the ending), vuz.dfx, font.3df, audio/map7.tad, music/track03.wav,
// movie/intro.jam and .sag, walk.input and exit.input under `dir`; false with a message on failure.
bool writeDemoData(const std::string& dir, std::string* error);
