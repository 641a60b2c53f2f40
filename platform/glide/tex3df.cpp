// The 3DF texture file reader: a four-line text header, the format's table (NCC or palette), then the
// texels of every mip level, largest first, 16-bit texels big-endian.
#include "platform/glide/board.h"
#include "platform/sys/files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace glideboard;

namespace {

struct FormatName {
    const char* name;
    GrTextureFormat_t format;
};
// The header's format line must equal one of these names exactly: case counts, and a trailing
// blank makes the format unknown.
constexpr FormatName kFormats[] = {
    {"rgb332", GR_TEXFMT_RGB_332},
    {"yiq", GR_TEXFMT_YIQ_422},
    {"a8", GR_TEXFMT_ALPHA_8},
    {"i8", GR_TEXFMT_INTENSITY_8},
    {"ai44", GR_TEXFMT_ALPHA_INTENSITY_44},
    {"p8", GR_TEXFMT_P_8},
    {"argb8332", GR_TEXFMT_ARGB_8332},
    {"ayiq8422", GR_TEXFMT_AYIQ_8422},
    {"rgb565", GR_TEXFMT_RGB_565},
    {"argb1555", GR_TEXFMT_ARGB_1555},
    {"argb4444", GR_TEXFMT_ARGB_4444},
    {"ai88", GR_TEXFMT_ALPHA_INTENSITY_88},
    {"ap88", GR_TEXFMT_AP_88},
};

struct AspectName {
    int w, h;
    GrAspectRatio_t aspect;
};
constexpr AspectName kAspects[] = {
    {8, 1, GR_ASPECT_8x1}, {4, 1, GR_ASPECT_4x1}, {2, 1, GR_ASPECT_2x1}, {1, 1, GR_ASPECT_1x1},
    {1, 2, GR_ASPECT_1x2}, {1, 4, GR_ASPECT_1x4}, {1, 8, GR_ASPECT_1x8},
};

// A longer line ends the read as failed, so a binary file without line feeds is not gathered whole
// into a string.
constexpr size_t kMaxLine = 80;
constexpr long kMaxFileBytes = 1 << 22; // far above the largest texture (256 x 256 x 2 with all levels)

bool isNcc(int format) {
    return format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422;
}
bool isPalette(int format) {
    return format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88;
}
// Bytes the table takes between the header and the texels. An NCC table is 40 words of 16 bits (16
// Y, 12 I, 12 Q), so 80 bytes; a palette is 256 words of 32 bits, so 1024.
size_t tableBytes(int format) {
    return isNcc(format) ? 40 * 2 : isPalette(format) ? 256 * 4 : 0;
}

// Turns a side length from the header into its lod number, or -1 when no level has that size. The
// loop relies on lod numbers rising as sizes fall, from GR_LOD_256 up to GR_LOD_1.
int lodOfSize(long size) {
    for (int lod = GR_LOD_256; lod <= GR_LOD_1; ++lod)
        if (lodSize(lod) == size) return lod;
    return -1;
}

// Why the last gu3dfGetInfo or gu3dfLoad failed. Both clear it on entry, so it is empty after a
// success.
std::string gFailure;

// Keeps why a read failed; false.
bool fail(std::string why) {
    gFailure = std::move(why);
    return false;
}

struct Parsed {
    Gu3dfHeader header;
    size_t dataOffset; // of the table, then the texels
};

// Reads the whole file into `bytes`. An empty file counts as a failure, and once the file is open
// every path reaches the fclose below before returning.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    if (path == nullptr) return fail("no file name");
    std::string why;
    std::FILE* f = sysFileOpen(path, "rb", &why); // game paths: backslashes, any case
    if (f == nullptr) return fail("cannot open: " + why);
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (!ok) why = "cannot take the file's size";
    // Checked before the resize, so an oversized file costs no allocation.
    if (ok && size > kMaxFileBytes) {
        ok = false;
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    }
    if (ok) {
        bytes.resize(size_t(size));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        ok = got == bytes.size();
        if (!ok) why = "read " + std::to_string(got) + " of " + std::to_string(size) + " bytes";
    }
    std::fclose(f);
    if (!ok) return fail(why);
    if (bytes.empty()) return fail("the file is empty");
    return true;
}

