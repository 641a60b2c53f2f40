#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sys/files.h"
#include "support/fakesys.h"

namespace {

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "Data" / "LEVEL");
        std::ofstream(dir.path() / "Data" / "LEVEL" / "Map7.DFX") << "x";
    }
    TempDir dir{"vuz_files"};
};

struct PathCase {
    const char* name;
    const char* gamePath; // below the temporary directory
    const char* hostPath;
};

class FilePaths : public Files, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FilePaths, BackslashesAndCaseAreResolved) {
    const PathCase& c = GetParam();
    EXPECT_EQ(sysResolvePath((dir.str() + c.gamePath).c_str()), dir.str() + c.hostPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilePaths,
    ::testing::Values(PathCase{"AsWritten", "/Data/LEVEL/Map7.DFX", "/Data/LEVEL/Map7.DFX"},
                      PathCase{"Backslashes", "\\Data\\LEVEL\\Map7.DFX", "/Data/LEVEL/Map7.DFX"},
                      PathCase{"EveryComponentInAnyCase", "\\data\\level\\map7.dfx", "/Data/LEVEL/Map7.DFX"},
                      PathCase{"MissingFileKeptAsWritten", "\\data\\level\\map8.dfx", "/Data/LEVEL/map8.dfx"},
                      PathCase{"MissingDirectoryKeptAsWritten", "\\data\\audio\\map7.tad",
                               "/Data/audio/map7.tad"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, OpensAFileNamedInAnotherCase) {
    std::FILE* f = sysFileOpen((dir.str() + "\\DATA\\level\\MAP7.dfx").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    EXPECT_EQ(sysFileOpen((dir.str() + "\\data\\level\\none.dfx").c_str(), "rb"), nullptr);
}

// Reading takes regular files only: a FIFO is refused at once (no writer is waited for), and so are a
// directory and a device, each with what it is.
TEST_F(Files, ReadingRefusesAnythingButARegularFile) {
    const std::string fifo = (dir.path() / "font.3df").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {fifo, "a FIFO"},
        {(dir.path() / "Data").string(), "a directory"},
        {"/dev/null", "a device"},
        {(dir.path() / "none").string(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(sysFileOpen(c.path.c_str(), "rb", &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
}

} // namespace

namespace {

// Only a missing file counts as absent; everything else there that cannot be read is a fault to name.
TEST_F(Files, OnlyAMissingFileCountsAsAbsent) {
    const std::string loop = (dir.path() / "loop").string();
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const std::string zero = (dir.path() / "zero").string();
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const struct {
        std::string path;
        bool missing;
        const char* why;
    } cases[] = {
        {(dir.path() / "none").string(), true, "No such file or directory"},
        {(dir.path() / "Data").string(), false, "a directory"},
        {loop, false, "Too many levels of symbolic links"},
        {zero, false, "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        bool missing = !c.missing;
        EXPECT_EQ(sysOpenRegular(c.path.c_str(), &why, &missing), -1);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(why, c.why);
    }
}

// The size is checked on the descriptor before anything is read: a 512 MiB sparse file is refused
// without a byte of it in memory, and a file at the limit is read whole.
TEST_F(Files, AWholeReadRefusesAFileOverItsLimitBeforeReading) {
    const std::string huge = (dir.path() / "huge").string();
    std::ofstream(huge).close();
    ASSERT_EQ(::truncate(huge.c_str(), off_t(512) << 20), 0);
    std::vector<uint8_t> bytes{1, 2, 3};
    std::string why;
    EXPECT_FALSE(sysReadFile(huge.c_str(), size_t(1) << 20, &bytes, &why));
    EXPECT_EQ(why, "larger than 1048576 bytes");
    EXPECT_TRUE(bytes.empty());

    const std::string small = (dir.path() / "small").string();
    std::ofstream(small) << "abcd";
    EXPECT_TRUE(sysReadFile(small.c_str(), 4, &bytes, &why)) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcd");
    EXPECT_FALSE(sysReadFile(small.c_str(), 3, &bytes, &why));
    EXPECT_EQ(why, "larger than 3 bytes");
}

} // namespace
