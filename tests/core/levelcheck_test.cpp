/*
 * Tests the level checker by building small sound images in memory, spoiling one value in them,
 * and looking at the verdict and the reason given. Sample lays out the image with the writer,
 * Loaded holds it relocated in the arena, and expectRefused runs a table of Case entries through
 * levelCheckImage. The arena, the hero model globals, the fatal trap and the log stream are shared
 * state, so cases set the arena up anew before loading, and tests that set a trap or stream clear
 * it again. Further tests look at the rule table itself, at animations bounded by models borrowed
 * from other types, and at the message and log line of levelCheckOrRefuse.
 */
#include "game/core/levelcheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/levelfile.h"
#include "game/core/mainloop.h"
#include "game/core/mempack.h"
#include "game/core/startup.h"
#include "game/render/model.h"
#include "support/fakesys.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/herowriter.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/modelwriter.h"

namespace {

// A small sound level image: the fog table, one animated figure type, listed and placed on a key track,
// a light in a group, the lighting block, a checkpoint and the names the load reads.
struct Sample {
    // The writer holds the bytes, and the numbers below are offsets into them. They stay usable
    // after the load, because relocation changes the pointer words and not the layout: an arena
    // address is the image's start plus the offset.
    ImageWriter w;
    uint32_t root, theme, fog, def, model, list, placement, keySet, track, light, group, lightBlock;

    Sample() {
        root = w.place(lvh::kBytes);
        theme = w.placeString("demo____");
        w.pointer(root + lvh::kTheme, theme);
        fog = w.place(2 * 3464);
        w.pointer(root + lvh::kFogTable, fog);
        def = w.place(52);
        w.pointer(def + 36, w.placeString("figure__"));
        w.pointer(def + 32, w.placeString("figure__"));
        model = placeJointedFigure(w, def);
        list = w.place(8);
        w.pointer(list, def);
        // The list ends with a pointer to its own start, not with a null. With one type it takes
        // two words: the type at +0 and the list's own address at +4.
        w.pointer(list + 4, list);
        w.pointer(root + lvh::kObjectDefs, list);

        track = w.place(8);
        // The track points at two keys of 32 bytes each, and the halfword at +4 repeats that
        // number. The two must agree, as the check sizes the key array from the count.
        w.pointer(track, w.place(2 * 32));
        w.putI16(track + 4, 2);
        keySet = w.place(64);
        w.pointer(keySet, track);
        placement = w.place(48);
        w.pointer(placement, def);
        w.pointer(placement + 40, keySet);
        w.put32(root + lvh::kPlacementCount, 1);
        w.pointer(root + lvh::kPlacements, placement);

        LightSetSpec set{};
        // The block holds a single light set, so 0 is the one light index a placement can use
        // here.
        lightBlock = placeLightBlock(w, {64, 64, 72}, {set});
        w.pointer(root + lvh::kLightBlock, lightBlock);
        light = w.place(44);
        w.put32(root + lvh::kLightCount, 1);
        w.pointer(root + lvh::kLights, light);
        // A group does not hold its lights but points at an array of pointers to them, with the
        // member count at +4. The light is therefore reached twice, from the header and through
        // the group.
        const uint32_t members = w.place(4);
        w.pointer(members, light);
        group = w.place(12);
        w.putI32(group + 4, 1);
        w.pointer(group + 8, members);
        w.putI32(root + lvh::kLightGroupCount, 1);
        w.pointer(root + lvh::kLightGroups, group);
        w.put32(root + lvh::kCheckpointCount, 1);
        // Placed last, so that its second word is the image's last word. Cases that need a spoiled
        // list or block at the very end write over that word; anything placed after it would move
        // them off it.
        w.pointer(root + lvh::kCheckpoints, w.place(8));
    }
};

// The sample in the arena, relocated, with what a case changes in it.
struct Loaded {
    // Kept beside the loaded image because the spoilers find their records through its offsets.
    Sample s;
    Addr32 image = 0;
    uint32_t bytes = 0;
    // The address as the image's own pointers store it, for writing into a pointer field. p()
    // gives the host pointer to the same place, for reading or writing the field itself.
    Addr32 at(uint32_t offset) const { return image + offset; }
    uint8_t* p(uint32_t offset, uint32_t n = 4) const { return ptr32<uint8_t>(image + offset, n); }
};

struct Case {
    // Shown by SCOPED_TRACE when the case fails, since the cases of a table share the same
    // assertion lines.
    const char* name;
    std::function<void(Loaded&)> spoil;
    const char* reason; // what the log names: the field, or what is wrong
};

class LevelCheck : public ::testing::Test {
  protected:
    // Gives tests that load an image directly a fresh arena; expectRefused repeats it for each of
    // its cases.
    void SetUp() override { memPackInit(); }