// Next line (without its line feed) from `at`; false when no line feed comes within kMaxLine bytes.
bool nextLine(const std::vector<uint8_t>& b, size_t& at, std::string& line) {
    line.clear();
    while (at < b.size() && line.size() <= kMaxLine) {
        char c = char(b[at++]);
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line.push_back(c);
    }
    return false;
}

// Two decimal numbers after `prefix`, separated by blanks, and nothing else.
bool twoNumbers(const std::string& line, const char* prefix, long& a, long& b) {
    size_t n = std::strlen(prefix);
    if (line.compare(0, n, prefix) != 0) return false;
    const char* p = line.c_str() + n;
    char* end;
    // Reads one number and moves p past it. The digit test comes first because strtol alone would
    // also take a sign, or give 0 for no number at all; so "-1" is refused.
    auto number = [&](long& out) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        out = std::strtol(p, &end, 10);
        p = end;
        return true;
    };
    if (!number(a) || !number(b)) return false;
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0';
}

// Takes the four header lines in their fixed order, `at` moving past each one. After the fourth it
// stands on the first byte of the table or, for formats without one, of the texels.
bool parseHeader(const std::vector<uint8_t>& b, Parsed& out) {
    size_t at = 0;
    std::string line;
    // Only the first five characters are compared, so any version number is accepted.
    if (!nextLine(b, at, line) || line.compare(0, 5, "3df v") != 0)
        return fail("not a 3DF texture file: its first line is not \"3df v...\"");
    if (!nextLine(b, at, line)) return fail("the header is cut short before its format line");
    int format = -1;
    for (const FormatName& f : kFormats)
        if (line == f.name) format = f.format;
    if (format < 0) return fail("unknown texel format \"" + line + "\"");
    long smallest, largest, w, h;
    if (!nextLine(b, at, line) || !twoNumbers(line, "lod range:", smallest, largest))
        return fail("the header has no \"lod range:\" line");
    if (!nextLine(b, at, line) || !twoNumbers(line, "aspect ratio:", w, h))
        return fail("the header has no \"aspect ratio:\" line");
    int smallLod = lodOfSize(smallest), largeLod = lodOfSize(largest);
    // Lod numbers run against sizes: "lod range: 1 256" gives smallLod GR_LOD_1 and largeLod
    // GR_LOD_256, and the first must not be the lower number. Equal sizes pass and mean a single
    // level.
    if (smallLod < 0 || largeLod < 0 || smallLod < largeLod)
        return fail("lod range " + std::to_string(smallest) + " " + std::to_string(largest) +
                    " is not two sizes from 1 to 256, the smaller first");
    int aspect = -1;
    for (const AspectName& a : kAspects)
        if (a.w == w && a.h == h) aspect = a.aspect;
    if (aspect < 0)
        return fail("aspect ratio " + std::to_string(w) + " " + std::to_string(h) +
                    " is not one of 8 1 to 1 8");
    int width, height;
    levelDims(largeLod, aspect, width, height);
    out.header = Gu3dfHeader{FxU32(width), FxU32(height), smallLod, largeLod, aspect, format};
    out.dataOffset = at;
    return true;
}

// Sums the texels of every level from the largest to the smallest, without the table. A square
// 8-bit texture with levels 4, 2 and 1 takes 16 + 4 + 1 = 21 bytes.
uint32_t texelBytesOf(const Gu3dfHeader& h) {
    uint32_t total = 0;
    for (int lod = h.large_lod; lod <= h.small_lod; ++lod) {
        int w, hh;
        levelDims(lod, h.aspect_ratio, w, hh);
        total += uint32_t(w * hh * texelBytes(h.format));
    }
    return total;
}

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Sign-extends the low 9 bits: the left shift brings bit 8 to the top and drops what lay above it,
// and the right shift copies it back down. 0x1FF becomes -1, 0x0FF stays 255.
int16_t signed9(uint16_t v) {
    return int16_t(int16_t(uint16_t(v << 7)) >> 7);
}

// Packs three entries with the first in the highest field. The masks matter for negative entries,
// whose sign bits would otherwise spill over the neighbouring fields: {-1, 0, 1} gives 0x7FC0001.
uint32_t pack9(const int16_t (&e)[3]) {
    return (uint32_t(e[0]) & 0x1FF) << 18 | (uint32_t(e[1]) & 0x1FF) << 9 | (uint32_t(e[2]) & 0x1FF);
}

