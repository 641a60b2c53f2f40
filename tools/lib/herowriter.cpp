/*
 * Writes the hero's model file from a HeroSpec, and builds the specs, test level, costume, air
 * meter and eye models that go with it. heroModelFile lays out the ObjectDef first, then the
 * PlayerState with its tables, then the model, collision and animations, linking each block by
 * pointer once its offset is known. The ready-made heroes build on one another: referenceHeroSpec
 * is the base that heroStatesSpec gives moving animations and skinnedHeroSpec gives colours and a
 * visor. Per-segment lists (spheres, masks, rest poses) have to keep in step with the model's
 * segments, so they are sized after the segments are added.
 */
#include "tools/lib/herowriter.h"

#include <algorithm>
#include <cstring>

#include "game/render/model.h"
#include "game/render/segxform.h"
#include "tools/lib/demodata.h"

namespace {

constexpr uint32_t kObjectDefBytes = 52;
constexpr uint32_t kPlayerStateBytes = 432;
constexpr uint32_t kTrailBufferBytes = 452;

// Fills exactly 8 bytes with no ending zero: "vuz" becomes "vuz_____", and a longer name is cut.
void putName(ImageWriter& w, uint32_t at, const std::string& name) {
    for (uint32_t i = 0; i < 8; ++i)
        w.put8(at + i, uint8_t(i < name.size() ? name[i] : '_'));
}

// A pair takes 12 bytes, 4 for the segment and 8 for the name; the offsets in heroModelFile count
// on it.
void putPair(ImageWriter& w, uint32_t at, const HeroAttachPair& p) {
    w.putI32(at, p.segment);
    putName(w, at + 4, p.name);
}

// Reserves at least 4 bytes, so a single value still fills a whole word. The table does not hold
// its own length.
uint32_t placeI16Table(ImageWriter& w, const std::vector<int16_t>& values) {
    const uint32_t at = w.place(uint32_t(std::max<size_t>(2 * values.size(), 4)));
    for (size_t i = 0; i < values.size(); ++i)
        w.putI16(at + uint32_t(2 * i), values[i]);
    return at;
}

} // namespace

