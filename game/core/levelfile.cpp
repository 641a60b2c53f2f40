/*
 * Loads whole files into the arena and makes them usable in place. Relocatable images are
 * bounds-checked first, then each word their table lists has a base address added, then the image
 * is moved over its header or out to a destination. Texture packs are walked once for faults and a
 * second time to fill the global texture table and hand out texture memory. A file that fails a
 * check ends the program through refuse, so code after a check relies on what it established. The
 * loaders share the arena's current level in gMemPack and the texture memory cursor
 * textureMemoryNext.
 */
#include "game/core/levelfile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/levelcheck.h"
#include "game/core/mempack.h"
#include "game/core/texmem.h"
#include "platform/glide/glide.h"
#include "platform/sys/files.h"

// Arena address of gTextureCount words, each the address of a texture record inside the loaded
// pack; the pack must therefore stay in the arena as long as the table is used.
Addr32 gTextureTable;
uint32_t gTextureCount;

namespace {

constexpr const char* kUnableToLoad = "Unable to load %s.";
constexpr uint32_t kPage = 0x200000; // texture memory is handed out in 2 MB pages
constexpr int32_t kLodMax = 8;       // 1 x 1
constexpr int32_t kAspectMax = 6;    // 1:8
constexpr int32_t kYiq422 = 1;
constexpr int32_t kYiqPatchLodLimit = 7; // smallest level 4 x 4 or larger

// Ends with the loader's message, saying what is wrong with the file.
[[noreturn]] void refuse(const char* path, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void refuse(const char* path, const char* format, ...) {
    // vsnprintf cuts a longer reason to 199 characters and still ends it with a zero.
    char reason[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    fatalFileError(kUnableToLoad, path, reason);
}

// Reads the whole file into the arena; `size` gets its exact length.
Addr32 readFile(const char* path, uint32_t* size) {
    std::string why;
    std::FILE* f = sysFileOpen(path, "rb", &why);
    if (f == nullptr) refuse(path, "cannot open: %s", why.c_str());
    // Stays -1 when the seek fails, so the test below catches a failed seek and a failed ftell
    // alike.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || uint64_t(length) > UINT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        refuse(path, "cannot take the file's size");
    }
    const auto n = uint32_t(length);
    // Past the arena's block the allocation itself would end the game without naming the file.
    const uint64_t room = uint64_t(gMemPack.base) + kMemPackBlockSize - gMemPack.marks[gMemPack.level].next;
    // The 3 spare bytes cover rounding the size up to whole words: a 5-byte file takes 8. The sum
    // is made in 64 bits, so a size near 4 GB cannot wrap and pass.
    if (uint64_t(n) + 3 > room) {
        std::fclose(f);
        refuse(path, "%u bytes do not fit the %llu bytes left in the arena", n,
               static_cast<unsigned long long>(room));
    }
    const Addr32 buffer = memPackAlloc(n);
    if (gMemPack.marks[gMemPack.level].free < 0) diagPrintf("%s: loaded into the arena's reserve\n", path);
    const size_t got = n == 0 ? 0 : std::fread(ptr32<uint8_t>(buffer, n), 1, n, f);
    std::fclose(f);
    // A short read would leave the tail of the buffer holding whatever the arena had there before.
    if (got != n) refuse(path, "read %zu of %u bytes", got, n);
    *size = n;
    return buffer;
}

// The checked shape of a relocatable file in the arena.
struct ImageLayout {
    uint32_t count;
    uint32_t headerBytes;
    uint32_t imageBytes; // the image part, rounded up to whole words as the arena holds it
};

// Validates a relocatable file read at `buffer`: the table and header lie in the file, every
// listed word lies in the image, no word is listed twice, and every listed word holds an offset
// inside the image. Nothing is written.
ImageLayout checkImage(const char* path, Addr32 buffer, uint32_t fileSize) {
    if (fileSize == 0) refuse(path, "the file is empty");
    if (fileSize < 4) refuse(path, "%u bytes: no relocation count", fileSize);
    const uint8_t* file = ptr32<uint8_t>(buffer, fileSize);
    ImageLayout l{};
    l.count = rd32(file);
    // In 64 bits, since a damaged count times 4 could wrap to a small number and pass.
    const uint64_t tableEnd = 4 + uint64_t(l.count) * 4;
    if (tableEnd > fileSize)
        refuse(path, "%u relocations run past the end of the %u-byte file", l.count, fileSize);
    // The count word and the table together fill whole blocks of 512 words. 511 relocations make
    // 512 words and a 2048-byte header; 512 relocations need one word more, so the header becomes
    // 4096 bytes.
    const uint64_t header = ((uint64_t(l.count) + 512) / 512) * 512 * 4;
    if (header > fileSize)
        refuse(path, "%u bytes, shorter than its %llu-byte header", fileSize,
               static_cast<unsigned long long>(header));
    if (header == fileSize) refuse(path, "no image after the %u-byte header", fileSize);
    l.headerBytes = uint32_t(header);
    // The header is a multiple of 4, so rounding the file size rounds the image: a 2053-byte file
    // with a 2048-byte header gives 8 image bytes.
    l.imageBytes = ((fileSize + 3) & ~3u) - l.headerBytes;

    const uint8_t* image = file + l.headerBytes;
    std::vector<uint32_t> words;
    words.reserve(l.count);
    for (uint32_t i = 0; i < l.count; ++i) {
        // The low two bits are dropped just as relocatePointers drops them, so the word checked is
        // the word later written.
        const uint32_t at = rd32(file + 4 + 4 * uint64_t(i)) & ~3u;
        if (uint64_t(at) + 4 > l.imageBytes)
            refuse(path, "relocation %u names offset %u, outside the %u-byte image", i, at, l.imageBytes);
        // An offset of 0 passes and becomes the image's own start. A pointer meant to stay 0 has
        // to be left out of the table, since relocation adds the base to whatever is listed.
        const uint32_t value = rd32(image + at);
        if (value >= l.imageBytes)
            refuse(path, "relocation %u: the word at %u holds %u, outside the %u-byte image", i, at, value,
                   l.imageBytes);
        words.push_back(at);
    }
    // Sorting puts equal offsets side by side. A word listed twice would get the base twice: 0x10
    // with base 0x1000 would end as 0x2010 instead of 0x1010.
    std::sort(words.begin(), words.end());
    const auto twice = std::adjacent_find(words.begin(), words.end());
    if (twice != words.end()) refuse(path, "the word at %u is named twice", *twice);
    return l;
}

const uint32_t* tableOf(Addr32 buffer, const ImageLayout& l) {
    return ptr32<const uint32_t>(buffer + 4, l.count);
}

} // namespace

Addr32 loadFile(const char* path) {
    uint32_t size = 0;
    return readFile(path, &size);
}

// `image` is where the words lie now and `base` is where the image will lie when used, so pointers
// can be set before the move. Nothing is checked here, and a second run over the same words would
// add the base again.
void relocatePointers(uint32_t count, const uint32_t* offsets, Addr32 image, Addr32 base) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* word = ptr32<uint8_t>(image + (rd32(offsets + i) & ~3u), 4);
        wr32(word, rd32(word) + base);
    }
}

