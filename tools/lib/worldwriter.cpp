/*
 * Lays out the render side of a level image: vertices, materials, polygons, the node tree, fog,
 * background models and animation tables. Most functions reserve a block with place(), fill it at
 * fixed field offsets and return its image offset, which the caller passes on to whatever points
 * at it. Referenced records are thus generally written before those that refer to them.
 * writeWorldMesh joins the parts into one world tree, and the two demo worlds generate a mesh,
 * pass it through that function and hook the result into the level header. writeCameraView stands
 * apart and fills runtime structures instead of an image.
 */
#include "tools/lib/worldwriter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/camera/camerastate.h"
#include "game/render/fogtable.h"
#include "game/render/levelanim.h"
#include "game/render/matrixrecord.h"
#include "game/render/worldtree.h"
#include "tools/lib/texturewriter.h"

namespace {

using namespace world;

void putSphere(ImageWriter& w, uint32_t at, WorldSphere s) {
    w.putI16(at + kNodeCentre, s.x);
    w.putI16(at + kNodeCentre + 2, s.y);
    w.putI16(at + kNodeCentre + 4, s.z);
    w.put16(at + kNodeRadius, s.radius);
}

// Offset 0 means no target: no pointer is written and the field keeps what place() left in it.
void pointerOrNull(ImageWriter& w, uint32_t at, uint32_t target) {
    if (target != 0) w.pointer(at, target);
}

// The limits start inside out so that the first add sets both. A box to which nothing was added
// has its centre at 0.
struct Bounds {
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    void add(double x, double y, double z, double r = 0) {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k] - r);
            hi[k] = std::max(hi[k], p[k] + r);
        }
    }
    double centre(int k) const { return std::round((lo[k] + hi[k]) / 2); }
};

// The node tree over leaves [first, last) of `order`; returns the node's offset and its sphere.
struct Built {
    // The sphere travels with the node offset so that a parent's sphere can be computed without
    // reading the image back.
    uint32_t node;
    WorldSphere sphere;
};

// The box gives only the centre; the radius is measured from that centre to the far side of each
// part. Points at x = 0 and x = 100 give centre 50 and radius 51.
WorldSphere sphereAround(const Bounds& b, const std::vector<WorldSphere>& parts) {
    WorldSphere s{int16_t(b.centre(0)), int16_t(b.centre(1)), int16_t(b.centre(2)), 0};
    double r = 0;
    for (const WorldSphere& p : parts)
        r = std::max(r, std::hypot(p.x - s.x, p.y - s.y, p.z - s.z) + p.radius);
    // Rounding up and adding 1 leaves a margin around the parts; the cap is the largest value the
    // 16-bit field holds.
    s.radius = uint16_t(std::min(65535.0, std::ceil(r) + 1));
    return s;
}

// Splits the leaves at the median of their widest axis, builds each half and then writes the node
// above them, so that both child offsets are known by then. It reorders `leaves` in place. The
// range must hold at least one leaf.
Built buildTree(ImageWriter& w, std::vector<Built>& leaves, size_t first, size_t last) {
    // A single leaf stands for itself without a node, so a mesh of one leaf has that leaf as its
    // root.
    if (last - first == 1) return leaves[first];
    Bounds b;
    for (size_t i = first; i < last; ++i)
        b.add(leaves[i].sphere.x, leaves[i].sphere.y, leaves[i].sphere.z);
    // Centres alone decide the axis. The strict comparison keeps the earlier axis on a tie, x
    // before y before z.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (b.hi[k] - b.lo[k] > b.hi[axis] - b.lo[axis]) axis = k;
    auto coord = [axis](const Built& l) {
        return axis == 0 ? l.sphere.x : axis == 1 ? l.sphere.y : l.sphere.z;
    };
    std::sort(leaves.begin() + long(first), leaves.begin() + long(last),
              [&](const Built& p, const Built& q) { return coord(p) < coord(q); });
    // With an odd count the front half gets the extra leaf: 5 leaves split into 2 and 3. Larger
    // coordinates go to the front.
    const size_t mid = first + (last - first) / 2;
    // The plane runs halfway between the two halves' nearest centres, so that leaves of equal size side by
    // side are split at their common face: a point then lies on the side of the leaf that holds it, as
    // the collision queries, which follow one side of a plane, need.
    const int16_t split = int16_t((int32_t(coord(leaves[mid - 1])) + coord(leaves[mid])) / 2);
    // The split had to be read before these calls, since each of them sorts its own half again,
    // perhaps along another axis.
    const Built back = buildTree(w, leaves, first, mid);
    const Built front = buildTree(w, leaves, mid, last);
    // The children's radii now count too, so the centre is that of the whole extent and not just
    // of the centres.
    Bounds all;
    all.add(back.sphere.x, back.sphere.y, back.sphere.z, back.sphere.radius);
    all.add(front.sphere.x, front.sphere.y, front.sphere.z, front.sphere.radius);
    const WorldSphere s = sphereAround(all, {back.sphere, front.sphere});
    int16_t normal[3] = {0, 0, 0};
    // 4096 is 1.0 in the 12-bit fixed point used here. The normal points toward larger
    // coordinates, matching the front child, and `split` is then the plane's distance along the
    // axis.
    normal[axis] = 4096;
    return {writeTreeNode(w, s, normal, split, front.node, back.node), s};
}

} // namespace

