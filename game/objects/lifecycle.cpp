/*
 * Brings objects to life from placements, parents or table rows, steps the active ones each frame,
 * and takes them out through kills, death motions, shrinks and fades. A placement's spawned flag
 * and live-object word tie it to its object, so a second spawn returns the existing one until a
 * restart clears the flag. A dying object keeps its place in the active list while its process
 * operation is swapped for a death, wait, shrink or fade operation. The death and wait operations
 * keep their state in the object's script words and the replaced process in a table by pool slot.
 * These operations end in objectKill, which marks the object dead; the restart marks objects
 * directly and then sweeps the list.
 */
#include "game/objects/lifecycle.h"

#include <algorithm>
#include <cstring>

#include "game/audio/voice.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecyclefx.h"
#include "game/objects/objref.h"
#include "game/objects/pickup.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/shell/shell.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint32_t kDeathMotionFlags = OBJ_ASLEEP | OBJ_NO_BUCKET_2 | OBJ_NO_BUCKET_4 | OBJ_NO_BUCKET_1;
constexpr int32_t kDeathMotionFrames = 10;
// This longer limit applies while the player is in the attack state with the impact flag, a test
// made anew on each frame of the motion.
constexpr int32_t kDeathMotionFramesAtPlayer = 15;
constexpr uint32_t kPlayerAttackState = 0x40000;
constexpr uint32_t kPlayerImpactFlag = 0x8;

// Death-motion bits.
enum DeathBits : uint32_t {
    DEATH_SPARKLES = 1,
    DEATH_SPIN = 2,
    DEATH_SQUASH = 4,
    DEATH_BURST = 8,
    DEATH_RING = 16,
    DEATH_SHRINK = 32,
    DEATH_HIDE = 64,
    DEATH_SMALL_BURST = 128,
    DEATH_AT_PLAYER = 0x100,
};

// ObjectDef flags and flags2 bits read only here.
constexpr uint32_t kDefReactionFive = 0x8000;
constexpr uint32_t kDefReactionFour = 0x10000;
constexpr uint32_t kDefReactionThree = 0x20000;
constexpr uint32_t kDef2Reaction = 0x100;
constexpr uint32_t kDef2Drops = 0x200;
constexpr uint32_t kDef2RingSparkles = 0x10000;
constexpr uint32_t kDef2OnlySparkles = 0x4000;
constexpr uint32_t kDef2NoSparkles = 0x8000;
constexpr uint32_t kObj2DeathSignalRun = OBJ2_DEATH_SIGNAL_RUN;

// The death-motion bits each ObjectDef flags2 bit adds (0x400 with 0x20000 gives 201).
struct DeathRule {
    uint32_t def2;
    uint32_t bits;
};
// The sums are DeathBits: 73 is hide, burst and sparkles (64 + 8 + 1), 193 is small burst, hide
// and sparkles (128 + 64 + 1), 20 is ring and squash, 3 is spin and sparkles, 33 is shrink and
// sparkles. Rows combine by OR, so shared bits count once.
constexpr DeathRule kDeathRules[] = {
    {0x400, 73}, {0x20000, 193}, {0x1000, 20}, {0x800, 3}, {0x2000, 33},
};

// Saved process operations of objects in their death motion or one-frame wait, by pool slot; the
// script word holds slot + 1.
ObjectOp savedProcess[kObjectPoolSize + 1];

// The slot is the object's index in the pool array. An object outside the pool, or a call with no
// list or pool, gets kObjectPoolSize, the extra last entry of savedProcess.
uint32_t saveSlot(const Object* obj) {
    const ObjectList* list = gGameState != nullptr ? gGameState->objectList : nullptr;
    if (list != nullptr && list->pool != nullptr) {
        const Object* first = list->pool->objects;
        if (obj >= first && obj < first + kObjectPoolSize) return uint32_t(obj - first);
    }
    return kObjectPoolSize;
}

void saveProcess(Object* obj) {
    const uint32_t slot = saveSlot(obj);
    savedProcess[slot] = obj->process;
    // Storing slot + 1 leaves zero free to mean that nothing was saved.
    obj->script[kDeathSavedProcess] = slot + 1;
}

void restoreProcess(Object* obj) {
    const uint32_t word = obj->script[kDeathSavedProcess];
    // Words outside 1 to kObjectPoolSize + 1 give a null process, which objectProcessAll skips, so
    // a bad word cannot index past the table.
    obj->process = word >= 1 && word <= kObjectPoolSize + 1 ? savedProcess[word - 1] : nullptr;
}

bool spawnedFlag(const Placement* p) {
    return (p->flags() & PLACE_SPAWNED) != 0;
}

// The divisor n must not be zero; for a positive n the result runs from 0 to n - 1.
int32_t randRange(int32_t n) {
    return crt::rand() % n;
}

