/*
 * Checks that a reset clears the game state and the loop state in place, and that the path and
 * progress fields have the sizes they need.
 */
#include "game/core/gamestate.h"

#include <gtest/gtest.h>

TEST(GameStateRecord, ResetClearsBothRecordsAndKeepsTheOnePointer) {
    gameStateReset();
    GameState* gs = gGameState;
    gs->lives = 5;
    gs->gameFlags = GAME_NO_WORLD;
    gs->levelImagePath[0] = 'x';
    gLoopState.state = LOOP_PLAY;
    gameStateReset();
    // Code that keeps the pointer across a reset, as gs does here, must still reach the live
    // record.
    EXPECT_EQ(gGameState, gs);
    EXPECT_EQ(gs->lives, 0);
    EXPECT_EQ(gs->gameFlags, 0u);
    EXPECT_EQ(gs->levelImagePath[0], 0);
    EXPECT_EQ(gLoopState.state, 0);
}

TEST(GameStateRecord, PathsHoldAFullDataDirectoryAndTheLongestLevelPath) {
    // A 255-character data directory, "\level\", a 39-character level name and ".dfx".
    EXPECT_GE(sizeof(GameState::levelImagePath), 255u + 7 + 39 + 4 + 1);
    EXPECT_EQ(sizeof(GameState::redRemoteBits), 30u);
    EXPECT_EQ(sizeof(GameState::levelProgress), 30u * 3 * 2);
}
