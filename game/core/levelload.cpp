/*
 * Brings a level into memory and sets the game state up to run it. loadLevel drives the whole
 * sequence: hint screen, texture pack, level image and its check, the blocks carved from the
 * arena, then player, camera, fog, lights and the start signal. The image is used in place through
 * gs->levelHeader, which the field helpers read with lvh offsets, so they work only once that
 * pointer is set. The blocks pass through gBlocks into the game state. A small level table with
 * its lookups by number and name sits beside this.
 */
#include "game/core/levelload.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/3dfx/glidestate.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelcheck.h"
#include "game/core/levelfile.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/window.h"
#include "game/events/signal.h"
#include "game/events/signalcheck.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/loadscreen.h"
#include "game/render/fogtable.h"
#include "game/render/fx.h"
#include "game/render/hud.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/renderlists.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/shell/shell.h"
#include "platform/sys/window.h"

// Indexed by level number, and loadLevel relies on the order: rows 14 to 22 are the Bonus levels
// and 26 to 29 the Boss levels, which it tests by number. Moving a row means changing those ranges
// too.
const LevelInfo levelTable[kLevelTableRows] = {
    {"looney30", "out of toon", "Toon", "TV", 3, 10},
    {"horror4", "smellraiser", "Scream", "TV", 3, 12},
    {"horror2", "the fright stuff", "Scream", "TV", 3, 12},
    {"circuit5", "short circuit", "Circuit", "Central", 2, 11},
    {"kungfu02", "enter the mirlo", "Kung-Fu", "Theater", 2, 14},
    {"scifi10", "the umpire strikes out", "Rocket", "Channel", 2, 13},
    {"prehst1", "pangaea 90210", "Pre-History", "Channel", 2, 9},
    {"looney69", "fine tooning", "Toon", "TV", 2, 10},
    {"prehst2", "this old cave", "Pre-History", "Channel", 3, 9},
    {"circuit9", "honey i shrunk the mirlo", "Circuit", "Central", 3, 11},
    {"train30", "poltervuz", "Scream", "TV", 3, 12},
    {"scifi14", "pain in the asteroids", "Rocket", "Channel", 3, 13},
    {"kungfu1", "samurai night fever", "Kung-Fu", "Theater", 3, 14},
    {"qorop3", "no weddings and a funeral", "qoropolis", "", 1, 8},
    {"aztec16", "aztec 2 step", "Bonus", "Bonanza", 0, 16},
    {"horror6", "thursday the 12th", "Bonus", "Bonanza", 0, 16},
    {"nypd01", "in drag net", "Bonus", "Bonanza", 0, 16},
    {"spy2", "the spy who loved himself", "Bonus", "Bonanza", 0, 16},
    {"junk1", "i got the reruns", "Bonus", "Bonanza", 0, 16},
    {"lost01", "trouble in uranus", "Bonus", "Bonanza", 0, 16},
    {"kungfu4", "hero in a china shop", "Bonus", "Bonanza", 0, 16},
    {"qorop2", "bugged out", "Bonus", "Bonanza", 0, 16},
    {"circuit0", "chips and dips", "Bonus", "Bonanza", 0, 16},
    {"prehst3", "lava daba doo", "Secret", "Station", 1, 9},
    {"horror5", "texas chainsaw manicure", "Secret", "Station", 1, 12},
    {"qorop1", "mazed and confused", "Secret", "Station", 2, 8},
    {"gillig1", "gillivuz isle", "Boss", "TV", 0, 5},
    {"mooshu1", "mooshoo pork", "Boss", "TV", 0, 6},
    {"vuzzil9", "divedovi vs. mechaqor", "Boss", "TV", 0, 7},
    {"final01", "the last channel", "Boss", "TV", 0, 15},
    {"map5", "the channel hub", "", "", 0, 0},
};

VisibleLeafList* visibleLeafList = nullptr;
// These packets are allocated at the first load and reused by later ones; zero means not allocated
// yet.
Addr32 tintPacket = 0;
Addr32 flashPackets[2] = {0, 0};

