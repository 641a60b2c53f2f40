// The frame's matrices: the camera's view matrices, one matrix per model segment of every active
// object (from a per-parity arena of 300 records), the billboard rules of segments, and the rigid
// inverse of a transform.
#pragma once

#include "game/render/matrixrecord.h"

#include <cstdint>

struct CameraState;
struct GameState;
struct Model;
struct ModelSegment;
struct Object;
struct ObjectDef;

// Maps world axes (z up) to view axes: x stays, y = -world z (screen y grows down), depth = world y.
extern const int16_t axisSwapMatrix[3][3];

// Points both per-parity areas of GameState at the game's two static areas.
void matrixArenaInstall(GameState* gameState);
// Start of a frame: the cursor at this draw parity's area, the end mark 299 records after it.
void matrixArenaBegin(GameState* gameState);

void cameraMatrixSetup(CameraState* camera);
void segmentMatricesUpdate(GameState* gameState);
void segmentMatricesStatic(Object* obj, const ObjectDef* def, MatrixRecord* out, const Model* model);
void segmentMatricesAnimated(Object* obj, const ObjectDef* def, MatrixRecord* out, const Model* model);
void segmentBillboardMatrix(const ModelSegment* segment, MatrixRecord* out, const int16_t c[3][3],
                            const Object* obj, bool scaled);

// The transform of an object's root as the segment builders make it, without its scale: its rotation
// (its own angles or its key set's matrix, with its Placement's rotation) and its position.
void objectRootTransform(const Object* obj, MatrixRecord* out);
void matrixFromTransform(MatrixRecord* out, const MatrixRecord* in);
void matrixRemoveScale(MatrixRecord* out, const MatrixRecord* in);
int32_t matrixColumnLength(const int16_t m[3][3], int column);

// out = a x b through the geometry engine (rows of a times columns of b, each >> 12, kept to 16 bits).
void matrixMultiply(int16_t out[3][3], const int16_t a[3][3], const int16_t b[3][3]);

// The model an object draws: its def's model table entry at its model index (null when none, and
// when the index is past the type's model count: such an object shows nothing and has no segments).
const Model* objectModel(const Object* obj);
// The radius of the sphere about an object's position that covers it as drawn: its model's radius
// times its largest scale (a whole-object billboard is drawn unscaled); 0 without a model.
int32_t objectDrawnRadius(const Object* obj);

// Animation record (image): i16 frame count at 2, then pointers to the per-segment channel masks, the
// rest pose (six i16 a segment: translation, then rotation) and the channel data.
namespace animrec {
inline constexpr uint32_t kFrameCount = 2;
inline constexpr uint32_t kMasks = 4;
inline constexpr uint32_t kRestPose = 8;
inline constexpr uint32_t kChannels = 12;
inline constexpr uint32_t kBytes = 16;
} // namespace animrec

// Channel mask bits.
enum ChannelBits : uint16_t {
    CHAN_ROT_X = 0x1,
    CHAN_ROT_Y = 0x2,
    CHAN_ROT_Z = 0x4,
    CHAN_MOVE_X = 0x8,
    CHAN_MOVE_Y = 0x10,
    CHAN_MOVE_Z = 0x20,
    CHAN_SCALE_X = 0x40,
    CHAN_SCALE_Y = 0x80,
    CHAN_SCALE_Z = 0x100,
};

// The ObjectDef flag that makes the whole object one camera-facing billboard.
inline constexpr uint32_t DEF_BILLBOARD = 0x4;
// Pose-override ids: the segment index, plus this for a rotation after the parent's.
inline constexpr uint16_t kPoseAfterParent = 0x1000;
