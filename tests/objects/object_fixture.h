// A small level image for object tests: ObjectDefs, Placements, group lists and key tracks laid out
// with the image writer, copied into the arena and relocated, plus a fresh object pool and list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/mempack.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/render/geometry.h"
#include "game/render/sinetable.h"
#include "tools/lib/imagewriter.h"

namespace objfix {

inline constexpr uint32_t kRootBytes = lvh::kBytes;

struct VectorKey {
    int16_t duration;
    int16_t x, y, z;
    int32_t outgoing[3] = {0, 0, 0};
    int32_t incoming[3] = {0, 0, 0};
};

struct RotationKey {
    int16_t duration;
    int16_t q[4];
};

class LevelImage {
  public:
    ImageWriter w;
    const uint32_t root = w.place(kRootBytes);
    Addr32 base = 0;

    uint32_t name(std::string_view s) { return w.placeString(s); }

    // An ObjectDef with its object name (and script name, when given).
    uint32_t objectDef(uint32_t flags, std::string_view objectName, std::string_view scriptName = {},
                       uint32_t flags2 = 0) {
        const uint32_t d = w.place(52);
        w.put32(d + 0, flags);
        w.putI16(d + 4, -1);
        w.putI16(d + 6, -1);
        w.put32(d + 48, flags2);
        w.pointer(d + 36, name(objectName));
        if (!scriptName.empty()) w.pointer(d + 32, name(scriptName));
        return d;
    }
    void cullDistances(uint32_t def, int16_t cull, int16_t alt) {
        w.putI16(def + 24, cull);
        w.putI16(def + 26, alt);
    }
    // Animations with the given frame counts.
    void animations(uint32_t def, const std::vector<int16_t>& frames) {
        const uint32_t table = w.place(uint32_t(4 * frames.size()));
        for (size_t i = 0; i < frames.size(); ++i) {
            const uint32_t rec = w.place(4);
            w.putI16(rec + 2, frames[i]);
            w.pointer(table + uint32_t(4 * i), rec);
        }
        w.put16(def + 10, uint16_t(frames.size()));
        w.pointer(def + 16, table);
    }
    uint32_t placement(uint32_t def, int16_t x = 0, int16_t y = 0, int16_t z = 0, uint32_t flags = 0) {
        const uint32_t p = w.place(48);
        w.pointer(p + 0, def);
        w.putI16(p + 16, x);
        w.putI16(p + 18, y);
        w.putI16(p + 20, z);
        w.put32(p + 28, flags);
        return p;
    }
    void placementRotation(uint32_t p, int16_t rx, int16_t ry, int16_t yaw) {
        w.putI16(p + 8, rx);
        w.putI16(p + 10, ry);
        w.putI16(p + 12, yaw);
    }
    // One group list shared by the members.
    uint32_t group(const std::vector<uint32_t>& members) {
        const uint32_t g = w.place(uint32_t(4 + 4 * members.size()));
        w.put32(g, uint32_t(members.size()));
        for (size_t i = 0; i < members.size(); ++i) {
            w.pointer(g + 4 + uint32_t(4 * i), members[i]);
            w.pointer(members[i] + 4, g);
        }
        return g;
    }
    // The level's ObjectDef list, ended by an entry holding the list's own address; 0 entries stay null.
    void objectDefList(const std::vector<uint32_t>& defs, uint32_t listField = lvh::kObjectDefs) {
        const uint32_t list = w.place(uint32_t(4 * defs.size() + 4));
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i] != 0) w.pointer(list + uint32_t(4 * i), defs[i]);
        w.pointer(list + uint32_t(4 * defs.size()), list);
        w.pointer(root + listField, list);
    }
    void theme(std::string_view t) { w.pointer(root + lvh::kTheme, name(t)); }
    void spawnName(int k, std::string_view n) { w.pointer(root + lvh::kTierNames + 4 * k, name(n)); }

    uint32_t vectorTrack(const std::vector<VectorKey>& keys, uint8_t endFlags = 0) {
        const uint32_t arr = w.place(uint32_t(32 * keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            const uint32_t k = arr + uint32_t(32 * i);
            const VectorKey& v = keys[i];
            w.putI16(k + 0, v.duration);
            w.putI16(k + 2, v.x);
            w.putI16(k + 4, v.y);
            w.putI16(k + 6, v.z);
            for (int a = 0; a < 3; ++a) {
                w.putI32(k + 8 + 4 * a, v.outgoing[a]);
                w.putI32(k + 20 + 4 * a, v.incoming[a]);
            }
        }
        return track(arr, uint16_t(keys.size()), 0, endFlags);
    }
    uint32_t rotationTrack(const std::vector<RotationKey>& keys, uint8_t endFlags = 0) {
        const uint32_t arr = w.place(uint32_t(10 * keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            const uint32_t k = arr + uint32_t(10 * i);
            w.putI16(k, keys[i].duration);
            for (int a = 0; a < 4; ++a)
                w.putI16(k + 2 + 2 * a, keys[i].q[a]);
        }
        return track(arr, uint16_t(keys.size()), 1, endFlags);
    }
    // A key set of up to three tracks (0 = none).
    uint32_t keySet(uint32_t position, uint32_t rotation = 0, uint32_t scale = 0) {
        const uint32_t ks = w.place(64);
        const uint32_t tracks[3] = {position, rotation, scale};
        for (int i = 0; i < 3; ++i)
            if (tracks[i] != 0) w.pointer(ks + 4 * i, tracks[i]);
        return ks;
    }
    void placementKeySet(uint32_t p, uint32_t ks) { w.pointer(p + 40, ks); }
    // A model whose default key set is `ks`, alone in the def's model table: the def's keys are relative.
    void modelKeySet(uint32_t def, uint32_t ks) {
        const uint32_t model = w.place(44);
        w.pointer(model + kModelDefaultKeySet, ks);
        const uint32_t table = w.place(4);
        w.pointer(table, model);
        w.pointer(def + 12, table);
    }

    // Copies the image into the arena and relocates it; returns the image's address.
    Addr32 load() {
        const std::vector<uint8_t>& img = w.image();
        base = memPackAlloc(uint32_t(img.size()));
        uint8_t* dst = ptr32<uint8_t>(base, uint32_t(img.size()));
        std::memcpy(dst, img.data(), img.size());
        relocatePointers(uint32_t(w.relocations().size()), w.relocations().data(), base, base);
        return base;
    }
    template <class T> T* at(uint32_t offset) const { return ptr32<T>(base + offset); }
    LevelHeader* header() const { return reinterpret_cast<LevelHeader*>(at<uint8_t>(root)); }

  private:
    uint32_t track(uint32_t keys, uint16_t count, uint8_t kind, uint8_t endFlags) {
        const uint32_t t = w.place(8);
        if (count != 0) w.pointer(t, keys);
        w.put16(t + 4, count);
        w.put8(t + 6, kind);
        w.put8(t + 7, endFlags);
        return t;
    }
};

// Takes an object from the list's pool, sets it up for the def (no init operation run) and files it in
// its bucket; null when the pool is empty.
inline Object* spawnBare(ObjectList* list, ObjectDef* def, Placement* placement = nullptr) {
    Object* obj = objectPoolTake(list);
    if (obj == nullptr) return nullptr;
    objectInit(obj, def);
    obj->placement = placement;
    if (placement != nullptr) placement->setLiveObject(addr32(obj));
    objectLinkBucket(list, obj);
    return obj;
}

// A fresh game state, arena, geometry registers and object pool for each test.
class ObjectTest : public ::testing::Test {
  protected:
    ObjectList* list = nullptr;
    ObjectPool* pool = nullptr;

    void SetUp() override {
        gameStateReset();
        memPackInit();
        buildSineTable();
        transformRegsReset();
        gObjectServices = ObjectServices{};
        objectScriptsInstall(nullptr);
        list = memPackNew<ObjectList>();
        pool = memPackNew<ObjectPool>();
        objectPoolInit(list, pool);
        gGameState->objectList = list;
        gGameState->objectPool = pool;
        gGameState->objectCullDistance = 4000;
    }
    void TearDown() override {
        gObjectServices = ObjectServices{};
        objectScriptsInstall(nullptr);
    }

    // Takes an object, initialises it for the def and files it in its bucket.
    Object* spawn(ObjectDef* def, Placement* placement = nullptr) { return spawnBare(list, def, placement); }
};

// Bucket number an object is filed in, or -1.
inline int bucketOf(const ObjectList* list, const Object* obj) {
    for (int b = 0; b < kObjectBuckets; ++b)
        for (const ListNode* n = listFirst(&list->buckets[b]); n != nullptr; n = listNode(n->next))
            if (n == &obj->bucketLink) return b;
    return -1;
}

inline int activeLength(const ObjectList* list) {
    int n = 0;
    for (const Object* o = list->activeHead; o != nullptr; o = o->next)
        ++n;
    return n;
}

inline int freeLength(const ObjectPool* pool) {
    int n = 0;
    for (const Object* o = pool->freeHead; o != nullptr; o = o->next)
        ++n;
    return n;
}

} // namespace objfix
