/*
 * Runs the television menus and hosts the key-binding screen. A menu waits until its whole
 * placement group stands, then links and activates the buttons. From then on the selected button
 * reads the stick, hands the selection along its links and leaves a jump press in the menu's data,
 * where the menu picks it up and runs its select signal. Closing starts from the hidden bit of a
 * placement: an object that sees it puts its whole group into the closing states, and the members
 * are killed once none of them is visible in view.
 */
#include "game/scripts/shell/tvmenu.h"

#include <cstdlib>
#include <cstring>

#include "game/audio/sound.h"
#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelload.h"
#include "game/core/maths.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/lifecycle.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/shell/keybind.h"
#include "game/shell/shell.h"

namespace {

// Set in GameState::gameFlags by tvmenuInit and cleared again by its cleanup pass.
constexpr uint32_t kGameFlagMenu = 0x80;
constexpr uint32_t kPlacementHidden = PLACE_REMOVE_AT_ONCE; // 0x80: a signal hid the placement
constexpr uint32_t kProbeKind = PROBE_QUERY_BUCKETS | PROBE_BY_TABLE;
constexpr int32_t kSoundVolume = 91, kSoundPan = 64, kSoundPitch = 100;
constexpr char kMenuName[8] = {'t', 'v', 'm', 'e', 'n', 'u', '_', '_'};
constexpr char kButtonName[8] = {'t', 'v', 'b', 'u', 't', 'n', '_', '_'};

// Texture frames of one button kind: from `start` up to `appearEnd` while appearing, then round
// `loopFirst`..`loopLast`. Kind 2 starts at 17, steps through 18, 19 and 20 and then stays on 5.
// Kind 0 starts at 1, but tvbutnProcess raises a frame below `loopFirst` first, so it goes
// straight to 5.
struct FrameTable {
    uint8_t start, appearEnd, spare[2], loopFirst, loopLast;
};
constexpr FrameTable kFrames[4] = {
    {1, 4, {9, 8}, 5, 5}, {0, 0, {0, 0}, 0, 0}, {17, 20, {15, 16}, 5, 5}, {0, 0, {0, 0}, 0, 0}};

TvMenuData& menuData(Object* obj) {
    return scriptData<TvMenuData>(obj);
}
TvButtonData& buttonData(Object* obj) {
    return scriptData<TvButtonData>(obj);
}

// The menu's parameter block when it lies in the image, else null.
const TvMenuParams* menuParams(const Object* menu) {
    if (menu->params == 0 || !signalInImage(menu->params, kTvMenuParamBytes)) return nullptr;
    return ptr32<TvMenuParams>(menu->params);
}
const TvButtonParams* buttonParams(const Object* button) {
    if (button->params == 0 || !signalInImage(button->params, sizeof(TvButtonParams))) return nullptr;
    return ptr32<TvButtonParams>(button->params);
}

// The members of a placement's group: each member placement and its live object (may be null).
template <class F> void forEachGroupMember(const Placement* p, F f) {
    // The count word is checked to lie in the image before it is read; a placement without a group
    // simply has no members.
    if (p == nullptr || p->group() == 0 || !signalInImage(p->group(), 4)) return;
    const uint32_t n = rd32(ptr32<uint8_t>(p->group(), 4));
    // The count itself comes from the image, so the whole table is checked before an entry is
    // read: 3 members take 4 + 4 * 3 = 16 bytes.
    if (!signalInImage(p->group(), 4 + 4 * n)) return;
    for (uint32_t i = 0; i < n; ++i) {
        const Addr32 member = rd32(ptr32<uint8_t>(p->group() + 4 + 4 * i, 4));
        // An empty entry is skipped but still uses up its index, so an index is always the
        // position in the table. The button links store these positions.
        if (member == 0) continue;
        Placement* mp = ptr32<Placement>(member);
        f(i, mp, mp->liveObject() != 0 ? ptr32<Object>(mp->liveObject()) : nullptr);
    }
}

// The members of the object's placement group.
template <class F> void forEachMember(const Object* obj, F f) {
    forEachGroupMember(obj != nullptr ? obj->placement : nullptr, f);
}

// Null both for an index past the group and for a member that has no live object at the moment, so
// callers must test the result.
Object* memberObject(const Object* obj, uint32_t index) {
    Object* found = nullptr;
    forEachMember(obj, [&](uint32_t i, Placement*, Object* live) {
        if (i == index) found = live;
    });
    return found;
}

// While the sound is still playing a new request is dropped, so quick presses do not restart it.
void playMenuSound(int32_t pitch) {
    if (!sfxIdPlaying(kTvMenuSound)) gScriptServices.sfxPlay(kTvMenuSound, kSoundVolume, kSoundPan, pitch);
}

// The placements are marked even where no object is live, so the whole group ends up hidden and
// not spawned. `obj` itself is killed only by being a member of its own group.
void killMembers(Object* obj) {
    forEachMember(obj, [](uint32_t, Placement* p, Object* live) {
        if (live != nullptr) objectKill(live);
        p->setFlags((p->flags() | kPlacementHidden) & ~PLACE_SPAWNED);
    });
}

uint32_t rawPressed(const GameState* gs) {
    return gs->rawPads[0].pressed;
}

// Probes `reach` from the button along (dx, dy, dz) (4.12); the group index of a button of the same
// group it hits, or kTvNoLink.
uint16_t probeFor(Object* button, GameState* gs, int32_t dx, int32_t dy, int32_t dz) {
    SVector from = button->pos;
    // Directions are 4.12, so 4096 is a full unit: (0, 0, -4096) gives an end point exactly 2500
    // lower in z, and 2048 would reach 1250.
    SVector to{int16_t(button->pos.x + ((dx * kTvProbeReach) >> 12)),
               int16_t(button->pos.y + ((dy * kTvProbeReach) >> 12)),
               int16_t(button->pos.z + ((dz * kTvProbeReach) >> 12))};
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = kProbeKind;
    probe.owner = button;
    const uint32_t before = button->flags;
    button->flags |= OBJ_PROBING;
    collisionProbe(&probe, gs);
    // Only the probing bit is put back to what it was before the call; other flag changes made
    // during the probe are kept.
    button->flags = (button->flags & ~OBJ_PROBING) | (before & OBJ_PROBING);
    Object* hit = probe.hitObject;
    if (hit == nullptr || hit == button || !objectIsNamed(hit, kButtonName)) return kTvNoLink;
    uint16_t index = kTvNoLink;
    forEachMember(button, [&](uint32_t i, Placement*, Object* live) {
        if (live == hit) index = uint16_t(i);
    });
    return index;
}

} // namespace

