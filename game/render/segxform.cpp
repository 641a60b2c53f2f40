/*
 * Builds the fixed-point matrices (4096 is 1.0) of a frame: the camera's view matrices and, for
 * each active object with a model, one record per segment or a single one for a billboard object.
 * The records come from a per-parity arena, so matrixArenaBegin has to run before
 * segmentMatricesUpdate. cameraMatrixSetup may replace the camera's position by the free camera's,
 * and the update copies that position for the billboards, so it belongs before the update.
 * Products go through one global register set, which holds nothing of value between calls.
 */
#include "game/render/segxform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/camera/camerastate.h"
#include "game/core/fixed.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/keytrack.h"
#include "game/objects/object.h"
#include "game/render/fxspawn.h"
#include "game/render/geometry.h"
#include "game/render/model.h"

// Takes (x, y, z) to (x, -z, y): (1, 2, 3) becomes (1, -3, 2). World y turns into depth, and world
// z into the downward screen axis with its sign reversed.
const int16_t axisSwapMatrix[3][3] = {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}};

namespace {

// Scratch for every product here. Load the rotation and a vector, run the transform and copy the
// result out before anything else calls a transform, since the next call overwrites it.
TransformRegs& R = gTransformRegs;

// One area per parity, so the records that prevSegmentXforms points to in the other area survive
// while this frame's are written.
MatrixRecord gMatrixAreas[2][kMatrixArenaRecords];

constexpr int32_t kUnitScale = 4096;

void copyMatrix(int16_t out[3][3], const int16_t in[3][3]) {
    std::memcpy(out, in, sizeof(int16_t[3][3]));
}

void transpose(int16_t out[3][3], const int16_t in[3][3]) {
    // Built in a temporary so that out and in may be the same matrix.
    int16_t t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = in[c][r];
    copyMatrix(out, t);
}

// rotated = m x v for an i16 vector.
void rotateShort(const int16_t m[3][3], const int16_t v[3], int32_t out[3]) {
    copyMatrix(R.rotation, m);
    R.v0 = {v[0], v[1], v[2]};
    transformRotate();
    for (int k = 0; k < 3; ++k)
        out[k] = R.rotated[k];
}

// longRotated = m x v for an i32 vector.
void rotateLong(const int16_t m[3][3], const int32_t v[3], int32_t out[3]) {
    copyMatrix(R.rotation, m);
    for (int k = 0; k < 3; ++k)
        R.longVector[k] = v[k];
    transformRotate();
    for (int k = 0; k < 3; ++k)
        out[k] = R.longRotated[k];
}

bool objectScaled(const Object* obj) {
    return obj->scale.x != kUnitScale || obj->scale.y != kUnitScale || obj->scale.z != kUnitScale;
}

void applyObjectScale(const Object* obj, int16_t m[3][3]) {
    const int32_t s[3] = {obj->scale.x, obj->scale.y, obj->scale.z};
    scaleMatrix(m, s);
}

void objectAngles(const Object* obj, int16_t a[3]) {
    a[0] = obj->rot.x;
    a[1] = obj->rot.y;
    a[2] = obj->rot.z;
}

void placementMatrix(const Placement* p, int16_t m[3][3]) {
    const int16_t a[3] = {p->rotX(), p->rotY(), p->yaw()};
    rotMatrix(a, m);
}

// rotMatrix of the object's angles, scaled when the object is.
void objectRotation(const Object* obj, bool scaled, int16_t m[3][3]) {
    int16_t a[3];
    objectAngles(obj, a);
    rotMatrix(a, m);
    if (scaled) applyObjectScale(obj, m);
}

// The object matrix O of both builders: key-set matrix or the object's rotation, scaled (unless
// `withScale` is false), with the Placement's rotation on the right (key-set) or the left.
void composeObjectMatrix(const Object* obj, int16_t o[3][3], bool* scaled, bool withScale) {
    const Placement* place = obj->placement;
    const bool keyMatrix = (obj->flags & OBJ_KEY_MATRIX) != 0 && place != nullptr;
    const KeySet* keys = keyMatrix && place->keySet() != 0 ? ptr32<const KeySet>(place->keySet()) : nullptr;
    if (keys != nullptr) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                o[r][c] = keys->matrix(r, c);
    } else if (obj->rot.x == 0 && obj->rot.y == 0 && obj->rot.z == 0) {
        // Zero angles give an exact identity without going through the angle tables or any
        // rounding.
        matrixIdentity(o);
    } else {
        int16_t a[3];
        objectAngles(obj, a);
        rotMatrix(a, o);
    }
    *scaled = withScale && objectScaled(obj);
    if (*scaled) applyObjectScale(obj, o);
    if (place != nullptr) {
        int16_t p[3][3];
        placementMatrix(place, p);
        // The side depends on the flag alone. An object with OBJ_KEY_MATRIX whose placement has no
        // key set uses its own angles, yet still gets the placement on the right.
        if (keyMatrix)
            matrixMultiply(o, o, p);
        else
            matrixMultiply(o, p, o);
    }
}

