// Game-shell services as the start-up calls them, until the shell is built.
#pragma once

// Flips the parities, draws the queued packets and text and swaps buffers; here only the swap.
void displayFlip();
