/*
 * Culls the active objects against the camera and writes drawing packets for those that remain.
 * For each one, drawInstances steps the model's UV frames, loads the light registers and picks a
 * path: segment by segment, through pre-projected vertices, or in the frame of the polygon the
 * object rests against. A mirrored copy, a shadow and the object's own hook may follow. The
 * transforms share one register set, R, so a helper that transforms something overwrites what was
 * loaded before it, and registers must be loaded just before use. Packets go at the buffer's
 * cursor, which the model emitters return moved on.
 */
#include "game/render/objdraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/shadow.h"
#include "game/render/surfacecut.h"

ColorRGB instanceLargeColour;

namespace {

TransformRegs& R = gTransformRegs;

constexpr uint32_t kGameOnlyFlaggedObjects = 0x400;
// One half in 4.12 fixed point, where 4096 is 1.
constexpr int32_t kHalfStrength = 2048;
constexpr uint32_t kTerrainPolygonBytes = 20;
constexpr uint32_t kTerrainNormalIndex = 8;

void copyMatrix(int16_t out[3][3], const int16_t in[3][3]) {
    std::memcpy(out, in, sizeof(int16_t[3][3]));
}

} // namespace

void composeMatrix(MatrixRecord* out, const MatrixRecord* view, const MatrixRecord* in) {
    int16_t m[3][3];
    // The product goes to a local, and both translations go to registers, before out is written,
    // so out may be the same record as view or in.
    matrixMultiply(m, view->m, in->m);
    copyMatrix(R.rotation, view->m);
    for (int k = 0; k < 3; ++k) {
        R.translation[k] = view->t[k];
        R.longVector[k] = in->t[k];
    }
    // The translation of `in` enters through longVector, so v0 must be zero or it would be added
    // to the result.
    R.v0 = {0, 0, 0};
    transformRotTrans();
    copyMatrix(out->m, m);
    out->scaledMark = in->scaledMark;
    for (int k = 0; k < 3; ++k)
        out->t[k] = R.longRotated[k];
}

// Call this after composeMatrix, not before: that function leaves the view's own rotation and
// translation in these registers. scaledMark is not loaded.
void loadMatrixRegs(const MatrixRecord* m) {
    copyMatrix(R.rotation, m->m);
    for (int k = 0; k < 3; ++k)
        R.translation[k] = m->t[k];
}

namespace {

// Reserves kRoomOne for every polygon of the model before any is written, so emitters need not
// stop halfway. The sum is 64-bit so that a large count cannot wrap past the end address.
bool roomForModel(const PrimBuffer* b, const Model* model) {
    return uint64_t(b->cursor) + uint64_t(prim::kRoomOne) * model->polygonCount() < b->end;
}

// The five view planes against a sphere at the object's position.
bool instanceInView(const CameraState* cam, const SVector& c, int32_t r) {
    // v0 stays loaded across both rotations. The first matrix gives three plane distances and the
    // second gives two more, its third row being ignored.
    R.v0 = c;
    copyMatrix(R.rotation, cam->viewPlanes[0]);
    transformRotate();
    const int32_t a[3] = {R.rotated[0], R.rotated[1], R.rotated[2]};
    copyMatrix(R.rotation, cam->viewPlanes[1]);
    transformRotate();
    const int32_t d0 = a[0] - cam->planeOffsets[0];
    // Plane 0 measures depth and also carries the far limit. With r = 100, a centre 100 behind the
    // plane is rejected and one 99 behind it is kept.
    if (d0 <= -r || d0 >= cam->farDistance + r) return false;
    const int32_t side[4] = {a[1], a[2], R.rotated[0], R.rotated[1]};
    for (int k = 0; k < 4; ++k)
        if (side[k] - cam->planeOffsets[k + 1] <= -r) return false;
    return true;
}

const uint8_t* levelBytes(uint32_t offset, uint32_t size) {
    if (gGameState == nullptr || gGameState->levelHeader == nullptr) return nullptr;
    return ptr32<const uint8_t>(addr32(gGameState->levelHeader) + offset, size);
}

} // namespace

