// Entry point: reads the command line, picks the back-end and runs the game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/core/diag.h"
#include "game/core/frame.h"
#include "game/core/startup.h"
#include "game/core/statehash.h"
#include "platform/headless/framecapture.h"
#include "platform/headless/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/window.h"
#if VUZ_HAVE_SDL2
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
};

void usage() {
    std::fprintf(stderr, "usage: vuz [--headless] [--frames N] [--data DIR] [--input FILE] [--log] [--hash] [--shot N FILE]\n"
                         "  --headless    no window: virtual clock, scripted input (--input)\n"
                         "  --frames N    quit after N game frames\n"
                         "  --data DIR    the data directory (else the registry value InstallDir)\n"
                         "  --input FILE  headless input script of key events and pad words per frame\n"
                         "  --log         print the diagnostic log on standard output (also VUZ_LOG=1)\n"
                         "  --hash        print a hash of the game state after every frame\n"
                         "  --shot N FILE write the picture of frame N (from 0) as a PNG and print its hash\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--headless") == 0) {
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
#endif

uint32_t framesSeen = 0;
bool printHashes = false;
int64_t shotFrame = -1;
const char* shotPath = nullptr;

// After every frame: the state hash and, for the chosen frame, the picture on the front buffer.
void observeFrame(GameState* gs) {
    if (printHashes)
        std::printf("frame %u %016llx\n", framesSeen, static_cast<unsigned long long>(gameStateHash(gs)));
    if (int64_t(framesSeen) == shotFrame) {
        if (writeFrontBufferPng(shotPath)) {
            std::printf("shot %u %s %s\n", framesSeen, frameHashText(frontBufferHash()).c_str(), shotPath);
        } else {
            std::fprintf(stderr, "vuz: cannot write %s\n", shotPath);
        }
    }
    ++framesSeen;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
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
        std::FILE* in = sysFileOpen(o.input, "rb", &why);
        if (in == nullptr) {
            std::fprintf(stderr, "vuz: cannot read the input script %s: %s\n", o.input, why.c_str());
            return 2;
        }
        std::string text;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            text.append(chunk, n);
        const bool readError = std::ferror(in) != 0;
        std::fclose(in);
        if (readError) {
            std::fprintf(stderr, "vuz: cannot read the input script %s\n", o.input);
            return 2;
        }
        std::string error;
        if (!headlessParseScript(text, events, error)) {
            std::fprintf(stderr, "vuz: %s: %s\n", o.input, error.c_str());
            return 2;
        }
    }

    std::unique_ptr<SysBackend> backend;
#if VUZ_HAVE_SDL2
    if (!o.headless && displayPresent()) {
        auto sdl = SdlBackend::create();
        if (sdl) {
            sdl->setFrameLimit(o.frames);
            backend = std::move(sdl);
        }
    }
#endif
    if (!backend) {
        auto headless = std::make_unique<HeadlessBackend>(std::move(events));
        headless->setFrameLimit(o.frames);
        backend = std::move(headless);
    }
    sysSetBackend(backend.get());
    printHashes = o.hash;
    shotFrame = o.shotFrame;
    shotPath = o.shotPath;
    if (o.hash || o.shotPath != nullptr) frameSetObserver(observeFrame);
    const int result = WinMain(o.data);
    sysSetBackend(nullptr);
    return result;
}
