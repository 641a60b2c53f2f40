// Visibility on small synthetic worlds: the frustum sphere test, the near-to-far leaf walk, the
// instance walk (placements handed to the spawn request, lights listed), the sphere walk, background
// models, and malformed trees.
#include <gtest/gtest.h>

#include <vector>

#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/primpacket.h"
#include "game/render/renderlists.h"
#include "game/render/worldtree.h"
#include "tools/lib/arenaimage.h"
#include "support/packetbytes.h"
#include "tools/lib/worldwriter.h"

namespace {

using namespace world;

// As a plane normal with distance 0 it puts y > 0 on the front side, which decides the child a
// leaf hangs from in the trees below.
constexpr int16_t kNormalY[3] = {0, 4096, 0};
constexpr int32_t kNorth = 0;    // looks along -y
constexpr int32_t kSouth = 2048; // looks along +y

struct Scene : PacketScene {
    Scene() {
        transformRegsReset();
        // The margin is a global that the sphere walk test overwrites. Setting it again for each
        // scene keeps one case's value from leaking into the next, whatever order the tests run
        // in.
        collisionMargin = 320;
    }
    // Fills both the camera and its view record. A test has to call it before a walk or a frustum
    // test, because until then both records are all zero.
    void look(int16_t x, int16_t y, int16_t z, int32_t heading, int32_t pitch = 0) {
        const int16_t p[3] = {x, y, z};
        writeCameraView(&camera, &view, p, heading, pitch);
    }
    CameraState camera{};
    MatrixRecord view{};
};

// Two leaves split by the plane y = 0: A on its front (y > 0), B behind it.
struct TwoLeaves {
    ImageWriter w;
    uint32_t leafA, leafB;
    TwoLeaves() {
        w.place(64); // stands in for the level header, so no record sits at offset 0
        // The two leaf spheres span y 700 to 1300 and -1300 to -700, so neither touches the plane.
        // They hold no polygons: the walks under test need only the spheres and the links.
        leafA = writeWorldLeaf(w, {0, 1000, 0, 300}, 0, 0);
        leafB = writeWorldLeaf(w, {0, -1000, 0, 300}, 0, 0);
        // The front child comes first, then the back one. The radius of 2000 encloses both leaf
        // spheres, which reach 1300 at most along y, so culling the root never hides a leaf that
        // is in view.
        const uint32_t root = writeTreeNode(w, {0, 0, 0, 2000}, kNormalY, 0, leafA, leafB);
        writeWorldTree(w, root, 0, 0);
    }
};

// Holds only as long as nothing has been placed in the writer after the tree. A record added later
// would shift the result off the tree.
uint32_t worldTreeOffset(const ImageWriter& w) {
    return w.size() - kWorldTreeBytes; // writeWorldTree places the record last
}

TEST(SphereInFrustum, TouchingAPlaneFromOutsideIsCulled) {
    Scene s;
    s.look(0, 0, 0, kNorth); // forward plane P0 = (0, -1, 0) through the origin; far 12000
    struct Case {
        int16_t y;
        uint16_t radius;
        int32_t visible;
    };
    // Pairs that differ by one unit pin down each edge. At y 100 with radius 100 the sphere just
    // touches the forward plane and is out, at 99 it reaches one unit past it and is in. Likewise
    // -12100 + 100 = -12000 only touches the far distance, while -12099 comes inside. The last
    // case shows that a radius of zero is still visible as a point.
    for (const Case c : {Case{100, 100, 0}, Case{99, 100, 1}, Case{-12100, 100, 0}, Case{-12099, 100, 1},
                         Case{-500, 0, 1}}) {
        EXPECT_EQ(sphereInFrustum({0, c.y, 0, c.radius}, &s.camera), c.visible) << "y " << c.y;
    }
    // Beside the view: the left plane rejects a sphere far to the side at the same depth.
    EXPECT_EQ(sphereInFrustum({-5000, -1000, 0, 100}, &s.camera), 0);
    // The same depth of 1000 mirrored in x, so the opposite side plane has to do the rejecting.
    EXPECT_EQ(sphereInFrustum({5000, -1000, 0, 100}, &s.camera), 0);
}

TEST(BspCollectVisibleLeaves, LeavesComeNearToFar) {
    struct Case {
        int16_t cameraY;
        int32_t heading;
        bool aFirst;
    };
    // The same tree is seen from both sides. From y 3000 leaf A is 2000 away and B 4000, from
    // -3000 it is the reverse. Both stay within the far distance of 12000, so only the order can
    // differ, and it has to follow the camera's side of the plane rather than the order of the
    // children.
    for (const Case c : {Case{3000, kNorth, true}, Case{-3000, kSouth, false}}) {
        Scene s;
        TwoLeaves t;
        const Addr32 image = loadImageInArena(t.w);
        s.look(0, c.cameraY, 0, c.heading);
        VisibleLeafList list{};
        bspCollectVisibleLeaves(image + worldTreeOffset(t.w), &s.camera, &list);
        ASSERT_EQ(list.count, 2u);
        const Addr32 nearLeaf = image + (c.aFirst ? t.leafA : t.leafB);
        const Addr32 farLeaf = image + (c.aFirst ? t.leafB : t.leafA);
        EXPECT_EQ(list.leaves[0], nearLeaf) << "camera y " << c.cameraY;
        EXPECT_EQ(list.leaves[1], farLeaf);
    }
}

TEST(BspCollectVisibleLeaves, DropsNodesOutOfViewWithEverythingBelow) {
    Scene s;
    TwoLeaves t;
    const Addr32 image = loadImageInArena(t.w);
    // The camera at y 200 is inside the root's sphere, so the root stays. Leaf A begins at y 700,
    // 500 behind the camera, and is the one node to be dropped.
    s.look(0, 200, 0, kNorth); // leaf A lies behind the camera
    VisibleLeafList list{};
    // A stale count is planted on purpose: the walk has to start the list over, not append to what
    // it finds.
    list.count = 99;
    bspCollectVisibleLeaves(image + worldTreeOffset(t.w), &s.camera, &list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.leaves[0], image + t.leafB);
}

TEST(BspCollectVisibleLeaves, KeepsTheNearest2048Leaves) {
    Scene s;
    s.look(0, 0, 0, kNorth);
    WorldMesh mesh;
    // Three leaves more than the list can hold, so the walk must stop adding while visible leaves
    // remain.
    constexpr int kLeaves = kVisibleLeafMax + 3;
    for (int i = 0; i < kLeaves; ++i) {
        // Steps of 5 give each leaf its own distance. With a limit of 2048 the last index is 2050
        // and its y is -200 - 10250 = -10450, which still fits int16_t and lies inside the far
        // distance, so leaves are lost to the limit and not to the frustum.
        const int16_t y = int16_t(-200 - 5 * i);
        mesh.vertices.push_back({0, y, 0});
        mesh.vertices.push_back({1, y, 0});
        mesh.vertices.push_back({0, y, 1});
        mesh.leaves.push_back({{uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2), 0, 0}});
    }
    ImageWriter w;
    w.place(64);
    const uint32_t material = writeMaterial(w, {});
    // The leaves were built with material 0 because the offset is known only once the material has
    // been written. It has to be filled in before the mesh is.
    for (auto& leaf : mesh.leaves)
        leaf[0].material = material;
    const uint32_t tree = writeWorldMesh(w, mesh);
    const Addr32 image = loadImageInArena(w);
    VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
    bspCollectVisibleLeaves(image + tree, &s.camera, list);
    ASSERT_EQ(list->count, kVisibleLeafMax);
    // Near to far along -y: every listed leaf is nearer than the next, and the farthest three are out.
    auto leafY = [](Addr32 leaf) { return rdI16(ptr32<uint8_t>(leaf, kNodeBytes) + kNodeCentre + 2); };
    // Strictly falling y also rules out a leaf listed twice.
    for (uint32_t i = 1; i < list->count; ++i)
        ASSERT_GT(leafY(list->leaves[i - 1]), leafY(list->leaves[i])) << i;
    // For a limit of 2048 this is -200 - 5 * 2047 = -10435. Together with the strict order and the
    // full count it leaves no room for a gap: the listed leaves are exactly the nearest ones.
    EXPECT_EQ(leafY(list->leaves[kVisibleLeafMax - 1]), -200 - 5 * (kVisibleLeafMax - 1));
}

