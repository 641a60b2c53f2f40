/*
 * Turns a board configuration into a text report, puts Glide into its starting state and fills in
 * the packet that clears the screen. The report is built piece by piece in one static buffer,
 * which the hardware query then logs. The start state also sets the texture-memory bounds from
 * texture unit 0's address range. The clear packet lives in static 32-bit-addressed memory, and
 * its address is kept in a global for the frame code to link.
 */
#include "game/3dfx/glidestate.h"

#include <cstdarg>
#include <cstdio>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/texmem.h"
#include "game/render/primpacket.h"
#include "platform/glide/glide.h"

Addr32 screenClearPacket = 0;

namespace {

constexpr int kMaxBoards = int(sizeof(GrHwConfiguration::SSTs) / sizeof(GrHwConfiguration::SSTs[0]));

struct Report {
    char text[2048];
    size_t length = 0;

    // The format attribute counts the hidden this pointer as argument 1, so the format is 2 and
    // the variadic values start at 3.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (length >= sizeof text) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + length, sizeof text - length, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text needed, not what fitted. With length 2000, a
        // 100-character piece stores 47 characters and a terminator, and the sum 2100 is cut back
        // to 2047, the terminator's index. Later calls then have one byte of room and add nothing.
        if (n > 0) length += size_t(n);
        if (length >= sizeof text) length = sizeof text - 1;
    }
};
Report gReport;

// Indexed by the board's type number, so the order must match the GR_SSTTYPE values 0 to 3.
constexpr const char* kBoardNames[4] = {"Voodoo", "SST96", "AT3D", "Voodoo2"};

} // namespace

// The result points into the shared static buffer, so the next call overwrites it; copy the text
// to keep it.
const char* formatHardwareReport(const GrHwConfiguration& hw) {
    Report& r = gReport;
    r.length = 0;
    r.text[0] = '\0';
    r.add("\n-----------------\n HARDWARE CONFIGURATION\n-----------------\n");
    r.add("Found %d sub-systems.\n", hw.num_sst);
    // A count beyond the record's boards would read past it: only the boards it holds are listed.
    const int boards = hw.num_sst < 0 ? 0 : (hw.num_sst > kMaxBoards ? kMaxBoards : hw.num_sst);
    for (int i = 0; i < boards; ++i) {
        const auto& sst = hw.SSTs[i];
        r.add("\nsub-system #%d:\n", i);
        if (sst.type >= 0 && sst.type < 4) {
            r.add("\ttype: %s Configuration\n", kBoardNames[sst.type]);
        } else {
            r.add("\ttype: UNKNOWN\n");
        }
        int tmus = 0;
        const GrTMUConfig_t* tmu = nullptr;
        switch (sst.type) {
        case GR_SSTTYPE_VOODOO:
        case GR_SSTTYPE_Voodoo2: {
            const GrVoodooConfig_t& v =
                sst.type == GR_SSTTYPE_VOODOO ? sst.sstBoard.VoodooConfig : sst.sstBoard.Voodoo2Config;
            r.add("\t%d MB RAM\n\tFBI Revision %d\n\tScan line interleave is %s\n", v.fbRam, v.fbiRev,
                  v.sliDetect ? "ON" : "OFF");
            tmus = v.nTexelfx;
            tmu = v.tmuConfig;
            break;
        }
        case GR_SSTTYPE_SST96:
            r.add("\t%d MB RAM\n", sst.sstBoard.SST96Config.fbRam);
            tmus = sst.sstBoard.SST96Config.nTexelfx;
            // This board holds a single texture-unit record rather than an array, hence the limit
            // of one below.
            tmu = &sst.sstBoard.SST96Config.tmuConfig;
            break;
        case GR_SSTTYPE_AT3D:
            r.add("\tRevision %d\n", sst.sstBoard.AT3DConfig.rev);
            break;
        default:
            break;
        }
        // Prints the count as reported, even when fewer units are listed: a Voodoo reporting 3
        // shows 3 here but details only two.
        r.add("\tTMUs present %d:\n", tmus);
        // Only the texture-unit records the board's record holds are listed.
        const int listed =
            tmu == nullptr ? 0
                           : (sst.type == GR_SSTTYPE_SST96 ? (tmus > 1 ? 1 : tmus) : (tmus > 2 ? 2 : tmus));
        for (int t = 0; t < listed; ++t) {
            r.add("\tTMU #%d:\n", t);
            r.add("\t\t%d MB RAM\n", tmu[t].tmuRam);
            r.add("\t\tRevision: %d\n", tmu[t].tmuRev);
        }
    }
    return r.text;
}

void queryGlideHardware(GrHwConfiguration* hwconfig) {
    if (!grSstQueryHardware(hwconfig)) fatalError("main: grSstQueryHardware failed!");
    diagPrintf("%s", formatHardwareReport(*hwconfig));
}

void setGlideStartState() {
    grTexMipMapMode(GR_TMU0, GR_MIPMAP_DISABLE, FXFALSE);
    grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    grDepthMask(FXTRUE);
    grCullMode(GR_CULL_DISABLE);
    grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
    grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                   GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    grTexCombineFunction(GR_TMU1, GR_TEXTURECOMBINE_ZERO);
    grChromakeyMode(GR_CHROMAKEY_ENABLE);
    grChromakeyValue(0);
    grFogMode(GR_FOG_DISABLE);
    textureMemoryStart = grTexMinAddress(GR_TMU0);
    // Starts at the lower bound, so running this again rewinds the position to the beginning of
    // texture memory.
    textureMemoryNext = textureMemoryStart;
    textureMemoryEnd = grTexMaxAddress(GR_TMU0);
}

void prepareScreenClearPacket() {
    // Allocated on the first call only; later calls refill the same packet, so its address stays
    // valid.
    if (screenClearPacket == 0) screenClearPacket = space32::allocStatic(prim::kFillRectSize);
    uint8_t* p = ptr32<uint8_t>(screenClearPacket, prim::kFillRectSize);
    // Word 0 holds 4 until the frame links the packet and writes its real size.
    wr32(p + prim::kSize, 4);
    wr32(p + prim::kNext, prim::kEndOfChain);
    // The command code takes the top byte, leaving the 24 colour bits zero.
    wr32(p + prim::kColour, uint32_t(prim::FillRect) << 24); // black
    wr16(p + 12, 0);
    wr16(p + 14, 0);
    wr16(p + 16, 512);
    wr16(p + 18, 384);
}
