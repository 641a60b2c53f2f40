// The hero's draw hook: the object types named by its three attachment slots (a costume's prop, a
// helmet, what an animation frame holds) drawn at the hero's segments after the hero's own model.
#pragma once

#include <cstdint>

struct GameState;
struct MatrixRecord;
struct Model;
struct Object;
struct OrderingTable;
struct PrimBuffer;
struct ProjectedVertex;

// One attached model: segment i of `model` moved by the hero's segment (`first` + i); segments past the
// hero's model are skipped. `animated` poses the whole model from the hero's segment `first` and
// emits it over projected vertices.
void playerDrawAttached(const MatrixRecord* view, Object* player, const Model* model, int32_t first,
                        bool animated, ProjectedVertex* projected, PrimBuffer* primBuffer,
                        OrderingTable* orderingTable);
