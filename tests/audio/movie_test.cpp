/*
 * Checks a palette-based movie format from both ends: payloads are encoded or built by hand,
 * decoded again and compared byte for byte. The codec tests call the delta and self decoders
 * directly on memory, while the others write a movie to a temporary file, open it and step through
 * it with jamReadChunk, counting steps from 0. Step n works in movie.frames[n & 1], so the other
 * buffer is the previous frame that a delta copies from. The table at the end damages movies and
 * expects opening or playback to stop, with an error naming file and fault where the table gives
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/audio/movie.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/jamwriter.h"

namespace {

// A movie written to a temporary file and opened; closed and removed at the end of the test.
class JamFile : public ::testing::Test {
  protected:
    // The process id keeps test processes running side by side from writing over each other's
    // movie.
    std::string path =
        (std::filesystem::temp_directory_path() / ("vuz_movie_" + std::to_string(::getpid()) + ".jam"))
            .string();
    JamMovie movie;
    bool open(const std::vector<uint8_t>& bytes) {
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function returning bool.
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return jamOpen(movie, path.c_str());
    }
    // Runs after refused movies too, so jamClose also gets a movie for which jamOpen returned
    // false.
    void TearDown() override {
        jamClose(movie);
        std::filesystem::remove(path);
    }
};

// Raising `shift` moves the picture left, which a delta can follow with short offsets: with shift
// 5, x = 10 gives 15 / 3 = 5, the value shift 0 has at x = 15 of the same row. Sums past 255 wrap.
std::vector<uint8_t> gradient(uint32_t w, uint32_t h, uint32_t shift) {
    std::vector<uint8_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p[y * w + x] = uint8_t((x + shift) / 3 + y * 2);
    return p;
}

// A square is bright where its column and row numbers add up to an odd number: with cell 8, (8, 0)
// gives 1 + 0 and 200, (8, 8) gives 1 + 1 and 17. `cell` divides, so it must not be 0.
std::vector<uint8_t> checks(uint32_t w, uint32_t h, uint32_t cell) {
    std::vector<uint8_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p[y * w + x] = uint8_t(((x / cell + y / cell) & 1) ? 200 + y % 7 : 17);
    return p;
}

// 768 bytes, red and green rising with the index and blue fixed at `tint`. Byte 2, the blue of
// entry 0, is therefore enough to tell which palette is loaded.
std::vector<uint8_t> greyPalette(uint8_t tint) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(uint8_t(i));
        rgb.push_back(uint8_t(i));
        rgb.push_back(tint);
    }
    return rgb;
}

TEST(JamCodec, EncodedFramesDecodeToThemselvesAndAreSmaller) {
    const std::vector<uint8_t> prev = gradient(160, 120, 0);
    // The moved picture is close to the previous frame; the others only repeat within themselves.
    const struct {
        std::vector<uint8_t> frame;
        bool likePrevious;
    } cases[] = {{gradient(160, 120, 5), true},
                 {checks(160, 120, 8), false},
                 {std::vector<uint8_t>(160 * 120, 9), false}};
    for (const auto& [frame, likePrevious] : cases) {
        const std::vector<uint8_t> delta = jamEncodeDelta(frame, prev);
        const std::vector<uint8_t> self = jamEncodeSelf(frame);
        // The size of a delta is checked for the moved picture alone; the other two must still
        // decode correctly against an unrelated previous frame.
        if (likePrevious) {
            EXPECT_LT(delta.size(), frame.size() / 2);
        }
        EXPECT_LT(self.size(), frame.size() / 2);
        // The filler makes a byte the decoder skipped differ from the frame, unless the frame
        // happens to hold 0xEE there.
        std::vector<uint8_t> out(frame.size(), 0xEE);
        ASSERT_EQ(jamDecodeDelta(delta.data(), delta.size(), out.data(), prev.data(), uint32_t(out.size())),
                  nullptr);
        EXPECT_EQ(out, frame);
        // Refilled so that the result of the delta decoder cannot pass for that of the self
        // decoder.
        out.assign(frame.size(), 0xEE);
        ASSERT_EQ(jamDecodeSelf(self.data(), self.size(), out.data(), uint32_t(out.size())), nullptr);
        EXPECT_EQ(out, frame);
    }
}

// Copies at the ends of their reach: delta -1024 and +1023 around the same position, self 2081 and 34
// bytes back, with the longest length 34.
TEST(JamCodec, CopiesReachTheEndsOfTheirWindows) {
    const uint32_t length = 4096;
    std::vector<uint8_t> prev(length);
    // The i / 256 term stops the pattern repeating every 256 bytes: positions 0 and 256 hold 0 and
    // 1, so a copy that is off by 256 is noticed.
    for (uint32_t i = 0; i < length; ++i)
        prev[i] = uint8_t(i * 7 + i / 256);
    // A delta copy reads from its own output position + field - 1024: field 0 at 2000 reads from
    // 976, and 1024 means the same place.
    JamLzPayload d(length);
    for (uint32_t i = 0; i < 2000; ++i)
        d.literal(uint8_t(i));
    d.copy(34, 0);     // output 2000..2033 from prev 976..1009
    d.copy(34, 0x7FF); // output 2034..2067 from prev 3057..3090
    d.copy(3, 1024);   // output 2068..2070 from prev at the same place
    // The payload has to yield the full length; one that runs out early is a fault, as the
    // PayloadEndsInGroup case shows.
    for (uint32_t i = 2071; i < length; ++i)
        d.literal(0);
    std::vector<uint8_t> out(length);
    ASSERT_EQ(jamDecodeDelta(d.bytes().data(), d.bytes().size(), out.data(), prev.data(), length), nullptr);
    for (uint32_t i = 0; i < 34; ++i) {
        EXPECT_EQ(out[2000 + i], prev[976 + i]);
        EXPECT_EQ(out[2034 + i], prev[2034 + 1023 + i]);
    }
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out[2068 + i], prev[2068 + i]);

    // A self copy reads 2081 - field bytes back in its own output. The shortest distance, 2081 -
    // 2047 = 34, equals the longest length, so a copy does not read bytes it is itself writing.
    JamLzPayload s(length);
    for (uint32_t i = 0; i < 2100; ++i)
        s.literal(uint8_t(i * 13));
    s.copy(34, 0);     // output 2100..2133 from 19..52
    // Its source is exactly what the copy before it wrote, so it also shows that copied bytes can
    // be copied again.
    s.copy(34, 0x7FF); // output 2134..2167 from 2100..2133
    for (uint32_t i = 2168; i < length; ++i)
        s.literal(1);
    ASSERT_EQ(jamDecodeSelf(s.bytes().data(), s.bytes().size(), out.data(), length), nullptr);
    for (uint32_t i = 0; i < 34; ++i) {
        EXPECT_EQ(out[2100 + i], uint8_t((19 + i) * 13));
        EXPECT_EQ(out[2134 + i], out[2100 + i]);
    }
}

TEST_F(JamFile, PlaysEveryMethodWithItsPaletteAndTheParityOfEveryChunk) {
    const uint32_t w = 64, h = 48;
    const std::vector<std::vector<uint8_t>> frames = {gradient(w, h, 0), gradient(w, h, 4), checks(w, h, 4),
                                                      checks(w, h, 5), gradient(w, h, 9)};
    JamWriter writer(w, h);
    writer.palette(greyPalette(10));
    writer.frame(jam::kMethodRaw, frames[0]);
    writer.palette(greyPalette(20));
    writer.frame(jam::kMethodDelta, frames[1]);
    writer.frame(jam::kMethodSelf, frames[2]);
    writer.chunk(7, 0, 4, {1, 2, 3, 4}); // ignored, yet it takes step 3's buffer
    writer.frame(jam::kMethodDelta, frames[3]);
    writer.frame(jam::kMethodRaw + 1, frames[4]); // an unknown method: nothing is decoded
    // The first three frames went out by the methods asked for (none fell back to raw).
    std::vector<uint32_t> methods;
    const std::vector<uint8_t>& bytes = writer.file();
    // Reads a little-endian 32-bit word; the caller keeps at + 3 inside the file.
    auto u32At = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    // A chunk starts with its type, its method and its size. The size counts the chunk's own
    // header, so adding it lands on the next chunk.
    for (size_t at = jam::kHeaderBytes; at < bytes.size(); at += u32At(at + 8))
        if (u32At(at) == jam::kChunkFrame) methods.push_back(u32At(at + 4));
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(methods[0], jam::kMethodRaw);
    EXPECT_EQ(methods[1], jam::kMethodDelta);
    EXPECT_EQ(methods[2], jam::kMethodSelf);
    ASSERT_TRUE(open(writer.file()));
    EXPECT_EQ(movie.width, w);
    EXPECT_EQ(movie.height, h);

    // One step takes in the palette chunks ahead of its frame, yet not those after it: blue is
    // still 10 here and becomes 20 with step 1.
    ASSERT_EQ(jamReadChunk(movie, 0), 1);
    EXPECT_EQ(movie.frames[0], frames[0]);
    EXPECT_EQ(movie.palette[2], 10);
    ASSERT_EQ(jamReadChunk(movie, 1), 1);
    EXPECT_EQ(movie.frames[1], frames[1]);
    EXPECT_EQ(movie.palette[2], 20);
    ASSERT_EQ(jamReadChunk(movie, 2), 1);
    EXPECT_EQ(movie.frames[0], frames[2]);
    ASSERT_EQ(jamReadChunk(movie, 3), 1);
    EXPECT_EQ(movie.frames[1], frames[1]) << "an ignored chunk shows the frame before the previous one";
    ASSERT_EQ(jamReadChunk(movie, 4), 1);
    // Step 4 writes buffer 0, so a delta here is taken against buffer 1. That still holds
    // frames[1], because the ignored chunk left it alone, and not the picture of step 2.
    EXPECT_EQ(movie.frames[0], frames[3]);
    ASSERT_EQ(jamReadChunk(movie, 5), 1);
    EXPECT_EQ(movie.frames[1], frames[1]);
    // A return of 0 with an empty error is the normal end of a movie; a fault also returns 0 but
    // fills in the error.
    EXPECT_EQ(jamReadChunk(movie, 6), 0);
    EXPECT_EQ(movie.error, "");
}

TEST_F(JamFile, TheSampleMovieShowsEachPictureItWasWrittenFrom) {
    const uint32_t w = 96, h = 40, frames = 9;
    ASSERT_TRUE(open(jamSampleMovie(w, h, frames)));
    for (uint32_t n = 0; n < frames; ++n) {
        ASSERT_EQ(jamReadChunk(movie, n), 1) << movie.error;
        EXPECT_EQ(movie.frames[n & 1], jamSamplePicture(w, h, n)) << "frame " << n;
    }
    EXPECT_EQ(jamReadChunk(movie, frames), 0);
    EXPECT_EQ(movie.error, "");
}

TEST_F(JamFile, BuffersStartZeroed) {
    const uint32_t w = 40, h = 30;
    JamLzPayload same(w * h); // every byte copied from the previous frame at the same place
    // 40 x 30 is 1200 bytes, which 40 copies of 30 fill exactly, so the payload needs no literals.
    for (uint32_t done = 0; done < w * h; done += 30)
        same.copy(30, 1024);
    JamWriter writer(w, h);
    writer.chunk(jam::kChunkFrame, jam::kMethodDelta, w * h, same.bytes());
    ASSERT_TRUE(open(writer.file()));
    // Step 0 copies from buffer 1, which nothing has written yet. Dirtying buffer 0 proves that
    // the zeros found afterwards came from there.
    movie.frames[0].assign(w * h, 0x55); // what decoding writes over
    ASSERT_EQ(jamReadChunk(movie, 0), 1);
    EXPECT_EQ(movie.frames[0], std::vector<uint8_t>(w * h, 0));
}

// An empty `fault` means that the movie ends without an error, as when a palette has no frame
// after it.
struct BadMovie {
    const char* name;
    bool opens;         // the header is accepted
    uint32_t goodSteps; // steps played before the fault
    const char* fault;  // part of the error
    std::vector<uint8_t> (*build)();
};

constexpr uint32_t kW = 64, kH = 48, kPixels = kW * kH;

// Four words with the width at byte 4 and the height at byte 8, and no chunks after them.
std::vector<uint8_t> header(uint32_t w, uint32_t h) {
    ByteWriter b;
    b.u32(0);
    b.u32(w);
    b.u32(h);
    b.u32(0);
    return b.bytes();
}

// The good raw frame is step 0, so the fault appears at step 1 and shows that playback had been
// working until then.
std::vector<uint8_t> oneGoodThen(void (*bad)(JamWriter&)) {
    JamWriter writer(kW, kH);
    writer.frame(jam::kMethodRaw, gradient(kW, kH, 1));
    bad(writer);
    return writer.file();
}

std::vector<uint8_t> selfOneCopy(uint32_t literals, uint32_t bytes, uint32_t field) {
    JamLzPayload p(kPixels);
    for (uint32_t i = 0; i < literals; ++i)
        p.literal(uint8_t(i));
    p.copy(bytes, field);
    return p.bytes();
}

// Same-place copies from the previous frame up to `pos`, then one copy.
std::vector<uint8_t> deltaOneCopyAt(uint32_t pos, uint32_t bytes, uint32_t field) {
    // Whatever the full copies leave over is written as literals: pos 5 takes 5 literals, pos 3070
    // takes 90 copies of 34 and then 10 literals.
    JamLzPayload p(kPixels);
    uint32_t done = 0;
    for (; pos - done >= jam::kMaxCopy + jam::kMinCopy || pos - done == jam::kMaxCopy; done += jam::kMaxCopy)
        p.copy(jam::kMaxCopy, 1024);
    for (; done < pos; ++done)
        p.literal(0);
    p.copy(bytes, field);
    return p.bytes();
}

const BadMovie kBadMovies[] = {
    {"TooWide", false, 0, "picture size", [] { return header(321, 240); }},
    {"TooTall", false, 0, "picture size", [] { return header(320, 241); }},
    {"NoWidth", false, 0, "picture size", [] { return header(0, 10); }},
    {"HeaderCut", false, 0, "header cut short",
     [] {
         auto bytes = header(8, 8);
         bytes.pop_back();
         return bytes;
     }},
    {"ChunkSmallerThanItsHeader", true, 1, "smaller than its header",
     [] {
         // The form with five arguments sets the chunk's size by hand, here 8 where the header
         // alone takes 16.
         return oneGoodThen([](JamWriter& w) { w.chunk(jam::kChunkFrame, jam::kMethodRaw, 8, kPixels, {}); });
     }},
    {"PayloadPastFrame", true, 1, "larger than a frame",
     [] {
         return oneGoodThen([](JamWriter& w) {
             // The stated frame length is valid; just the payload is a byte too large.
             w.chunk(jam::kChunkFrame, jam::kMethodRaw, kPixels, std::vector<uint8_t>(kPixels + 1, 3));
         });
     }},
    {"PayloadCut", true, 1, "payload cut short",
     [] {
         return oneGoodThen([](JamWriter& w) {
             w.chunk(jam::kChunkFrame, jam::kMethodRaw, 16 + kPixels, kPixels, std::vector<uint8_t>(100, 3));
         });
     }},
    {"ChunkHeaderCut", true, 1, "chunk header cut short",
     [] {
         // An empty chunk is 16 bytes of header, of which 11 remain after the cut.
         auto bytes = oneGoodThen([](JamWriter& w) { w.chunk(jam::kChunkFrame, jam::kMethodRaw, 0, {}); });
         bytes.resize(bytes.size() - 5);
         return bytes;
     }},
    {"PaletteTooLong", true, 1, "longer than 768",
     [] {
         return oneGoodThen(
             [](JamWriter& w) { w.chunk(jam::kChunkPalette, 0, 769, std::vector<uint8_t>(769, 1)); });
     }},
    {"PaletteLongerThanChunk", true, 1, "longer than its chunk",
     [] {
         return oneGoodThen(
             [](JamWriter& w) { w.chunk(jam::kChunkPalette, 0, 768, std::vector<uint8_t>(700, 1)); });
     }},
    {"PaletteWithoutFrame", true, 1, "",
     [] { return oneGoodThen([](JamWriter& w) { w.palette(std::vector<uint8_t>(768, 1)); }); }},
    {"FrameLongerThanPicture", true, 1, "longer than width x height",
     [] {
         return oneGoodThen([](JamWriter& w) {
             w.chunk(jam::kChunkFrame, jam::kMethodRaw, kPixels + 1, std::vector<uint8_t>(kPixels, 3));
         });
     }},
    {"RawLongerThanChunk", true, 1, "raw frame longer",
     [] {
         return oneGoodThen([](JamWriter& w) {
             w.chunk(jam::kChunkFrame, jam::kMethodRaw, kPixels, std::vector<uint8_t>(kPixels - 1, 3));
         });
     }},
    {"SelfCopyBeforeFrame", true, 1, "before the frame",
     [] {
         return oneGoodThen([](JamWriter& w) {
             w.chunk(jam::kChunkFrame, jam::kMethodSelf, kPixels, selfOneCopy(40, 3, 0)); // 2081 back from 40
         });
     }},
    {"DeltaCopyBeforeFrame", true, 1, "outside the previous frame",
     [] {
         return oneGoodThen([](JamWriter& w) {
             w.chunk(jam::kChunkFrame, jam::kMethodDelta, kPixels, deltaOneCopyAt(5, 3, 1018)); // from -1
         });
     }},
    {"DeltaCopyPastPreviousFrame", true, 1, "outside the previous frame",
     [] {
         return oneGoodThen([](JamWriter& w) {
             // The copy starts at 3052 and its output ends at 3062, inside the 3072 pixels, but
             // its source runs from 3067 to 3077.
             w.chunk(jam::kChunkFrame, jam::kMethodDelta, kPixels,
                     deltaOneCopyAt(kPixels - 20, 10, 1024 + 15));
         });
     }},
    {"CopyPastLength", true, 1, "past the frame's length",
     [] {
         return oneGoodThen([](JamWriter& w) {
             // Output 3070 to 3073 is one byte too long. The source passes the end of the previous
             // frame as well, so the length has to be checked first for this message to appear.
             w.chunk(jam::kChunkFrame, jam::kMethodDelta, kPixels, deltaOneCopyAt(kPixels - 2, 3, 1024));
         });
     }},
    {"PayloadEndsInGroup", true, 1, "payload ends inside",
     [] {
         return oneGoodThen([](JamWriter& w) {
             // The copy itself is valid, reading from 100 - 34 = 66, but the payload stops after
             // 103 of 3072 bytes.
             w.chunk(jam::kChunkFrame, jam::kMethodSelf, kPixels,
                     selfOneCopy(100, 3, 0x7FF)); // then nothing more
         });
     }},
};

class JamBadMovie : public JamFile, public ::testing::WithParamInterface<BadMovie> {};

TEST_P(JamBadMovie, EndsCleanlyNamingTheFault) {
    const BadMovie& c = GetParam();
    ASSERT_EQ(open(c.build()), c.opens) << movie.error;
    for (uint32_t n = 0; n < c.goodSteps; ++n)
        ASSERT_EQ(jamReadChunk(movie, n), 1) << movie.error;
    // Where opening was refused, goodSteps is 0, so this also requires that a movie that never
    // opened reads as ended.
    EXPECT_EQ(jamReadChunk(movie, c.goodSteps), 0);
    EXPECT_EQ(jamReadChunk(movie, c.goodSteps + 1), 0) << "nothing is read after the end";
    if (*c.fault == '\0') {
        EXPECT_EQ(movie.error, "");
    } else {
        EXPECT_NE(movie.error.find(path), std::string::npos) << movie.error;
        EXPECT_NE(movie.error.find(c.fault), std::string::npos) << movie.error;
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JamBadMovie, ::testing::ValuesIn(kBadMovies),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
