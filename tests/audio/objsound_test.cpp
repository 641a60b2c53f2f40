#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/soundbank_fixture.h"
#include "game/audio/objsound.h"
#include "game/camera/camera.h"
#include "game/camera/cameramath.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/render/segxform.h"
#include "game/render/sinetable.h"
#include "platform/sys/crt.h"
#include "support/casenames.h"

namespace {

// A listener (the player object, or the camera) and a sounding object on the loaded bank; the object's
// type carries sound event records and frame sounds laid out in the 32-bit space.
class ObjectSound : public SoundBankTest {
  protected:
    CameraState camera{};
    Object player{};
    Object obj{};
    ObjectDef* def = nullptr;

    void SetUp() override {
        SoundBankTest::SetUp();
        load();
        memPackInit();
        matrixIdentity(camera.upMatrix); // level ground, as a camera is set up
        gGameState->camera = &camera;
        gGameState->player = &player;
        def = ptr32<ObjectDef>(memPackAlloc(sizeof(ObjectDef)));
        std::memset(def->raw, 0, sizeof def->raw);
        obj.def = def;
    }
    void TearDown() override {
        gGameState->camera = nullptr;
        gGameState->player = nullptr;
        SoundBankTest::TearDown();
    }

    Addr32 place(const std::vector<uint8_t>& bytes) {
        const Addr32 a = memPackAlloc(uint32_t(bytes.size()));
        std::memcpy(ptr32<uint8_t>(a, uint32_t(bytes.size())), bytes.data(), bytes.size());
        return a;
    }
    // The type's sound event list: these records, ended by a null pointer when fewer than four.
    void setEvents(const std::vector<std::vector<uint8_t>>& records) {
        std::vector<uint8_t> list(16, 0);
        for (size_t i = 0; i < records.size(); ++i)
            wr32(&list[4 * i], place(records[i]));
        wr32(def->raw + 40, place(list));
    }
    // Types 0, 1, 2, 4, 5, 8, 9.
    static std::vector<uint8_t> plain(uint8_t type, uint16_t id, uint16_t range, uint8_t volume,
                                      uint8_t volumeVar = 0, uint16_t pitch = 0, uint16_t pitchVar = 0,
                                      uint16_t repeat = 0, uint16_t repeatVar = 0) {
        std::vector<uint8_t> r(16, 0);
        r[0] = type;
        wr16(&r[2], id);
        wr16(&r[4], range);
        r[6] = volume;
        r[7] = volumeVar;
        wr16(&r[8], pitch);
        wr16(&r[10], pitchVar);
        wr16(&r[12], repeat);
        wr16(&r[14], repeatVar);
        return r;
    }
    static std::vector<uint8_t> loop3(uint16_t id, uint16_t range, uint8_t volume, uint8_t startDelay) {
        std::vector<uint8_t> r(16, 0);
        r[0] = 3;
        wr16(&r[2], id);
        wr16(&r[4], range);
        r[6] = volume;
        r[7] = startDelay;
        return r;
    }

    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            later();
            soundRunAnimEvents(&obj);
        }
    }
    // The bank sample a handle plays, -1 when it plays nothing.
    static int32_t sampleOf(uint32_t handle) {
        return bankIsVoicePlaying(int32_t(handle)) ? gSoundBank.voices[handle - 1].sample : -1;
    }
    // The tone at the object, volume 127 and range 2000, alone in the stereo mix: the peaks of the left
    // and the right side.
    std::pair<int32_t, int32_t> heardAtObject() {
        sfxStopAll();
        output.startCapture();
        later();
        EXPECT_NE(soundPlayAt(&obj, 0x0805, 0, 127, 2000), 0u);
        render(100);
        return {peak(0), peak(1)};
    }
    static int voicesPlaying() {
        int n = 0;
        for (int32_t h = 1; h <= 32; ++h)
            n += bankIsVoicePlaying(h);
        return n;
    }
};

struct PlaceCase {
    const char* name;
    int16_t heading; // the camera's
    int16_t x, y, z; // the object, the listener at the origin
    int16_t range, volume;
    bool heard;
    int32_t v, pan, change;
};

