// The board's fill rate against a peer: Mesa's llvmpipe rasteriser, through OSMesa into a 512 x 384
// RGB 565 buffer, on one thread (LP_NUM_THREADS=1), drawing the same triangles in the same modes.
// Each iteration draws the whole batch with the board, then with the peer, so both see the same
// machine load. Counters: ours_Mpix and peer_Mpix (Mpixel/s of triangle area) and ratio (ours /
// peer). llvmpipe does not dither; the board dithers every pixel to 565.
#include <benchmark/benchmark.h>

#include "bench/fillscene.h"
#include "bench/osmesapeer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace fillscene;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 512, kHeight = 384;

struct Peer {
    OSMesaContext ctx = nullptr;
    std::vector<uint16_t> buffer = std::vector<uint16_t>(size_t(kWidth) * kHeight);
    GLuint texture = 0;

    Peer() {
        setenv("LP_NUM_THREADS", "1", 1);
        ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 0, 0, 0, nullptr);
        if (!osmesapeer::makeCurrent(ctx, buffer.data(), kWidth, kHeight)) {
            ctx = nullptr;
            return;
        }
        // 256 x 256 random texels; one in sixteen transparent, for the keyed mode's alpha test.
        std::vector<uint8_t> texels(256 * 256 * 4);
        std::mt19937 rng(5);
        for (size_t i = 0; i < texels.size(); i += 4) {
            uint32_t v = rng();
            texels[i] = uint8_t(v), texels[i + 1] = uint8_t(v >> 8), texels[i + 2] = uint8_t(v >> 16);
            texels[i + 3] = (v >> 24) % 16 == 0 ? 0 : 255;
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    ~Peer() {
        if (ctx != nullptr) OSMesaDestroyContext(ctx);
    }

    void setMode(Mode m) {
        bool textured = m != Mode::kGouraud;
        textured ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        glShadeModel(GL_SMOOTH);
        if (m == Mode::kKeyed) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.5f);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        if (m == Mode::kBlended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
    }
};

Peer& peer() {
    static Peer p;
    return p;
}

// The batch as vertex arrays: homogeneous positions (x w, y w, 0, w) so that llvmpipe interpolates
// perspective-correctly from the same 1/w as the board, texture coordinates in texture widths, and
// colours (constant in the modes whose board combine takes the constant colour).
struct PeerBatch {
    std::vector<float> position, texcoord;
    std::vector<uint8_t> colour;
    PeerBatch(const std::vector<Tri>& tris, Mode m) {
        bool iterated = m == Mode::kGouraud || m == Mode::kAffine || m == Mode::kPerspective;
        for (const Tri& t : tris)
            for (const GrVertex& v : t.v) {
                float w = 1 / v.oow;
                position.insert(position.end(), {v.x * w, v.y * w, 0, w});
                texcoord.insert(texcoord.end(), {v.tmuvtx[0].sow * w / 256, v.tmuvtx[0].tow * w / 256});
                if (iterated)
                    colour.insert(colour.end(), {uint8_t(v.r), uint8_t(v.g), uint8_t(v.b), 255});
                else
                    colour.insert(colour.end(), {200, 220, 240, uint8_t(m == Mode::kBlended ? 128 : 255)});
            }
    }
    void draw() const {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(4, GL_FLOAT, 0, position.data());
        glTexCoordPointer(2, GL_FLOAT, 0, texcoord.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colour.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(position.size() / 4));
        glFinish();
    }
};

void BM_PeerFill(benchmark::State& state, Mode m, double area) {
    if (peer().ctx == nullptr) {
        state.SkipWithError("OSMesa context unavailable");
        return;
    }
    openBoard();
    setMode(m);
    peer().setMode(m);
    const std::vector<Tri> tris = trianglesOfArea(area, m == Mode::kPerspective);
    const PeerBatch batch(tris, m);
    double pixels = 0;
    for (const Tri& t : tris)
        pixels += t.area;
    // One untimed round of each: decoded texture, compiled shaders.
    for (const Tri& t : tris)
        grDrawTriangle(&t.v[0], &t.v[1], &t.v[2]);
    batch.draw();
    // Each side's best round, as BM_PeerFrame takes them: on a shared machine a round that another
    // program slowed says nothing of either renderer, and the rounds alternate between the two.
    double ours = 1e300, theirs = 1e300;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const Tri& t : tris)
            grDrawTriangle(&t.v[0], &t.v[1], &t.v[2]);
        auto t1 = Clock::now();
        batch.draw();
        auto t2 = Clock::now();
        ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
        theirs = std::min(theirs, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ours_Mpix"] = pixels / 1e6 / ours;
    state.counters["peer_Mpix"] = pixels / 1e6 / theirs;
    state.counters["ratio"] = theirs / ours;
    glideReset();
}

const bool kRegistered = [] {
    const std::pair<const char*, Mode> modes[] = {
        {"opaque", Mode::kOpaque},   {"keyed", Mode::kKeyed},   {"blended", Mode::kBlended},
        {"gouraud", Mode::kGouraud}, {"affine", Mode::kAffine}, {"perspective", Mode::kPerspective},
    };
    for (const auto& [name, mode] : modes)
        for (int area : {50, 200, 1000, 2000}) {
            std::string id = std::string("BM_PeerFill/") + name + "/" + std::to_string(area);
            benchmark::RegisterBenchmark(id.c_str(), BM_PeerFill, mode, double(area))
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    return true;
}();

} // namespace
