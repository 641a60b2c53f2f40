/*
 * Freezes play, runs a menu over it and afterwards puts play back as it was. pauseEnter stores the
 * state of the hero, sound, pad and frame count in gPause and switches the game mode;
 * pauseMenuUpdate then draws and reads input each frame, and pauseLeave restores from the same
 * record. Leaving is refused until menuShown is 1, which an update normally sets at its end, so
 * pauseMenuUpdate looks at gs->gameMode to learn whether a leave took place. The camera option
 * edits the mode the camera will return to, not the one it has during the pause.
 */
#include "game/shell/pausemenu.h"

#include <algorithm>

#include "game/camera/camera.h"
#include "game/core/fatal.h"
#include "game/core/frame.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/player/playerservices.h"
#include "game/render/hud.h"
#include "game/render/hudsprite.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/shell/gamemode.h"
#include "game/shell/savefile.h"

// The saved fields mean something only between pauseEnter and the pauseLeave that follows it.
PauseState gPause{};

namespace {

// The comparison is strict: an axis at 64 still counts as centred, at 65 as pushed.
constexpr int32_t kStickThreshold = 64;
// While either is held on the raw pad, the menu takes neither stick pushes nor buttons.
constexpr uint32_t kModifierButtons = PAD_DUCK | PAD_DUCK2;
constexpr int32_t kMenuDepth = 540;
// In this level the second item reads OPTIONS and leads to "map7"; elsewhere it reads EXIT TO MAP
// and leads to "map5".
constexpr int32_t kLevelWithOptions = 30;
// The items and the subtitle are drawn in levels 0 to 30; above that only the heading, the veil
// and the camera row can appear.
constexpr int32_t kLevelsWithMenu = 31;
constexpr int32_t kHeldMode = PLAYER_MODE_HELD;
// The grey veil over the picture: under the menu's letters (entry 0), over the world.
constexpr int kVeilEntry = 1;
constexpr int32_t kModeIcon = 46;

// Three subtitles per level, index 0 never read.
constexpr int kMissionLevels = 31;
const char* const kMissionSubtitles[kMissionLevels][3] = {
    {nullptr, "jump to the teetering rock", "hunt the two hunters"},
    {nullptr, "survive the haunted mansion", "smash five blood coolers"},
    {nullptr, "run the axe gauntlet", "head down the ramp"},
    {nullptr, "scale the bionic launch tower", "cross the data bus bridges"},
    {nullptr, "defeat the deadly dragon", "traverse the rocking pillars"},
    {nullptr, "ride the rocket", "enter the battle dome"},
    {nullptr, "assault the lava island", "climb the volcano"},
    {nullptr, "climb the tree", "storm the castle"},
    {nullptr, "watch for falling lava", "dodge the steam vents"},
    {nullptr, "charge to the top", "find the i/o tower"},
    {nullptr, "reach the top of the morgue", "ascend the ghost tower"},
    {nullptr, "find the arched asteroid", "ride the warp tube"},
    {nullptr, "navigate the great spinner", "ride the swinging platforms"},
    {nullptr, "penetrate Qor\"s inner sanctum", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "find the items in the given time", nullptr},
    {nullptr, "navigate the river of fire", nullptr},
    {nullptr, "ride the floating furniture", nullptr},
    {nullptr, "pass the t.v. forest", "cross the blue beams to the qor tower"},
    {nullptr, "hit blue fireballs to beat the tiki bros.", nullptr},
    {nullptr, "throw the switch to defeat mooshoo", nullptr},
    {nullptr, "defeat mechaqor", nullptr},
    {nullptr, "defeat qor in the final battle", nullptr},
    {nullptr, nullptr, nullptr},
};

// The camera option row: the three base modes, left to right, with their icon frames and labels.
struct CameraOption {
    int32_t mode;
    int32_t iconFrame;
    const char* label;
    int32_t x; // centre, pixels
};
constexpr CameraOption kCameraOptions[3] = {
    {CAMERA_MODE_DEFAULT, 1, "manual", 156},
    {CAMERA_MODE_SEMI_AUTO, 2, "semi", 256},
    {CAMERA_MODE_AUTO, 3, "automatic", 356},
};
constexpr int32_t kOptionIconY = 200;   // 240-line units
constexpr int32_t kOptionLabelY = 216;  // 240-line units
constexpr int32_t kOptionIconSize = 20; // pixels each side of the centre for the frame
constexpr int32_t kOptionFrameRoom = 4; // pixels between the frame and the widest of icon and label

// STICK_NONE has to stay 0, because takePush hands these values to menuStickStep, which takes 0 as
// centred.
enum StickDirection { STICK_NONE, STICK_LEFT, STICK_RIGHT, STICK_UP, STICK_DOWN };

struct Stick {
    StickDirection horizontal;
    StickDirection vertical;
};

// The modifiers are read from the raw pad, the axes from the pad passed in. With x = 100 and y =
// 10 the result is right alone; with x = 100 and y = 100 it is nothing.
Stick readStick(const GameState* gs, const PadState& pad) {
    Stick s{STICK_NONE, STICK_NONE};
    if (gs->rawPads[0].held & kModifierButtons) return s;
    const int32_t x = pad.x, y = pad.y;
    if (x < -kStickThreshold) s.horizontal = STICK_LEFT;
    if (x > kStickThreshold) s.horizontal = STICK_RIGHT;
    if (y < -kStickThreshold) s.vertical = STICK_UP;
    if (y > kStickThreshold) s.vertical = STICK_DOWN;
    // A diagonal counts as no push at all.
    if (s.horizontal != STICK_NONE && s.vertical != STICK_NONE) s = Stick{STICK_NONE, STICK_NONE};
    return s;
}

// One step per push of an axis: the direction pushed this frame, STICK_NONE while it is held or centred.
StickDirection takePush(const GameState* gs, StickDirection direction, MenuStick& stick) {
    // Each axis needs its own MenuStick, since the direction last read is kept there. Going
    // straight from left to right counts as a new push.
    return menuStickStep(stick, gs->frameCount, int32_t(direction), kMenuNoRepeat) != 0 ? direction
                                                                                        : STICK_NONE;
}

int cameraOptionIndex(int32_t mode) {
    for (int i = 0; i < 3; ++i)
        if (kCameraOptions[i].mode == mode) return i;
    return -1;
}

// Guards both the drawing and the input of the row: setCameraStyle uses gs->camera without a test,
// and cameraOptionInput counts from the index of the present style, which must not be -1.
bool cameraRowShown(const GameState* gs) {
    return cameraOptionIndex(int32_t(cameraStyle)) >= 0 && gs->camera != nullptr &&
           !(gs->camera->lock & CAMERA_LOCK_NO_ICON);
}

void setCameraStyle(GameState* gs, int32_t mode) {
    cameraStyle = uint32_t(mode);
    CameraModeStack& stack = gs->camera->stack;
    // During the pause the camera runs in its own mode and the one to return to lies on top of the
    // stack, so the choice is written there for cameraPopMode to find. A negative depth means an
    // empty stack with no entry to replace.
    if (stack.depth >= 0) stack.mode[stack.depth] = mode;
    shellServices().playSoundAtPlayer(gs, kPauseCameraSound);
}

void cameraOptionInput(GameState* gs, StickDirection horizontal) {
    if (horizontal == STICK_NONE) return;
    const int i = cameraOptionIndex(int32_t(cameraStyle));
    const int next = horizontal == STICK_LEFT ? i - 1 : i + 1;
    // The row does not wrap: a push right on "automatic" gives 3 and is dropped without a sound.
    if (next < 0 || next > 2) return;
    setCameraStyle(gs, kCameraOptions[next].mode);
}

// The depth set here stays in force until pauseMenuUpdate resets it at the end of the frame.
void drawMenu(GameState* gs) {
    setBigTextDepth(kMenuDepth);
    if (gPause.cursor == PAUSE_CONFIRM) {
        textPrintBigLines("no way!", 128);
        textPrintBigLines("#2okay", 162);
        return;
    }
    const char* second = gs->currentLevel == kLevelWithOptions ? "OPTIONS" : "EXIT TO MAP";
    const char* items[3][2] = {
        {"RESUME", "#2RESUME"},
        {second, gs->currentLevel == kLevelWithOptions ? "#2OPTIONS" : "#2EXIT TO MAP"},
        {"QUIT GAME", "#2QUIT GAME"}};
    // The items stand 30 apart, at 110, 140 and 170; the cursor picks the "#2" form of its own
    // item.
    for (int i = 0; i < 3; ++i)
        textPrintBigLines(items[i][gPause.cursor == i ? 1 : 0], 110 + 30 * i);
}

void leaveAndWait(GameState* gs) {
    pauseLeave(gs);
    shellWaitSound(kPauseSound);
}

// A press of JUMP or LOOK takes precedence over a stick step in the same frame. JUMP acts on the
// item under the cursor, while LOOK resumes play whichever item that is, even EXIT TO MAP or QUIT
// GAME.
void menuInput(GameState* gs, const PadState& pad, StickDirection vertical) {
    const uint32_t pressed = pad.pressed;
    if (!(pressed & (PAD_JUMP | PAD_LOOK))) {
        if (vertical != STICK_NONE) {
            const int32_t next = gPause.cursor + (vertical == STICK_DOWN ? 1 : -1);
            // The cursor stops at both ends: up from RESUME gives -1, which is ignored without a
            // sound.
            if (next >= PAUSE_RESUME && next <= PAUSE_QUIT) {
                gPause.cursor = next;
                shellServices().playSound(kPauseMoveSound, 91, 64, 0);
            }
        }
        return;
    }
    if ((pressed & PAD_JUMP) && (gPause.cursor == PAUSE_EXIT || gPause.cursor == PAUSE_CONFIRM)) {
        clearTextQueue();
        gShellSave.runFlags |= RUN_LEFT_BY_PAUSE;
        const bool toFrontEnd = gs->currentLevel == kLevelWithOptions;
        // Comes before the request for the next level, so that pauseLeave has put the saved state
        // back by the time the level change is asked for.
        leaveAndWait(gs);
        shellServices().setNextLevel("map", toFrontEnd ? "map7" : "map5", gs);
    } else if ((pressed & PAD_JUMP) && gPause.cursor == PAUSE_QUIT) {
        menuQuitGame();
    } else {
        leaveAndWait(gs);
    }
}

} // namespace

