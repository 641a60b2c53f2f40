/*
 * Runs the effect particles: takes them from fixed pools, moves and animates them, and draws them
 * as flat or textured triangles and quads. Spawners take an emitter and a particle, let an init
 * operation set up vertices, material and motion, and then link the particle into the active list.
 * An emitter holds a matrix that several particles may share, while each particle keeps its own
 * position, which is put into that matrix just before drawing. fxInit has to fill the free lists
 * before anything is spawned. After that, fxProcessAll updates the particles and takes back
 * emitters that no particle refers to, and fxDrawAll projects the particles through the shared
 * transform registers into the ordering table.
 */
#include "game/render/fx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/core/rotation.h"
#include "game/objects/collision.h"
#include "game/objects/keytrack.h"
#include "game/objects/script.h"
#include "game/render/fxspawn.h"
#include "game/render/model.h"
#include "game/render/primpacket.h"
#include "game/render/renderservices.h"
#include "game/render/segxform.h"

FxSystem* gFxSystem = nullptr;
RenderServices gRenderServices;

namespace {

// What is loaded here stays loaded between calls. writePacket relies on that: it reads the
// projection fxDrawAll has just made, and transforms a card's fourth corner with the rotation and
// translation left by loadComposed.
TransformRegs& R = gTransformRegs;

// The largest packet written below is a textured card: its fourth corner's last half-word starts
// at 18 + 8 x 3 = 42 and ends at byte 44. Raise this if a longer layout is added, since fxDrawAll
// checks the buffer's free space against it.
constexpr uint32_t kPacketRoom = 44;
constexpr int32_t kDepthMax = 3071;
constexpr int32_t kNearBias = 20;
constexpr int32_t kScreenW = 512, kScreenH = 384;
// Keeps the 24-bit colour and the two lowest bits of the command byte, which select raw texture
// and semi-transparency; the shape bits come from the command put on top. For example 0x2E808080
// becomes 0x02808080, and with kCmdTexTri 0x26808080.
constexpr uint32_t kCommandMask = 0x3FFFFFF;
constexpr uint32_t kCmdTexTri = 0x24000000;
constexpr uint32_t kCmdFlatTri = 0x20000000;
constexpr int16_t kDefaultGravity = -3;
constexpr int16_t kFromSegmentLift = 50;
constexpr int kSpinRing = 20;
constexpr int16_t kBurstMinNormalZ = 256;
constexpr int16_t kBurstProbeDepth = 4096;
constexpr uint32_t kBurstProbeFlags = 9;
constexpr uint32_t kBurstTexturedWord = 0x26808080; // semi-transparent textured triangle, grey 128
constexpr uint32_t kBurstFlatWord = 0x20000001;
constexpr int kShadow2Row = 3;

// UVAnimTable: u32 count, then {u32 target, u32 frame count, u32 period} entries.
constexpr uint32_t kUvEntries = 4;
constexpr uint32_t kUvEntryBytes = 12;

const uint8_t* bytesAt(Addr32 a, uint32_t n) {
    return ptr32<const uint8_t>(a, n);
}

void setVertex(int16_t out[4], const ModelVertex* v) {
    out[0] = v->x();
    out[1] = v->y();
    out[2] = v->z();
    out[3] = 0;
}

void addTo(SVector& a, const SVector& b) {
    a.x = int16_t(a.x + b.x);
    a.y = int16_t(a.y + b.y);
    a.z = int16_t(a.z + b.z);
}

// Counts the life down; true when the particle was freed.
bool lifeStep(FxParticle* p, FxSystem* fx) {
    // Only a positive life counts down, so a negative one never ends here. A life of 30 survives
    // 29 calls and is freed on the 30th; a life of 0 is freed at once.
    if (p->life > 0) p->life = int16_t(p->life - 1);
    if (p->life == 0) {
        fxFreeParticle(p, fx);
        return true;
    }
    return false;
}

// Returns a particle taken but never linked to the free list.
void giveBack(FxParticle* p, FxSystem* fx) {
    // fxFreeParticle would unlink the record from a list it is not on, so a particle that was
    // taken but not linked has to come back this way.
    if (p == nullptr) return;
    p->flags = FXP_DEAD;
    listLink(&fx->particleFree, &p->link);
}

bool isDead(const FxParticle* p) {
    return (p->flags & FXP_DEAD) != 0;
}

// The first UV table entry whose target is `material`, or 0.
bool uvTableTargets(Addr32 table, Addr32 material) {
    if (table == 0) return false;
    const uint32_t count = rd32(bytesAt(table, 4));
    for (uint32_t i = 0; i < count; ++i)
        if (rd32(bytesAt(table + kUvEntries + kUvEntryBytes * i, 4)) == material) return true;
    return false;
}

void uvFirstEntry(Addr32 table, uint32_t* frames, uint32_t* period) {
    const uint8_t* e = bytesAt(table + kUvEntries, kUvEntryBytes);
    *frames = rd32(e + 4);
    *period = rd32(e + 8);
}

// A material is a 16-byte record: one word per corner with u, v and a half-word, then the packet
// word at byte 12. Animation frames follow the base record in steps of the same 16 bytes.
void materialWords(FxParticle* p, const ModelPolygon* polygon, Addr32 material, uint32_t command) {
    p->flags |= FXP_TEXTURED;
    p->material = material;
    (void)polygon;
    p->packetWord = (rd32(bytesAt(material + 12, 4)) & kCommandMask) | command;
}

// Without a texture the polygon's word is the colour itself and not the address of a material, so
// it goes straight into the packet word.
void untexturedWords(FxParticle* p, const ModelPolygon* polygon, uint32_t command) {
    p->flags &= uint16_t(~(FXP_TEXTURED | FXP_ANIMATED));
    p->packetWord = (polygon->word() & kCommandMask) | command;
}

// out = V x owner: rotation V.m x owner.m, translation V.m x owner.t + V.t; loaded into the engine.
void loadComposed(const MatrixRecord* view, const MatrixRecord* owner) {
    int16_t m[3][3];
    matrixMultiply(m, view->m, owner->m);
    // The view rotation is loaded first because the owner's translation has to be turned by it.
    // The combined rotation replaces it only after that result has been read out.
    std::memcpy(R.rotation, view->m, sizeof R.rotation);
    for (int k = 0; k < 3; ++k) {
        R.translation[k] = view->t[k];
        R.longVector[k] = owner->t[k];
    }
    R.v0 = {0, 0, 0};
    transformRotTrans();
    int32_t t[3] = {R.longRotated[0], R.longRotated[1], R.longRotated[2]};
    std::memcpy(R.rotation, m, sizeof R.rotation);
    for (int k = 0; k < 3; ++k)
        R.translation[k] = t[k];
}

// A scaled particle keeps its x scale in the y of vertex 0 and its z scale in the y of vertex 2,
// so the drawn y is 0. 4096 is full size: an x of 40 at scale 2048 gives (40 x 2048) >> 12 = 20.
SVector drawnVertex(const FxParticle* p, int k) {
    const int16_t* v = p->vertices[k];
    if (p->flags & FXP_SCALED) {
        const int32_t sx = p->vertices[0][1], sz = p->vertices[2][1];
        return {int16_t((v[0] * sx) >> 12), 0, int16_t((v[2] * sz) >> 12)};
    }
    return {v[0], v[1], v[2]};
}

void put16(uint8_t* p, uint32_t at, uint32_t v) {
    wr16(p + at, uint16_t(v));
}
void putXY(uint8_t* p, uint32_t at, uint32_t xy) {
    wr32(p + at, xy);
}

// Writes the particle's packet at the cursor; returns its size, or 0 when it is not drawn.
uint32_t writePacket(FxParticle* p, uint8_t* out, int32_t* depthOut) {
    // The projected corners and depths are copied out first, because projecting a card's fourth
    // corner overwrites screenXY0.
    const uint32_t xy[3] = {R.screenXY0, R.screenXY1, R.screenXY2};
    const int32_t z[3] = {R.screenZ0, R.screenZ1, R.screenZ2};
    const int32_t otz = R.otz;
    // A particle is dropped when its first three corners all lie beyond the same screen edge. One
    // with corners beyond different edges is kept, as it may still cross the screen.
    bool allLeft = true, allAbove = true, allRight = true, allBelow = true;
    for (uint32_t s : xy) {
        allLeft &= screenX(s) < 0;
        allAbove &= screenY(s) < 0;
        allRight &= screenX(s) > kScreenW;
        allBelow &= screenY(s) > kScreenH;
    }
    if (allLeft || allAbove || allRight || allBelow || R.flags != 0) return 0;
    // The flag picks the four-corner layout, but the command byte comes from packetWord unchanged,
    // so whoever sets FXP_CARD must also store a quad command there.
    const bool card = (p->flags & FXP_CARD) != 0;
    uint32_t xy3 = 0;
    if (card) {
        // fxCopyPolygonVertices fills corners 0 to 2 only; a card's spawner has to fill corner 3
        // itself.
        R.v0 = drawnVertex(p, 3);
        transformRotTransPers();
        xy3 = R.screenXY0;
    }
    if (p->flags & FXP_TEXTURED) {
        const uint8_t* uv =
            (p->flags & (FXP_ANIMATED | FXP_USE_UV_FRAME)) ? p->uvFrame : bytesAt(p->material, 16);
        // Far depth sorts by the farthest corner instead of the average: depths of 400, 480 and
        // 440 give 480 >> 2 = 120. The near bias then pulls that to 100, in front of surfaces at
        // the same depth.
        int32_t depth = (p->flags & FXP_FAR_DEPTH) ? std::max({z[0], z[1], z[2]}) >> 2 : otz;
        if (p->flags & FXP_NEAR_BIAS) depth -= kNearBias;
        // Tested after the bias, so a biased particle very close to the eye can fall below 1 and
        // is not drawn.
        if (depth < 1 || depth > kDepthMax) return 0;
        *depthOut = depth;
        const uint8_t u[3] = {uv[0], uv[4], uv[8]}, v[3] = {uv[1], uv[5], uv[9]};
        if (card) {
            // A card takes its texture from a polygon with three corners, so the rectangle around
            // their coordinates is spread over four: top left, top right, bottom left, bottom
            // right. The card's vertices must follow the same order.
            const uint8_t umin = std::min({u[0], u[1], u[2]}), umax = std::max({u[0], u[1], u[2]});
            const uint8_t vmin = std::min({v[0], v[1], v[2]}), vmax = std::max({v[0], v[1], v[2]});
            uint8_t cu[4] = {umin, umax, umin, umax};
            const uint8_t cv[4] = {vmin, vmin, vmax, vmax};
            if (p->flags & FXP_MIRROR_U) {
                std::swap(cu[0], cu[1]);
                std::swap(cu[2], cu[3]);
            }
            const uint32_t pts[4] = {xy[0], xy[1], xy[2], xy3};
            for (int k = 0; k < 4; ++k) {
                putXY(out, 12 + 8 * k, pts[k]);
                out[16 + 8 * k] = cu[k];
                out[17 + 8 * k] = cv[k];
                put16(out, 18 + 8 * k, 0);
            }
            // The loop cleared the half-word after each corner's u and v. The first corner's
            // carries the palette and the second's the texture page, so these two are written
            // after it.
            put16(out, 18, rd16(uv + 2));
            put16(out, 26, rd16(uv + 6));
            return prim::kFlatTexQuadSize;
        }
        uint8_t tu[3] = {u[0], u[1], u[2]};
        if (p->flags & FXP_MIRROR_U) {
            // Mirroring swaps the two extremes, which suits corners on the left or right edge of
            // the texture: u values of 0, 31, 0 become 31, 0, 31.
            const uint8_t umin = std::min({u[0], u[1], u[2]}), umax = std::max({u[0], u[1], u[2]});
            for (uint8_t& x : tu)
                x = x == umin ? umax : umin;
        }
        for (int k = 0; k < 3; ++k) {
            putXY(out, 12 + 8 * k, xy[k]);
            // Copies u, v and the palette or page half-word in one go; the next line then replaces
            // u alone with the mirrored value.
            wr32(out + 16 + 8 * k, rd32(uv + 4 * k));
            out[16 + 8 * k] = tu[k];
        }
        return prim::kFlatTexTriSize;
    }
    // Untextured particles sort by the average depth; the far-depth and near-bias flags have no
    // effect on them.
    if (otz < 1 || otz > kDepthMax) return 0;
    *depthOut = otz;
    const uint8_t command = uint8_t(p->packetWord >> 24);
    if ((command & 0x30) == 0x30) {
        // Gouraud layout: every corner takes the particle's one colour.
        for (int k = 0; k < 3; ++k) {
            // The first corner's colour shares its word with the command, which fxDrawAll writes.
            // Corners 1 and 2 have colour words of their own, at bytes 16 and 24, without the
            // command byte.
            if (k > 0) wr32(out + 8 + 8 * k, p->packetWord & 0xFFFFFF);
            putXY(out, 12 + 8 * k, xy[k]);
        }
        return prim::kGouraudTriSize;
    }
    for (int k = 0; k < 3; ++k)
        putXY(out, 12 + 4 * k, xy[k]);
    if (card) {
        putXY(out, 24, xy3);
        return prim::kFlatQuadSize;
    }
    return prim::kFlatTriSize;
}

} // namespace