int32_t squared(int32_t v) {
    return fx::mulWrap(v, v);
}

// The parameters begin with the address of a signal, whose stream starts 4 bytes in. A zero at
// either level means there is nothing to run.
void runParameterSignal(Object* obj) {
    if (obj->params == 0) return;
    const Addr32 signal = *ptr32<uint32_t>(obj->params);
    if (signal != 0) signalRunStream(obj, signal + 4, nullptr);
}

// Both spawn paths call this before objectCallInit, so the object's init runs after the linking
// and binding.
void linkAndBind(Object* obj) {
    objectLinkBucket(gGameState->objectList, obj);
    objectBindCollide(obj);
    objectBindProcess(obj);
}

// Callers here need just the null test, so the two cursor-choice results are dropped.
KeySet* keySetOf(const Object* obj) {
    int32_t perObject = 0, relative = 0;
    return objectKeySet(obj, &perObject, &relative);
}

// Scales a 4.12 value by a percentage: value x 41 x percent >> 12, never below 16.
int16_t scaled(int16_t value, int32_t percent) {
    // 41 / 4096 stands in for 1 / 100 and runs slightly high: 4096 at 75 percent gives 3075, not
    // 3072. With percentages up to 110 the product stays below 148 million, within 32 bits. The
    // floor of 16 keeps repeated scaling from reaching zero.
    const int32_t s = (int32_t(value) * 41 * percent) >> 12;
    return int16_t(std::max(s, 16));
}

// A kill's drops fly up at kDropRise a frame, pulled down by kDropFall, from kDropRaise over the drop's
// own start point.
constexpr int32_t kDropRise = 30;
constexpr int32_t kDropFall = -6;
constexpr int32_t kDropRaise = 256;

// The requested count passes through objectDropCount first, so the -1 that most kills pass yields
// no drops unless the def supplies its own number. A drop that fails to spawn is skipped and the
// loop goes on.
void drops(Object* obj, int32_t count) {
    count = objectDropCount(obj, count);
    for (int32_t i = 0; i < count; ++i) {
        // Each sideways speed component falls between -15 and 14.
        const int32_t dx = randRange(30) - 15;
        const int32_t dy = randRange(30) - 15;
        if (Object* drop = spawnCollectibleDrop(obj, dx, dy, kDropRise, 0, 0, kDropFall))
            drop->pos.z = int16_t(drop->pos.z + kDropRaise);
    }
}

// Mode 1 lets the def's flags pick the reaction, with five tested before four and four before
// three; other modes are taken as given. Kinds 3 and 4 return without drops or a kill, because the
// fade or shrink must play first. Its process later calls objectKillEx with mode 0, which reaches
// the default case here, drops and kills instead of starting the effect again.
void deathReaction(Object* obj, int32_t mode, int32_t count) {
    int32_t kind = mode;
    if (mode == 1) {
        const uint32_t f = obj->def->flags();
        if (f & kDefReactionFive) {
            kind = 5;
        } else if (f & kDefReactionFour) {
            kind = 4;
        } else if (f & kDefReactionThree) {
            kind = 3;
        }
    }
    switch (kind) {
    case 2:
    case 5:
    case 6:
        fxBurstModel(obj);
        break;
    case 3:
        objectStartFade(obj);
        return;
    case 4:
        objectStartShrink(obj);
        return;
    default:
        break;
    }
    drops(obj, count);
    objectKill(obj);
}

uint32_t deathBits(const Object* obj) {
    const uint32_t d2 = obj->def->flags2();
    uint32_t bits = 0;
    for (const DeathRule& r : kDeathRules)
        if (d2 & r.def2) bits |= r.bits;
    // The struck flags choose the motion when the def's own rules gave nothing; several strikes
    // add up.
    if (bits == 0) {
        if (obj->flags2 & OBJ2_STRUCK_A) bits |= DEATH_SPARKLES | DEATH_SPIN;
        // 72 is hide plus burst (64 + 8), so a ring comes either with a vanishing burst or with a
        // squash.
        if (obj->flags2 & OBJ2_STRUCK_B) bits |= DEATH_RING | ((d2 & kDef2RingSparkles) ? 72u : DEATH_SQUASH);
        if (obj->flags2 & OBJ2_STRUCK_C) bits |= 73;
    }
    if (obj->flags2 & OBJ2_STRUCK_C) bits |= DEATH_AT_PLAYER;
    // The mask keeps sparkles and ring and also removes DEATH_AT_PLAYER. For example 73 becomes 1,
    // then 65 once hide is added. The result is nonzero, so such a def gets a death motion and not
    // the one-frame wait.
    if (d2 & kDef2OnlySparkles) {
        bits &= DEATH_SPARKLES | DEATH_RING;
        if (bits == 0) bits = DEATH_SPARKLES;
        bits |= DEATH_HIDE;
    } else if (d2 & kDef2NoSparkles) {
        // The other bits stay: 73 becomes 72, and 20 becomes 4.
        bits &= ~uint32_t(DEATH_SPARKLES | DEATH_RING);
    }
    return bits;
}