namespace {

constexpr int kLevelNameBuffer = 40;
// This and the next value serve only as the comparison figures in the log line of
// allocPrimitiveBuffer.
constexpr int32_t kOldPrimBytes = 239212;
constexpr int32_t kOldPrimitives = 59800;
constexpr uint32_t kLevelFlagNoPlayer = 0x2;
constexpr uint32_t kLevelFlagNoHud = 0x4;
constexpr uint32_t kCheatsClearedAtLoad = 0x82;
constexpr int kWarpSparkleRow = 49;
constexpr int kBigFontRow = 13;
constexpr int kHintSignalCount = 3;

// Blocks of the level being loaded.
struct LevelBlocks {
    ObjectList* objectList;
    ObjectPool* objectPool;
    RenderLists* renderLists;
    void* projectedVertices;
    PrimBuffer* primBuffers[2];
};
// Filled by allocPrimitiveBuffer and copied into the game state by loadLevel. The pointers lead
// into the arena, so each load has to replace them.
LevelBlocks gBlocks;

// A number outside the table, such as -1 or 31, falls back to row 0, so callers can read a field
// without a check.
const LevelInfo& row(int32_t level) {
    return levelTable[level >= 0 && level < kLevelTableRows ? level : 0];
}

const uint8_t* levelField(const GameState* gs, uint32_t field) {
    return reinterpret_cast<const uint8_t*>(gs->levelHeader) + field;
}
// The word was relocated when the image was loaded, so it is already an address and not an offset.
// Callers treat 0 as "not present".
Addr32 levelPointer(const GameState* gs, uint32_t field) {
    return rd32(levelField(gs, field));
}

// Allocates only while the slot is zero. Later loads get the same packet back and just rewrite its
// contents, so repeated loads do not use up more static memory.
Addr32 staticPacket(Addr32* slot, uint32_t size) {
    if (*slot == 0) *slot = space32::allocStatic(size);
    return *slot;
}

// Touches the three colour bytes only; the packet's code byte is set separately by the caller.
void writeColour(uint8_t* packet, const uint8_t* rgb) {
    packet[prim::kColour + 0] = rgb[0];
    packet[prim::kColour + 1] = rgb[1];
    packet[prim::kColour + 2] = rgb[2];
}

// Corners start at byte 12, one packed word each. Four corners end at byte 28, seven words, and
// the quad's size word is 6; three end at byte 24, six words, and the triangle's size word is 5.
// The size is thus one less than the words used.
void writeCorners(uint8_t* packet, const int16_t (*corners)[2], int n) {
    for (int i = 0; i < n; ++i)
        wr32(packet + 12 + 4 * i, packScreenXY(corners[i][0], corners[i][1]));
}

void prepareStaticPackets(const uint8_t* clearColour) {
    static const int16_t kScreen[4][2] = {{0, 0}, {512, 0}, {0, 384}, {512, 384}};
    // The two triangles share the diagonal from (0, 0) to (512, 384) and together cover the same
    // area as kScreen.
    static const int16_t kFlash[2][3][2] = {{{0, 0}, {512, 0}, {512, 384}}, {{0, 0}, {512, 384}, {0, 384}}};
    static const uint8_t kBlack[3] = {0, 0, 0};
    static const uint8_t kWhite[3] = {255, 255, 255};

    uint8_t* t =
        ptr32<uint8_t>(staticPacket(&transitionClearPacket, prim::kFlatQuadSize), prim::kFlatQuadSize);
    // Only size, colour and code are set for this packet; its corners are not written here, unlike
    // those of the tint and flash packets below.
    wr32(t + prim::kSize, 6);
    writeColour(t, clearColour);
    t[prim::kCode] = prim::FlatQuad;

    uint8_t* tint = ptr32<uint8_t>(staticPacket(&tintPacket, prim::kFlatQuadSize), prim::kFlatQuadSize);
    wr32(tint + prim::kSize, 6);
    writeColour(tint, kBlack);
    tint[prim::kCode] = prim::FlatQuad;
    writeCorners(tint, kScreen, 4);

    for (int i = 0; i < 2; ++i) {
        uint8_t* f = ptr32<uint8_t>(staticPacket(&flashPackets[i], prim::kFlatTriSize), prim::kFlatTriSize);
        wr32(f + prim::kSize, 5);
        writeColour(f, kWhite);
        f[prim::kCode] = prim::FlatTri;
        writeCorners(f, kFlash[i], 3);
    }
}


// The hint screen runs with the old level's memory, so it must come before anything is allocated.
void showHintScreen(GameState* gs) {
    hintSelection = 0;
    // The buffer descriptors are copied by value because drawing the hint frames uses them. Both
    // the contents and the two pointers in the game state are put back afterwards; a null buffer
    // is skipped.
    PrimBuffer saved[2] = {};
    PrimBuffer* buffers[2] = {gs->primBuffers[0], gs->primBuffers[1]};
    for (int i = 0; i < 2; ++i)
        if (buffers[i] != nullptr) saved[i] = *buffers[i];
    // Hints are offered only when coming from the hub into a real level. Index 0 means "not chosen
    // yet" and keeps the loop going until drawing or message handling changes it, or the game
    // quits. Otherwise -1 marks that there is no hint, which makes runStartSignal use the ordinary
    // start signal.
    if (gs->previousLevel == kHubLevel && gs->currentLevel != kNoLevel) {
        gs->hintIndex = 0;
        while (gs->hintIndex == 0 && gLoopState.quit == 0) {
            pumpMessages();
            drawLoadScreenFrame();
        }
        if (screenClearPacket != 0) wr16(ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize) + 16, 512);
    } else {
        gs->hintIndex = -1;
    }
    for (int i = 0; i < 2; ++i)
        if (buffers[i] != nullptr) *buffers[i] = saved[i];
    gs->primBuffers[0] = buffers[0];
    gs->primBuffers[1] = buffers[1];
    // gs->levelHeader still points at the old image here, so this is the old level's colour;
    // loadLevel sets the new one later.
    setScreenClearColour(levelField(gs, lvh::kClearColour));
}

