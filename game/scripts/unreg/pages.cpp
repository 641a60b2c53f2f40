/*
 * Each page is redrawn in full every frame by its object's process, and only small counters and
 * references persist in the private area. The tally drives everything from its frame count: the
 * darkening grows with it, the signal goes out in the first frame, and at one fixed frame the
 * reward models are spawned into the world in front of the camera. From then on the page only
 * turns them. The hint menu reads the pad, moves a clamped selection and prints the lines that fit
 * the number of red remotes.
 */
#include "game/scripts/unreg/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/camera/camera.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/objects/lifecycle.h"
#include "game/render/hudsprite.h"
#include "game/render/matrixrecord.h"
#include "game/render/text.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/unreg/unreg.h"
#include "platform/sys/crt.h"

namespace {

constexpr int32_t kScreenWidth = 512, kScreenHeight = 384;
constexpr int32_t kBigLetterPitch = 42;

// The width counts the gaps between letters, one fewer than the letters: 5 letters span 168 and
// start at 172. Long lines start left of the screen: the 16 letters of the congratulation give
// -59.
void bigCentred(int32_t y, const char* s) {
    const int32_t len = int32_t(std::strlen(s));
    gScriptServices.bigTextPos((kScreenWidth - (len - 1) * kBigLetterPitch) / 2, y);
    gScriptServices.bigText(s);
}
// Small text is placed as the big is, y in 240-line units.
void smallCentred(int32_t y, const char* s) {
    gScriptServices.textScaled(kScreenWidth / 2 - smallTextWidth(s) / 2, y, s);
}

struct TallyCounter {
    int32_t value, valueX;
    const char* total;
    int32_t totalX;
};
// The tally prints these constants; it does not read the counts from the game state.
constexpr TallyCounter kTallyCounters[] = {
    {25, 84, "of 30", 114}, {5, 214, "of 40", 244}, {45, 346, "of 50", 376}};
constexpr int32_t kTallyIconX[3] = {128, 256, 384};

struct RewardSpot {
    const char* type;
    int32_t x, y, z;
};
// Order matters: remoteTally picks the models of entries 3 and 4 by the silver bits, so the two
// silver ones must stay last. Offsets are in camera space.
constexpr RewardSpot kRewardSpots[kTallyRewards] = {
    {"remred__", 0, -30, 250},  {"remred__", 40, -30, 250}, {"remred__", -40, -30, 250},
    {"remsilv_", -30, 65, 250}, {"remsilv_", 30, 65, 250},
};

// The hint lines by hint count (counts other than 0..3 print none).
struct HintLine {
    const char* text;
    int32_t y[4];
};
// The hint count picks the column, and a 0 there leaves the line out: count 2 prints two lines at
// 110 and 170, count 3 prints three at 100, 140 and 180. Count 0 still prints the first line at
// 120.
constexpr HintLine kHintLines[] = {
    {"pass the swinging platforms", {120, 120, 110, 100}},
    {"find the tall temple", {0, 0, 170, 140}},
    {"traverse the rocking pillars", {0, 0, 0, 180}},
};

// The camera's point for a camera-space offset: through its camera-to-world matrix, or its position
// when it has none yet.
SVector cameraPoint(int32_t x, int32_t y, int32_t z) {
    const CameraState* cam = gGameState != nullptr ? gGameState->camera : nullptr;
    if (cam == nullptr) return SVector{0, 0, 0};
    const MatrixRecord* m = cam->inverseView;
    if (m == nullptr) return cam->position;
    const int32_t v[3] = {x, y, z};
    int16_t out[3];
    // Each matrix row is fixed point with 4096 as one, hence the shift: a row of 4096, 0, 0 turns
    // an x offset of 40 into the translation plus 40.
    for (int r = 0; r < 3; ++r)
        out[r] = fx::trunc16(m->t[r] + ((m->m[r][0] * v[0] + m->m[r][1] * v[1] + m->m[r][2] * v[2]) >> 12));
    return SVector{out[0], out[1], out[2]};
}

} // namespace

Object* spawnTallyReward(Object* tally, ObjectDef* def, int32_t x, int32_t y, int32_t z) {
    // Taken once, at the spawn: the model keeps this world position even if the camera moves
    // later.
    const SVector at = cameraPoint(x, y, z);
    Object* r = objectSpawnChild(tally, def);
    if (r == nullptr) return nullptr;
    // These fields are set after the spawn so that they replace what the child was given by it.
    r->process = objectDefaultProcess;
    r->flags |= OBJ_NOT_KEY_DRIVEN;
    r->scale = SVector{256, 256, 256};
    r->pos = at;
    return r;
}

void remoteTallyInit(Object* obj, GameState*) {
    obj->flags |= OBJ_KEEP_ALIVE;
}

