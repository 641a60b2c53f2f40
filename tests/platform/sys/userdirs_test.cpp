// Where the user's folders are: a base-directory variable only when it is an absolute path, else the
// folder under the home; the home from HOME when it is an absolute path, else the password database.
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "platform/sys/userdirs.h"
#include "support/homeenv.h"

namespace {

using Var = std::optional<std::string>;

TEST(UserFolders, VariablesCountOnlyAsAbsolutePathsAndTheHomeComesFromTheDatabaseWithoutHome) {
    const struct {
        const char* name;
        Var configVar, dataVar, home;
        std::string database; // the password database's home ("" none)
        std::string config, data;
    } cases[] = {
        {"absolute variables", "/x/cfg", "/x/share", "/h", "/pw", "/x/cfg", "/x/share"},
        {"relative variables are ignored", "cfg/vuz", "share", "/h", "/pw", "/h/.config", "/h/.local/share"},
        {"dot variables are ignored", ".", "./share", "/h", "/pw", "/h/.config", "/h/.local/share"},
        {"empty variables are ignored", "", "", "/h", "/pw", "/h/.config", "/h/.local/share"},
        {"no HOME: the database's home", std::nullopt, std::nullopt, std::nullopt, "/pw", "/pw/.config",
         "/pw/.local/share"},
        {"an empty HOME: the database's", std::nullopt, std::nullopt, "", "/pw", "/pw/.config",
         "/pw/.local/share"},
        {"a relative HOME: the database's", "rel", std::nullopt, ".", "/pw", "/pw/.config",
         "/pw/.local/share"},
        {"no home at all", "rel", std::nullopt, std::nullopt, "", "", ""},
        {"a relative home in the database is none", std::nullopt, std::nullopt, std::nullopt, "pw", "", ""},
        {"absolute variables need no home", "/x/cfg", "/x/share", std::nullopt, "", "/x/cfg", "/x/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.configVar);
        env.set("XDG_DATA_HOME", c.dataVar);
        env.set("HOME", c.home);
        const ScopedPasswordHome database(c.database);
        EXPECT_EQ(sysConfigHome(), c.config);
        EXPECT_EQ(sysDataHome(), c.data);
    }
}

// The real password database: without HOME the home is the user's entry there.
TEST(UserFolders, WithoutHomeTheUsersEntryInThePasswordDatabaseGivesIt) {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no home in the password database";
    const std::string home = entry->pw_dir;
    ScopedEnv env;
    env.set("HOME", std::nullopt);
    env.set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(sysUserHome(), home);
    EXPECT_EQ(sysConfigHome(), home + "/.config");
}

} // namespace
