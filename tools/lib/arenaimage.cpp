/*
 * Copies the built image into one arena block and then rewrites its pointer fields there, so the
 * writer's own bytes stay unrelocated.
 */
#include "tools/lib/arenaimage.h"

#include <cstring>

#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "tools/lib/imagewriter.h"

Addr32 loadImageInArena(const ImageWriter& image) {
    const uint32_t size = image.size();
    const Addr32 at = memPackAlloc(size);
    std::memcpy(ptr32<uint8_t>(at, size), image.image().data(), size);
    relocatePointers(uint32_t(image.relocations().size()), image.relocations().data(), at, at);
    return at;
}