namespace {

// Loads and relocates an image (see loadRelocatable).
Addr32 loadImage(const char* path) {
    uint32_t fileSize = 0;
    const Addr32 buffer = readFile(path, &fileSize);
    const ImageLayout l = checkImage(path, buffer, fileSize);
    // Pointers get the buffer's address: the image starts there once it is moved down.
    relocatePointers(l.count, tableOf(buffer, l), buffer + l.headerBytes, buffer);
    // The move overwrites the relocation table, which is why relocation comes first. Source and
    // destination overlap when the image is longer than its header, hence memmove.
    std::memmove(ptr32<uint8_t>(buffer, l.imageBytes), ptr32<uint8_t>(buffer + l.headerBytes, l.imageBytes),
                 l.imageBytes);
    // With the image moved down, the buffer's last headerBytes are spare and go back to the arena.
    memPackShrink(l.headerBytes);
    return buffer;
}

} // namespace

// Only the relocation table is checked here; unlike loadObjectFile, this does not run the check of
// the records themselves.
Addr32 loadRelocatable(const char* path) {
    return loadImage(path);
}

Addr32 loadObjectFile(const char* path) {
    const Addr32 image = loadImage(path);
    // The image's size is taken from the arena's mark, which is right only while the image is the
    // last allocation at this level.
    levelCheckOrRefuse(path, "ObjectDef", image, gMemPack.marks[gMemPack.level].next - image);
    return image;
}