// Every case without a usable track counts as finished, because tvmenuProcess holds back input
// until this returns true and would otherwise wait for ever.
bool cameraSplineFinished(const CameraState* cam) {
    const Addr32 spline = cam->positionSpline;
    if (spline == 0 || !signalInImage(spline, 20)) return true;
    const KeyTrack* track = ptr32<KeyTrack>(spline);
    // The cursor lies 16 bytes behind the start of the track, which is why 20 bytes were checked
    // above.
    const KeyCursor* cursor = ptr32<KeyCursor>(spline + 16);
    if (track->count() <= 0) return true;
    // One unit short of the end is enough: a track ending at 300 is finished from 299 on.
    return keyTrackDuration(track, cursor) >= keyTrackKeyStart(track, track->count()) - 1;
}

bool cameraSplinePlaying(const CameraState* cam) {
    return cam != nullptr && cam->mode == CAMERA_MODE_CINEMATIC && cam->positionSpline != 0 &&
           cam->lookAtSpline != 0 && !cameraSplineFinished(cam);
}

Object* findActiveTvMenu(GameState* gs) {
    if (gs == nullptr || gs->objectList == nullptr) return nullptr;
    for (Object* o = gs->objectList->activeHead; o != nullptr; o = o->next)
        if (objectIsNamed(o, kMenuName) && !(o->flags & OBJ_KILLED) && menuData(o).state != TVMENU_CLOSING)
            return o;
    return nullptr;
}

