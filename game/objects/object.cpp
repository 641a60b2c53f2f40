#include "game/objects/object.h"

#include <cstring>
#include <initializer_list>

#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/objects/script.h"
#include "game/player/playerstate.h"

const uint8_t BucketListQuery[8] = {4, 5, 6, 7, 20, 21, 22, 23};
const uint8_t BucketListSolid[8] = {10, 11, 14, 15, 26, 27, 30, 31};
const uint8_t BucketListMutual[8] = {12, 13, 14, 15, 28, 29, 30, 31};

ObjectServices gObjectServices;

namespace {

// A Placement group list: {u32 n; n Placement pointers}.
struct GroupList {
    uint32_t count = 0;
    const uint32_t* members = nullptr;

    Placement* member(uint32_t i) const { return ptr32<Placement>(members[i]); }
    Object* live(uint32_t i) const {
        const Placement* p = member(i);
        return p != nullptr ? ptr32<Object>(p->liveObject()) : nullptr;
    }
};

GroupList groupListAt(Addr32 list) {
    GroupList g;
    if (list == 0) return g;
    g.count = *ptr32<uint32_t>(list);
    if (g.count != 0) g.members = ptr32<uint32_t>(list + 4, g.count);
    return g;
}

GroupList groupOf(const Object* obj) {
    if (obj == nullptr || obj->placement == nullptr) return GroupList{};
    return groupListAt(obj->placement->group());
}

// Which bucket-rule bit an ObjectDef flag asks for, and the Object flag that drops it.
struct BucketBitRule {
    uint32_t defFlag;
    uint32_t dropFlag;
    int32_t bit;
};
constexpr BucketBitRule kBucketBitRules[] = {
    {DEF_BUCKET_1, OBJ_NO_BUCKET_1, 1},
    {DEF_BUCKET_2, OBJ_NO_BUCKET_2, 2},
    {DEF_BUCKET_4, OBJ_NO_BUCKET_4, 4},
    {DEF_BUCKET_16, OBJ_ASLEEP, 16},
};

void refile(Object* obj) {
    listUnlink(&obj->bucketLink);
    if (gGameState != nullptr && gGameState->objectList != nullptr)
        objectLinkBucket(gGameState->objectList, obj);
}

void unlinkActive(ObjectList* list, Object* obj) {
    if (obj->prev != nullptr) {
        obj->prev->next = obj->next;
    } else {
        list->activeHead = obj->next;
    }
    if (obj->next != nullptr) obj->next->prev = obj->prev;
}

void clearPlayerReference(const Object* obj) {
    if (gGameState == nullptr || gGameState->player == nullptr || gGameState->player->typeData == 0) return;
    uint8_t* player = ptr32<uint8_t>(gGameState->player->typeData, kPlayerCarrierObjectField + 4);
    const Addr32 self = addr32(obj);
    for (uint32_t field : kPlayerObjectFields)
        if (rd32(player + field) == self) wr32(player + field, 0);
    // The ground probe's answer (state, primitive, object) that the hero's contact step reads: the probe
    // renews it only while the hero casts a shadow (not during a warp), so an answer naming the freed
    // object is cleared whole, as the hero's set-up leaves it.
    static_assert(pst::kGroundQuery + 12 <= kPlayerCarrierObjectField + 4);
    uint8_t* query = player + pst::kGroundQuery;
    if (rd32(query + 8) == self)
        for (uint32_t word = 0; word < 3; ++word)
            wr32(query + 4 * word, 0);
}

} // namespace

namespace {
uint32_t lastSerial = 0; // the serial objectInit gave last
} // namespace

void objectPoolInit(ObjectList* list, ObjectPool* pool) {
    // Serials start afresh with each pool (each level), so that a level's state, references in script
    // areas included, does not depend on what ran before it in the process.
    lastSerial = 0;
    pool->freeCount = kObjectPoolSize;
    for (int i = 0; i < kObjectPoolSize; ++i) {
        Object& o = pool->objects[i];
        o.bucketLink = ListNode{};
        o.prev = i > 0 ? &pool->objects[i - 1] : nullptr;
        o.next = i + 1 < kObjectPoolSize ? &pool->objects[i + 1] : nullptr;
    }
    pool->freeHead = &pool->objects[0];
    list->activeCount = 0;
    list->activeHead = nullptr;
    list->pool = pool;
    for (ListNode& b : list->buckets)
        b = ListNode{};
}