void objectMatrix(const Object* obj, int16_t o[3][3], bool* scaled) {
    composeObjectMatrix(obj, o, scaled, true);
}

void setPosition(MatrixRecord* rec, const Object* obj) {
    rec->t[0] = obj->pos.x;
    rec->t[1] = obj->pos.y;
    rec->t[2] = obj->pos.z;
}

// Heading and pitch that turn a billboard toward the camera from `d` = camera - point.
void facingAngles(const int32_t d[3], int16_t* yaw, int16_t* pitch) {
    const int32_t ax = std::abs(d[0]), ay = std::abs(d[1]);
    // Approximates the horizontal distance without a square root, as 30/32 of the longer side plus
    // 12/32 of the shorter. For 300 and 400 this is (12000 + 3600) >> 5 = 487, where the true
    // length is 500.
    const int32_t h = (30 * std::max(ax, ay) + 12 * std::min(ax, ay)) >> 5;
    *yaw = int16_t(ratan2Int(d[1], d[0]) + 1024);
    *pitch = int16_t(ratan2Int(h, d[2]) + 3072);
}

void facingMatrix(int16_t m[3][3], const int32_t d[3], const Object* obj, bool scaled) {
    int16_t yaw, pitch;
    facingAngles(d, &yaw, &pitch);
    matrixIdentity(m);
    // Scaled while m is still the identity, so the stretch follows the billboard's own axes; the
    // turns toward the camera come after.
    if (scaled) applyObjectScale(obj, m);
    rotMatrixX(pitch, m);
    rotMatrixZ(yaw, m);
}

// Set only by segmentMatricesUpdate, and left at its last value when the game has no camera. The
// segment builders read it through segmentBillboardMatrix, so they rely on the update having run.
SVector gCameraPosition;

// Applies the non-zero angles of a pose override to m.
void applyPose(const PointEntry* e, int16_t m[3][3]) {
    if (e->x != 0) rotMatrixX(e->x, m);
    if (e->y != 0) rotMatrixY(e->y, m);
    if (e->z != 0) rotMatrixZ(e->z, m);
}

} // namespace

void matrixMultiply(int16_t out[3][3], const int16_t a[3][3], const int16_t b[3][3]) {
    // Each column of b is turned by a and collected here. out is written only at the end, so it
    // may be a or b, as in composeObjectMatrix, where o is both an operand and the result.
    int16_t result[3][3];
    copyMatrix(R.rotation, a);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            R.inPlaceVector[r] = b[r][c];
        transformRotateInPlace();
        for (int r = 0; r < 3; ++r)
            result[r][c] = R.inPlaceVector[r];
    }
    copyMatrix(out, result);
}

void matrixArenaInstall(GameState* gameState) {
    gameState->matrixArena[0] = gMatrixAreas[0];
    gameState->matrixArena[1] = gMatrixAreas[1];
}

void matrixArenaBegin(GameState* gameState) {
    if (gameState->matrixArena[0] == nullptr) matrixArenaInstall(gameState);
    gameState->matrixArenaCursor = gameState->matrixArena[gameState->drawParity & 1];
    // The end is the area's last record, not one past it. Room is tested against the segment count
    // n, but an animated object takes n + 1 records, and this spare record holds the extra one.
    gameState->matrixArenaEnd = gameState->matrixArenaCursor + (kMatrixArenaRecords - 1);
}

const Model* objectModel(const Object* obj) {
    // An index past the type's table (an event or a script may set any) shows nothing.
    return obj->model >= 0 ? defModel(obj->def, uint32_t(obj->model)) : nullptr;
}