void readNcc(const uint8_t* p, GuNccTable& t) {
    std::memset(&t, 0, sizeof t);
    for (int i = 0; i < 16; ++i)
        t.yRGB[i] = uint8_t(be16(p + 2 * i));
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) {
            t.iRGB[i][c] = signed9(be16(p + 32 + 2 * (3 * i + c)));
            t.qRGB[i][c] = signed9(be16(p + 56 + 2 * (3 * i + c)));
        }
    // The board-ready form: Y values four to a word, then each I and each Q entry as three 9-bit fields.
    for (int i = 0; i < 4; ++i)
        t.packed_data[i] = uint32_t(t.yRGB[4 * i]) | uint32_t(t.yRGB[4 * i + 1]) << 8 |
                           uint32_t(t.yRGB[4 * i + 2]) << 16 | uint32_t(t.yRGB[4 * i + 3]) << 24;
    for (int i = 0; i < 4; ++i) {
        t.packed_data[4 + i] = pack9(t.iRGB[i]);
        t.packed_data[8 + i] = pack9(t.qRGB[i]);
    }
}

// Shared by both entry points. Its size check is what lets gu3dfLoad read the table and texels
// without bounds tests of its own; extra bytes at the end are ignored.
bool parseFile(const char* filename, std::vector<uint8_t>& bytes, Parsed& parsed) {
    if (!readFile(filename, bytes) || !parseHeader(bytes, parsed)) return false;
    size_t need = parsed.dataOffset + tableBytes(parsed.header.format) + texelBytesOf(parsed.header);
    if (bytes.size() < need)
        return fail("the file is cut short: " + std::to_string(bytes.size()) +
                    " bytes, its header and texels need " + std::to_string(need));
    return true;
}

} // namespace

// Reports the header and the room the texels need, which the caller must provide in info->data
// before gu3dfLoad. `info` is written only on success.
FxBool gu3dfGetInfo(const char* filename, Gu3dfInfo* info) {
    trace("gu3dfGetInfo(%s)", filename ? filename : "null");
    gFailure.clear();
    std::vector<uint8_t> bytes;
    Parsed parsed;
    if (info == nullptr) {
        fail("no info record");
        return FXFALSE;
    }
    if (!parseFile(filename, bytes, parsed)) return FXFALSE;
    info->header = parsed.header;
    info->mem_required = texelBytesOf(parsed.header);
    return FXTRUE;
}

// Expects `info` as gu3dfGetInfo filled it, with data pointing to at least mem_required bytes. It
// reads the file afresh, and every check comes before the first write, so a failure leaves the
// record and the buffer as they were.
FxBool gu3dfLoad(const char* filename, Gu3dfInfo* info) {
    trace("gu3dfLoad(%s)", filename ? filename : "null");
    gFailure.clear();
    std::vector<uint8_t> bytes;
    Parsed parsed;
    if (info == nullptr || info->data == nullptr) {
        fail("no info record or no room for the texels");
        return FXFALSE;
    }
    if (!parseFile(filename, bytes, parsed)) return FXFALSE;
    uint32_t texels = texelBytesOf(parsed.header);
    // The file must be the one the caller sized its buffer for.
    if (std::memcmp(&info->header, &parsed.header, sizeof parsed.header) != 0 ||
        info->mem_required != texels) {
        fail("its header is not the one read before (the file changed)");
        return FXFALSE;
    }
    const uint8_t* p = bytes.data() + parsed.dataOffset;
    if (isNcc(parsed.header.format)) readNcc(p, info->table.nccTable);
    if (isPalette(parsed.header.format))
        for (int i = 0; i < 256; ++i)
            info->table.palette.data[i] = be32(p + 4 * i);
    // Steps over the table to the largest level's texels; adds 0 for formats without a table.
    p += tableBytes(parsed.header.format);
    auto* out = static_cast<uint8_t*>(info->data);
    if (texelBytes(parsed.header.format) == 1) {
        std::memcpy(out, p, texels);
    } else {
        // Swaps each pair, so file bytes 12 34 are stored as 34 12. All levels lie back to back,
        // so one pass covers them.
        for (uint32_t i = 0; i + 1 < texels; i += 2) {
            out[i] = p[i + 1]; // big-endian in the file, little-endian in memory
            out[i + 1] = p[i];
        }
    }
    return FXTRUE;
}

// The pointer goes into gFailure, so it holds only until the next gu3dfGetInfo or gu3dfLoad call;
// copy the text to keep it.
const char* gu3dfFailure() {
    return gFailure.c_str();
}