// Polygons name vertices by their index in this block, so the order of the input must be kept.
uint32_t writeWorldVertices(ImageWriter& w, const std::vector<WorldVertexSpec>& vertices) {
    const uint32_t at = w.place(uint32_t(vertices.size()) * kVertexBytes);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const WorldVertexSpec& v = vertices[i];
        const uint32_t p = at + uint32_t(i) * kVertexBytes;
        w.putI16(p, v.x);
        w.putI16(p + 2, v.y);
        w.putI16(p + 4, v.z);
        // Red sits in the lowest byte and the flags in the highest: r 1, g 2, b 3, flags 4 make
        // 0x04030201.
        w.put32(p + kVertexColour,
                uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.flags) << 24);
    }
    return at;
}

// Each of the first three words holds one corner's texture coordinates in its low half and an
// unrelated value in its high half. With uv[1] = (255, 0) and texture 2 the second word is
// 0x000200FF. The colour word follows.
uint32_t writeMaterial(ImageWriter& w, const MaterialSpec& m) {
    const uint32_t at = w.place(kMaterialBytes);
    // The cast to uint8_t keeps a negative bias within its own byte: -1 becomes 0xFF there and
    // sets no higher bits.
    const uint32_t upper[3] = {m.upperA, m.texture, uint32_t(m.thirdC) | uint32_t(uint8_t(m.depthBias)) << 8};
    for (int k = 0; k < 3; ++k)
        w.put32(at + 4 * k, uint32_t(m.uv[k][0]) | uint32_t(m.uv[k][1]) << 8 | upper[k] << 16);
    w.put32(at + 12, m.colour);
    return at;
}

uint32_t writeWorldPolygons(ImageWriter& w, const std::vector<WorldPolygonSpec>& polygons) {
    const uint32_t at = w.place(uint32_t(polygons.size()) * kPolygonBytes);
    for (size_t i = 0; i < polygons.size(); ++i) {
        const WorldPolygonSpec& p = polygons[i];
        const uint32_t q = at + uint32_t(i) * kPolygonBytes;
        w.put16(q + kPolyA, p.a);
        w.put16(q + kPolyB, p.b);
        w.put16(q + kPolyC, p.c);
        w.put16(q + kPolyFlags, p.flags);
        // This uses pointer and not pointerOrNull, so a polygon must name a material that has been
        // placed.
        w.pointer(q + kPolyMaterial, p.material);
    }
    return at;
}

// The sphere is taken as given. It should enclose the polygons, as buildTree derives the parents'
// spheres from it.
uint32_t writeWorldLeaf(ImageWriter& w, WorldSphere s, uint32_t polygons, int16_t count) {
    const uint32_t at = w.place(kNodeBytes);
    putSphere(w, at, s);
    pointerOrNull(w, at + kLeafPolygons, polygons);
    w.putI16(at + kLeafPolyCount, count);
    w.put16(at + kNodeFlags, NODE_DRAW_LEAF);
    return at;
}

// The children must be placed first, and a child of 0 is left out. The normal is in units of 4096,
// while `d` is in plain world units.
uint32_t writeTreeNode(ImageWriter& w, WorldSphere s, const int16_t normal[3], int32_t d, uint32_t front,
                       uint32_t back) {
    const uint32_t at = w.place(kNodeBytes);
    putSphere(w, at, s);
    for (int k = 0; k < 3; ++k)
        w.putI16(at + kNodeNormal + 2 * k, normal[k]);
    w.put16(at + kNodeFlags, NODE_INTERNAL);
    w.putI32(at + kNodePlaneD, d);
    pointerOrNull(w, at + kNodeFront, front);
    pointerOrNull(w, at + kNodeBack, back);
    return at;
}

