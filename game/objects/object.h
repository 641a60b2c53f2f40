// The live object record, the level records objects are made from (ObjectDef, Placement), the pool of
// 90 objects, the active list, the 32 draw buckets, the sweep that returns dead objects to the pool,
// the distance cull and the queries on placement groups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/audio/sound.h"
#include "platform/sys/addr32.h"
#include "game/core/list.h"
#include "game/render/geometry.h"

struct GameState;
struct LevelHeader;
struct MatrixRecord;
struct Object;

// An operation of a script row: init, process or collide.
using ObjectOp = void (*)(Object* obj, GameState* gameState);
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;
// A per-object draw operation, called by object drawing after the object's model with the frame's view
// matrix and the shared scratch array of projected vertices (the player sets one).
using ObjectDrawHook = void (*)(const MatrixRecord* viewMatrix, Object* obj, ProjectedVertex* projected,
                                PrimBuffer* primBuffer, OrderingTable* orderingTable);

// Object flags.
enum ObjectFlags : uint32_t {
    OBJ_KEY_MATRIX = 0x1, // the rotation key track gives a full matrix (the key set's)
    OBJ_CHILD = 0x2,      // spawned by another object
    OBJ_KILLED = 0x10,
    OBJ_MARKED = 0x20,           // removed at the next sweep
    OBJ_PROBING = 0x40,          // its own ground probe runs (and ignores it)
    OBJ_SCRIPT_TEX_FRAME = 0x80, // the script sets texFrame
    OBJ_IN_VIEW = 0x200,         // drawn last frame: the cull uses the alternative distance
    OBJ_KEEP_ALIVE = 0x400,      // the sweep unmarks it
    OBJ_HIDDEN = 0x800,
    OBJ_ASLEEP = 0x1000, // drops bucket bit 16
    OBJ_NO_BUCKET_2 = 0x2000,
    OBJ_NO_BUCKET_4 = 0x4000,
    OBJ_NO_BUCKET_1 = 0x8000,
    OBJ_CLEANUP_INIT = 0x10000,    // init runs once more at removal
    OBJ_IN_CLEANUP = 0x20000,      // set for that call
    OBJ_NOT_KEY_DRIVEN = 0x100000, // the process pass does not step its keys
    OBJ_ON_SHADE_POLY = 0x200000,
    OBJ_PLAYER_ON = 0x800000, // the player stands on it
    keysReversed = 0x1000000,
    keysPlaying = 0x2000000,
    keyTriggerSeen = 0x4000000, // keyTrigger seen in the previous frame
    OBJ_GROUND_PROBED = 0x8000000,
    OBJ_PROBE_ALWAYS = 0x10000000,
    OBJ_ALWAYS_IN_VIEW = 0x20000000,
    OBJ_CLIP_NEAR_POLY = 0x40000000,
    keyTrigger = 0x80000000,
};

// Object flags2.
enum ObjectFlags2 : uint32_t {
    OBJ2_STRUCK_A = 0x1,
    OBJ2_STRUCK_B = 0x2,
    OBJ2_NO_PROCESS = 0x4,
    OBJ2_DEF_8 = 0x8,
    OBJ2_ANIM_ENDED = 0x10, // the animation wrapped or stands on its last frame
    OBJ2_CASTS_SHADOW = 0x40,
    OBJ2_EMITTER_A = 0x80,
    OBJ2_EMITTER_B = 0x100,
    OBJ2_KEYS_TRIGGERED = 0x1000,
    OBJ2_LOOP_SOUND = 0x2000, // handle in loopSound
    OBJ2_KEY_SOUND = 0x10000, // handle in the script area's first word
    OBJ2_KEY_SOUND_B = 0x20000,
    OBJ2_GLOBAL_CULL = 0x80000, // the cull uses GameState's distance
    OBJ2_SOUNDS_STOPPED = 0x100000,
    OBJ2_INIT_DONE = 0x200000,
    OBJ2_IGNORE_NEAR_POLY = 0x800000,
    OBJ2_STRUCK_C = 0x1000000,
    OBJ2_DRAW_IN_FLAG_400 = 0x2000000,
    OBJ2_DEATH_SIGNAL_RUN = 0x4000000, // the death Signal of the parameter block has run
};