void approxNormalise(int32_t v[3]) {
    int32_t a[3] = {std::abs(v[0]), std::abs(v[1]), std::abs(v[2])};
    std::sort(a, a + 3);
    // The weights give about four times the true length, which is why the scale is 16384 rather
    // than 4096. For (300, 400, 0) len is (12000 + 3600) / 8 = 1950 and the result is (2520, 3360,
    // 0), about 4200 long.
    const int32_t len = (30 * a[2] + 12 * a[1] + 9 * a[0]) / 8;
    // Only a zero vector gets here: a single component of 1 already makes len 3.
    if (len == 0) return;
    for (int k = 0; k < 3; ++k)
        v[k] = int32_t(int64_t(v[k]) * 16384 / len);
}

void matrixReflect(MatrixRecord* out, const MatrixRecord* in, const uint8_t* plane) {
    const int32_t n[3] = {rdI16(plane + 0), rdI16(plane + 2), rdI16(plane + 4)};
    const int32_t w = rdI16(plane + mirrorplane::kW);
    int16_t r[3][3];
    // The reflection matrix I - 2nn^T in 4.12. A normal of (0, 4096, 0) gives the diagonal 4096,
    // -4096, 4096, which flips y alone.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = int16_t((i == j ? 4096 : 0) - 2 * ((n[i] * n[j]) >> 12));
    // Copied first because out->m is written before the old translation is read; out and in may
    // then be one record.
    const MatrixRecord src = *in;
    matrixMultiply(out->m, r, src.m);
    out->scaledMark = src.scaledMark;
    const int64_t dot = int64_t(src.t[0]) * n[0] + int64_t(src.t[1]) * n[1] + int64_t(src.t[2]) * n[2];
    const int32_t k = fx::wrap32(dot) >> 12;
    const int32_t kk = k - 2 * w;
    // Shifting by 11 instead of 12 supplies the factor 2 of the reflection. With n = (0, 4096, 0),
    // w = 50 and y = 130, k is 130, kk is 30 and y becomes 130 - 60 = 70, mirrored about y = 100.
    for (int i = 0; i < 3; ++i)
        out->t[i] = fx::addWrap(src.t[i], fx::mulWrap(-kk, n[i]) >> 11);
}

void matrixLookAlong(MatrixRecord* out, const int16_t d[3]) {
    // Close to the z axis the side vector (-y, x, 0) is too short to normalise usefully, so a
    // fixed matrix is used. For a negative z both y and z are negated, which keeps it a rotation
    // rather than a mirror image.
    if (std::abs(d[0]) < 5 && std::abs(d[1]) < 5) {
        matrixIdentity(out->m);
        if (d[2] < 0) {
            out->m[1][1] = -4096;
            out->m[2][2] = -4096;
        }
        return;
    }
    int32_t u[3] = {-d[1], d[0], 0};
    approxNormalise(u);
    // v is the cross product d x u, which makes the rows u, v, d a right-handed set.
    int32_t v[3] = {(d[1] * u[2] - d[2] * u[1]) >> 12, -((d[0] * u[2] - d[2] * u[0]) >> 12),
                    (d[0] * u[1] - d[1] * u[0]) >> 12};
    approxNormalise(v);
    int16_t m[3][3];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = fx::trunc16(u[k]);
        m[1][k] = fx::trunc16(v[k]);
        m[2][k] = d[k];
    }
    EulerAngles angles;
    // The rows are only about 4096 long, since approxNormalise is approximate. Going through
    // angles and back makes out a matrix that rotMatrix builds, not these rows themselves.
    matrixToEuler(m, angles, kEulerRotMatrixOrder);
    rotMatrix(angles, out->m);
}

// Sets the translation to the rotated, negated point, so the transform carries `point` to the
// origin and `direction` onto the z axis.
void matrixLookAlongAt(MatrixRecord* out, const int16_t direction[3], const int16_t point[3]) {
    matrixLookAlong(out, direction);
    copyMatrix(R.rotation, out->m);
    for (int k = 0; k < 3; ++k)
        R.longVector[k] = -int32_t(point[k]);
    transformRotate();
    for (int k = 0; k < 3; ++k)
        out->t[k] = R.longRotated[k];
}

