/*
 * Builds the seed files of the fuzz targets in memory, using the same writers that produce the
 * demo data and the file formats. The table kSets ties a target's name to a builder; corpusFiles
 * finds the name and runs that builder alone, while corpusNames lists the names without building
 * anything. Many sets pair well-formed files with copies that are cut short or altered in one
 * place, so that a target starts near both the accepted and the refused paths. The sound tones are
 * the exception to working in memory: they pass through a temporary file.
 */
#include "tools/lib/corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "game/core/levelfile.h"
#include "game/events/commands.h"
#include "platform/sound/soundfile.h"
#include "tools/lib/creditswriter.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_game.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/jamwriter.h"
#include "tools/lib/sagwriter.h"
#include "tools/lib/savewriter.h"
#include "tools/lib/signalfuzz.h"
#include "tools/lib/signalwriter.h"
#include "tools/lib/tadwriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/voicetablewriter.h"

namespace {

// A small level-like image: a root with pointers to a string, a record and back to itself.
std::vector<uint8_t> sampleImage() {
    ImageWriter w;
    const uint32_t root = w.place(lvh::kBytes);
    const uint32_t theme = w.placeString("horror__");
    const uint32_t list = w.place(56); // also the world tree: its whole 56-byte record lies in the image
    w.pointer(root + lvh::kWorld, list);
    w.pointer(root + lvh::kTheme, theme);
    // The object definitions list lies inside the world tree's record, from its byte 8, so the two
    // pointers lead into the same 56 bytes.
    w.pointer(root + lvh::kObjectDefs, list + 8);
    w.pointer(list + 0, root);
    w.pointer(list + 4, theme);
    w.pointer(list + 8, list + 8); // a list that ends at once: its entry equals its own address
    w.putI16(root + lvh::kStartX, 100);
    w.putI16(root + lvh::kStartX + 2, -200);
    w.putI16(root + lvh::kStartX + 4, 300);
    return w.file();
}

// Makes an image of n words that are all pointers, word k leading to word 7k mod n. With n = 512,
// word 100 points at word 188, byte 752, and since 7 and 512 share no factor each word is a target
// exactly once. With n = 0 the root still takes one word and the loop, with its modulo, does not
// run.
std::vector<uint8_t> manyRelocations(uint32_t n) {
    ImageWriter w;
    const uint32_t root = w.place(4 * std::max(n, 1u));
    for (uint32_t k = 0; k < n; ++k)
        w.pointer(root + 4 * k, 4 * ((k * 7) % n));
    return w.file();
}

// Fills the picture row by row. The scaling stays below 255: for a width of 4, red runs 0, 63,
// 127, 191. Blue and alpha are cut to a byte, so alpha starts again from 0 at x = 16.
std::vector<Rgba> gradient(uint32_t w, uint32_t h) {
    std::vector<Rgba> p;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p.push_back(
                Rgba{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) * 8), uint8_t(x * 16)});
    return p;
}

std::vector<uint8_t> packOfEveryFormat() {
    TexturePackWriter w;
    for (int32_t format = 0; format <= 13; ++format) {
        // Formats without an encoder are left out, so the pack can hold fewer textures than there
        // are numbers in the range.
        if (!texelFormatEncodable(format)) continue;
        w.add(makeTexture(format, 6, 8, 3, gradient(4, 4)));
    }
    return w.file();
}

std::vector<uint8_t> packOfAspects() {
    TexturePackWriter w;
    for (int32_t aspect = 0; aspect <= 6; ++aspect) {
        uint32_t width = 0, height = 0;
        // The gradient must have the size of level 5 for this aspect, the same 5 that is passed to
        // makeTexture. Even aspects use format 1 and odd ones format 12.
        textureLevelSize(5, aspect, &width, &height);
        w.add(makeTexture(aspect % 2 == 0 ? 1 : 12, 5, 7, aspect, gradient(width, height)));
    }
    return w.file();
}