int32_t findSelectedTvButton(Object* menu) {
    int32_t found = -1;
    forEachMember(menu, [&](uint32_t i, Placement*, Object* live) {
        // The walk cannot be broken off, so `found < 0` keeps the first match and ignores later
        // ones.
        if (found < 0 && objectIsNamed(live, kButtonName) && buttonData(live).selected == 1)
            found = int32_t(i);
    });
    return found;
}

// Turns the hidden bit into closing states. The bit is cleared on every member, so the group stays
// up while it leaves the view, and killMembers sets it again at the end. Dropping OBJ_KEEP_ALIVE
// undoes what tvmenuInit and tvmenuProcess set on the menu.
void resetTvMenuButtons(Object* obj) {
    forEachMember(obj, [](uint32_t, Placement* p, Object* live) {
        p->setFlags(p->flags() & ~kPlacementHidden);
        if (live == nullptr) return;
        live->flags &= ~OBJ_KEEP_ALIVE;
        if (objectIsNamed(live, kButtonName)) {
            buttonData(live).state = TVBUTN_CLOSING;
        } else if (objectIsNamed(live, kMenuName)) {
            menuData(live).state = TVMENU_CLOSING;
        }
    });
}

// Called each frame by every closing member. The menu object carries OBJ_HIDDEN from its init and
// so does not hold the group up; only unhidden members in view do. Pause skips the wait.
void tvmenuClose(Object* obj, GameState* gs) {
    bool anyShown = false;
    forEachMember(obj, [&](uint32_t, Placement*, Object* live) {
        if (live != nullptr && !(live->flags & OBJ_HIDDEN) && (live->flags & OBJ_IN_VIEW)) anyShown = true;
    });
    if (!anyShown || (rawPressed(gs) & PAD_PAUSE)) killMembers(obj);
}

// Goes by the name in the member's definition rather than by a live object, since a closed menu
// has none left.
bool tvmenuPlacementClosed(const Placement* placement) {
    bool closed = false;
    forEachGroupMember(placement, [&](uint32_t, Placement* member, Object*) {
        if (!(member->flags() & kPlacementHidden) || member->def() == 0) return;
        const ObjectDef* def = ptr32<ObjectDef>(member->def());
        if (def->objectName() != 0 && objectNameEquals(ptr32<char>(def->objectName(), 8), kMenuName))
            closed = true;
    });
    return closed;
}

void tvmenuCloseAtOnce(Object* obj) {
    killMembers(obj);
}

// tvmenuProcess calls this every frame until the menu closes, so the hero is held in place and not
// just put there once. With x, y and z all 0 the yaw is ignored too.
void tvmenuPlacePlayer(Object* menu, GameState* gs) {
    const TvMenuParams* p = menuParams(menu);
    Object* hero = gs->player;
    if (p == nullptr || hero == nullptr || (p->x == 0 && p->y == 0 && p->z == 0)) return;
    hero->pos = hero->refPos = SVector{p->x, p->y, p->z};
    hero->rot.z = p->yaw;
    if (PlayerState* ps = playerStateOf(hero)) {
        // Current and target heading get the same value, which leaves the hero no turn to finish.
        ps->setI16(pst::kHeading, p->yaw);
        ps->setI16(pst::kTargetHeading, p->yaw);
    }
}