// Malformed trees: the walk ends, and validation names the fault.
TEST(WorldTreeValidate, NamesWhatIsWrong) {
    struct Case {
        const char* name;
        // Damages one field of a finished image, given the offsets of its records. It is a plain
        // function pointer, so the lambdas below cannot capture and get everything they need as
        // arguments.
        void (*spoil)(ImageWriter& w, uint32_t root, uint32_t leaf, uint32_t polys);
        // The exact text validation has to return, or null for the tree that is left sound.
        const char* reason;
    };
    const Case cases[] = {
        {"sound", [](ImageWriter&, uint32_t, uint32_t, uint32_t) {}, nullptr},
        {"loop", [](ImageWriter& w, uint32_t root, uint32_t, uint32_t) { w.pointer(root + kNodeBack, root); },
         "tree nodes form a loop"},
        {"child past the image",
         [](ImageWriter& w, uint32_t root, uint32_t, uint32_t) { w.put32(root + kNodeBack, 0x100000); },
         "tree node outside the image"},
        {"polygons past the image",
         [](ImageWriter& w, uint32_t, uint32_t leaf, uint32_t) { w.putI16(leaf + kLeafPolyCount, 30000); },
         "leaf polygons outside the image"},
        {"vertex index past the image",
         [](ImageWriter& w, uint32_t, uint32_t, uint32_t polys) { w.put16(polys + kPolyC, 60000); },
         "polygon vertex outside the image"},
        {"material past the image",
         [](ImageWriter& w, uint32_t, uint32_t, uint32_t polys) { w.put32(polys + kPolyMaterial, 0x100000); },
         "polygon material outside the image"},
    };
    for (const Case& c : cases) {
        Scene s;
        ImageWriter w;
        w.place(64);
        const uint32_t material = writeMaterial(w, {});
        const uint32_t vertices = writeWorldVertices(w, {{0, -500, 0}, {100, -500, 0}, {0, -500, 100}});
        const uint32_t polys = writeWorldPolygons(w, {{0, 1, 2, 0, material}});
        const uint32_t leaf = writeWorldLeaf(w, {0, -500, 0, 200}, polys, 1);
        // The front child is 0, meaning none, so the leaf hangs on the back link alone. The cases
        // that overwrite that link therefore cut the leaf off from the tree.
        const uint32_t root = writeTreeNode(w, {0, 0, 0, 3000}, kNormalY, 0, 0, leaf);
        const uint32_t tree = writeWorldTree(w, root, vertices, 0);
        // The fault goes into the writer's bytes, so it has to come after the last record is
        // written and before the image is loaded.
        c.spoil(w, root, leaf, polys);
        const Addr32 image = w.size() > 0 ? loadImageInArena(w) : 0;
        const char* reason = worldTreeValidate(image + tree, image, w.size());
        if (c.reason == nullptr) {
            EXPECT_EQ(reason, nullptr) << c.name << ": " << reason;
        } else {
            ASSERT_NE(reason, nullptr) << c.name;
            EXPECT_STREQ(reason, c.reason) << c.name;
        }
        // Whatever the fault, the walk ends.
        s.look(0, 1000, 0, kNorth);
        VisibleLeafList* list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
        // The walk runs on the damaged tree whatever validation said. In the loop case the root is
        // its own back child, so a walk without a bound would never return.
        bspCollectVisibleLeaves(image + tree, &s.camera, list);
        // The tree has a single leaf, so more than one entry would mean that the walk listed
        // something twice or took a wrong record for a leaf.
        EXPECT_LE(list->count, 1u) << c.name;
    }
}