void oneFrameWait(Object* obj, GameState*) {
    // The saved process must come back before the reaction, since a fade or shrink installs its
    // own process and a later restore would overwrite it.
    restoreProcess(obj);
    deathReaction(obj, int32_t(obj->script[kDeathMode]), int32_t(obj->script[kDeathCount]));
}

ObjectDef* sparkleModel(int which) {
    return objectDefFind(which == 0 ? "fxpurple" : "fxgreen_");
}

void sparkles(int16_t x, int16_t y, int16_t z, int32_t frame) {
    const int32_t life = 110 - 3 * frame;
    for (int i = 0; i < 3; ++i) {
        const int32_t dx = randRange(60) - 29;
        const int32_t dy = randRange(60) - 29;
        // The lifetime shrinks as the motion goes on. At frame 0 it is (110 + 0..109) / 2, so 55
        // to 109. The test on life guards randRange against a zero divisor.
        const int32_t l = (life + (life > 0 ? randRange(life) : 0)) / 2;
        // The first two sparkles use one model each, and the third alternates between them from
        // frame to frame.
        const int which = i < 2 ? i : frame & 1;
        fxSparkle(int16_t(x + dx), int16_t(y + dy), z, l, sparkleModel(which));
    }
}

// sin and cos of 0, 30, 60, ... 330 degrees in 1/4096.
constexpr int16_t kRingSin[12] = {0, 2048, 3547, 4096, 3547, 2048, 0, -2048, -3547, -4096, -3547, -2048};

// The radius closes in with time: frames 0, 3, 6 and 9 give rings of 75, 66, 57 and 48.
void ring(int16_t x, int16_t y, int16_t z, int32_t frame) {
    const int32_t r = 75 - 3 * frame;
    for (int k = 0; k < 12; ++k) {
        // The cosine is the sine three entries (90 degrees) further on. At k = 0 the pair is 0 and
        // 4096, which puts the sparkle at y + r.
        const int32_t s = kRingSin[k], c = kRingSin[(k + 3) % 12];
        fxSparkle(int16_t(x + r * s / 4096), int16_t(y + r * c / 4096), z, 110 - 3 * frame,
                  sparkleModel(k & 1));
    }
}

// Prepares the script words for a death motion or wait, overwriting what the object's own script
// kept there. A count of -1 survives the trip through an unsigned word because readers cast it
// back.
void installDeathOperation(Object* obj, ObjectOp op, int32_t mode, int32_t count, uint32_t bits) {
    objectSetFlags(obj, kDeathMotionFlags);
    // This must run before obj->process is replaced, or the table would hold the death operation
    // itself.
    saveProcess(obj);
    obj->script[kDeathCount] = uint32_t(count);
    obj->script[kDeathMode] = uint32_t(mode);
    obj->script[kDeathBits] = bits;
    obj->script[kDeathFrame] = 0;
    obj->script[kDeathSpin] = 0;
    obj->process = op;
    obj->collide = nullptr;
}

} // namespace

// For a def without a script row (-1), the first word of its type data replaces the caller's
// count. Negative counts give 0. Counts above 1000 are a base with a random extra: 1003 becomes 3
// + 1 + 0..2, so 4 to 6. A value still above 10 gives 0, which covers 11 to 1000. Because of the
// random part, two calls can differ.
int32_t objectDropCount(const Object* obj, int32_t count) {
    const ObjectDef* def = obj->def;
    if (def != nullptr && def->scriptRow() == -1 && def->typeData() != 0)
        count = int32_t(*ptr32<uint32_t>(def->typeData()));
    if (count < 0) return 0;
    if (count > 1000) count = count % 1000 + 1 + randRange(3);
    if (count > 10) count = 0;
    return count;
}

