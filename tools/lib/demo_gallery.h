// The demo's galleries: levels that show every object type of a theme no other demo level places, one
// after another beside the corridor's walk. Each gallery names its pieces (a type, and its type data,
// parameter block or animations where the defaults would not do); the walk holds UP down the corridor
// past them all, whipping the tail on the way where a piece wants to be hit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/demodata.h"
#include "tools/lib/scriptlevel.h"

struct Object;

struct DemoGalleryPiece {
    const char* type;                    // the object and script name (8 characters)
    std::vector<uint32_t> typeData = {}; // empty: kDemoGalleryBlockBytes of zeros
    // The placement's parameter block; null: kDemoGalleryBlockBytes of zeros (every count, flag and
    // pointer of the block zero: the type's quiet default).
    ParamBlock (*params)(ScriptLevelWriter& lv) = nullptr;
    int16_t box = 40;           // the half size of its box model
    bool onWalk = false;        // on the walk's line (the hero meets it) in place of beside it
    int16_t spawnRadius = 4000; // made once the camera comes this near
    int16_t y = 0;              // where along the corridor it stands; 0: its place in the row
    // The frame counts of its box model's animations; empty: kDemoGalleryAnims.
    std::vector<int16_t> anims = {};
    // A piece that a routine of its theme's demo level places (with its type, block and keys) at `at`;
    // it returns the placement. Null: the gallery makes the type and places it as above.
    uint32_t (*place)(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) = nullptr;
    // No type data and no parameter block (unless `typeData` or `params` give one): the type takes its
    // own defaults, which for many types are the ones that make it act (a ninja's sight, a pendulum's
    // swing, an insect's patrol rectangle around where it stands).
    bool bare = false;
    // A parameter block that depends on where the piece stands (in place of `params`).
    ParamBlock (*paramsAt)(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) = nullptr;
    // A page: a piece that draws over the whole screen every frame it runs (a tally, a menu page, a
    // timer's clock). A gallery of several shows them one at a time (see demoGalleryFiles).
    bool page = false;
};