// Works in two passes over the group: the first only checks, the second links. A failed check
// changes nothing and leaves the state at TVMENU_WAITING, so tvmenuProcess tries again the next
// frame.
bool tvmenuLayout(Object* menu, GameState* gs) {
    bool standing = (menu->flags & OBJ_IN_VIEW) != 0;
    uint32_t members = 0;
    forEachMember(menu, [&](uint32_t, Placement*, Object* live) {
        ++members;
        // One member without a live object or without both sets of segment transforms holds back
        // the whole layout.
        if (live == nullptr || live->segmentXforms == nullptr || live->prevSegmentXforms == nullptr)
            standing = false;
    });
    if (!standing || members == 0) return false;
    TvMenuData& m = menuData(menu);
    const bool hub = gs->currentLevel == kHubLevel;
    bool anyLink = false;
    bool first = true;
    m.buttonCount = 0;
    forEachMember(menu, [&](uint32_t i, Placement*, Object* live) {
        // The menu turns active when it meets itself in the walk, so it has to be listed in its
        // own group; otherwise the layout would run again every frame.
        if (live == menu) {
            m.state = TVMENU_ACTIVE;
            return;
        }
        if (!objectIsNamed(live, kButtonName)) return;
        TvButtonData& b = buttonData(live);
        m.buttonCount += 1;
        b.state = TVBUTN_APPEARING;
        objectRefSet(&b.menu, menu);
        b.groupIndex = uint16_t(i);
        // The first button in group order starts out selected.
        if (first) b.selected = 1;
        first = false;
        // In the hub the buttons appear and one is selected, but none is probed: their links keep
        // the kTvNoLink from tvbutnInit.
        if (hub) return;
        const int32_t yaw = live->rot.z + (live->placement != nullptr ? live->placement->yaw() : 0);
        // (c, s) is the button's right. With yaw 0 that is +x, left is -x, and the retries go
        // along -y for below and +y for above.
        const int32_t c = rcos(yaw), s = rsin(yaw);
        // Below, above, right, left; the vertical ones retry once along the forward axis.
        const int32_t dirs[4][3] = {{0, 0, -4096}, {0, 0, 4096}, {c, s, 0}, {-c, -s, 0}};
        const int32_t retry[2][3] = {{s, -c, 0}, {-s, c, 0}};
        for (int d = 0; d < 4; ++d) {
            b.links[d] = kTvNoLink;
            uint16_t hit = probeFor(live, gs, dirs[d][0], dirs[d][1], dirs[d][2]);
            // Only below and above (d 0 and 1) have a second direction; right and left get a
            // single probe.
            if (hit == kTvNoLink && d < 2) hit = probeFor(live, gs, retry[d][0], retry[d][1], retry[d][2]);
            if (hit == kTvNoLink) continue;
            b.links[d] = hit;
            anyLink = true;
            if (Object* other = memberObject(menu, hit)) {
                TvButtonData& o = buttonData(other);
                // `d ^ 1` is the opposite direction: 0 and 1 swap, as do 2 and 3. Only an empty
                // slot is filled, so a link already there stands.
                if (o.links[d ^ 1] == kTvNoLink) o.links[d ^ 1] = b.groupIndex;
            }
        }
    });
    if (!anyLink && !hub) {
        // No neighbour found: a chain in group order, below and left to the next button.
        Object* previous = nullptr;
        // The chain does not wrap. With buttons at 1, 2 and 3, button 2 gets 3 below and left and
        // 1 above and right, while button 1 has nothing above and button 3 nothing below.
        forEachMember(menu, [&](uint32_t, Placement*, Object* live) {
            if (!objectIsNamed(live, kButtonName)) return;
            if (previous != nullptr) {
                TvButtonData& p = buttonData(previous);
                TvButtonData& n = buttonData(live);
                p.links[TVLINK_BELOW] = p.links[TVLINK_LEFT] = n.groupIndex;
                n.links[TVLINK_ABOVE] = n.links[TVLINK_RIGHT] = p.groupIndex;
            }
            previous = live;
        });
    }
    // From here the selected button blinks and reads the pad; moves and presses still wait for
    // `ready`.
    m.active = 1;
    return true;
}

