// The call layer of the board: window, buffers, state, texture memory and the call trace.
#include "platform/glide/glide.h"

#include "platform/glide/board.h"
#include "platform/glide/testhooks.h"
#include "platform/sys/addr32.h"
#include "platform/sys/fnv1a.h"

#include <algorithm>

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

namespace glideboard {

namespace {

// Runs the Glide calls as a layer over one software Board, created on first use. State calls store
// their arguments in the board's registers, texture calls check a range of mip levels and copy
// texels into its texture memory, and draw calls check their vertices before passing them to the
// drawing functions. A held triangle is flushed before calls that swap, write or hand out the
// colour buffers, so pixels land in call order. Most Glide calls also add a line to an optional
// trace. The functions at the end serve back-ends and tests, and glideReset replaces the board and
// clears the file-level state.
std::unique_ptr<Board> gBoard;
bool gTraceOn = false;
std::vector<std::string> gTrace;
void (*gPresentHook)() = nullptr;
// Receives each accepted primitive before it is drawn. Its first argument is 0 for a triangle, 1
// for a polygon, 2 for a line, and 3 or 4 for the begin and end of a pair, which carry no
// vertices.
GlideDrawRecorder gRecorder = nullptr;
// While set, these flags make the hardware query and the window opening return FXFALSE. They stay
// set until glideSimulateFailure or glideReset changes them.
bool gFailQuery = false;
bool gFailWinOpen = false;

struct Resolution {
    GrScreenResolution_t id;
    int width, height;
};
// Only sizes listed here can be opened; GR_RESOLUTION_320x240 has a constant but no entry, so
// grSstWinOpen returns FXFALSE for it.
constexpr Resolution kResolutions[] = {
    {GR_RESOLUTION_512x384, 512, 384},
    {GR_RESOLUTION_640x480, 640, 480},
};

// Clamps to 0..255 and rounds to nearest, so 127.5 gives 128. The negated test sends NaN to 0
// along with zero and negative values, before lround could see it.
uint8_t channel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(std::lround(v));
}

// Texels a level of detail range occupies, levels from `large` down to `small` that `evenOdd` keeps.
uint32_t rangeBytes(int small, int large, int aspect, int format, uint32_t evenOdd) {
    // Level numbers rise as sizes fall, so the loop counts up from large to small. For a square
    // one-byte texture with levels 5 to 8 the sizes are 64, 16, 4 and 1: 85 bytes with both masks,
    // 17 with the even mask, which keeps levels 6 and 8.
    uint32_t total = 0;
    for (int lod = large; lod <= small; ++lod) {
        int w, h;
        if (!levelDims(lod, aspect, w, h)) return 0;
        uint32_t mask = (lod & 1) ? GR_MIPMAPLEVELMASK_ODD : GR_MIPMAPLEVELMASK_EVEN;
        if (evenOdd & mask) total += uint32_t(w * h * texelBytes(format));
    }
    return total;
}

// Checking the two end levels is enough: levelDims accepts one unbroken run of levels, so all
// levels between them are valid too. The dimensions themselves are discarded.
bool validInfo(int small, int large, int aspect, int format) {
    int w, h;
    return texelBytes(format) != 0 && large <= small && levelDims(large, aspect, w, h) &&
           levelDims(small, aspect, w, h);
}

// A NaN coordinate is rejected as well, since comparisons with NaN are false. Only x and y are
// checked.
bool validVertex(const GrVertex* v) {
    // Coordinates far outside any screen would overflow the 12.4 snap; such primitives draw nothing.
    return v != nullptr && std::fabs(v->x) < 65536.0f && std::fabs(v->y) < 65536.0f;
}

} // namespace

// Creates the board on demand, so state and texture calls work before a window is opened.
// glideReset replaces the object, so a reference must not be kept across it.
Board& board() {
    if (!gBoard) gBoard = std::make_unique<Board>();
    return *gBoard;
}

bool tracing() {
    return gTraceOn;
}