// ObjectDef flags (the word at offset 0).
enum ObjectDefFlags : uint32_t {
    DEF_BUCKET_8 = 0x1,
    DEF_SETS_FLAGS2_8 = 0x8,
    DEF_BUCKET_16 = 0x10,
    DEF_BUCKET_2 = 0x20,
    DEF_BUCKET_4 = 0x40,
    DEF_BUCKET_1 = 0x80,
    DEF_EFFECT_HANDLES = 0x100,
    DEF_CASTS_SHADOW = 0x200,
    DEF_KEYS_WAIT_TRIGGER = 0x800,
    DEF_KEYS_STOP_AT_END = 0x1000,
    DEF_KILL_AT_KEYS_END = 0x2000,
    DEF_SIGNAL_AT_KEYS_END = 0x200000,
    DEF_KEYS_NO_REVERSE = 0x800000,
    DEF_KEYS_NO_START = 0x1000000,
    DEF_OWN_SHADOW_SIZE = 0x2000000,
    DEF_SIGNAL_ON_STRUCK_A = 0x4000000,
    DEF_SIGNAL_ON_STRUCK_B = 0x8000000,
    DEF_KEYS_TOGGLE_AT_END = 0x10000000,
    DEF_DEATH_SIGNAL = 0x20000000,
};

// ObjectDef flags2 (the word at offset 48).
enum ObjectDefFlags2 : uint32_t {
    DEF2_KEEP_SPAWNED = 0x2,
    DEF2_ANIM_SOUNDS = 0x4, // sound events every frame; loop sounds stop on removal
    DEF2_FRAME_SOUNDS = 0x8,
    DEF2_NO_PRE_INIT = 0x10,
    DEF2_PROBE_IGNORED = 0x40,
    DEF2_HIDDEN_AT_SPAWN = 0x80,
};

// Placement flags (the word at offset 28).
enum PlacementFlags : uint32_t {
    PLACE_COUNTED_PICKUP = 0x4,
    PLACE_SPAWNED = 0x8,
    PLACE_NO_INIT = 0x10,
    PLACE_REMOVE_AT_ONCE = 0x80,
    PLACE_FROZEN = 0x100,
    PLACE_ALWAYS_IN_VIEW = 0x200,
    PLACE_KEYS_AT_END = 0x800,
    PLACE_PRE_INIT = 0x1000,
    PLACE_KEEP_ALIVE = 0x2000,
};

// Sweep masks: the Placement flags cleared when an object is freed.
inline constexpr uint32_t kSweepMaskProcess = 16; // after the process and collision passes, restart
inline constexpr uint32_t kSweepMaskCull = 24;    // after the distance cull: the placement may respawn

// A level object type (level image, little-endian, 52 bytes).
struct ObjectDef {
    uint8_t raw[52];

    uint32_t flags() const { return rd32(raw + 0); }
    int16_t scriptRow() const { return rdI16(raw + 4); }
    void setScriptRow(int16_t row) { wr16(raw + 4, uint16_t(row)); }
    int16_t voiceCategory() const { return rdI16(raw + 6); }
    void setVoiceCategory(int16_t v) { wr16(raw + 6, uint16_t(v)); }
    uint16_t animCount() const { return rd16(raw + 10); }
    // Entries of the model table: the u16 at +8, 0 counting as 1 (what the load check bounds).
    uint32_t modelCount() const { return rd16(raw + 8) != 0 ? rd16(raw + 8) : 1u; }
    Addr32 modelTable() const { return rd32(raw + 12); }
    Addr32 animTable() const { return rd32(raw + 16); }
    int16_t spawnRadius() const { return rdI16(raw + 22); }
    int16_t cullDistance() const { return rdI16(raw + 24); }
    int16_t altCullDistance() const { return rdI16(raw + 26); }
    Addr32 typeData() const { return rd32(raw + 28); }
    Addr32 scriptName() const { return rd32(raw + 32); }
    Addr32 objectName() const { return rd32(raw + 36); }
    Addr32 soundEvents() const { return rd32(raw + 40); }
    Addr32 frameSounds() const { return rd32(raw + 44); }
    uint32_t flags2() const { return rd32(raw + 48); }
};
static_assert(sizeof(ObjectDef) == 52 && alignof(ObjectDef) == 1);

