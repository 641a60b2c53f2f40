// The settings file: lines it does not understand survive a write, a line it cannot read gives one
// warning naming the file and the line, and a failed write leaves the old file whole.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sys/registry.h"
#include "support/casenames.h"
#include "support/fakesys.h"

namespace {

std::vector<std::string> gWarnings;

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
        sysRegistryReset();
        gWarnings.clear();
        sysRegSetWarningSink([](const char* text) { gWarnings.emplace_back(text); });
        ASSERT_EQ(sysRegCreateKey("SOFTWARE\\Vuz", key), ERROR_SUCCESS);
    }
    void TearDown() override {
        sysRegSetWarningSink(nullptr);
        sysRegistryReset();
    }
    std::string file() const { return (config.path() / "vuz" / "registry.txt").string(); }
    void write(const std::string& text) {
        std::filesystem::create_directories(config.path() / "vuz");
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int32_t setDword(const char* name, uint32_t v) {
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return sysRegSetValue(key, name, REG_DWORD, bytes, 4);
    }
    int32_t query(const char* name) {
        uint32_t type = 0, size = 0;
        return sysRegQueryValue(key, name, type, nullptr, size);
    }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(config.path() / "vuz"))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempDir config{"vuz_settings"};
    SysRegKey key = 0;
};

TEST_F(SettingsFile, ARoundTripKeepsCommentsBlankLinesUnknownLinesAndOtherKeys) {
    const std::string before = "; written by hand\n"
                               "[SOFTWARE\\Other]\n"
                               "Colour=sz:blue\n"
                               "\n"
                               "[SOFTWARE\\Vuz]\n"
                               "# the old volume\n"
                               "Volume=dword:0x00000010\n"
                               "Future=float:1.5\n"
                               "\n"
                               "[SOFTWARE\\Last]\n"
                               "X=dword:1\n";
    write(before);
    EXPECT_EQ(setDword("Volume", 0x20), ERROR_SUCCESS);
    EXPECT_EQ(setDword("Music", 3), ERROR_SUCCESS);
    // Only the changed line differs; the new value follows the last line of its key that is not blank.
    EXPECT_EQ(contents(), "; written by hand\n"
                          "[SOFTWARE\\Other]\n"
                          "Colour=sz:blue\n"
                          "\n"
                          "[SOFTWARE\\Vuz]\n"
                          "# the old volume\n"
                          "Volume=dword:0x00000020\n"
                          "Future=float:1.5\n"
                          "Music=dword:0x00000003\n"
                          "\n"
                          "[SOFTWARE\\Last]\n"
                          "X=dword:1\n");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"registry.txt"}); // no temporary file left
    // The unreadable line was reported once, however often the file was read.
    EXPECT_EQ(gWarnings,
              std::vector<std::string>{file() + " line 8: the type is none of sz:, dword: and hex(N):; the "
                                                "line is kept but not used"});
}

TEST_F(SettingsFile, AValueOfANewKeyGoesAtTheEnd) {
    write("[SOFTWARE\\Other]\nA=sz:1\n");
    EXPECT_EQ(setDword("Volume", 1), ERROR_SUCCESS);
    EXPECT_EQ(contents(), "[SOFTWARE\\Other]\nA=sz:1\n[SOFTWARE\\Vuz]\nVolume=dword:0x00000001\n");
}

TEST_F(SettingsFile, ValueLinesAreNumberedFromOne) {
    write("; settings\n[SOFTWARE\\Vuz]\nA=sz:1\nB=dword:2\n");
    EXPECT_EQ(sysRegValueLine(key, "b"), 4u);
    EXPECT_EQ(sysRegValueLine(key, "C"), 0u);
}

struct BadLineCase {
    const char* name;
    const char* line;
    const char* why;
};

