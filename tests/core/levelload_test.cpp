#include <gtest/gtest.h>
#include "game/core/input.h"
#include "game/core/window.h"
#include "platform/sys/keys.h"
#include "platform/sys/window.h"
#include "game/3dfx/glidestate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/statehash.h"
#include "game/core/texmem.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/geometry.h"
#include "game/render/hud.h"
#include "game/render/primpacket.h"
#include "game/render/transition.h"
#include "game/render/warp.h"
#include "game/render/worldtree.h"
#include "platform/glide/glide.h"
#include "platform/headless/headless.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "support/levelloadfixture.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"
#include "tools/lib/imagewriter.h"

namespace {

TEST(LevelTable, FindsNamesInAnyCaseWithinTheirLength) {
    const struct {
        const char* name;
        int32_t row;
    } cases[] = {{"MAP5", 30},    {"looney30", 0}, {"Horror4", 1},
                 {"final01", 29}, {"map7", -1},    {"map8", -1},
                 {"", -1},        {"horror", -1},  {"looney30looney30looney30looney30looney30looney30", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelFindByName(c.name), c.row);
    }
}

TEST(LevelTable, LookupsOutsideTheTableGiveRowZero) {
    uint32_t rows = 0;
    EXPECT_STREQ(levelTitle(-1, &rows), "out of toon");
    EXPECT_EQ(rows, 31u);
    EXPECT_STREQ(levelTitle(31), "out of toon");
    EXPECT_STREQ(levelTitle(5), "the umpire strikes out");
    EXPECT_STREQ(levelChannelName(13), "qoropolis");
    EXPECT_STREQ(levelChannelName(99), "Toon");
    EXPECT_EQ(levelRedRemoteCount(8), 3);
    EXPECT_EQ(levelRedRemoteCount(-5), 3);
    for (int32_t level = 0; level < kLevelTableRows; ++level)
        EXPECT_NE(levelTitle(level)[0], '\0') << level;
}

TEST(LevelMemory, PrimitiveBuffersTakeTheRestOfTheArena) {
    memPackInit();
    memPackPush();
    memPackAlloc(1000);
    allocPrimitiveBuffer();
    const MemPackMark& m = gMemPack.marks[gMemPack.level];
    EXPECT_GE(m.free, 0);
    EXPECT_LT(m.free, 8);
}

class LevelLoad : public LevelLoadFixture {
  protected:
    LevelLoad() : LevelLoadFixture("vuz_levelload") {}

    std::string levelPath() const { return (dir.path() / "level.dfx").string(); }
    // Loads a level from the bytes of its image file, with the demo texture pack.
    void loadImage(const std::vector<uint8_t>& image) {
        const std::string vfx = (dir.path() / "level.vfx").string();
        ASSERT_TRUE(writeFileBytes(levelPath(), image));
        ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
        memPackPush();
        loadLevel(levelPath().c_str(), vfx.c_str(), gGameState);
    }
    void load(const LevelSpec& spec) { loadImage(levelImageFile(spec)); }
    // A load that must end with the loader's message naming the level file, and what is wrong after it.
    void expectRefused(const std::vector<uint8_t>& image) {
        fatalSetTrap(throwOnFatal);
        try {
            loadImage(image);
            ADD_FAILURE() << "the level was accepted";
        } catch (const FatalExit& f) {
            const std::string message = f.what();
            EXPECT_EQ(message.rfind("Unable to load " + levelPath() + ". ", 0), 0u) << message;
        }
        fatalSetTrap(nullptr);
    }

    static std::vector<std::string> activeNames() {
        std::vector<std::string> names;
        for (const Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            names.push_back(o->def != nullptr && o->def->objectName() != 0
                                ? std::string(ptr32<char>(o->def->objectName(), 8), 8)
                                : std::string("(player)"));
        return names;
    }
};

TEST_F(LevelLoad, SpawnsTheIntroObjectAndPlacesThePlayerAndCamera) {
    load(demoLevelSpec());
    GameState* gs = gGameState;
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"intro___", "(player)"}));
    EXPECT_EQ(gs->player, playerObject());
    EXPECT_EQ(gs->camera, &gCamera);
    EXPECT_EQ(gCamera.position.y, -600);
    EXPECT_EQ(gCamera.position.z, 200);
    EXPECT_EQ(gCamera.heightWords[0], 200);
    EXPECT_EQ(gCamera.projection, 320);
    EXPECT_EQ(gs->objectCullDistance, 4000);
    EXPECT_EQ(gs->transitionCounter, 30);
    EXPECT_EQ(gs->primBuffer, gs->primBuffers[0]);
    EXPECT_NE(gs->primBuffers[1], nullptr);
    // Fog 2000..8000: B = 8000 x 4096 / 6000.
    EXPECT_EQ(gTransformRegs.depthCueB, 8000 * 4096 / 6000);
    EXPECT_EQ(gTransformRegs.farColor[0], 64);
    // First load: no hint screen, the hint index stays.
    EXPECT_EQ(gs->hintIndex, 0);
}

