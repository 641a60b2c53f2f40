// The demo's music as a player hears it: every track of the demo data played whole by the CD device
// through the mixer without a click, and every level of the demo playing its track from its start and
// again after a death, through the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/audio/cdmusic.h"
#include "game/audio/tadbank.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/player/player.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfixture.h"
#include "platform/sound/soundoutput.h"
#include "support/demoboot.h"
#include "support/fakesys.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"

namespace {

// A click: a step between neighbouring samples more than kClickFactor times the largest step the sound
// makes within kClickReach samples on either side of it. A smooth sound's steepest steps come where it
// crosses zero, twice a period: at the lowest note of the demo's music (196 Hz five semitones down,
// 147 Hz: a period of 75 samples at 11025 Hz) every step has a crossing within 19 samples of it, where
// the sound steps as steeply as its loudness there allows; only a jump stands out from that by more
// than its loudness changes in 4 ms. Steps of kQuietStep or less (-66 dB of full scale) are no click.
constexpr size_t kClickReach = 44; // 4 ms at 11025 Hz
constexpr int32_t kClickFactor = 2;
constexpr int32_t kQuietStep = 16;

struct Click {
    size_t at;      // the sample after the step
    int32_t step;   // its size
    int32_t around; // the largest step within reach of it
};

std::vector<Click> clicks(const std::vector<int16_t>& s, size_t reach = kClickReach) {
    std::vector<int32_t> step(s.size(), 0);
    for (size_t i = 1; i < s.size(); ++i)
        step[i] = std::abs(int32_t(s[i]) - int32_t(s[i - 1]));
    std::vector<Click> out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (step[i] <= kQuietStep) continue;
        int32_t around = 0;
        for (size_t j = i > reach ? i - reach : 1; j <= std::min(s.size() - 1, i + reach); ++j)
            if (j != i) around = std::max(around, step[j]);
        if (step[i] > kClickFactor * around) out.push_back({i, step[i], around});
    }
    return out;
}

std::string describe(const std::vector<Click>& found, uint32_t rate) {
    std::string text;
    for (size_t k = 0; k < found.size() && k < 6; ++k)
        text += " at " + std::to_string(double(found[k].at) / rate) + " s a step of " +
                std::to_string(found[k].step) + " where it steps " + std::to_string(found[k].around) + ";";
    return text;
}

TEST(DemoMusicClicks, TheFinderFindsAJumpAndPassesASmoothSound) {
    // A 147 Hz tone fading in and out (smooth), and a tone of a fifth of its loudness cut off at its
    // crest at sample 2500 (stepping about 100 a sample before the cut, 1200 at it).
    std::vector<int16_t> smooth, cut;
    const double crest = M_PI / 2 - 2 * M_PI * 147 * 2500 / 11025.0;
    for (int i = 0; i < 5000; ++i) {
        const double t = i / 11025.0;
        const double env = std::sin(M_PI * i / 5000.0);
        smooth.push_back(int16_t(std::lround(6000 * env * std::sin(2 * M_PI * 147 * t))));
        cut.push_back(i < 2500 ? int16_t(std::lround(1200 * std::sin(2 * M_PI * 147 * t + crest))) : 0);
    }
    EXPECT_TRUE(clicks(smooth).empty()) << describe(clicks(smooth), 11025);
    ASSERT_EQ(clicks(cut).size(), 1u);
    EXPECT_EQ(clicks(cut)[0].at, 2500u);
}

// The chime of the demo's sound bank dies away to silence at its end, so that each ring ends without a
// step.
TEST(DemoMusicClicks, TheDemoChimeEndsInSilence) {
    const std::vector<uint8_t> file = demoSoundBankFile();
    TadBank bank;
    std::string error;
    ASSERT_TRUE(tadParse(file.data(), file.size(), &bank, &error)) << error;
    const auto it = std::find_if(bank.samples.begin(), bank.samples.end(), [](const TadSample& t) {
        return t.group == int32_t(kDemoChimeSound & 0xFF) && t.variant == 0;
    });
    ASSERT_NE(it, bank.samples.end()) << "the bank holds the chime";
    const TadSample& chime = *it;
    ASSERT_EQ(chime.format.bitsPerSample, 16);
    std::vector<int16_t> heard;
    for (size_t i = 0; i + 1 < chime.pcm.size(); i += chime.format.blockAlign)
        heard.push_back(int16_t(uint16_t(chime.pcm[i] | chime.pcm[i + 1] << 8)));
    ASSERT_GT(heard.size(), 1000u);
    int32_t peak = 0;
    for (const int16_t v : heard)
        peak = std::max(peak, std::abs(int32_t(v)));
    // Its last 5 ms are within a hundredth of its peak: the ring has died away, not been cut short.
    const size_t tail = chime.format.samplesPerSec / 200;
    for (size_t i = heard.size() - tail; i < heard.size(); ++i)
        ASSERT_LE(std::abs(int32_t(heard[i])), peak / 100) << "sample " << i << " of " << heard.size();
    heard.resize(heard.size() + 200, 0);
    const std::vector<Click> found = clicks(heard);
    EXPECT_TRUE(found.empty()) << describe(found, chime.format.samplesPerSec);
}

