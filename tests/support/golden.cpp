#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/framecapture.h"

void expectFrontBufferGolden(const char* name, const char* hash) {
    const std::string actual = frameHashText(frontBufferHash());
    const std::string png = std::string(VUZ_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    if (std::getenv("VUZ_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(writeFrontBufferPng(png));
        std::printf("%s: %s\n", name, actual.c_str());
    }
    EXPECT_EQ(actual, hash) << "compare the frame written with VUZ_UPDATE_GOLDEN=1 against " << png;
}
