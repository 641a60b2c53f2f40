// The settings file: lines it does not understand survive a write, a line it cannot read gives one
// warning naming the file and the line, and a failed write leaves the old file whole. A write keeps the
// file's mode, goes through a link to its target, leaves every other line byte for byte and loses no value
// to another process writing at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    std::string contents() const { return contentsOf(file()); }
    static std::string contentsOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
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
    // A query's dword, or ~0 when the value is missing or not a dword.
    uint32_t dword(const char* name) {
        uint32_t type = 0, size = 4;
        uint8_t bytes[4] = {};
        if (sysRegQueryValue(key, name, type, bytes, size) != ERROR_SUCCESS || type != REG_DWORD || size != 4)
            return ~0u;
        return uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    }
    // The names in a folder, sorted.
    static std::vector<std::string> filesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> filesInFolder() const { return filesIn(config.path() / "vuz"); }
    // The settings file and the lock file that stays beside it once a value was set.
    const std::vector<std::string> kFileAndLock{"registry.txt", "registry.txt.lock"};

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
    EXPECT_EQ(filesInFolder(), kFileAndLock); // no temporary file left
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
        BadLineCase{"HexTypeNotDecimal", "x=hex(0x3):aa",
                    "the type of hex(T) is not a number from 0 to 4294967295"}),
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
    EXPECT_EQ(filesInFolder(), kFileAndLock);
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

// A set keeps the file's permission bits, whatever they are; a read-only file is still written, as
// before, and stays read-only.
TEST_F(SettingsFile, ASetKeepsTheFilesMode) {
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0604), mode_t(0444)}) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", unsigned(mode));
        SCOPED_TRACE(octal);
        std::filesystem::remove(file());
        write("[SOFTWARE\\Vuz]\nVolume=dword:0x00000010\n");
        ASSERT_EQ(::chmod(file().c_str(), mode), 0);
        EXPECT_EQ(setDword("Volume", 0x20), ERROR_SUCCESS);
        struct stat st {};
        ASSERT_EQ(::lstat(file().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(contents(), "[SOFTWARE\\Vuz]\nVolume=dword:0x00000020\n");
    }
}

