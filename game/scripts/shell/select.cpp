#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/mainloop.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/render/hud.h"
#include "game/render/hudsprite.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hub.h"
#include "game/shell/choicelist.h"
#include "game/shell/debugmenu.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"
#include "platform/sys/savedisk.h"

namespace {

// The statistics page's icons are frames of the map's icon type, the hint screen's: the same numbers
// mark a red remote found (0) or still to find (2), the gold remote (1, 5) and the pointer (6) there.
constexpr int32_t kStatsIconRow = 54; // "mapicon_"
constexpr uint32_t kGameFlagNoHints = 0x2000;
constexpr uint32_t kGameFlagScreen = GAME_MUTE_LEVEL_SOUNDS | GAME_CONTROLS_TAKEN;
constexpr uint32_t kPlayerPadCut = 0x100;
constexpr int32_t kPlayerInvulnerableHub = 5;
constexpr int32_t kArrivalPose = 20;
constexpr int32_t kArrivalPlaceUntil = 67;
constexpr uint32_t kPlayerControlBusy = 0x2;
constexpr uint16_t kContactStandingBit = 0x200;
constexpr int32_t kMenuVolume = 91, kMenuPan = 64, kMenuPitch = -100;
constexpr int32_t kBigTextDepthStats = 540;
// The game over's choice list from y 48 (240-line units), a line of big letters 48 below another.
constexpr int32_t kGameOverListY = 48, kGameOverLineStep = 48;
constexpr int16_t kGameOverIris = 30;   // the game over's opening iris: counter and length
constexpr int16_t kTransitionShut = -1; // a transition at rest with the screen covered
constexpr int32_t kSaveFailSignal = 1;
constexpr uint32_t kSilverRemoteCount = 28; // two a main level, 0..13
static_assert(kAllSilverRemotes == (1u << kSilverRemoteCount) - 1);

struct UnlockCategory {
    uint32_t bits;
    int word; // parameter word of its signal
};
constexpr UnlockCategory kUnlockCategories[] = {{0x1f0000, 4}, {0xf000, 5}, {0xe00, 6}, {0x1ff, 7}};

SelectState& selectData(Object* obj) {
    return scriptData<SelectState>(obj);
}

// Word i of the parameter block, 0 when the block is missing or too short.
uint32_t paramWord(const Object* obj, int i) {
    if (obj->params == 0 || !signalInImage(obj->params, 4 * (i + 1))) return 0;
    return rd32(ptr32<uint8_t>(obj->params + 4 * i, 4));
}

void runSignal(GameState* gs, Addr32 signal) {
    if (signal != 0) scriptSignalFlagged(gs->player, signal);
}

Placement* placementAt(Addr32 p) {
    return p != 0 && signalInImage(p, sizeof(Placement)) ? ptr32<Placement>(p) : nullptr;
}

// Moves a placement to the end of its key animation and drops the key set.
void placementToKeyEnd(Placement* p) {
    if (p->keySet() == 0 || !signalInImage(p->keySet(), sizeof(KeySet))) return;
    KeySet* ks = ptr32<KeySet>(p->keySet());
    KeyCursor cursor{};
    if (const int16_t* last = keyTrackToLast(ks->track(kKeySetPosition), &cursor)) {
        wr16(p->raw + 16, uint16_t(last[0]));
        wr16(p->raw + 18, uint16_t(last[1]));
        wr16(p->raw + 20, uint16_t(last[2]));
    }
    const KeyTrack* rot = ks->track(kKeySetRotation);
    if (rot != nullptr && rot->count() > 0) {
        KeyCursor end{};
        end.set(int16_t(rot->count() - 1), 0);
        int16_t angles[3] = {0, 0, 0};
        if (evalRotationTrack(rot, &end, angles))
            for (int k = 0; k < 3; ++k)
                wr16(p->raw + 8 + 2 * k, uint16_t(rdI16(p->raw + 8 + 2 * k) + angles[k]));
    }
    wr32(p->raw + 40, 0);
    p->setFlags(p->flags() & ~uint32_t(PLACE_REMOVE_AT_ONCE | PLACE_FROZEN));
}

void hidePlacement(Placement* p) {
    if (p != nullptr) p->setFlags(p->flags() | PLACE_REMOVE_AT_ONCE);
}

PlayerState* heroState(GameState* gs) {
    return gs->player != nullptr ? playerStateOf(gs->player) : nullptr;
}

bool playerIdle(GameState* gs) {
    Object* p = gs->player;
    return p != nullptr && playerMovementMode(p) == PLAYER_MODE_NORMAL && playerStateWord(p) == PS_IDLE;
}

void menuSound() {
    shellServices().playSound(kSelectMenuSound, kMenuVolume, kMenuPan, kMenuPitch);
}

// The page's texts are placed on the 320 x 240 grid: y in 240-line units, as its icons' are.
void text(int32_t x, int32_t y, const char* s) {
    gScriptServices.textScaled(x, y, s);
}

} // namespace