// The velocity changes before the position does: with a z velocity of 10 and an acceleration of
// -3, the first step rises by 7.
void fxMoveBallistic(FxParticle* p) {
    addTo(p->velocity, p->acceleration);
    addTo(p->position, p->velocity);
}

void fxCopyPolygonVertices(FxParticle* p, Addr32 vertices, const ModelPolygon* polygon) {
    for (int k = 0; k < 3; ++k)
        setVertex(p->vertices[k], ptr32<const ModelVertex>(vertices + 12u * polygon->vertex(k)));
}

SVector fxCameraPosition() {
    const GameState* gs = gGameState;
    return gs != nullptr && gs->camera != nullptr ? gs->camera->position : SVector{0, 0, 0};
}

void fxInit(FxSystem* fx) {
    fx->emitterActive = fx->emitterFree = fx->particleActive = fx->particleFree = ListNode{0, 0};
    // Linking at the head in reverse keeps the free lists in record order.
    for (int i = kFxEmitters - 1; i >= 0; --i) {
        fx->emitters[i] = FxEmitter{};
        listLink(&fx->emitterFree, &fx->emitters[i].link);
    }
    for (int i = kFxParticles - 1; i >= 0; --i) {
        fx->particles[i] = FxParticle{};
        fx->particles[i].flags = FXP_DEAD;
        listLink(&fx->particleFree, &fx->particles[i].link);
    }
}

