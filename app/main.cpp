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
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/window.h"
#if VUZ_HAVE_SDL2
#include "platform/sdl2/sdlaudio.h"
#include "platform/sdl2/sdlbackend.h"
#include "platform/sdl2/sdlscripted.h"
#endif

namespace {

// Turns the command line into an Options record, builds one back-end and one sound output from it,
// and hands control to WinMain. Parsing stops at the first bad argument, and no window or file is
// opened until the whole line is accepted. During the run the game calls back into the frame
// observers, which print hashes and write the chosen picture. They receive no settings, so main
// copies what they need into file-level variables before installing them, and afterwards reads
// framesSeen and shotFailed to settle the exit code: 2 for a bad command line or input script, 1
// for output that could not be written.
struct Options {
    bool headless = false;
    // -1 means no --frames was given and reaches setFrameLimit unchanged; readFrameNumber refuses
    // negatives, so the command line cannot produce it.
    int64_t frames = -1;
    // This and the other pointers here refer straight into argv, which lasts for the whole run;
    // null means that the option was not given.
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
                 "  --input FILE  input script: key events and pad words by game frame; it plays the\n"
                 "                same in the window as headless (the player's keys are not read)\n"
                 "  --level NAME  start in the level file NAME (level/NAME.dfx), without the movies; a\n"
                 "                level of the game runs as that level (pause menu, timer, tally)\n"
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

// A count or frame number: decimal digits alone, at most kMaxFrameNumber. False with `error` saying
// what is wrong with `text`, which `noun` names ("number of frames").
constexpr uint64_t kMaxFrameNumber = 0xFFFFFFFFull; // the game counts its frames in 32 bits
// `out` is written only on success and `error` only on failure. The digits are checked to the end
// before sign and size are judged, so "-5x" is reported as not a number and "-5" as negative.
bool readFrameNumber(const char* text, const char* noun, int64_t& out, std::string& error) {
    const std::string t = text;
    if (t.empty()) {
        error = std::string("the ") + noun + " is empty";
        return false;
    }
    // A lone "-" does not count as a sign: the digit loop then starts on it and reports it as not
    // a number.
    const bool negative = t[0] == '-' && t.size() > 1;
    const size_t digitsFrom = negative ? 1 : 0;
    uint64_t n = 0;
    for (size_t i = digitsFrom; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') {
            error = "\"" + t + "\" is not a " + noun;
            return false;
        }
        // Once past the limit n stays put, so a long run of digits cannot wrap it: the largest
        // value it can reach is 4294967295 * 10 + 9. The loop still goes on, to catch a non-digit
        // further along.
        if (n <= kMaxFrameNumber) n = n * 10 + uint64_t(t[i] - '0');
    }
    if (negative) {
        error = "\"" + t + "\" is negative: give 0 or more";
        return false;
    }
    if (n > kMaxFrameNumber) {
        error = "\"" + t + "\" is more than " + std::to_string(kMaxFrameNumber);
        return false;
    }
    out = int64_t(n);
    return true;
}

// Reads the command line. False with `error` holding the one line that says what is wrong (the option
// at fault and what is wrong with its value); `unknown` when it is an option the game does not have
// (the usage follows that line).
bool parse(int argc, char** argv, Options& o, std::string& error, bool& unknown) {
    unknown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The value of an option that takes one, or null (with `error` set) when the command line ends
        // before it or it is empty.
        const auto value = [&](const char* needs, const char* empty) -> const char* {
            // The test comes before the increment, so the terminating null of argv is never taken
            // as a value. `i` is captured by reference: taking a value also moves the main loop
            // past it.
            if (i + 1 >= argc) {
                error = a + " needs " + needs;
                return nullptr;
            }
            const char* v = argv[++i];
            if (v[0] == 0) {
                error = a + ": the " + empty + " is empty";
                return nullptr;
            }
            return v;
        };
        // The frame number that begins an option's `values` values, in `out`.
        const auto frameValue = [&](int values, const char* needs, const char* noun, int64_t& out) {
            // Checks for all the option's values at once, so the caller can read the later ones
            // without a test. With argc 4 and two values, an option at index 1 passes (3 < 4) and
            // one at index 2 fails.
            if (i + values >= argc) {
                error = a + " needs " + needs;
                return false;
            }
            std::string why;
            if (readFrameNumber(argv[++i], noun, out, why)) return true;
            error = a + ": " + why;
            return false;
        };
        if (a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--stereo") {
            o.stereo = true;
        } else if (a == "--frames") {
            if (!frameValue(1, "a number of game frames: --frames N", "number of frames", o.frames))
                return false;
        } else if (a == "--shot") {
            if (!frameValue(2, "a frame number and a file name: --shot N FILE", "frame number", o.shotFrame))
                return false;
            // frameValue was asked for two values, so this argument is known to exist.
            o.shotPath = argv[++i];
            if (o.shotPath[0] == 0) {
                error = "--shot: the file name is empty";
                return false;
            }
        } else if (a == "--data") {
            if ((o.data = value("a directory: --data DIR", "directory name")) == nullptr) return false;
            // The length includes the terminating zero, so the longest accepted name has
            // kDataDirectoryLength - 1 characters.
            if (std::strlen(o.data) >= kDataDirectoryLength) {
                error = "--data: the directory name is longer than " +
                        std::to_string(kDataDirectoryLength - 1) + " characters";
                return false;
            }
        } else if (a == "--input") {
            if ((o.input = value("a file: --input FILE", "file name")) == nullptr) return false;
        } else if (a == "--wav") {
            if ((o.wavPath = value("a file: --wav FILE", "file name")) == nullptr) return false;
        } else if (a == "--level") {
            if (i + 1 >= argc) {
                error = "--level needs a level name: --level NAME";
                return false;
            }
            const char* name = argv[++i];
            // An empty answer means that the name is accepted. An empty name is not caught
            // separately, as it is for the other options, but goes through this check too.
            if (const std::string why = startupBootLevelProblem(name); !why.empty()) {
                error = "--level: " + why;
                return false;
            }
            // The level is stored with the startup code instead of in Options; main reads it back
            // through startupBootLevel.
            startupSetBootLevel(name);
        } else {
            // Arguments without dashes end here as well, since the game takes no positional ones.
            error = "unknown option \"" + a + "\"";
            unknown = true;
            return false;
        }
    }
    return true;
}