    // Every case spoils one field of a fresh sample, which is then refused with the reason naming it.
    void expectRefused(const char* root, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Starts the arena over, so that images from earlier cases do not pile up in it.
            memPackInit();
            Loaded l;
            l.image = loadImageInArena(l.s.w);
            // Rounds the size up to a whole word: 4097 bytes become 4100, while 4096 stay 4096.
            // Cases count back from this end, so bytes - 4 is an aligned word.
            l.bytes = (l.s.w.size() + 3) & ~3u;
            std::string reason;
            // The untouched sample must pass first. Otherwise the refusal below could come from a
            // fault in the sample and not from the spoiled field.
            ASSERT_TRUE(levelCheckImage(root, l.image, l.bytes, &reason)) << reason;
            c.spoil(l);
            EXPECT_FALSE(levelCheckImage(root, l.image, l.bytes, &reason));
            // A refusal alone is not enough: the reason must contain the expected text, or a case
            // could pass because some other rule caught the change.
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
};

// Needs no image, as it tests the rule table against itself. A kind named by a field or by a
// rule's tail must have a rule of its own, or the check would have nothing to apply to the record
// the pointer leads to.
TEST_F(LevelCheck, EveryPointerFieldNamesAKindWithARule) {
    uint32_t count = 0;
    const levelcheck::Rule* rules = levelcheck::rules(&count);
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rules[i].kind);
        if (rules[i].tail.elementKind != nullptr) {
            EXPECT_NE(levelcheck::findRule(rules[i].tail.elementKind), nullptr);
        }
        for (const levelcheck::Field& f : rules[i].fields) {
            // The field array has a fixed length, and a null name marks the end of the entries in
            // use.
            if (f.name == nullptr) break;
            // A field is a four-byte word, so it must end within its record: in a record of 52
            // bytes the last possible offset is 48.
            EXPECT_LE(f.offset + 4, rules[i].bytes) << f.name;
            // A name points at characters and not at a record, so its kind needs no rule.
            if (f.shape != levelcheck::Shape::Name) {
                EXPECT_NE(levelcheck::findRule(f.kind), nullptr) << f.name;
            }
        }
    }
}

TEST_F(LevelCheck, EveryRecordKindHasOneRule) {
    // Rules are found by kind: a second rule of the same kind would never be applied.
    uint32_t count = 0;
    const levelcheck::Rule* rules = levelcheck::rules(&count);
    std::set<std::string> kinds;
    // insert() reports false in its second member when the kind is already in the set, which is
    // how a repeated rule shows.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_TRUE(kinds.insert(rules[i].kind).second) << rules[i].kind << " has two rules";
}