int32_t objectDrawnRadius(const Object* obj) {
    const Model* model = objectModel(obj);
    if (model == nullptr) return 0;
    const int32_t radius = model->radius();
    // A billboard object's matrix is built without scale in segmentMatricesUpdate, so its plain
    // radius is already the drawn one.
    if (!objectScaled(obj) || (obj->def->flags() & DEF_BILLBOARD)) return radius;
    const int64_t largest = std::max(
        {std::abs(int32_t(obj->scale.x)), std::abs(int32_t(obj->scale.y)), std::abs(int32_t(obj->scale.z))});
    // Rounded up: the bound never falls short of what is drawn.
    return int32_t((int64_t(radius) * largest + 4095) >> 12);
}

void cameraMatrixSetup(CameraState* camera) {
    int16_t l[3][3];
    // Negated in 32 bits: a camera held on the world's edge at -32768 stands 32768 from the origin,
    // which a 16-bit negation would wrap round to the far side of the world.
    int32_t t[3] = {-int32_t(camera->position.x), -int32_t(camera->position.y), -int32_t(camera->position.z)};
    const int16_t* angles = camera->viewAngles;
    if (gGameState != nullptr && (gGameState->stateFlags & STATE_FREE_CAMERA)) {
        angles = camera->freeAngles;
        matrixIdentity(l);
        const SVector& f = camera->freePosition;
        t[0] = -int32_t(f.x);
        t[1] = -int32_t(f.y);
        t[2] = -int32_t(f.z);
        // Saved before it is overwritten. Later readers of camera->position then see the free
        // camera, and a second call before the saved position is put back would save the free
        // position instead.
        camera->savedPosition = camera->position;
        camera->position = f;
    } else if (camera->identityBase != 0 || camera->baseOrientation == nullptr) {
        matrixIdentity(l);
    } else {
        // The view undoes the camera's orientation: the transpose inverts the base rotation, and
        // the negated angles below undo the camera's own turns.
        transpose(l, camera->baseOrientation);
    }
    rotMatrixZ(-angles[2], l);
    rotMatrixY(-angles[1], l);
    rotMatrixX(-angles[0], l);
    int16_t view[3][3];
    matrixMultiply(view, axisSwapMatrix, l);
    // Either record may be null. Both start from the same rotation; only viewMatrix then gets the
    // screen scaling, while viewMatrixUnscaled stays a pure rotation.
    MatrixRecord* records[2] = {camera->viewMatrix, camera->viewMatrixUnscaled};
    for (MatrixRecord* rec : records)
        if (rec != nullptr) copyMatrix(rec->m, view);
    if (MatrixRecord* v = camera->viewMatrix) {
        // Screen scaling: 512 pixels over the projection distance 320 across, 384 over 240 down.
        for (int c = 0; c < 3; ++c) {
            // 4096 becomes 6553 here, which still fits 16 bits. The viewScale step below then
            // works per row, with 4096 meaning no change: 6553 at 2048 gives 3276.
            v->m[0][c] = int16_t(v->m[0][c] * 512 / 320);
            v->m[1][c] = int16_t(v->m[1][c] * 384 / 240);
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                v->m[r][c] = int16_t((v->m[r][c] * camera->viewScale[r]) >> 12);
    }
    // The translation is the negated position turned by the finished matrix, so it has to follow
    // the scaling. Computed earlier, it would lack the screen factors that the rotation carries.
    for (MatrixRecord* rec : records)
        if (rec != nullptr) rotateLong(rec->m, t, rec->t);
}

void segmentBillboardMatrix(const ModelSegment* segment, MatrixRecord* out, const int16_t c[3][3],
                            const Object* obj, bool scaled) {
    // c may be out->m itself, as segmentMatricesAnimated passes it. Everything needed from c is
    // therefore read before out->m is first written.
    int32_t pivot[3] = {obj->pos.x, obj->pos.y, obj->pos.z};
    const int16_t offset[3] = {segment->pivot(0), segment->pivot(1), segment->pivot(2)};
    if (offset[0] != 0 || offset[1] != 0 || offset[2] != 0) {
        int32_t r[3];
        rotateShort(c, offset, r);
        for (int k = 0; k < 3; ++k)
            pivot[k] = fx::trunc16(r[k] + pivot[k]);
    }
    const int32_t d[3] = {gCameraPosition.x - pivot[0], gCameraPosition.y - pivot[1],
                          gCameraPosition.z - pivot[2]};
    if (segment->flags() & SEG_AXIAL_BILLBOARD) {
        // The third column of c is the segment's long axis in world space. rx and ry are the tilts
        // that bring the z axis onto it; only the turn about that axis is left free to follow the
        // camera.
        const int32_t ax = c[0][2], ay = c[1][2], az = c[2][2];
        const int16_t rx = int16_t(-ratan2Int(ay, az));
        // 16777216 is 4096 squared, so this is 1 - ax * ax in 4.12: ax = 2048 gives 3072, or 0.75.
        // Scale or rounding can push ax past 4096, and without the clamp the negative rest would
        // become a huge unsigned value.
        const uint32_t rest = uint32_t(std::max<int32_t>(16777216 - ax * ax, 0)) >> 12;
        const int16_t ry = int16_t(ratan2Int(ax, int32_t(sqrtFixed(rest))));
        const int16_t angles[3] = {rx, ry, 0};
        int16_t m[3][3], mt[3][3];
        rotMatrix(angles, m);
        // The transpose is the inverse tilt. It brings the direction to the camera into the axis's
        // own frame, where the heading of e is the turn still needed.
        transpose(mt, m);
        int32_t e[3];
        rotateLong(mt, d, e);
        const int16_t rz = int16_t(ratan2Int(e[1], e[0]) + 1024);
        matrixIdentity(out->m);
        if (scaled) applyObjectScale(obj, out->m);
        // The turn about the axis comes first and the two tilts after it, so the billboard spins
        // around its own axis before being laid along it.
        rotMatrixZ(rz, out->m);
        rotMatrixY(ry, out->m);
        rotMatrixX(rx, out->m);
    } else if (segment->flags() & SEG_FACING_BILLBOARD) {
        facingMatrix(out->m, d, obj, scaled);
    }
    for (int k = 0; k < 3; ++k)
        out->t[k] = pivot[k];
}

void segmentMatricesStatic(Object* obj, const ObjectDef*, MatrixRecord* out, const Model* model) {
    // The last records are kept before segmentXforms is replaced; after the next line they could
    // no longer be found.
    obj->prevSegmentXforms = obj->segmentXforms;
    obj->segmentXforms = out;
    bool scaled;
    int16_t o[3][3];
    objectMatrix(obj, o, &scaled);
    const Placement* place = obj->placement;
    // A segment that fits none of the cases below gets only its scaledMark. Its m and t keep what
    // the arena record held before, so they must not be read.
    for (uint32_t i = 0; i < model->segmentCount(); ++i) {
        const ModelSegment* seg = modelSegment(model, i);
        MatrixRecord* rec = &out[i];
        if (seg->hasPolygons() && (seg->flags() & (SEG_AXIAL_BILLBOARD | SEG_FACING_BILLBOARD))) {
            int16_t c[3][3];
            // Built from the object's own angles, not from a key-set matrix that o may hold.
            objectRotation(obj, scaled, c);
            if (place != nullptr) {
                int16_t p[3][3];
                placementMatrix(place, p);
                matrixMultiply(c, p, c);
            }
            segmentBillboardMatrix(seg, rec, c, obj, scaled);
        } else if (seg->hasPolygons()) {
            copyMatrix(rec->m, o);
            setPosition(rec, obj);
        } else if (seg->attachment() != 0 && place != nullptr) {
            int16_t c[3][3], p[3][3];
            objectRotation(obj, scaled, c);
            placementMatrix(place, p);
            matrixMultiply(rec->m, p, c);
            setPosition(rec, obj);
        }
        rec->scaledMark = scaled ? 1 : 0;
    }
}

void segmentMatricesAnimated(Object* obj, const ObjectDef* def, MatrixRecord* out, const Model* model) {
    obj->prevSegmentXforms = obj->segmentXforms;
    // out[0] is the object's root and out[i + 1] is segment i. Pointing one record further lets
    // segmentXforms be indexed by segment number, as for a static model.
    obj->segmentXforms = out + 1;
    // The caller has checked that animCount() is above 0; with 0 the subtraction would yield index
    // 255.
    if (obj->anim >= def->animCount()) obj->anim = uint8_t(def->animCount() - 1);
    const uint8_t* rec =
        ptr32<const uint8_t>(rd32(ptr32<uint8_t>(def->animTable() + 4u * obj->anim, 4)), animrec::kBytes);
    // A record without frames reads frame 0 of each channel.
    const int32_t frames = std::max<int32_t>(rdI16(rec + animrec::kFrameCount), 1);
    if (obj->frame >= frames) obj->frame = int16_t(frames - 1);
    if (obj->frame < 0) obj->frame = 0;
    const uint32_t n = model->segmentCount();
    const uint8_t* masks = ptr32<const uint8_t>(rd32(rec + animrec::kMasks), 2 * n);
    const uint8_t* rest = ptr32<const uint8_t>(rd32(rec + animrec::kRestPose), 12 * n);
    const Addr32 data = rd32(rec + animrec::kChannels);
    // Each stored channel is a run of `frames` values, and the runs lie one after another. With 10
    // frames and frame 3, successive take() calls read values 3, 13 and 23. The order of the calls
    // must match the order of the data: a missing channel is not taken, and an extra or swapped
    // call shifts everything after it.
    uint32_t cursor = uint32_t(obj->frame);
    auto take = [&]() {
        const int16_t v = rdI16(ptr32<uint8_t>(data + 2 * cursor, 2));
        cursor += uint32_t(frames);
        return v;
    };

    bool scaled;
    objectMatrix(obj, out[0].m, &scaled);
    setPosition(&out[0], obj);
    out[0].scaledMark = scaled ? 1 : 0;
    const PointEntry* pose = obj->points;
    // The pose table is read once, front to back, and moves on only at a match. Its ids must come
    // in the order the loop asks for them; an id that is never asked for holds back the entries
    // behind it.
    auto poseIs = [&](uint32_t id) {
        return pose != nullptr && pose->id != kPointTableEnd && pose->id == id;
    };
    // A parent at or after its child (malformed) is taken as the root.
    auto parentOf = [&](uint32_t i) {
        const int16_t p = modelSegment(model, i)->parent();
        return p >= 0 && uint32_t(p) < i ? &out[p + 1] : &out[0];
    };

    for (uint32_t i = 0; i < n; ++i) {
        const ModelSegment* seg = modelSegment(model, i);
        const uint16_t mask = rd16(masks + 2 * i);
        MatrixRecord* r = &out[i + 1];
        int16_t angles[3];
        bool rotates = false;
        for (int k = 0; k < 3; ++k) {
            // The rest pose has 12 bytes per segment, three moves and then three angles. For
            // segment 2, the y angle lies at 24 + 6 + 2 = 32.
            angles[k] = (mask & (CHAN_ROT_X << k)) ? take() : rdI16(rest + 12 * i + 6 + 2 * k);
            rotates = rotates || (mask & (CHAN_ROT_X << k)) || angles[k] != 0;
        }
        int16_t local[3][3];
        if (rotates)
            rotMatrix(angles, local);
        else
            matrixIdentity(local);
        if (poseIs(i)) {
            applyPose(pose, local);
            ++pose;
        }
        if (mask & (CHAN_SCALE_X | CHAN_SCALE_Y | CHAN_SCALE_Z)) {
            int32_t s[3];
            for (int k = 0; k < 3; ++k) {
                s[k] = (mask & (CHAN_SCALE_X << k)) ? take() : kUnitScale;
                // Once set, this stays set: every later segment is marked as scaled too, whether
                // or not it hangs from the scaled one.
                scaled = scaled || s[k] != kUnitScale;
            }
            if (scaled) scaleMatrix(local, s);
        }
        // The parent's matrix is already final because parentOf only returns the root or an
        // earlier segment. A pose applied to local above is carried along by the parent; one
        // applied to r->m below acts on the combined matrix.
        matrixMultiply(r->m, parentOf(i)->m, local);
        if (poseIs(i + kPoseAfterParent)) {
            applyPose(pose, r->m);
            ++pose;
        }
        if (seg->flags() & (SEG_AXIAL_BILLBOARD | SEG_FACING_BILLBOARD))
            segmentBillboardMatrix(seg, r, r->m, obj, scaled);
        r->scaledMark = scaled ? 1 : 0;
    }
    // The moves need a loop of their own, since their channels are stored after the rotations and
    // scales of all segments. It also replaces the positions that segmentBillboardMatrix left in
    // t.
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t mask = rd16(masks + 2 * i);
        int16_t move[3];
        for (int k = 0; k < 3; ++k)
            move[k] = (mask & (CHAN_MOVE_X << k)) ? take() : rdI16(rest + 12 * i + 2 * k);
        const MatrixRecord* parent = parentOf(i);
        int32_t moved[3];
        rotateShort(parent->m, move, moved);
        // The parent's t has been completed by an earlier pass of this loop, or is the object's
        // position in the root.
        for (int k = 0; k < 3; ++k)
            out[i + 1].t[k] = fx::addWrap(moved[k], parent->t[k]);
    }
}

