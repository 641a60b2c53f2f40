// Evil eye and poltergeist: the eye pays out three collectables once, to a ducking hero, at its three
// angles; the poltergeist stands unseen.
#include "game/scripts/horror/evileye.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/maths.h"
#include "game/player/player.h"
#include "game/scripts/common/helpers.h"
#include "scripts/horror/horror_fixture.h"
#include "support/casenames.h"

namespace {

using namespace scriptfix;
using horrorfix::HorrorTest;

class EvilEye : public HorrorTest {
  protected:
    // mark is where the eye's parameter word lies in the level data. The eye writes 1 there when
    // it pays, so the payment is recorded outside the object itself.
    uint32_t eye = 0, mark = 0;
    Object* make(uint32_t paid, int16_t yaw = 0) {
        eye = level().place(type("evileye", "evileye_"), 1000, 2000, 100);
        // The yaw is written straight into the placement record, at offset 12, and must be there
        // before the level is loaded.
        level().w.putI16(eye + 12, yaw);
        mark = level().params(eye, ParamBlock().u32(paid));
        // The eye pays out objects of this type, so the type has to exist in the level although
        // none is placed.
        type("cold", "cold____");
        loadOrFail();
        return spawn(eye);
    }
    // Goes through the active objects from the head and picks the drops by name, since the eye
    // hands back no pointers to them.
    std::vector<Object*> drops() {
        std::vector<Object*> out;
        for (Object* o = list->activeHead; o != nullptr; o = o->next)
            if (objectIsNamed(o, "cold____")) out.push_back(o);
        return out;
    }
    void touchWhile(Object* obj, uint32_t heroState) {
        // The state has to be set before the contact, as the eye decides during the contact
        // whether the hero is ducking.
        playerStateWord(hero) = heroState;
        hit(obj, kContactHit, 3);
    }
};

TEST_F(EvilEye, PaysOutThreeCollectablesOnTheNinthFrameAfterADuckingTouch) {
    Object* obj = make(0);
    touchWhile(obj, PS_DUCK);
    EXPECT_EQ(obj->state(), EYE_COUNTING);
    ASSERT_EQ(captured().sounds().size(), 1u);
    EXPECT_EQ(captured().sounds()[0].id, kEyeSound);
    frames(8);
    EXPECT_TRUE(drops().empty());
    // All three drops appear on this one frame, together with the change to EYE_DONE.
    frames(1);
    EXPECT_EQ(drops().size(), 3u);
    EXPECT_EQ(obj->state(), EYE_DONE);
    // The same word that make() fills from its paid argument: an eye that starts with 1 there
    // never begins to count.
    EXPECT_EQ(rd32(at(mark)), 1u);
    // Done: a further touch starts nothing.
    touchWhile(obj, PS_DUCK);
    EXPECT_EQ(obj->state(), EYE_DONE);
}

// The drops fly out at yaw + 2048, + 2176 and + 1920 at 40 a frame, 50 upward, falling by 5; the first
// starts 128 ahead of the eye; all start 150 above a plain drop.
TEST_F(EvilEye, TheDropsLeaveAtTheirThreeAngles) {
    // A yaw other than 0 shows that the angles are added to the eye's own: 512 gives 2560, 2688
    // and 2432.
    const int16_t yaw = 512;
    Object* obj = make(0, yaw);
    touchWhile(obj, PS_DUCK);
    frames(9);
    std::vector<Object*> d = drops();
    ASSERT_EQ(d.size(), 3u);
    // The list holds the newest first.
    std::reverse(d.begin(), d.end());
    for (int i = 0; i < 3; ++i) {
        const int32_t a = yaw + kEyeDropAngles[i];
        // Sines are scaled by 4096, hence the shift by 12. The minus belongs inside the product,
        // because the shift rounds down: a sine of 2896 gives -115840 >> 12 = -29, while negating
        // afterwards would give -28.
        EXPECT_EQ(d[i]->velocity()[0], (rsin(a) * -40) >> 12) << "drop " << i;
        EXPECT_EQ(d[i]->velocity()[1], (rcos(a) * 40) >> 12) << "drop " << i;
        EXPECT_EQ(d[i]->velocity()[2], 50);
        EXPECT_EQ(d[i]->acceleration()[2], -5);
        // The eye's height of 100 plus both offsets, 378 in all. The drops have just been made, so
        // neither their speed nor their fall has changed it yet.
        EXPECT_EQ(d[i]->pos.z, 100 + 128 + 150);
    }
    // A shift by 5 is the same as times 128 and then a shift by 12, so a sine of 4096 moves the
    // start by 128.
    EXPECT_EQ(d[0]->pos.x, 1000 + (rsin(yaw) >> 5));
    EXPECT_EQ(d[0]->pos.y, 2000 + ((rcos(yaw) * -128) >> 12));
    EXPECT_EQ(d[1]->pos.x, 1000);
    EXPECT_EQ(d[2]->pos.y, 2000);
}

struct TouchCase {
    const char* name;
    uint32_t paid;
    uint32_t heroState;
    bool counts;
};
class EvilEyeTouch : public EvilEye, public ::testing::WithParamInterface<TouchCase> {};

// An eye that has already paid stays in EYE_WAITING and doesn't go to EYE_DONE. The whip used
// while ducking is a state of its own and doesn't count as ducking.
TEST_P(EvilEyeTouch, OnlyADuckingHeroStartsAnEyeThatHasNotPaid) {
    Object* obj = make(GetParam().paid);
    touchWhile(obj, GetParam().heroState);
    EXPECT_EQ(obj->state(), GetParam().counts ? EYE_COUNTING : EYE_WAITING);
}

INSTANTIATE_TEST_SUITE_P(Table, EvilEyeTouch,
                         ::testing::Values(TouchCase{"Ducking", 0, PS_DUCK, true},
                                           TouchCase{"Walking", 0, PS_WALK, false},
                                           TouchCase{"DuckWhip", 0, PS_DUCK_WHIP, false},
                                           TouchCase{"AlreadyPaid", 1, PS_DUCK, false}),
                         CaseName());

TEST_F(EvilEye, AnotherObjectsTouchStartsNothing) {
    // Placed before make(), which loads the level. The hero is ducking, so the one thing wrong
    // with this touch is who makes it.
    const uint32_t rock = level().place(type("rock", ""), 0, 0, 0);
    Object* obj = make(0);
    playerStateWord(hero) = PS_DUCK;
    hit(obj, kContactHit, 3, spawn(rock));
    EXPECT_EQ(obj->state(), EYE_WAITING);
}

TEST_F(EvilEye, ThePoltergeistStandsAtScaleOne) {
    const uint32_t p = level().place(type("polter", "polter__"), 0, 0, 0);
    loadOrFail();
    Object* obj = spawn(p);
    // Scales are fixed point with 4096 as full size, so 1 leaves next to nothing to be seen.
    EXPECT_EQ(obj->scale.x, 1);
    EXPECT_EQ(obj->scale.y, 1);
    EXPECT_EQ(obj->scale.z, 1);
}

} // namespace