void pauseStateReset() {
    gPause = PauseState{};
}

const char* missionSubtitle(int32_t level, int32_t mission) {
    // Missions count from 1 and index the row directly, so level 0, mission 2 gives "hunt the two
    // hunters". A mission of 0 is turned away like any other outside 1 and 2.
    if (level < 0 || level >= kMissionLevels || mission < 1 || mission > 2) return nullptr;
    return kMissionSubtitles[level][mission];
}

// Every test comes before the first change, so a refused pause leaves the game untouched.
void pauseEnter(GameState* gs) {
    Object* player = gs->player;
    CameraState* camera = gs->camera;
    if (!(gs->stateFlags & STATE_NORMAL_PLAY) || player == nullptr || camera == nullptr) return;
    const int32_t mode = playerMovementMode(player);
    if (mode == PLAYER_MODE_DYING || mode == PLAYER_MODE_DEATH_WAIT || mode == PLAYER_MODE_WARP) return;
    if (gs->warpCounter != 0 || (gs->gameFlags & GAME_CONTROLS_TAKEN)) return;
    if (camera->snapCount != 0 || camera->snapCount2 != 0 || gs->currentLevel >= kNoLevel) return;

    const ShellServices& s = shellServices();
    s.playSound(kPauseSound, 70, 64, 0);
    // Saved before the hold flag is added; the other way round, pauseLeave would restore the flag
    // and keep the hero held.
    gPause.savedPlayerFlags = player->flags;
    player->flags |= kPlayerHoldFlag;
    gPause.savedPlayerMode = mode;
    playerMovementMode(player) = kHeldMode;
    gPause.cursor = PAUSE_RESUME;
    // Restarting both sticks keeps a direction still held from play from moving the cursor or the
    // camera option.
    menuStickStart(gPause.stickX);
    menuStickStart(gPause.stickY);
    gs->gameMode = GAME_MODE_PAUSE;
    gs->stateFlags |= STATE_WORLD_PAUSED;
    s.cdStop();
    shellWaitVoice();
    gPause.savedCameraMode = camera->mode;
    // The present mode is pushed before the pause mode is set, so the pop in pauseLeave leads back
    // to it.
    cameraPushMode(camera, camera->mode, camera->identityBase);
    cameraSetMode(camera, CAMERA_MODE_PAUSE);
    hudShowCollectCounts(gs);
    hudSetItem(HUD_LIVES, gs->lives);
    hudShowHitPoints(gs);
    gPause.savedVoiceOn = gs->audio.voiceOn;
    gPause.savedMusicOn = gs->audio.musicOn;
    // Put back on leaving, so play goes on from the count it stopped at. The count itself has to
    // keep rising during the pause, because menuStickStep gives a step only on the frame right
    // after its last read.
    gPause.savedFrameCount = gs->frameCount;
    gPause.savedHeld = gs->pads[0].held;
    gPause.savedPressed = gs->pads[0].pressed;
    gPause.savedRawX = gs->rawPads[0].x;
    gPause.savedRawY = gs->rawPads[0].y;
    // While this is 0 the PAUSE button is ignored, so the press that opened the menu cannot close
    // it on the first update.
    gPause.menuShown = 0;
    shellWaitSound(kPauseSound);
}

