// Rendering, particle and HUD services the game frame and the level load call, until their real
// versions exist: each draws, moves and keeps nothing.
#pragma once

#include <cstdint>

#include "game/core/addr32.h"

struct GameState;
struct LevelHeader;
struct CameraState;
struct OrderingTable;
struct PrimBuffer;
struct RenderLists;
struct ObjectList;
struct ObjectDef;
struct Object;
struct MatrixRecord;

// Animation clock and animated geometry.
void advanceAnimClock(int32_t step);
void updateVertexAnims(LevelHeader* level, CameraState* camera);
void animTextureTableStep(Addr32 table, uint32_t frameCount, PrimBuffer* buffer, OrderingTable* table2);

// Object and camera matrices, shadows and lights.
void segmentMatricesUpdate(GameState* gs);
void instanceShadowGroundUpdate(GameState* gs);
void cameraMatrixSetup(CameraState* camera);
void matrixFromTransform(MatrixRecord* out, const MatrixRecord* in);
void lightListsInit(RenderLists* lists);
void setAmbientFromLevel(LevelHeader* level);
void fogFadeUpdate(LevelHeader* level);

// Visibility and drawing.
void nullObjectHook1();
void nullObjectHook2();
void updateVisibilityLists(CameraState* camera, LevelHeader* level, RenderLists* lists);
void assignLights(RenderLists* lists, ObjectList* objects);
void drawInstances(GameState* gs, OrderingTable* table);
void bspCollectVisibleLeaves(Addr32 world, CameraState* camera, void* visibleLeaves);
void renderMarkVisible(Addr32 world, CameraState* camera, RenderLists* lists);
Addr32 emitSegmentPolygons(Addr32 cursor, OrderingTable* table);
Addr32 emitProjectedModel(Addr32 cursor, OrderingTable* table);
Addr32 renderVisibleLeaves(Addr32 cursor, OrderingTable* table);
Addr32 renderBGModels(Addr32 cursor, OrderingTable* table);

// Particles and effects.
void fxInit();
void fxProcessAll();
void fxDrawAll(GameState* gs, OrderingTable* table);
void objectInitCollision(Object* obj);
void fxBurstModel(Object* obj);
void fxSmallBurst(Object* obj);
void fxSparkle(int16_t x, int16_t y, int16_t z, int32_t life, ObjectDef* model);

// HUD and load screen.
void hudInit();
void hudDisableItem(int32_t item);

// This parity's matrix arena: cursor at its first record, end 299 records further.
void matrixArenaReset(GameState* gs);

// Records the level load hands to the renderer, the text printer and the transitions.
extern Addr32 fogTable; // the level's fog table (i16[3464])
