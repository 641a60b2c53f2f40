/*
 * Clears the state word on each process call for three otherwise passive object types, so a value
 * written there from elsewhere lasts only until the object is next processed.
 */
#include "game/scripts/unreg/empty.h"

#include "game/objects/object.h"

namespace {
void clearState(Object* obj) {
    if (obj != nullptr) obj->state() = 0;
}
} // namespace

void stateClearA(Object* obj, GameState*) {
    clearState(obj);
}
void stateClearB(Object* obj, GameState*) {
    clearState(obj);
}
void stateClearC(Object* obj, GameState*) {
    clearState(obj);
}

const ObjectScript kEmptyTypeRows[] = {
    {"emptya__", nullptr, nullptr, stateClearA, nullptr},
    {"emptyb__", nullptr, nullptr, stateClearB, nullptr},
    {"emptyc__", nullptr, nullptr, stateClearC, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
