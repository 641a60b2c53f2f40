// The board against a peer on the frames the game draws. The demo data is played headless (the
// corridor walked from its start toward the exit, and the hub walked toward its television) and the
// board calls of every few frames are recorded: state, vertices, the decoded texture and NCC table
// each call samples, and at the end the whole of texture memory. Each frame set is then replayed
// through the board (the calls as they came, fog pairs included) and through Mesa's llvmpipe via
// OSMesa into a 512 x 384 RGB 565 buffer, with the state translated to OpenGL:
//
//   colour combine  ITRGB: vertex colours; ITRGB_DELTA0 and CCRGB: the constant colour at every
//                   vertex; TEXTURE_TIMES_*: the texture modulated by those; DECAL: the texture.
//   alpha combine   the local or other alpha (iterated or constant) at the vertices, modulated by the
//                   texture's alpha where the combine scales by it.
//   blend           each Glide factor by its OpenGL namesake; ONE, ZERO draws without blending.
//   chroma key      nearest form: key-coloured texels get alpha 0 and an alpha test drops what filters
//                   to 0 (the board compares the filtered colour with the key).
//   filter, wrap    bilinear or nearest, repeat, as the board.
//   fog             the game fogs with its overlay pair (a darkening blend, then an additive one);
//                   both are blends above.
//
// Draws of one state go to llvmpipe as one array. llvmpipe neither dithers nor keeps Gouraud colour
// affine; the board does both. Counters per frame set: ours_ms and peer_ms (the whole set), ratio
// (peer / ours), each the best of the runs' iterations (the machine may be shared). The `1thread` runs give
// llvmpipe one thread (LP_NUM_THREADS=1, in this process); the `allcores` runs measure llvmpipe in a child
// process of this program with a thread per core, as llvmpipe reads its thread count once per process.
// VUZ_PEER_FRAME_OURS_ONLY=1 leaves the peer out, for counting the board's instructions alone (valgrind
// --tool=callgrind
// --toggle-collect='*replayOurs*').
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "bench/osmesapeer.h"
#include "game/camera/camera.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/core/window.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/renderservices.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "platform/headless/headless.h"
#include "platform/sys/window.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demodata.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 512, kHeight = 384;

// ---------------------------------------------------------------- recording

struct Call {
    int kind; // as the recorder's: 0 triangle, 1 polygon, 2 line, 3 pair begin, 4 pair end
    uint32_t first = 0, count = 0; // vertices in FrameSet::vertices
    GrState state{};
    GlideDrawState draw{};
    int texture = -1; // in FrameSet::textures
    int ncc = -1;     // in FrameSet::nccs
};

struct TextureCopy {
    int width, height, longSide;
    std::vector<uint64_t> texels; // width x height, widened
};

struct FrameSet {
    std::string name;
    int frames = 0;
    std::vector<Call> calls;
    std::vector<GrVertex> vertices;
    std::vector<TextureCopy> textures;
    std::vector<GuNccTable> nccs;
    std::vector<uint8_t> textureMemory;
};

struct Recording {
    FrameSet* set = nullptr;
    uint32_t swaps = 0;
    uint32_t first = 0, every = 1, frames = 0;
    bool on = false;
    std::map<std::tuple<const uint64_t*, int, int, uint64_t, uint64_t>, int> textureIndex;
};
Recording gRec;

bool usesTexture(const GlideDrawState& d) {
    return d.colorCombine >= GR_COLORCOMBINE_DECAL_TEXTURE && d.colorCombine <= 7;
}

void recordCall(int kind, int count, const GrVertex* v) {
    if (!gRec.on) return;
    FrameSet& s = *gRec.set;
    Call c;
    c.kind = kind;
    c.first = uint32_t(s.vertices.size());
    c.count = uint32_t(count);
    s.vertices.insert(s.vertices.end(), v, v + count);
    if (kind <= 2) {
        grGlideGetState(&c.state);
        c.draw = glideDrawState();
        if (c.draw.sourceFormat == GR_TEXFMT_YIQ_422) {
            const GuNccTable& t = glideNccTable(0);
            if (s.nccs.empty() || std::memcmp(&s.nccs.back(), &t, sizeof t) != 0) s.nccs.push_back(t);
            c.ncc = int(s.nccs.size()) - 1;
        }
        if (usesTexture(c.draw)) {
            const GlideTextureView t = glideCurrentTexture();
            if (t.texels != nullptr) {
                const size_t last = size_t(t.height - 1) * t.stride + size_t(t.width - 1);
                auto key = std::make_tuple(t.texels, t.width, t.height, t.texels[0], t.texels[last]);
                auto it = gRec.textureIndex.find(key);
                if (it == gRec.textureIndex.end()) {
                    TextureCopy copy{t.width, t.height, t.longSide, {}};
                    for (int y = 0; y < t.height; ++y)
                        copy.texels.insert(copy.texels.end(), t.texels + size_t(y) * t.stride,
                                           t.texels + size_t(y) * t.stride + t.width);
                    s.textures.push_back(std::move(copy));
                    it = gRec.textureIndex.emplace(key, int(s.textures.size()) - 1).first;
                }
                c.texture = it->second;
            }
        }
    }
    s.calls.push_back(c);
}

