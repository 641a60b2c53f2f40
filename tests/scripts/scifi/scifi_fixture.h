// The script fixture for the sci-fi types: a level of the "scifi___" theme with the helmet's air meter
// (three stages of ten seconds: 900 frames of air when full), type data packed from 16-bit words, and
// the live objects of a type.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player/playerpower.h"
#include "scripts/script_fixture.h"
#include "tools/lib/herowriter.h"

namespace scififix {

inline constexpr int32_t kFullAir = 900;

class ScifiTest : public scriptfix::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().theme("scifi___");
        const uint32_t helmet = type("helmet__", "");
        level().w.pointer(helmet + 28, placeAirMeter(level().w, AirMeterSpec{}));
    }
    void TearDown() override {
        gPlayerContact = PlayerContact{};
        ScriptTest::TearDown();
    }
    // Loads the level and fills the air meter.
    void loadWithAir() {
        ASSERT_TRUE(load());
        helmetResetTextureSet();
        ASSERT_EQ(airFramesLeft(), kFullAir);
    }
    // 16-bit words as the 32-bit type-data words the level writer lays out (a zero pads an odd count).
    static std::vector<uint32_t> words16(const std::vector<int16_t>& w) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < w.size(); i += 2)
            out.push_back(uint16_t(w[i]) | uint32_t(uint16_t(i + 1 < w.size() ? w[i + 1] : 0)) << 16);
        return out;
    }
    // The placement's parameter block of i16 words (none when empty).
    void blockOfWords(uint32_t placement, const std::vector<int16_t>& words) {
        if (words.empty()) return;
        ParamBlock pb;
        for (int16_t v : words)
            pb.i16(v);
        level().params(placement, pb);
    }
    std::vector<Object*> allNamed(const char* name) {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, name) && !(o->flags & OBJ_KILLED)) out.push_back(o);
        return out;
    }
};

} // namespace scififix