void introMovesTheCamera(Object*, GameState* gs) {
    gs->camera->position.z = 1234;
}

// The level file with its "intro___" type bound to the script of that name: the type's script-name
// field (ObjectDef +32) points at its own name and is listed for relocation.
std::vector<uint8_t> withIntroScript(std::vector<uint8_t> file) {
    const uint32_t count = rd32(file.data());
    const uint32_t header = uint32_t(relocatableHeaderBytes(count));
    EXPECT_EQ(relocatableHeaderBytes(count + 1), header);
    uint8_t* image = file.data() + header;
    const std::string name = "intro___";
    const auto found = std::search(file.begin() + header, file.end(), name.begin(), name.end());
    EXPECT_NE(found, file.end());
    const uint32_t nameAt = uint32_t(found - file.begin()) - header;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t field = rd32(file.data() + 4 + 4 * i);
        if (field < 36 || rd32(image + field) != nameAt) continue;
        const uint32_t def = field - 36; // the object-name field
        wr32(image + def + 32, nameAt);
        wr32(file.data() + 4 + 4 * count, def + 32);
        wr32(file.data(), count + 1);
        return file;
    }
    ADD_FAILURE() << "no ObjectDef names intro___";
    return file;
}

TEST_F(LevelLoad, CameraHeightWordsTakeTheStartHeightEvenWhenTheIntroMovesTheCamera) {
    static const ObjectScript rows[] = {{"intro___", nullptr, introMovesTheCamera, nullptr, nullptr}, {}};
    objectScriptsInstall(rows);
    LevelSpec spec = demoLevelSpec();
    spec.start[2] = 300;
    loadImage(withIntroScript(levelImageFile(spec)));
    ASSERT_EQ(gCamera.position.z, 1234); // the intro ran after the camera was placed
    EXPECT_EQ(gCamera.heightWords[0], 300);
    EXPECT_EQ(gCamera.heightWords[1], 300);
    objectScriptsInstall(nullptr);
}

// The scripts' level resets run at every load, after the types are bound and before the first object
// (the intro) is made.
int gResetOrder = 0, gResetAt = 0, gIntroAt = 0, gResets = 0;
void countingReset() {
    gResetAt = ++gResetOrder;
    ++gResets;
}
void introNotesItsTurn(Object*, GameState*) {
    gIntroAt = ++gResetOrder;
}

TEST_F(LevelLoad, RunsTheScriptsLevelResetsBeforeTheFirstObjectAtEveryLoad) {
    static const ObjectScript rows[] = {{"intro___", nullptr, introNotesItsTurn, nullptr, nullptr}, {}};
    static const ObjectScriptReset resets[] = {countingReset, nullptr};
    objectScriptsInstall(rows, nullptr, resets);
    gResetOrder = gResetAt = gIntroAt = gResets = 0;
    loadImage(withIntroScript(levelImageFile(demoLevelSpec())));
    EXPECT_EQ(gResetAt, 1);
    EXPECT_EQ(gIntroAt, 2);
    gGameState->levelHeader = nullptr; // no hint screen between the two loads
    loadImage(withIntroScript(levelImageFile(demoLevelSpec())));
    EXPECT_EQ(gResets, 2);
    objectScriptsInstall(nullptr);
}

// The screen corners of a flat packet: i16 x, y pairs from byte 12.
std::vector<std::pair<int16_t, int16_t>> corners(Addr32 packet, int n) {
    const uint8_t* p = ptr32<uint8_t>(packet, 12 + 4 * uint32_t(n));
    std::vector<std::pair<int16_t, int16_t>> xy;
    for (int i = 0; i < n; ++i)
        xy.emplace_back(rdI16(p + 12 + 4 * i), rdI16(p + 14 + 4 * i));
    return xy;
}
// Word 0, then r, g, b and the command byte.
std::vector<uint32_t> head(Addr32 packet) {
    const uint8_t* p = ptr32<uint8_t>(packet, 12);
    return {rd32(p), p[8], p[9], p[10], p[11]};
}