uint32_t writeInstanceLeaf(ImageWriter& w, WorldSphere s, const std::vector<uint32_t>& placements,
                           const std::vector<uint32_t>& lights) {
    // An empty list takes no space and yields 0, which pointerOrNull then leaves unwritten beside
    // a count of 0.
    auto list = [&w](const std::vector<uint32_t>& items) -> uint32_t {
        if (items.empty()) return 0;
        const uint32_t at = w.place(uint32_t(items.size()) * 4);
        for (size_t i = 0; i < items.size(); ++i)
            w.pointer(at + uint32_t(i) * 4, items[i]);
        return at;
    };
    // Both lists are placed before the node so that their offsets are ready when its fields are
    // filled.
    const uint32_t plist = list(placements), llist = list(lights);
    const uint32_t at = w.place(kNodeBytes);
    putSphere(w, at, s);
    pointerOrNull(w, at + kLeafPlacements, plist);
    w.putI16(at + kLeafPlacementCount, int16_t(placements.size()));
    pointerOrNull(w, at + kLeafLights, llist);
    w.putI16(at + kLeafLightCount, int16_t(lights.size()));
    return at;
}

// A level can have a draw tree, an instance tree or both; an offset of 0 leaves that part out.
uint32_t writeWorldTree(ImageWriter& w, uint32_t drawRoot, uint32_t vertices, uint32_t instanceRoot) {
    const uint32_t at = w.place(kWorldTreeBytes);
    pointerOrNull(w, at + kDrawRoot, drawRoot);
    pointerOrNull(w, at + kVertices, vertices);
    pointerOrNull(w, at + kInstanceRoot, instanceRoot);
    return at;
}

uint32_t writeWorldMesh(ImageWriter& w, const WorldMesh& mesh, uint32_t instanceRoot) {
    const uint32_t vertices = writeWorldVertices(w, mesh.vertices);
    std::vector<Built> leaves;
    for (const std::vector<WorldPolygonSpec>& polys : mesh.leaves) {
        Bounds b;
        // at() throws std::out_of_range for a bad vertex index here, which lets the next loop
        // index without a check.
        for (const WorldPolygonSpec& p : polys)
            for (const uint16_t i : {p.a, p.b, p.c})
                b.add(mesh.vertices.at(i).x, mesh.vertices.at(i).y, mesh.vertices.at(i).z);
        // Corners enter as spheres of radius 0, so the same function serves for points and for
        // child nodes. A shared vertex is repeated, which does not change the radius.
        std::vector<WorldSphere> points;
        for (const WorldPolygonSpec& p : polys)
            for (const uint16_t i : {p.a, p.b, p.c})
                points.push_back({mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, 0});
        const WorldSphere s = sphereAround(b, points);
        const uint32_t array = writeWorldPolygons(w, polys);
        leaves.push_back({writeWorldLeaf(w, s, array, int16_t(polys.size())), s});
    }
    // A mesh without leaves has root 0, and its draw root stays unwritten; buildTree cannot take
    // an empty range.
    const uint32_t root = leaves.empty() ? 0 : buildTree(w, leaves, 0, leaves.size()).node;
    return writeWorldTree(w, root, vertices, instanceRoot);
}

void writeLevelFog(ImageWriter& w, uint32_t header, uint16_t nearDist, uint16_t farDist, int16_t cueWord,
                   const uint8_t farColour[3]) {
    for (int k = 0; k < 3; ++k)
        w.put8(header + fogfield::kFarColour + k, farColour[k]);
    w.put16(header + fogfield::kFogFar, farDist);
    w.put16(header + fogfield::kFogNear, nearDist);
    w.putI16(header + fogfield::kCueDepth, cueWord);
    // Only reserves the table, 2 bytes an entry, and points the header at it; the entries are not
    // computed here.
    w.pointer(header + fogfield::kFogTable, w.place(kFogTableEntries * 2));
}

void writeBackgroundModels(ImageWriter& w, uint32_t header, const std::vector<BgModelSpec>& models) {
    // The model records are reserved in one block before their vertices and triangles, so they
    // stay contiguous and can be reached by index.
    const uint32_t array = w.place(uint32_t(models.size()) * kBgBytes);
    for (size_t i = 0; i < models.size(); ++i) {
        const BgModelSpec& m = models[i];
        const uint32_t at = array + uint32_t(i) * kBgBytes;
        const uint32_t vertices = w.place(uint32_t(m.vertices.size()) * kBgVertexBytes);
        for (size_t v = 0; v < m.vertices.size(); ++v)
            for (int k = 0; k < 3; ++k)
                w.putI16(vertices + uint32_t(v) * kBgVertexBytes + 2 * k, m.vertices[v][k]);
        const uint32_t tris = w.place(uint32_t(m.triangles.size()) * kBgTriBytes);
        for (size_t t = 0; t < m.triangles.size(); ++t) {
            const BgTriangleSpec& s = m.triangles[t];
            const uint32_t q = tris + uint32_t(t) * kBgTriBytes;
            w.put16(q, s.a);
            w.put16(q + 2, s.b);
            w.put16(q + 4, s.c);
            // An untextured triangle gets no texture block, and its pointer field is not written.
            if (!s.textured) continue;
            // Each textured triangle has a block of its own with three words. The triangle array
            // was reserved whole above, so these blocks do not break it up.
            const uint32_t words = w.place(12);
            for (int k = 0; k < 3; ++k)
                w.put32(words + 4 * k, s.tex[k]);
            w.pointer(q + kBgTriTexture, words);
        }
        w.putI16(at + kBgFlags, m.flags);
        w.putI16(at + kBgTriCount, int16_t(m.triangles.size()));
        w.pointer(at + kBgVertices, vertices);
        w.pointer(at + kBgTriangles, tris);
        w.putI16(at + kBgCentre, m.sphere.x);
        w.putI16(at + kBgCentre + 2, m.sphere.y);
        w.putI16(at + kBgCentre + 4, m.sphere.z);
        w.putI16(at + kBgRadius, int16_t(m.sphere.radius));
    }
    w.put32(header + kLevelBgCount, uint32_t(models.size()));
    w.pointer(header + kLevelBgModels, array);
}

