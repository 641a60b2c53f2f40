/*
 * Takes the hero from touching an exit to the next level. playerStateExitApproach moves him to the
 * exit, plays his exit animation, hides him and switches to the level-complete state with the
 * timer and tally counters at zero. playerStateLevelComplete then leaves at once for an ordinary
 * exit; for an end television, or no exit, its timer runs a fade, one set-up of the screen, and
 * the tally until the jump button is pressed. leaveTally ends both cases by choosing the next
 * level from the exit's block. The icons spawned at set-up are held in gTallyIcons, and the
 * counters live in PlayerState between frames.
 */
#include "game/player/playerexit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "game/audio/cdmusic.h"
#include "game/audio/sound.h"
#include "game/audio/voice.h"
#include "game/camera/cameramode.h"
#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerdeath.h"
#include "game/player/playerhooks.h"
#include "game/render/fx.h"
#include "game/render/fxspawn.h"
#include "game/render/hud.h"
#include "game/render/hudsprite.h"
#include "game/render/matrixrecord.h"
#include "game/render/text.h"
#include "game/scripts/common/services.h"
#include "game/shell/gamemode.h"
#include "platform/sys/crt.h"

// References to the spawned icons plus the frame count of the counter icons. Slots may be empty,
// so users go through objectRefGet and test the result.
TallyIcons gTallyIcons;

