/*
 * Dresses the hero in a costume and takes it off again. A costume is an object type whose data
 * starts with a magic, a mode and tagged sections of records; each record names a word to replace.
 * Applying a record stores the old word inside the record itself, and taking the costume off walks
 * the same records to write the old words back. gCostume and PF_COSTUME remember what is worn, so
 * one costume must come off before the next goes on. Power palettes are swapped out before a
 * change and back in after it, since they recolour model data in place.
 */
#include "game/player/playercostume.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "game/core/gamestate.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/objects/services.h"
#include "game/player/player.h"
#include "game/player/playerpower.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"

// Column order is part of the meaning: swapPalette replaces a colour found in column k of one row
// with column k of the other.
const uint32_t PlayerPalettes[kPlayerPalettes][kPaletteWords] = {
    {0x309B6800, 0x301FBAE1, 0x301F9000, 0x30000000, 0x3088004F, 0x305F5FBB, 0x303636BE, 0x300000AC},
    {0x30003CFF, 0x3000E3FF, 0x300083FF, 0x3097FFFF, 0x300000FF, 0x30E0FFFF, 0x30FFFFFF, 0x3033CDFF},
    {0x308E8E8E, 0x30D0D0D0, 0x30818181, 0x30E2E2E2, 0x306A6A6A, 0x30C1C1C1, 0x30D6D6D6, 0x30444444},
    {0x3000E423, 0x309DFFB3, 0x3000FF6E, 0x30000000, 0x3000FF00, 0x30FF82C8, 0x30FF0086, 0x300000AC},
    {0x30FF860F, 0x30FFDEA5, 0x30FF8C39, 0x30000000, 0x30FF3818, 0x30FFF1D9, 0x30FFF1D9, 0x30C8C8FF},
};