TEST_F(LevelLoad, ResetsTheLevelStateAndWritesTheStaticPackets) {
    GameState* gs = gGameState;
    gs->stateFlags |= STATE_FORCE_LEVEL_2;
    gs->cheatFlags = 0xFF;
    gs->gameFlags = 0x1234;
    gs->levelTime = 99;
    gs->frameCount = 77;
    gs->endingRequest = 1;
    gs->cameraDistance = 3;
    gs->objectCullDistance = 1;
    gs->noBackground = 1;
    gs->transitionType = 4;
    Object leftover{};
    gCamera.rideObject = &leftover; // a rocket of the last level
    LevelSpec spec = demoLevelSpec();
    load(spec);

    EXPECT_EQ(gs->currentLevel, 2);
    EXPECT_EQ(gs->cheatFlags, 0xFFu & ~0x82u);
    EXPECT_EQ(gs->gameFlags, 0u);
    EXPECT_EQ(gs->levelTime, 0u);
    EXPECT_EQ(gs->frameCount, 0u);
    EXPECT_EQ(gs->endingRequest, 0);
    EXPECT_EQ(gs->cameraDistance, 10);
    EXPECT_EQ(gs->objectCullDistance, 4000);
    EXPECT_EQ(gs->noBackground, 0);
    EXPECT_EQ(gs->transitionType, 0);
    EXPECT_EQ(gs->transitionLength, 30);
    EXPECT_EQ(gCamera.rideObject, nullptr) << "no rocket survives the level it flew in";
    EXPECT_EQ(collisionMargin, 0 + 8); // the demo level's margin word is 0

    const uint8_t* clear = spec.clearColour;
    EXPECT_EQ(head(transitionClearPacket), (std::vector<uint32_t>{6, clear[0], clear[1], clear[2], 0x28}));
    EXPECT_EQ(head(tintPacket), (std::vector<uint32_t>{6, 0, 0, 0, 0x28}));
    using XY = std::vector<std::pair<int16_t, int16_t>>;
    EXPECT_EQ(corners(tintPacket, 4), (XY{{0, 0}, {512, 0}, {0, 384}, {512, 384}}));
    for (Addr32 flash : flashPackets)
        EXPECT_EQ(head(flash), (std::vector<uint32_t>{5, 255, 255, 255, 0x20}));
    // The two white triangles share the diagonal and cover the screen.
    EXPECT_EQ(corners(flashPackets[0], 3), (XY{{0, 0}, {512, 0}, {512, 384}}));
    EXPECT_EQ(corners(flashPackets[1], 3), (XY{{0, 0}, {512, 384}, {0, 384}}));
}

// A disappearance running on the intro object when the level changes ends with that level: the next
// level's intro, spawned from a placement at the same address, neither glows nor is hidden by it.
TEST_F(LevelLoad, AWarpRunningAtTheLevelChangeEndsWithItsLevel) {
    constexpr uint32_t kGlow = 0x80; // flags2: drawn in the glow colour
    GameState* gs = gGameState;
    load(demoLevelSpec());
    ASSERT_EQ(activeNames().front(), "intro___");
    Placement* oldIntro = gs->objectList->activeHead->placement;
    ASSERT_NE(oldIntro, nullptr);
    gs->warpCounter = -40; // as the "introFX" command starts it: counter, length and target
    gs->warpLength = 40;
    gs->warpTarget = oldIntro;
    gs->gameMode = GAME_MODE_PLAY;
    for (int i = 0; i < 10; ++i)
        warpSequence(gs);
    ASSERT_EQ(gs->warpCounter, -30);
    ASSERT_TRUE(gs->objectList->activeHead->flags2 & kGlow);

    memPackPop(); // the main loop releases the level before it loads the next one
    gs->levelHeader = nullptr;
    load(demoLevelSpec());
    Object* intro = gs->objectList->activeHead;
    ASSERT_EQ(intro->placement, oldIntro) << "the next level's placement lies where the old one did";
    EXPECT_EQ(gs->warpCounter, 0);
    EXPECT_EQ(gs->warpLength, 0);
    EXPECT_EQ(gs->warpTarget, nullptr);
    const uint32_t hidden = intro->flags & OBJ_HIDDEN;
    int glowing = 0;
    for (int i = 0; i < 40; ++i) {
        warpSequence(gs);
        glowing += (intro->flags2 & kGlow) != 0;
    }
    EXPECT_EQ(glowing, 0) << "frames the next level's intro glowed";
    EXPECT_EQ(intro->flags & OBJ_HIDDEN, hidden);
}