// Zero blocks are as long as the longest block of any gallery type, so that no read runs past them.
inline constexpr uint32_t kDemoGalleryBlockBytes = 256;
// Enough animations, long enough, for a type that plays its walk, attack and death cycles by number.
inline constexpr int16_t kDemoGalleryAnims[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
// Pieces stand from kDemoGalleryFirstY on, kDemoGalleryStep apart along the walk, left and right of it.
inline constexpr int16_t kDemoGalleryFirstY = -15500, kDemoGalleryStep = 220, kDemoGallerySide = 380;
// The walk: UP held from kDemoGalleryWalkFrom past every piece (kDemoGalleryWalkTo, the tail whips'
// end) on to the level's end: the end television kDemoGalleryEndTvY down the corridor on the walk's
// line, its plate as wide as the corridor, so that a hero pushed aside by a piece still steps on it
// (reached by kDemoGalleryToTvUntil); ENTER at kDemoGalleryEnterFrame leaves its tally for the hub.
// A boss level's gallery has its gold remote on the walk's line short of the television: made as the
// hero comes near, it marks the boss beaten; the hero who takes it ends the level through its prize,
// else the television does. The row runs kDemoGalleryFrames.
inline constexpr uint32_t kDemoGalleryWalkFrom = 30, kDemoGalleryWalkTo = 560, kDemoGalleryToTvUntil = 900;
inline constexpr uint32_t kDemoGalleryEnterFrame = 1000, kDemoGalleryFrames = kDemoGalleryEnterFrame + 10;
inline constexpr int16_t kDemoGalleryEndTvY = -7000, kDemoGalleryPlateHalfWidth = 480;
inline constexpr int16_t kDemoGalleryGoldAt[3] = {0, -7900, 60};

// The stretch of the walk the last page of a gallery shows on, and the trigger's reach (it is made
// from the start of the walk).
inline constexpr int16_t kDemoGalleryPageStretch = 5 * kDemoGalleryStep;
inline constexpr int16_t kDemoGalleryPageTriggerReach = 12000;
// The script names of the types a gallery's end adds (its televisions and a boss level's gold remote),
// beside its pieces.
std::span<const char* const> demoGalleryEndScripts();
// The level `level` (a level table name: it gives the level its missions, see demoMissions) of `theme`
// with the pieces along the corridor, in order, and its end. A gallery of more than one page shows each
// on its own stretch of the walk, from where it stands to where the next page stands (the last for
// kDemoGalleryPageStretch), and none past the last stretch: the first page runs from the start, the
// others stand frozen until their stretch, and a proximity trigger ("proxsig_") at the end television
// freezes every page but the one of the stretch the hero walks on.
DemoLevelFiles demoGalleryFiles(const char* level, const std::string& theme, std::span<const DemoGalleryPiece> pieces);
// The type of piece `p` as the gallery makes it, in `colour`: its box model, animations and type data
// (spawn reach aside); for the pieces a `place` routine places itself.
ScriptTypeSpec demoGalleryPieceType(const DemoGalleryPiece& p, uint32_t colour);
// Where piece `i` stands.
void demoGalleryAt(size_t i, bool onWalk, int16_t at[3]);
// The walk of every gallery ("<level>.input"): UP held down the corridor past every piece.
std::string demoGalleryWalkScript();
// The same walk with a tail whip every kDemoGalleryWhipEvery frames on the way, for the galleries whose
// pieces react to being hit.
inline constexpr uint32_t kDemoGalleryWhipEvery = 40;
std::string demoGalleryWhipWalkScript();
// A bonus timer's block: two minutes on the clock (longer than the walk), no message shown.
ParamBlock demoGalleryBonusTimer(ScriptLevelWriter& lv);
// A flying insect's block: it patrols and chases the hero inside a rectangle around where it stands, more
// slowly than he walks, so the walk meets the chase and leaves it behind.
ParamBlock demoGalleryBug(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at);
inline constexpr int16_t kDemoGalleryBugReachX = 700, kDemoGalleryBugReachY = 500,
                         kDemoGalleryBugChaseSpeed = 8;
// The villain's agent's type data: open to a hit every few frames of its walk, and chasing more slowly
// than the hero walks.
std::vector<uint32_t> demoGalleryAgentTypeData();
inline constexpr int16_t kDemoGalleryAgentPeriod = 4, kDemoGalleryAgentChaseStep = 6;
// A reader for meetings: 1 when the object moved across the floor during this frame's process step.
int32_t demoGalleryMoved(Object* obj);
// Readers for meetings on the agent: 1 when it stepped toward the hero this frame; 1 while it is open to
// a hit.
int32_t demoGalleryAgentStepped(Object* obj);
int32_t demoGalleryAgentOpen(Object* obj);
// A piece the hero walks onto: a flat pad of `type` (its object and script name) across the walk at `at`,
// kDemoGalleryPadTop high, its top a face he stands on. Returns the placement.
uint32_t demoGalleryPad(ScriptLevelWriter& lv, const char* type, const std::array<int16_t, 3>& at);
inline constexpr int16_t kDemoGalleryPadHalf[2] = {160, 100};
inline constexpr int16_t kDemoGalleryPadTop = 16;
// The pop-up eel's type data: it rises and bites when the hero comes within kDemoGalleryEelReach.
std::vector<uint32_t> demoGalleryEelTypeData();
inline constexpr int32_t kDemoGalleryEelReach = 600;
// A reader for meetings on the steam vent (standing bare, its own rhythm): 1 while it puffs.
int32_t demoGalleryVentPuffing(Object* obj);
// A reader for meetings: 1 for any object, so that a meeting on it asks only that the walk made one.
int32_t demoGalleryMade(Object* obj);
