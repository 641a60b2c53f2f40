/*
 * Runs one game frame from input to buffer swap, and handles the pause keys and the request for
 * the next level. frameTick polls input, calls gameFrame, presents and waits; gameFrame steps the
 * world in a fixed order and then calls renderFrame, which links packets into the frame's ordering
 * table and draws it. The work goes through a replaceable table of steps, and GameState carries
 * the data between them. Packet buffers and ordering tables come in pairs chosen by the draw
 * parity, so they must be picked and cleared before a step adds packets.
 */
#include "game/core/frame.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/audio/voice.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelfile.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/events/signal.h"
#include "game/objects/lifecycle.h"
#include "game/objects/collisionpass.h"
#include "game/player/player.h"
#include "game/render/geometry.h"
#include "game/render/primpacket.h"
#include "game/render/fx.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/renderlists.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/render/warp.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/render/warp.h"
#include "game/shell/shell.h"
#include "platform/glide/glide.h"
#include "platform/sys/window.h"

// The tick count from which gameFrame measures levelTime.
uint32_t levelStartTick = 0;

namespace {

constexpr uint32_t kPadMenu = 0x8000;
constexpr uint32_t kPadPause = 0x4000;
constexpr uint32_t kPadHoldPlayer = 0x40000000;
constexpr uint32_t kCheatMenuInPlay = 0x2;
constexpr int32_t kAnimClockStep = 256;
constexpr int kLevelNameLength = 40;

// Packet sizes the frame writes when it links the static packets.
constexpr uint32_t kTintLinkWord = 0x1C;
constexpr uint32_t kScreenClearLinkWord = 0x14;
constexpr uint32_t kTransitionClearLinkWord = 0x1C;
constexpr uint32_t kFlashLinkWord = 0x18;

FrameObserver gObserver = nullptr;

OrderingTable* tableOf(GameState* gs) {
    return gs->orderingTable;
}

// The table's last entry: the clear packets are linked here and drawing starts here.
Addr32 farEntry(GameState* gs) {
    return orderingEntry(tableOf(gs), kOrderingTableLast);
}

Addr32 nearEntry(GameState* gs) {
    return orderingEntry(tableOf(gs), 0);
}

const uint8_t* levelBytes(const GameState* gs) {
    return reinterpret_cast<const uint8_t*>(gs->levelHeader);
}

// Gives 0 when no level header is present, which the steps below take as "no world".
Addr32 levelWord(const GameState* gs, uint32_t field) {
    return gs->levelHeader != nullptr ? rd32(levelBytes(gs) + field) : 0;
}

// Writes the shared transform registers, so the colour stays in force for later steps until it is
// set again.
void setFarColour(const GameState* gs, uint32_t field) {
    if (gs->levelHeader == nullptr) return;
    const uint8_t* c = levelBytes(gs) + field;
    for (int i = 0; i < 3; ++i)
        gTransformRegs.farColor[i] = c[i];
}

void stepInputPoll(GameState* gs) {
    inputPoll(gs);
}
void stepPlayerUpdate(GameState* gs) {
    callPlayerUpdate(gs);
}
void stepCinematicPad(GameState* gs) {
    cameraCinematicPad(gs);
}
void stepParticlesUpdate(GameState*) {
    if (gFxSystem != nullptr) fxProcessAll(gFxSystem);
}
void stepAnimClock(GameState* gs) {
    advanceAnimClock(kAnimClockStep);
    if (gs->levelHeader != nullptr) updateVertexAnims(gs->levelHeader, gs->camera);
}
void stepObjectPass(GameState* gs) {
    if (gs->objectList != nullptr) objectProcessAll(gs->objectList);
}
void stepSweep(GameState* gs) {
    if (gs->objectList != nullptr) objectSweepDead(gs->objectList, kSweepMaskProcess);
}
void stepVoiceTriggers(GameState* gs) {
    voiceFrameTriggers(gs);
}
void stepSegmentMatrices(GameState* gs) {
    if (gs->objectList != nullptr) segmentMatricesUpdate(gs);
}
void stepEvents(GameState*) {
    signalUpdateFrame();
}
void stepCollisions(GameState* gs) {
    if (gs->objectList == nullptr) return;
    collideObjectsWithPlayer(gs->objectList);
    collideObjectsWithTerrain(gs->objectList, gs);
}
void stepShadows(GameState* gs) {
    if (gs->objectList != nullptr) instanceShadowGroundUpdate(gs);
}
void stepPlayerInteract(GameState* gs) {
    callPlayerInteract(gs);
}
// The order matters: the matrices are built from the updated camera, the inverse from the new
// unscaled view matrix, and the frustum last, so that the render steps cull against this frame's
// view.
void stepCamera(GameState* gs) {
    cameraUpdate(gs);
    CameraState* camera = gs->camera;
    if (camera == nullptr) return;
    cameraMatrixSetup(camera);
    if (camera->viewMatrixUnscaled != nullptr && camera->inverseView != nullptr) {
        camera->viewMatrixUnscaled->scaledMark = 0;
        matrixFromTransform(camera->inverseView, camera->viewMatrixUnscaled);
    }
    cameraUpdateFrustum(camera);
}
void stepGameModeUpdate(GameState* gs) {
    gameModeUpdate(gs);
}
// Steps both animated-texture tables of the level header; without a level each call gets a table
// address of 0.
void stepAnimTextures(GameState* gs) {
    for (uint32_t field : {lvh::kAnimTextures, lvh::kAnimTextures2})
        animTextureTableStep(levelWord(gs, field), gs->frameCount, gs->primBuffer, tableOf(gs));
}
void stepVisibility(GameState* gs) {
    if (gs->levelHeader == nullptr || gs->renderLists == nullptr) return;
    nullObjectHook1(gs->renderLists);
    updateVisibilityLists(gs->camera, gs->levelHeader, gs->renderLists);
    assignLights(gs->renderLists, gs->objectList);
    nullObjectHook2(gs->renderLists, levelWord(gs, lvh::kWorld));
}
void stepOverlays(GameState* gs) {
    gameModeOverlays(gs, tableOf(gs));
}
void stepTransition(GameState* gs) {
    runScreenTransition(gs, nearEntry(gs));
}
// The hook returns the packet buffer's new cursor. It must be stored back, or the next step would
// write its packets over these.
void stepBackground(GameState* gs) {
    if (gs->drawHooks.renderBGModels != nullptr && gs->primBuffer != nullptr && gs->levelHeader != nullptr)
        gs->primBuffer->cursor = gs->drawHooks.renderBGModels(gs->levelHeader, gs->camera, gs->primBuffer,
                                                              tableOf(gs));
}
// Objects have a far colour of their own. The world's is put back afterwards because stepWorld
// runs later in the frame and does not set it.
void stepInstances(GameState* gs) {
    if (gs->objectList == nullptr) return;
    setFarColour(gs, lvh::kObjectFarColour);
    drawInstances(gs, tableOf(gs));
    setFarColour(gs, lvh::kWorldFarColour);
}
void stepCull(GameState* gs) {
    if (gs->objectList == nullptr || gs->camera == nullptr) return;
    objectDistanceCull(gs, gs->camera->position);
}
// Collects the leaves that stepWorld draws, so it has to run first, with the camera already
// updated.
void stepCollectLeaves(GameState* gs) {
    const Addr32 world = levelWord(gs, lvh::kWorld);
    if (world != 0 && gs->camera != nullptr && visibleLeafList != nullptr)
        bspCollectVisibleLeaves(world, gs->camera, visibleLeafList);
}
void stepWorld(GameState* gs) {
    const Addr32 world = levelWord(gs, lvh::kWorld);
    if (gs->drawHooks.renderVisibleLeaves != nullptr && gs->primBuffer != nullptr && world != 0 &&
        visibleLeafList != nullptr)
        gs->primBuffer->cursor = gs->drawHooks.renderVisibleLeaves(visibleLeafList, world, gs->camera,
                                                                   gs->primBuffer, tableOf(gs));
}
void stepHookNone(GameState* gs) {
    drawHookNone(gs, levelWord(gs, lvh::kWorld), gs->primBuffer, tableOf(gs));
}
void stepMarkVisible(GameState* gs) {
    const Addr32 world = levelWord(gs, lvh::kWorld);
    if (world != 0 && gs->camera != nullptr) renderMarkVisible(world, gs->camera, gs->renderLists);
}
void stepParticlesDraw(GameState* gs) {
    if (gFxSystem != nullptr) fxDrawAll(gFxSystem, gs, tableOf(gs));
}
void stepWarp(GameState* gs) {
    warpSequence(gs);
}
void stepBigText(GameState*) {
    flushBigText();
}
void stepCredits(GameState* gs) {
    creditsFrame(gs);
}
void stepDrawTable(GameState* gs) {
    drawOrderingTable(farEntry(gs));
}
void stepSmallText(GameState*) {
    flushSmallText();
    clearTextQueue();
}
// An interval of 1 makes Glide swap on the next vertical retrace.
void stepPresent(GameState*) {
    grBufferSwap(1);
}

// The table that frameTick, gameFrame and renderFrame call through. Its entries are called without
// a null test, so a replacement table must fill every one.
FrameSteps gSteps = frameDefaultSteps();

// Takes an address of 0 as "no packet" and does nothing. The size word is written before the
// packet is linked, at each use.
void linkStatic(Addr32 entry, Addr32 packet, uint32_t sizeWord) {
    if (packet == 0) return;
    wr32(ptr32<uint8_t>(packet, 8) + prim::kSize, sizeWord);
    linkPacket(entry, packet);
}

} // namespace