const char* const kSelectChoices[4] = {"update save", "save game", "resume play", "quit"};

void selectDrawIcon(int32_t x, int32_t y, int32_t icon, int32_t scale) {
    const HudSprite s{kStatsIconRow, icon, 0, x, y, 0, scale, scale, 20, 20};
    gScriptServices.drawHudIcon(&s, SpawnTable[kStatsIconRow].def);
}

void applyDebugCounts(ProgressCounts* counts, GameState* gs) {
    DebugMenuState& dm = gDebugMenu;
    const uint32_t g = std::min<uint32_t>(dm.goldRemotes, 13);
    uint32_t gold = gs->goldMask & 0x03FFFE00u; // bits 9..25 kept
    for (uint32_t i = 0; i < g; ++i)
        gold |= i < 4 ? 1u << (26 + i) : 1u << (i - 4);
    gs->goldMask = gold;
    // The menu's silver count runs to the game's 28 silver remotes (two a level, bits 0..27): a count
    // of s holds the lowest s of them and none of the others, so a smaller count after a larger one
    // leaves none of the larger one's remotes behind.
    const uint32_t s = std::min<uint32_t>(dm.silverRemotes, kSilverRemoteCount);
    gs->silverMask = (gs->silverMask & ~kAllSilverRemotes) | ((1u << s) - 1);
    int32_t total = 0;
    for (int level = 0; level <= 13; ++level)
        total += levelRedRemoteCount(level);
    dm.redRemotes = uint32_t(std::clamp<int32_t>(int32_t(dm.redRemotes), 0, total));
    int32_t left = int32_t(dm.redRemotes);
    for (int level = 0; level <= 13; ++level) {
        const int32_t n = std::min<int32_t>(left, levelRedRemoteCount(level));
        gs->redRemoteBits[level] = uint8_t((1u << n) - 1);
        left -= n;
    }
    *counts = ProgressCounts{uint8_t(dm.redRemotes), uint8_t(s), uint8_t(g)};
}

void selectBeginSave(SelectState* st, GameState*) {
    if (gShellSave.saveResult != -1 && gShellSave.saveName[0] != 0) {
        st->menuMode = SELECT_MENU_SAVE_FILE;
    } else {
        st->menuMode = SELECT_MENU_NO_FILE;
    }
    hudHideAll();
    st->cursor = 0;
    st->choiceFlags = 0;
    st->state = SELECT_STATS;
    st->screenTimer = kSelectScreenTimer;
    menuStickStart(st->pageStick);
}

