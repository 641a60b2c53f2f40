// Game-shell services as the start-up and the text printer call them, until the shell is built.
#pragma once

// Flips the parities, draws the current ordering table and the queued text, and swaps buffers.
void displayFlip();
