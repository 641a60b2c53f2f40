// Every parameterised test carries a readable case name, never the case's index alone (ctest would
// then name it by the case's printed bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

TEST(TestNames, EveryTableCaseHasAName) {
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    int parameterised = 0;
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.value_param() == nullptr) continue;
            ++parameterised;
            const std::string name = test.name();
            const std::string last = name.substr(name.rfind('/') + 1);
            EXPECT_FALSE(
                std::all_of(last.begin(), last.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
                << suite.name() << "." << name << " is named by its index";
        }
    }
    EXPECT_GT(parameterised, 0);
}

} // namespace