// The emitter goes straight onto the active list, so a caller that fails later may simply drop it:
// with no particle naming it, the next fxProcessAll takes it back. Only the flags are cleared; the
// matrix still holds its previous use and the caller must fill it. The cast needs the link to be
// the first member.
FxEmitter* fxAllocEmitter(FxSystem* fx) {
    ListNode* n = listPopHead(&fx->emitterFree);
    if (n == nullptr) return nullptr;
    auto* e = reinterpret_cast<FxEmitter*>(n);
    e->flags = 0;
    listLink(&fx->emitterActive, &e->link);
    return e;
}

// Returns a cleared particle that is on neither list, or null when the pool is empty. The caller
// must pass it to fxLinkParticle or giveBack, or the record is lost to the pool until fxInit runs
// again.
FxParticle* fxAllocParticle(FxSystem* fx) {
    ListNode* n = listPopHead(&fx->particleFree);
    if (n == nullptr) return nullptr;
    auto* p = reinterpret_cast<FxParticle*>(n);
    *p = FxParticle{};
    return p;
}

void fxFreeParticle(FxParticle* p, FxSystem* fx) {
    // A particle already on the free list stays where it is: unlinking it again would cut the list.
    if (isDead(p)) return;
    p->flags |= FXP_DEAD;
    listUnlink(&p->link);
    listLink(&fx->particleFree, &p->link);
}

