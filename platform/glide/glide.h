// The 3D board: the Glide 2.x calls the game makes, over a software board with two RGB565 colour
// buffers and one texture unit with its own texture memory.
//
// Texture data pointers in GrTexInfo are 32-bit addresses (Addr32) into the game's 32-bit space,
// because the game's texture records hold the five words of a GrTexInfo as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef int32_t FxBool;
typedef uint32_t FxU32;
typedef int32_t FxI32;
typedef uint8_t FxU8;
typedef float FxFloat;

inline constexpr FxBool FXFALSE = 0;
inline constexpr FxBool FXTRUE = 1;

typedef FxU32 GrColor_t;
typedef FxU8 GrAlpha_t;
typedef FxI32 GrChipID_t;
typedef FxI32 GrLOD_t;
typedef FxI32 GrAspectRatio_t;
typedef FxI32 GrTextureFormat_t;
typedef FxI32 GrMipMapMode_t;
typedef FxI32 GrDepthBufferMode_t;
typedef FxI32 GrCullMode_t;
typedef FxI32 GrTextureFilterMode_t;
typedef FxI32 GrCombineFunction_t;
typedef FxI32 GrCombineFactor_t;
typedef FxI32 GrCombineLocal_t;
typedef FxI32 GrCombineOther_t;
typedef FxI32 GrTextureCombineFnc_t;
typedef FxI32 GrColorCombineFnc_t;
typedef FxI32 GrAlphaBlendFnc_t;
typedef FxI32 GrChromakeyMode_t;
typedef FxI32 GrFogMode_t;
typedef FxI32 GrScreenResolution_t;
typedef FxI32 GrScreenRefresh_t;
typedef FxI32 GrColorFormat_t;
typedef FxI32 GrOriginLocation_t;
typedef FxI32 GrBuffer_t;
typedef FxI32 GrLfbSrcFmt_t;
typedef FxI32 GrTexTable_t;
typedef FxI32 GrNCCTable_t;
typedef FxI32 GrSstType;

inline constexpr GrChipID_t GR_TMU0 = 0;
inline constexpr GrChipID_t GR_TMU1 = 1;

// Level of detail: the long side of a mip level, 256 texels at 0 down to 1 texel at 8.
inline constexpr GrLOD_t GR_LOD_256 = 0;
inline constexpr GrLOD_t GR_LOD_128 = 1;
inline constexpr GrLOD_t GR_LOD_64 = 2;
inline constexpr GrLOD_t GR_LOD_32 = 3;
inline constexpr GrLOD_t GR_LOD_16 = 4;
inline constexpr GrLOD_t GR_LOD_8 = 5;
inline constexpr GrLOD_t GR_LOD_4 = 6;
inline constexpr GrLOD_t GR_LOD_2 = 7;
inline constexpr GrLOD_t GR_LOD_1 = 8;

// Aspect ratio, width : height.
inline constexpr GrAspectRatio_t GR_ASPECT_8x1 = 0;
inline constexpr GrAspectRatio_t GR_ASPECT_4x1 = 1;
inline constexpr GrAspectRatio_t GR_ASPECT_2x1 = 2;
inline constexpr GrAspectRatio_t GR_ASPECT_1x1 = 3;
inline constexpr GrAspectRatio_t GR_ASPECT_1x2 = 4;
inline constexpr GrAspectRatio_t GR_ASPECT_1x4 = 5;
inline constexpr GrAspectRatio_t GR_ASPECT_1x8 = 6;

// Texel formats: 0-7 are 8-bit texels, 8-14 are 16-bit.
inline constexpr GrTextureFormat_t GR_TEXFMT_RGB_332 = 0;
inline constexpr GrTextureFormat_t GR_TEXFMT_YIQ_422 = 1;
inline constexpr GrTextureFormat_t GR_TEXFMT_ALPHA_8 = 2;
inline constexpr GrTextureFormat_t GR_TEXFMT_INTENSITY_8 = 3;
inline constexpr GrTextureFormat_t GR_TEXFMT_ALPHA_INTENSITY_44 = 4;
inline constexpr GrTextureFormat_t GR_TEXFMT_P_8 = 5;
inline constexpr GrTextureFormat_t GR_TEXFMT_ARGB_8332 = 8;
inline constexpr GrTextureFormat_t GR_TEXFMT_AYIQ_8422 = 9;
inline constexpr GrTextureFormat_t GR_TEXFMT_RGB_565 = 10;
inline constexpr GrTextureFormat_t GR_TEXFMT_ARGB_1555 = 11;
inline constexpr GrTextureFormat_t GR_TEXFMT_ARGB_4444 = 12;
inline constexpr GrTextureFormat_t GR_TEXFMT_ALPHA_INTENSITY_88 = 13;
inline constexpr GrTextureFormat_t GR_TEXFMT_AP_88 = 14;

