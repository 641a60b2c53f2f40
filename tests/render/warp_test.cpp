/*
 * Drives warpSequence() one frame at a time against fake services and checks what it asks of the
 * camera, the player, the sound and the particles. The fakes write their calls into a Record
 * through the global rec, so rec has to point at a live record before warpSequence() runs. The
 * sign of warpCounter picks the direction: a positive value counts down for an appearance, a
 * negative one counts up for a disappearance, and zero is idle. The later tests run the real
 * sparkle spawner on a particle scene, first by itself and then plugged into the sequence.
 */
#include "game/render/warp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/objects/collision.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "render/fx_fixture.h"

namespace {

// What the sequence asked of its neighbours, frame by frame.
struct Record {
    // Raised by runToEnd() before it calls the sequence, so the first frame is 1; note() puts it
    // in front of the event text.
    int frame = 0;
    bool canAct = true;
    // Set to 3 when a line is forced and lowered by runToEnd() after each frame; the voice counts
    // as playing while this is above zero.
    int voiceFramesLeft = 0;
    std::vector<std::string> events;
    std::vector<int> sparkleFrames;
    // Count and centre of the latest call only, while sparkleFrames gains one entry per call.
    int32_t sparkleCount = 0;
    SVector sparkleCentre{};
    CameraState* camera = nullptr;

    void note(const std::string& e) { events.push_back(std::to_string(frame) + " " + e); }
};
// The lambdas in fakeServices() capture nothing, so this pointer is how they reach the running
// test's record.
Record* rec = nullptr;

WarpServices fakeServices() {
    WarpServices s;
    // Changes the mode for real besides noting it, so that the sequence has something to restore
    // at its end.
    s.setModeWarp = [](GameState* gs) {
        playerMovementMode(gs->player) = PLAYER_MODE_WARP;
        rec->note("warp mode");
    };
    s.canAct = [](GameState*) { return rec->canAct; };
    s.clearPlayerWords = [](GameState*) { rec->note("clear words"); };
    // The event text is a[0] to a[2], then d, then o[0] to o[2]; a[3] is not noted.
    s.cameraEnterFixed = [](CameraState*, const int16_t a[4], int32_t d, const int16_t o[3]) {
        rec->note("camera fixed " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
                  std::to_string(a[2]) + " " + std::to_string(d) + " " + std::to_string(o[0]) + "," +
                  std::to_string(o[1]) + "," + std::to_string(o[2]));
    };
    // The mode is noted before the release, which lets a test prove that the player's mode was
    // already put back when the camera was let go.
    s.cameraLeaveFixed = [](CameraState*) {
        rec->note("mode " + std::to_string(playerMovementMode(gGameState->player)));
        rec->note("camera left");
    };
    s.sfxIdPlaying = [](int32_t) { return 0; };
    s.sfxPlayEx = [](int32_t id, int32_t v, int32_t p, int32_t pitch) {
        rec->note("sound " + std::to_string(id) + " " + std::to_string(v) + " " + std::to_string(p) + " " +
                  std::to_string(pitch));
        return 1u;
    };
    s.voiceForce = [](int32_t c) {
        rec->note("voice " + std::to_string(c));
        rec->voiceFramesLeft = 3;
    };
    s.voicePlaying = [] { return rec->voiceFramesLeft > 0; };
    // Both spreads are checked here, so any test that runs the sequence with this fake checks them
    // as well.
    s.spawnSparkles = [](FxSystem*, GameState*, int32_t count, int32_t spread, SVector centre,
                         int32_t zSpread) {
        EXPECT_EQ(spread, 128);
        EXPECT_EQ(zSpread, 128);
        rec->sparkleFrames.push_back(rec->frame);
        rec->sparkleCount = count;
        rec->sparkleCentre = centre;
    };
    return s;
}

class Warp : public ::testing::Test {
  protected:
    // The resets come first because the player is allocated from the mem pack and the game state
    // fields are filled in afterwards. The camera targets, position and level are picked to be
    // recognisable in the expected events: tilt 300, heading 1024, z 50 and level 5.
    void SetUp() override {
        gameStateReset();
        memPackInit();
        warpStateReset();
        rec = &record;
        warpSetServices(fakeServices());
        gs = gGameState;
        camera.tiltTarget = 300;
        camera.headingTarget = 1024;
        gs->camera = &camera;
        player = memPackNew<Object>();
        player->pos = {100, 200, 50};
        // Hidden and casting a shadow is the opposite of what the first frame of an appearance
        // leaves, so both changes are visible.
        player->flags = OBJ_HIDDEN;
        player->flags2 = OBJ2_CASTS_SHADOW;
        gs->player = player;
        gs->currentLevel = 5;
    }
    void TearDown() override {
        warpStateReset();
        rec = nullptr;
    }
    // Sets the length to the magnitude of the counter, which makes the next call the first frame
    // of a sequence. For example, -20 gives a disappearance of length 20.
    void start(int32_t counter) {
        gs->warpCounter = counter;
        gs->warpLength = counter < 0 ? -counter : counter;
    }
    // Runs frames until the sequence is idle again; returns how many ran.
    int runToEnd(int limit = 400) {
        int frames = 0;
        // The limit turns a sequence that does not reach zero into a wrong frame count instead of
        // a hang.
        while (gs->warpCounter != 0 && frames < limit) {
            ++record.frame;
            warpSequence(gs);
            // Lowered after the call, so a line forced on frame 50 leaves 2, still plays on frames
            // 51 and 52, and is over on frame 53.
            if (record.voiceFramesLeft > 0) --record.voiceFramesLeft;
            ++frames;
        }
        return frames;
    }