void fxReleaseHandle(void* handle, const Object* owner) {
    FxSystem* fx = gFxSystem;
    if (fx == nullptr || handle == nullptr) return;
    // A handle names a particle of the level's system. The particle system may have been reset since
    // (the tally resets it while objects live on) and the record handed to another effect: only a live
    // ground blob particle still marked with this owner is freed. Its emitter goes back to the pool at
    // the next frame's pass, as no particle refers to it any more.
    const auto* first = reinterpret_cast<const uint8_t*>(&fx->particles[0]);
    // The address must lie inside the particle array and on a record boundary. This is settled
    // before any field is read, as the handle is just a pointer kept by the caller.
    const auto* at = static_cast<const uint8_t*>(handle);
    if (at < first || at >= first + sizeof fx->particles || (at - first) % sizeof(FxParticle) != 0) return;
    auto* p = static_cast<FxParticle*>(handle);
    if (isDead(p) || p->update != fxUpdateHold || p->followObject != owner) return;
    fxFreeParticle(p, fx);
}

void fxLinkParticle(FxParticle* p, FxSystem* fx) {
    listLink(&fx->particleActive, &p->link);
}

// Marks and sweeps the emitters around the particle updates: the used marks are cleared (FXE_KEEP
// emitters are marked at once), each particle marks its owner, and unmarked emitters go back to
// the pool. Clearing FXE_ORIENTED lets each emitter be turned to the camera again in this pass.
void fxProcessAll(FxSystem* fx) {
    for (FxEmitter* e = ptr32<FxEmitter>(fx->emitterActive.next); e != nullptr;
         e = ptr32<FxEmitter>(e->link.next))
        e->flags = (e->flags & ~uint32_t(FXE_USED | FXE_ORIENTED)) |
                   ((e->flags & FXE_KEEP) ? uint32_t(FXE_USED) : 0u);
    for (FxParticle* p = fxFirst(fx); p != nullptr;) {
        // The successor is read first, because the update may free the particle and its link then
        // belongs to the free list.
        FxParticle* next = fxNext(p);
        // Marked before the update, so an emitter whose last particle dies in this pass stays
        // active until the next one.
        if (p->owner != nullptr) p->owner->flags |= FXE_USED;
        if (p->update != nullptr) p->update(p, fx);
        p = next;
    }
    for (FxEmitter* e = ptr32<FxEmitter>(fx->emitterActive.next); e != nullptr;) {
        FxEmitter* next = ptr32<FxEmitter>(e->link.next);
        if (!(e->flags & FXE_USED)) {
            listUnlink(&e->link);
            listLink(&fx->emitterFree, &e->link);
        }
        e = next;
    }
}

// The cheaper update for pieces that keep the orientation they were spawned with: it leaves the
// emitter's matrix alone. A frozen particle stops moving but still ages and animates.
void fxUpdateBallistic(FxParticle* p, FxSystem* fx) {
    if (lifeStep(p, fx)) return;
    if (!(p->flags & FXP_FROZEN)) fxMoveBallistic(p);
    if (p->flags & FXP_ANIMATED) fxStepAnimTexture(p, fx);
}

// Does not count the life down, so a particle spawned with a life of 1 stays until something sets
// its life to 0 or frees it, as fxReleaseHandle does.
void fxUpdateHold(FxParticle* p, FxSystem* fx) {
    if (p->life == 0) fxFreeParticle(p, fx);
}