// The entries are matched to the fields of FrameSteps by position. Steps share a signature, so two
// swapped names would still compile and run in the wrong order.
FrameSteps frameDefaultSteps() {
    return {stepInputPoll,      matrixArenaBegin,  stepPlayerUpdate, stepCinematicPad,   stepParticlesUpdate,
            stepAnimClock,      stepObjectPass,    stepSweep,        stepVoiceTriggers,  stepSegmentMatrices,
            stepEvents,         stepCollisions,    stepShadows,      stepPlayerInteract, stepCamera,
            stepGameModeUpdate, stepAnimTextures,  stepVisibility,   stepOverlays,       stepTransition,
            stepBackground,     stepInstances,     stepCull,         stepCollectLeaves,  stepWorld,
            stepHookNone,       stepMarkVisible,    stepParticlesDraw, stepWarp,         stepBigText,        stepCredits,
            stepDrawTable,      stepSmallText,     stepPresent};
}

void frameSetSteps(const FrameSteps& steps) {
    gSteps = steps;
}

void frameSetObserver(FrameObserver observer) {
    gObserver = observer;
}

// Takes what follows the last slash of either kind and drops a lower-case ".dfx":
// "data\level\map3.dfx" gives "map3". A name that is just ".dfx" is kept whole.
std::string frameLevelName(const GameState* gs) {
    std::string name = gs->levelImagePath;
    if (const size_t cut = name.find_last_of("\\/"); cut != std::string::npos) name.erase(0, cut + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dfx") == 0) name.resize(name.size() - 4);
    return name;
}

void frameTick(GameState* gs) {
    // Taken before any work, so the wait below covers just what is left of the frame's time.
    const uint32_t t0 = sysGetTickCount();
    // A level's frame count is 0 until its first frame has run.
    if (gs->frameCount == 0) sysLevelBegins(frameLevelName(gs).c_str());
    sysGameFrameBegins();
    gSteps.inputPoll(gs);
    gameFrame(gs);
    gSteps.present(gs);
    // No message is handled in the wait; a tick count below t0 (wrapped past 2^32) ends it at once.
    sysWaitTicks(t0, kFrameMilliseconds);
    // Called after the wait, when frameCount has already gone up for this frame.
    if (gObserver != nullptr) gObserver(gs);
}

void gameFrame(GameState* gs) {
    // The world steps marked below stand still while the game is paused (read at each step: the pause
    // key may change the mode within the frame).
    const auto paused = [gs] { return gs->gameMode == GAME_MODE_PAUSE; };
    // Alternates between 0 and 1. The packets and table of the frame before stay intact in the
    // other pair while this frame's are built.
    gs->drawParity = 1 - gs->drawParity;
    const uint32_t parity = gs->drawParity & 1;
    gSteps.matrixArenaReset(gs);
    gs->primBuffer = gs->primBuffers[parity];
    if (gs->primBuffer != nullptr) primBufferReset(gs->primBuffer);
    // Nothing written to the script pads in one frame carries over to the next.
    std::memset(gs->scriptPads, 0, sizeof gs->scriptPads);
    gs->orderingTable = gs->orderingTables[parity];
    gs->otherOrderingTable = gs->orderingTables[1 - parity];
    if (gs->orderingTable != nullptr) clearOrderingTable(gs->orderingTable, kOrderingTableEntries);
    // Comes before the first paused() test, so a mode change made here already holds for this
    // frame's steps.
    checkPauseKey(gs);
    Object* player = gs->player;
    // The hero's surface-effect word holds only what this frame's line queries find (its update's
    // probes, the collision passes); the interaction pass reads it.
    if (player != nullptr) player->nearPoly = 0;
    // A held hero is not updated. Without a hero the step is still called, with a null player in
    // gs.
    if (player == nullptr || playerMovementMode(player) != PLAYER_MODE_HELD) gSteps.playerUpdate(gs);
    gSteps.cinematicPad(gs);
    // Cleared between the hero's update and the object pass, so a value the update left does not
    // reach the later steps.
    playerCameraWord = 0;
    if (!paused()) gSteps.particlesUpdate(gs);
    gSteps.animClock(gs);
    gSteps.objectPass(gs);
    gSteps.sweep(gs);
    gSteps.voiceTriggers(gs);
    gSteps.segmentMatrices(gs);
    // STATE_ONE_FRAME is cleared at the end of this function, so when set before this point it
    // holds the events back for this frame alone.
    if (!(gs->stateFlags & (STATE_FREEZE | STATE_ONE_FRAME)) && !paused()) gSteps.events(gs);
    if (!paused()) gSteps.collisions(gs);
    gSteps.shadows(gs);
    if (!paused()) gSteps.playerInteract(gs);
    // A second sweep takes out objects that died since the first, in the events, the collisions or
    // the hero's interaction, before the camera and the drawing run.
    gSteps.sweep(gs);
    gSteps.camera(gs);
    gSteps.gameModeUpdate(gs);
    // setNextLevel sets this to 1. A change made earlier in the frame is therefore seen by the
    // steps up to this line and by none after it.
    gs->levelChanged = 0;
    if (gs->levelExitRequest == 0) {
        renderFrame(gs);
    } else {
        // No picture: the next frame reuses this parity.
        gs->drawParity = 1 - gs->drawParity;
    }
    // Turns milliseconds into sixtieths of a second, rounded down: 50 ms / 16.666 = 3.0001, stored
    // as 3. The unsigned subtraction stays right when the tick count wraps past 2^32.
    gs->levelTime = uint32_t(double(sysGetTickCount() - levelStartTick) / 16.666);
    gs->frameCount += 1;
    gs->stateFlags &= ~STATE_ONE_FRAME;
}

// Order rules here: visibility comes before the steps that draw, leaves are collected before the
// world is drawn, and everything linked into the table must be in before drawTable walks it.
void renderFrame(GameState* gs) {
    // Set anew each frame, before the background and world steps call through them; a hook changed
    // during the last frame does not last.
    gs->drawHooks = DrawHooks{emitSegmentPolygons, emitProjectedModel, renderVisibleLeaves, renderBGModels};
    gSteps.animTextures(gs);
    // The light lists' per-frame count starts again at 0 before the lights are brought up to date.
    if (gs->renderLists != nullptr) gs->renderLists->frameWord = 0;
    gSteps.visibility(gs);
    gSteps.overlays(gs);
    gSteps.transition(gs);
    if (!gs->noBackground) gSteps.background(gs);
    gSteps.instances(gs);
    gSteps.cull(gs);
    gSteps.collectLeaves(gs);
    if (!(gs->gameFlags & GAME_NO_WORLD)) gSteps.world(gs);
    gSteps.hookNone(gs);
    gSteps.markVisible(gs);
    if (!(gs->gameFlags & GAME_NO_PARTICLES)) gSteps.particlesDraw(gs);
    gSteps.warp(gs);
    if (gs->orderingTable != nullptr) {
        // The packet is reused from frame to frame, so its colour is refreshed from gs->tint
        // before linking. It goes to the near entry, at the opposite end of the table from the
        // clear.
        if (gs->camera != nullptr && gs->camera->tintCounter > 0 && tintPacket != 0) {
            uint8_t* p = ptr32<uint8_t>(tintPacket, prim::kFlatQuadSize);
            p[prim::kColour + 0] = gs->tint[0];
            p[prim::kColour + 1] = gs->tint[1];
            p[prim::kColour + 2] = gs->tint[2];
            linkStatic(nearEntry(gs), tintPacket, kTintLinkWord);
        }
        // Type 7 with a counter of 3 gets the transition's own clear; type 7 with a counter of 0,
        // type 4 and type 11 get the plain one. The plain clear also stands in when there is no
        // transition clear packet.
        const bool plainClear =
            gs->transitionType < 5 || gs->transitionType == 11 || gs->transitionCounter == 0;
        if (plainClear || transitionClearPacket == 0) {
            if (screenClearPacket != 0) {
                // The halfword at byte 14 follows the parity: 0 for parity 0, 384 for parity 1.
                wr16(ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize) + 14,
                     uint16_t(gs->drawParity * 384));
                linkStatic(farEntry(gs), screenClearPacket, kScreenClearLinkWord);
            }
        } else {
            linkStatic(farEntry(gs), transitionClearPacket, kTransitionClearLinkWord);
        }
    }
    // Spins until Glide has no buffer swap left in its queue, so the new picture is not drawn
    // while earlier ones still wait to be shown.
    while (grBufferNumPending() != 0) {
    }
    gs->frameBookkeeping = 0;
    // Flips just in frames that are drawn, as drawParity does in effect, since gameFrame turns
    // that back when it skips the picture.
    gs->displayParity = 1 - gs->displayParity;
    if (gs->orderingTable != nullptr) noteFrameBufferUse(farEntry(gs));
    if ((gs->gameFlags & GAME_WHITE_FLASH) && gs->orderingTable != nullptr) {
        // Cleared on use, so a request flashes for one frame. Without an ordering table this block
        // is skipped and the request stays pending.
        gs->gameFlags &= ~GAME_WHITE_FLASH;
        for (Addr32 flash : flashPackets) {
            if (flash == 0) continue;
            // Setting the semi-transparency bit with OR leaves the rest of the code byte alone and
            // can be repeated on a packet that is used again.
            ptr32<uint8_t>(flash, prim::kFlatTriSize)[prim::kCode] |= prim::kSemi;
            linkStatic(nearEntry(gs), flash, kFlashLinkWord);
        }
    }
    gSteps.bigText(gs);
    if (gs->gameMode == GAME_MODE_CREDITS) gSteps.credits(gs);
    if (gs->orderingTable != nullptr) gSteps.drawTable(gs);
    // Runs after the table is drawn, whereas the big text is flushed before it.
    gSteps.smallText(gs);
}