    Record record;
    CameraState camera{};
    GameState* gs = nullptr;
    Object* player = nullptr;
};

TEST_F(Warp, PlayerAppearanceOfOneHundredFrames) {
    start(100);
    ++record.frame;
    warpSequence(gs);
    // First frame: the hero is put in warp mode under a fixed camera, shown, without its shadow.
    EXPECT_EQ(gs->warpCounter, 98); // double speed
    EXPECT_EQ(player->flags & OBJ_HIDDEN, 0u);
    EXPECT_EQ(player->flags2 & OBJ2_CASTS_SHADOW, 0u);
    EXPECT_NE(player->flags2 & 0x80, 0u);
    EXPECT_EQ(gs->glowColour[1], 0);
    // A tenth of the counter as the frame began: 100 / 10.
    EXPECT_EQ(record.sparkleCount, 10);
    EXPECT_EQ(record.sparkleCentre.z, 50 + 128);
    EXPECT_EQ(record.events, (std::vector<std::string>{"1 warp mode", "1 camera fixed 300,0,1024 700 0,0,180",
                                                       "1 clear words", "1 sound 2082 92 64 -300"}));
    record.events.clear();

    // The first frame was run by hand above, and runToEnd() does not count it.
    const int frames = 1 + runToEnd();
    // Frames 1-49: counter 100, 98, ..., 4 (44 on frame 29); frame 50: 3, the level's line (level 5:
    // category 100), then 2; frames 51-52: back to 2 while the line (3 frames) plays; frame 53: 1;
    // frame 54: the end.
    EXPECT_EQ(record.events, (std::vector<std::string>{"29 sound 2056 80 64 -150", "50 voice 100",
                                                       "54 mode 0", "54 camera left"}));
    EXPECT_EQ(frames, 54);
    // Sparkles on every frame that began with the counter above 30: 100, 98, ..., 32.
    EXPECT_EQ(record.sparkleFrames.size(), 35u);
    EXPECT_EQ(record.sparkleFrames.back(), 35);
    EXPECT_NE(player->flags2 & OBJ2_CASTS_SHADOW, 0u);
    EXPECT_NE(player->flags2 & 0x80, 0u); // cleared on the first idle frame
    warpSequence(gs);
    EXPECT_EQ(player->flags2 & 0x80, 0u);
}

// The green follows the distance to the nearer end, scaled so that the middle gives 255. With
// length 100, counter 75 is 25 from an end and gives 25 * 510 / 100 = 127, and counter 99 gives 5.
// Counter 2 is the exception: the ramp would give 10, but the glow is already off. The counter
// before the frame's step is what counts, since 50 gives the full 255.
TEST_F(Warp, GlowPeaksGreenAtTheMiddle) {
    struct Case {
        int32_t counter, length;
        uint8_t green;
    };
    const Case cases[] = {
        {50, 100, 255},  {75, 100, 127},  {99, 100, 5},   {100, 100, 0}, {2, 100, 0}, // counting down
        {-50, 100, 255}, {-25, 100, 127}, {-100, 100, 0},                             // counting up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        gs->warpCounter = c.counter;
        gs->warpLength = c.length;
        // A value that no case expects, so a frame that leaves the glow unwritten fails.
        gs->glowColour[1] = 77;
        warpSequence(gs);
        EXPECT_EQ(gs->glowColour[0], 0);
        EXPECT_EQ(gs->glowColour[1], c.green);
        EXPECT_EQ(gs->glowColour[2], 0);
    }
}

TEST_F(Warp, JumpSkipsToTheEndExceptOnTheFirstFrame) {
    start(100);
    gs->rawPads[0].pressed = PAD_JUMP;
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, 98);
    // The button is still held from the first frame, where it had no effect. Now it takes the
    // counter from 98 straight to 1, which leaves one more frame to do the normal ending.
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, 1);
    gs->rawPads[0].pressed = 0;
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, 0);
    EXPECT_EQ(playerMovementMode(player), PLAYER_MODE_NORMAL); // restored
}

