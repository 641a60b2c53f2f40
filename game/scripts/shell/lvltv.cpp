/*
 * Drives the hub's level televisions and gates from the logic variables and the game state.
 * lvltvInit looks up a television's level and picks static or a picture; lvltvProcess steps the
 * screen, opens boss televisions whose variable asks for it and spawns the button. The button's
 * contacts arrive in lvltvCollide, which finds the television as its parent, makes it the player's
 * exit target and stores the hub return point. Icons, label and button are separate objects held
 * by reference in LvltvData, and are killed when lvltvInit runs in cleanup. A gate moves its own
 * variable on to 3 as it opens.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/maths.h"
#include "game/events/signal.h"
#include "game/objects/anim.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/objects/objmove.h"
#include "game/objects/objref.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/hubservices.h"
#include "game/scripts/shell/markey.h"
#include "game/shell/gamemode.h"
#include "platform/sys/crt.h"

namespace {

constexpr uint8_t kNoRow = 0xFF;
constexpr uint32_t kIconStill = OBJ_NOT_KEY_DRIVEN;
constexpr int32_t kBaseNameMax = 32;
constexpr int32_t kLabelBehind = 20, kLabelUp = 128;
// Added to slot * 9 and the number of remotes taken: slot 2 with two remotes, one of them taken,
// shows frame 18 + 4 + 1 = 23.
constexpr uint8_t kScreenOffsets[4] = {0, 3, 4, 0}; // by red remote count
constexpr int32_t kBossVoices[4] = {74, 72, 70, 75};  // levels 26..29
constexpr int32_t kTvForceClass = 7;
constexpr uint32_t kPlayerHidden = OBJ_HIDDEN;

struct GateVoice {
    uint32_t logicIndex;
    int32_t category;
};
constexpr GateVoice kGateVoices[] = {{16, 73}, {17, 71}, {18, 77}, {19, 69}, {20, 77}};

LvltvData& tvData(Object* obj) {
    return scriptData<LvltvData>(obj);
}

// Five bytes cover the two 16-bit fields and the first character of the name; lvltvLevelName
// checks the rest as it reads.
const LvltvParams* tvParams(const Object* tv) {
    if (tv == nullptr || tv->params == 0 || !signalInImage(tv->params, 5)) return nullptr;
    return ptr32<LvltvParams>(tv->params);
}

int32_t screenSlot(const Object* tv) {
    const LvltvParams* p = tvParams(tv);
    return p != nullptr ? p->screenSlot : -1;
}

bool isBoss(int32_t level) {
    return level >= kFirstBossLevel && level < kLevelCount;
}
bool isBonus(int32_t level) {
    return level >= kFirstBonusLevel && level < kFirstSpecialLevel;
}
bool risesOnKeys(int32_t level) {
    return level >= kFirstBonusLevel && level < kFirstBossLevel;
}
// Only for levels from 14 up, as a lower one would index before the array. Level 14 has variable 0
// and boss level 26 has variable 12. For a boss, 1 asks for the opening and 2 means open.
int32_t& tvLogic(int32_t level) {
    return logicVariables[level - kTvBossLogicBase];
}

// On a television without a level, lvltvProcess steps through this range by 9: 7, 16, 25, 34, then
// 7 again because 43 is past 42.
void setStatic(LvltvData& d, Object* tv) {
    d.frameLo = kTvStaticFirst;
    d.frameHi = kTvStaticLast;
    tv->texFrame = kTvStaticFirst;
}
// Equal bounds hold the screen on one frame, since a step of 9 leaves the range and lvltvProcess
// goes back to frameLo.
void setPicture(LvltvData& d, Object* tv, int32_t frame) {
    d.frameLo = d.frameHi = uint8_t(frame);
    tv->texFrame = int16_t(frame);
}

Object* spawnNamed(Object* parent, const char* name) {
    ObjectDef* def = objectDefFind(name);
    return def != nullptr ? objectSpawnChild(parent, def) : nullptr;
}

// Drops the keep-alive flag before the kill. The reference is cleared even if the object has
// already gone, so a second call does nothing.
void killChild(ObjectRef& ref, bool label) {
    Object* o = objectRefGet(ref);
    if (o != nullptr) {
        o->flags &= ~OBJ_KEEP_ALIVE;
        if (label) {
            objectKillEx(o, -1, 0);
        } else {
            objectKillUnlessDead(o);
        }
    }
    objectRefSet(&ref, nullptr);
}

} // namespace

int32_t mapgateVoice(uint32_t logicIndex) {
    for (const GateVoice& g : kGateVoices)
        if (g.logicIndex == logicIndex) return g.category;
    return -1;
}

bool lvltvLevelName(const Object* tv, char* out, int outSize) {
    const LvltvParams* p = tvParams(tv);
    if (p == nullptr) return false;
    char base[kBaseNameMax + 1];
    int n = 0;
    // Copied byte by byte, because the length is unknown and each byte must lie in the level
    // image. An empty name is refused, and so are 32 bytes without a terminator, which leaves 31
    // characters as the longest base.
    for (; n < kBaseNameMax; ++n) {
        if (!signalInImage(tv->params + 4 + uint32_t(n), 1)) return false;
        base[n] = *ptr32<char>(tv->params + 4 + uint32_t(n), 1);
        if (base[n] == 0) break;
    }
    if (n == 0 || n == kBaseNameMax) return false;
    std::snprintf(out, size_t(outSize), "%s%d", base, int(p->levelNumber));
    return true;
}

void lvltvShowRemotes(Object* tv, GameState* gs, int32_t count) {
    LvltvData& d = tvData(tv);
    const int32_t level = d.level;
    const bool gold = isBonus(level) || isBoss(level);
    // Bonus and boss levels have a single gold remote, whatever count the caller passes.
    if (gold) count = 1;
    const char* type = gold ? "remglow_" : "remrlow_";
    const int32_t yaw = tv->placement != nullptr ? tv->placement->yaw() : 0;
    // Bit 1 of count selects the outer pair and bit 0 the middle. Two icons stand at -160 and 160,
    // three at -320, 0 and 320; a count of 0 gives none.
    const int32_t dist = (count - 1) * kTvIconSpacing;
    const int32_t offsets[3] = {-dist, 0, dist};
    const bool use[3] = {(count & 2) != 0, (count & 1) != 0, (count & 2) != 0};
    int32_t spawned = 0;
    for (int k = 0; k < 3; ++k) {
        if (!use[k]) continue;
        Object* icon = spawnNamed(tv, type);
        if (icon == nullptr) continue;
        icon->flags |= OBJ_KEEP_ALIVE;
        // The offset is turned by the placement's yaw, so the row of icons turns with the
        // television.
        icon->pos.x = int16_t(tv->pos.x + (offsets[k] * rcos(yaw) >> 12));
        icon->pos.y = int16_t(tv->pos.y + (offsets[k] * rsin(yaw) >> 12));
        icon->pos.z = int16_t(tv->pos.z + kTvIconHeight);
        bool taken;
        // A boss level's gold bit is its own number, while bonus levels 14 to 22 use bits 0 to 8,
        // so the two groups cannot meet.
        if (isBoss(level)) {
            taken = gs->goldMask & (1u << level);
        } else if (isBonus(level)) {
            taken = gs->goldMask & (1u << (level - kFirstBonusLevel));
        } else {
            // The order of spawning is the remote's bit number. The level test keeps the 0xFF of a
            // television without a level out of the array.
            taken = level < kLevelCount && (gs->redRemoteBits[level] & (1u << spawned));
        }
        if (!taken) {
            icon->model = 1;
            icon->flags |= kIconStill;
        }
        if (spawned < 3) objectRefSet(&d.icons[spawned], icon);
        ++spawned;
    }
    // Makes lvltvInit run again on removal, where lvltvRemoveChildren takes the icons away.
    tv->flags |= OBJ_CLEANUP_INIT;
}

void lvltvSpawnLabel(Object* tv, GameState* gs) {
    LvltvData& d = tvData(tv);
    const SVector home = tv->pos;
    // The television itself is moved back for a moment so that objectMoveForward finds the point
    // behind it; its own position is restored below.
    objectMoveForward(tv, -kLabelBehind);
    Object* label = spawnNamed(tv, "lvllabl_");
    if (label != nullptr) {
        label->pos = SVector{tv->pos.x, tv->pos.y, int16_t(tv->pos.z + kLabelUp)};
        label->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN | OBJ_SCRIPT_TEX_FRAME;
        label->state() = d.level;
        objectRefSet(&d.label, label);
        lvllablBuildLabel(label, gs);
    }
    tv->pos = home;
    tv->flags |= OBJ_CLEANUP_INIT;
}

void lvltvSpawnButton(Object* tv, GameState*) {
    LvltvData& d = tvData(tv);
    Object* button = spawnNamed(tv, "etvbutn_");
    if (button == nullptr) return;
    button->pos = tv->pos;
    button->flags |= OBJ_KEEP_ALIVE | OBJ_NOT_KEY_DRIVEN;
    // Sends the button's contacts to the television's handler, which goes from the button to its
    // parent.
    button->collide = lvltvCollide;
    objectRefSet(&d.button, button);
    tv->flags |= OBJ_CLEANUP_INIT;
}

void lvltvRemoveChildren(Object* tv) {
    LvltvData& d = tvData(tv);
    killChild(d.label, true);
    killChild(d.button, false);
    for (ObjectRef& r : d.icons)
        killChild(r, false);
}

void lvltvSetReturnPoint(Object* button, GameState* gs) {
    const SVector home = button->pos;
    // Moves the button out in front to work out where the hero will return, then puts it back. The
    // yaw wraps at 4096: 3000 + 2000 = 5000 is stored as 904.
    objectMoveForward(button, kTvReturnDistance);
    const int32_t placeYaw = button->placement != nullptr ? button->placement->yaw() : 0;
    gs->hubReturn = HubReturn{button->pos.x, button->pos.y, int16_t(button->pos.z - 32),
                              uint16_t(((button->rot.z & 4095) + placeYaw) & 4095)};
    button->pos = home;
}

void lvltvInit(Object* obj, GameState* gs) {
    // The removal call: the children are separate objects and have to be killed here.
    if (obj->flags & OBJ_IN_CLEANUP) {
        lvltvRemoveChildren(obj);
        return;
    }
    LvltvData& d = tvData(obj);
    char name[48];
    const int32_t row = lvltvLevelName(obj, name, sizeof name) ? levelFindByName(name) : -1;
    // A television of a level outside the table shows static and leads nowhere.
    d.level = row >= 0 && row < kLevelCount ? uint8_t(row) : kNoRow;
    obj->flags |= OBJ_SCRIPT_TEX_FRAME | OBJ_CLEANUP_INIT;
    const int32_t slot = screenSlot(obj);
    if (d.level == kNoRow) {
        d.open = 0;
        d.state = 2;
        setStatic(d, obj);
        return;
    }
    const int32_t level = d.level;
    if (level < kFirstBossLevel) {
        // Held to 0..3 because it indexes the four screen offsets and there are three icon
        // references.
        d.redCount = uint8_t(std::clamp<int32_t>(levelRedRemoteCount(level), 0, 3));
        d.open = 1;
        d.state = 0;
        if (slot < 0) {
            setStatic(d, obj);
        } else {
            int32_t taken = 0;
            for (int i = 0; i < d.redCount; ++i)
                taken += (gs->redRemoteBits[level] >> i) & 1;
            setPicture(d, obj, slot * 9 + kScreenOffsets[d.redCount] + taken);
        }
    } else {
        // State 2 makes lvltvButtonTake refuse the hero. A variable of 1 still starts closed here
        // and is opened by the flicker in lvltvProcess.
        d.open = 0;
        d.state = 2;
        if (tvLogic(level) == 2) {
            d.open = 1;
            d.state = 0;
            setPicture(d, obj, slot * 9 + 7);
        } else {
            setStatic(d, obj);
        }
    }
    if (obj->placement != nullptr && (obj->placement->flags() & PLACE_REMOVE_AT_ONCE)) {
        obj->flags |= OBJ_HIDDEN;
        return;
    }
    // The others get their icons later: a closed boss television from lvltvProcess once it opens,
    // levels 14 to 25 from settleRisen.
    if (level < kFirstBonusLevel || (isBoss(level) && d.open)) lvltvShowRemotes(obj, gs, d.redCount);
    if (risesOnKeys(level)) return;
    lvltvSpawnLabel(obj, gs);
}

namespace {

// Levels 14..25: once the television has risen on its key animation it stays where it stopped.
void settleRisen(Object* obj, LvltvData& d, GameState* gs) {
    Object* button = objectRefGet(d.button);
    if (obj->flags & keysPlaying) {
        // The button is an object of its own, so it has to be carried along while the television
        // moves.
        if (button != nullptr) button->pos = obj->pos;
        return;
    }
    // The label also marks that the work below is done. Without this test the angles would be
    // added to the placement again on every frame.
    if (objectRefGet(d.label) != nullptr) return;
    Placement* p = obj->placement;
    if (p != nullptr && p->keySet() != 0 && signalInImage(p->keySet(), sizeof(KeySet))) {
        KeySet* ks = ptr32<KeySet>(p->keySet());
        const KeyTrack* rot = ks->track(kKeySetRotation);
        if (rot != nullptr && rot->count() > 0) {
            int16_t angles[3] = {0, 0, 0};
            // Folds the resting pose into the placement: the final angles are added to those it
            // has, while the position replaces the old one. This comes before lvltvShowRemotes,
            // which lays out the icons by the placement's yaw.
            if (evalRotationTrack(rot, &obj->keyCursors()[kKeySetRotation], angles))
                for (int k = 0; k < 3; ++k)
                    wr16(p->raw + 8 + 2 * k, uint16_t(rdI16(p->raw + 8 + 2 * k) + angles[k]));
        }
        wr16(p->raw + 16, uint16_t(obj->pos.x));
        wr16(p->raw + 18, uint16_t(obj->pos.y));
        wr16(p->raw + 20, uint16_t(obj->pos.z));
        wr32(p->raw + 40, 0);
        obj->flags &= ~OBJ_KEY_MATRIX;
    }
    lvltvShowRemotes(obj, gs, d.redCount);
    lvltvSpawnLabel(obj, gs);
    if (button != nullptr) button->pos = obj->pos;
    tvLogic(d.level) = 2;
}

} // namespace

void lvltvProcess(Object* obj, GameState* gs) {
    LvltvData& d = tvData(obj);
    obj->flags &= ~OBJ_HIDDEN;
    if (d.level == kNoRow) {
        obj->texFrame = int16_t(obj->texFrame + 9 > d.frameHi ? d.frameLo : obj->texFrame + 9);
        return;
    }
    const int32_t slot = screenSlot(obj);
    const int32_t level = d.level;
    if (d.open) {
        obj->texFrame = int16_t(slot * 9 + 7);
        // A boss television that has opened since its init has no icon yet.
        if (isBoss(level) && objectRefGet(d.icons[0]) == nullptr) lvltvShowRemotes(obj, gs, 1);
        if (objectRefGet(d.button) == nullptr) lvltvSpawnButton(obj, gs);
    } else if (isBoss(level) && tvLogic(level) == 1) {
        // A flicker of 0 means the run has not begun. The picture comes up about once in flicker /
        // 8 + 1 frames: once in 14 at 105, and on every frame below 8.
        if (d.flicker == 0) d.flicker = kTvFlicker;
        if (crt::rand() % (d.flicker / 8 + 1) != 0) {
            setStatic(d, obj);
        } else {
            d.frameLo = d.frameHi = uint8_t(slot * 9 + 7);
        }
        d.flicker = uint8_t(d.flicker - 1);
        if (d.flicker == 0) {
            d.open = 1;
            d.state = 0;
            // With 2 recorded, a later lvltvInit opens this television at once, without the
            // flicker.
            tvLogic(level) = 2;
            setPicture(d, obj, slot * 9 + 7);
        }
    }
    // A single picture always ends on frameLo. For slot 2 held on frame 19, the open branch sets
    // 25, the step makes it 34, which is past frameHi, and 19 is shown.
    int32_t frame = obj->texFrame + 9;
    if (frame < d.frameLo || frame > d.frameHi) frame = d.frameLo;
    obj->texFrame = int16_t(frame);
    if (risesOnKeys(level)) settleRisen(obj, d, gs);
}

namespace {

// The button takes the hero standing on it: the television opens its exit and the hero walks out
// through it to the television's level.
bool lvltvButtonTake(Object* button, Object* tv, GameState* gs) {
    const CollisionRecord* c = button->collision;
    if (c == nullptr || c->other != gs->player || gs->player == nullptr || c->otherKind != kContactStoodOn)
        return false;
    if (tv->placement != nullptr && (tv->placement->flags() & PLACE_FROZEN)) return false;
    LvltvData& d = tvData(tv);
    // Only state 0 accepts the hero. The move to 1 means that one who stays on the button is taken
    // once, so the return point is also stored once.
    if (d.state != 0) return false;
    gScriptServices.soundPlayAt(button, 2050, -100, 127, 1500);
    d.state = 1;
    // Lasts only for this call, as lvltvCollide puts the saved frame back.
    tv->texFrame = 0;
    button->model = 1;
    playerFlagsWord(gs->player) |= PF_EXIT_TOUCHED;
    if (PlayerState* ps = playerStateOf(gs->player)) ps->setU32(pst::kExitTarget, addr32(tv));
    return true;
}

} // namespace

void lvltvCollide(Object* obj, GameState* gs) {
    // A bob box has the television's parameter layout but no button: contact leads straight to its
    // level. The hero is hidden during shellWaitVoice and shown again before the level is set.
    if (objectIsNamed(obj, "bobbox__")) {
        char name[48];
        const LvltvParams* p = tvParams(obj);
        if (p == nullptr || !lvltvLevelName(obj, name, sizeof name) || levelFindByName(name) < 0) return;
        Object* player = gs->player;
        if (player != nullptr) player->flags |= kPlayerHidden;
        shellWaitVoice();
        if (player != nullptr) player->flags &= ~kPlayerHidden;
        shellServices().setNextLevel(reinterpret_cast<const char*>(ptr32<uint8_t>(obj->params + 4, 1)), name, gs);
        return;
    }
    // Touching the television's own body does nothing; the way in is the button.
    if (objectIsNamed(obj, "lvltv___")) return;
    const bool isButton = objectIsNamed(obj, "etvbutn_");
    Object* tv = isButton ? objectParent(obj) : obj;
    if (tv == nullptr) return;
    LvltvData& d = tvData(tv);
    if (d.level == kNoRow) return;
    if (d.open) {
        // Set on the first contact, so a boss line is not started again while the hero stays on
        // the button.
        if (!d.voiceDone) {
            d.voiceDone = 1;
            if (isBoss(d.level)) gHubServices.voiceQuiet(kBossVoices[d.level - kFirstBossLevel]);
        }
        d.savedFrame = tv->texFrame;
        if (isButton && lvltvButtonTake(obj, tv, gs)) lvltvSetReturnPoint(obj, gs);
        tv->texFrame = int16_t(d.savedFrame);
        return;
    }
    if (!(gs->stateFlags & STATE_NORMAL_PLAY) && contactHitByClass(obj->collision, kTvForceClass)) {
        d.open = 1;
        setPicture(d, tv, screenSlot(tv) * 9 + 7);
        d.state = 0;
    }
}

// Gates ----------------------------------------------------------------------------------------------

namespace {
uint32_t gateLogic(const Object* obj) {
    // The count of variables is one past the last index, so gateLogicValid refuses a gate without
    // a block.
    if (obj->params == 0 || !signalInImage(obj->params, 4)) return uint32_t(kLogicVariables);
    return rd32(ptr32<uint8_t>(obj->params, 4));
}
bool gateLogicValid(uint32_t i) {
    return i < uint32_t(kLogicVariables);
}
} // namespace

void mapgateInit(Object* obj, GameState*) {
    MapgateData& d = scriptData<MapgateData>(obj);
    d.voiceGuard = kGateVoiceGuard;
    const uint32_t i = gateLogic(obj);
    // 3 means the gate was opened earlier. Its keys are moved to the far end and evaluated once,
    // then key driving is switched off so that it stands in that pose.
    if (gateLogicValid(i) && logicVariables[i] == 3) {
        KeyCursor* k = obj->keyCursors();
        objectSeekKeys(obj, 65535, &k[0], &k[1], &k[2]);
        objectEvalKeys(obj, &k[0], &k[1], &k[2], 0);
        obj->flags |= OBJ_NOT_KEY_DRIVEN;
    }
}

void mapgateProcess(Object* obj, GameState*) {
    MapgateData& d = scriptData<MapgateData>(obj);
    if (d.voiceGuard > 0) --d.voiceGuard;
    const uint32_t i = gateLogic(obj);
    if (!gateLogicValid(i)) return;
    // One opening takes two frames: 1 starts the spline and becomes 2, and 2 starts it once more
    // and becomes 3, after which the gate is left alone.
    if (logicVariables[i] == 1) {
        placementSplineStartBare(obj);
        logicVariables[i] = 2;
    } else if (logicVariables[i] == 2) {
        placementSplineStartBare(obj);
        logicVariables[i] = 3;
    }
}

void mapgateCollide(Object* obj, GameState*) {
    MapgateData& d = scriptData<MapgateData>(obj);
    const uint32_t i = gateLogic(obj);
    // Only a closed gate, variable 0, speaks. The guard counts down from 150 in mapgateProcess and
    // is also set at init, so the first 150 frames are silent and a hero leaning on the gate does
    // not repeat the line.
    if (!gateLogicValid(i) || logicVariables[i] != 0 || d.voiceGuard != 0) return;
    const int32_t voice = mapgateVoice(i);
    if (voice >= 0) gHubServices.voiceQuiet(voice);
    d.voiceGuard = kGateVoiceGuard;
}

// Icons and labels -----------------------------------------------------------------------------------

void remrlowProcess(Object* obj, GameState*) {
    obj->script[0] += 1;
}

// etvbutn_ needs no collide handler from this table: lvltvSpawnButton sets it on the object.
const ObjectScript kLevelTvRows[] = {
    {"mapgate_", "map_____", mapgateInit, mapgateProcess, mapgateCollide},
    {"lvltv___", "map_____", lvltvInit, lvltvProcess, lvltvCollide},
    {"lvllabl_", "map_____", nullptr, lvllablProcess, nullptr},
    {"markey__", "map_____", markeyInit, markeyProcess, nullptr},
    {"markey__", "qorop___", markeyInit, markeyProcess, nullptr},
    {"remrlow_", "map_____", objectNullHandler, remrlowProcess, objectNullHandler},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
