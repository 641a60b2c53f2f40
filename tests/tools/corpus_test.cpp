/*
 * Feeds the seed files of the fuzz corpus through the game's own loaders and parsers and checks
 * that the sound ones are taken and the spoilt ones turned away. A test asks corpusFiles for one
 * target's seeds as name and bytes, and a mark in the name, such as "-cut" or "-bad", decides
 * which outcome is expected. Loaders that report failure through the fatal path run with
 * refusedTrap installed, which turns a refusal into a Refused exception; the other parsers return
 * a result and an error text. Those loaders also work on global state, the memory pack above all,
 * so it is set up anew before each seed, and the trap is taken out at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

#include "game/audio/stream.h"
#include "game/audio/voicetable.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/levelcheck.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/player/player.h"
#include "game/render/text.h"
#include "platform/glide/glide.h"
#include "platform/sound/soundfile.h"
#include "tools/lib/bytewriter.h"
#include "game/audio/tadbank.h"
#include "tools/lib/corpus.h"
#include "game/shell/credits.h"
#include "platform/headless/headless.h"

namespace {

// A type of its own, so that EXPECT_THROW can tell a refusal through the fatal trap from any other
// exception, such as one thrown by the standard library.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throwing unwinds out of the loader, so the test goes on to the next seed. A null message becomes
// an empty text, because std::runtime_error must not be built from a null pointer.
void refusedTrap(const char* message, int) {
    throw Refused(message != nullptr ? message : "");
}

// The level file seeds load, except the cut ones, which are refused: the fuzzer starts on both sides.
TEST(Corpus, LevelFileSeedsLoadUnlessCut) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("levelfile", &files));
    ASSERT_FALSE(files.empty());
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("vuz_corpus_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    fatalSetTrap(refusedTrap);
    glideReset();
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        const std::string path = (dir / f.first).string();
        ASSERT_TRUE(writeFileBytes(path, f.second));
        // Every seed starts with an empty pack and the whole texture range free. Without this,
        // what earlier seeds loaded, or left half loaded when the trap threw, would still take up
        // room.
        memPackInit();
        textureMemoryStart = textureMemoryNext = 0;
        textureMemoryEnd = kGlideTextureMemoryBytes;
        const bool cut = f.first.find("-cut") != std::string::npos;
        // The extension picks the loader: a .dfx seed is a relocatable image, any other name a
        // texture pack. Wrapping the choice in a lambda lets both expectations below run the same
        // load.
        auto load = [&] {
            if (f.first.ends_with(".dfx")) {
                loadRelocatable(path.c_str());
            } else {
                loadTexturePack(path.c_str());
            }
        };
        if (cut) {
            EXPECT_THROW(load(), Refused);
        } else {
            EXPECT_NO_THROW(load());
        }
    }
    fatalSetTrap(nullptr);
    std::filesystem::remove_all(dir);
    // A target the corpus does not know must be reported as false, not passed off as a target
    // without seeds.
    EXPECT_FALSE(corpusFiles("no such target", &files));
}

TEST(Corpus, FontSeedsLoadUnlessCut) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("font", &files));
    ASSERT_FALSE(files.empty());
    const auto dir = std::filesystem::temp_directory_path() / ("vuz_corpus_font_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // loadFont takes no path, so the data directory is pointed at the temporary one. Each seed is
    // then written there under the one name font.3df, over the seed before it.
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.string().c_str());
    fatalSetTrap(refusedTrap);
    glideReset();
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        ASSERT_TRUE(writeFileBytes((dir / "font.3df").string(), f.second));
        memPackInit();
        textureMemoryStart = textureMemoryNext = 0;
        textureMemoryEnd = kGlideTextureMemoryBytes;
        if (f.first.find("-cut") != std::string::npos) {
            EXPECT_THROW(loadFont(), Refused);
        } else {
            EXPECT_NO_THROW(loadFont());
        }
    }
    memPackSetOutOfMemoryReport(nullptr);
    fatalSetTrap(nullptr);
    std::filesystem::remove_all(dir);
}

// The music track seeds decode to the tone they were made of, except the cut one.
TEST(Corpus, SoundFileSeedsDecodeUnlessCut) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("soundfile", &files));
    ASSERT_EQ(files.size(), 4u);
    const auto dir =
        std::filesystem::temp_directory_path() / ("vuz_corpus_sound_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        const std::string path = (dir / f.first).string();
        ASSERT_TRUE(writeFileBytes(path, f.second));
        PcmClip clip;
        std::string error;
        if (f.first.find("-cut") != std::string::npos) {
            EXPECT_FALSE(soundFileRead(path, clip, error));
            // The error must name the file, so that a refused track can be found from the message
            // alone.
            EXPECT_NE(error.find(path), std::string::npos);
        } else {
            ASSERT_TRUE(soundFileRead(path, clip, error)) << error;
            // The tone's known shape: 600 frames at 11025 a second, about 54 ms of stereo sound.
            EXPECT_EQ(clip.rate, 11025u);
            EXPECT_EQ(clip.channels, 2u);
            EXPECT_EQ(clip.frames(), 600u);
        }
    }
    std::filesystem::remove_all(dir);
}

// The whole-game targets start from files the load accepts (and, for each, one it refuses): the demo
// level and the hero's file pass every record check.
TEST(Corpus, GameSeedsPassTheRecordChecksUnlessCut) {
    const auto dir = std::filesystem::temp_directory_path() / ("vuz_corpus_game_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    fatalSetTrap(refusedTrap);
    // Pairs each target with the name of the root record its images are checked from.
    for (const auto& [target, root] : {std::pair{"level", "LevelHeader"}, std::pair{"hero", "ObjectDef"}}) {
        std::vector<CorpusFile> files;
        ASSERT_TRUE(corpusFiles(target, &files));
        for (const CorpusFile& f : files) {
            if (f.first == "sample.dfx") continue; // the level-file target's image: a relocation seed only
            SCOPED_TRACE(f.first);
            const std::string path = (dir / f.first).string();
            ASSERT_TRUE(writeFileBytes(path, f.second));
            memPackInit();
            if (f.first.find("-cut") != std::string::npos) {
                // The load is an argument inside the macro, so a cut seed may be refused either
                // while it is loaded or by the record check after it; both count.
                EXPECT_ANY_THROW(levelCheckOrRefuse(path.c_str(), root, loadRelocatable(path.c_str()),
                                                    gMemPack.marks[0].next - gMemPack.base));
                continue;
            }
            const Addr32 image = loadRelocatable(path.c_str());
            std::string reason;
            // The image's size is the distance from its start to the pack's next free byte: an
            // image at 0x1000 with next at 0x5000 is 0x4000 bytes. The load stands in a statement
            // of its own above, so next is read after it.
            EXPECT_TRUE(levelCheckImage(root, image, gMemPack.marks[0].next - image, &reason)) << reason;
        }
    }
    // For these two targets only the presence of seeds is checked here; none is parsed.
    std::vector<CorpusFile> files;
    EXPECT_TRUE(corpusFiles("tex3df", &files));
    EXPECT_FALSE(files.empty());
    EXPECT_TRUE(corpusFiles("worldtree", &files));
    EXPECT_FALSE(files.empty());
    fatalSetTrap(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace

TEST(Corpus, HeroFileSeedsBindUnlessCut) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("herofile", &files));
    ASSERT_FALSE(files.empty());
    const auto path =
        (std::filesystem::temp_directory_path() / ("vuz_corpus_hero_" + std::to_string(getpid()))).string();
    fatalSetTrap(refusedTrap);
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        ASSERT_TRUE(writeFileBytes(path, f.second));
        // Clears the hero bound from the previous seed, which could otherwise satisfy the player
        // check below.
        gameStateReset();
        memPackInit();
        // Load and bind run as one step, so a cut seed may be refused in either.
        const auto bind = [&] {
            const Addr32 image = loadRelocatable(path.c_str());
            playerBindHeroImage(path.c_str(), image, gMemPack.marks[gMemPack.level].next - image);
        };
        if (f.first.find("-cut") != std::string::npos) {
            EXPECT_THROW(bind(), Refused);
        } else {
            EXPECT_NO_THROW(bind());
            EXPECT_NE(playerStateOf(playerObject()), nullptr);
        }
    }
    fatalSetTrap(nullptr);
    gameStateReset();
    std::filesystem::remove(path);
}

// The sound bank seeds parse, except the cut one, which fails naming the entry it cuts.
TEST(Corpus, TadBankSeedsParseUnlessCut) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("tadbank", &files));
    ASSERT_FALSE(files.empty());
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        TadBank bank;
        std::string error;
        if (f.first.find("-cut") != std::string::npos) {
            EXPECT_FALSE(tadParse(f.second.data(), f.second.size(), &bank, &error));
            EXPECT_NE(error.find("entry 4"), std::string::npos) << error;
        } else {
            EXPECT_TRUE(tadParse(f.second.data(), f.second.size(), &bank, &error)) << error;
        }
    }
}

// The stream and voice-table seeds: the whole ones are accepted (the stereo stream is refused for its
// format), the cut ones refused.
TEST(Corpus, StreamAndVoiceTableSeedsParseUnlessCutOrStereo) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("sag", &files));
    ASSERT_EQ(files.size(), 4u);
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        SagSource source;
        source.openBytes(f.second.data(), f.second.size());
        SoundFormat format{};
        std::string why;
        const bool refused = f.first.find("-cut") != std::string::npos || f.first == "stereo.sag";
        // Comparing the two truths tests both directions at once: stereo.sag must give -1 (true
        // and true), a whole mono stream anything else (false and false).
        EXPECT_EQ(sagParseHeader(source, &format, &why) == -1, refused) << why;
    }
    ASSERT_TRUE(corpusFiles("voicetable", &files));
    // The vector still held the four stream seeds, so a count of 2 also shows that corpusFiles
    // replaces its contents.
    ASSERT_EQ(files.size(), 2u);
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.first);
        VoiceTable table;
        std::string error;
        EXPECT_EQ(voiceTableParse(f.second.data(), f.second.size(), &table, &error),
                  f.first.find("-cut") == std::string::npos)
            << error;
    }
}

// The credits seeds are read, except the one with a control character.
TEST(Corpus, CreditsSeedsParseUnlessBad) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("credits", &files));
    ASSERT_EQ(files.size(), 3u);
    // One list serves all the seeds, so a parse may start on a list that an earlier seed has
    // filled.
    auto list = std::make_unique<CreditsList>();
    for (const CorpusFile& f : files) {
        std::string error;
        const bool ok = creditsParse(f.second.data(), f.second.size(), list.get(), &error);
        EXPECT_EQ(ok, f.first.find("-bad") == std::string::npos) << f.first << ": " << error;
    }
}

namespace {

// The input-script seeds are the demo data's scripts, every one read, and odd ones on both sides of the
// reader: only the "bad-" seed is refused.
TEST(Corpus, InputScriptSeedsAreTheDemoScriptsAndParseUnlessBad) {
    std::vector<CorpusFile> files;
    ASSERT_TRUE(corpusFiles("inputscript", &files));
    std::set<std::string> names;
    for (const CorpusFile& f : files) {
        names.insert(f.first);
        std::vector<HeadlessEvent> events;
        std::string error;
        // Built from iterators, the string keeps the seed's full length even if it holds a zero
        // byte.
        const bool ok = headlessParseScript(std::string(f.second.begin(), f.second.end()), events, error);
        // Here the mark is a prefix, "bad-", and not a part further into the name as in the other
        // targets.
        EXPECT_EQ(ok, !f.first.starts_with("bad-")) << f.first << ": " << error;
        if (ok) {
            EXPECT_FALSE(events.empty()) << f.first;
        }
    }
    // Further seeds are allowed, but these five scripts must be among them.
    for (const char* demo : {"game.input", "loop.input", "exit.input", "junk1.input", "horror2.input"})
        EXPECT_TRUE(names.count(demo)) << demo;
}

} // namespace