void setAmbientFromLevel(const LevelHeader* levelHeader) {
    const uint8_t* header = ptr32<const uint8_t>(addr32(levelHeader), lvh::kBytes);
    const Addr32 block = rd32(header + lvh::kLightBlock);
    // Without a light block the background colour registers keep their previous values.
    if (block == 0) return;
    const uint8_t* ambient = ptr32<const uint8_t>(block, 3);
    // Drops the lowest bit of each byte and scales by 8, so 255 becomes 254 * 8 = 2032.
    for (int k = 0; k < 3; ++k)
        R.backColor[k] = (ambient[k] & 0xFE) * 8;
}

namespace {

// Light set `index` of the current level, or null; without one the engine lights by the ambient colour
// alone (both matrices cleared).
const uint8_t* levelLightSet(uint32_t index) {
    const uint8_t* header = levelBytes(0, lvh::kBytes);
    const Addr32 block = header != nullptr ? rd32(header + lvh::kLightBlock) : 0;
    const Addr32 sets = block != 0 ? rd32(ptr32<uint8_t>(block + kLightBlockLightSets, 4)) : 0;
    if (sets == 0) {
        std::memset(R.lightMatrix, 0, sizeof R.lightMatrix);
        std::memset(R.colorMatrix, 0, sizeof R.colorMatrix);
        return nullptr;
    }
    return ptr32<const uint8_t>(sets + lightset::kBytes * index, lightset::kBytes);
}

void readLightSet(const uint8_t* set, int16_t directions[3][3], int16_t colours[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            directions[r][c] = rdI16(set + lightset::kDirections + 6 * r + 2 * c);
            colours[r][c] = rdI16(set + lightset::kColours + 6 * r + 2 * c);
        }
}

} // namespace

void lightSetApplyUnrotated(GameState*) {
    const uint8_t* set = levelLightSet(0);
    if (set == nullptr) return;
    int16_t d[3][3], colours[3][3];
    readLightSet(set, d, colours);
    copyMatrix(R.lightMatrix, d);
    copyMatrix(R.colorMatrix, colours);
}