// Formats into a fixed buffer, so a line longer than 255 characters is cut. The text is copied
// into gTrace, so pointer arguments need to live only for the call.
void trace(const char* format, ...) {
    if (!gTraceOn) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gTrace.emplace_back(line);
}

// Level 0 gives 256 and level 8 gives 1. The range check keeps the shift count valid, and 0 tells
// levelDims that there is no such level.
int lodSize(int lod) {
    return (lod >= 0 && lod <= 8) ? (256 >> lod) : 0;
}

// Level 2 has a long side of 64: aspect 1 (4x1) shifts by 2 and gives 64 x 16, aspect 5 (1x4)
// gives 16 x 64. At level 7, aspect 0 would shift 2 down to 0, so the short side is held at 1. On
// failure w and h are left untouched.
bool levelDims(int lod, int aspect, int& w, int& h) {
    int size = lodSize(lod);
    if (size == 0 || aspect < GR_ASPECT_8x1 || aspect > GR_ASPECT_1x8) return false;
    // Aspect 3 is square; each step away halves the short side, never below one texel.
    int shift = aspect < GR_ASPECT_1x1 ? GR_ASPECT_1x1 - aspect : aspect - GR_ASPECT_1x1;
    int shortSide = std::max(1, size >> shift);
    w = aspect <= GR_ASPECT_1x1 ? size : shortSide;
    h = aspect <= GR_ASPECT_1x1 ? shortSide : size;
    return true;
}

// Formats 6 and 7 have no constant and give 0, like any other unknown value; validInfo uses that 0
// to reject the format.
int texelBytes(int format) {
    if (format >= 0 && format <= 5) return 1;
    if (format >= 8 && format <= 14) return 2;
    return 0;
}

uint64_t tableKey(const void* data, size_t size) {
    Fnv1a h;
    h.bytes(data, size);
    return h.h;
}

} // namespace glideboard

using namespace glideboard;

// --- Board control ---

void grGlideInit() {
    trace("grGlideInit()");
}

FxBool grSstQueryHardware(GrHwConfiguration* hw) {
    trace("grSstQueryHardware()");
    if (gFailQuery || hw == nullptr) return FXFALSE;
    // Clearing first leaves the unused board slots and the second texture unit reading as zero.
    std::memset(hw, 0, sizeof *hw);
    // One Voodoo board: 4 MB frame buffer, one texture unit with the board's texture memory.
    hw->num_sst = 1;
    hw->SSTs[0].type = GR_SSTTYPE_VOODOO;
    GrVoodooConfig_t& v = hw->SSTs[0].sstBoard.VoodooConfig;
    v.fbRam = 4;
    v.fbiRev = 2;
    v.nTexelfx = 1;
    v.sliDetect = FXFALSE;
    v.tmuConfig[0].tmuRev = 1;
    v.tmuConfig[0].tmuRam = int(kGlideTextureMemoryBytes >> 20);
    return FXTRUE;
}

void grSstSelect(int which) {
    trace("grSstSelect(%d)", which);
}

// Only the resolution affects the result; the other arguments are just traced. Success clears both
// colour buffers but keeps registers and texture memory, and a resolution that is not listed
// leaves the board as it was.
FxBool grSstWinOpen(FxU32 hWnd, GrScreenResolution_t res, GrScreenRefresh_t refresh, GrColorFormat_t format,
                    GrOriginLocation_t origin, int nColBuffers, int nAuxBuffers) {
    trace("grSstWinOpen(%u,%d,%d,%d,%d,%d,%d)", hWnd, res, refresh, format, origin, nColBuffers, nAuxBuffers);
    flushHeldPair();
    if (gFailWinOpen) return FXFALSE;
    Board& b = board();
    for (const Resolution& r : kResolutions) {
        if (r.id != res) continue;
        b.open = true;
        b.width = r.width;
        b.height = r.height;
        b.front = 0;
        std::memset(b.buffers, 0, sizeof b.buffers);
        return FXTRUE;
    }
    return FXFALSE;
}