// Must run before the player setup, the intro object and the start signal, since values they put
// in these fields would otherwise be wiped.
void resetLevelFields(GameState* gs) {
    gs->gameFlags = 0;
    gs->levelBookkeeping[0] = gs->levelBookkeeping[1] = 0;
    gs->levelTime = 0;
    levelStartTick = sysGetTickCount();
    gs->levelScriptWord = 0;
    gs->frameCount = 0;
    gs->mirrorPlane = nullptr;
    gs->playerLevelWord = 0;
    gs->warpWord = 0;
    // A warp still running names a placement of the old level's image, whose address the next level's
    // image may reuse: the sequence ends with its level.
    gs->warpCounter = 0;
    gs->warpLength = 0;
    gs->warpTarget = nullptr;
    gs->tint[0] = gs->tint[1] = gs->tint[2] = 0;
    gs->cameraDistance = 10;
    gs->objectCullDistance = 4000;
    gs->endingRequest = 0;
    gs->tallyEndingWord = 0;
    for (uint32_t& w : gs->respawnWords)
        w = 0;
}

const char* nameAt(Addr32 a) {
    return a != 0 ? ptr32<char>(a, 8) : nullptr;
}

// A chosen hint picks its own signal: hint 2 reads the pointer at 184 + 4 * 2 = 192. If that
// pointer is 0, or the index is outside 1 to 3, the level's start signal is used, and if that is 0
// too nothing runs. The stream begins 4 bytes into the record.
void runStartSignal(GameState* gs) {
    Addr32 signal = 0;
    if (gs->hintIndex >= 1 && gs->hintIndex <= kHintSignalCount)
        signal = levelPointer(gs, lvh::kHintSignals + 4 * uint32_t(gs->hintIndex));
    if (signal == 0) signal = levelPointer(gs, lvh::kStartSignal);
    if (signal != 0) signalRunStream(gs->player, signal + 4, nullptr);
}

} // namespace

const char* levelChannelName(int32_t level) {
    return row(level).channelLine1;
}

const char* levelTitle(int32_t level, uint32_t* rows) {
    if (rows != nullptr) *rows = kLevelTableRows;
    return row(level).title;
}

int16_t levelRedRemoteCount(int32_t level) {
    return row(level).redRemotes;
}

int32_t levelFindByName(const char* name) {
    // The zeroed buffer and the loop bound keep the copy terminated. Names are cut at 39
    // characters, which cannot produce a false match because the table's names are much shorter.
    char lower[kLevelNameBuffer] = {};
    for (int i = 0; i + 1 < kLevelNameBuffer && name[i] != 0; ++i)
        lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    for (int32_t i = 0; i < kLevelTableRows; ++i)
        if (std::strcmp(lower, levelTable[i].fileName) == 0) return i;
    return -1;
}

