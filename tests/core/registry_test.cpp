/*
 * Checks the game's registry functions and the text file that holds their values. Each test points
 * XDG_CONFIG_HOME at its own temporary directory, then either writes the file by hand and reads it
 * through the functions, or the other way round. The game's functions return 1 or 0, while the
 * lower sysReg layer returns Windows error codes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/core/registry.h"
#include "platform/sys/registry.h"
#include "support/fakesys.h"

namespace {

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        // Closes a key that may still be open from before, now that the configuration directory
        // has changed.
        regCloseKey();
    }
    void TearDown() override { regCloseKey(); }
    std::filesystem::path file() const { return config.path() / "vuz" / "registry.txt"; }
    // Replaces the whole file with the game's key and the given lines. The stream is a temporary,
    // so the file is closed and complete when the function returns.
    void write(const std::string& values) {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file()) << "[SOFTWARE\\Brimvale\\Vuz2\\1.00]\n" << values;
    }
    std::string contents() const {
        std::ifstream in(file());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir config{"vuz_registry"};
};

// One line of the file and what each reader should make of it. The text and dword fields are
// compared only where the matching result is 1.
struct TypeCase {
    const char* name;
    const char* line;
    int stringResult;
    const char* text;
    int dwordResult;
    uint32_t dword;
};

class RegistryTypes : public Registry, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(RegistryTypes, ReadersAcceptOnlyTheirOwnType) {
    const TypeCase& c = GetParam();
    write(std::string(c.line) + "\n");
    // The size of 16 sets the limit for the two cases about long strings.
    char buffer[16] = "unchanged";
    EXPECT_EQ(regGetString("Value", buffer, sizeof buffer), c.stringResult);
    if (c.stringResult) {
        EXPECT_STREQ(buffer, c.text);
    }
    uint32_t n = 0xDEADBEEF;
    EXPECT_EQ(regGetDword("Value", &n), c.dwordResult);
    if (c.dwordResult) {
        EXPECT_EQ(n, c.dword);
    }
}

// A dword has to be exactly four bytes long, lowest byte first, so 78 56 34 12 reads as 0x12345678
// while two or eight bytes are refused. Binary data is accepted by neither reader.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryTypes,
    ::testing::Values(TypeCase{"String", "Value=sz:/srv/vuz", 1, "/srv/vuz", 0, 0},
                      TypeCase{"Dword", "Value=dword:0x12345678", 0, "", 1, 0x12345678},
                      TypeCase{"DwordOfTwoBytes", "Value=hex(4):01 02", 0, "", 0, 0},
                      TypeCase{"DwordOfEightBytes", "Value=hex(4):01 02 03 04 05 06 07 08", 0, "", 0, 0},
                      TypeCase{"DwordAsHexBytes", "Value=hex(4):78 56 34 12", 0, "", 1, 0x12345678},
                      TypeCase{"Binary", "Value=hex(3):2f 73", 0, "", 0, 0},
                      // 15 characters and the terminator fill the 16-byte buffer; 16 do not fit.
                      TypeCase{"StringFillingTheBuffer", "Value=sz:123456789012345", 1, "123456789012345", 0,
                               0},
                      TypeCase{"StringLongerThanTheBuffer", "Value=sz:1234567890123456", 0, "", 0, 0},
                      TypeCase{"Missing", "Other=sz:x", 0, "", 0, 0},
                      TypeCase{"NamesIgnoreCase", "VALUE=sz:x", 1, "x", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The name exists in the file but under a different key, so the reader must report it as missing.
TEST_F(Registry, ValuesOfAnotherKeyAreNotSeen) {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file()) << "[SOFTWARE\\Other]\nInstallDir=sz:/wrong\n";
    char buffer[64];
    EXPECT_EQ(regGetString("InstallDir", buffer, sizeof buffer), 0);
}

TEST_F(Registry, WritersCreateTheFileAndReadersSeeTheirValues) {
    ASSERT_FALSE(std::filesystem::exists(file()));
    const char text[] = "C:\\Games\\Vuz";
    EXPECT_EQ(regSetString("InstallDir", text, sizeof text), 1);
    EXPECT_EQ(regSetDword("Volume", 0x80000001u), 1);
    // The size counts the terminator: 8 characters and 1.
    EXPECT_EQ(regSetString("InstallDir", "/srv/vuz", 9), 1); // replaces the value
    // The second write leaves a single InstallDir line, and the terminators do not appear in the
    // file.
    EXPECT_EQ(contents(),
              "[SOFTWARE\\Brimvale\\Vuz2\\1.00]\nInstallDir=sz:/srv/vuz\nVolume=dword:0x80000001\n");
    // Closing the key makes the readers below open it again.
    regCloseKey();
    char buffer[64];
    uint32_t n = 0;
    EXPECT_EQ(regGetString("InstallDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/srv/vuz");
    EXPECT_EQ(regGetDword("Volume", &n), 1);
    EXPECT_EQ(n, 0x80000001u);
}

// The file keeps one value per line, so a line break inside a string would split it.
TEST_F(Registry, StoreRefusesLineBreaksInStrings) {
    SysRegKey key = 0;
    ASSERT_EQ(sysRegCreateKey(kRegistryKey, key), ERROR_SUCCESS);
    const char text[] = "two\nlines";
    EXPECT_EQ(sysRegSetValue(key, "Value", REG_SZ, reinterpret_cast<const uint8_t*>(text), sizeof text),
              ERROR_INVALID_PARAMETER);
    sysRegCloseKey(key);
}

TEST_F(Registry, QueryReportsTheRoomAStringNeeds) {
    write("Value=sz:abcd\n");
    SysRegKey key = 0;
    ASSERT_EQ(sysRegCreateKey(kRegistryKey, key), ERROR_SUCCESS);
    uint32_t type = 0;
    uint8_t buffer[4];
    uint32_t size = sizeof buffer;
    // The size goes in as the room available, 4, and comes back as the room needed: four
    // characters and the terminator make 5. The type is filled in even though the data does not
    // fit.
    EXPECT_EQ(sysRegQueryValue(key, "Value", type, buffer, size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, REG_SZ);
    sysRegCloseKey(key);
}

} // namespace