// The held triangle is flushed before the open flag drops. Buffers and dimensions stay readable
// afterwards, while the draw calls return early.
void grSstWinClose() {
    flushHeldPair();
    trace("grSstWinClose()");
    board().open = false;
}

FxBool grSstControl(FxU32 code) {
    trace("grSstControl(%u)", code);
    return FXTRUE;
}

// Saves the registers as raw bytes, so Registers must stay trivially copyable and fit the 256
// bytes of GrState. Zeroing first gives the bytes after them a fixed value.
void grGlideGetState(GrState* state) {
    trace("grGlideGetState()");
    if (state == nullptr) return;
    std::memset(state, 0, sizeof *state);
    std::memcpy(state->bytes, &board().reg, sizeof(Registers));
}

// Expects a state filled by grGlideGetState. Only registers come back: texture memory, the NCC and
// palette tables and the colour buffers are not part of it.
void grGlideSetState(const GrState* state) {
    trace("grGlideSetState()");
    if (state == nullptr) return;
    std::memcpy(&board().reg, state->bytes, sizeof(Registers));
}

void grGlideShutdown() {
    trace("grGlideShutdown()");
    board().open = false;
}

// The flush comes first so that a held triangle belongs to the frame being shown. The exclusive-or
// switches front between 0 and 1, and the hook runs last so that it finds the new frame in the
// front buffer.
void grBufferSwap(int swapInterval) {
    flushHeldPair();
    trace("grBufferSwap(%d)", swapInterval);
    board().front ^= 1;
    if (gPresentHook) gPresentHook();
}

int grBufferNumPending() {
    trace("grBufferNumPending()");
    return 0; // swaps complete at once
}

// --- Fixed state ---

void grTexMipMapMode(GrChipID_t tmu, GrMipMapMode_t mode, FxBool lodBlend) {
    trace("grTexMipMapMode(%d,%d,%d)", tmu, mode, lodBlend);
    // The board has one texture unit, so calls for another are traced but change nothing.
    if (tmu != GR_TMU0) return;
    board().reg.mipMapMode = mode;
    board().reg.lodBlend = lodBlend;
}

void grDepthBufferMode(GrDepthBufferMode_t mode) {
    trace("grDepthBufferMode(%d)", mode);
    board().reg.depthMode = mode;
}

void grDepthMask(FxBool enable) {
    trace("grDepthMask(%d)", enable);
    board().reg.depthMask = enable;
}

void grCullMode(GrCullMode_t mode) {
    trace("grCullMode(%d)", mode);
    board().reg.cullMode = mode;
}

void grTexFilterMode(GrChipID_t tmu, GrTextureFilterMode_t minFilter, GrTextureFilterMode_t magFilter) {
    trace("grTexFilterMode(%d,%d,%d)", tmu, minFilter, magFilter);
    if (tmu != GR_TMU0) return;
    board().reg.minFilter = minFilter;
    board().reg.magFilter = magFilter;
}

void grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t fnc) {
    trace("grTexCombineFunction(%d,%d)", tmu, fnc);
    // The register array is indexed by unit, so the check also keeps the index within 0 and 1.
    if (tmu == GR_TMU0 || tmu == GR_TMU1) board().reg.texCombine[tmu] = fnc;
}

void grFogMode(GrFogMode_t mode) {
    trace("grFogMode(%d)", mode);
    board().reg.fogMode = mode;
}

// --- Texture memory ---

FxU32 grTexMinAddress(GrChipID_t tmu) {
    trace("grTexMinAddress(%d)", tmu);
    return 0;
}

// The size in bytes, which is one past the last usable address, whichever unit is asked for.
FxU32 grTexMaxAddress(GrChipID_t tmu) {
    trace("grTexMaxAddress(%d)", tmu);
    return kGlideTextureMemoryBytes;
}

