/*
 * Checks how a fatal error builds its text, which exit code it ends with and what it calls on the
 * way out. Two tests catch the exit in-process through expectFatal; the death tests let a child
 * process end and match its exit code and stderr.
 */
#include "game/core/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_trap.h"

TEST(FatalError, FormatsTheMessageAndExitsWithOne) {
    const FatalCaught caught = expectFatal([] { fatalError("Unable to load %s.", "level\\map7.dfx"); });
    EXPECT_EQ(caught.message, "Unable to load level\\map7.dfx.");
    EXPECT_EQ(caught.exitCode, 1);
}

TEST(FatalError, CutsLongMessagesAt255Characters) {
    const std::string longPath(400, 'x');
    const FatalCaught caught = expectFatal([&] { fatalError("Unable to load %s.", longPath.c_str()); });
    EXPECT_EQ(caught.message.size(), 255u);
    // The prefix takes 15 characters, so 240 of the 400 x's remain and the closing full stop is
    // lost.
    EXPECT_EQ(caught.message, ("Unable to load " + longPath).substr(0, 255));
}

TEST(FatalErrorDeathTest, NullFormatExitsWithZeroAndShowsNoBox) {
    // The box hook would print BOX, so an empty stderr shows that it was not called.
    EXPECT_EXIT(
        {
            fatalSetHooks({nullptr, nullptr, [](const char*, const char*) { std::fputs("BOX", stderr); }});
            fatalError(nullptr);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(FatalErrorDeathTest, RunsTheShutdownHooksThenShowsTheBox) {
    EXPECT_EXIT(
        {
            fatalSetHooks({[] { std::fputs("glide;", stderr); }, [] { std::fputs("window;", stderr); },
                           [](const char* text, const char* caption) {
                               std::fprintf(stderr, "box[%s|%s]", caption, text);
                           }});
            fatalError("main: grSstOpen failed!");
        },
        ::testing::ExitedWithCode(1), "glide;window;box\\[Vuz: Enter the Mirlo\\|main: grSstOpen failed!\\]");
}