class ObjectSoundPlacement : public ObjectSound, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ObjectSoundPlacement, VolumePanAndPitchFollowTheBearingAndDistance) {
    const PlaceCase& c = GetParam();
    camera.rotation[2] = c.heading;
    obj.pos = {c.x, c.y, c.z};
    const SoundPlacement s = soundPlacementAt(&obj, c.volume, c.range);
    ASSERT_EQ(s.heard, c.heard);
    if (!c.heard) return;
    EXPECT_EQ(s.volume, c.v);
    EXPECT_EQ(s.pan, c.pan);
    EXPECT_EQ(s.pitchChange, c.change);
}

// An object on +x has bearing 0 + 1024 (one on the listener, 1024 + 1024); rel = heading - 1024. At the edge
// of the range (d = r) the pan is not pulled and the volume is 0; at the listener the pan is 63 or 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectSoundPlacement,
    ::testing::Values(
        PlaceCase{"Rel0Pan63Down15", 1024, 1000, 0, 0, 1000, 100, true, 0, 63, -15},
        PlaceCase{"Rel1023Pan0", 2047, 1000, 0, 0, 1000, 100, true, 0, 0, 0},
        PlaceCase{"Rel1024Pan0", 2048, 1000, 0, 0, 1000, 100, true, 0, 0, 0},
        PlaceCase{"Rel2048Pan64Up15", 3072, 1000, 0, 0, 1000, 100, true, 0, 64, 15},
        PlaceCase{"Rel3072Pan127", 0, 1000, 0, 0, 1000, 100, true, 0, 127, 0},
        PlaceCase{"Rel4095Pan64Down15", 1023, 1000, 0, 0, 1000, 100, true, 0, 64, -15},
        PlaceCase{"OneUnitPastTheRangeIsNotHeard", 0, 1001, 0, 0, 1000, 100, false, 0, 0, 0},
        PlaceCase{"HalfWayPullsThePanHalfToTheCentre", 0, 1000, 0, 0, 2000, 100, true, 50, 95, 0},
        PlaceCase{"AtTheListenerFullVolumeCentred", 0, 0, 0, 0, 12700, 127, true, 127, 64, 15},
        PlaceCase{"VolumeIsCappedAt127", 0, 0, 0, 0, 1000, 127, true, 127, 64, 15},
        PlaceCase{"HeightCountsInTheDistance", 0, 600, 0, 800, 1000, 100, true, 0, 127, 0},
        PlaceCase{"Volume0IsNotHeard", 0, 10, 0, 0, 1000, 0, false, 0, 0, 0},
        PlaceCase{"ARangeShorterThanTheVolumeDividesBy1", 0, 20, 0, 0, 50, 100, true, 30, 89, 0}),
    CaseName());

TEST_F(ObjectSound, SquaredDistancesAcrossTheWholeWorldDoNotOverflow) {
    player.pos = {-32768, -32768, -32768};
    obj.pos = {32767, 32767, 32767};
    EXPECT_FALSE(soundPlacementAt(&obj, 127, 32767).heard);
    // 46341 units apart on one axis squares past 2^31.
    player.pos = {-23170, 0, 0};
    obj.pos = {23171, 0, 0};
    EXPECT_FALSE(soundPlacementAt(&obj, 127, 32767).heard);
}

TEST_F(ObjectSound, UnderACinematicCameraTheCameraHearsWithTwiceTheRange) {
    camera.mode = CAMERA_MODE_CINEMATIC;
    camera.position = {5000, 0, 0};
    player.pos = {-20000, 0, 0};
    obj.pos = {5000 + 1500, 0, 0};
    EXPECT_FALSE(soundPlacementAt(&obj, 100, 1000).heard); // the player hears: far out of range
    gGameState->gameFlags |= GAME_SCRIPTED_INPUT;
    const SoundPlacement s = soundPlacementAt(&obj, 100, 1000);
    ASSERT_TRUE(s.heard);
    EXPECT_EQ(s.volume, (2000 - 1500) / (2000 / 100));
    camera.mode = 0;
    EXPECT_FALSE(soundPlacementAt(&obj, 100, 1000).heard);
}