FxU32 grTexTextureMemRequired(FxU32 evenOdd, GrTexInfo* info) {
    if (info == nullptr) {
        trace("grTexTextureMemRequired(%u,null)", evenOdd);
        return 0;
    }
    trace("grTexTextureMemRequired(%u,{%d,%d,%d,%d})", evenOdd, info->smallLod, info->largeLod,
          info->aspectRatio, info->format);
    if (!validInfo(info->smallLod, info->largeLod, info->aspectRatio, info->format)) return 0;
    uint32_t bytes = rangeBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    // Rounds up to a multiple of 8, so 85 bytes become 88. The download calls work with the
    // unrounded count.
    return (bytes + 7u) & ~7u;
}

void grTexDownloadMipMap(GrChipID_t tmu, FxU32 start, FxU32 evenOdd, GrTexInfo* info) {
    if (info == nullptr) return;
    trace("grTexDownloadMipMap(%d,%u,%u,{%d,%d,%d,%d})", tmu, start, evenOdd, info->smallLod, info->largeLod,
          info->aspectRatio, info->format);
    if (tmu != GR_TMU0 || !validInfo(info->smallLod, info->largeLod, info->aspectRatio, info->format)) return;
    // The source holds all levels of the range packed together, while texture memory receives only
    // the kept ones. The readable range is therefore checked against `all` and the destination
    // against `kept`.
    uint32_t all =
        rangeBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, GR_MIPMAPLEVELMASK_BOTH);
    uint32_t kept = rangeBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    // A download that does not fit entirely in texture memory, or whose texels are not readable,
    // writes nothing.
    if (uint64_t(start) + kept > kGlideTextureMemoryBytes) return;
    if (!space32::contains(info->data, all)) return;
    const uint8_t* src = ptr32<uint8_t>(info->data, all);
    Board& b = board();
    uint32_t at = start;
    for (int lod = info->largeLod; lod <= info->smallLod; ++lod) {
        int w = 0, h = 0;
        levelDims(lod, info->aspectRatio, w, h);
        uint32_t bytes = uint32_t(w * h * texelBytes(info->format));
        uint32_t mask = (lod & 1) ? GR_MIPMAPLEVELMASK_ODD : GR_MIPMAPLEVELMASK_EVEN;
        if (evenOdd & mask) {
            std::memcpy(b.texMemory + at, src, bytes);
            at += bytes;
        }
        // The source moves past skipped levels too, whereas `at` moves only after a copy, so kept
        // levels lie next to each other in texture memory.
        src += bytes;
    }
    invalidateTextures(start, kept);
}

void grTexDownloadMipMapLevelPartial(GrChipID_t tmu, FxU32 start, GrLOD_t thisLod, GrLOD_t largeLod,
                                     GrAspectRatio_t aspect, GrTextureFormat_t format, FxU32 evenOdd,
                                     const void* data, int first, int last) {
    trace("grTexDownloadMipMapLevelPartial(%d,%u,%d,%d,%d,%d,%u,%d,%d)", tmu, start, thisLod, largeLod,
          aspect, format, evenOdd, first, last);
    // Passing thisLod as the small end also rejects a level larger than largeLod.
    if (tmu != GR_TMU0 || data == nullptr || !validInfo(thisLod, largeLod, aspect, format)) return;
    int w, h;
    levelDims(thisLod, aspect, w, h);
    // Both row numbers are inclusive, so the highest valid last is h - 1.
    if (first < 0 || last < first || last >= h) return;
    // The level sits after the kept levels above it.
    uint32_t offset = thisLod > largeLod ? rangeBytes(thisLod - 1, largeLod, aspect, format, evenOdd) : 0;
    uint32_t rowBytes = uint32_t(w * texelBytes(format));
    // With 16-bit texels, both masks, largeLod 4, thisLod 5 and square aspect, the level above
    // takes 512 bytes and a row 16. Rows 2 to 3 then go to start + 512 + 32 and take 32 bytes. The
    // 64-bit sum cannot wrap before the size check below.
    uint64_t at = uint64_t(start) + offset + uint64_t(first) * rowBytes;
    uint32_t bytes = uint32_t(last - first + 1) * rowBytes;
    if (at + bytes > kGlideTextureMemoryBytes) return;
    // `data` points at the first row to download.
    std::memcpy(board().texMemory + at, data, bytes);
    invalidateTextures(uint32_t(at), bytes);
}