// A placement of an ObjectDef in a level (level image, little-endian, 48 bytes).
struct Placement {
    uint8_t raw[48];

    Addr32 def() const { return rd32(raw + 0); }
    Addr32 group() const { return rd32(raw + 4); } // {u32 n; n Placement pointers}, shared by members
    int16_t rotX() const { return rdI16(raw + 8); }
    int16_t rotY() const { return rdI16(raw + 10); }
    int16_t yaw() const { return rdI16(raw + 12); }
    uint8_t light() const { return rd8(raw + 14); }
    int16_t x() const { return rdI16(raw + 16); }
    int16_t y() const { return rdI16(raw + 18); }
    int16_t z() const { return rdI16(raw + 20); }
    uint32_t flags() const { return rd32(raw + 28); }
    void setFlags(uint32_t f) { wr32(raw + 28, f); }
    Addr32 params() const { return rd32(raw + 32); } // first word: the object's Signal, or 0
    Addr32 liveObject() const { return rd32(raw + 36); }
    void setLiveObject(Addr32 obj) { wr32(raw + 36, obj); }
    Addr32 keySet() const { return rd32(raw + 40); }
    Addr32 deathSignal() const { return rd32(raw + 44); }
};
static_assert(sizeof(Placement) == 48 && alignof(Placement) == 1);

// The contact record the collision passes fill before they call a collide operation; valid only
// during that call. One record serves every contact in turn.
struct CollisionRecord {
    uint32_t sideBits; // CONTACT_SIDE_* bits
    int16_t thisKind;  // ContactKind of this party's primitive: 1 sphere, 2 face, 5 box
    int16_t otherKind; // the other party's: 1 sphere, 2 face, 3 terrain polygon, 5 box
    Addr32 thisPrim;   // a sphere's i16 kind at byte 4: its number, then its class
    Addr32 otherPrim;  // a terrain polygon's i16 flags at byte 6
    Object* self;
    Object* other; // null for terrain
    SVector push;  // how this party must move to clear the contact
    SVector normal; // contact normal in the other party's segment space (terrain: world space)
    // Words the scripts read about where a contact lies, in this party's heading frame (x to its right,
    // y backward: forward is -y, as objects move): the push across it (its sign says from which side
    // the other party pressed), the contact's depth (the push's approximate length) and the other
    // party's position relative to this one (0, 0 for terrain).
    int16_t side;
    int16_t measure;
    int16_t offset[2];
};
enum ContactSideBits : uint32_t {
    CONTACT_SIDE_MESH_EDGE = 0x1, // the mesh side touched at an edge or corner of a face
    CONTACT_SIDE_MESH_FACE = 0x2, // the mesh side touched inside a face
    CONTACT_SIDE_QUERY_EDGE = 0x4,
    CONTACT_SIDE_QUERY_FACE = 0x8,
};

// An entry of an object's point table: a pose override {x, y, z} for the segment numbered id.
struct PointEntry {
    int16_t x, y, z;
    uint16_t id;
};
inline constexpr uint16_t kPointTableEnd = 0xFFFF;

// A key cursor: i16 key index at byte 0, u16 time word (time << 1 | unit bit) at byte 2. Held as one
// word so that it can live in the level image or in a script word alike.
struct KeyCursor {
    uint32_t word;

    int16_t key() const { return int16_t(uint16_t(word)); }
    uint16_t timeWord() const { return uint16_t(word >> 16); }
    void set(int16_t key, uint16_t timeWord) { word = uint32_t(uint16_t(key)) | uint32_t(timeWord) << 16; }
};
static_assert(sizeof(KeyCursor) == 4);