// Writes the animation records as one array, each with its own keys, targets and blends placed
// behind it. The vertices and other records they point at are given as image offsets and must
// already be placed. The array's offset is returned so that a caller can work out the address of a
// single record.
uint32_t writeVertexAnims(ImageWriter& w, uint32_t header, const std::vector<VertexAnimSpec>& anims) {
    using namespace vertexanim;
    const uint32_t array = w.place(uint32_t(anims.size()) * kBytes);
    for (size_t i = 0; i < anims.size(); ++i) {
        const VertexAnimSpec& a = anims[i];
        const uint32_t at = array + uint32_t(i) * kBytes;
        w.put32(at + kFlags, a.flags);
        w.putI16(at + kSphere, a.sphere.x);
        w.putI16(at + kSphere + 2, a.sphere.y);
        w.putI16(at + kSphere + 4, a.sphere.z);
        w.put16(at + kSphere + 6, a.sphere.radius);
        w.putI32(at + kFrameCount, int32_t(a.keys.size()));
        // A key is three 16-bit values, 6 bytes; the frame count above is simply the number of
        // keys.
        const uint32_t keys = w.place(uint32_t(a.keys.size()) * 6);
        for (size_t k = 0; k < a.keys.size(); ++k)
            for (int c = 0; c < 3; ++c)
                w.putI16(keys + uint32_t(k) * 6 + 2 * c, a.keys[k][c]);
        w.pointer(at + kKeys, keys);
        w.putI32(at + kTargetCount, int32_t(a.targets.size()));
        const uint32_t targets = w.place(uint32_t(a.targets.size()) * kTargetBytes);
        for (size_t t = 0; t < a.targets.size(); ++t) {
            // A target is a 4-byte vertex pointer, three 16-bit base coordinates at 4, 6 and 8,
            // and the phase at 10.
            const uint32_t q = targets + uint32_t(t) * kTargetBytes;
            w.pointer(q, a.targets[t].vertex);
            for (int c = 0; c < 3; ++c)
                w.putI16(q + 4 + 2 * c, a.targets[t].base[c]);
            w.putI16(q + 10, a.targets[t].phase);
        }
        w.pointer(at + kTargets, targets);
        w.putI32(at + kBlendCount, int32_t(a.blends.size()));
        const uint32_t blends = w.place(uint32_t(a.blends.size()) * kBlendBytes);
        for (size_t b = 0; b < a.blends.size(); ++b) {
            // A blend is three pointers at 0, 4 and 8, followed by the weight at 12.
            const uint32_t q = blends + uint32_t(b) * kBlendBytes;
            w.pointer(q, a.blends[b].target);
            w.pointer(q + 4, a.blends[b].a);
            w.pointer(q + 8, a.blends[b].b);
            w.putI32(q + 12, a.blends[b].weight);
        }
        w.pointer(at + kBlends, blends);
    }
    w.put32(header + kLevelCount, uint32_t(anims.size()));
    w.pointer(header + kLevelArray, array);
    return array;
}

// The table holds a count and one pointer per entry, because entries differ in length with their
// number of frames and cannot be indexed directly.
uint32_t writeTextureAnimTable(ImageWriter& w, const std::vector<TextureAnimSpec>& entries) {
    using namespace texanim;
    const uint32_t table = w.place(4 + 4 * uint32_t(entries.size()));
    w.put32(table, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const TextureAnimSpec& e = entries[i];
        const uint32_t at = w.place(kFrames + uint32_t(e.frames.size()) * kFrameBytes);
        w.put32(at + kTarget, e.target);
        w.put32(at + kRows, e.rows);
        w.put32(at + kRowBase, e.rowBase);
        w.put32(at + kFrameCount, uint32_t(e.frames.size()));
        w.put32(at + kPeriod, e.period);
        // Target, source and offset are written as plain words, so they are not relocated with the
        // image; only the table's pointers to the entries are.
        for (size_t f = 0; f < e.frames.size(); ++f) {
            w.put32(at + kFrames + uint32_t(f) * kFrameBytes, e.frames[f].source);
            w.put32(at + kFrames + uint32_t(f) * kFrameBytes + 4, e.frames[f].offset);
        }
        w.pointer(table + 4 + 4 * uint32_t(i), at);
    }
    return table;
}

