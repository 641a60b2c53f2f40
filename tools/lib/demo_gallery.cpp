#include "tools/lib/demo_gallery.h"

#include <iterator>

#include "game/core/levelload.h"
#include "game/events/commands.h"
#include "game/objects/object.h"
#include "game/scripts/common/enemies.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/scifi/eel.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/signalwriter.h"

namespace {

// The boss levels of the level table: a gold remote ends them.
constexpr int32_t kGalleryBossFirst = 26, kGalleryBossLast = 29;
// The remote script's kind (its type data's first word) of a gold remote.
constexpr uint32_t kGoldRemoteKind = 1;

ParamBlock zeroBlock() {
    ParamBlock b;
    for (uint32_t i = 0; i < kDemoGalleryBlockBytes / 4; ++i)
        b.u32(0);
    return b;
}

struct GalleryPage {
    uint32_t placement;
    int16_t y; // where it stands along the walk
};

// The proximity trigger that shows the pages one at a time (see demoGalleryFiles). Its bands are
// distances from it, at the end television on the walk's line: page i's band reaches from where it
// stands to where the next one stands; its signal freezes every other page and thaws page i. Within the
// last band every page is frozen. A band runs its signal every frame the hero is in it.
void placePageTrigger(ScriptLevelWriter& lv, const std::vector<GalleryPage>& pages) {
    ScriptTypeSpec t;
    t.name = t.script = "proxsig_";
    t.box = 0;
    t.spawnRadius = kDemoGalleryPageTriggerReach;
    t.cullDistance = t.altCullDistance = int16_t(kDemoGalleryPageTriggerReach + 2000);
    const uint32_t trigger = lv.place(lv.type(t), 0, kDemoGalleryEndTvY, 0);
    const auto reach = [](int32_t y) { return int16_t(kDemoGalleryEndTvY - y); };
    ParamBlock bands;
    bands.u32(uint32_t(pages.size()));
    for (size_t i = 1; i <= pages.size(); ++i) {
        // Page i's stretch, or past the last page's.
        const bool past = i == pages.size();
        SignalStream show;
        for (size_t j = 0; j < pages.size(); ++j)
            if (past || j != i) show.cmd(EV_FREEZE, {SignalArg::at(pages[j].placement)});
        if (!past) show.cmd(EV_UNFREEZE, {SignalArg::at(pages[i].placement)});
        show.cmd(EV_END);
        const int32_t from = past ? pages.back().y + kDemoGalleryPageStretch : pages[i].y;
        const int32_t to = past                   ? kDemoGalleryEndTvY
                           : i + 1 < pages.size() ? pages[i + 1].y
                                                  : pages[i].y + kDemoGalleryPageStretch;
        bands.i16(reach(to)).i16(reach(from)).ptr(lv.signal(show));
    }
    lv.params(trigger, bands);
    // A trigger acts only while its placement's death-signal word is set.
    lv.deathSignal(trigger, lv.signal(SignalStream().cmd(EV_END)));
}

} // namespace

void demoGalleryAt(size_t i, bool onWalk, int16_t at[3]) {
    at[0] = onWalk ? 0 : (i % 2 == 0 ? int16_t(-kDemoGallerySide) : kDemoGallerySide);
    at[1] = int16_t(kDemoGalleryFirstY + kDemoGalleryStep * int(i));
    at[2] = 0;
}

ScriptTypeSpec demoGalleryPieceType(const DemoGalleryPiece& p, uint32_t colour) {
    const std::vector<int16_t> anims =
        !p.anims.empty() ? p.anims : std::vector<int16_t>(std::begin(kDemoGalleryAnims), std::end(kDemoGalleryAnims));
    ScriptTypeSpec t = demoTouchableType(p.type, p.type, p.box, colour, anims);
    if (!p.typeData.empty())
        t.typeData = p.typeData;
    else if (!p.bare)
        t.typeData.assign(kDemoGalleryBlockBytes / 4, 0);
    return t;
}