Object* objectPoolTake(ObjectList* list) {
    ObjectPool* pool = list->pool;
    if (pool->freeCount == 0 || pool->freeHead == nullptr) return nullptr;
    pool->freeCount -= 1;
    Object* obj = pool->freeHead;
    pool->freeHead = obj->next;
    if (pool->freeHead != nullptr) pool->freeHead->prev = nullptr;
    objectListPush(list, obj);
    list->activeCount += 1;
    return obj;
}

void objectListPush(ObjectList* list, Object* obj) {
    obj->next = list->activeHead;
    obj->prev = nullptr;
    if (list->activeHead != nullptr) list->activeHead->prev = obj;
    list->activeHead = obj;
}

void objectSerialReset() {
    lastSerial = 0;
}

void objectInit(Object* obj, ObjectDef* def) {
    lastSerial = lastSerial == UINT32_MAX ? 1 : lastSerial + 1;
    obj->serial = lastSerial;
    auto* from = reinterpret_cast<uint8_t*>(&obj->flags);
    std::memset(from, 0, size_t(reinterpret_cast<uint8_t*>(obj + 1) - from));
    obj->def = def;
    obj->typeData = def->typeData();
    if (def->flags() & DEF_CASTS_SHADOW) obj->flags2 |= OBJ2_CASTS_SHADOW;
    if (!(def->flags() & (DEF_KEYS_WAIT_TRIGGER | DEF_KEYS_NO_START))) obj->flags |= keysPlaying;
}

int32_t objectBucketIndex(const Object* obj) {
    const uint32_t d = obj->def != nullptr ? obj->def->flags() : 0;
    int32_t index = 0;
    for (const BucketBitRule& rule : kBucketBitRules)
        if ((d & rule.defFlag) && !(obj->flags & rule.dropFlag)) index |= rule.bit;
    if (d & DEF_BUCKET_8) {
        index |= 8;
    } else {
        index &= ~(1 | 2);
    }
    return index;
}

void objectLinkBucket(ObjectList* list, Object* obj) {
    listLink(&list->buckets[objectBucketIndex(obj)], &obj->bucketLink);
}

void objectSleep(Object* obj) {
    objectSetFlags(obj, OBJ_ASLEEP);
}
void objectWake(Object* obj) {
    objectClearFlags(obj, OBJ_ASLEEP);
}

void objectSetFlags(Object* obj, uint32_t bits) {
    obj->flags |= bits;
    refile(obj);
}

void objectClearFlags(Object* obj, uint32_t bits) {
    obj->flags &= ~bits;
    refile(obj);
}

Object* objectMarkDead(ObjectList*, Object* obj) {
    obj->flags |= OBJ_MARKED;
    return obj;
}

void objectSweepDead(ObjectList* list, uint32_t mask) {
    for (Object *obj = list->activeHead, *next = nullptr; obj != nullptr; obj = next) {
        next = obj->next;
        if (obj->flags & OBJ_KEEP_ALIVE) {
            obj->flags &= ~OBJ_MARKED;
        } else if (obj->flags & OBJ_MARKED) {
            objectKeepParent(list, obj, mask);
        }
    }
    for (Object *obj = list->activeHead, *next = nullptr; obj != nullptr; obj = next) {
        next = obj->next;
        if (obj->flags & OBJ_MARKED) objectFree(list, obj, mask);
    }
}

void objectKeepParent(ObjectList*, Object* obj, uint32_t) {
    if (obj->flags & (OBJ_CHILD | OBJ_KILLED)) return;
    const GroupList g = groupOf(obj);
    if (g.count == 0) return;
    uint32_t gone = 0;
    for (uint32_t i = 0; i < g.count; ++i) {
        const Object* live = g.live(i);
        if (live == nullptr || ((live->flags & OBJ_MARKED) && !(live->flags & OBJ_KEEP_ALIVE))) ++gone;
    }
    if (gone == g.count) return; // the whole group leaves together
    for (uint32_t i = 0; i < g.count; ++i)
        if (Object* live = g.live(i)) live->flags &= ~OBJ_MARKED;
}

