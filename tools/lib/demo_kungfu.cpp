#include "tools/lib/demo_kungfu.h"

#include <array>
#include <vector>

#include "game/objects/object.h"
#include "tools/lib/collisionwriter.h"
#include "tools/lib/demo_kit.h"
#include "tools/lib/demoparts.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/scriptlevel.h"

namespace {

// Frame counts of the samurai's eight animations: walk, swing (hurts at frames 13 to 16), stand, head
// lost, death, bare-headed walk and swing (its home pose at frame 61), counter-attack.
const std::vector<int16_t> kSamuraiAnims = {16, 24, 10, 12, 30, 16, 64, 30};
constexpr int16_t kSamuraiHalf = 90;
constexpr uint8_t kSamuraiBodyPart = 1, kSamuraiClass = 4; // above the hero's body, below his tail
// The body sphere stands for the samurai's sword arm too: it swings from 512 away, and the sphere reaches
// the hero's tail (behind him) from there.
constexpr uint16_t kSamuraiSphere = 400;
constexpr int16_t kSpikeRiseFrames = 6;
constexpr int16_t kCarHalf = 100;

// The walk: W held from kWalkFrom to kWalkTo; a tail whip every kWhipEvery frames from kWhipFrom to
// kWhipTo, while the samurai follows the hero.
constexpr uint32_t kWalkFrom = 30, kWalkTo = 490;
constexpr uint32_t kWhipFrom = 180, kWhipTo = 340, kWhipEvery = 12;

// Two 16-bit words of type data as one 32-bit word.
uint32_t packed(int16_t lo, int16_t hi) {
    return uint16_t(lo) | uint32_t(uint16_t(hi)) << 16;
}

// The samurai: its body sphere is part 1 (where the hero's tail must land) of a class above the hero's
// body, so that its swing hurts him.
uint32_t addSamurai(ScriptLevelWriter& lv) {
    ScriptTypeSpec t = demoTouchableType("samuri__", "samuri__", kSamuraiHalf, 0x20C04040, kSamuraiAnims);
    t.sphere = 0;
    t.typeData = {packed(kDemoSamuraiSpeed, kDemoSamuraiTurn), packed(kDemoSamuraiSight, 0)};
    const uint32_t def = lv.type(t);
    const uint32_t table = rd32(lv.w.image().data() + def + 12);
    const uint32_t model0 = rd32(lv.w.image().data() + table);
    CollisionSphereSpec body;
    body.number = kSamuraiBodyPart;
    body.cls = kSamuraiClass;
    body.radius = kSamuraiSphere;
    writeModelCollision(lv.w, model0, {SegmentCollisionSpec{writeSphereSet(lv.w, {body}), 0, 0}});
    const uint32_t samurai = lv.place(def, kDemoSamuraiAt[0], kDemoSamuraiAt[1], kDemoSamuraiAt[2]);
    lv.params(samurai, ParamBlock().u32(0).i16(kDemoSamuraiLeash).i16(0));
    // The head piece it loses at the first whip.
    lv.type(demoTouchableType("samhead_", "", 30, 0x20E0C040));
    return samurai;
}

// The spikes: a flat bed across the walk whose top face the hero walks over.
void addSpikes(ScriptLevelWriter& lv) {
    ScriptTypeSpec t;
    t.name = "spike___";
    t.script = "spike___";
    t.animFrames = {kSpikeRiseFrames};
    const uint32_t def = demoPadType(lv, t, {kDemoSpikeHalf[0], kDemoSpikeHalf[1]}, kDemoSpikeTop, 0x20B0B0B0);
    const uint32_t spikes = lv.place(def, kDemoSpikeAt[0], kDemoSpikeAt[1], kDemoSpikeAt[2]);
    lv.params(spikes, ParamBlock().i16(0).i16(0).i16(kDemoSpikeTime).i16(kDemoSpikeTime));
}

} // namespace

DemoLevelFiles demoKungfuFiles() {
    ScriptLevelWriter lv("kungfu__");
    uint32_t placements = 0;
    addSpikes(lv);
    ++placements;
    addSamurai(lv);
    ++placements;
    const uint32_t car = lv.place(lv.type(demoTouchableType("joyride_", "joyride_", kCarHalf, 0x2040C0E0)), kDemoCarAt[0],
                                  kDemoCarAt[1], kDemoCarAt[2]);
    // The ride down the corridor; over its last stretch the car tips forward, so that it throws the hero
    // off ahead of it.
    const int16_t tipFrom = int16_t(kDemoCarRideTo - kDemoCarTipStretch);
    const std::array<int16_t, 4> level = keyQuaternion(0, 0, 0), tipped = keyQuaternion(kDemoCarTip, 0, 0);
    KeySetSpec ride;
    ride.position = {{int16_t(kDemoCarRideFrames - kDemoCarTipFrames), kDemoCarAt[0], kDemoCarAt[1], kDemoCarAt[2]},
                     {kDemoCarTipFrames, kDemoCarAt[0], tipFrom, kDemoCarAt[2]},
                     {0, kDemoCarAt[0], kDemoCarRideTo, kDemoCarAt[2]}};
    ride.rotation = {{int16_t(kDemoCarRideFrames - kDemoCarTipFrames), level[0], level[1], level[2], level[3]},
                     {kDemoCarTipFrames, level[0], level[1], level[2], level[3]},
                     {0, tipped[0], tipped[1], tipped[2], tipped[3]}};
    lv.keySet(car, ride);
    ++placements;
    placements += demoEndTv(lv, {kDemoKungfuEndTvAt[0], kDemoKungfuEndTvAt[1], kDemoKungfuEndTvAt[2]}, 0, demoMissions(kDemoKungfuLevel));
    return finishInCorridor(lv, placements);
}

std::string demoKungfuWalkScript() {
    std::vector<DemoKeyHold> holds = {{"W", kWalkFrom, kWalkTo}};
    for (uint32_t f = kWhipFrom; f + 3 < kWhipTo; f += kWhipEvery)
        holds.push_back({"K", f, f + 3});
    return demoKeyScript("# The demo's kung-fu level: over the spikes past the samurai, tail whips at it as it follows, then\n"
                         "# on into the ride car, which carries the hero down the corridor and throws him off.\n",
                         holds) +
           demoEndTvWalk(kDemoKungfuToTvFrame, kDemoKungfuToTvUntil, kDemoKungfuEnterFrame);
}
