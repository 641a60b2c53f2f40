/*
 * Draws a HUD sprite as two flat textured triangles written into the current frame's primitive
 * buffer. Every entry point ends in drawModelSprite; the wrappers differ in where the position
 * comes from and whether the object type is passed in or looked up by the sprite's row. The game
 * state's primBuffer and orderingTable must be set for the frame first, since with either one null
 * nothing is drawn.
 */
#include "game/render/hudsprite.h"

#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/script.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"

int16_t spriteOrderingEntry = 0;

namespace {

constexpr uint8_t kSpriteCommand = prim::FlatTexTri | prim::kRaw; // textured, not colour-modulated

const Model* firstModel(const ObjectDef* def) {
    if (def == nullptr || def->modelTable() == 0) return nullptr;
    const Addr32 m = rd32(ptr32<const uint8_t>(def->modelTable(), 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

// A row outside the table gives null, which firstModel turns into "no model", so a bad row draws
// nothing.
const ObjectDef* rowDef(int32_t row) {
    return row >= 0 && row < kSpawnTableRows ? SpawnTable[row].def : nullptr;
}

// One flat textured triangle: corners (x, y, u, v) over the polygon's texture words.
void writeSpriteTriangle(uint8_t* p, const uint32_t tex[3], const int32_t corner[3][4]) {
    wr32(p + prim::kSize, prim::kFlatTexTriSize);
    wr32(p + prim::kColour, uint32_t(kSpriteCommand) << 24);
    for (int k = 0; k < 3; ++k) {
        // The upper half of each texture word is kept as it is and the low 16 bits are replaced by
        // the new corner's v and u bytes.
        const uint32_t word =
            (tex[k] & 0xFFFF0000u) | uint32_t(corner[k][2] & 0xFF) | uint32_t(corner[k][3] & 0xFF) << 8;
        wr32(p + 12 + 8 * k, packScreenXY(corner[k][0], corner[k][1]));
        wr32(p + 16 + 8 * k, word);
    }
}

} // namespace

void drawModelSprite(int32_t x, int32_t y, const HudSprite* sprite, const ObjectDef* objectDef) {
    GameState* gs = gGameState;
    const Model* model = firstModel(objectDef);
    if (model == nullptr || gs == nullptr || gs->primBuffer == nullptr || gs->orderingTable == nullptr)
        return;
    PrimBuffer* buffer = gs->primBuffer;
    const Addr32 cursor = primBufferClaim(buffer, prim::kRoomLetter);
    if (cursor == 0) return;
    // Must run before the texture words are read, as it may copy another frame's coordinates into
    // the block they come from. A time of -1 arrives as 0xFFFFFFFF and leaves the coordinates
    // alone.
    animUVTableStep(model->uvAnimTable(), uint32_t(sprite->time));
    // Frame f uses polygon 2f, so a model of 7 polygons has frames 0 to 2, on polygons 0, 2 and 4.
    const int32_t half = int32_t(model->polygonCount()) / 2;
    if (sprite->frame < 0 || sprite->frame >= half) return;

    const ModelPolygon* polygon = modelPolygon(model, uint32_t(2 * sprite->frame));
    // Only a textured polygon has a texture block to cut the picture from.
    if (!(polygon->flags() & POLY_TEXTURED)) return;
    const uint8_t* block = ptr32<const uint8_t>(polygon->word(), 12);
    uint32_t tex[3];
    int32_t umin = 255, umax = 0, vmin = 255, vmax = 0;
    for (int k = 0; k < 3; ++k) {
        tex[k] = rd32(block + 4 * k);
        const int32_t u = int32_t(tex[k] & 0xFF), v = int32_t((tex[k] >> 8) & 0xFF);
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    // 512 * 4096 is 2^21, so at scale 4096 a width of 20 gives 20 pixels and a height of 20 gives
    // 15. The product is 64 bits wide because a width of 1024 would already overflow 32.
    const int32_t hw = int32_t((int64_t(sprite->width) * 512 * sprite->scaleX) >> 21);
    const int32_t hh = int32_t((int64_t(sprite->height) * 384 * sprite->scaleY) >> 21);
    const int32_t l = x - hw, r = x + hw, t = y - hh, b = y + hh;
    const int32_t first[3][4] = {{l, t, umin, vmin}, {r, t, umax, vmin}, {r, b, umax, vmax}};
    const int32_t second[3][4] = {{l, t, umin, vmin}, {r, b, umax, vmax}, {l, b, umin, vmax}};

    const Addr32 entry = orderingEntry(gs->orderingTable, spriteOrderingEntry);
    writeSpriteTriangle(ptr32<uint8_t>(cursor, prim::kFlatTexTriSize), tex, first);
    linkPacket(entry, cursor);
    const Addr32 next = cursor + prim::kFlatTexTriSize;
    writeSpriteTriangle(ptr32<uint8_t>(next, prim::kFlatTexTriSize), tex, second);
    linkPacket(entry, next);
    // Both packets lie back to back, so the cursor moves past the two at once.
    buffer->cursor = next + prim::kFlatTexTriSize;
    buffer->count += 2;
}

void drawHudIcon(const HudSprite* sprite, const ObjectDef* objectDef) {
    // Callers keep flags above bit 22 of x: only the low 23 bits, sign-extended, place the sprite.
    const int32_t x = int32_t(uint32_t(sprite->x) << 9) >> 9;
    const int32_t y = int32_t(int64_t(sprite->y) * 384 / 240);
    drawModelSprite(x, y, sprite, objectDef);
}

void drawHudIconByIndex(const HudSprite* sprite) {
    drawHudIcon(sprite, rowDef(sprite->row));
}

void drawHudIconAt(int32_t x, int32_t y, const HudSprite* sprite) {
    drawModelSprite(x, y, sprite, rowDef(sprite->row));
}
