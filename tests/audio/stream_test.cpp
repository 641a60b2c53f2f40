/*
 * Plays IMA ADPCM lines from SLAG files through the streaming service and compares the captured
 * output with the same codes decoded directly. streamStart parses the header, fills the first half
 * of a two-half ring and starts it; after that, data moves only when streamRefill is called and
 * the play cursor has left the half that is due. Tests therefore advance the clock and refill by
 * turns, reading streamStatus() to see which half comes next and whether the source has run out.
 * The device has to be opened before a start can succeed. Header tests also call sagParseHeader
 * themselves, because streamStart reports a bad file only as -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "streamfixture.h"
#include "support/casenames.h"
#include "tools/lib/sagwriter.h"

namespace {

using Stream = StreamFixture;

// Samples of the output: what was heard.
size_t firstNonZeroAfter(const std::vector<int16_t>& v, size_t from) {
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0) return i;
    // The size stands for nothing found, so a result equal to size() means silence to the end,
    // also when from is already at the end.
    return v.size();
}

struct SourceCase {
    const char* name;
    // Passed on as streamStart's last argument: 0 streams from the file, 1 from a copy in memory.
    // Both must sound the same.
    int32_t inMemory;
};

class StreamSources : public StreamFixture, public ::testing::WithParamInterface<SourceCase> {};

// 20000 samples: two whole 4096-byte pieces and a short one, so the ring wraps and the data ends
// inside a half.
TEST_P(StreamSources, PlaysTheDecodedLineThroughTheRingThenSilenceThenStops) {
    // A byte holds two samples, so this is 10000 bytes: 4096 + 4096 + 1808. The last piece fills
    // 3616 of the 8192 samples in its half, and the rest must be silence.
    const std::vector<int16_t> tone = sagSquareWave(20000, 50, 6000);
    const std::vector<uint8_t> sag = sagFile(kStreamRate, tone);
    const std::string path = file("line.sag", sag);
    openDevice();
    ASSERT_EQ(streamStart(nullptr, path.c_str(), GetParam().inMemory), 0);
    EXPECT_EQ(streamIsPlaying(), 1);
    playOut();
    EXPECT_EQ(streamIsPlaying(), 0);
    // ADPCM is lossy, so an exact match is possible only against the decoded codes, not against
    // the tone itself.
    const std::vector<int16_t> expected = sagDecoded(imaEncode(tone));
    const std::vector<int16_t>& heard = output.captured();
    ASSERT_GE(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "sample " << i;
    // The encoder follows the tone closely: what is heard is the line, not noise.
    EXPECT_NEAR(heard[1015], 6000, 600);
    // The wave repeats every 50 samples: 1015 is 15 into its cycle, in the positive first half,
    // and 1040 is 40 into it, in the negative second. Both lie well after an edge, where the
    // encoder has caught up with the jump.
    EXPECT_NEAR(heard[1040], -6000, 600);
    EXPECT_EQ(firstNonZeroAfter(heard, expected.size()), heard.size()) << "only silence after the line";
    // After the data: the rest of its half and one half of silence (8192 samples each), then the stop
    // at the next refill.
    EXPECT_LE(heard.size(), expected.size() + 2 * 8192 + 200);
    EXPECT_FALSE(streamStatus().sourceOpen);
    EXPECT_TRUE(streamStatus().ended);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, StreamSources,
                         ::testing::Values(SourceCase{"FromFile", 0}, SourceCase{"FromMemory", 1}),
                         CaseName());

TEST_F(Stream, DataOfWholePiecesEndsWithTwoHalvesOfSilenceThenStops) {
    // 8192 ADPCM bytes: the prefill and the first refill take both pieces.
    const std::vector<uint8_t> sag = sagFile(kStreamRate, sagSquareWave(16384, 40, 3000));
    const std::string path = file("whole.sag", sag);
    openDevice();
    ASSERT_EQ(streamStart(nullptr, path.c_str(), 0), 0);
    // nextHalf is a byte offset into the ring: a half is 8192 samples of 2 bytes, so the halves
    // start at 0 and 16384. The start has filled the first one.
    EXPECT_EQ(streamStatus().nextHalf, 16384u);
    streamRefill(); // the second half is due at once: the cursor is in the first
    // All the data has been read, but the source stays open: with no short piece to give the end
    // away, it shows only when the next read returns nothing.
    EXPECT_TRUE(streamStatus().sourceOpen);
    EXPECT_EQ(streamStatus().nextHalf, 0u);
    // Each further refill happens when the cursor crosses into the other half.
    struct Step {
        const char* what;
        bool sourceOpen, ended, playing;
    };
    // The stop has to wait until the cursor has left the last data. The first zeros go in while
    // that data still plays, the second while the first zeros play, and the buffer stops once the
    // cursor is among the second. Stopping sooner would cut the line, and without the zeros the
    // ring would repeat old sound.
    const Step steps[] = {{"reads nothing, writes zeros, closes the source", false, false, true},
                          {"writes a half of zeros and marks the end", false, true, true},
                          {"stops the buffer", false, true, false}};
    for (const Step& s : steps) {
        const StreamStatus before = streamStatus();
        uint32_t waited = 0;
        // A refill that did something shows as a changed nextHalf, a changed ended or a stopped
        // buffer, so any of these ends the wait. The last step changes only the playing state. The
        // 3000 ms limit keeps a stream that never moves on from hanging the test.
        while (streamStatus().nextHalf == before.nextHalf && streamStatus().ended == before.ended &&
               streamIsPlaying() && waited < 3000) {
            advance(5);
            waited += 5;
            streamRefill();
        }
        SCOPED_TRACE(s.what);
        // That is 743 ms, so 760 leaves room for a few 5 ms polls after the crossing.
        EXPECT_LE(waited, 760u); // a half lasts 8192 / 11025 s
        EXPECT_EQ(streamStatus().sourceOpen, s.sourceOpen);
        EXPECT_EQ(streamStatus().ended, s.ended);
        EXPECT_EQ(streamIsPlaying() == 1, s.playing);
    }
}

TEST_F(Stream, ARefillWhileTheCursorStaysInTheSameHalfFillsItOnce) {
    // 60000 samples are 30000 bytes, more than seven pieces, so the end of the data plays no part
    // here.
    const std::string path = file("long.sag", sagFile(kStreamRate, sagSquareWave(60000, 30, 2000)));
    openDevice();
    ASSERT_EQ(streamStart(nullptr, path.c_str(), 0), 0);
    streamRefill();
    // A half is due only while the cursor is in the other one. With nextHalf at 0 and the cursor
    // still in the first half, a refill must do nothing, or it would overwrite what is being
    // heard.
    EXPECT_EQ(streamStatus().nextHalf, 0u);
    advance(100);
    streamRefill(); // the cursor is still in the first half: the second is full, nothing is due
    streamRefill();
    EXPECT_EQ(streamStatus().nextHalf, 0u);
    // 800 ms in all is 8820 samples, just past the 8192 of the first half; the 100 ms before were
    // only 1102.
    advance(700); // into the second half: the first is refilled, once
    streamRefill();
    EXPECT_EQ(streamStatus().nextHalf, 16384u);
    streamRefill();
    EXPECT_EQ(streamStatus().nextHalf, 16384u);
}

TEST_F(Stream, ANewStreamReplacesThePlayingOne) {
    const std::vector<int16_t> low = sagSquareWave(30000, 100, 1500);
    // 4000 samples fill less than one half, so anything of the first line left in the ring would
    // be heard after them.
    const std::vector<int16_t> high = sagSquareWave(4000, 20, 9000);
    const std::string first = file("first.sag", sagFile(kStreamRate, low));
    const std::string second = file("second.sag", sagFile(kStreamRate, high));
    openDevice();
    ASSERT_EQ(streamStart(nullptr, first.c_str(), 0), 0);
    advance(200);
    // Puts the first line into the second half as well, so the new start has old sound in both
    // halves to replace.
    streamRefill();
    // The new line must begin at exactly this sample, with no gap and no remainder of the old one.
    const size_t switchAt = output.captured().size();
    ASSERT_EQ(streamStart(nullptr, second.c_str(), 1), 0);
    playOut();
    const std::vector<int16_t> expected = sagDecoded(imaEncode(high));
    const std::vector<int16_t>& heard = output.captured();
    ASSERT_GE(heard.size(), switchAt + expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(heard[switchAt + i], expected[i]) << "sample " << i << " of the second line";
    EXPECT_EQ(firstNonZeroAfter(heard, switchAt + expected.size()), heard.size()) << "the first line is gone";
}

TEST_F(Stream, StopEndsItAndTheVolumeCountsFromTheNextStart) {
    const std::vector<int16_t> tone = sagSquareWave(40000, 100, 8000);
    const std::string path = file("tone.sag", sagFile(kStreamRate, tone));
    openDevice();
    ASSERT_EQ(streamStart(nullptr, path.c_str(), 0), 0);
    streamSetVolume(50); // not the playing stream's
    advance(100);
    streamRefill();
    const std::vector<int16_t> expected = sagDecoded(imaEncode(tone));
    EXPECT_EQ(output.captured()[500], expected[500]);
    streamStop();
    EXPECT_EQ(streamIsPlaying(), 0);
    EXPECT_TRUE(streamStatus().sourceOpen) << "stopping keeps the source";
    // Most of the 40000 samples are still unread, so a refill that resumed the stream would be
    // heard.
    const size_t stoppedAt = output.captured().size();
    advance(100);
    streamRefill(); // a stopped stream is not resumed ...
    EXPECT_EQ(firstNonZeroAfter(output.captured(), stoppedAt), output.captured().size());
    // ... and the next start takes 50 %: 50 x 30 - 3000 = -1500 hundredths of a decibel, 10^(-15/20).
    ASSERT_EQ(streamStart(nullptr, path.c_str(), 0), 0);
    const size_t startAt = output.captured().size();
    advance(100);
    const double gain = 0.17783;
    // The points fall in both halves of the 100-sample cycle, so both signs are checked, and all
    // lie within the 1102 samples that 100 ms renders.
    for (size_t i : {size_t(300), size_t(320), size_t(777)})
        EXPECT_NEAR(output.captured()[startAt + i], expected[i] * gain, 2.0) << i;
}

struct BadHeaderCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;
};

std::vector<uint8_t> withTag(const char* tag, const char* wave) {
    std::vector<uint8_t> f = sagFile(kStreamRate, sagSquareWave(100, 10, 100));
    // Starts from a valid file and replaces only bytes 0 to 3 and 8 to 11, so the tag is the one
    // thing wrong. Both arguments need at least four characters, hence the space in "AVI ".
    std::copy(tag, tag + 4, f.begin());
    std::copy(wave, wave + 4, f.begin() + 8);
    return f;
}

std::vector<uint8_t> fmtBytes(uint16_t channels, uint16_t bits) {
    return tadFormatBytes(soundPcmFormat(kStreamRate, channels, bits));
}

class StreamBadHeaders : public StreamFixture, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(StreamBadHeaders, AreRefusedWithTheReasonAndNothingPlays) {
    const std::string path = file("bad.sag", GetParam().file);
    SagSource source;
    std::string why;
    // Opening does not look at the header: even the six-byte file opens, and the refusal comes
    // from the parser.
    ASSERT_TRUE(source.openFile(path.c_str(), &why));
    SoundFormat format{};
    EXPECT_EQ(sagParseHeader(source, &format, &why), -1);
    EXPECT_EQ(why, GetParam().why);
    openDevice();
    EXPECT_EQ(streamStart(nullptr, path.c_str(), 0), -1);
    EXPECT_EQ(streamIsPlaying(), 0);
    streamRefill(); // safe without a buffer
    EXPECT_FALSE(streamStatus().hasBuffer);
}

// The value does not matter, since the rows that use these bytes are refused before any is
// decoded.
const std::vector<uint8_t> kSomeAdpcm(64, 0x37);

// A chunk is given as tag, declared size and bytes, and the two may disagree. LIST claims 5000
// bytes but holds 3, so skipping it runs off the end and no data chunk is found; the cut fmt
// claims 18 and holds 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamBadHeaders,
    ::testing::Values(
        BadHeaderCase{"NotSlag", withTag("RIFF", "WAVE"), "not a SLAG WAVE container"},
        BadHeaderCase{"NotWave", withTag("SLAG", "AVI "), "not a SLAG WAVE container"},
        BadHeaderCase{"CutHeader", {'S', 'L', 'A', 'G', 0, 0}, "header cut short"},
        BadHeaderCase{"NoDataChunk", sagFileRaw({{"fmt ", 18, fmtBytes(1, 16)}}, {}), "no data chunk"},
        BadHeaderCase{"ChunkPastTheEnd", sagFileRaw({{"LIST", 5000, {1, 2, 3}}}, {}), "no data chunk"},
        BadHeaderCase{"NoFormat", sagFileRaw({{"data", 64, {}}}, kSomeAdpcm), "no fmt chunk before the data"},
        BadHeaderCase{"CutFormat", sagFileRaw({{"fmt ", 18, {1, 0, 1}}}, {}), "fmt chunk cut short"},
        BadHeaderCase{"Stereo", sagFileRaw({{"fmt ", 18, fmtBytes(2, 16)}, {"data", 64, {}}}, kSomeAdpcm),
                      "fmt is not 16-bit mono PCM"},
        BadHeaderCase{"EightBit", sagFileRaw({{"fmt ", 18, fmtBytes(1, 8)}, {"data", 64, {}}}, kSomeAdpcm),
                      "fmt is not 16-bit mono PCM"}),
    CaseName());

struct GoodHeaderCase {
    const char* name;
    std::vector<TadChunk> chunks;
};

class StreamGoodHeaders : public StreamFixture, public ::testing::WithParamInterface<GoodHeaderCase> {};

TEST_P(StreamGoodHeaders, FindTheFormatAndTheDataAfterIt) {
    const std::vector<int16_t> tone = sagSquareWave(3000, 60, 4000);
    // The tone encodes to 1500 bytes while the rows declare a data size of 0 or 12345. The whole
    // tone must play either way, so the declared size cannot be what limits the stream.
    const std::string path = file("good.sag", sagFileRaw(GetParam().chunks, imaEncode(tone)));
    SagSource source;
    std::string why;
    ASSERT_TRUE(source.openFile(path.c_str(), &why));
    SoundFormat format{};
    ASSERT_EQ(sagParseHeader(source, &format, &why), 0) << why;
    EXPECT_EQ(format.samplesPerSec, kStreamRate);
    EXPECT_EQ(format.channels, 1u);
    EXPECT_EQ(format.bitsPerSample, 16u);
    EXPECT_EQ(format.extraSize, 0u);
    // The reader stands at the first ADPCM byte.
    uint8_t first = 0;
    ASSERT_EQ(source.read(&first, 1), 1u);
    EXPECT_EQ(first, imaEncode(tone)[0]);
    openDevice();
    ASSERT_EQ(streamStart(nullptr, path.c_str(), 0), 0);
    playOut();
    const std::vector<int16_t> expected = sagDecoded(imaEncode(tone));
    ASSERT_GE(output.captured().size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.captured().begin()));
}

// 18 + 6 = 24 bytes, as the row declares. The parser has to skip the last 6 too, or it would look
// for the next tag at 0xAA.
std::vector<uint8_t> longFormat() {
    std::vector<uint8_t> f = fmtBytes(1, 16);
    f.insert(f.end(), {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}); // only the first 18 bytes count
    return f;
}

std::vector<uint8_t> shortFormat() {
    std::vector<uint8_t> f = fmtBytes(1, 16);
    // Reading the full 18 bytes here would swallow the first two letters of the data tag that
    // follows.
    f.resize(16); // no extra-size field: it reads as 0
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamGoodHeaders,
    ::testing::Values(GoodHeaderCase{"FormatThenData", {{"fmt ", 18, fmtBytes(1, 16)}, {"data", 0, {}}}},
                      GoodHeaderCase{"FormatLongerThan18Bytes",
                                     {{"fmt ", 24, longFormat()}, {"data", 0, {}}}},
                      GoodHeaderCase{"FormatOf16Bytes", {{"fmt ", 16, shortFormat()}, {"data", 0, {}}}},
                      GoodHeaderCase{"OtherChunksSkipped",
                                     {{"LIST", 5, {1, 2, 3, 4, 5}},
                                      {"fmt ", 18, fmtBytes(1, 16)},
                                      {"fact", 4, {0, 0, 0, 0}},
                                      {"data", 12345, {}}}}),
    CaseName());

TEST_F(Stream, AMissingFileOrNoDeviceFailsAndTheServiceStaysSafe) {
    openDevice();
    EXPECT_EQ(streamStart(nullptr, (dir + "/missing.sag").c_str(), 0), -1);
    EXPECT_EQ(streamStart(nullptr, (dir + "/missing.sag").c_str(), 1), -1);
    output.setFailOpen(true);
    // Resets after the output was told to fail, so the next start meets the failing output and not
    // the device opened above.
    resetStreamAndSound(&output, SoundOutputMode::Original);
    // The file is a valid one, so the -1 below comes from the sound side.
    const std::string path = file("fine.sag", sagFile(kStreamRate, sagSquareWave(100, 10, 100)));
    EXPECT_EQ(streamStart(nullptr, path.c_str(), 0), -1);
    // With no stream started, both calls must return quietly and leave nothing playing.
    streamRefill();
    streamStop();
    EXPECT_EQ(streamIsPlaying(), 0);
}

} // namespace
