// The per-frame collision passes: objects against the player and against each other, then the player
// and the terrain-colliding objects against the level terrain. Every contact fills the one shared
// CollisionRecord and calls the collide operation of each party.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"
#include "game/objects/object.h"

struct GameState;

// A sphere in world space with its squared radius.
struct QuerySphere {
    int32_t x, y, z;
    int32_t radius;
    uint32_t radiusSq;
};

// One sphere moving from `previous` to `current` that asks for contacts; its collide operation hears
// them through the shared record.
struct CollisionQuery {
    QuerySphere current;
    QuerySphere previous;
    ObjectOp collide;
    int16_t kind; // the sphere's query kind: its number, then its class in the high byte
    int32_t segment;
    Object* owner;
    Addr32 sphere;                 // the sphere record, or 0
    uint32_t skipMask, exceptMask; // terrain polygons skipped (0 for the passes)
};

// The record every contact is reported through; valid during the collide call it was filled for.
extern CollisionRecord gCollisionRecord;

void collideObjectsWithPlayer(ObjectList* list);
void collideObjectWithPlayer(Object* a, Object* b);
void objectVsObjectMesh(Object* a, Object* b, int32_t both);
int32_t queryVsObjectMesh(CollisionQuery* query, Object* obj);
int32_t queryVsTerrain(CollisionQuery* query, Addr32 worldTree);
// The terrain pass takes the level's world from the game state.
void collideObjectsWithTerrain(ObjectList* list, GameState* gameState);
void collideObjectWithTerrain(Object* obj, Addr32 worldTree);

// The query sphere against the objects of BucketListQuery (and the terrain with withTerrain), and
// against buckets 16..31 always with the terrain; 1 on any contact.
int32_t queryVsObjectsListed(CollisionQuery* query, GameState* gameState, int32_t withTerrain);
int32_t queryVsObjects(CollisionQuery* query, GameState* gameState);

// Strict overlap of the cube of half-side radius around centre with the box.
int32_t sphereOverlapsBox(const SVector& centre, int32_t radius, const SVector& boxMin,
                          const SVector& boxMax);
void projectOntoPlane(SVector* out, const SVector& normal, int32_t distance, const SVector& point);
