// The icons, pointers and counters of the demo's screens, as the game draws them on the demo data through
// the main loop: the HUD at the start of every demo level and in the pause, the pause's camera row, the
// hint screen before a level, the hub's statistics page and the level-complete tally. Each picture is
// read from its drawing packets: the HUD sprites (and the picture of the sheet each one shows), the small
// text's lines, the big letters' and the objects' triangles, all in screen pixels. Each icon must show
// its picture beside its text or count, whole on the 512 x 384 screen, and clear of every other line and
// icon (at least a pixel apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/render/geometry.h"
#include "game/render/hud.h"
#include "game/render/loadscreen.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "platform/headless/headless.h"
#include "render/hud_fixture.h"
#include "support/demoboot.h"
#include "support/screenbox.h"
#include "support/textmeasure.h"
#include "tools/lib/demo_exit.h"
#include "tools/lib/demo_themes.h"
#include "tools/lib/demodata.h"
#include "tools/lib/hudwriter.h"

namespace {

using Box = ScreenBox;

// A HUD sprite as drawn: the rectangle its two triangles cover, the sheet cell its texture rectangle
// shows, and the part of the rectangle the cell's picture inks (its texels that are not keyed out).
struct Sprite {
    Box box, ink;
    int cell = -1;
    int triangles = 0;
    int u0 = 255, v0 = 255, u1 = 0, v1 = 0; // the texture rectangle
};

// A line of small text: its letters (upper case, a space for each empty cell between them) and the box
// of their cells.
using Line = SmallLine;

struct Frame {
    uint32_t frame = 0; // the run's game frame, or the hint screen's picture
    int level = -1;
    std::vector<Sprite> sprites;
    std::vector<Line> lines;
    std::vector<Box> letters;  // the big letters' triangles
    std::vector<Box> objects;  // the objects' triangles
    std::vector<Box> outlines; // the line packets of the nearest entry (the pause's frame)
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    os << "frame " << f.frame << " of level " << f.level << ":";
    for (const Sprite& s : f.sprites)
        os << " [cell " << s.cell << " " << s.box << "]";
    for (const Line& l : f.lines)
        os << " \"" << l.text << "\" " << l.box;
    return os;
}

// The part of a texture rectangle of the sheet (u, v in 0..255 across it, inclusive) that its picture
// inks (texels not keyed out), in fractions of the rectangle: x0, y0, x1, y1 in 1/1000.
Box rectInk(int u0, int v0, int u1, int v1) {
    static const TextureSpec sheet = hudSheetTexture();
    static const int kSide = int(std::lround(std::sqrt(double(sheet.texels.size() / 2))));
    const int tx0 = u0 * kSide / 256, ty0 = v0 * kSide / 256, tx1 = (u1 + 1) * kSide / 256,
              ty1 = (v1 + 1) * kSide / 256;
    Box ink;
    for (int y = ty0; y < ty1; ++y)
        for (int x = tx0; x < tx1; ++x) {
            const size_t at = size_t(y * kSide + x) * 2;
            if (sheet.texels.at(at) == 0 && sheet.texels.at(at + 1) == 0) continue;
            ink.add((x - tx0) * 1000 / (tx1 - tx0), (y - ty0) * 1000 / (ty1 - ty0));
            ink.add((x + 1 - tx0) * 1000 / (tx1 - tx0), (y + 1 - ty0) * 1000 / (ty1 - ty0));
        }
    return ink;
}

// The corners of a triangle or quad packet (none for other packets), past a draw-mode word.
std::vector<uint32_t> packetCorners(const uint8_t* p) {
    if (p[prim::kCode] == prim::kDrawModeCode) p += prim::kDrawModeBytes;
    std::vector<int> at;
    switch (p[prim::kCode] & prim::kBaseMask) {
    case prim::FlatTri:
        at = {12, 16, 20};
        break;
    case prim::FlatQuad:
        at = {12, 16, 20, 24};
        break;
    case prim::FlatTexTri:
    case prim::GouraudTri:
        at = {12, 20, 28};
        break;
    case prim::GouraudTexTri:
        at = {12, 24, 36};
        break;
    case prim::Polyline3:
        at = {12, 16, 20};
        break;
    default:
        break;
    }
    std::vector<uint32_t> out;
    for (int k : at)
        out.push_back(rd32(p + k));
    return out;
}

Box cornersBox(const std::vector<uint32_t>& corners) {
    Box b;
    for (uint32_t xy : corners)
        b.add(screenX(xy), screenY(xy));
    return b;
}

// The boxes of the packets written between two cursors of the frame's buffer.
std::vector<Box> packetBoxes(Addr32 from, Addr32 to) {
    std::vector<Box> out;
    for (Addr32 a = from; a < to;) {
        const uint8_t* p = ptr32<uint8_t>(a, prim::kFlatTriSize);
        const uint32_t size = rd32(p);
        if (size == 0) break;
        const Box b = cornersBox(packetCorners(p));
        if (!b.empty) out.push_back(b);
        a += size;
    }
    return out;
}

// The sprites linked at the nearest entry and at the hint screen's channel entry, each pair of
// triangles one sprite.
std::vector<Sprite> spritesOf(const OrderingTable* table) {
    std::vector<Sprite> out;
    for (int e : {0, 10})
        for (Addr32 a : hudfix::packetsAt(table, e)) {
            const uint8_t* p = ptr32<uint8_t>(a, prim::kFlatTexTriSize);
            if (p[prim::kCode] != (prim::FlatTexTri | prim::kRaw)) continue;
            const std::vector<uint32_t> corners = packetCorners(p);
            const int cell = hudCellAt(p[16], p[17]);
            // Both triangles of a sprite start at its top-left corner.
            const bool second = !out.empty() && out.back().triangles == 1 && out.back().cell == cell &&
                                out.back().box.x0 == screenX(corners[0]) &&
                                out.back().box.y0 == screenY(corners[0]);
            if (!second) out.push_back({{}, {}, cell, 0});
            Sprite& s = out.back();
            s.box.add(cornersBox(corners));
            ++s.triangles;
            for (int k = 0; k < 3; ++k) {
                s.u0 = std::min<int>(s.u0, p[16 + 8 * k]);
                s.v0 = std::min<int>(s.v0, p[17 + 8 * k]);
                s.u1 = std::max<int>(s.u1, p[16 + 8 * k]);
                s.v1 = std::max<int>(s.v1, p[17 + 8 * k]);
            }
        }
    for (Sprite& s : out) {
        const Box ink = rectInk(s.u0, s.v0, s.u1, s.v1);
        if (ink.empty) continue;
        const int w = s.box.x1 - s.box.x0, h = s.box.y1 - s.box.y0;
        s.ink.add(s.box.x0 + ink.x0 * w / 1000, s.box.y0 + ink.y0 * h / 1000);
        s.ink.add(s.box.x0 + ink.x1 * w / 1000, s.box.y0 + ink.y1 * h / 1000);
    }
    return out;
}

// The line packets at the nearest entry.
std::vector<Box> outlinesOf(const OrderingTable* table) {
    std::vector<Box> out;
    for (Addr32 a : hudfix::packetsAt(table, 0)) {
        const uint8_t* p = ptr32<uint8_t>(a, prim::kPolyline3Size);
        if ((p[prim::kCode] & prim::kBaseMask) == prim::Polyline3)
            out.push_back(cornersBox(packetCorners(p)));
    }
    return out;
}

// What the frame steps have drawn so far, and the frames seen.
Frame gDrawing;
std::vector<Frame> gFrames;
uint32_t gRunFrame = 0;
void (*gTweak)(GameState*) = nullptr;

void measuredBigText(GameState* gs) {
    const Addr32 before = gs->primBuffer != nullptr ? gs->primBuffer->cursor : 0;
    frameDefaultSteps().bigText(gs);
    if (gs->primBuffer != nullptr) gDrawing.letters = packetBoxes(before, gs->primBuffer->cursor);
}
void measuredInstances(GameState* gs) {
    const Addr32 before = gs->primBuffer != nullptr ? gs->primBuffer->cursor : 0;
    frameDefaultSteps().instances(gs);
    if (gs->primBuffer != nullptr) gDrawing.objects = packetBoxes(before, gs->primBuffer->cursor);
}
void measuredDrawTable(GameState* gs) {
    if (gs->orderingTable != nullptr) {
        gDrawing.sprites = spritesOf(gs->orderingTable);
        gDrawing.outlines = outlinesOf(gs->orderingTable);
    }
    frameDefaultSteps().drawTable(gs);
}
void measuredSmallText(GameState* gs) {
    gDrawing.lines = smallLines(queuedSmallGlyphs());
    frameDefaultSteps().smallText(gs);
}
void observe(GameState* gs) {
    gDrawing.frame = gRunFrame++;
    gDrawing.level = gs->currentLevel == 0xFF ? -1 : gs->currentLevel;
    gFrames.push_back(gDrawing);
    gDrawing = Frame{};
    if (gTweak != nullptr) gTweak(gs);
}

// The hint screen's pictures, taken as it reads the keys: its icons and text are queued by then.
std::vector<Frame> gHintFrames;
void observeHintScreen(GameState* gs) {
    if (gs->previousLevel != kHubLevel || gs->currentLevel == 0xFF || gs->hintIndex != 0 ||
        gs->frameCount < 3)
        return;
    Frame f;
    f.frame = gs->frameCount;
    f.level = gs->currentLevel;
    if (gs->orderingTable != nullptr) f.sprites = spritesOf(gs->orderingTable);
    f.lines = smallLines(queuedSmallGlyphs());
    gHintFrames.push_back(f);
}

// A boot whose frames are read as they are drawn.
class DemoIcons : public DemoBoot {
  protected:
    void SetUp() override {
        DemoBoot::SetUp();
        FrameSteps steps = frameDefaultSteps();
        steps.bigText = measuredBigText;
        steps.instances = measuredInstances;
        steps.drawTable = measuredDrawTable;
        steps.smallText = measuredSmallText;
        frameSetSteps(steps);
        gDrawing = Frame{};
        gFrames.clear();
        gHintFrames.clear();
        gRunFrame = 0;
        gTweak = nullptr;
    }
    void TearDown() override {
        frameSetSteps(frameDefaultSteps());
        gTweak = nullptr;
        DemoBoot::TearDown();
    }
    void play(const std::string& script, const std::string& level, int frames) {
        std::string error;
        ASSERT_TRUE(headlessParseScript(script, input, error)) << error;
        bootLevel = level;
        boot(frames, observe);
    }
};

std::string keys(uint32_t at, const char* key, uint32_t length = 2) {
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + length) + " keyup " + key +
           "\n";
}