inline constexpr GrMipMapMode_t GR_MIPMAP_DISABLE = 0;
inline constexpr GrDepthBufferMode_t GR_DEPTHBUFFER_DISABLE = 0;
inline constexpr GrCullMode_t GR_CULL_DISABLE = 0;
inline constexpr GrTextureFilterMode_t GR_TEXTUREFILTER_POINT_SAMPLED = 0;
inline constexpr GrTextureFilterMode_t GR_TEXTUREFILTER_BILINEAR = 1;

inline constexpr GrCombineFunction_t GR_COMBINE_FUNCTION_ZERO = 0;
inline constexpr GrCombineFunction_t GR_COMBINE_FUNCTION_LOCAL = 1;
inline constexpr GrCombineFunction_t GR_COMBINE_FUNCTION_LOCAL_ALPHA = 2;
inline constexpr GrCombineFunction_t GR_COMBINE_FUNCTION_SCALE_OTHER = 3;

inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_ZERO = 0;
inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_LOCAL = 1;
inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_OTHER_ALPHA = 2;
inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_LOCAL_ALPHA = 3;
inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_TEXTURE_ALPHA = 4;
inline constexpr GrCombineFactor_t GR_COMBINE_FACTOR_ONE = 8;

inline constexpr GrCombineLocal_t GR_COMBINE_LOCAL_ITERATED = 0;
inline constexpr GrCombineLocal_t GR_COMBINE_LOCAL_CONSTANT = 1;

inline constexpr GrCombineOther_t GR_COMBINE_OTHER_ITERATED = 0;
inline constexpr GrCombineOther_t GR_COMBINE_OTHER_TEXTURE = 1;
inline constexpr GrCombineOther_t GR_COMBINE_OTHER_CONSTANT = 2;

inline constexpr GrTextureCombineFnc_t GR_TEXTURECOMBINE_ZERO = 0;
inline constexpr GrTextureCombineFnc_t GR_TEXTURECOMBINE_DECAL = 1;

// Colour-combine presets. The DELTA0 forms take their colour from the constant colour register.
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_ZERO = 0;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_CCRGB = 1;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_ITRGB = 2;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_ITRGB_DELTA0 = 3;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_DECAL_TEXTURE = 4;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB = 5;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB = 6;
inline constexpr GrColorCombineFnc_t GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB_DELTA0 = 7;

inline constexpr GrAlphaBlendFnc_t GR_BLEND_ZERO = 0;
inline constexpr GrAlphaBlendFnc_t GR_BLEND_SRC_ALPHA = 1;
inline constexpr GrAlphaBlendFnc_t GR_BLEND_SRC_COLOR = 2; // as a destination factor
inline constexpr GrAlphaBlendFnc_t GR_BLEND_DST_COLOR = 2; // as a source factor
inline constexpr GrAlphaBlendFnc_t GR_BLEND_DST_ALPHA = 3;
inline constexpr GrAlphaBlendFnc_t GR_BLEND_ONE = 4;
inline constexpr GrAlphaBlendFnc_t GR_BLEND_ONE_MINUS_SRC_ALPHA = 5;
inline constexpr GrAlphaBlendFnc_t GR_BLEND_ONE_MINUS_SRC_COLOR = 6; // as a destination factor
inline constexpr GrAlphaBlendFnc_t GR_BLEND_ONE_MINUS_DST_COLOR = 6; // as a source factor
inline constexpr GrAlphaBlendFnc_t GR_BLEND_ONE_MINUS_DST_ALPHA = 7;

inline constexpr GrChromakeyMode_t GR_CHROMAKEY_DISABLE = 0;
inline constexpr GrChromakeyMode_t GR_CHROMAKEY_ENABLE = 1;
inline constexpr GrFogMode_t GR_FOG_DISABLE = 0;

inline constexpr GrScreenResolution_t GR_RESOLUTION_320x240 = 1;
inline constexpr GrScreenResolution_t GR_RESOLUTION_512x384 = 3;
inline constexpr GrScreenResolution_t GR_RESOLUTION_640x480 = 7;
inline constexpr GrScreenRefresh_t GR_REFRESH_60Hz = 0;
inline constexpr GrScreenRefresh_t GR_REFRESH_70Hz = 1;
inline constexpr GrScreenRefresh_t GR_REFRESH_72Hz = 2;
inline constexpr GrScreenRefresh_t GR_REFRESH_75Hz = 3;
inline constexpr GrColorFormat_t GR_COLORFORMAT_ARGB = 0;
inline constexpr GrOriginLocation_t GR_ORIGIN_UPPER_LEFT = 0;

