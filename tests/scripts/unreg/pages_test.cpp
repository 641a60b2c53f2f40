// The remote tally and the hint menu page: what they draw each frame, the tally's one signal run and
// its rewards at frame 60, and the hint selection.
#include "game/objects/objref.h"
#include "game/scripts/unreg/pages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/levelload.h"
#include "game/scripts/common/scriptdata.h"
#include "scripts/script_fixture.h"
#include "scripts/unreg/unreg_fixture.h"

namespace {

using namespace scriptfix;

class Tally : public ScriptTest {
  protected:
    Object* tally = nullptr;
    uint32_t signal = 0;
    void build() {
        level().tiers({"gem", "coin", "key"}, {1, 2, 3});
        for (const char* name : {"gem", "coin", "key", "remred", "remsilv"})
            type(name, "");
        const uint32_t p = level().place(type("tally", "rtally__"), 0, 0, 0);
        signal = countingSignal(0);
        level().params(p, ParamBlock().ptr(signal));
        loadWithReason();
        cameraInit(&gCamera);
        gs->camera = &gCamera;
        gCamera.position = SVector{100, 200, 300};
        tally = spawn(p);
    }
    std::vector<Object*> rewards() {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectParent(o) == tally && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
};

// The screen darkens over 64 frames with a full-screen quad of grey g at entry 100, blend mode 2, and
// stays at 64.
TEST_F(Tally, DarkensOver64FramesThenStays) {
    build();
    EXPECT_TRUE(tally->flags & OBJ_KEEP_ALIVE);
    for (int f = 1; f <= 70; ++f) {
        captured().clear();
        frames();
        ASSERT_EQ(captured().quads.size(), 1u);
        const Quad& q = captured().quads[0];
        const uint8_t g = uint8_t(std::min(f, 64));
        EXPECT_EQ(q.rgb, (std::array<uint8_t, 3>{g, g, g})) << f;
        EXPECT_EQ(q.mode, 2u);
        EXPECT_EQ(q.entry, 100);
        EXPECT_EQ(q.xy, (std::array<int16_t, 8>{0, 0, 512, 0, 0, 384, 512, 384}));
    }
}

// The signal runs on the first frame only, with the hero as its owner.
TEST_F(Tally, RunsItsSignalOnTheFirstFrameOnly) {
    build();
    frames(10);
    ASSERT_EQ(captured().signals.size(), 1u);
    EXPECT_EQ(captured().signals[0].owner, hero);
    EXPECT_EQ(captured().signals[0].stream, streamOf(signal));
}

// The page's words: centred big headings, the counters and the three collectable icons.
TEST_F(Tally, PrintsItsHeadingsCountersAndIcons) {
    build();
    frames();
    EXPECT_EQ(captured().bigTexts, (std::vector<std::string>{"@-59,-35", "congratulations!", "@-143,195",
                                                             "bonus silver remotes"}));
    std::vector<std::string> texts;
    for (const TextLine& t : captured().texts)
        if (t.y != 85) texts.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"114,125 of 30", "84,125 25", "244,125 of 40", "214,125 5",
                                               "376,125 of 50", "346,125 45", "296,210 hidden", "166,210 reward"}));
    const auto line = std::find_if(captured().texts.begin(), captured().texts.end(),
                                   [](const TextLine& t) { return t.y == 85; });
    ASSERT_NE(line, captured().texts.end());
    EXPECT_EQ(line->text, "1 of 3 red remotes found");
    const std::vector<ServiceCall> icons = captured().of(Svc::HudIcon);
    ASSERT_EQ(icons.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(icons[size_t(k)].n[0], -1);
        EXPECT_EQ(icons[size_t(k)].n[2], 128 * (k + 1));
        EXPECT_EQ(icons[size_t(k)].n[3], 110);
    }
}

// Five rewards appear exactly at frame 60 (three red, two silver, at 1/16 scale, not key-driven), then
// turn 64 a frame; none appear again however long the tally runs. A silver reward shows model 0 when
// its bit of the silver word is set.
TEST_F(Tally, RewardsAppearOnceAtFrame60) {
    build();
    gs->silverMask = 0x4;
    frames(59);
    EXPECT_TRUE(rewards().empty());
    frames();
    const std::vector<Object*> r = rewards();
    ASSERT_EQ(r.size(), 5u);
    int red = 0, silver = 0;
    for (Object* o : r) {
        EXPECT_EQ(xyz(o->scale), (std::array<int, 3>{256, 256, 256}));
        EXPECT_TRUE(o->flags & OBJ_NOT_KEY_DRIVEN);
        if (objectIsNamed(o, "remred__")) ++red;
        if (objectIsNamed(o, "remsilv_")) ++silver;
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(silver, 2);
    const RemoteTallyData& d = scriptData<RemoteTallyData>(tally);
    EXPECT_EQ(objectRefGet(d.rewards[3])->model, 0);
    EXPECT_EQ(objectRefGet(d.rewards[4])->model, 1);
    const int16_t yaw = objectRefGet(d.rewards[0])->rot.z;
    frames();
    EXPECT_EQ(objectRefGet(d.rewards[0])->rot.z, int16_t(yaw + 64));
    frames(200);
    EXPECT_EQ(rewards().size(), 5u);
}

class HintPage : public ScriptTest {
  protected:
    Object* page = nullptr;
    void build() {
        const uint32_t p = level().place(type("page", "hintpage"), 0, 0, 0);
        loadWithReason();
        page = spawn(p);
    }
    int32_t selected() { return scriptData<HintMenuPageData>(page).selected; }
    void press(uint32_t bits) {
        pads(bits);
        frames();
        pads(0);
    }
};

// UP and DOWN move the selection within 0 .. n - 1 (n = level 20's red remotes), each with sound 2079.
TEST_F(HintPage, SelectionStaysWithinTheHints) {
    build();
    const int32_t n = levelRedRemoteCount(kHintLevel);
    press(0x1);
    EXPECT_EQ(selected(), 0);
    for (int i = 0; i < n + 2; ++i)
        press(0x2);
    EXPECT_EQ(selected(), n - 1);
    press(0x1);
    EXPECT_EQ(selected(), std::max(n - 2, 0));
    EXPECT_EQ(captured().of(Svc::Sound).size(), size_t(n + 4));
    for (const Sound& s : captured().sounds())
        EXPECT_EQ(s.id, kHintMoveSound);
}

// The hint lines follow the hint count; the choose line sits at y 208.
TEST_F(HintPage, PrintsTheHintLinesForItsCount) {
    build();
    frames();
    const int32_t n = levelRedRemoteCount(kHintLevel);
    std::vector<int32_t> ys;
    for (const TextLine& t : captured().texts)
        if (t.x == 125) ys.push_back(t.y);
    const std::vector<std::vector<int32_t>> expected = {{120}, {120}, {110, 170}, {100, 140, 180}};
    if (n >= 0 && n <= 3) {
        EXPECT_EQ(ys, expected[size_t(n)]);
    } else {
        EXPECT_TRUE(ys.empty());
    }
    ASSERT_FALSE(captured().texts.empty());
    EXPECT_EQ(captured().texts.back().y, 208);
    EXPECT_EQ(captured().texts.back().text, "press x to choose a hint");
}

} // namespace
