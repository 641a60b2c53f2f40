// CPU time of one game frame of a heavy scene, built with the writers: a textured field of 5,000 world
// polygons seen across its length into the fog, 90 animated objects of 10 segments, 512 particles, a
// line of text and an opening iris transition. A frame is the update (animation frames, segment
// matrices, particles), the render (visible-leaf walk and emission, objects, particles, the
// transition's quads) and the board drawing the ordering table and the text, then the swap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchscenes.h"
#include "game/3dfx/glidestate.h"
#include "game/3dfx/packetdraw.h"
#include "game/camera/camerastate.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/core/maths.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "game/objects/object.h"
#include "game/render/fogtable.h"
#include "game/render/fx.h"
#include "game/render/geometry.h"
#include "game/render/matrixrecord.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/segxform.h"
#include "game/render/sinetable.h"
#include "game/render/text.h"
#include "game/render/transition.h"
#include "game/render/worldemit.h"
#include "game/render/worldtree.h"
#include "platform/glide/glide.h"
#include "platform/sys/crt.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/bytewriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/texturewriter.h"
#include "tools/lib/worldwriter.h"

namespace {

// The HeavyScene constructor resets the game's global state, opens the board and fills the arena
// with the scene; frame then updates and draws it, and the benchmark times those calls. The parts
// meet in gGameState, through which the drawing code finds the camera, objects, hooks and
// primitive buffer. Build order matters: the resets precede the allocations, and the camera is
// placed before the objects and particles that are positioned from it.
constexpr int kGrid = 50, kTile = 256, kLeafSide = 5; // 5,000 polygons in 100 leaves
constexpr int kObjects = 90;
using benchscenes::kFrames;
using benchscenes::kSegments;
constexpr uint32_t kBufferBytes = 4 * 1024 * 1024;

// gGameState keeps pointers to the camera and matrices inside this object, so it must stay where
// it was built and outlive its last frame. The scene works on global state, so only one can be in
// use at a time.
struct HeavyScene {
    OrderingTable* table = nullptr;
    PrimBuffer* buffer = nullptr;
    VisibleLeafList* list = nullptr;
    FxSystem* fx = nullptr;
    Addr32 tree = 0;
    CameraState camera{};
    MatrixRecord view{};
    // 90 * (10 + 1) + 1 = 991 records; frame sets the arena's end at the last of them, index 990.
    std::vector<MatrixRecord> matrices = std::vector<MatrixRecord>(kObjects * (kSegments + 1) + 1);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vuz_frame_bench";

    HeavyScene() {
        // Google Benchmark may call the benchmark function several times in one process, so each
        // scene first clears what the previous one left.
        space32::resetScratch();
        memPackInit();
        gameStateReset();
        buildSineTable();
        transformRegsReset();
        fogReset();
        textStateReset();
        // The particles are placed with crt::rand, so a fixed seed gives the same scene on each
        // run.
        crt::srand(7);
        glideReset();
        packetTranslatorReset();
        grSstWinOpen(0, GR_RESOLUTION_512x384, GR_REFRESH_75Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2,
                     0);
        setGlideStartState();
        textureMemoryNext = textureMemoryStart;
        std::filesystem::create_directories(dir);
        writeFileBytes((dir / "font.3df").string(), tex3dfBytes(tex3dfFont(kDemoFontGlyphs)));
        // loadFont takes no path, so the font file and the data directory must both be in place
        // before it is called.
        std::snprintf(dataDirectory, sizeof dataDirectory, "%s", dir.string().c_str());
        loadFont();

        table = allocScratchOrderingTable();
        buffer = ptr32<PrimBuffer>(memPackAlloc(kBufferBytes));
        // The end is an arena address just past the buffer's last byte, not a pointer.
        buffer->end = addr32(buffer) + kBufferBytes;
        gGameState->primBuffer = buffer;
        buildWorld();
        // From one edge of the field, looking across it and down into the fog.
        const int16_t eye[3] = {0, int16_t(kGrid * kTile / 2 - 200), 600};
        // The field spans -6400 to 6400, which puts the eye at y = 6200, 200 units inside the
        // edge.
        writeCameraView(&camera, &view, eye, 0, 150);
        camera.viewScale[0] = camera.viewScale[1] = camera.viewScale[2] = 4096;
        camera.viewMatrixUnscaled = &view;
        gGameState->camera = &camera;
        buildObjects();
        fx = benchscenes::driftingParticles(camera.position.y - 800, -1, 0, 400);
        gGameState->transitionType = TRANSITION_IRIS;
        gGameState->transitionLength = 30;
    }
    ~HeavyScene() {
        glideReset();
        std::filesystem::remove_all(dir);
    }

