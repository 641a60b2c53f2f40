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
    int16_t ownMaterial = -1; // textured: index into the ModelSpec's own materials (in place of `material`)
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

// A material of the model, placed with it: the three texture words of each frame (u8 u, u8 v, u16 upper
// half; the upper half of the second is the packet texture word, the top byte of the third a signed
// depth bias) and the colour word. One frame is a still picture; with more, the material is the target
// block of an entry of the model's UV-animation table (a flip-book): the frames follow it, frame k shown
// while (texture frame / period) % frames is k.
struct ModelMaterialSpec {
    std::vector<std::array<uint32_t, 3>> frames;
    uint32_t period = 1;
    uint32_t colour = 0x24808080; // r, g, b, command 0x24 (flat textured)
};
// A vector key {duration in frames, x, y, z} (tangents 0).
using VectorKeySpec = std::array<int16_t, 4>;

struct ModelSpec {
    std::vector<ModelVertexSpec> vertices;
    std::vector<ModelPolygonSpec> polygons;
    std::vector<ModelSegmentSpec> segments;
    int16_t radius = 0;
    std::vector<ModelMaterialSpec> materials; // placed with the model; polygons name them by index
    // The model's default key set: a position track of these keys (none when empty), looping when
    // `keysLoop`.
    std::vector<VectorKeySpec> keys;
    bool keysLoop = false;
};

// A rectangle of a texture in its texel coordinates (0..255 across the long side): (u0, v0) top left,
// (u1, v1) bottom right.
struct UVRect {
    uint8_t u0 = 0, v0 = 0, u1 = 255, v1 = 255;
};

// A textured quad: four corners counter-clockwise seen from its front, from its bottom left: corner 0
// showing (u0, v1), 1 (u1, v1), 2 (u1, v0) and 3 (u0, v0) of the rectangle, so that the picture stands
// upright and unmirrored on the face. Each frame is a rectangle of the texture whose
// packet texture word is `texture`; more than one frame make it a flip-book with that period.
struct TexturedQuadSpec {
    std::array<std::array<int16_t, 3>, 4> corners{};
    uint16_t texture = 0; // texture index bits 0-13, mode bits 14-15
    std::vector<UVRect> frames{UVRect{}};
    uint32_t period = 1;
    uint8_t flags = 0x02; // textured; add 0x08 for unlit
    uint32_t colour = 0x24808080;
};
// Appends the quad as the next segment: four vertices, two triangles, each triangle its own material
// (a triangle's three texture words name its own three corners), so a flip-book quad gives the model's
// UV-animation table two entries.
void addTexturedQuadSegment(ModelSpec& spec, const TexturedQuadSpec& quad, int16_t parent);

// Appends `count` untextured triangles (a strip of small flat faces along x) as the next segment, each
// with the given colour word and polygon flags; returns the index of the first. A test picks out a
// polygon by its index and sets its own colour or flags afterwards.
uint16_t addPolygonRunSegment(ModelSpec& spec, uint32_t count, uint32_t colour, uint8_t flags, int16_t parent);

// A key set of up to three tracks: position and scale keys {duration, x, y, z} (the scale's x, y, z in
// 4.12), rotation keys {duration, quaternion x, y, z, w in 1.12}; an empty list leaves its track out.
// Each track loops when asked (end flag 0x2), else stops on its last key.
struct KeySetSpec {
    std::vector<VectorKeySpec> position, scale;
    std::vector<std::array<int16_t, 5>> rotation;
    bool positionLoops = false, rotationLoops = false, scaleLoops = false;
};
// Places the key set and makes it the placement's (placement 0: placed on its own). Returns its offset.
uint32_t placeKeySet(ImageWriter& w, uint32_t placement, const KeySetSpec& spec);
// A camera spline: a track of vector keys that stops on its last, with the room for the cursor the camera
// walks it with. Returns its offset.
uint32_t placeCameraSpline(ImageWriter& w, const std::vector<VectorKeySpec>& keys);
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