TEST_F(LevelCheck, RefusesMalformedLevelHeaders) {
    // The counts are chosen to be large once multiplied: 0x7FFFFFFF placements of 48 bytes make
    // 0x17FFFFFFD0, which does not fit in 32 bits, so a size worked out in 32 bits would come out
    // wrong. The addresses near the end leave too little room: 16 bytes for a fog table of 6928,
    // or 7 for a name of 8 characters.
    expectRefused(
        "LevelHeader",
        {
            {"placement count past the image", [](Loaded& l) { wr32(l.p(lvh::kPlacementCount), 0x7FFFFFFF); },
             "placements"},
            {"negative light group count", [](Loaded& l) { wr32(l.p(lvh::kLightGroupCount), uint32_t(-1)); },
             "negative count"},
            {"lighting block at the image's last word",
             [](Loaded& l) { wr32(l.p(lvh::kLightBlock), l.image + l.bytes - 4); }, "lighting block"},
            {"theme 2 bytes before the end", [](Loaded& l) { wr32(l.p(lvh::kTheme), l.image + l.bytes - 2); },
             "theme"},
            {"theme over the placement the load reads",
             [](Loaded& l) { wr32(l.p(lvh::kTheme), l.at(l.s.placement + 4)); }, "overlaps a record"},
            {"type list without its end marker", [](Loaded& l) { wr32(l.p(l.s.list + 4), 0); },
             "object types"},
            {"fog table at an odd address", [](Loaded& l) { wr32(l.p(lvh::kFogTable), l.at(l.s.fog + 1)); },
             "misaligned"},
            {"fog table running past the end",
             [](Loaded& l) { wr32(l.p(lvh::kFogTable), l.image + l.bytes - 16); }, "fog table"},
            {"checkpoints past the end", [](Loaded& l) { wr32(l.p(lvh::kCheckpointCount), 0x10000000); },
             "checkpoints"},
            {"start signal outside the image",
             [](Loaded& l) { wr32(l.p(lvh::kStartSignal), l.image + l.bytes); }, "start signal"},
            {"name of the font object outside the image",
             [](Loaded& l) { wr32(l.p(lvh::kFontObject), l.image + l.bytes - 7); }, "font object"},
        });
}

TEST_F(LevelCheck, RefusesAnImageShorterThanItsHeader) {
    Loaded l;
    l.image = loadImageInArena(l.s.w);
    std::string reason;
    // The image in the arena is whole; only the length passed in is one word short of the header.
    // The check has to compare that length before it reads header fields.
    EXPECT_FALSE(levelCheckImage("LevelHeader", l.image, lvh::kBytes - 4, &reason));
    EXPECT_NE(reason.find("shorter"), std::string::npos) << reason;
}

TEST_F(LevelCheck, RefusesMalformedObjectDefs) {
    expectRefused(
        "LevelHeader",
        {
            {"model count past the image", [](Loaded& l) { wr16(l.p(l.s.def + 8), 0xFFFF); }, "model table"},
            {"animation count past the image", [](Loaded& l) { wr16(l.p(l.s.def + 10), 0xFFFF); },
             "animation table"},
            {"object name at the end", [](Loaded& l) { wr32(l.p(l.s.def + 36), l.image + l.bytes - 4); },
             "object name"},
            {"script name outside the image", [](Loaded& l) { wr32(l.p(l.s.def + 32), 0x00FFFFF0); },
             "script name"},
            {"animation entry missing", [](Loaded& l) { wr32(l.p(rd32(l.p(l.s.def + 16)) - l.image), 0); },
             "an animation is missing"},
            {"more frames than the channel data",
             [](Loaded& l) {
                 // Two pointers are followed: +16 of the type holds the animation table's address,
                 // and the table's first word the first animation's. These are arena addresses, so
                 // they go straight to ptr32; l.p() takes an offset and would add the image's
                 // start again.
                 const Addr32 anim = rd32(ptr32<uint8_t>(rd32(l.p(l.s.def + 16)), 4));
                 wr16(ptr32<uint8_t>(anim + 2, 2), 0x7FFF);
             },
             "channel data"},
        });
}

// The renderer reads an animation's masks and rest pose for each segment of the model shown, and a
// frame of each channel the masks select; it takes the masks and rest pose even for a model of no
// segments. Each case puts one of them where reading it leaves the image.
TEST_F(LevelCheck, RefusesAnimationsThatReadPastTheImage) {
    // Looks the animation up when the case runs, since its address is known only after the load.
    auto anim = [](Loaded& l) { return rd32(ptr32<uint8_t>(rd32(l.p(l.s.def + 16)), 4)); };
    auto set = [&](uint32_t field, bool atEnd, bool noSegments) {
        // Captures by value, because this closure is called long after set() has returned and its
        // parameters are gone.
        return [=](Loaded& l) {
            // Clears the model's segment count, so that no per-segment size can cause the refusal
            // and the pointer itself has to be checked.
            if (noSegments) wr32(l.p(l.s.model + 24), 0);
            // Either two bytes before the end, where the data starts inside the image but cannot
            // fit, or at an address outside the image altogether.
            wr32(ptr32<uint8_t>(anim(l) + field, 4), atEnd ? l.image + l.bytes - 2 : 0x00FFFFF0);
        };
    };
    expectRefused("LevelHeader",
                  {
                      {"masks for fewer segments than the model's", set(4, true, false), "channel masks"},
                      {"rest pose for fewer segments than the model's", set(8, true, false), "rest pose"},
                      {"channel data for fewer frames than the count", set(12, true, false), "channel data"},
                      {"masks outside the image, the model of no segments", set(4, false, true),
                       "channel masks: outside the image"},
                      {"rest pose outside the image, the model of no segments", set(8, false, true),
                       "rest pose: outside the image"},
                      {"channel data outside the image, the model of no segments", set(12, false, true),
                       "channel data"},
                  });
}