// Every track that a level of the game asks for: the level table's, and track 3 past it.
std::vector<int32_t> levelTracks() {
    std::set<int32_t> tracks;
    for (int level = 0; level <= kLevelTableRows; ++level)
        tracks.insert(cdTrackForLevel(uint8_t(level)));
    return {tracks.begin(), tracks.end()};
}

// The CD device on the demo data, mixing at the game's own output (mono, at the music's rate).
class DemoTracks : public SoundFixture, public ::testing::WithParamInterface<int32_t> {
  protected:
    static inline TempDir* data = nullptr;
    uint32_t device = 0;
    static void SetUpTestSuite() {
        data = new TempDir("vuz_demo_tracks");
        std::string error;
        ASSERT_TRUE(writeDemoData(data->str(), &error)) << error;
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    void SetUp() override {
        SoundFixture::SetUp();
        soundSetOutputMode(SoundOutputMode::Original);
        mciSetDataDirectory(data->str().c_str());
        openDevice(kDemoMusicRate, 1);
        MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
        ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open), 0u);
        device = open.wDeviceID;
        MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
        ASSERT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
    }
};

// The track plays through the mixer from its first note to its last, and no step of it stands out from
// the steps around it: each note begins and ends without a click.
TEST_P(DemoTracks, PlaysWholeWithoutAClick) {
    const int32_t track = GetParam();
    MCI_PLAY_PARMS play{0, uint32_t(track), uint32_t(track + 1) & 255};
    ASSERT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, &play), 0u)
        << "track " << track << " is in the demo data";
    advance(4200);
    const std::vector<int16_t> heard = channel(0);
    const auto loud = [](int16_t v) { return std::abs(int32_t(v)) >= 200; };
    const auto first = std::find_if(heard.begin(), heard.end(), loud);
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud);
    ASSERT_NE(first, heard.end()) << "track " << track << " is heard";
    EXPECT_LT(first - heard.begin(), 100) << "from its start";
    EXPECT_GT(heard.rend() - last, 39 * int32_t(kDemoMusicRate) / 10) << "for its four seconds";
    const std::vector<Click> found = clicks(heard);
    EXPECT_TRUE(found.empty()) << "track " << track << ":" << describe(found, kDemoMusicRate);
}

INSTANTIATE_TEST_SUITE_P(LevelTracks, DemoTracks, ::testing::ValuesIn(levelTracks()),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Track" + std::to_string(info.param);
                         });

// The levels of the demo through the main loop. A boot enters its first level as `vuz --level` does
// (the title: as `vuz` does) and each next one from the one before (setNextLevel, as a television
// does). In a level the hero plays, the hero dies kDieAt frames in; the death stops the music. Once the
// hero is back at the level's start the level's track must play again; where the death leads back to
// the hub instead (a bonus stage's timer lives), the hub's track must play there. From the hub the boot
// goes on through the title, as a level entered from the hub would first wait on its hint screen.
constexpr uint32_t kDieAt = 15; // half a second
// A held hero's death ends where its holder takes it (the level change it asks for), not at the start:
// the hero dies at the first frame from kDieAt on that it is not held, up to kDieBy.
constexpr uint32_t kDieBy = 60;
constexpr uint32_t kHeroFrames = 180;  // at most, for a level with a death: its 90-frame wait in it
constexpr uint32_t kNoHeroFrames = 20; // the title and the ending
constexpr uint32_t kAgainWithin = 15;  // frames after the respawn (or the hub's start)

