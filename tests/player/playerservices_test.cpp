/*
 * Drives the hero's service functions directly, without running whole frames, and checks what they
 * leave in the player state, the hero object, the camera record and the HUD. A test first calls
 * start(), which sets up the hero, gs and ps that the fixture shares, then writes the few words a
 * service reads, calls it and reads the results back. State carries over between the steps of one
 * test, so a condition has to be undone before the next one is tried. The slope test needs no
 * hero, being plain arithmetic on a normal.
 */
#include "game/player/playerservices.h"

#include <gtest/gtest.h>

#include "game/objects/collision.h"
#include "game/render/hud.h"
#include "player/hero_fixture.h"

namespace {

using HeroServices = Hero;

TEST_F(HeroServices, LookPoseClampsInPlaceAndFillsTheTenCameraEntries) {
    start();
    hero->points[2].x = 28; // the jaw value of the hero's own list
    const struct {
        int16_t pitch, heading, pitchOut, headingOut;
    } cases[] = {
        {600, 0, 512, 0}, {-900, 3000, -768, 2048}, {-100, -2100, -100, -2048}, {160, 320, 160, 320}};
    // Pitch is limited to -768..512 and heading to -2048..2048, written back through the pointers.
    // The entries hold 3/16 of the clamped values, pitch negated: 600 clamps to 512 and gives -96,
    // while -100 gives 300 / 16 = 18, truncated.
    for (const auto& c : cases) {
        int16_t pitch = c.pitch, heading = c.heading;
        callPlayerSetLookPose(hero, &pitch, &heading, gs);
        EXPECT_EQ(pitch, c.pitchOut);
        EXPECT_EQ(heading, c.headingOut);
        const PointEntry* e = hero->points;
        ASSERT_EQ(e, gs->camera->lookPose) << "the entries live in the camera record";
        ASSERT_EQ(e, playerCameraLookPose());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(e[2 * k].x, int16_t(c.pitchOut * -3 / 16));
            EXPECT_EQ(e[2 * k].id, 10 + k);
            EXPECT_EQ(e[2 * k + 1].z, int16_t(c.headingOut * 3 / 16));
            EXPECT_EQ(e[2 * k + 1].id, 0x100A + k);
        }
        // The first call has to carry the 28 over from the hero's own list. After that
        // hero->points is already the camera's list, so later calls must keep the value while
        // refilling the entries around it.
        EXPECT_EQ(e[8].x, 28);
        EXPECT_EQ(e[8].id, 14);
        EXPECT_EQ(e[9].id, 0xFFFF);
    }
    callPlayerSetModeNormal(gs);
    EXPECT_EQ(addr32(hero->points), ps->u32(pst::kLookPose));
}

// One condition is broken at a time and restored before the next, so each refusal has a single
// cause.
TEST_F(HeroServices, CanActOnlyIdleInNormalModeWithNoActionAndNoWarp) {
    start();
    playerStateWord(hero) = PS_IDLE;
    EXPECT_TRUE(callPlayerCanAct(gs));
    playerStateWord(hero) = PS_WALK;
    EXPECT_FALSE(callPlayerCanAct(gs));
    playerStateWord(hero) = PS_IDLE;
    ps->setI16(pst::kActionFlags, ACTION_ASKED_LAST);
    EXPECT_FALSE(callPlayerCanAct(gs));
    ps->setI16(pst::kActionFlags, 0);
    gs->warpCounter = 3;
    EXPECT_FALSE(callPlayerCanAct(gs));
    gs->warpCounter = 0;
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    EXPECT_FALSE(callPlayerCanAct(gs));
}

TEST_F(HeroServices, ModeSwitchesAndTimersActOnTheHeroOnly) {
    start();
    Object* other = objectPoolTake(gs->objectList);
    ASSERT_NE(other, nullptr);
    // Another object with type data of its own: nothing of it is read or written as a PlayerState.
    const Addr32 data = memPackAlloc(kPlayerStateBytes);
    // The 0x5A fill makes a stray access visible: a write would change the 0x5A5A timer, and a
    // read would return it instead of 0.
    std::memset(ptr32<uint8_t>(data, kPlayerStateBytes), 0x5A, kPlayerStateBytes);
    other->typeData = data;
    playerSetModeWarp(other);
    EXPECT_EQ(int32_t(other->script[kPlayerModeWord]), 0);
    playerSetPowerTimer(other, 0, 99);
    EXPECT_EQ(rd16(ptr32<uint8_t>(data + pst::kPowerTimer, 2)), 0x5A5Au);
    EXPECT_EQ(objectGetPowerTimer(other), 0);

    // A non-zero animation, so that the reset to 0 on entering warp mode shows.
    hero->anim = 5;
    callPlayerSetModeWarp(gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_WARP);
    EXPECT_EQ(hero->anim, 0);
    playerSetPowerTimer(hero, 0, 99);
    EXPECT_EQ(objectGetPowerTimer(hero), 99);
    callPlayerSetModeNormal(gs);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
}