// Works on its own copy. The minimum keeps resize from padding a short file with zeros, and it
// also covers callers that pass size() - 100: on a file under 100 bytes that wraps to a huge count
// and the file stays whole.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// A short stereo tone as a music track file of the given kind.
std::vector<uint8_t> toneFile(SoundFileType type) {
    PcmClip clip;
    clip.rate = 11025;
    clip.channels = 2;
    // Writes 600 stereo pairs, about 54 ms, the right channel being the left one negated. A step
    // of 0.25 radians at 11025 Hz is a tone of about 439 Hz.
    for (int i = 0; i < 600; ++i) {
        const int16_t s = int16_t(8000 * std::sin(double(i) * 0.25));
        clip.samples.push_back(s);
        clip.samples.push_back(int16_t(-s));
    }
    // soundFileWrite takes a path, so the tone goes through a temporary file; the process id keeps
    // processes that run at the same time from sharing it.
    const auto path = std::filesystem::temp_directory_path() / ("vuz_tone_" + std::to_string(getpid()));
    std::string error;
    std::vector<uint8_t> bytes;
    // When the write fails the result stays empty, and the seed made from it is an empty file.
    if (soundFileWrite(path.string(), clip, type, error)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs after a failed write too, in case part of the file was left behind.
    std::filesystem::remove(path);
    return bytes;
}

// A bank of PCM entries of each width and ADPCM entries, with a name used twice.
std::vector<uint8_t> soundBank() {
    TadWriter w;
    std::vector<int16_t> tone(300);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(9000 * std::sin(double(i) * 0.2));
    std::vector<uint8_t> pcm8(64), pcm16(128);
    // 8-bit PCM is unsigned with silence at 128, so the wave swings between 28 and 228.
    for (size_t i = 0; i < pcm8.size(); ++i)
        pcm8[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.3));
    for (size_t i = 0; i < pcm16.size(); ++i)
        pcm16[i] = uint8_t(i * 37);
    w.addPcm(0, 0, soundPcmFormat(11025, 1, 8), pcm8);
    w.addAdpcm(1, 0, 11025, tone);
    w.addPcm(1, 3, soundPcmFormat(22050, 2, 16), pcm16);
    w.addAdpcm(127, 9, 22050, tone);
    // Repeats the 0, 0 of the first entry with another format. The 128 bytes make 64 mono samples
    // here, but 32 stereo frames in the 22050 Hz entry.
    w.addPcm(0, 0, soundPcmFormat(8000, 1, 16), pcm16);
    return w.file();
}

// A save of a game well under way: remotes, best times, sound options and rebound keys.
SaveFields savePartWay() {
    SaveFields f;
    f.silverBits = 0x00FF00FF;
    f.goldBits = (1u << 26) | 0x7;
    f.lives = 5;
    f.optionByte = 0x2;
    f.musicOn = 0;
    f.sfxVolume = 40;
    // Each row gets one time, in column i % 3, so set and unset times are mixed: row 16 has 900 +
    // 37 * 16 = 1492 in column 1. The red bits cycle through 0 to 7.
    for (int i = 0; i < 17; ++i) {
        f.redBits[i] = uint8_t(i % 8);
        f.bestTimes[i][i % 3] = uint16_t(900 + 37 * i);
    }
    // The keys run from A to L, and the joystick numbers start again from 0 at row 8.
    for (int row = 0; row < 12; ++row) {
        f.joystickIndex[row] = uint8_t(row % 8);
        f.keyCode[row] = uint8_t('A' + row);
    }
    return f;
}

// The image part of a .dfx file (its offsets left image-relative), as the world-tree target takes it.
std::vector<uint8_t> imagePart(const std::vector<uint8_t>& file) {
    if (file.size() < 4) return {};
    // The count of relocations is stored little-endian in the first four bytes.
    const uint32_t count = uint32_t(file[0]) | uint32_t(file[1]) << 8 | uint32_t(file[2]) << 16 |
                           uint32_t(file[3]) << 24;
    // The count and its 4-byte entries are rounded up to blocks of 2048 bytes. A count of 511
    // fills one block exactly; 512 needs a second, giving 4096. Widening to size_t first keeps a
    // huge count from wrapping in the addition.
    const size_t header = (size_t(count) + 512) / 512 * 2048;
    // A file that ends at or before the end of its header has no image, and the result is empty.
    return header < file.size() ? std::vector<uint8_t>(file.begin() + long(header), file.end())
                                : std::vector<uint8_t>{};
}