void grTexDownloadTable(GrChipID_t tmu, GrTexTable_t type, const void* data) {
    trace("grTexDownloadTable(%d,%d)", tmu, type);
    if (tmu != GR_TMU0 || data == nullptr) return;
    Board& b = board();
    // The game sends the same table again and again: only a changed table is keyed anew.
    if (type == GR_TEXTABLE_NCC0 || type == GR_TEXTABLE_NCC1) {
        // packed_data is the same table in another form: the key covers the entries the board reads.
        constexpr size_t kUsed = offsetof(GuNccTable, packed_data);
        if (std::memcmp(&b.ncc[type], data, kUsed) == 0) return;
        std::memcpy(&b.ncc[type], data, sizeof(GuNccTable));
        b.nccKey[type] = tableKey(&b.ncc[type], kUsed);
    } else if (type == GR_TEXTABLE_PALETTE) {
        if (std::memcmp(&b.palette, data, sizeof(GuTexPalette)) == 0) return;
        std::memcpy(&b.palette, data, sizeof(GuTexPalette));
        b.paletteKey = tableKey(&b.palette, sizeof(GuTexPalette));
    }
}

// Selects one of the two loaded tables without copying it. Any other value keeps the previous
// selection.
void grTexNCCTable(GrChipID_t tmu, GrNCCTable_t table) {
    trace("grTexNCCTable(%d,%d)", tmu, table);
    if (tmu == GR_TMU0 && (table == GR_NCCTABLE_NCC0 || table == GR_NCCTABLE_NCC1))
        board().reg.nccSelect = table;
}

// Describes where a texture lies in texture memory; info->data is not read here. A null info or
// another unit leaves the current source alone.
void grTexSource(GrChipID_t tmu, FxU32 start, FxU32 evenOdd, GrTexInfo* info) {
    if (info == nullptr) return;
    trace("grTexSource(%d,%u,%u,{%d,%d,%d,%d})", tmu, start, evenOdd, info->smallLod, info->largeLod,
          info->aspectRatio, info->format);
    if (tmu != GR_TMU0) return;
    Registers& r = board().reg;
    // Cleared before the checks, so a rejected description leaves no valid source instead of the
    // previous one. The other source fields are then stale and mean something only while
    // sourceValid is 1.
    r.sourceValid = 0;
    if (!validInfo(info->smallLod, info->largeLod, info->aspectRatio, info->format)) return;
    uint32_t bytes = rangeBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format, evenOdd);
    if (uint64_t(start) + bytes > kGlideTextureMemoryBytes) return; // draws nothing textured
    r.sourceValid = 1;
    r.sourceAddress = start;
    r.sourceEvenOdd = int32_t(evenOdd);
    r.sourceLarge = info->largeLod;
    r.sourceSmall = info->smallLod;
    r.sourceAspect = info->aspectRatio;
    r.sourceFormat = info->format;
}

// --- Combine, blend, key ---

void grAlphaCombine(GrCombineFunction_t function, GrCombineFactor_t factor, GrCombineLocal_t local,
                    GrCombineOther_t other, FxBool invert) {
    trace("grAlphaCombine(%d,%d,%d,%d,%d)", function, factor, local, other, invert);
    Registers& r = board().reg;
    r.alphaFunction = function;
    r.alphaFactor = factor;
    r.alphaLocal = local;
    r.alphaOther = other;
    r.alphaInvert = invert;
}

void guColorCombineFunction(GrColorCombineFnc_t fnc) {
    trace("guColorCombineFunction(%d)", fnc);
    board().reg.colorCombine = fnc;
}

