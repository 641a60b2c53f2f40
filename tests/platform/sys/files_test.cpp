#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

} // namespace
