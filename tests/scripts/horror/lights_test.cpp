// Light effects: the lightning's flash and restore frames on the lights in view (at most four), the
// firelight's cycle and its words given back at removal, the floor split's band, and the elevator panel.
#include "game/scripts/horror/lights.h"

#include <gtest/gtest.h>

#include "game/camera/camerastate.h"
#include "game/events/signal.h"
#include "game/player/player.h"
#include "game/render/matrixrecord.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"
#include "tools/lib/worldwriter.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

// Checks effects that write into the loaded level's lighting data, the player's contact or a
// panel's texture frame. The flasher is run alone at chosen values of the level's frame count,
// since its flashes depend on the place in an 80-frame cycle and on which lights the camera sees;
// the other effects are stepped with frames(). Colours and words are read back from the level
// itself, so a light keeps whatever was last written to it. The constant is the position of the
// flags byte in a light, right after its three colour bytes.
constexpr uint32_t kLightFlags = 11;

class Flasher : public HorrorTest {
  protected:
    // These are members because gs->camera is pointed at cam and must stay valid for the whole
    // test.
    CameraState cam{};
    MatrixRecord view{};
    std::vector<uint32_t> lights;
    uint32_t flasher = 0;
    void TearDown() override {
        // The lights found and their base colours outlive the flasher object, so they are dropped
        // here; otherwise the next test's level could start with them.
        flasherLevelReset();
        ScriptTest::TearDown();
    }
    // Lights along -y (in view of a camera at the origin looking north) unless `behind`.
    uint32_t light(std::array<uint8_t, 3> rgb, bool lightning, bool behind = false) {
        const int16_t y = int16_t(behind ? 2000 : -2000 - 100 * int16_t(lights.size()));
        const uint32_t l = level().light(rgb, {0, y, 0}, 100);
        if (lightning) level().w.put8(l + kLightFlags, kLightLightning);
        lights.push_back(l);
        return l;
    }
    // Lights have to be added before this call, because it loads the level. The camera is set up
    // after the load.
    void build() {
        flasher = level().place(type("flasher", "flasher_"), 0, 0, 0);
        loadOrFail();
        const int16_t eye[3] = {0, 0, 0};
        writeCameraView(&cam, &view, eye, 0, 0);
        gs->camera = &cam;
    }
    std::array<int, 3> rgb(uint32_t l) { return {at(l)[8], at(l)[9], at(l)[10]}; }
    // Runs the flasher alone at frame f of the level.
    void frameAt(Object* obj, uint32_t f) {
        gs->frameCount = f;
        obj->process(obj, gs);
    }
};