void countFrame() {
    // The calls before a swap belong to the frame it shows.
    ++gRec.swaps;
    const uint32_t n = gRec.swaps;
    gRec.on =
        n >= gRec.first && (n - gRec.first) % gRec.every == 0 && (n - gRec.first) / gRec.every < gRec.frames;
    if (gRec.on) ++gRec.set->frames;
}

// Plays the demo data headless from `level` under `script` and records `frames` frames, one every
// `every`, from frame `first` on.
FrameSet record(const char* name, const char* level, const std::string& script, uint32_t first,
                uint32_t every, uint32_t frames) {
    namespace fs = std::filesystem;
    FrameSet set;
    set.name = name;
    const fs::path dir = fs::temp_directory_path() / ("vuz_peer_frame_" + std::to_string(::getpid()));
    const fs::path data = dir / "data", config = dir / "config";
    fs::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string error;
    if (!writeDemoData(data.string(), &error)) {
        std::fprintf(stderr, "BM_PeerFrame: %s\n", error.c_str());
        return set;
    }
    fs::remove_all(data / "movie");
    std::vector<HeadlessEvent> events;
    if (!headlessParseScript(script, events, error)) return set;
    std::FILE* log = std::tmpfile();
    diagSetStream(log);
    {
        HeadlessBackend backend(events);
        backend.setFrameLimit(first + every * frames + 1);
        gameStateReset();
        inputStateReset();
        windowStateReset();
        sysWindowReset();
        glideReset();
        sysSetBackend(&backend);
        std::memset(static_cast<void*>(playerObject()), 0, sizeof(Object));
        gRenderServices = RenderServices{};
        cameraStyle = kCameraStyleDefault;
        gRec = Recording{};
        gRec.set = &set;
        gRec.first = first, gRec.every = every, gRec.frames = frames;
        gRec.on = first == 0;
        glideSetDrawRecorder(recordCall);
        glideSetPresentHook(countFrame);
        startupSetBootLevel(level);
        startup(data.c_str());
        int passes = 0;
        while (mainLoopPass() && ++passes < 100000) {
        }
        glideSetDrawRecorder(nullptr);
        glideSetPresentHook(nullptr);
        set.textureMemory.assign(glideTextureMemory(), glideTextureMemory() + kGlideTextureMemoryBytes);
        sysSetBackend(nullptr);
    }
    startupSetBootLevel(kFrontEndLevel);
    gRenderServices = RenderServices{};
    diagSetStream(nullptr);
    std::fclose(log);
    fs::remove_all(dir);
    glideReset();
    return set;
}

std::string holdUp(uint32_t from) {
    return std::to_string(from) + " keydown W\n";
}

// The frame sets, recorded once each on first use.
const FrameSet& frameSet(int which) {
    static FrameSet sets[2];
    static bool made[2] = {false, false};
    if (!made[which]) {
        made[which] = true;
        sets[which] = which == 0 ? record("corridor", kDemoCorridorLevel, demoExitScript(), 60, 8, 40)
                                 : record("hub", "map5", holdUp(20), 40, 6, 30);
    }
    return sets[which];
}

// ---------------------------------------------------------------- replay through the board

void openBoardFor(const FrameSet& s) {
    glideReset();
    grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 0);
    glideLoadTextureMemory(s.textureMemory.data());
}

