#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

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