TEST_F(LevelLoad, LevelWithoutHudDisablesItsItems) {
    const struct {
        uint32_t levelFlags;
        uint8_t level;
        bool itemZeroDisabled, othersDisabled;
    } cases[] = {{0x4, 5, false, true}, {0x4, kNoLevel, true, true}, {0, kNoLevel, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.levelFlags << " level " << int(c.level));
        memPackInit();
        gGameState->levelHeader = nullptr; // each case is a first load
        gGameState->currentLevel = c.level;
        LevelSpec spec = demoLevelSpec();
        spec.levelFlags = c.levelFlags;
        load(spec);
        EXPECT_EQ(gHudItems[0].state == HUD_DISABLED, c.itemZeroDisabled);
        for (int item = 1; item <= 6; ++item)
            EXPECT_EQ(gHudItems[item].state == HUD_DISABLED, c.othersDisabled) << item;
    }
}

TEST_F(LevelLoad, LevelWithoutPlayerHoldsIt) {
    LevelSpec spec = demoLevelSpec();
    spec.levelFlags = 0x2;
    load(spec);
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"intro___"}));
    EXPECT_EQ(playerMovementMode(playerObject()), PLAYER_MODE_HELD);
}

TEST_F(LevelLoad, EqualFogDistancesDoNotDivideByZero) {
    LevelSpec spec = demoLevelSpec();
    spec.fogNear = spec.fogFar = 4000;
    load(spec);
    // far = 4000 + 1000: B = 5000 x 4096 / 1000.
    EXPECT_EQ(gTransformRegs.depthCueB, 5 * 4096);
}

TEST_F(LevelLoad, EndOfGameRequestRenamesTheTheme) {
    gGameState->levelExitRequest = 2;
    load(demoLevelSpec());
    const Addr32 theme = rd32(reinterpret_cast<const uint8_t*>(gGameState->levelHeader) + lvh::kTheme);
    EXPECT_EQ(std::string(ptr32<char>(theme, 8), 8), "credits_");
}

TEST_F(LevelLoad, RefusesAnImageShorterThanItsLevelHeader) {
    // The file is longer than a level header (its relocation header makes up the difference), but
    // once the header is given back the image itself holds only 100 bytes.
    ImageWriter w;
    w.place(100);
    expectRefused(w.file());
}

TEST_F(LevelLoad, RefusesAFogTableThatRunsPastTheImage) {
    // The load rebuilds the whole fog table in place, so all of it must lie in the level's image.
    std::vector<uint8_t> file = levelImageFile(demoLevelSpec());
    const uint32_t header = uint32_t(relocatableHeaderBytes(rd32(file.data())));
    const uint32_t imageBytes = uint32_t(file.size()) - header;
    wr32(file.data() + header + lvh::kFogTable, imageBytes - 4); // its last word
    expectRefused(file);
}