// A type of one empty segment whose one animation serves that one segment; laid out last, its
// animation read for more segments runs out of the image.
uint32_t placeOneSegmentType(ImageWriter& w, const char* objectName, const char* scriptName) {
    // Nothing may be placed after the animation below, as a caller relies on it ending the image.
    // Its rest pose holds one record, so reading it for four segments leaves the image.
    const uint32_t def = w.place(52);
    w.pointer(def + 36, w.placeString(objectName));
    w.pointer(def + 32, w.placeString(scriptName));
    ModelSpec m;
    m.segments.push_back({});
    const uint32_t model = placeModel(w, m);
    AnimationSpec still;
    // A mask of zero selects no channel, so this animation needs no channel data and the rest pose
    // is what runs short.
    still.masks = {0};
    still.rest = {{0, 0, 0, 0, 0, 0}};
    setObjectDefModels(w, def, {model}, {placeAnimation(w, still)});
    return def;
}

// A type named `name` showing the sample's four-segment figure.
uint32_t placeFigureType(ImageWriter& w, const char* name) {
    const uint32_t def = w.place(52);
    w.pointer(def + 36, w.placeString(name));
    placeJointedFigure(w, def);
    return def;
}

struct LendCase {
    const char* name;
    // Adds the case's types to the level (the types list is filled from `types`).
    std::function<void(Sample&, std::vector<uint32_t>&)> add;
    const char* refused; // "hero": the hero's file is named; "level": the level; "": the level loads
};

