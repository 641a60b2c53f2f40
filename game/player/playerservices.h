// What the rest of the game calls on the hero: the one-line wrappers of the frame, the level load, the
// camera, the event commands and the scripts; the default carry and touch tails of every object;
// predicates on contacts; the look pose the camera asks for; mode switches; the prize, whack and HUD
// services; the power timer and the slope slide vector. Everything here acts on GameState's one
// player Object and its PlayerState, never on another object's type data.
#pragma once

#include <cstdint>

struct CollisionProbe;
struct CollisionRecord;
struct GameState;
struct Model;
struct Object;
struct PadState;
struct PlayerState;

// The hero's entries of RenderServices and ObjectServices (the ground probe copy, the every-frame
// probe test, the whack effect, the carry and touch tails); the level set-up installs them too.
void playerInstallRenderServices();

// Wrappers.
void callCopyPlayerParams(const CollisionProbe* probe);
void callPlayerLevelSetup(GameState* gs);
void callPlayerUpdate(GameState* gs);
void callPlayerCollide(Object* player, GameState* gs);
void callPlayerInteract(GameState* gs);
void callPlayerSetLookPose(Object* player, int16_t* pitch, int16_t* heading, GameState* gs);
bool callPlayerCanAct(GameState* gs);
void callPlayerSetModeWarp(GameState* gs);
void callPlayerSetModeNormal(GameState* gs);
void callPlayerAdjustHeading(int32_t angle);
void callObjectCarryPlayer(Object* obj, GameState* gs);
void callObjectTouchPlayer(Object* obj, GameState* gs);
const Model* callPlayerGetWhackEffect(Object* obj, int16_t scale[3], int32_t* flag);
// Hit points after a hurt by `source`; the hurt itself comes with the damage rules.
int32_t playerHurtByObject(Object* source, GameState* gs);

// Look pose: the ten camera entries for the head (pitch -768..512, heading -2048..2048, clamped in
// place); the player's pose list points at them.
void playerSetLookPose(Object* player, int16_t* pitch, int16_t* heading, GameState* gs);
struct PointEntry* playerCameraLookPose(); // the ten entries

// Predicates.
bool playerCanAct();
bool contactIsPlayerAttack(const CollisionRecord* record, const GameState* gs);
bool contactIsPlayerBump(const CollisionRecord* record, const GameState* gs);
bool playerIsInvulnerable();
bool objectIsGrounded(const Object* obj);

// Mode switches (each acts on the hero only).
void playerSetModeWarp(Object* obj);
void playerSetModeNormal(Object* obj);
void playerAdjustHeading(int32_t angle);

// The default tails of an object's process and collide operations.
void objectCarryPlayer(Object* obj, GameState* gs);
void objectTouchPlayer(Object* obj, GameState* gs);

// Power timer: set on the hero (a timer starting from 0 swaps the palette), read from an object's
// type data when that object is the hero (0 otherwise).
void playerSetPowerTimer(Object* obj, int32_t unused, int32_t frames);
int16_t objectGetPowerTimer(const Object* obj);

// Effects and prizes.
const Model* playerGetWhackEffect(Object* obj, int16_t scale[3], int32_t* flag);
// The impact of a landing or a hit at `obj`: flame cards while the hero holds the fire power, else a
// puff and a splat (when the level has both types).
void spawnImpactEffect(Object* obj, GameState* gs);
void objectSetRewardGold(Object* obj);
void playerStartShowPrize(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// HUD.
void hudShowHitPoints(GameState* gs);
void hudShowCollectCounts(GameState* gs);

// The slide along a slope: out = (n.x n.z L >> 24, n.y n.z L >> 24, 0).
void slopeSlideVector(const int16_t normal[3], int32_t out[3], int32_t speed);

// The warp sequence's calls.
void playerClearWarpWords(GameState* gs);
