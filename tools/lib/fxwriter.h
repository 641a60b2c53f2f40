// Effect and shadow models for level images: the two-triangle card that shatters, sparks, flames and
// water effects cut their particles from, the flat disc a drop shadow is drawn with, and an effect type
// (an ObjectDef named as the SpawnTable row that finds it: "shadow2_", "flame___", "waterfx_"...).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"

// A card in the x-z plane facing -y, its vertices round it from the top left seen from there: (-s, 0, s),
// (s, 0, s), (s, 0, -s), (-s, 0, -s); polygons (0, 3, 2) and (0, 2, 1). A card particle cut from it
// shows its material's texture upright. `material` is the image offset of a PolygonMaterial for textured flags.
ModelSpec effectCardSpec(int16_t halfSize, uint32_t colour, uint8_t flags = 0x08, uint32_t material = 0);

// A flat disc of `sides` triangles around the origin in the x-y plane, facing +z, untextured and
// unlit, in `colour` (r | g << 8 | b << 16 | command << 24; 0x22 draws it semi-transparent).
ModelSpec shadowDiscSpec(int16_t radius, uint32_t colour, int sides = 8);

// An ObjectDef with an 8-character object name and a model table of `models` (image offsets).
uint32_t placeEffectType(ImageWriter& w, std::string_view name, const std::vector<uint32_t>& models);