// Types that wear other types' models in play: the hero wears the small hero's and a costume's, the
// collectables the tier types', "cold____" also the borrowed-models type's. Their animations are read
// with those models' segments, so the check bounds them so; a hero's animation that does not reach is
// the hero's file's fault, and the message names it.
TEST_F(LevelCheck, BoundsAnimationsForTheModelsOtherTypesLendThem) {
    // Stores a name in a header field. It must be called before the case's last type is placed,
    // because the string takes room in the image too.
    auto name = [](Sample& s, uint32_t field, const char* text) {
        s.w.pointer(s.root + field, s.w.placeString(text));
    };
    const std::vector<LendCase> cases = {
        {"the small hero's four segments",
         [](Sample& s, std::vector<uint32_t>& t) { t.push_back(placeFigureType(s.w, "vuzsml__")); }, "hero"},
        {"the cheap hero's four segments",
         [](Sample& s, std::vector<uint32_t>& t) { t.push_back(placeFigureType(s.w, "cheapvz_")); }, "hero"},
        {"a costume's four segments",
         [](Sample& s, std::vector<uint32_t>& t) {
             // Unlike the small hero's case, this type also carries a costume record, at +28.
             const uint32_t def = placeFigureType(s.w, "cosdino_");
             s.w.pointer(def + 28, placeCostume(s.w, CostumeSpec{}));
             t.push_back(def);
         },
         "hero"},
        {"a small hero of one segment",
         [](Sample& s, std::vector<uint32_t>& t) {
             // The counterpart of the cases above: the lent model has one segment, which the
             // hero's animations do cover, so the level must load.
             t.push_back(placeOneSegmentType(s.w, "vuzsml__", "vuzsml__"));
         },
         ""},
        {"cold____ borrowing the figure's models",
         [&](Sample& s, std::vector<uint32_t>& t) {
             name(s, lvh::kBorrowedModels, "figure__");
             t.push_back(placeOneSegmentType(s.w, "cold____", "cold____"));
         },
         "level"},
        {"cold____ showing the second tier's figure",
         [&](Sample& s, std::vector<uint32_t>& t) {
             // The tier names are an array of four-byte pointers, so +4 is the second tier's.
             name(s, lvh::kTierNames + 4, "figure__");
             t.push_back(placeOneSegmentType(s.w, "cold____", "none____"));
         },
         "level"},
        {"a collectable wearing the first tier's figure",
         [&](Sample& s, std::vector<uint32_t>& t) {
             name(s, lvh::kTierNames, "figure__");
             t.push_back(placeOneSegmentType(s.w, "gem_____", "cola____"));
         },
         "level"},
        {"a collectable of a tier of one segment",
         [&](Sample& s, std::vector<uint32_t>& t) {
             // The tier type itself has one segment, so wearing its model asks no more of the
             // collectable's animation than its own model does.
             t.push_back(placeOneSegmentType(s.w, "onegem__", "onegem__"));
             name(s, lvh::kTierNames, "onegem__");
             t.push_back(placeOneSegmentType(s.w, "gem_____", "colb____"));
         },
         ""},
    };
    for (const LendCase& c : cases) {
        SCOPED_TRACE(c.name);
        memPackInit();
        // The hero's file: its model of one segment, its animations for that one.
        ImageWriter hero;
        // The hero's file is an image of its own, and its animation is the last thing in it. A
        // level type with four segments therefore makes the read leave the hero's image, not the
        // level's.
        placeOneSegmentType(hero, "vuz_____", "vuz_____");
        heroModelImage = loadImageInArena(hero);
        heroModelBytes = (hero.size() + 3) & ~3u;
        std::snprintf(heroModelPath, sizeof heroModelPath, "data/vuz.dfx");

        Sample s;
        // Reserved before the case adds its types, so that the last type's animation ends the
        // image; a list placed afterwards would give it bytes to run into. Eight words are enough:
        // the cases make at most three types, and the end marker takes a fourth.
        const uint32_t list = s.w.place(4 * 8);
        std::vector<uint32_t> types = {s.def};
        c.add(s, types);
        for (size_t i = 0; i < types.size(); ++i)
            s.w.pointer(list + uint32_t(4 * i), types[i]);
        // The end marker goes after however many types the case added: with two types at +0 and
        // +4, it is the word at +8.
        s.w.pointer(list + uint32_t(4 * types.size()), list);
        s.w.pointer(s.root + lvh::kObjectDefs, list);
        const Addr32 image = loadImageInArena(s.w);
        const uint32_t bytes = (s.w.size() + 3) & ~3u;

        std::string reason;
        // The level's own check also accepts the hero cases, since nothing in the level is at
        // fault there. They are refused by levelCheckOrRefuse below.
        EXPECT_EQ(levelCheckImage("LevelHeader", image, bytes, &reason), std::string(c.refused) != "level")
            << reason;
        if (std::string(c.refused) == "level") {
            EXPECT_NE(reason.find("rest pose: too few rest records in the image for the 4 segments"),
                      std::string::npos)
                << reason;
        }
        // Stays empty unless the refusal throws, which is how a level that loads is told apart
        // below.
        std::string message;
        try {
            // Makes a fatal error throw FatalExit, so that the test can read its message and go
            // on.
            fatalSetTrap(throwOnFatal);
            levelCheckOrRefuse("data/level/map7.dfx", "LevelHeader", image, bytes);
        } catch (const FatalExit& f) {
            message = f.what();
        }
        // Reached with or without a throw, so the trap never outlasts the case.
        fatalSetTrap(nullptr);
        if (std::string(c.refused) == "hero") {
            // rfind with position 0 looks for a match at the start alone, so the message must
            // begin with this text. The hero's path has to stand there, while the level's path
            // comes at the end as the place where the models are shown.
            EXPECT_EQ(message.rfind("Unable to load data/vuz.dfx. AnimRecord at image offset ", 0), 0u)
                << message;
            EXPECT_NE(
                message.find(
                    ": rest pose: too few rest records in the image for the 4 segments of the models it "
                    "is shown with in data/level/map7.dfx."),
                std::string::npos)
                << message;
        } else if (std::string(c.refused) == "level") {
            EXPECT_EQ(message.rfind("Unable to load data/level/map7.dfx. ", 0), 0u) << message;
        } else {
            EXPECT_EQ(message, "");
        }
    }
    // The hero's image is a global that outlives this test, while its arena is set up again by the
    // next one; the address must not be left behind.
    heroModelImage = 0;
}