struct LevelMusic {
    std::string name;
    bool dies = false;
    int32_t track = 0;      // the track its rules ask for
    int32_t firstPlay = -1; // the level frame from which it played
    int32_t stoppedAt = -1; // the first level frame after the death without it
    bool toHub = false;     // the death led to the hub
    bool held = false;      // the hero was held up to kDieBy: not killed
    int32_t respawnAt = -1; // the level frame at which the hero was back at the start (the hub's: 1)
    int32_t againAt = -1;   // the frame from which the level's (or the hub's) track played after that
    bool entered = false;
};

enum class Stage { Playing, Dying, HubAfterDeath, Title };

struct Watch {
    std::vector<LevelMusic> levels;
    size_t index = 0;
    uint32_t lastFrame = 0;
    Stage stage = Stage::Playing;
    bool leaving = false; // the boot asked for the next level of the list
    int32_t livesBefore = 0;
};
Watch gWatch;

uint32_t framesOf(const LevelMusic& m) {
    return m.dies ? kHeroFrames : kNoHeroFrames;
}

bool playing(const GameState* gs, int32_t track) {
    if (gs->audio.cdOpen == 0) return false;
    MCI_STATUS_PARMS mode{0, 0, MCI_STATUS_MODE, 0}, current{0, 0, MCI_STATUS_CURRENT_TRACK, 0};
    if (mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &mode) != 0) return false;
    if (mciSendCommandA(gs->audio.cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM, &current) != 0) return false;
    return mode.dwReturn == MCI_MODE_PLAY && current.dwReturn == uint32_t(track);
}

void leaveFor(const char* level, GameState* gs) {
    setNextLevel(level, level, gs);
}

void nextLevel(GameState* gs) {
    Watch& w = gWatch;
    if (w.index + 1 >= w.levels.size() || w.leaving) return;
    w.leaving = true;
    leaveFor(w.levels[w.index + 1].name.c_str(), gs);
}

void watchLevels(GameState* gs) {
    Watch& w = gWatch;
    const uint32_t f = gs->frameCount;
    if (f <= w.lastFrame) { // a level has started (the frame count goes up by one a frame)
        if (w.leaving) {
            ++w.index;
            w.leaving = false;
            w.stage = Stage::Playing;
        } else if (w.stage == Stage::Dying) {
            w.stage = Stage::HubAfterDeath;
            w.levels[w.index].toHub = true;
            w.levels[w.index].respawnAt = int32_t(f);
        } else if (w.stage == Stage::HubAfterDeath) {
            w.stage = Stage::Title;
        }
    }
    w.lastFrame = f;
    if (w.index >= w.levels.size()) return;
    LevelMusic& m = w.levels[w.index];
    switch (w.stage) {
    case Stage::Playing:
        m.entered = true;
        if (m.firstPlay < 0 && playing(gs, m.track)) m.firstPlay = int32_t(f);
        if (m.dies && f >= kDieAt && f <= kDieBy && !(playerFlagsWord(gs->player) & PF_HELD_DYING)) {
            gs->lives = 4; // not the last life, which ends in the hub
            w.livesBefore = gs->lives;
            playerStartDeath(gs->player, gs);
            w.stage = Stage::Dying;
        } else if (f >= framesOf(m)) {
            m.held = m.dies;
            nextLevel(gs);
        }
        break;
    case Stage::Dying: {
        const bool on = playing(gs, m.track);
        if (!on && m.stoppedAt < 0) m.stoppedAt = int32_t(f);
        if (gs->lives < w.livesBefore && m.respawnAt < 0) m.respawnAt = int32_t(f);
        if (on && m.respawnAt >= 0 && m.stoppedAt >= 0 && m.againAt < 0) m.againAt = int32_t(f);
        if (m.againAt >= 0 || f >= framesOf(m)) nextLevel(gs);
        break;
    }
    case Stage::HubAfterDeath:
        if (m.againAt < 0 && playing(gs, cdTrackForLevel(kHubLevel))) m.againAt = int32_t(f);
        if (m.againAt >= 0 || f >= kAgainWithin + 1) leaveFor(kFrontEndLevel, gs);
        break;
    case Stage::Title:
        if (f >= 2) nextLevel(gs);
        break;
    }
}