void replayOurs(const FrameSet& s) {
    int ncc = -1;
    for (const Call& c : s.calls) {
        switch (c.kind) {
        case 3:
            glidePairBegin();
            continue;
        case 4:
            glidePairEnd();
            continue;
        default:
            break;
        }
        grGlideSetState(&c.state);
        if (c.ncc >= 0 && c.ncc != ncc) {
            ncc = c.ncc;
            grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &s.nccs[size_t(ncc)]);
        }
        const GrVertex* v = &s.vertices[c.first];
        if (c.kind == 0)
            grDrawTriangle(&v[0], &v[1], &v[2]);
        else if (c.kind == 1)
            grDrawPlanarPolygonVertexList(int(c.count), v);
        else
            grDrawLine(&v[0], &v[1]);
    }
}

// ---------------------------------------------------------------- replay through llvmpipe

GLenum glSourceFactor(int f) {
    switch (f) {
    case GR_BLEND_ZERO:
        return GL_ZERO;
    case GR_BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case GR_BLEND_DST_COLOR:
        return GL_DST_COLOR;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GR_BLEND_ONE_MINUS_DST_COLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case GR_BLEND_ONE_MINUS_DST_ALPHA:
        return GL_ZERO; // no alpha buffer: destination alpha is 1
    default:
        return GL_ONE; // ONE, DST_ALPHA
    }
}

GLenum glDestFactor(int f) {
    switch (f) {
    case GR_BLEND_ZERO:
        return GL_ZERO;
    case GR_BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case GR_BLEND_SRC_COLOR:
        return GL_SRC_COLOR;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GR_BLEND_ONE_MINUS_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GR_BLEND_ONE_MINUS_DST_ALPHA:
        return GL_ZERO;
    default:
        return GL_ONE;
    }
}

// One call's state as the peer draws it; calls of equal states share one array.
struct PeerState {
    int texture = -1; // -1 untextured
    bool decal = false, key = false, bilinear = true, blend = false;
    uint32_t keyValue = 0;
    GLenum src = GL_ONE, dst = GL_ZERO;
    bool operator==(const PeerState& o) const {
        return texture == o.texture && decal == o.decal && key == o.key && bilinear == o.bilinear &&
               blend == o.blend && keyValue == o.keyValue && src == o.src && dst == o.dst;
    }
};

// The frame set as OpenGL batches: vertex arrays and the state of each run of triangles or lines.
struct PeerScene {
    struct Batch {
        PeerState state;
        GLenum mode;
        GLint first;
        GLsizei count;
    };
    std::vector<float> position, texcoord;
    std::vector<uint8_t> colour;
    std::vector<Batch> batches;

    void vertex(const FrameSet& s, const Call& c, const GrVertex& v) {
        const GlideDrawState& d = c.draw;
        const float w = v.oow != 0 ? 1 / v.oow : 1;
        position.insert(position.end(), {v.x * w, v.y * w, 0, w});
        float su = 0, tv = 0;
        if (c.texture >= 0) {
            const TextureCopy& t = s.textures[size_t(c.texture)];
            const float k = float(t.longSide) / 256.0f;
            su = v.tmuvtx[0].sow * w * k / float(t.width);
            tv = v.tmuvtx[0].tow * w * k / float(t.height);
        }
        texcoord.insert(texcoord.end(), {su, tv});
        auto byte = [](float f) { return uint8_t(f < 0 ? 0 : f > 255 ? 255 : f); };
        const uint32_t k = d.constantColor;
        uint8_t r = uint8_t(k >> 16), g = uint8_t(k >> 8), b = uint8_t(k);
        switch (d.colorCombine) {
        case GR_COLORCOMBINE_ITRGB:
        case GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB:
            r = byte(v.r), g = byte(v.g), b = byte(v.b);
            break;
        case GR_COLORCOMBINE_DECAL_TEXTURE:
            r = g = b = 255;
            break;
        case GR_COLORCOMBINE_ZERO:
            r = g = b = 0;
            break;
        default:
            break;
        }
        const uint8_t constA = uint8_t(k >> 24), iterA = byte(v.a);
        uint8_t a;
        if (d.alphaFunction == GR_COMBINE_FUNCTION_ZERO) {
            a = 0;
        } else if (d.alphaFunction == GR_COMBINE_FUNCTION_SCALE_OTHER) {
            a = d.alphaOther == GR_COMBINE_OTHER_CONSTANT   ? constA
                : d.alphaOther == GR_COMBINE_OTHER_ITERATED ? iterA
                                                            : 255;
        } else {
            a = d.alphaLocal == GR_COMBINE_LOCAL_CONSTANT ? constA : iterA;
        }
        if (d.alphaInvert) a = uint8_t(255 - a);
        colour.insert(colour.end(), {r, g, b, a});
    }

