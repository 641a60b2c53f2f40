// The scrolling sign and the level label: the rows of the texture rectangle move up through the window
// of the sign's face pairs, a row step per pair, a speed of sixteenths of a texel per frame.
#include "game/scripts/shell/markey.h"

#include <vector>

#include "game/objects/object.h"
#include "game/render/model.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/shell/hub_fixture.h"
#include "tools/lib/modelwriter.h"

namespace {

using namespace scriptfix;
using namespace hubfix;

constexpr uint32_t kPage = 0x0123; // the texture word's upper half of the frames
constexpr uint8_t kRowStep = 8;
constexpr uint8_t kSpeed = 32; // two texels a frame

uint32_t tex(uint8_t u, uint8_t v, uint32_t upper) {
    return u | uint32_t(v) << 8 | upper << 16;
}

class Sign : public HubTest {
  protected:
    // A sign model of two face pairs, each pair a quad of its own material (left/top corners at 0, right
    // at 16, bottom at 4); its texture animation has two frames: u 0..32, v 0..40 and u 64..96, v 100..148.
    uint32_t signModel() {
        ImageWriter& w = level().w;
        const uint32_t target = placeMaterial(w, tex(0, 0, 0), tex(0, 0, 0), tex(0, 0, 0), 0);
        placeMaterial(w, tex(0, 0, kPage), tex(32, 0, kPage), tex(32, 40, kPage), 0x26808080);
        placeMaterial(w, tex(64, 100, kPage), tex(96, 100, kPage), tex(96, 148, kPage), 0x26808080);
        ModelSpec spec;
        spec.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 50, 0}, {0, 0, 50, 0}};
        for (int pair = 0; pair < 2; ++pair) {
            const uint32_t first = placeMaterial(w, tex(0, 0, 0), tex(16, 0, 0), tex(16, 4, 0), 0);
            const uint32_t second = placeMaterial(w, tex(16, 4, 0), tex(0, 4, 0), tex(0, 0, 0), 0);
            spec.polygons.push_back({0, 1, 2, 0, POLY_TEXTURED, 0, first});
            spec.polygons.push_back({2, 3, 0, 0, POLY_TEXTURED, 0, second});
        }
        spec.segments = {ModelSegmentSpec{0, 0, 3, 0, 3}};
        spec.radius = 120;
        const uint32_t model = placeModel(w, spec);
        const uint32_t table = w.place(16);
        w.put32(table, 1);
        w.pointer(table + 4, target);
        w.put32(table + 8, 2); // frames
        w.put32(table + 12, 1); // period
        w.pointer(model + 32, table);
        return model;
    }
    // A type running `script` with the sign model and its type data: window 40 (a label's comes from
    // its frame heights), row step 8, speed 32, and room for the UV storage and the label's words.
    uint32_t signType(const std::string& name, const std::string& script, bool label) {
        std::vector<uint32_t> data(uint32_t(markey::typeDataBytes(4, 2, label) + 3) / 4, 0);
        data[0] = uint32_t(label ? 0 : 40) << 8 | uint32_t(kRowStep) << 16 | uint32_t(kSpeed) << 24;
        const uint32_t def = type(name, script, {}, 0, data);
        setObjectDefModels(level().w, def, {signModel()}, {});
        return def;
    }
    // v of corner k of face i, as drawn.
    uint8_t faceV(const Object* obj, uint32_t i, int k) {
        const Model* m = ptr32<const Model>(rd32(ptr32<uint8_t>(obj->def->modelTable(), 4)));
        return ptr32<uint8_t>(modelPolygon(m, i)->word(), 16)[4 * k + 1];
    }
    uint8_t faceU(const Object* obj, uint32_t i, int k) {
        const Model* m = ptr32<const Model>(rd32(ptr32<uint8_t>(obj->def->modelTable(), 4)));
        return ptr32<uint8_t>(modelPolygon(m, i)->word(), 16)[4 * k];
    }
    // The rows each pair shows: {top, bottom} of pair 0 then pair 1.
    std::vector<int> rows(const Object* obj) {
        return {faceV(obj, 0, 0), faceV(obj, 0, 2), faceV(obj, 2, 0), faceV(obj, 2, 2)};
    }
};

