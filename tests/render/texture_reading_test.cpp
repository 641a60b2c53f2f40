// Textures read on screen as they are drawn in their file. The test draws a letter F into a texture
// (its stem red, its top bar green, its middle bar blue, on grey) and puts it on the demo's faces as the
// writers make them: a corridor wall and floor tile, the city building's front and an effect card.
// Each is drawn from several views through the real emitters and the software board, and the board's
// pixels inside the face are read back: the letter must not come out mirrored (the three bars keep
// their turn: stem, top bar, middle bar run the same way round as in the file), and on an upright face
// its top bar must stand above the middle of its stem.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/camera/camerastate.h"
#include "game/core/levelfile.h"
#include "game/render/fogtable.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/geometry.h"
#include "game/render/objdraw.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "render/fx_fixture.h"
#include "render/golden_board.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/citymodels.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

using Vec = std::array<double, 3>;

constexpr int kSide = 256; // the letter's texture: 256 x 256 texels, RGB 5-6-5, one level
constexpr int32_t kLod256 = 0, kSquare = 3, kRgb565 = 10;

enum Ink { kNone, kStem, kTop, kMiddle };

// The letter F inside the texel rectangle [x0, x0 + w) x [0, 256), grey elsewhere.
TextureSpec letterTexture(int x0, int w) {
    std::vector<Rgba> px(size_t(kSide * kSide), Rgba{200, 200, 200});
    auto fill = [&](double fx0, double fx1, double fy0, double fy1, Rgba c) {
        for (int y = int(fy0 * kSide); y < int(fy1 * kSide); ++y)
            for (int x = x0 + int(fx0 * w); x < x0 + int(fx1 * w); ++x)
                px[size_t(y * kSide + x)] = c;
    };
    fill(0.10, 0.35, 0.10, 0.90, Rgba{230, 20, 20});  // stem
    fill(0.35, 0.90, 0.10, 0.30, Rgba{20, 210, 20});  // top bar
    fill(0.35, 0.70, 0.45, 0.60, Rgba{20, 20, 230}); // middle bar
    return makeTexture(kRgb565, kLod256, kLod256, kSquare, px);
}

// A level's texture pack of `count` letter textures (the letter in columns [x0, x0 + w)), loaded.
void loadLetterPack(uint32_t count, int x0, int w) {
    TexturePackWriter pack;
    for (uint32_t i = 0; i < count; ++i)
        pack.add(letterTexture(x0, w));
    const std::string path = (std::filesystem::temp_directory_path() / "vuz_texture_reading.vfx").string();
    ASSERT_TRUE(writeFileBytes(path, pack.file()));
    loadTexturePack(path.c_str());
    std::filesystem::remove(path);
}

// A point through a view matrix (rows in 4.12, then its translation) onto the 512 x 384 screen at
// projection distance 320.
std::array<double, 2> project(const MatrixRecord& view, const Vec& p) {
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = (view.m[i][0] * p[0] + view.m[i][1] * p[1] + view.m[i][2] * p[2]) / 4096.0 + view.t[i];
    return {256 + 320 * v[0] / v[2], 192 + 320 * v[1] / v[2]};
}

// A point of a segment's or emitter's frame taken into the world.
Vec toWorld(const MatrixRecord& m, const Vec& p) {
    Vec out;
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = (m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2]) / 4096.0 + m.t[i];
    return out;
}

Ink inkOf(uint16_t p) {
    const int r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
    if (r > 40 && r > 2 * g && r > 2 * b) return kStem;
    if (g > 40 && g > 2 * r && g > 2 * b) return kTop;
    if (b > 40 && b > 2 * r && b > 2 * g) return kMiddle;
    return kNone;
}

struct Reading {
    int count[4] = {};
    double x[4] = {}, y[4] = {};
    // The turn from the stem to the top bar to the middle bar (screen y down): positive as in the file.
    double turn() const {
        const double ax = x[kTop] - x[kStem], ay = y[kTop] - y[kStem];
        const double bx = x[kMiddle] - x[kStem], by = y[kMiddle] - y[kStem];
        return ax * by - ay * bx;
    }
};