#if VUZ_HAVE_SDL2
// Looks at the environment alone, where a variable that is set but empty counts as absent. Opening
// the window can still fail, and main then falls back to the headless back-end.
bool displayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != 0) || (w != nullptr && w[0] != 0);
}
#endif

// Counts the calls of observeFrame: inside a call it is the number of the frame just finished,
// from 0, and after the run it is how many frames were observed. It stays 0 when the observer is
// not installed.
uint32_t framesSeen = 0;
bool printHashes = false;
int64_t shotFrame = -1;
const char* shotPath = nullptr;
// observeFrame returns nothing, so a failed write is remembered here until main can turn it into
// the exit code.
bool shotFailed = false;

// At the first frame of each level (its frame count starts at 0 with the load): the level's number
// (255: none) and its file's name.
void printLevelStart(const GameState* gs) {
    // The observer runs after the frame, when a count that began at 0 already stands at 1.
    if (gs->frameCount != 1) return;
    const std::string name = frameLevelName(gs);
    std::printf("level %u %s\n", unsigned(gs->currentLevel), name.c_str());
}

// After every frame: the state hash and, for the chosen frame, the picture on the front buffer.
void observeFrame(GameState* gs) {
    // The observer is also installed for --shot alone, and then no hashes are wanted.
    if (printHashes) {
        printLevelStart(gs);
        std::printf("frame %u %016llx\n", framesSeen, static_cast<unsigned long long>(gameStateHash(gs)));
    }
    // The unsigned count is widened to 64 bits, so it is never negative and cannot match the -1
    // that stands for no picture.
    if (int64_t(framesSeen) == shotFrame) {
        std::string why;
        if (writeFrontBufferPng(shotPath, &why)) {
            std::printf("shot %u %s %s\n", framesSeen, frameHashText(frontBufferHash()).c_str(), shotPath);
        } else {
            std::fprintf(stderr, "vuz: cannot write %s: %s\n", shotPath, why.c_str());
            shotFailed = true;
        }
    }
    // Counted last, so that the lines above number the first frame 0.
    ++framesSeen;
}