void segmentMatricesUpdate(GameState* gameState) {
    if (gameState->camera != nullptr) gCameraPosition = gameState->camera->position;
    for (Object* obj = gameState->objectList->activeHead; obj != nullptr; obj = obj->next) {
        const Model* model = objectModel(obj);
        if (model == nullptr) {
            obj->segmentXforms = nullptr;
            continue;
        }
        const ObjectDef* def = obj->def;
        const uint32_t n = model->segmentCount();
        MatrixRecord* cursor = gameState->matrixArenaCursor;
        // An animated object that fills the arena leaves the cursor one past the end, so this is
        // tested before the unsigned difference, which would otherwise turn -1 into a huge room.
        // An object that does not fit is skipped, and a smaller one after it may still get
        // records.
        if (cursor == nullptr || cursor > gameState->matrixArenaEnd ||
            n > uint32_t(gameState->matrixArenaEnd - cursor)) {
            obj->segmentXforms = nullptr;
            continue;
        }
        // A billboard object takes one record, however many segments its model has, and its scale
        // is ignored.
        if (def->flags() & DEF_BILLBOARD) {
            const int32_t d[3] = {gCameraPosition.x - obj->pos.x, gCameraPosition.y - obj->pos.y,
                                  gCameraPosition.z - obj->pos.z};
            int16_t m[3][3];
            int16_t yaw, pitch;
            facingAngles(d, &yaw, &pitch);
            matrixIdentity(m);
            rotMatrixX(pitch, m);
            rotMatrixZ(yaw, m);
            copyMatrix(cursor->m, m);
            setPosition(cursor, obj);
            cursor->scaledMark = 0;
            obj->prevSegmentXforms = obj->segmentXforms;
            obj->segmentXforms = cursor;
            gameState->matrixArenaCursor = cursor + 1;
        } else if (def->animTable() != 0 && def->animCount() > 0) {
            segmentMatricesAnimated(obj, def, cursor, model);
            // n segments plus the root record.
            gameState->matrixArenaCursor = cursor + n + 1;
        } else {
            segmentMatricesStatic(obj, def, cursor, model);
            gameState->matrixArenaCursor = cursor + n;
        }
    }
}

