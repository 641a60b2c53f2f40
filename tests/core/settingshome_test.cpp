// The settings file stays where it is whatever the current folder: a relative XDG_CONFIG_HOME is
// ignored, a missing HOME is taken from the password database, and with no home at all the settings
// are kept in memory for the run, with one warning (on standard error and in the log), and nothing is
// written anywhere. Set and read through the game's registry calls and the real file layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/diag.h"
#include "game/core/registry.h"
#include "platform/sys/registry.h"
#include "support/fakesys.h"
#include "support/homeenv.h"
#include "support/logtext.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gWarnings;

class SettingsHome : public ::testing::Test {
  protected:
    void SetUp() override {
        regCloseKey();
        sysRegistryReset();
        gWarnings.clear();
        sysRegSetWarningSink([](const char* text) { gWarnings.emplace_back(text); });
        log = std::tmpfile();
        diagSetStream(log);
    }
    void TearDown() override {
        diagSetStream(nullptr);
        std::fclose(log);
        sysRegSetWarningSink(nullptr);
        regCloseKey();
        sysRegistryReset();
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sets InstallDir in one folder, then reads it back from another.
    static std::string setHereReadThere(const fs::path& here, const fs::path& there) {
        {
            const ScopedChdir in(here);
            const char value[] = "/games/vuz";
            EXPECT_EQ(regSetString("InstallDir", value, sizeof value), 1);
        }
        const ScopedChdir in(there);
        char back[256] = {};
        if (!regGetString("InstallDir", back, sizeof back)) return "(none)";
        return back;
    }

    TempDir home{"vuz_home"};
    TempDir database{"vuz_pwhome"};
    TempDir first{"vuz_cwd1"};
    TempDir second{"vuz_cwd2"};
    std::FILE* log = nullptr;
};

TEST_F(SettingsHome, TheFileStaysInTheHomeWhateverTheCurrentFolder) {
    using Var = std::optional<std::string>;
    const struct {
        const char* name;
        Var configVar, homeVar;
        bool inDatabaseHome; // else in the HOME folder
    } cases[] = {
        {"a relative XDG_CONFIG_HOME", "cfg", "HOME", false},
        {"a dot XDG_CONFIG_HOME", ".", "HOME", false},
        {"no HOME", std::nullopt, std::nullopt, true},
        {"a relative HOME", "cfg", ".", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".config");
        fs::remove_all(database.path() / ".config");
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.configVar);
        env.set("HOME", c.homeVar && *c.homeVar == "HOME" ? Var(home.str()) : c.homeVar);
        const ScopedPasswordHome passwords(database.str());
        const fs::path file =
            (c.inDatabaseHome ? database : home).path() / ".config" / "vuz" / "registry.txt";

        EXPECT_EQ(setHereReadThere(first.path(), second.path()), "/games/vuz");
        EXPECT_EQ(std::string(sysRegistryPath()), file.string());
        EXPECT_NE(read(file).find("InstallDir=sz:/games/vuz"), std::string::npos) << read(file);
        EXPECT_TRUE(namesIn(first.path()).empty()) << "written in the current folder";
        EXPECT_TRUE(namesIn(second.path()).empty());
        EXPECT_TRUE(gWarnings.empty()) << gWarnings.front();
        regCloseKey();
    }
}

TEST_F(SettingsHome, WithoutAHomeTheSettingsLastTheRunAndNothingIsWritten) {
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", "cfg");
    env.set("HOME", std::nullopt);
    const ScopedPasswordHome passwords("");

    EXPECT_EQ(setHereReadThere(first.path(), second.path()), "/games/vuz");
    {
        const ScopedChdir in(first.path());
        EXPECT_EQ(regSetDword("Width", 800), 1);
        uint32_t width = 0;
        EXPECT_EQ(regGetDword("Width", &width), 1);
        EXPECT_EQ(width, 800u);
    }
    EXPECT_TRUE(namesIn(first.path()).empty()) << "written in the current folder";
    EXPECT_TRUE(namesIn(second.path()).empty());
    EXPECT_TRUE(namesIn(database.path()).empty());
    // One warning for the whole run, however often the settings are read and set; the log has it too.
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("no home folder"), std::string::npos) << gWarnings[0];
    EXPECT_NE(gWarnings[0].find("kept in memory for this run only"), std::string::npos) << gWarnings[0];
    EXPECT_NE(logText(log).find(gWarnings[0]), std::string::npos) << logText(log);
}

} // namespace
