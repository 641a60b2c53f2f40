#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/framecapture.h"

void expectGoldenFrame(const char* name, const char* hash) {
    const std::string got = frameHashText(frontBufferHash());
    const std::string png = std::string(VUZ_SOURCE_DIR) + "/tests/golden/render/" + name + ".png";
    if (std::getenv("VUZ_UPDATE_GOLDEN") != nullptr) {
        EXPECT_TRUE(writeFrontBufferPng(png));
        std::printf("%s: %s\n", name, got.c_str());
    }
    EXPECT_EQ(got, hash) << "compare the frame written with VUZ_UPDATE_GOLDEN=1 against " << png;
}