bool isDigit(int cell) {
    return cell >= HUD_CELL_DIGIT0 && cell < HUD_CELL_DIGIT0 + 10;
}
bool isGem(int cell) {
    return cell >= HUD_CELL_GEM_A && cell < HUD_CELL_GEM_A + 3;
}

// The sprites of the frame that show one of `cells`, left to right.
std::vector<Sprite> spritesShowing(const Frame& f, std::initializer_list<int> cells) {
    std::vector<Sprite> out;
    for (const Sprite& s : f.sprites)
        if (std::find(cells.begin(), cells.end(), s.cell) != cells.end()) out.push_back(s);
    std::sort(out.begin(), out.end(), [](const Sprite& a, const Sprite& b) { return a.box.x0 < b.box.x0; });
    return out;
}

// The digits drawn right of an icon, at its height, within three small cells of its ink: the number they
// spell (-1 for none).
int numberBeside(const Frame& f, const Sprite& icon) {
    std::vector<Sprite> digits;
    for (const Sprite& s : f.sprites)
        if (isDigit(s.cell) && s.ink.x0 > icon.ink.x1 && s.ink.middleY() >= icon.box.y0 &&
            s.ink.middleY() <= icon.box.y1)
            digits.push_back(s);
    std::sort(digits.begin(), digits.end(),
              [](const Sprite& a, const Sprite& b) { return a.box.x0 < b.box.x0; });
    if (digits.empty() || digits.front().ink.x0 - icon.ink.x1 > 3 * kSmallCell) return -1;
    // The number's digits follow each other closely; a digit further on is another count's.
    int n = 0, lastX = digits.front().ink.x0;
    for (const Sprite& d : digits) {
        if (d.ink.x0 - lastX > 2 * kSmallCell) break;
        n = n * 10 + d.cell - HUD_CELL_DIGIT0;
        lastX = d.ink.x1;
    }
    return n;
}