std::vector<CorpusFile> fontSet() {
    const std::vector<uint8_t> font = tex3dfBytes(tex3dfFont(kDemoFontGlyphs));
    Tex3dfSpec small;
    // The number of texels is taken from the spec's own smallest and largest levels, so that the
    // data matches what the spec describes.
    small.texels.assign(tex3dfTexelCount(small.smallest, small.largest, 1, 1), 0xFFFF);
    return std::vector<CorpusFile>{
        {"font.3df", font},
        {"font-8x8.3df", tex3dfBytes(small)},
        {"font-cut.3df", truncated(font, 4000)},
    };
}

// A level of the hub's theme for the hub's demo parts (their parameter blocks and type data).
LevelSpec hubPropsLevelSpec() {
    LevelSpec s;
    s.theme = "map_____";
    return s;
}

// A level carrying the hero's looks: a costume of every section and the helmet's air meter.
LevelSpec lookLevelSpec() {
    LevelSpec s = demoLevelSpec();
    CostumeSpec costume;
    costume.mode = 1;
    // The sections differ in length on purpose of coverage: "ans" has no entries, "tun" has two
    // and the others have one.
    costume.sections = {{"ani", {{1, 0}}}, {"ans", {}}, {"eye", {{0, 0}}}, {"prp", {{2, 0}}},
                        {"key", {{3, 0}}},  {"tun", {{6, 5}, {1324, 7}}}, {"vel", {{0, 9}}}};
    costume.keyName = "hat_____";
    for (const char* name : {"cosdino_", "helmet__"}) {
        LevelTypeSpec t;
        t.name = name;
        s.types.push_back(t);
    }
    // The lambda holds its own copy of the costume, because it is kept in the spec and called
    // after this function has returned.
    s.contents.push_back({"cosdino_", {}, [costume](ImageWriter& w) {
                              const uint32_t at = placeCostume(w, costume);
                              // The "ani" record (the first section's, after the magic, the mode and
                              // its tag) names a still pose of the reference hero's segments.
                              AnimationSpec still;
                              // Both lists need one entry per segment up to and including the
                              // tongue's, hence the + 1.
                              still.masks.assign(kHeroTongueSegment + 1, 0);
                              still.rest.assign(kHeroTongueSegment + 1, {0, 0, 0, 0, 0, 0});
                              // Byte 20 holds only while "ani" stays the first section; putting
                              // another ahead of it would make this pointer overwrite a different
                              // field.
                              w.pointer(at + 20, placeAnimation(w, still));
                              return at;
                          }});
    s.contents.push_back({"helmet__", {}, [](ImageWriter& w) { return placeAirMeter(w, AirMeterSpec{}); }});
    return s;
}

// Hero files of every shape the loader knows: the reference hero, one with no model, one with eye
// strings and attachment lists, a cut one, and one with idle weights and an animation per state.
std::vector<CorpusFile> heroFileSet() {
    HeroSpec rich = referenceHeroSpec();
    // Both lists get a slot per animation, so the writes to slot 8 need a reference hero with at
    // least nine animations.
    rich.eyeStrings.assign(size_t(rich.animCount), "");
    rich.eyeStrings[8] = "OOHCCHOO";
    rich.attachLists.assign(size_t(rich.animCount), {});
    rich.attachLists[8] = {{2, {3, "fpower__"}, {0, "________"}}, {4, {3, "ice_____"}, {2, "tailpuf_"}}};
    const std::vector<uint8_t> reference = heroModelFile(referenceHeroSpec());
    HeroSpec bare; // a PlayerState and no model: a hero that draws nothing
    return std::vector<CorpusFile>{
        {"hero.dfx", reference},
        {"hero-bare.dfx", heroModelFile(bare)},
        {"hero-rich.dfx", heroModelFile(rich)},
        {"hero-cut.dfx", truncated(reference, 300)},
        {"hero-states.dfx", heroModelFile(heroStatesSpec())},
    };
}