TEST_F(ObjectSound, APlayGoesThroughTheEffectCurveWithItsPanAndPitchChange) {
    obj.pos = {1000, 0, 0}; // rel 3072: pan 127 pulled to 95, volume 50, no pitch change
    const uint32_t h = soundPlayAt(&obj, 0x0805, 10, 100, 2000);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(volumeOf(h), (sfxVolumeCurve(50) * 100 / 127) * 30 - 3000);
    EXPECT_EQ(panOf(h), (95 - 64) * 156);
    EXPECT_EQ(frequencyOf(h), kBankRate + 10 * 16);
    later();
    camera.rotation[2] = 3072; // rel 2048: pitch +15
    obj.pos = {2000, 0, 0};
    const uint32_t h2 = soundPlayAt(&obj, 0x0905, 10, 100, 2000);
    ASSERT_NE(h2, 0u);
    EXPECT_EQ(frequencyOf(h2), kBankRate + 25 * 16);
    EXPECT_EQ(soundPlayAt(&obj, 0x0905, 0, 100, 1999), 0u);
}

TEST_F(ObjectSound, AnUpdateMovesVolumeAndPanButNotPitch) {
    obj.pos = {1000, 0, 0};
    const uint32_t h = soundPlayAt(&obj, 0x0805, 0, 100, 2000);
    obj.pos = {0, 1, 0};
    EXPECT_EQ(soundUpdateAt(&obj, h, 300, 100, 2000), 1);
    EXPECT_EQ(volumeOf(h), ((2000 - 1) / 20 * 100 / 127) * 30 - 3000);
    EXPECT_EQ(panOf(h), 0); // straight ahead
    EXPECT_EQ(frequencyOf(h), kBankRate);
    EXPECT_EQ(soundUpdateAt(&obj, h, 0, 0, 2000), 0);
    obj.pos = {3000, 0, 0};
    EXPECT_EQ(soundUpdateAt(&obj, h, 0, 100, 2000), 0);
}

// What is heard as the listener walks past an object to its right, then past it: first the right side,
// then the left, louder when near.
TEST_F(ObjectSound, CapturedPanFollowsTheListenerWalkingPast) {
    obj.pos = {0, 0, 0};
    struct Step {
        int16_t listenerX;
        int32_t louder; // 0 left, 1 right
    };
    int32_t nearPeak = 0, farPeak = 0;
    for (const Step s : {Step{-1500, 1}, Step{-300, 1}, Step{300, 0}, Step{1500, 0}}) {
        player.pos = {s.listenerX, 0, 0};
        const auto [left, right] = heardAtObject();
        EXPECT_GT(s.louder == 1 ? right : left, s.louder == 1 ? left : right) << s.listenerX;
        if (s.listenerX == -300) nearPeak = std::max(left, right);
        if (s.listenerX == -1500) farPeak = std::max(left, right);
    }
    EXPECT_GT(nearPeak, farPeak);
}

// The hero on level ground, on a wall and on a ceiling, the camera behind him at headings in each
// quadrant, the wall view off: the orbit is tilted by the up matrix, which blends from the ground's
// normal to the surface's (to the ceiling by way of the wall, as a hero walks there). Sources stand
// around the hero on his surface; each is projected through the view the renderer draws with, and one
// the picture shows left of the hero is heard louder on the left of the stereo mix, one on the right on
// the right.
struct SideCase {
    const char* name;
    SVector wall;    // zero: none (level ground)
    SVector ceiling; // zero: none
    int16_t heading; // the camera's
};

class ObjectSoundSides : public ObjectSound, public ::testing::WithParamInterface<SideCase> {
  protected:
    void SetUp() override {
        ObjectSound::SetUp();
        buildSineTable();
        cameraInit(&gCamera);
        gGameState->camera = &gCamera;
    }
    void blendTo(const SVector& from, const SVector& to) {
        cameraBlendUp(&gCamera, from, to);
        for (int i = 0; i < 64 && gCamera.blendFraction < 4096; ++i)
            cameraBlendRotation(&gCamera);
        cameraBlendRotation(&gCamera);
    }
};