Object* objectSpawnFromPlacement(Placement* placement) {
    if (placement == nullptr) return nullptr;
    // A spawned or live placement hands back its current live-object word instead of taking a
    // second pool entry, and that word may be null.
    if (spawnedFlag(placement) || placement->liveObject() != 0) return ptr32<Object>(placement->liveObject());
    // The flag goes on before the def and the pool are checked, so a placement whose spawn failed
    // is not tried again until the flag is cleared, as objectsResetForRestart can do.
    placement->setFlags(placement->flags() | PLACE_SPAWNED);
    ObjectDef* def = ptr32<ObjectDef>(placement->def());
    if (def == nullptr) return nullptr;
    Object* obj = objectPoolTake(gGameState->objectList);
    if (obj == nullptr) return nullptr;
    objectInit(obj, def);
    obj->placement = placement;
    placement->setLiveObject(addr32(obj));
    obj->params = placement->params();
    obj->pos = obj->homePos = obj->refPos = SVector{placement->x(), placement->y(), placement->z()};
    obj->scale = SVector{4096, 4096, 4096};
    if (def->flags() & DEF_EFFECT_HANDLES) objectInitCollision(obj);
    const uint32_t pf = placement->flags();
    if (pf & PLACE_ALWAYS_IN_VIEW) obj->flags |= OBJ_ALWAYS_IN_VIEW;
    if (pf & PLACE_KEEP_ALIVE) obj->flags |= OBJ_KEEP_ALIVE;
    if (def->flags() & DEF_SETS_FLAGS2_8) obj->flags2 |= OBJ2_DEF_8;
    if (def->flags2() & DEF2_HIDDEN_AT_SPAWN) obj->flags |= OBJ_HIDDEN;
    // The placement remembers that its keyed object had reached the far end, a flag
    // objectProcessAll sets. The new object is moved there, has its direction flipped for the next
    // play, and is held still until something makes it key-driven again.
    if ((pf & PLACE_KEYS_AT_END) && def->scriptRow() == -1) {
        // Null cursors: the seek moves the ones the key set's flags choose for this object.
        objectSeekKeys(obj, objectKeyDuration(obj), nullptr, nullptr, nullptr);
        obj->flags ^= keysReversed;
        obj->flags |= OBJ_NOT_KEY_DRIVEN;
    }
    // Without a key set there is nothing to play, so the playing bit goes too and objectProcessAll
    // passes over the key step.
    if (keySetOf(obj) == nullptr) {
        obj->flags &= ~keysPlaying;
        obj->flags |= OBJ_NOT_KEY_DRIVEN;
    }
    obj->light = placement->light();
    linkAndBind(obj);
    if (!(pf & PLACE_NO_INIT)) objectCallInit(obj);
    if (def->voiceCategory() != -1) voiceQueue(def->voiceCategory());
    return obj;
}

// A placement with a group stands for its members: a count word followed by that many placement
// addresses, of which zeros are skipped. The result is that of the last member tried, so it can be
// null although earlier members spawned.
Object* objectSpawnPlacement(Placement* placement) {
    if (placement == nullptr) return nullptr;
    if (placement->group() == 0) return objectSpawnFromPlacement(placement);
    const uint32_t n = *ptr32<uint32_t>(placement->group());
    const uint32_t* members = n != 0 ? ptr32<uint32_t>(placement->group() + 4, n) : nullptr;
    Object* last = nullptr;
    for (uint32_t i = 0; i < n; ++i)
        if (members[i] != 0) last = objectSpawnFromPlacement(ptr32<Placement>(members[i]));
    return last;
}

Object* objectSpawnPlacementInRange(Placement* placement, const SVector& point) {
    if (placement == nullptr || placement->def() == 0) return nullptr;
    const ObjectDef* def = ptr32<ObjectDef>(placement->def());
    const int32_t dx = fx::trunc16(placement->x() - point.x);
    const int32_t dy = fx::trunc16(placement->y() - point.y);
    const int32_t dz = fx::trunc16(placement->z() - point.z);
    const int32_t d = fx::addWrap(fx::addWrap(squared(dx), squared(dy)), squared(dz));
    // The comparison of squares is strict, so a point exactly on the radius does not spawn: radius
    // 100 with offsets 60, 80 and 0 compares 10000 with 10000 and returns null.
    if (squared(def->spawnRadius()) > d) return objectSpawnPlacement(placement);
    return nullptr;
}

void objectSpawnPlacementMet(Addr32 placement, const int16_t cameraPosition[3]) {
    objectSpawnPlacementInRange(ptr32<Placement>(placement),
                                SVector{cameraPosition[0], cameraPosition[1], cameraPosition[2]});
}

// Searches the level's placements in order and spawns the first whose def name matches. Names are
// compared, not def addresses, so a different def record with the same name also matches. If that
// placement is already spawned, its live object comes back.
Object* objectSpawnPlacementByName(ObjectDef* def, GameState* gameState) {
    if (def == nullptr || def->objectName() == 0 || gameState->levelHeader == nullptr) return nullptr;
    const uint8_t* level = reinterpret_cast<const uint8_t*>(gameState->levelHeader);
    const uint32_t count = rd32(level + lvh::kPlacementCount);
    const Addr32 first = rd32(level + lvh::kPlacements);
    if (count == 0 || first == 0) return nullptr;
    Placement* placements = ptr32<Placement>(first, count);
    const void* name = ptr32<uint8_t>(def->objectName(), 8);
    for (uint32_t i = 0; i < count; ++i) {
        const ObjectDef* d = ptr32<ObjectDef>(placements[i].def());
        if (d != nullptr && d->objectName() != 0 &&
            objectNameEquals(ptr32<uint8_t>(d->objectName(), 8), name))
            return objectSpawnFromPlacement(&placements[i]);
    }
    return nullptr;
}

