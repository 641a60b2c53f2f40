// Model records, polygon materials, animation records and light sets laid out in a level image, and a
// ready-made animated, lit figure of three jointed parts for demo levels and tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/lib/imagewriter.h"

struct ModelVertexSpec {
    int16_t x, y, z;
    uint16_t normal;
};

struct ModelPolygonSpec {
    uint16_t a, b, c;
    uint8_t normal;
    uint8_t flags;         // Gouraud 0x1, textured 0x2, average-depth bucket 0x4, unlit 0x8
    uint32_t colour;       // r | g << 8 | b << 16 | command << 24 (untextured)
    uint32_t material = 0; // image offset of a PolygonMaterial (textured)
};

struct ModelSegmentSpec {
    uint16_t flags = 0; // 0x1 axial billboard, 0x2 camera-facing billboard
    uint16_t firstPolygon = 0, lastPolygon = 0xFFFF;
    int16_t firstVertex = 0, lastVertex = -1;
    std::array<int16_t, 3> pivot = {0, 0, 0};
    int16_t parent = -1;
    int16_t attachment = 0;
    int16_t kind = -1; // the kind byte of the segment's faces (the hero's tail 9, second mesh 8, head 0); -1 none
};

// A vector key {duration in frames, x, y, z} (tangents 0).
using VectorKeySpec = std::array<int16_t, 4>;

struct ModelSpec {
    std::vector<ModelVertexSpec> vertices;
    std::vector<ModelPolygonSpec> polygons;
    std::vector<ModelSegmentSpec> segments;
    int16_t radius = 0;
    // The model's default key set: a position track of these keys (none when empty), looping when
    // `keysLoop`.
    std::vector<VectorKeySpec> keys;
    bool keysLoop = false;
};

// A position track of vector keys (looping when `loops`) in a key set of its own; the key set's offset.
uint32_t placePositionKeySet(ImageWriter& w, const std::vector<VectorKeySpec>& keys, bool loops);

// Appends a box (8 vertices, 12 triangles wound so that their fronts face outward) as the next segment;
// flat polygons take the normal of their face, Gouraud ones the normals of their corners.
void addBoxSegment(ModelSpec& spec, const std::array<int16_t, 3>& min, const std::array<int16_t, 3>& max,
                   uint32_t colour, uint8_t flags, int16_t parent);

// The index of the fixed normal nearest a direction.
uint16_t nearestNormal(int32_t x, int32_t y, int32_t z);

uint32_t placeModel(ImageWriter& w, const ModelSpec& spec);
uint32_t placeMaterial(ImageWriter& w, uint32_t texA, uint32_t texB, uint32_t texC, uint32_t colour);

struct AnimationSpec {
    int16_t frames = 1;
    std::vector<uint16_t> masks;              // one per segment
    std::vector<std::array<int16_t, 6>> rest; // translation x, y, z, rotation x, y, z per segment
    std::vector<int16_t> channels;            // channel by channel, `frames` values each
};
uint32_t placeAnimation(ImageWriter& w, const AnimationSpec& spec);

// Points an ObjectDef at a model table and an animation table (none when `animations` is empty).
void setObjectDefModels(ImageWriter& w, uint32_t def, const std::vector<uint32_t>& models,
                        const std::vector<uint32_t>& animations);

// The level's lighting block: ambient r, g, b, then a pointer to the light sets (64 bytes each: three
// light directions, then the colour of each light per channel, 4096 = full).
struct LightSetSpec {
    std::array<std::array<int16_t, 3>, 3> directions;
    std::array<std::array<int16_t, 3>, 3> colours; // [channel][light]
};
uint32_t placeLightBlock(ImageWriter& w, const std::array<uint8_t, 3>& ambient,
                         const std::vector<LightSetSpec>& sets);

// A figure of three jointed boxes (body, upper arm, forearm) on an empty root segment, animated over
// eight frames: the body turns about z, the arm swings about y and the forearm bends and stretches.
// Places its model and animation and points `def` at them; returns the model's offset.
uint32_t placeJointedFigure(ImageWriter& w, uint32_t def);
inline constexpr int16_t kJointedFigureFrames = 8;
