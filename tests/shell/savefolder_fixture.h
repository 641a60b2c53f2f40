// A fresh game with the data directory (and so the save folder) pointed at an empty temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/startup.h"
#include "game/render/text.h"
#include "game/shell/savefile.h"
#include "platform/sys/savedisk.h"

// Gives each save test reset game, input and save state, and points both places that saves are
// read from into one temporary folder named after the process and test. SetUp keeps the old data
// directory and XDG_DATA_HOME before replacing them, and TearDown puts both back, then deletes the
// folder. A derived fixture with its own SetUp must call this one first, since dir and gs are set
// here.
class SaveFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gameStateReset();
        inputStateReset();
        shellSaveReset();
        saveDirectoryReset();
        sysSetWriteLimit(-1);
        std::memcpy(oldDataDirectory, dataDirectory, sizeof oldDataDirectory);
        dir = std::filesystem::temp_directory_path() /
              ("vuz_saves_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // A parameterized test's name holds a slash, as in
        // "ActsOnTheFileWhereverItIs/DeleteInBoth", so dir can be two levels deep and its parent
        // must be made too.
        std::filesystem::create_directories(dir);
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.c_str());
        // The second place saves are read from, inside the test's folder (not the user's saves).
        if (const char* v = std::getenv("XDG_DATA_HOME")) {
            hadXdg = true;
            // Copied into a string because the setenv below may invalidate the pointer getenv
            // returned.
            oldXdg = v;
        }
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        gs = gGameState;
    }
    void TearDown() override {
        if (hadXdg) {
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        // Undoes a limit set by a test, such as the 10 in the failed overwrite, before the next
        // one runs.
        sysSetWriteLimit(-1);
        saveDirectoryReset();
        shellSaveReset();
        textStateReset();
        std::memcpy(dataDirectory, oldDataDirectory, sizeof oldDataDirectory);
        std::filesystem::remove_all(dir);
    }

    std::string pathOf(const char* name) const { return (dir / name).string(); }

    // Sorted because directory_iterator gives no fixed order and tests compare whole lists.
    // Subfolders count too: "xdg" appears once otherPlace() has been created.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file that cannot be opened gives an empty vector, the same as an empty file.
    static std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The second place: $XDG_DATA_HOME/vuz/saves (made by the tests that use it).
    std::filesystem::path otherPlace() const { return dir / "xdg" / "vuz" / "saves"; }

    std::filesystem::path dir;
    std::string oldXdg;
    // Tells an unset variable from one set to an empty string.
    bool hadXdg = false;
    char oldDataDirectory[kDataDirectoryLength];
    GameState* gs = nullptr;
};