void pauseLeave(GameState* gs) {
    if (gPause.menuShown != 1 || gs->gameMode != GAME_MODE_PAUSE) return;
    const ShellServices& s = shellServices();
    Object* player = gs->player;
    gs->stateFlags &= ~uint32_t(STATE_WORLD_PAUSED);
    if (player != nullptr) {
        player->flags &= ~kPlayerHoldFlag;
        player->flags = gPause.savedPlayerFlags;
        playerMovementMode(player) = gPause.savedPlayerMode;
    }
    leavePause(gs);
    gPause.cursor = PAUSE_RESUME;
    // pauseMenuUpdate zeroes musicOn on every frame it runs the menu, so the value from before the
    // pause has to come from the record.
    gs->audio.musicOn = gPause.savedMusicOn;
    s.musicResume();
    // This is the sign by which pauseMenuUpdate sees that the leave went through.
    gs->gameMode = GAME_MODE_PLAY;
    // The pop enters the mode on top of the stack, which the camera option may have replaced: the
    // base mode's projection, preset distance and re-aim are taken anew there.
    if (gs->camera != nullptr) cameraPopMode(gs->camera);
    // Like musicOn, this may have been zeroed during the pause, whenever voiceState was not 3.
    gs->audio.voiceOn = gPause.savedVoiceOn;
    gs->frameCount = gPause.savedFrameCount;
    gs->pads[0].held = gPause.savedHeld;
    gs->pads[0].pressed = gPause.savedPressed;
    gs->rawPads[0].x = gPause.savedRawX;
    gs->rawPads[0].y = gPause.savedRawY;
    inputReset();
    inputClearPressed();
    // The same sound as on opening, but with a pitch of -100 instead of 0.
    gShellGame.pauseSoundHandle = s.playSound(kPauseSound, 70, 64, -100);
}