inline constexpr FxU32 GR_CONTROL_ACTIVATE = 1;
inline constexpr FxU32 GR_CONTROL_DEACTIVATE = 2;

inline constexpr GrBuffer_t GR_BUFFER_FRONTBUFFER = 0;
inline constexpr GrBuffer_t GR_BUFFER_BACKBUFFER = 1;
inline constexpr GrLfbSrcFmt_t GR_LFB_SRC_FMT_565 = 0;

inline constexpr FxU32 GR_MIPMAPLEVELMASK_EVEN = 1;
inline constexpr FxU32 GR_MIPMAPLEVELMASK_ODD = 2;
inline constexpr FxU32 GR_MIPMAPLEVELMASK_BOTH = 3;

inline constexpr GrTexTable_t GR_TEXTABLE_NCC0 = 0;
inline constexpr GrTexTable_t GR_TEXTABLE_NCC1 = 1;
inline constexpr GrTexTable_t GR_TEXTABLE_PALETTE = 2;
inline constexpr GrNCCTable_t GR_NCCTABLE_NCC0 = 0;
inline constexpr GrNCCTable_t GR_NCCTABLE_NCC1 = 1;

inline constexpr GrSstType GR_SSTTYPE_VOODOO = 0;
inline constexpr GrSstType GR_SSTTYPE_SST96 = 1;
inline constexpr GrSstType GR_SSTTYPE_AT3D = 2;
inline constexpr GrSstType GR_SSTTYPE_Voodoo2 = 3;

// Five 32-bit words, as the game's texture records hold them. `data` is an Addr32.
struct GrTexInfo {
    GrLOD_t smallLod;
    GrLOD_t largeLod;
    GrAspectRatio_t aspectRatio;
    GrTextureFormat_t format;
    FxU32 data;
};
static_assert(sizeof(GrTexInfo) == 20);

// Narrow-channel compression table of the YIQ formats. I and Q entries are 9-bit signed values.
struct GuNccTable {
    FxU8 yRGB[16];
    int16_t iRGB[4][3];
    int16_t qRGB[4][3];
    FxU32 packed_data[12];
};
static_assert(sizeof(GuNccTable) == 112);

// 256 ARGB entries (0xAARRGGBB) of the palette formats.
struct GuTexPalette {
    FxU32 data[256];
};

struct GrTmuVertex {
    float sow, tow, oow; // s/w, t/w, 1/w of one texture unit (the board uses the vertex's oow)
};

struct GrVertex {
    float x, y, z; // screen pixels; z is not used (no depth buffer)
    float r, g, b; // 0..255
    float ooz;     // not used
    float a;       // 0..255
    float oow;     // 1/w: divides s/w and t/w for perspective-correct texturing
    GrTmuVertex tmuvtx[2];
};

struct GrTMUConfig_t {
    int tmuRev;
    int tmuRam; // MB
};
struct GrVoodooConfig_t {
    int fbRam; // MB
    int fbiRev;
    int nTexelfx;
    FxBool sliDetect;
    GrTMUConfig_t tmuConfig[2];
};
struct GrSst96Config_t {
    int fbRam;
    int nTexelfx;
    GrTMUConfig_t tmuConfig;
};
struct GrAT3DConfig_t {
    int rev;
};
typedef GrVoodooConfig_t GrVoodoo2Config_t;

struct GrHwConfiguration {
    int num_sst;
    struct {
        GrSstType type;
        union {
            GrVoodooConfig_t VoodooConfig;
            GrSst96Config_t SST96Config;
            GrAT3DConfig_t AT3DConfig;
            GrVoodoo2Config_t Voodoo2Config;
        } sstBoard;
    } SSTs[4];
};

// The board's whole render state, for grGlideGetState/grGlideSetState. Opaque to the game.
struct GrState {
    alignas(8) uint8_t bytes[256];
};

struct Gu3dfHeader {
    FxU32 width, height; // of the largest level
    int small_lod, large_lod;
    GrAspectRatio_t aspect_ratio;
    GrTextureFormat_t format;
};
union GuTexTable {
    GuNccTable nccTable;
    GuTexPalette palette;
};
struct Gu3dfInfo {
    Gu3dfHeader header;
    GuTexTable table;
    void* data;         // filled by gu3dfLoad: mem_required bytes, texels in host order
    FxU32 mem_required; // bytes of texels of every level
};

// --- Board control ---
void grGlideInit();
FxBool grSstQueryHardware(GrHwConfiguration* hwconfig);
void grSstSelect(int whichSst);
FxBool grSstWinOpen(FxU32 hWnd, GrScreenResolution_t resolution, GrScreenRefresh_t refresh,
                    GrColorFormat_t format, GrOriginLocation_t origin, int nColBuffers, int nAuxBuffers);