void checkPauseKey(GameState* gs) {
    Object* player = gs->player;
    // MENU is read where the screens it opens read their keys (the raw pad while a script steers).
    if ((gameModePad(gs).pressed & kPadMenu) &&
        (!(gs->stateFlags & STATE_NORMAL_PLAY) || (gs->cheatFlags & kCheatMenuInPlay))) {
        // MENU opens the debug menu from play and otherwise leads back to play, except in pause,
        // where the mode is left as it is.
        switch (gs->gameMode) {
        case GAME_MODE_PLAY:
            gs->gameMode = GAME_MODE_DEBUG_MENU;
            break;
        case GAME_MODE_FROZEN:
            // The shell leaves its frozen state before the mode changes to play.
            shellLeaveFrozen();
            gs->gameMode = GAME_MODE_PLAY;
            break;
        case GAME_MODE_PAUSE:
            break;
        default:
            leavePause(gs);
            break;
        }
        // The press that changed the mode is taken from the raw pad, where the screens read MENU (the
        // hub's statistics open and close on it): one press opens or closes one screen.
        if (gs->gameMode != GAME_MODE_PAUSE) gs->rawPads[0].pressed &= ~kPadMenu;
    }
    // Called every frame, whatever the mode. It stands before the PAUSE test, which then reads the
    // mode and the presses as this call leaves them.
    shellPauseFrame();
    if ((gs->rawPads[0].pressed & kPadPause) && (gs->stateFlags & STATE_NORMAL_PLAY) &&
        gs->warpCounter == 0 && gs->gameMode == GAME_MODE_PLAY) {
        // With no hero the mode counts as normal, so the pause can still open; a hero who is
        // dying, waiting after death or warping blocks it.
        const int32_t mode = player != nullptr ? playerMovementMode(player) : PLAYER_MODE_NORMAL;
        if (mode != PLAYER_MODE_DYING && mode != PLAYER_MODE_DEATH_WAIT && mode != PLAYER_MODE_WARP)
            pauseEnter(gs);
    }
    // Sets the flag while the pad bit is held. Letting go does not clear it here; leavePause does.
    if ((gs->pads[0].held & kPadHoldPlayer) && player != nullptr) player->flags |= kPlayerHoldFlag;
}