    PeerScene(const FrameSet& s) {
        for (const Call& c : s.calls) {
            if (c.kind > 2) continue;
            const GlideDrawState& d = c.draw;
            PeerState st;
            if (usesTexture(d) && c.texture < 0) continue; // the board draws nothing without a texture
            st.texture = usesTexture(d) ? c.texture : -1;
            st.decal = d.colorCombine == GR_COLORCOMBINE_DECAL_TEXTURE;
            st.key = st.texture >= 0 && d.chromakeyOn;
            st.keyValue = st.key ? d.chromakeyValue : 0;
            st.bilinear = d.bilinear;
            st.blend = !(d.blendSrc == GR_BLEND_ONE && d.blendDst == GR_BLEND_ZERO);
            st.src = glSourceFactor(d.blendSrc);
            st.dst = glDestFactor(d.blendDst);
            const GLenum mode = c.kind == 2 ? GL_LINES : GL_TRIANGLES;
            const GLint at = GLint(position.size() / 4);
            const GrVertex* v = &s.vertices[c.first];
            if (c.kind == 2) {
                vertex(s, c, v[0]);
                vertex(s, c, v[1]);
            } else {
                for (uint32_t i = 1; i + 1 < c.count; ++i) {
                    vertex(s, c, v[0]);
                    vertex(s, c, v[i]);
                    vertex(s, c, v[i + 1]);
                }
            }
            const GLsizei n = GLsizei(position.size() / 4) - at;
            if (!batches.empty() && batches.back().state == st && batches.back().mode == mode)
                batches.back().count += n;
            else
                batches.push_back(Batch{st, mode, at, n});
        }
    }
};

// llvmpipe through OSMesa, with the frame set's textures uploaded (keyed copies made as needed).
struct Peer {
    OSMesaContext ctx = nullptr;
    std::vector<uint16_t> buffer = std::vector<uint16_t>(size_t(kWidth) * kHeight);
    std::map<std::pair<int, int64_t>, GLuint> names; // (texture, key value or -1)
    const FrameSet* set = nullptr;

    explicit Peer(const FrameSet& s)
        : ctx(OSMesaCreateContextExt(OSMESA_RGB_565, 0, 0, 0, nullptr)), set(&s) {}
    ~Peer() {
        if (ctx != nullptr) OSMesaDestroyContext(ctx);
    }
    bool makeCurrent() {
        if (!osmesapeer::makeCurrent(ctx, buffer.data(), kWidth, kHeight)) return false;
        glShadeModel(GL_SMOOTH);
        glAlphaFunc(GL_GREATER, 0.0f);
        return true;
    }
    GLuint texture(int index, bool key, uint32_t keyValue) {
        const auto id = std::make_pair(index, key ? int64_t(keyValue) : -1);
        auto it = names.find(id);
        if (it != names.end()) return it->second;
        const TextureCopy& t = set->textures[size_t(index)];
        std::vector<uint8_t> rgba(t.texels.size() * 4);
        const uint64_t keyWide = uint64_t(keyValue >> 16 & 255) << 32 | uint64_t(keyValue >> 8 & 255) << 16 |
                                 uint64_t(keyValue & 255);
        for (size_t i = 0; i < t.texels.size(); ++i) {
            const uint64_t x = t.texels[i];
            rgba[4 * i] = uint8_t(x >> 32), rgba[4 * i + 1] = uint8_t(x >> 16), rgba[4 * i + 2] = uint8_t(x);
            rgba[4 * i + 3] = key ? ((x & 0x000000FF00FF00FFull) == keyWide ? 0 : 255) : uint8_t(x >> 48);
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        names.emplace(id, name);
        return name;
    }
    void apply(const PeerState& s) {
        if (s.texture >= 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture(s.texture, s.key, s.keyValue));
            const GLint f = s.bilinear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.decal ? GL_REPLACE : GL_MODULATE);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        s.key ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
        if (s.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(s.src, s.dst);
        } else {
            glDisable(GL_BLEND);
        }
    }
    void draw(const PeerScene& scene) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(4, GL_FLOAT, 0, scene.position.data());
        glTexCoordPointer(2, GL_FLOAT, 0, scene.texcoord.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, scene.colour.data());
        for (const PeerScene::Batch& b : scene.batches) {
            apply(b.state);
            glDrawArrays(b.mode, b.first, b.count);
        }
        glFinish();
    }
};