// Takes components in 0..255, alpha first, and packs them as 0xAARRGGBB: (255, 128, 0, 64) becomes
// 0xFF800040.
void grConstantColorValue4(float a, float r, float g, float b) {
    trace("grConstantColorValue4(%g,%g,%g,%g)", a, r, g, b);
    board().reg.constantColor =
        uint32_t(channel(a)) << 24 | uint32_t(channel(r)) << 16 | uint32_t(channel(g)) << 8 | channel(b);
}

void grAlphaBlendFunction(GrAlphaBlendFnc_t rgbSrc, GrAlphaBlendFnc_t rgbDst, GrAlphaBlendFnc_t alphaSrc,
                          GrAlphaBlendFnc_t alphaDst) {
    trace("grAlphaBlendFunction(%d,%d,%d,%d)", rgbSrc, rgbDst, alphaSrc, alphaDst);
    Registers& r = board().reg;
    r.blendSrc = rgbSrc;
    r.blendDst = rgbDst;
    r.blendAlphaSrc = alphaSrc;
    r.blendAlphaDst = alphaDst;
}

void grChromakeyMode(GrChromakeyMode_t mode) {
    trace("grChromakeyMode(%d)", mode);
    board().reg.chromakeyOn = mode == GR_CHROMAKEY_ENABLE;
}

void grChromakeyValue(GrColor_t value) {
    trace("grChromakeyValue(%u)", value);
    // Drops the top byte, so the key is a 24-bit colour and any alpha the caller passes has no
    // effect.
    board().reg.chromakeyValue = value & 0xFFFFFF;
}

// --- Drawing ---

void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    trace("grDrawTriangle()");
    if (!board().open || !validVertex(a) || !validVertex(b) || !validVertex(c)) return;
    if (gRecorder != nullptr) {
        // The vertices arrive through separate pointers but the recorder takes an array. This one
        // is local, so a recorder must copy whatever it wants to keep.
        const GrVertex v[3] = {*a, *b, *c};
        gRecorder(0, 3, v);
    }
    drawTriangle(*a, *b, *c);
}

// One rejected vertex drops the whole polygon, before the recorder or the board sees any of it.
void grDrawPlanarPolygonVertexList(int n, const GrVertex vlist[]) {
    trace("grDrawPlanarPolygonVertexList(%d)", n);
    if (!board().open || vlist == nullptr || n < 3) return;
    for (int i = 0; i < n; ++i)
        if (!validVertex(&vlist[i])) return;
    if (gRecorder != nullptr) gRecorder(1, n, vlist);
    drawPlanarPolygon(n, vlist);
}

void grDrawLine(const GrVertex* a, const GrVertex* b) {
    trace("grDrawLine()");
    if (!board().open || !validVertex(a) || !validVertex(b)) return;
    if (gRecorder != nullptr) {
        const GrVertex v[2] = {*a, *b};
        gRecorder(2, 2, v);
    }
    drawLine(*a, *b);
}

// Only 565 source pixels are accepted, and stride counts bytes. A region wholly outside the screen
// writes nothing but still returns FXTRUE.
FxBool grLfbWriteRegion(GrBuffer_t dst, FxU32 x, FxU32 y, GrLfbSrcFmt_t fmt, FxU32 w, FxU32 h, FxI32 stride,
                        const void* src) {
    trace("grLfbWriteRegion(%d,%u,%u,%d,%u,%u,%d)", dst, x, y, fmt, w, h, stride);
    flushHeldPair();
    Board& b = board();
    if (fmt != GR_LFB_SRC_FMT_565 || src == nullptr || !b.open) return FXFALSE;
    if (dst != GR_BUFFER_FRONTBUFFER && dst != GR_BUFFER_BACKBUFFER) return FXFALSE;
    uint16_t* target = dst == GR_BUFFER_FRONTBUFFER ? b.buffers[b.front] : b.back();
    // Pixels are stored as given (no dither, no key); the part outside the screen is dropped.
    const auto* bytes = static_cast<const uint8_t*>(src);
    for (FxU32 row = 0; row < h && y + row < FxU32(b.height); ++row) {
        if (x >= FxU32(b.width)) break;
        // Clips the right edge: on a 640-wide screen, x = 600 and w = 100 leave 40 pixels, or 80
        // bytes. The source offset is signed 64-bit, so a negative stride steps backwards through
        // the source.
        FxU32 n = std::min(w, FxU32(b.width) - x);
        std::memcpy(target + (y + row) * b.width + x, bytes + int64_t(row) * stride, n * 2);
    }
    return FXTRUE;
}

