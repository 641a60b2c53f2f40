// A damaged level image, texture pack or font ends the game with a message that names the file as the
// system names it (with '/', the names as found on disk) and says what is wrong with it, after the
// system's own text. The files are found the way the game asks for them: backslashes, another case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/fatal.h"
#include "game/core/levelfile.h"
#include "game/render/text.h"
#include "support/fatal_trap.h"
#include "support/levelloadfixture.h"
#include "support/logtext.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/demodata.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

namespace fs = std::filesystem;

enum class File { LevelImage, TexturePack, Font };
enum class Damage { Empty, Cut, Missing, Looping, OutOfRange, Folder };

struct Case {
    const char* name;
    File file;
    Damage damage;
    std::string reason; // what the message must say is wrong
};

// The font's bytes with its aspect line naming a ratio the board does not have.
std::vector<uint8_t> fontWithBadAspect(std::vector<uint8_t> bytes) {
    const std::string key = "aspect ratio: ";
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    EXPECT_NE(at, bytes.end());
    at += long(key.size());
    *at = '5'; // "4 1" becomes "5 1"
    return bytes;
}

class DamagedFiles : public LevelLoadFixture {
  protected:
    DamagedFiles() : LevelLoadFixture("vuz_damaged") {}

    // The files on disk, in another case than the game asks for them.
    fs::path levelFolder() const { return dir.path() / "Level"; }
    fs::path onDisk(File f) const {
        switch (f) {
        case File::LevelImage:
            return levelFolder() / "HORROR4.DFX";
        case File::TexturePack:
            return levelFolder() / "HORROR4.VFX";
        case File::Font:
            break;
        }
        return dir.path() / "Font.3df";
    }
    // The path the message must name: the file as found; a missing one as the game wrote its name.
    std::string named(const Case& c) const {
        if (c.damage != Damage::Missing) return onDisk(c.file).string();
        const char* asked[] = {"horror4.dfx", "horror4.vfx"};
        return c.file == File::Font ? (dir.path() / "font.3df").string()
                                    : (levelFolder() / asked[int(c.file)]).string();
    }

    // A relocatable file's header: the relocation count and table, in whole 2048-byte blocks.
    static uint32_t headerBytes(const std::vector<uint8_t>& image) {
        return (rd32(image.data()) + 512) / 512 * 2048;
    }

    std::vector<uint8_t> sound(File f) const {
        switch (f) {
        case File::LevelImage:
            return levelImageFile(demoLevelSpec());
        case File::TexturePack:
            return demoTexturePackFile();
        case File::Font:
            break;
        }
        return tex3dfBytes(tex3dfFont(kDemoFontGlyphs));
    }

    void lay(const Case& c) {
        fs::remove_all(levelFolder());
        fs::remove_all(onDisk(File::Font));
        fs::create_directories(levelFolder());
        for (File f : {File::LevelImage, File::TexturePack, File::Font})
            ASSERT_TRUE(writeFileBytes(onDisk(f).string(), sound(f)));
        const fs::path path = onDisk(c.file);
        std::vector<uint8_t> bytes = sound(c.file);
        switch (c.damage) {
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::Cut:
            // The level image one byte short of its header; the pack and the font one byte short.
            bytes.resize(c.file == File::LevelImage ? headerBytes(bytes) - 1 : bytes.size() - 1);
            break;
        case Damage::Missing:
            fs::remove(path);
            return;
        case Damage::Looping:
            fs::remove(path);
            fs::create_symlink(path.filename(), path); // a link to itself
            return;
        case Damage::OutOfRange:
            if (c.file == File::LevelImage) wr32(&bytes[4], 0xFFFFFFF0u); // the first relocation
            if (c.file == File::TexturePack) wr32(&bytes[4 + texrec::kTexelBytes], 0xFFFFFFF0u);
            if (c.file == File::Font) bytes = fontWithBadAspect(bytes);
            break;
        case Damage::Folder:
            fs::remove(path);
            fs::create_directory(path);
            return;
        }
        ASSERT_TRUE(writeFileBytes(path.string(), bytes));
    }

    // Loads as the game does: the level's two files by the paths it builds, or the font.
    static void load(File f) {
        if (f == File::Font) {
            loadFont();
            return;
        }
        const std::string level = std::string(dataDirectory) + "\\level\\horror4";
        memPackPush();
        loadLevel((level + ".dfx").c_str(), (level + ".vfx").c_str(), gGameState);
    }
};

TEST_F(DamagedFiles, EachKindIsNamedWithSlashesAndSaysWhatIsWrong) {
    const uint32_t header = headerBytes(sound(File::LevelImage));
    const std::string cutImage =
        std::to_string(header - 1) + " bytes, shorter than its " + std::to_string(header) + "-byte header";
    const Case cases[] = {
        {"empty image", File::LevelImage, Damage::Empty, "The file is empty"},
        {"cut image", File::LevelImage, Damage::Cut, cutImage},
        {"missing image", File::LevelImage, Damage::Missing, "No such file or directory"},
        {"looping image", File::LevelImage, Damage::Looping, "Too many levels of symbolic links"},
        {"relocation out of range", File::LevelImage, Damage::OutOfRange,
         "elocation 0 names offset 4294967280"},
        {"folder for the image", File::LevelImage, Damage::Folder, "a directory"},
        {"empty pack", File::TexturePack, Damage::Empty, "The file is empty"},
        {"cut pack", File::TexturePack, Damage::Cut, "run past the end of the file"},
        {"missing pack", File::TexturePack, Damage::Missing, "No such file or directory"},
        {"looping pack", File::TexturePack, Damage::Looping, "Too many levels of symbolic links"},
        {"texels out of range", File::TexturePack, Damage::OutOfRange,
         "4294967280 texel bytes run past the end"},
        {"folder for the pack", File::TexturePack, Damage::Folder, "a directory"},
        {"empty font", File::Font, Damage::Empty, "the file is empty"},
        {"cut font", File::Font, Damage::Cut, "the file is cut short"},
        {"missing font", File::Font, Damage::Missing, "No such file or directory"},
        {"looping font", File::Font, Damage::Looping, "Too many levels of symbolic links"},
        {"font aspect out of range", File::Font, Damage::OutOfRange, "aspect ratio 5 1"},
        {"folder for the font", File::Font, Damage::Folder, "a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        ASSERT_EQ(ftruncate(fileno(log), 0), 0);
        memPackInit();
        const std::string message = expectFatal([&] { load(c.file); }).message;
        const std::string lead = c.file == File::Font ? "Cannot load font\n" + named(c) + ": "
                                                      : "Unable to load " + named(c) + ". ";
        EXPECT_EQ(message.rfind(lead, 0), 0u) << message;
        EXPECT_NE(message.find(c.reason, lead.size()), std::string::npos) << message;
        EXPECT_EQ(message.back(), '.') << message;
        EXPECT_EQ(message.find('\\'), std::string::npos) << message;
        // The log says the same, by the same name.
        EXPECT_NE(logText(log).find(named(c) + ": "), std::string::npos) << logText(log);
    }
}

} // namespace