std::vector<uint8_t> heroModelFile(const HeroSpec& spec, HeroLayout* layout) {
    ImageWriter w;
    HeroLayout l;
    l.def = w.place(kObjectDefBytes);
    w.putI16(l.def + 4, -1);
    w.putI16(l.def + 6, -1);
    // The hero is never removed by the distance cull, however far from the camera it stands.
    w.putI16(l.def + 24, INT16_MAX);
    w.putI16(l.def + 26, INT16_MAX);
    w.pointer(l.def + 36, w.placeString("vuz_____"));

    l.playerState = w.place(kPlayerStateBytes);
    const uint32_t ps = l.playerState;
    w.pointer(l.def + 28, ps);
    w.putI16(ps + 6, spec.gravity);
    w.putI16(ps + 8, spec.gravityJumpHeld);
    w.putI16(ps + 10, spec.terminalSpeed);
    w.putI16(ps + 12, spec.gravityDuckJump);
    w.putI16(ps + 14, spec.reboundFactor);
    w.putI16(ps + 16, spec.lateJumpFrames);
    w.putI16(ps + 20, spec.duckJumpFactor);
    w.putI16(ps + 24, spec.gravityLaunch);
    w.putI16(ps + 26, spec.startHitPoints);
    w.putI16(ps + 28, spec.holdLaunch);
    w.putI16(ps + 30, spec.brakeStep);
    w.putI16(ps + 32, spec.speedLimit);
    // This is the one table length written, so the jump and threshold tables need as many entries
    // as the speed table.
    w.putI16(ps + 34, int16_t(spec.speedTable.size()));
    w.putI16(ps + 36, spec.speedParamA);
    w.putI16(ps + 38, spec.speedParamB);
    w.putI16(ps + 40, spec.stopSpeedIndex);
    w.putI16(ps + 42, spec.jumpSpeedIndex);
    if (!spec.speedTable.empty()) w.pointer(ps + 48, placeI16Table(w, spec.speedTable));
    if (!spec.jumpTable.empty()) w.pointer(ps + 52, placeI16Table(w, spec.jumpTable));
    if (!spec.thresholdTable.empty()) w.pointer(ps + 56, placeI16Table(w, spec.thresholdTable));
    if (!spec.animRates.empty()) w.pointer(ps + 60, placeI16Table(w, spec.animRates));
    if (!spec.eyeStrings.empty()) {
        const uint32_t table = w.place(uint32_t(4 * spec.eyeStrings.size()));
        // An animation without a string keeps its slot, so the table can still be indexed by
        // animation number.
        for (size_t i = 0; i < spec.eyeStrings.size(); ++i)
            if (!spec.eyeStrings[i].empty())
                w.pointer(table + uint32_t(4 * i), w.placeString(spec.eyeStrings[i]));
        w.pointer(ps + 64, table);
    }
    if (!spec.attachLists.empty()) {
        const uint32_t table = w.place(uint32_t(4 * spec.attachLists.size()));
        for (size_t i = 0; i < spec.attachLists.size(); ++i) {
            const auto& list = spec.attachLists[i];
            if (list.empty()) continue;
            // Each record is 28 bytes: the frame count and two 12-byte pairs. One more word is
            // reserved after the last, so two records take 60 bytes.
            const uint32_t at = w.place(uint32_t(28 * list.size() + 4));
            for (size_t r = 0; r < list.size(); ++r) {
                const uint32_t rec = at + uint32_t(28 * r);
                w.put32(rec, list[r].frames);
                putPair(w, rec + 4, list[r].first);
                putPair(w, rec + 16, list[r].second);
            }
            w.pointer(table + uint32_t(4 * i), at);
        }
        w.pointer(ps + 68, table);
    }
    putPair(w, ps + 72, spec.slot0);
    // Slots 1 and 2 follow slot 0 at 12-byte steps and start out with the default pair, segment 0
    // and a name of underscores.
    putPair(w, ps + 84, HeroAttachPair{});
    putPair(w, ps + 96, HeroAttachPair{});
    if (spec.lookPose) {
        // Four entries of 8 bytes, each with its number in the last two bytes: 1, 2, 3, then
        // 0xFFFF for the end.
        l.lookPose = w.place(4 * 8);
        for (uint32_t i = 0; i < 3; ++i)
            w.put16(l.lookPose + 8 * i + 6, uint16_t(i + 1));
        w.put16(l.lookPose + 3 * 8 + 6, 0xFFFF);
        w.pointer(ps + 0, l.lookPose);
    }
    if (!spec.idleWeights.empty()) {
        // Works on a copy because the spec is const; weights 40, 30, 20, 10 are written as five
        // values, the last 0.
        std::vector<int16_t> weights = spec.idleWeights;
        weights.push_back(0);
        w.pointer(ps + 108, placeI16Table(w, weights));
    }
    if (spec.trailBuffer) {
        l.trailBuffer = w.place(kTrailBufferBytes);
        w.pointer(ps + 112, l.trailBuffer);
    }

    // Without segments the collision and animations are skipped too, and the layout's model offset
    // stays 0.
    if (!spec.model.segments.empty()) {
        l.model = placeModel(w, spec.model);
        std::vector<SegmentCollisionSpec> collision = spec.collision;
        // Grown to the longest of the three lists so that each index below has an entry. Spheres
        // and boxes given per segment replace the offsets in `collision`; an empty list leaves
        // them as given.
        collision.resize(std::max({collision.size(), spec.spheres.size(), spec.boxes.size()}));
        for (size_t i = 0; i < spec.spheres.size(); ++i)
            if (!spec.spheres[i].empty()) collision[i].spheres = writeSphereSet(w, spec.spheres[i]);
        for (size_t i = 0; i < spec.boxes.size(); ++i)
            if (!spec.boxes[i].empty()) collision[i].boxes = writeBoxList(w, spec.boxes[i]);
        if (!collision.empty()) writeModelCollision(w, l.model, collision);
        std::vector<uint32_t> anims;
        std::vector<uint32_t> placed;
        for (const AnimationSpec& a : spec.animations)
            placed.push_back(placeAnimation(w, a));
        // Each animation is placed once and its offset reused: the reference hero's 53 indices all
        // point to one still pose. The check for an empty list also keeps the remainder from
        // dividing by zero.
        for (int32_t i = 0; i < spec.animCount && !placed.empty(); ++i)
            anims.push_back(placed[size_t(i) % placed.size()]);
        setObjectDefModels(w, l.def, {l.model}, anims);
    }
    if (layout != nullptr) *layout = l;
    return w.file();
}