// Every level of the demo in the order the boots play them: the title, the ending (which rolls the
// credits over the title's scene), the corridor, the themed levels and galleries, and the hub last (a
// level entered from the hub first shows its hint screen, which waits for a choice).
std::vector<LevelMusic> demoLevels() {
    std::vector<LevelMusic> out;
    const auto add = [&](const std::string& name, bool dies) {
        LevelMusic m;
        m.name = name;
        m.dies = dies;
        const int32_t level = levelFindByName(name.c_str());
        m.track = cdTrackForLevel(level < 0 ? kNoLevel : uint8_t(level));
        out.push_back(m);
    };
    add(kFrontEndLevel, false);
    add("map8", false);
    add(kDemoCorridorLevel, true);
    for (const DemoThemeLevel& t : demoThemeLevels())
        add(t.level, true);
    add(kDemoHubLevel, true);
    return out;
}

constexpr size_t kBoots = 4;

class DemoLevelMusic : public DemoSoundBoot, public ::testing::WithParamInterface<size_t> {};

TEST_P(DemoLevelMusic, EachLevelPlaysItsTrackFromItsStartAndAgainAfterADeath) {
    const std::vector<LevelMusic> all = demoLevels();
    const size_t per = (all.size() + kBoots - 1) / kBoots;
    const size_t from = GetParam() * per, to = std::min(all.size(), from + per);
    ASSERT_LT(from, to);
    gWatch = Watch{};
    gWatch.levels.assign(all.begin() + ptrdiff_t(from), all.begin() + ptrdiff_t(to));
    uint32_t frames = 0;
    for (const LevelMusic& m : gWatch.levels)
        frames += framesOf(m);
    bootLevel = gWatch.levels[0].name == kFrontEndLevel ? "" : gWatch.levels[0].name;
    boot(int(frames), watchLevels);
    for (const LevelMusic& m : gWatch.levels) {
        SCOPED_TRACE(m.name + ", track " + std::to_string(m.track));
        ASSERT_TRUE(m.entered);
        EXPECT_GE(m.firstPlay, 0) << "its track plays";
        EXPECT_LE(m.firstPlay, int32_t(kDieAt)) << "from its first half second";
        if (!m.dies || m.held) continue;
        EXPECT_GT(m.stoppedAt, int32_t(kDieAt)) << "the death stops the music";
        ASSERT_GE(m.respawnAt, 0) << "the hero comes back at the start, or in the hub";
        if (!m.toHub) {
            EXPECT_GT(m.respawnAt, m.stoppedAt);
        }
        EXPECT_GE(m.againAt, m.respawnAt)
            << (m.toHub ? "and the hub's track plays" : "and the track plays again");
        EXPECT_LE(m.againAt, m.respawnAt + int32_t(kAgainWithin));
    }
}

// What the player hears through a death in the corridor, the music and the sound effects together, as
// the game's own output mixes them: the music stops at the death and starts again at the respawn, the
// chime rings on the way, and nothing of it clicks.
TEST_F(DemoLevelMusic, ADeathStopsAndRestartsTheMusicWithoutAClick) {
    gWatch = Watch{};
    LevelMusic corridor;
    corridor.name = kDemoCorridorLevel;
    corridor.dies = true;
    corridor.track = cdTrackForLevel(uint8_t(levelFindByName(kDemoCorridorLevel)));
    gWatch.levels = {corridor};
    bootLevel = kDemoCorridorLevel;
    output.startCapture();
    boot(int(kHeroFrames), watchLevels);
    const LevelMusic& m = gWatch.levels[0];
    ASSERT_GT(m.stoppedAt, int32_t(kDieAt)) << "the death stops the music";
    ASSERT_GE(m.againAt, m.respawnAt) << "and it plays again after the respawn";
    ASSERT_GT(output.rate(), 0u);
    std::vector<int16_t> left;
    for (size_t i = 0; i < output.captured().size(); i += output.channels())
        left.push_back(output.captured()[i]);
    // The capture runs past the respawn by a second or more (a game frame takes 34 ms).
    ASSERT_GT(left.size(), size_t(output.rate()) * size_t(m.againAt * 34 + 1000) / 1000);
    const size_t reach = kClickReach * output.rate() / kDemoMusicRate;
    const std::vector<Click> found = clicks(left, reach);
    EXPECT_TRUE(found.empty()) << describe(found, output.rate());
}

INSTANTIATE_TEST_SUITE_P(Boots, DemoLevelMusic, ::testing::Range(size_t(0), kBoots),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "Boot" + std::to_string(info.param);
                         });

} // namespace
