/*
 * Drives the DirectSound layer against a headless output and judges it by the samples rendered,
 * the cursors and the returned error codes. A typical test opens the device through the fixture,
 * fills a buffer, plays it, advances the clock by some milliseconds and reads one side back with
 * channel(). At the test rate a millisecond is 10 frames, and cursors count bytes, so a mono
 * 16-bit buffer at that rate moves 20 bytes per millisecond. Tables of cases cover refused formats
 * and the volume, pan and frequency laws. The installed output outlives any one device, so a test
 * that swaps it puts the fixture's own back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sound/dsound.h"
#include "soundfixture.h"

namespace {

std::vector<int16_t> constant(size_t n, int16_t v) {
    return std::vector<int16_t>(n, v);
}

// Frame i holds i * step, so a rendered sample tells which frame it came from. That exposes a
// skipped, repeated or misplaced frame, which a constant buffer would hide.
std::vector<int16_t> ramp(size_t n, int16_t step) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = int16_t(int(i) * step);
    return v;
}

// Status starts at 0, and a failing GetStatus is recorded without ending the test. With a headless
// backend attached this call can also move the clock, as the busy poll test below relies on.
bool playing(DirectSoundBuffer* b) {
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    return (status & DSBSTATUS_PLAYING) != 0;
}

// Returns a byte offset, not a frame number: 90 frames of 16-bit mono read as 180.
uint32_t playCursor(DirectSoundBuffer* b) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    return play;
}

using Device = SoundFixture;

// The second create hands back the same object with one more reference, so the first Release
// returns 1 and must leave the output open. Only the Release that reaches 0 closes it and clears
// the global device.
TEST_F(Device, OpenIsIdempotentAndTheLastReleaseClosesTheOutput) {
    DirectSound* a = nullptr;
    DirectSound* b = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &a), DS_OK);
    ASSERT_EQ(DirectSoundCreate(nullptr, &b), DS_OK);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(dsoundDevice(), nullptr);
}

TEST_F(Device, FailsWhenTheOutputCannotOpenOrNoneIsInstalled) {
    output.setFailOpen(true);
    // Starts as a non-null value so that the check below proves a failed create overwrites the
    // pointer with null.
    DirectSound* d = reinterpret_cast<DirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &d), DSERR_NODRIVER);
    EXPECT_EQ(d, nullptr);
    soundSetOutput(nullptr);
    EXPECT_EQ(DirectSoundCreate(nullptr, &d), DSERR_NODRIVER);
    output.setFailOpen(false);
    // The fixture's output goes back in, able to open again, and the create that follows shows
    // that the earlier failures left nothing behind.
    soundSetOutput(&output);
    EXPECT_EQ(DirectSoundCreate(nullptr, &d), DS_OK);
    d->Release();
}

// The same SetFormat call is made before and after the cooperative level is raised, so the level
// alone explains the change from refusal to success. The format asks for one channel each time:
// stereo mode still opens two, while Original mode follows the format.
TEST_F(Device, PrimaryFormatNeedsPriorityAndSetsTheOutputRate) {
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds), DS_OK);
    const DSBUFFERDESC desc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary), DS_OK);
    const SoundFormat mono = soundPcmFormat(11025, 1, 16);
    EXPECT_EQ(primary->SetFormat(&mono), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    EXPECT_EQ(primary->SetFormat(&mono), DS_OK);
    EXPECT_EQ(output.rate(), 11025u);
    EXPECT_EQ(output.channels(), 2u); // stereo mode: pan stays audible
    soundSetOutputMode(SoundOutputMode::Original);
    const SoundFormat mono22 = soundPcmFormat(22050, 1, 16);
    EXPECT_EQ(primary->SetFormat(&mono22), DS_OK);
    EXPECT_EQ(output.rate(), 22050u);
    EXPECT_EQ(output.channels(), 1u);
}

struct BadFormatCase {
    const char* name;
    SoundFormat format;
    uint32_t bytes;
};

class BadBufferFormats : public SoundFixture, public ::testing::WithParamInterface<BadFormatCase> {};

// Any error code passes, but the buffer pointer must remain null.
TEST_P(BadBufferFormats, AreRefused) {
    openDevice();
    const DSBUFFERDESC desc{20, 0xE8, GetParam().bytes, 0, &GetParam().format};
    DirectSoundBuffer* b = nullptr;
    EXPECT_NE(ds->CreateSoundBuffer(&desc, &b), DS_OK);
    EXPECT_EQ(b, nullptr);
}

// Each row breaks one rule and keeps its other fields consistent, so the refusal can be put down
// to that rule. The 24-bit row, for example, has a matching 3-byte block and 11025 * 3 = 33075
// bytes per second. WrongBlockAlign claims 2 bytes where 16-bit stereo needs 4, and EmptyBuffer
// pairs a valid format with a size of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBufferFormats,
    ::testing::Values(BadFormatCase{"TwentyFourBit", {1, 1, 11025, 33075, 3, 24, 0}, 300},
                      BadFormatCase{"ThreeChannels", {1, 3, 11025, 66150, 6, 16, 0}, 600},
                      BadFormatCase{"WrongBlockAlign", {1, 2, 11025, 22050, 2, 16, 0}, 400},
                      BadFormatCase{"NotPcm", {2, 1, 11025, 22050, 2, 16, 0}, 400},
                      BadFormatCase{"RateTooLow", {1, 1, 50, 100, 2, 16, 0}, 400},
                      BadFormatCase{"EmptyBuffer", {1, 1, 11025, 22050, 2, 16, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using Voices = SoundFixture;

TEST_F(Voices, AOnceBufferPlaysItsFramesThenStopsAndRewinds) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 8000));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(playing(b));
    advance(9); // 90 frames
    EXPECT_TRUE(playing(b));
    EXPECT_EQ(playCursor(b), 180u);
    // These 110 frames run past the 10 that are left, so the buffer ends in the middle of the
    // advance: 100 frames of sound, then 100 of silence, with the cursor back at 0.
    advance(11);
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(playCursor(b), 0u);
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 200u);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(left[i], 8000) << i;
    for (size_t i = 100; i < 200; ++i)
        ASSERT_EQ(left[i], 0) << i;
    b->Release();
}

TEST_F(Voices, ALoopedBufferWrapsAndItsCursorFollows) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(ramp(50, 10));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    advance(17); // 170 frames: three whole passes and 20 frames
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(playCursor(b), 40u);
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 170u);
    // The wrap must neither drop nor blend a frame: output 49 holds 490 and output 50 holds 0
    // again.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], int16_t((i % 50) * 10)) << i;
    b->Release();
}

// Stopping after 30 frames leaves the cursor at byte 60, and the 20 frames of silence do not move
// it. Output frame 50 is therefore buffer frame 30, value 300, which is where the i - 20 below
// comes from.
TEST_F(Voices, StopKeepsThePositionAndPlayResumesFromIt) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(ramp(100, 10));
    b->Play(0, 0, 0);
    advance(3);
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(playCursor(b), 60u);
    advance(2); // silence while stopped
    b->Play(0, 0, 0);
    advance(2);
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 70u);
    for (size_t i = 30; i < 50; ++i)
        EXPECT_EQ(left[i], 0);
    for (size_t i = 50; i < 70; ++i)
        EXPECT_EQ(left[i], int16_t((i - 20) * 10));
    b->Release();
}

TEST_F(Voices, DuplicatesShareTheSampleMemoryAndPlayTogether) {
    openDevice();
    DirectSoundBuffer* source = makeBuffer(constant(200, 1000));
    DirectSoundBuffer* a = nullptr;
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(source, &a), DS_OK);
    ASSERT_EQ(ds->DuplicateSoundBuffer(source, &b), DS_OK);
    // Written once, through the source, after duplication: both duplicates hear it.
    write(source, 0, constant(200, 3000));
    // The first duplicate starts at output frame 0 and the second at frame 50. Frame 10 has one
    // voice (3000), while frames 60 and 140 have both (6000). After 15 ms the cursors stand at 150
    // and 100 frames, or 300 and 200 bytes.
    a->Play(0, 0, 0);
    advance(5);
    b->Play(0, 0, 0);
    advance(10);
    EXPECT_FALSE(playing(source)); // the source itself never played
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 150u);
    EXPECT_EQ(left[10], 3000);
    EXPECT_EQ(left[60], 6000);
    EXPECT_EQ(left[140], 6000);
    EXPECT_EQ(playCursor(a), 300u);
    EXPECT_EQ(playCursor(b), 200u);
    // Releasing the source leaves the duplicates playing its data.
    source->Release();
    advance(5);
    // Output frame 170 is rendered after the source's release and comes before the first duplicate
    // ends at frame 200, so both voices still have to be heard.
    EXPECT_EQ(channel(0)[170], 6000);
    a->Release();
    b->Release();
}

TEST_F(Voices, EightBitSamplesAreUnsignedAroundTheMiddle) {
    openDevice();
    const SoundFormat f = soundPcmFormat(kTestRate, 1, 8);
    const DSBUFFERDESC desc{20, 0xE8, 40, 0, &f};
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b), DS_OK);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // With the entire-buffer flag the length of 0 is ignored, and the lock covers all 40 bytes in
    // one piece.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, 40u);
    auto* bytes = static_cast<uint8_t*>(p1);
    for (int i = 0; i < 40; ++i)
        bytes[i] = i < 20 ? 192 : 64;
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    b->Play(0, 0, 0);
    advance(4);
    // The middle value 128 is silence: 192 - 128 = 64 and 64 - 128 = -64, each scaled by 256 to 16
    // bits. Frame 5 lies in the first half of the buffer and frame 25 in the second.
    EXPECT_EQ(channel(0)[5], 64 * 256);
    EXPECT_EQ(channel(0)[25], -64 * 256);
    b->Release();
}

// The gain follows 10^(stored / 2000), so -600 gives 10^-0.3 = 0.501187. Values outside -10000 to
// 0 are clamped, not refused, and SetVolume still returns DS_OK.
struct DecibelCase {
    const char* name;
    int32_t set;
    int32_t stored; // after clamping
    double gain;
};

class DecibelLaw : public SoundFixture, public ::testing::WithParamInterface<DecibelCase> {};

TEST_P(DecibelLaw, VolumeAttenuatesByHundredthsOfADecibel) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 20000));
    ASSERT_EQ(b->SetVolume(GetParam().set), DS_OK);
    // No row stores 1, so a GetVolume that wrote nothing would be caught.
    int32_t stored = 1;
    b->GetVolume(&stored);
    EXPECT_EQ(stored, GetParam().stored);
    b->Play(0, 0, 0);
    advance(5);
    EXPECT_NEAR(channel(0)[20], 20000.0 * GetParam().gain, 1.0);
    EXPECT_NEAR(channel(1)[20], 20000.0 * GetParam().gain, 1.0);
    b->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, DecibelLaw,
                         ::testing::Values(DecibelCase{"Full", 0, 0, 1.0},
                                           DecibelCase{"SixDecibels", -600, -600, 0.501187},
                                           DecibelCase{"TwentyDecibels", -2000, -2000, 0.1},
                                           DecibelCase{"ThirtyDecibels", -3000, -3000, 0.0316228},
                                           DecibelCase{"Silence", -10000, -10000, 0.0},
                                           DecibelCase{"AboveFullClamps", 500, 0, 1.0},
                                           DecibelCase{"BelowSilenceClamps", -20000, -10000, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A positive pan attenuates the left side and a negative one the right, by the same law as volume,
// while the other side keeps its full gain. At 2000 the left gain is 10^-1 = 0.1.
struct PanCase {
    const char* name;
    int32_t set;
    int32_t stored;
    double left, right;
};

class PanLaw : public SoundFixture, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanLaw, PanAttenuatesTheOtherSide) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 20000));
    ASSERT_EQ(b->SetPan(GetParam().set), DS_OK);
    int32_t stored = 1;
    b->GetPan(&stored);
    EXPECT_EQ(stored, GetParam().stored);
    // For the pan of 2000 the left side comes to 20000 * 0.501187 * 0.1, about 1002, and the right
    // to about 10024.
    b->SetVolume(-600); // the gains multiply
    b->Play(0, 0, 0);
    advance(5);
    EXPECT_NEAR(channel(0)[20], 20000.0 * 0.501187 * GetParam().left, 1.0);
    EXPECT_NEAR(channel(1)[20], 20000.0 * 0.501187 * GetParam().right, 1.0);
    b->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, PanLaw,
                         ::testing::Values(PanCase{"Centre", 0, 0, 1.0, 1.0},
                                           PanCase{"TenDecibelsLeft", -1000, -1000, 1.0, 0.316228},
                                           PanCase{"TwentyDecibelsRight", 2000, 2000, 0.1, 1.0},
                                           PanCase{"FullRight", 10000, 10000, 0.0, 1.0},
                                           PanCase{"PastLeftClamps", -30000, -10000, 1.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Voices, TheOriginalMonoOutputMixesBothSidesAndIgnoresPan) {
    // The mode is set before the device opens, because it decides whether a one-channel format
    // gives a one-channel output.
    soundSetOutputMode(SoundOutputMode::Original);
    openDevice(kTestRate, 1);
    ASSERT_EQ(output.channels(), 1u);
    DirectSoundBuffer* b = makeBuffer(constant(100, 20000));
    b->SetPan(-10000);
    b->Play(0, 0, 0);
    // A stereo buffer is heard as the mean of its sides.
    DirectSoundBuffer* s = makeBuffer({4000, 2000, 4000, 2000, 4000, 2000}, kTestRate, 2);
    s->Play(0, 0, 0);
    advance(1);
    // The stereo buffer adds (4000 + 2000) / 2 = 3000 to the 20000 of the buffer panned hard left.
    // It holds only three frames, so by frame 5 the mono buffer is alone. With one output channel,
    // captured() is indexed by frame.
    EXPECT_EQ(output.captured()[0], 23000);
    EXPECT_EQ(output.captured()[5], 20000);
    b->Release();
    s->Release();
}

// The expected length is 100 * 10000 / stored frames: 2500 at the minimum of 100 Hz and 5 at the
// maximum of 200000 Hz. The negative case, cast to unsigned, must clamp to the minimum, although
// as an unsigned number it is far above the maximum.
struct FrequencyCase {
    const char* name;
    uint32_t set;
    uint32_t stored;
    uint32_t framesHeard; // output frames until a 100-frame buffer ends
};

class FrequencyLaw : public SoundFixture, public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(FrequencyLaw, PlaybackRateScalesTheDuration) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 5000));
    ASSERT_EQ(b->SetFrequency(GetParam().set), DS_OK);
    uint32_t stored = 0;
    b->GetFrequency(&stored);
    EXPECT_EQ(stored, GetParam().stored);
    b->Play(0, 0, 0);
    // 250 ms is 2500 frames, just enough for the slowest rows to finish.
    advance(250);
    const std::vector<int16_t> left = channel(0);
    size_t heard = 0;
    // Counting stops at the first sample that is not exactly 5000, so the last frame may not be
    // blended towards silence. At half rate output 199 falls at source position 99.5 and must
    // still read 5000.
    while (heard < left.size() && left[heard] == 5000)
        ++heard;
    EXPECT_EQ(heard, GetParam().framesHeard);
    for (size_t i = heard; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0);
    b->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, FrequencyLaw,
                         ::testing::Values(FrequencyCase{"Own", kTestRate, kTestRate, 100},
                                           FrequencyCase{"Original", DSBFREQUENCY_ORIGINAL, kTestRate, 100},
                                           FrequencyCase{"Double", 2 * kTestRate, 2 * kTestRate, 50},
                                           FrequencyCase{"Half", kTestRate / 2, kTestRate / 2, 200},
                                           FrequencyCase{"Quarter", kTestRate / 4, kTestRate / 4, 400},
                                           FrequencyCase{"BelowMinimumClamps", 40, 100, 2500},
                                           FrequencyCase{"AboveMaximumClamps", 900000, 200000, 5},
                                           FrequencyCase{"NegativeClampsToMinimum", uint32_t(-500), 100, 2500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Voices, ResamplingInterpolatesBetweenFrames) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(ramp(20, 100));
    // At half the output rate, output frame i reads source position i / 2. Frame 1 lies midway
    // between 0 and 100 and gives 50, hence i * 50 below.
    b->SetFrequency(kTestRate / 2);
    b->Play(0, 0, 0);
    advance(3);
    const std::vector<int16_t> left = channel(0);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(left[i], int16_t(i * 50)) << i;
    // The ramp still has frames left after 3 ms, so it is stopped to keep it from mixing into the
    // next buffer's samples.
    b->Stop();
    // A buffer at another rate than the output's plays at its own rate: 5000 Hz lasts twice as long.
    DirectSoundBuffer* slow = makeBuffer(constant(10, 700), kTestRate / 2);
    slow->Play(0, 0, 0);
    advance(5);
    const std::vector<int16_t> later = channel(0);
    EXPECT_EQ(later[30], 700);
    EXPECT_EQ(later[30 + 19], 700);
    EXPECT_EQ(later[30 + 20], 0);
    b->Release();
    slow->Release();
}

TEST_F(Voices, ControlsNeedTheirCapabilityFlag) {
    openDevice();
    const SoundFormat f = soundPcmFormat(kTestRate, 1, 16);
    // The buffer is created without any of the control flags, so volume, pan and frequency are
    // each refused. Restore needs no such flag and succeeds.
    const DSBUFFERDESC desc{20, DSBCAPS_LOCSOFTWARE, 64, 0, &f};
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b), DS_OK);
    EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetFrequency(2000), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->Restore(), DS_OK);
    b->Release();
}

// A buffer may outlive its device: it stays a valid object that answers calls with an error, and
// its owner must still release it.
TEST_F(Voices, AReleasedDeviceSilencesItsBuffersWhichStillRelease) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 5000));
    b->Play(0, 0, DSBPLAY_LOOPING);
    primary->Release();
    EXPECT_EQ(ds->Release(), 0u);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_UNINITIALIZED);
    // Starts at 7 to show that GetStatus writes 0 even when it fails, so a caller that ignores the
    // error does not see a playing buffer.
    uint32_t status = 7;
    EXPECT_EQ(b->GetStatus(&status), DSERR_UNINITIALIZED);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->Release(), 0u);
}

TEST_F(Voices, ParametersSetRightAfterAPlayApplyToItsFirstSample) {
    // A threaded back-end may mix between the play and the calls that follow it.
    struct Threaded : HeadlessSoundOutput {
        bool threaded() const override { return true; }
    } threaded;
    soundSetOutput(&threaded);
    // The device is created directly, without openDevice(), so no format has been set and the
    // output keeps its initial rate.
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds), DS_OK);
    DirectSoundBuffer* b = makeBuffer(constant(100, 20000), 22050); // the output's rate before any format
    std::vector<int16_t> out(2 * 4);
    b->Play(0, 0, 0);
    soundMixer().render(out.data(), 4); // the pulling thread runs before the volume is set
    b->SetVolume(-2000);
    soundMixer().render(out.data(), 4);
    EXPECT_EQ(out[0], 2000);
    // Two renders of 4 frames have run, yet the cursor is at 8 bytes, which is 4 frames. The first
    // render consumed nothing, so the buffer's first sample is heard at the new volume: 20000 *
    // 0.1 = 2000.
    EXPECT_EQ(playCursor(b), 8u);
    b->Release();
    ds->Release();
    // The local output is destroyed when this test returns, so it must not stay installed.
    soundSetOutput(&output);
}

TEST_F(Voices, ABusyStatusPollMovesTheHeadlessClock) {
    HeadlessBackend backend;
    backend.attachSound();
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(100, 5000));
    b->Play(0, 0, 0);
    int polls = 0;
    // The limit of 1000 ends the loop if polling ever stops moving the clock. Ten polls see the
    // buffer playing, at 0 to 9 ms, and the eleventh, at 10 ms, ends the loop without being
    // counted.
    while (playing(b) && polls < 1000)
        ++polls;
    EXPECT_FALSE(playing(b));
    // 100 frames at 10 per ms: the tenth millisecond ends it, the first poll moves nothing.
    EXPECT_EQ(polls, 10);
    b->Release();
}

TEST_F(Voices, TheHeadlessTickClockDrivesTheOutput) {
    HeadlessBackend backend(std::vector<HeadlessEvent>{}, 0);
    backend.attachSound();
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(1000, 900));
    b->Play(0, 0, 0);
    uint32_t t = 0;
    while (t < 25)
        t = backend.tickCount(); // a busy wait of 25 ms
    // This 500 counts samples, 250 frames on two channels. The 500 below counts bytes, 250 mono
    // frames of 2 bytes each.
    EXPECT_EQ(output.captured().size(), 25u * 10 * 2);
    EXPECT_EQ(playCursor(b), 25u * 10 * 2);
    b->Release();
}

using Ring = SoundFixture;

TEST_F(Ring, LockSplitsWhereTheRingWrapsAndRefusesBadCalls) {
    openDevice();
    DirectSoundBuffer* b = makeBuffer(constant(16384, 0));
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The ring is 16384 * 2 = 32768 bytes, so 32768 - 30000 = 2768 bytes fit before its end and
    // the other 2232 belong at its start.
    ASSERT_EQ(b->Lock(30000, 5000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 2768u);
    EXPECT_EQ(n2, 2232u);
    // The second part follows the first in memory although its place in the ring is at offset 0,
    // so a caller can write both parts as one run.
    EXPECT_EQ(static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p1) + n1);
    void* q1 = nullptr;
    uint32_t m1 = 0;
    // Only one lock may be open at a time. The mismatched Unlock that follows is refused and
    // leaves that lock open, which is why the correct Unlock after it still succeeds.
    EXPECT_EQ(b->Lock(0, 4, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(b->Unlock(p2, n1, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(b->Lock(32768, 4, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 40000, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // This range is valid, as the first lock showed, but it wraps, and without a second pointer
    // the caller could not receive the remaining 2232 bytes. The lock is refused, not shortened.
    EXPECT_EQ(b->Lock(30000, 5000, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(Ring, AStreamWrittenHalfByHalfWhilePlayingIsHeardWithoutAGap) {
    openDevice();
    constexpr uint32_t kRingBytes = 32768, kHalfFrames = 8192;
    DirectSoundBuffer* ring = makeBuffer(std::vector<int16_t>(kRingBytes / 2, 0));
    // The stream is a counter; each half is written when the cursor has left it.
    int16_t next = 0;
    // Half 0 starts at byte 0 and half 1 at byte 8192 * 2 = 16384. The counter runs on across
    // calls and wraps from 32767 to -32768, matching the int16_t(i) compared at the end.
    auto fill = [&](uint32_t half) {
        std::vector<int16_t> piece(kHalfFrames);
        for (int16_t& s : piece)
            s = next++;
        write(ring, half * kHalfFrames * 2, piece);
    };
    fill(0);
    fill(1);
    ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t due = 0; // the half to write next once the cursor is in the other one
    // 5000 ms is 50000 frames, a little over three passes of the 16384-frame ring, so each half is
    // refilled while the ring plays.
    for (int ms = 0; ms < 5000; ++ms) {
        advance(1);
        const uint32_t cursor = playCursor(ring);
        EXPECT_EQ(cursor, (uint32_t(ms + 1) * 10 * 2) % kRingBytes);
        const uint32_t inHalf = cursor / (kRingBytes / 2);
        // Both halves are full at the start, so nothing is written while the cursor is in half 0.
        // When it enters half 1, half 0 is refilled and due becomes 1, and the next write waits
        // until the cursor is back in half 0.
        if (inHalf != due) {
            fill(due);
            due ^= 1;
        }
    }
    const std::vector<int16_t> left = channel(0);
    ASSERT_EQ(left.size(), 50000u);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], int16_t(i)) << i;
    ring->Release();
}

} // namespace