// Milliseconds of llvmpipe for one replay of the set, averaged over `rounds` after one untimed round.
double peerMs(const FrameSet& s, int rounds) {
    OSMesaContext previous = OSMesaGetCurrentContext();
    GLint pw = 0, ph = 0, pf = 0;
    void* pb = nullptr;
    if (previous != nullptr) OSMesaGetColorBuffer(previous, &pw, &ph, &pf, &pb);
    double ms = -1;
    {
        Peer peer(s);
        const PeerScene scene(s);
        if (peer.makeCurrent()) {
            peer.draw(scene);
            const auto t0 = Clock::now();
            for (int i = 0; i < rounds; ++i)
                peer.draw(scene);
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / rounds;
        }
    }
    if (previous != nullptr) OSMesaMakeCurrent(previous, pb, GL_UNSIGNED_SHORT_5_6_5, pw, ph);
    return ms;
}

// llvmpipe on every core, measured by a child process of this program (see the top).
double peerMsAllCores(int which, int rounds) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::string command =
        "LP_NUM_THREADS=" + std::to_string(cores) + " VUZ_PEER_FRAME_CHILD=" + std::to_string(which) + ":" +
        std::to_string(rounds) + " '" + self +
        "' --benchmark_filter='^BM_PeerFrameChild/' >/dev/null 2>&1; cat \"$VUZ_OUT\"";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("vuz_peer_frame_out_" + std::to_string(::getpid()));
    ::setenv("VUZ_OUT", out.c_str(), 1);
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return -1;
    double ms = -1;
    if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
    ::pclose(p);
    std::filesystem::remove(out);
    return ms;
}

// The child's side: the set's peer time on all cores, written to $VUZ_OUT.
void BM_PeerFrameChild(benchmark::State& state) {
    const char* spec = std::getenv("VUZ_PEER_FRAME_CHILD");
    const char* out = std::getenv("VUZ_OUT");
    int which = 0, rounds = 1;
    if (spec == nullptr || out == nullptr || std::sscanf(spec, "%d:%d", &which, &rounds) != 2) {
        state.SkipWithError("not a child run");
        return;
    }
    const double ms = peerMs(frameSet(which & 1), rounds);
    for (auto _ : state) {
    }
    if (std::FILE* f = std::fopen(out, "w")) {
        std::fprintf(f, "%.6f\n", ms);
        std::fclose(f);
    }
}

void BM_PeerFrame(benchmark::State& state, int which, bool allCores) {
    const FrameSet& s = frameSet(which);
    if (s.calls.empty()) {
        state.SkipWithError("no frames recorded");
        return;
    }
    openBoardFor(s);
    replayOurs(s); // decoded textures
    const bool oursOnly = std::getenv("VUZ_PEER_FRAME_OURS_ONLY") != nullptr;
    double ours = 1e300, peer = 1e300;
    constexpr int kPeerRounds = 3;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        replayOurs(s);
        ours = std::min(ours, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (oursOnly) continue;
        const double p = allCores ? peerMsAllCores(which, kPeerRounds) : peerMs(s, kPeerRounds);
        if (p < 0) {
            state.SkipWithError("OSMesa context unavailable");
            break;
        }
        peer = std::min(peer, p);
    }
    glideReset();
    if (ours > 1e299) return;
    state.counters["frames"] = s.frames;
    state.counters["draws"] =
        double(std::count_if(s.calls.begin(), s.calls.end(), [](const Call& c) { return c.kind <= 2; }));
    state.counters["ours_ms"] = ours;
    if (oursOnly) return;
    state.counters["peer_ms"] = peer;
    state.counters["ratio"] = peer / ours;
}

const bool kRegistered = [] {
    if (std::getenv("VUZ_PEER_FRAME_CHILD") != nullptr) {
        benchmark::RegisterBenchmark("BM_PeerFrameChild", BM_PeerFrameChild)->Iterations(1);
        return true;
    }
    // In this process llvmpipe runs on one thread (as BM_PeerFill has it).
    ::setenv("LP_NUM_THREADS", "1", 1);
    const char* names[2] = {"corridor", "hub"};
    for (int which = 0; which < 2; ++which)
        for (bool all : {false, true}) {
            const std::string id =
                std::string("BM_PeerFrame/") + names[which] + (all ? "/allcores" : "/1thread");
            benchmark::RegisterBenchmark(id.c_str(), BM_PeerFrame, which, all)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    return true;
}();

} // namespace
