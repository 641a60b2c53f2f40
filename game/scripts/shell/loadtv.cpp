#include "game/scripts/shell/loadtv.h"

#include <cstring>

#include "game/core/gamestate.h"
#include "game/events/signal.h"
#include "game/objects/objref.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/shell/tvmenu.h"
#include "game/shell/shell.h"

namespace {

constexpr uint32_t kGameFlagControlsTaken = 0x80;
constexpr char kButtonName[8] = {'t', 'v', 'b', 'u', 't', 'n', '_', '_'};

// One save-screen television stands at a time (the hub's); its record is bound to that object and
// starts afresh for any other object, so a new visit of the hub sets the screen up again.
struct LoadTvRecord {
    ObjectRef owner;
    SaveScreen screen;
};
LoadTvRecord gLoadTv;

// Calls f(n, group index, object) for each "tvbutn__" member of the screen's group, n counting them.
template <class F> void forEachButton(const Object* screen, F f) {
    const Placement* p = screen != nullptr ? screen->placement : nullptr;
    if (p == nullptr || p->group() == 0 || !signalInImage(p->group(), 4)) return;
    const uint32_t count = *ptr32<uint32_t>(p->group(), 4);
    if (!signalInImage(p->group(), 4 + 4 * count)) return;
    int32_t n = 0;
    for (uint32_t i = 0; i < count && n < kSaveScreenButtons; ++i) {
        const Addr32 member = *ptr32<uint32_t>(p->group() + 4 + 4 * i, 4);
        if (member == 0) continue;
        const Addr32 live = ptr32<Placement>(member)->liveObject();
        Object* obj = live != 0 ? ptr32<Object>(live) : nullptr;
        // A member whose object is absent keeps its button number: numbers follow the group.
        const Addr32 defAt = ptr32<Placement>(member)->def();
        const ObjectDef* def = defAt != 0 ? ptr32<ObjectDef>(defAt) : nullptr;
        if (def == nullptr || def->objectName() == 0 ||
            !objectNameEquals(ptr32<char>(def->objectName(), 8), kButtonName))
            continue;
        f(n++, uint16_t(i), obj);
    }
}

// The button number of a group index, -1 for none.
int32_t buttonOfGroupIndex(const Object* screen, int32_t groupIndex) {
    int32_t found = -1;
    forEachButton(screen, [&](int32_t n, uint16_t i, Object*) {
        if (i == groupIndex) found = n;
    });
    return found;
}

// Puts a button record's state, animations and links (as group indexes) on its object.
void applyButton(const Object* screen, const TvButton& b, Object* obj) {
    TvButtonData& d = scriptData<TvButtonData>(obj);
    d.state = b.state;
    d.startFrame = uint8_t(b.animations[0]);
    d.appearEnd = uint8_t(b.animations[1]);
    for (int l = 0; l < 4; ++l) {
        d.links[l] = kTvNoLink;
        if (b.links[l] == kNoLink) continue;
        forEachButton(screen, [&](int32_t n, uint16_t i, Object*) {
            if (n == b.links[l]) d.links[l] = i;
        });
    }
}

// The screen runs streams; the block holds Signal records (a run flag, then the stream), run forced.
Addr32 streamOfSignal(Addr32 signal) {
    return signal != 0 && signalInImage(signal, 8) ? signal + 4 : 0;
}

void bind(Object* obj) {
    gLoadTv = LoadTvRecord{};
    objectRefSet(&gLoadTv.owner, obj);
    SaveScreen& s = gLoadTv.screen;
    s.selected = -1;
    if (obj->params != 0 && signalInImage(obj->params, kLoadTvParamBytes)) {
        const LoadTvParams* p = ptr32<LoadTvParams>(obj->params);
        s.mode = int32_t(p->mode);
        s.exitSignal = streamOfSignal(p->exitSignal);
        s.afterLoadSignal = streamOfSignal(p->afterLoadSignal);
    }
}

} // namespace

SaveScreen* loadtvScreen() {
    return gLoadTv.owner.object != 0 ? &gLoadTv.screen : nullptr;
}

Object* loadtvButton(Object* screen, int32_t n) {
    Object* found = nullptr;
    forEachButton(screen, [&](int32_t k, uint16_t, Object* obj) {
        if (k == n) found = obj;
    });
    return found;
}

void loadtvReset() {
    gLoadTv = LoadTvRecord{};
}

// The screen sets its removal call once it is set up: on removal the player gets the controls back.
void loadtvInit(Object* obj, GameState* gs) {
    if (!(obj->flags & OBJ_IN_CLEANUP)) return;
    gs->gameFlags &= ~kGameFlagControlsTaken;
    if (objectRefGet(gLoadTv.owner) == obj) loadtvReset();
}

void saveTvProcess(Object* obj, GameState* gs) {
    if (getHubExitCode() != 0 || cameraSplinePlaying(gs->camera)) return;
    if (objectRefGet(gLoadTv.owner) != obj) bind(obj);
    SaveScreen& s = gLoadTv.screen;
    const int32_t groupIndex = findSelectedTvButton(obj);
    s.selected = groupIndex < 0 ? -1 : buttonOfGroupIndex(obj, groupIndex);
    s.placement = obj->placement;
    const bool runs = s.selected >= 0 && s.state != kSaveScreenClosing;
    const bool wasSetUp = s.flags & SAVE_SCREEN_SET_UP;
    TvButton before[kSaveScreenButtons];
    std::memcpy(before, s.buttons, sizeof before);

    saveScreenUpdate(&s, gs);

    if (!wasSetUp && (s.flags & SAVE_SCREEN_SET_UP)) obj->flags |= OBJ_CLEANUP_INIT;
    // What the screen changed shows on the button objects.
    forEachButton(obj, [&](int32_t n, uint16_t, Object* button) {
        if (button == nullptr) return;
        const bool changed = std::memcmp(&before[n], &s.buttons[n], sizeof(TvButton)) != 0;
        if (changed || (!wasSetUp && (s.flags & SAVE_SCREEN_SET_UP))) applyButton(obj, s.buttons[n], button);
    });
    Object* menu = runs ? findActiveTvMenu(gs) : nullptr;
    if (menu != nullptr) scriptData<TvMenuData>(menu).active = s.menuInput ? 1 : 0;
    // Left: the whole menu goes at once. Its buttons stand in view in front of the hero, so waiting
    // for them to leave the view (or for a PAUSE) would keep the screen, and the controls it holds,
    // for ever; their removal gives the hero his controls back before the next frame.
    if (s.state == kSaveScreenClosing) tvmenuCloseAtOnce(obj);
}

const ObjectScript kLoadTvRows[] = {
    {"loadtv__", "map_____", loadtvInit, saveTvProcess, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
