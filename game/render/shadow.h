// Drop shadows: the per-frame probe of the ground under every shadow-casting object that was drawn,
// and the flat shadow model drawn at that ground point, turned to the ground normal and shrinking with
// the object's height above it.
#pragma once

#include <cstdint>

struct GameState;
struct MatrixRecord;
struct Object;
struct ObjectDef;
struct OrderingTable;
struct PrimBuffer;

// SpawnTable rows of the shadow types: the player's, other objects', and objects whose type has
// DEF_CASTS_SHADOW.
inline constexpr int kShadowPlayerRow = 2;
inline constexpr int kShadowRow = 3;
inline constexpr int kShadowTypeFlagRow = 4;
// Heights at and above which an object casts no shadow (types without their own shadow depth).
inline constexpr int32_t kShadowReach = 1280;

// The shadow type of an object, or null when the level lacks it.
const ObjectDef* shadowTypeOf(const Object* obj);

void instanceShadowGroundUpdate(GameState* gameState);
void drawInstanceShadow(const MatrixRecord* viewMatrix, Object* obj, PrimBuffer* primBuffer,
                        OrderingTable* orderingTable);
