/*
 * Checks the text of the hardware report, the fatal path of a failed hardware query, and what the
 * Glide start state leaves behind: its call trace, the texture memory bounds and the screen clear
 * packet. The report tests fill a zeroed configuration by hand and compare the text, including
 * counts larger than the record can hold. The tests that simulate a failure or record calls run
 * between two glideReset calls, so that they neither inherit nor leave Glide state.
 */
#include <gtest/gtest.h>

#include "support/glidestart.h"

#include <cstring>
#include <string>

#include "game/3dfx/glidestate.h"
#include "game/core/texmem.h"
#include "game/render/primpacket.h"
#include "platform/glide/glide.h"
#include "platform/glide/testhooks.h"
#include "support/fatal_trap.h"

namespace {

const std::string kHeader =
    "\n-----------------\n HARDWARE CONFIGURATION\n-----------------\nFound 1 sub-systems.\n"
    "\nsub-system #0:\n";

// Zeroing the whole record makes every field a test leaves unset read as 0 instead of an
// indeterminate value.
GrHwConfiguration oneBoard(GrSstType type) {
    GrHwConfiguration hw;
    std::memset(&hw, 0, sizeof hw);
    hw.num_sst = 1;
    hw.SSTs[0].type = type;
    return hw;
}

TEST(HardwareReport, LinesForEachBoardType) {
    GrHwConfiguration voodoo = oneBoard(GR_SSTTYPE_VOODOO);
    // Each texture unit is given as revision, then RAM: {1, 2} prints as 2 MB RAM and Revision 1.
    // The second pair lies past the unit count of 1 and must not be printed.
    voodoo.SSTs[0].sstBoard.VoodooConfig = {4, 2, 1, FXFALSE, {{1, 2}, {0, 0}}};
    GrHwConfiguration voodoo2 = oneBoard(GR_SSTTYPE_Voodoo2);
    voodoo2.SSTs[0].sstBoard.Voodoo2Config = {8, 3, 2, FXTRUE, {{4, 4}, {5, 2}}};
    GrHwConfiguration sst96 = oneBoard(GR_SSTTYPE_SST96);
    sst96.SSTs[0].sstBoard.SST96Config = {2, 1, {7, 1}};
    GrHwConfiguration at3d = oneBoard(GR_SSTTYPE_AT3D);
    at3d.SSTs[0].sstBoard.AT3DConfig.rev = 5;
    const GrHwConfiguration unknown = oneBoard(7);
    const struct {
        const char* what;
        GrHwConfiguration hw;
        std::string lines;
    } cases[] = {
        {"Voodoo", voodoo,
         "\ttype: Voodoo Configuration\n\t4 MB RAM\n\tFBI Revision 2\n\tScan line interleave is OFF\n"
         "\tTMUs present 1:\n\tTMU #0:\n\t\t2 MB RAM\n\t\tRevision: 1\n"},
        {"Voodoo2", voodoo2,
         "\ttype: Voodoo2 Configuration\n\t8 MB RAM\n\tFBI Revision 3\n\tScan line interleave is ON\n"
         "\tTMUs present 2:\n\tTMU #0:\n\t\t4 MB RAM\n\t\tRevision: 4\n\tTMU #1:\n\t\t2 MB "
         "RAM\n\t\tRevision: 5\n"},
        {"SST96", sst96,
         "\ttype: SST96 Configuration\n\t2 MB RAM\n\tTMUs present 1:\n\tTMU #0:\n\t\t1 MB RAM\n\t\tRevision: "
         "7\n"},
        {"AT3D", at3d, "\ttype: AT3D Configuration\n\tRevision 5\n\tTMUs present 0:\n"},
        {"unknown", unknown, "\ttype: UNKNOWN\n\tTMUs present 0:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatHardwareReport(c.hw), kHeader + c.lines);
    }
}

TEST(HardwareReport, CountsPastTheRecordListOnlyItsBoards) {
    GrHwConfiguration hw = oneBoard(7);
    // The count is printed as given, but the listing must end at sub-system #3, the fourth board.
    hw.num_sst = 1000;
    hw.SSTs[0].sstBoard.VoodooConfig.nTexelfx = 99;
    const std::string text = formatHardwareReport(hw);
    EXPECT_NE(text.find("Found 1000 sub-systems.\n"), std::string::npos);
    EXPECT_NE(text.find("sub-system #3:"), std::string::npos);
    EXPECT_EQ(text.find("sub-system #4:"), std::string::npos);
}

TEST(HardwareReport, TextureUnitCountPastTheRecordListsOnlyItsUnits) {
    GrHwConfiguration hw = oneBoard(GR_SSTTYPE_VOODOO);
    // Five units are claimed and only two are described, so the text says 5 and lists #0 and #1.
    hw.SSTs[0].sstBoard.VoodooConfig = {4, 2, 5, FXFALSE, {{1, 2}, {3, 4}}};
    const std::string text = formatHardwareReport(hw);
    EXPECT_NE(text.find("\tTMUs present 5:\n\tTMU #0:\n\t\t2 MB RAM\n\t\tRevision: 1\n"
                        "\tTMU #1:\n\t\t4 MB RAM\n\t\tRevision: 3\n"),
              std::string::npos);
    EXPECT_EQ(text.find("TMU #2:"), std::string::npos);
}

TEST(HardwareReport, FailedQueryIsFatal) {
    glideReset();
    glideSimulateFailure(true, false);
    GrHwConfiguration hw;
    // hw stays uninitialised on purpose: the query ends in the fatal trap, and only the caught
    // message is read.
    const FatalCaught caught = expectFatal([&] { queryGlideHardware(&hw); });
    EXPECT_EQ(caught.message, "main: grSstQueryHardware failed!");
    glideReset();
}

TEST(GlideStartState, CallsInOrderAndTextureMemoryBounds) {
    glideReset();
    glideTraceEnable(true);
    // A value other than the expected ones, so the checks for 0 prove that the call wrote the
    // bounds.
    textureMemoryStart = textureMemoryNext = textureMemoryEnd = 12345;
    setGlideStartState();
    EXPECT_EQ(glideTrace(), kGlideStartStateTrace);
    EXPECT_EQ(textureMemoryStart, 0u);
    EXPECT_EQ(textureMemoryNext, 0u);
    EXPECT_EQ(textureMemoryEnd, kGlideTextureMemoryBytes);
    glideReset();
}

TEST(GlideStartState, ScreenClearPacketIsABlackFullScreenRectangle) {
    prepareScreenClearPacket();
    const uint8_t* p = ptr32<uint8_t>(screenClearPacket, 20);
    EXPECT_EQ(rd32(p), 4u);
    // The low three bytes are the colour, all 0 for black; the position follows at offsets 12 and
    // 14, the size at 16 and 18.
    EXPECT_EQ(rd32(p + 8), 0xF0000000u);
    EXPECT_EQ(rd16(p + 12), 0u);
    EXPECT_EQ(rd16(p + 14), 0u);
    EXPECT_EQ(rd16(p + 16), 512u);
    EXPECT_EQ(rd16(p + 18), 384u);
}

} // namespace
