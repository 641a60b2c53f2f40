#include "game/player/playerdamage.h"

#include <gtest/gtest.h>

#include "game/camera/cameramode.h"
#include "game/objects/collision.h"
#include "game/objects/lifecycle.h"
#include "game/player/playerpower.h"
#include "game/render/hud.h"
#include "player/hero_fixture.h"

namespace {

class HeroDamage : public Hero {
  protected:
    // An object of the level's pool standing at (x, y) beside the hero.
    Object* sourceAt(int16_t x, int16_t y) {
        Object* o = objectPoolTake(gs->objectList);
        o->pos = SVector{x, y, 0};
        return o;
    }
    // A collision sphere whose kind word holds `number` (the part) and `id` (the hit level).
    Addr32 sphere(uint8_t number, uint8_t id, uint32_t flags = 0) {
        const Addr32 s = memPackAlloc(coll::kSphereBytes);
        wr32(ptr32<uint8_t>(s + coll::kSphereFlags, 4), flags);
        wr16(ptr32<uint8_t>(s + coll::kSphereKind, 2), uint16_t(id << 8 | number));
        return s;
    }
    // Ready for a hit: walking, no invulnerability left over.
    void ready() {
        playerStateWord(hero) = PS_WALK;
        ps->setI16(pst::kInvulnerable, 0);
    }
};

// The hero at the origin faces heading 0; a source at (dx, dy) lies at rel = (ratan2Int(dy, dx) - 1024
// - 0) & 4095 from the heading. ratan2Int is exact on the diagonals and the x axis, and gives 1024 and
// 3072 for (-1, 1000) and (-1, -1000).
TEST_F(HeroDamage, RecoilByWhereTheSourceStands) {
    enum Side { AHEAD, BEHIND, SIDE };
    const struct {
        const char* name;
        int16_t dx, dy;
        int32_t wide;
        Side side;
    } cases[] = {
        {"straight ahead (rel 0)", -1, 1000, 0, AHEAD},
        {"at the arc's left edge (rel 512) is the side", -100, 100, 0, SIDE},
        {"at the arc's right edge (rel 3584) is the side", 100, 100, 0, SIDE},
        {"right (rel 3072)", 100, 0, 0, SIDE},
        {"straight behind (rel 2048)", -1, -1000, 0, BEHIND},
        {"rel 2560 is the side for a plain hit", 100, -100, 0, SIDE},
        {"rel 512 is ahead for a wide hit", -100, 100, 1, AHEAD},
        {"rel 2048 is outside the wide behind window", -1, -1000, 1, SIDE},
        {"rel 2560 is inside the wide behind window", 100, -100, 1, BEHIND},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        hero->pos = SVector{0, 0, 0};
        ps->setI16(pst::kHeading, 0);
        int32_t* v = playerVelocity(hero);
        v[0] = v[1] = v[2] = 7;
        hero->frame = 5;
        playerHitReaction(sourceAt(c.dx, c.dy), hero, ps, c.wide);
        EXPECT_EQ(playerStateWord(hero), PS_HURT);
        EXPECT_EQ(hero->frame, 0);
        if (c.side == SIDE) {
            EXPECT_TRUE(hero->anim == 16 || hero->anim == 44) << int(hero->anim);
            EXPECT_EQ(v[0], 7); // no knock from the side
            EXPECT_EQ(v[1], 7);
            continue;
        }
        EXPECT_EQ(hero->anim, c.side == AHEAD ? 47 : 48);
        // Knocked away from the source: -(d * 16384 / length >> 6) with length = (30 max + 12 mid) / 8.
        const int32_t ax = std::abs(c.dx), ay = std::abs(c.dy);
        const int32_t length = (30 * std::max(ax, ay) + 12 * std::min(ax, ay)) / 8;
        EXPECT_EQ(v[0], -((c.dx * 16384 / length) >> 6));
        EXPECT_EQ(v[1], -((c.dy * 16384 / length) >> 6));
        EXPECT_EQ(v[2], 0);
    }
}

TEST_F(HeroDamage, TheHeroAsItsOwnSourceOrSilentGetsThePlainRecoil) {
    start();
    ps->setI16(pst::kHeading, 0);
    playerHitReaction(hero, hero, ps, 0);
    EXPECT_EQ(hero->anim, 16);
    ready();
    playerFlagsWord(hero) |= PF_SILENT;
    playerHitReaction(sourceAt(0, 100), hero, ps, 0);
    EXPECT_EQ(hero->anim, 16);
    EXPECT_EQ(playerVelocity(hero)[1], 0);
}

TEST_F(HeroDamage, InWallModeAHitOnlyMakesTheHeroInvulnerable) {
    start();
    playerMovementMode(hero) = PLAYER_MODE_WALL;
    hero->anim = 12;
    playerHitReaction(sourceAt(0, 100), hero, ps, 0);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
    EXPECT_EQ(hero->anim, 12);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
}

TEST_F(HeroDamage, EachHitCostsAPointAndTheFourthKills) {
    start();
    hudInit();
    gs->hitPoints = 4;
    Object* enemy = sourceAt(0, 100);
    for (int32_t hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE(hit);
        ready();
        EXPECT_EQ(playerHurtByObject(enemy, gs), 4 - hit);
        EXPECT_EQ(gHudItems[HUD_HIT_POINTS].target, 4 - hit);
        EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
        EXPECT_EQ(playerMovementMode(hero), hit < 4 ? PLAYER_MODE_NORMAL : PLAYER_MODE_DYING);
    }
    EXPECT_NE(gs->gameFlags & 0x4, 0u);
}

// LOOK held ten frames puts the idle hero into its look mode and the camera into the LOOK view; a hurt
// there ends both, and the hero takes the hit as in normal play (the recoil, the point, the blink).
TEST_F(HeroDamage, AHurtInTheLookViewEndsItAndTheHeroTakesTheHitInNormalPlay) {
    start();
    cameraStateReset(); // the camera reaches the hero through its own services
    gs->hitPoints = 3;
    // Standing: the contact the interaction pass would give him on the ground, each frame.
    const auto standingFrame = [&](uint32_t held) {
        ps->setI16(pst::kContactFlags, CONTACT_ON_GROUND | CONTACT_FLOOR_AHEAD);
        frame(0, held);
    };
    standingFrame(0);
    ASSERT_EQ(playerStateWord(hero), PS_IDLE);
    for (int i = 0; i < kCameraLookFrames + 2; ++i)
        standingFrame(PAD_LOOK);
    ASSERT_EQ(playerMovementMode(hero), PLAYER_MODE_WARP);
    ASSERT_EQ(gs->camera->mode, CAMERA_MODE_LOOK);
    ASSERT_EQ(hero->points, gs->camera->lookPose); // the camera turns his head
    const int depth = gs->camera->stack.depth;
    EXPECT_EQ(playerHurtByObject(sourceAt(0, 100), gs), 2);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(gs->camera->mode, CAMERA_MODE_SEMI_AUTO);
    EXPECT_EQ(gs->camera->stack.depth, depth - 1);
    EXPECT_EQ(playerStateWord(hero), PS_HURT);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), kPlayerInvulnerableFrames);
    EXPECT_NE(hero->points, gs->camera->lookPose); // his head is his own again
    // LOOK still held keeps him in normal play while he recovers and stands idle again.
    for (int i = 0; i < 4 * kCameraLookFrames; ++i)
        standingFrame(PAD_LOOK);
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
    EXPECT_EQ(gs->camera->mode, CAMERA_MODE_SEMI_AUTO);
}