// Unlike the texture table, the entries sit in the table itself, 12 bytes each: block pointer,
// frame count and period. Only the coordinate blocks have varying length and are placed apart.
uint32_t writeUVAnimTable(ImageWriter& w, const std::vector<UVAnimSpec>& entries) {
    const uint32_t table = w.place(4 + 12 * uint32_t(entries.size()));
    w.put32(table, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const UVAnimSpec& e = entries[i];
        const uint32_t at = table + 4 + 12 * uint32_t(i);
        // The first 16-byte slot holds the entry's own block and the frames follow it, so 3 frames
        // take 64 bytes. The count stored below leaves that first slot out.
        const uint32_t block = w.place(16 * (1 + uint32_t(e.frames.size())));
        // The bound is inclusive because slot 0 is not a frame: frame f - 1 goes to slot f.
        for (size_t f = 0; f <= e.frames.size(); ++f)
            for (int k = 0; k < 4; ++k)
                w.put32(block + 16 * uint32_t(f) + 4 * k, f == 0 ? e.block[k] : e.frames[f - 1][k]);
        w.pointer(at, block);
        w.put32(at + 4, uint32_t(e.frames.size()));
        w.put32(at + 8, e.period);
    }
    return table;
}

// Derives the view matrix, the clip planes and their offsets from a position and two angles, where
// 4096 is a full turn. Heading 0 with pitch 0 looks along -y, heading 1024 looks along +x, and a
// positive pitch below a quarter turn tilts the view down. The camera keeps a pointer to `view`,
// so that record must live as long as the camera uses it.
void writeCameraView(CameraState* camera, MatrixRecord* view, const int16_t position[3], int32_t heading,
                     int32_t pitch) {
    const double turn = 2 * M_PI / 4096;
    const double h = heading * turn, p = pitch * turn;
    const double f[3] = {std::sin(h) * std::cos(p), -std::cos(h) * std::cos(p), -std::sin(p)};
    // The horizontal length of forward is |cos p|. Dividing by it makes `right` a unit vector, so
    // the pitch has to stay away from a quarter turn, where this length vanishes.
    const double rl = std::hypot(f[1], f[0]);
    const double r[3] = {f[1] / rl, -f[0] / rl, 0};
    // down = forward x right
    const double d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const double* rows[3] = {r, d, f};
    // Scales 1.0 to 4096 and clamps before the conversion, so that the result fits in 16 bits.
    auto fixed = [](double v) { return int16_t(std::lround(std::clamp(v * 4096, -32768.0, 32767.0))); };
    // The row is scaled by 4096 and the position is not, so the shift brings the sum back to world
    // units: 4096 * 300 >> 12 is 300. The sum is 64-bit since three products can exceed 32 bits.
    auto dot12 = [](const int16_t row[3], const int16_t q[3]) {
        return int32_t((int64_t(row[0]) * q[0] + int64_t(row[1]) * q[1] + int64_t(row[2]) * q[2]) >> 12);
    };
    *view = {};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            view->m[i][k] = fixed(rows[i][k]);
    // Places the camera at the origin of view space. The rounded matrix rows are used, not the
    // doubles, so that the translation matches the rotation actually stored.
    for (int i = 0; i < 3; ++i)
        view->t[i] = -dot12(view->m[i], position);
    // View-space inward normals of the five planes: forward, then left, right, top and bottom edges of
    // the 512 x 384 screen at projection distance 320.
    const double planes[5][3] = {{0, 0, 1}, {320, 0, 256}, {-320, 0, 256}, {0, 320, 192}, {0, -320, 192}};
    *camera = {};
    camera->position = {position[0], position[1], position[2]};
    camera->projection = 320;
    camera->nearDistance = 50;
    camera->farDistance = 12000;
    camera->viewMatrix = view;
    for (int i = 0; i < 5; ++i) {
        // The edge normals are not unit length, (320, 0, 256) being about 409.8 long. That normal
        // gives 0 for a point on the left screen edge, x = -256 at depth 320, and a positive value
        // further in.
        const double len = std::hypot(planes[i][0], planes[i][1], planes[i][2]);
        // The planes fill rows of three-row matrices: 0 to 2 go to the first and 3 and 4 to the
        // second.
        int16_t* row = camera->viewPlanes[i / 3][i % 3];
        // Weighting the three world-space axes by the normal's components turns it from view space
        // to world space.
        for (int k = 0; k < 3; ++k)
            row[k] = fixed((planes[i][0] * r[k] + planes[i][1] * d[k] + planes[i][2] * f[k]) / len);
        // These five planes pass through the camera position, so its distance along each normal is
        // the offset, and points inside have a dot product at or above it.
        camera->planeOffsets[i] = dot12(row, position);
    }
}

