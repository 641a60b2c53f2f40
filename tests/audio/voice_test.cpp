/*
 * Checks which voice line is picked, what is heard of it and how voiceState follows. A small line
 * table and a .sag for each line go into a temporary data directory, which voiceInit then reads.
 * Tests play a category directly, or queue it, run voiceUpdate until the cool-down picks a line,
 * and then request it. A line ends in two steps: the stream runs out as the clock moves, and the
 * next voiceUpdate returns voiceState to 0. Further tests give the parser broken tables and run
 * the frame triggers on a loaded level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "game/audio/voice.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/startup.h"
#include "game/objects/lifecycle.h"
#include "game/objects/script.h"
#include "game/player/playerhooks.h"
#include "platform/sys/crt.h"
#include "streamfixture.h"
#include "support/casenames.h"
#include "support/fakesys.h"
#include "support/levelloadfixture.h"
#include "tools/lib/demodata.h"
#include "tools/lib/sagwriter.h"
#include "tools/lib/voicetablewriter.h"

namespace {

// Categories of the test table: three lines, two lines (the zombie's), one (level 0's intro) and a line
// without lip-sync values.
constexpr int32_t kThreeLines = 7;
constexpr int32_t kZombie = 24;
constexpr int32_t kLevel0Intro = 49;
constexpr int32_t kNoLipSync = 9;
// Within the table's range of 0 to 126, but no entry of kLines uses it: a valid category without
// lines.
constexpr int32_t kEmpty = 60;

// The position within a category is the line number that voiceStatus() reports. The lip-sync
// values differ from line to line, so they show which line was taken.
const std::vector<VoiceTableLine> kLines = {
    {kThreeLines, "three00", {1, 2, 3}}, {kThreeLines, "three01", {4, 5}},
    {kThreeLines, "three02", {6}},       {kZombie, "zomb00", {7, 8, 9, 10}},
    {kZombie, "zomb01", {11}},           {kLevel0Intro, "intro00", {12, 13}},
    {kNoLipSync, "quiet00", {}},
};

// Writes the table and a short .sag for every line into the data directory's voice folder.
void writeVoiceData(const std::filesystem::path& data) {
    const std::filesystem::path voices = data / "audio" / "voiceuk";
    std::filesystem::create_directories(voices);
    ASSERT_TRUE(writeFileBytes((voices / "lines.tab").string(), voiceTableFile(kLines)));
    // A line is tied to its sound by name alone: the table's file name plus ".sag" in the same
    // folder.
    for (const VoiceTableLine& l : kLines)
        ASSERT_TRUE(writeFileBytes((voices / (l.fileName + ".sag")).string(),
                                   sagFile(kStreamRate, sagSquareWave(3000, 40, 2000))));
}

// Sets up voices at full volume on an open headless device, with a fixed random seed so that the
// picks repeat from run to run. The data directory and its files must be in place before
// voiceInit, which reads the table.
class Voice : public StreamFixture {
  protected:
    TempDir data{"vuz_voice"};
    void SetUp() override {
        StreamFixture::SetUp();
        voiceStateReset();
        gGameState->audio.voiceOn = 1;
        gGameState->audio.voiceVolume = 127;
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", data.str().c_str());
        writeVoiceData(data.path());
        openDevice();
        crt::srand(20);
        voiceInit();
    }
    void TearDown() override {
        voiceStateReset();
        StreamFixture::TearDown();
    }
    // Lets the playing line end: the stream is played out and the next update sees it.
    void finishLine() {
        // Both steps are needed. playOut stops once the stream has stopped, but voiceState stays 3
        // until voiceUpdate looks at the stream.
        playOut();
        voiceUpdate();
    }
    static int32_t heardCount(int32_t category) {
        int32_t n = 0;
        for (const VoiceLine& l : voiceTable().categories[category].lines)
            n += l.heard ? 1 : 0;
        return n;
    }
    static std::vector<int32_t> queue() {
        // voiceStatus() returns a fixed array with a count; copying just the used part lets a test
        // compare it as a list.
        const VoiceStatus s = voiceStatus();
        return std::vector<int32_t>(s.queue, s.queue + s.queueCount);
    }
};

TEST_F(Voice, TheTableGivesEachCategoryItsLinesInFileOrder) {
    const VoiceTable& t = voiceTable();
    ASSERT_EQ(t.categories[kThreeLines].lines.size(), 3u);
    EXPECT_EQ(t.categories[kThreeLines].lines[1].fileName, "three01");
    EXPECT_EQ(t.categories[kThreeLines].lines[1].lipSync.values, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(t.categories[kZombie].lines[0].fileName, "zomb00");
    EXPECT_TRUE(t.categories[kEmpty].lines.empty());
}

TEST_F(Voice, APlayedLineStreamsItsFileAndVoiceStateFollowsIt) {
    voicePlayCategory(kLevel0Intro);
    // 3 is the state while a line plays, and 0 the state with no line.
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(streamIsPlaying(), 1);
    voiceUpdate();
    EXPECT_EQ(voiceState, 3);
    finishLine();
    EXPECT_EQ(voiceState, 0);
    // The file holds ADPCM, so the wave is encoded and decoded here too; the plain square wave
    // would differ by the codec loss. At volume 127 and the output's own rate the samples must
    // then match exactly.
    const std::vector<int16_t> expected = sagDecoded(imaEncode(sagSquareWave(3000, 40, 2000)));
    // The output goes on rendering after the line, so the capture may be longer than the line.
    ASSERT_GE(output.captured().size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.captured().begin()));
}

TEST_F(Voice, ACategoryOfThreeLinesPlaysEachBeforeAnyRepeats) {
    for (uint32_t seed : {1u, 2u, 3u, 20u, 77u}) {
        // The heard flags live in the table's lines, so each seed starts from a fresh table.
        // Seeding comes after voiceInit, right before the picks that depend on it.
        voiceStateReset();
        gGameState->audio.voiceOn = 1;
        gGameState->audio.voiceVolume = 127;
        voiceInit();
        crt::srand(seed);
        std::set<int32_t> lines;
        for (int k = 0; k < 3; ++k) {
            voicePlayCategory(kThreeLines);
            lines.insert(voiceStatus().chosen);
            EXPECT_EQ(voiceStatus().lastLine, voiceStatus().chosen) << "played";
            // Makes room for the next line, which would be dropped if a stream were still playing.
            streamStop();
        }
        EXPECT_EQ(lines, (std::set<int32_t>{0, 1, 2})) << seed;
        EXPECT_EQ(heardCount(kThreeLines), 3);
        // The fourth clears the heard flags and picks at random again.
        const int32_t third = voiceStatus().lastLine;
        // With three of three lines heard, the flags are cleared and the new pick is marked, which
        // leaves a count of 1. That holds even when the pick equals the last line and stays
        // silent.
        voicePlayCategory(kThreeLines);
        EXPECT_EQ(heardCount(kThreeLines), 1) << seed;
        if (voiceStatus().chosen == third) {
            // The same line is never played twice in a row: nothing is heard.
            EXPECT_EQ(streamIsPlaying(), 0) << seed;
        } else {
            EXPECT_EQ(streamIsPlaying(), 1) << seed;
        }
        streamStop();
    }
}

TEST_F(Voice, TheQueueKeepsOneEntryPerCategoryAndAtMost32) {
    voiceQueue(5);
    voiceQueue(6);
    voiceQueue(5);
    // Queuing 5 again takes out the old entry and appends a new one: 5, 6 becomes 6 and then 6, 5.
    EXPECT_EQ(queue(), (std::vector<int32_t>{6, 5}));
    voiceUnqueue(6); // the last entry moves into its place
    EXPECT_EQ(queue(), (std::vector<int32_t>{5}));
    // One entry is already there, so 31 of these 40 fit: 10 to 40. With the queue at 32 the
    // categories 41 to 49 are dropped, and 40 stays last.
    for (int32_t c = 10; c < 50; ++c)
        voiceQueue(c);
    EXPECT_EQ(voiceStatus().queueCount, 32);
    EXPECT_EQ(queue().back(), 40);
    voiceReset();
    EXPECT_EQ(voiceStatus().queueCount, 0);
}

TEST_F(Voice, CategoriesPastTheTableAreIgnored) {
    // The valid categories end at 126, so 127 is the first one past them; -1 and 500 lie well
    // outside on either side.
    for (int32_t c : {-1, 127, 500}) {
        voiceQueue(c);
        voicePlayCategory(c);
        voiceForce(c);
        EXPECT_EQ(voiceMaybePlay(c, 1), 1) << "it passes the chance but plays nothing";
        voiceRequest(c);
    }
    EXPECT_EQ(voiceStatus().queueCount, 0);
    EXPECT_EQ(voiceState, 0);
    EXPECT_EQ(streamIsPlaying(), 0);
}

// Neither case is an error. Loading again without the file must also drop the lines read earlier,
// or kThreeLines would still play.
TEST_F(Voice, AnEmptyCategoryOrAMissingTableGivesNoLine) {
    voicePlayCategory(kEmpty);
    EXPECT_EQ(voiceState, 0);
    std::filesystem::remove(data.path() / "audio" / "voiceuk" / "lines.tab");
    voiceInit();
    voicePlayCategory(kThreeLines);
    EXPECT_EQ(voiceState, 0);
    EXPECT_EQ(streamIsPlaying(), 0);
}

TEST_F(Voice, EveryCoolDownPicksFromTheQueueAndARequestOfThatCategoryStartsIt) {
    voiceQueue(kZombie);
    // One update short of the cool-down nothing may be picked yet; the next one makes the pick and
    // starts the count again.
    for (int i = 0; i < kVoiceCoolDown - 1; ++i)
        voiceUpdate();
    EXPECT_EQ(voiceStatus().requested, -1);
    voiceUpdate();
    EXPECT_EQ(voiceStatus().requested, kZombie);
    EXPECT_EQ(voiceStatus().current, kZombie);
    // The zombie category has two lines, so either number is a valid pick. It is kept to check
    // that the later request plays this very line.
    const int32_t pick = voiceStatus().chosen;
    EXPECT_TRUE(pick == 0 || pick == 1);
    EXPECT_EQ(voiceStatus().coolDown, kVoiceCoolDown);
    // The pick waits for a trigger of its own category. Another category's request neither starts
    // it nor uses it up.
    voiceRequest(kThreeLines); // another category's trigger
    EXPECT_EQ(voiceState, 0);
    voiceRequest(kZombie);
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(voiceStatus().lastRequested, pick);
    EXPECT_EQ(voiceStatus().coolDown, kVoiceCoolDown) << "a started line restarts the cool-down";
    voiceRequest(kZombie); // a line plays: nothing
    finishLine();
    // finishLine ran a single update, far from a new pick, so this request meets the old one. A
    // pick is good for one playing.
    voiceRequest(kZombie); // the pick was played once
    EXPECT_EQ(voiceState, 0);
}

TEST_F(Voice, TheEveryRequestPassesFlagLetsOtherCategoriesStartThePick) {
    voiceQueue(kZombie);
    for (int i = 0; i < kVoiceCoolDown; ++i)
        voiceUpdate();
    gGameState->cheatFlags |= kCheatEveryVoicePasses;
    voiceRequest(kThreeLines);
    EXPECT_EQ(voiceState, 3);
    // The request names kThreeLines, yet the line that starts belongs to the queued pick: the flag
    // drops the match of categories and does not change the choice.
    EXPECT_EQ(voiceStatus().lastCategory, kZombie);
}

TEST_F(Voice, WithAnEmptyQueueTheCoolDownStillStartsOver) {
    for (int i = 0; i < kVoiceCoolDown; ++i)
        voiceUpdate();
    EXPECT_EQ(voiceStatus().coolDown, kVoiceCoolDown);
    EXPECT_EQ(voiceStatus().requested, -1);
}

TEST_F(Voice, DisableTakesEffectAtTheNextUpdateAndEnableAtOnce) {
    // voiceDisable leaves a mark that the next voiceUpdate acts on, so voices still count as
    // enabled right after the call.
    voiceDisable();
    EXPECT_TRUE(voiceIsEnabled());
    voiceUpdate();
    EXPECT_FALSE(voiceIsEnabled());
    const int32_t coolDown = voiceStatus().coolDown;
    // Set by hand with no stream behind it, to show that a disabled update clears the state
    // without counting the cool-down.
    voiceState = 3;
    voiceUpdate(); // disabled: the state falls to 0, nothing else moves
    EXPECT_EQ(voiceState, 0);
    EXPECT_EQ(voiceStatus().coolDown, coolDown);
    voiceForce(kLevel0Intro);
    EXPECT_EQ(voiceMaybePlay(kLevel0Intro, 1), 0);
    EXPECT_EQ(voiceState, 0);
    voiceEnable();
    EXPECT_TRUE(voiceIsEnabled());
    voiceDisable();
    voiceClearPause();
    voiceEnable(); // clears the pending disable
    voiceUpdate();
    EXPECT_TRUE(voiceIsEnabled());
    // This switch works beside voiceEnable and voiceDisable: voices were just enabled, yet with it
    // off they count as disabled.
    gGameState->audio.voiceOn = 0; // the options screen's voice switch
    EXPECT_FALSE(voiceIsEnabled()) << "the settings' voice switch";
    voiceForce(kLevel0Intro);
    EXPECT_EQ(voiceState, 0);
}

TEST_F(Voice, MaybePlayAlwaysPlaysAtOneInOneAndAboutOnceInFourAtFour) {
    EXPECT_EQ(voiceMaybePlay(kLevel0Intro, 1), 1);
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(voiceMaybePlay(kLevel0Intro, 1), 0) << "not while a line plays";
    streamStop();
    int32_t plays = 0;
    for (int i = 0; i < 400; ++i) {
        // streamStop ends the sound but leaves voiceState at 3, and voiceMaybePlay refuses while a
        // line seems to play. Without this reset, and with no voiceUpdate here, the first success
        // would block the rest of the loop.
        voiceState = 0;
        plays += voiceMaybePlay(kThreeLines, 4);
        streamStop();
    }
    // One in four of 400 tries is 100 on average with a spread of about 9, so 70 to 130 leaves
    // over three spreads on either side. The fixed seed makes the count the same each run.
    EXPECT_GT(plays, 70);
    EXPECT_LT(plays, 130);
    voiceState = 0;
    EXPECT_EQ(voiceMaybePlay(kThreeLines, 0), 0) << "no chance at all";
}

TEST_F(Voice, TheLineVolumeIsTheVoiceVolumeInPercent) {
    // 127 is full volume: 64 * 100 / 127 = 50.4 gives 50. Settings outside 0 to 127 are held at
    // the ends, so 200 gives 100 and -5 gives 0.
    const struct { int32_t volume, percent; } cases[] = {{127, 100}, {64, 50}, {0, 0}, {200, 100}, {-5, 0}};
    bool zombie = true;
    for (const auto& c : cases) {
        gGameState->audio.voiceVolume = c.volume; // as the options screen sets it
        voicePlayCategory(zombie ? kZombie : kLevel0Intro); // never the same line twice in a row
        zombie = !zombie;
        EXPECT_EQ(streamStatus().volume, c.percent) << c.volume;
        streamStop();
    }
}

// What the mix holds of a line at voice volume 127, 64 and 0: full, 50 % (15 dB down), and nothing.
TEST_F(Voice, ALineIsHeardAtTheVoiceVolumeAndNotAtAllAt0) {
    int32_t peaks[3] = {};
    const int32_t volumes[3] = {127, 64, 0};
    for (int i = 0; i < 3; ++i) {
        gGameState->audio.voiceVolume = volumes[i];
        // Each pass needs a capture of its own, or the louder line before it would set the peak.
        output.startCapture();
        voicePlayCategory(i == 1 ? kLevel0Intro : kZombie); // never the same line twice in a row
        // The line must run at volume 0 as well, so that the silence found there comes from the
        // volume and not from a line that never started.
        ASSERT_EQ(voiceState, 3u);
        finishLine();
        for (int16_t v : output.captured())
            peaks[i] = std::max(peaks[i], std::abs(int32_t(v)));
    }
    ASSERT_GT(peaks[0], 1000);
    // The attenuation is in hundredths of a decibel: 10 to the power -1500 / 2000 is about 0.178,
    // so a peak of 2000 would drop to about 356.
    const double half = peaks[0] * std::pow(10.0, -1500 / 2000.0);
    EXPECT_NEAR(peaks[1], half, half * 0.03 + 2);
    EXPECT_EQ(peaks[2], 0) << "volume 0 is silence";
}

TEST_F(Voice, ALineAskedForWhileAStreamPlaysIsDropped) {
    voicePlayCategory(kZombie);
    const int32_t first = voiceStatus().lastLine;
    const size_t before = output.captured().size();
    voicePlayCategory(kZombie); // the other line: recorded as played, but not heard
    // The zombie category has two lines and the first is marked heard, so the second call must
    // choose the other one. The choice is recorded even though its sound is dropped.
    EXPECT_NE(voiceStatus().lastLine, first);
    EXPECT_EQ(voiceState, 3);
    playOut();
    // Only the first line's 3000 samples were heard.
    const std::vector<int16_t>& heard = output.captured();
    // The capture also holds the silence after the line, so its length says nothing. The last
    // sample that is not 0 does: had the second line followed, sound would lie beyond the first
    // 3000 samples.
    size_t lastSound = before;
    for (size_t i = before; i < heard.size(); ++i)
        if (heard[i] != 0) lastSound = i;
    EXPECT_LT(lastSound - before, 3000u);
}

TEST_F(Voice, LipSyncFollowsTheLineOnlyWhenPlayedAloud) {
    // The lip-sync start is taken from the level time at which the line begins, which is why 500
    // comes back below.
    gGameState->levelTime = 500;
    voicePlayCategory(kLevel0Intro);
    // The player code reaches the voice player through this function pointer, so it has to point
    // at the function tested here.
    EXPECT_EQ(gPlayerNeighbours.voiceLipSync, voiceLipSync) << "the hero reads the voice player";
    const uint8_t* bytes = nullptr;
    int32_t n = 0;
    uint32_t start = 0;
    ASSERT_TRUE(voiceLipSync(&bytes, &n, &start));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(bytes[1], 13);
    EXPECT_EQ(start, 500u);
    streamStop();
    // Plays the line like voicePlayCategory but offers no lip-sync, although the zombie lines do
    // have values in the table.
    voicePlayCategoryQuiet(kZombie);
    EXPECT_FALSE(voiceLipSync(&bytes, &n, &start)) << "quiet: the mouth does not follow";
    streamStop();
    voicePlayCategory(kNoLipSync);
    EXPECT_EQ(voiceState, 3);
    EXPECT_FALSE(voiceLipSync(&bytes, &n, &start)) << "no values: mouth 0";
}

// The error here is the whole message, compared for equality and not searched for.
struct BadTableCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* error;
};

// Takes the file by value, so the shared good table stays as it is and each case differs from it
// in a single byte.
std::vector<uint8_t> withByte(std::vector<uint8_t> f, size_t at, uint8_t v) {
    f[at] = v;
    return f;
}

// The layout the cases rely on: the magic at bytes 0 to 3, the line count at 4 to 7, then the line
// with its category at 8, its name at 9 to 16 and its count of lip-sync values from 17.
const std::vector<uint8_t> kOneLine = voiceTableFile({{3, "abc", {1, 2}}});

class VoiceTables : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(VoiceTables, AreRefusedNamingTheFault) {
    VoiceTable t;
    std::string error;
    EXPECT_FALSE(voiceTableParse(GetParam().file.data(), GetParam().file.size(), &t, &error));
    EXPECT_EQ(error, GetParam().error);
}

// Byte 6 is the count's third byte, so setting it to 1 gives 1 + 65536 = 65537. An x at byte 13
// lands behind the NUL that ends "abc", and a 3 at byte 17 claims one value more than the two
// present.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceTables,
    ::testing::Values(
        BadTableCase{"NoMagic", withByte(kOneLine, 0, 'X'), "no VLNT header"},
        BadTableCase{"Empty", {}, "no VLNT header"},
        BadTableCase{"CountTooLarge", withByte(kOneLine, 6, 1), "line count 65537 above 4096"},
        BadTableCase{"CountPastTheEnd", withByte(kOneLine, 4, 2), "line 1: runs past the end of the file"},
        BadTableCase{"CategoryPast126", withByte(kOneLine, 8, 127), "line 0: category past 126"},
        BadTableCase{"EmptyName", withByte(kOneLine, 9, 0), "line 0: empty file name"},
        BadTableCase{"NameWithASlash", withByte(kOneLine, 10, '/'),
                     "line 0: file name is not 1..8 of a-z 0-9 _ padded with NULs"},
        BadTableCase{"NameNotPadded", withByte(kOneLine, 13, 'x'),
                     "line 0: file name is not 1..8 of a-z 0-9 _ padded with NULs"},
        BadTableCase{"ValuesPastTheEnd", withByte(kOneLine, 17, 3),
                     "line 0: lip-sync values run past the end of the file"},
        BadTableCase{"BytesAfterTheLastLine", withByte(kOneLine, 4, 0), "bytes after the last line"}),
    CaseName());

// The messages name the table as this system opened it: slashes throughout, and each name in the case
// it has on disk.
TEST_F(Voice, AMalformedTableIsFatalNamingTheFileAsOpened) {
    // With the lower-case folders gone, the table can be found just by matching names without
    // regard to case.
    std::filesystem::remove_all(data.path() / "audio");
    std::filesystem::create_directories(data.path() / "Audio" / "VoiceUK");
    const std::string path = (data.path() / "Audio" / "VoiceUK" / "Lines.TAB").string();
    ASSERT_TRUE(writeFileBytes(path, withByte(kOneLine, 8, 200)));
    // The trap turns the fatal exit into an exception, so the test can read the message. It is
    // taken out again afterwards, as it would otherwise stay set for later tests.
    fatalSetTrap(throwOnFatal);
    try {
        voiceInit();
        ADD_FAILURE() << "the table was accepted";
    } catch (const FatalExit& f) {
        EXPECT_EQ(std::string(f.what()), "Voice line table " + path + ": line 0: category past 126.");
    }
    fatalSetTrap(nullptr);
}

TEST_F(Voice, AMissingTableIsLoggedWithThePathTriedHere) {
    std::filesystem::remove(data.path() / "audio" / "voiceuk" / "lines.tab");
    std::FILE* log = std::tmpfile();
    diagSetStream(log);
    voiceInit();
    // Detached before the file is read back and closed, so that no later message goes into it.
    diagSetStream(nullptr);
    std::rewind(log);
    char line[600] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    std::fclose(log);
    const std::string tried = (data.path() / "audio" / "voiceuk" / "lines.tab").string();
    // rfind from position 0 matches at the start alone, so this is a prefix check. What follows
    // the opening bracket is left unchecked.
    EXPECT_EQ(std::string(line).rfind("voice: no line table " + tried + " (", 0), 0u) << line;
    EXPECT_EQ(std::string(line).find('\\'), std::string::npos) << line;
}

// The level start and the frame triggers on a loaded level.
class VoiceLevel : public LevelLoadFixture {
  protected:
    VoiceLevel() : LevelLoadFixture("vuz_voicelevel") {}
    HeadlessSoundOutput output;
    void SetUp() override {
        LevelLoadFixture::SetUp();
        resetStreamAndSound(&output, SoundOutputMode::Original);
        voiceStateReset();
        writeVoiceData(dir.path());
        voiceInit();
    }
    void TearDown() override {
        voiceStateReset();
        resetStreamAndSound(nullptr, SoundOutputMode::Stereo);
        LevelLoadFixture::TearDown();
    }
    // Writes a level with three object types and a texture pack, then loads it. The level number
    // is set before loadLevel, because the intro that gets queued depends on it.
    void load(uint8_t level) {
        LevelSpec spec;
        spec.types = {{"zombie__", 0, 0, 6000, 8000, 4000, {{0, 300, 0, 0, {}}}, {}},
                      {"crate___", 0, 0, 6000, 8000, 4000, {{0, 600, 0, 0, {}}}, {}},
                      {"ptbug___", 0, 0, 6000, 8000, 4000, {{0, 900, 0, 0, {}}}, {}}};
        const std::string dfx = (dir.path() / "level.dfx").string();
        const std::string vfx = (dir.path() / "level.vfx").string();
        ASSERT_TRUE(writeFileBytes(dfx, levelImageFile(spec)));
        ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
        gGameState->currentLevel = level;
        gGameState->audio.voiceOn = 1; // voice-overs on, as the options start
        gGameState->audio.voiceVolume = 127;
        // Opens a memory scope for the level. A test that loads several levels in turn pops it
        // between them.
        memPackPush();
        loadLevel(dfx.c_str(), vfx.c_str(), gGameState);
    }
    // The first placement of the type, spawned.
    static Object* objectOf(const char* name) {
        ObjectDef* def = objectDefFind(name);
        return def != nullptr ? objectSpawnPlacementByName(def, gGameState) : nullptr;
    }
};

TEST_F(VoiceLevel, TheLevelStartQueuesItsIntroAndNamesTheTypesCategories) {
    const struct {
        uint8_t level;
        bool queuesIntro;
        int32_t intro;
    } cases[] = {{0, true, 49}, {19, true, 84}, {28, false, 0}, {30, false, 0}, {kNoLevel, false, 0}};
    for (const auto& c : cases) {
        load(c.level);
        const VoiceStatus s = voiceStatus();
        // find returns the end of the used part when the category is absent. The queue holds
        // category numbers, so 84 can be queued although kLines has no line for it.
        const bool queued = std::find(s.queue, s.queue + s.queueCount, c.intro) != s.queue + s.queueCount;
        EXPECT_EQ(queued, c.queuesIntro) << int(c.level);
        memPackPop();
    }
    load(0);
    const struct {
        const char* type;
        // -1 marks a type without a voice category, such as the crate.
        int16_t category;
    } types[] = {{"zombie__", 24}, {"ptbug___", 3}, {"crate___", -1}};
    for (const auto& t : types) {
        ASSERT_NE(objectDefFind(t.type), nullptr) << t.type;
        EXPECT_EQ(objectDefFind(t.type)->voiceCategory(), t.category) << t.type;
    }
}

TEST_F(VoiceLevel, AnObjectInViewStartsThePickOfItsCategory) {
    load(0);
    // Loading level 0 queued its intro. Clearing the queue leaves the zombie category as the sole
    // candidate for the pick.
    voiceReset();
    voiceQueue(kZombie);
    for (int i = 0; i < kVoiceCoolDown; ++i)
        voiceUpdate();
    ASSERT_EQ(voiceStatus().requested, kZombie);
    Object* zombie = objectOf("zombie__");
    ASSERT_NE(zombie, nullptr);
    // From here one condition at a time is broken and put back, and the trigger must stay silent
    // each time. A silent call leaves the pick waiting, so the final call, with the conditions
    // met, can still start it.
    zombie->flags &= ~uint32_t(OBJ_IN_VIEW);
    voiceFrameTriggers(gGameState);
    EXPECT_EQ(voiceState, 0) << "not in view";
    zombie->flags |= OBJ_IN_VIEW;
    const uint32_t placementFlags = zombie->placement->flags();
    zombie->placement->setFlags(placementFlags | 0x2);
    voiceFrameTriggers(gGameState);
    EXPECT_EQ(voiceState, 0) << "its placement keeps it quiet";
    zombie->placement->setFlags(placementFlags);
    gGameState->gameMode = 6;
    voiceFrameTriggers(gGameState);
    EXPECT_EQ(voiceState, 0) << "paused";
    gGameState->gameMode = 0;
    gGameState->levelChanged = 1;
    voiceFrameTriggers(gGameState);
    EXPECT_EQ(voiceState, 0) << "a level change is pending";
    gGameState->levelChanged = 0;
    voiceFrameTriggers(gGameState);
    EXPECT_EQ(voiceState, 3);
    EXPECT_EQ(voiceStatus().lastCategory, kZombie);
}

} // namespace