TEST_F(HeroDamage, AfterAHitTheHeroBlinksForSixtyFrames) {
    start();
    hero->pos = SVector{0, 0, 0};
    playerHurtByObject(sourceAt(0, 100), gs);
    // While the hurt state lasts the hero stays visible; the count still runs.
    playerBlinkInvulnerable(hero, gs, ps);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 59);
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
    playerStateWord(hero) = PS_WALK;
    // Hidden while bit 1 of the count left is set: 58 hidden, 57, 56 shown, 55, 54 hidden, ...
    std::string seen;
    for (int i = 0; i < 59; ++i) {
        playerBlinkInvulnerable(hero, gs, ps);
        seen += (hero->flags & OBJ_HIDDEN) ? 'h' : '.';
    }
    EXPECT_EQ(seen.substr(0, 7), "h..hh..");
    EXPECT_EQ(seen.back(), '.');
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 0);
    EXPECT_FALSE(hero->flags & OBJ_HIDDEN);
}

TEST_F(HeroDamage, HurtIsRefusedWhereTheRulesGuard) {
    const struct {
        const char* name;
        void (*arrange)(Object* hero, PlayerState* ps);
        int32_t forced;
        bool hurts;
    } cases[] = {
        {"beep countdown running", [](Object*, PlayerState* p) { p->setI16(pst::kBeepCountdown, 40); }, 1,
         false},
        {"invulnerable", [](Object*, PlayerState* p) { p->setI16(pst::kInvulnerable, 3); }, 1, false},
        {"already hurt", [](Object* h, PlayerState*) { playerStateWord(h) = PS_HURT; }, 1, false},
        {"shocked", [](Object* h, PlayerState*) { playerStateWord(h) = PS_SHOCKED; }, 1, false},
        {"prize on show", [](Object*, PlayerState* p) { p->setU32(pst::kPrizeObject, 0x12340); }, 1, false},
        {"dying", [](Object* h, PlayerState*) { playerMovementMode(h) = PLAYER_MODE_DYING; }, 1, false},
        {"held by a script", [](Object* h, PlayerState*) { playerMovementMode(h) = PLAYER_MODE_HELD; }, 1,
         false},
        {"whipping, plain hurt", [](Object* h, PlayerState*) { playerStateWord(h) = PS_TAIL_WHIP; }, 0,
         false},
        {"whipping, forced hurt", [](Object* h, PlayerState*) { playerStateWord(h) = PS_TAIL_WHIP; }, 1,
         true},
        {"in warp mode", [](Object* h, PlayerState*) { playerMovementMode(h) = PLAYER_MODE_WARP; }, 0, true},
    };
    start();
    Object* enemy = sourceAt(0, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        playerMovementMode(hero) = PLAYER_MODE_NORMAL;
        ps->setI16(pst::kBeepCountdown, 0);
        ps->setU32(pst::kPrizeObject, 0);
        gs->hitPoints = 3;
        c.arrange(hero, ps);
        const uint32_t state = playerStateWord(hero);
        EXPECT_EQ(playerHurt(enemy, gs, 0, c.forced), c.hurts ? 2 : 3);
        if (!c.hurts) {
            EXPECT_EQ(playerStateWord(hero), state);
        }
    }
}

