// The rolling-ball path: a group of markers whose leader sends balls along the group's keyframe track
// on a timed schedule; each marker lights up as a ball passes it, and a ball that meets the hero hurts it.
#include <algorithm>

#include "game/core/gamestate.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/player.h"
#include "game/player/playerdamage.h"
#include "game/render/fxspawn.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/routines/explode.h"
#include "game/scripts/unreg/unreg.h"

namespace {

constexpr uint32_t kDefaultOps = 0x400; // ObjectDef flag: the default process and collide run too
constexpr uint32_t kBucketFlags = 0xF000;
constexpr int16_t kLit = 2;
// The leader's block: n skipped runs, period mask, phase, m spawn times, n {first key, key count}, m times.
constexpr uint32_t kRunsWord = 4;

PpathData& marker(Object* obj) {
    return scriptData<PpathData>(obj);
}

// Group entries may have no live object or one of another kind; the process pointer shows that the
// script data really is PpathData.
bool isMarker(const Object* o) {
    return o != nullptr && o->process == ppathProcess;
}

// The track: the key set of the group's first placement.
const KeySet* trackKeys(const Object* obj) {
    // Gives null when there is no placement, no first entry or no key set, and callers treat that
    // as having no track.
    const Placement* holder = obj->placement != nullptr ? groupEntry(obj->placement, 1) : nullptr;
    return holder != nullptr && holder->keySet() != 0 ? ptr32<KeySet>(holder->keySet()) : nullptr;
}
const KeyTrack* trackOf(const Object* obj, int i) {
    const KeySet* ks = trackKeys(obj);
    return ks != nullptr ? ks->track(i) : nullptr;
}

// Each marker after the leader takes the track time at which a ball reaches it.
void computePassTimes(Object* leader) {
    const KeyTrack* track = trackOf(leader, kKeySetPosition);
    if (track == nullptr || leader->params == 0) return;
    const Addr32 block = leader->params;
    const int32_t runs = unreg::word(block, 0);
    const int32_t keys = track->count();
    // Key, time and run advance together. With durations 10, 20, 30, 40 and one skipped run {1,
    // 2}, entry 3 gets time 0, then the run adds 20 and 30 to the 10 already counted, and entry 4
    // gets 60. Runs must be sorted by first key, because a run that is never matched blocks those
    // after it.
    int32_t time = 0, key = 0, run = 0;
    // Entry 1 holds the track and entry 2 is the leader, so the lit markers start at 3.
    for (int32_t e = 3; e <= groupCount(leader->placement) && key < keys; ++e) {
        while (run < runs && key == unreg::word(block, kRunsWord + 2 * uint32_t(run))) {
            const int32_t count = unreg::word(block, kRunsWord + 2 * uint32_t(run) + 1);
            for (int32_t k = 0; k < count && key < keys; ++k, ++key)
                time += track->duration(key);
            ++run;
        }
        if (key >= keys) break;
        // An entry without a live marker still uses up its key, which keeps the later markers
        // matched to theirs.
        if (Object* m = groupEntryObject(leader->placement, e); isMarker(m)) marker(m).passTime = time;
        time += track->duration(key);
        ++key;
    }
}

void spawnBall(Object* leader) {
    const KeyTrack* position = trackOf(leader, kKeySetPosition);
    if (position == nullptr) return;
    Object* ball = objectSpawnFromTable(leader, kBallRow);
    if (ball == nullptr) return;
    // A hidden ball still runs the track and lights markers, but pballCollide lets it pass through
    // the hero.
    if (objectIsNamed(leader, kHiddenBallPath)) {
        ball->flags |= OBJ_HIDDEN;
        ball->flags &= ~kBucketFlags;
    }
    PballData& b = scriptData<PballData>(ball);
    b.time = 0;
    objectRefSet(&b.leader, leader);
    // Cursor 0 follows the position track and cursor 1 the scale track; both start at the first
    // key before they are evaluated.
    ball->keyCursors()[0].word = 0;
    ball->keyCursors()[1].word = 0;
    int16_t at[3];
    // The rotation evaluator serves here as a plain reader of three values, for position as well
    // as scale.
    if (evalRotationTrack(position, &ball->keyCursors()[0], at) != 0) ball->pos = SVector{at[0], at[1], at[2]};
    if (const KeyTrack* scale = trackOf(leader, kKeySetScale); scale != nullptr && evalRotationTrack(scale, &ball->keyCursors()[1], at) != 0)
        ball->scale = SVector{at[0], at[1], at[2]};
}

void lightMarkerAt(Object* ball, int32_t time) {
    const PballData& b = scriptData<PballData>(ball);
    const Object* leader = objectRefGet(b.leader);
    if (leader == nullptr || leader->placement == nullptr) return;
    // There is no early exit, so markers that share a pass time light together.
    for (int32_t e = 3; e <= groupCount(leader->placement); ++e) {
        Object* m = groupEntryObject(leader->placement, e);
        if (!isMarker(m) || marker(m).passTime != time) continue;
        PpathData& d = marker(m);
        // A marker hit again while still lit goes back to the middle of its flipbook: with 8
        // frames it resumes at 4.
        if (m->state() == kLit) d.texFrame = int16_t(d.texFrames / 2);
        m->state() = kLit;
    }
}

} // namespace

