// A golden frame of the demo world: textured floor and walls down a corridor that runs into the fog,
// seen from the start position, walked, emitted and drawn headless by the software board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/camera/camerastate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/render/fogtable.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "platform/glide/glide.h"
#include "tools/lib/arenaimage.h"
#include "support/golden.h"
#include "support/packetbytes.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

// Reviewed by eye against tests/golden/render/world_corridor.png. Regenerate both with
// VUZ_UPDATE_GOLDEN=1 only after looking at the new picture.
constexpr const char* kGoldenHash = "d76f930b1b5265c6";

constexpr uint32_t kHeaderBytes = 256;
constexpr int32_t kPitch = 60; // a little below the horizon

TEST(WorldGolden, CorridorIntoTheFog) {
    glideReset();
    packetTranslatorReset();
    PacketScene s(1024 * 1024);
    transformRegsReset();
    fogReset();
    ASSERT_TRUE(grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT,
                             2, 0));
    setGlideStartState();

    ImageWriter w;
    const uint32_t header = w.place(kHeaderBytes);
    TexturePackWriter pack;
    const DemoWorld demo = writeDemoWorld(w, header, pack);

    const std::string packPath = (std::filesystem::temp_directory_path() / "vuz_world_golden.vfx").string();
    ASSERT_TRUE(writeFileBytes(packPath, pack.file()));
    loadTexturePack(packPath.c_str());
    std::filesystem::remove(packPath);

    const Addr32 image = loadImageInArena(w);
    const uint8_t* h = ptr32<uint8_t>(image, kHeaderBytes);
    ASSERT_EQ(worldTreeValidate(rd32(h + world::kDrawRoot), image, w.size()), nullptr);
    fogFadeUpdate(reinterpret_cast<const LevelHeader*>(h));
    for (int k = 0; k < 3; ++k)
        gTransformRegs.farColor[k] = h[fogfield::kFarColour + k];

    CameraState camera{};
    MatrixRecord view{};
    writeCameraView(&camera, &view, demo.start, demo.heading, kPitch);

    // The clear rectangle in the fog colour, drawn first.
    fillRect(h[fogfield::kFarColour], h[fogfield::kFarColour + 1], h[fogfield::kFarColour + 2], 0, 0, 512, 384)
        .place(s.buffer, s.entry(kOrderingTableEntries - 1));
    VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
    bspCollectVisibleLeaves(rd32(h + world::kDrawRoot), &camera, list);
    EXPECT_GT(list->count, 4u);
    renderVisibleLeaves(list, rd32(h + world::kDrawRoot), &camera, s.buffer, s.table);
    EXPECT_GT(s.buffer->count, 100u);
    drawOrderingTable(s.entry(kOrderingTableEntries - 1));
    grBufferSwap(0);

    expectGoldenFrame("world_corridor", kGoldenHash);
    glideReset();
}

} // namespace