namespace {

// The demo worlds' two textures (a chequered floor, a brick wall) and a material for each triangle of
// a tile of each, the texture across the whole tile.
struct DemoWorldMaterials {
    // Image offsets of four material records, named for the triangle of the quad that uses them.
    uint32_t floorLower, floorUpper, wallLower, wallUpper;
};

// Adds the two textures to the pack and writes the materials that name them. The numbers returned
// by the pack go into the materials, so textures added earlier simply shift them.
DemoWorldMaterials demoWorldMaterials(ImageWriter& w, TexturePackWriter& pack) {
    constexpr int32_t kLod32 = 3, kSquare = 3, kRgb565 = 10;
    constexpr int kSide = 32;
    std::vector<Rgba> floor, wall;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Squares of 16 texels give a 2 x 2 chequer on the 32-texel picture, which repeats
            // without a seam from tile to tile.
            const bool dark = ((x / 16) + (y / 16)) & 1;
            floor.push_back(dark ? Rgba{70, 90, 120} : Rgba{200, 190, 160});
            // Courses are 8 texels high with mortar on their first row. Joints lie 16 texels apart
            // and move by 8 in odd courses: x = 0 and 16 in the first, x = 8 and 24 in the second.
            const bool mortar = (y % 8 == 0) || ((x + (y / 8 % 2) * 8) % 16 == 0);
            wall.push_back(mortar ? Rgba{60, 50, 40} : Rgba{170, 80, 50});
        }
    // Equal large and small levels make a texture with a single mip level.
    const uint16_t floorTex = uint16_t(pack.add(makeTexture(kRgb565, kLod32, kLod32, kSquare, floor)));
    const uint16_t wallTex = uint16_t(pack.add(makeTexture(kRgb565, kLod32, kLod32, kSquare, wall)));

    // Both triangles of a tile (demoQuad's p00 p10 p01 and p10 p11 p01), texture across the whole tile.
    // Seen from its front a tile runs counter-clockwise p00, p10, p01: p00 shows at the top right, p10
    // at the top left, p01 at the bottom right, so they take the picture's corners (255, 0), (0, 0) and
    // (255, 255), and p11 (0, 255): the picture reads as drawn, not mirrored.
    MaterialSpec lower, upper;
    lower.uv[0][0] = 255, lower.uv[0][1] = 0, lower.uv[1][0] = 0, lower.uv[1][1] = 0, lower.uv[2][0] = 255,
    lower.uv[2][1] = 255;
    upper.uv[0][0] = 0, upper.uv[0][1] = 0, upper.uv[1][0] = 0, upper.uv[1][1] = 255, upper.uv[2][0] = 255,
    upper.uv[2][1] = 255;
    DemoWorldMaterials m{};
    // Only the texture number changes between the two pairs. writeMaterial puts the values into
    // the image at the call, so the same two specs can be reused.
    lower.texture = upper.texture = floorTex;
    m.floorLower = writeMaterial(w, lower), m.floorUpper = writeMaterial(w, upper);
    lower.texture = upper.texture = wallTex;
    m.wallLower = writeMaterial(w, lower), m.wallUpper = writeMaterial(w, upper);
    return m;
}

// A quad as two triangles p00 p10 p01 and p10 p11 p01: it faces the side from which (p10 - p00) x
// (p01 - p00) points. Seen from there, p00 is its top right corner (the picture's), p10 its top left,
// p01 its bottom right and p11 its bottom left.
void demoQuad(std::vector<WorldPolygonSpec>& leaf, uint16_t p00, uint16_t p10, uint16_t p01, uint16_t p11,
              uint32_t lowerMat, uint32_t upperMat) {
    // The first triangle leaves out p11 and the second p00, which is why each needs a material
    // with coordinates of its own.
    leaf.push_back({p00, p10, p01, 0, lowerMat});
    leaf.push_back({p10, p11, p01, 0, upperMat});
}

