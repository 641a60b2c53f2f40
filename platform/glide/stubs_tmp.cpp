/*
 * Defines the board's texture and drawing calls as no-ops: currentTexture yields an empty Texture,
 * and both gu3df readers report failure.
 */
#include "platform/glide/board.h"
namespace glideboard {
Texture currentTexture() { return {}; }
void invalidateTextures(uint32_t, uint32_t) {}
void clearTextureCache() {}
void drawTriangle(const GrVertex&, const GrVertex&, const GrVertex&) {}
void drawPlanarPolygon(int, const GrVertex*) {}
void drawLine(const GrVertex&, const GrVertex&) {}
}
FxBool gu3dfGetInfo(const char*, Gu3dfInfo*) { return FXFALSE; }
FxBool gu3dfLoad(const char*, Gu3dfInfo*) { return FXFALSE; }