TEST_F(Flasher, IsHiddenAndKeptAliveAndFindsAtMostFourLightningLights) {
    for (int i = 0; i < 6; ++i)
        light({10, 20, 30}, i != 1);
    build();
    Object* obj = spawn(flasher);
    EXPECT_NE(obj->flags & OBJ_HIDDEN, 0u);
    EXPECT_NE(obj->flags & OBJ_KEEP_ALIVE, 0u);
    EXPECT_EQ(flasherLightCount(), 4);
    frameAt(obj, 0);
    // Lights 0, 2, 3, 4 flash; the unflagged light 1 and the fifth flagged light 5 keep their colours.
    EXPECT_EQ(rgb(lights[1]), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(rgb(lights[5]), (std::array<int, 3>{10, 20, 30}));
    // Red is left alone, green gains 128 and blue ends at the limit of 255.
    EXPECT_EQ(rgb(lights[0]), (std::array<int, 3>{10, 20 + 128, 255}));
    // The third stored light (light 3) flashes dimmer.
    EXPECT_EQ(rgb(lights[3]), (std::array<int, 3>{10, 20 + 32, 30 + 64}));
    EXPECT_NE(at(lights[0])[kLightFlags] & kLightFlashed, 0);
}

TEST_F(Flasher, AFlashClampsEachChannelAt255) {
    light({200, 200, 100}, true);
    build();
    Object* obj = spawn(flasher);
    frameAt(obj, 17);
    // Green would be 200 + 128 = 328 and is held at 255. Frame 17 flashes without an earlier frame
    // 0.
    EXPECT_EQ(rgb(lights[0]), (std::array<int, 3>{200, 255, 255}));
}

struct FrameCase {
    const char* name;
    uint32_t frame;
    bool bright; // after a flash at frame 0
};
class FlasherFrames : public Flasher, public ::testing::WithParamInterface<FrameCase> {};

// Bright for frames 0-11, 17-19 and 24-25 of every 80; normal otherwise.
TEST_P(FlasherFrames, FlashesAndRestoresOnItsFrames) {
    light({10, 20, 30}, true);
    build();
    Object* obj = spawn(flasher);
    // Every frame up to the one asked for is played, because a light keeps its last colour between
    // flashes and restores. 160 is two whole cycles of 80, so f is also the place in the cycle.
    for (uint32_t f = 0; f <= GetParam().frame; ++f)
        frameAt(obj, 160 + f);
    const bool bright = rgb(lights[0])[1] != 20;
    EXPECT_EQ(bright, GetParam().bright);
}

// The frames sit on both sides of the changes: 11 and 12, 16 and 17, 25 and 26.
INSTANTIATE_TEST_SUITE_P(Cycle, FlasherFrames,
                         ::testing::Values(FrameCase{"Frame11", 11, true}, FrameCase{"Frame12", 12, false},
                                           FrameCase{"Frame16", 16, false}, FrameCase{"Frame17", 17, true},
                                           FrameCase{"Frame20", 20, false}, FrameCase{"Frame25", 25, true},
                                           FrameCase{"Frame26", 26, false}, FrameCase{"Frame79", 79, false}),
                         CaseName());

// The thunder comes with the first flash of each cycle only, at its own volume, whatever the pitch.
TEST_F(Flasher, ThundersOnceACycleOnTheFirstFlash) {
    light({10, 20, 30}, true);
    build();
    Object* obj = spawn(flasher);
    // Drops whatever the load and the spawn may have logged, so that the counts below belong to
    // the two cycles.
    captured().log.clear();
    for (uint32_t f = 0; f < 2 * uint32_t(kFlasherPeriod); ++f)
        frameAt(obj, 160 + f);
    std::vector<Sound> thunder;
    for (const Sound& s : captured().sounds())
        if (s.id == kThunderSound) thunder.push_back(s);
    ASSERT_EQ(thunder.size(), 2u) << "frames 160 and 240 start the two cycles";
    for (const Sound& s : thunder) {
        EXPECT_EQ(s.volume, kThunderVolume);
        EXPECT_GE(s.pitch, -64);
        EXPECT_LE(s.pitch, 63);
    }
    // The later flashes of a cycle, at 17 and 24, are silent.
    EXPECT_EQ(captured().sounds().size(), 2u) << "nothing else sounds";
}

TEST_F(Flasher, ALightThatLeavesTheViewWhileBrightStaysBrightUntilSeenOnARestoreFrame) {
    light({10, 20, 30}, true);
    const uint32_t back = light({10, 20, 30}, true, true);
    build();
    Object* obj = spawn(flasher);
    frameAt(obj, 0);
    EXPECT_EQ(rgb(back), (std::array<int, 3>{10, 20, 30})); // out of view: untouched
    EXPECT_EQ(rgb(lights[0])[1], 148);
    // The camera turns away before frame 12: the lit light keeps its flash.
    const int16_t eye[3] = {0, 0, 0};
    // A yaw of 2048 is half a turn: the lit light is now behind the camera and the other one in
    // front. Frame 12 restores what is in view, so the first keeps its 148.
    writeCameraView(&cam, &view, eye, 2048, 0);
    frameAt(obj, 12);
    EXPECT_EQ(rgb(lights[0])[1], 148);
    EXPECT_EQ(rgb(back), (std::array<int, 3>{10, 20, 30}));
    writeCameraView(&cam, &view, eye, 0, 0);
    frameAt(obj, 20);
    EXPECT_EQ(rgb(lights[0]), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(Flasher, AFlasherMadeAgainKeepsTheFilesColoursAsItsBase) {
    light({10, 20, 30}, true);
    build();
    Object* obj = spawn(flasher);
    frameAt(obj, 0);
    objectFree(list, obj, 0);
    // Clearing the placement's flags lets the same placement be spawned a second time.
    placement(flasher)->setFlags(0);
    obj = spawn(flasher);
    ASSERT_NE(obj, nullptr);
    // The first flasher was removed while the light was bright. Had the second taken its base from
    // the light as it stood, this restore would leave green at 148 instead of 20.
    frameAt(obj, 12);
    EXPECT_EQ(rgb(lights[0]), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(Flasher, ALevelWithoutLightningLightsChangesNothing) {
    light({10, 20, 30}, false);
    build();
    Object* obj = spawn(flasher);
    frameAt(obj, 0);
    EXPECT_EQ(flasherLightCount(), 0);
    EXPECT_EQ(rgb(lights[0]), (std::array<int, 3>{10, 20, 30}));
}

// Fireplace ------------------------------------------------------------------------------------------

class Fireplace : public HorrorTest {
  protected:
    uint32_t fire = 0, table = 0, block = 0;
    void build(bool withTable = true) {
        level().theme("train___");
        block = level().w.place(12);
        level().w.pointer(level().root + lvh::kLightBlock, block);
        if (withTable) {
            table = level().w.place(kFirelightBytes);
            for (uint32_t i = 0; i < kFirelightWords; ++i)
                level().w.putI16(table + kFirelightTable + 2 * (kFirelightFirstWord + i), int16_t(1000 + 10 * i));
            level().w.pointer(block + kLightBlockFirelight, table);
        }
        fire = level().place(type("firepl", "firepl__"), 0, 0, 0);
        loadOrFail();
    }
    int16_t word(uint32_t i) { return rdI16(at(table + kFirelightTable + 2 * (kFirelightFirstWord + i))); }
};

// The words sink by 256 for frames 1-5 of each 12 and rise for 6-11 and 0: a cycle of 12 frames.
TEST_F(Fireplace, SinksForSixFramesAndRisesForSix) {
    build();
    Object* obj = spawn(fire);
    frames(5);
    EXPECT_EQ(word(0), 1000 - 5 * 256);
    EXPECT_EQ(word(8), 1080 - 5 * 256);
    frames(6);
    // Five steps down and six up leave one step above the start: 1000 - 1280 + 1536 = 1256. The
    // twelfth frame steps down once more and closes the cycle at 1000.
    EXPECT_EQ(word(0), 1000 + 256);
    frames(1);
    EXPECT_EQ(word(0), 1000);
    (void)obj;
}

TEST_F(Fireplace, GivesBackEveryWordAsItFoundItAtRemoval) {
    build();
    Object* obj = spawn(fire);
    // Seven frames stop in mid-cycle, five down and two up, so each word is 768 below its start.
    // After a full twelve the words would be back by themselves and the test would prove nothing.
    frames(7);
    ASSERT_NE(word(4), 1040);
    objectFree(list, obj, 0);
    for (uint32_t i = 0; i < kFirelightWords; ++i)
        EXPECT_EQ(word(i), int16_t(1000 + 10 * i)) << "word " << i;
}

TEST_F(Fireplace, ALightingBlockWithoutFirelightWordsIsLeftAlone) {
    build(false);
    Object* obj = spawn(fire);
    // Thirteen frames go through a whole cycle and one step more, and the removal follows; neither
    // may write to the block.
    frames(13);
    objectFree(list, obj, 0);
    for (uint32_t b = 0; b < 12; ++b)
        EXPECT_EQ(at(block)[b], 0) << "byte " << b;
}

// Floor split ----------------------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    int16_t heroZ;
    bool given;
};
class FloorSplit : public HorrorTest, public ::testing::WithParamInterface<SplitCase> {};

// A hero strictly between the floor height and 256 below it is given the split object's floor.
TEST_P(FloorSplit, LendsTheHeroItsFloorInTheBandBelowIt) {
    level().floor(-2000, -2000, 2000, 2000, 300);
    const uint32_t p = level().place(type("split", "splitob_"), 0, 0, 300);
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_NE(obj->flags & OBJ_KEEP_ALIVE, 0u);
    // Emptied first, so that a surface found below can have come only from the frame that is run.
    gPlayerContact = PlayerContact{};
    heroAt(5, 7, GetParam().heroZ);
    frames(1);
    if (GetParam().given) {
        EXPECT_NE(gPlayerContact.surface, 0u);
        // The point takes the hero's own x and y, but the height of the floor.
        EXPECT_EQ(gPlayerContact.point.x, 5);
        EXPECT_EQ(gPlayerContact.point.y, 7);
        EXPECT_EQ(gPlayerContact.point.z, 300);
    } else {
        EXPECT_EQ(gPlayerContact.surface, 0u);
    }
}

// Both ends are excluded: with the floor at 300, heights 45 to 299 are given the floor, while 300
// and 300 - 256 = 44 are not.
INSTANTIATE_TEST_SUITE_P(Edges, FloorSplit,
                         ::testing::Values(SplitCase{"AtTheFloor", 300, false}, SplitCase{"JustBelow", 299, true},
                                           SplitCase{"At255Below", 45, true}, SplitCase{"At256Below", 44, false}),
                         CaseName());

// Elevator panel -------------------------------------------------------------------------------------

class ElevatorPanel : public HorrorTest {
  protected:
    uint32_t panel = 0, block = 0;
    Object* make(int16_t lit) {
        panel = level().place(type("elevpan", "elevpan_"), 0, 0, 0);
        block = level().params(panel, ParamBlock().i16(lit).i16(0));
        loadOrFail();
        // Set to 0 before the spawn, so that a panel that starts lit can owe it only to its block.
        logicVariables[kElevatorPanelVariable] = 0;
        return spawn(panel);
    }
};

TEST_F(ElevatorPanel, LightsOnceVariable34IsSetAndStaysLit) {
    Object* obj = make(0);
    EXPECT_NE(obj->flags & OBJ_SCRIPT_TEX_FRAME, 0u);
    frames(2);
    EXPECT_EQ(obj->texFrame, 0);
    logicVariables[kElevatorPanelVariable] = 1;
    frames(1);
    EXPECT_EQ(obj->texFrame, 1);
    // The lit state is kept in the block, which is why clearing the variable below does not put
    // the panel out.
    EXPECT_EQ(rdI16(at(block)), 1);
    logicVariables[kElevatorPanelVariable] = 0;
    frames(1);
    EXPECT_EQ(obj->texFrame, 1);
}

TEST_F(ElevatorPanel, APanelMadeAgainAfterLightingStartsLit) {
    EXPECT_EQ(make(1)->texFrame, 1);
}

// Elevator -------------------------------------------------------------------------------------------

TEST_F(ElevatorPanel, TheElevatorIsOnlyKeptAlive) {
    const uint32_t p = level().place(type("hhelev", "hhelev__"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    EXPECT_NE(obj->flags & OBJ_KEEP_ALIVE, 0u);
    // It has no work of its own for a frame or a contact; the spawn just sets the flag.
    EXPECT_EQ(obj->process, nullptr);
    EXPECT_EQ(obj->collide, nullptr);
}

} // namespace