// The file is read into a temporary arena level that the pop releases; only the image is copied
// out. The caller must provide room for it at `dest`, and the pointers are made for that address.
Addr32 loadRelocatableTo(const char* path, Addr32 dest) {
    memPackPush();
    uint32_t fileSize = 0;
    const Addr32 buffer = readFile(path, &fileSize);
    const ImageLayout l = checkImage(path, buffer, fileSize);
    relocatePointers(l.count, tableOf(buffer, l), buffer + l.headerBytes, dest);
    // The copy uses the unrounded size so no byte past the image's end is written at `dest`, while
    // lastSize below reports the rounded one: 5 bytes copied, 8 reported.
    const uint32_t exact = fileSize - l.headerBytes;
    std::memmove(ptr32<uint8_t>(dest, exact), ptr32<uint8_t>(buffer + l.headerBytes, exact), exact);
    gMemPack.lastSize = l.imageBytes;
    memPackPop();
    return dest;
}

// Moves a block whose pointers are already addresses within it. The words at 12 and 28 are
// pointers, the first to a table of `count` entry pointers, and each entry has pointers at bytes
// 4, 20, 28 and 32. None is tested for 0, and a shared entry would be shifted twice, so entries
// must be distinct. Returns `src`, the old address.
Addr32 relocateBlock(Addr32 dest, Addr32 src, uint32_t size) {
    // Read before the move, which may overwrite `src` when the two blocks overlap.
    const int16_t count = rdI16(ptr32<uint8_t>(src + 8, 2));
    std::memmove(ptr32<uint8_t>(dest, size), ptr32<uint8_t>(src, size), size);
    const uint32_t delta = dest - src; // wraps: adding it moves a pointer from src's block to dest's
    // Returns the shifted pointer, so the walk goes on in the new copy. From 0x5000 to 0x1000 the
    // delta is 0xFFFFC000, and 0x5020 becomes 0x1020.
    auto rebase = [delta](Addr32 at) {
        uint8_t* word = ptr32<uint8_t>(at, 4);
        wr32(word, rd32(word) + delta);
        return rd32(word);
    };
    const Addr32 table = rebase(dest + 12);
    rebase(dest + 28);
    for (int32_t k = 0; k < count; ++k) {
        const Addr32 entry = rebase(table + 4 * uint32_t(k));
        for (uint32_t w : {1u, 5u, 7u, 8u}) rebase(entry + 4 * w);
    }
    return src;
}

// Level 0 has a long side of 256 and each level halves it. Aspect 3 is square, lower values are
// wider and higher ones taller: level 2 with aspect 1 is 64 x 16. On false the outputs are left
// untouched.
bool textureLevelSize(int32_t lod, int32_t aspect, uint32_t* width, uint32_t* height) {
    if (lod < 0 || lod > kLodMax || aspect < 0 || aspect > kAspectMax) return false;
    const uint32_t longSide = 256u >> lod;
    const int32_t shift = aspect < 3 ? 3 - aspect : aspect - 3;
    // Narrow shapes run out of bits at small levels: level 7 with aspect 0 shifts 2 right by 3,
    // and the short side is held at 1.
    const uint32_t shortSide = std::max(1u, longSide >> shift);
    *width = aspect <= 3 ? longSide : shortSide;
    *height = aspect <= 3 ? shortSide : longSide;
    return true;
}

bool textureFormatValid(int32_t format) {
    return (format >= 0 && format <= 5) || (format >= 8 && format <= 14);
}

// Sums the levels from largeLod, the bigger picture with the smaller number, to smallLod. Levels 6
// to 8, square, in a format of 8 or above: (16 + 4 + 1) x 2 = 42 bytes. 0 means the arguments are
// invalid.
uint32_t textureTexelBytes(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format) {
    if (!textureFormatValid(format) || smallLod < largeLod) return 0;
    const uint32_t texel = format >= 8 ? 2 : 1;
    uint32_t total = 0;
    for (int32_t lod = largeLod; lod <= smallLod; ++lod) {
        uint32_t w = 0, h = 0;
        if (!textureLevelSize(lod, aspect, &w, &h)) return 0;
        total += w * h * texel;
    }
    return total;
}