TEST_F(Warp, PausedAppearanceHoldsAndDisappearanceRunsOn) {
    gs->gameMode = GAME_MODE_PAUSE;
    start(40);
    warpSequence(gs);
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, 40);
    // Still paused, but with a negative counter the same call moves one step toward zero.
    start(-40);
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, -39);
}

TEST_F(Warp, DisappearanceOfAPlacedObjectHidesItAtTheEnd) {
    Object* obj = memPackNew<Object>();
    Placement* placement = memPackNew<Placement>();
    // The sequence finds the object through the placement, which holds the object's 32-bit address
    // at byte 36.
    wr32(placement->raw + 36, addr32(obj));
    gs->warpTarget = placement;
    start(-20);
    // A disappearance moves one step a frame, so 20 steps take 20 frames, unlike the double speed
    // of the long appearance above.
    EXPECT_EQ(runToEnd(), 20);
    EXPECT_NE(obj->flags & OBJ_HIDDEN, 0u);
    EXPECT_NE(obj->flags2 & 0x80, 0u);
    EXPECT_EQ(player->flags2 & 0x80, 0u); // the player is not touched
    EXPECT_TRUE(record.events.empty());   // nor the camera or the hero's mode
    // The 0x80 bit outlives the last frame and is dropped by the first call that finds the counter
    // at zero.
    warpSequence(gs);
    EXPECT_EQ(obj->flags2 & 0x80, 0u);
}

// Warp mode needs both a player that can act and a camera without the kCameraLockNoWarpMode lock.
// The fixed camera and the hiding at the end happen in all three cases.
TEST_F(Warp, PlayerDisappearanceEntersWarpModeOnlyWhenItCanAct) {
    struct Case {
        bool canAct;
        uint32_t lock;
        bool warpMode;
    };
    for (const Case& c :
         {Case{true, 0, true}, Case{false, 0, false}, Case{true, kCameraLockNoWarpMode, false}}) {
        SCOPED_TRACE(testing::Message() << c.canAct << " " << c.lock);
        record.events.clear();
        record.frame = 0;
        record.canAct = c.canAct;
        // A mode other than normal, so that the mode noted at the end shows the one held before
        // the sequence and not just a default.
        playerMovementMode(player) = PLAYER_MODE_WALL;
        camera.lock = c.lock;
        player->flags = 0;
        start(-10);
        EXPECT_EQ(runToEnd(), 10);
        std::vector<std::string> expected;
        if (c.warpMode) expected.push_back("1 warp mode");
        // The tilt passed is 0 here although the camera's tilt target is 300, which the appearance
        // does pass on. The mode at the end is the same whether or not warp mode was entered.
        expected.insert(expected.end(),
                        {"1 camera fixed 0,0,1024 700 0,0,180", "10 mode 1", "10 camera left"});
        EXPECT_EQ(record.events, expected);
        EXPECT_NE(player->flags & OBJ_HIDDEN, 0u);
    }
}

