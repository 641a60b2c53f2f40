// A small level for the event language: one object type, a placement array (and a freeze list), two
// background records, a vertex-animation record, streams and signals written with the signal writer,
// the player object, the camera and a particle system.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/events/commands.h"
#include "game/events/signal.h"
#include "game/player/player.h"
#include "game/render/fx.h"
#include "game/render/text.h"
#include "objects/object_fixture.h"
#include "platform/sys/crt.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"

namespace evfix {

using A = SignalArg;

inline constexpr int kPlacements = 4;
inline constexpr int kFrozen = 2;

class EventLevel : public objfix::LevelImage {
  public:
    uint32_t def = 0;
    uint32_t placements = 0; // array of kPlacements
    uint32_t freezeList = 0; // array of kFrozen
    uint32_t bgModels = 0;   // two 24-byte records
    uint32_t vertexAnim = 0;
    uint32_t mirrorRecord = 0;
    uint32_t shardDef = 0;

    EventLevel() {
        def = objectDef(0, "thing___");
        shardDef = placeEffectType(w, "shard___", {placeModel(w, effectCardSpec(16, 0x20FF8040))});
        objectDefList({def, shardDef});
        placements = array(kPlacements, lvh::kPlacementCount, lvh::kPlacements);
        freezeList = array(kFrozen, lvh::kFreezeCount, lvh::kFreezeList);
        bgModels = w.place(48);
        w.put32(root + lvh::kBackgroundCount, 2);
        w.pointer(root + lvh::kBackgroundModels, bgModels);
        vertexAnim = w.place(44);
        mirrorRecord = w.place(8);
        w.put16(root + lvh::kFogNear, 2000);
        w.put16(root + lvh::kFogFar, 8000);
    }
    uint32_t placement(int i) const { return placements + 48 * uint32_t(i); }
    uint32_t frozen(int i) const { return freezeList + 48 * uint32_t(i); }

    uint32_t stream(const SignalStream& s) { return placeStream(w, s); }
    uint32_t signal(const SignalStream& s, uint32_t run = 1) { return placeSignal(w, s, run); }
    uint32_t text(const char* t) { return w.placeString(t); }

    // Loads the image and makes it the level the commands act on.
    void install() {
        load();
        gGameState->levelHeader = header();
        signalSetImage(base, w.size());
        signalResetAll();
        signalClearSystemLogic();
    }
    Addr32 addr(uint32_t offset) const { return base + offset; }
    Placement* placementAt(uint32_t offset) const { return at<Placement>(offset); }
    uint32_t headerWord(uint32_t field) const { return rd32(at<uint8_t>(root + field)); }

  private:
    uint32_t array(int n, uint32_t countField, uint32_t arrayField) {
        const uint32_t a = w.place(48 * uint32_t(n));
        for (int i = 0; i < n; ++i)
            w.pointer(a + 48 * uint32_t(i), def);
        w.put32(root + countField, uint32_t(n));
        w.pointer(root + arrayField, a);
        return a;
    }
};

class EventTest : public objfix::ObjectTest {
  protected:
    EventLevel lv;
    Object* player = nullptr;

    void SetUp() override {
        objfix::ObjectTest::SetUp();
        player = playerObject();
        std::memset(static_cast<void*>(player), 0, sizeof(Object));
        gGameState->player = player;
        std::memset(&gCamera, 0, sizeof gCamera);
        gGameState->camera = &gCamera;
        FxSystem* fx = memPackNew<FxSystem>();
        fxInit(fx);
        gFxSystem = fx;
        crt::srand(1);
        textStateReset();
        signalSetImage(0, 0);
        eventCommandsReset();
        signalFaultCount = 0;
        signalResetAll();
        signalClearSystemLogic();
    }
    void TearDown() override {
        gFxSystem = nullptr;
        signalSetImage(0, 0);
        eventCommandsReset();
        signalResetAll();
        objfix::ObjectTest::TearDown();
    }

    // Runs a stream (image offset of its first command) forced, or with a query record.
    void run(uint32_t stream, Object* owner = nullptr, const void* query = nullptr) {
        signalRunStream(owner != nullptr ? owner : player, lv.addr(stream), query);
    }
    // An object standing for the placement's live object.
    Object* liveObject(uint32_t placement) {
        Object* obj = spawn(lv.at<ObjectDef>(lv.def), lv.placementAt(placement));
        return obj;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            signalUpdateFrame();
            gGameState->frameCount += 1;
        }
    }
    uint32_t placementFlags(uint32_t placement) const { return lv.placementAt(placement)->flags(); }
};

} // namespace evfix