void grSstWinClose();
FxBool grSstControl(FxU32 code);
void grGlideGetState(GrState* state);
void grGlideSetState(const GrState* state);
void grGlideShutdown();
void grBufferSwap(int swapInterval);
int grBufferNumPending();

// --- Fixed state ---
void grTexMipMapMode(GrChipID_t tmu, GrMipMapMode_t mode, FxBool lodBlend);
void grDepthBufferMode(GrDepthBufferMode_t mode);
void grDepthMask(FxBool enable);
void grCullMode(GrCullMode_t mode);
void grTexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t minFilter, GrTextureFilterMode_t magFilter);
void grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc);
void grFogMode(GrFogMode_t mode);

// --- Texture memory ---
FxU32 grTexMinAddress(GrChipID_t tmu);
FxU32 grTexMaxAddress(GrChipID_t tmu);
FxU32 grTexTextureMemRequired(FxU32 evenOdd, GrTexInfo* info);
void grTexDownloadMipMap(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info);
void grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 startAddress, GrLOD_t thisLod, GrLOD_t largeLod,
                                     GrAspectRatio_t aspectRatio, GrTextureFormat_t format, FxU32 evenOdd,
                                     const void* data, int start, int end);
void grTexDownloadTable(GrChipID_t tmu, GrTexTable_t type, const void* data);
void grTexNCCTable(GrChipID_t tmu, GrNCCTable_t table);
void grTexSource(GrChipID_t tmu, FxU32 startAddress, FxU32 evenOdd, GrTexInfo* info);

// --- Combine, blend, key ---
void grAlphaCombine(GrCombineFunction_t function, GrCombineFactor_t factor, GrCombineLocal_t local,
                    GrCombineOther_t other, FxBool invert);
void guColorCombineFunction(GrColorCombineFnc_t fnc);
void grConstantColorValue4(float a, float r, float g, float b);
void grAlphaBlendFunction(GrAlphaBlendFnc_t rgbSrc, GrAlphaBlendFnc_t rgbDst, GrAlphaBlendFnc_t alphaSrc,
                          GrAlphaBlendFnc_t alphaDst);
void grChromakeyMode(GrChromakeyMode_t mode);
void grChromakeyValue(GrColor_t value);

// --- Drawing ---
void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void grDrawPlanarPolygonVertexList(int nVerts, const GrVertex vlist[]);
void grDrawLine(const GrVertex* a, const GrVertex* b);
FxBool grLfbWriteRegion(GrBuffer_t dstBuffer, FxU32 dstX, FxU32 dstY, GrLfbSrcFmt_t srcFormat, FxU32 srcWidth,
                        FxU32 srcHeight, FxI32 srcStride, const void* srcData);

// --- 3DF texture files ---
// gu3dfGetInfo reads the header and fills `info` (not its table or data); gu3dfLoad reads the table and
// the texels into info->data, which the caller has sized to info->mem_required. Both return FXFALSE for
// a file that is missing, truncated, or names an unknown format or size.
FxBool gu3dfGetInfo(const char* filename, Gu3dfInfo* info);
FxBool gu3dfLoad(const char* filename, Gu3dfInfo* info);
// Ours: why the last gu3dfGetInfo or gu3dfLoad returned FXFALSE ("" after one that succeeded), the file
// layer's reason for a file that cannot be opened or what is wrong with its contents, so that the
// caller's message can say it.
const char* gu3dfFailure();

// --- For the back-ends and tests (not part of the game's calls) ---

// The front colour buffer, glideScreenWidth() x glideScreenHeight() RGB565 pixels, row after row:
// 512 x 384, or 640 x 480 while the movie window is open.
const uint16_t* glideFrontBuffer();
const uint16_t* glideBackBuffer();
int glideScreenWidth();
int glideScreenHeight();
// Called after every grBufferSwap, once the buffers are exchanged. Null removes it.
void glideSetPresentHook(void (*hook)());

// Drawing in pairs, for a caller that knows two triangles come together over the same three screen
// points (the fog pair: a darkening overlay, then an additive textured pass). Between glidePairBegin()
// and glidePairEnd() the first grDrawTriangle is set up and held; the second is drawn with it in one
// walk of the pixels, with the pixels the two draws give one after the other. Anything else (other
// points, a third triangle, another draw or buffer access, glidePairEnd) draws the held one first.
void glidePairBegin();
void glidePairEnd();

// Puts the whole board back to its power-on state: buffers black, texture memory zero, state
// default, window closed, trace off and empty, hook removed.
void glideReset();

// The size of texture memory of texture unit 0. The tests' hooks into the board (call trace, simulated
// failures, reference pipeline, texture memory) are in platform/glide/testhooks.h.
inline constexpr FxU32 kGlideTextureMemoryBytes = 4u << 20;