void objectFree(ObjectList* list, Object* obj, uint32_t mask) {
    if (!(obj->flags & OBJ_CHILD) && obj->placement != nullptr) {
        obj->placement->setFlags(obj->placement->flags() & ~mask);
        obj->placement->setLiveObject(0);
    }
    unlinkActive(list, obj);
    list->activeCount -= 1;
    listUnlink(&obj->bucketLink);

    // The clean-up runs while the record is still the object's own: only then does it go back to the
    // pool, so nothing the clean-up spawns can be handed this record.
    if (obj->flags & OBJ_CLEANUP_INIT) {
        obj->flags |= OBJ_IN_CLEANUP;
        objectCallInit(obj);
    }
    objectReleaseEffects(obj);
    if (obj->def != nullptr && (obj->def->flags2() & DEF2_ANIM_SOUNDS)) {
        if (obj->flags2 & OBJ2_LOOP_SOUND) {
            obj->flags2 &= ~OBJ2_LOOP_SOUND;
            if (gObjectServices.sfxStopVoice != nullptr) gObjectServices.sfxStopVoice(obj->loopSound);
            obj->loopSound = 0;
        }
        if (obj->flags2 & OBJ2_KEY_SOUND) {
            if (gObjectServices.sfxStopVoice != nullptr) gObjectServices.sfxStopVoice(obj->keySoundHandle());
            obj->flags2 &= ~(OBJ2_KEY_SOUND | OBJ2_KEY_SOUND_B);
        }
    }
    clearPlayerReference(obj);

    // Only pool records go back to the pool: the player's static record, removed from the list like
    // any other, must never be handed out again.
    ObjectPool* pool = list->pool;
    if (obj < pool->objects || obj >= pool->objects + kObjectPoolSize) {
        obj->next = obj->prev = nullptr;
        return;
    }
    obj->serial = 0;
    pool->freeCount += 1;
    obj->next = pool->freeHead;
    obj->prev = nullptr;
    if (pool->freeHead != nullptr) pool->freeHead->prev = obj;
    pool->freeHead = obj;
}

void objectReleaseEffects(Object* obj) {
    for (void** fx : {&obj->fx1, &obj->fx2}) {
        if (*fx != nullptr && gObjectServices.fxRelease != nullptr) gObjectServices.fxRelease(*fx, obj);
        *fx = nullptr;
    }
}

void objectDistanceCull(GameState* gameState, const SVector& camera) {
    ObjectList* list = gameState->objectList;
    for (Object* obj = list->activeHead; obj != nullptr; obj = obj->next) {
        if (obj->placement != nullptr && (obj->placement->flags() & PLACE_REMOVE_AT_ONCE) &&
            !(obj->flags & OBJ_CHILD)) {
            obj->flags |= OBJ_MARKED;
            continue;
        }
        // The true distance: a difference across the world reaches 65535, and three squares of 27000
        // pass 32 bits; either, cut down, would call a far object near and keep it for ever.
        const int64_t dx = int32_t(obj->pos.x) - camera.x, dy = int32_t(obj->pos.y) - camera.y,
                      dz = int32_t(obj->pos.z) - camera.z;
        const int64_t s = dx * dx + dy * dy + dz * dz;
        int32_t limit;
        if (obj->flags & OBJ_IN_VIEW) {
            limit = obj->def->altCullDistance();
        } else if (obj->flags2 & OBJ2_GLOBAL_CULL) {
            limit = gameState->objectCullDistance;
        } else {
            limit = obj->def->cullDistance();
        }
        // A distance equal to the limit keeps the object.
        if (s > int64_t(limit) * limit) obj->flags |= OBJ_MARKED;
    }
    objectSweepDead(list, kSweepMaskCull);
}

int32_t modelAnimCount(const Object* obj) {
    return int32_t(groupOf(obj).count);
}

Object* modelAnimByIndex(const Object* obj, int32_t i) {
    const GroupList g = groupOf(obj);
    if (i < 0 || uint32_t(i) >= g.count) return nullptr;
    return g.live(uint32_t(i));
}

int32_t modelAnimFind(const Object* obj) {
    const GroupList g = groupOf(obj);
    int32_t found = -1;
    for (uint32_t i = 0; i < g.count; ++i)
        if (g.live(i) == obj) found = int32_t(i);
    return found;
}

int32_t animListIndexOf(const Object* obj, Addr32 groupList) {
    if (obj == nullptr || groupList == 0) return 0;
    const GroupList g = groupListAt(groupList);
    for (uint32_t i = 0; i < g.count; ++i)
        if (g.live(i) == obj) return 1;
    return 0;
}

int32_t objectGroupMembers(const Object* obj, Object** out, int32_t max) {
    const GroupList g = groupOf(obj);
    int32_t count = 0;
    for (uint32_t i = 0; i < g.count; ++i) {
        Object* live = g.live(i);
        if (live == nullptr || live == obj) continue;
        if (count < max) out[count] = live;
        ++count;
    }
    return count;
}