// ---- Instance walk ----

struct Spawned {
    Addr32 placement;
    int16_t from[3];
};
// A global, because the spawn hook is a plain function and can carry no test state. InstanceScene
// empties it before each test.
std::vector<Spawned> gSpawned;
void recordSpawn(Addr32 placement, const int16_t position[3]) {
    // The three coordinates are copied, since the hook receives just a pointer and the checks read
    // them after the walk has returned.
    gSpawned.push_back({placement, {position[0], position[1], position[2]}});
}

// A placement record of `def` at (x, y, z) with `flags`.
uint32_t writePlacement(ImageWriter& w, uint32_t def, int16_t x, int16_t y, int16_t z, uint32_t flags) {
    const uint32_t p = w.place(48);
    // With def 0 the type link is left unwritten. That is how a placement without a type is made.
    if (def != 0) w.pointer(p, def);
    w.putI16(p + 16, x);
    w.putI16(p + 18, y);
    w.putI16(p + 20, z);
    w.put32(p + 28, flags);
    return p;
}

// An object type whose first model has bounding radius `radius`.
uint32_t writeTypeWithRadius(ImageWriter& w, int16_t radius) {
    // Records are written from the innermost outward, because a pointer needs the offset of its
    // target. The radius is then found from the type through the word at 12, the first table entry
    // and the model's field at 36.
    const uint32_t model = w.place(44);
    w.putI16(model + 36, radius);
    const uint32_t table = w.place(4);
    w.pointer(table, model);
    const uint32_t def = w.place(52);
    w.pointer(def + 12, table);
    return def;
}

