/*
 * Checks the IMA ADPCM decoder, the parser for .tad sound banks and the loading of bank samples
 * into sound buffers. TadWriter builds the banks in memory; they are then parsed straight from the
 * bytes, or written to a temporary file and loaded by path. A parse turns the bytes into a
 * TadBank: decoded samples with their formats, and a table from group and variant to sample index.
 * The malformed cases each pair a broken bank with part of the error it must give. The buffer
 * tests have to parse first, since that also sizes the slots the samples go into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/audio/imaadpcm.h"
#include "platform/sys/addr32.h"
#include "game/audio/tadbank.h"
#include "game/core/diag.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/dsound.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/addr32.h"
#include "tests/support/casenames.h"
#include "tests/support/fatal_trap.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/tadwriter.h"

namespace {

// Takes ints so that a call can list plain numbers. Each is narrowed to a byte, so values belong
// in 0 to 255.
std::vector<uint8_t> bytesOf(std::initializer_list<int> v) {
    return std::vector<uint8_t>(v.begin(), v.end());
}

// A sine starting at 0, rounded to the nearest integer. The amplitude must stay within 32767,
// because the cast to 16 bits does not clamp. At 440 Hz and 11025 samples a second a cycle takes
// about 25 samples.
std::vector<int16_t> tone(size_t n, double amplitude, double hz, double rate) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    return s;
}

// Two bytes make one sample, so 4000 bytes give 2000 samples; the division drops an odd last byte.
std::vector<int16_t> samplesOf(const std::vector<uint8_t>& pcm) {
    std::vector<int16_t> s(pcm.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = rdI16(&pcm[2 * i]);
    return s;
}

bool parse(const std::vector<uint8_t>& file, TadBank* bank, std::string* error) {
    return tadParse(file.data(), file.size(), bank, error);
}

// One byte a sample, so the byte count of a sound in this format is also its length in samples.
const SoundFormat kPcm8 = soundPcmFormat(22050, 1, 8);

TEST(ImaAdpcm, DecodesAHandWorkedBlock) {
    // From predictor 0 and step 7 (index 0), high nibble first:
    //  7: 7/8=0 +7 +7/2=3 +7/4=1 -> +11 = 11,   index 0+8 = 8  (step 16)
    //  0: 16/8 = 2                -> +2  = 13,   index 8-1 = 7  (step 14)
    // 15: 14/8=1 +14 +7 +3        -> -25 = -12,  index 7+8 = 15 (step 31)
    //  8: 31/8 = 3                -> -3  = -15,  index 15-1 = 14 (step 28)
    //  4: 28/8=3 +28              -> +31 = 16,   index 14+2 = 16 (step 34)
    // 12: 34/8=4 +34              -> -38 = -22,  index 16+2 = 18 (step 41)
    const uint8_t block[] = {0x70, 0xF8, 0x4C};
    int16_t out[6] = {};
    // The hand-worked figures rely on a fresh state standing at predictor 0 and index 0.
    ImaState state;
    adpcmDecodeBank(state, block, out, 6);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{11, 13, -12, -15, 16, -22}));
    EXPECT_EQ(state.index, 18);
    EXPECT_EQ(state.predictor, -22);
}

// One state runs through three calls, each carrying on where the last stopped. Codes of 7 push
// predictor and index to their tops, codes of 15 take the predictor to its bottom while the index
// stays at 88, and codes of 0 walk the index down.
TEST(ImaAdpcm, PredictorAndIndexClampAtTheirLimits) {
    std::vector<uint8_t> up(200, 0x77), down(400, 0xFF);
    std::vector<int16_t> out(800);
    ImaState state;
    adpcmDecodeBank(state, up.data(), out.data(), 400);
    EXPECT_EQ(out[399], 32767);
    EXPECT_EQ(state.index, 88);
    adpcmDecodeBank(state, down.data(), out.data(), 800);
    EXPECT_EQ(out[799], -32768);
    EXPECT_EQ(state.index, 88);
    // Code 0 lowers the index by one a sample. From 88 it reaches 0 after 88 of the 120 samples,
    // and the other 32 would take it below the step table if it were not held at 0.
    const uint8_t zeros[60] = {};
    adpcmDecodeBank(state, zeros, out.data(), 120);
    EXPECT_EQ(state.index, 0);
}

TEST(ImaAdpcm, AnEncodedToneDecodesWithinTheCodecError) {
    const std::vector<int16_t> in = tone(4000, 8000, 440, 11025);
    const std::vector<uint8_t> coded = imaEncode(in);
    // Four bits a sample: 4000 samples fill 2000 bytes.
    ASSERT_EQ(coded.size(), 2000u);
    ImaState state;
    double signal = 0, noise = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // Read before the decode, which moves the index on. Read afterwards, this would be the
        // step for the next sample and the bound below would be the wrong one.
        const int32_t step = kImaStepTable[state.index];
        // The high nibble holds the earlier sample: samples 0 and 1 come from coded[0] >> 4 and
        // coded[0] & 15.
        const uint8_t code = (i % 2 == 0) ? coded[i / 2] >> 4 : coded[i / 2] & 15;
        const int32_t out = imaDecodeNibble(state, code);
        // Once the step has grown to the tone's slope, each sample lands within one step of the input.
        if (i >= 100) {
            EXPECT_LE(std::abs(out - in[i]), step) << i;
        }
        signal += double(in[i]) * in[i];
        noise += double(out - in[i]) * (out - in[i]);
    }
    // A ratio of energies: 20 dB means the error holds less than a hundredth of the signal's
    // energy. The first 100 samples, exempt from the step check, do count here.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
}

TEST(TadBank, EntriesFillTheGroupTable) {
    TadWriter w;
    w.addPcm(5, 0, kPcm8, std::vector<uint8_t>(10, 0x80));   // sample 0
    w.addPcm(12, 3, kPcm8, std::vector<uint8_t>(10, 0x80));  // sample 1: variants 0..2 unnamed
    w.addPcm(5, 1, kPcm8, std::vector<uint8_t>(10, 0x80));   // sample 2
    w.addPcm(5, 1, kPcm8, std::vector<uint8_t>(10, 0x80));   // sample 3 takes the same name
    w.addPcm(127, 9, kPcm8, std::vector<uint8_t>(10, 0x80)); // sample 4: the last group and variant
    TadBank bank;
    std::string error;
    ASSERT_TRUE(parse(w.file(), &bank, &error)) << error;
    ASSERT_EQ(bank.samples.size(), 5u);
    EXPECT_EQ(bank.table[5][0], 0);
    // Samples 2 and 3 carry the same name. The later one takes the place in the table, while both
    // stay in bank.samples.
    EXPECT_EQ(bank.table[5][1], 3);
    EXPECT_EQ(bank.variantCount[5], 2);
    // The count is the highest variant named plus one, 3 + 1 = 4, although group 12 has a single
    // sample.
    EXPECT_EQ(bank.variantCount[12], 4);
    EXPECT_EQ(bank.table[12][3], 1);
    // An unnamed variant reads 0, which is also the index of the first sample. The table alone
    // therefore cannot tell a gap from sample 0.
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(bank.table[12][v], 0);
    EXPECT_EQ(bank.table[127][9], 4);
    EXPECT_EQ(bank.variantCount[127], 10);
    EXPECT_EQ(bank.variantCount[6], 0);
}

TEST(TadBank, PcmEntryLoadsAsItStandsWithItsFormat) {
    const SoundFormat stereo = soundPcmFormat(44100, 2, 16);
    const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6, 7, 8};
    TadWriter w;
    // A 16-byte "fmt " (no extra-size field) and an unknown chunk before "data", skipped by its size.
    std::vector<uint8_t> fmt16 = tadFormatBytes(stereo);
    // Cutting 18 bytes to 16 drops the two bytes of the extra-size field at the end.
    fmt16.resize(16);
    w.addRaw(
        3, 2,
        tadContainer("RIFF", {{"fmt ", 16, fmt16}, {"LIST", 5, bytesOf({9, 9, 9, 9, 9})}, {"data", 8, pcm}}));
    TadBank bank;
    std::string error;
    ASSERT_TRUE(parse(w.file(), &bank, &error)) << error;
    const TadSample& s = bank.samples[0];
    EXPECT_FALSE(s.adpcm);
    EXPECT_EQ(s.format.samplesPerSec, 44100u);
    EXPECT_EQ(s.format.channels, 2);
    // Two channels of 16 bits: 2 * 16 / 8 = 4 bytes a frame, so the 8 bytes of data are two stereo
    // frames.
    EXPECT_EQ(s.format.blockAlign, 4);
    // The short fmt ends before this field. It must come out as 0 and not as bytes of the chunk
    // that follows.
    EXPECT_EQ(s.format.extraSize, 0);
    EXPECT_EQ(s.pcm, pcm);
}

// For an ADPCM entry the data size counts decoded bytes: 2000 samples of 2 bytes are 4000, stored
// at half a byte a sample in 1000. A reader that took 4000 as the stored length would run past the
// entry.
TEST(TadBank, AdpcmEntryOfDataSize4000Yields2000Samples) {
    const std::vector<int16_t> in = tone(2000, 6000, 300, 11025);
    TadWriter w;
    w.addAdpcm(1, 0, 11025, in);
    const std::vector<uint8_t> file = w.file();
    // The data chunk says 4000 bytes and carries 1000.
    EXPECT_EQ(file.size(), w.entryOffset(0) + 28u + 4 + 12 + 8 + 18 + 8 + 1000);
    TadBank bank;
    std::string error;
    ASSERT_TRUE(parse(file, &bank, &error)) << error;
    const TadSample& s = bank.samples[0];
    EXPECT_TRUE(s.adpcm);
    EXPECT_EQ(s.format.samplesPerSec, 11025u);
    ASSERT_EQ(s.pcm.size(), 4000u);
    // Decodes the same codes outside the parser from a fresh state. Both sides then carry the same
    // codec loss, so the samples can be compared exactly, which a comparison with the input tone
    // would not allow.
    std::vector<int16_t> expected(2000);
    ImaState state;
    const std::vector<uint8_t> coded = imaEncode(in);
    adpcmDecodeBank(state, coded.data(), expected.data(), expected.size());
    EXPECT_EQ(samplesOf(s.pcm), expected);
}

// One broken bank. The file is made by a function, so it is built when its case runs, and the
// reason is searched for inside the error, so it need not be the whole message.
struct Malformed {
    std::string name;
    std::function<std::vector<uint8_t>()> build;
    std::string reason; // part of the error
};

// Puts the entry under test behind a PCM and an ADPCM entry that parse. An error naming entry 2
// then shows that the parser got through both and counts entries from 0.
std::vector<uint8_t> twoGoodEntriesThen(const std::vector<uint8_t>& third) {
    TadWriter w;
    w.addPcm(1, 0, kPcm8, std::vector<uint8_t>(6, 0x80));
    w.addAdpcm(2, 0, 11025, tone(40, 1000, 500, 11025));
    w.addRaw(3, 0, third);
    return w.file();
}

std::vector<uint8_t> goodPcm() {
    return tadContainer("RIFF", {{"fmt ", 18, tadFormatBytes(kPcm8)}, {"data", 4, bytesOf({1, 2, 3, 4})}});
}

// The format an ADPCM entry needs, so the cases using it fail on their data and not on their fmt
// chunk.
const SoundFormat kMono16 = soundPcmFormat(11025, 1, 16);

class TadBankMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(TadBankMalformed, FailsNamingWhatIsWrong) {
    TadBank bank;
    std::string error;
    EXPECT_FALSE(parse(GetParam().build(), &bank, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TadBankMalformed,
    ::testing::Values(
        Malformed{"ShorterThanHeader", [] { return std::vector<uint8_t>(100, 0); },
                  "shorter than the header"},
        Malformed{"NoEntries", [] { return TadWriter().file(); }, "entry count 0"},
        Malformed{"TooManyEntries",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      // The low byte comes first: 0xE9 + 0x03 * 256 = 233 + 768 = 1001. The file
                      // still holds three entries.
                      f[kTadCountOffset] = 0xE9, f[kTadCountOffset + 1] = 0x03; // 1001
                      return f;
                  },
                  "entry count 1001"},
        Malformed{"OffsetTablePastFile",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      // Leaves room for two offsets of 4 bytes where the count of 3 needs 12
                      // bytes.
                      f.resize(kTadOffsetTable + 8);
                      return f;
                  },
                  "offset table runs past"},
        Malformed{"FirstEntryNotAfterTable",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      // Entry 0 has to start right where the offset table ends; this moves its
                      // offset 4 bytes further on.
                      f[kTadOffsetTable] += 4;
                      return f;
                  },
                  "entry 0: does not follow"},
        Malformed{"EntryOffsetPastFile",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      // Entry 2's offset lies 2 * 4 = 8 bytes into the table, and + 3 is its top
                      // byte. The offset becomes at least 0x7F000000, far beyond the file.
                      f[kTadOffsetTable + 8 + 3] = 0x7F;
                      return f;
                  },
                  "entry 2: header runs past"},
        Malformed{"GroupPastTable",
                  [] {
                      TadWriter w;
                      w.addPcm(1, 0, kPcm8, {1});
                      // Groups run from 0 to 127, so 128 is the first number past the table. The
                      // good entry ahead makes the error name entry 1.
                      w.addPcm(128, 0, kPcm8, {1});
                      return w.file();
                  },
                  "entry 1: group number past"},
        Malformed{"MarkZero",
                  [] {
                      TadWriter w;
                      w.addPcm(1, 0, kPcm8, {1});
                      std::vector<uint8_t> f = w.file();
                      f[w.entryOffset(0) + kTadMarkAt] = 0;
                      return f;
                  },
                  "entry 0: entry mark is 0"},
        Malformed{"UnknownContainer", [] { return twoGoodEntriesThen(tadContainer("RIFX", {})); },
                  "entry 2: container"},
        Malformed{"NoWave",
                  [] {
                      std::vector<uint8_t> c = goodPcm();
                      // In a RIFF container the form type follows the 4-byte tag and the 4-byte
                      // size, hence offset 8.
                      std::memcpy(c.data() + 8, "WAVF", 4);
                      return twoGoodEntriesThen(c);
                  },
                  "entry 2: no WAVE"},
        Malformed{"NoDataChunk",
                  [] {
                      return twoGoodEntriesThen(tadContainer("RIFF", {{"fmt ", 18, tadFormatBytes(kPcm8)}}));
                  },
                  "entry 2: no data chunk"},
        Malformed{"ChunkSizeHuge",
                  [] {
                      // In 32-bit arithmetic this size would step backwards: a chunk body at
                      // offset 20 plus 0xFFFFFFF0 wraps to 4. The search must end there without
                      // reaching the good data chunk behind it and without going round for ever.
                      return twoGoodEntriesThen(tadContainer(
                          "RIFF", {{"LIST", 0xFFFFFFF0u, {}}, {"data", 4, bytesOf({1, 2, 3, 4})}}));
                  },
                  "entry 2: no data chunk"},
        Malformed{"FmtPastFile",
                  [] {
                      // The chunk claims 18 bytes and carries 2, with no entry behind it to supply
                      // the rest.
                      return twoGoodEntriesThen(tadContainer("RIFF", {{"fmt ", 18, bytesOf({1, 0})}}));
                  },
                  "entry 2: fmt chunk runs past"},
        Malformed{"FmtMissing",
                  [] {
                      return twoGoodEntriesThen(tadContainer("RIFF", {{"data", 4, bytesOf({1, 2, 3, 4})}}));
                  },
                  "entry 2: no fmt chunk"},
        Malformed{"FmtNotPcm",
                  [] {
                      SoundFormat f = kPcm8;
                      f.formatTag = 2;
                      return twoGoodEntriesThen(tadContainer(
                          "RIFF", {{"fmt ", 18, tadFormatBytes(f)}, {"data", 4, bytesOf({1, 2, 3, 4})}}));
                  },
                  "entry 2: fmt is not a playable"},
        Malformed{"FmtRateZero",
                  [] {
                      SoundFormat f = kPcm8;
                      f.samplesPerSec = 0;
                      return twoGoodEntriesThen(tadContainer(
                          "RIFF", {{"fmt ", 18, tadFormatBytes(f)}, {"data", 4, bytesOf({1, 2, 3, 4})}}));
                  },
                  "entry 2: fmt is not a playable"},
        Malformed{"AdpcmNot16BitMono",
                  [] {
                      // The data is in order, one byte for the two samples that 4 decoded bytes
                      // make, so the 8-bit format is what gets the entry refused.
                      return twoGoodEntriesThen(tadContainer(
                          "SLAG", {{"fmt ", 18, tadFormatBytes(kPcm8)}, {"data", 4, bytesOf({0x12})}}));
                  },
                  "entry 2: ADPCM entry does not decode"},
        Malformed{"DataSizeZero",
                  [] {
                      return twoGoodEntriesThen(
                          tadContainer("RIFF", {{"fmt ", 18, tadFormatBytes(kPcm8)}, {"data", 0, {}}}));
                  },
                  "entry 2: data size is 0"},
        Malformed{"PcmPastFile",
                  [] {
                      return twoGoodEntriesThen(tadContainer(
                          "RIFF", {{"fmt ", 18, tadFormatBytes(kPcm8)}, {"data", 5, bytesOf({1, 2, 3, 4})}}));
                  },
                  "entry 2: PCM data runs past"},
        Malformed{"AdpcmBlockShort",
                  [] {
                      // 6 decoded bytes are 3 samples, which need 2 coded bytes at two samples a
                      // byte, and 1 is there.
                      return twoGoodEntriesThen(tadContainer(
                          "SLAG", {{"fmt ", 18, tadFormatBytes(kMono16)}, {"data", 6, bytesOf({0x12})}}));
                  },
                  "entry 2: ADPCM block is short"},
        Malformed{"AdpcmPastFile",
                  [] {
                      // 12 decoded bytes are 6 samples or 3 coded bytes, but the file ends after
                      // 2.
                      return twoGoodEntriesThen(tadContainer("SLAG", {{"fmt ", 18, tadFormatBytes(kMono16)},
                                                                      {"data", 12, bytesOf({0x12, 0x34})}}));
                  },
                  "entry 2: ADPCM data runs past"},
        Malformed{"VariantNotADigit",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      // A name is "snd_", three group digits at 4 to 6 and the variant digit at 7.
                      // The entry is found through its offset in the table, as its place depends
                      // on the entries before it.
                      f[rd32(&f[kTadOffsetTable + 8]) + kTadNameAt + 7] = 'x'; // "snd_003x"
                      return f;
                  },
                  "entry 2: name character 7 is not a variant digit"},
        Malformed{"GroupNotThreeDigits",
                  [] {
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      f[rd32(&f[kTadOffsetTable + 8]) + kTadNameAt + 6] = ' '; // "snd_00 0"
                      return f;
                  },
                  "entry 2: name characters 4 to 6 are not a decimal group number"},
        Malformed{"DataRunsOneByteIntoTheNextEntry",
                  [] {
                      // The seventh byte does exist in the file, but it belongs to entry 1.
                      // Checking against the file's end alone would let it through, so the limit
                      // has to be the start of the next entry.
                      TadWriter w;
                      w.addRaw(1, 0,
                               tadContainer("RIFF", {{"fmt ", 18, tadFormatBytes(kPcm8)},
                                                     {"data", 7, bytesOf({1, 2, 3, 4, 5, 6})}}));
                      w.addPcm(2, 0, kPcm8, {1, 2});
                      return w.file();
                  },
                  "entry 0: PCM data runs past the entry's end"},
        Malformed{"EntryStartsBeforeTheOneAhead",
                  [] {
                      // Swaps the offsets of entries 1 and 2 byte by byte. Entry 0 keeps its right
                      // place, so the parser gets as far as finding that entry 2 starts before
                      // entry 1.
                      std::vector<uint8_t> f = twoGoodEntriesThen(goodPcm());
                      for (int k = 0; k < 4; ++k)
                          std::swap(f[kTadOffsetTable + 4 + k], f[kTadOffsetTable + 8 + k]);
                      return f;
                  },
                  "entry 2: starts before the entry ahead of it"}),
    CaseName());

// Gives each test a directory of its own process and sends the diagnostic log to a temporary file
// that the test can read back.
class TadBankFile : public ::testing::Test {
  protected:
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("vuz_tadbank_" + std::to_string(getpid()));
    std::FILE* log_ = nullptr;
    void SetUp() override {
        std::filesystem::create_directories(dir_);
        log_ = std::tmpfile();
        diagSetStream(log_);
    }
    void TearDown() override {
        // The log is detached before it is closed, or a later message would go to a closed stream.
        diagSetStream(nullptr);
        std::fclose(log_);
        std::filesystem::remove_all(dir_);
    }
    std::string write(const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / "level.tad").string();
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    std::string logText() {
        // A stream that was written to must be repositioned before it is read, and the text is
        // wanted from its start.
        std::rewind(log_);
        std::string text;
        // Kept as an int, because in a char the byte 0xFF could not be told from EOF.
        for (int c; (c = std::fgetc(log_)) != EOF;)
            text += char(c);
        return text;
    }
};

TEST_F(TadBankFile, LoadsAGoodBank) {
    TadWriter w;
    w.addPcm(7, 1, kPcm8, {1, 2, 3});
    w.addAdpcm(8, 0, 22050, tone(100, 2000, 200, 22050));
    const std::string path = write(w.file());
    TadBank bank;
    tadLoadFile(path.c_str(), &bank);
    ASSERT_EQ(bank.samples.size(), 2u);
    EXPECT_EQ(bank.table[7][1], 0);
    EXPECT_EQ(bank.table[8][0], 1);
    EXPECT_EQ(bank.samples[1].pcm.size(), 200u);
}

// The failure is told in two places: the fatal message names the bank, and the log adds the entry
// and the reason. The first entry is good, so the error also shows the right index.
TEST_F(TadBankFile, AMalformedBankEndsNamingTheBankWithTheEntryOnTheLog) {
    TadWriter w;
    w.addPcm(7, 1, kPcm8, {1, 2, 3});
    w.addPcm(200, 1, kPcm8, {1, 2, 3});
    const std::string path = write(w.file());
    TadBank bank;
    const FatalCaught caught = expectFatal([&] { tadLoadFile(path.c_str(), &bank); });
    EXPECT_EQ(caught.message, "Unable to load " + path + ".");
    EXPECT_EQ(caught.exitCode, 1);
    EXPECT_EQ(logText(), path + ": entry 1: group number past the group table\n");
}

TEST_F(TadBankFile, AMissingBankEndsNamingTheBank) {
    const std::string path = (dir_ / "none.tad").string();
    TadBank bank;
    EXPECT_EQ(expectFatal([&] { tadLoadFile(path.c_str(), &bank); }).message, "Unable to load " + path + ".");
}

} // namespace

namespace {

// Loads parsed samples into buffers of a device on the headless output. The test owns the buffers
// in slots and releases them itself; parseBank must run before slots is used, since it gives each
// sample an empty slot.
class TadBankBuffers : public ::testing::Test {
  protected:
    HeadlessSoundOutput output;
    DirectSound* device = nullptr;
    std::vector<DirectSoundBuffer*> slots;
    std::vector<uint32_t> base = std::vector<uint32_t>(kTadMaxEntries, 0);
    TadBank bank;
    void SetUp() override {
        soundReset();
        soundSetOutput(&output);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    }
    void TearDown() override {
        // The buffers are released while their device still stands; slots that were never filled
        // are null and skipped.
        for (DirectSoundBuffer* b : slots)
            if (b != nullptr) b->Release();
        dsoundReset();
        soundReset();
    }
    void parseBank(const TadWriter& w) {
        std::string error;
        ASSERT_TRUE(parse(w.file(), &bank, &error)) << error;
        slots.assign(bank.samples.size(), nullptr);
    }
    std::vector<uint8_t> contents(DirectSoundBuffer* b) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // Locking the entire buffer from offset 0 yields one unbroken region, so the second
        // pointer is not needed. Nothing is written, hence the zero lengths at Unlock.
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        b->Unlock(p1, 0, p2, 0);
        return bytes;
    }
};

TEST_F(TadBankBuffers, EverySampleFillsItsSlotWithItsRate) {
    TadWriter w;
    w.addPcm(1, 0, soundPcmFormat(22050, 1, 8), {10, 20, 30, 40, 50});
    w.addAdpcm(2, 0, 11025, tone(64, 3000, 400, 11025));
    parseBank(w);
    // The arguments after the bank are the first entry, the first slot and the number of samples.
    ASSERT_EQ(tadLoadSamples(device, bank, 0, 0, 2, slots, base), 1);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_NE(slots[i], nullptr);
        EXPECT_EQ(contents(slots[i]), bank.samples[i].pcm);
    }
    EXPECT_EQ(base[0], 22050u);
    EXPECT_EQ(base[1], 11025u);
    // The rate is checked on the buffer as well as in base, since the two are stored apart.
    uint32_t frequency = 0;
    EXPECT_EQ(slots[1]->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 11025u);
    // Loading another entry into a used slot replaces its sample and rate.
    ASSERT_EQ(tadLoadSamples(device, bank, 1, 0, 1, slots, base), 1);
    EXPECT_EQ(contents(slots[0]), bank.samples[1].pcm);
    EXPECT_EQ(base[0], 11025u);
}

TEST_F(TadBankBuffers, RangesOutsideTheBankOrTheSlotsLoadNothing) {
    TadWriter w;
    w.addPcm(1, 0, kPcm8, {1, 2, 3, 4});
    w.addPcm(1, 1, kPcm8, {1, 2, 3, 4});
    parseBank(w);
    struct Case {
        int32_t firstEntry, firstSlot, k;
    };
    // With two entries and two slots, each case breaks one bound. Entry 1 with a count of 2 would
    // need entry 2, slot 1 with a count of 2 would need slot 2, and a negative count is refused
    // too.
    for (const Case c : {Case{-1, 0, 1}, Case{2, 0, 1}, Case{1, 0, 2}, Case{0, -1, 1}, Case{0, 2, 1},
                         Case{0, 1, 2}, Case{0, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.firstEntry << " " << c.firstSlot << " " << c.k);
        EXPECT_EQ(tadLoadSamples(device, bank, c.firstEntry, c.firstSlot, c.k, slots, base), 0);
        EXPECT_EQ(slots[0], nullptr);
        EXPECT_EQ(slots[1], nullptr);
    }
}

// A failure halfway is not rolled back: the call returns 0, yet slot 0 keeps its buffer, which
// still has to be released.
TEST_F(TadBankBuffers, ARefusedBufferFailsAndKeepsTheSlotsBefore) {
    TadWriter w;
    w.addPcm(1, 0, kPcm8, {1, 2, 3, 4});
    w.addPcm(1, 1, kPcm8, {1, 2}); // smaller than the device's least buffer
    parseBank(w);
    EXPECT_EQ(tadLoadSamples(device, bank, 0, 0, 2, slots, base), 0);
    EXPECT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
}

} // namespace