// The child starts with its parent's transform, light, placement and parameters. The shared
// placement's live-object word is left alone, so it keeps naming the placement's own object.
Object* objectSpawnChild(Object* parent, ObjectDef* def) {
    if (parent == nullptr || def == nullptr) return nullptr;
    Object* obj = objectPoolTake(gGameState->objectList);
    if (obj == nullptr) return nullptr;
    objectInit(obj, def);
    obj->pos = parent->pos;
    obj->homePos = parent->homePos;
    obj->refPos = parent->refPos;
    obj->rot = parent->rot;
    obj->scale = parent->scale;
    obj->light = parent->light;
    objectRefSet(&obj->parent, parent);
    obj->placement = parent->placement;
    obj->params = parent->params;
    if (def->flags() & DEF_EFFECT_HANDLES) objectInitCollision(obj);
    if (keySetOf(obj) == nullptr) obj->flags |= OBJ_NOT_KEY_DRIVEN;
    linkAndBind(obj);
    // The child flag exempts the object from the PLACE_REMOVE_AT_ONCE skip in objectProcessAll,
    // and is set before the init so that the init sees it.
    obj->flags |= OBJ_CHILD;
    objectCallInit(obj);
    if (def->voiceCategory() != -1) voiceQueue(def->voiceCategory());
    obj->flags |= parent->flags & OBJ_ALWAYS_IN_VIEW;
    return obj;
}

Object* objectSpawnFromTable(Object* parent, int32_t row) {
    if (row < 0 || row >= kSpawnTableRows) return nullptr;
    return objectSpawnChild(parent, SpawnTable[row].def);
}