void pauseMenuUpdate(GameState* gs) {
    // A screen held shut (-1) is at rest: the menu opens over it.
    if (transitionActive(gs->transitionCounter)) return;
    if (gs->currentLevel >= kNoLevel) {
        // Set by hand because pauseLeave refuses while it is 0, and outside a level the pause has
        // to end even if the menu was never shown.
        gPause.menuShown = 1;
        pauseLeave(gs);
        return;
    }
    const ShellServices& s = shellServices();
    if (s.voiceState() == 3)
        s.voiceUpdate();
    else
        gs->audio.voiceOn = 0;
    gs->audio.musicOn = 0;
    // Set again on each update, so that the world and the hero stay held even if something has
    // cleared the flags since pauseEnter.
    gs->stateFlags |= STATE_WORLD_PAUSED;
    if (gs->player != nullptr) gs->player->flags |= kPlayerHoldFlag;

    // Both axes are read every frame, so that a push is never missed; a step is taken where the menu
    // reads it.
    const PadState pad = gameModePad(gs);
    const Stick read = readStick(gs, pad);
    const Stick stick{takePush(gs, read.horizontal, gPause.stickX),
                      takePush(gs, read.vertical, gPause.stickY)};
    // The veil covers the whole 512 by 384 picture; without a primitive buffer or an ordering
    // table it is skipped and the menu runs on.
    if (gs->primBuffer != nullptr && gs->orderingTable != nullptr)
        addBlendQuad(0, 0, 512, 0, 0, 384, 512, 384, 128, 128, 128, 0, gs->primBuffer,
                     orderingEntry(gs->orderingTable, kVeilEntry));
    textPrintBigLines("paused", 80);

    if (cameraRowShown(gs)) {
        // Drawn before the input is read, so the yellow frame moves to a newly chosen option one
        // frame later.
        pauseDrawCameraOption(gs->camera);
        cameraOptionInput(gs, stick.horizontal);
    }

    if (gPause.menuShown && (gs->rawPads[0].pressed & PAD_PAUSE)) {
        pauseLeave(gs);
        // pauseLeave can return without acting. Once it has acted, the update must stop here, or
        // the menu below would be drawn and read in play mode.
        if (gs->gameMode != GAME_MODE_PAUSE) {
            shellWaitSound(kPauseSound);
            return;
        }
    }

    if (gPause.menuShown && gs->currentLevel < kLevelsWithMenu) {
        // A hintIndex of 0 means no mission is chosen, and no subtitle is shown.
        if (gs->hintIndex > 0) {
            const char* subtitle = missionSubtitle(gs->currentLevel, gs->hintIndex);
            if (subtitle != nullptr) textPrintCentred(subtitle, 58);
        }
        drawMenu(gs);
    }
    // readStick already drops the stick while a modifier is held; this test keeps JUMP and LOOK
    // from acting as well.
    if (!(gs->rawPads[0].held & kModifierButtons)) menuInput(gs, pad, stick.vertical);
    // menuInput may have ended the pause, and the counters below must not be brought up again over
    // resumed play.
    if (gs->gameMode != GAME_MODE_PAUSE) return;

    // Set after the input has been read, so a button pressed on the first update cannot make
    // pauseLeave act yet.
    gPause.menuShown = 1;
    hudShowCollectCounts(gs);
    hudSetItem(HUD_LIVES, gs->lives);
    hudShowHitPoints(gs);
    resetBigTextDepth();
}

