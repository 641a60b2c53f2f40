// Helpers of the tests of the second registry's types.
#pragma once

#include <stdexcept>
#include <string>

// Loads the level laid out so far; a refused level ends the test with the load check's reason (thrown,
// so that helpers returning an object may use it too).
#define loadWithReason()                                                                                       \
    do {                                                                                                       \
        std::string why_;                                                                                      \
        if (!load(&why_)) throw std::runtime_error("the level was refused: " + why_);                        \
    } while (0)

#include <array>
#include <vector>

#include "game/render/geometry.h"
#include "game/scripts/common/services.h"

// The fixed views the camera types hand to the camera service, recorded.
struct RecordedView {
    std::array<int16_t, 3> at;
    std::array<int16_t, 3> angles;
    int32_t distance;
};
inline std::vector<RecordedView>& recordedViews() {
    static std::vector<RecordedView> v;
    return v;
}
inline void recordViews() {
    recordedViews().clear();
    gScriptServices.cameraView = [](const SVector* p, const int16_t* a, int32_t distance) {
        recordedViews().push_back({{p->x, p->y, p->z}, {a[0], a[1], a[2]}, distance});
    };
}

#include "game/objects/objref.h"

// Killed (it goes at the next sweep) or already freed.
inline bool gone(const ObjectRef& ref) {
    const Object* o = objectRefGet(ref);
    return o == nullptr || (o->flags & (OBJ_KILLED | OBJ_MARKED)) != 0;
}

// Its removal was asked for: gone, or its own process replaced by the object system's death wait (which
// frees it a frame later).
inline bool removalAsked(const ObjectRef& ref, ObjectOp process) {
    const Object* o = objectRefGet(ref);
    return gone(ref) || o->process != process;
}