void selectInit(Object* obj, GameState* gs) {
    SelectState& st = selectData(obj);
    obj->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    if (Object* p = gs->player) {
        p->flags &= ~OBJ_HIDDEN;
        if (PlayerState* ps = playerStateOf(p)) ps->setI16(pst::kInvulnerable, 0);
    }
    st.state = SELECT_ARRIVAL;
    for (uint32_t i = 0; i < 32; ++i) {
        if (!(gs->unlockWord & (1u << i)) || i >= uint32_t(kLogicVariables)) continue;
        logicVariables[i] = i >= 16 ? 3 : 2;
        if (i == 16) {
            const Addr32 group = paramWord(obj, 8);
            if (group != 0 && signalInImage(group, 4)) {
                const uint32_t n = rd32(ptr32<uint8_t>(group, 4));
                if (signalInImage(group, 4 + 4 * n))
                    for (uint32_t k = 0; k < n; ++k)
                        hidePlacement(placementAt(rd32(ptr32<uint8_t>(group + 4 + 4 * k, 4))));
            }
        } else if (i < 12) {
            if (Placement* p = placementAt(paramWord(obj, 13 + int(i)))) placementToKeyEnd(p);
        } else if (i <= 15) {
            hidePlacement(placementAt(paramWord(obj, int(i) - 3)));
        }
    }
    st.knownUnlocks = gs->unlockWord;
    if (gs->lives == 0) {
        selectBeginSave(&st, gs);
        st.menuMode = SELECT_MENU_GAME_OVER;
        gs->lives = kPlayerDefaultLives;
        gs->hitPoints = playerDefaultHitPoints(gs);
        gs->transitionCounter = kGameOverIris;
        gs->transitionLength = kGameOverIris;
        gs->transitionType = TRANSITION_IRIS;
        gs->gameFlags |= kGameFlagScreen;
    }
    st.stickArmed = 0;
}

void selectUpdateUnlocks(SelectState* st, Object* obj, GameState* gs) {
    if (logicVariables[kUnlockLogicGuard] != 0) return;
    const uint32_t m = progressRankBits(st->counts, gs->goldMask);
    if (gs->previousLevel == kNoLevel) {
        st->knownUnlocks = m;
        gs->unlockWord = m;
        for (int i = 0; i < 32 && i < kLogicVariables; ++i)
            if ((m & (1u << i)) && logicVariables[i] == 0) logicVariables[i] = 1;
    }
    const uint32_t fresh = m & ~st->knownUnlocks;
    if (fresh == 0) {
        if (st->state == SELECT_UNLOCKING) {
            runSignal(gs, paramWord(obj, 3));
            st->state = SELECT_IDLE;
        }
        return;
    }
    if (st->state != SELECT_UNLOCKING) runSignal(gs, paramWord(obj, 2));
    st->state = SELECT_UNLOCKING;
    const uint32_t b = fresh & (~fresh + 1);
    const int index = __builtin_ctz(b);
    if (index < kLogicVariables) logicVariables[index] = 1;
    st->knownUnlocks |= b;
    gs->unlockWord |= b;
    for (const UnlockCategory& c : kUnlockCategories)
        if (b & c.bits) runSignal(gs, paramWord(obj, c.word));
}

namespace {

// "m:ss" of a best time in 1/30 s: minutes, then the seconds field + 100 with its first digit ':'.
void bestTimeText(char label, uint32_t t, char* out, size_t n) {
    char field[8];
    std::snprintf(field, sizeof field, "%u", unsigned((t % 1800) / 30 + 100));
    field[0] = ':';
    std::snprintf(out, n, "%c: %u%s", label, unsigned(t / 1800), field);
}

void drawStatsPage(SelectState* st, GameState* gs) {
    char line[64];
    const int32_t textY = 120; // 240-line units
    if (st->page == 0) {
        text(256 - smallTextWidth("game stats") / 2, textY, "game stats");
        selectDrawIcon(185, 152, 8, 2730);
        std::snprintf(line, sizeof line, "x %d\n", int(gs->lives));
        text(205, 147, line);
        selectDrawIcon(285, 152, 10, 2048);
        std::snprintf(line, sizeof line, "x %d\n", int(gs->hitPoints));
        text(305, 147, line);
        const struct {
            int icon, y, count;
        } rows[3] = {{13, 172, st->counts.red}, {11, 192, st->counts.silver}, {9, 212, st->counts.gold}};
        for (const auto& r : rows) {
            selectDrawIcon(235, r.y, r.icon, 2730);
            std::snprintf(line, sizeof line, "x %d\n", r.count);
            text(255, r.y - 3, line);
        }
        return;
    }
    const int32_t level = st->page - 1;
    const char* title = levelTitle(level);
    text(256 - smallTextWidth(title) / 2, textY, title);
    const bool times = (gs->pads[0].held & PAD_TAIL_WHIP) && (gs->cheatFlags & CHEAT_LEVEL_TIMER);
    const int32_t reds = levelRedRemoteCount(level);
    if (times) {
        const char labels[3] = {'a', 'b', 'c'};
        for (int32_t i = 0; i < std::min<int32_t>(reds, 3); ++i) {
            bestTimeText(labels[i], gs->levelProgress[level][i], line, sizeof line);
            text(225, 150 + 25 * i, line);
        }
        return;
    }
    if (level < kFirstBonusLevel || (level >= kFirstSpecialLevel && level < kFirstBossLevel)) {
        // Below the title and three line breaks after it: the text position (pixels) read back into
        // 240-line units.
        const int32_t belowTitle = (textY * 384 / 240 + 3 * kSmallLineHeight) * 240 / 384 + 12;
        const int32_t y = level < kFirstBonusLevel ? belowTitle : 180;
        for (int32_t i = 0; i < reds; ++i) {
            const bool taken = gs->redRemoteBits[level] & (1u << i);
            selectDrawIcon(256 - (reds - 1) * 24 + i * 48, y, taken ? 0 : 2, 4096);
        }
        if (level < kFirstBonusLevel) {
            selectDrawIcon(280, y + 32, (gs->silverMask & (1u << (2 * level))) ? 3 : 4, 4096);
            selectDrawIcon(232, y + 32, (gs->silverMask & (1u << (2 * level + 1))) ? 3 : 4, 4096);
        }
    } else if (level <= 28) {
        const uint32_t bit = level >= kFirstBossLevel ? uint32_t(level) : uint32_t(level - kFirstBonusLevel);
        selectDrawIcon(256, 180, (gs->goldMask & (1u << bit)) ? 5 : 1, 4096);
    }
}

} // namespace

