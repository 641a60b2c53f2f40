/*
 * Checks a loaded hero file before the addresses in it are followed. playerValidateHeroImage works
 * from the outside in, first the ObjectDef, then the PlayerState, then its tables and the lists
 * they point to, so that each step reads only what has been found inside the image. The first
 * failure ends the load through playerRefuseHeroFile.
 */
#include "game/player/playerstate.h"

#include <initializer_list>

#include "game/core/fatal.h"
#include "game/objects/object.h"

namespace {

struct HeroImage {
    const char* path;
    Addr32 begin;
    uint64_t end;

    // The sum is made in 64 bits: an address of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    bool inside(Addr32 at, uint64_t bytes) const { return at >= begin && uint64_t(at) + bytes <= end; }
    [[noreturn]] void fail(const char* what) const { playerRefuseHeroFile(path, what); }
    // An optional table: 0, or `bytes` bytes inside the image.
    void table(Addr32 at, uint64_t bytes, const char* what) const {
        if (at != 0 && !inside(at, bytes)) fail(what);
    }
    void string(Addr32 at, const char* what) const {
        if (at == 0) return;
        for (Addr32 p = at;; ++p) {
            if (!inside(p, 1)) fail(what);
            if (*ptr32<const char>(p) == '\0') return;
        }
    }
    // An optional list of i16 ended by 0.
    void i16List(Addr32 at, const char* what) const {
        if (at == 0) return;
        for (Addr32 p = at;; p += 2) {
            if (!inside(p, 2)) fail(what);
            if (rd16(ptr32<const uint8_t>(p, 2)) == 0) return;
        }
    }
    // The end mark is a single zero word, so 4 bytes are checked first and a full record only once
    // that word is non-zero. A list may thus end in the image's last 4 bytes.
    void attachList(Addr32 at) const {
        if (at == 0) return;
        for (Addr32 p = at;; p += pst::kAttachRecordBytes) {
            if (!inside(p, 4)) fail("an attachment list runs past the end of the file");
            if (rd32(ptr32<const uint8_t>(p, 4)) == 0) return;
            if (!inside(p, pst::kAttachRecordBytes))
                fail("an attachment record runs past the end of the file");
        }
    }
};

} // namespace

// Must not return, since HeroImage::fail is declared noreturn and ends with this call.
void playerRefuseHeroFile(const char* path, const char* what) {
    fatalFileError("Unable to load %s.", path, what);
}

void playerValidateHeroImage(const char* path, Addr32 image, uint32_t size) {
    const HeroImage img{path, image, uint64_t(image) + size};
    if (!img.inside(image, sizeof(ObjectDef))) img.fail("the file is shorter than the hero's ObjectDef");
    const ObjectDef* def = ptr32<const ObjectDef>(image);
    const Addr32 state = def->typeData();
    if (state == 0) img.fail("the hero's ObjectDef has no PlayerState");
    if (!img.inside(state, kPlayerStateBytes)) img.fail("the PlayerState lies outside the file");
    const PlayerState* ps = ptr32<const PlayerState>(state);

    img.table(ps->u32(pst::kLookPose), 3 * 8, "the look-pose list lies outside the file");
    // A negative count has to be refused here: -1 widened and doubled becomes 2^64 - 2, which
    // would wrap the sum in inside() to just below the table's address and pass.
    const int32_t steps = ps->i16(pst::kSpeedSteps);
    if (steps < 0) img.fail("the number of speed steps is negative");
    for (uint32_t off : {pst::kSpeedTable, pst::kJumpTable, pst::kThresholdTable})
        img.table(ps->u32(off), 2 * uint64_t(steps), "a speed table lies outside the file");

    img.i16List(ps->u32(pst::kIdleWeights), "the idle weights run past the end of the file");
    img.table(ps->u32(pst::kTrailBuffer), pst::kTrailBufferBytes, "the trail buffer lies outside the file");
    const uint32_t anims = def->animCount();
    img.table(ps->u32(pst::kAnimRates), 2 * uint64_t(anims), "the animation rates lie outside the file");
    img.table(ps->u32(pst::kEyeStrings), 4 * uint64_t(anims), "the eye strings lie outside the file");
    img.table(ps->u32(pst::kAttachLists), 4 * uint64_t(anims), "the attachment lists lie outside the file");
    // The address arrays were checked above, so their entries can be read here; an entry of 0 is
    // skipped.
    for (uint32_t a = 0; a < anims; ++a) {
        if (const Addr32 eyes = ps->u32(pst::kEyeStrings))
            img.string(rd32(ptr32<const uint8_t>(eyes + 4 * a, 4)),
                       "an eye string runs past the end of the file");
        if (const Addr32 lists = ps->u32(pst::kAttachLists))
            img.attachList(rd32(ptr32<const uint8_t>(lists + 4 * a, 4)));
    }
}
