// The script fixture for the circuit's types: a level of the "circuit_" theme, the real hero on a floor
// with a charge to give, and the hero's contacts by primitive id.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/player/playerservices.h"
#include "game/scripts/circuit/circuit.h"
#include "game/scripts/common/helpers.h"
#include "scripts/prehst/prehst_fixture.h"

namespace circuitfix {

// The prehistoric fixture's level (its pit far below), its type data packing and its live-object
// counts, in the circuit's theme.
class CircuitTest : public prehstfix::PrehstTest {
  protected:
    void SetUp() override {
        PrehstTest::SetUp();
        level().theme("circuit_");
    }
    // Loads the level and starts the real hero at (x, y, z).
    void loadWithHero(int16_t x = 0, int16_t y = 0, int16_t z = 0) {
        level().floor(-8000, -8000, 8000, 8000, z);
        level().start(x, y, z);
        ASSERT_TRUE(load());
        startHero();
        heroAt(x, y, z);
    }
    void charge(int32_t frames) { playerSetPowerTimer(hero, 0, frames); }
    // The hero standing on the object (a contact of kind 4).
    void standOn(Object* obj) { hit(obj, kContactStoodOn, 0); }
    // A contact of kind `kind` from the hero's primitive whose id (its class byte: 8 an attack, 9 the
    // hit that destroys the circuit's enemies, below 8 the body) is `id`.
    void heroPart(Object* obj, int16_t kind, uint8_t id) {
        Touch t;
        t.otherKind = kind;
        t.otherClass = id;
        touch(obj, t);
    }
};

} // namespace circuitfix