TEST_F(HeroServices, PredicatesOnContactsAndState) {
    start();
    const Addr32 tail = memPackAlloc(coll::kSphereBytes);
    wr16(ptr32<uint8_t>(tail + coll::kSphereKind, 2), 0x0809); // number 9 (tail), id 8 (attack)
    CollisionRecord r{};
    r.other = hero;
    r.otherKind = CONTACT_SPHERE;
    r.otherPrim = tail;
    EXPECT_TRUE(contactIsPlayerAttack(&r, gs));
    EXPECT_FALSE(contactIsPlayerBump(&r, gs));
    // Same hero and same primitive: the contact kind alone turns the attack into a bump.
    r.otherKind = 4;
    EXPECT_TRUE(contactIsPlayerBump(&r, gs));
    r.other = nullptr;
    EXPECT_FALSE(contactIsPlayerBump(&r, gs));

    EXPECT_FALSE(playerIsInvulnerable());
    ps->setI16(pst::kInvulnerable, 3);
    EXPECT_TRUE(playerIsInvulnerable());
    ps->setI16(pst::kInvulnerable, 0);
    // The timer is back at 0 here, so the death-wait mode alone must make the hero invulnerable.
    playerMovementMode(hero) = PLAYER_MODE_DEATH_WAIT;
    EXPECT_TRUE(playerIsInvulnerable());

    playerMovementMode(hero) = PLAYER_MODE_NORMAL;
    ps->setI16(pst::kContactFlags, CONTACT_GROUNDED);
    EXPECT_TRUE(objectIsGrounded(hero));
    ps->setI16(pst::kContactFlags, 0);
    EXPECT_FALSE(objectIsGrounded(hero));
}

TEST_F(HeroServices, CarryingClearsTheTouchFlagsEveryFrame) {
    start();
    Object* lift = objectPoolTake(gs->objectList);
    // Bits 0x10 here and 0x40 in flags2 are not touch flags; they are set to prove that the
    // clearing leaves other bits alone.
    lift->flags = 0x80000000u | 0x10;
    lift->flags2 = 0x1 | 0x2 | 0x1000000 | 0x40;
    callObjectCarryPlayer(lift, gs);
    EXPECT_EQ(lift->flags, 0x10u);
    EXPECT_EQ(lift->flags2, 0x40u);
    EXPECT_EQ(hero->pos.x, 0); // not standing on it: the hero stays

    // Standing on it: the stored offset is carried along with the lift's movement of this frame.
    lift->flags |= OBJ_PLAYER_ON;
    lift->pos = SVector{100, 200, 50};
    ps->setI16(pst::kCarrierOffset, 10);
    ps->setI16(pst::kCarrierOffset + 2, 0);
    ps->setI16(pst::kCarrierOffset + 4, 30);
    callObjectCarryPlayer(lift, gs);
    EXPECT_EQ(hero->pos.x, 110);
    EXPECT_EQ(hero->pos.y, 200);
    EXPECT_EQ(hero->pos.z, 80);
    // The carry uses up the standing flag, so it must be set again before the next call for the
    // hero to keep riding.
    EXPECT_FALSE(lift->flags & OBJ_PLAYER_ON);
}

TEST_F(HeroServices, CollectCountsByTier) {
    LevelSpec level = heroTestLevelSpec();
    start(referenceHeroSpec(), level);
    wr32(reinterpret_cast<uint8_t*>(gs->levelHeader) + lvh::kTierQuotas + 8, 25);
    hudInit();
    const struct {
        uint32_t tier, counter;
        int item;
        int16_t shown;
    } cases[] = {{1, 7, 1, 7}, {2, 9, 2, 9}, {3, 25, 3, 25}, {3, 30, 3, 5}};
    // The counter index is the tier less one. In tier 3 the quota of 25 is taken off only once it
    // is exceeded: 25 still shows 25, while 30 shows 30 - 25 = 5.
    for (const auto& c : cases) {
        hudInit();
        gs->playerLevelWord = c.tier;
        gs->tierCounters[c.tier - 1] = c.counter;
        hudShowCollectCounts(gs);
        EXPECT_EQ(gHudItems[c.item].target, c.shown) << c.tier << " " << c.counter;
    }
    // On level 26 the tier 1 counter must not reach its HUD item, though tier 1 did show its count
    // above.
    gs->currentLevel = 26;
    hudInit();
    gs->playerLevelWord = 1;
    gs->tierCounters[0] = 4;
    hudShowCollectCounts(gs);
    EXPECT_NE(gHudItems[1].target, 4);
}

TEST_F(HeroServices, SlideVectorAlongASlope) {
    // n = (0, -2048, 3547) (a 30-degree slope facing -y), speed 4096:
    // t = 3547 * 4096 >> 4 = 908032; y = t * -2048 >> 20 = -1774; x = 0.
    const int16_t n[3] = {0, -2048, 3547};
    // Filled with 9 so that a component left unwritten cannot pass as 0. The y product, 908032 *
    // -2048, still fits in 32 bits; it comes to -1773.5 after scaling, and the right shift rounds
    // down to -1774 where a division would give -1773.
    int32_t out[3] = {9, 9, 9};
    slopeSlideVector(n, out, 4096);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -1774);
    EXPECT_EQ(out[2], 0);
}

} // namespace
