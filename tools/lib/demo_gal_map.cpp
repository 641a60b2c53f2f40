#include "tools/lib/demo_gal_map.h"

#include <algorithm>
#include <vector>

#include "game/objects/object.h"
#include "game/scripts/common/scriptdata.h"
#include "tools/lib/demo_kit.h"

namespace {

// A piece's type as the gallery makes it (a box model, zero type data), for the pieces placed here.
uint32_t pieceType(ScriptLevelWriter& lv, const char* name, uint32_t colour) {
    return lv.type(demoGalleryPieceType({name}, colour));
}

// The pair of level-choice televisions: JUMP in front of the chosen one loads its level, and the first
// of a pair starts chosen. This one stands as the second of a group with the piece before it (whose
// placement comes just before its own), so that it is never chosen while the walk holds no stick to the
// right: the tally's ENTER (a JUMP to the menus) leaves it be.
uint32_t placeTemptv(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) {
    const uint32_t tv = lv.place(pieceType(lv, "temptv__", 0x2060A0E0), at[0], at[1], at[2]);
    lv.group({tv - uint32_t(sizeof(Placement)), tv});
    return tv;
}

// The lock door, beside the walk: its block names the torch placed just before it (placements are laid
// out one after another), and it swings open once that torch is lit.
uint32_t placeLockDoor(ScriptLevelWriter& lv, const std::array<int16_t, 3>& at) {
    const uint32_t door = lv.place(pieceType(lv, "lkdoor__", 0x20A06040), at[0], at[1], at[2]);
    const uint32_t torch = door - uint32_t(sizeof(Placement));
    constexpr int16_t kSwingForward = 1, kTorches = 1;
    lv.params(door, ParamBlock().u32(0).i16(kSwingForward).i16(kTorches).ptr(torch));
    return door;
}

} // namespace

DemoLevelFiles demoGalMapFiles() {
    static const std::vector<DemoGalleryPiece> pieces = {
        {"markey__"},
        // A speaker of the sound-option screen without its button: it shows the effects channel's
        // switch and volume and takes no keys.
        {"speaker_"},
        {"qmark___"},
        {.type = "temptv__", .place = placeTemptv},
        // The torch stands on the walk's line, so that the camera behind the hero comes to look at it.
        {.type = "lktorch_", .onWalk = true},
        {.type = "lkdoor__", .place = placeLockDoor},
    };
    return demoGalleryFiles(kDemoGalMapLevel, "map_____", pieces);
}

int32_t demoGalMapLockState(Object* obj) {
    return scriptData<LockData>(obj).state;
}

std::string demoGalMapWalkScript() {
    std::vector<DemoKeyHold> holds = {{"0x0D", kDemoGalleryEnterFrame, kDemoGalleryEnterFrame + 2}};
    for (uint32_t f = kDemoGalleryWalkFrom; f < kDemoGalleryToTvUntil; f += kDemoGalMapRepressEvery)
        holds.push_back({"W", f == kDemoGalleryWalkFrom ? f : f + 1, std::min(f + kDemoGalMapRepressEvery, kDemoGalleryToTvUntil)});
    return demoKeyScript("# The map-theme gallery: down the corridor past each of its pieces to its end, UP pressed again\n"
                         "# after each hold of a lighting torch.\n",
                         holds);
}
