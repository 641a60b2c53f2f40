// Hint panel: a spinning question-mark sign; a hit by the hero's attack spins it fast and shows a grey
// panel with lines of text while the hero stays near, for at most a set number of frames.
#include <algorithm>

#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/player/playerservices.h"
#include "game/scripts/common/common.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"

namespace {

// HintPanelParams: i16 x0, y0, x1, y1 (percent), i16 openFrames, i16 lineCount, then per line
// {i16 x, i16 y (percent), u32 text}.
namespace hintp {
constexpr uint32_t kX0 = 0, kY0 = 2, kX1 = 4, kY1 = 6, kOpenFrames = 8, kLineCount = 10, kLines = 12;
constexpr uint32_t kLineBytes = 8, kLineX = 0, kLineY = 2, kLineText = 4;
} // namespace hintp

constexpr int32_t kScreenW = 512, kScreenH = 384;
constexpr int32_t kRestSpin = 64, kHitSpin = 300, kSpinDown = -6;
constexpr uint8_t kPanelGrey = 160;
constexpr uint32_t kPanelBlend = 2;
constexpr int32_t kPanelEntry = 2; // ordering-table entry: in front of the scene
constexpr uint32_t kGameFlagNoHints = 0x2000;
constexpr int32_t kPhaseIdle = 0, kPhaseOpen = 1, kPhaseClosing = 2;
// Longest line printed; a longer text is cut.
constexpr uint32_t kLineMax = 255;

struct QmarkData {
    ScriptWords engine;
    int32_t spin; // rotation units per frame
    int32_t spinChange;
    int32_t phase;
    int32_t open; // 1 while the panel is drawn
    int32_t stay;
};

// The panel of a placement without a block.
constexpr int16_t kDefaultBox[4] = {10, 80, 90, 95};
constexpr int16_t kDefaultOpenFrames = 90;
constexpr int16_t kDefaultLineAt[2] = {15, 83};
constexpr const char* kDefaultText = "No_Help_Here";

int16_t field(const Object* obj, uint32_t at) {
    return rdI16(ptr32<uint8_t>(obj->params + at, 2));
}

int32_t pixelX(int32_t percent) {
    return percent * kScreenW / 100;
}
int32_t pixelY(int32_t percent) {
    return percent * kScreenH / 100;
}

// Prints a line with each "_" shown as a space; the text itself is left as it is. Image texts are
// read only inside the level image.
void printLine(int32_t x, int32_t y, const char* text, Addr32 imageText) {
    char line[kLineMax + 1];
    uint32_t n = 0;
    for (; n < kLineMax; ++n) {
        if (imageText != 0 && !signalInImage(imageText + n, 1)) break;
        const char c = imageText != 0 ? *ptr32<char>(imageText + n, 1) : text[n];
        if (c == '\0') break;
        line[n] = c == '_' ? ' ' : c;
    }
    line[n] = '\0';
    gScriptServices.text(pixelX(x), pixelY(y), line);
}

void drawPanel(const Object* obj) {
    int16_t box[4];
    for (int k = 0; k < 4; ++k)
        box[k] = obj->params != 0 ? field(obj, hintp::kX0 + 2 * uint32_t(k)) : kDefaultBox[k];
    const int16_t x0 = int16_t(pixelX(box[0])), y0 = int16_t(pixelY(box[1]));
    const int16_t x1 = int16_t(pixelX(box[2])), y1 = int16_t(pixelY(box[3]));
    const int16_t corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    gScriptServices.blendQuad(corners, kPanelGrey, kPanelGrey, kPanelGrey, kPanelBlend, kPanelEntry);
    if (obj->params == 0) {
        printLine(kDefaultLineAt[0], kDefaultLineAt[1], kDefaultText, 0);
        return;
    }
    const int32_t lines = std::max<int32_t>(field(obj, hintp::kLineCount), 0);
    for (int32_t i = 0; i < lines; ++i) {
        const Addr32 line = obj->params + hintp::kLines + hintp::kLineBytes * uint32_t(i);
        const Addr32 text = rd32(ptr32<uint8_t>(line + hintp::kLineText, 4));
        if (text == 0) continue;
        printLine(rdI16(ptr32<uint8_t>(line + hintp::kLineX, 2)),
                  rdI16(ptr32<uint8_t>(line + hintp::kLineY, 2)), nullptr, text);
    }
}

} // namespace

void qmarkInit(Object* obj, GameState*) {
    QmarkData& s = scriptData<QmarkData>(obj);
    s.spin = kRestSpin;
    s.spinChange = 0;
    s.phase = kPhaseIdle;
}

void qmarkCollide(Object* obj, GameState* gs) {
    if (!contactIsPlayerAttack(obj->collision, gs)) return;
    QmarkData& s = scriptData<QmarkData>(obj);
    s.phase = kPhaseOpen;
    s.spin = kHitSpin;
    s.stay = obj->params != 0 ? field(obj, hintp::kOpenFrames) : kDefaultOpenFrames;
    s.open = 1;
}

void qmarkProcess(Object* obj, GameState* gs) {
    QmarkData& s = scriptData<QmarkData>(obj);
    if (s.open && gs != nullptr && !(gs->gameFlags & kGameFlagNoHints)) drawPanel(obj);
    if (s.phase == kPhaseOpen) {
        int16_t off[3] = {0, 0, 0};
        if (gs != nullptr && gs->player != nullptr) offset16(obj->pos, gs->player->pos, off);
        if (int64_t(proxsigDistance(off)) <= kHintPanelReach && s.stay != 0) {
            --s.stay;
        } else {
            s.phase = kPhaseClosing;
            s.spinChange = kSpinDown;
        }
    }
    if (s.phase == kPhaseClosing && s.spin < kRestSpin + 1) {
        s.phase = kPhaseIdle;
        s.spin = kRestSpin;
        s.spinChange = 0;
        s.open = 0;
    }
    s.spin += s.spinChange;
    obj->rot.z = int16_t((obj->rot.z + s.spin) & 4095);
}

const ObjectScript kHintPanelRows[] = {
    {"qmark___", "map_____", qmarkInit, qmarkProcess, qmarkCollide},
    {"qmark___", "circuit_", qmarkInit, qmarkProcess, qmarkCollide},
    {"qmark___", "horror__", qmarkInit, qmarkProcess, qmarkCollide},
    {},
};
