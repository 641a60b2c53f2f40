// Entry point: reads the command line, picks the back-end and runs the game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/movie.h"
#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/startup.h"
#include "game/core/statehash.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "platform/headless/headlesssound.h"
#include "platform/sound/soundfile.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/registry.h"
#include "platform/sys/files.h"
#include "platform/sys/window.h"
#if VUZ_HAVE_SDL2
#include "platform/sdl2/sdlaudio.h"
#include "platform/sdl2/sdlbackend.h"
#endif

namespace {

struct Options {
    bool headless = false;
    int64_t frames = -1;
    const char* data = nullptr;
    const char* input = nullptr;
    bool log = false;
    bool hash = false;
    int64_t shotFrame = -1; // write the picture after this frame (counted from 0) to shotPath
    const char* shotPath = nullptr;
    const char* wavPath = nullptr; // headless: the mixed sound of the run
    bool stereo = false;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: vuz [OPTION]...\n"
                 "Runs the game on the data in the data directory.\n"
                 "\n"
                 "  --data DIR    the data directory (else InstallDir in the settings file)\n"
                 "  --fullscreen  start in full screen (Alt+Enter switches in the game)\n"
                 "  --headless    no window: virtual clock, scripted input (--input)\n"
                 "  --frames N    quit after N game frames (movie frames are not counted)\n"
                 "  --input FILE  input script: key events and pad words by game frame (in a window\n"
                 "                its keys and closes only)\n"
                 "  --level NAME  start in the level file NAME (level/NAME.dfx), without the movies\n"
                 "  --log         print the diagnostic log on standard output (also VUZ_LOG=1)\n"
                 "  --hash        print a hash of the game state after every game frame\n"
                 "  --shot N FILE write game frame N's picture (from 0) as a PNG and print its hash\n"
                 "  --wav FILE    run headless and write the mixed sound of the run as a WAV file\n"
                 "  --stereo      mix in stereo so that pan is heard (the original mixes in mono)\n"
                 "  --help        print this help and exit\n"
                 "  --version     print the version and exit\n"
                 "\n"
                 "Settings file: %s\n",
                 sysRegistryPath());
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--help") == 0) {
            o.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            o.version = true;
        } else if (std::strcmp(a, "--fullscreen") == 0) {
            o.fullscreen = true;
        } else if (std::strcmp(a, "--headless") == 0) {
            o.headless = true;
        } else if (std::strcmp(a, "--log") == 0) {
            o.log = true;
        } else if (std::strcmp(a, "--hash") == 0) {
            o.hash = true;
        } else if (std::strcmp(a, "--frames") == 0 && hasValue) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (*end != 0 || n < 0) return false;
            o.frames = n;
        } else if (std::strcmp(a, "--shot") == 0 && i + 2 < argc) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (*end != 0 || n < 0) return false;
            o.shotFrame = n;
            o.shotPath = argv[++i];
        } else if (std::strcmp(a, "--data") == 0 && hasValue) {
            o.data = argv[++i];
        } else if (std::strcmp(a, "--input") == 0 && hasValue) {
            o.input = argv[++i];
        } else if (std::strcmp(a, "--level") == 0 && hasValue) {
            if (!startupSetBootLevel(argv[++i])) return false;
        } else if (std::strcmp(a, "--wav") == 0 && hasValue) {
            o.wavPath = argv[++i];
        } else if (std::strcmp(a, "--stereo") == 0) {
            o.stereo = true;
        } else {
            return false;
        }
    }
    return true;
}

#if VUZ_HAVE_SDL2
bool displayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != 0) || (w != nullptr && w[0] != 0);
}

// The part of an input script a window plays: its key downs and ups and its closes, by game frame.
// The window's own focus and joysticks are the player's, and a level line's frames cannot be known
// before the game runs there: such lines are left out, with one note.
std::vector<SdlBackend::ScriptedMessage> windowScript(const std::vector<HeadlessEvent>& events) {
    std::vector<SdlBackend::ScriptedMessage> script;
    bool leftOut = false;
    for (const HeadlessEvent& e : events) {
        if (e.kind == HeadlessEvent::KEY_DOWN) {
            script.push_back({e.frame, {WM_KEYDOWN, e.a, 0}});
        } else if (e.kind == HeadlessEvent::KEY_UP) {
            script.push_back({e.frame, {WM_KEYUP, e.a, 0}});
        } else if (e.kind == HeadlessEvent::CLOSE) {
            script.push_back({e.frame, {WM_CLOSE, 0, 0}});
        } else {
            leftOut = true;
        }
    }
    if (leftOut) std::fprintf(stderr, "vuz: in a window the input script plays its keys and closes only\n");
    return script;
}
#endif

uint32_t framesSeen = 0;
bool printHashes = false;
int64_t shotFrame = -1;
const char* shotPath = nullptr;