// Serves both ends of the menu's life: with OBJ_IN_CLEANUP set it clears the menu flag and takes
// the group down, otherwise it sets the menu up.
void tvmenuInit(Object* obj, GameState* gs) {
    obj->flags |= OBJ_HIDDEN | OBJ_KEEP_ALIVE;
    if (obj->flags & OBJ_IN_CLEANUP) {
        gs->gameFlags &= ~kGameFlagMenu;
        killMembers(obj);
        return;
    }
    if (gs->player != nullptr) gs->player->anim = 0;
    obj->flags |= OBJ_CLEANUP_INIT;
    gs->gameFlags |= kGameFlagMenu;
}

// The order matters: a closing menu does nothing but close, the layout comes before the input it
// enables, and the hidden bit is tested last.
void tvmenuProcess(Object* obj, GameState* gs) {
    TvMenuData& m = menuData(obj);
    if (m.state == TVMENU_CLOSING) {
        tvmenuClose(obj, gs);
        return;
    }
    tvmenuPlacePlayer(obj, gs);
    if (m.state == TVMENU_WAITING) tvmenuLayout(obj, gs);
    const bool inView = (obj->flags & OBJ_IN_VIEW) != 0;
    if (m.state == TVMENU_ACTIVE && !m.ready && inView) {
        obj->flags |= OBJ_KEEP_ALIVE;
        const CameraState* cam = gs->camera;
        // Input waits until the cinematic camera has reached the end of its spline; any other
        // camera mode, or no camera, makes the menu ready at once.
        if (cam == nullptr || cam->mode != CAMERA_MODE_CINEMATIC || cameraSplineFinished(cam)) m.ready = 1;
    }
    const TvMenuParams* p = menuParams(obj);
    if (inView && m.active && m.ready && p != nullptr) {
        const uint32_t pressed = rawPressed(gs);
        // One signal at most runs per frame, in the order select, back, tail, tongue, and an entry
        // of 0 lets the next one be tried. `pressed` comes from the selected button; a menu
        // without buttons takes the jump press itself.
        if ((m.pressed || ((pressed & PAD_JUMP) && m.buttonCount == 0)) && p->select != 0) {
            m.pressed = 0;
            scriptSignalForced(obj, p->select);
            playMenuSound(kSoundPitch);
        } else if ((pressed & (PAD_LOOK | PAD_PAUSE)) && p->back != 0) {
            scriptSignalForced(obj, p->back);
            playMenuSound(0);
        } else if ((pressed & PAD_TAIL_WHIP) && p->tail != 0) {
            scriptSignalForced(obj, p->tail);
            playMenuSound(0);
        } else if ((pressed & PAD_TONGUE) && p->tongue != 0) {
            scriptSignalForced(obj, p->tongue);
            playMenuSound(0);
        }
    }
    // Tested after the input, so a bit set by a signal run above starts the closing in the same
    // frame.
    if (obj->placement != nullptr && (obj->placement->flags() & kPlacementHidden)) resetTvMenuButtons(obj);
}

void tvbutnInit(Object* obj, GameState*) {
    obj->flags = (obj->flags | OBJ_SCRIPT_TEX_FRAME) & ~OBJ_NO_BUCKET_4;
    TvButtonData& b = buttonData(obj);
    const TvButtonParams* p = buttonParams(obj);
    // A kind past the table shows nothing, as kind 3.
    const uint32_t kind = p != nullptr && p->kind < 4 ? p->kind : 3;
    FrameTable f = kFrames[kind];
    // Kind 1 shows one fixed frame: with a first tag byte of 12, start, end and loop are all 12
    // and no step changes it.
    if (kind == 1 && p != nullptr) f.start = f.appearEnd = f.loopFirst = f.loopLast = uint8_t(p->tag[0]);
    b.startFrame = f.start;
    b.appearEnd = f.appearEnd;
    b.spare[0] = f.spare[0];
    b.spare[1] = f.spare[1];
    b.loopFirst = f.loopFirst;
    b.loopLast = f.loopLast;
    b.canMove = 1;
    for (uint16_t& l : b.links)
        l = kTvNoLink;
    // Each kind has a pair of models, the even one plain and the odd one for the selected button:
    // kind 2 uses 4 and 5.
    obj->model = int16_t(kind * 2);
    obj->texFrame = f.start;
}

