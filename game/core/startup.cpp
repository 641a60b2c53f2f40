/*
 * Picks the data directory, brings the game from nothing to its first loop state, and runs the
 * main loop until a pass returns false. WinMain has checkDataDirectory test the directory before
 * startup opens the board and the window, so a missing folder is reported early. Both choose the
 * directory through the same function and leave it in dataDirectory, from which startup builds its
 * paths. The boot level's name sits in one buffer; a run option has to set it before startup,
 * which reads it for the level paths and the level number. The assertion reporters write to the
 * diagnostics and the screen text.
 */
#include "game/core/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "game/3dfx/glidestate.h"
#include "game/audio/audio.h"
#include "game/audio/samplebank.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/gameservices.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/registry.h"
#include "game/core/texmem.h"
#include "game/core/window.h"
#include "game/render/text.h"
#include "game/scripts/registry.h"
#include "game/shell/savefile.h"
#include "game/shell/shell.h"
#include "platform/sys/crt.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/window.h"

char dataDirectory[kDataDirectoryLength];
char pathBuffer[kPathLength];
char heroModelPath[kPathLength];
GrState savedGlideState;

namespace {

// This and the next two functions are passed to fatalSetHooks in this order, to let the
// fatal-error routine close the board and the window and show its message.
void fatalShutdownGlide() {
    grGlideShutdown();
}
void fatalDestroyWindow() {
    sysDestroyWindow();
}
void fatalMessageBox(const char* text, const char* caption) {
    sysMessageBox(text, caption);
}

// Where the data directory came from.
struct DataDirectoryOrigin {
    // Decides which advice checkDataDirectory adds to its message on how to name another
    // directory.
    enum Kind { CommandLine, Settings, Default } kind;
    uint32_t line; // Settings: the settings file's line of InstallDir
};

// A path the settings file may give: not empty, no control characters.
bool usablePath(const char* path) {
    if (path[0] == 0) return false;
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there, fall
    // below 0x20 and make an accented path unusable.
    for (const char* p = path; *p != 0; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

// The command line's directory, else a usable InstallDir, else the default. An InstallDir that cannot
// be used gives a warning naming the settings file, its line and why.
DataDirectoryOrigin chooseDataDirectory(const char* dataDirectoryOverride) {
    // The save folder is chosen from the data directory when first asked for: a new data directory
    // chooses it again.
    saveDirectoryReset();
    // With an override the settings are not read, so a bad InstallDir gives no warning then.
    if (dataDirectoryOverride != nullptr) {
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dataDirectoryOverride);
        return {DataDirectoryOrigin::CommandLine, 0};
    }
    uint32_t type = 0, size = 0, line = 0;
    // Asked apart from the value itself: when regGetString fails, this tells an InstallDir that is
    // absent from one that is there but cannot be fetched.
    const bool present = regGetValueInfo("InstallDir", &type, &size, &line) != 0;
    const char* problem = nullptr;
    if (regGetString("InstallDir", dataDirectory, sizeof dataDirectory)) {
        if (usablePath(dataDirectory)) return {DataDirectoryOrigin::Settings, line};
        problem = dataDirectory[0] == 0 ? "is empty" : "holds control characters";
    } else if (present) {
        problem = type != REG_SZ ? "is not a string (sz:)" : "is longer than 255 characters";
    }
    // problem is still null when there is no InstallDir at all, and the default is then taken
    // without a warning.
    if (problem != nullptr) {
        const std::string text = std::string(sysRegistryPath()) + " line " + std::to_string(line) +
                                 ": InstallDir " + problem + "; the default data directory is used";
        sysRegWarning(text.c_str());
    }
    // Also overwrites an unusable string that regGetString may have left in the buffer.
    std::snprintf(dataDirectory, sizeof dataDirectory, "%s", kDefaultDataDirectory);
    return {DataDirectoryOrigin::Default, 0};
}

} // namespace

void checkDataDirectory(const char* dataDirectoryOverride) {
    // Set here as well as in startup, since the fatalError below can come before startup has run.
    fatalSetHooks({fatalShutdownGlide, fatalDestroyWindow, fatalMessageBox});
    const DataDirectoryOrigin origin = chooseDataDirectory(dataDirectoryOverride);
    const std::string dir = dataDirectory;
    std::error_code ec;
    std::string problem;
    // The error_code form reports a failure instead of throwing. A missing path has the type
    // not_found and falls through to "does not exist".
    const std::filesystem::file_status found = std::filesystem::status(sysResolvePath(dir.c_str()), ec);
    if (found.type() == std::filesystem::file_type::regular) {
        problem = "is a file, not a folder of game data";
    } else if (std::filesystem::exists(found) && found.type() != std::filesystem::file_type::directory) {
        problem = "is not a folder of game data";
    } else if (!std::filesystem::is_directory(found)) {
        problem = "does not exist";
    } else {
        // Gathers the missing files into one phrase: with both gone the problem reads "lacks
        // vuz.dfx and font.3df".
        for (const char* name : kDataDirectoryStartFiles) {
            if (std::filesystem::is_regular_file(sysResolvePath((dir + "\\" + name).c_str()), ec)) continue;
            problem += problem.empty() ? "lacks " : " and ";
            problem += name;
        }
    }
    if (problem.empty()) return;
    // Kept short: the fatal message holds at most 255 characters.
    const std::string settings = sysRegistryPath();
    std::string how;
    switch (origin.kind) {
    case DataDirectoryOrigin::CommandLine:
        how = "It was given with --data; give another with --data DIR, or as InstallDir in " + settings + ".";
        break;
    case DataDirectoryOrigin::Settings:
        how = "It is InstallDir in " + settings + " line " + std::to_string(origin.line) +
              "; change it there, or give --data DIR.";
        break;
    case DataDirectoryOrigin::Default:
        how = "It is the default, since " + settings +
              " gives no usable InstallDir; set InstallDir there, or give --data DIR.";
        break;
    }
    fatalError("No game data: \"%s\" %s.\n%s", dir.c_str(), problem.c_str(), how.c_str());
}

namespace {
// Room for kLevelNameMax characters and the terminator. Names pass startupBootLevelProblem before
// they are stored, so the snprintf in startupSetBootLevel does not cut them.
char gBootLevel[kLevelNameMax + 1] = "map7";

// The cast is needed because tolower is undefined for negative values other than EOF.
std::string lowerCase(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length is tested first: for a three-letter name size() - 4 would wrap round and substr would
// throw.
bool endsWithDfx(const std::string& name) {
    return name.size() >= 4 && lowerCase(name.substr(name.size() - 4)) == ".dfx";
}
} // namespace

// The tests run from path to ending to length, and the first that fails gives the sentence.
// "level/horror4.dfx" is reported as a path, with horror4 suggested: the folder is cut first, then
// the ending. A null name counts as empty.
std::string startupBootLevelProblem(const char* name) {
    const std::string n = name != nullptr ? name : "";
    if (n.empty()) return "the level name is empty";
    const std::string quoted = "\"" + n + "\" ";
    // What the name should have been: its last component without ".dfx".
    std::string alone = n;
    if (const size_t cut = alone.find_last_of("/\\:"); cut != std::string::npos) alone.erase(0, cut + 1);
    if (endsWithDfx(alone)) alone.resize(alone.size() - 4);
    // No suggestion is made when nothing is left, as with "level/", or when what is left would
    // itself be too long.
    const std::string as = alone.empty() || alone.size() > kLevelNameMax ? "" : ", as " + alone;
    if (n.find_first_of("/\\:") != std::string::npos)
        return quoted + "is a path: give the level file's name alone" + as;
    if (endsWithDfx(n)) return quoted + "ends in \".dfx\": give the level file's name alone" + as;
    if (n.size() > kLevelNameMax)
        return quoted + "is longer than a level name can be (" + std::to_string(kLevelNameMax) +
               " characters)";
    return "";
}

// Null selects the front end. A refused name leaves the earlier boot level in place.
bool startupSetBootLevel(const char* name) {
    const char* n = name != nullptr ? name : kFrontEndLevel;
    if (!startupBootLevelProblem(n).empty()) return false;
    std::snprintf(gBootLevel, sizeof gBootLevel, "%s", n);
    return true;
}

// Points at the live buffer, so a later startupSetBootLevel changes the text the caller sees.
const char* startupBootLevel() {
    return gBootLevel;
}

bool startupPlaysBootMovies() {
    return std::strcmp(gBootLevel, kFrontEndLevel) == 0;
}

uint8_t startupBootLevelNumber() {
    const int32_t row = levelFindByName(gBootLevel);
    return row >= 0 ? uint8_t(row) : kNoLevel;
}

std::string startupBootLevelNote(const char* name) {
    if (name == nullptr || levelFindByName(name) >= 0 || lowerCase(name) == kFrontEndLevel) return "";
    return std::string("\"") + name +
           "\" is no level of the game (its level table has no such name): it runs with no level number, "
           "and the pause menu does not open there";
}

// Can run without checkDataDirectory before it, so it sets the fatal hooks and chooses the
// directory itself. gGameState must already point at a game state.
void startup(const char* dataDirectoryOverride) {
    fatalSetHooks({fatalShutdownGlide, fatalDestroyWindow, fatalMessageBox});
    chooseDataDirectory(dataDirectoryOverride);
    std::snprintf(pathBuffer, sizeof pathBuffer, "%s\\vuz.dfx", dataDirectory);
    // Both arrays are kPathLength long, so the whole buffer is copied. The copy has to be made
    // here, before pathBuffer is used for another path.
    std::memcpy(heroModelPath, pathBuffer, sizeof heroModelPath);

    GameState* gs = gGameState;
    gs->stateFlags = 0;
    gs->currentLevel = 0xFF;
    gs->levelHeader = nullptr;
    gs->displayParity = gs->drawParity = 0;
    const char* first = startupBootLevel();
    // For the boot level map7 the three paths end in \level\map7.dfx, \level\map7.vfx and
    // \audio\map7.tad.
    std::snprintf(gs->levelImagePath, sizeof gs->levelImagePath, "%s\\level\\%s.dfx", dataDirectory, first);
    std::snprintf(gs->texturePackPath, sizeof gs->texturePackPath, "%s\\level\\%s.vfx", dataDirectory, first);
    std::snprintf(gs->soundBankPath, sizeof gs->soundBankPath, "%s\\audio\\%s.tad", dataDirectory, first);
    gs->stateFlags |= STATE_NORMAL_PLAY;

    char library[16];
    std::snprintf(library, sizeof library, "%s", "glide2x.dll");
    // Looked for before the first Glide call, so that a missing library ends with a message that
    // says what is needed.
    if (!sysLibraryPresent(library))
        fatalError("Error: Unable to load glide2x.dll\nThis game requires Glide version 2.1 or higher.");

    grGlideInit();
    GrHwConfiguration hardware{};
    queryGlideHardware(&hardware);
    // Start-up asks the board a second time itself, with the same message on failure.
    if (!grSstQueryHardware(&hardware)) fatalError("main: grSstQueryHardware failed!");
    grSstSelect(0);

    // The window comes first, then the board's screen; the start state and the clear packet follow
    // once that screen is open.
    createMainWindowChecked();
    if (!glideWindowOpen()) fatalError("main: grSstOpen failed!");
    setGlideStartState();
    prepareScreenClearPacket();
    memPackInit();
    gameScriptsInstall();
    installGameServices();

    gs->stateFlags |= STATE_NORMAL_PLAY;
    // A level booted by name runs with its number, as the hub's television gives it; no level ran
    // before it.
    gs->previousLevel = kNoLevel;
    gs->currentLevel = startupBootLevelNumber();
    gs->levelHeader = nullptr;
    gs->displayParity = gs->drawParity = 0;
    gs->lives = 5;

    // Seeded from the clock, so the random sequence differs from run to run unless crt::srand is
    // called again after startup.
    crt::srand(uint32_t(std::time(nullptr)));
    loopStateInit(&gLoopState);
}

int WinMain(const char* dataDirectoryOverride) {
    checkDataDirectory(dataDirectoryOverride);
    startup(dataDirectoryOverride);
    while (mainLoopPass()) {
    }
    bankReset(); // the level's sample buffers go back before the sound device does
    cdClose(0);
    grGlideShutdown();
    return 0;
}

// Cuts the folder at the last backslash and prints the bare file name; a null path prints as an
// empty name.
void assertFailed(const char* path, unsigned line) {
    const char* name = path != nullptr ? path : "";
    if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
    diagPrintf("\nAssertion failed: %s, line %u\n", name, line);
    textPrint("\nAssertion failed: %s, line %d\n", name, int(line));
    // Flipped at once, since no later frame will come to show the text.
    displayFlip();
    fatalError("Failed Assertion: %s, line %u", name, line);
}

// Returns to its caller, unlike assertFailed, and the game goes on.
void verifyFailed(const char* name, unsigned line) {
    diagPrintf("Verify failed: %s, line %u\n", name, line);
    textPrint("Verify failed: %s, line %d\n", name, int(line));
}

// Returns as verifyFailed does. The message is printed through "%s", so a percent sign in it is
// not taken as a format.
void assertFailedSoft(const char* message, const char* name, unsigned line) {
    diagPrintf("Assert failed: %s, line %u\n", name, line);
    diagPrintf("%s\n", message);
    textPrint("Assert failed: %s, line %d\n", name, int(line));
    textPrint("%s\n", message);
}