// Faults in the records the demo level's header reaches, one field at a time: each load ends with the
// loader's message naming the file and the reason on the diagnostic log, before anything reads them.
TEST_F(LevelLoad, RefusesTheDemoLevelWithOneRecordSpoiled) {
    const std::vector<uint8_t> demo = demoLevelFiles().image;
    const uint32_t header = uint32_t(relocatableHeaderBytes(rd32(demo.data())));
    const uint32_t imageBytes = uint32_t(demo.size()) - header;
    // Words of the image as the file holds them: pointers are image offsets.
    auto word = [&](const std::vector<uint8_t>& f, uint32_t at) { return rd32(f.data() + header + at); };
    auto put = [&](std::vector<uint8_t>& f, uint32_t at, uint32_t v) { wr32(f.data() + header + at, v); };
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    } cases[] = {
        {"placement count 0x7FFFFFFF", [&](auto& f) { put(f, lvh::kPlacementCount, 0x7FFFFFFF); }, "placements"},
        {"type list without its end marker",
         [&](auto& f) {
             const uint32_t list = word(f, lvh::kObjectDefs);
             uint32_t at = list;
             while (word(f, at) != list) at += 4;
             put(f, at, word(f, list)); // the list runs on into whatever follows it
         },
         "object types"},
        {"lighting block at the image's last word", [&](auto& f) { put(f, lvh::kLightBlock, imageBytes - 4); },
         "lighting block"},
        {"one byte marks a model polygon textured",
         [&](auto& f) {
             const uint32_t list = word(f, lvh::kObjectDefs);
             uint32_t def = 0;
             for (uint32_t at = list; def == 0; at += 4)
                 if (word(f, at) != 0 && word(f, word(f, at) + 12) != 0) def = word(f, at);
             const uint32_t model = word(f, word(f, def + 12));
             f[header + word(f, model + 20) + 7] |= 0x02;
         },
         "polygon material"},
        {"theme 2 bytes before the image's end", [&](auto& f) { put(f, lvh::kTheme, imageBytes - 2); }, "theme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = demo;
        c.spoil(file);
        std::fflush(log);
        const long before = std::ftell(log);
        memPackInit();
        expectRefused(file);
        std::fflush(log);
        std::string text(size_t(std::ftell(log) - before), '\0');
        std::fseek(log, before, SEEK_SET);
        ASSERT_EQ(std::fread(text.data(), 1, text.size(), log), text.size());
        EXPECT_NE(text.find(levelPath() + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// The hero's file goes through the same check from its ObjectDef.
TEST_F(LevelLoad, RefusesAHeroFileWhoseModelTableLiesElsewhere) {
    std::vector<uint8_t> hero = heroModelFile();
    const uint32_t header = uint32_t(relocatableHeaderBytes(rd32(hero.data())));
    wr32(hero.data() + header + 12, 0x00FFFFF0);
    const std::string path = (dir.path() / "vuz.dfx").string();
    ASSERT_TRUE(writeFileBytes(path, hero));
    fatalSetTrap(throwOnFatal);
    EXPECT_THROW(
        {
            try {
                loadObjectFile(path.c_str());
            } catch (const FatalExit& f) {
                // The loader refuses the word before the record check: the message says so.
                const std::string message = f.what();
                EXPECT_EQ(message.rfind("Unable to load " + path + ". Relocation ", 0), 0u) << message;
                EXPECT_NE(message.find(": the word at 12 holds 16777200, outside the "), std::string::npos)
                    << message;
                throw;
            }
        },
        FatalExit);
    fatalSetTrap(nullptr);
    ASSERT_TRUE(writeFileBytes(path, heroModelFile()));
    EXPECT_NE(loadObjectFile(path.c_str()), 0u);
}

TEST_F(LevelLoad, LevelFromTheHubWaitsForAHintUnlessBonusOrBoss) {
    const struct {
        uint8_t previous, current;
        int32_t hintIndex;
    } cases[] = {
        {kHubLevel, 1, 1}, {kHubLevel, 15, -1}, {kHubLevel, 27, -1}, {kHubLevel, kNoLevel, -1}, {3, 1, -1}};
    load(demoLevelSpec());
    // The hint screen draws on the board with the old level's buffers and waits for JUMP.
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    prepareScreenClearPacket();
    createMainWindowChecked(); // key messages reach the window procedure
    for (OrderingTable*& table : gGameState->orderingTables)
        table = allocScratchOrderingTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.current));
        memPackPop();
        gGameState->previousLevel = c.previous;
        gGameState->currentLevel = c.current;
        gGameState->hintIndex = 7;
        gGameState->frameCount = 0;
        // Enter goes down once the menu reads input (from its third frame on).
        bool sent = false;
        backend.onPeek = [&] {
            if (gGameState->frameCount == 3 && !sent) {
                backend.queue.push_back({uint32_t(WM_KEYDOWN), uint32_t(VK_RETURN), 0});
                sent = true;
            }
        };
        load(demoLevelSpec());
        backend.onPeek = nullptr;
        // Let go of it before the next case.
        mainWindowProc(WM_KEYUP, VK_RETURN, 0);
        inputPoll(gGameState);
        EXPECT_EQ(gGameState->hintIndex, c.hintIndex);
        backend.queue.clear();
    }
}

// The clock of each swap of the board.
FakeBackend* gSwapClock = nullptr;
std::vector<uint32_t> gSwapTimes;
void noteSwapTime() {
    gSwapTimes.push_back(gSwapClock->now);
}

// The hint screen swaps with an interval of two vertical retraces of the 75 Hz screen: each picture
// waits for its swap, 2/75 s (26.7 ms), so the screen takes that long per picture and no core spins on
// it.
TEST_F(LevelLoad, HintScreenShowsEachPictureForTwoRetraces) {
    load(demoLevelSpec());
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB,
                             GR_ORIGIN_UPPER_LEFT, 2, 0));
    prepareScreenClearPacket();
    createMainWindowChecked();
    for (OrderingTable*& table : gGameState->orderingTables)
        table = allocScratchOrderingTable();
    memPackPop();
    gGameState->previousLevel = kHubLevel;
    gGameState->currentLevel = 1;
    gGameState->frameCount = 0;
    // Enter goes down for the twelfth picture, which ends the screen.
    constexpr uint32_t kPictures = 12;
    bool sent = false;
    backend.onPeek = [&] {
        if (gGameState->frameCount == kPictures - 1 && !sent) {
            backend.queue.push_back({uint32_t(WM_KEYDOWN), uint32_t(VK_RETURN), 0});
            sent = true;
        }
    };
    gSwapClock = &backend;
    gSwapTimes.clear();
    glideSetPresentHook(noteSwapTime);
    const uint32_t start = backend.now;
    load(demoLevelSpec());
    glideSetPresentHook(nullptr);
    backend.onPeek = nullptr;
    mainWindowProc(WM_KEYUP, VK_RETURN, 0);
    ASSERT_EQ(gGameState->hintIndex, 1);
    ASSERT_EQ(gSwapTimes.size(), size_t(kPictures));
    // Each picture after the one before at least two retraces and less than three: paced by the
    // retrace; and the screen as a whole took at least two retraces a picture.
    for (size_t i = 1; i < gSwapTimes.size(); ++i) {
        SCOPED_TRACE(i);
        const uint64_t gap = gSwapTimes[i] - gSwapTimes[i - 1];
        EXPECT_GE(gap * 75, 2u * 1000);
        EXPECT_LT(gap * 75, 3u * 1000);
    }
    EXPECT_GE(uint64_t(backend.now - start) * 75, kPictures * 2u * 1000);
}