class SettingsBadLines : public SettingsFile, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(SettingsBadLines, WarnOnceNamingTheFileAndLineAndAreKept) {
    const BadLineCase& c = GetParam();
    const std::string text = std::string("[SOFTWARE\\Vuz]\nA=sz:1\n") + c.line + "\n";
    write(text);
    EXPECT_EQ(query("A"), ERROR_SUCCESS);
    EXPECT_EQ(query("A"), ERROR_SUCCESS);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0], file() + " line 3: " + c.why + "; the line is kept but not used");
    EXPECT_EQ(setDword("B", 1), ERROR_SUCCESS);
    EXPECT_EQ(contents(), text + "B=dword:0x00000001\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsBadLines,
    ::testing::Values(
        BadLineCase{"NoEquals", "garbage", "not a value (name=type:data)"},
        BadLineCase{"NoName", "=sz:x", "not a value (name=type:data)"},
        BadLineCase{"UnknownType", "A2=text:x", "the type is none of sz:, dword: and hex(N):"},
        BadLineCase{"DwordNotANumber", "A2=dword:twelve", "the dword is not a number from 0 to 0xFFFFFFFF"},
        BadLineCase{"DwordTooLarge", "A2=dword:0x100000000",
                    "the dword is not a number from 0 to 0xFFFFFFFF"},
        BadLineCase{"DwordNegative", "A2=dword:-1", "the dword is not a number from 0 to 0xFFFFFFFF"},
        BadLineCase{"HexOddDigits", "A2=hex(3):0", "the bytes are not two-digit hexadecimal numbers"},
        BadLineCase{"HexTypeOverflows", "x=hex(99999999999999999999):aa",
                    "the type of hex(T) is not a number from 0 to 4294967295"},
        BadLineCase{"HexTypeJustPastU32", "x=hex(4294967296):aa",
                    "the type of hex(T) is not a number from 0 to 4294967295"},
        BadLineCase{"HexTypeNotDecimal", "x=hex(0x3):aa", "the type of hex(T) is not a number from 0 to 4294967295"}),
    CaseName());

TEST_F(SettingsFile, AValueBeforeAnyKeyIsReported) {
    write("A=sz:1\n[SOFTWARE\\Vuz]\n");
    EXPECT_EQ(query("A"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gWarnings,
              std::vector<std::string>{
                  file() + " line 1: a value before any [key] line; the line is kept but not used"});
}

// The write of the new file fails part way (the file-size limit stops it): the old file stays as it was,
// no temporary file is left and the failure is reported.
TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileWholeAndWarns) {
    const std::string before = "[SOFTWARE\\Vuz]\nVolume=dword:0x00000010\n; " + std::string(200, 'x') + "\n";
    write(before);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t result = setDword("Volume", 0x20);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"registry.txt"});
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0].rfind("cannot write the settings file " + file() + ": ", 0), 0u) << gWarnings[0];
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeIsReportedEveryTime) {
    // A file stands where the settings folder would go.
    std::ofstream(config.path() / "vuz") << "not a folder";
    EXPECT_EQ(setDword("Volume", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(setDword("Volume", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(gWarnings.size(), 2u);
}

// Something in the settings file's place that cannot be read as a file (a FIFO, which would block a
// plain open; a link to a device that never ends; a huge sparse file) is refused at once with one
// warning: no value is read from it and it is never rewritten.
TEST_F(SettingsFile, AFileThatCannotBeReadIsNeitherUsedNorRewritten) {
    std::filesystem::create_directories(config.path() / "vuz");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }, "a FIFO"},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", file().c_str()), 0); }, "a device"},
        {"huge sparse file",
         [&] {
             write("[SOFTWARE\\Vuz]\nA=sz:1\n");
             ASSERT_EQ(::truncate(file().c_str(), off_t(512) << 20), 0);
         },
         "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        sysRegistryReset();
        ASSERT_EQ(sysRegCreateKey("SOFTWARE\\Vuz", key), ERROR_SUCCESS);
        gWarnings.clear();
        c.make();
        const auto kind = std::filesystem::symlink_status(file()).type();
        EXPECT_EQ(query("A"), ERROR_FILE_NOT_FOUND);
        ASSERT_FALSE(gWarnings.empty());
        EXPECT_EQ(gWarnings[0],
                  "the settings file " + file() + " cannot be read: " + c.why + "; its values are not used");
        EXPECT_EQ(setDword("B", 1), ERROR_ACCESS_DENIED);
        EXPECT_EQ(std::filesystem::symlink_status(file()).type(), kind);
    }
}

} // namespace