// Only the flags are filled in. The start of the record doubles as its list node, as the parked
// light test shows when it links these records by their own address.
uint32_t writeLight(ImageWriter& w, uint8_t flags) {
    const uint32_t l = w.place(40);
    w.put8(l + kLightFlagsOffset, flags);
    return l;
}

struct InstanceWorld {
    ImageWriter w;
    uint32_t tree = 0;
    std::vector<uint32_t> placements, lights;
    // Passing false writes the same placements and lights but leaves the tree's instance root at
    // 0, so nothing leads to them.
    explicit InstanceWorld(bool withInstances = true) {
        w.place(64);
        const uint32_t def = writeTypeWithRadius(w, 100);
        placements = {
            writePlacement(w, def, 0, -2000, 0, 0),      // in view: handed to the spawn request
            writePlacement(w, def, 0, -2500, 0, 0x8),    // its object exists
            writePlacement(w, def, 0, -3000, 0, 0x80),   // distance-culled
            writePlacement(w, 0, 0, -3500, 0, 0),        // no type
            writePlacement(w, def, 0, 3000, 0, 0),       // behind the camera
            writePlacement(w, def, 0, -120, 0, 0),       // radius reaches past the camera plane: visible
        };
        // The third light already carries LIGHT_LISTED although no list holds it. The walk trusts
        // the flag and passes it over, so the point list ends up with one light, not two.
        lights = {writeLight(w, LIGHT_POINT), writeLight(w, LIGHT_CONE), writeLight(w, LIGHT_POINT | LIGHT_LISTED),
                  writeLight(w, 0)};
        // The sphere spans y -9000 to 7000 and so covers the placement at 3000 behind the camera.
        // That one must be refused by its own test, not because its leaf was culled.
        const uint32_t leaf = writeInstanceLeaf(w, {0, -1000, 0, 8000}, placements, lights);
        tree = writeWorldTree(w, 0, 0, withInstances ? leaf : 0);
    }
};

struct InstanceScene : Scene {
    InstanceScene() {
        gSpawned.clear();
        // The hook is global. The destructor puts the unconnected one back, so tests that run
        // later do not write into gSpawned.
        worldSpawnPlacement = recordSpawn;
        lists = ptr32<RenderLists>(memPackAlloc(sizeof(RenderLists)));
        *lists = {};
        look(0, 0, 0, kNorth);
    }
    ~InstanceScene() { worldSpawnPlacement = worldSpawnPlacementUnconnected; }
    RenderLists* lists;
};