// After every movie frame: the hash of the picture it put on the front buffer.
void observeMovieFrame(uint32_t frameNumber) {
    // Movie frames carry their own number and leave framesSeen alone, so they do not shift the
    // frame that --shot picks.
    std::printf("movie %u %s\n", frameNumber, frameHashText(frontBufferHash()).c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string badOption;
    bool unknownOption = false;
    if (!parse(argc, argv, o, badOption, unknownOption)) {
        std::fprintf(stderr, "vuz: %s\n", badOption.c_str());
        if (unknownOption) usage(stderr);
        return 2;
    }
    // The whole line has been parsed by now, so a bad argument anywhere takes precedence over
    // --help, and --help over --version.
    if (o.help) {
        usage(stdout);
        return 0;
    }
    if (o.version) {
        std::printf("vuz %s\n", VUZ_VERSION);
        return 0;
    }
    // A note is only a warning: it is printed and the run goes on.
    if (const std::string note = startupBootLevelNote(startupBootLevel()); !note.empty())
        std::fprintf(stderr, "vuz: --level: %s\n", note.c_str());
    const char* logEnv = std::getenv("VUZ_LOG");
    if (o.log || (logEnv != nullptr && std::strcmp(logEnv, "1") == 0)) diagSetStream(stdout);

    // Read before a back-end is chosen, because the scripted window and the headless run both play
    // it. It stays empty without --input.
    std::vector<HeadlessEvent> events;
    if (o.input != nullptr) {
        std::string why;
        std::vector<uint8_t> bytes;
        if (!sysReadFile(o.input, kHeadlessScriptMaxBytes, &bytes, &why)) {
            std::fprintf(stderr, "vuz: cannot read the input script %s: %s\n", o.input, why.c_str());
            return 2;
        }
        const std::string text(bytes.begin(), bytes.end());
        // `text` holds its own copy, so the file's bytes can be released before parsing.
        bytes = {};
        std::string error;
        if (!headlessParseScript(text, events, error)) {
            std::fprintf(stderr, "vuz: %s: %s\n", o.input, error.c_str());
            return 2;
        }
    }

    // These two own the back-end and the sound output until main returns; the game is given plain
    // pointers to them.
    std::unique_ptr<SysBackend> backend;
    std::unique_ptr<SoundOutput> sound;
    // Borrowed from `sound` to reach the captured samples after the run; null when a window is
    // used.
    HeadlessSoundOutput* capture = nullptr;
    soundSetOutputMode(o.stereo ? SoundOutputMode::Stereo : SoundOutputMode::Original);
    // The game of a headless run: the virtual clock, the script's input and the frame limit.
    const auto playHeadless = [&o](HeadlessBackend& headless) {
        headless.countGameFrames(true);
        headless.setFrameLimit(o.frames);
        headless.attachSound();
    };
#if VUZ_HAVE_SDL2
    // --wav rules out the window, because the capture is done by HeadlessSoundOutput.
    if (!o.headless && o.wavPath == nullptr && displayPresent()) {
        if (o.input != nullptr) {
            // A script plays in the window as it plays headless, frame for frame.
            auto scripted = SdlScriptedBackend::create(events);
            // `events` is not moved into the window's back-end: if none was created, the headless
            // fallback below still needs the script.
            if (scripted) {
                playHeadless(*scripted);
                scripted->setFullscreen(o.fullscreen);
                backend = std::move(scripted);
                sound = std::make_unique<SdlQueuedSoundOutput>();
            }
        } else if (auto sdl = SdlBackend::create()) {
            sdl->setFrameLimit(o.frames);
            sdl->setFullscreen(o.fullscreen);
            backend = std::move(sdl);
            sound = std::make_unique<SdlSoundOutput>();
        }
    }
#endif
    // Reached when no window was wanted and also when creating one failed.
    if (!backend) {
        auto headless = std::make_unique<HeadlessBackend>(std::move(events));
        playHeadless(*headless);
        auto out = std::make_unique<HeadlessSoundOutput>();
        if (o.wavPath != nullptr) out->startCapture();
        // Must be read before the move below, which leaves `out` null.
        capture = out.get();
        sound = std::move(out);
        backend = std::move(headless);
    }
    soundSetOutput(sound.get());
    sysSetBackend(backend.get());
    // The observers read these three, so they are set before the observers are installed and the
    // game starts.
    printHashes = o.hash;
    shotFrame = o.shotFrame;
    shotPath = o.shotPath;
    if (o.hash || o.shotPath != nullptr) frameSetObserver(observeFrame);
    if (o.hash) movieSetFrameObserver(observeMovieFrame);
    int result = WinMain(o.data);
    // Runs while the output that `sound` owns still exists.
    soundReset();
    // Frames 0 to framesSeen - 1 were played, so picture N needs at least N + 1 of them: --frames
    // 10 --shot 10 FILE ends here, while --shot 9 FILE is written.
    if (o.shotPath != nullptr && int64_t(framesSeen) <= o.shotFrame) {
        std::fprintf(stderr,
                     "vuz: no picture written to %s: frame %lld was not reached (%u game frames played)\n",
                     o.shotPath, static_cast<long long>(o.shotFrame), framesSeen);
        result = 1;
    }
    if (shotFailed) result = 1;
    if (o.wavPath != nullptr && capture != nullptr) {
        PcmClip clip;
        // A rate or channel count of 0 is replaced by 11025 and 1, so the clip never carries a
        // zero format.
        clip.rate = capture->rate() != 0 ? capture->rate() : 11025;
        clip.channels = capture->channels() != 0 ? capture->channels() : 1;
        clip.samples = capture->captured();
        std::string error;
        if (!soundFileWrite(o.wavPath, clip, SoundFileType::Wav, error)) {
            std::fprintf(stderr, "vuz: cannot write %s\n", error.c_str());
            result = 1;
        }
    }
    // Withdraws the pointer before `backend` destroys the object on return.
    sysSetBackend(nullptr);
    return result;
}