namespace {

constexpr int32_t kFadeStep = 32;
constexpr uint32_t kFadeBlendMode = 2; // subtractive: the picture darkens
constexpr int32_t kCameraTallyMode = 8;
constexpr uint32_t kCameraTallyLocks = 0x2 | 0x4;
constexpr int32_t kIconTurn = 64;
constexpr int32_t kBigDepth = 604;
constexpr int32_t kTickVolume = 127, kTickRange = 1500;
// Icon positions are in camera space; viewToWorld turns them into world coordinates when an icon
// is spawned.
constexpr int16_t kRedIconY = -480, kIconDepth = 4000;
constexpr int16_t kSilverIconX = 480, kSilverIconY = 800;
constexpr int16_t kGoldIcon[3] = {0, 208, 1333};
constexpr int16_t kDoubleScale = 8192;
constexpr int32_t kRowY = 135, kIconRowY = 117, kIconHalf = 16;
constexpr int32_t kSparkleLife = 30;
constexpr int32_t kSparkleY = -520, kSparkleDepth = 1500;
constexpr int32_t kTimeX = 30, kTimeY = 196, kBestY = 208;
// Column x of each counter by the number of columns shown (1, 2, 3).
constexpr int32_t kColumnX[3][3] = {{-40, -104, -168}, {0, 24, -40}, {0, 0, 88}};
// The red remotes' icon x by how many the level has.
constexpr int16_t kRedIconX[3][3] = {{0, 0, 0}, {-320, 320, 0}, {-640, 0, 640}};

int32_t levelNumber(const GameState* gs) {
    return gs->currentLevel;
}

// The level's red-remote byte; a level outside the table has found none.
uint8_t redRemoteByte(const GameState* gs) {
    return gs->currentLevel < kLevelCount ? gs->redRemoteBits[gs->currentLevel] : 0;
}

const uint8_t* levelBytes(const GameState* gs) {
    return reinterpret_cast<const uint8_t*>(gs->levelHeader);
}

// Without a level header the total is 0, which makes the third counter print its bare count.
int32_t levelTotal(const GameState* gs, int k) {
    return gs->levelHeader != nullptr ? rdI32(levelBytes(gs) + lvh::kTierQuotas + 4 * uint32_t(k)) : 0;
}

ObjectDef* levelIconDef(const GameState* gs, int k) {
    if (gs->levelHeader == nullptr) return nullptr;
    const Addr32 name = rd32(levelBytes(gs) + lvh::kTierNames + 4 * uint32_t(k));
    return name != 0 ? objectDefFind(ptr32<char>(name, 8)) : nullptr;
}

Object* exitObject(const PlayerState* ps) {
    const Addr32 exit = ps->u32(pst::kExitTarget);
    return exit != 0 ? ptr32<Object>(exit) : nullptr;
}

// The level's own end television (or no exit object at all) gets the whole tally screen.
bool endTelevision(const Object* exit) {
    if (exit == nullptr || exit->def == nullptr || exit->def->objectName() == 0) return true;
    const char* name = ptr32<char>(exit->def->objectName(), 8);
    return std::memcmp(name, "tven", 4) == 0 || std::memcmp(name, "endt", 4) == 0;
}

// The camera-space point in world coordinates: the camera's inverse view applied, plus its position.
SVector viewToWorld(const GameState* gs, const int16_t view[3]) {
    const CameraState* cam = gs->camera;
    if (cam == nullptr) return SVector{view[0], view[1], view[2]};
    int32_t w[3];
    for (int r = 0; r < 3; ++r) {
        int32_t sum = 0;
        for (int c = 0; c < 3; ++c) {
            // Matrix entries are fixed point with 4096 as one, so the missing matrix is replaced
            // by an identity and the sum is shifted down by 12. An entry of 4096 times 480 gives
            // 1966080, and the shift brings back 480.
            const int32_t m = cam->inverseView != nullptr ? cam->inverseView->m[r][c] : (r == c ? 4096 : 0);
            sum += m * view[c];
        }
        w[r] = sum >> 12;
    }
    return SVector{fx::trunc16(w[0] + cam->position.x), fx::trunc16(w[1] + cam->position.y),
                   fx::trunc16(w[2] + cam->position.z)};
}

// The slot keeps its old value when the spawn fails; tallySetUp has cleared the slots beforehand,
// so a failed icon reads as empty.
void spawnIcon(ObjectRef* slot, const char* name, const int16_t view[3], int32_t model) {
    if (Object* icon = playerSpawnTallyObject(objectDefFind(name), view, model)) objectRefSet(slot, icon);
}

// Set-up of the screen, once, as the fade ends.
void tallySetUp(Object* player, GameState* gs) {
    if (gs->camera != nullptr) {
        cameraSetMode(gs->camera, kCameraTallyMode);
        cameraLock(gs->camera, kCameraTallyLocks);
    }
    hudHideAll();
    gTallyIcons = TallyIcons{};
    // Hiding must come before the icons are spawned, or they would be hidden along with the
    // level's objects.
    if (gs->objectList != nullptr)
        for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
            o->flags |= OBJ_HIDDEN;
    gs->gameFlags |= GAME_NO_WORLD;
    if (gFxSystem != nullptr) fxInit(gFxSystem);
    gs->tallyMode = 1;
    const uint8_t black[3] = {0, 0, 0};
    setScreenClearColour(black);

    const int32_t level = levelNumber(gs);
    if (!tallyBonusLevel(level)) {
        const uint8_t bits = redRemoteByte(gs);
        const int32_t n = tallyRedIconCount(level);
        for (int32_t i = 0; i < n; ++i) {
            // With no red remotes the loop does not run, so row n - 1 is never read as row -1. A
            // set bit i picks model 0 for icon i and a clear bit picks model 1; the silver icons
            // follow the same rule with their flags.
            const int16_t view[3] = {kRedIconX[n - 1][i], kRedIconY, kIconDepth};
            spawnIcon(&gTallyIcons.red[i], "remred__", view, (bits >> i) & 1 ? 0 : 1);
        }
        if (!tallySecretLevel(level)) {
            const uint32_t flags = playerFlagsWord(player);
            const int16_t first[3] = {kSilverIconX, kSilverIconY, kIconDepth};
            const int16_t second[3] = {int16_t(-kSilverIconX), kSilverIconY, kIconDepth};
            spawnIcon(&gTallyIcons.extra[0], "remsilv_", first, (flags & PF_SILVER_1) ? 0 : 1);
            spawnIcon(&gTallyIcons.extra[1], "remsilv_", second, (flags & PF_SILVER_2) ? 0 : 1);
        } else if (gs->secretLevelWord != 0) {
            // Secret levels have no silver remotes on this screen; this icon takes the first extra
            // slot instead, at 8192, twice the 4096 that playerSpawnTallyObject gives.
            const int16_t view[3] = {0, kSilverIconY, kIconDepth};
            spawnIcon(&gTallyIcons.extra[0], "clacker_", view, 0);
            if (Object* icon = objectRefGet(gTallyIcons.extra[0]))
                icon->scale = SVector{kDoubleScale, kDoubleScale, kDoubleScale};
        }
    } else {
        spawnIcon(&gTallyIcons.extra[0], "remgold_", kGoldIcon, 0);
    }
    cdClose(0);
    sfxStopAll();
}

void printAt(int32_t x, int32_t y, const char* text) {
    setTextPos(x, y);
    textPrint("%s", text);
}

void drawCounterIcon(const GameState* gs, int k, int32_t x) {
    HudSprite sprite{};
    // The frame count is shared and moves on with every icon drawn, so with three counters
    // showing, each icon's time advances by 3 a frame.
    sprite.time = gTallyIcons.frame++;
    sprite.x = x;
    sprite.y = kIconRowY;
    sprite.scaleX = sprite.scaleY = 4096;
    sprite.width = sprite.height = kIconHalf;
    drawHudIcon(&sprite, levelIconDef(gs, k));
}

// The counters' row: each counter with its level total and icon, shown once the one before has
// finished counting.
void drawCounters(const GameState* gs, const PlayerState* ps, int32_t columns) {
    // The offsets centre the row on x = 256, the middle of the 512-wide screen. The icon stands at
    // column x + 296: one column puts it at 256, two at 192 and 320, three at 128, 256 and 384.
    char text[32];
    const int32_t col = columns - 1;
    const int32_t c1 = ps->i16(pst::kTally), c2 = ps->i16(pst::kTally + 2), c3 = ps->i16(pst::kTally + 4);
    const auto counter = [&](int k, int32_t value, bool alone) {
        const int32_t x = kColumnX[k][col];
        if (alone) {
            std::snprintf(text, sizeof text, " %d", int(value));
            printAt(x + 276, kRowY, text);
        } else {
            std::snprintf(text, sizeof text, "%d", int(value));
            printAt(x + 256, kRowY, text);
            std::snprintf(text, sizeof text, k == 2 ? " of  %d" : "of  %d", int(levelTotal(gs, k)));
            printAt(x + 286, kRowY, text);
        }
        drawCounterIcon(gs, k, x + 296);
    };
    counter(0, c1, false);
    // A later counter needs both the one before at its final count and a value of its own above
    // zero, so it appears once its first step has been made.
    if (c1 == int32_t(gs->tierCounters[0]) && c2 != 0) counter(1, c2, false);
    // When the hero has more of the third kind than the level's total, the "of" part is dropped: 5
    // against a total of 0 prints just 5.
    if (c2 == int32_t(gs->tierCounters[1]) && c3 != 0)
        counter(2, c3, levelTotal(gs, 2) < int32_t(gs->tierCounters[2]));
}

// Stores the best time as well as printing it, on every frame the tally is up with
// CHEAT_LEVEL_TIMER set. Repeating it does no harm, because tallyBestTime keeps the smaller value.
// A level outside the table prints its time alone.
void printTimes(GameState* gs) {
    const uint32_t t = gs->levelTimer;
    char text[32];
    timeText("TIME", t, text);
    printAt(kTimeX, kTimeY, text);
    if (gs->currentLevel >= kLevelCount) return;
    // One best time per variant: the mission the hint screen picked (1..3) keeps slot mission - 1; a
    // level played without one keeps the first.
    const int32_t slot = gs->hintIndex >= 1 && gs->hintIndex <= 3 ? gs->hintIndex - 1 : 0;
    uint16_t& best = gs->levelProgress[gs->currentLevel][slot];
    best = tallyBestTime(best, t);
    timeText("BEST", best, text);
    printAt(kTimeX, kBestY, text);
}

void sparkle(const GameState* gs) {
    const ObjectDef* def = objectDefFind("remrfx__");
    if (def == nullptr || gFxSystem == nullptr) return;
    // The sparkle starts at a random x from -399 to 400, and its velocities below run from -14 to
    // 15. They are drawn before the null test, so a failed particle uses up as many random numbers
    // as a made one.
    const int16_t view[3] = {int16_t(400 - crt::rand() % 800), kSparkleY, kSparkleDepth};
    const SVector at = viewToWorld(gs, view);
    FxParticle* p = fxShatterModel(&at, defModel(def, 0), gFxSystem, kSparkleLife);
    const int16_t vx = int16_t(15 - crt::rand() % 30);
    const int16_t vy = int16_t(15 - crt::rand() % 30);
    if (p == nullptr) return;
    fxSetVelocity(p, vx, vy, 0);
    fxSetAcceleration(p, 0, 0, -3);
}

void tallyScreen(Object* player, GameState* gs, PlayerState* ps, int32_t found, int32_t total) {
    const int32_t level = levelNumber(gs);
    char text[64];
    setBigTextDepth(kBigDepth);
    textPrintBigLines("congratulations!", -35);
    if (!tallyBonusLevel(level)) {
        // The counters step before they are drawn, while the column count returned reflects their
        // values before the step.
        const int32_t columns = tallyCountStep(player, gs, ps);
        if (tallySecretLevel(level))
            std::snprintf(text, sizeof text, "Secret Level Complete");
        else
            std::snprintf(text, sizeof text, "%d of %d red remotes found", int(found), int(total));
        textPrintCentred(text, 86);
        drawCounters(gs, ps, columns);
        if (!tallySecretLevel(level)) {
            printAt(296, 190, "hidden");
            printAt(166, 190, "reward");
        }
    } else {
        if (level <= 22)
            std::snprintf(text, sizeof text, "Bonus Bonanza Complete");
        else
            std::snprintf(text, sizeof text, "%s Complete", levelTitle(level));
        textPrintCentred(text, 56);
    }
    for (ObjectRef& r : gTallyIcons.red)
        if (Object* icon = objectRefGet(r)) icon->rot.z = int16_t(icon->rot.z + kIconTurn);
    for (ObjectRef& r : gTallyIcons.extra)
        if (Object* icon = objectRefGet(r)) icon->rot.z = int16_t(icon->rot.z + kIconTurn);
    textPrintCentred("press enter to continue", 220);
}

// A level television of the hub: its block is a screen slot, then the level's number and family name.
bool levelTelevision(const Object* exit) {
    return exit != nullptr && exit->def != nullptr && exit->def->scriptName() != 0 &&
           signalInImage(exit->def->scriptName(), 8) &&
           objectNameEquals(ptr32<char>(exit->def->scriptName(), 8), "lvltv___");
}

// The saved secret-level word and the cleared touch flag apply to every exit; only the destination
// depends on its kind.
void leaveTally(Object* player, GameState* gs, const Object* exit) {
    gs->secretLevelSaved = gs->secretLevelWord;
    playerFlagsWord(player) &= ~PF_EXIT_TOUCHED;
    if (gs->camera != nullptr) cameraPopMode(gs->camera);
    // A level television's number and name stand one word further on.
    const uint32_t skip = levelTelevision(exit) ? 2 : 0;
    // An exit without its whole block of level number and family name leads to the hub as well.
    if (endTelevision(exit) || exit->params == 0 || !signalInImage(exit->params, 10 + skip)) {
        setNextLevel("map", "map5", gs);
        return;
    }
    // The exit's block: an i16 number, then an 8-character level-family name (NUL-padded).
    const uint8_t* block = ptr32<uint8_t>(exit->params, 10 + skip) + skip;
    char family[9] = {};
    std::memcpy(family, block + 2, 8);
    char name[24];
    // The level name is the family followed by the number, so "map" with 5 gives "map5".
    std::snprintf(name, sizeof name, "%s%d", family, int(rdI16(block)));
    setNextLevel(family, name, gs);
}

} // namespace

