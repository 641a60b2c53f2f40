// The final level's script tests: a floor round the arena centre, the villain's two stages with their
// animations, the poppers named by its block, and the effect, bomb, blast and television types they
// spawn.
#pragma once

#include <string>
#include <vector>

#include "game/camera/camerastate.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/final/fqor.h"
#include "game/scripts/final/qorzull.h"
#include "scripts/script_fixture.h"

namespace finalfix {

using namespace scriptfix;

inline constexpr uint8_t kAttack = 8;
// Frame counts of the first stage's animations (float 1, hover 2, swoop 4, hit 6, turn 7, collapse 9,
// knocked 10 and 11) and of the second stage's (idle 1, stamps 3-6, struck 7, slams 8-10, beams 11,
// death 12).
inline const std::vector<int16_t> kQorAnims = {10, 20, 30, 10, 80, 10, 60, 20, 10, 120, 40, 40};
inline const std::vector<int16_t> kFqorAnims = {10, 30, 10, 100, 40, 100, 40, 20, 40, 40, 40, 50, 200};

class FinalTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("final___");
        level().floor(kArenaX - 4500, kArenaY - 4500, kArenaX + 4500, kArenaY + 4500, 0);
        cameraInit(&gCamera);
        gs->camera = &gCamera;
    }
    void TearDown() override {
        gs->camera = nullptr;
        ScriptTest::TearDown();
    }
    // The types the fight spawns.
    void effectTypes() {
        type("qorfx", "", {}, 10);
        type("qorbomb", "qorbomb_", {}, 20);
        type("qorxpl", "qorxpl__", {}, 20);
        type("fqor", "fqor____", kFqorAnims, 200);
        // The falling television runs the dropping television's script.
        type("finltv", "finaltv_", {}, 60);
    }
    uint32_t qorType() { return type("qorzull", "qorzull_", kQorAnims, 200); }
    // The villain at a bearing from the centre, its block naming the poppers.
    uint32_t villainAt(int16_t x, int16_t y, int16_t z, const std::vector<uint32_t>& poppers) {
        const uint32_t p = level().place(qorType(), x, y, z);
        ParamBlock b;
        b.i16(0).i16(int16_t(poppers.size()));
        for (uint32_t q : poppers)
            b.ptr(q);
        level().params(p, b);
        return p;
    }
    uint32_t popperAt(int16_t x, int16_t y) {
        if (popperType_ == 0) popperType_ = type("popper", "popper__", {}, 80);
        return level().place(popperType_, x, y, 0);
    }
    void attack(Object* obj) { hit(obj, kContactHit, kAttack); }
    // The real hero at a point (for the tests of hurts), with full hit points.
    void realHeroAt(int16_t x, int16_t y, int16_t z) {
        startHero();
        heroAt(x, y, z);
        gs->hitPoints = 4;
    }
    Object* liveNamed(const char* name) {
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (!(o->flags & OBJ_KILLED) && objectIsNamed(o, name)) return o;
        return nullptr;
    }
    int countNamed(const char* name) {
        int n = 0;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (!(o->flags & OBJ_KILLED) && objectIsNamed(o, name)) ++n;
        return n;
    }

  private:
    uint32_t popperType_ = 0;
};

} // namespace finalfix