// Appends a new vertex on each call, without looking for an equal one, and returns its index. The
// shade is held to 40 to 160 and blue is 10 brighter within the same limits: shade 100 gives (100,
// 100, 110), shade 155 gives (155, 155, 160).
uint16_t demoVertex(WorldMesh& mesh, int x, int y, int z, int shade) {
    const uint8_t c = uint8_t(std::clamp(shade, 40, 160));
    mesh.vertices.push_back(
        {int16_t(x), int16_t(y), int16_t(z), c, c, uint8_t(std::clamp(shade + 10, 40, 160))});
    return uint16_t(mesh.vertices.size() - 1);
}

constexpr uint8_t kDemoFogColour[3] = {90, 100, 120};

} // namespace

// Generates a straight corridor 1024 units wide and 768 high that runs from y = 0 toward -y, with
// a step across it and, for a closed hall, extra rows and two end walls. The 64 basic rows of 256
// units reach y = -16384. Each row adds 40 vertices, 16 for the floor and 24 for the walls, so the
// basic corridor stays well within 16-bit indices.
DemoWorld writeDemoWorld(ImageWriter& w, uint32_t header, TexturePackWriter& pack, bool closedHall) {
    const DemoWorldMaterials mat = demoWorldMaterials(w, pack);
    const uint32_t floorLower = mat.floorLower, floorUpper = mat.floorUpper, wallLower = mat.wallLower,
                   wallUpper = mat.wallUpper;

    constexpr int kTile = 256, kHalfWidth = 512, kHeight = 768, kCorridorRows = 64, kRowsPerLeaf = 4;
    const int kRows = kCorridorRows + (closedHall ? kDemoHallBackRows : 0);
    WorldMesh mesh;
    auto vertex = [&mesh](int x, int y, int z, int shade) { return demoVertex(mesh, x, y, z, shade); };
    const auto quad = demoQuad;
    // Four rows form a leaf, so the basic corridor has 16 leaves laid end to end, which the tree
    // then splits along y.
    for (int row = 0; row < kRows; row += kRowsPerLeaf) {
        std::vector<WorldPolygonSpec> leaf;
        for (int r = row; r < row + kRowsPerLeaf; ++r) {
            // y1 is the edge further along the corridor and the smaller value, which sets the
            // corner order in the quads below.
            const int y0 = -r * kTile, y1 = y0 - kTile;
            // Floor, facing up; brighter down the middle.
            for (int x = -kHalfWidth; x < kHalfWidth; x += kTile) {
                // The shade falls from 150 in the middle to 86 at the walls.
                auto shade = [](int px) { return 150 - std::abs(px) / 8; };
                // Starting at y1 makes the edges run along +x and +y, whose cross product points
                // up. The compiler may evaluate the vertex calls in any order; the numbering then
                // differs, but each index still names its own corner.
                quad(leaf, vertex(x, y1, 0, shade(x)), vertex(x + kTile, y1, 0, shade(x + kTile)),
                     vertex(x, y0, 0, shade(x)), vertex(x + kTile, y0, 0, shade(x + kTile)), floorLower,
                     floorUpper);
            }
            // Walls facing into the corridor, darker toward the top.
            for (int z = 0; z < kHeight; z += kTile) {
                auto shade = [](int pz) { return 130 - pz / 10; };
                // Left wall: the first edge runs along -y and the second down, so the quad faces
                // +x.
                quad(leaf, vertex(-kHalfWidth, y0, z + kTile, shade(z + kTile)),
                     vertex(-kHalfWidth, y1, z + kTile, shade(z + kTile)),
                     vertex(-kHalfWidth, y0, z, shade(z)), vertex(-kHalfWidth, y1, z, shade(z)), wallLower,
                     wallUpper);
                // Right wall: y0 and y1 change places, which turns the face toward -x.
                quad(leaf, vertex(kHalfWidth, y1, z + kTile, shade(z + kTile)),
                     vertex(kHalfWidth, y0, z + kTile, shade(z + kTile)), vertex(kHalfWidth, y1, z, shade(z)),
                     vertex(kHalfWidth, y0, z, shade(z)), wallLower, wallUpper);
            }
        }
        // A step across the corridor ahead of the start: its top, and a riser at each end.
        if (row == kDemoStepRow) {
            // `row` advances by four, so the step appears only if kDemoStepRow is a multiple of 4
            // within the rows. Its top faces up and its risers face outward when kDemoStepFarY is
            // greater than kDemoStepNearY.
            const int yn = kDemoStepNearY, yf = kDemoStepFarY, h = kDemoStepHeight, x = kHalfWidth;
            quad(leaf, vertex(-x, yn, h, 160), vertex(x, yn, h, 160), vertex(-x, yf, h, 160),
                 vertex(x, yf, h, 160), floorLower, floorUpper);
            quad(leaf, vertex(x, yn, h, 120), vertex(-x, yn, h, 120), vertex(x, yn, 0, 90),
                 vertex(-x, yn, 0, 90), wallLower, wallUpper);
            quad(leaf, vertex(-x, yf, h, 120), vertex(x, yf, h, 120), vertex(-x, yf, 0, 90),
                 vertex(x, yf, 0, 90), wallLower, wallUpper);
        }
        // The hall's end walls, facing into it: at y = 0 in the first leaf, at its back in the last.
        if (closedHall && (row == 0 || row + kRowsPerLeaf == kRows)) {
            // The back wall stands at the far edge of the last row. The test above meets the last
            // leaf only if kRows is a multiple of four, so kDemoHallBackRows must be one too.
            const int y = row == 0 ? 0 : -kRows * kTile;
            // The direction in which the tiles run decides the facing: along -x the wall at y = 0
            // faces -y, along +x the back wall faces +y, both into the hall.
            const int step = row == 0 ? -kTile : kTile; // +x along the back wall, -x along the far one
            for (int z = 0; z < kHeight; z += kTile) {
                auto shade = [](int pz) { return 130 - pz / 10; };
                for (int i = 0; i < 2 * kHalfWidth / kTile; ++i) {
                    // Starts at the wall's first corner for its direction, x = 512 or x = -512,
                    // and covers the width in four tiles.
                    const int x = (row == 0 ? kHalfWidth : -kHalfWidth) + i * step;
                    quad(leaf, vertex(x, y, z + kTile, shade(z + kTile)),
                         vertex(x + step, y, z + kTile, shade(z + kTile)), vertex(x, y, z, shade(z)),
                         vertex(x + step, y, z, shade(z)), wallLower, wallUpper);
                }
            }
        }
        mesh.leaves.push_back(std::move(leaf));
    }
    // Nearer fog than the arena's, as the corridor is over 16000 units long and the fog's far
    // distance is 7000.
    writeLevelFog(w, header, 1500, 7000, 0, kDemoFogColour);
    const uint32_t tree = writeWorldMesh(w, mesh);
    // The header points at the world tree record, not at the root node; the vertices are reached
    // through that record as well.
    w.pointer(header + kDrawRoot, tree);
    return {tree, {0, 200, 300}, 0};
}