// Steps each active object in a fixed order: keys, signals for strikes, trigger bookkeeping, the
// object's process, then animation sounds. While the game is frozen or in the one-frame state
// nothing is touched, not even refPos.
void objectProcessAll(ObjectList* list) {
    GameState* gs = gGameState;
    if (gs->stateFlags & (STATE_FREEZE | STATE_ONE_FRAME)) return;
    // The next pointer is read at the end of each pass, after the object's process has run, so
    // links changed by that process are followed. A kill must therefore leave obj->next usable.
    for (Object *obj = list->activeHead, *next = nullptr; obj != nullptr; obj = next) {
        Placement* p = obj->placement;
        const uint32_t pf = p != nullptr ? p->flags() : 0;
        const bool skip = obj == gs->player || (pf & PLACE_FROZEN) || (obj->flags2 & OBJ2_NO_PROCESS) ||
                          ((pf & PLACE_REMOVE_AT_ONCE) && !(obj->flags & (OBJ_KEEP_ALIVE | OBJ_CHILD)));
        if (skip) {
            next = obj->next;
            continue;
        }
        const uint32_t df = obj->def != nullptr ? obj->def->flags() : 0;
        // Keeps the position from before this frame's keys and process move the object.
        obj->refPos = obj->pos;
        bool started = false;
        // The object's own cursors for a key-driven child or a model's key set, so that objects sharing
        // a key set each walk it at one frame per frame; else the key set's shared ones.
        KeyCursor* cursors[3] = {};
        KeySet* ks = (obj->flags & OBJ_NOT_KEY_DRIVEN) ? nullptr : objectKeyCursors(obj, cursors);
        if (ks != nullptr) {
            if (obj->flags & keysPlaying) {
                const int32_t direction = (obj->flags & keysReversed) ? -1 : 1;
                if (df & DEF_KEYS_TOGGLE_AT_END) {
                    obj->flags |= OBJ_KEEP_ALIVE;
                    // Records on the placement which end was reached: a finished forward run sets
                    // the flag and a finished reverse run clears it. objectSpawnFromPlacement
                    // reads it to rebuild the object at that end.
                    if (p != nullptr && keySetFinished(ks, cursors[0], cursors[1], cursors[2]))
                        p->setFlags(direction == 1 ? p->flags() | PLACE_KEYS_AT_END
                                                   : p->flags() & ~PLACE_KEYS_AT_END);
                }
                // A positive result means the keys ran out this frame, and the def's flags then
                // decide whether the object stops, dies, turns back or signals.
                if (objectEvalKeys(obj, cursors[0], cursors[1], cursors[2], direction) > 0) {
                    if (obj->flags2 & OBJ2_KEY_SOUND) {
                        if (gObjectServices.sfxStopVoice != nullptr)
                            gObjectServices.sfxStopVoice(obj->keySoundHandle());
                        obj->flags2 &= ~(OBJ2_KEY_SOUND | OBJ2_KEY_SOUND_B);
                    }
                    if (df & DEF_KEYS_TOGGLE_AT_END) {
                        obj->flags &= ~(OBJ_KEEP_ALIVE | keysPlaying);
                        obj->flags |= OBJ_NOT_KEY_DRIVEN;
                    }
                    if (df & DEF_KILL_AT_KEYS_END) {
                        obj->flags |= OBJ_KILLED | OBJ_NOT_KEY_DRIVEN;
                        objectKillUnlessDead(obj);
                        // The rest of the pass is skipped because the kill may have already run
                        // frame 0 of a death motion; calling the new process now would play a
                        // second frame at once.
                        next = obj->next;
                        continue;
                    }
                    if (df & DEF_KEYS_STOP_AT_END) {
                        obj->flags &= ~keysPlaying;
                        if (df & DEF_KEYS_NO_REVERSE) objectApplyPlacementKeys(obj, gs);
                    } else if (df & DEF_KEYS_NO_START) {
                        obj->flags &= ~keysPlaying;
                    }
                    if (!(df & DEF_KEYS_NO_REVERSE)) {
                        // The position track decides whether direction flips, with the rotation
                        // track as fallback. The scale track is not consulted, so an object with
                        // just that track keeps its direction.
                        const KeyTrack* t = ks->track(0) != nullptr ? ks->track(0) : ks->track(1);
                        if (t != nullptr && !(t->endFlags() & kTrackNoReverse)) obj->flags ^= keysReversed;
                    }
                    if (df & DEF_SIGNAL_AT_KEYS_END) runParameterSignal(obj);
                }
            } else if ((obj->flags & keyTrigger) && !(obj->flags & keyTriggerSeen)) {
                // A trigger counts on the frame it first appears, since keyTriggerSeen masks it
                // while it stays up. Setting keysPlaying here starts the motion on the next frame,
                // as this branch runs in place of the key step.
                if (df & DEF_KEYS_WAIT_TRIGGER) {
                    obj->flags |= keysPlaying;
                    if (!(obj->flags & OBJ_NOT_KEY_DRIVEN) && !(obj->flags2 & OBJ2_KEY_SOUND))
                        obj->flags2 |= OBJ2_KEYS_TRIGGERED;
                }
                started = true;
            }
        }
        if ((obj->flags2 & OBJ2_STRUCK_A) && (df & DEF_SIGNAL_ON_STRUCK_A)) runParameterSignal(obj);
        if ((obj->flags2 & OBJ2_STRUCK_B) && (df & DEF_SIGNAL_ON_STRUCK_B)) runParameterSignal(obj);
        if ((obj->flags & keyTrigger) || started) {
            obj->flags |= keyTriggerSeen;
        } else {
            // Once the trigger drops, forgetting it lets the next one count as new.
            obj->flags &= ~keyTriggerSeen;
        }
        if (obj->process != nullptr) obj->process(obj, gs);
        // The def is read again here instead of using df, as the process has run in between.
        if (obj->def != nullptr && (obj->def->flags2() & DEF2_ANIM_SOUNDS)) soundRunAnimEvents(obj);
        next = obj->next;
    }
}

// Ends the object at once, with no drops, signal or motion; those belong to objectKillEx.
// KEEP_ALIVE is cleared so that it cannot hold a killed object.
void objectKill(Object* obj) {
    obj->flags |= OBJ_KILLED;
    obj->flags &= ~OBJ_KEEP_ALIVE;
    if (obj->placement != nullptr && (obj->placement->flags() & PLACE_COUNTED_PICKUP)) countedPickup(obj);
    objectMarkDead(gGameState->objectList, obj);
}

void objectKillUnlessDead(Object* obj) {
    // The test is on OBJ_MARKED, not OBJ_KILLED, so the key-end branch of objectProcessAll can set
    // OBJ_KILLED first and still get its kill.
    if (obj->flags & OBJ_MARKED) return;
    objectKillEx(obj, 1, -1);
}

// Mode 5 asks for the model burst directly, without consulting the def's reaction flags, though a
// def with a death motion plays that motion instead.
void objectKillMode5(Object* obj) {
    objectKillEx(obj, 5, -1);
}

