// Feeds arbitrary bytes as a level image with its header at the start: every word that reads as an
// offset into the image is relocated like a pointer. World records the validation accepts must then be
// walked, animated and drawn without reading or writing out of bounds; any tree must be walked without
// hanging.
#include <cstdint>
#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/render/geometry.h"
#include "game/render/levelanim.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "tools/lib/worldwriter.h"

namespace {

void ignoreLeaf(Addr32) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kHeaderBytes = 136;
    if (size < kHeaderBytes || size > 256 * 1024) return 0;
    space32::resetScratch();
    memPackInit();
    gameStateReset();
    transformRegsReset();
    const uint32_t bytes = uint32_t(size) & ~3u;
    const Addr32 image = memPackAlloc(bytes);
    uint8_t* p = ptr32<uint8_t>(image, bytes);
    std::memcpy(p, data, bytes);
    for (uint32_t at = 0; at < bytes; at += 4)
        if (const uint32_t v = rd32(p + at); v != 0 && v < bytes) wr32(p + at, image + v);

    OrderingTable* table = allocScratchOrderingTable();
    clearOrderingTable(table, kOrderingTableEntries);
    const uint32_t bufferBytes = 256 * 1024;
    PrimBuffer* buffer = ptr32<PrimBuffer>(memPackAlloc(bufferBytes));
    buffer->end = addr32(buffer) + bufferBytes;
    primBufferReset(buffer);
    VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
    CameraState camera{};
    MatrixRecord view{};
    const int16_t eye[3] = {0, 0, 100};
    writeCameraView(&camera, &view, eye, int32_t(data[0]) * 16, 0);

    const auto* level = reinterpret_cast<const LevelHeader*>(p);
    const Addr32 world = rd32(p);
    if (world < image || uint64_t(world) + world::kWorldTreeBytes > uint64_t(image) + bytes) return 0;
    // The walks stay bounded whatever the links say.
    bspForLeavesInSphere(rd32(ptr32<uint8_t>(world, 4)), {0, 0, 0, 500}, ignoreLeaf);
    if (worldTreeValidate(world, image, bytes) != nullptr || bgModelsValidate(level, image, bytes) != nullptr ||
        levelAnimValidate(level, image, bytes) != nullptr)
        return 0;
    updateVertexAnims(level, &camera);
    renderBGModels(level, &camera, buffer, table);
    bspCollectVisibleLeaves(world, &camera, list);
    renderVisibleLeaves(list, world, &camera, buffer, table);
    return 0;
}
