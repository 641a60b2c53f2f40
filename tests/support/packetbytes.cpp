/*
 * Collects a packet's fields as little-endian bytes, then copies them behind an 8-byte header at a
 * primitive buffer's cursor and links the result into an ordering table. The scene supplies that
 * table and buffer. Texture records and their table come from the same arena, so the scene is set
 * up before them: its constructor starts the arena afresh.
 */
#include "support/packetbytes.h"

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/render/primpacket.h"

PacketBytes& PacketBytes::drawMode(uint32_t mode) {
    // The shift binds tighter than the OR, so mode 1 gives 0xE1000228. The mode is not masked.
    return word32(0xE1000208u | mode << 5);
}

PacketBytes& PacketBytes::word32(uint32_t v) {
    // Low byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        body_.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

PacketBytes& PacketBytes::cmd(uint8_t r, uint8_t g, uint8_t b, uint8_t code) {
    body_.insert(body_.end(), {r, g, b, code});
    return *this;
}

PacketBytes& PacketBytes::xy(int16_t x, int16_t y) {
    // The casts keep the bit pattern, so -1 becomes FF FF.
    return half(uint16_t(x)).half(uint16_t(y));
}

PacketBytes& PacketBytes::uv(uint8_t u, uint8_t v, uint16_t after) {
    body_.insert(body_.end(), {u, v});
    return half(after);
}

PacketBytes& PacketBytes::half(uint16_t v) {
    body_.insert(body_.end(), {uint8_t(v), uint8_t(v >> 8)});
    return *this;
}

// The body is left as it was, so one builder can be placed several times.
Addr32 PacketBytes::place(PrimBuffer* buffer, Addr32 entry) const {
    const Addr32 at = buffer->cursor;
    uint8_t* p = ptr32<uint8_t>(at, size());
    wr32(p, size());
    // The body starts after the 8 header bytes that size() counts: the size word, then four bytes
    // this function does not fill itself.
    for (size_t i = 0; i < body_.size(); ++i)
        p[8 + i] = body_[i];
    linkPacket(entry, at);
    primBufferCommit(buffer, size());
    return at;
}

PacketBytes fillRect(uint8_t r, uint8_t g, uint8_t b, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    PacketBytes p;
    p.cmd(r, g, b, 0xF0).half(x).half(y).half(w).half(h);
    return p;
}

PacketScene::PacketScene(uint32_t bytes) {
    // The space is reset before the arena is set up in it, and both come before the first
    // allocation.
    space32::resetScratch();
    memPackInit();
    gameStateReset();
    table = allocScratchOrderingTable();
    clearOrderingTable(table, kOrderingTableEntries);
    buffer = ptr32<PrimBuffer>(memPackAlloc(bytes));
    // The end is measured from the header's own address, so the header takes its share of the
    // bytes asked for.
    buffer->end = addr32(buffer) + bytes;
    primBufferReset(buffer);
}

Addr32 PacketScene::entry(int e) const {
    return orderingEntry(table, e);
}

Addr32 makeTextureRecord(int32_t format, uint32_t textureMemoryStart, int32_t lod, int32_t aspect,
                         const std::vector<uint8_t>& texels) {
    const Addr32 record = memPackAlloc(140 + uint32_t(texels.size()));
    uint8_t* p = ptr32<uint8_t>(record, 140 + uint32_t(texels.size()));
    // Both level-of-detail words get the same value, so the record describes a single level.
    wr32(p + 0, uint32_t(lod));
    wr32(p + 4, uint32_t(lod));
    wr32(p + 8, uint32_t(aspect));
    wr32(p + 12, uint32_t(format));
    // The texels follow the 140-byte head directly; with 8 texel bytes the record takes 148. Bytes
    // 20 to 131 are not written here.
    wr32(p + 16, record + 140);
    wr32(p + 132, uint32_t(texels.size()));
    wr32(p + 136, textureMemoryStart);
    for (size_t i = 0; i < texels.size(); ++i)
        p[140 + i] = texels[i];
    return record;
}

void installTextureTable(const std::vector<Addr32>& records) {
    const Addr32 table = memPackAlloc(4 * uint32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        wr32(ptr32<uint8_t>(table + 4 * uint32_t(i), 4), records[i]);
    gTextureTable = table;
    gTextureCount = uint32_t(records.size());
}