// The small line that begins right of an icon, within three cells of its ink, at its height.
const Line* lineBeside(const Frame& f, const Sprite& icon) {
    for (const Line& l : f.lines)
        if (l.box.x0 > icon.ink.x1 && l.box.x0 - icon.ink.x1 <= 3 * kSmallCell &&
            l.box.middleY() >= icon.box.y0 && l.box.middleY() <= icon.box.y1)
            return &l;
    return nullptr;
}

// Every sprite's picture lies whole on the screen, clear of every other sprite's and of every big letter
// by a pixel at least, and off every small line's cells (whose blank first row and column keep that
// pixel). Returns the faults.
std::vector<std::string> crowding(const Frame& f) {
    std::vector<std::string> faults;
    auto say = [&](const std::string& s) { faults.push_back("frame " + std::to_string(f.frame) + ": " + s); };
    for (size_t i = 0; i < f.sprites.size(); ++i) {
        const Sprite& s = f.sprites[i];
        std::ostringstream name;
        name << "the picture of cell " << s.cell << " at " << s.ink;
        if (s.cell < 0) say("a sprite at " + name.str() + " shows no picture of the sheet");
        if (!s.ink.onScreen()) say(name.str() + " is not whole on the screen");
        for (size_t j = i + 1; j < f.sprites.size(); ++j)
            if (!s.ink.clearOf(f.sprites[j].ink)) {
                std::ostringstream o;
                o << name.str() << " touches the picture of cell " << f.sprites[j].cell << " at "
                  << f.sprites[j].ink;
                say(o.str());
            }
        for (const Line& l : f.lines)
            if (s.ink.overlaps(l.box)) say(name.str() + " touches the line \"" + l.text + "\"");
        for (const Box& b : f.letters)
            if (!s.ink.clearOf(b)) {
                std::ostringstream o;
                o << name.str() << " touches a big letter at " << b;
                say(o.str());
            }
    }
    return faults;
}

