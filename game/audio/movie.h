// The movie surface and player as the main loop calls them.
#pragma once

// Opens the board's screen for movies (640 x 480, two colour buffers); non-zero on success.
int openMovieWindow();
// Plays base + ".jam" with base + ".sag" and holds the last picture for holdMs; returns 0. Until the
// player is built nothing plays.
int moviePlay(const char* basePath, int skippable, int holdMs);
