// Smoke test of the fatal-error routine's way out while SDL's mixing thread plays: a CD track (a WAV
// made here, a minute long) plays through the CD device on SDL's disk audio driver, then the program
// ends through fatalError, with a message ("fatal", exit code 1) or without one as the pause menu's quit
// does ("quit", exit code 0). The exit frees the track's samples; the sanitizers must see no read of
// them from the mixing thread. The caller checks the exit code and that the output has no sanitizer
// report. Exit 77 when SDL cannot open the disk driver.
// usage: sdl_fatal_exit WORKDIR fatal|quit
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/core/fatal.h"
#include "platform/sdl2/sdlaudio.h"
#include "platform/sound/mci.h"
#include "platform/sound/soundfile.h"
#include "platform/sound/soundoutput.h"
#include "support/waitfor.h"

namespace {

// The game's exit takes a while after the static records are gone (its many destructors, the
// sanitizers' own end); here a record built before every other and so destroyed after them all holds
// the exit for a few of the mixing thread's callbacks.
struct SlowExit {
    ~SlowExit() { SDL_Delay(300); }
};
__attribute__((init_priority(101))) SlowExit gSlowExit;

int fail(const char* what) {
    std::fprintf(stderr, "sdl_fatal_exit: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "fatal") != 0 && std::strcmp(argv[2], "quit") != 0))
        return fail("usage: sdl_fatal_exit WORKDIR fatal|quit");
    const std::string work = argv[1];
    const bool withMessage = std::strcmp(argv[2], "fatal") == 0;
    std::filesystem::create_directories(work + "/music");
    const std::string raw = work + "/out.raw";
    std::filesystem::remove(raw);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);

    // A minute of a 220 Hz tone: it still plays when the program ends.
    PcmClip clip;
    clip.rate = 11025;
    clip.channels = 1;
    for (int i = 0; i < 11025 * 60; ++i)
        clip.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 220 * i / 11025.0)));
    std::string error;
    if (!soundFileWrite(work + "/music/track01.wav", clip, SoundFileType::Wav, error))
        return fail(error.c_str());

    // As the game's, held by main and so never destroyed by the exit.
    auto* output = new SdlSoundOutput();
    soundSetOutput(output);
    mciSetDataDirectory(work.c_str());
    MCI_OPEN_PARMS open{0, 0, MCI_DEVTYPE_CD_AUDIO, nullptr, nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &open) != 0)
        return fail("MCI_OPEN failed");
    if (!soundOutputOpen()) {
        std::printf("SKIP: SDL's disk audio driver cannot open\n");
        return 77;
    }
    MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
    mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, &set);
    MCI_PLAY_PARMS play{0, 1, 2};
    if (mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO, &play) != 0)
        return fail("MCI_PLAY failed");
    // The mixing thread runs: a quarter of a second of sound reaches the file.
    const auto mixed = [&raw] {
        return std::filesystem::exists(raw) && std::filesystem::file_size(raw) >= 11025;
    };
    if (!waitFor("a quarter of a second of sound mixed", mixed)) return fail("no sound was mixed");
    std::printf("sdl_fatal_exit: %ju bytes mixed; the %s way out\n",
                std::uintmax_t(std::filesystem::file_size(raw)), argv[2]);
    std::fflush(stdout);
    if (withMessage) fatalError("Unable to load %s.", "level\\damaged.dfx");
    fatalError(nullptr);
}