// The HUD as the level shows it at its start (and the pause in it): the lives picture with the lives
// beside it; the four hit-point pictures, the first ones full, as many as the hit points; in the levels
// that count collectables (below 26) the level's first collectable with its count beside it; a bonus
// timer's pictures while it shows them. A level's rules may take the hit points or the counts off its
// HUD (a boss fight, a bonus timer): then they are not asked for.
bool itemUp(int item) {
    return gHudItems[item].state != HUD_HIDDEN && gHudItems[item].state != HUD_DISABLED;
}
std::vector<std::string> hudFaults(const Frame& f, const GameState* gs, int level) {
    std::vector<std::string> faults;
    auto say = [&](const std::string& s) { faults.push_back("frame " + std::to_string(f.frame) + ": " + s); };
    const std::vector<Sprite> lives = spritesShowing(f, {HUD_CELL_LIVES});
    if (lives.size() != 1) {
        say("the lives picture is drawn " + std::to_string(lives.size()) + " times");
    } else if (const int n = numberBeside(f, lives[0]); n != gs->lives) {
        say("the lives picture has " + std::to_string(n) + " beside it, not the " +
            std::to_string(gs->lives) + " lives");
    }
    const std::vector<Sprite> hearts = spritesShowing(f, {HUD_CELL_HEART, HUD_CELL_HEART_EMPTY});
    if (gHudItems[HUD_HIT_POINTS].state != HUD_DISABLED) {
        if (hearts.size() != 4) {
            say(std::to_string(hearts.size()) + " hit-point pictures, not 4");
        } else {
            for (int k = 0; k < 4; ++k)
                if ((hearts[size_t(k)].cell == HUD_CELL_HEART) != (k < gs->hitPoints))
                    say("hit-point picture " + std::to_string(k) + " does not show the " +
                        std::to_string(gs->hitPoints) + " hit points");
        }
    }
    std::vector<Sprite> gems;
    for (const Sprite& s : f.sprites)
        if (isGem(s.cell)) gems.push_back(s);
    if (level < 26 && gHudItems[HUD_COLLECT_FIRST].state != HUD_DISABLED) {
        const auto counted =
            std::find_if(gems.begin(), gems.end(), [&](const Sprite& g) { return numberBeside(f, g) >= 0; });
        if (counted == gems.end()) {
            say("no collectable's picture with a count beside it");
        } else if (const int n = numberBeside(f, *counted); n != int(gs->tierCounters[0])) {
            say("the collectable's picture has " + std::to_string(n) + " beside it, not its count " +
                std::to_string(gs->tierCounters[0]));
        }
    }
    if (itemUp(HUD_BTIMER_BIG) && gems.empty()) say("the bonus timer's collectable is not drawn");
    if (itemUp(HUD_BTIMER_CLOCK) && spritesShowing(f, {HUD_CELL_CLOCK_TALL}).empty())
        say("the bonus timer's clock is not drawn");
    for (const std::string& s : crowding(f))
        faults.push_back(s);
    return faults;
}