TEST_F(HeroDamage, NoDamageOptionDebugPlayAndTheKeepFlagSpareThePoints) {
    start();
    Object* enemy = sourceAt(0, 100);
    // The option: recoil and invulnerability, no point lost.
    gs->cheatFlags = 0x1;
    gs->hitPoints = 2;
    ready();
    EXPECT_EQ(playerHurtByObject(enemy, gs), 2);
    EXPECT_EQ(playerStateWord(hero), PS_HURT);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
    gs->cheatFlags = 0;
    // Debug play: the last point is never lost.
    gs->stateFlags = 0;
    gs->hitPoints = 1;
    ready();
    EXPECT_EQ(playerHurtByObject(enemy, gs), 1);
    gs->stateFlags = STATE_NORMAL_PLAY;
    // The keep flag: the last point comes back and no death starts.
    playerFlagsWord(hero) |= PF_NO_LIFE_LOST;
    ready();
    EXPECT_EQ(playerHurtByObject(enemy, gs), 1);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_NORMAL);
}

TEST_F(HeroDamage, AShieldTakesTheHitAndThePowerStays) {
    start();
    Object* shield = objectPoolTake(gs->objectList);
    ps->setU32(pst::kShield, addr32(shield));
    ps->setI16(pst::kPowerTimer, 500);
    gs->hitPoints = 3;
    EXPECT_EQ(playerHurtByObject(sourceAt(0, 100), gs), 3);
    EXPECT_EQ(int32_t(shield->script[kPowerBugModeWord]), BUG_RELEASED); // let go
    EXPECT_EQ(ps->u32(pst::kShield), 0u);
    EXPECT_EQ(ps->i16(pst::kPowerTimer), 500);
    EXPECT_EQ(ps->i16(pst::kInvulnerable), 60);
}