inline constexpr int kScriptWords = 21;

// A reference from one object to another that reads as null once the other is freed, even when its
// record has been handed to a new object since: it keeps the record's address and the serial the
// object had. Two 32-bit words, so that it fits a script area. Read and set through objref.h.
struct ObjectRef {
    Addr32 object;
    uint32_t serial;
};
static_assert(sizeof(ObjectRef) == 8);

struct Object {
    ListNode bucketLink;
    Object* next; // active list (free list while in the pool)
    Object* prev;
    // Non-zero while the record holds an object: a fresh number at each objectInit, 0 once freed. A
    // stored reference (ObjectRef) compares it to tell its object from a later one in the same record.
    uint32_t serial;
    // objectInit zeroes everything from here to the end.
    uint32_t flags;
    uint32_t flags2;
    // Set by a type whose scale is only how it shows (the sparkle that swells out of nothing when
    // touched): its collision is met at its model's size, in its own unscaled frame, whatever its scale.
    bool metAtModelSize;
    ObjectDef* def;
    Placement* placement; // a spawned child shares its parent's
    Addr32 typeData;      // the ObjectDef's type data
    Addr32 params;        // the Placement's parameter block (a child: its parent's)
    ObjectRef parent;     // the spawner (or what a script made the parent): objectParent reads it
    MatrixRecord* segmentXforms;
    MatrixRecord* prevSegmentXforms;
    int32_t animAccum; // ticks or distance
    uint32_t loopSound;
    int16_t soundVolume;
    int16_t soundPitch;
    int16_t soundCooldown;
    uint16_t soundDelay; // frames until an ambient sound event may sound again
    SVector pos; // z up
    uint8_t anim;
    uint8_t light;
    SVector refPos; // position at the start of this frame's process step
    int16_t texFrame;
    SVector homePos; // relative key tracks apply from here
    int16_t frame;
    SVector rot;   // 1/4096 turns; z is the heading
    SVector scale; // 4.12
    Addr32 groundPoly;
    int16_t* pushTarget;
    CollisionRecord* collision;
    SVector groundNormal;
    void* fx1;
    void* fx2;
    Addr32 extraLight;
    SVector extraLightDir;
    int16_t extraLightLevel;
    ObjectOp process;
    ObjectOp collide;
    ObjectDrawHook draw;
    PointEntry* points;
    int16_t shadowX;
    int16_t shadowY;
    int16_t groundZ;
    int16_t model;
    Addr32 nearPoly;
    SVector nearPoint;
    // The alternative model word: on the player, non-zero lowers the automatic camera's tilt by 256
    // and keeps the LOOK pitch at 0 or below.
    int16_t altModel;
    uint32_t script[kScriptWords];

    // The script area's named words. The spring block (velocity, acceleration, limits: three i32
    // each) starts at the first word, which also holds the key-sound handle while flags2 has
    // OBJ2_KEY_SOUND; then the state and sub-state words; per-object key cursors take the next three.
    uint32_t& keySoundHandle() { return script[0]; }
    int32_t* velocity() { return reinterpret_cast<int32_t*>(&script[0]); }
    int32_t* acceleration() { return reinterpret_cast<int32_t*>(&script[3]); }
    int32_t* velocityLimit() { return reinterpret_cast<int32_t*>(&script[6]); }
    int32_t& state() { return reinterpret_cast<int32_t&>(script[9]); }
    int32_t& subState() { return reinterpret_cast<int32_t&>(script[10]); }
    KeyCursor* keyCursors() { return reinterpret_cast<KeyCursor*>(&script[11]); }
    // The last two i16 of the area, for types whose ObjectDef has DEF_OWN_SHADOW_SIZE.
    int16_t shadowDepth() const { return int16_t(uint16_t(script[20])); }
    int16_t shadowSize() const { return int16_t(uint16_t(script[20] >> 16)); }
};

