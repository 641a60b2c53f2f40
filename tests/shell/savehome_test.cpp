// Where saves go when the data directory cannot take them: $XDG_DATA_HOME/vuz/saves only when the
// variable is an absolute path, else under the home, which without HOME is the password database's;
// never a folder that moves with the current folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "game/shell/savefile.h"
#include "shell/savefolder_fixture.h"
#include "support/fakesys.h"
#include "support/homeenv.h"

namespace {

namespace fs = std::filesystem;
using Var = std::optional<std::string>;

using SaveHome = SaveFolderTest;

TEST_F(SaveHome, TheFallbackFolderFollowsTheHomeNotTheCurrentFolder) {
    TempDir home{"vuz_save_home"};
    TempDir database{"vuz_save_pwhome"};
    TempDir cwd{"vuz_save_cwd"};
    const struct {
        const char* name;
        Var dataVar, homeVar;
        bool inDatabaseHome;
    } cases[] = {
        {"a relative XDG_DATA_HOME", "share", "HOME", false},
        {"no HOME", std::nullopt, std::nullopt, true},
        {"a relative HOME", "share", ".", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path() / ".local");
        fs::remove_all(database.path() / ".local");
        ScopedEnv env;
        env.set("XDG_DATA_HOME", c.dataVar);
        env.set("HOME", c.homeVar && *c.homeVar == "HOME" ? Var(home.str()) : c.homeVar);
        const ScopedPasswordHome passwords(database.str());
        // A data directory that cannot take files: one that is not there.
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", (dir / "cd-rom").c_str());
        saveDirectoryReset();
        const fs::path saves =
            (c.inDatabaseHome ? database : home).path() / ".local" / "share" / "vuz" / "saves";
        const ScopedChdir in(cwd.path());
        EXPECT_EQ(std::string(saveDirectory()), saves.string());
        char path[kPathLength];
        savePath("VUZ200A.VUZ", path, sizeof path);
        EXPECT_EQ(saveGameWrite(nullptr, gs, path), 1);
        EXPECT_TRUE(fs::exists(saves / "VUZ200A.VUZ"));
        EXPECT_TRUE(namesIn(cwd.path()).empty()) << "written in the current folder";
    }
}

} // namespace