// A whole headless run on the demo data: boot, the level load, N frames, quit.
std::vector<uint64_t> gHashes;
void recordHash(GameState* gs) {
    gHashes.push_back(gameStateHash(gs));
}

std::vector<uint64_t> headlessRun(const std::string& data, int frames) {
    gHashes.clear();
    HeadlessBackend b;
    b.setFrameLimit(frames);
    resetGameAndPlatform(&b);
    frameSetObserver(recordHash);
    std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
    cameraStyle = CAMERA_MODE_HELD;
    // The title: its fly-through is the demo's level with an intro object (the corridor has none, so
    // that its HUD shows from the start).
    startupSetBootLevel(kFrontEndLevel);
    startup(data.c_str());
    startupSetBootLevel(kFrontEndLevel);
    int passes = 0;
    while (mainLoopPass() && ++passes < 10000) {
    }
    cameraStyle = kCameraStyleDefault;
    frameSetObserver(nullptr);
    sysSetBackend(nullptr);
    EXPECT_EQ(b.framesPolled(), uint32_t(frames));
    return gHashes;
}

TEST(HeadlessRun, LoadsTheDemoLevelSpawnsTheIntroAndRunsReproducibly) {
    TempDir data("vuz_demo_run");
    TempDir config("vuz_demo_config");
    ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    std::string error;
    ASSERT_TRUE(writeDemoData(data.str(), &error)) << error;
    // The level's frames only: the boot movie's frames would take input polls of their own.
    std::filesystem::remove_all(data.path() / "movie");
    std::FILE* log = std::tmpfile();
    diagSetStream(log);

    const std::vector<uint64_t> first = headlessRun(data.str(), 12);
    ASSERT_EQ(first.size(), 12u);
    GameState* gs = gGameState;
    EXPECT_EQ(gs->frameCount, 12u);
    ASSERT_NE(gs->levelHeader, nullptr);
    int intros = 0;
    for (const Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (o->def != nullptr && o->def->objectName() != 0 &&
            std::memcmp(ptr32<char>(o->def->objectName(), 8), "intro___", 8) == 0)
            ++intros;
    EXPECT_EQ(intros, 1);
    EXPECT_EQ(gs->player->def, ptr32<ObjectDef>(heroModelImage));

    const std::vector<uint64_t> second = headlessRun(data.str(), 12);
    EXPECT_EQ(first, second);
    diagSetStream(nullptr);
    std::fclose(log);
}

// The boot's own load of the hero's file: the model table pointer (the ObjectDef's word at 12, a
// relocated word) names the image's last word, which names a record that read as a model holds a
// polygon count and no polygon table. The model rule must see the table is not in the image before it
// reads a polygon; the game then stops with the loader's message, the log naming the file and the record.
class HeroFileBoot : public DemoBoot {
  protected:
    // Boots on the demo data with `hero` as vuz.dfx; the fatal message ("" when the boot ran its frames).
    std::string bootRefusal(const std::vector<uint8_t>& hero) {
        EXPECT_TRUE(writeFileBytes((data.path() / "vuz.dfx").string(), hero));
        fatalSetTrap(throwOnFatal);
        std::string message;
        try {
            boot(12, nullptr);
        } catch (const FatalExit& f) {
            message = f.what();
        }
        fatalSetTrap(nullptr);
        return message;
    }
};

// The hero's animations are read for the segments of the model it shows, once a frame, from the first
// frame of play on: an animation that reads past the file is refused when the boot loads it, and the
// message names the hero's file and what is wrong with it. Each case spoils the demo hero's first
// animation: its channel data runs past the file; or, on a model of no segments, the table entry
// names the ObjectDef itself, whose words read as an animation put its masks outside the file.
TEST_F(HeroFileBoot, RefusesAnAnimationReadingPastTheFileNamingIt) {
    const std::vector<uint8_t> good = heroModelFile();
    const uint32_t header = uint32_t(relocatableHeaderBytes(rd32(good.data())));
    const auto word = [&](std::vector<uint8_t>& f, uint32_t at) { return f.data() + header + at; };
    const uint32_t table = rd32(good.data() + header + 16);
    const uint32_t anim = rd32(good.data() + header + table);
    const uint32_t model = rd32(good.data() + header + rd32(good.data() + header + 12));
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        std::string reason;
    } cases[] = {
        {"channel data past the file",
         [&](std::vector<uint8_t>& f) {
             wr16(word(f, rd32(word(f, anim + 4)) + 2), 0x1); // segment 1 turns about x
             wr16(word(f, anim + 2), 0x7FFF);
         },
         "AnimRecord at image offset " + std::to_string(anim) + ": channel data: runs past the image: "},
        {"masks outside the file, a model of no segments",
         [&](std::vector<uint8_t>& f) {
             wr32(word(f, model + 24), 0);
             wr32(word(f, table), 0);
             wr32(word(f, 4), 0xFFFFFFFF); // script row and voice category -1
         },
         "AnimRecord at image offset 0: channel masks: outside the image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> hero = good;
        c.spoil(hero);
        const std::string message = bootRefusal(hero);
        const std::string lead = "Unable to load " + data.str() + "/vuz.dfx. ";
        EXPECT_EQ(message.rfind(lead + c.reason, 0), 0u) << message;
    }
}

TEST_F(HeroFileBoot, RefusesAModelTableAtTheImagesLastWord) {
    std::vector<uint8_t> hero = heroModelFile();
    const uint32_t header = uint32_t(relocatableHeaderBytes(rd32(hero.data())));
    const uint32_t imageBytes = uint32_t(hero.size()) - header;
    wr32(hero.data() + header + 12, imageBytes - 4);
    const uint32_t model = rd32(hero.data() + header + imageBytes - 4);
    ASSERT_NE(rd32(hero.data() + header + model + 16), 0u); // a polygon count ...
    ASSERT_EQ(rd32(hero.data() + header + model + 20), 0u); // ... and no polygon table

    const std::string message = bootRefusal(hero);
    const std::string path = data.str() + "/vuz.dfx";
    EXPECT_EQ(message, "Unable to load " + path + ". Model at image offset " + std::to_string(model) +
                           ": polygons: polygon table outside the image.");
    std::fflush(log);
    std::string text(size_t(std::ftell(log)), '\0');
    std::rewind(log);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), log), text.size());
    EXPECT_NE(text.find(path + ": Model at image offset " + std::to_string(model) +
                        ": polygons: polygon table outside the image\n"),
              std::string::npos)
        << text;
}

} // namespace