TEST(RenderMarkVisible, HandsPlacementsInViewToTheSpawnRequest) {
    InstanceScene s;
    InstanceWorld iw;
    const Addr32 image = loadImageInArena(iw.w);
    renderMarkVisible(image + iw.tree, &s.camera, s.lists);
    // Of the six placements only the first and the last qualify. The others fall out for an
    // existing object, the distance flag, a missing type and a place behind the camera. Requests
    // arrive in the order of the leaf's placements.
    ASSERT_EQ(gSpawned.size(), 2u);
    EXPECT_EQ(gSpawned[0].placement, image + iw.placements[0]);
    EXPECT_EQ(gSpawned[1].placement, image + iw.placements[5]);
    for (const Spawned& sp : gSpawned)
        EXPECT_EQ(sp.from[0] | sp.from[1] | sp.from[2], 0) << "the camera position goes with the request";
}

TEST(RenderMarkVisible, ListsLightsOfVisibleLeavesOnce) {
    InstanceScene s;
    InstanceWorld iw;
    const Addr32 image = loadImageInArena(iw.w);
    renderMarkVisible(image + iw.tree, &s.camera, s.lists);
    // The first call sets LIGHT_LISTED in each light it links. The second finds the flag and
    // leaves the light alone; linking a node again would corrupt the list.
    renderMarkVisible(image + iw.tree, &s.camera, s.lists); // a second frame adds nothing
    EXPECT_EQ(listCount(&s.lists->pointVisible), 1);
    EXPECT_EQ(listCount(&s.lists->coneVisible), 1);
    EXPECT_EQ(addr32(listFirst(&s.lists->pointVisible)), image + iw.lights[0]);
    EXPECT_EQ(addr32(listFirst(&s.lists->coneVisible)), image + iw.lights[1]);
    // Reads the loaded record, not the writer's copy, since the walk changes the flags in the
    // arena.
    auto flags = [&](int i) { return rd8(ptr32<uint8_t>(image + iw.lights[i], 20) + kLightFlagsOffset); };
    EXPECT_EQ(flags(0), LIGHT_POINT | LIGHT_LISTED);
    EXPECT_EQ(flags(1), LIGHT_CONE | LIGHT_LISTED);
    EXPECT_EQ(flags(3), 0) << "a record of neither kind is left alone";
}

// A light parked while its sphere was out of view may sit in a visible leaf: it moves to the visible
// list and leaves the parked list whole.
TEST(RenderMarkVisible, ParkedLightInAVisibleLeafLeavesTheParkedList) {
    InstanceScene s;
    ImageWriter w;
    w.place(64);
    const uint32_t before = writeLight(w, LIGHT_POINT | LIGHT_PARK);
    const uint32_t parked = writeLight(w, LIGHT_POINT | LIGHT_PARK);
    const uint32_t after = writeLight(w, LIGHT_POINT | LIGHT_PARK);
    // Only the middle light belongs to the visible leaf, so its two neighbours have to stay
    // parked.
    const uint32_t leaf = writeInstanceLeaf(w, {0, -1000, 0, 8000}, {}, {parked});
    const uint32_t tree = writeWorldTree(w, 0, 0, leaf);
    const Addr32 image = loadImageInArena(w);
    // Linking puts a node at the head, so going through them backwards yields the order before,
    // parked, after. Taking out the middle one then requires both neighbours to be joined.
    for (uint32_t l : {after, parked, before})
        listLink(&s.lists->pointParked, ptr32<ListNode>(image + l));
    renderMarkVisible(image + tree, &s.camera, s.lists);
    EXPECT_EQ(addr32(listFirst(&s.lists->pointVisible)), image + parked);
    EXPECT_EQ(listCount(&s.lists->pointVisible), 1);
    ASSERT_EQ(listCount(&s.lists->pointParked), 2);
    EXPECT_EQ(addr32(listFirst(&s.lists->pointParked)), image + before);
    // Both directions are checked: a removal that mended only the next links would still pass the
    // count and the first-node check.
    EXPECT_EQ(listFirst(&s.lists->pointParked)->next, image + after);
    EXPECT_EQ(ptr32<ListNode>(image + after)->prev, image + before);
}