// The last word of the sample (the checkpoint's second word) serves as the spoiled list or block.
TEST_F(LevelCheck, RefusesSoundEventsAndFrameSoundsRunningPastTheImage) {
    expectRefused(
        "LevelHeader",
        {
            {"sound event record in the image's last bytes",
             [](Loaded& l) {
                 // One word serves as both the list and the record its first entry points at, so
                 // the record has just the image's last four bytes.
                 const uint32_t last = l.bytes - 4;
                 wr32(l.p(last), l.at(last));
                 wr32(l.p(l.s.def + 40), l.at(last));
             },
             "record"},
            {"sound event list running past the image",
             [](Loaded& l) {
                 const uint32_t last = l.bytes - 4;
                 // The entry now points at a record that fits, so the fault lies in the list
                 // alone: its next entry would be read beyond the last word.
                 wr32(l.p(last), l.at(l.s.fog)); // a whole record of type 0
                 wr32(l.p(l.s.def + 40), l.at(last));
             },
             "list runs past the image"},
            {"frame-sound block whose entries run past the image",
             [](Loaded& l) {
                 const uint32_t last = l.bytes - 4;
                 wr32(l.p(last), 0x0500);           // 5 entries: 34 bytes
                 // The fog table's room doubles as the table of blocks, one pointer for each
                 // animation. The table is thus inside the image, and only the block it points at
                 // has too few bytes.
                 wr32(l.p(l.s.fog), l.at(last));     // animation 0's block
                 wr32(l.p(l.s.def + 44), l.at(l.s.fog));
             },
             "entries"},
        });
}

TEST_F(LevelCheck, RefusesMalformedModels) {
    // The figure: segment 0 the empty root, then three boxes of 8 vertices and 12 polygons each.
    auto polygon = [](Loaded& l, uint32_t i) {
        // Polygon records are 12 bytes: vertex indices from +0, the normal's index in byte 6 and
        // the flags in byte 7.
        return ptr32<uint8_t>(rd32(l.p(l.s.model + 20)) + 12 * i, 12);
    };
    auto segment = [](Loaded& l, uint32_t i) {
        // Segment records are 24 bytes; the cases change the polygon range's end at +6, the vertex
        // range's start at +8 and the parent at +18.
        return ptr32<uint8_t>(rd32(l.p(l.s.model + 28)) + 24 * i, 24);
    };
    // The index cases sit at or beyond a limit. Three boxes of 12 polygons make 36, numbered 0 to
    // 35, so 36 is the first bad one; kNormalTableSize is likewise one past the last normal. They
    // have 24 vertices in all, so a range starting at 100 begins after its own end.
    expectRefused(
        "LevelHeader",
        {
            {"polygon count past the image", [](Loaded& l) { wr32(l.p(l.s.model + 16), 0x10000000); },
             "polygons"},
            {"segment count past the image", [](Loaded& l) { wr32(l.p(l.s.model + 24), 0x10000000); },
             "segments"},
            // A null table with a count: refused before any of its records is read.
            {"polygons counted in a null table", [](Loaded& l) { wr32(l.p(l.s.model + 20), 0); },
             "polygon table outside the image"},
            {"segments counted in a null table", [](Loaded& l) { wr32(l.p(l.s.model + 28), 0); },
             "segment table outside the image"},
            {"one byte marks a polygon textured", [&](Loaded& l) { polygon(l, 0)[7] |= POLY_TEXTURED; },
             "polygon material"},
            {"polygon vertex past the vertex table", [&](Loaded& l) { wr16(polygon(l, 3), 0xFFF0); },
             "vertices"},
            {"polygon normal past the normal table", [&](Loaded& l) { polygon(l, 1)[6] = kNormalTableSize; },
             "polygon normal"},
            {"segment's last polygon past the table", [&](Loaded& l) { wr16(segment(l, 1) + 6, 36); },
             "segment polygons"},
            {"segment's vertex range reversed", [&](Loaded& l) { wr16(segment(l, 2) + 8, 100); },
             "segment vertices"},
            {"segment its own parent", [&](Loaded& l) { wr16(segment(l, 2) + 18, 2); }, "segment parent"},
            {"vertex normal past the normal table",
             [&](Loaded& l) { wr16(ptr32<uint8_t>(rd32(l.p(l.s.model + 4)) + 6, 2), 999); }, "vertex normal"},
            {"UV animation table past the end",
             [](Loaded& l) { wr32(l.p(l.s.model + 32), l.image + l.bytes - 2); }, "UV animations"},
        });
}