inline constexpr int kObjectPoolSize = 90;
inline constexpr int kObjectBuckets = 32;

struct ObjectPool {
    int32_t freeCount;
    Object objects[kObjectPoolSize];
    Object* freeHead;
};

struct ObjectList {
    int32_t activeCount;
    Object* activeHead;
    ObjectPool* pool;
    ListNode buckets[kObjectBuckets];
};

// The three fixed bucket tables of the collision code, in their order.
extern const uint8_t BucketListQuery[8];  // bit 4: found by query records
extern const uint8_t BucketListSolid[8];  // bits 8 and 2: solid for probes
extern const uint8_t BucketListMutual[8]; // bits 8 and 4: collide with each other

// Services of other subsystems that the object system calls; a null entry is skipped. The audio, the
// particle system, the player and the object lifecycle install theirs.
struct ObjectServices {
    void (*sfxStopVoice)(uint32_t handle) = ::sfxStopVoice;
    // Gives an effect handle's particle back to the particle system when it is still the owner's.
    void (*fxRelease)(void* handle, const Object* owner) = nullptr;
    void (*soundPlayFrameSounds)(Object* obj) = ::soundPlayFrameSounds;
    void (*callObjectCarryPlayer)(Object* obj, GameState* gameState) = nullptr;
    void (*callObjectTouchPlayer)(Object* obj, GameState* gameState) = nullptr;
    void (*objectKillUnlessDead)(Object* obj) = nullptr;
    // Positional sounds: the sound layer's soundPlayAt (tests record the calls here).
    uint32_t (*soundPlayAt)(Object* obj, int32_t soundId, int32_t pitch, int32_t volume,
                            int32_t range) = ::soundPlayAt;
};
extern ObjectServices gObjectServices;

// Byte offsets, in the player's type data, of its object-reference fields (ledge, slider, held
// object, shield, prize on show, exit target, carrier): a freed object is forgotten in each.
inline constexpr uint32_t kPlayerPrizeObjectField = 372;
inline constexpr uint32_t kPlayerCarrierObjectField = 412;
inline constexpr uint32_t kPlayerObjectFields[] = {168, 224, 304, 312, kPlayerPrizeObjectField, 376,
                                                   kPlayerCarrierObjectField};

// Pool and active list.
void objectPoolInit(ObjectList* list, ObjectPool* pool);
Object* objectPoolTake(ObjectList* list);
// Links an object at the head of the active list (next = old head, prev = null); counts nothing.
void objectListPush(ObjectList* list, Object* obj);
void objectInit(Object* obj, ObjectDef* def);
// Starts the objects' serial numbers again (start of a run, tests): serials are kept in script words
// that the state hash reads.
void objectSerialReset();

// Buckets. Refiling goes through gGameState's object list.
int32_t objectBucketIndex(const Object* obj);
void objectLinkBucket(ObjectList* list, Object* obj);
void objectSleep(Object* obj);
void objectWake(Object* obj);
void objectSetFlags(Object* obj, uint32_t bits);
void objectClearFlags(Object* obj, uint32_t bits);

// Removal.
Object* objectMarkDead(ObjectList* list, Object* obj);
void objectSweepDead(ObjectList* list, uint32_t mask);
void objectFree(ObjectList* list, Object* obj, uint32_t mask);
// Gives the object's two effect handles (its ground blob) back to the particle system and clears them.
void objectReleaseEffects(Object* obj);
void objectKeepParent(ObjectList* list, Object* obj, uint32_t mask);
// Marks the objects beyond their cull distance from the camera position, then sweeps with mask 24.
void objectDistanceCull(GameState* gameState, const SVector& camera);

// Queries on the object's Placement group list.
int32_t modelAnimCount(const Object* obj);
Object* modelAnimByIndex(const Object* obj, int32_t i);
int32_t modelAnimFind(const Object* obj);
int32_t animListIndexOf(const Object* obj, Addr32 groupList);
int32_t objectGroupMembers(const Object* obj, Object** out, int32_t max);