TEST(RenderMarkVisible, WorldWithoutInstanceTreeSpawnsNothing) {
    InstanceScene s;
    InstanceWorld iw(false);
    const Addr32 image = loadImageInArena(iw.w);
    renderMarkVisible(image + iw.tree, &s.camera, s.lists);
    EXPECT_TRUE(gSpawned.empty());
    EXPECT_EQ(listCount(&s.lists->pointVisible), 0);
}

// ---- Sphere walk ----

std::vector<Addr32> gTouched;
void recordLeaf(Addr32 leaf) {
    gTouched.push_back(leaf);
}

TEST(BspForLeavesInSphere, FollowsTheSidesTheGrownSphereReaches) {
    struct Case {
        int16_t y;
        uint16_t radius;
        int32_t margin;
        bool a, b;
    };
    // Plane y = 0; leaf A in front, B behind. Reach = radius + margin.
    for (const Case c : {Case{500, 100, 400, true, false}, Case{499, 100, 400, true, true},
                         Case{-500, 100, 400, false, true}, Case{-499, 100, 400, true, true},
                         Case{0, 10, 0, true, true}}) {
        Scene s;
        TwoLeaves t;
        const Addr32 image = loadImageInArena(t.w);
        // Has to follow the construction of the scene, which sets the margin to 320.
        collisionMargin = c.margin;
        gTouched.clear();
        // This walk starts at a node, not at the tree record, so the root's address is read from
        // the record's first word.
        const Addr32 root = rd32(ptr32<uint8_t>(image + worldTreeOffset(t.w), kWorldTreeBytes));
        bspForLeavesInSphere(root, {0, c.y, 0, c.radius}, recordLeaf);
        std::vector<Addr32> expect;
        if (c.b) expect.push_back(image + t.leafB); // back popped first when both are reached
        if (c.a) expect.push_back(image + t.leafA);
        EXPECT_EQ(gTouched, expect) << "y " << c.y;
    }
}

// ---- Background models ----

struct BgScene : Scene {
    BgScene() {
        look(0, 0, 0, kNorth);
        // Placed before anything else so that the level header sits at offset 0: draw() takes the
        // start of the loaded image as the header.
        header = w.place(128);
    }
    // One triangle `depth` background units ahead of the camera.
    BgModelSpec model(int16_t depth, bool textured, int16_t flags = 0) {
        BgModelSpec m;
        m.flags = flags;
        m.vertices = {{{-50, int16_t(-depth), -50}}, {{50, int16_t(-depth), -50}}, {{0, int16_t(-depth), 50}}};
        BgTriangleSpec t;
        t.a = 0, t.b = 1, t.c = 2;
        t.textured = textured;
        // Three different words, so a test can tell that a packet got the right one in the right
        // place.
        t.tex[0] = 0x00000000, t.tex[1] = 0x0003FF00, t.tex[2] = 0x0000FFFF;
        m.triangles = {t};
        // The corners lie about 71 units from the centre, so a radius of 100 encloses the
        // triangle.
        m.sphere = {0, int16_t(-depth), 0, 100};
        return m;
    }
    // Writes the models, loads the image, renders, then gathers the packets by walking the
    // ordering table from its last entry. A packet that was built but never linked into the table
    // is missing from the result, and the order is that of the walk.
    std::vector<Addr32> draw(const std::vector<BgModelSpec>& models) {
        writeBackgroundModels(w, header, models);
        const Addr32 image = loadImageInArena(w);
        renderBGModels(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 128)), &camera, buffer, table);
        std::vector<Addr32> packets;
        walkOrderingTable(entry(kOrderingTableEntries - 1),
                          [](Addr32 p, void* ctx) { static_cast<std::vector<Addr32>*>(ctx)->push_back(p); }, &packets);
        return packets;
    }
    ImageWriter w;
    uint32_t header;
};

