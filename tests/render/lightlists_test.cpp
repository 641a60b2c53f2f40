// Light lists: the pools set up at level load, the per-frame cull that drops, parks and restores
// lights, the sphere test, and the choice of each object's extra light.
#include "game/render/renderlists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/render/worldtree.h"
#include "render/model_fixture.h"

namespace {

using modelfix::DrawScene;

struct LightSpec {
    uint8_t flags;
    SVector centre;
    uint16_t radius;
    SVector conePos{};
    SVector axis{};
    int16_t threshold = 0;
    int16_t gain = 0;
};

uint32_t placeLight(ImageWriter& w, const LightSpec& l) {
    const uint32_t at = w.place(lightrec::kConeBytes);
    w.put8(at + 8, 200);
    w.put8(at + kLightFlagsOffset, l.flags);
    w.putI16(at + 12, l.centre.x);
    w.putI16(at + 14, l.centre.y);
    w.putI16(at + 16, l.centre.z);
    w.put16(at + 18, l.radius);
    w.putI16(at + 24, l.conePos.x);
    w.putI16(at + 26, l.conePos.y);
    w.putI16(at + 28, l.conePos.z);
    w.putI16(at + 30, l.axis.x);
    w.putI16(at + 32, l.axis.y);
    w.putI16(at + 34, l.axis.z);
    w.putI16(at + 36, l.threshold);
    w.putI16(at + 38, l.gain);
    return at;
}

// The approximate normalisation: each component x 16384 / ((30 max + 12 mid + 9 min) / 8).
void expectedDirection(int32_t dx, int32_t dy, int32_t dz, int32_t out[3]) {
    int32_t a[3] = {std::abs(dx), std::abs(dy), std::abs(dz)};
    std::sort(a, a + 3);
    const int32_t len = (30 * a[2] + 12 * a[1] + 9 * a[0]) / 8;
    out[0] = dx * 16384 / len;
    out[1] = dy * 16384 / len;
    out[2] = dz * 16384 / len;
}

struct LightScene : DrawScene {
    RenderLists* lists = nullptr;
    uint32_t def = 0;
    LightScene() {
        lists = memPackNew<RenderLists>();
        lightListsInit(lists);
        ModelSpec spec =
            modelfix::triangleModel({{{0, 0, 0, 0}, {0, 0, 10, 0}, {10, 0, 0, 0}}}, POLY_UNLIT, 0);
        spec.radius = 100;
        def = objectDef(placeModel(w, spec));
    }
    ListNode* node(uint32_t light) { return at<ListNode>(light); }
    uint8_t flags(uint32_t light) { return at<uint8_t>(light)[kLightFlagsOffset]; }
};

TEST(LightLists, InitFillsTheFreeListsAndEmptiesTheOthers) {
    LightScene s;
    EXPECT_EQ(listCount(&s.lists->pointFree), kPointLinkNodes);
    EXPECT_EQ(listCount(&s.lists->coneFree), kConeLinkNodes);
    for (const ListNode* head :
         {&s.lists->pointVisible, &s.lists->pointParked, &s.lists->coneVisible, &s.lists->coneParked})
        EXPECT_EQ(listCount(head), 0);
    EXPECT_EQ(s.lists->frameWord, 0u);
}

// The extra light is the last qualifying light, cone lights first, point lights after them.
TEST(AssignLights, ChoosesTheLastQualifyingLightWithPointLightsOverCones) {
    const SVector objPos{0, 1000, 0};
    // Cone at the origin aiming along +y: the object lies on its axis, c = 4096 x 4369 >> 12 = 4369.
    const LightSpec coneHit{LIGHT_CONE, {0, 900, 0}, 300, {0, 0, 0}, {0, 4096, 0}, 4000, 2};
    const LightSpec coneBright{LIGHT_CONE, {0, 900, 0}, 300, {0, 0, 0}, {0, 4096, 0}, 4000, 20};
    const LightSpec coneMiss{LIGHT_CONE, {0, 900, 0}, 300, {0, 0, 0}, {0, 4096, 0}, 4400, 2};
    const LightSpec pointNear{LIGHT_POINT, {300, 1000, 0}, 300, {}, {}, 0, 0};
    const LightSpec pointFar{LIGHT_POINT, {3000, 1000, 0}, 300, {}, {}, 0, 0};
    const LightSpec pointNear2{LIGHT_POINT, {0, 1000, 250}, 300, {}, {}, 0, 0};
    struct Case {
        const char* what;
        std::vector<LightSpec> lights; // linked in this order: the last ends first in the list
        int chosen;                    // index into lights, -1 none
        int32_t level;
    };
    const Case cases[] = {
        {"cone within its threshold", {coneHit}, 0, (4369 - 4000) * 2},
        {"cone level clamps to 4096", {coneBright}, 0, 4096},
        {"cone outside its threshold", {coneMiss}, -1, 0},
        {"point light", {pointNear}, 0, 4096},
        {"point light out of reach", {pointFar}, -1, 0},
        {"point beats cone", {pointNear, coneHit}, 0, 4096},
        {"the list's last point light wins", {pointNear, pointNear2}, 0, 4096},
    };
    for (const Case& c : cases) {
        LightScene s;
        std::vector<uint32_t> at;
        for (const LightSpec& l : c.lights)
            at.push_back(placeLight(s.w, l));
        s.load();
        for (size_t i = 0; i < at.size(); ++i)
            listLink((c.lights[i].flags & LIGHT_CONE) ? &s.lists->coneVisible : &s.lists->pointVisible,
                     s.node(at[i]));
        Object* obj = s.spawn(s.def, objPos);
        obj->extraLight = 0x1234; // stale from the last frame
        assignLights(s.lists, s.list);
        if (c.chosen < 0) {
            EXPECT_EQ(obj->extraLight, 0u) << c.what;
            continue;
        }
        const LightSpec& l = c.lights[size_t(c.chosen)];
        EXPECT_EQ(obj->extraLight, s.base + at[size_t(c.chosen)]) << c.what;
        EXPECT_EQ(obj->extraLightLevel, c.level) << c.what;
        const SVector from = (l.flags & LIGHT_CONE) ? l.conePos : l.centre;
        int32_t d[3];
        expectedDirection(objPos.x - from.x, objPos.y - from.y, objPos.z - from.z, d);
        EXPECT_EQ(obj->extraLightDir.x, -d[0]) << c.what;
        EXPECT_EQ(obj->extraLightDir.y, -d[1]) << c.what;
        EXPECT_EQ(obj->extraLightDir.z, -d[2]) << c.what;
    }
}

TEST(LightSphereTouches, StrictlyInsideTheSumOfRadiiWithSixteenBitDifferences) {
    struct Case {
        SVector objPos;
        Sphere sphere;
        bool touches;
    };
    // Model radius 100.
    const Case cases[] = {
        {{0, 0, 0}, {149, 0, 0, 50}, true},
        {{0, 0, 0}, {150, 0, 0, 50}, false}, // exactly the sum: not touching
        {{0, 0, 0}, {90, 90, 90, 60}, true}, // 24300 < 25600
        {{0, 0, 0}, {100, 100, 100, 60}, false},
        {{-30000, 0, 0}, {30000, 0, 0, 50}, false}, // 60000 wraps to -5536 as i16: still far
        {{-32700, 0, 0}, {32700, 0, 0, 50}, true},  // 65400 wraps to -136: within a reach of 150
        {{-32768, 0, 0}, {32767, 0, 0, 50}, true},  // 65535 wraps to -1: within reach
    };
    for (const Case& c : cases) {
        LightScene s;
        s.load();
        Object* obj = s.spawn(s.def, c.objPos);
        EXPECT_EQ(lightSphereTouches(obj, c.sphere), c.touches) << c.sphere.x << " " << c.objPos.x;
    }
}

// The test camera looks along +y from the origin; the far distance is 12000.
TEST(LightListCull, DropsLightsOutOfViewParksTheOnesThatAskAndBringsThemBack) {
    LightScene s;
    const uint32_t inView = placeLight(s.w, {LIGHT_POINT | LIGHT_LISTED, {0, 1000, 0}, 100});
    const uint32_t gone = placeLight(s.w, {LIGHT_POINT | LIGHT_LISTED, {0, -3000, 0}, 100});
    const uint32_t parkA = placeLight(s.w, {LIGHT_POINT | LIGHT_LISTED | LIGHT_PARK, {0, -4000, 0}, 100});
    const uint32_t parkB = placeLight(s.w, {LIGHT_POINT | LIGHT_LISTED | LIGHT_PARK, {0, -5000, 0}, 100});
    const uint32_t back = placeLight(s.w, {LIGHT_POINT | LIGHT_PARK, {0, 2000, 0}, 100});
    const uint32_t stillOut = placeLight(s.w, {LIGHT_POINT | LIGHT_PARK, {0, -2000, 0}, 100});
    s.load();
    // Visible list order: parkB, parkA, gone, inView; parked: stillOut, back.
    for (uint32_t l : {inView, gone, parkA, parkB})
        listLink(&s.lists->pointVisible, s.node(l));
    for (uint32_t l : {back, stillOut})
        listLink(&s.lists->pointParked, s.node(l));
    updateVisibilityLists(&s.camera, gGameState->levelHeader, s.lists);

    std::vector<ListNode*> visible, parked;
    for (ListNode* n = listFirst(&s.lists->pointVisible); n != nullptr; n = listNode(n->next))
        visible.push_back(n);
    for (ListNode* n = listFirst(&s.lists->pointParked); n != nullptr; n = listNode(n->next))
        parked.push_back(n);
    EXPECT_EQ(visible, (std::vector<ListNode*>{s.node(back), s.node(inView)}));
    // The parked lights join the front of the parked list in the order they were met.
    EXPECT_EQ(parked, (std::vector<ListNode*>{s.node(parkB), s.node(parkA), s.node(stillOut)}));
    EXPECT_NE(s.flags(back) & LIGHT_LISTED, 0);
    EXPECT_NE(s.flags(inView) & LIGHT_LISTED, 0);
    for (uint32_t l : {gone, parkA, parkB, stillOut})
        EXPECT_EQ(s.flags(l) & LIGHT_LISTED, 0);
    EXPECT_EQ(s.node(gone)->prev, 0u) << "dropped from every list";
}

} // namespace