TEST_P(ObjectSoundSides, ASourceShownOnOneSideOfTheHeroIsHeardOnThatSide) {
    const SideCase& c = GetParam();
    const SVector floor{0, 0, 4096};
    if (c.wall.x != 0 || c.wall.y != 0) blendTo(floor, c.wall);
    if (c.ceiling.z != 0) blendTo(c.wall, c.ceiling);
    const int16_t(*up)[3] = gCamera.upMatrix;
    // The hero's frame: columns 0 and 1 along his surface, column 2 out of it.
    auto along = [&](int col, int32_t length) {
        return SVector{int16_t(up[0][col] * length / 4096), int16_t(up[1][col] * length / 4096),
                       int16_t(up[2][col] * length / 4096)};
    };
    const SVector hero{1200, -700, 900};
    player.pos = hero;
    const SVector lift = along(2, 300);
    const SVector focus{int16_t(hero.x + lift.x), int16_t(hero.y + lift.y), int16_t(hero.z + lift.z)};
    const int16_t angles[3] = {kCameraTiltDefault, 0, c.heading};
    cameraPlaceOnOrbit(&gCamera, &gCamera.position, focus, angles, 2000);
    for (int16_t* r : {gCamera.rotation, gCamera.desiredRotation, gCamera.viewAngles})
        std::memcpy(r, angles, sizeof angles);
    cameraMatrixSetup(&gCamera);
    const MatrixRecord& v = *gCamera.viewMatrix;
    // Screen x of a point and its depth.
    auto screen = [&](const SVector& p) {
        int64_t q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = ((int64_t(v.m[r][0]) * p.x + int64_t(v.m[r][1]) * p.y + int64_t(v.m[r][2]) * p.z) >> 12) +
                   v.t[r];
        return std::pair<int64_t, int64_t>{q[2] > 0 ? 256 + q[0] * 320 / q[2] : 0, q[2]};
    };
    const int64_t heroX = screen(hero).first;
    int sides[2] = {0, 0};
    for (int k = 0; k < 16; ++k) {
        const int32_t bearing = 256 * k + 100;
        const SVector a = along(0, 1500 * rcos(bearing) / 4096), b = along(1, 1500 * rsin(bearing) / 4096);
        obj.pos = {int16_t(hero.x + a.x + b.x), int16_t(hero.y + a.y + b.y), int16_t(hero.z + a.z + b.z)};
        const auto [x, depth] = screen(obj.pos);
        if (depth <= 0 || std::abs(x - heroX) < 60) continue; // behind the camera, or in line with the hero
        const int32_t shownRight = x > heroX ? 1 : 0;
        ++sides[shownRight];
        const auto [left, right] = heardAtObject();
        EXPECT_GT(shownRight ? right : left, shownRight ? left : right)
            << "bearing " << bearing << " shown at x " << x << " (hero at " << heroX << "): left " << left
            << ", right " << right;
    }
    EXPECT_GE(sides[0], 3);
    EXPECT_GE(sides[1], 3);
}

// Headings off the axes in each quadrant; a wall whose normal is off the axes, and a sloping ceiling.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectSoundSides,
    ::testing::Values(SideCase{"Ground500", {}, {}, 500}, SideCase{"Ground2900", {}, {}, 2900},
                      SideCase{"Wall500", {3547, 2048, 0}, {}, 500},
                      SideCase{"Wall1700", {3547, 2048, 0}, {}, 1700},
                      SideCase{"Wall2900", {3547, 2048, 0}, {}, 2900},
                      SideCase{"Wall3700", {3547, 2048, 0}, {}, 3700},
                      SideCase{"Ceiling500", {3547, 2048, 0}, {700, -500, -4004}, 500},
                      SideCase{"Ceiling1700", {3547, 2048, 0}, {700, -500, -4004}, 1700},
                      SideCase{"Ceiling2900", {3547, 2048, 0}, {700, -500, -4004}, 2900},
                      SideCase{"Ceiling3700", {3547, 2048, 0}, {700, -500, -4004}, 3700}),
    CaseName());