void showGameStats(SelectState* st, Object* obj, GameState* gs, Addr32, Addr32 signal1) {
    Object* player = gs->player;
    if (player != nullptr) player->flags |= kPlayerPadCut;
    const bool gameOver = st->menuMode == SELECT_MENU_GAME_OVER;
    if (!gameOver && (gs->rawPads[0].pressed & PAD_MENU)) {
        if (player != nullptr) player->flags &= ~kPlayerPadCut;
        st->state = SELECT_IDLE;
        menuSound();
        return;
    }
    selectDrawIcon(155, 182, 7, 4096);
    selectDrawIcon(355, 182, 6, 4096);
    if (st->page < 0) st->page = kSelectPages - 1;
    if (st->page >= kSelectPages) st->page = 0;
    const int16_t quad[8] = {131, 188, 381, 188, 131, 368, 381, 368};
    gScriptServices.blendQuad(quad, 128, 128, 128, 2, 1);
    drawStatsPage(st, gs);

    int32_t sx = gs->pads[0].x;
    if (sx == 0 && gs->pads[0].y == 0) st->stickArmed = 1;
    if (!st->stickArmed) sx = 0;
    if (const int32_t step =
            menuStickStep(st->pageStick, gs->frameCount, menuStickAxis(sx), kSelectPageRepeat)) {
        st->page = int8_t(st->page + step);
        if (st->page < 0) st->page = kSelectPages - 1;
        if (st->page >= kSelectPages) st->page = 0;
        shellServices().playSound(kSelectPageSound, kMenuVolume, kMenuPan, 0);
    }

    setBigTextDepth(kBigTextDepthStats);
    const int32_t count = st->menuMode == SELECT_MENU_SAVE_FILE ? 3 : 2;
    int32_t cursor = st->cursor;
    uint32_t result = 0;
    const int32_t savedY = gs->pads[0].y;
    if (!st->stickArmed) gs->pads[0].y = 0;
    choiceListUpdate(gs, kSelectChoices + st->menuMode, count, &cursor, &result,
                     gameOver ? kGameOverListY : -1);
    gs->pads[0].y = savedY;
    // One line above the list: at the list's own first line the two would be drawn over each other.
    if (gameOver) textPrintBigLines("GAME OVER", kGameOverListY - kGameOverLineStep);
    st->cursor = uint8_t(cursor);
    st->choiceFlags = uint8_t(result);
    if (st->choiceFlags & (CHOICE_JUMP | CHOICE_LOOK)) {
        if (!(st->choiceFlags & CHOICE_JUMP)) {
            if (player != nullptr) player->flags &= ~kPlayerPadCut;
            if (!gameOver) st->state = SELECT_IDLE;
        } else {
            switch (st->cursor + st->menuMode) {
            case 0:
                if (player != nullptr) player->flags |= kPlayerPadCut;
                st->state = SELECT_UPDATE_SAVE;
                break;
            case 1:
                st->state = SELECT_IDLE;
                runSignal(gs, signal1);
                break;
            case 2:
                if (player != nullptr) player->flags &= ~kPlayerPadCut;
                st->state = SELECT_IDLE;
                break;
            default:
                st->state = SELECT_QUIT;
                break;
            }
        }
        if (st->state != SELECT_STATS) menuSound();
        st->choiceFlags = 0;
    }
    (void)obj;
}