// Silences the object and sends its death signal, then takes one of four ways out: an immediate
// reaction, plain drops with a kill, a death motion, or a one-frame wait that leads to the
// reaction. In the last two the object is still active on return.
void objectKillEx(Object* obj, int32_t mode, int32_t count) {
    const ObjectDef* def = obj->def;
    const uint32_t d2 = def->flags2();
    if (d2 & DEF2_ANIM_SOUNDS) {
        // The flag must be up before the final run of sound events so that they see the stopped
        // state.
        obj->flags2 |= OBJ2_SOUNDS_STOPPED;
        soundRunAnimEvents(obj);
        if (obj->flags2 & OBJ2_LOOP_SOUND) {
            if (gObjectServices.sfxStopVoice != nullptr) gObjectServices.sfxStopVoice(obj->loopSound);
            obj->flags2 &= ~OBJ2_LOOP_SOUND;
        }
    }
    // Shrinking and fading objects come through here a second time when they finish, and the flag
    // keeps the signal from running twice.
    if ((def->flags() & DEF_DEATH_SIGNAL) && !(obj->flags2 & kObj2DeathSignalRun)) {
        runParameterSignal(obj);
        obj->flags2 |= kObj2DeathSignalRun;
    }
    animBackOneFrame(obj);

    if (d2 & kDef2Reaction) {
        deathReaction(obj, mode, count);
    } else if (d2 & kDef2Drops) {
        drops(obj, count);
        objectKill(obj);
    } else {
        const uint32_t bits = deathBits(obj);
        if (bits != 0) {
            installDeathOperation(obj, objectDeathMotion, mode, count, bits);
            // Frame 0 of the motion plays within the kill itself, so drops and bursts appear
            // without a frame's delay.
            objectDeathMotion(obj, gGameState);
        } else {
            installDeathOperation(obj, oneFrameWait, mode, count, 0);
        }
    }
}

// Plays one frame of the motion per call: frames 0 to 9, or 0 to 14 at the player, then restores
// the old process and kills. If the player leaves the attack state after frame 9, the shorter
// limit ends the motion on that call.
void objectDeathMotion(Object* obj, GameState* gameState) {
    const uint32_t bits = obj->script[kDeathBits];
    const int32_t frame = int32_t(obj->script[kDeathFrame]);
    Object* player = gameState->player;
    const bool atPlayer = (bits & DEATH_AT_PLAYER) && player != nullptr &&
                          playerStateWord(player) == kPlayerAttackState &&
                          (playerFlagsWord(player) & kPlayerImpactFlag);
    if (frame >= (atPlayer ? kDeathMotionFramesAtPlayer : kDeathMotionFrames)) {
        restoreProcess(obj);
        objectKill(obj);
        return;
    }
    // Drops, hiding and bursts belong to the first frame alone; repeating them would spawn new
    // drops on every call.
    if (frame == 0) {
        drops(obj, int32_t(obj->script[kDeathCount]));
        if (bits & DEATH_HIDE) objectSetFlags(obj, OBJ_HIDDEN);
        if (bits & DEATH_BURST) fxBurstModel(obj);
        if (bits & DEATH_SMALL_BURST) fxSmallBurst(obj);
    }
    if (bits & DEATH_SPIN) {
        // The step itself grows by 256 a frame, so the turn speeds up: 256, 512 and 768 add up to
        // 1536 after three frames.
        obj->script[kDeathSpin] += 256;
        obj->rot.z = int16_t(fx::trunc16(obj->rot.z + int32_t(obj->script[kDeathSpin])));
        // Each frame scales the previous result, so the object narrows and stretches
        // progressively: x goes 4096, 3075, 2308 while z starts with 4096, 4510.
        obj->scale = {scaled(obj->scale.x, 75), scaled(obj->scale.y, 75), scaled(obj->scale.z, 110)};
    }
    if (bits & DEATH_SQUASH)
        obj->scale = {scaled(obj->scale.x, 105), scaled(obj->scale.y, 105), scaled(obj->scale.z, 50)};
    if (bits & DEATH_SHRINK)
        obj->scale = {scaled(obj->scale.x, 75), scaled(obj->scale.y, 75), scaled(obj->scale.z, 75)};
    const SVector at = atPlayer ? player->pos : obj->pos;
    if (bits & DEATH_SPARKLES) sparkles(at.x, at.y, at.z, frame);
    if ((bits & DEATH_RING) && frame % 3 == 0) ring(at.x, at.y, at.z, frame);
    obj->script[kDeathFrame] = uint32_t(frame + 1);
}

void objectStartShrink(Object* obj) {
    // The old process is not saved, as the shrink ends in a kill and does not return to it.
    obj->process = objectShrinkProcess;
    obj->collide = nullptr;
    objectSleep(obj);
}