struct OneShotCase {
    const char* name;
    uint8_t type;
    uint32_t trigger;
};

class ObjectSoundOneShot : public ObjectSound, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(ObjectSoundOneShot, PlaysOnItsTriggerBitThenCoolsDownFor4Frames) {
    setEvents({plain(GetParam().type, 0x0905, 3000, 100)});
    run();
    EXPECT_EQ(voicesPlaying(), 0);
    obj.flags2 |= GetParam().trigger;
    run();
    EXPECT_EQ(voicesPlaying(), 1);
    EXPECT_EQ(obj.flags2 & GetParam().trigger, 0u);
    EXPECT_EQ(obj.soundCooldown, 4);
    EXPECT_EQ(obj.loopSound, 0u); // the handle is not kept
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectSoundOneShot,
                         ::testing::Values(OneShotCase{"Type0OnBit200", 0, 0x200},
                                           OneShotCase{"Type1OnBit400", 1, 0x400},
                                           OneShotCase{"Type2OnBit400000", 2, 0x400000},
                                           OneShotCase{"Type8OnBit100000", 8, 0x100000}),
                         CaseName());

TEST_F(ObjectSound, DuringTheCoolDownTriggersAreClearedWithoutASound) {
    setEvents({plain(0, 0x0800, 3000, 100)}); // sample 0: a few ms
    obj.flags2 |= 0x200;
    run();
    ASSERT_EQ(obj.soundCooldown, 4);
    render(30);
    for (int frame = 0; frame < 4; ++frame) {
        obj.flags2 |= 0x200 | 0x400 | 0x800;
        run();
        EXPECT_EQ(obj.flags2 & 0xE00, 0u);
        EXPECT_EQ(voicesPlaying(), 0) << frame;
    }
    EXPECT_EQ(obj.soundCooldown, 0);
    obj.flags2 |= 0x200;
    run();
    EXPECT_EQ(voicesPlaying(), 1);
}

TEST_F(ObjectSound, ATypeWithoutEventsStillHasItsTriggersClearedEveryFrame) {
    obj.flags2 |= 0x200 | 0x400 | 0x800 | 0x100000;
    run();
    EXPECT_EQ(obj.flags2, 0x100000u);
    obj.def = nullptr;
    obj.flags2 |= 0x400;
    run();
    EXPECT_EQ(obj.flags2 & 0x400, 0u);
}

TEST_F(ObjectSound, MutedLevelSoundsRunNoEventAndNoFrameSound) {
    setEvents({plain(0, 0x0905, 3000, 100)});
    gGameState->gameFlags |= GAME_MUTE_LEVEL_SOUNDS;
    obj.flags2 |= 0x200;
    run();
    EXPECT_EQ(obj.flags2 & 0x200, 0x200u);
    EXPECT_EQ(voicesPlaying(), 0);
}

TEST_F(ObjectSound, VariationsDrawWithinPlusOrMinusTheirWidth) {
    setEvents({plain(0, 0x0805, 3000, 100, 10, 0, 3)});
    obj.pos = {1000, 0, 0}; // rel 3072: no pitch change of its own
    crt::srand(7);
    for (int i = 0; i < 40; ++i) {
        obj.flags2 |= 0x200;
        obj.soundCooldown = 0;
        sfxStopAll();
        run();
        const uint32_t h = 1;
        ASSERT_EQ(bankIsVoicePlaying(1), 1);
        const int32_t f = int32_t(frequencyOf(h)) - int32_t(kBankRate);
        // Pitch 0 +- 3: x - v + 1 .. x + v.
        EXPECT_GE(f, (-3 + 1) * 16);
        EXPECT_LE(f, 3 * 16);
    }
}