namespace {

void arrival(SelectState* st, GameState* gs) {
    Object* p = gs->player;
    st->arrivalTicks = uint8_t(st->arrivalTicks + 1);
    HubReturn& r = gs->hubReturn;
    if (p != nullptr && playerMovementMode(p) == PLAYER_MODE_HELD && st->arrivalTicks > kArrivalPose) {
        objectAnimate(p, -1);
        p->rot.z = int16_t(r.yaw);
        if (PlayerState* ps = playerStateOf(p)) ps->setI16(pst::kHeading, int16_t(r.yaw));
    }
    // Entered from the title (a new game or a loaded one), the hub has no television the hero left it
    // by: a point still stored was stored in an earlier game, one that ended without coming back here.
    if (gs->previousLevel == kNoLevel) r = HubReturn{};
    if (p != nullptr && st->arrivalTicks < kArrivalPlaceUntil && gs->previousLevel != kNoLevel &&
        (r.x != 0 || r.y != 0)) {
        playerMovementMode(p) = PLAYER_MODE_HELD;
        const bool dropIn = gs->previousLevel == 13 || gs->previousLevel == 29;
        p->pos = SVector{r.x, r.y, int16_t(dropIn ? r.z - 512 : r.z)};
        p->refPos = p->pos;
        p->anim = dropIn ? 49 : 50;
        p->frame = 0;
        p->rot.z = int16_t(r.yaw);
        if (gs->camera != nullptr) gs->camera->headingTarget = int16_t(r.yaw);
        r.x = 0;
        r.y = 0;
    }
    if (st->arrivalTicks == kSelectArrivalEnd) {
        if (gs->previousLevel == kNoLevel) {
            st->state = SELECT_IDLE;
        } else if (gShellSave.runFlags & RUN_LEFT_BY_PAUSE) {
            st->state = SELECT_IDLE;
        } else {
            selectBeginSave(st, gs);
        }
        gShellSave.runFlags &= ~RUN_LEFT_BY_PAUSE;
        if (p != nullptr && playerMovementMode(p) == PLAYER_MODE_HELD) {
            playerMovementMode(p) = PLAYER_MODE_NORMAL;
            p->anim = 0;
        }
    }
}

// Writes the game over the current save: under the first free name of its percentage, the old file's
// own name counting as free (the name a delete and then a save would give, so a save updated at the
// same percentage keeps its name), then deletes the old file. A failure leaves the old save whole.
bool updateSave(GameState* gs) {
    char oldName[kSaveNameLength];
    std::memcpy(oldName, gShellSave.saveName, sizeof oldName);
    if (oldName[0] == 0) return false;
    char oldPath[kPathLength];
    saveReadPath(oldName, oldPath, sizeof oldPath);
    if (!sysFileExists(oldPath)) return false;
    const SaveList none{};
    char newName[kSaveNameLength];
    return saveGameOverwrite(nullptr, gs, &none, oldName, newName) != 0;
}

} // namespace

