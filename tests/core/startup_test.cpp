/*
 * Runs the game's start-up against a fake system back-end and checks the globals it leaves: data
 * directory, file paths, boot level, loop state and texture memory. The base fixture resets game
 * and platform, points XDG_CONFIG_HOME at a temporary folder and turns fatal errors into
 * exceptions, so a test writes its settings file or sets its failures first, then starts the game
 * and looks at the result. The death tests put the headless back-end in place and take the trap
 * away, so that a child process shows the real exit code and error text. The data directory tests
 * also collect the registry's warnings and compare whole messages, down to the line of the
 * settings file.
 */
#include <gtest/gtest.h>

#include "support/glidestart.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/3dfx/glidestate.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/mainloop.h"
#include "game/core/registry.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/core/window.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "platform/headless/headless.h"
#include "platform/sys/registry.h"
#include "support/casenames.h"
#include "support/fakesys.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/tex3dfwriter.h"

namespace {

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGameAndPlatform(&backend);
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        // From here a fatal error reaches the test as a FatalExit with its message and exit code,
        // instead of ending the test process.
        fatalSetTrap(throwOnFatal);
    }
    void TearDown() override {
        fatalSetTrap(nullptr);
        fatalSetHooks({});
        // The back-end is a member of the fixture, so the platform has to let go of it before the
        // fixture is destroyed.
        sysSetBackend(nullptr);
    }
    void writeRegistry(const std::string& values) {
        std::filesystem::create_directories(config.path() / "vuz");
        std::ofstream(config.path() / "vuz" / "registry.txt") << "[SOFTWARE\\Brimvale\\Vuz2\\1.00]\n"
                                                              << values;
    }

    TempDir config{"vuz_startup_config"};
    FakeBackend backend;
};

struct DataDirectoryCase {
    const char* name;
    const char* registry; // lines of the settings file
    // Null when no directory is given on the command line.
    const char* commandLine;
    const char* expected;
};

class DataDirectory : public Startup, public ::testing::WithParamInterface<DataDirectoryCase> {};

TEST_P(DataDirectory, ComesFromTheCommandLineThenTheRegistryThenTheDefault) {
    const DataDirectoryCase& c = GetParam();
    writeRegistry(c.registry);
    startup(c.commandLine);
    EXPECT_STREQ(dataDirectory, c.expected);
    // The game joins its paths with backslashes whatever the directory looks like: /srv/vuz gives
    // /srv/vuz\level\map7.dfx. The level is map7 because no boot level was set.
    const std::string dir = c.expected;
    EXPECT_EQ(heroModelPath, dir + "\\vuz.dfx");
    EXPECT_EQ(gGameState->levelImagePath, dir + "\\level\\map7.dfx");
    EXPECT_EQ(gGameState->texturePackPath, dir + "\\level\\map7.vfx");
    EXPECT_EQ(gGameState->soundBankPath, dir + "\\audio\\map7.tad");
}

// A value of the wrong type does not stop the start: dword:7 leads to the same default as no
// value. In the last case both sources are valid and the command line wins.
INSTANTIATE_TEST_SUITE_P(
    Table, DataDirectory,
    ::testing::Values(DataDirectoryCase{"NoValue", "", nullptr, "\\Program Files\\Brimvale\\Vuz23dfx_demo"},
                      DataDirectoryCase{"Registry", "InstallDir=sz:/srv/vuz\n", nullptr, "/srv/vuz"},
                      DataDirectoryCase{"OtherTypeCountsAsMissing", "InstallDir=dword:7\n", nullptr,
                                        "\\Program Files\\Brimvale\\Vuz23dfx_demo"},
                      DataDirectoryCase{"CommandLineFirst", "InstallDir=sz:/srv/vuz\n", "/home/me/vuz",
                                        "/home/me/vuz"}),
    [](const auto& info) { return std::string(info.param.name); });

// One slash and 254 letters make 255 characters, the longest InstallDir the settings accept as
// well. The paths built from it are longer still: 255 + 8 = 263 for the hero model and 255 + 15 =
// 270 for the level files, so a path buffer of the directory's own size would cut them.
TEST_F(Startup, DataDirectoryOf255CharactersGivesWholePaths) {
    const std::string dir = "/" + std::string(254, 'd');
    startup(dir.c_str());
    EXPECT_EQ(dataDirectory, dir);
    EXPECT_EQ(heroModelPath, dir + "\\vuz.dfx");
    EXPECT_EQ(gGameState->levelImagePath, dir + "\\level\\map7.dfx");
    EXPECT_EQ(gGameState->soundBankPath, dir + "\\audio\\map7.tad");
}