TEST_F(ObjectSound, ALoopArmsWaitsItsStartDelayThenPlaysAndFollowsTheObject) {
    setEvents({loop3(0x0805, 3000, 100, 2)});
    run();
    EXPECT_EQ(obj.flags2 & 0x20000, 0x20000u); // armed
    run(3);
    EXPECT_EQ(voicesPlaying(), 0); // not allowed to start yet
    obj.flags2 |= 0x1000;
    run(2); // the start delay of 2
    EXPECT_EQ(voicesPlaying(), 0);
    run();
    ASSERT_EQ(voicesPlaying(), 1);
    EXPECT_EQ(obj.flags2 & (0x10000 | 0x1000), 0x10000u);
    const uint32_t h = obj.script[0];
    EXPECT_EQ(sampleOf(h), 1);
    // Positions are followed every other frame.
    obj.pos = {1500, 0, 0};
    run();
    const int32_t panAfterOne = panOf(h);
    run();
    EXPECT_NE(panOf(h), panAfterOne);
    // Leaving the range stops it and disarms.
    obj.pos = {4000, 0, 0};
    run(2);
    EXPECT_EQ(bankIsVoicePlaying(int32_t(h)), 0);
    EXPECT_EQ(obj.flags2 & (0x10000 | 0x20000), 0u);
}

TEST_F(ObjectSound, ALoopThatEndsIsForgottenAndArmsAgain) {
    setEvents({loop3(0x0800, 3000, 100, 0)}); // sample 0: a few ms
    obj.flags2 |= 0x1000;
    run();
    ASSERT_EQ(obj.flags2 & 0x10000, 0x10000u);
    render(30);
    run();
    EXPECT_EQ(obj.flags2 & (0x10000 | 0x20000), 0u);
}

TEST_F(ObjectSound, TheAlternatingLoopUsesItsTwoSetsInTurn) {
    std::vector<uint8_t> r(18, 0);
    r[0] = 6;
    wr16(&r[2], 0x0800); // set 0: sample 0
    wr16(&r[4], 0x0905); // set 1: the ADPCM tone
    wr16(&r[6], 3000);
    wr16(&r[8], 3000);
    r[10] = r[11] = 100;
    setEvents({r});
    obj.flags2 |= 0x1000;
    run();
    EXPECT_EQ(sampleOf(obj.script[0]), 0);
    EXPECT_EQ(obj.flags2 & 0x40000, 0x40000u);
    render(30);
    run(); // ended: forgotten
    obj.flags2 |= 0x1000;
    run();
    EXPECT_EQ(sampleOf(obj.script[0]), 2);
    EXPECT_EQ(obj.flags2 & 0x40000, 0u);
}

TEST_F(ObjectSound, AnAmbientSoundOfType5PlaysAtOnceAndRepeatsAfterItsDelay) {
    setEvents({plain(5, 0x0800, 3000, 90, 0, 0, 0, 3)});
    run();
    ASSERT_EQ(voicesPlaying(), 1);
    EXPECT_EQ(obj.flags2 & 0x2000, 0x2000u);
    EXPECT_EQ(obj.soundDelay, 3);
    EXPECT_EQ(obj.soundVolume, 90);
    render(30);
    run(3); // the delay runs out; the voice has ended
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(obj.flags2 & 0x2000, 0u);
    run();
    EXPECT_EQ(voicesPlaying(), 1);
}

TEST_F(ObjectSound, AnAmbientSoundOfType4WaitsOneDelayBeforeItsFirstSound) {
    setEvents({plain(4, 0x0805, 3000, 90, 0, 0, 0, 2)});
    run();
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(obj.flags2 & 0x4000, 0x4000u);
    run(2);
    EXPECT_EQ(voicesPlaying(), 0);
    run();
    EXPECT_EQ(voicesPlaying(), 1);
}