TEST_F(Sign, RowsScrollUpThroughTheWindowAtTheSignsSpeed) {
    const uint32_t place = level().place(signType("markey__", "markey__", false), 0, 0, 0);
    loadOrFail();
    Object* sign = spawn(place);
    ASSERT_NE(sign, nullptr);
    struct Case {
        uint32_t frame;
        std::vector<int> rows; // pair 0 top, bottom; pair 1 top, bottom
    } cases[] = {
        {0, {8, 16, 0, 8}},   // the last pair shows the window's top row
        {5, {18, 26, 10, 18}}, // five frames at two texels: ten texels further down the source
        {19, {6, 14, 38, 46}}, // the pair below the window's end wraps to its top
        {20, {8, 16, 0, 8}},   // offset 40 is the window's height: back to the start
    };
    for (const Case& c : cases) {
        gs->frameCount = c.frame;
        markeyProcess(sign, gs);
        EXPECT_EQ(rows(sign), c.rows) << "frame " << c.frame;
    }
    // Every corner keeps its side of the quad, across the rectangle of texture frame 0 (u 0..32), and
    // every face has its own block with the frame's texture page.
    EXPECT_EQ(faceU(sign, 0, 0), 0);
    EXPECT_EQ(faceU(sign, 0, 1), 32);
    EXPECT_EQ(faceU(sign, 1, 1), 0);
    EXPECT_EQ(faceV(sign, 1, 1), faceV(sign, 0, 2));
    const Model* m = ptr32<const Model>(rd32(ptr32<uint8_t>(sign->def->modelTable(), 4)));
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rd16(ptr32<uint8_t>(modelPolygon(m, i)->word() + 2, 2)), kPage) << "face " << i;
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(modelPolygon(m, i)->word(), modelPolygon(m, j)->word());
    }
}

// Two texels a frame, every frame, also where a 16-bit frame count would wrap (65,536): the rows never
// snap back.
TEST_F(Sign, RowsScrollEvenlyPastSixtyFiveThousandFrames) {
    const uint32_t place = level().place(signType("markey__", "markey__", false), 0, 0, 0);
    loadOrFail();
    Object* sign = spawn(place);
    ASSERT_NE(sign, nullptr);
    const uint32_t first = 65536 - 3;
    gs->frameCount = first;
    for (uint32_t n = 0; n < 7; ++n) {
        frames(); // the object pass runs the sign at frame first + n
        const int top = int(uint64_t(first + n) * 2 % 40);
        const int below = (top + kRowStep) % 40;
        EXPECT_EQ(rows(sign), (std::vector<int>{below, below + kRowStep, top, top + kRowStep}))
            << "frame " << first + n;
    }
}

TEST_F(Sign, ANewTextureFrameTakesItsRectangle) {
    const uint32_t place = level().place(signType("markey__", "markey__", false), 0, 0, 0);
    loadOrFail();
    Object* sign = spawn(place);
    gs->frameCount = 0;
    sign->texFrame = 1;
    markeyProcess(sign, gs);
    EXPECT_EQ(rows(sign), (std::vector<int>{108, 116, 100, 108}));
    EXPECT_EQ(faceU(sign, 0, 0), 64);
    EXPECT_EQ(faceU(sign, 0, 1), 96);
}

TEST_F(Sign, TheLevelLabelScrollsInTheWindowOfItsFramesHeight) {
    const uint32_t tvType = type("lvltv___", "lvltv___", {}, 60);
    signType("lvllabl_", "lvllabl_", true);
    const uint32_t tvPlace = level().place(tvType, 0, 0, 0);
    ParamBlock p;
    p.i16(2).i16(4);
    for (char ch : std::string("horror"))
        p.u8(uint8_t(ch));
    p.u8(0).u8(0).u8(0).u8(0);
    level().params(tvPlace, p);
    loadOrFail();
    gs->currentLevel = 30;
    Object* tv = spawn(tvPlace);
    ASSERT_NE(tv, nullptr);
    Object* label = objectRefGet(scriptData<LvltvData>(tv).label);
    ASSERT_NE(label, nullptr);
    label->flags |= OBJ_IN_VIEW;
    // The level's frame lies past the two frames: frame 0, whose height is ((40 - 0) + 2) * 5 / 6 = 35.
    const struct {
        uint32_t frame;
        std::vector<int> rows;
    } cases[] = {{0, {8, 16, 0, 8}}, {10, {28, 36, 20, 28}}, {17, {7, 15, 34, 42}}};
    for (const auto& c : cases) {
        gs->frameCount = c.frame;
        gs->drawParity = c.frame & 1;
        lvllablProcess(label, gs);
        EXPECT_EQ(label->texFrame, 0);
        EXPECT_EQ(label->model, 0);
        EXPECT_EQ(rows(label), c.rows) << "frame " << c.frame;
    }
}

struct ShortCase {
    const char* script;
    bool label;
};
class SignShortData : public Sign, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(SignShortData, IsRefusedAtLoad) {
    const uint32_t def = signType(GetParam().script, GetParam().script, GetParam().label);
    // The type data moved to the image's last 8 bytes: the storage of four faces runs past its end.
    level().finish();
    level().w.put32(def + 28, level().w.size() - 8);
    std::string reason;
    EXPECT_FALSE(load(&reason));
    EXPECT_NE(reason.find("type data"), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SignShortData,
                         ::testing::Values(ShortCase{"markey__", false}, ShortCase{"lvllabl_", true}),
                         [](const auto& info) { return std::string(info.param.label ? "Label" : "Sign"); });

} // namespace