void tvbutnProcess(Object* obj, GameState* gs) {
    TvButtonData& b = buttonData(obj);
    // A button stays inert until tvmenuLayout puts it into TVBUTN_APPEARING.
    if (b.state == 0) return;
    obj->flags |= OBJ_ASLEEP | OBJ_NO_BUCKET_4;
    if (obj->texFrame < b.loopFirst) obj->texFrame = b.loopFirst;
    if (b.state == TVBUTN_CLOSING) {
        tvmenuClose(obj, gs);
        return;
    }
    const int16_t baseModel = int16_t(obj->model & ~1);
    // Set afresh every frame, so the blink below always flips from the selected model and a button
    // that lost the selection returns to its even model.
    if (b.state == TVBUTN_SHOWN) obj->model = int16_t(baseModel | (b.selected ? 1 : 0));
    if (b.state == TVBUTN_APPEARING) {
        if (obj->texFrame < b.appearEnd) {
            obj->texFrame += 1;
        } else {
            obj->texFrame = b.loopFirst;
            b.state = TVBUTN_SHOWN;
        }
    } else if (b.state == TVBUTN_SHOWN) {
        obj->texFrame = obj->texFrame >= b.loopLast ? b.loopFirst : int16_t(obj->texFrame + 1);
    }
    Object* menu = objectRefGet(b.menu);
    TvMenuData* m = menu != nullptr ? &menuData(menu) : nullptr;
    if (b.selected && b.state == TVBUTN_SHOWN && (m == nullptr || m->active)) {
        // Bit 3 of the frame count flips the model, which gives 8 frames odd and 8 even.
        if (gs->frameCount & 8) obj->model ^= 1;
        if (obj->model & 1) {
            b.blinkCount += 1;
            // Only frames with the odd model count, so the eighth of them re-arms `canMove`: a
            // held stick moves on about once in 16 frames. A nonzero `noRearm` turns this off.
            if (b.blinkCount > 7) {
                b.blinkCount = 0;
                const TvMenuParams* mp = menu != nullptr ? menuParams(menu) : nullptr;
                if (mp == nullptr || mp->noRearm == 0) b.canMove = 1;
            }
        }
        const PadState& pad = gs->rawPads[0];
        // Stays -1 with the stick centred. The stick is stepped even then, with d + 1 = 0, so that
        // the release is registered.
        int d = -1;
        if (pad.x != 0 || pad.y != 0) {
            // The larger axis wins and a tie goes to the vertical one: (50, 50) means below.
            if (std::abs(pad.y) >= std::abs(pad.x)) {
                d = pad.y > 0 ? TVLINK_BELOW : TVLINK_ABOVE;
            } else {
                d = pad.x > 0 ? TVLINK_RIGHT : TVLINK_LEFT;
            }
        }
        // A push moves at once, whatever the blink; a held stick waits for the blink to re-arm.
        const bool pushed =
            m != nullptr && menuStickStep(m->stick, gs->frameCount, d + 1, kMenuNoRepeat) != 0;
        if (d >= 0) {
            const bool step = pushed || (b.canMove && m != nullptr && menuStickPushed(m->stick));
            Object* next = b.links[d] != kTvNoLink && menu != nullptr ? memberObject(menu, b.links[d]) : nullptr;
            if (next != nullptr && objectIsNamed(next, kButtonName) && step && m != nullptr && m->ready) {
                playMenuSound(kSoundPitch);
                TvButtonData& n = buttonData(next);
                n.selected = 1;
                n.state = TVBUTN_APPEARING;
                // Starting at the last appearing frame skips the intro; at its next turn the
                // button goes on to `loopFirst` and is shown.
                next->texFrame = n.appearEnd != 0 ? n.appearEnd : 0;
                // The next button may still be processed in this frame with the same stick held;
                // without this it could pass the selection straight on.
                n.canMove = 0;
                // Its blink counts afresh, so that a held stick moves on only after a full blink, never
                // the frame after a push.
                n.blinkCount = 0;
                b.selected = 0;
            }
        } else {
            if (obj->model & 1) b.canMove = 1;
            const bool menuReady = m == nullptr || (m->active && m->ready);
            // Reached only with the stick centred, so a jump press while a direction is held is
            // not taken.
            if ((rawPressed(gs) & PAD_JUMP) && menuReady) {
                b.toggle ^= 1;
                obj->texFrame = b.loopFirst;
                const TvButtonParams* p = buttonParams(obj);
                if (p != nullptr && p->press != 0) {
                    scriptSignalForced(obj, p->press);
                    playMenuSound(kSoundPitch);
                }
                // Compares exactly four bytes, as the tag has no room for a terminator. The return
                // comes before `pressed` is set, so the menu does not run its select signal for a
                // quit.
                if (p != nullptr && std::memcmp(p->tag, "quit", 4) == 0) {
                    setHubExitCode(2);
                    return;
                }
                if (m != nullptr) {
                    m->pressed = 1;
                    // A button with its own signal replaces the menu's select signal: an inactive
                    // menu skips its input, so `pressed` is not acted on.
                    if (p != nullptr && p->press != 0) m->active = 0;
                }
            }
        }
    }
    if (obj->placement != nullptr && (obj->placement->flags() & kPlacementHidden)) resetTvMenuButtons(obj);
}