TEST_F(ObjectSound, AnAmbientSoundOutOfRangeTriesAgainNextFrame) {
    setEvents({plain(5, 0x0805, 1000, 90, 0, 0, 0, 50)});
    obj.pos = {2000, 0, 0};
    run();
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(obj.soundDelay, 0);
    obj.pos = {500, 0, 0};
    run();
    EXPECT_EQ(voicesPlaying(), 1);
    // Walking out of range stops it at the next update.
    obj.pos = {2000, 0, 0};
    run(2);
    EXPECT_EQ(voicesPlaying(), 0);
    EXPECT_EQ(obj.loopSound, 0u);
}

TEST_F(ObjectSound, AnAmbientSoundOfType7PicksOneOfItsSevenSounds) {
    std::vector<uint8_t> r(30, 0);
    r[0] = 7;
    for (int i = 0; i < 7; ++i)
        wr16(&r[2 + 2 * size_t(i)], 0x0905);
    wr16(&r[18], 3000);
    r[20] = 80;
    wr16(&r[26], 1);
    setEvents({r});
    run();
    EXPECT_EQ(obj.flags2 & 0x4000, 0x4000u);
    run(2);
    ASSERT_EQ(voicesPlaying(), 1);
    EXPECT_EQ(sampleOf(obj.loopSound), 2);
}

TEST_F(ObjectSound, TheChannelAmbientNeverSoundsButHoldsTheOtherEvents) {
    setEvents({plain(9, 0x0805, 3000, 90, 0, 0, 0, 5), plain(0, 0x0905, 3000, 90)});
    run();
    EXPECT_EQ(obj.flags2 & 0x4000, 0x4000u);
    EXPECT_EQ(obj.soundCooldown, 5);
    obj.flags2 |= 0x200; // cleared by the cool-down
    run(5);
    EXPECT_EQ(voicesPlaying(), 0);
    obj.flags2 |= 0x200;
    run(20);
    EXPECT_EQ(voicesPlaying(), 1); // the one-shot; type 9 stays silent
    EXPECT_EQ(sampleOf(1), 2);
    EXPECT_EQ(soundChannelBusy(16), 0);
}

TEST_F(ObjectSound, FrameSoundsPlayWhenTheAnimationReachesTheirFrame) {
    // Animation 1's block: range 3000, entries at frames 2 (0x0905) and 5 (0x0805).
    std::vector<uint8_t> block(4 + 12, 0);
    block[1] = 2;
    wr16(&block[2], 3000);
    block[4] = 2;
    block[5] = 100;
    wr16(&block[6], 0x0905);
    block[10] = 5;
    block[11] = 100;
    wr16(&block[12], 0x0805);
    std::vector<uint8_t> table(8, 0);
    wr32(&table[4], place(block));
    wr32(def->raw + 44, place(table));
    wr16(def->raw + 10, 2); // two animations
    obj.anim = 0;
    obj.frame = 2;
    soundPlayFrameSounds(&obj);
    EXPECT_EQ(voicesPlaying(), 0); // animation 0 has none
    obj.anim = 1;
    obj.frame = 3;
    soundPlayFrameSounds(&obj);
    EXPECT_EQ(voicesPlaying(), 0);
    obj.frame = 2;
    soundPlayFrameSounds(&obj);
    ASSERT_EQ(voicesPlaying(), 1);
    EXPECT_EQ(sampleOf(1), 2);
    obj.anim = 2; // past the type's animations
    soundPlayFrameSounds(&obj);
    EXPECT_EQ(voicesPlaying(), 1);
    gGameState->gameFlags |= GAME_MUTE_LEVEL_SOUNDS;
    obj.anim = 1;
    obj.frame = 5;
    soundPlayFrameSounds(&obj);
    EXPECT_EQ(voicesPlaying(), 1);
}

TEST_F(ObjectSound, TheCamerasClicksSoundAtTheHeroAsAnObjectSound) {
    cameraDefaultServices().playSound(gGameState, 0x0805);
    ASSERT_EQ(voicesPlaying(), 1);
    // Volume 90 at the hero's own place, range 3000: the effect curve of 90.
    EXPECT_EQ(volumeOf(1), (sfxVolumeCurve(90) * 100 / 127) * 30 - 3000);
}

} // namespace
