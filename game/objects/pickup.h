// Counted pickups: collectables whose type is one of the level's three counted names.
#pragma once

struct Object;

// Counts the pickup toward its counter (GameState tierCounters[k]) and runs the level's signal for k
// when the counter reaches the level's total.
void countedPickup(Object* obj);