DemoLevelFiles demoGalleryFiles(const char* level, const std::string& theme, std::span<const DemoGalleryPiece> pieces) {
    // Room for the pieces, a boss's gold remote and the end televisions, with some to spare. The reserve
    // lies before the level's later records, so a change of it moves them all.
    constexpr uint32_t kEndPlacements = 10;
    static_assert(kEndPlacements >= 1 + kDemoMissionsMax + 1); // gold remote, televisions, page trigger
    ScriptLevelWriter lv(theme, uint32_t(pieces.size()) + kEndPlacements);
    std::vector<GalleryPage> pages;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const DemoGalleryPiece& p = pieces[i];
        // A colour a piece, so that neighbours are told apart.
        const uint32_t colour = 0x20000000u | uint32_t(0x40 + 37 * i % 0xB0) << 16 |
                                uint32_t(0xF0 - 29 * i % 0xB0) << 8 | uint32_t(0x60 + 53 * i % 0x90);
        int16_t at[3];
        demoGalleryAt(i, p.onWalk, at);
        if (p.y != 0) at[1] = p.y;
        if (p.place != nullptr) {
            p.place(lv, {at[0], at[1], at[2]});
            continue;
        }
        ScriptTypeSpec t = demoGalleryPieceType(p, colour);
        t.spawnRadius = p.spawnRadius;
        const uint32_t flags = p.page && !pages.empty() ? uint32_t(PLACE_FROZEN) : 0;
        const uint32_t placement = lv.place(lv.type(t), at[0], at[1], at[2], flags);
        if (p.page) pages.push_back({placement, at[1]});
        if (p.paramsAt != nullptr)
            lv.params(placement, p.paramsAt(lv, {at[0], at[1], at[2]}));
        else if (p.params != nullptr)
            lv.params(placement, p.params(lv));
        else if (!p.bare)
            lv.params(placement, zeroBlock());
    }
    uint32_t placements = uint32_t(pieces.size());
    const int32_t index = levelFindByName(level);
    if (index >= kGalleryBossFirst && index <= kGalleryBossLast) {
        ScriptTypeSpec gold = demoTouchableType("remgold_", "remsilv_", 25, 0x20F0D020);
        gold.typeData = {kGoldRemoteKind};
        lv.place(lv.type(gold), kDemoGalleryGoldAt[0], kDemoGalleryGoldAt[1], kDemoGalleryGoldAt[2]);
        ++placements;
    }
    placements += demoEndTv(lv, {0, kDemoGalleryEndTvY, 0}, 0, demoMissions(level), kDemoGalleryPlateHalfWidth);
    if (pages.size() > 1) {
        placePageTrigger(lv, pages);
        ++placements;
    }
    return finishInCorridor(lv, placements);
}

std::span<const char* const> demoGalleryEndScripts() {
    static const char* const kScripts[] = {kDemoEndTvTypes[0].script, kDemoEndTvTypes[1].script,
                                           kDemoEndTvTypes[2].script, kDemoEndTvTypes[3].script, "remsilv_"};
    return kScripts;
}

std::string demoGalleryWalkScript() {
    return demoKeyScript("# A gallery of the demo: down the corridor past each of its pieces to its end.\n",
                         {{"W", kDemoGalleryWalkFrom, kDemoGalleryToTvUntil},
                          {"0x0D", kDemoGalleryEnterFrame, kDemoGalleryEnterFrame + 2}});
}

std::string demoGalleryWhipWalkScript() {
    std::vector<DemoKeyHold> holds = {{"W", kDemoGalleryWalkFrom, kDemoGalleryToTvUntil},
                                      {"0x0D", kDemoGalleryEnterFrame, kDemoGalleryEnterFrame + 2}};
    for (uint32_t f = kDemoGalleryWalkFrom + kDemoGalleryWhipEvery; f + 3 < kDemoGalleryWalkTo; f += kDemoGalleryWhipEvery)
        holds.push_back({"K", f, f + 3});
    return demoKeyScript("# A gallery of the demo: down the corridor past each of its pieces, tail whips on the way, to\n"
                         "# its end.\n",
                         holds);
}

ParamBlock demoGalleryBonusTimer(ScriptLevelWriter&) {
    return ParamBlock().i16(120).i16(0).u32(0);
}

ParamBlock demoGalleryBug(ScriptLevelWriter&, const std::array<int16_t, 3>& at) {
    const int16_t height = 150;
    return ParamBlock()
        .i16(height)
        .i16(int16_t(at[0] - kDemoGalleryBugReachX))
        .i16(int16_t(at[1] - kDemoGalleryBugReachY))
        .i16(int16_t(at[0] + kDemoGalleryBugReachX))
        .i16(int16_t(at[1] + kDemoGalleryBugReachY))
        .i16(kDemoGalleryBugChaseSpeed);
}

std::vector<uint32_t> demoGalleryAgentTypeData() {
    return typeWords16({kDemoGalleryAgentPeriod, 0, kDemoGalleryAgentChaseStep});
}

int32_t demoGalleryMoved(Object* obj) {
    return obj->pos.x != obj->refPos.x || obj->pos.y != obj->refPos.y ? 1 : 0;
}

int32_t demoGalleryAgentStepped(Object* obj) {
    return (qoraView(obj).flags & AGENT_CHASING) != 0 ? demoGalleryMoved(obj) : 0;
}

int32_t demoGalleryAgentOpen(Object* obj) {
    return (qoraView(obj).flags & AGENT_VULNERABLE) != 0 ? 1 : 0;
}

uint32_t demoGalleryPad(ScriptLevelWriter& lv, const char* type, const std::array<int16_t, 3>& at) {
    ScriptTypeSpec t;
    t.name = type;
    t.script = type;
    t.animFrames.assign(std::begin(kDemoGalleryAnims), std::end(kDemoGalleryAnims));
    const uint32_t def =
        demoPadType(lv, t, {kDemoGalleryPadHalf[0], kDemoGalleryPadHalf[1]}, kDemoGalleryPadTop, 0x20C0A040);
    return lv.place(def, at[0], at[1], at[2]);
}

std::vector<uint32_t> demoGalleryEelTypeData() {
    return {0, 0, uint32_t(kDemoGalleryEelReach * kDemoGalleryEelReach)};
}

int32_t demoGalleryVentPuffing(Object* obj) {
    const StmventData& v = scriptData<StmventData>(obj);
    return v.period > 0 && !(v.flags & 1) && v.counter % v.period > v.quietFrames ? 1 : 0;
}

int32_t demoGalleryMade(Object*) {
    return 1;
}