void expectNoFaults(const std::vector<std::string>& faults, const Frame& f) {
    for (size_t i = 0; i < faults.size() && i < 8; ++i)
        ADD_FAILURE() << faults[i];
    if (!faults.empty()) ADD_FAILURE() << f;
}

// Every demo level, its start: the HUD is up by a second in. The run hops from level to level (the hub
// last: a level entered from it would first show its hint screen).
struct LevelStart {
    std::string name;
    int level = -1;
    std::vector<std::string> faults; // of its last frame read
    bool read = false;
};
std::vector<LevelStart> gStarts;
size_t gStartIndex = 0;
constexpr uint32_t kHudReadAt = 30; // the level's frame: the HUD has slid in (12 frames) and stays 90

void hopThroughLevels(GameState* gs) {
    if (gStartIndex >= gStarts.size() || gs->frameCount != kHudReadAt + 1) return;
    LevelStart& s = gStarts[gStartIndex];
    s.level = gs->currentLevel;
    s.faults = hudFaults(gFrames.back(), gs, gs->currentLevel);
    s.read = true;
    if (++gStartIndex < gStarts.size()) setNextLevel("", gStarts[gStartIndex].name.c_str(), gs);
}

TEST_F(DemoIcons, EveryDemoLevelStartsWithItsHudDrawn) {
    gStarts.clear();
    gStarts.push_back({kDemoCorridorLevel, -1, {}, false});
    for (const DemoThemeLevel& t : demoThemeLevels())
        gStarts.push_back({t.level, -1, {}, false});
    gStarts.push_back({kDemoHubLevel, -1, {}, false});
    gStartIndex = 0;
    gTweak = hopThroughLevels;
    // A level's frames up to the read, and the frame of its change.
    play("", gStarts.front().name, int(gStarts.size() * (kHudReadAt + 3)));
    for (const LevelStart& s : gStarts) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.read) << "the run never reached " << s.name;
        EXPECT_EQ(s.level, levelFindByName(s.name.c_str()));
        for (size_t i = 0; i < s.faults.size() && i < 6; ++i)
            ADD_FAILURE() << s.faults[i];
    }
}

// The pause in the corridor: the HUD at the top, and the camera row: the three mode icons left to right,
// each above its label, the current one framed (the frame holds its icon and label and no other icon).
// The stick moves the choice (A left, D right) and the frame with it.
struct PauseLook {
    uint32_t frame;
    uint32_t style; // the camera style then
    int cell;       // its icon
    const char* label;
};
const PauseLook kPauseLooks[] = {
    {70, 12, HUD_CELL_CAMERA_SEMI, "SEMI"},
    {100, 0, HUD_CELL_CAMERA_MANUAL, "MANUAL"},
    {150, 13, HUD_CELL_CAMERA_AUTO, "AUTOMATIC"},
};
std::map<uint32_t, uint32_t> gStyles; // the camera style after each frame
std::map<uint32_t, std::vector<std::string>> gHudFaults;