// The demo data's input scripts (each level's walk, the corridor's, the loop and the whole game, with
// their `level` lines), and a few odd ones: Windows line ends, pad words and focus events, a refused line.
std::vector<CorpusFile> inputScriptSet() {
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    // The CRLF script repeats frames 3 and 20, gives one frame in hex and names a key once by
    // letter and once by number. In the backwards one the frame falls from 9 to 4 within the same
    // level.
    std::vector<CorpusFile> files = {
        {"walk.input", bytes(demoWalkScript())},
        {"exit.input", bytes(demoExitScript())},
        {"loop.input", bytes(demoLoopScript())},
        {"game.input", bytes(demoGameScript())},
        {"save.input", bytes(demoSaveScript())},
        {"odd-crlf.input", bytes("# pads and focus\r\n0 pad 1 0x8040\r\n3 focus-lost\r\n3 focus-gained\r\n"
                                 "level map5\r\n0x10 keydown a\r\n20 keyup 65 # A\r\n20 close\r\n")},
        {"bad-backwards.input", bytes("5 keydown W\nlevel horror2\n9 close\n4 close\n")},
    };
    for (const DemoThemeLevel& theme : demoThemeLevels())
        files.push_back({std::string(theme.level) + ".input", bytes(theme.walk())});
    return files;
}

// The builder is a plain function pointer, so a lambda in the table cannot capture anything.
struct CorpusSet {
    const char* name;
    std::vector<CorpusFile> (*build)();
};