// The settings file is a link (to a file kept elsewhere, say with other dotfiles): a set writes the
// link's target, the link stays the same link, and no temporary file is left in either folder.
TEST_F(SettingsFile, ASetWritesThroughALinkToItsTarget) {
    const std::filesystem::path elsewhere = config.path() / "elsewhere";
    const std::string target = (elsewhere / "settings.txt").string();
    const struct {
        const char* name;
        std::string link; // what registry.txt points to
        const char* hop;  // elsewhere/hop points here when not null
        bool targetThere; // whether the target holds a file before the set
        std::vector<std::string> elsewhereFiles;
    } cases[] = {
        {"absolute link", target, nullptr, true, {"settings.txt"}},
        {"relative link", "../elsewhere/settings.txt", nullptr, true, {"settings.txt"}},
        {"link to a link", (elsewhere / "hop").string(), "settings.txt", true, {"hop", "settings.txt"}},
        {"link to a file not there yet", "../elsewhere/settings.txt", nullptr, false, {"settings.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(config.path() / "vuz");
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(config.path() / "vuz");
        std::filesystem::create_directories(elsewhere);
        if (c.targetThere)
            std::ofstream(target, std::ios::binary) << "[SOFTWARE\\Vuz]\nVolume=dword:0x00000010\n";
        if (c.hop != nullptr) {
            ASSERT_EQ(::symlink(c.hop, (elsewhere / "hop").c_str()), 0);
        }
        ASSERT_EQ(::symlink(c.link.c_str(), file().c_str()), 0);

        EXPECT_EQ(setDword("Volume", 0x20), ERROR_SUCCESS);
        EXPECT_EQ(setDword("Music", 3), ERROR_SUCCESS);

        ASSERT_TRUE(std::filesystem::is_symlink(file()));
        EXPECT_EQ(std::filesystem::read_symlink(file()).string(), c.link);
        if (c.hop != nullptr) {
            EXPECT_TRUE(std::filesystem::is_symlink(elsewhere / "hop"));
        }
        EXPECT_EQ(contentsOf(target), "[SOFTWARE\\Vuz]\nVolume=dword:0x00000020\nMusic=dword:0x00000003\n");
        EXPECT_EQ(dword("Volume"), 0x20u);
        EXPECT_EQ(filesIn(elsewhere), c.elsewhereFiles);
        EXPECT_EQ(filesInFolder(), kFileAndLock);
    }
}

// A set writes its own line and leaves the others byte for byte: CRLF lines stay CRLF, a last line
// without a line break keeps none. The set line keeps its own ending; a new line takes the ending of the
// file's first line (a line break is put after a last line that had none only when a line follows it).
TEST_F(SettingsFile, ASetLeavesEveryOtherLineByteForByte) {
    const struct {
        const char* name;
        const char* before;
        const char* set; // set to 0x22
        const char* after;
    } cases[] = {
        {"changed line in a CRLF file", "; by hand\r\n[SOFTWARE\\Vuz]\r\nA=dword:1\r\nB=sz:x\r\n", "A",
         "; by hand\r\n[SOFTWARE\\Vuz]\r\nA=dword:0x00000022\r\nB=sz:x\r\n"},
        {"new value in a CRLF file", "[SOFTWARE\\Vuz]\r\nA=sz:1\r\n\r\n[SOFTWARE\\Other]\r\nB=sz:2\r\n", "C",
         "[SOFTWARE\\Vuz]\r\nA=sz:1\r\nC=dword:0x00000022\r\n\r\n[SOFTWARE\\Other]\r\nB=sz:2\r\n"},
        {"new key in a CRLF file", "[SOFTWARE\\Other]\r\nB=sz:2\r\n", "C",
         "[SOFTWARE\\Other]\r\nB=sz:2\r\n[SOFTWARE\\Vuz]\r\nC=dword:0x00000022\r\n"},
        {"LF line set among CRLF lines", "; by hand\r\n[SOFTWARE\\Vuz]\r\nA=dword:1\nB=sz:x\r\n", "A",
         "; by hand\r\n[SOFTWARE\\Vuz]\r\nA=dword:0x00000022\nB=sz:x\r\n"},
        {"CRLF line set among LF lines, blanks and a stray CR kept",
         "; a\rb  \n[SOFTWARE\\Vuz]\nA=dword:1\r\n  \t\nB=sz:x \n", "A",
         "; a\rb  \n[SOFTWARE\\Vuz]\nA=dword:0x00000022\r\n  \t\nB=sz:x \n"},
        {"last line without a line break, set", "[SOFTWARE\\Vuz]\r\nA=dword:1", "A",
         "[SOFTWARE\\Vuz]\r\nA=dword:0x00000022"},
        {"last line without a line break, other line set", "[SOFTWARE\\Vuz]\r\nA=dword:1\r\n; end", "A",
         "[SOFTWARE\\Vuz]\r\nA=dword:0x00000022\r\n; end"},
        {"last line without a line break, value added after it", "[SOFTWARE\\Vuz]\r\nA=dword:1", "B",
         "[SOFTWARE\\Vuz]\r\nA=dword:1\r\nB=dword:0x00000022\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        write(c.before);
        EXPECT_EQ(setDword(c.set, 0x22), ERROR_SUCCESS);
        EXPECT_EQ(contents(), c.after);
        EXPECT_EQ(dword(c.set), 0x22u);
    }
}

// A file saved by a Windows editor starts with a UTF-8 byte-order mark. The mark at the very start of
// the file is read as absent, so the first line's key holds its values, and a write keeps it there
// once, adds no second copy of that key and leaves every other line as it was. A mark anywhere else
// is part of its line. Read and set through the keys the game uses: the data directory's and the window's.
TEST_F(SettingsFile, AByteOrderMarkAtTheStartIsReadAsAbsentAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    const char* gameKey = "SOFTWARE\\Brimvale\\Vuz2\\1.00";
    const char* windowKey = "vuz\\window";
    const std::string game = "[SOFTWARE\\Brimvale\\Vuz2\\1.00]", window = "[vuz\\window]";
    const struct {
        const char* name;
        std::string before;
        const char* key;
        const char* read;
        std::string value; // what the read gives: "sz:TEXT", "dword:N" or "none"
        const char* set;   // set to 1024 in the same key
        std::string after;
        std::vector<std::string> badLines; // "N: why" of each warning
    } cases[] = {
        {"mark, InstallDir first",
         mark + game + "\nInstallDir=sz:/games/vuz\n" + window + "\nWidth=dword:800\n",
         gameKey,
         "InstallDir",
         "sz:/games/vuz",
         "Volume",
         mark + game + "\nInstallDir=sz:/games/vuz\nVolume=dword:0x00000400\n" + window +
             "\nWidth=dword:800\n",
         {}},
        {"mark, window key first",
         mark + window + "\nWidth=dword:800\nHeight=dword:600\n" + game + "\nA=sz:1\n",
         windowKey,
         "Width",
         "dword:800",
         "Width",
         mark + window + "\nWidth=dword:0x00000400\nHeight=dword:600\n" + game + "\nA=sz:1\n",
         {}},
        {"mark and CRLF lines",
         mark + game + "\r\n; mine\r\nInstallDir=sz:/games/vuz\r\n\r\n",
         gameKey,
         "InstallDir",
         "sz:/games/vuz",
         "Volume",
         mark + game + "\r\n; mine\r\nInstallDir=sz:/games/vuz\r\nVolume=dword:0x00000400\r\n\r\n",
         {}},
        {"no mark: as before",
         window + "\nWidth=dword:800\n" + game + "\nInstallDir=sz:/games/vuz\n",
         windowKey,
         "Width",
         "dword:800",
         "Width",
         window + "\nWidth=dword:0x00000400\n" + game + "\nInstallDir=sz:/games/vuz\n",
         {}},
        {"a mark alone",
         mark,
         windowKey,
         "Width",
         "none",
         "Width",
         mark + window + "\nWidth=dword:0x00000400\n",
         {}},
        // Only the first mark is the file's; a second one belongs to the first line, which is then no key.
        {"two marks",
         mark + mark + window + "\nWidth=dword:800\n",
         windowKey,
         "Width",
         "none",
         "Width",
         mark + mark + window + "\nWidth=dword:800\n" + window + "\nWidth=dword:0x00000400\n",
         {"1: a value before any [key] line", "2: a value before any [key] line"}},
        {"a mark at the start of a later line",
         game + "\nA=sz:1\n" + mark + window + "\nWidth=dword:800\n",
         windowKey,
         "Width",
         "none",
         "Width",
         game + "\nA=sz:1\n" + mark + window + "\nWidth=dword:800\n" + window + "\nWidth=dword:0x00000400\n",
         {"3: not a value (name=type:data)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        sysRegistryReset();
        gWarnings.clear();
        write(c.before);
        ASSERT_EQ(sysRegCreateKey(c.key, key), ERROR_SUCCESS);
        uint32_t type = 0;
        uint8_t bytes[64] = {};
        uint32_t size = sizeof bytes;
        std::string value = "none";
        if (sysRegQueryValue(key, c.read, type, bytes, size) == ERROR_SUCCESS)
            value = type == REG_SZ ? "sz:" + std::string(reinterpret_cast<const char*>(bytes))
                                   : "dword:" + std::to_string(dword(c.read));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(setDword(c.set, 1024), ERROR_SUCCESS);
        EXPECT_EQ(contents(), c.after);
        std::vector<std::string> warnings;
        for (const std::string& w : c.badLines)
            warnings.push_back(file() + " line " + w + "; the line is kept but not used");
        EXPECT_EQ(gWarnings, warnings);
    }
}

// Two processes set 60 values each at the same moment (both start when one pipe closes): afterwards
// the file holds all 120 and the value that was there before.
TEST_F(SettingsFile, TwoProcessesSettingValuesAtOnceLoseNone) {
    constexpr int kProcesses = 2, kValues = 60;
    write("[SOFTWARE\\Vuz]\nKept=dword:0x00000007\n");
    const auto nameOf = [](int p, int i) { return "P" + std::to_string(p) + "V" + std::to_string(i); };
    const auto valueOf = [](int p, int i) { return uint32_t(p + 1) << 16 | uint32_t(i); };
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char c;
            while (::read(start[0], &c, 1) < 0 && errno == EINTR) {
            }
            int failed = 0;
            for (int i = 0; i < kValues; ++i)
                failed += setDword(nameOf(p, i).c_str(), valueOf(p, i)) != ERROR_SUCCESS;
            ::_exit(failed == 0 ? 0 : 1);
        }
        if (pid < 0) break;
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    ASSERT_EQ(children.size(), size_t(kProcesses));
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a set failed in process " << pid;
    }
    std::vector<std::string> lost;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValues; ++i)
            if (dword(nameOf(p, i).c_str()) != valueOf(p, i)) lost.push_back(nameOf(p, i));
    EXPECT_EQ(lost, std::vector<std::string>{}) << lost.size() << " of 120 lost";
    EXPECT_EQ(dword("Kept"), 7u);
}

} // namespace
