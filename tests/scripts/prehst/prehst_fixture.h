// The script fixture for the prehistoric types: a level of the "prehst__" theme whose pit lies far below,
// type data packed from 16-bit words, and counts of the live objects of a type.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/scripts/common/helpers.h"
#include "scripts/script_fixture.h"

namespace prehstfix {

class PrehstTest : public scriptfix::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("prehst__");
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
    }
    void TearDown() override {
        gPlayerContact = PlayerContact{};
        ScriptTest::TearDown();
    }
    // 16-bit words as the 32-bit type-data words the level writer lays out (a zero pads an odd count).
    static std::vector<uint32_t> words16(const std::vector<int16_t>& w) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < w.size(); i += 2)
            out.push_back(uint16_t(w[i]) | uint32_t(uint16_t(i + 1 < w.size() ? w[i + 1] : 0)) << 16);
        return out;
    }
    int liveNamed(const char* name) {
        int n = 0;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name) && !(o->flags & OBJ_KILLED)) ++n;
        return n;
    }
    std::vector<Object*> allNamed(const char* name) {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name) && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
    int liveParticles() const {
        int n = 0;
        for (const FxParticle* p = fxFirst(gFxSystem); p != nullptr; p = fxNext(p))
            ++n;
        return n;
    }
};

} // namespace prehstfix
