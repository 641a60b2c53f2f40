// The plain breakable of the cartoon and sci-fi themes.
#include "game/scripts/cartoon/genbrk.h"

#include "game/objects/lifecycle.h"
#include "game/player/playerservices.h"
#include "game/render/fx.h"
#include "game/scripts/routines/shatter.h"

void genbrkInit(Object*, GameState*) {}

void genbrkCollide(Object* obj, GameState* gs) {
    if (!contactIsPlayerAttack(obj->collision, gs)) return;
    shatterModel(obj, gFxSystem);
    objectKillMode5(obj);
}

const ObjectScript kGenbrkRows[] = {
    {"genbrk__", "looney__", genbrkInit, objectDefaultProcess, genbrkCollide},
    {"genbrk__", "scifi___", genbrkInit, objectDefaultProcess, genbrkCollide},
    {},
};