TEST_F(LevelCheck, RefusesMalformedPlacementsAndKeys) {
    // Each address near the end leaves less than its record needs: 8 bytes for a type of 52, 32
    // for a key set of 64. A key count of 0x7FFF asks for 1,048,544 bytes of keys, and a count of
    // zero is refused too. The live object word must be empty in the file, so any address in it is
    // an error.
    expectRefused("LevelHeader",
                  {
                      {"type at the image's end",
                       [](Loaded& l) { wr32(l.p(l.s.placement), l.image + l.bytes - 8); }, "type"},
                      {"group counting past the image",
                       [](Loaded& l) {
                           wr32(l.p(l.s.placement + 4), l.at(l.s.track)); // a group whose count is a pointer
                       },
                       "PlacementGroup"},
                      {"light index past the light sets",
                       [](Loaded& l) { *l.p(l.s.placement + 14, 1) = 200; }, "light index"},
                      {"live object set in the file",
                       [](Loaded& l) { wr32(l.p(l.s.placement + 36), 0x00300000); }, "live object"},
                      {"key track without keys", [](Loaded& l) { wr16(l.p(l.s.track + 4), 0); }, "key count"},
                      {"keys past the image", [](Loaded& l) { wr16(l.p(l.s.track + 4), 0x7FFF); }, "keys"},
                      {"keys at an odd address", [](Loaded& l) { wr32(l.p(l.s.track), rd32(l.p(l.s.track)) + 1); },
                       "keys: misaligned"},
                      {"key set at the image's end",
                       [](Loaded& l) { wr32(l.p(l.s.placement + 40), l.image + l.bytes - 32); }, "key set"},
                  });
}

TEST_F(LevelCheck, RefusesMalformedLights) {
    // A million lights of 44 bytes would need 44,000,000 bytes. The group member at 40 bytes
    // before the end is four bytes short of one light, which shows that members are checked by
    // their full size and not just by where they start.
    expectRefused(
        "LevelHeader",
        {
            {"light count past the image", [](Loaded& l) { wr32(l.p(lvh::kLightCount), 1000000); }, "lights"},
            {"negative group member count", [](Loaded& l) { wr32(l.p(l.s.group + 4), uint32_t(-5)); },
             "negative count"},
            {"group member outside the image",
             [](Loaded& l) { wr32(ptr32<uint8_t>(rd32(l.p(l.s.group + 8)), 4), l.image + l.bytes - 40); },
             "lights"},
            {"light sets at the image's end",
             [](Loaded& l) { wr32(l.p(l.s.lightBlock + 4), l.image + l.bytes - 32); }, "light sets"},
        });
}

// The game writes a placement's flags and live-object words and a light's links and flags while the
// level plays: a record lying over them would change behind the check (a type whose model table is a
// placement's flags word was followed at the first spawn).
TEST_F(LevelCheck, RefusesRecordsOverTheWordsWrittenInPlay) {
    auto checkpointAt = [](uint32_t offset) {
        // Returns a spoiler instead of writing at once. The offsets come from the sample, so each
        // case builds the spoiler with its own l and calls it straight away.
        return [offset](Loaded& l) { wr32(l.p(lvh::kCheckpoints), l.at(offset)); };
    };
    // A checkpoint is 8 bytes, so at a placement's +28 it covers +28 to +35, and at +32 it reaches
    // the live object word at +36. A light laid at +20 covers both with its 44 bytes. The last
    // case moves no record: it fills a link word that has to be empty in the file.
    expectRefused(
        "LevelHeader",
        {
            {"checkpoint over a placement's flags", [&](Loaded& l) { checkpointAt(l.s.placement + 28)(l); },
             "Placement at image offset"},
            {"checkpoint over a placement's live object",
             [&](Loaded& l) { checkpointAt(l.s.placement + 32)(l); }, "live object: written in play"},
            {"checkpoint over a light's flags", [&](Loaded& l) { checkpointAt(l.s.light + 8)(l); },
             "flags: written in play"},
            {"checkpoint over a light's links", [&](Loaded& l) { checkpointAt(l.s.light)(l); },
             "links: written in play"},
            {"light over a placement's flags",
             [](Loaded& l) { wr32(l.p(lvh::kLights), l.at(l.s.placement + 20)); }, "written in play"},
            {"light links set in the file", [](Loaded& l) { wr32(l.p(l.s.light + 4), l.at(l.s.light)); },
             "links: set in the file"},
        });
}