void leavePause(GameState* gs) {
    // Must come before the mode is overwritten, as the old mode tells whether the debug menu was
    // open.
    if (gs->gameMode == GAME_MODE_DEBUG_MENU) debugMenuSaveCursor();
    gs->gameMode = GAME_MODE_PLAY;
    if (gs->player != nullptr) gs->player->flags &= ~kPlayerHoldFlag;
}

// The first request wins: until levelExitRequest is 0 again, further calls change nothing. The
// first parameter is ignored.
void setNextLevel(const char*, const char* levelName, GameState* gs) {
    if (gs->levelExitRequest != 0) return;
    leavePause(gs);
    gs->gameFlags |= GAME_LEVEL_CHANGE_PENDING;
    playerReleaseItems(gs->player, gs);
    sfxStopAll();
    // With a data directory "data" and the level "map3" the four paths are data\audio\map3.tad,
    // data\level\map3, data\level\map3.dfx and data\level\map3.vfx. frameLevelName later gets the
    // name back from the third.
    std::snprintf(gs->soundBankPath, sizeof gs->soundBankPath, "%s\\audio\\%s.tad", dataDirectory, levelName);
    std::snprintf(gs->levelBasePath, sizeof gs->levelBasePath, "%s\\level\\%s", dataDirectory, levelName);
    std::snprintf(gs->levelImagePath, sizeof gs->levelImagePath, "%s\\level\\%s.dfx", dataDirectory,
                  levelName);
    std::snprintf(gs->texturePackPath, sizeof gs->texturePackPath, "%s\\level\\%s.vfx", dataDirectory,
                  levelName);
    // Saved before currentLevel is replaced on the next line.
    gs->previousLevel = gs->currentLevel;
    gs->currentLevel = uint8_t(levelFindByName(levelName));
    gs->levelChanged = 1;
    // The name is compared lower-cased in a copy: callers pass literals.
    char name[kLevelNameLength];
    // A name over 39 characters is cut in the copy, which cannot turn it into "map8"; the paths
    // above use the full name.
    std::snprintf(name, sizeof name, "%s", levelName);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // "MAP8" and "map8" both give request 2 and the credits path, any other name request 1. Either
    // value makes gameFrame skip the picture.
    if (std::strcmp(name, "map8") == 0) {
        gs->levelExitRequest = 2;
        std::snprintf(gs->creditsPath, sizeof gs->creditsPath, "%s", "\\vuz3d\\game\\psx\\bin\\credits.bin");
    } else {
        gs->levelExitRequest = 1;
    }
}