TEST_F(HeroDamage, KnockBackAlongTheFaceNormalOrStraightUp) {
    start();
    hero->pos = SVector{0, 0, 10};
    playerKnockback(gs, 80, 0);
    EXPECT_EQ(playerStateWord(hero), PS_KNOCK_BACK);
    EXPECT_EQ(hero->anim, 46);
    EXPECT_EQ(playerVelocity(hero)[0], 0);
    EXPECT_EQ(playerVelocity(hero)[2], 80);
    EXPECT_EQ(hero->pos.z, 90);
    EXPECT_EQ(ps->i16(pst::kSpeedIndex), ps->i16(pst::kSpeedSteps) - 1);

    // A hurting face with hit points left knocks back; the last point lost starts a death instead.
    gs->hitPoints = 2;
    ready();
    playerHurtKnockback(gs, 80, 0);
    EXPECT_EQ(gs->hitPoints, 1);
    EXPECT_EQ(playerStateWord(hero), PS_KNOCK_BACK);
    ready();
    playerHurtKnockback(gs, 80, 0);
    EXPECT_EQ(gs->hitPoints, 0);
    EXPECT_EQ(playerMovementMode(hero), PLAYER_MODE_DYING);
    EXPECT_NE(playerStateWord(hero), PS_KNOCK_BACK);
}

TEST_F(HeroDamage, ShockPinsTheHeroThenSquashesAndEndsTwentyThreeFramesAfterTheStun) {
    start();
    hero->pos = SVector{30, 40, 100};
    hero->groundZ = 0;
    EXPECT_EQ(playerHurtShock(sourceAt(0, 100), gs, 5), 2);
    EXPECT_EQ(playerStateWord(hero), PS_SHOCKED);
    EXPECT_EQ(hero->anim, 0);
    EXPECT_EQ(hero->scale.z, 0);
    EXPECT_EQ(hero->pos.z, 0); // set down on the ground
    int frames = 0;
    while (playerStateWord(hero) == PS_SHOCKED && frames < 100) {
        hero->pos = SVector{500, 500, 500}; // pinned every frame
        playerStateShocked(hero, gs, ps, nullptr);
        ++frames;
        EXPECT_EQ(hero->pos.x, 30);
        EXPECT_EQ(hero->pos.z, 0);
        if (frames == 5) {
            EXPECT_EQ(hero->scale.z, 0); // still stunned
        } else if (frames == 7) {
            EXPECT_EQ(hero->scale.z, 200); // squash frame 1
        } else if (frames == 21) {
            EXPECT_EQ(hero->scale.z, 4400); // squash frame 15
        }
    }
    EXPECT_EQ(frames, 5 + 23);
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(hero->scale.z, 4096);
}

TEST_F(HeroDamage, AShockWithANegativeStunEndsAtOnce) {
    start();
    playerStateWord(hero) = PS_SHOCKED;
    ps->setI16(pst::kStunFrames, -40);
    ps->setI16(pst::kStateTimer, 0);
    playerStateShocked(hero, gs, ps, nullptr);
    EXPECT_EQ(playerStateWord(hero), PS_IDLE);
    EXPECT_EQ(hero->scale.z, 4096);
}

TEST_F(HeroDamage, AShockHighAboveTheGroundOrWhileInvulnerableIsRefused) {
    start();
    gs->hitPoints = 3;
    hero->pos = SVector{0, 0, 1280};
    hero->groundZ = 0;
    EXPECT_EQ(playerHurtShock(hero, gs, 5), 3);
    EXPECT_EQ(playerStateWord(hero), PS_WALK);
    hero->pos.z = 1279;
    ps->setI16(pst::kInvulnerable, 1);
    EXPECT_EQ(playerHurtShock(hero, gs, 5), 3);
    ps->setI16(pst::kInvulnerable, 0);
    EXPECT_EQ(playerHurtShock(hero, gs, 5), 2);
}