namespace {
// The screen's record belongs to the screen object: each object made starts it afresh (row 0 selected,
// no sound guard, the stick read anew), so that neither a screen opened before in this game nor one of
// an earlier game decides which row a key binds.
KeyConfigScreen gCtrlScreen;
struct CtrlData {
    int16_t bindingWord; // 2
    int16_t pad;
    int32_t repeatWord; // 100
    // The camera's distance target from before the screen opened, put back in the cleanup pass.
    int32_t savedDistance;
};
} // namespace

// Like tvmenuInit this serves both ends: creation saves and changes the camera distance and hides
// the hero, cleanup restores both.
void ctrlbutnInit(Object* obj, GameState* gs) {
    CtrlData& d = scriptData<CtrlData>(obj);
    CameraState* cam = gs->camera;
    if (obj->flags & OBJ_IN_CLEANUP) {
        if (cam != nullptr) cam->distanceTarget = d.savedDistance;
        if (gs->player != nullptr) gs->player->flags &= ~OBJ_HIDDEN;
        return;
    }
    obj->flags |= OBJ_HIDDEN | OBJ_CLEANUP_INIT;
    d.bindingWord = 2;
    d.repeatWord = 100;
    gCtrlScreen = KeyConfigScreen{};
    keyConfigOpen(&gCtrlScreen, gs);
    if (cam != nullptr) {
        // Must be saved before the next line overwrites it.
        d.savedDistance = cam->distanceTarget;
        cam->distanceTarget = kCtrlCameraDistance;
    }
    if (gs->player != nullptr) gs->player->flags |= OBJ_HIDDEN;
}

KeyConfigScreen& ctrlbutnScreen() {
    return gCtrlScreen;
}

void ctrlbutnProcess(Object* obj, GameState* gs) {
    // Out of view the screen stands still and takes no keys.
    if (obj->flags & OBJ_IN_VIEW) keyConfigFrame(&gCtrlScreen, gs);
}

const ObjectScript kTvMenuRows[] = {
    {"tvmenu__", "map_____", tvmenuInit, tvmenuProcess, nullptr},
    {"tvmenu__", "credits_", tvmenuInit, tvmenuProcess, nullptr},
    {"tvbutn__", "map_____", tvbutnInit, tvbutnProcess, objectNullHandler},
    {"tvbutn__", "credits_", tvbutnInit, tvbutnProcess, objectNullHandler},
    {"ctrlbutn", "map_____", ctrlbutnInit, ctrlbutnProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