void remoteTally(Object* obj, GameState* gs) {
    RemoteTallyData& d = scriptData<RemoteTallyData>(obj);
    d.frame += 1;
    // Grows by one a frame and stays at 64, so the screen darkens over the first 64 frames; the
    // limit also keeps the value within a byte.
    const uint8_t g = uint8_t(std::min(d.frame, kTallyGreyTop));
    // Corners go top left, top right, bottom left, bottom right.
    const int16_t quad[8] = {0, 0, kScreenWidth, 0, 0, kScreenHeight, kScreenWidth, kScreenHeight};
    gScriptServices.blendQuad(quad, g, g, g, 2, kTallyQuadEntry);
    if (d.signalRun == 0) {
        if (obj->params != 0 && gs != nullptr) scriptSignalForced(gs->player, unreg::uword(obj->params, 0));
        // Set even if there was no block or game state, so the signal is not tried again later.
        d.signalRun = 1;
    }
    setBigTextDepth(540);
    bigCentred(-35, "congratulations!");
    smallCentred(85, "1 of 3 red remotes found");
    char number[16];
    for (const TallyCounter& c : kTallyCounters) {
        gScriptServices.textScaled(c.totalX, 125, c.total);
        std::snprintf(number, sizeof number, "%d", c.value);
        gScriptServices.textScaled(c.valueX, 125, number);
    }
    d.iconFrame = int16_t(d.iconFrame + 1);
    const uint8_t* header = gs != nullptr && gs->levelHeader != nullptr
                                ? reinterpret_cast<const uint8_t*>(gs->levelHeader)
                                : nullptr;
    // Without a level header the icons are skipped and the rest of the page is still drawn. The
    // header holds three 4-byte name addresses in a row.
    for (int k = 0; k < 3 && header != nullptr; ++k) {
        const Addr32 name = rd32(header + lvh::kTierNames + 4 * k);
        const ObjectDef* def = name != 0 ? objectDefFind(ptr32<char>(name, 8)) : nullptr;
        const HudSprite icon{-1, 0, d.iconFrame, kTallyIconX[k], 110, 0, 4096, 4096, 16, 34};
        gScriptServices.drawHudIcon(&icon, def);
    }
    setBigTextDepth(604);
    bigCentred(195, "bonus silver remotes");
    gScriptServices.textScaled(296, 210, "hidden");
    gScriptServices.textScaled(166, 210, "reward");
    // 64 a frame is a full turn in 64 frames. References that are empty, as all are before the
    // spawn, are passed over.
    for (ObjectRef& ref : d.rewards)
        if (Object* r = objectRefGet(ref)) r->rot.z = fx::trunc16(r->rot.z + 64);
    // The count only rises, so an equality test lets the spawn below happen once.
    if (d.frame != kTallyRewardFrame) return;
    for (int i = 0; i < kTallyRewards; ++i) {
        const RewardSpot& s = kRewardSpots[i];
        Object* r = spawnTallyReward(obj, objectDefFind(s.type), s.x, s.y, s.z);
        objectRefSet(&d.rewards[i], r);
    }
    // A random start angle below half a turn keeps the models from spinning in step.
    for (ObjectRef& ref : d.rewards)
        if (Object* r = objectRefGet(ref)) r->rot.z = fx::trunc16(r->rot.z + (crt::rand() & 2047));
    // Model 0 is for a silver remote whose bit is set, 1 otherwise: a mask of 0x4 gives entry 3
    // model 0 and entry 4 model 1.
    for (int k = 0; k < 2; ++k)
        if (Object* r = objectRefGet(d.rewards[3 + k]))
            r->model = (gs != nullptr && (gs->silverMask & kTallySilverBits[k])) ? 0 : 1;
}

void hintMenuPage(Object* obj, GameState* gs) {
    HintMenuPageData& d = scriptData<HintMenuPageData>(obj);
    const int32_t n = levelRedRemoteCount(kHintLevel);
    const uint32_t pressed = gs != nullptr ? gs->pads[0].pressed : 0;
    // If both bits are pressed in one frame the first wins. The sound plays even when the
    // selection is already at an end.
    if (pressed & 0x1) {
        unreg::sfx(kHintMoveSound);
        d.selected = std::max(d.selected - 1, 0);
    } else if (pressed & 0x2) {
        unreg::sfx(kHintMoveSound);
        d.selected = d.selected < n - 1 ? d.selected + 1 : n - 1;
    }
    setBigTextDepth(540);
    // bigCentred measures its string with strlen, so a missing name must become an empty string
    // first.
    const char* channel = levelChannelName(kHintLevel);
    bigCentred(0, channel != nullptr ? channel : "");
    const char* title = levelTitle(kHintLevel);
    bigCentred(60, title != nullptr ? title : "");
    // The y table has four columns, so a count outside 0..3 must not index it.
    if (n >= 0 && n <= 3)
        for (const HintLine& line : kHintLines)
            if (line.y[n] != 0) gScriptServices.textScaled(125, line.y[n], line.text);
    smallCentred(208, "press x to choose a hint");
}

const ObjectScript kPageRows[] = {
    {"rtally__", nullptr, remoteTallyInit, remoteTally, nullptr},
    {"hintpage", nullptr, nullptr, hintMenuPage, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