// From a scale of 4096 the steps are 2731, 1366 and then 1365, where the floor holds; the fourth
// call finds all axes at the floor and kills. Mode 0 keeps deathReaction from starting another
// shrink.
void objectShrinkProcess(Object* obj, GameState*) {
    constexpr int16_t kStep = 1365;
    if (obj->scale.x <= kStep && obj->scale.y <= kStep && obj->scale.z <= kStep) {
        objectKillEx(obj, 0, -1);
        return;
    }
    for (int16_t* s : {&obj->scale.x, &obj->scale.y, &obj->scale.z})
        *s = int16_t(std::max(*s - kStep, int32_t(kStep)));
}

// Script words of a fading object.
constexpr int kFadeRadius = 0;
constexpr int kFadeCounter = 1;

void objectStartFade(Object* obj) {
    // The radius is kept with 12 fraction bits, so 4096 is one unit.
    obj->script[kFadeRadius] = 4096;
    obj->script[kFadeCounter] = 0;
    obj->process = objectFadeProcess;
    obj->collide = nullptr;
    objectSleep(obj);
}

void objectFadeProcess(Object* obj, GameState*) {
    // Only x and y shrink and are tested; z keeps its scale. From 4096, fifteen calls bring them
    // to 256 and the sixteenth kills.
    if (obj->scale.x < 257 && obj->scale.y < 257) {
        objectKillEx(obj, 0, -1);
        return;
    }
    obj->scale.x = int16_t(std::max(obj->scale.x - 256, 256));
    obj->scale.y = int16_t(std::max(obj->scale.y - 256, 256));
    obj->rot.z = int16_t(fx::trunc16(obj->rot.z + 1365));
    for (int i = 0; i < 6; ++i) {
        const int32_t r = int32_t(obj->script[kFadeRadius]) >> 12;
        // Taking every second table entry spaces the six sparkles 60 degrees apart.
        const int32_t s = kRingSin[(2 * i) % 12], c = kRingSin[(2 * i + 3) % 12];
        fxSparkle(int16_t(obj->pos.x + r * s / 4096), int16_t(obj->pos.y + r * c / 4096), obj->pos.z, 20,
                  sparkleModel(i & 1));
        // The radius grows by a quarter unit per sparkle, 1.5 units a call, so the points spiral
        // outward. The first call uses whole radii 1, 1, 1, 1, 2, 2.
        obj->script[kFadeRadius] += 1024;
        obj->script[kFadeCounter] += 1;
    }
}

// Works in three passes: settle the placements whose keys had reached the end, release spawned
// flags, then mark and sweep the live objects. The second pass reads live-object words, so it
// comes before the sweep.
void objectsResetForRestart(Placement* placements, uint32_t count) {
    GameState* gs = gGameState;
    for (uint32_t i = 0; i < count; ++i) {
        Placement& p = placements[i];
        ObjectDef* def = ptr32<ObjectDef>(p.def());
        if (!(p.flags() & PLACE_KEYS_AT_END) || def == nullptr || (def->flags2() & DEF2_NO_PRE_INIT))
            continue;
        const int16_t row = def->scriptRow();
        // Defs without a script row above 0 simply forget the end state, so their objects start
        // over at the first key.
        if (row < 1) {
            p.setFlags(p.flags() & ~PLACE_KEYS_AT_END);
            continue;
        }
        // PLACE_PRE_INIT is up just around the init call, which lets a script tell this run from a
        // real spawn.
        p.setFlags(p.flags() | PLACE_PRE_INIT);
        const ObjectScript* script = objectScriptRow(row);
        if (script != nullptr && script->init != nullptr && !(gs->stateFlags & STATE_FREEZE)) {
            // The init runs on a zeroed scratch record that knows only its Placement.
            Object scratch;
            // The record lives on the stack for one loop pass, so an init must not keep its
            // address or expect a def, position or list links in it.
            std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
            scratch.placement = &p;
            script->init(&scratch, gs);
        }
        p.setFlags(p.flags() & ~PLACE_PRE_INIT);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Placement& p = placements[i];
        const ObjectDef* def = ptr32<ObjectDef>(p.def());
        // A def marked to stay spawned keeps its flag unless its object is still live, so what was
        // already removed does not return after the restart.
        if ((def != nullptr && !(def->flags2() & DEF2_KEEP_SPAWNED)) || p.liveObject() != 0)
            p.setFlags(p.flags() & ~PLACE_SPAWNED);
    }
    ObjectList* list = gs->objectList;
    for (Object* obj = list->activeHead; obj != nullptr; obj = obj->next) {
        if (obj == gs->player) continue;
        // Objects are marked directly and not through objectKill, so a restart gives no drops,
        // death signals or pickup counts. The player is left out and survives.
        obj->flags = (obj->flags | OBJ_KILLED) & ~OBJ_KEEP_ALIVE;
        objectMarkDead(list, obj);
    }
    // Sweeping waits until the walk is over, since the loop still follows obj->next of objects it
    // has just marked.
    objectSweepDead(list, kSweepMaskProcess);
}