uint8_t codeOf(Addr32 packet) {
    return rd8(ptr32<uint8_t>(packet, 12) + prim::kCode);
}

TEST(RenderBGModels, TexturedTriangleGoesToTheFarEnd) {
    BgScene s;
    // Background units: one model 1000 ahead, one beyond the far distance (background ignores it).
    const std::vector<Addr32> p = s.draw({s.model(1000, true), s.model(13000, true)});
    ASSERT_EQ(p.size(), 2u);
    for (Addr32 packet : p) {
        const uint8_t* b = ptr32<uint8_t>(packet, 36);
        EXPECT_EQ(rd32(b + prim::kSize), prim::kFlatTexTriSize);
        EXPECT_EQ(rd32(b + 8), 0x25808080u);
        EXPECT_EQ(rd32(b + 24), 0x0003FF00u) << "texture words copied";
    }
    // The buffer holds as many packets as the walk found, so none was built without being linked.
    EXPECT_EQ(s.buffer->count, 2u);
}

TEST(RenderBGModels, HiddenOrUntexturedDrawNothingButOutlines) {
    struct Case {
        bool textured;
        int16_t flags;
        uint32_t stateFlags;
        std::vector<uint8_t> codes;
    };
    // Flag 1 hides a model even when wireframe is on. Otherwise a textured triangle gives 0x25,
    // and wireframe adds an outline 0x4C, with or without texture. The order matters too: the
    // filled triangle comes before its outline.
    const Case cases[] = {
        {true, 1, STATE_WIREFRAME, {}},
        {false, 0, 0, {}},
        {false, 0, STATE_WIREFRAME, {0x4C}},
        {true, 0, STATE_WIREFRAME, {0x25, 0x4C}},
    };
    for (const Case& c : cases) {
        BgScene s;
        gGameState->stateFlags = c.stateFlags;
        std::vector<uint8_t> codes;
        for (Addr32 p : s.draw({s.model(1000, c.textured, c.flags)}))
            codes.push_back(codeOf(p));
        EXPECT_EQ(codes, c.codes) << "textured " << c.textured << " flags " << c.flags;
    }
}

TEST(BgModelsValidate, NamesWhatLiesOutsideTheImage) {
    struct Case {
        const char* name;
        uint16_t vertexIndex;
        bool texturePastImage;
        const char* reason;
    };
    for (const Case c : {Case{"sound", 2, false, nullptr},
                         Case{"vertex index past the image", 9000, false, "background vertex outside the image"},
                         Case{"texture words past the image", 2, true, "background texture words outside the image"}}) {
        BgScene s;
        BgModelSpec m = s.model(1000, true);
        // The sound case passes 2, the index the model already has, so it changes nothing.
        m.triangles[0].c = c.vertexIndex;
        writeBackgroundModels(s.w, s.header, {m});
        if (c.texturePastImage) {
            // In the writer's image links are still offsets, so each can index the image directly:
            // the header leads to the first model, and that to its triangles. The texture link is
            // patched here because the model description holds the words themselves and has no
            // link to spoil.
            const uint32_t tris = rd32(&s.w.image()[rd32(&s.w.image()[s.header + kLevelBgModels]) + kBgTriangles]);
            s.w.put32(tris + kBgTriTexture, 0x100000);
        }
        const Addr32 image = loadImageInArena(s.w);
        const char* reason =
            bgModelsValidate(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 128)), image, s.w.size());
        // A null reason means sound. Below, a null result is replaced by text, so a fault that
        // goes unnoticed shows up as a readable mismatch.
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr) << c.name << ": " << reason;
        else
            EXPECT_STREQ(reason != nullptr ? reason : "(sound)", c.reason) << c.name;
    }
}

} // namespace