TEST_F(Startup, ABootLevelTakesThePlaceOfTheTitle) {
    ASSERT_TRUE(startupSetBootLevel("horror4"));
    startup("/data");
    EXPECT_STREQ(gGameState->levelImagePath, "/data\\level\\horror4.dfx");
    EXPECT_STREQ(gGameState->texturePackPath, "/data\\level\\horror4.vfx");
    EXPECT_STREQ(gGameState->soundBankPath, "/data\\audio\\horror4.tad");
    // Puts the front end back, so that the chosen level does not carry over into another test.
    startupSetBootLevel(kFrontEndLevel);
}

// A boot level runs with the number the level table gives its name, whatever the name's case (as
// files are found); the front end and a name outside the table have none. No level ran before it.
// Only a name outside the table, other than the front end's, is worth a word to the player.
struct BootNumberCase {
    const char* name;
    const char* level;
    // The row in the level table, or 0xFF for no level number.
    uint8_t number;
    bool noted;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const BootNumberCase& c, std::ostream* os) {
    *os << c.name;
}

class BootLevelNumber : public Startup, public ::testing::WithParamInterface<BootNumberCase> {};

TEST_P(BootLevelNumber, IsTheLevelTablesRow) {
    const BootNumberCase& c = GetParam();
    ASSERT_TRUE(startupSetBootLevel(c.level));
    startup("/data");
    EXPECT_EQ(gGameState->currentLevel, c.number);
    EXPECT_EQ(gGameState->previousLevel, 0xFF);
    // The note is a function of the name alone; it is asked for here after the start, and quotes
    // the name as it was given.
    const std::string note = startupBootLevelNote(c.level);
    if (c.noted) {
        EXPECT_EQ(note,
                  "\"" + std::string(c.level) +
                      "\" is no level of the game (its level table has no such name): it runs with no level "
                      "number, and the pause menu does not open there");
    } else {
        EXPECT_EQ(note, "");
    }
    startupSetBootLevel(kFrontEndLevel);
}

