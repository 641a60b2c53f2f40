// Flasher, fireplace, elevator, floor split and elevator panel.
#include "game/scripts/horror/lights.h"

#include <algorithm>
#include <iterator>

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/collision.h"
#include "game/player/player.h"
#include "game/render/renderlists.h"
#include "game/render/worldtree.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "platform/sys/crt.h"

namespace {

// Gives several small props their effects by writing straight into loaded level data or the hero's
// contact record. The first flasher collects the level's lightning lights and their colours, and
// each flasher then paints them from that shared table on fixed frames of a cycle. The fireplace
// shifts the firelight words and puts them back at cleanup, the split object offers the hero a
// floor face it looked up when made, and the panel follows a logic variable. The shared light
// table holds level addresses, so it has to be reset before another level's flashers run.
constexpr uint32_t kLightRecordBytes = 44;
constexpr int32_t kFlashGreen = 128, kFlashBlue = 255, kThirdGreen = 32, kThirdBlue = 64;
// Flash and back frames pair up within the cycle of 80: the lights are lit on frames 0 to 11, 17
// to 19 and 24 to 25, then keep their own colours until the cycle starts over.
constexpr int32_t kFlashFrames[] = {0, 17, 24};
constexpr int32_t kBackFrames[] = {12, 20, 26};

// The level's lightning: which lights, and their colours as the file gave them. Filled by the first
// flasher of a level, so that a flasher made again (a restart) never takes a flashed colour for the
// light's own.
struct FlasherLevel {
    // True once the search has run, even if it found no lights; count alone couldn't tell the two
    // cases apart.
    bool found;
    int count;
    Addr32 lights[kFlasherLights];
    uint8_t base[kFlasherLights][3];
};
FlasherLevel gFlasherLevel;

const uint8_t* header(const GameState* gs) {
    return gs->levelHeader != nullptr ? reinterpret_cast<const uint8_t*>(gs->levelHeader) : nullptr;
}

void findLightningLights(const GameState* gs) {
    FlasherLevel& f = gFlasherLevel;
    f = FlasherLevel{};
    // Set before the header is checked, so a level without a header or lights isn't searched again
    // by the next flasher.
    f.found = true;
    const uint8_t* h = header(gs);
    if (h == nullptr) return;
    const uint32_t n = rd32(h + lvh::kLightCount);
    const Addr32 lights = rd32(h + lvh::kLights);
    // The search ends at the table's capacity, so later lightning lights in the level keep their
    // colours.
    for (uint32_t i = 0; i < n && lights != 0 && f.count < kFlasherLights; ++i) {
        const Addr32 light = lights + kLightRecordBytes * i;
        const uint8_t* l = ptr32<uint8_t>(light, kLightRecordBytes);
        if (!(l[kLightFlagsOffset] & kLightLightning)) continue;
        f.lights[f.count] = light;
        std::copy(l + lightrec::kColour, l + lightrec::kColour + 3, f.base[f.count]);
        ++f.count;
    }
}

uint8_t clampColour(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// The lights in view take the flash colours (or their own when `flash` is false).
void paintLights(const GameState* gs, bool flash) {
    const FlasherLevel& f = gFlasherLevel;
    for (int i = 0; i < f.count; ++i) {
        uint8_t* l = ptr32<uint8_t>(f.lights[i], kLightRecordBytes);
        const Sphere sphere{rdI16(l + lightrec::kSphere), rdI16(l + lightrec::kSphere + 2),
                            rdI16(l + lightrec::kSphere + 4), rd16(l + lightrec::kSphere + 6)};
        // Lights out of view are left as they are, for a flash and for the way back alike. Without
        // a camera nothing is painted.
        if (gs->camera == nullptr || !sphereInFrustum(sphere, gs->camera)) continue;
        l[kLightFlagsOffset] |= kLightFlashed;
        // The third light found gets a weaker flash than the others, so the order of the lights in
        // the level matters.
        const int32_t green = !flash ? 0 : i == 2 ? kThirdGreen : kFlashGreen;
        const int32_t blue = !flash ? 0 : i == 2 ? kThirdBlue : kFlashBlue;
        // Colours are built from the saved base, not from the current ones, so repeated flashes
        // don't add up. A base of 200, 100, 50 flashes as 200, 228, 255, the last clamped from
        // 305; as the third light it gives 200, 132, 114.
        l[lightrec::kColour] = clampColour(f.base[i][0]);
        l[lightrec::kColour + 1] = clampColour(f.base[i][1] + green);
        l[lightrec::kColour + 2] = clampColour(f.base[i][2] + blue);
    }
}

struct FireplaceData {
    ScriptWords engine;
    int32_t counter;
    int16_t saved[kFirelightWords];
};

struct SplitData {
    ScriptWords engine;
    Addr32 floorFace;
    int32_t floorHeight;
};

} // namespace

// Clears found as well as the lights, so the next flasher made searches the level again.
void flasherLevelReset() {
    gFlasherLevel = FlasherLevel{};
}

int flasherLightCount() {
    return gFlasherLevel.count;
}

// Follows the level header to the lighting block and from there to the record, and gives null as
// soon as one link is zero. Callers fetch the pointer anew on each call instead of keeping it.
int16_t* firelightWords() {
    const uint8_t* h = gGameState != nullptr ? header(gGameState) : nullptr;
    const Addr32 block = h != nullptr ? rd32(h + lvh::kLightBlock) : 0;
    if (block == 0) return nullptr;
    const Addr32 record = rd32(ptr32<uint8_t>(block + kLightBlockFirelight, 4));
    if (record == 0) return nullptr;
    return ptr32<int16_t>(record + kFirelightTable + 2 * kFirelightFirstWord, kFirelightWords);
}

void lightEffectNothing(Object*, GameState*) {}

void flasherInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_KEEP_ALIVE | OBJ_HIDDEN;
    if (!gFlasherLevel.found) findLightningLights(gs);
}