const Line* lineReading(const Frame& f, const std::string& text) {
    for (const Line& l : f.lines)
        if (l.text == text) return &l;
    return nullptr;
}

TEST_F(DemoIcons, ThePauseShowsTheHudAndFramesTheCameraStyleChosen) {
    gStyles.clear();
    gHudFaults.clear();
    gTweak = [](GameState* gs) {
        gStyles[gRunFrame - 1] = cameraStyle;
        for (const PauseLook& p : kPauseLooks)
            if (gRunFrame - 1 == p.frame)
                gHudFaults[p.frame] = hudFaults(gFrames.back(), gs, gs->currentLevel);
    };
    // Escape opens the pause; A twice (semi to manual, and no further), D twice (to semi, to automatic).
    play(keys(40, "27", 1) + keys(80, "A") + keys(90, "A") + keys(110, "D") + keys(130, "D"),
         kDemoCorridorLevel, 160);
    for (const PauseLook& p : kPauseLooks) {
        SCOPED_TRACE(p.label);
        ASSERT_LT(p.frame, gFrames.size());
        const Frame& f = gFrames[p.frame];
        EXPECT_EQ(gStyles[p.frame], p.style);
        expectNoFaults(gHudFaults[p.frame], f);
        const std::vector<Sprite> icons =
            spritesShowing(f, {HUD_CELL_CAMERA_MANUAL, HUD_CELL_CAMERA_SEMI, HUD_CELL_CAMERA_AUTO});
        ASSERT_EQ(icons.size(), 3u) << f;
        const int order[3] = {HUD_CELL_CAMERA_MANUAL, HUD_CELL_CAMERA_SEMI, HUD_CELL_CAMERA_AUTO};
        const char* labels[3] = {"MANUAL", "SEMI", "AUTOMATIC"};
        Box frame;
        for (const Box& b : f.outlines)
            frame.add(b);
        ASSERT_FALSE(frame.empty) << "no frame drawn; " << f;
        for (size_t k = 0; k < 3; ++k) {
            const Sprite& icon = icons[k];
            EXPECT_EQ(icon.cell, order[k]) << f;
            const Line* label = lineReading(f, labels[k]);
            ASSERT_NE(label, nullptr) << labels[k] << "; " << f;
            // The label just below its icon, centred under it.
            EXPECT_GT(label->box.y0, icon.ink.y1) << labels[k];
            EXPECT_LE(label->box.y0 - icon.ink.y1, 2 * kSmallLineHeight) << labels[k];
            const int labelMiddle = (label->box.x0 + label->box.x1) / 2;
            EXPECT_GE(labelMiddle, icon.ink.x0) << labels[k];
            EXPECT_LE(labelMiddle, icon.ink.x1) << labels[k];
            const bool inside = frame.x0 < icon.ink.x0 && icon.ink.x1 < frame.x1 && frame.y0 < icon.ink.y0 &&
                                icon.ink.y1 < frame.y1 && frame.x0 < label->box.x0 &&
                                label->box.x1 < frame.x1 && label->box.y1 < frame.y1;
            if (icon.cell == p.cell) {
                EXPECT_TRUE(inside) << "the frame " << frame << " does not hold " << labels[k]
                                    << " and its icon";
            } else {
                EXPECT_TRUE(frame.clearOf(icon.ink))
                    << "the frame " << frame << " touches " << labels[k] << "'s icon";
            }
        }
    }
}

// The hint screen before a level of three hints (looney30, entered from the hub): the level's channel
// picture left of its title, each hint's remote beside its line, and the pointer beside the hint the
// player has moved to, there alone.
struct HintCase {
    const char* name;
    std::string keys; // taken while the screen waits for one
    int picked;       // 0-based
};
const HintCase kHintCases[] = {
    {"FirstHint", keys(10, "J", 1), 0},
    {"ThirdHint", keys(10, "S", 1) + keys(12, "S", 1) + keys(14, "J", 1), 2},
};
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}
constexpr const char* kThreeHintLevel = "looney30";

class DemoHintScreen : public DemoIcons, public ::testing::WithParamInterface<HintCase> {};