TEST_F(HeroDamage, BounceAndEventLaunchEnterTheLaunchState) {
    start();
    hero->pos = SVector{0, 0, 0};
    callPlayerBounce(nullptr, gs);
    EXPECT_EQ(hero->pos.z, 50);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), 100);
    EXPECT_EQ(ps->i16(pst::kImpulseDamping + 4), -10);
    EXPECT_EQ(playerStateWord(hero), PS_LAUNCH);
    EXPECT_EQ(hero->anim, 19);

    playerStateWord(hero) = PS_WALK;
    const int16_t words[5] = {0, 0, 12, -34, 56};
    EXPECT_EQ(callPlayerLaunch(nullptr, words), 1);
    EXPECT_EQ(playerVelocity(hero)[0], 12);
    EXPECT_EQ(playerVelocity(hero)[1], -34);
    EXPECT_EQ(playerVelocity(hero)[2], 56);
    EXPECT_EQ(ps->i16(pst::kImpulse + 4), 0);
    EXPECT_EQ(playerStateWord(hero), PS_LAUNCH);

    // A hurt hero is not launched.
    playerStateWord(hero) = PS_HURT;
    playerEnterLaunch(gs);
    EXPECT_EQ(playerStateWord(hero), PS_HURT);
}

TEST_F(HeroDamage, TheTailMarksWhatItHitsAndMakesOneImpactPerAttack) {
    const struct {
        uint32_t state, mark;
    } cases[] = {{PS_TAIL_WHIP, 0x1},
                 {PS_DUCK_WHIP, 0x1},
                 {PS_BOUNCE, 0x2},
                 {PS_LAND, 0x2},
                 {PS_DUCK_JUMP, 0x1000000}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        playerNeighboursReset();
        Object* other = sourceAt(0, 50);
        playerStateWord(hero) = c.state;
        playerFlagsWord(hero) &= ~PF_IMPACT_MADE;
        CollisionRecord r{};
        r.thisPrim = sphere(kTailPartKind, kTailAttackId);
        r.otherPrim = sphere(0, 0);
        r.other = other;
        playerAttackHit(hero, &r);
        playerAttackHit(hero, &r);
        EXPECT_EQ(other->flags2 & ~0x200u, c.mark);
        EXPECT_NE(other->flags2 & 0x200, 0u);
        EXPECT_NE(playerFlagsWord(hero) & PF_IMPACT_MADE, 0u);
        EXPECT_EQ(playerCallsNamed("soundPlayAt"), c.mark == 0x1 && c.state != PS_DUCK_JUMP ? 1 : 0);
    }
    // The body part hits nothing.
    Object* other = sourceAt(0, 50);
    playerFlagsWord(hero) &= ~PF_IMPACT_MADE;
    CollisionRecord r{};
    r.thisPrim = sphere(0, 0);
    r.other = other;
    playerAttackHit(hero, &r);
    EXPECT_EQ(other->flags2, 0u);
    EXPECT_EQ(playerFlagsWord(hero) & PF_IMPACT_MADE, 0u);
}

// The default collide tail of objects: the tail kills a type that dies to it; a type that hurts on
// touch hurts a hero standing on it, not one whose tail strikes it.
TEST_F(HeroDamage, TheTailKillsAndTouchHurts) {
    LevelSpec level = heroTestLevelSpec();
    LevelTypeSpec victim;
    victim.name = "victim__";
    victim.flags = 0x40000;
    LevelTypeSpec spiky;
    spiky.name = "spiky___";
    spiky.flags = 0x80000;
    level.types.push_back(victim);
    level.types.push_back(spiky);
    start(referenceHeroSpec(), level);
    gs->hitPoints = 3;
    const Addr32 tail = sphere(kTailPartKind, kTailAttackId);

    Object* v = sourceAt(0, 100);
    v->def = objectDefFind("victim__");
    CollisionRecord r{};
    r.other = hero;
    r.otherKind = CONTACT_SPHERE;
    r.otherPrim = tail;
    v->collision = &r;
    callObjectTouchPlayer(v, gs);
    for (int pass = 0; pass < 3; ++pass)
        objectProcessAll(gs->objectList);
    EXPECT_NE(v->flags & OBJ_KILLED, 0u);

    Object* s = sourceAt(0, 100);
    s->def = objectDefFind("spiky___");
    s->collision = &r;
    callObjectTouchPlayer(s, gs);
    EXPECT_EQ(gs->hitPoints, 3);
    EXPECT_EQ(s->flags & OBJ_MARKED, 0u);
    r.otherKind = 4; // standing on it
    r.otherPrim = 0;
    callObjectTouchPlayer(s, gs);
    EXPECT_EQ(gs->hitPoints, 2);
    EXPECT_EQ(playerStateWord(hero), PS_HURT);
}

} // namespace