void pauseDrawCameraOption(CameraState* camera) {
    GameState* gs = gGameState;
    const int current = cameraOptionIndex(int32_t(cameraStyle));
    // Gives 200 * 384 / 240 = 320 pixels. Multiplying first matters, since 384 / 240 alone is 1 in
    // integers. The x positions are already in pixels.
    const int32_t iconY = kOptionIconY * 384 / 240;
    for (int i = 0; i < 3; ++i) {
        const CameraOption& o = kCameraOptions[i];
        const HudSprite icon{kModeIcon, o.iconFrame, 0, o.x, kOptionIconY, 0, 4096, 4096, 20, 20};
        drawHudIconByIndex(&icon);
        const int32_t labelWidth = smallTextWidth(o.label);
        // Centres the label: a width of 60 at x = 356 starts the text at 326.
        setTextPos(o.x - labelWidth / 2, kOptionLabelY);
        textPrint("%s", o.label);
        if (i == current && gs->primBuffer != nullptr && gs->orderingTable != nullptr) {
            // The frame holds the icon and its label below it, "automatic" wider than the icon.
            const int32_t half = std::max(kOptionIconSize, labelWidth / 2) + kOptionFrameRoom;
            // With a label 60 wide, half is max(20, 30) + 4 = 34, so the frame around x = 356 runs
            // from 322 to 390.
            const int16_t x0 = int16_t(o.x - half), x1 = int16_t(o.x + half);
            // The frame runs from 300 to 360; the extra 20 at the bottom takes in the label, whose
            // 216 in 240-line units is about 345 pixels.
            const int16_t y0 = int16_t(iconY - kOptionIconSize), y1 = int16_t(iconY + kOptionIconSize + 20);
            addLinePacket(x0, y0, x1, y0, x0, y1, x1, y1, 255, 255, 0, gs->primBuffer,
                          orderingEntry(gs->orderingTable, 0));
        }
    }
    (void)camera;
}

void menuQuitGame() {
    // Has to come first, as fatalError does not return.
    shellServices().cdClose(0);
    fatalError(nullptr);
}