// Generates a flat square floor around a centre, without walls. As in the corridor, each tile
// brings four vertices of its own and goes through demoQuad.
uint32_t writeDemoArenaWorld(ImageWriter& w, uint32_t header, TexturePackWriter& pack, int16_t centreX,
                             int16_t centreY, int16_t half) {
    const DemoWorldMaterials mat = demoWorldMaterials(w, pack);
    // Tiles twice the corridor's: the arena is wide.
    constexpr int kTile = 512, kRowsPerLeaf = 4;
    // Whole tiles only, and at least one on each side: a half width of 3000 gives 5, so the floor
    // is 10 x 10 tiles and reaches 2560 from the centre.
    const int tiles = std::max(1, int(half) / kTile);
    const int x0 = centreX - tiles * kTile, y0 = centreY - tiles * kTile;
    WorldMesh mesh;
    // Floor tiles facing up, in leaves of four rows; brighter toward the centre.
    for (int row = 0; row < 2 * tiles; row += kRowsPerLeaf) {
        std::vector<WorldPolygonSpec> leaf;
        // The last leaf may be shorter: 10 rows make leaves of 4, 4 and 2.
        for (int r = row; r < std::min(row + kRowsPerLeaf, 2 * tiles); ++r) {
            // Rows advance toward +y here, so the corners are passed with the smaller y first and
            // the quad still faces up.
            const int ya = y0 + r * kTile, yb = ya + kTile;
            for (int c = 0; c < 2 * tiles; ++c) {
                const int xa = x0 + c * kTile, xb = xa + kTile;
                auto shade = [&](int px, int py) {
                    // Brightness drops with the distance along x plus that along y: a corner 2560
                    // away on both axes gets 160 - 85 = 75.
                    return 160 - (std::abs(px - centreX) + std::abs(py - centreY)) / 60;
                };
                demoQuad(leaf, demoVertex(mesh, xa, ya, 0, shade(xa, ya)),
                         demoVertex(mesh, xb, ya, 0, shade(xb, ya)),
                         demoVertex(mesh, xa, yb, 0, shade(xa, yb)),
                         demoVertex(mesh, xb, yb, 0, shade(xb, yb)), mat.floorLower, mat.floorUpper);
            }
        }
        mesh.leaves.push_back(std::move(leaf));
    }
    writeLevelFog(w, header, 3000, 11000, 0, kDemoFogColour);
    const uint32_t tree = writeWorldMesh(w, mesh);
    // As in the corridor, this comes last because the tree's offset exists only once the mesh has
    // been written.
    w.pointer(header + kDrawRoot, tree);
    return tree;
}