// At the first frame of each level (its frame count starts at 0 with the load): the level's number
// (255: none) and its file's name.
void printLevelStart(const GameState* gs) {
    if (gs->frameCount != 1) return;
    const std::string name = frameLevelName(gs);
    std::printf("level %u %s\n", unsigned(gs->currentLevel), name.c_str());
}

// After every frame: the state hash and, for the chosen frame, the picture on the front buffer.
void observeFrame(GameState* gs) {
    if (printHashes) {
        printLevelStart(gs);
        std::printf("frame %u %016llx\n", framesSeen, static_cast<unsigned long long>(gameStateHash(gs)));
    }
    if (int64_t(framesSeen) == shotFrame) {
        if (writeFrontBufferPng(shotPath)) {
            std::printf("shot %u %s %s\n", framesSeen, frameHashText(frontBufferHash()).c_str(), shotPath);
        } else {
            std::fprintf(stderr, "vuz: cannot write %s\n", shotPath);
        }
    }
    ++framesSeen;
}

// After every movie frame: the hash of the picture it put on the front buffer.
void observeMovieFrame(uint32_t frameNumber) {
    std::printf("movie %u %s\n", frameNumber, frameHashText(frontBufferHash()).c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    if (o.help) {
        usage(stdout);
        return 0;
    }
    if (o.version) {
        std::printf("vuz %s\n", VUZ_VERSION);
        return 0;
    }
    if (o.data != nullptr && std::strlen(o.data) >= kDataDirectoryLength) {
        std::fprintf(stderr, "vuz: the data directory may have at most %d characters\n",
                     kDataDirectoryLength - 1);
        return 2;
    }
    const char* logEnv = std::getenv("VUZ_LOG");
    if (o.log || (logEnv != nullptr && std::strcmp(logEnv, "1") == 0)) diagSetStream(stdout);

    std::vector<HeadlessEvent> events;
    if (o.input != nullptr) {
        std::string why;
        std::vector<uint8_t> bytes;
        if (!sysReadFile(o.input, kHeadlessScriptMaxBytes, &bytes, &why)) {
            std::fprintf(stderr, "vuz: cannot read the input script %s: %s\n", o.input, why.c_str());
            return 2;
        }
        const std::string text(bytes.begin(), bytes.end());
        bytes = {};
        std::string error;
        if (!headlessParseScript(text, events, error)) {
            std::fprintf(stderr, "vuz: %s: %s\n", o.input, error.c_str());
            return 2;
        }
    }

    std::unique_ptr<SysBackend> backend;
    std::unique_ptr<SoundOutput> sound;
    HeadlessSoundOutput* capture = nullptr;
    soundSetOutputMode(o.stereo ? SoundOutputMode::Stereo : SoundOutputMode::Original);
#if VUZ_HAVE_SDL2
    if (!o.headless && o.wavPath == nullptr && displayPresent()) {
        auto sdl = SdlBackend::create();
        if (sdl) {
            sdl->setFrameLimit(o.frames);
            sdl->setScript(windowScript(events));
            sdl->setFullscreen(o.fullscreen);
            backend = std::move(sdl);
            sound = std::make_unique<SdlSoundOutput>();
        }
    }
#endif
    if (!backend) {
        auto headless = std::make_unique<HeadlessBackend>(std::move(events));
        headless->countGameFrames(true);
        headless->setFrameLimit(o.frames);
        headless->attachSound();
        auto out = std::make_unique<HeadlessSoundOutput>();
        if (o.wavPath != nullptr) out->startCapture();
        capture = out.get();
        sound = std::move(out);
        backend = std::move(headless);
    }
    soundSetOutput(sound.get());
    sysSetBackend(backend.get());
    printHashes = o.hash;
    shotFrame = o.shotFrame;
    shotPath = o.shotPath;
    if (o.hash || o.shotPath != nullptr) frameSetObserver(observeFrame);
    if (o.hash) movieSetFrameObserver(observeMovieFrame);
    int result = WinMain(o.data);
    soundReset();
    if (o.shotPath != nullptr && int64_t(framesSeen) <= o.shotFrame) {
        std::fprintf(stderr, "vuz: no picture written to %s: frame %lld was not reached (%u game frames played)\n",
                     o.shotPath, static_cast<long long>(o.shotFrame), framesSeen);
        result = 1;
    }
    if (o.wavPath != nullptr && capture != nullptr) {
        PcmClip clip;
        clip.rate = capture->rate() != 0 ? capture->rate() : 11025;
        clip.channels = capture->channels() != 0 ? capture->channels() : 1;
        clip.samples = capture->captured();
        std::string error;
        if (!soundFileWrite(o.wavPath, clip, SoundFileType::Wav, error)) {
            std::fprintf(stderr, "vuz: cannot write %s\n", error.c_str());
            result = 1;
        }
    }
    sysSetBackend(nullptr);
    return result;
}
