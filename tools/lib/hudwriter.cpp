#include "tools/lib/hudwriter.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "platform/glide/glide.h"
#include "platform/sys/addr32.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/worldwriter.h"

namespace {

constexpr uint8_t kTexturedUnlit = 0x02 | 0x08;
// The sheet's cells are 16 texels a side (32 of the packet's u, v units) with the 8 x 8 picture in their
// middle: the bilinear filter at a sprite's edge then reads the cell's own blank border, never the
// neighbouring picture.
constexpr uint32_t kSheetSide = 128, kCellTexels = 16, kCellUnits = 32, kPictureTexels = 8;
constexpr uint32_t kBorderTexels = (kCellTexels - kPictureTexels) / 2, kUnitsPerTexel = 2;

uint32_t texWordOf(uint8_t u, uint8_t v, uint16_t upper) {
    return uint32_t(u) | uint32_t(v) << 8 | uint32_t(upper) << 16;
}

// The three texture words of a rectangle's first triangle: (u0, v0), (u1, v0), (u1, v1); the texture
// number in the upper half of the second.
std::array<uint32_t, 4> pictureBlock(const UvRect& r, uint16_t texture) {
    return {texWordOf(r.u0, r.v0, 0), texWordOf(r.u1, r.v0, texture), texWordOf(r.u1, r.v1, 0), 0};
}

// 8 x 8 pictures, one byte a row, bit 7 leftmost.
constexpr uint8_t kHeart[8] = {0x00, 0x66, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
constexpr uint8_t kHeartEmpty[8] = {0x00, 0x66, 0x99, 0x81, 0x81, 0x42, 0x24, 0x18};
constexpr uint8_t kFace[8] = {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C};
// The gem keeps a column clear at either side (the HUD sets its count a little closer than the lives')
// and its two bottom rows (the bonus timer parks it, twice its size, so low that they are below the
// screen).
constexpr uint8_t kGem[8] = {0x18, 0x3C, 0x7E, 0x7E, 0x3C, 0x18, 0x00, 0x00};
constexpr uint8_t kClock[8] = {0x3C, 0x52, 0x91, 0x91, 0x9D, 0x81, 0x42, 0x3C};
// A remote control with two rows of buttons, whole and in outline.
constexpr uint8_t kRemote[8] = {0x3C, 0x7E, 0x5A, 0x7E, 0x5A, 0x7E, 0x7E, 0x3C};
constexpr uint8_t kRemoteEmpty[8] = {0x3C, 0x42, 0x5A, 0x42, 0x5A, 0x42, 0x42, 0x3C};
constexpr uint8_t kPointerRight[8] = {0x20, 0x30, 0x38, 0x3C, 0x3C, 0x38, 0x30, 0x20};
constexpr uint8_t kPointerLeft[8] = {0x04, 0x0C, 0x1C, 0x3C, 0x3C, 0x1C, 0x0C, 0x04};
// The camera modes: an eye (LOOK), the pad's cross (manual), a disc half filled (semi-automatic) and
// whole (automatic). Their bottom row is empty: the play's mode icon stands so low that the bottom
// eighth of its picture would lie below the screen.
constexpr uint8_t kEye[8] = {0x00, 0x38, 0x44, 0x92, 0x92, 0x44, 0x38, 0x00};
constexpr uint8_t kCross[8] = {0x10, 0x10, 0x10, 0xFE, 0x10, 0x10, 0x10, 0x00};
constexpr uint8_t kHalfDisc[8] = {0x38, 0x64, 0xE2, 0xE2, 0xE2, 0x64, 0x38, 0x00};
constexpr uint8_t kDisc[8] = {0x38, 0x7C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x00};
// A television: its cabinet and antenna, and its screen, painted over it in the channel's colour.
constexpr uint8_t kTelevision[8] = {0x24, 0x18, 0xFF, 0x81, 0x81, 0x81, 0xFF, 0x42};
constexpr uint8_t kTelevisionScreen[8] = {0x00, 0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x00, 0x00};

constexpr Rgba kRed{230, 40, 40, 255}, kSilver{200, 200, 215, 255}, kGold{245, 200, 40, 255};

// Channel k's screen colour: the hues round the colour wheel, one a channel.
Rgba channelColour(int k) {
    const int sector = k * 6 / HUD_CHANNEL_PICTURES,
              step = (k * 6 % HUD_CHANNEL_PICTURES) * 255 / HUD_CHANNEL_PICTURES;
    const uint8_t up = uint8_t(step), down = uint8_t(255 - step);
    const Rgba wheel[6] = {{255, up, 40, 255},   {down, 255, 40, 255}, {40, 255, up, 255},
                           {40, down, 255, 255}, {up, 40, 255, 255},   {255, 40, down, 255}};
    return wheel[sector];
}

SpriteFrameSpec still(int cell) {
    return {{hudCell(cell)}};
}

} // namespace

uint32_t placeSpriteModel(ImageWriter& w, uint16_t texture, const std::vector<SpriteFrameSpec>& frames) {
    ModelSpec spec;
    spec.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    std::vector<UVAnimSpec> anims;
    std::vector<uint32_t> animated; // frames with more than one picture
    for (size_t f = 0; f < frames.size(); ++f) {
        const SpriteFrameSpec& frame = frames[f];
        if (frame.pictures.empty()) throw std::invalid_argument("a sprite frame needs a picture");
        const uint32_t material = placeMaterial(w, 0, 0, 0, 0);
        const auto block = pictureBlock(frame.pictures[0], texture);
        for (int k = 0; k < 4; ++k)
            w.put32(material + 4 * uint32_t(k), block[size_t(k)]);
        spec.polygons.push_back({0, 1, 2, 0, kTexturedUnlit, 0, material});
        spec.polygons.push_back({0, 2, 1, 0, kTexturedUnlit, 0, material});
        if (frame.pictures.size() > 1) {
            UVAnimSpec a;
            a.block = block;
            a.period = frame.period;
            for (const UvRect& r : frame.pictures)
                a.frames.push_back(pictureBlock(r, texture));
            anims.push_back(a);
            animated.push_back(uint32_t(f));
        }
    }
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = uint16_t(spec.polygons.size() - 1);
    seg.lastVertex = 2;
    spec.segments.push_back(seg);
    const uint32_t model = placeModel(w, spec);
    if (!anims.empty()) {
        // The animation copies each picture into its own block; the frame's polygons read that block.
        const uint32_t table = writeUVAnimTable(w, anims);
        w.pointer(model + 32, table);
        const uint32_t polygons = rd32(w.image().data() + model + 20);
        for (size_t i = 0; i < animated.size(); ++i) {
            const uint32_t block = rd32(w.image().data() + table + 4 + 12 * uint32_t(i));
            for (uint32_t k = 0; k < 2; ++k)
                w.pointer(polygons + 12 * (2 * animated[i] + k) + 8, block);
        }
    }
    return model;
}

uint32_t placeSpriteType(ImageWriter& w, std::string_view name, uint16_t texture,
                         const std::vector<SpriteFrameSpec>& frames) {
    return placeEffectType(w, name, {placeSpriteModel(w, texture, frames)});
}

TextureSpec hudSheetTexture() {
    std::vector<Rgba> pixels(kSheetSide * kSheetSide, Rgba{0, 0, 0, 255});
    auto paint = [&](int cell, const uint8_t(&rows)[8], Rgba ink) {
        const uint32_t x0 = uint32_t(cell % 8) * kCellTexels + kBorderTexels,
                       y0 = uint32_t(cell / 8) * kCellTexels + kBorderTexels;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                if (rows[y] & (0x80 >> x)) pixels[(y0 + y) * kSheetSide + x0 + x] = ink;
    };
    for (int d = 0; d < 10; ++d) {
        uint8_t rows[8];
        for (int y = 0; y < 8; ++y)
            rows[y] = kDemoFontGlyphs['0' + d - 0x20][y];
        paint(HUD_CELL_DIGIT0 + d, rows, {255, 230, 90, 255});
    }
    paint(HUD_CELL_HEART, kHeart, {230, 40, 40, 255});
    paint(HUD_CELL_HEART_EMPTY, kHeartEmpty, {150, 150, 150, 255});
    paint(HUD_CELL_LIVES, kFace, {90, 220, 90, 255});
    paint(HUD_CELL_GEM_A, kGem, {60, 220, 230, 255});
    paint(HUD_CELL_GEM_A + 1, kGem, {230, 80, 230, 255});
    paint(HUD_CELL_GEM_A + 2, kGem, {250, 160, 40, 255});
    paint(HUD_CELL_CLOCK, kClock, {250, 250, 250, 255});
    paint(HUD_CELL_CLOCK_TALL, kClock, {250, 250, 250, 255});
    paint(HUD_CELL_REMOTE_RED, kRemote, kRed);
    paint(HUD_CELL_REMOTE_RED_EMPTY, kRemoteEmpty, kRed);
    paint(HUD_CELL_REMOTE_SILVER, kRemote, kSilver);
    paint(HUD_CELL_REMOTE_SILVER_EMPTY, kRemoteEmpty, kSilver);
    paint(HUD_CELL_REMOTE_GOLD, kRemote, kGold);
    paint(HUD_CELL_REMOTE_GOLD_EMPTY, kRemoteEmpty, kGold);
    paint(HUD_CELL_POINTER_RIGHT, kPointerRight, {255, 250, 120, 255});
    paint(HUD_CELL_POINTER_LEFT, kPointerLeft, {255, 250, 120, 255});
    const uint8_t(*const cameras[4])[8] = {&kEye, &kCross, &kHalfDisc, &kDisc};
    for (int k = 0; k < 4; ++k)
        paint(HUD_CELL_CAMERA_LOOK + k, *cameras[k], {120, 200, 255, 255});
    for (int k = 0; k < HUD_CHANNEL_PICTURES; ++k) {
        paint(HUD_CELL_CHANNEL0 + k, kTelevision, {170, 170, 180, 255});
        paint(HUD_CELL_CHANNEL0 + k, kTelevisionScreen, channelColour(k));
    }
    return makeTexture(GR_TEXFMT_RGB_565, GR_LOD_128, GR_LOD_128, GR_ASPECT_1x1, pixels);
}

UvRect hudCell(int cell) {
    constexpr uint32_t border = kBorderTexels * kUnitsPerTexel, picture = kPictureTexels * kUnitsPerTexel;
    const uint8_t u = uint8_t((cell % 8) * kCellUnits + border),
                  v = uint8_t((cell / 8) * kCellUnits + border);
    return {u, v, uint8_t(u + picture - 1), uint8_t(v + picture - 1)};
}

UvRect hudTallCell(int cell) {
    const UvRect r = hudCell(cell);
    return {r.u0, r.v0, r.u1, uint8_t(r.v1 + kPictureTexels * kUnitsPerTexel)};
}

int hudCellAt(uint8_t u, uint8_t v) {
    const int cell = int(u / kCellUnits) + 8 * int(v / kCellUnits);
    return cell < HUD_CELLS ? cell : -1;
}

uint32_t placeHudModel(ImageWriter& w, uint16_t texture) {
    SpriteFrameSpec digits, hearts;
    for (int d = 0; d < 10; ++d)
        digits.pictures.push_back(hudCell(HUD_CELL_DIGIT0 + d));
    hearts.pictures = {hudCell(HUD_CELL_HEART), hudCell(HUD_CELL_HEART_EMPTY)};
    return placeSpriteModel(w, texture, {digits, hearts, still(HUD_CELL_LIVES)});
}

HudTypes placeHudTypes(ImageWriter& w, uint16_t texture) {
    HudTypes t{};
    t.hud = placeEffectType(w, "hud_____", {placeHudModel(w, texture)});
    const char* names[3] = {"cola____", "colb____", "colc____"};
    for (int k = 0; k < 3; ++k)
        t.collect[k] = placeSpriteType(w, names[k], texture, {still(HUD_CELL_GEM_A + k)});
    t.btimer = placeSpriteType(w, "btimer__", texture, {still(HUD_CELL_CLOCK)});
    return t;
}

uint32_t placeCameraModeModel(ImageWriter& w, uint16_t texture) {
    return placeSpriteModel(w, texture,
                            {still(HUD_CELL_CAMERA_LOOK), still(HUD_CELL_CAMERA_MANUAL),
                             still(HUD_CELL_CAMERA_SEMI), still(HUD_CELL_CAMERA_AUTO)});
}

uint32_t placeMapIconModel(ImageWriter& w, uint16_t texture) {
    SpriteFrameSpec channels;
    for (int k = 0; k < HUD_CHANNEL_PICTURES; ++k)
        channels.pictures.push_back(hudCell(HUD_CELL_CHANNEL0 + k));
    return placeSpriteModel(w, texture,
                            {still(HUD_CELL_REMOTE_RED), still(HUD_CELL_REMOTE_GOLD_EMPTY),
                             still(HUD_CELL_REMOTE_RED_EMPTY), still(HUD_CELL_REMOTE_SILVER),
                             still(HUD_CELL_REMOTE_SILVER_EMPTY), still(HUD_CELL_REMOTE_GOLD),
                             still(HUD_CELL_POINTER_RIGHT), still(HUD_CELL_POINTER_LEFT),
                             still(HUD_CELL_LIVES), still(HUD_CELL_REMOTE_GOLD), still(HUD_CELL_HEART),
                             still(HUD_CELL_REMOTE_SILVER), channels, still(HUD_CELL_REMOTE_RED)});
}

ModelSpec pictureBoxSpec(int16_t half, int cell, uint16_t texture) {
    const int16_t h = half, l = int16_t(-half);
    // Each face from outside, counter-clockwise from its bottom left, z up (the top and bottom faces with
    // +y up).
    const std::array<std::array<int16_t, 3>, 4> faces[6] = {
        {{{l, l, l}, {h, l, l}, {h, l, h}, {l, l, h}}}, {{{h, h, l}, {l, h, l}, {l, h, h}, {h, h, h}}},
        {{{h, l, l}, {h, h, l}, {h, h, h}, {h, l, h}}}, {{{l, h, l}, {l, l, l}, {l, l, h}, {l, h, h}}},
        {{{l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}}}, {{{h, l, l}, {l, l, l}, {l, h, l}, {h, h, l}}},
    };
    const UvRect r = hudCell(cell);
    ModelSpec spec;
    for (const auto& corners : faces) {
        TexturedQuadSpec quad;
        quad.corners = corners;
        quad.texture = texture;
        quad.frames = {UVRect{r.u0, r.v0, r.u1, r.v1}};
        addTexturedQuadSegment(spec, quad, -1);
    }
    // One segment of the six faces: the type's collision sphere rides on segment 0.
    ModelSegmentSpec whole;
    whole.firstPolygon = 0;
    whole.lastPolygon = uint16_t(spec.polygons.size() - 1);
    whole.lastVertex = int16_t(spec.vertices.size() - 1);
    spec.segments = {whole};
    spec.radius = int16_t(2 * half);
    return spec;
}

namespace {

// The big font's letter models, one per glyph of the glyph table, in glyph order.
std::vector<uint32_t> placeBigFontLetters(ImageWriter& w, const uint8_t (&glyphs)[64][8], uint32_t colour,
                                          BigFontUnits units) {
    const int16_t unit = units.across, up = units.up;
    std::vector<uint32_t> models;
    for (int g = 0; g < kBigFontGlyphs; ++g) {
        const char code = g < 10 ? char('0' + g) : g < 36 ? char('A' + g - 10) : "!,."[g - 36];
        const uint8_t* rows = glyphs[code - 0x20];
        auto set = [&](int x, int y) {
            return x >= 0 && x < 8 && y >= 0 && y < 8 && (rows[y] & (0x80 >> x));
        };
        ModelSpec boxes;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (!set(x, y)) continue;
                // Centred on the glyph area (columns 1..5, rows 1..7 of the cell): x -2.5..2.5 pixels,
                // z 3.5 down to -3.5.
                const int16_t x0 = int16_t(x * unit - 7 * unit / 2), z1 = int16_t(9 * up / 2 - y * up);
                const size_t first = boxes.polygons.size();
                addBoxSegment(boxes, {x0, int16_t(-unit), int16_t(z1 - up)}, {int16_t(x0 + unit), unit, z1},
                              colour, 0, -1);
                // Drop the faces against a neighbouring pixel: two triangles per face, axis-major
                // (x-, x+, y-, y+, z-, z+).
                const bool hidden[6] = {set(x - 1, y), set(x + 1, y), false,
                                        false,         set(x, y + 1), set(x, y - 1)};
                for (int f = 5; f >= 0; --f)
                    if (hidden[f])
                        boxes.polygons.erase(boxes.polygons.begin() + std::ptrdiff_t(first + 2 * size_t(f)),
                                             boxes.polygons.begin() +
                                                 std::ptrdiff_t(first + 2 * size_t(f) + 2));
            }
        ModelSpec letter;
        letter.vertices = boxes.vertices;
        letter.polygons = boxes.polygons;
        ModelSegmentSpec seg;
        if (!letter.polygons.empty()) {
            seg.firstPolygon = 0;
            seg.lastPolygon = uint16_t(letter.polygons.size() - 1);
        }
        if (!letter.vertices.empty()) seg.lastVertex = int16_t(letter.vertices.size() - 1);
        letter.segments.push_back(seg);
        models.push_back(placeModel(w, letter));
    }
    return models;
}

// The glyph table (the type data): glyph g shows model g, at no start angles.
void placeGlyphTable(ImageWriter& w, uint32_t def) {
    const uint32_t table = w.place(8 * kBigFontGlyphs);
    for (int g = 0; g < kBigFontGlyphs; ++g)
        w.putI16(table + 8 * uint32_t(g), int16_t(g));
    w.pointer(def + 28, table);
}

} // namespace

uint32_t placeBigFontType(ImageWriter& w, const uint8_t (&glyphs)[64][8], uint32_t colour,
                          BigFontUnits units) {
    const std::vector<uint32_t> models = placeBigFontLetters(w, glyphs, colour, units);
    const uint32_t def = placeEffectType(w, "fonts___", models);
    placeGlyphTable(w, def);
    return def;
}

void setBigFontModels(ImageWriter& w, uint32_t def, const uint8_t (&glyphs)[64][8], uint32_t colour,
                      BigFontUnits units) {
    setObjectDefModels(w, def, placeBigFontLetters(w, glyphs, colour, units), {});
    placeGlyphTable(w, def);
}
