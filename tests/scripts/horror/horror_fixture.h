// The script fixture for the haunted-house types: contacts with a push vector and a normal, and a level
// whose pit lies far below, so that the real hero of a test never dies of falling while it runs.
#pragma once

#include "game/core/levelfile.h"
#include "scripts/script_fixture.h"

namespace horrorfix {

class HorrorTest : public scriptfix::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        level().w.putI32(level().root + lvh::kPitDepth, -30000);
    }
    void TearDown() override {
        gPlayerContact = PlayerContact{};
        ScriptTest::TearDown();
    }
    // A contact of `kind` as the collision passes hand it over: the other party, the push vector and the
    // normal, this party's primitive and the other's.
    void touch(Object* obj, int16_t kind, Object* other, SVector push, SVector normal = SVector{}, Addr32 own = 0,
               Addr32 theirs = 0) {
        gCollisionRecord = CollisionRecord{};
        gCollisionRecord.otherKind = kind;
        gCollisionRecord.thisKind = 1;
        gCollisionRecord.thisPrim = own;
        gCollisionRecord.otherPrim = theirs;
        gCollisionRecord.self = obj;
        gCollisionRecord.other = other;
        gCollisionRecord.push = push;
        gCollisionRecord.normal = normal;
        obj->collision = &gCollisionRecord;
        if (obj->collide != nullptr) obj->collide(obj, gs);
        obj->collision = nullptr;
    }
};

} // namespace horrorfix