    // The level is assembled in a separate image, where references are offsets, and then loaded
    // into the arena.
    void buildWorld() {
        ImageWriter w;
        // Placed first, so the header lies at the start of the image, where fogFadeUpdate is
        // pointed below.
        const uint32_t header = w.place(256);
        TexturePackWriter pack;
        std::vector<Rgba> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels.push_back(((x / 8) + (y / 8)) & 1 ? Rgba{70, 90, 120} : Rgba{200, 190, 160});
        MaterialSpec lower, upper;
        // The corners follow the vertex order fieldMesh uses for its two triangles, so together
        // they cover a tile with the texture once.
        lower.uv[1][0] = 255, lower.uv[2][1] = 255;
        upper.uv[0][0] = 255, upper.uv[1][0] = 255, upper.uv[1][1] = 255, upper.uv[2][1] = 255;
        lower.texture = upper.texture = uint16_t(pack.add(makeTexture(10, 3, 3, 3, pixels)));
        const uint32_t lowerMat = writeMaterial(w, lower), upperMat = writeMaterial(w, upper);
        WorldMesh mesh = benchscenes::fieldMesh(kGrid, kTile, kLeafSide, lowerMat, upperMat);
        const uint8_t grey[3] = {90, 100, 120};
        writeLevelFog(w, header, 2000, 8000, 0, grey);
        tree = writeWorldMesh(w, mesh);
        const std::string packPath = (dir / "field.vfx").string();
        writeFileBytes(packPath, pack.file());
        loadTexturePack(packPath.c_str());
        const Addr32 image = loadImageInArena(w);
        // writeWorldMesh returned an offset within the image; adding the load address makes it
        // usable by the tree walk.
        tree += image;
        fogFadeUpdate(reinterpret_cast<const LevelHeader*>(ptr32<uint8_t>(image, 256)));
        for (int k = 0; k < 3; ++k)
            gTransformRegs.farColor[k] = grey[k];
        list = ptr32<VisibleLeafList>(memPackAlloc(sizeof(VisibleLeafList)));
    }

    // Chains of nine Gouraud boxes, animated, in rows ahead of the camera.
    void buildObjects() {
        auto* objects = memPackNew<ObjectList>();
        auto* pool = memPackNew<ObjectPool>();
        objectPoolInit(objects, pool);
        gGameState->objectList = objects;
        gGameState->objectPool = pool;
        gGameState->projectedVertices =
            ptr32<ProjectedVertex>(memPackAlloc(sizeof(ProjectedVertex) * kProjectedVertexCapacity));
        gGameState->drawHooks.emitSegmentPolygons = emitSegmentPolygons;
        gGameState->drawHooks.emitProjectedModel = emitProjectedModel;
        // One definition serves all the objects, which differ in position, rotation and animation
        // frame.
        ObjectDef* def = benchscenes::chainObjectDef();
        const int16_t ahead = camera.position.y;
        for (int i = 0; i < kObjects; ++i) {
            Object* obj = objectPoolTake(objects);
            objectInit(obj, def);
            obj->scale = {4096, 4096, 4096};
            // Ten to a row, nine rows: with the camera at y = 6200, object 37 stands in column 7
            // of row 3, at x = 500 and y = 4250.
            obj->pos = {int16_t(-900 + 200 * (i % 10)), int16_t(ahead - 1500 - 150 * (i / 10)), 0};
            obj->rot = {0, 0, int16_t(97 * i)};
            obj->frame = int16_t(i % kFrames);
        }
    }

    void frame(int n) {
        // Update.
        for (Object* o = gGameState->objectList->activeHead; o != nullptr; o = o->next)
            o->frame = int16_t((o->frame + 1) % kFrames);
        // Rewound every frame before the matrices are computed, so the same records are used
        // again.
        gGameState->matrixArenaCursor = matrices.data();
        gGameState->matrixArenaEnd = matrices.data() + matrices.size() - 1;
        segmentMatricesUpdate(gGameState);
        fxProcessAll(fx);
        // True at n = 63, 127 and so on: the drift of one stretch of 64 frames is undone by the
        // next.
        if ((n & 63) == 63) benchscenes::reverseDrift(fx);
        // Render.
        clearOrderingTable(table, kOrderingTableEntries);
        // Emptied together with the ordering table, so the buffer has to hold the packets of one
        // frame only.
        primBufferReset(buffer);
        // The same grey as the fog, so that distant polygons fade into the background. It goes
        // into the last entry, where drawing starts, and so lies behind the scene.
        const uint8_t clear[4] = {90, 100, 120, 0};
        addFlatQuad(clear, 0, 0, 512, 0, 0, 384, 512, 384, buffer,
                    orderingEntry(table, kOrderingTableEntries - 1));
        // Fills the list that renderVisibleLeaves walks next.
        bspCollectVisibleLeaves(tree, &camera, list);
        renderVisibleLeaves(list, tree, &camera, buffer, table);
        drawInstances(gGameState, table);
        fxDrawAll(fx, gGameState, table);
        // Runs from 6 to 25, short of the length of 30, so the iris is always part-way open and
        // its quads are drawn in every frame.
        gGameState->transitionCounter = int16_t(6 + n % 20);
        runScreenTransition(gGameState, orderingEntry(table, 0));
        setTextPos(20, 20);
        textPrint("SCORE %06d  LIVES 3", n);
        // Board.
        drawOrderingTable(orderingEntry(table, kOrderingTableEntries - 1));
        // Comes after the ordering table so that the text lies on top of the scene.
        flushText();
        grBufferSwap(0);
    }
};

void BM_HeavySceneFrame(benchmark::State& state) {
    HeavyScene s;
    int n = 0;
    // One frame runs untimed, so first-use costs stay out of the figures and the front buffer has
    // a picture to dump.
    s.frame(n++);
    if (const char* png = std::getenv("VUZ_FRAME_BENCH_PNG")) {
        FILE* f = std::fopen(png, "wb");
        // Raw 565 front buffer for a look at the scene.
        if (f != nullptr) {
            std::fwrite(glideFrontBuffer(), 2, 512 * 384, f);
            std::fclose(f);
        }
    }
    for (auto _ : state)
        s.frame(n++);
    // Both counts are from the last frame, since each frame fills the list and the buffer afresh.
    state.counters["leaves"] = s.list->count;
    state.counters["packets"] = s.buffer->count;
}
BENCHMARK(BM_HeavySceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