int32_t matrixColumnLength(const int16_t m[3][3], int column) {
    // Unsigned because three squares of -32768 add up to 3221225472, beyond the signed range.
    uint32_t sum = 0;
    for (int r = 0; r < 3; ++r)
        sum += uint32_t(int32_t(m[r][column]) * m[r][column]);
    // sqrtFixed returns 64 times the plain root here, which the shift removes: a column (0, 4096,
    // 0) sums to 16777216 and gives 4096.
    return int32_t(sqrtFixed(sum) >> 6);
}

void matrixRemoveScale(MatrixRecord* out, const MatrixRecord* in) {
    int32_t k[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t len = matrixColumnLength(in->m, c);
        // The reciprocal in 4.12: a column of length 8192 gets the factor 2048, one half. A column
        // of zeros has no direction to restore and stays zero.
        k[c] = len != 0 ? 16777216 / len : 0;
    }
    *out = *in;
    scaleMatrix(out->m, k);
}

// Composes the same matrix as the segment builders but leaves the object's scale out, hence the
// mark of 0.
void objectRootTransform(const Object* obj, MatrixRecord* out) {
    bool scaled;
    composeObjectMatrix(obj, out->m, &scaled, false);
    setPosition(out, obj);
    out->scaledMark = 0;
}

void matrixFromTransform(MatrixRecord* out, const MatrixRecord* in) {
    MatrixRecord work = *in;
    // Inverting by transposing holds only for a pure rotation, so scale is taken out first. The
    // result undoes the turn and the move, but not the scale.
    if (in->scaledMark == 1) matrixRemoveScale(&work, in);
    // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart.
    const int32_t negated[3] = {fx::wrap32(-int64_t(in->t[0])), fx::wrap32(-int64_t(in->t[1])),
                                fx::wrap32(-int64_t(in->t[2]))};
    transpose(out->m, work.m);
    out->scaledMark = in->scaledMark;
    // The inverse's translation is the negated position turned by the inverse rotation, so out->m
    // has to be complete by now.
    rotateLong(out->m, negated, out->t);
}