// The letter's bars in the front buffer, inside the face whose corners (in order round it) are given,
// drawn in toward its middle by a fifth so that the neighbouring faces stay out.
Reading readFace(const std::array<std::array<double, 2>, 4>& corners) {
    double cx = 0, cy = 0;
    for (const auto& c : corners)
        cx += c[0] / 4, cy += c[1] / 4;
    std::array<std::array<double, 2>, 4> q;
    for (int k = 0; k < 4; ++k)
        q[size_t(k)] = {cx + 0.8 * (corners[size_t(k)][0] - cx), cy + 0.8 * (corners[size_t(k)][1] - cy)};
    auto inside = [&](double px, double py) {
        int sign = 0;
        for (int k = 0; k < 4; ++k) {
            const auto& a = q[size_t(k)];
            const auto& b = q[size_t((k + 1) % 4)];
            const double c = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
            const int s = c > 0 ? 1 : -1;
            if (sign == 0) sign = s;
            if (s != sign) return false;
        }
        return true;
    };
    Reading r;
    const uint16_t* fb = glideFrontBuffer();
    const int w = glideScreenWidth(), h = glideScreenHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inside(x + 0.5, y + 0.5)) continue;
            const Ink ink = inkOf(fb[y * w + x]);
            r.count[ink] += 1;
            r.x[ink] += x;
            r.y[ink] += y;
        }
    for (int k = kStem; k <= kMiddle; ++k)
        if (r.count[k] > 0) r.x[k] /= r.count[k], r.y[k] /= r.count[k];
    return r;
}

void expectReadsAsDrawn(const Reading& r, bool upright, const std::string& what) {
    for (int k = kStem; k <= kMiddle; ++k)
        ASSERT_GT(r.count[k], 40) << what << ": bar " << k << " not seen";
    EXPECT_GT(r.turn(), 0) << what << ": the letter reads mirrored";
    if (upright) {
        EXPECT_LT(r.y[kTop], r.y[kStem]) << what << ": the letter stands upside down";
    }
}

// The heading and pitch of writeCameraView that look from `eye` at `at`.
void lookAt(CameraState* camera, MatrixRecord* view, const Vec& eye, const Vec& at) {
    const double dx = at[0] - eye[0], dy = at[1] - eye[1], dz = at[2] - eye[2];
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double units = 4096 / (2 * M_PI);
    const int32_t heading = int32_t(std::lround(std::atan2(dx, -dy) * units)) & 4095;
    const int32_t pitch = int32_t(std::lround(std::asin(-dz / len) * units));
    const int16_t position[3] = {int16_t(eye[0]), int16_t(eye[1]), int16_t(eye[2])};
    writeCameraView(camera, view, position, heading, pitch);
}

struct WorldView {
    const char* name;
    bool wall;  // a wall tile (upright), else a floor tile
    Vec eye;
};

// The wall tile on x = -512 (facing into the corridor) from y -2816 to -2560 and z 256 to 512; the
// floor tile from x 0 to 256 over the same stretch of y.
const WorldView kWorldViews[] = {
    {"WallHeadOn", true, {-262, -2688, 384}},
    {"WallFromAheadAbove", true, {-300, -2500, 480}},
    {"WallFromBehindBelow", true, {-290, -2900, 300}},
    {"FloorFromBehind", false, {128, -3000, 300}},
    {"FloorFromTheRight", false, {420, -2688, 280}},
    {"FloorFromAheadLeft", false, {-120, -2420, 320}},
};

class WorldTexture : public ::testing::TestWithParam<WorldView> {};