void ppathInit(Object* obj, GameState*) {
    PpathData& d = marker(obj);
    d.texFrame = 0;
    d.texFrames = int16_t(modelTextureFrames(obj->def != nullptr ? defModel(obj->def, 0) : nullptr));
    // A negative timer means that no schedule is running.
    d.timer = -1;
    // Without a group the texture flag is not set here, and ppathProcess does nothing while it is
    // missing.
    if (obj->placement == nullptr || obj->placement->group() == 0) return;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME;
    if (groupEntry(obj->placement, 2) == obj->placement && obj->params != 0) {
        d.leader = 1;
        d.setupDone = 0;
    }
}

void ppathProcess(Object* obj, GameState* gs) {
    if (!(obj->flags & OBJ_SCRIPT_TEX_FRAME)) return;
    if (obj->def != nullptr && (obj->def->flags() & kDefaultOps)) objectDefaultProcess(obj, gs);
    PpathData& d = marker(obj);
    if (d.leader != 0) {
        // Left to the first process call because the times are written into the other markers'
        // live objects, which may not exist yet when the leader is initialised.
        if (d.setupDone == 0) {
            computePassTimes(obj);
            d.setupDone = 1;
        }
        const Addr32 block = obj->params;
        const uint32_t mask = unreg::uword(block, 1);
        const uint32_t phase = unreg::uword(block, 2);
        // With mask 127 and phase 5 the schedule starts at frames 5, 133 and 261. A start while
        // the timer is still running resets it, dropping the spawns not yet reached.
        if (gs != nullptr && (gs->frameCount & mask) == phase) d.timer = 0;
        if (d.timer >= 0) {
            const int32_t runs = unreg::word(block, 0), times = unreg::word(block, 3);
            // The spawn times follow the run pairs: with 2 runs they begin at word 8. The timer is
            // compared before it is raised, so time 0 spawns in the very frame the schedule
            // starts, and a time listed twice sends two balls.
            const uint32_t first = kRunsWord + 2 * uint32_t(runs);
            for (int32_t i = 0; i < times; ++i)
                if (unreg::word(block, first + uint32_t(i)) == d.timer) spawnBall(obj);
            d.timer += 1;
        }
    }
    if (obj->state() == kLit) {
        d.texFrame = int16_t(d.texFrame + 1);
        // The light goes out by itself after one pass through the frames.
        if (d.texFrame >= d.texFrames) {
            d.texFrame = 0;
            obj->state() = 0;
        }
    }
    obj->texFrame = d.texFrame;
}

void ppathCollide(Object* obj, GameState* gs) {
    if (obj->def != nullptr && (obj->def->flags() & kDefaultOps)) objectDefaultCollide(obj, gs);
}

void pballInit(Object* obj, GameState*) {
    obj->flags |= kNotKeyDriven;
}

void pballProcess(Object* obj, GameState*) {
    PballData& b = scriptData<PballData>(obj);
    const Object* leader = objectRefGet(b.leader);
    const KeyTrack* position = leader != nullptr ? trackOf(leader, kKeySetPosition) : nullptr;
    // The track is reached through the leader, so a ball whose leader is gone cannot go on.
    if (position == nullptr) {
        objectKill(obj);
        return;
    }
    // The first call leaves the ball where spawnBall put it. From then on b.time rises by one per
    // track step, which is what lets lightMarkerAt compare it with passTime for equality.
    if (b.time != 0) {
        KeyCursor* cursors = obj->keyCursors();
        if (keyTrackAdvance(position, &cursors[0]) == 0) {
            objectKill(obj);
            return;
        }
        int16_t at[3];
        if (evalRotationTrack(position, &cursors[0], at) != 0) obj->pos = SVector{at[0], at[1], at[2]};
        if (const KeyTrack* scale = trackOf(leader, kKeySetScale); scale != nullptr) {
            keyTrackAdvance(scale, &cursors[1]);
            if (evalRotationTrack(scale, &cursors[1], at) != 0) obj->scale = SVector{at[0], at[1], at[2]};
        }
        // Pass times fall on key boundaries, so markers are searched only when the cursor has just
        // entered a key.
        if (cursors[0].timeWord() == 0) lightMarkerAt(obj, b.time);
    }
    b.time += 1;
}

void pballCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr || gs == nullptr || gs->player == nullptr || r->other != gs->player) return;
    if (contactClass(r) >= 8 || (obj->flags & OBJ_HIDDEN)) return;
    // A hero in PS_SLIDER is not hurt, and the ball rolls on.
    if (gs->player->script[kPlayerStateWord] == PS_SLIDER) return;
    playerHurtForced(obj, gs);
    objectKill(obj);
}

const ObjectScript kPpathRows[] = {
    {"pball___", "circuit_", pballInit, pballProcess, pballCollide},
    {"ppath___", "circuit_", ppathInit, ppathProcess, ppathCollide},
    {},
};