// Bonus levels are 14 to 22 and 26 to 29; the secret levels 23 to 25 fill the gap. The two tests
// never both hold, and a level failing both gets the ordinary tally with silver remotes.
bool tallyBonusLevel(int32_t level) {
    return (level >= 14 && level <= 22) || (level >= 26 && level <= 29);
}

bool tallySecretLevel(int32_t level) {
    return level >= 23 && level <= 25;
}

// The clamp keeps the count within the red icon slots, while the "found" caption uses the
// unclamped number.
int32_t tallyRedIconCount(int32_t level) {
    return std::clamp<int32_t>(levelRedRemoteCount(level), 0, kTallyMaxRedIcons);
}

uint16_t tallyBestTime(uint16_t best, uint32_t ticks) {
    // Limiting the ticks before narrowing stops a long time from wrapping into a short one: cast
    // directly, 65546 would become 10. A best of 0 means no time yet, so any time replaces it;
    // otherwise 750 replaces 900 and 1000 does not.
    const uint16_t t = uint16_t(std::min<uint32_t>(ticks, kBestTimeLimit));
    return best == 0 || best > t ? t : best;
}

// Raises the first unfinished counter by one per call and returns how many columns to lay out. The
// later counters wait for the earlier ones; a counter whose target is 0 is passed over at once.
int32_t tallyCountStep(Object* player, GameState* gs, PlayerState* ps) {
    const int32_t c2 = ps->i16(pst::kTally + 2), c3 = ps->i16(pst::kTally + 4);
    int32_t columns = 3, pitch = 0;
    if (c2 == 0) {
        columns = 1;
        pitch = -100;
    } else if (c3 == 0) {
        columns = 2;
        pitch = -50;
    }
    for (int k = 0; k < 3; ++k) {
        const uint32_t field = pst::kTally + 2 * uint32_t(k);
        const int32_t value = ps->i16(field);
        const int64_t count = gs->tierCounters[k];
        if (value >= count) continue;
        const int32_t now = value + 1;
        ps->setI16(field, now);
        // The tick sounds at every eighth value, with its pitch argument rising from -100 through
        // -50 to 0 as the later counters start.
        if (now % 8 == 0)
            gPlayerNeighbours.soundPlayAt(kTallyTickSound, player, pitch, kTickVolume, kTickRange);
        // The closing sound comes one step before the end: for a target of 10 it plays at 9.
        if (now == count - 1)
            gPlayerNeighbours.soundPlayAt(kTallyDoneSound, player, 0, kTickVolume, kTickRange);
        break;
    }
    return columns;
}