void flasherProcess(Object*, GameState* gs) {
    // The phase comes from the global frame count, not from the object, so several flashers stay
    // in step.
    const int32_t f = int32_t(gs->frameCount % kFlasherPeriod);
    if (std::find(std::begin(kFlashFrames), std::end(kFlashFrames), f) != std::end(kFlashFrames)) {
        paintLights(gs, true);
        // Thunder plays at the first of the three flashes only. The last argument varies from -64
        // to 63.
        if (f == 0) gScriptServices.sfxPlay(kThunderSound, kThunderVolume, kThunderPan, (crt::rand() & 127) - 64);
    } else if (std::find(std::begin(kBackFrames), std::end(kBackFrames), f) != std::end(kBackFrames)) {
        paintLights(gs, false);
    }
}

void fireplInit(Object* obj, GameState*) {
    FireplaceData& d = scriptData<FireplaceData>(obj);
    int16_t* words = firelightWords();
    if (obj->flags & OBJ_IN_CLEANUP) {
        // Every word back as it was when the fireplace was made.
        if (words != nullptr) std::copy(d.saved, d.saved + kFirelightWords, words);
        return;
    }
    // Asks for the cleanup run of init, which restores the words saved below.
    obj->flags |= OBJ_CLEANUP_INIT;
    if (words != nullptr) std::copy(words, words + kFirelightWords, d.saved);
}

void fireplProcess(Object* obj, GameState*) {
    FireplaceData& d = scriptData<FireplaceData>(obj);
    // Counts even when there are no words, so the phase keeps moving.
    d.counter += 1;
    int16_t* words = firelightWords();
    if (words == nullptr) return;
    // Remainders 0 to 5 lower the words and 6 to 11 raise them. Six steps each way cancel out over
    // 12 frames, so the colours don't drift.
    const int32_t step = d.counter % kFirelightCycle >= kFirelightCycle / 2 ? kFirelightStep : -kFirelightStep;
    // The sum wraps at 16 bits instead of being clamped, so that the opposite steps undo it
    // exactly: 32700 + 256 becomes -32580, and taking 256 away gives 32700 again. A clamp would
    // lose the difference.
    for (uint32_t i = 0; i < kFirelightWords; ++i)
        words[i] = int16_t(uint16_t(uint32_t(words[i] + step)));
}

void hhelevInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

// Searches for the floor once and keeps its face and height. When there is no world or no face on
// the line, floorFace isn't set and the process step has nothing to offer.
void splitobInit(Object* obj, GameState* gs) {
    SplitData& s = scriptData<SplitData>(obj);
    obj->flags |= OBJ_KEEP_ALIVE;
    const Addr32 world = levelWorld(gs);
    if (world == 0) return;
    // The line runs upward through the object's position, from 128 below it to 128 above.
    SVector from{obj->pos.x, obj->pos.y, int16_t(obj->pos.z - kSplitReach)};
    const SVector to{obj->pos.x, obj->pos.y, int16_t(obj->pos.z + kSplitReach)};
    const Addr32 face = terrainLineQuery(world, &from, &to, obj);
    if (face == 0) return;
    const Addr32 vertices = rd32(ptr32<uint8_t>(world + world::kVertices, 4));
    const uint16_t first = rd16(ptr32<uint8_t>(face, 2));
    s.floorFace = face;
    // Takes the height of the face's first vertex for the whole face, which suits a level floor.
    // Vertices are 12 bytes apart with the height at byte 4, so vertex 10 is read at 124.
    s.floorHeight = rdI16(ptr32<uint8_t>(vertices + 12 * uint32_t(first) + 4, 2));
}

void splitobProcess(Object* obj, GameState* gs) {
    const SplitData& s = scriptData<SplitData>(obj);
    const Object* hero = gs->player;
    if (s.floorFace == 0 || hero == nullptr) return;
    // Both limits are exclusive: with the floor at 1000, heights from 745 to 999 get the contact.
    // Only the height is compared, not the hero's place in x and y.
    if (hero->pos.z < s.floorHeight && hero->pos.z > s.floorHeight - kSplitBelow) {
        gPlayerContact.surface = s.floorFace;
        gPlayerContact.point = SVector{hero->pos.x, hero->pos.y, int16_t(s.floorHeight)};
    }
}

void elevpanInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    if (obj->params != 0 && rdI16(ptr32<uint8_t>(obj->params, 2)) == 1) obj->texFrame = 1;
}

void elevpanProcess(Object* obj, GameState*) {
    // Once lit, the panel returns here at once, so clearing the variable later doesn't turn it
    // off.
    if (logicVariables[kElevatorPanelVariable] == 0 || obj->texFrame == 1) return;
    obj->texFrame = 1;
    // One-way: a panel made again starts lit.
    if (obj->params != 0) wr16(ptr32<uint8_t>(obj->params, 2), 1);
}

// The elevator has no process or collide function; its init, which keeps it alive, is all it does
// here.
const ObjectScript kLightEffectRows[] = {
    {"flasher_", "horror__", flasherInit, flasherProcess, lightEffectNothing},
    {"firepl__", "train___", fireplInit, fireplProcess, lightEffectNothing},
    {"hhelev__", "horror__", hhelevInit, nullptr, nullptr},
    {"splitob_", "horror__", splitobInit, splitobProcess, lightEffectNothing},
    {"elevpan_", "horror__", elevpanInit, elevpanProcess, lightEffectNothing},
    {},
};