// Grows the list when needed but does not shrink it, and replaces any boxes the segment already
// had. Other segments keep theirs.
void addHeroBodyBox(HeroSpec& spec, int segment) {
    spec.boxes.resize(std::max<size_t>(spec.boxes.size(), size_t(segment) + 1));
    BoxSpec body;
    body.min = kHeroBodyBoxMin;
    body.max = kHeroBodyBoxMax;
    spec.boxes[size_t(segment)] = {body};
}

HeroSpec referenceHeroSpec() {
    HeroSpec s;
    s.speedParamA = 8;
    s.speedParamB = 40;
    s.speedLimit = 4;
    s.stopSpeedIndex = 2;
    s.jumpSpeedIndex = 1;
    s.speedTable = {4, 8, 14, 20};
    s.jumpTable = {30, 34, 38, 42};
    s.thresholdTable = {6, 6, 8, 8};
    s.animCount = 53;
    s.animRates.assign(size_t(s.animCount), -2);

    ModelSpec& m = s.model;
    m.segments.push_back({}); // the root: no polygons, no vertices
    addBoxSegment(m, {-50, -40, 0}, {50, 40, 140}, 0x3040C060, POLY_GOURAUD, 0);   // body, green
    addBoxSegment(m, {-40, -40, 140}, {40, 40, 220}, 0x3050E070, POLY_GOURAUD, 1); // head
    addBoxSegment(m, {-10, 40, 20}, {10, 140, 40}, 0x30308050, 0, 1);              // tail, behind
    addBoxSegment(m, {-6, -80, 170}, {6, -40, 176}, 0x304060E0, 0, 2);             // tongue
    // Kinds are set once all the boxes are added, since the segment constants follow the order of
    // the calls above.
    m.segments[kHeroHeadSegment].kind = 0;
    m.segments[kHeroTailSegment].kind = 9;
    m.segments[kHeroTongueSegment].kind = 8;
    m.radius = 480;
    s.spheres.resize(m.segments.size());
    s.spheres[kHeroBodySegment] = {CollisionSphereSpec{0x2000, 0, 0, {0, 0, 70}, 80}};
    // Centred in the tail's box: y is halfway from 40 to 140, z halfway from 20 to 40.
    s.spheres[kHeroTailSegment] = {CollisionSphereSpec{0x2000, 9, 8, {0, 90, 30}, 40}};

    AnimationSpec still;
    still.frames = 1;
    // No channels in any segment, so the pose needs no per-frame values.
    still.masks.assign(m.segments.size(), 0);
    still.rest.assign(m.segments.size(), {0, 0, 0, 0, 0, 0});
    s.animations = {still};
    return s;
}

bool heroWhipAnim(int32_t anim) {
    return anim == 11 || anim == 26 || anim == 15 || anim == 30;
}

// heroStatesSpec sizes both the animation and its channel runs by this, so the two agree.
int16_t heroStateAnimFrames(int32_t anim) {
    if (anim == 16) return kHeroRunVariantFrames;
    if (anim == 34) return kHeroTongueFrames;
    return kHeroStateAnimFrames;
}