// The order here is the order in which corpusNames reports the targets. Two targets may share a
// builder, as "font" and "tex3df" do.
const CorpusSet kSets[] = {
    {"levelfile",
     [] {
         // The sample has few relocations, so its header is one block of 2048 bytes and the cut at
         // 2060 leaves 12 bytes of image. The file with 512 relocations is the smallest whose
         // header needs a second block.
         return std::vector<CorpusFile>{
             {"image.dfx", sampleImage()},
             {"image-none.dfx", manyRelocations(0)},
             {"image-512.dfx", manyRelocations(512)},
             {"image-cut.dfx", truncated(sampleImage(), 2060)},
             {"pack-formats.vfx", packOfEveryFormat()},
             {"pack-aspects.vfx", packOfAspects()},
             {"pack-empty.vfx", TexturePackWriter().file()},
             {"pack-cut.vfx", truncated(packOfEveryFormat(), 300)},
         };
     }},
    {"signals",
     [] {
         using A = SignalArg;
         // The streams take their addresses from this level, so that their arguments lead to
         // records that exist in it. The second placement is 48 bytes after the first. Each stream
         // finishes with EV_END.
         const SignalFuzzLevel l = signalFuzzLevel();
         const uint32_t p0 = l.placements, p1 = l.placements + 48;
         SignalStream objects;
         objects.cmd(EV_HIDE_OBJECT, {A::at(p0)})
             .cmd(EV_BIRTH_OBJECT, {A::at(p1)})
             .cmd(EV_HIDE_OBJECT_GROUP, {A::at(l.group)})
             .cmd(EV_FREEZE_ALL)
             .cmd(EV_SHARDS, {A::bytes(4, 0), A::bytes(8, 30), A::at(l.shardDef)})
             .cmd(EV_END);
         // This stream is about order and timing: the signal it calls is also the one it hands to
         // EV_SET_Z_SIGNAL, twice.
         SignalStream flow;
         flow.cmd(EV_TAG_TIMER)
             .cmd(EV_PRINT, {A::pair(10, 10), A::pair(5, 3), A::at(l.text)})
             .cmd(EV_SET_Z_SIGNAL, {A::pair(1, 100), A::at(l.signal), A::at(l.signal)})
             .cmd(EV_CALL_SIGNAL, {A::at(l.signal)})
             .cmd(EV_TIMES, {A::at(l.counter)})
             .cmd(EV_TIMER, {A::word(2)})
             .cmd(EV_LOGIC_ADD, {A::bytes(0, 0, 1)})
             .cmd(EV_END);
         // Plain numbers only, with no addresses; two of them lie at the far ends of the signed
         // 32-bit range.
         SignalStream logic;
         logic.cmd(EV_LOGIC_VALUE, {A::word(1), A::word(5)})
             .cmd(EV_LOGIC_TRUE, {A::word(1), A::word(0)})
             .cmd(EV_GAME_VALUE, {A::word(0x80000001), A::word(0x7FFFFFDA)})
             .cmd(EV_FOG_NEAR, {A::word(4000)})
             .cmd(EV_SET_PLAYER_CONTROL, {A::word(3), A::word(0xC00)})
             .cmd(EV_END);
         // The same spline record is used twice, with 0 and then 1 as the first argument, and the
         // camera mode is changed again at the end, after the other records have been touched.
         SignalStream records;
         records.cmd(EV_CAMERA, {A::at(l.marker)})
             .cmd(EV_CAMERA_ADJUST, {A::word(7)})
             .cmd(EV_CAMERA_SPLINE, {A::word(0), A::at(l.splineRecord)})
             .cmd(EV_CAMERA_SPLINE, {A::word(1), A::at(l.splineRecord)})
             .cmd(EV_CAMERA_MODE, {A::word(5)})
             .cmd(EV_SET_MIRROR, {A::at(l.mirror)})
             .cmd(EV_STOP_VERTEX_MORPH, {A::at(l.vertexAnim)})
             .cmd(EV_HIDE_BG_OBJECT, {A::at(l.bgModels + 24)})
             .cmd(EV_SET_TIMES, {A::at(l.counter), A::word(2)})
             .cmd(EV_CAMERA_MODE, {A::word(2)})
             .cmd(EV_END);
         return std::vector<CorpusFile>{
             {"objects.bin", signalFuzzInput(objects)},
             {"flow.bin", signalFuzzInput(flow)},
             {"logic.bin", signalFuzzInput(logic)},
             {"records.bin", signalFuzzInput(records)},
         };
     }},
    {"herofile", heroFileSet},
    {"font", fontSet},
    {"tex3df", fontSet},
    {"level",
     [] {
         // Kept in a variable because the image is used twice, whole and cut to its first half.
         const std::vector<uint8_t> demo = demoLevelFiles().image;
         return std::vector<CorpusFile>{
             {"map7.dfx", demo},
             {"small.dfx", levelImageFile(demoLevelSpec())},
             {"sample.dfx", sampleImage()},
             {"map7-cut.dfx", truncated(demo, demo.size() / 2)},
             {"looks.dfx", levelImageFile(lookLevelSpec())},
             {"hubprops.dfx", levelImageFileWithParts(hubPropsLevelSpec(), demoHubParts())},
         };
     }},
    {"hero",
     [] {
         // The whole-game target starts from the demo's hero as well as the hero-file seeds.
         std::vector<CorpusFile> files = heroFileSet();
         const std::vector<uint8_t> hero = heroModelFile();
         files.push_back({"vuz.dfx", hero});
         // Only the last 8 bytes are missing, so a reader gets through nearly the whole file
         // before it runs out.
         files.push_back({"vuz-cut.dfx", truncated(hero, hero.size() - 8)});
         return files;
     }},
    {"worldtree",
     [] {
         // The header is stripped, so these seeds begin directly with the image's bytes.
         return std::vector<CorpusFile>{
             {"map7.img", imagePart(demoLevelFiles().image)},
             {"small.img", imagePart(levelImageFile(demoLevelSpec()))},
         };
     }},
    {"soundfile",
     [] {
         // The cut copy keeps 30 bytes, fewer than the 44 that the smallest PCM WAV header takes.
         const std::vector<uint8_t> wav = toneFile(SoundFileType::Wav);
         return std::vector<CorpusFile>{
             {"track01.wav", wav},
             {"track02.flac", toneFile(SoundFileType::Flac)},
             {"track03.ogg", toneFile(SoundFileType::Ogg)},
             {"track04-cut.wav", truncated(wav, 30)},
         };
     }},
    {"tadbank",
     [] {
         const std::vector<uint8_t> bank = soundBank();
         TadWriter one;
         // Eight equal samples make a very short clip, the only entry of its bank.
         one.addAdpcm(5, 2, 11025, std::vector<int16_t>(8, 1000));
         return std::vector<CorpusFile>{
             {"level.tad", bank},
             {"one.tad", one.file()},
             {"level-cut.tad", truncated(bank, bank.size() - 100)},
             {"demo.tad", demoSoundBankFile()},
         };
     }},
    {"savefile",
     [] {
         SaveFields badEnd = savePartWay();
         // One byte of the end mark differs; the other fields equal those of the intact save, so
         // only a check of the end mark can tell them apart.
         badEnd.endMagic[3] = '3';
         return std::vector<CorpusFile>{
             {"VUZ200A.VUZ", saveFileBytes(SaveFields{})},
             {"VUZ242B.VUZ", saveFileBytes(savePartWay())},
             {"VUZ242C.VUZ", saveFileBytes(badEnd)},
             {"VUZ242D.VUZ", truncated(saveFileBytes(savePartWay()), 100)},
         };
     }},
    {"credits",
     [] {
         const std::vector<uint8_t> roll =
             creditsFileBytes({{true, "CAST"}, {false, "VUZ"}, {false, "MIRLO"}, {true, "THANKS"}, {false, "YOU"}});
         std::vector<uint8_t> windows = creditsFileBytes({{true, "CAST"}, {false, "; A NOTE"}, {false, ""}});
         // A single carriage return is inserted, which shifts the rest by one byte; the later
         // lines keep the ends that the writer gave them.
         windows.insert(windows.begin() + 6, '\r');
         std::vector<uint8_t> control = roll;
         // Overwrites a byte in place with a control character, so the length stays that of the
         // good file.
         control[8] = 0x07;
         return std::vector<CorpusFile>{
             {"credits.txt", roll},
             {"credits-crlf.txt", windows},
             {"credits-bad.txt", control},
         };
     }},
    {"jam",
     [] {
         const std::vector<uint8_t> movie = jamSampleMovie(48, 32, 7);
         JamWriter odd(20, 10); // a palette larger than the picture, an ignored chunk, an unknown method
         odd.palette(std::vector<uint8_t>(768, 40));
         odd.chunk(5, 0, 3, {1, 2, 3});
         // The frame buffers hold 200 bytes, 20 * 10, and have to follow if the picture's size
         // changes.
         odd.frame(jam::kMethodSelf, std::vector<uint8_t>(200, 7));
         odd.frame(jam::kMethodDelta, std::vector<uint8_t>(200, 9));
         odd.chunk(jam::kChunkFrame, 3, 200, std::vector<uint8_t>(200, 1));
         return std::vector<CorpusFile>{
             {"sample.jam", movie},
             {"odd.jam", odd.file()},
             {"sample-cut.jam", truncated(movie, movie.size() - 100)},
         };
     }},
    {"sag",
     [] {
         const std::vector<uint8_t> line = sagFile(22050, sagSquareWave(9000, 60, 5000));
         // A long format, an unknown chunk before it, and a stereo format that is refused.
         std::vector<uint8_t> longFormat = tadFormatBytes(soundPcmFormat(11025, 1, 16));
         // The format record takes 18 bytes, as in the stereo file below, so this adds 4 filler
         // bytes to reach the stated 22.
         longFormat.resize(22, 0x5A);
         // The data chunk states 40 bytes but only 10 are supplied, so its stated length runs past
         // the end of the file.
         const std::vector<uint8_t> odd =
             sagFileRaw({{"LIST", 3, {1, 2, 3}}, {"fmt ", 22, longFormat}, {"data", 40, {}}},
                        std::vector<uint8_t>(10, 0x97));
         const std::vector<uint8_t> stereo = sagFileRaw(
             {{"fmt ", 18, tadFormatBytes(soundPcmFormat(11025, 2, 16))}, {"data", 8, {}}}, {1, 2});
         return std::vector<CorpusFile>{
             {"line.sag", line},
             {"odd.sag", odd},
             {"stereo.sag", stereo},
             {"line-cut.sag", truncated(line, 30)},
         };
     }},
    {"inputscript", inputScriptSet},
    {"voicetable",
     [] {
         // The entries cover a number used twice, an entry with no data and a name of a single
         // letter.
         const std::vector<uint8_t> table =
             voiceTableFile({{7, "gencol04", {1, 2, 3, 4}}, {7, "gencol05", {}}, {126, "z", {255}}});
         return std::vector<CorpusFile>{
             {"lines.tab", table},
             {"lines-cut.tab", truncated(table, table.size() - 2)},
         };
     }},
};

} // namespace

// Replaces what *out held. For an unknown name it returns false and leaves *out as it was, which
// lets the caller report the name.
bool corpusFiles(const std::string& name, std::vector<CorpusFile>* out) {
    for (const CorpusSet& set : kSets) {
        if (name == set.name) {
            *out = set.build();
            return true;
        }
    }
    return false;
}

std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    for (const CorpusSet& set : kSets)
        names.emplace_back(set.name);
    return names;
}
