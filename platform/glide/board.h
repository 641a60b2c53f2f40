// Internal to the board: its register block and the pieces shared by the call layer, the texture unit
// and the rasteriser. Nothing outside platform/glide includes this.
#pragma once

#include "platform/glide/glide.h"

#include <cstdint>

namespace glideboard {

inline constexpr int kMaxWidth = 640;
inline constexpr int kMaxHeight = 480;
// Pixels after each colour buffer's last pixel: the span loops read and write eight pixels at a time,
// those past a row's end with the values they already hold, so a row ending at the buffer's last
// pixel reaches up to seven more.
inline constexpr int kBufferSlack = 8;

// The register block: everything grGlideGetState saves.
struct Registers {
    int32_t alphaFunction = GR_COMBINE_FUNCTION_SCALE_OTHER;
    int32_t alphaFactor = GR_COMBINE_FACTOR_ONE;
    int32_t alphaLocal = GR_COMBINE_LOCAL_CONSTANT;
    int32_t alphaOther = GR_COMBINE_OTHER_TEXTURE;
    int32_t alphaInvert = 0;
    int32_t colorCombine = GR_COLORCOMBINE_ITRGB;
    uint32_t constantColor = 0xFFFFFFFF; // ARGB 8888
    int32_t blendSrc = GR_BLEND_ONE;
    int32_t blendDst = GR_BLEND_ZERO;
    int32_t blendAlphaSrc = GR_BLEND_ONE;
    int32_t blendAlphaDst = GR_BLEND_ZERO;
    int32_t chromakeyOn = 0;
    uint32_t chromakeyValue = 0;
    int32_t minFilter = GR_TEXTUREFILTER_BILINEAR;
    int32_t magFilter = GR_TEXTUREFILTER_BILINEAR;
    int32_t mipMapMode = GR_MIPMAP_DISABLE;
    int32_t lodBlend = 0;
    int32_t depthMode = GR_DEPTHBUFFER_DISABLE;
    int32_t depthMask = 0;
    int32_t cullMode = GR_CULL_DISABLE;
    int32_t fogMode = GR_FOG_DISABLE;
    int32_t texCombine[2] = {GR_TEXTURECOMBINE_DECAL, GR_TEXTURECOMBINE_DECAL};
    int32_t nccSelect = GR_NCCTABLE_NCC0;
    // Texture source of unit 0; sourceValid is 0 until grTexSource names a texture inside memory.
    int32_t sourceValid = 0;
    uint32_t sourceAddress = 0;
    int32_t sourceEvenOdd = GR_MIPMAPLEVELMASK_BOTH;
    int32_t sourceLarge = 0;
    int32_t sourceSmall = 0;
    int32_t sourceAspect = 0;
    int32_t sourceFormat = 0;
};
static_assert(sizeof(Registers) <= sizeof(GrState));

struct Board {
    Registers reg;
    bool open = false;
    int width = 512;
    int height = 384;
    int front = 0; // index of the front buffer in `buffers`
    uint16_t buffers[2][kMaxWidth * kMaxHeight + kBufferSlack] = {};
    uint8_t texMemory[kGlideTextureMemoryBytes] = {};
    GuNccTable ncc[2] = {};
    GuTexPalette palette = {};
    // Content keys of the tables, so decoded textures are shared by draws with equal tables.
    uint64_t nccKey[2] = {0, 0};
    uint64_t paletteKey = 0;
    bool reference = false;
    int simdLimit = 2; // the highest vector path the span loops may take (see simd.h)

    uint16_t* back() { return buffers[front ^ 1]; }
};

Board& board();

// Texture unit: geometry of a texture.
int lodSize(int lod); // long side in texels, 0 for a LOD outside 0..8
// Width and height of a level: false for a LOD or aspect outside the known values.
bool levelDims(int lod, int aspect, int& w, int& h);
int texelBytes(int format); // 1 or 2; 0 for an unknown format

// A texel widened for filtering: each 8-bit channel in its own 16-bit lane, 0x00AA00RR00GG00BB.
inline uint64_t widenTexel(uint32_t argb) {
    uint64_t x = argb;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

// The decoded largest level of the current source as widened texels, or null when nothing can be
// sampled (no source, or a source outside texture memory). Rows are width + 1 texels apart and there
// are height + 1 of them: the extra column and row repeat the first ones, so the bilinear footprint
// never needs to wrap inside the texture.
struct Texture {
    const uint64_t* texels = nullptr;
    int width = 0, height = 0; // powers of two
    int stride = 0;            // width + 1
    int longSide = 0;
    bool hasAlpha = false;
};
Texture currentTexture();
// Drops decoded textures that overlap [start, start + size) of texture memory.
void invalidateTextures(uint32_t start, uint32_t size);
void clearTextureCache();
// Moves on whenever decoded textures are dropped: a pipeline state that holds texels of an older
// generation must be built again.
uint64_t textureGeneration();
uint64_t tableKey(const void* data, size_t size);

// Rasteriser entry points (vertices already validated by the call layer).
void drawTriangle(const GrVertex& a, const GrVertex& b, const GrVertex& c);
void drawPlanarPolygon(int n, const GrVertex* v);
void drawLine(const GrVertex& a, const GrVertex& b);
// Draws the first triangle of an open pair if it is still held (see glidePairBegin); every other
// access to the buffers comes after it. dropHeldPair forgets the pair (the board is being reset).
void flushHeldPair();
void dropHeldPair();
} // namespace glideboard

// Tells the draw recorder (testhooks.h) of a pair's start or end.
void glideRecordPair(bool begin);

namespace glideboard {

// Trace helper: appends one formatted line when the trace is on.
bool tracing();
void trace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace glideboard