void allocPrimitiveBuffer() {
    gBlocks.objectList = memPackNew<ObjectList>();
    gBlocks.objectPool = memPackNew<ObjectPool>();
    gBlocks.renderLists = memPackNew<RenderLists>();
    gBlocks.projectedVertices = memPackNew<ProjectedVertex>(kProjectedVertexCapacity);
    gFxSystem = memPackNew<FxSystem>();
    visibleLeafList = memPackNew<VisibleLeafList>();
    // Read before the buffers are carved, because the log reports half of this space per buffer.
    // With 478424 bytes free, half is 239212, and (239212 - 12) / 4 gives 59800 primitives.
    // Without free space both figures are 0.
    const int32_t freeBytes = gMemPack.marks[gMemPack.level].free;
    carvePrimBuffers(gBlocks.primBuffers);
    const int32_t half = freeBytes > 0 ? freeBytes / 2 : 0;
    diagPrintf("Allocating %d bytes, not %d, ", half, kOldPrimBytes);
    diagPrintf("allowing us to have %d primitives rather than just %d!\n", half > 12 ? (half - 12) / 4 : 0,
               kOldPrimitives);
}

void loadLevel(const char* levelImagePath, const char* texturePackPath, GameState* gs) {
    setHubExitCode(0);
    char files[200];
    std::snprintf(files, sizeof files, "%s and %s", levelImagePath, texturePackPath);
    // Set before the first file is read, so that a fault during the load can name both files.
    space32::setFaultFiles(files);
    // On the first load there is no old level, so no hint screen is shown and hintIndex keeps its
    // value.
    if (gs->levelHeader != nullptr) showHintScreen(gs);

    loadTexturePack(texturePackPath);
    hudInit();
    const Addr32 image = loadRelocatable(levelImagePath);
    gs->levelHeader = reinterpret_cast<LevelHeader*>(ptr32<uint8_t>(image));
    // The arena gave the relocation header back: the image ends at its next free byte.
    const uint32_t imageBytes = gMemPack.marks[gMemPack.level].next - image;
    // Nothing may be read through the header until this check has passed.
    levelCheckOrRefuse(levelImagePath, "LevelHeader", image, imageBytes);
    signalSetImage(image, imageBytes);
    if (gs->levelExitRequest == 2) {
        // Overwrites the 8 name bytes inside the image, without a terminator. It must happen
        // before objectScriptsResolveLevel, which receives the header.
        if (const Addr32 theme = levelPointer(gs, lvh::kTheme))
            std::memcpy(ptr32<char>(theme, 8), "credits_", 8);
    }
    allocPrimitiveBuffer();

    gs->camera = &gCamera;
    gs->objectList = gBlocks.objectList;
    gs->objectPool = gBlocks.objectPool;
    gs->renderLists = gBlocks.renderLists;
    gs->projectedVertices = gBlocks.projectedVertices;
    gs->primBuffers[0] = gBlocks.primBuffers[0];
    gs->primBuffers[1] = gBlocks.primBuffers[1];
    gs->primBuffer = gs->primBuffers[0];
    gs->player = playerObject();
    resetLevelFields(gs);
    if (gs->stateFlags & STATE_FORCE_LEVEL_2) gs->currentLevel = 2;
    // Clears bits 0x80 and 0x02 only; other cheats carry over into the new level.
    gs->cheatFlags &= ~kCheatsClearedAtLoad;

    fxInit(gFxSystem);
    objectPoolInit(gs->objectList, gs->objectPool);
    gObjectServices.objectKillUnlessDead = objectKillUnlessDead;
    spawnTableClear();
    objectScriptsResolveLevel(gs->levelHeader);
    // The theme name was rewritten in place (lower case, or "credits_"): the records it may share bytes
    // with must still hold.
    levelCheckOrRefuse(levelImagePath, "LevelHeader", image, imageBytes);
    // Taken after the table was cleared and the level's objects resolved; an earlier read would
    // not give this level's definitions.
    bigFontDef = SpawnTable[kBigFontRow].def;
    gs->warpSparkleDef = SpawnTable[kWarpSparkleRow].def;

    voiceReset();
    objectScriptsLevelReset();
    voiceLevelStart(gs);
    voiceClearPause();

    Object* player = gs->player;
    // A player that already has a definition keeps it; the hero model is only the fallback. The
    // type data is then refreshed from whichever definition is in place, or set to 0 without one.
    if (player->def == nullptr && heroModelImage != 0) player->def = ptr32<ObjectDef>(heroModelImage);
    player->typeData = player->def != nullptr ? player->def->typeData() : 0;
    callPlayerLevelSetup(gs);
    const uint32_t levelFlags = rd32(levelField(gs, lvh::kLevelFlags));
    if (levelFlags & kLevelFlagNoPlayer) {
        // On such levels the player object still exists and is set up, but it is held and never
        // pushed onto the object list here.
        playerMovementMode(player) = PLAYER_MODE_HELD;
    } else {
        objectListPush(gs->objectList, player);
    }

    CameraState* camera = gs->camera;
    cameraInit(camera);
    const uint8_t* start = levelField(gs, lvh::kStartX);
    camera->position = SVector{rdI16(start), rdI16(start + 2), rdI16(start + 4)};
    camera->secondPosition = camera->position;
    cameraComputeFrustum(camera);
    camera->levelWords[0] = camera->levelWords[1] = 0;

    // The spawn callback is installed before the intro object is spawned. A level without an
    // "intro___" definition skips that step.
    worldSpawnPlacement = objectSpawnPlacementMet;
    if (ObjectDef* intro = objectDefFind("intro___")) objectSpawnPlacementByName(intro, gs);

    transformSetFogRange(rd16(levelField(gs, lvh::kFogNear)), rd16(levelField(gs, lvh::kFogFar)));
    for (int i = 0; i < 3; ++i)
        gTransformRegs.farColor[i] = levelField(gs, lvh::kWorldFarColour)[i];
    setScreenClearColour(levelField(gs, lvh::kClearColour));
    prepareStaticPackets(levelField(gs, lvh::kClearColour));
    fogReset();
    fogTable = ptr32<int16_t>(levelPointer(gs, lvh::kFogTable));
    fogFadeUpdate(gs->levelHeader);
    lightListsInit(gs->renderLists);
    setAmbientFromLevel(gs->levelHeader);
    // The start height, whatever the intro object has done with the camera since.
    camera->heightWords[0] = camera->heightWords[1] = rdI16(start + 4);
    // The file stores the margin less 8, so a stored 0 gives a margin of 8.
    collisionMargin = rdI32(levelField(gs, lvh::kMarginLess8)) + 8;
    gs->noBackground = 0;
    signalResetAll();
    signalClearSystemLogic();
    gs->transitionType = 0;
    gs->transitionCounter = 30;
    gs->transitionLength = 30;
    // Bonus and Boss levels have no red remotes and so no hints. This must come before
    // runStartSignal, or an index left from the hint screen could select a hint signal.
    if ((gs->currentLevel >= 14 && gs->currentLevel <= 22) ||
        (gs->currentLevel >= 26 && gs->currentLevel <= 29))
        gs->hintIndex = -1;
    runStartSignal(gs);

    ObjectDef* borrowed = objectDefFind(nameAt(levelPointer(gs, lvh::kBorrowedModels)));
    ObjectDef* cold = objectDefFind("cold____");
    // Makes "cold____" use the model table of the definition the level names, by overwriting the
    // word at byte 12 of its record. Both definitions must be found, else it keeps its own table.
    if (borrowed != nullptr && cold != nullptr) wr32(cold->raw + 12, borrowed->modelTable());
    if (levelFlags & kLevelFlagNoHud) {
        for (int32_t item = 1; item <= 6; ++item)
            hudDisableItem(item);
        // Item 0 is left enabled on a real level and goes off only when no level is current.
        if (gs->currentLevel == kNoLevel) hudDisableItem(0);
    }
    inputReset();
    inputClearPressed();
}

void setScreenClearColour(const uint8_t* rgb) {
    // Until the packet exists the call does nothing, so it may be made at any time. Only the
    // colour bytes change.
    if (screenClearPacket == 0) return;
    uint8_t* p = ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize);
    writeColour(p, rgb);
}
