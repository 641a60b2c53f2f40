// Level loading, as far as the main loop calls it.
#pragma once

struct GameState;

// Loads the level's texture pack and its image; a missing file ends with "Unable to load %s.".
void loadLevel(const char* levelImagePath, const char* texturePackPath, GameState* gs);