HeroSpec heroStatesSpec() {
    HeroSpec s = referenceHeroSpec();
    s.gravityDuckJump = -3;
    // One half, where 4096 stands for one.
    s.reboundFactor = 2048;
    s.lateJumpFrames = kHeroLateJumpFrames;
    s.duckJumpFactor = 6144;
    s.gravityLaunch = -3;
    s.brakeStep = 2;
    s.idleWeights = {40, 30, 20, 10};
    s.animRates.assign(size_t(s.animCount), -1); // one frame per game frame
    const size_t segments = s.model.segments.size();
    // Drops the shared still pose, so that each index gets the animation made for it below.
    s.animations.clear();
    for (int32_t anim = 0; anim < s.animCount; ++anim) {
        AnimationSpec a;
        a.frames = heroStateAnimFrames(anim);
        a.masks.assign(segments, 0);
        a.rest.assign(segments, {0, 0, 0, 0, 0, 0});
        // The hero faces -y: a positive turn about x tips his top toward it, so the body leans forward
        // a little more each frame; but a whip spins the body once round upright (through his front half
        // way) with the tail thrown out kHeroWhipThrow along its length. The turn about x comes after
        // the spin in the body's matrix, so a lean would tip the spun tail down in front of him and up
        // behind: it would pass lower before him than beside him. The whip keeps the channel, at 0.
        const bool whip = heroWhipAnim(anim);
        // Channel values go in as whole runs of a.frames values, one run per mask bit: body x
        // first, then body z for a whip or tail x for the jump. Keep the pushes in this order when
        // adding a channel. Over 8 frames the lean runs from 0 to 112.
        a.masks[kHeroBodySegment] = CHAN_ROT_X;
        for (int f = 0; f < a.frames; ++f)
            a.channels.push_back(int16_t(whip ? 0 : 16 * f));
        if (whip) {
            a.masks[kHeroBodySegment] |= CHAN_ROT_Z;
            // A full turn is 4096, so 8 frames give 0, 512 and so on to 3584. The last frame stops
            // one step short, because 4096 would repeat the first.
            for (int f = 0; f < a.frames; ++f)
                a.channels.push_back(int16_t(4096 * f / a.frames));
            // Moves the tail along y, which takes its sphere's centre from 90 to 215 behind the
            // body's axis.
            a.rest[kHeroTailSegment][1] = kHeroWhipThrow;
        }
        if (anim == 10) { // the jump: the tail swings up behind the hero
            a.masks[kHeroTailSegment] = CHAN_ROT_X;
            // Rises from 400 to 680 over the jump's 8 frames. The jump is not a whip, so this run
            // follows directly after the body's lean.
            for (int f = 0; f < a.frames; ++f)
                a.channels.push_back(int16_t(400 + 40 * f));
        }
        s.animations.push_back(a);
    }
    return s;
}

LevelSpec heroTestLevelSpec() {
    LevelSpec s;
    s.theme = "herotest";
    s.startHeading = 2048;
    s.pitDepth = kHeroTestPitDepth;
    // At y -800 the slope stands at z 144 (256 * 288 / 512), so the second checkpoint is 6 above
    // it. The third, at y 900, lies past the floor's edge at 512.
    s.checkpoints = {{100, 100, 0}, {0, -800, 150}, {0, 900, 0}};
    WorldMesh& m = s.world;
    // The wall and slope reuse the floor's corner vertices, so the surfaces meet without gaps.
    m.vertices = {
        {-512, -512, 0},    {512, -512, 0},    {512, 512, 0}, {-512, 512, 0}, // floor
        {512, -512, 512},   {512, 512, 512},                                  // wall top
        {-512, -1024, 256}, {512, -1024, 256},                                // slope top
    };
    // Counter-clockwise seen from the front: the floor and slope face up, the wall faces -x.
    m.leaves = {
        {{0, 1, 2}, {0, 2, 3}},
        {{1, 4, 5}, {1, 5, 2}},
        {{6, 7, 1}, {6, 1, 0}},
    };
    return s;
}

uint32_t placeCostume(ImageWriter& w, const CostumeSpec& spec) {
    // Counts the words before placing anything: two for the magic, one for the mode, one per tag
    // and three per record. A section of two records with the end tag makes 11 words, 44 bytes.
    // The count has to match what is written below.
    size_t words = 3 + (spec.endTag ? 1 : 0);
    for (const CostumeSectionSpec& s : spec.sections)
        words += 1 + 3 * s.records.size();
    const uint32_t at = w.place(uint32_t(4 * words));
    const char magic[8] = {'c', 'o', 's', 't', 'u', 'm', 'e', 0};
    for (uint32_t i = 0; i < 8; ++i)
        w.put8(at + i, uint8_t(magic[i]));
    w.put32(at + 8, spec.mode);
    uint32_t next = at + 12;
    // Writes three letters and a zero byte, then steps on a word; a shorter tag is filled with
    // zeros and a longer one is cut.
    auto putTag = [&](const std::string& tag) {
        for (uint32_t i = 0; i < 4; ++i)
            w.put8(next + i, uint8_t(i < 3 && i < tag.size() ? tag[i] : 0));
        next += 4;
    };
    for (const CostumeSectionSpec& s : spec.sections) {
        putTag(s.tag);
        for (const CostumeRecordSpec& r : s.records) {
            w.put32(next, r.index);
            // The record's own value is ignored here. The block was reserved whole beforehand, so
            // placing the name does not break up the records.
            if (s.tag == "key")
                w.pointer(next + 4, w.placeString(spec.keyName));
            else
                w.put32(next + 4, r.value);
            w.put32(next + 8, 0);
            next += 12;
        }
    }
    if (spec.endTag) putTag("end");
    return at;
}