// Spawns an icon as a child of the hero, at a camera-space point. Its process is replaced by the
// default one, so the type's own script does not drive it. Negating the camera's tilt sets the
// icon's x angle, and the z angle starts at random between 0 and 2047. Returns null when the spawn
// fails.
Object* playerSpawnTallyObject(ObjectDef* def, const int16_t view[3], int32_t model) {
    GameState* gs = gGameState;
    const SVector at = viewToWorld(gs, view);
    Object* obj = objectSpawnChild(gs->player, def);
    if (obj == nullptr) return nullptr;
    obj->process = objectDefaultProcess;
    obj->scale = SVector{4096, 4096, 4096};
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    obj->pos = at;
    const int16_t tilt = gs->camera != nullptr ? gs->camera->viewAngles[0] : 0;
    obj->rot = SVector{int16_t(-tilt), 0, int16_t(crt::rand() & 2047)};
    obj->model = int16_t(model);
    return obj;
}

// Runs every frame of the approach. Position and heading are corrected on each call, even during
// the animation, while the animation itself waits for voiceState to be 0; until then the hero
// faces his target.
void playerStateExitApproach(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    playerReleaseHeld(player, gs);
    Object* exit = exitObject(ps);
    if (exit != nullptr && exit->segmentXforms != nullptr) {
        SVector spot;
        aimSegments(exit, 0, -kExitStandOff, 0, &spot);
        // x and y close in by at most kExitStep a frame and settle within one step of the spot,
        // while z is set at once.
        approachStep16(&player->pos.x, spot.x, kExitStep);
        approachStep16(&player->pos.y, spot.y, kExitStep);
        player->pos.z = fx::trunc16(exit->pos.z + kExitStandHeight);
    }
    if (exit != nullptr && exit->placement != nullptr)
        turnToward(&player->rot.z, exit->placement->yaw() - 2048, kExitTurnStep);
    if (voiceState == 0) {
        player->points =
            ps->u32(pst::kLookPose) != 0 ? ptr32<PointEntry>(ps->u32(pst::kLookPose), 3) : nullptr;
        if (player->anim == kExitAnim) {
            // An exit animation the hero's file lacks counts as played.
            if ((player->flags2 & OBJ2_ANIM_ENDED) || animFrameCount(player) < 0) {
                player->flags |= OBJ_HIDDEN;
                // The hero is hidden when the animation ends, but the state changes only if the
                // touch flag is set. The timer and counters must be zeroed here, because the
                // level-complete state counts up from whatever they hold.
                if (playerFlagsWord(player) & PF_EXIT_TOUCHED) {
                    playerStateWord(player) = PS_LEVEL_COMPLETE;
                    ps->setI16(pst::kStateTimer, 0);
                    for (uint32_t k = 0; k < 3; ++k)
                        ps->setI16(pst::kTally + 2 * k, 0);
                }
            }
        } else {
            player->anim = kExitAnim;
            player->frame = 0;
        }
    } else {
        playerFaceTarget(player, gs, ps, 0);
    }
    // The exit's own process is called from here on every frame. The flag raised after it counts
    // as frozen in the hero's draw hook, so attached types' scripts stay still while their models
    // are drawn.
    if (exit != nullptr && exit->process != nullptr) exit->process(exit, gs);
    gs->stateFlags |= STATE_ONE_FRAME;
}

