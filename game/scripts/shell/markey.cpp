#include "game/scripts/shell/markey.h"

#include <algorithm>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/objects/anim.h"
#include "game/objects/object.h"
#include "game/objects/objref.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/hub.h"

namespace {

using namespace markey;

// Script word 0: the texture frame the sign was last set up for (all ones: none, set up again).
constexpr uint32_t kLastFrameWord = 0;
constexpr uint32_t kNoFrame = 0xFFFFFFFF;
constexpr int32_t kLabelFrameBase = 5; // a label shows texture frame level + 5

uint32_t modelCount(const ObjectDef* def) {
    return std::min<uint32_t>(std::max<uint32_t>(rd16(def->raw + 8), 1), kSlots);
}

const Model* slotModel(const ObjectDef* def, uint32_t slot) {
    if (def->modelTable() == 0) return nullptr;
    const Addr32 m = rd32(ptr32<uint8_t>(def->modelTable() + 4 * slot, 4));
    return m != 0 ? ptr32<const Model>(m) : nullptr;
}

// The most polygons any model of the type has: the faces of one slot in the UV storage.
uint32_t faceCount(const ObjectDef* def) {
    uint32_t faces = 0;
    for (uint32_t k = 0; k < modelCount(def); ++k)
        if (const Model* m = slotModel(def, k)) faces = std::max(faces, m->polygonCount());
    return faces;
}

struct Sign {
    uint8_t* data = nullptr; // the type data
    Addr32 at = 0;
    uint32_t faces = 0;
    uint32_t frames = 0; // texture frames of the first model
};

Sign signOf(const Object* obj, bool label) {
    Sign s;
    const ObjectDef* def = obj->def;
    if (def == nullptr || def->typeData() == 0 || def->modelTable() == 0) return s;
    s.faces = faceCount(def);
    s.frames = markeyUVFrameCount(slotModel(def, 0));
    s.at = def->typeData();
    s.data = ptr32<uint8_t>(s.at, uint32_t(typeDataBytes(s.faces, s.frames, label)));
    return s;
}

uint8_t* labelArea(const Sign& s) {
    return s.data + kStorage + kSlots * s.faces * kBlockBytes;
}

// The first entry of the model's texture animation: {target block, frame count, period}, or null.
const uint8_t* animEntry(const Model* model) {
    const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
    if (table == 0 || rd32(ptr32<uint8_t>(table, 4)) == 0) return nullptr;
    const uint8_t* e = ptr32<uint8_t>(table + 4, 12);
    return rd32(e + 4) != 0 && rd32(e + 8) != 0 ? e : nullptr;
}

// The 16-byte UV block of texture frame number k (k below the frame count).
const uint8_t* frameBlockAt(const uint8_t* entry, uint32_t k) {
    return ptr32<uint8_t>(rd32(entry) + kBlockBytes * (1 + k), kBlockBytes);
}

// The UV block the texture animation shows at `time` (the object's texture frame), or null.
const uint8_t* frameBlock(const Model* model, uint32_t time) {
    const uint8_t* e = animEntry(model);
    return e != nullptr ? frameBlockAt(e, time / rd32(e + 8) % rd32(e + 4)) : nullptr;
}

uint8_t u(const uint8_t* block, int k) {
    return block[material::kTexA + 4 * k];
}
uint8_t v(const uint8_t* block, int k) {
    return block[material::kTexA + 4 * k + 1];
}

uint8_t* polygonWord(const Model* model, uint32_t i) {
    return ptr32<uint8_t>(model->polygons() + 12 * i + 8, 4);
}

// The UV block of face `i` when it is textured and points into the slot's own storage.
uint8_t* faceBlock(const Sign& s, const Model* model, uint32_t slot, uint32_t i) {
    if (i >= model->polygonCount() || !(modelPolygon(model, i)->flags() & POLY_TEXTURED)) return nullptr;
    const Addr32 own = s.at + kStorage + (slot * s.faces + i) * kBlockBytes;
    return rd32(polygonWord(model, i)) == own ? ptr32<uint8_t>(own, kBlockBytes) : nullptr;
}

uint8_t texel(int32_t value) {
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

uint32_t markeyUVFrameCount(const Model* model) {
    const uint8_t* e = animEntry(model);
    return e != nullptr ? rd32(e + 4) : 0;
}

void markeyInit(Object* obj, GameState*) {
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    obj->script[kLastFrameWord] = uint16_t(obj->texFrame);
    const Sign s = signOf(obj, false);
    const Model* model = objectModel(obj);
    if (s.data == nullptr || model == nullptr || s.data[kReady] != 0) return;
    if (obj->model < 0 || uint32_t(obj->model) >= modelCount(obj->def)) return;
    const uint32_t slot = uint32_t(obj->model);
    // The rectangle of the current texture frame, or of the first face.
    const uint8_t* rect = frameBlock(model, uint16_t(obj->texFrame));
    if (rect == nullptr && model->polygonCount() > 0 && (modelPolygon(model, 0)->flags() & POLY_TEXTURED))
        rect = ptr32<uint8_t>(modelPolygon(model, 0)->word(), kBlockBytes);
    if (rect == nullptr) return;
    s.data[kULeft] = std::min({u(rect, 0), u(rect, 1), u(rect, 2)});
    s.data[kURight] = std::max({u(rect, 0), u(rect, 1), u(rect, 2)});
    s.data[kVTop] = std::min({v(rect, 0), v(rect, 1), v(rect, 2)});
    s.data[kReady] = 1;
    // Each face gets its own block in the slot's storage, with its texture words; the texture page and
    // colour come from the frame shown.
    for (uint32_t i = 0; i < model->polygonCount(); ++i) {
        if (!(modelPolygon(model, i)->flags() & POLY_TEXTURED)) continue;
        const Addr32 own = s.at + kStorage + (slot * s.faces + i) * kBlockBytes;
        uint8_t* block = ptr32<uint8_t>(own, kBlockBytes);
        const Addr32 current = rd32(polygonWord(model, i));
        if (current != own) std::memmove(block, ptr32<uint8_t>(current, kBlockBytes), kBlockBytes);
        for (int k = 0; k < 3; ++k)
            std::memcpy(block + 4 * k + 2, rect + 4 * k + 2, 2);
        std::memcpy(block + material::kColour, rect + material::kColour, 4);
        wr32(polygonWord(model, i), own);
    }
}

void markeyProcess(Object* obj, GameState* gs) {
    const Sign s = signOf(obj, false);
    const Model* model = objectModel(obj);
    if (s.data == nullptr || model == nullptr || obj->model < 0 || uint32_t(obj->model) >= modelCount(obj->def))
        return;
    const int32_t window = s.data[kWindowHeight];
    if (window == 0) return;
    // From the whole frame count (a 16-bit count would snap the rows back every 65,536 frames).
    int32_t offset = int32_t(uint64_t(gs->frameCount) * s.data[kSpeed] / 16 % uint32_t(window));
    if (obj->script[kLastFrameWord] != uint16_t(obj->texFrame)) {
        s.data[kReady] = 0;
        animUVTableStep(model->uvAnimTable(), uint16_t(obj->texFrame));
        markeyInit(obj, gs);
    }
    const uint32_t slot = uint32_t(obj->model);
    const int32_t step = s.data[kRowStep];
    // The last pair shows the window's top row; each pair up the list shows the next row down.
    for (int32_t pair = int32_t(model->polygonCount() / 2) - 1; pair >= 0; --pair) {
        offset %= window;
        uint8_t* faces[2] = {faceBlock(s, model, slot, 2 * pair), faceBlock(s, model, slot, 2 * pair + 1)};
        // Corners keep their place in the quad: the leftmost and topmost texels of the pair stay so.
        int32_t minU = 255, minV = 255;
        for (const uint8_t* b : faces)
            for (int k = 0; b != nullptr && k < 3; ++k) {
                minU = std::min<int32_t>(minU, u(b, k));
                minV = std::min<int32_t>(minV, v(b, k));
            }
        const int32_t top = s.data[kVTop] + offset;
        for (uint8_t* b : faces)
            for (int k = 0; b != nullptr && k < 3; ++k) {
                const bool left = u(b, k) == minU, upper = v(b, k) == minV;
                b[4 * k] = left ? s.data[kULeft] : s.data[kURight];
                b[4 * k + 1] = texel(upper ? top : top + step);
            }
        offset += step;
    }
}

void lvllablBuildLabel(Object* label, GameState* gs) {
    Object* tv = objectParent(label);
    if (tv != nullptr && !(tv->flags & OBJ_HIDDEN)) label->state() = scriptData<LvltvData>(tv).level;
    const Sign s = signOf(label, true);
    if (s.data == nullptr) return;
    uint8_t* area = labelArea(s);
    const uint8_t* entry = animEntry(slotModel(label->def, 0));
    if (entry != nullptr && rd16(area + kHeights) == 0) {
        for (uint32_t k = 0; k < s.frames; ++k) {
            const uint8_t* b = frameBlockAt(entry, k);
            const int32_t lo = std::min({v(b, 0), v(b, 1), v(b, 2)}), hi = std::max({v(b, 0), v(b, 1), v(b, 2)});
            wr16(area + kHeights + 2 * k, uint16_t((hi - lo + 2) * 5 / 6));
        }
    }
    const int16_t shown = label->model;
    for (uint32_t slot = 0; slot < modelCount(label->def); ++slot) {
        wr32(area + kSlotFrames + 4 * slot, kNoFrame);
        s.data[kReady] = 0;
        label->model = int16_t(slot);
        markeyInit(label, gs);
    }
    label->model = shown;
    label->script[kLastFrameWord] = kNoFrame;
}

void lvllablProcess(Object* obj, GameState* gs) {
    const Sign s = signOf(obj, true);
    Object* tv = objectParent(obj);
    const bool tvHidden = tv != nullptr && (tv->flags & OBJ_HIDDEN);
    if (s.data == nullptr) {
        // A label type without sign data shows its frame standing still.
        if ((obj->flags & OBJ_HIDDEN) || tvHidden) return;
        const int32_t frames = animFrameCount(obj);
        const int32_t frame = obj->state() + kLabelFrameBase;
        obj->texFrame = int16_t(frames > 0 && frame >= frames ? 0 : frame);
        return;
    }
    uint8_t* area = labelArea(s);
    const uint32_t parity = gs->drawParity & 1;
    wr32(area + kSlotMasks + 4 * (1 - parity), 0);
    if ((obj->flags & OBJ_HIDDEN) || !(obj->flags & OBJ_IN_VIEW) || tvHidden) return;
    int32_t frame = obj->state() + kLabelFrameBase;
    if (frame < 0 || uint32_t(frame) >= s.frames) frame = 0;
    uint8_t* maskAt = area + kSlotMasks + 4 * parity;
    uint32_t mask = rd32(maskAt);
    // Labels showing one frame share a slot; each other frame takes a free one.
    int32_t slot = -1;
    for (uint32_t k = 0; k < modelCount(obj->def) && slot < 0; ++k)
        if ((mask & (1u << k)) && rd32(area + kSlotFrames + 4 * k) == uint32_t(frame)) slot = int32_t(k);
    for (uint32_t k = 0; k < modelCount(obj->def) && slot < 0; ++k)
        if (!(mask & (1u << k))) {
            slot = int32_t(k);
            wr32(maskAt, mask |= 1u << k);
            wr32(area + kSlotFrames + 4 * k, uint32_t(frame));
        }
    if (slot < 0) return;
    obj->model = int16_t(slot);
    obj->texFrame = int16_t(frame);
    const uint32_t height = uint32_t(frame) < s.frames ? rd16(area + kHeights + 2 * uint32_t(frame)) : 0;
    s.data[kWindowHeight] = uint8_t(std::min<uint32_t>(height, 255));
    obj->script[kLastFrameWord] = kNoFrame;
    markeyProcess(obj, gs);
}