namespace {

// Walks the pack's records without writing anything; ends the program on the first fault.
void checkTexturePack(const char* path, Addr32 pack, uint32_t fileSize) {
    if (fileSize == 0) refuse(path, "the file is empty");
    if (fileSize < 4) refuse(path, "%u bytes: no texture count", fileSize);
    const uint8_t* file = ptr32<uint8_t>(pack, fileSize);
    const uint32_t count = rd32(file);
    uint64_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // The header must lie in the file before its fields are read; `at` is 64 bits wide so that
        // a huge texel count cannot wrap the position.
        if (at + texrec::kHeaderBytes > fileSize)
            refuse(path, "texture %u of %u: its header runs past the end of the file", i, count);
        const uint8_t* rec = file + at;
        const int32_t small = rdI32(rec + texrec::kSmallLod), large = rdI32(rec + texrec::kLargeLod);
        const int32_t aspect = rdI32(rec + texrec::kAspect), format = rdI32(rec + texrec::kFormat);
        const uint32_t texels = rd32(rec + texrec::kTexelBytes);
        if (small < 0 || small > kLodMax || large < 0 || large > small)
            refuse(path, "texture %u: levels of detail %d to %d outside the board's range", i, large, small);
        if (aspect < 0 || aspect > kAspectMax)
            refuse(path, "texture %u: aspect %d outside the board's range", i, aspect);
        if (!textureFormatValid(format)) refuse(path, "texture %u: unknown texel format %d", i, format);
        if (at + texrec::kHeaderBytes + texels > fileSize)
            refuse(path, "texture %u: %u texel bytes run past the end of the file", i, texels);
        const uint32_t needed = textureTexelBytes(small, large, aspect, format);
        // Surplus texel bytes are accepted, and the step to the next record uses the stored count,
        // as loadTexturePack does.
        if (texels < needed)
            refuse(path, "texture %u: %u texel bytes, its levels need %u", i, texels, needed);
        at += texrec::kHeaderBytes + texels;
    }
}

GrTexInfo texInfoOf(Addr32 record, const uint8_t* rec) {
    GrTexInfo info{};
    info.smallLod = GrLOD_t(rdI32(rec + texrec::kSmallLod));
    info.largeLod = GrLOD_t(rdI32(rec + texrec::kLargeLod));
    info.aspectRatio = GrAspectRatio_t(rdI32(rec + texrec::kAspect));
    info.format = GrTextureFormat_t(rdI32(rec + texrec::kFormat));
    info.data = record + texrec::kHeaderBytes;
    return info;
}

} // namespace

// Each call replaces the table and count, but texture memory continues from textureMemoryNext, so
// textures go after those already placed.
void loadTexturePack(const char* path) {
    uint32_t fileSize = 0;
    const Addr32 pack = readFile(path, &fileSize);
    checkTexturePack(path, pack, fileSize);
    const uint32_t count = rd32(ptr32<uint8_t>(pack, 4));
    gTextureCount = count;
    gTextureTable = memPackAlloc(count * 4);
    uint8_t* table = ptr32<uint8_t>(gTextureTable, count);

    Addr32 record = pack + 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* rec = ptr32<uint8_t>(record, texrec::kHeaderBytes);
        const uint32_t texels = rd32(rec + texrec::kTexelBytes);
        const Addr32 next = record + texrec::kHeaderBytes + texels;
        // Entered before the fit test, so a texture skipped for lack of room keeps its index and
        // is marked with kNoTextureMemory.
        wr32(table + 4 * i, record);
        wr32(rec + texrec::kData, record + texrec::kHeaderBytes);
        wr32(rec + texrec::kTexMemAddress, texrec::kNoTextureMemory);
        GrTexInfo info = texInfoOf(record, rec);
        const uint32_t size = grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info);
        if (uint64_t(textureMemoryNext) + size >= textureMemoryEnd) {
            record = next; // does not fit: no memory for this one, the next may be smaller
            continue;
        }
        // A texture may not straddle two pages. At 0x1FF000 with size 0x2000 it would end at
        // 0x201000, so it starts at 0x200000 instead. An end exactly on the boundary counts as
        // crossing too.
        if ((textureMemoryNext & ~(kPage - 1)) != ((textureMemoryNext + size) & ~(kPage - 1))) {
            textureMemoryNext = (textureMemoryNext & ~(kPage - 1)) + kPage;
            if (uint64_t(textureMemoryNext) + size > textureMemoryEnd) break;
        }
        // Done before the download, which sends these bytes to the board. A smallest level of 6 or
        // lower holds at least 4 one-byte texels even at 1:8, so t[2] lies within the texture's
        // data.
        if (info.format == kYiq422 && info.smallLod < kYiqPatchLodLimit) {
            uint8_t* t = rec + texrec::kHeaderBytes;
            t[1] = t[0];
            t[2] = t[0];
        }
        wr32(rec + texrec::kTexMemAddress, textureMemoryNext);
        grTexDownloadMipMap(GR_TMU0, textureMemoryNext, GR_MIPMAPLEVELMASK_BOTH, &info);
        textureMemoryNext += size;
        record = next;
    }
}