TEST_P(DemoHintScreen, EachHintHasItsRemoteAndThePickedOneThePointer) {
    const HintCase& c = GetParam();
    const int level = levelFindByName(kThreeHintLevel);
    ASSERT_EQ(levelRedRemoteCount(level), 3);
    gTweak = [](GameState* gs) {
        if (gRunFrame == 5) setNextLevel("", kThreeHintLevel, gs);
    };
    onInput = observeHintScreen;
    play(c.keys, kDemoHubLevel, 30);
    ASSERT_FALSE(gHintFrames.empty()) << "the hint screen was never up";
    const Frame& f = gHintFrames.back();
    EXPECT_EQ(f.level, level);
    expectNoFaults(crowding(f), f);

    const std::vector<Sprite> pointers = spritesShowing(f, {HUD_CELL_POINTER_RIGHT});
    ASSERT_EQ(pointers.size(), 1u) << f;
    const Sprite& pointer = pointers[0];
    for (int i = 0; i < 3; ++i) {
        std::string text = HintTable[level][i];
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char ch) { return char(std::toupper(ch)); });
        const Line* line = lineReading(f, text);
        ASSERT_NE(line, nullptr) << text << "; " << f;
        // The remote still to find, just left of the line.
        const auto remote = std::find_if(f.sprites.begin(), f.sprites.end(), [&](const Sprite& s) {
            return s.cell == HUD_CELL_REMOTE_RED_EMPTY && lineBeside(f, s) == line;
        });
        EXPECT_NE(remote, f.sprites.end()) << "no remote beside \"" << text << "\"; " << f;
        // The pointer left of the picked hint's remote, at its line.
        const bool pointed = line->box.middleY() >= pointer.box.y0 && line->box.middleY() <= pointer.box.y1 &&
                             remote != f.sprites.end() && pointer.ink.x1 < remote->ink.x0;
        EXPECT_EQ(pointed, i == c.picked)
            << "hint " << i + 1 << "; the pointer at " << pointer.ink << "; " << f;
    }
    const std::vector<Sprite> channels =
        spritesShowing(f, {HUD_CELL_CHANNEL0 + levelTable[level].channel - 1});
    ASSERT_EQ(channels.size(), 1u) << "the level's channel picture; " << f;
    std::string title = levelTitle(level);
    std::transform(title.begin(), title.end(), title.begin(), [](char ch) { return char(std::toupper(ch)); });
    const Line* titleLine = lineReading(f, title);
    ASSERT_NE(titleLine, nullptr) << title;
    EXPECT_LT(channels[0].ink.x1, titleLine->box.x0) << "the channel picture stands left of the title";
}

INSTANTIATE_TEST_SUITE_P(Hints, DemoHintScreen, ::testing::ValuesIn(kHintCases),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return info.param.name; });