// The position comes from one source, tried in this order: the followed segment, the key tracks,
// ballistic motion. Then the texture is stepped and the emitter is turned, unless another particle
// has already turned it in this pass.
void fxUpdateParticle(FxParticle* p, FxSystem* fx) {
    if (lifeStep(p, fx)) return;
    if (p->flags & FXP_FOLLOW) {
        const Object* o = p->followObject;
        if (o != nullptr && o->segmentXforms != nullptr) {
            const MatrixRecord& m = o->segmentXforms[p->followSegment];
            p->position = {int16_t(m.t[0]), int16_t(m.t[1]), int16_t(m.t[2])};
        }
    } else if (p->flags & FXP_KEYS) {
        KeySet* ks = ptr32<KeySet>(p->keySet);
        const KeyTrack* pt = ks->track(kKeySetPosition);
        const KeyTrack* st = ks->track(kKeySetScale);
        const int16_t* pos = keyTrackForward(pt, &p->keyCursorPosition);
        int16_t value[3] = {0, 0, 0};
        if (pos != nullptr) std::copy(pos, pos + 3, value);
        const int16_t* scale = st != nullptr ? keyTrackForward(st, &p->keyCursorScale) : nullptr;
        // The particle ends when neither track yields a key. While one still does, it lives on,
        // and a position track that has run out leaves it where it was.
        if (pos == nullptr && scale == nullptr) {
            fxFreeParticle(p, fx);
            return;
        }
        if (pos != nullptr) {
            // Relative keys are offsets from the first key, added to the base point in modeArea: a
            // first key of 100, a current key of 130 and a base of 500 give 530.
            if (p->flags & FXP_KEYS_RELATIVE) {
                const int16_t* first = reinterpret_cast<const int16_t*>(pt->key(0) + 2);
                for (int k = 0; k < 3; ++k)
                    value[k] = int16_t(value[k] - rdI16(reinterpret_cast<const uint8_t*>(first + k)) +
                                       p->modeArea[k]);
            }
            p->position = {value[0], value[1], value[2]};
        }
        if (scale != nullptr) {
            // These overwrite the y of two vertices, which drawnVertex reads as scales while
            // FXP_SCALED is set. fxDrawAll clears the flag after drawing, so it has to be set
            // again on each update.
            p->vertices[0][1] = scale[0];
            p->vertices[2][1] = scale[1];
            p->flags |= FXP_SCALED;
        }
    } else if (!(p->flags & FXP_FROZEN)) {
        fxMoveBallistic(p);
        // For a particle with a floor, modeArea[0] is the floor height. From z 12 with a velocity
        // of -20 and a floor of 0, the step to -8 is pulled back to 0 and the particle freezes
        // there.
        if ((p->flags & FXP_FLOOR) && p->position.z <= p->modeArea[0]) {
            p->position.z = p->modeArea[0];
            p->flags |= FXP_FROZEN;
        }
    }
    if (p->flags & FXP_ANIMATED) {
        fxStepAnimTexture(p, fx);
        if (isDead(p)) return;
    }
    FxEmitter* e = p->owner;
    // The first particle to get here in a pass decides the orientation for every particle sharing
    // the emitter.
    if (e == nullptr || (e->flags & FXE_ORIENTED)) return;
    e->flags |= FXE_ORIENTED;
    const SVector eye = fxCameraPosition();
    if ((p->flags & FXP_FOLLOW) && (p->flags & FXP_ROLL)) {
        int32_t roll = 0;
        const Object* o = p->followObject;
        // The roll grows with the distance between the object's current and reference positions
        // and with the angle between them as seen from the eye. Movement straight towards or away
        // from the eye gives equal angles and so no roll.
        if (o != nullptr && o->pos.x != o->refPos.x) {
            const int32_t a = ratan2Int(o->pos.y - eye.y, o->pos.x - eye.x);
            const int32_t b = ratan2Int(o->refPos.y - eye.y, o->refPos.x - eye.x);
            const int32_t dx = o->pos.x - o->refPos.x, dy = o->pos.y - o->refPos.y;
            const uint32_t len = sqrtFixed(uint32_t(dx * dx + dy * dy) << 12);
            roll = -((int32_t(len) * (b - a)) >> 12) >> 1;
        }
        fxOrientToward(&e->matrix, eye, p->position, roll);
    } else if (p->flags & FXP_SPIN) {
        // The turns are applied to the matrix as it stands, with no reset to identity, so the
        // piece tumbles further on each update.
        rotMatrixX(p->spin(0) * 4, e->matrix.m);
        rotMatrixY(p->spin(1) * 4, e->matrix.m);
        rotMatrixZ(p->spin(2) * 4, e->matrix.m);
    } else {
        fxOrientToward(&e->matrix, eye, p->position, 0);
    }
}

void fxStepAnimTexture(FxParticle* p, FxSystem* fx) {
    if (gGameState != nullptr && gGameState->gameMode == GAME_MODE_PAUSE) return;
    if (p->uvTable == 0) return;
    uint32_t n = 0, period = 0;
    uvFirstEntry(p->uvTable, &n, &period);
    if (n == 0 || period == 0) return; // an empty table has no frame to show
    // With 4 frames and a period of 2, counts 0 and 1 show frame 0, counts 2 and 3 show frame 1,
    // and count 8 is back at frame 0. There a particle with a life of -1 is freed after one full
    // run; others loop.
    const uint32_t k = (p->uvCounter / period) % n;
    if (k == 0 && p->uvCounter >= n * period && p->life == -1) {
        fxFreeParticle(p, fx);
        return;
    }
    // The material address stays at the base record, and the current frame is copied into uvFrame,
    // which writePacket reads for animated particles.
    std::memcpy(p->uvFrame, bytesAt(p->material + 16 + 16 * k, 16), 16);
    p->uvCounter += 1;
}

void fxOrientToward(MatrixRecord* matrix, const SVector& eye, const SVector& position, int32_t roll) {
    const int32_t dx = eye.x - position.x, dy = eye.y - position.y, dz = eye.z - position.z;
    // Angles have 4096 steps to a turn. The added quarter turns fit the particle's own axes: with
    // the eye level with the particle, ratan2Int(h, 0) is 1024, and 1024 + 3072 wraps to a pitch
    // of 0.
    const int32_t yaw = (ratan2Int(dy, dx) + 1024) & 4095;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    // Approximates the horizontal distance without a square root: for 300 and 400 it gives (30 x
    // 400 + 12 x 300) >> 5 = 487, where the true value is 500.
    const int32_t h = (30 * std::max(ax, ay) + 12 * std::min(ax, ay)) >> 5;
    const int32_t pitch = (ratan2Int(h, dz) + 3072) & 4095;
    matrixIdentity(matrix->m);
    // The roll has to come first, while the card still lies in its own plane; after the pitch and
    // yaw it would turn about the wrong axis.
    if (roll != 0) rotMatrixY(roll & 4095, matrix->m);
    rotMatrixX(pitch, matrix->m);
    rotMatrixZ(yaw, matrix->m);
    matrix->t[0] = position.x;
    matrix->t[1] = position.y;
    matrix->t[2] = position.z;
}