// Loads the light matrices for one object. The light directions are multiplied by the object's
// rotation, so normals can be lit in model space without being turned first. It has to run before
// the object's polygons are emitted.
void setInstanceMatrix(const Object* obj) {
    const uint8_t* set = levelLightSet(obj->light);
    // levelLightSet has already cleared both matrices in this case.
    if (set == nullptr) return;
    int16_t m[3][3];
    const Placement* place = obj->placement;
    if ((obj->flags & OBJ_KEY_MATRIX) && place != nullptr && place->keySet() != 0) {
        const KeySet* keys = ptr32<const KeySet>(place->keySet());
        int16_t k[3][3], p[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                k[r][c] = keys->matrix(r, c);
        const int16_t a[3] = {place->rotX(), place->rotY(), place->yaw()};
        rotMatrix(a, p);
        // The key matrix stands on the left of the placement here, while in the other branch the
        // placement stands on the left of the object's own rotation.
        matrixMultiply(m, k, p);
    } else {
        const int16_t a[3] = {obj->rot.x, obj->rot.y, obj->rot.z};
        rotMatrix(a, m);
        if (place != nullptr) {
            int16_t p[3][3];
            const int16_t pa[3] = {place->rotX(), place->rotY(), place->yaw()};
            rotMatrix(pa, p);
            matrixMultiply(m, p, m);
        }
    }
    int16_t d[3][3], colours[3][3];
    readLightSet(set, d, colours);
    // The extra light takes the place of the set's third light: row 2 of the directions and column
    // 2 of the colours. Its level scales the direction, so a level of 2048 halves that light.
    if (obj->extraLight != 0) {
        const int16_t dir[3] = {obj->extraLightDir.x, obj->extraLightDir.y, obj->extraLightDir.z};
        for (int c = 0; c < 3; ++c)
            d[2][c] = int16_t((dir[c] * obj->extraLightLevel) >> 12);
        const uint8_t* light = ptr32<const uint8_t>(obj->extraLight, 11);
        for (int r = 0; r < 3; ++r)
            colours[r][2] = int16_t(light[8 + r] * 16);
    }
    int16_t lm[3][3];
    matrixMultiply(lm, d, m);
    copyMatrix(R.lightMatrix, lm);
    // Runs after the extra light is put in, so that light is dimmed as well. The ambient registers
    // are not touched.
    if (obj->flags & OBJ_ON_SHADE_POLY) {
        const int32_t half[3] = {kHalfStrength, kHalfStrength, kHalfStrength};
        scaleMatrix(colours, half);
    }
    copyMatrix(R.colorMatrix, colours);
}

// Projects the model's vertices to the screen, beginning at segment 1. Results are packed in the
// order visited, so an entry matches its vertex number only while the segments' ranges follow one
// another from 0. kProjectedVertexCapacity ends the writing when out is full.
void transformModelVertices(ProjectedVertex* out, const Model* model, const MatrixRecord* view,
                            const MatrixRecord* segmentXforms, const uint8_t* plane) {
    uint32_t next = 0;
    for (uint32_t i = 1; i < model->segmentCount(); ++i) {
        const ModelSegment* seg = modelSegment(model, i);
        if (seg->lastVertex() == -1) continue;
        MatrixRecord s = segmentXforms[i];
        // The segment is mirrored before the view is applied, because the plane is given in the
        // same space as the segment transforms.
        if (plane != nullptr) matrixReflect(&s, &segmentXforms[i], plane);
        MatrixRecord c;
        composeMatrix(&c, view, &s);
        loadMatrixRegs(&c);
        for (int32_t v = seg->firstVertex(); v <= seg->lastVertex() && next < kProjectedVertexCapacity; ++v) {
            const ModelVertex* mv = modelVertex(model, uint32_t(v));
            R.v0 = {mv->x(), mv->y(), mv->z()};
            transformRotTransPers();
            out[next++] = {R.screenXY0, R.screenZ0, R.flags, 0};
        }
    }
    // The depth cue left by the last vertex transformed serves for the whole model.
    instanceDepthCue = R.depthCue;
}

// Moves the vertices into the surface's frame without projecting them. Unlike
// transformModelVertices it includes segment 0.
void transformSurfaceVertices(ProjectedVertex* out, const Model* model, const MatrixRecord* surface,
                              const MatrixRecord* segmentXforms) {
    uint32_t next = 0;
    for (uint32_t i = 0; i < model->segmentCount(); ++i) {
        const ModelSegment* seg = modelSegment(model, i);
        if (seg->lastVertex() == -1) continue;
        MatrixRecord c;
        composeMatrix(&c, surface, &segmentXforms[i]);
        loadMatrixRegs(&c);
        for (int32_t v = seg->firstVertex(); v <= seg->lastVertex() && next < kProjectedVertexCapacity; ++v) {
            const ModelVertex* mv = modelVertex(model, uint32_t(v));
            R.v0 = {mv->x(), mv->y(), mv->z()};
            // composeMatrix left the segment's translation in longVector. If it stayed there,
            // transformRotTrans would add it to each vertex a second time.
            R.longVector[0] = R.longVector[1] = R.longVector[2] = 0;
            transformRotTrans();
            // The entry is reused as three i16 coordinates x, y, z, cut to 16 bits, so it must not
            // be read as a screen point afterwards.
            int16_t* e = reinterpret_cast<int16_t*>(&out[next++]);
            for (int k = 0; k < 3; ++k)
                e[k] = fx::trunc16(R.rotated[k]);
        }
    }
}

// Draws one object, mirrored when plane is not null. Models without an animation table are emitted
// segment by segment from the matrix registers; the others are projected as a whole first. If the
// buffer lacks room for the whole model, nothing is emitted.
void drawInstanceModel(Object* obj, const MatrixRecord* view, ProjectedVertex* projected,
                       PrimBuffer* primBuffer, OrderingTable* orderingTable, const uint8_t* plane) {
    const Model* model = objectModel(obj);
    if (obj->segmentXforms == nullptr || model == nullptr) return;
    GameState* gs = gGameState;
    const DrawHooks& hooks = gs->drawHooks;
    const bool animated = obj->def->animTable() != 0 && obj->def->animCount() > 0;
    if (!animated) {
        if (!roomForModel(primBuffer, model) || hooks.emitSegmentPolygons == nullptr) return;
        for (uint32_t i = 0; i < model->segmentCount(); ++i) {
            const ModelSegment* seg = modelSegment(model, i);
            if (!seg->hasPolygons()) continue;
            MatrixRecord s = obj->segmentXforms[i];
            if (plane != nullptr) matrixReflect(&s, &obj->segmentXforms[i], plane);
            MatrixRecord c;
            composeMatrix(&c, view, &s);
            loadMatrixRegs(&c);
            // The flag is raised only around the hook call, so later unmirrored drawing does not
            // see it.
            if (plane != nullptr) gs->mirrorDrawing = 1;
            primBuffer->cursor = hooks.emitSegmentPolygons(seg, primBuffer, model, orderingTable);
            if (plane != nullptr) gs->mirrorDrawing = 0;
        }
        return;
    }
    transformModelVertices(projected, model, view, obj->segmentXforms, plane);
    if (!roomForModel(primBuffer, model)) return;
    if (plane == nullptr) {
        // This pass is drawn in addition to the model, whereas the OBJ2_EMITTER_B pass replaces
        // the normal one. The mirrored copy uses neither.
        if (obj->flags2 & OBJ2_EMITTER_A) {
            const uint8_t* c = gs->glowColour; // the warp sequence's colour
            primBuffer->cursor =
                drawProjectedTriangles(model, projected, primBuffer, orderingTable, c[0], c[1], c[2]);
        }
        if (obj->flags2 & OBJ2_EMITTER_B) {
            const ColorRGB& c = instanceLargeColour;
            primBuffer->cursor =
                drawProjectedTrianglesLarge(model, projected, primBuffer, orderingTable, c.r, c.g, c.b);
        } else if (hooks.emitProjectedModel != nullptr) {
            primBuffer->cursor = hooks.emitProjectedModel(model, projected, primBuffer, orderingTable);
        }
    } else if (hooks.emitProjectedModel != nullptr) {
        gs->mirrorDrawing = 1;
        primBuffer->cursor = hooks.emitProjectedModel(model, projected, primBuffer, orderingTable);
        gs->mirrorDrawing = 0;
    }
}

// Draws an object in the frame of its terrain polygon, with the polygon's first vertex as origin
// and its normal along z. obj->nearPoly must be set; drawInstances checks that before calling.
void drawSegmentedInstance(Object* obj, const MatrixRecord* view, ProjectedVertex* projected,
                           PrimBuffer* primBuffer, OrderingTable* orderingTable) {
    const Model* model = objectModel(obj);
    const uint8_t* header = levelBytes(0, lvh::kBytes);
    if (model == nullptr || header == nullptr || rd32(header + lvh::kWorld) == 0) return;
    const uint8_t* world = ptr32<const uint8_t>(rd32(header + lvh::kWorld), kWorldNormals + 4);
    const uint8_t* poly = ptr32<const uint8_t>(obj->nearPoly, kTerrainPolygonBytes);
    const uint8_t* vertex = ptr32<const uint8_t>(
        rd32(world + kWorldVertices) + kWorldVertexBytes * rd16(poly), kWorldVertexBytes);
    const int16_t normalIndex = rdI16(poly + kTerrainNormalIndex);
    const uint8_t* normal = ptr32<const uint8_t>(
        rd32(world + kWorldNormals) + kWorldNormalBytes * uint32_t(std::abs(int32_t(normalIndex))), 6);
    // A negative index means the same table entry turned round: -7 reads normal 7 and negates it.
    const int16_t sign = normalIndex < 0 ? -1 : 1;
    const int16_t n[3] = {int16_t(sign * rdI16(normal)), int16_t(sign * rdI16(normal + 2)),
                          int16_t(sign * rdI16(normal + 4))};
    const int16_t p[3] = {rdI16(vertex), rdI16(vertex + 2), rdI16(vertex + 4)};
    MatrixRecord s{}, sInv, toCamera;
    matrixLookAlongAt(&s, n, p);
    matrixFromTransform(&sInv, &s);
    // s leads from the world into the surface frame; toCamera goes back through sInv and on to the
    // camera, for points already held in that frame.
    composeMatrix(&toCamera, view, &sInv);
    if (obj->segmentXforms == nullptr) return;
    transformSurfaceVertices(projected, model, &s, obj->segmentXforms);
    if (!roomForModel(primBuffer, model)) return;
    // Written for each object before its polygons are drawn, so the setting of the previous object
    // does not carry over.
    belowSurfaceSwitch = (obj->flags & OBJ_CLIP_NEAR_POLY) ? 0 : 1;
    primBuffer->cursor = drawModelPolygons(model, obj, projected, &toCamera, primBuffer, orderingTable);
}

void drawInstances(GameState* gameState, OrderingTable* orderingTable) {
    gameState->instancesDrawn = 0;
    const CameraState* cam = gameState->camera;
    const MatrixRecord* view = cam->viewMatrix;
    auto* projected = static_cast<ProjectedVertex*>(gameState->projectedVertices);
    PrimBuffer* buffer = gameState->primBuffer;
    for (Object* obj = gameState->objectList->activeHead; obj != nullptr; obj = obj->next) {
        // Objects passed over here keep the OBJ_IN_VIEW value they had, since neither the cull nor
        // the final update is reached.
        if ((gameState->gameFlags & kGameOnlyFlaggedObjects) && !(obj->flags2 & OBJ2_DRAW_IN_FLAG_400))
            continue;
        const Model* model = objectModel(obj);
        if (!(obj->flags & OBJ_ALWAYS_IN_VIEW) && !instanceInView(cam, obj->pos, objectDrawnRadius(obj))) {
            obj->flags &= ~uint32_t(OBJ_IN_VIEW);
            continue;
        }
        if (!(obj->flags & OBJ_HIDDEN)) {
            // The model's UV frames follow the script's texture frame, or the frame clock offset by it.
            const Addr32 uvTable = model != nullptr ? model->uvAnimTable() : 0;
            if (obj->flags & OBJ_SCRIPT_TEX_FRAME) {
                animUVTableStep(uvTable, uint32_t(int32_t(obj->texFrame)));
            } else {
                // The sum is modulo 2^32, so a negative offset counts back: frame 100 with
                // texFrame -3 gives 97. texFrame then advances only when the object is neither
                // culled nor hidden.
                animUVTableStep(uvTable, gameState->frameCount + uint32_t(int32_t(obj->texFrame)));
                obj->texFrame = int16_t(obj->texFrame + 1);
            }
            setInstanceMatrix(obj);
            if (obj->nearPoly != 0 && !(obj->flags2 & OBJ2_IGNORE_NEAR_POLY))
                drawSegmentedInstance(obj, view, projected, buffer, orderingTable);
            else
                drawInstanceModel(obj, view, projected, buffer, orderingTable, nullptr);
            // Only objects that skip the cull get a mirrored copy, and it takes the
            // drawInstanceModel path even if the object itself was drawn against a surface. The
            // light registers are not set again for it.
            if ((obj->flags & OBJ_ALWAYS_IN_VIEW) && gameState->mirrorPlane != nullptr)
                drawInstanceModel(obj, view, projected, buffer, orderingTable,
                                  static_cast<const uint8_t*>(gameState->mirrorPlane));
            if (obj->flags2 & OBJ2_CASTS_SHADOW) drawInstanceShadow(view, obj, buffer, orderingTable);
            // `projected` is scratch space shared by all the passes, so the hook receives what the
            // last pass to use it left there.
            if (obj->draw != nullptr) obj->draw(view, obj, projected, buffer, orderingTable);
            gameState->instancesDrawn += 1;
        }
        // Hidden objects that pass the cull are marked as in view too.
        obj->flags |= OBJ_IN_VIEW;
    }
}