TEST_P(WorldTexture, TheCorridorsTilesReadAsDrawn) {
    const WorldView& v = GetParam();
    glideReset();
    packetTranslatorReset();
    PacketScene s(1024 * 1024);
    transformRegsReset();
    fogReset();
    ASSERT_TRUE(modelfix::openBoard());

    ImageWriter w;
    constexpr uint32_t kHeaderBytes = 256;
    const uint32_t header = w.place(kHeaderBytes);
    TexturePackWriter pack;
    writeDemoWorld(w, header, pack);
    // Every texture of the world (the floor's and the wall's) becomes the letter's.
    loadLetterPack(pack.count(), 0, kSide);
    const Addr32 image = loadImageInArena(w);
    const uint8_t* h = ptr32<uint8_t>(image, kHeaderBytes);

    const std::array<Vec, 4> face =
        v.wall ? std::array<Vec, 4>{Vec{-512, -2560, 512}, Vec{-512, -2816, 512}, Vec{-512, -2816, 256},
                                    Vec{-512, -2560, 256}}
               : std::array<Vec, 4>{Vec{0, -2560, 0}, Vec{256, -2560, 0}, Vec{256, -2816, 0}, Vec{0, -2816, 0}};
    const Vec centre = v.wall ? Vec{-512, -2688, 384} : Vec{128, -2688, 0};
    CameraState camera{};
    MatrixRecord view{};
    lookAt(&camera, &view, v.eye, centre);

    VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
    bspCollectVisibleLeaves(rd32(h + world::kDrawRoot), &camera, list);
    renderVisibleLeaves(list, rd32(h + world::kDrawRoot), &camera, s.buffer, s.table);
    drawOrderingTable(s.entry(kOrderingTableEntries - 1));
    grBufferSwap(0);

    std::array<std::array<double, 2>, 4> corners;
    for (int k = 0; k < 4; ++k)
        corners[size_t(k)] = project(view, face[size_t(k)]);
    expectReadsAsDrawn(readFace(corners), v.wall, v.name);
    glideReset();
}

INSTANTIATE_TEST_SUITE_P(Views, WorldTexture, ::testing::ValuesIn(kWorldViews),
                         [](const ::testing::TestParamInfo<WorldView>& info) { return std::string(info.param.name); });

struct ObjectView {
    const char* name;
    SVector pos;
    int16_t yaw;
};

// The object turned and placed before the camera at the origin, which looks along +y.
const ObjectView kObjectViews[] = {
    {"Ahead", {0, 700, -60}, 0},
    {"RightTurnedLeft", {180, 650, -20}, 300},
    {"LeftTurnedRight", {-200, 600, -140}, 4096 - 400},
};
// The building's front lies 2 in front of its box's face; in some views the two share ordering buckets
// and the box's face is drawn over it (square on, and some turns): it is seen from views that show it.
const ObjectView kBuildingViews[] = {
    {"RightTurnedLeft", {180, 650, -20}, 300},
    {"LeftTurnedLeftMore", {-150, 700, -120}, 520},
    {"RightTurnedRight", {200, 700, 40}, 4096 - 250},
};

class BuildingTexture : public ::testing::TestWithParam<ObjectView> {};