void playerStateLevelComplete(Object* player, GameState* gs, PlayerState* ps, PadState*) {
    playerApplyLevelPowers(player);
    Object* exit = exitObject(ps);
    bool leave = !endTelevision(exit);
    if (!leave) {
        const uint8_t bits = redRemoteByte(gs);
        const int32_t found = std::popcount(bits);
        const int32_t total = levelRedRemoteCount(levelNumber(gs));
        int32_t frame = ps->i16(pst::kStateTimer);
        // The timer stops at kTallyScreenFrame, so the tally repeats every frame from then on,
        // while set-up runs once as the timer passes its frame.
        if (frame != kTallyScreenFrame) ps->setI16(pst::kStateTimer, ++frame);
        if (frame == kTallySetupFrame) tallySetUp(player, gs);
        if (frame >= 1 && frame <= kTallySetupFrame) {
            const int16_t xy[8] = {0, 0, 512, 0, 0, 384, 512, 384};
            // The subtracted shade grows by 32 a frame: 31 on frame 1, 63 on frame 2, and 255, the
            // most a byte holds, on frame 8.
            const uint8_t v = uint8_t(frame * kFadeStep - 1);
            if (gScriptServices.blendQuad != nullptr)
                gScriptServices.blendQuad(xy, v, v, v, kFadeBlendMode, 0);
        } else if (frame == kTallyScreenFrame) {
            tallyScreen(player, gs, ps, found, total);
            // Sparkles and times are skipped on the frame the button is pressed, as the level is
            // about to be left.
            leave = (gs->rawPads[0].pressed & PAD_JUMP) != 0;
            if (!leave) {
                sparkle(gs);
                if (gs->cheatFlags & CHEAT_LEVEL_TIMER) printTimes(gs);
            }
        }
    }
    player->frame = 0;
    gs->gameMode = kTallyGameMode;
    gs->stateFlags |= STATE_ONE_FRAME;
    // Leaving comes last, after the timer, counters and exit have been used for this frame.
    if (leave) leaveTally(player, gs, exit);
}

// Forgets the icon references and restarts the icon frame count; the objects themselves are not
// removed here.
void playerExitReset() {
    gTallyIcons = TallyIcons{};
}