void fxAttachToSegment(FxParticle* p, const ModelPolygon* polygon, const Model* model) {
    if (polygon->flags() & POLY_TEXTURED) {
        materialWords(p, polygon, polygon->word(), kCmdTexTri);
        const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
        if (uvTableTargets(table, p->material)) {
            p->flags |= FXP_ANIMATED;
            // Starts from the base record, so the particle has valid coordinates even if it is
            // drawn before its first animation step.
            std::memcpy(p->uvFrame, bytesAt(p->material, 16), 16);
            p->uvTable = table;
            p->uvCounter = 0;
        }
        return;
    }
    untexturedWords(p, polygon, kCmdFlatTri);
}

uint32_t fxUvPeriod(const Model* model) {
    const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
    if (table == 0) return 0;
    uint32_t n = 0, period = 0;
    uvFirstEntry(table, &n, &period);
    return period;
}

void fxMaterialFromFrame(FxParticle* p, const ModelPolygon* polygon, const Model* model,
                         const Object* object) {
    const Addr32 table = model != nullptr ? model->uvAnimTable() : 0;
    if (!(polygon->flags() & POLY_TEXTURED) || table == 0) {
        fxAttachToSegment(p, polygon, model);
        return;
    }
    uint32_t n = 0, period = 0;
    uvFirstEntry(table, &n, &period);
    uint32_t k = 0;
    // Picks the frame the object is showing now and keeps it, as FXP_ANIMATED is not set. A
    // texFrame of 9 with period 2 and 3 frames gives 9 / 2 = 4, and 4 % 3 = 1, so the record 32
    // bytes past the base.
    if (n != 0 && period != 0) k = (uint32_t(uint16_t(object->texFrame)) / period) % n;
    materialWords(p, polygon, polygon->word() + 16 + 16 * k, kCmdTexTri);
}

// Sets up a camera-facing shard. Unlike fxInitFromSegment it adds no motion of its own: a missing
// velocity or acceleration means zero. The emitter is turned to the camera at once, so the shard
// also looks right before its first update.
void fxInitShard(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object*,
                 const ModelPolygon* polygon, Addr32 vertices, const SVector* position,
                 const SVector* velocity, const SVector* acceleration, FxSystem*, int16_t life) {
    fxCopyPolygonVertices(p, vertices, polygon);
    p->position = *position;
    if (polygon->flags() & POLY_TEXTURED)
        materialWords(p, polygon, polygon->word(), kCmdTexTri);
    else
        untexturedWords(p, polygon, kCmdFlatTri);
    p->update = update != nullptr ? update : fxUpdateParticle;
    p->owner = emitter;
    p->velocity = velocity != nullptr ? *velocity : SVector{0, 0, 0};
    p->acceleration = acceleration != nullptr ? *acceleration : SVector{0, 0, 0};
    fxOrientToward(&emitter->matrix, fxCameraPosition(), p->position, 0);
    p->life = life;
}

void fxInitFromSegment(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                       const ModelPolygon* polygon, Addr32 vertices, const SVector* origin,
                       const SVector* velocity, const SVector* acceleration, FxSystem*, int16_t life) {
    // The start position is read from the emitter's matrix, so the spawner must have filled that
    // in before calling this.
    p->position = {int16_t(emitter->matrix.t[0]), int16_t(emitter->matrix.t[1]),
                   int16_t(emitter->matrix.t[2])};
    fxCopyPolygonVertices(p, vertices, polygon);
    const Model* model = object != nullptr ? objectModel(object) : nullptr;
    if (object != nullptr && (object->flags & OBJ_SCRIPT_TEX_FRAME))
        fxMaterialFromFrame(p, polygon, model, object);
    else
        fxAttachToSegment(p, polygon, model);
    p->update = update != nullptr ? update : fxUpdateBallistic;
    p->owner = emitter;
    const int16_t* v = p->vertices[0];
    SVector vel;
    // Pieces fly apart at a quarter of vertex 0's offset from the origin per frame: x 120 with an
    // origin at 40 gives (120 - 40) >> 2 = 20. Without an origin the segment's own zero point is
    // the centre, and the upward lift is added only when no velocity is given either.
    if (origin != nullptr) {
        vel = {int16_t((v[0] - origin->x) >> 2), int16_t((v[1] - origin->y) >> 2),
               int16_t((v[2] - origin->z) >> 2)};
        if (velocity != nullptr) addTo(vel, *velocity);
    } else if (velocity != nullptr) {
        vel = {int16_t(v[0] >> 2), int16_t(v[1] >> 2), int16_t(v[2] >> 2)};
        addTo(vel, *velocity);
    } else {
        vel = {int16_t(v[0] >> 2), int16_t(v[1] >> 2), int16_t((v[2] >> 2) + kFromSegmentLift)};
    }
    p->velocity = vel;
    p->acceleration = acceleration != nullptr ? *acceleration : SVector{0, 0, kDefaultGravity};
    p->life = life;
}

