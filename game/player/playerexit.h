// The end of a level for the hero: the walk into place in front of the exit object with the exit
// animation, then the level-complete tally screen (the world fades out, the level's remotes spin as
// icons, the collect counters count up, the texts and the optional times are printed) until ENTER asks
// for the next level.
#pragma once

#include <cstdint>

#include "game/objects/objref.h"

struct GameState;
struct Object;
struct ObjectDef;
struct PadState;
struct PlayerState;

// State handlers of the exit walk (state 0x10000000) and the tally (state 0x20000000).
void playerStateExitApproach(Object* player, GameState* gs, PlayerState* ps, PadState* pad);
void playerStateLevelComplete(Object* player, GameState* gs, PlayerState* ps, PadState* pad);

// A tally icon: an object of `def` spawned as the player's child at the camera-space point `view`
// (x right, y down, z depth), facing the camera, with model `model`; null when it could not be made.
Object* playerSpawnTallyObject(ObjectDef* def, const int16_t view[3], int32_t model);

// The exit walk stops this far in front of the exit object (along its facing), this high above it.
inline constexpr int32_t kExitStandOff = 575;
inline constexpr int32_t kExitStandHeight = 30;
inline constexpr int32_t kExitStep = 16;     // units a frame on x and y
inline constexpr int32_t kExitTurnStep = 64; // of yaw a frame
inline constexpr uint8_t kExitAnim = 39;

// The tally frame counter (PlayerState +128) runs 1..9: 1..8 fade the picture, 8 sets the screen up,
// 9 is the screen itself.
inline constexpr int32_t kTallySetupFrame = 8;
inline constexpr int32_t kTallyScreenFrame = 9;
inline constexpr int32_t kTallyMaxRedIcons = 3;
inline constexpr int32_t kTallyTickSound = 2050;
inline constexpr int32_t kTallyDoneSound = 2077;
inline constexpr int16_t kTallyGameMode = 8;
inline constexpr uint16_t kBestTimeLimit = 0xFFFF;

// The icons on the tally screen.
struct TallyIcons {
    int16_t frame; // texture-animation time of the counter icons, one step per icon drawn
    ObjectRef red[kTallyMaxRedIcons];
    ObjectRef extra[2]; // the silver remotes, or the gold remote or the "clacker_" icon
};
extern TallyIcons gTallyIcons;

// Levels by number: the bonus levels (14..22, 26..29) show the gold remote; the secret levels 23..25
// show the "clacker_" icon instead of the silver remotes.
bool tallyBonusLevel(int32_t level);
bool tallySecretLevel(int32_t level);
// The red remotes the tally shows icons for: the level table's count, at most three.
int32_t tallyRedIconCount(int32_t level);
// The best time after a run of `ticks`: a best of 0 is none; a time that does not fit the table's 16
// bits is kept as the largest it holds.
uint16_t tallyBestTime(uint16_t best, uint32_t ticks);
// One frame of the counter step: the first of the three counters below its collect count moves up by
// one (its ticks and the closing sound played at the hero). Gives the number of columns shown (1..3).
int32_t tallyCountStep(Object* player, GameState* gs, PlayerState* ps);

// Forgets the icons (start of a run, tests).
void playerExitReset();
