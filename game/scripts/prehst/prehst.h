// What the prehistoric types share: the end of an animation, the frame count of an animation other than
// the current one, signed words of type data, the squared distance to the hero and the model that a
// type's chips and drops are cut from.
#pragma once

#include <cstdint>

#include "game/objects/object.h"

struct GameState;
struct Model;

// The animation has ended: it stands on its last frame, or it wrapped.
bool animEnded(const Object* obj);
// Frames of animation `anim` of the object's type; 0 when the type has no such animation.
int32_t animFramesOf(const Object* obj, int32_t anim);
// Signed 16-bit word `index` of the object's type data; 0 without type data.
int16_t typeWord(const Object* obj, int32_t index);
// The model a burst of chips or drops is cut from: model 1 of the type when it has two or more, else 0.
const Model* chipModel(const ObjectDef* def);
// The number of models of a type (at least 1).
uint32_t defModelCount(const ObjectDef* def);
// |position - hero|^2 in 3D.
int64_t heroDistance2(const Object* obj, const GameState* gs);
// A positional sound at the object (volume 90, range 3000) through the scripts' services.
void prehstSound(Object* obj, int32_t id, int32_t pitch = 0);