TEST_F(Warp, SwitchedOffOrMutedLevels) {
    gs->gameFlags = GAME_MUTE_LEVEL_SOUNDS;
    start(100);
    warpSequence(gs);
    EXPECT_TRUE(std::none_of(record.events.begin(), record.events.end(),
                             [](const std::string& e) { return e.find("sound") != std::string::npos; }));
    // This replaces the mute flag. With 0x100 set, one call takes the running counter from 98 to
    // 0.
    gs->gameFlags = 0x100;
    warpSequence(gs);
    EXPECT_EQ(gs->warpCounter, 0);
}

} // namespace

// --- Sparkles ---

namespace {

// A level with its "introfx_" shape (an effect card) and a particle system.
struct SparkleScene : fxfix::FxScene {
    SparkleScene() {
        const uint32_t def = type({model(fxfix::cardSpec(8, 0x2000FF00))});
        load();
        // The number from type() is turned into a pointer only after load(), so this line cannot
        // move above it.
        gGameState->warpSparkleDef = at<ObjectDef>(def);
        setupCamera();
    }
    std::vector<FxParticle*> sparkles() const {
        std::vector<FxParticle*> out;
        // The particle list may hold other kinds, so sparkles are told apart by their update
        // function.
        for (FxParticle* p = fxFirst(fx); p != nullptr; p = fxNext(p))
            if (p->update == warpSparkleUpdate) out.push_back(p);
        return out;
    }
};

// The shift by 5 brings the approximate length back to the units of its arguments. Being an
// estimate, it is compared with a margin throughout.
int32_t estimate(int32_t x, int32_t y, int32_t z) {
    return int32_t(approxLength32(x, y, z) >> 5);
}
int32_t distanceToTarget(const FxParticle* p) {
    return estimate(p->position.x - p->modeArea[0], p->position.y - p->modeArea[1],
                    p->position.z - p->modeArea[2]);
}

constexpr SVector kCentre{1000, 2000, 300};

TEST(WarpSparkles, StartAtTheSpreadAroundTheCentreCirclingTheVerticalAxis) {
    SparkleScene s;
    spawnWarpSparkles(s.fx, gGameState, 6, 128, kCentre, 128);
    const std::vector<FxParticle*> sparkles = s.sparkles();
    ASSERT_EQ(sparkles.size(), 6u);
    EXPECT_EQ(s.activeEmitters(), 1); // one emitter for the call
    for (const FxParticle* p : sparkles) {
        const int32_t sx = p->position.x - kCentre.x, sy = p->position.y - kCentre.y,
                      sz = p->position.z - kCentre.z;
        // The start points lie on a sphere of radius 128 around the centre, give or take the
        // estimate's error.
        EXPECT_NEAR(estimate(sx, sy, sz), 128, 4);
        EXPECT_EQ(p->owner, sparkles[0]->owner);
        EXPECT_EQ(p->life, 30);
        // About 20 units a frame (8.8) across the offset in the horizontal plane, none in z.
        const SVector v = p->velocity;
        EXPECT_EQ(v.z, 0);
        EXPECT_LE(estimate(v.x, v.y, 0), 5120 + 256);
        // A dot product near zero means the velocity is at right angles to the offset. The bound
        // leaves room for rounding: about 4 units in each offset component, and 4 steps of
        // velocity over a distance of 128.
        EXPECT_LE(std::abs(int64_t(v.x) * sx + int64_t(v.y) * sy), 4 * (std::abs(v.x) + std::abs(v.y) + 128));
        // Accelerated toward the centre (2 units a frame per frame).
        const SVector a = p->acceleration;
        // A negative dot product means the acceleration points against the offset, back to the
        // centre; its expected size of 512 is 2 units in 8.8.
        EXPECT_LT(int64_t(a.x) * sx + int64_t(a.y) * sy + int64_t(a.z) * sz, 0);
        EXPECT_NEAR(estimate(a.x, a.y, a.z), 512, 32);
        // Their target: the centre, up to zSpread above or below it.
        EXPECT_EQ(p->modeArea[0], kCentre.x);
        EXPECT_EQ(p->modeArea[1], kCentre.y);
        EXPECT_GE(p->modeArea[2], kCentre.z - 128);
        EXPECT_LT(p->modeArea[2], kCentre.z + 128);
    }
}

TEST(WarpSparkles, NothingWithoutTheShapeAnEmitterOrASpread) {
    {
        SparkleScene s;
        gGameState->warpSparkleDef = nullptr;
        spawnWarpSparkles(s.fx, gGameState, 6, 128, kCentre, 128);
        EXPECT_EQ(s.activeCount(), 0);
    }
    {
        SparkleScene s;
        // Takes every free emitter, so the spawner's own request fails and it has to give up
        // without leaving particles.
        while (fxAllocEmitter(s.fx) != nullptr) {
        }
        spawnWarpSparkles(s.fx, gGameState, 6, 128, kCentre, 128);
        EXPECT_EQ(s.activeCount(), 0);
    }
    {
        SparkleScene s;
        // A spread of 0 spawns nothing, while a z spread of 0 is valid and only flattens the
        // targets. The final count of 6 also shows that this first call left nothing behind.
        spawnWarpSparkles(s.fx, gGameState, 6, 0, kCentre, 128);
        EXPECT_EQ(s.activeCount(), 0);
        spawnWarpSparkles(s.fx, gGameState, 6, 128, kCentre, 0); // all at the centre's height
        for (const FxParticle* p : s.sparkles())
            EXPECT_EQ(p->modeArea[2], kCentre.z);
        EXPECT_EQ(s.sparkles().size(), 6u);
    }
}

TEST(WarpSparkles, ConvergeOnTheirTargetAndLiveThirtyFrames) {
    SparkleScene s;
    spawnWarpSparkles(s.fx, gGameState, 4, 128, kCentre, 128);
    // Distances are matched to particles by index, which relies on the list keeping its order from
    // frame to frame; the count of 4 is asserted before indexing.
    std::vector<int32_t> before;
    for (const FxParticle* p : s.sparkles())
        before.push_back(distanceToTarget(p));
    for (int frame = 1; frame <= 29; ++frame) {
        fxProcessAll(s.fx);
        const std::vector<FxParticle*> sparkles = s.sparkles();
        ASSERT_EQ(sparkles.size(), 4u) << frame;
        for (size_t i = 0; i < sparkles.size(); ++i) {
            const int32_t d = distanceToTarget(sparkles[i]);
            // A step of about 30 a frame toward the target until there, then kept near it.
            if (before[i] > 60) {
                // Progress is demanded only from more than two steps away, because closer in a
                // particle can pass its target and come back.
                EXPECT_LE(d, before[i] - 10) << frame;
            }
            if (frame >= 6) {
                EXPECT_LT(d, 60) << frame;
            }
            EXPECT_EQ(sparkles[i]->velocity.z, 0);
            before[i] = d;
        }
    }
    // The thirtieth update uses up the life of 30, and the sparkles leave the list.
    fxProcessAll(s.fx);
    EXPECT_TRUE(s.sparkles().empty());
}

TEST(WarpSparkles, TheSequenceSpawnsThemIntoTheLevelsParticles) {
    SparkleScene s;
    warpStateReset();
    Object* player = memPackNew<Object>();
    player->pos = {100, 200, 50};
    gGameState->player = player;
    WarpServices quiet = fakeServices();
    // Only the spawner is real here. The other fakes still write through rec, which is why a
    // record is installed before the sequence runs.
    quiet.spawnSparkles = spawnWarpSparkles;
    Record r;
    rec = &r;
    warpSetServices(quiet);
    gGameState->warpCounter = gGameState->warpLength = 100;
    warpSequence(gGameState);
    const std::vector<FxParticle*> sparkles = s.sparkles();
    EXPECT_EQ(sparkles.size(), 10u); // counter / 10
    for (const FxParticle* p : sparkles) {
        EXPECT_EQ(p->modeArea[0], 100);
        // The target height is the centre's, 128 above the player's z of 50, moved by at most the
        // z spread.
        EXPECT_NEAR(p->modeArea[2], 50 + 128, 128);
    }
    warpStateReset();
    // The record is a local of this test, so the global must not keep pointing at it.
    rec = nullptr;
}

} // namespace