// HORROR2 finds row 2 and Circuit5 row 3, so case does not count. The whole name must match:
// horror22 begins with the name of a row and still gets 0xFF. Both map7 and map8 have no number,
// but map7 is the front end, so just map8 gets a note.
INSTANTIATE_TEST_SUITE_P(Table, BootLevelNumber,
                         ::testing::Values(BootNumberCase{"FirstRow", "looney30", 0, false},
                                           BootNumberCase{"Corridor", "horror4", 1, false},
                                           BootNumberCase{"Capitals", "HORROR2", 2, false},
                                           BootNumberCase{"MixedCase", "Circuit5", 3, false},
                                           BootNumberCase{"Hub", "map5", 30, false},
                                           BootNumberCase{"FrontEnd", "map7", 0xFF, false},
                                           BootNumberCase{"FrontEndInCapitals", "MAP7", 0xFF, false},
                                           BootNumberCase{"Ending", "map8", 0xFF, true},
                                           BootNumberCase{"OutsideTheTable", "corridor", 0xFF, true},
                                           BootNumberCase{"RowNameWithMore", "horror22", 0xFF, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootLevel, RefusesNamesThatAreNotALevelFile) {
    for (const char* bad :
         {"", "level/map5", "..\\map5", "c:map5", "a234567890123456789012345678901234567890"}) {
        EXPECT_FALSE(startupSetBootLevel(bad)) << bad;
        EXPECT_STREQ(startupBootLevel(), kFrontEndLevel) << "a refused name changes nothing";
    }
    EXPECT_TRUE(startupSetBootLevel("map5"));
    EXPECT_STREQ(startupBootLevel(), "map5");
    // Null is accepted and goes back to the front end, unlike the empty string, which is refused.
    // It also undoes the map5 set just above.
    EXPECT_TRUE(startupSetBootLevel(nullptr));
    EXPECT_STREQ(startupBootLevel(), kFrontEndLevel) << "none: the title";
}

TEST_F(Startup, SetsTheGameStateAndTheLoopForBoot) {
    // With every bit set beforehand, the check below shows that start-up assigns the flags; merely
    // adding its own bit would leave the others on.
    gGameState->stateFlags = 0xFFFFFFFF;
    startup("/d");
    EXPECT_EQ(gGameState->stateFlags, uint32_t(STATE_NORMAL_PLAY));
    EXPECT_EQ(gGameState->currentLevel, 0xFF);
    EXPECT_EQ(gGameState->previousLevel, 0xFF);
    EXPECT_EQ(gGameState->lives, 5);
    EXPECT_EQ(gLoopState.state, LOOP_BOOT);
    EXPECT_EQ(gLoopState.previousState, 0);
    EXPECT_EQ(gLoopState.quit, 0);
    EXPECT_EQ(backend.windowsCreated, 1);
    EXPECT_TRUE(sysWindowExists());

    EXPECT_NE(screenClearPacket, 0u);
}

TEST_F(Startup, OpensTheBoardAndSetsItsFixedStateInOrder) {
    // Tracing has to be on before the start, or the opening calls would be missing from the list.
    glideTraceEnable(true);
    startup("/d");
    std::vector<std::string> expected = {
        "grGlideInit()",
        "grSstQueryHardware()", // the hardware report's query
        "grSstQueryHardware()", // start-up's own
        "grSstSelect(0)",
        "grSstWinOpen(0,3,3,0,0,2,0)", // 512 x 384, 75 Hz, two colour buffers, no auxiliary buffer
    };
    // The state calls come straight after the window is opened. The trace is compared whole, so an
    // extra, missing or reordered call fails the test.
    expected.insert(expected.end(), kGlideStartStateTrace.begin(), kGlideStartStateTrace.end());
    EXPECT_EQ(glideTrace(), expected);
    EXPECT_EQ(textureMemoryStart, grTexMinAddress(GR_TMU0));
    // Nothing has been placed in texture memory yet: the next free address is still the start.
    EXPECT_EQ(textureMemoryNext, textureMemoryStart);
    EXPECT_EQ(textureMemoryEnd, grTexMaxAddress(GR_TMU0));
}

struct StartupFailureCase {
    const char* name;
    bool glidePresent;
    bool queryFails;
    bool openFails;
    const char* message;
    // Tells whether the failure comes before or after the game's window is made.
    bool windowCreated;
};

class StartupFailure : public Startup, public ::testing::WithParamInterface<StartupFailureCase> {};

TEST_P(StartupFailure, EndsWithItsMessage) {
    const StartupFailureCase& c = GetParam();
    backend.glidePresent = c.glidePresent;
    glideSimulateFailure(c.queryFails, c.openFails);
    try {
        startup("/d");
        // FAIL returns from the test, so the window count below is looked at after a fatal error
        // and not after a start that wrongly succeeds.
        FAIL() << "no fatal error";
    } catch (const FatalExit& e) {
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.exitCode, 1);
    }
    EXPECT_EQ(backend.windowsCreated, c.windowCreated ? 1 : 0);
}

// The missing library and the failed query end the run before a window exists. The board's screen
// is opened on a window already made, so that case counts one.
INSTANTIATE_TEST_SUITE_P(
    Table, StartupFailure,
    ::testing::Values(
        StartupFailureCase{
            "NoGlideLibrary", false, false, false,
            "Error: Unable to load glide2x.dll\nThis game requires Glide version 2.1 or higher.", false},
        StartupFailureCase{"HardwareQuery", true, true, false, "main: grSstQueryHardware failed!", false},
        StartupFailureCase{"BoardScreen", true, false, true, "main: grSstOpen failed!", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The real fatal routine on the headless back-end, in a child process.
class StartupDeathTest : public Startup {
  protected:
    // The base set-up comes first because it installs the trap and the fake back-end that are
    // replaced here. In the "threadsafe" style the child starts the test program anew and runs the
    // test from its beginning, so the set-up and the lines before EXPECT_EXIT run in both
    // processes.
    void SetUp() override {
        Startup::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // EXPECT_EXIT needs the process to end; with the trap in place the fatal error would throw
        // instead.
        fatalSetTrap(nullptr);
        sysSetBackend(&headless);
    }
    HeadlessBackend headless;
};

TEST_F(StartupDeathTest, FatalErrorShowsTheBoxAndExitsWith1) {
    startup("/d");
    // The pattern is matched against the child's standard error and anchored at both ends, so
    // other output there fails the test too.
    EXPECT_EXIT(fatalError("Unable to load %s.", "x.dfx"), ::testing::ExitedWithCode(1),
                "^Vuz: Enter the Mirlo: Unable to load x.dfx.\n$");
}

// A null format is the quiet way out: code 0 and nothing on standard error.
TEST_F(StartupDeathTest, FatalErrorWithoutFormatExitsWith0AndShowsNoBox) {
    startup("/d");
    EXPECT_EXIT(fatalError(nullptr), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(StartupDeathTest, HeadlessRunWithoutDataEndsSayingWhatIsMissingAndHowToGiveTheDirectory) {
    const std::string dir = "/nonexistent/vuz data";
    // The parent builds this pattern and the child the message, each with a settings folder of its
    // own, so just the fixed end of that path is matched.
    EXPECT_EXIT(WinMain(dir.c_str()), ::testing::ExitedWithCode(1),
                "^Vuz: Enter the Mirlo: No game data: \"" + dir +
                    "\" does not exist\\.\nIt was given with --data; give another with --data DIR, or as "
                    "InstallDir in .*/vuz/registry\\.txt\\.\n$");
}

TEST_F(StartupDeathTest, HeadlessRunReachesTheLevelLoadAndEndsNamingTheFirstMissingLevelFile) {
    // The death test runs this body again in its child: the directory needs a name both agree on.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "vuz_startup_hero_only";
    std::filesystem::create_directories(data);
    const std::vector<uint8_t> bytes = heroModelFile(referenceHeroSpec());
    // Written in another case than the game names it: the file layer finds it all the same.
    std::ofstream(data / "VUZ.DFX", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // With the hero model and the font both present the run passes the data directory's check and
    // loads on, until the level's files are wanted.
    ASSERT_TRUE(writeFileBytes((data / "font.3df").string(), tex3dfBytes(tex3dfFont(kDemoFontGlyphs))));
    const std::string dir = data.string();
    // Start-up builds this path with backslashes; the message shows it with forward ones.
    EXPECT_EXIT(WinMain(dir.c_str()), ::testing::ExitedWithCode(1),
                "^Vuz: Enter the Mirlo: Unable to load " + dir +
                    "/level/map7\\.vfx\\. Cannot open: No such file or directory\\.\n$");
    // Reached in the parent alone, once the child has ended inside WinMain.
    std::filesystem::remove_all(data);
}

// Takes the place of the model loader, since the start file in the test below holds a single
// letter and is no model.
Addr32 noHeroModel(const char*) {
    return 0;
}

TEST_F(Startup, CloseEndsTheRunAfterThePassThenShutsTheBoardDown) {
    // Starts from the default services and replaces just the two that would read the dummy start
    // files.
    LoopServices services = loopDefaultServices();
    services.loadRelocatable = noHeroModel;
    services.loadFont = [] {};
    loopSetServices(services);
    // Queued before the run, so the close request is waiting when the loop first reads its
    // messages; the boot pass still completes before the loop leaves.
    backend.queue.push_back({WM_CLOSE, 0, 0});
    // The start files need only be there for the data directory's check.
    TempDir data("vuz_startup_close");
    for (const char* name : kDataDirectoryStartFiles)
        std::ofstream(data.path() / name) << "x";
    glideTraceEnable(true);
    EXPECT_EQ(WinMain(data.str().c_str()), 0);
    // The services were set for the whole program, so the defaults go back before the checks, one
    // of which can end the test early.
    loopSetServices(loopDefaultServices());
    EXPECT_EQ(gLoopState.previousState, LOOP_BOOT); // the boot pass ran
    EXPECT_EQ(gLoopState.state, LOOP_LEAVE_3D);
    ASSERT_FALSE(glideTrace().empty());
    EXPECT_EQ(glideTrace().back(), "grGlideShutdown()");
}

TEST_F(Startup, AssertionReportEndsWithTheSourceNameAndLine) {
    startup("/d");
    try {
        // The report keeps what follows the last backslash of the path.
        assertFailed("C:\\src\\game\\core\\mempack.c", 42);
        FAIL() << "no fatal error";
    } catch (const FatalExit& e) {
        EXPECT_STREQ(e.what(), "Failed Assertion: mempack.c, line 42");
    }
}

// The data directory's check, before anything is loaded: the message names the directory as it was
// given (never with the game's backslashes added), what is missing, where the directory came from and
// how to give another.
class DataCheck : public Startup {
  protected:
    // The base set-up names the settings folder first; closing the key and resetting the registry
    // then makes the next read start afresh from this test's file.
    void SetUp() override {
        Startup::SetUp();
        regCloseKey();
        sysRegistryReset();
        warnings.clear();
        sysRegSetWarningSink([](const char* text) { warnings.emplace_back(text); });
    }
    void TearDown() override {
        sysRegSetWarningSink(nullptr);
        regCloseKey();
        sysRegistryReset();
        Startup::TearDown();
    }
    // The fatal message of the check, or "" when it passes.
    std::string check(const char* commandLine) {
        // Relies on the trap set by the base fixture: the check reports a failure as a fatal
        // error, which is caught here and handed back as text.
        try {
            checkDataDirectory(commandLine);
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.exitCode, 1);
            return e.what();
        }
        return "";
    }
    // One letter is enough, because the check looks for the files and does not read them as a
    // model or a font.
    void touch(const std::string& name) { std::ofstream(data.path() / name) << "x"; }
    // The path as the messages give it, whether or not the file has been written.
    std::string settings() const { return (config.path() / "vuz" / "registry.txt").string(); }

    TempDir data{"vuz_datacheck"};
    // Static because the warning callback captures nothing and so cannot reach a fixture object;
    // it outlives each test and has to be cleared in SetUp.
    static inline std::vector<std::string> warnings;
};

TEST_F(DataCheck, ADirectoryWithTheStartFilesPassesWhateverTheirCase) {
    touch("VUZ.DFX");
    touch("Font.3df");
    EXPECT_EQ(check(data.str().c_str()), "");
    EXPECT_EQ(backend.windowsCreated, 0);
}

TEST_F(DataCheck, AnEmptyDirectoryGivenOnTheCommandLineNamesBothFilesAsTyped) {
    // The trailing slash has to come back in the message, which shows that the directory is quoted
    // without being tidied.
    const std::string typed = data.str() + "/";
    EXPECT_EQ(check(typed.c_str()),
              "No game data: \"" + typed +
                  "\" lacks vuz.dfx and font.3df.\nIt was given with --data; give another "
                  "with --data DIR, or as InstallDir in " +
                  settings() + ".");
}

TEST_F(DataCheck, SomethingElseThanAFolderIsSaidToBeNoFolderOfGameData) {
    touch("vuz.dfx");
    const std::string fifo = data.str() + "/pipe";
    // A pipe exists but is neither a file nor a folder, hence its own wording. Opening one to read
    // normally waits for a writer, so a check that opened the path could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string how =
        ".\nIt was given with --data; give another with --data DIR, or as InstallDir in " + settings() + ".";
    // The file found whatever the case it is typed in, as every game path is.
    EXPECT_EQ(check((data.str() + "/VUZ.DFX").c_str()),
              "No game data: \"" + data.str() + "/VUZ.DFX\" is a file, not a folder of game data" + how);
    EXPECT_EQ(check(fifo.c_str()), "No game data: \"" + fifo + "\" is not a folder of game data" + how);
    // A path that goes on below a file counts as one that does not exist.
    EXPECT_EQ(check((data.str() + "/vuz.dfx/inside").c_str()),
              "No game data: \"" + data.str() + "/vuz.dfx/inside\" does not exist" + how);
}

TEST_F(DataCheck, ADirectoryFromTheSettingsFileNamesItsLine) {
    touch("vuz.dfx");
    writeRegistry("; mine\nInstallDir=sz:" + data.str() + "\n");
    EXPECT_EQ(check(nullptr), "No game data: \"" + data.str() + "\" lacks font.3df.\nIt is InstallDir in " +
                                  settings() + " line 3; change it there, or give --data DIR.");
}

TEST_F(DataCheck, TheDefaultSaysTheSettingsFileGaveNone) {
    EXPECT_EQ(check(nullptr),
              "No game data: \"\\Program Files\\Brimvale\\Vuz23dfx_demo\" does not exist.\nIt is "
              "the default, since " +
                  settings() + " gives no usable InstallDir; set InstallDir there, or give --data DIR.");
    // A setting that is simply absent is no cause for a warning; an unusable one is, as the next
    // tests show.
    EXPECT_TRUE(warnings.empty());
}

struct BadInstallDirCase {
    const char* name;
    std::string line;
    // The middle of the warning, between "InstallDir" and the words about the default.
    const char* why;
};

class BadInstallDir : public DataCheck, public ::testing::WithParamInterface<BadInstallDirCase> {};

TEST_P(BadInstallDir, WarnsNamingTheFileAndLineAndTheDefaultIsUsed) {
    writeRegistry(GetParam().line + "\n");
    startup(nullptr);
    EXPECT_STREQ(dataDirectory, kDefaultDataDirectory);
    EXPECT_EQ(warnings, std::vector<std::string>{settings() + " line 2: InstallDir " + GetParam().why +
                                                 "; the default data directory is used"});
}

// The long value is a slash and 255 letters, 256 characters in all, one more than the longest
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInstallDir,
    ::testing::Values(BadInstallDirCase{"Dword", "InstallDir=dword:7", "is not a string (sz:)"},
                      BadInstallDirCase{"Bytes", "InstallDir=hex(3):2f 74", "is not a string (sz:)"},
                      BadInstallDirCase{"LongerThan255", "InstallDir=sz:/" + std::string(255, 'd'),
                                        "is longer than 255 characters"},
                      BadInstallDirCase{"Empty", "InstallDir=sz:", "is empty"},
                      BadInstallDirCase{"ControlCharacters", "InstallDir=sz:/srv/\x01\x02",
                                        "holds control characters"}),
    CaseName());

} // namespace