// The city building's front shows the strip of its texture its one frame names (the first 16 of 256
// texel columns): the letter is drawn into that strip.
TEST_P(BuildingTexture, TheCityBuildingsFrontReadsAsDrawn) {
    const ObjectView& v = GetParam();
    modelfix::DrawScene s(1024 * 1024);
    ASSERT_TRUE(modelfix::openBoard());
    loadLetterPack(1, 0, 16);

    const std::array<int16_t, 3> half{200, 150, 120};
    const ModelSpec building = cityBuildingModel(half, 1);
    const ModelSegmentSpec& front = building.segments.back();
    std::array<Vec, 4> corners;
    for (int k = 0; k < 4; ++k) {
        const ModelVertexSpec& c = building.vertices[size_t(front.firstVertex + k)];
        corners[size_t(k)] = {double(c.x), double(c.y), double(c.z)};
    }
    const uint32_t def = s.objectDef(placeModel(s.w, building));
    LightSetSpec lights{};
    lights.directions = {{{0, -4096, 0}, {0, 0, 0}, {0, 0, 0}}};
    lights.colours = {{{2048, 0, 0}, {2048, 0, 0}, {2048, 0, 0}}};
    s.w.pointer(s.root + lvh::kLightBlock, placeLightBlock(s.w, {0xFF, 0xFF, 0xFF}, {lights}));
    s.load();
    setAmbientFromLevel(gGameState->levelHeader);
    Object* obj = s.spawn(def, v.pos);
    obj->flags |= OBJ_ALWAYS_IN_VIEW | OBJ_IN_VIEW;
    obj->rot = {0, 0, v.yaw};
    s.drawFrame();
    drawOrderingTable(s.entry(kOrderingTableEntries - 1));
    grBufferSwap(0);

    ASSERT_NE(obj->segmentXforms, nullptr);
    const MatrixRecord& seg = obj->segmentXforms[building.segments.size() - 1];
    std::array<std::array<double, 2>, 4> screen;
    for (int k = 0; k < 4; ++k)
        screen[size_t(k)] = project(*s.camera.viewMatrix, toWorld(seg, corners[size_t(k)]));
    expectReadsAsDrawn(readFace(screen), true, std::string("building_") + v.name);
    glideReset();
}

INSTANTIATE_TEST_SUITE_P(Views, BuildingTexture, ::testing::ValuesIn(kBuildingViews),
                         [](const ::testing::TestParamInfo<ObjectView>& info) { return std::string(info.param.name); });

class CardTexture : public ::testing::TestWithParam<ObjectView> {};

// A textured effect card (its material names the whole texture) cut into a particle as drops, debris
// and splashes are, turned to face the camera by the particle update, and drawn by the particle pass.
TEST_P(CardTexture, AnEffectCardReadsAsDrawn) {
    const ObjectView& v = GetParam();
    fxfix::FxScene s(1024 * 1024);
    ASSERT_TRUE(modelfix::openBoard());
    loadLetterPack(1, 0, kSide);

    // Texel corners (0, 0), (255, 0), (0, 255) of texture 0.
    const uint32_t material = placeMaterial(s.w, 0x00000000, 0x000000FF, 0x0000FF00, 0x2C808080);
    const ModelSpec cardSpec = effectCardSpec(120, 0, POLY_TEXTURED | POLY_UNLIT, material);
    const uint32_t card = s.model(cardSpec);
    s.load();
    s.setupCamera();
    const Model* model = s.at<Model>(card);
    FxParticle* p = fxSpawnShard(model, modelPolygon(model, 0), &v.pos, nullptr, nullptr, s.fx, fxInitFromTriangle,
                                 fxUpdateParticle, -2);
    ASSERT_NE(p, nullptr);
    fxProcessAll(s.fx);
    fxDrawAll(s.fx, gGameState, s.table);
    drawOrderingTable(s.entry(kOrderingTableEntries - 1));
    grBufferSwap(0);

    // The card's outline: its points 0, 1, 3, 2 (two rows of two).
    std::array<std::array<double, 2>, 4> screen;
    const int outline[4] = {0, 1, 3, 2};
    MatrixRecord at = p->owner->matrix;
    at.t[0] = p->position.x, at.t[1] = p->position.y, at.t[2] = p->position.z;
    for (int k = 0; k < 4; ++k) {
        const int16_t* c = p->vertices[outline[k]];
        screen[size_t(k)] = project(*s.camera.viewMatrix, toWorld(at, {double(c[0]), double(c[1]), double(c[2])}));
    }
    expectReadsAsDrawn(readFace(screen), true, std::string("card_") + v.name);
    glideReset();
}

INSTANTIATE_TEST_SUITE_P(Views, CardTexture, ::testing::ValuesIn(kObjectViews),
                         [](const ::testing::TestParamInfo<ObjectView>& info) { return std::string(info.param.name); });

} // namespace