namespace {

// Asking for this name, like passing null, brings back the hero's own look.
constexpr char kHeroOwnLook[9] = "vuz_____";
// Leaves out bits 2 and 3 of the flag byte, so 0x34 and 0x38 compare as equal.
constexpr uint32_t kEyeFlagMask = 0xF3;
constexpr uint32_t kPlainWhite = 0x30FFFFFF;
// A costume walk stops here even without its end tag (the load refuses such a costume).
constexpr uint32_t kMaxCostumeWords = 1 << 16;

// An empty first byte means no costume. Names are copied as 8 bytes, which leaves the ninth as the
// terminator.
char gCostume[9] = {};

// A polygon takes 12 bytes; the code here uses byte 7 as its flags and the word at 8 as its colour
// or material.
uint8_t* polygonBytes(const Model* model, uint32_t i) {
    return ptr32<uint8_t>(model->polygons() + 12 * i, 12);
}

const Model* stateModel(const PlayerState* ps, uint32_t field) {
    return ps->u32(field) != 0 ? ptr32<const Model>(ps->u32(field)) : nullptr;
}

uint16_t defModelCount(const ObjectDef* def);

// Model `index` of a type, or null past its model count.
const Model* defModelAt(const ObjectDef* def, uint32_t index) {
    // A model count of 0 is treated as 1, so index 0 is still looked up.
    if (def == nullptr || def->modelTable() == 0 || index >= std::max<uint32_t>(defModelCount(def), 1)) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(def->modelTable() + 4 * index, 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

uint16_t defModelCount(const ObjectDef* def) {
    return rd16(def->raw + 8);
}

bool hasMagic(const ObjectDef* def) {
    return def != nullptr && def->typeData() != 0 &&
           std::memcmp(ptr32<uint8_t>(def->typeData(), 8), costume::kMagic, 8) == 0;
}

// A word of a table of `count` u32 entries; null past its end or without a table.
uint8_t* tableWord(Addr32 table, uint32_t count, uint32_t index) {
    return table != 0 && index < count ? ptr32<uint8_t>(table + 4 * index, 4) : nullptr;
}

// The bytes a "tun" or "vel" record names inside a block of `bytes`: an i16 below index 1000, a u32
// at index - 1000 from there on; null when it does not lie wholly inside the block.
uint8_t* tuningTarget(uint8_t* block, uint32_t bytes, uint32_t index, uint32_t* width) {
    // Index 40 names the i16 at byte 40, while index 1040 names the u32 at byte 40. The 64-bit sum
    // keeps a huge index from wrapping back into the block.
    const bool wide = index >= costume::kWideIndex;
    const uint64_t at = wide ? index - costume::kWideIndex : index;
    *width = wide ? 4 : 2;
    return block != nullptr && at + *width <= bytes ? block + at : nullptr;
}

// Applies or restores one record at `target` (`width` bytes: 2 the low half of the words, 4 all).
void swapWord(uint8_t* target, uint32_t width, uint8_t* record, bool apply) {
    if (apply) {
        // The old value is read before the write and then kept in the record. Applying twice
        // without a restore would save the costume's value as the original.
        const uint32_t old = width == 2 ? rd16(target) : rd32(target);
        const uint32_t value = rd32(record + 4);
        if (width == 2)
            wr16(target, uint16_t(value));
        else
            wr32(target, value);
        wr32(record + 8, old);
    } else {
        const uint32_t saved = rd32(record + 8);
        if (width == 2)
            wr16(target, uint16_t(saved));
        else
            wr32(target, saved);
        // Clears the saved word, so a second restore would write 0 to the target: each restore
        // needs its own apply first.
        wr32(record + 8, 0);
    }
}

// A slot holds a segment number followed by an 8-byte name.
void setSlot0(PlayerState* ps, int32_t segment, const char* name) {
    wr32(ps->slot(0), uint32_t(segment));
    std::memcpy(ps->slot(0) + 4, name, 8);
}

// One record of section `tag`; true when it was handled.
bool costumeRecord(Object* player, PlayerState* ps, uint32_t tag, uint8_t* record, bool apply) {
    const uint32_t index = rd32(record);
    const ObjectDef* def = player->def;
    const uint32_t anims = def != nullptr ? def->animCount() : 0;
    uint8_t* target = nullptr;
    uint32_t width = 4;
    // The tag selects the table and the index selects the word in it. The "ani", "ans" and "prp"
    // tables are all bounded by the type's animation count.
    if (tag == costume::tag("ani")) {
        target = tableWord(def != nullptr ? def->animTable() : 0, anims, index);
    } else if (tag == costume::tag("ans")) {
        target = tableWord(def != nullptr ? def->frameSounds() : 0, anims, index);
    } else if (tag == costume::tag("prp")) {
        target = tableWord(ps->u32(pst::kAttachLists), anims, index);
    } else if (tag == costume::tag("tun")) {
        target = tuningTarget(ps->raw, kPlayerStateBytes, index, &width);
    } else if (tag == costume::tag("vel")) {
        const Addr32 table = ps->u32(pst::kSpeedTable);
        const int32_t steps = ps->i16(pst::kSpeedSteps);
        // The table holds one i16 per step: 10 steps give 20 bytes, so 18 is the last i16 index
        // that fits.
        const uint32_t bytes = table != 0 && steps > 0 ? 2 * uint32_t(steps) : 0;
        target = tuningTarget(bytes != 0 ? ptr32<uint8_t>(table, bytes) : nullptr, bytes, index, &width);
    } else if (tag == costume::tag("key")) {
        // Nothing is saved for a "key" record: taking it off, or applying one without a name, puts
        // slot 0 back to segment 0 and the empty name.
        const Addr32 name = rd32(record + 4);
        if (apply && name != 0)
            setSlot0(ps, int32_t(index), ptr32<const char>(name, 8));
        else
            setSlot0(ps, 0, kEmptySlotName);
        return true;
    }
    // A record whose index is out of range is skipped and not counted.
    if (target == nullptr) return false;
    swapWord(target, width, record, apply);
    return true;
}

void rebindSlots(PlayerState* ps) {
    playerBindNearSlots(ps);
    playerBindLodSlots(ps);
}

void takeOffWorn(Object* player, GameState*) {
    // Needs both the flag and the name. The restore leaves them set; playerChangeCostume updates
    // them afterwards.
    if (!(playerFlagsWord(player) & PF_COSTUME) || gCostume[0] == 0) return;
    playerApplyCostumeModel(player, objectDefFind(gCostume), 0);
}

} // namespace

// Tags are three letters packed low byte first with a zero top byte: "ani" is 0x00696E61. A record
// must not start with such a value, because the walk would take it for a new section.
bool costume::isTag(uint32_t w) {
    for (const char* t : {"ani", "ans", "eye", "prp", "key", "tun", "vel", "end"})
        if (w == (uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16))
            return true;
    return false;
}

// Rewrites the model's own polygon words, so `from` has to name the row the model currently wears
// or nothing matches as intended.
void swapPalette(const Model* model, int32_t from, int32_t to) {
    if (model == nullptr || from < 0 || from >= kPlayerPalettes || to < 0 || to >= kPlayerPalettes) return;
    for (uint32_t i = 0; i < model->polygonCount(); ++i) {
        uint8_t* p = polygonBytes(model, i);
        // A textured polygon's word is its material, never a colour.
        if (p[7] & POLY_TEXTURED) continue;
        const uint32_t colour = rd32(p + 8);
        for (int k = 0; k < kPaletteWords; ++k) {
            if (colour != PlayerPalettes[from][k]) continue;
            wr32(p + 8, PlayerPalettes[to][k]);
            break;
        }
    }
}

void playerSwapPalette(Object* player, int32_t from, int32_t to) {
    const PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return;
    for (uint32_t field : {pst::kFarModel, pst::kMiddleModel, pst::kNearModel}) {
        const Model* m = stateModel(ps, field);
        // Without a far or middle model those slots alias the near one: swap each model once.
        if (m == nullptr || (field != pst::kNearModel && ps->u32(field) == ps->u32(pst::kNearModel))) continue;
        // Far and middle may also share one model that is not the near one; it is then done on the
        // middle turn.
        if (field == pst::kFarModel && ps->u32(field) == ps->u32(pst::kMiddleModel)) continue;
        swapPalette(m, from, to);
    }
}

int32_t playerHeldPowerKind(const Object* player) {
    const PlayerState* ps = playerStateOf(player);
    const Addr32 held = ps != nullptr ? ps->u32(pst::kHeldObject) : 0;
    if (held == 0) return 0;
    const Object* obj = ptr32<const Object>(held);
    // The position gives the kind, 1 to 3, and playerHeldPowerPalette uses it as an index, so the
    // two orders must agree.
    const char* names[3] = {"fpower__", "ice_____", "chrganm_"};
    for (int k = 0; k < 3; ++k)
        if (objectIsNamed(obj, names[k])) return k + 1;
    return 0;
}

int32_t playerHeldPowerPalette(const Object* player) {
    static constexpr int32_t kPalette[4] = {PALETTE_SKIN, PALETTE_FIRE, PALETTE_ICE, PALETTE_TIMER};
    return kPalette[playerHeldPowerKind(player)];
}

void playerSetFaceFrame(Object* player, int32_t frame) {
    const PlayerState* ps = playerStateOf(player);
    const ObjectDef* eyes = spawnRowDef("vuzeyes_");
    const Model* current = player->def != nullptr ? defModelAt(player->def, 0) : nullptr;
    // The frame is adjusted when the current model is not the near one, and follows that model's
    // own UV table.
    if (ps != nullptr && current != nullptr && addr32(current) != ps->u32(pst::kNearModel)) {
        const Addr32 uv = current->uvAnimTable();
        if (uv != 0) {
            const uint32_t count = rd32(ptr32<uint8_t>(uv, 4));
            // Frames from 2 up are kept for a count of 3 and otherwise fall back to 0. With a
            // count of 8, frame 2 becomes 0, and holding "ice_____" (kind 2) then makes it 4.
            if (frame >= 2 && count != 3) frame = 0;
            if (count >= 4) frame += 2 * playerHeldPowerKind(player);
        }
    }
    for (uint32_t k = 0; k < 2; ++k)
        if (const Model* m = defModelAt(eyes, k)) animUVTableStep(m->uvAnimTable(), uint32_t(frame));
    player->texFrame = int16_t(frame);
}

void playerApplyCostumeMaterials(Object* player, int32_t mode) {
    const PlayerState* ps = playerStateOf(player);
    const Model* model = ps != nullptr ? stateModel(ps, pst::kDefaultModel) : nullptr;
    if (model == nullptr) return;
    const ObjectDef* eyeDef = spawnRowDef("vuzeyes_");
    const Model* eyes = defModelAt(eyeDef, 0);
    if (eyeDef == nullptr || eyes == nullptr) {
        // Without the eye type, textured polygons of the default model become plain white gouraud
        // ones. The flag byte is replaced whole, so a later pass no longer finds them textured.
        for (uint32_t i = 0; i < model->polygonCount(); ++i) {
            uint8_t* p = polygonBytes(model, i);
            if (!(p[7] & POLY_TEXTURED)) continue;
            p[7] = POLY_GOURAUD;
            wr32(p + 8, kPlainWhite);
        }
        return;
    }
    const Model* second = defModelAt(eyeDef, 1);
    uint32_t e = 0;
    for (uint32_t i = 0; i < model->polygonCount() && e < eyes->polygonCount(); ++i) {
        uint8_t* p = polygonBytes(model, i);
        const uint8_t* eye = polygonBytes(eyes, e);
        // Eye polygons are paired with model polygons in order: e moves on after a match, so the
        // eye model's polygon order matters.
        if ((p[7] & kEyeFlagMask) != (eye[7] & kEyeFlagMask)) continue;
        // A nonzero mode takes the words of the first eye model, mode 0 those of the second.
        // Without a second model, mode 0 leaves the word alone but still uses up the eye polygon.
        if (mode != 0)
            wr32(p + 8, rd32(eye + 8));
        else if (second != nullptr && e < second->polygonCount())
            wr32(p + 8, rd32(polygonBytes(second, e) + 8));
        e += 1;
    }
}

int32_t playerApplyCostumeModel(Object* player, const ObjectDef* costumeDef, int32_t apply) {
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr || !hasMagic(costumeDef)) return 0;
    const Addr32 data = costumeDef->typeData();
    // Uses the costume's mode for taking off as well as putting on; a return to the own look calls
    // it again with mode 0.
    playerApplyCostumeMaterials(player, int32_t(rd32(ptr32<uint8_t>(data + costume::kMode, 4))));
    int32_t handled = 0;
    uint32_t tag = 0;
    Addr32 at = data + costume::kSections;
    // Tags and records both count towards the limit, which ends the walk if "end" is missing.
    for (uint32_t n = 0; n < kMaxCostumeWords; ++n) {
        const uint32_t word = rd32(ptr32<uint8_t>(at, 4));
        if (costume::isTag(word)) {
            if (word == costume::tag("end")) break;
            tag = word;
            at += 4;
            continue;
        }
        uint8_t* record = ptr32<uint8_t>(at, costume::kRecordBytes);
        // "eye" records and records before the first tag are stepped over without being applied.
        if (tag != costume::tag("eye") && tag != 0 && costumeRecord(player, ps, tag, record, apply != 0))
            handled += 1;
        at += costume::kRecordBytes;
    }
    return handled;
}

int32_t playerChangeCostume(Object* player, GameState* gs, const char* name) {
    PlayerState* ps = playerStateOf(player);
    if (ps == nullptr) return 0;
    const int32_t palette = playerHeldPowerPalette(player);
    // Palette swaps match exact colours, so the models go back to the skin row first and the
    // models in use afterwards get the power row.
    if (palette != PALETTE_SKIN) playerSwapPalette(player, palette, PALETTE_SKIN);
    int32_t changed = 0;
    if (name != nullptr && !objectNameEquals(name, kHeroOwnLook)) {
        const ObjectDef* def = objectDefFind(name);
        // An unknown type, one without the magic or the costume already worn changes nothing and
        // returns 0.
        if (hasMagic(def) && !(gCostume[0] != 0 && objectNameEquals(gCostume, name))) {
            playerShowTailMeshes(ps);
            // The worn costume must be undone first, or the new records would save its values as
            // the originals.
            takeOffWorn(player, gs);
            if (const Model* near = defModelAt(def, 0)) {
                objectReplaceModel(player, addr32(near));
                ps->setU32(pst::kNearModel, addr32(near));
                // A costume with a single model uses it for the near, middle and far distances.
                const Model* lod = defModelCount(def) >= 2 ? defModelAt(def, 1) : near;
                if (lod == nullptr) lod = near;
                ps->setU32(pst::kMiddleModel, addr32(lod));
                ps->setU32(pst::kFarModel, addr32(lod));
            }
            rebindSlots(ps);
            playerApplyCostumeModel(player, def, 1);
            std::memcpy(gCostume, name, 8);
            playerFlagsWord(player) |= PF_COSTUME;
            changed = 1;
        }
    } else {
        playerShowTailMeshes(ps);
        takeOffWorn(player, gs);
        const Addr32 own = ps->u32(pst::kDefaultModel);
        objectReplaceModel(player, own);
        ps->setU32(pst::kNearModel, own);
        // The small hero's models go back where the level set-up put them: the first one far.
        ps->setU32(pst::kFarModel, ps->u32(pst::kSmallModelA));
        ps->setU32(pst::kMiddleModel, ps->u32(pst::kSmallModelB));
        rebindSlots(ps);
        playerApplyCostumeMaterials(player, 0);
        gCostume[0] = 0;
        playerFlagsWord(player) &= ~uint32_t(PF_COSTUME);
        changed = 1;
    }
    if (palette != PALETTE_SKIN) playerSwapPalette(player, PALETTE_SKIN, palette);
    return changed;
}

int32_t callPlayerChangeCostume(GameState* gs, const char* name) {
    return gs != nullptr && gs->player != nullptr ? playerChangeCostume(gs->player, gs, name) : 0;
}

// Puts the original words back through the costume's records and clears the worn name; a null name
// selects the own look.
void playerLevelEndCostume(GameState* gs) {
    if (gCostume[0] != 0 && gs != nullptr && gs->player != nullptr)
        playerChangeCostume(gs->player, gs, nullptr);
}

// The pointer refers to the shared name buffer, so its text changes with the next costume change.
const char* playerCurrentCostume() {
    return gCostume[0] != 0 ? gCostume : nullptr;
}

// Forgets the name without writing any saved word back, unlike playerLevelEndCostume.
void playerCostumeReset() {
    std::memset(gCostume, 0, sizeof gCostume);
}