// --- Back-ends and tests ---

const uint16_t* glideFrontBuffer() {
    // Draws a held triangle first, so the caller sees every draw made so far. The returned pointer
    // does not follow swaps: after the next one the same memory is the back buffer.
    flushHeldPair();
    return board().buffers[board().front];
}
const uint16_t* glideBackBuffer() {
    flushHeldPair();
    return board().back();
}
int glideScreenWidth() {
    return board().width;
}
int glideScreenHeight() {
    return board().height;
}
void glideSetPresentHook(void (*hook)()) {
    gPresentHook = hook;
}

void glideTraceEnable(bool on) {
    gTraceOn = on;
}
void glideTraceClear() {
    gTrace.clear();
}
// Returns the live list, not a copy, so later traced calls and glideTraceClear change what the
// caller sees.
const std::vector<std::string>& glideTrace() {
    return gTrace;
}

void glideReset() {
    // Discards the held triangle instead of drawing it, and does so before the board is replaced.
    dropHeldPair();
    gRecorder = nullptr;
    gBoard = std::make_unique<Board>();
    // Cached textures came from the old board's texture memory, so they must not outlive it.
    clearTextureCache();
    gTraceOn = false;
    gTrace.clear();
    gPresentHook = nullptr;
    gFailQuery = false;
    gFailWinOpen = false;
}

void glideSimulateFailure(bool queryHardware, bool winOpen) {
    gFailQuery = queryHardware;
    gFailWinOpen = winOpen;
}

// The flag lives in the board, so glideReset puts it back to its default.
void glideUseReferencePipeline(bool on) {
    board().reference = on;
}

const uint8_t* glideTextureMemory() {
    return board().texMemory;
}

void glideSetDrawRecorder(GlideDrawRecorder recorder) {
    gRecorder = recorder;
}

void glideRecordPair(bool begin) {
    if (gRecorder != nullptr) gRecorder(begin ? 3 : 4, 0, nullptr);
}

// When there is no usable texture the view is returned as constructed, so callers need to handle
// that case.
GlideTextureView glideCurrentTexture() {
    const Texture t = currentTexture();
    GlideTextureView v;
    if (t.texels == nullptr) return v;
    v.texels = t.texels;
    v.width = t.width, v.height = t.height, v.stride = t.stride, v.longSide = t.longSide;
    v.hasAlpha = t.hasAlpha;
    return v;
}

const GuNccTable& glideNccTable(int which) {
    // The mask maps any number to one of the two tables: 2 gives table 0 and -1 gives table 1.
    return board().ncc[which & 1];
}

// Needs kGlideTextureMemoryBytes readable bytes. Any texture may have changed, so the whole cache
// is cleared instead of one range. Registers and tables stay as they are.
void glideLoadTextureMemory(const uint8_t* bytes) {
    std::memcpy(board().texMemory, bytes, kGlideTextureMemoryBytes);
    clearTextureCache();
}

// Returns a snapshot that later calls do not change. The values are matched to fields by position,
// so this list must keep the order of GlideDrawState's members. Filtering is reported from the
// magnification filter alone.
GlideDrawState glideDrawState() {
    const Registers& r = board().reg;
    return GlideDrawState{r.colorCombine,     r.alphaFunction,  r.alphaFactor,
                          r.alphaLocal,       r.alphaOther,     r.alphaInvert,
                          r.constantColor,    r.blendSrc,       r.blendDst,
                          r.chromakeyOn != 0, r.chromakeyValue, r.magFilter == GR_TEXTUREFILTER_BILINEAR,
                          r.sourceFormat};
}