std::vector<uint32_t> airMeterWords(const AirMeterSpec& spec) {
    // Words 0 to 5 hold the stages and 9 to 17 the textures; 6 to 8 stay zero.
    std::vector<uint32_t> words(18, 0); // 72 bytes: the stages, the running fields, the texture words
    for (uint32_t s = 0; s < 3; ++s) {
        const AirStageSpec& st = spec.stages[s];
        // Two halves share a word, seconds low and step high: the defaults 10 and 10 give
        // 0x000A000A. Going through uint16_t keeps a negative value's sign bits out of the upper
        // half.
        words[2 * s] = uint16_t(st.seconds) | uint32_t(uint16_t(st.step)) << 16;
        // Pitch takes the low 16 bits, interval the next 8 and jitter the top 8; the defaults 0,
        // 60 and 0 give 0x003C0000.
        words[2 * s + 1] = uint16_t(st.pitch) | uint32_t(st.interval) << 16 | uint32_t(st.jitter) << 24;
    }
    for (uint32_t i = 0; i < 9; ++i)
        words[9 + i] = spec.textures[i];
    return words;
}

// Goes through airMeterWords, so a change to the layout there reaches both forms.
uint32_t placeAirMeter(ImageWriter& w, const AirMeterSpec& spec) {
    const std::vector<uint32_t> words = airMeterWords(spec);
    const uint32_t at = w.place(uint32_t(4 * words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        w.put32(at + uint32_t(4 * i), words[i]);
    return at;
}

// All the polygons lie on the same small triangle; what differs between eye models is their flags
// and colour. The count must be at least 1, because the segment's last polygon is count - 1.
ModelSpec eyeModelSpec(uint32_t colour, uint8_t flags, int count) {
    ModelSpec m;
    m.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    for (int i = 0; i < count; ++i)
        m.polygons.push_back({0, 1, 2, 0, flags, colour});
    ModelSegmentSpec seg;
    seg.firstPolygon = 0;
    seg.lastPolygon = uint16_t(count - 1);
    seg.firstVertex = 0;
    seg.lastVertex = 2;
    m.segments.push_back(seg);
    return m;
}

HeroSpec skinnedHeroSpec() {
    HeroSpec s = referenceHeroSpec();
    ModelSpec& m = s.model;
    // Skin palette words: body, head, tail and tongue.
    const uint32_t skin[4] = {0x309B6800, 0x301FBAE1, 0x3088004F, 0x300000AC};
    // Runs before the visor is added and skips the root, which has no polygons to colour. Polygon
    // ranges include their last index.
    for (int seg = kHeroBodySegment; seg <= kHeroTongueSegment; ++seg) {
        const ModelSegmentSpec& g = m.segments[size_t(seg)];
        for (uint32_t p = g.firstPolygon; p <= g.lastPolygon; ++p)
            m.polygons[p].colour = skin[seg - kHeroBodySegment];
    }
    // A visor on the head's -y face (the side the tongue leaves by): its front carries the eyes.
    addBoxSegment(m, {-30, -64, 176}, {30, -40, 204}, 0x301FBAE1, POLY_GOURAUD, kHeroHeadSegment);
    // Passes over the box's first four polygons, two faces of two triangles, to reach the front.
    // This depends on the order in which addBoxSegment lays out the faces.
    const uint32_t face = m.segments.back().firstPolygon + 4;
    for (uint32_t p = face; p < face + kHeroEyePolygons; ++p)
        m.polygons[p].flags = kHeroEyeFlags;
    // The visor is a sixth segment, so the spheres, masks and rest poses need an entry for it as
    // well.
    s.spheres.resize(m.segments.size());
    for (AnimationSpec& a : s.animations) {
        a.masks.assign(m.segments.size(), 0);
        a.rest.assign(m.segments.size(), {0, 0, 0, 0, 0, 0});
    }
    return s;
}