namespace {

// The spawn shared by the shard spawners: an emitter (given or new) and a particle, set up by the init
// operation over the model's vertices and linked; null when either pool is empty.
FxParticle* spawnShard(const Model* model, Object* object, const ModelPolygon* polygon,
                       const SVector* position, const SVector* velocity, const SVector* acceleration,
                       FxSystem* fx, FxParticleInitFn init, FxParticleUpdateFn update, FxEmitter* emitter,
                       int16_t life) {
    if (emitter == nullptr) emitter = fxAllocEmitter(fx);
    FxParticle* p = fxAllocParticle(fx);
    if (emitter == nullptr || p == nullptr) {
        // Only the particle needs returning by hand. A newly taken emitter is already active and
        // is collected by the next fxProcessAll.
        giveBack(p, fx);
        return nullptr;
    }
    (init != nullptr ? init : fxInitShard)(p, update, emitter, object, polygon, model->vertices(), position,
                                           velocity, acceleration, fx, life);
    fxLinkParticle(p, fx);
    return p;
}

} // namespace

// Passing an emitter lets several shards share one matrix and so one orientation; null takes a new
// emitter.
FxParticle* fxSpawnShardWith(const Model* model, const ModelPolygon* polygon, const SVector* position,
                             const SVector* velocity, const SVector* acceleration, FxSystem* fx,
                             FxParticleInitFn init, FxParticleUpdateFn update, FxEmitter* emitter,
                             int16_t life) {
    return spawnShard(model, nullptr, polygon, position, velocity, acceleration, fx, init, update, emitter,
                      life);
}

FxParticle* fxSpawnShard(const Model* model, const ModelPolygon* polygon, const SVector* position,
                         const SVector* velocity, const SVector* acceleration, FxSystem* fx,
                         FxParticleInitFn init, FxParticleUpdateFn update, int16_t life) {
    return spawnShard(model, nullptr, polygon, position, velocity, acceleration, fx, init, update, nullptr,
                      life);
}

FxParticle* fxSpawnShardFromObject(Object* object, const ModelPolygon* polygon, const SVector* position,
                                   const SVector* velocity, const SVector* acceleration, FxSystem* fx,
                                   FxParticleInitFn init, FxParticleUpdateFn update, int16_t life) {
    const Model* model = objectModel(object);
    if (model == nullptr) return nullptr;
    return spawnShard(model, object, polygon, position, velocity, acceleration, fx, init, update, nullptr,
                      life);
}

void fxSpawnFromObjectModel(Object* object, const SVector* origin, const SVector* velocityAdd,
                            const SVector* acceleration, FxSystem* fx, FxParticleInitFn init,
                            FxParticleUpdateFn update, uint32_t options) {
    const Model* model = objectModel(object);
    if (model == nullptr || object->prevSegmentXforms == nullptr || model->segmentCount() == 0) return;
    // Polygons are dealt to the segments in equal runs by index. With 50 polygons and 8 segments a
    // run is 50 / 8 + 1 = 7, and polygon 49 falls in record 7. The added 1 keeps the record below
    // the segment count and the divisor above zero.
    const uint32_t per = model->polygonCount() / model->segmentCount() + 1;
    FxEmitter* ring[kSpinRing] = {};
    int slot = 0;
    uint32_t record = 0;
    FxEmitter* emitter = fxAllocEmitter(fx);
    if (emitter == nullptr) return;
    emitter->matrix = object->prevSegmentXforms[0];
    for (uint32_t i = 0; i < model->polygonCount(); ++i) {
        if (i != 0 && i % per == 0) {
            record += 1;
            emitter = fxAllocEmitter(fx);
            if (emitter == nullptr) return;
            emitter->matrix = object->prevSegmentXforms[record];
        }
        FxParticle* p = fxAllocParticle(fx);
        // An empty pool ends the spawning here; the pieces already linked stay alive.
        if (p == nullptr) return;
        (init != nullptr ? init : fxInitFromSegment)(p, update, emitter, object, modelPolygon(model, i),
                                                     model->vertices(), origin, velocityAdd, acceleration, fx,
                                                     30);
        fxLinkParticle(p, fx);
        // Spin turns the emitter's matrix itself, so pieces sharing one would tumble together. The
        // following pieces therefore go round a ring of 20 emitters. A reused emitter is set back
        // to the current segment's matrix, which also resets the orientation of earlier pieces on
        // it.
        if (options & FX_SPAWN_SPIN) {
            fxRandomSpin(p);
            if (ring[slot] == nullptr) ring[slot] = fxAllocEmitter(fx);
            if (ring[slot] == nullptr) return;
            emitter = ring[slot];
            emitter->matrix = object->prevSegmentXforms[record];
            slot = (slot + 1) % kSpinRing;
        }
    }
}

void fxSpawnFromObjectModelDefault(Object* object, const SVector* origin, const SVector* velocityAdd,
                                   const SVector* acceleration, FxSystem* fx, FxParticleInitFn init,
                                   FxParticleUpdateFn update) {
    fxSpawnFromObjectModel(object, origin, velocityAdd, acceleration, fx, init, update, 0);
}

