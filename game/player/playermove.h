// The hero's movement: the stick turned into a wanted heading relative to the camera, the speed curve,
// the move along the heading (on the floor, or along any surface in wall mode), the gravity of each
// state, and the wall mode with its fourteen probe points that keep the hero glued to walls and ceilings.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/render/geometry.h"

struct GameState;
struct Object;
struct PadState;
struct PlayerState;

// One probe point of the wall mode: its offset in the hero's own frame (z along the hero's up), what
// it found and where it stood this pass and the last.
struct PlayerProbe {
    SVector offset;
    Addr32 surface;
    Addr32 previousSurface; // record 1 only
    SVector normal;
    SVector previousNormal; // record 1 only
    SVector point;
    SVector previousPoint;
};
inline constexpr int kPlayerProbes = 14;
// The probe table; record 1 is the hero's contact record, kept in gPlayerContact (player.h).
extern PlayerProbe gPlayerProbes[kPlayerProbes];
// The surface that stands for an object's box: a record whose u16 flag word at byte 6 says sticky.
Addr32 stickyBoxSurface();
// The u16 flag word of a surface (a terrain polygon, a model face or the box surface); 0 for none.
uint16_t playerSurfaceFlags(Addr32 surface);
// Forgets every probe's surface (a new level or run).
void playerProbesReset();

// Surface flag bits read by the wall mode.
enum PlayerSurfaceFlags : uint16_t {
    SURFACE_NOT_CLIMBABLE = 0x1, // unless also sticky
    SURFACE_STICKY = 0x2,
    SURFACE_NEVER_CLIMBABLE = 0x8,
};

// Approximate length (30 max + 12 mid + 9 min) / 8 and the normalisation to about 16384 / 4 x 4096 of
// the hero's code; a zero-length vector stays as it is.
int32_t playerApproxLength(int32_t x, int32_t y, int32_t z);
void playerApproxNormalise(int32_t v[3]);

// The speed and threshold tables, entry `i` clamped into the table (0 without a table).
int16_t playerSpeedEntry(const PlayerState* ps, int32_t i);
int16_t playerThresholdEntry(const PlayerState* ps, int32_t i);

void playerSteer(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerSelectGravity(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerSpeedUpdate(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerMoveStep(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void objectApplyGravity(Object* obj, GameState* gs);

void playerEnterWallMode(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerLeaveWallMode(Object* player, GameState* gs, PlayerState* ps);
void playerOrientToSurface(Object* player, GameState* gs);
void playerSurfaceHeading(Object* player, GameState* gs);
void playerHeadingFromMatrix(Object* player);
bool playerOnStickySurface(Object* player);
bool playerSurfaceChanged(SVector* out);
void playerClimbTest(Object* player, GameState* gs, PlayerProbe* table);
void playerWorldContact(GameState* gs, PlayerProbe* table);
void playerEdgeProbes(PlayerProbe* table, Addr32 worldTree);
void playerSurfaceContact(GameState* gs, PlayerProbe* table);
void playerWallTest(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
bool playerProbeDirections(int16_t out[3]);

// Turns the head toward the camera by at most 128 a frame (the warp and the exit walk).
void playerFaceTarget(Object* player, GameState* gs, PlayerState* ps, int32_t unused);
