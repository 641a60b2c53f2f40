/*
 * Bodies that let callers run without the rendering, particle and HUD work: they ignore their
 * arguments, and those that take a packet cursor hand it back unmoved. Only matrixArenaReset
 * touches the game state, giving the current parity's matrix arena a length of zero.
 */
#include "game/render/renderstubs.h"

#include "game/core/gamestate.h"

void advanceAnimClock(int32_t) {}
void updateVertexAnims(LevelHeader*, CameraState*) {}
void animTextureTableStep(Addr32, uint32_t, PrimBuffer*, OrderingTable*) {}
void segmentMatricesUpdate(GameState*) {}
void instanceShadowGroundUpdate(GameState*) {}
void cameraMatrixSetup(CameraState*) {}
void matrixFromTransform(MatrixRecord*, const MatrixRecord*) {}
void lightListsInit(RenderLists*) {}
void setAmbientFromLevel(LevelHeader*) {}
void fogFadeUpdate(LevelHeader*) {}
void nullObjectHook1() {}
void nullObjectHook2() {}
void updateVisibilityLists(CameraState*, LevelHeader*, RenderLists*) {}
void assignLights(RenderLists*, ObjectList*) {}
void drawInstances(GameState*, OrderingTable*) {}
void bspCollectVisibleLeaves(Addr32, CameraState*, void*) {}
void renderMarkVisible(Addr32, CameraState*, RenderLists*) {}
// The unmoved cursor tells the caller that no packet bytes were used, so the next writer can start
// at the same address.
Addr32 emitSegmentPolygons(Addr32 cursor, OrderingTable*) {
    return cursor;
}
Addr32 emitProjectedModel(Addr32 cursor, OrderingTable*) {
    return cursor;
}
Addr32 renderVisibleLeaves(Addr32 cursor, OrderingTable*) {
    return cursor;
}
Addr32 renderBGModels(Addr32 cursor, OrderingTable*) {
    return cursor;
}
void fxInit() {}
void fxProcessAll() {}
void fxDrawAll(GameState*, OrderingTable*) {}
void objectInitCollision(Object*) {}
void fxBurstModel(Object*) {}
void fxSmallBurst(Object*) {}
void fxSparkle(int16_t, int16_t, int16_t, int32_t, ObjectDef*) {}
void hudInit() {}
void hudDisableItem(int32_t) {}

void matrixArenaReset(GameState* gs) {
    // The records are not laid out yet: the arena is empty.
    gs->matrixArenaCursor = gs->matrixArena[gs->drawParity & 1];
    // With end equal to the cursor, a caller that compares the two finds room for no record.
    gs->matrixArenaEnd = gs->matrixArenaCursor;
}

Addr32 fogTable = 0;