void selectProcess(Object* obj, GameState* gs) {
    SelectState& st = selectData(obj);
    gs->gameFlags &= ~kGameFlagNoHints;
    Object* player = gs->player;
    if (player != nullptr && (playerFlagsWord(player) & PF_EXIT_TOUCHED)) return;
    st.idleFrames = playerIdle(gs) ? st.idleFrames + 1 : 0;
    if (gDebugMenu.remoteCheat & 0x1) {
        applyDebugCounts(&st.counts, gs);
    } else {
        progressCounts(gs, &st.counts);
    }
    if (PlayerState* ps = heroState(gs)) ps->setI16(pst::kInvulnerable, kPlayerInvulnerableHub);
    const bool gameOver = st.menuMode == SELECT_MENU_GAME_OVER;
    switch (st.state) {
    case SELECT_ARRIVAL:
        arrival(&st, gs);
        break;
    case SELECT_STATS: {
        if (gameOver) {
            // The screen is held shut behind the game over's letters: the shut screen's one cover quad
            // lies below them, where an iris held at its start would be drawn over them.
            gs->transitionCounter = kTransitionShut;
            if (player != nullptr) player->anim = 0;
            hudHideAll();
            gs->gameFlags |= kGameFlagScreen;
        }
        showGameStats(&st, obj, gs, paramWord(obj, 0), paramWord(obj, 1));
        gs->gameFlags |= kGameFlagNoHints;
        if (st.state != SELECT_STATS) {
            gs->gameFlags &= ~kGameFlagScreen;
            // Leaving, the held iris starts to open from its first frame.
            if (gameOver) gs->transitionCounter = kGameOverIris;
        }
        break;
    }
    case SELECT_QUIT:
        if (gameOver) gs->transitionCounter = kGameOverIris;
        if (shellServices().soundPlaying(kSelectMenuSound) == 0)
            shellServices().setNextLevel("map", "map7", gs);
        break;
    case SELECT_UPDATE_SAVE:
        if (player != nullptr) player->flags |= kPlayerPadCut;
        resetBigTextDepth();
        gs->gameFlags |= GAME_CONTROLS_TAKEN;
        if (updateSave(gs)) {
            shellServices().playSound(kSelectSavedSound, 127, 64, 0);
            st.state = SELECT_SAVED;
            st.arrivalTicks = 0;
        } else {
            gShellSave.saveResult = -1;
            gShellSave.saveName[0] = 0;
            runSignal(gs, paramWord(obj, kSaveFailSignal));
            st.state = SELECT_IDLE;
        }
        gs->gameFlags &= ~GAME_CONTROLS_TAKEN;
        break;
    case SELECT_IDLE: {
        if (obj->placement != nullptr && (obj->placement->flags() & PLACE_REMOVE_AT_ONCE)) break;
        const PlayerState* ps = heroState(gs);
        const bool still = ps != nullptr && !(ps->u16(pst::kActionFlags) & kPlayerControlBusy) &&
                           st.idleFrames > 10 && (ps->u16(pst::kContactFlags) & kContactStandingBit) &&
                           playerIdle(gs);
        // While a television's screen holds the controls (the key-binding screen), MENU is that screen's
        // way out, not a call for the statistics.
        const bool controlsFree = !(gs->gameFlags & GAME_CONTROLS_TAKEN);
        if (still && controlsFree && (gs->rawPads[0].pressed & PAD_MENU)) {
            gs->rawPads[0].pressed &= ~uint32_t(PAD_MENU);
            menuSound();
            selectBeginSave(&st, gs);
        } else {
            selectUpdateUnlocks(&st, obj, gs);
        }
        break;
    }
    case SELECT_UNLOCKING:
        selectUpdateUnlocks(&st, obj, gs);
        break;
    case SELECT_WAIT_CAMERA:
        if (gs->camera == nullptr || gs->camera->mode != 2) st.state = SELECT_QUIT;
        break;
    case SELECT_SAVED:
        textPrintBigLines("#2saving...", 90);
        st.arrivalTicks = uint8_t(st.arrivalTicks + 1);
        if (st.arrivalTicks >= kSelectArrivalEnd) st.state = SELECT_IDLE;
        break;
    default:
        break;
    }
}

// The password object keeps its two empty operations.
const ObjectScript kSelectRows[] = {
    {"select__", "map_____", selectInit, selectProcess, nullptr},
    {"password", "map_____", objectNullHandler, objectNullHandler, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