// The hub's statistics page (F1 in the hub): on the game's page each count beside the picture of what it
// counts (lives, hit points, red, silver and gold remotes) and the paging arrows either side; the stick
// to the right turns to the first level's page, which shows its three red remotes and two silver ones
// still to find.
TEST_F(DemoIcons, TheStatisticsPageShowsEachCountBesideItsPicture) {
    static int32_t lives = 0, hitPoints = 0;
    gTweak = [](GameState* gs) {
        lives = gs->lives;
        hitPoints = gs->hitPoints;
    };
    play(keys(120, "112", 3) + keys(170, "D", 3), kDemoHubLevel, 200);
    const int level = 0;
    std::string title = levelTitle(level);
    std::transform(title.begin(), title.end(), title.begin(), [](char ch) { return char(std::toupper(ch)); });
    int gamePages = 0, levelPages = 0;
    for (const Frame& f : gFrames) {
        if (lineReading(f, "GAME STATS") != nullptr) {
            ++gamePages;
            expectNoFaults(crowding(f), f);
            std::map<int, std::string> beside; // picture: the count beside it
            for (const Sprite& s : f.sprites)
                if (const Line* l = lineBeside(f, s)) beside[s.cell] = l->text;
            const std::map<int, std::string> expected = {
                {HUD_CELL_LIVES, "X " + std::to_string(lives)},
                {HUD_CELL_HEART, "X " + std::to_string(hitPoints)},
                {HUD_CELL_REMOTE_RED, "X 0"},
                {HUD_CELL_REMOTE_SILVER, "X 0"},
                {HUD_CELL_REMOTE_GOLD, "X 0"},
            };
            EXPECT_EQ(beside, expected) << f;
            const std::vector<Sprite> arrows =
                spritesShowing(f, {HUD_CELL_POINTER_LEFT, HUD_CELL_POINTER_RIGHT});
            ASSERT_EQ(arrows.size(), 2u) << f;
            EXPECT_EQ(arrows[0].cell, HUD_CELL_POINTER_LEFT);
            EXPECT_EQ(arrows[1].cell, HUD_CELL_POINTER_RIGHT);
            for (const Line& l : f.lines)
                if (l.text.rfind("X ", 0) == 0) {
                    EXPECT_LT(arrows[0].ink.x1, l.box.x0) << l.text;
                    EXPECT_GT(arrows[1].ink.x0, l.box.x1) << l.text;
                }
            if (::testing::Test::HasFailure()) return;
        } else if (const Line* titleLine = lineReading(f, title)) {
            ++levelPages;
            expectNoFaults(crowding(f), f);
            const std::vector<Sprite> reds = spritesShowing(f, {HUD_CELL_REMOTE_RED_EMPTY});
            const std::vector<Sprite> silvers = spritesShowing(f, {HUD_CELL_REMOTE_SILVER_EMPTY});
            EXPECT_EQ(reds.size(), size_t(levelRedRemoteCount(level))) << f;
            EXPECT_EQ(silvers.size(), 2u) << f;
            for (const std::vector<Sprite>* row : {&reds, &silvers})
                for (const Sprite& s : *row)
                    EXPECT_GT(s.ink.y0, titleLine->box.y1) << "a remote above the title; " << f;
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(gamePages, 0) << "the game's page was never up";
    EXPECT_GT(levelPages, 0) << "the first level's page was never up";
}

// The corridor's tally: the collectable's picture over its count "4 of 5", and the red remotes above the
// red-remote line, every object clear of every line and picture.
TEST_F(DemoIcons, TheTallyShowsTheCollectablesPictureAndKeepsItsRemotesClearOfTheLines) {
    play(demoExitScript(), kDemoCorridorLevel, int(kDemoExitEnterFrame - 2));
    const Frame& f = gFrames.back();
    expectNoFaults(crowding(f), f);
    const Line* count = nullptr;
    for (const Line& l : f.lines)
        if (l.text == "OF  5") count = &l;
    ASSERT_NE(count, nullptr) << f;
    const std::vector<Sprite> gems = spritesShowing(f, {HUD_CELL_GEM_A});
    EXPECT_EQ(gems.size(), 1u) << "the collectable's picture; " << f;
    for (const Sprite& gem : gems) {
        EXPECT_LT(gem.ink.y1, count->box.y0) << "the picture stands over its count";
        EXPECT_LE(count->box.y0 - gem.ink.y1, 2 * kSmallLineHeight)
            << "the picture stands just over its count";
        EXPECT_LT(gem.ink.x0, count->box.x1);
        EXPECT_GT(gem.ink.x1, count->box.x0);
    }

    const Line* reds = lineReading(f, "1 OF 3 RED REMOTES FOUND");
    ASSERT_NE(reds, nullptr) << f;
    int above = 0;
    for (const Box& o : f.objects) {
        if (o.y1 < reds->box.y0) ++above;
        EXPECT_TRUE(o.onScreen()) << "an object at " << o;
        for (const Line& l : f.lines)
            EXPECT_FALSE(o.overlaps(l.box))
                << "an object at " << o << " touches \"" << l.text << "\" " << l.box;
        for (const Sprite& s : f.sprites)
            EXPECT_TRUE(o.clearOf(s.ink)) << "an object at " << o << " touches the picture at " << s.ink;
    }
    EXPECT_GT(above, 0) << "no red remote above the red-remote line";
}

} // namespace