void fxSpawnModelBurst(Object* object, const int16_t corners[4][2], FxSystem* fx, FxParticle** first,
                       FxParticle** second) {
    *first = *second = nullptr;
    // The probe line runs from 4096 units below the object up to its position. The probe gets
    // `from` by address, and the blob is later placed at what it holds then.
    SVector from{object->pos.x, object->pos.y, int16_t(object->pos.z - kBurstProbeDepth)};
    SVector to = object->pos;
    CollisionProbe probe{};
    probe.from = &from;
    probe.to = &to;
    probe.flags = kBurstProbeFlags;
    probe.owner = object;
    object->flags |= OBJ_PROBING;
    if (gRenderServices.collisionProbe != nullptr) gRenderServices.collisionProbe(&probe, gGameState);
    object->flags &= ~uint32_t(OBJ_PROBING);
    // Steep ground gets no blob. The limit also keeps the normal's z positive, as it divides the
    // corner heights below.
    if (probe.state != CONTACT_TERRAIN || probe.normal.z < kBurstMinNormalZ) return;
    const int32_t n[3] = {probe.normal.x, probe.normal.y, probe.normal.z};
    int16_t c[4][3];
    for (int k = 0; k < 4; ++k) {
        c[k][0] = corners[k][0];
        c[k][1] = corners[k][1];
        // Lays each corner on the plane through the contact point: with a normal of (1024, 0,
        // 3072), a corner at x 30 gets the height -(1024 x 30) / 3072 = -10.
        c[k][2] = int16_t(-(n[0] * corners[k][0] + n[1] * corners[k][1]) / n[2]);
    }
    FxEmitter* e = fxAllocEmitter(fx);
    if (e == nullptr) return;
    // The corners are already along the world axes, and fxUpdateHold does not turn the emitter, so
    // the blob keeps lying on the slope.
    matrixIdentity(e->matrix.m);
    e->matrix.t[0] = e->matrix.t[1] = e->matrix.t[2] = 0;
    FxParticle* a = fxAllocParticle(fx);
    FxParticle* b = fxAllocParticle(fx);
    if (a == nullptr || b == nullptr) {
        for (FxParticle* p : {a, b})
            giveBack(p, fx);
        return;
    }
    const ObjectDef* shadow = SpawnTable[kShadow2Row].def;
    const Model* shadowModel = nullptr;
    if (shadow != nullptr && shadow->modelTable() != 0) {
        const Addr32 m = rd32(bytesAt(shadow->modelTable(), 4));
        if (m != 0) shadowModel = ptr32<const Model>(m);
    }
    // An untextured shadow model has no material to lend: the blob is drawn flat then.
    const bool texturedBurst = shadowModel != nullptr && shadowModel->polygonCount() >= 2 &&
                               (modelPolygon(shadowModel, 0)->flags() & POLY_TEXTURED) &&
                               (modelPolygon(shadowModel, 1)->flags() & POLY_TEXTURED);
    // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must be given
    // in order around the edge.
    const int order[2][3] = {{0, 1, 2}, {2, 3, 0}};
    FxParticle* made[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        FxParticle* p = made[i];
        for (int k = 0; k < 3; ++k) {
            std::copy(c[order[i][k]], c[order[i][k]] + 3, p->vertices[k]);
            p->vertices[k][3] = 0;
        }
        p->position = from;
        p->life = 1;
        p->update = fxUpdateHold;
        p->owner = e;
        // A blob never moves, so its follow word is free to name the object it lies under: the
        // object's removal gives the pair back through that mark (fxReleaseHandle).
        p->followObject = object;
        if (texturedBurst) {
            p->flags |= FXP_TEXTURED;
            p->material = modelPolygon(shadowModel, uint32_t(i))->word();
            p->packetWord = kBurstTexturedWord;
        } else {
            p->packetWord = kBurstFlatWord;
        }
        fxLinkParticle(p, fx);
    }
    *first = a;
    *second = b;
}

void fxDrawAll(FxSystem* fx, GameState* gs, OrderingTable* table) {
    const MatrixRecord* view = gs->camera->viewMatrix;
    PrimBuffer* buffer = gs->primBuffer;
    Addr32 cursor = buffer->cursor;
    // Stops once the largest packet might not fit; the remaining particles are not drawn in this
    // frame.
    for (FxParticle* p = fxFirst(fx); p != nullptr && cursor + kPacketRoom < buffer->end;) {
        FxParticle* next = fxNext(p);
        if (isDead(p)) {
            p = next;
            continue;
        }
        // Followers are placed again here, so they sit on the segment's latest transform. Their
        // life also counts down in this call.
        if (p->flags & FXP_FOLLOW) {
            // A particle freed here is on the free list now: go on from its old successor.
            fxUpdateParticle(p, fx);
            if (isDead(p)) {
                p = next;
                continue;
            }
        }
        FxEmitter* e = p->owner;
        if (e == nullptr) { // detached from its emitter: nothing places it any more
            p = next;
            continue;
        }
        // The emitter may serve several particles, so its translation is replaced for each one
        // just before its matrix is loaded.
        e->matrix.t[0] = p->position.x;
        e->matrix.t[1] = p->position.y;
        e->matrix.t[2] = p->position.z;
        loadComposed(view, &e->matrix);
        R.v0 = drawnVertex(p, 0);
        R.v1 = drawnVertex(p, 1);
        R.v2 = drawnVertex(p, 2);
        transformRotTransPers3();
        uint8_t* out = ptr32<uint8_t>(cursor, kPacketRoom);
        int32_t depth = 0;
        const uint32_t size = writePacket(p, out, &depth);
        // The cursor moves only past a packet that was really written; after a rejected particle
        // the next one uses the same bytes.
        if (size != 0) {
            wr32(out + prim::kSize, size);
            wr32(out + prim::kColour, p->packetWord);
            linkPacket(orderingEntry(table, depth), cursor);
            buffer->count += 1;
            cursor += size;
        }
        p->flags &= uint16_t(~FXP_SCALED);
        p = next;
    }
    // The cursor is stored back only at the end, so nothing called inside the loop may take space
    // from this buffer.
    buffer->cursor = cursor;
}
