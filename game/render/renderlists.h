// RenderLists: the per-level record of the light lists, and the light lists' per-frame upkeep. The
// instance walk links the level lights it finds in visible leaves at the head of the two visible
// lists; updateVisibilityLists drops those that left the view (parking the ones that ask for it) and
// brings parked ones back; assignLights gives every active object its one extra light.
#pragma once

#include <cstdint>

#include "game/core/list.h"

struct CameraState;
struct LevelHeader;
struct Object;
struct ObjectList;
struct Sphere;

// Flag byte of a level light record (offset 11).
enum LightFlags : uint8_t {
    LIGHT_LISTED = 0x10,
    LIGHT_PARK = 0x20,
    LIGHT_POINT = 0x40,
    LIGHT_CONE = 0x80,
};
inline constexpr uint32_t kLightFlagsOffset = 11;

// A level light record (little-endian): ListNode at 0; u8 r, g, b at 8; flags at 11; the influence
// sphere i16 x, y, z, u16 radius at 12. Cone lights go on: i16 position at 24, i16 axis (4.12) at 30,
// i16 threshold (4.12 cosine) at 36, i16 gain at 38.
namespace lightrec {
inline constexpr uint32_t kColour = 8;
inline constexpr uint32_t kSphere = 12;
inline constexpr uint32_t kPointBytes = 20;
inline constexpr uint32_t kConePosition = 24;
inline constexpr uint32_t kConeAxis = 30;
inline constexpr uint32_t kConeThreshold = 36;
inline constexpr uint32_t kConeGain = 38;
inline constexpr uint32_t kConeBytes = 40;
} // namespace lightrec

inline constexpr int kPointLinkNodes = 32;
inline constexpr int kConeLinkNodes = 8;

// Lives in the 32-bit space (list links are 32-bit addresses).
struct RenderLists {
    uint8_t pointNodes[kPointLinkNodes][24];
    ListNode pointParked, pointFree, pointVisible;
    uint8_t coneNodes[kConeLinkNodes][40];
    ListNode coneParked, coneFree, coneVisible;
    uint32_t frameWord; // cleared by the render every frame
};

void lightListsInit(RenderLists* renderLists);
void updateVisibilityLists(CameraState* camera, LevelHeader* levelHeader, RenderLists* renderLists);
void lightListCull(CameraState* camera, LevelHeader* levelHeader, ListNode* visibleList,
                   ListNode* parkedList);
void assignLights(RenderLists* renderLists, ObjectList* objectList);
bool lightSphereTouches(const Object* object, const Sphere& sphere);

// Hooks around the light upkeep and operations object scripts may name; none has an effect.
void nullObjectHook1(RenderLists* renderLists);
void nullObjectHook2(RenderLists* renderLists, uint32_t world);
void nullStub();
int32_t returnZero8();
int32_t returnZero2();