TEST_F(LevelCheck, ARecordReachedTwiceOverlapsOnlyItself) {
    // The freeze list names the header's placements again, and the light group its light: one record each.
    Loaded l;
    l.image = loadImageInArena(l.s.w);
    l.bytes = (l.s.w.size() + 3) & ~3u;
    // The list leads to the placement already reached from the header. Its words written in play
    // are then met a second time, and counting that as an overlap would refuse a sound level.
    wr32(l.p(lvh::kFreezeCount), 1);
    wr32(l.p(lvh::kFreezeList), l.at(l.s.placement));
    std::string reason;
    EXPECT_TRUE(levelCheckImage("LevelHeader", l.image, l.bytes, &reason)) << reason;
}

TEST_F(LevelCheck, ChecksTheHerosFileFromItsObjectDef) {
    // The hero's file has the ObjectDef as its root; the level fields do not apply.
    ImageWriter w;
    // Placed first, so that the type lies at offset 0, where the check expects the root record.
    // That is also why image + 12 below is the type's model table field.
    const uint32_t def = w.place(52);
    w.pointer(def + 36, w.placeString("vuz_____"));
    placeJointedFigure(w, def);
    const Addr32 image = loadImageInArena(w);
    const uint32_t bytes = (w.size() + 3) & ~3u;
    std::string reason;
    ASSERT_TRUE(levelCheckImage("ObjectDef", image, bytes, &reason)) << reason;
    wr32(ptr32<uint8_t>(image + 12, 4), 0x00400000); // the model table somewhere else in the space
    EXPECT_FALSE(levelCheckImage("ObjectDef", image, bytes, &reason));
    EXPECT_NE(reason.find("model table"), std::string::npos) << reason;
}

TEST_F(LevelCheck, RefusalEndsWithTheLoadersMessageAndTheReasonOnTheLog) {
    Loaded l;
    l.image = loadImageInArena(l.s.w);
    l.bytes = (l.s.w.size() + 3) & ~3u;
    // A header fault, so the log line is known in advance: the record is LevelHeader at offset 0
    // and the field is the placements.
    wr32(l.p(lvh::kPlacementCount), 0x7FFFFFFF);
    std::FILE* log = std::tmpfile();
    // The log goes to a temporary file, so that the reason can be read back after the refusal.
    diagSetStream(log);
    fatalSetTrap(throwOnFatal);
    try {
        levelCheckOrRefuse("data/level/map7.dfx", "LevelHeader", l.image, l.bytes);
        // Reached only if the call returns, which means the spoiled level was let through.
        ADD_FAILURE() << "accepted";
    } catch (const FatalExit& f) {
        EXPECT_EQ(std::string(f.what()).rfind("Unable to load data/level/map7.dfx. ", 0), 0u) << f.what();
        EXPECT_EQ(f.exitCode, 1);
    }
    fatalSetTrap(nullptr);
    // Detaches the log before the file is read and closed, so that nothing later writes to a
    // closed stream.
    diagSetStream(nullptr);
    // Writing left the position at the end of the file; without going back, fgets would find
    // nothing to read.
    std::rewind(log);
    char line[300] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    std::fclose(log);
    EXPECT_NE(std::string(line).find("data/level/map7.dfx: LevelHeader at image offset 0: placements"),
              std::string::npos)
        << line;
}

} // namespace
