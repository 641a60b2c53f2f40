#include "game/core/levelcheck.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "game/audio/objsound.h"
#include "game/camera/cameramode.h"
#include "game/core/fatal.h"
#include "game/core/levelfile.h"
#include "game/core/mainloop.h"
#include "game/core/startup.h"
#include "game/events/commands.h"
#include "game/events/signalcheck.h"
#include "game/objects/object.h"
#include "game/player/playercostume.h"
#include "game/player/playerpower.h"
#include "game/player/playerstate.h"
#include "game/render/levelanim.h"
#include "game/render/model.h"
#include "game/render/objdraw.h"
#include "game/render/segxform.h"
#include "game/render/worldtree.h"
#include "game/scripts/shell/markey.h"
#include "platform/sys/files.h"

namespace levelcheck {
namespace {

constexpr uint32_t kNameBytes = 8;
constexpr uint32_t kFogTableBytes = 2 * 3464;
constexpr uint32_t kLightSetBytes = 64;
constexpr uint8_t kRotationKeys = 1;
constexpr uint32_t kRotationKeyBytes = 10;
constexpr uint32_t kVectorKeyBytes = 32;
constexpr uint16_t kChannelMask = 0x1FF;

const uint8_t* bytesAt(Addr32 a, uint32_t n) {
    return ptr32<const uint8_t>(a, n);
}

// Records whose indexes point into their own tables.

bool checkModel(Checker& c, Addr32 rec) {
    const Model* m = ptr32<const Model>(rec);
    const uint32_t polygons = m->polygonCount(), segments = m->segmentCount();
    // The table rules pass over a null table whatever its count: no record of a table is read before
    // the whole table is known to lie in the image.
    if (segments > 0 && !c.inside(m->segments(), uint64_t(segments) * sizeof(ModelSegment)))
        return c.fault("Model", rec, "segments", "segment table outside the image");
    if (polygons > 0 && !c.inside(m->polygons(), uint64_t(polygons) * sizeof(ModelPolygon)))
        return c.fault("Model", rec, "polygons", "polygon table outside the image");
    uint32_t vertices = 0;
    for (uint32_t i = 0; i < segments; ++i) {
        const ModelSegment* s = modelSegment(m, i);
        if (s->hasPolygons() && (s->firstPolygon() > s->lastPolygon() || s->lastPolygon() >= polygons))
            return c.fault("Model", rec, "segment polygons", "polygon range outside the polygon table");
        if (s->lastVertex() != -1) {
            if (s->firstVertex() < 0 || s->firstVertex() > s->lastVertex())
                return c.fault("Model", rec, "segment vertices", "vertex range out of order");
            vertices = std::max(vertices, uint32_t(s->lastVertex()) + 1);
        }
        if (s->parent() < -1 || s->parent() >= int32_t(i))
            return c.fault("Model", rec, "segment parent", "parent not an earlier segment");
    }
    for (uint32_t i = 0; i < polygons; ++i) {
        const ModelPolygon* p = modelPolygon(m, i);
        for (int k = 0; k < 3; ++k)
            vertices = std::max(vertices, uint32_t(p->vertex(k)) + 1);
        if (p->normal() >= kNormalTableSize)
            return c.fault("Model", rec, "polygon normal", "past the normal table");
        if ((p->flags() & POLY_TEXTURED) && !c.visit("PolygonMaterial", p->word(), rec, "polygon material"))
            return false;
    }
    if (vertices == 0) return true;
    if (!c.inside(m->vertices(), uint64_t(vertices) * sizeof(ModelVertex)))
        return c.fault("Model", rec, "vertices", "vertex table outside the image");
    for (uint32_t i = 0; i < vertices; ++i)
        if (modelVertex(m, i)->normal() >= kNormalTableSize)
            return c.fault("Model", rec, "vertex normal", "past the normal table");
    return true;
}

// Animation records are read against the segments of whichever model the type shows: its own, or one
// another type lends it in play (see checkLentModels). What an animation needs grows with the segment
// count, so each record is checked once against the most segments any model shown with it has (a record
// shared by many types is not walked again). The renderer takes the masks and the rest pose whatever the
// count, so even a record read for no segments has them 0 or inside the image, and its channel data too.
bool checkAnimation(Checker& c, Addr32 anim, uint64_t segments) {
    const auto [seen, fresh] = c.animSegments.try_emplace(anim, segments);
    if (!fresh) {
        if (segments <= seen->second) return true;
        seen->second = segments;
    }
    const uint8_t* r = bytesAt(anim, animrec::kBytes);
    const uint64_t frames = uint64_t(std::max<int32_t>(rdI16(r + animrec::kFrameCount), 1));
    const Addr32 masks = rd32(r + animrec::kMasks), rest = rd32(r + animrec::kRestPose);
    const Addr32 data = rd32(r + animrec::kChannels);
    char what[120];
    auto lacks = [&](const char* field, const char* table) {
        std::snprintf(what, sizeof what, "%s for the %llu segments of the models it is shown with", table,
                      static_cast<unsigned long long>(segments));
        return c.fault("AnimRecord", anim, field, segments > 0 ? what : "outside the image");
    };
    if ((masks != 0 || segments > 0) && !c.inside(masks, segments * 2))
        return lacks("channel masks", "too few masks in the image");
    if ((rest != 0 || segments > 0) && !c.inside(rest, segments * 12))
        return lacks("rest pose", "too few rest records in the image");
    uint64_t channels = 0;
    for (uint64_t s = 0; s < segments; ++s)
        channels += uint32_t(__builtin_popcount(rd16(bytesAt(masks + uint32_t(2 * s), 2)) & kChannelMask));
    if ((data != 0 || channels > 0) && !c.inside(data, channels * frames * 2)) {
        std::snprintf(what, sizeof what, "runs past the image: %llu channels of %llu frames",
                      static_cast<unsigned long long>(channels), static_cast<unsigned long long>(frames));
        return c.fault("AnimRecord", anim, "channel data", channels > 0 ? what : "outside the image");
    }
    return true;
}

// The most segments of the models in a table of `models` entries (entries outside the image are the
// record rules' to refuse).
uint64_t tableSegments(const Checker& c, Addr32 table, uint32_t models) {
    uint64_t most = 0;
    for (uint32_t k = 0; table != 0 && k < models && c.inside(table + 4 * k, 4); ++k) {
        const Addr32 model = rd32(bytesAt(table + 4 * k, 4));
        if (model != 0 && c.inside(model, sizeof(Model)))
            most = std::max<uint64_t>(most, ptr32<const Model>(model)->segmentCount());
    }
    return most;
}

// The most segments of a type's own models.
uint64_t typeSegments(const Checker& c, const ObjectDef* def) {
    return tableSegments(c, def->modelTable(), std::max<uint32_t>(rd16(def->raw + 8), 1));
}

// Every animation of a type, each bounded for `segments` segments.
bool checkTypeAnimations(Checker& c, Addr32 rec, uint64_t segments) {
    const ObjectDef* def = ptr32<const ObjectDef>(rec);
    if (def->animTable() == 0 || def->animCount() == 0) return true;
    if (!c.inside(def->animTable(), 4 * uint64_t(def->animCount())))
        return c.fault("ObjectDef", rec, "animation table", "count runs past the image");
    for (uint32_t a = 0; a < def->animCount(); ++a) {
        const Addr32 anim = rd32(bytesAt(def->animTable() + 4 * a, 4));
        if (anim == 0) return c.fault("ObjectDef", rec, "animation table", "an animation is missing");
        if (!c.inside(anim, animrec::kBytes))
            return c.fault("ObjectDef", rec, "animation", "outside the image");
        if (!checkAnimation(c, anim, segments)) return false;
    }
    return true;
}

// The most segments of the hero's own models, loaded at boot and checked then. Its model 0 is the
// near model the level set-up keeps (a level's small hero or a costume stands in that entry while a
// level plays, and no longer exists once it is gone).
uint64_t heroSegments() {
    if (heroModelImage == 0) return 0;
    const ObjectDef* hero = ptr32<const ObjectDef>(heroModelImage);
    if (hero->modelTable() == 0) return 0;
    const PlayerState* ps = hero->typeData() != 0 ? ptr32<const PlayerState>(hero->typeData()) : nullptr;
    const Addr32 own = ps != nullptr ? ps->u32(pst::kDefaultModel) : 0;
    uint64_t most = 0;
    const uint32_t models = std::max<uint32_t>(rd16(hero->raw + 8), 1);
    for (uint32_t k = 0; k < models; ++k) {
        const Addr32 model = k == 0 && own != 0 ? own : rd32(bytesAt(hero->modelTable() + 4 * k, 4));
        if (model != 0) most = std::max<uint64_t>(most, ptr32<const Model>(model)->segmentCount());
    }
    return most;
}

// An attachment list: 28-byte records ended by a frame count of 0, inside the image.
bool checkAttachList(Checker& c, Addr32 rec, Addr32 list) {
    for (Addr32 at = list;; at += pst::kAttachRecordBytes) {
        if (!c.inside(at, pst::kAttachRecordBytes))
            return c.fault("CostumeRecord", rec, "attachment list", "runs past the image");
        if (rd32(bytesAt(at, 4)) == 0) return true;
    }
}

// A costume's type data: after the magic and the mode, sections of a tag word and 12-byte records,
// all inside the image, ended by the tag "end"; a "key" record's value names 8 characters inside it,
// an "ani" record's an animation that fits `segments` segments, a "prp" record's an attachment list.
bool checkCostume(Checker& c, Addr32 rec, uint64_t segments) {
    if (!c.inside(rec, costume::kSections)) return c.fault("CostumeRecord", rec, "mode", "outside the image");
    uint32_t tag = 0;
    for (Addr32 at = rec + costume::kSections;;) {
        if (!c.inside(at, 4)) return c.fault("CostumeRecord", rec, "sections", "not ended by \"end\" inside the image");
        const uint32_t word = rd32(bytesAt(at, 4));
        if (costume::isTag(word)) {
            if (word == costume::tag("end")) return true;
            tag = word;
            at += 4;
            continue;
        }
        if (tag == 0) return c.fault("CostumeRecord", rec, "sections", "a record before the first tag");
        if (!c.inside(at, costume::kRecordBytes))
            return c.fault("CostumeRecord", rec, "sections", "a record runs past the image");
        const Addr32 value = rd32(bytesAt(at + 4, 4));
        if (tag == costume::tag("key") && value != 0 && !c.inside(value, kNameBytes))
            return c.fault("CostumeRecord", rec, "key name", "outside the image");
        // An "ani" record's value stands in the hero's animation table, which has no empty entries.
        if (tag == costume::tag("ani")) {
            if (value == 0) return c.fault("CostumeRecord", rec, "animation", "an animation is missing");
            if (!c.inside(value, animrec::kBytes)) return c.fault("CostumeRecord", rec, "animation", "outside the image");
            if (!checkAnimation(c, value, segments)) return false;
        }
        if (tag == costume::tag("prp") && value != 0 && !checkAttachList(c, rec, value)) return false;
        at += costume::kRecordBytes;
    }
}

bool checkScriptTypeData(Checker& c, Addr32 rec);

bool scriptIs(Checker& c, const ObjectDef* def, const char* script) {
    const Addr32 name = def->scriptName();
    return name != 0 && c.inside(name, kNameBytes) && std::memcmp(bytesAt(name, kNameBytes), script, kNameBytes) == 0;
}

// The face rewrites every vertex its first model counts in the model's first word; the fireplace
// rewrites nine colour words in the record the lighting block's third word points to.
bool checkHauntedTypes(Checker& c, Addr32 rec) {
    const ObjectDef* def = ptr32<const ObjectDef>(rec);
    if (scriptIs(c, def, "face____") && def->modelTable() != 0 && c.inside(def->modelTable(), 4)) {
        const Addr32 model = rd32(bytesAt(def->modelTable(), 4));
        if (model != 0 && c.inside(model, sizeof(Model))) {
            const uint64_t count = rd32(bytesAt(model, 4));
            const Addr32 vertices = rd32(bytesAt(model + 4, 4));
            if (count > 0 && !c.inside(vertices, count * 12))
                return c.fault("ObjectDef", rec, "face model", "its vertex count runs past the image");
        }
    }
    if (scriptIs(c, def, "firepl__") && c.level != 0) {
        const Addr32 block = rd32(bytesAt(c.level + lvh::kLightBlock, 4));
        if (block == 0) return true;
        if (!c.inside(block, 12)) return c.fault("LightingBlock", block, "firelight", "past the image");
        return c.visit("FirelightTable", rd32(bytesAt(block + 8, 4)), block, "firelight");
    }
    return true;
}

// A head thrower's block holds its bounce list: a count and that many key numbers.
bool checkSkeletonParams(Checker& c, Addr32 rec) {
    if (rdI16(bytesAt(rec + 2, 2)) != 1) return true;
    if (!c.inside(rec, 16)) return c.fault("SkeletonParams", rec, "thrower words", "past the image");
    const uint64_t count = rd32(bytesAt(rec + 8, 4));
    const Addr32 keys = rd32(bytesAt(rec + 12, 4));
    if (count > 0 && (keys == 0 || !c.inside(keys, count * 4)))
        return c.fault("SkeletonParams", rec, "bounce keys", "outside the image");
    return true;
}

bool checkObjectDef(Checker& c, Addr32 rec) {
    const ObjectDef* def = ptr32<const ObjectDef>(rec);
    if (!checkScriptTypeData(c, rec)) return false;
    if (!checkHauntedTypes(c, rec)) return false;
    // The helmet's type data is its air meter, whose words the helmet reads and writes.
    const Addr32 name = def->objectName();
    if (name != 0 && c.inside(name, kNameBytes) && std::memcmp(bytesAt(name, kNameBytes), "helmet__", 8) == 0 &&
        def->typeData() != 0 && !c.inside(def->typeData(), air::kBytes))
        return c.fault("ObjectDef", rec, "type data", "the helmet's air meter runs past the image");
    // A costume's animations play on whatever model the hero wears in the level: they are bounded once
    // every type is known (checkLentModels); here its sections are walked.
    const Addr32 data = def->typeData();
    if (data != 0 && c.inside(data, sizeof costume::kMagic) &&
        std::memcmp(bytesAt(data, 8), costume::kMagic, 8) == 0 && !checkCostume(c, data, 0))
        return false;
    return checkTypeAnimations(c, rec, typeSegments(c, def));
}

// The level's first type of the object name `name` (8 characters), as the game finds types by name;
// 0 for none or a null name. The type list has been checked whole.
Addr32 findType(const Checker& c, const char* name) {
    if (name == nullptr || c.level == 0) return 0;
    const Addr32 list = rd32(bytesAt(c.level + lvh::kObjectDefs, 4));
    for (Addr32 at = list; list != 0; at += 4) {
        const Addr32 entry = rd32(bytesAt(at, 4));
        if (entry == list) return 0;
        const Addr32 own = entry != 0 ? ptr32<const ObjectDef>(entry)->objectName() : 0;
        if (own != 0 && std::memcmp(bytesAt(own, kNameBytes), name, kNameBytes) == 0) return entry;
    }
    return 0;
}

// The same for a name the level header points to (0: none).
Addr32 findType(const Checker& c, Addr32 name) {
    return name != 0 && c.inside(name, kNameBytes) ? findType(c, ptr32<const char>(name, kNameBytes)) : 0;
}

bool typeIs(const Checker& c, Addr32 name, const char* what) {
    return name != 0 && c.inside(name, kNameBytes) &&
           std::memcmp(bytesAt(name, kNameBytes), what, kNameBytes) == 0;
}

// The most segments of the first `models` models of a type (0 for none).
uint64_t lentSegments(const Checker& c, Addr32 type, uint32_t models) {
    if (type == 0) return 0;
    const ObjectDef* def = ptr32<const ObjectDef>(type);
    return tableSegments(c, def->modelTable(),
                         std::min<uint32_t>(std::max<uint32_t>(rd16(def->raw + 8), 1), models));
}

bool hasCostume(const Checker& c, const ObjectDef* def) {
    const Addr32 data = def->typeData();
    return data != 0 && c.inside(data, sizeof costume::kMagic) &&
           std::memcmp(bytesAt(data, 8), costume::kMagic, 8) == 0;
}

// Types that show models of other types in play, whose animations are then read with those models'
// segments: the collectables wear the model table of the level's tier types (the "cold____" type also
// that of the borrowed-models type and of "none____"), and the hero wears the first two models of the
// level's small hero and of any costume. Once the level's records are all checked, each borrower's
// animations are bounded for the most segments it may show, and the most segments the hero may wear
// is kept for the check of the hero's own file (heroCheckAnimations).
bool checkLentModels(Checker& c) {
    constexpr uint32_t kAll = 0xFFFF;
    const uint8_t* h = bytesAt(c.level, lvh::kBytes);
    uint64_t tiers = lentSegments(c, findType(c, "none____"), kAll);
    for (uint32_t k = 0; k < 3; ++k)
        tiers = std::max(tiers, lentSegments(c, findType(c, rd32(h + lvh::kTierNames + 4 * k)), kAll));
    const uint64_t cold = std::max(tiers, lentSegments(c, findType(c, rd32(h + lvh::kBorrowedModels)), kAll));
    Addr32 small = findType(c, "vuzsml__");
    if (small == 0) small = findType(c, "cheapvz_");
    c.heroWorn = std::max(heroSegments(), lentSegments(c, small, 2));
    const Addr32 list = rd32(h + lvh::kObjectDefs);
    for (int pass = 0; pass < 2; ++pass)
        for (Addr32 at = list; list != 0; at += 4) {
            const Addr32 entry = rd32(bytesAt(at, 4));
            if (entry == list) break;
            if (entry == 0) continue;
            const ObjectDef* def = ptr32<const ObjectDef>(entry);
            if (pass == 0) {
                if (hasCostume(c, def)) c.heroWorn = std::max(c.heroWorn, lentSegments(c, entry, 2));
                continue;
            }
            // The costume's animations stand in the hero's table while it is worn.
            if (hasCostume(c, def) && !checkCostume(c, def->typeData(), c.heroWorn)) return false;
            uint64_t lent = 0;
            for (const char* script : {"cola____", "colb____", "colc____", "cold____"})
                if (typeIs(c, def->scriptName(), script)) lent = tiers;
            if (typeIs(c, def->objectName(), "cold____")) lent = cold;
            if (lent > 0 && !checkTypeAnimations(c, entry, std::max(lent, typeSegments(c, def))))
                return false;
        }
    return true;
}

bool checkKeyTrack(Checker& c, Addr32 rec) {
    const uint8_t* t = bytesAt(rec, 8);
    const int32_t keys = rdI16(t + 4);
    const uint32_t size = rd8(t + 6) == kRotationKeys ? kRotationKeyBytes : kVectorKeyBytes;
    if (keys < 1) return c.fault("KeyTrack", rec, "key count", "no keys");
    // The keys' values are read as i16.
    if (rd32(t) % 2 != 0) return c.fault("KeyTrack", rec, "keys", "misaligned");
    if (!c.inside(rd32(t), uint64_t(keys) * size))
        return c.fault("KeyTrack", rec, "keys", "outside the image");
    return true;
}

bool checkUvAnimTable(Checker& c, Addr32 rec) {
    const uint32_t count = rd32(bytesAt(rec, 4));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = bytesAt(rec + 4 + 12 * i, 12);
        if (!c.inside(rd32(e), 16 + 16 * uint64_t(rd32(e + 4))))
            return c.fault("UVAnimTable", rec, "target block", "its frames lie outside the image");
    }
    return true;
}

bool checkFaceMesh(Checker& c, Addr32 rec) {
    const uint8_t* m = bytesAt(rec, 16);
    const uint32_t faces = rd32(m);
    uint32_t vertices = 0, normals = 0;
    for (uint32_t i = 0; i < faces; ++i) {
        const uint8_t* f = bytesAt(rd32(m + 4) + 16 * i, 16);
        for (int k = 0; k < 3; ++k)
            vertices = std::max(vertices, uint32_t(rd16(f + 2 * k)) + 1);
        for (int k = 0; k < 4; ++k) {
            const int32_t n = rdI16(f + 8 + 2 * k);
            normals = std::max(normals, uint32_t(n < 0 ? -n : n) + 1);
        }
    }
    if (vertices > 0 && !c.inside(rd32(m + 8), uint64_t(vertices) * 8))
        return c.fault("FaceMesh", rec, "vertices", "a face names a vertex outside the image");
    if (normals > 0 && !c.inside(rd32(m + 12), uint64_t(normals) * 8))
        return c.fault("FaceMesh", rec, "normals", "a face names a normal outside the image");
    return true;
}

// The parameter block of a placement whose type runs one of these scripts has the script's layout.
struct ScriptParams {
    const char* script; // 8 characters
    const char* kind;
};
const ScriptParams kScriptParams[] = {
    {"proxsig_", "ProximityBands"}, {"onoff___", "OnOffParams"},    {"kgateop_", "GateOpParams"},
    {"gengen__", "GenGenParams"},   {"animseq_", "AnimSeqProgram"}, {"qmark___", "HintPanelParams"},
    {"tvmenu__", "TvMenuParams"},   {"tvbutn__", "TvButtonParams"},
    {"door____", "DoorParams"},     {"gas_____", "GasPlacementParams"}, {"tstrplt_", "SinkPlatformParams"},
    {"loadtv__", "LoadTvParams"},   {"bouncer_", "BouncerParams"},
    {"powertv_", "PowerTvParams"},  {"lktorch_", "TorchParams"},    {"lkdoor__", "LockDoorParams"},
    {"colorset", "ColorSetParams"},
    {"bug_____", "BugParams"},      {"gnrobot_", "RobotParams"},    {"qora____", "AgentParams"},
    {"btimer__", "BonusTimerParams"}, {"remsilv_", "RemoteParams"},
    {"tvend___", "TvEndParams"},
    {"start___", "StartParams"},    {"speaker_", "SpeakerParams"},  {"intro___", "IntroParams"},
    {"select__", "SelectParams"},   {"lvltv___", "LevelTvParams"},  {"mapgate_", "MapGateParams"},
    {"simon___", "SimonParams"},    {"rrgen___", "RatGenParams"},   {"rrdoor__", "RatPanelParams"},
    {"spike___", "SpikeParams"},   {"pend____", "PendulumParams"}, {"slider__", "SliderParams"},
    {"boat____", "BoatParams"},
    {"zombie__", "ZombieParams"},   {"chandb__", "ChandbParams"},   {"chand___", "ChandParams"},
    {"axe_____", "AxeParams"},      {"drawer__", "DrawerParams"},   {"face____", "FaceParams"},
    {"gate____", "GateParams"},     {"ledge___", "LedgeParams"},    {"ldgeact_", "LedgeActParams"},
    {"elevpan_", "ElevatorPanelParams"}, {"skel____", "SkeletonParams"}, {"fltlamp_", "LampParams"},
    {"evileye_", "EvilEyeParams"},  {"huck____", "HuckParams"},     {"fltchst_", "ChestParams"},
    {"mutant__", "MutantParams"},   {"qorcrnk_", "CrankParams"},    {"crnkplt_", "CrankPlatformParams"},
    {"snkplat_", "TiltPlatformParams"}, {"spnplat_", "SwingPlatformParams"},
    {"srchlit_", "SearchLightParams"}, {"rbmastr_", "RebugMasterParams"}, {"iris____", "IrisParams"},
    {"tvgen___", "TvGenParams"},    {"qorbot__", "LairRobotParams"}, {"qorfan__", "LairFanParams"},
    {"samuri__", "SamuraiParams"},  {"ninja___", "NinjaParams"},    {"cannon__", "CannonBlock"},
    {"kbgen___", "BoatGenParams"},  {"kboat___", "BoatGenParams"},  {"joyride_", "JoyrideParams"},
    {"hedhntr_", "HeadHunterParams"}, {"dragon__", "DragonParams"},
    {"hunter__", "HunterParams"},   {"trapsit_", "SpringTrapParams"}, {"trapmuv_", "HopTrapParams"},
    {"pusher__", "PusherParams"},
    {"jacob___", "LightTowerParams"}, {"sprkshr_", "CheerParams"},  {"fallgen_", "FallGenParams"},
    {"funplat_", "FunPlatParams"},   {"teeter__", "TeeterParams"}, {"brkblok_", "BreakBlockParams"},
    {"bldrgen_", "BoulderGenParams"}, {"spitplt_", "SpitPlantParams"}, {"lavadrp_", "LavaDropParams"},
    {"ttplat__", "ColumnParams"},     {"cavevuz_", "CaveEnemyParams"},
    {"bldg____", "BuildingParams"}, {"mecha___", "MechaParams"},
    {"fxgen___", "FxGenParams"}, {"funguy__", "FunguyParams"}, {"doeboy__", "DoeboyParams"},
    {"daisy___", "DaisyParams"}, {"leafgen_", "LeafBlock"},
    // The types of the second registry.
    {"orbitpl_", "OrbitPlatformParams"}, {"wheelcar", "WheelCarParams"}, {"bigwheel", "BigWheelParams"},
    {"leapstn_", "LeapStoneParams"}, {"ringwhl_", "RingWheelParams"}, {"balpad__", "BalancePadParams"},
    {"swpflyr_", "SwoopFlyerParams"}, {"boxhopr_", "BoxHopperParams"}, {"crmbcar_", "CrumbleCarrierParams"},
    {"flapgate", "FlapGateParams"}, {"flapwhl_", "FlapWheelParams"}, {"swpanel_", "SwitchPanelParams"},
    {"plsspin_", "PulseSpinnerParams"}, {"rtally__", "RemoteTallyParams"}, {"stopplat", "StopPlatformParams"},
    {"pltstart", "PlatformStarterParams"}, {"pathrun_", "PathBlock"}, {"runspawn", "PathBlock"},
    // The final level's types.
    {"qorzull_", "QorzullParams"}, {"fqor____", "QorzullParams"}, {"oldpoptv", "OldPopTvParams"},
    {"qorcam__", "QorCamParams"},
    {"trampln_", "TrampolineParams"}, {"camlift_", "CameraLiftParams"}, {"lobber__", "LobberParams"},
    {"turret__", "TurretParams"}, {"breathmd", "BreathingModelParams"}, {"camzone_", "CameraZoneParams"},
    {"farplane", "FarPlaneParams"}, {"burrower", "BurrowerParams"}, {"wanderer", "WandererParams"},
    {"handbeam", "HandBeamParams"},
    // The circuit's types.
    {"plat____", "PathPlatformParams"}, {"charger_", "ChargerParams"}, {"ebridge_", "BridgeParams"},
    {"ebrijac_", "JackParams"},     {"orbpole_", "OrbPoleParams"},  {"launch__", "LaunchParams"},
    {"robo____", "BombRobotParams"}, {"bomb____", "BombParams"},    {"pulse___", "PulseParams"},
    {"resist__", "ResistParams"},   {"babyres_", "BabyresParams"},  {"ppath___", "PpathParams"},
    // The sci-fi types.
    {"bub_____", "BubbleParams"}, {"abubble_", "AirSourceParams"}, {"acrate__", "AirSourceParams"},
    {"zapper__", "ZapperParams"}, {"rocket__", "RocketParams"},
    // The sci-fi eel and steam vent.
    {"stmvent_", "StmventParams"},
    // The sci-fi robot.
    {"rt______", "FusedRobotParams"},
    // The cartoon's ride-on rocket.
    {"frocket_", "RideRocketParams"},
};

// The type data of a type that runs one of these scripts has the script's layout.
const ScriptParams kScriptTypeData[] = {
    {"door____", "DoorTypeData"},
    {"gas_____", "GasParams"},
    {"qora____", "AgentTypeData"},
    {"pend____", "PendulumTypeData"},
    {"swing___", "SwingTypeData"},
    {"fltlamp_", "LampTypeData"},
    {"spnplat_", "SwingPlatformTypeData"},
    {"iris____", "IrisTypeData"},
    {"samuri__", "SamuraiTypeData"},
    {"ninja___", "NinjaTypeData"},
    {"cannon__", "CannonBlock"},
    {"oneway__", "OnewayTypeData"},
    {"dragon__", "DragonTypeData"},
    {"trapmuv_", "HopCurve"},
    {"pusher__", "PusherTypeData"},
    {"moolevr_", "LeverFallTable"},
    {"fallobj_", "FallObjTypeData"},
    {"raptor__", "RaptorTypeData"},
    {"lavadrp_", "LavaDropParams"},
    {"zviolet_", "FlowerTypeData"},
    {"ptera___", "PteraTypeData"},
    {"tricer__", "TricerTypeData"},
    {"leapstn_", "LeapStoneTypeData"},
    {"swpflyr_", "SwoopFlyerTypeData"},
    {"boxhopr_", "BoxHopperTypeData"},
    {"ballcar_", "BallCarrierTypeData"},
    {"yawspin_", "YawSpinnerTypeData"},
    {"plat____", "PlatTypeData"},
    {"charger_", "ChargerTypeData"},
    {"ebridge_", "BridgeTypeData"},
    {"orbplat_", "OrbPlatTypeData"},
    {"launch__", "LaunchTypeData"},
    {"robo____", "RoboTypeData"},
    {"bomb____", "BombTypeData"},
    {"pulse___", "PulseTypeData"},
    {"resist__", "ResistTypeData"},
    {"babyres_", "BabyresTypeData"},
    {"funguy__", "FunguyTypeData"},
    {"daisy___", "DaisyTypeData"},
    {"grrfish_", "FishTypeData"},
    {"leafgen_", "LeafTypeData"},
    // The sci-fi types.
    {"bub_____", "BubbleParams"},
    {"abubble_", "AirSourceParams"},
    {"acrate__", "AirSourceParams"},
    {"apod____", "AirPodTypeData"},
    {"zapper__", "ZapperTypeData"},
    {"mylot___", "MylotTypeData"},
    {"sring___", "RingTypeData"},
    // The sci-fi eel and steam vent.
    {"eel_____", "EelTypeData"},
    // The sci-fi alien walker.
    {"alien___", "AlienTypeData"},
    // The sci-fi robot.
    {"rt______", "RobotTypeData"},
};

// The triceratops' head sequence follows word 20: at least its ten head-down values and as many values
// as word 20 gives.
bool checkTricerTypeData(Checker& c, Addr32 rec) {
    const int32_t length = std::max<int32_t>(rdI16(bytesAt(rec + 40, 2)), 10);
    if (!c.inside(rec + 42, 2 * uint64_t(length)))
        return c.fault("TricerTypeData", rec, "head sequence", "runs past the image");
    return true;
}

// A sequence puzzle's orders each hold one pad number per pad: (group count - 2) / 2 of them.
bool checkSimonOrders(Checker& c, Addr32 placement, Addr32 params) {
    const Addr32 group = rd32(bytesAt(placement + 4, 4));
    if (group == 0 || !c.inside(group, 4)) return true;
    const int64_t pads = (int64_t(rd32(bytesAt(group, 4))) - 2) / 2;
    if (pads < 1) return true;
    const int32_t orders = rdI16(bytesAt(params + 10, 2));
    const Addr32 table = rd32(bytesAt(params + 12, 4));
    for (int32_t i = 0; i < orders && table != 0; ++i) {
        const Addr32 order = rd32(bytesAt(table + 4 * uint32_t(i), 4));
        if (order != 0 && !c.inside(order, uint64_t(pads) * 2))
            return c.fault("SimonParams", params, "order", "shorter than the puzzle's pads");
    }
    return true;
}

// A big-wheel car reads the first i16 of word 3 of the block of group member 5 x slot - 1 (numbered
// from 0) as its pitch speed, when the group has that member and it has a block.
bool checkBigWheelSource(Checker& c, Addr32 placement, Addr32 params) {
    const Addr32 group = rd32(bytesAt(placement + 4, 4));
    if (group == 0 || !c.inside(group, 4)) return true;
    const int64_t member = 5 * int64_t(rdI32(bytesAt(params, 4))) - 1;
    if (member < 0 || member >= int64_t(rd32(bytesAt(group, 4))) || !c.inside(group + 4 + 4 * uint32_t(member), 4))
        return true;
    const Addr32 source = rd32(bytesAt(group + 4 + 4 * uint32_t(member), 4));
    if (source == 0 || !c.inside(source, 48)) return true;
    const Addr32 block = rd32(bytesAt(source + 32, 4));
    if (block != 0 && !c.inside(block, 14))
        return c.fault("BigWheelParams", params, "pitch source", "its block is shorter than 14 bytes");
    return true;
}

// The switch panel that is its group's first member also holds the flap count and the flap list.
bool checkSwitchPanelFlaps(Checker& c, Addr32 placement, Addr32 params) {
    const Addr32 group = rd32(bytesAt(placement + 4, 4));
    if (group == 0 || !c.inside(group, 8) || rd32(bytesAt(group, 4)) == 0 || rd32(bytesAt(group + 4, 4)) != placement)
        return true;
    if (!c.inside(params, 12)) return c.fault("SwitchPanelParams", params, "flap list", "past the image");
    const int32_t count = rdI32(bytesAt(params + 4, 4));
    const Addr32 list = rd32(bytesAt(params + 8, 4));
    if (count < 0) return c.fault("SwitchPanelParams", params, "flap count", "negative count");
    for (int32_t i = 0; list != 0 && i < count; ++i) {
        if (!c.inside(list + 4 * uint32_t(i), 4))
            return c.fault("SwitchPanelParams", params, "flap list", "its entries run past the image");
        if (!c.visit("Placement", rd32(bytesAt(list + 4 * uint32_t(i), 4)), params, "flap")) return false;
    }
    return true;
}

// The circuit's robot walks the points of its group (the entries after its own); its program's steps
// must cover every one of them inside the image, within 256 steps.
bool checkRobotProgram(Checker& c, Addr32 placement, Addr32 params) {
    const Addr32 group = rd32(bytesAt(placement + 4, 4));
    if (group == 0 || !c.inside(group, 4)) return true;
    const int64_t points = int64_t(rd32(bytesAt(group, 4))) - 1;
    int64_t covered = 0;
    for (uint32_t s = 0; s < 256 && covered < points; ++s) {
        const Addr32 step = params + 4 + 20 * s;
        if (!c.inside(step, 20)) return c.fault("BombRobotParams", params, "program", "its steps run past the image");
        covered += rd32(bytesAt(step, 4));
    }
    return true;
}

// Circuit blocks whose length their own words give.
bool checkBridgeParams(Checker& c, Addr32 rec) {
    if (!c.inside(rec, 8) || rd32(bytesAt(rec + 4, 4)) != 666) return true;
    if (!c.inside(rec, 32)) return c.fault("BridgeParams", rec, "camera record", "past the image");
    return true;
}
bool checkJackParams(Checker& c, Addr32 rec) {
    const int32_t mode = rdI32(bytesAt(rec, 4));
    if (mode >= 2 && !c.inside(rec, 2 + 2 * uint64_t(mode)))
        return c.fault("JackParams", rec, "directions", "fewer than the mode gives");
    return true;
}
bool checkLaunchTypeData(Checker& c, Addr32 rec) {
    if ((rdI16(bytesAt(rec + 4, 2)) & 0x10) && !c.inside(rec, 18))
        return c.fault("LaunchTypeData", rec, "hold value", "past the image");
    return true;
}
// Optional-field blocks: a mask, then one value per set bit (`first` bytes in, `each` bytes apiece).
bool checkMaskedBlock(Checker& c, Addr32 rec, const char* kind, uint32_t mask, uint32_t first, uint32_t each) {
    if (!c.inside(rec, first + each * uint64_t(std::popcount(mask))))
        return c.fault(kind, rec, "values", "fewer than its mask asks for");
    return true;
}
bool checkPulseParams(Checker& c, Addr32 rec) {
    return checkMaskedBlock(c, rec, "PulseParams", rd32(bytesAt(rec + 4, 4)) & 0x3F, 8, 4);
}
bool checkResistParams(Checker& c, Addr32 rec) {
    return checkMaskedBlock(c, rec, "ResistParams", rd16(bytesAt(rec, 2)) & 0x1FFF, 2, 2);
}
bool checkBabyresParams(Checker& c, Addr32 rec) {
    const int16_t mask = rdI16(bytesAt(rec, 2));
    return mask <= 0 || checkMaskedBlock(c, rec, "BabyresParams", uint32_t(mask) & 0x3F, 2, 2);
}
bool checkPpathParams(Checker& c, Addr32 rec) {
    const uint64_t runs = rd32(bytesAt(rec, 4)), times = rd32(bytesAt(rec + 12, 4));
    if (!c.inside(rec, 16 + 8 * runs + 4 * times))
        return c.fault("PpathParams", rec, "runs and times", "past the image");
    return true;
}

bool checkScriptParams(Checker& c, Addr32 rec) {
    const Addr32 params = rd32(bytesAt(rec + 32, 4)), def = rd32(bytesAt(rec, 4));
    // A type outside the image is the type field's fault, reported there.
    if (params == 0 || !c.inside(def, 52)) return true;
    const Addr32 script = rd32(bytesAt(def + 32, 4));
    if (script == 0 || !c.inside(script, kNameBytes)) return true;
    for (const ScriptParams& p : kScriptParams)
        if (std::memcmp(bytesAt(script, kNameBytes), p.script, kNameBytes) == 0) {
            if (!c.visit(p.kind, params, rec, "parameters")) return false;
            if (std::strcmp(p.kind, "SimonParams") == 0) return checkSimonOrders(c, rec, params);
            if (std::strcmp(p.kind, "BigWheelParams") == 0) return checkBigWheelSource(c, rec, params);
            if (std::strcmp(p.kind, "SwitchPanelParams") == 0) return checkSwitchPanelFlaps(c, rec, params);
            if (std::strcmp(p.kind, "BombRobotParams") == 0) return checkRobotProgram(c, rec, params);
            return true;
        }
    return true;
}

// A zapper group's block holds one override word for each set bit of its mask (bits 0 to 9).
bool checkZapperOverrides(Checker& c, Addr32 rec) {
    const uint16_t mask = rd16(bytesAt(rec + 2, 2)) & 0x3FF;
    const uint32_t words = uint32_t(__builtin_popcount(mask));
    if (!c.inside(rec, 4 + 2 * uint64_t(words))) return c.fault("ZapperParams", rec, "overrides", "run past the image");
    return true;
}

// A scrolling sign's or level label's type data holds the UV storage of its models' faces (a label's
// also its slot words and a height per texture frame of its first model).
bool checkSignTypeData(Checker& c, Addr32 rec, bool label) {
    const ObjectDef* def = ptr32<const ObjectDef>(rec);
    uint32_t faces = 0, frames = 0;
    const uint32_t models = std::min<uint32_t>(std::max<uint32_t>(rd16(def->raw + 8), 1), markey::kSlots);
    for (uint32_t k = 0; def->modelTable() != 0 && k < models; ++k) {
        if (!c.inside(def->modelTable() + 4 * k, 4)) break;
        const Addr32 model = rd32(bytesAt(def->modelTable() + 4 * k, 4));
        if (model == 0 || !c.inside(model, sizeof(Model))) continue;
        const Model* m = ptr32<const Model>(model);
        faces = std::max(faces, m->polygonCount());
        const Addr32 table = m->uvAnimTable();
        if (k == 0 && table != 0 && c.inside(table, 16) && rd32(bytesAt(table, 4)) != 0 &&
            rd32(bytesAt(table + 12, 4)) != 0)
            frames = rd32(bytesAt(table + 8, 4));
    }
    if (!c.inside(def->typeData(), markey::typeDataBytes(faces, frames, label)))
        return c.fault("ObjectDef", rec, "type data", "the sign's UV storage runs past the image");
    return true;
}

bool checkScriptTypeData(Checker& c, Addr32 rec) {
    const ObjectDef* def = ptr32<const ObjectDef>(rec);
    const Addr32 script = def->scriptName();
    if (def->typeData() == 0 || script == 0 || !c.inside(script, kNameBytes)) return true;
    for (const char* sign : {"markey__", "lvllabl_"})
        if (std::memcmp(bytesAt(script, kNameBytes), sign, kNameBytes) == 0)
            return checkSignTypeData(c, rec, sign[0] == 'l');
    for (const ScriptParams& p : kScriptTypeData)
        if (std::memcmp(bytesAt(script, kNameBytes), p.script, kNameBytes) == 0)
            return c.visit(p.kind, def->typeData(), rec, "type data");
    return true;
}

// Each band's signal.
bool checkProximityBands(Checker& c, Addr32 rec) {
    const uint32_t count = rd32(bytesAt(rec, 4));
    for (uint32_t i = 0; i < count; ++i)
        if (!c.visit("Signal", rd32(bytesAt(rec + 4 + 8 * i + 4, 4)), rec, "band signal")) return false;
    return true;
}

// The word after the linked placements is always read: 666 there means a signal pointer follows.
bool checkOnOffParams(Checker& c, Addr32 rec) {
    const uint32_t count = uint32_t(rdI16(bytesAt(rec, 2)));
    const Addr32 marker = rec + 4 + 4 * count;
    if (!c.inside(marker, 4)) return c.fault("OnOffParams", rec, "signal marker", "past the image");
    if (rd32(bytesAt(marker, 4)) != 666) return true;
    if (!c.inside(marker + 4, 4)) return c.fault("OnOffParams", rec, "signal", "past the image");
    return c.visit("Signal", rd32(bytesAt(marker + 4, 4)), rec, "signal");
}

// Each line's text ends inside the image, or runs inside it for longer than the panel prints.
bool checkHintPanelParams(Checker& c, Addr32 rec) {
    constexpr uint32_t kPrinted = 256;
    const int32_t lines = rdI16(bytesAt(rec + 10, 2));
    for (int32_t i = 0; i < lines; ++i) {
        const Addr32 text = rd32(bytesAt(rec + 12 + 8 * uint32_t(i) + 4, 4));
        if (text == 0) continue;
        uint32_t n = 0;
        while (n < kPrinted && c.inside(text + n, 1) && *bytesAt(text + n, 1) != 0)
            ++n;
        if (n < kPrinted && !c.inside(text + n, 1))
            return c.fault("HintPanelParams", rec, "line text", "not ended inside the image");
    }
    return true;
}

// The marker word 1010 means a signal pointer follows.
bool checkBonusTimerParams(Checker& c, Addr32 rec) {
    if (rd32(bytesAt(rec + 4, 4)) != 1010) return true;
    if (!c.inside(rec + 8, 4)) return c.fault("BonusTimerParams", rec, "signal", "past the image");
    return c.visit("Signal", rd32(bytesAt(rec + 8, 4)), rec, "signal");
}

// Word 0 of a slide handle's block: 0 no signal, 1..10 a count with the signal in word 1 and the signal
// run at the ride's end in word 2, else the signal's own address.
bool checkSliderParams(Checker& c, Addr32 rec) {
    const uint32_t first = rd32(bytesAt(rec, 4));
    if (first == 0) return true;
    if (first > 10) return c.visit("Signal", first, rec, "signal");
    if (!c.inside(rec + 4, 8)) return c.fault("SliderParams", rec, "signals", "past the image");
    return c.visit("Signal", rd32(bytesAt(rec + 4, 4)), rec, "signal") &&
           c.visit("Signal", rd32(bytesAt(rec + 8, 4)), rec, "end signal");
}

// A cartoon block's chain: each chained Placement's own block word 0 names the next. Every link must be a
// whole Placement whose block word lies in the image; the walk stops at a repeat.
bool checkBreakChain(Checker& c, Addr32 rec) {
    constexpr int kMaxLinks = 1024;
    Addr32 at = rd32(bytesAt(rec, 4));
    for (int n = 0; at != 0 && n < kMaxLinks; ++n) {
        if (!c.inside(at, 48)) return c.fault("BreakBlockParams", rec, "chain", "a link outside the image");
        if (!c.visit("Placement", at, rec, "chain")) return false;
        const Addr32 params = rd32(bytesAt(at + 32, 4));
        if (params == 0) return true;
        if (!c.inside(params, 4)) return c.fault("BreakBlockParams", rec, "chain", "a link's block outside the image");
        at = rd32(bytesAt(params, 4));
        if (at == rd32(bytesAt(rec, 4))) return true;
    }
    return true;
}

// Words 13..24: the placements shown once unlock bits 0..11 arrive.
bool checkSelectParams(Checker& c, Addr32 rec) {
    for (uint32_t i = 13; i < 25; ++i)
        if (!c.visit("Placement", rd32(bytesAt(rec + 4 * i, 4)), rec, "shown placement")) return false;
    return true;
}

// The level's base name ends inside the image within 32 characters.
bool checkLevelTvParams(Checker& c, Addr32 rec) {
    constexpr uint32_t kNameMax = 32;
    for (uint32_t n = 0; n < kNameMax; ++n) {
        if (!c.inside(rec + 4 + n, 1)) return c.fault("LevelTvParams", rec, "level name", "past the image");
        if (*bytesAt(rec + 4 + n, 1) == 0) return true;
    }
    return c.fault("LevelTvParams", rec, "level name", "longer than 31 characters");
}

// A placement's light index picks one of the level's light sets.
bool checkPlacement(Checker& c, Addr32 rec) {
    // The live-object word is the game's own, written when the placement spawns.
    if (rd32(bytesAt(rec + 36, 4)) != 0) return c.fault("Placement", rec, "live object", "set in the file");
    if (!checkScriptParams(c, rec)) return false;
    if (c.level == 0) return true;
    const Addr32 block = rd32(bytesAt(c.level + lvh::kLightBlock, 4));
    if (block == 0) return true;
    const Addr32 sets = rd32(bytesAt(block + 4, 4));
    const uint8_t light = rd8(bytesAt(rec + 14, 1));
    // Sets that do not lie in the image at all are the lighting block's fault, reported there.
    if (sets != 0 && c.inside(sets, kLightSetBytes) &&
        !c.inside(sets + kLightSetBytes * light, kLightSetBytes))
        return c.fault("Placement", rec, "light index", "its light set lies outside the image");
    return true;
}

// The link words are the game's own, written when the light joins a list: a parked light with a link
// from the file would be unlinked through it.
bool checkLightRecord(Checker& c, Addr32 rec) {
    const uint8_t* l = bytesAt(rec, 8);
    if (rd32(l) != 0 || rd32(l + 4) != 0) return c.fault("LightRecord", rec, "links", "set in the file");
    return true;
}

// The world's own walk bounds the trees; the instance leaves' placements and lights are then checked
// as the records the spawn reads.
bool checkWorldTree(Checker& c, Addr32 rec) {
    if (const char* why = worldTreeValidate(rec, c.image(), c.bytes()))
        return c.fault("WorldTree", rec, "tree", why);
    using namespace world;
    std::vector<Addr32> stack;
    if (const Addr32 root = rd32(bytesAt(rec + kInstanceRoot, 4))) stack.push_back(root);
    while (!stack.empty()) {
        const Addr32 node = stack.back();
        stack.pop_back();
        const uint8_t* n = bytesAt(node, kNodeBytes);
        if (rd16(n + kNodeFlags) & NODE_INTERNAL) {
            for (const uint32_t child : {kNodeFront, kNodeBack})
                if (const Addr32 a = rd32(n + child)) stack.push_back(a);
            continue;
        }
        for (int32_t i = 0; i < rdI16(n + kLeafPlacementCount); ++i)
            if (!c.visit("Placement", rd32(bytesAt(rd32(n + kLeafPlacements) + 4 * uint32_t(i), 4)), node,
                         "instance placement"))
                return false;
        for (int32_t i = 0; i < rdI16(n + kLeafLightCount); ++i)
            if (!c.visit("LightRecord", rd32(bytesAt(rd32(n + kLeafLights) + 4 * uint32_t(i), 4)), node,
                         "instance light"))
                return false;
    }
    return true;
}

// Up to four sound event records, a null pointer ending the list early; each record whole for its type.
bool checkSoundEventTable(Checker& c, Addr32 rec) {
    for (uint32_t i = 0; i < 4; ++i) {
        if (i > 0 && !c.inside(rec + 4 * i, 4))
            return c.fault("SoundEventTable", rec, "records", "list runs past the image");
        const Addr32 record = rd32(bytesAt(rec + 4 * i, 4));
        if (record == 0) return true;
        if (!c.inside(record, 1) || !c.inside(record, soundEventRecordBytes(*bytesAt(record, 1))))
            return c.fault("SoundEventTable", rec, "record", "outside the image");
    }
    return true;
}

// A frame-sound block holds its entries whole.
bool checkFrameSoundBlock(Checker& c, Addr32 rec) {
    if (!c.inside(rec, frameSoundBlockBytes(bytesAt(rec, 2)[1])))
        return c.fault("FrameSoundBlock", rec, "entries", "run past the image");
    return true;
}

bool checkLevelHeader(Checker& c, Addr32 rec) {
    const auto* level = reinterpret_cast<const LevelHeader*>(bytesAt(rec, lvh::kBytes));
    if (const char* why = bgModelsValidate(level, c.image(), c.bytes()))
        return c.fault("LevelHeader", rec, "background models", why);
    if (const char* why = levelAnimValidate(level, c.image(), c.bytes()))
        return c.fault("LevelHeader", rec, "animations", why);
    // The background models, which the renderer checks and event commands write: no word written in
    // play may lie over them.
    const uint8_t* h = bytesAt(rec, lvh::kBytes);
    c.cover(nullptr, rd32(h + world::kLevelBgModels),
            uint64_t(rd32(h + world::kLevelBgCount)) * world::kBgBytes);
    return true;
}

// A Signal's stream follows its run flag.
bool checkSignal(Checker& c, Addr32 rec) {
    return c.visit("SignalStream", rec + 4, rec, "stream");
}

// Pairs {address, value} up to the one with a null address, all inside the image; each address a word
// of the image, which the list writes at every respawn.
bool checkValueList(Checker& c, Addr32 rec) {
    for (Addr32 pair = rec;; pair += 8) {
        if (!c.inside(pair, 8))
            return c.fault("ValueList", rec, "pairs", "not ended by a null address inside the image");
        const Addr32 address = rd32(bytesAt(pair, 4));
        if (address == 0) {
            c.cover("ValueList", rec, pair + 8 - rec);
            return true;
        }
        if (address % 4 != 0 || !c.inside(address, 4))
            return c.fault("ValueList", rec, "address", "not a word of the image");
        c.respawnWord(rec, address);
    }
}

// A text that is printed whole: its NUL lies inside the image.
bool checkText(Checker& c, Addr32 rec) {
    for (Addr32 a = rec; c.inside(a, 1); ++a)
        if (*bytesAt(a, 1) == 0) return true;
    return c.fault("Text", rec, "text", "not ended inside the image");
}

constexpr Count U32 = Count::U32, I32 = Count::I32, U16 = Count::U16;
constexpr Shape Ptr = Shape::Ptr, Array = Shape::Array, PtrArray = Shape::PtrArray, Name = Shape::Name;

// One row per record kind (see levelcheck.h). Kinds whose fields no subsystem reads yet are plain sizes.
// clang-format off
const Rule kRecordRules[] = {
    {"LevelHeader", lvh::kBytes, {}, {
        {"world", lvh::kWorld, Ptr, "WorldTree"},
        {"lighting block", lvh::kLightBlock, Ptr, "LightingBlock"},
        {"lights", lvh::kLights, Array, "LightRecord", lvh::kLightCount, U32},
        {"light groups", lvh::kLightGroups, Array, "LightGroup", lvh::kLightGroupCount, I32},
        {"placements", lvh::kPlacements, Array, "Placement", lvh::kPlacementCount, U32},
        {"object types", lvh::kObjectDefs, Shape::SelfEndedList, "ObjectDef"},
        {"fog table", lvh::kFogTable, Ptr, "FogTable"},
        {"freeze list", lvh::kFreezeList, Array, "Placement", lvh::kFreezeCount, U32},
        {"value list", lvh::kValueList, Ptr, "ValueList"},
        {"start signal", lvh::kStartSignal, Ptr, "Signal"},
        {"checkpoints", lvh::kCheckpoints, Array, "Checkpoint", lvh::kCheckpointCount, U32},
        {"theme", lvh::kTheme, Name, nullptr, 0, Count::None, false, true},
        {"borrowed models", lvh::kBorrowedModels, Name},
        {"tier name 1", lvh::kTierNames, Name},
        {"tier name 2", lvh::kTierNames + 4, Name},
        {"tier name 3", lvh::kTierNames + 8, Name},
        {"font object", lvh::kFontObject, Name},
        {"hint signal 1", lvh::kHintSignals + 4, Ptr, "Signal"},
        {"hint signal 2", lvh::kHintSignals + 8, Ptr, "Signal"},
        {"hint signal 3", lvh::kHintSignals + 12, Ptr, "Signal"},
        {"tier signal 1", lvh::kTierSignals, Ptr, "Signal"},
        {"tier signal 2", lvh::kTierSignals + 4, Ptr, "Signal"},
        {"tier signal 3", lvh::kTierSignals + 8, Ptr, "Signal"},
    }, checkLevelHeader},
    {"WorldTree", world::kWorldTreeBytes, {}, {}, checkWorldTree},
    {"LightingBlock", 8, {}, {{"light sets", 4, Ptr, "LightSet"}}},
    {"LightSet", kLightSetBytes, {}, {}},
    {"LightRecord", 44, {}, {}, checkLightRecord, 1, {{"links", 0, 8}, {"flags", 11, 1}, {"colour", 8, 3}}},
    {"LightGroup", 12, {}, {{"lights", 8, PtrArray, "LightRecord", 4, I32}}},
    {"Placement", 48, {}, {
        {"type", 0, Ptr, "ObjectDef"},
        {"group", 4, Ptr, "PlacementGroup"},
        {"parameters", 32, Ptr, "ParameterBlock"},
        {"key set", 40, Ptr, "KeySet"},
        {"death signal", 44, Ptr, "Signal"},
    }, checkPlacement, 1, {{"flags", 28, 4}, {"live object", 36, 4}, {"yaw", 12, 2}, {"death signal", 44, 4}}},
    {"PlacementGroup", 4, {0, U32, 4, "Placement"}, {}, nullptr, 4},
    {"ObjectDef", 52, {}, {
        {"model table", 12, PtrArray, "Model", 8, Count::U16AtLeast1},
        {"animation table", 16, PtrArray, "AnimRecord", 10, U16},
        {"type data", 28, Ptr, "TypeData"},
        {"script name", 32, Name},
        {"object name", 36, Name},
        {"sound events", 40, Ptr, "SoundEventTable"},
        {"frame sounds", 44, PtrArray, "FrameSoundBlock", 10, U16},
    }, checkObjectDef},
    {"AnimRecord", animrec::kBytes, {}, {}},
    {"Model", sizeof(Model), {}, {
        {"polygons", 20, Array, "ModelPolygon", 16, U32},
        {"segments", 28, Array, "ModelSegment", 24, U32},
        {"segment collision", 12, Array, "SegmentCollision", 24, U32},
        {"UV animations", 32, Ptr, "UVAnimTable"},
        {"default key set", 40, Ptr, "KeySet"},
    }, checkModel},
    {"ModelPolygon", sizeof(ModelPolygon), {}, {}},
    {"ModelSegment", sizeof(ModelSegment), {}, {}},
    {"PolygonMaterial", material::kBytes, {}, {}},
    {"UVAnimTable", 4, {0, U32, 12}, {}, checkUvAnimTable},
    {"SegmentCollision", 12, {}, {
        {"spheres", 0, Ptr, "SphereSet"},
        {"faces", 4, Ptr, "FaceMesh"},
        {"boxes", 8, Ptr, "BoxList"},
    }},
    {"SphereSet", 8, {}, {{"spheres", 4, Array, "CollisionSphere", 0, U32}}},
    {"CollisionSphere", 20, {}, {}},
    {"FaceMesh", 16, {}, {{"faces", 4, Array, "MeshFace", 0, U32}}, checkFaceMesh},
    {"MeshFace", 16, {}, {}},
    {"BoxList", 8, {}, {{"boxes", 4, Array, "CollisionBox", 0, U32}}},
    {"CollisionBox", 28, {}, {}},
    {"KeySet", 64, {}, {
        {"position track", 0, Ptr, "KeyTrack"},
        {"rotation track", 4, Ptr, "KeyTrack"},
        {"scale track", 8, Ptr, "KeyTrack"},
    }},
    {"KeyTrack", 8, {}, {}, checkKeyTrack},
    {"FogTable", kFogTableBytes, {}, {}, nullptr, 2},
    {"Checkpoint", 8, {}, {}},
    // A Signal: its run flag, then its stream, walked command by command (signalcheck.h).
    {"Signal", 8, {}, {}, checkSignal, 4},
    {"SignalStream", 4, {}, {}, signalStreamCheck, 4},
    {"ValueList", 8, {}, {}, checkValueList, 4},
    // Records that event commands name (EventCommand::args).
    {"Counter", kEventCounterBytes, {}, {}, nullptr, 4, {{"count", 4, 4}}},
    {"CameraMarker", kCameraMarkerBytes, {}, {}},
    {"CameraSplineRecord", kEventSplineRecordBytes, {}, {{"spline", kEventSplinePointer, Ptr, "CameraSpline"}}, nullptr, 4},
    {"CameraSpline", kCameraSplineBytes, {}, {}, checkKeyTrack, 4, {{"cursor", kCameraSplineCursor, 4}}},
    {"MirrorPlane", mirrorplane::kBytes, {}, {}, nullptr, 4},
    {"VertexAnim", vertexanim::kBytes, {}, {}, nullptr, 4, {{"flags", vertexanim::kFlags, 4}}},
    {"TypeName", kNameBytes, {}, {}},
    {"Text", 1, {}, {}, checkText},
    // Records whose layouts their subsystems check: here only their first word must lie in the image.
    {"ParameterBlock", 4, {}, {}},
    // Parameter blocks of the scripts (by the script name of the placement's type).
    {"ProximityBands", 4, {0, U32, 8}, {}, checkProximityBands},
    {"OnOffParams", 4, {0, Count::I16, 4, "Placement"}, {}, checkOnOffParams},
    {"GateOpParams", 8, {}, {{"gate", 4, Ptr, "Placement"}}},
    {"GenGenParams", 24, {}, {{"signal", 20, Ptr, "Signal"}}},
    {"AnimSeqProgram", 4, {}, {}},
    {"HintPanelParams", 12, {10, Count::I16, 8}, {}, checkHintPanelParams},
    {"TvMenuParams", 26, {}, {
        {"back", 0, Ptr, "Signal"},
        {"select", 4, Ptr, "Signal"},
        {"tail", 8, Ptr, "Signal"},
        {"tongue", 12, Ptr, "Signal"},
    }},
    {"TvButtonParams", 12, {}, {{"press", 0, Ptr, "Signal"}}},
    {"DoorParams", 2, {}, {}},
    {"GasPlacementParams", 10, {}, {}},
    {"SinkPlatformParams", 16, {}, {}},
    {"DoorTypeData", 12, {}, {}},
    {"GasParams", 8, {}, {}},
    {"LoadTvParams", 12, {}, {{"exit", 4, Ptr, "Signal"}, {"after load", 8, Ptr, "Signal"}}},
    {"BouncerParams", 4, {}, {}},
    {"PowerTvParams", 8, {}, {{"signal", 4, Ptr, "Signal"}}},
    {"TorchParams", 4, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"LockDoorParams", 8, {6, Count::I16, 4, "Placement"}, {{"signal", 0, Ptr, "Signal"}}},
    {"ColorSetParams", 2, {}, {}},
    {"BugParams", 12, {}, {}},
    {"RobotParams", 8, {4, U32, 4}, {}},
    {"AgentParams", 4, {}, {}},
    {"AgentTypeData", 6, {}, {}},
    {"BonusTimerParams", 8, {}, {}, checkBonusTimerParams},
    {"RemoteParams", 12, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"TvEndParams", 8, {}, {}},
    {"StartParams", 8, {}, {{"front end", 0, Ptr, "Signal"}, {"credits", 4, Ptr, "Signal"}}},
    {"SpeakerParams", 6, {}, {{"button", 0, Ptr, "Placement"}}},
    {"IntroParams", 4, {}, {}},
    {"SelectParams", 100, {}, {
        {"stats signal", 0, Ptr, "Signal"},
        {"save signal", 4, Ptr, "Signal"},
        {"begin signal", 8, Ptr, "Signal"},
        {"end signal", 12, Ptr, "Signal"},
        {"unlock signal 0x1f0000", 16, Ptr, "Signal"},
        {"unlock signal 0xf000", 20, Ptr, "Signal"},
        {"unlock signal 0xe00", 24, Ptr, "Signal"},
        {"unlock signal 0x1ff", 28, Ptr, "Signal"},
        {"hidden group", 32, Ptr, "PlacementGroup"},
        {"hidden 12", 36, Ptr, "Placement"}, {"hidden 13", 40, Ptr, "Placement"},
        {"hidden 14", 44, Ptr, "Placement"}, {"hidden 15", 48, Ptr, "Placement"},
    }, checkSelectParams},
    {"LevelTvParams", 5, {}, {}, checkLevelTvParams},
    {"MapGateParams", 4, {}, {}},
    {"SimonParams", 16, {}, {
        {"success", 0, Ptr, "Signal"},
        {"finish", 4, Ptr, "Signal"},
        {"orders", 12, PtrArray, "SimonOrder", 10, Count::I16},
    }},
    {"SimonOrder", 2, {}, {}},
    {"RatGenParams", 10, {}, {}},
    {"RatPanelParams", 4, {}, {}},
    {"SpikeParams", 8, {}, {}},
    {"PendulumParams", 4, {}, {}},
    {"BoatParams", 4, {}, {}},
    {"SliderParams", 4, {}, {}, checkSliderParams},
    {"PendulumTypeData", 8, {}, {}},
    {"SwingTypeData", 6, {}, {}},
    // The haunted-house and ghost-train types.
    {"ZombieParams", 4, {}, {}},
    {"ChandbParams", 4, {}, {}},
    {"ChandParams", 4, {}, {}},
    {"AxeParams", 4, {}, {}},
    {"DrawerParams", 4, {}, {}},
    {"FaceParams", 4, {}, {}},
    {"GateParams", 2, {}, {}},
    {"LedgeParams", 4, {}, {}},
    {"LedgeActParams", 4, {}, {{"stream", 0, Ptr, "Signal"}}},
    {"ElevatorPanelParams", 2, {}, {}},
    {"SkeletonParams", 4, {}, {}, checkSkeletonParams},
    {"LampParams", 24, {}, {
        {"extra placements", 12, PtrArray, "Placement", 10, Count::I16},
        {"near signal A", 16, Ptr, "Signal"},
        {"near signal B", 20, Ptr, "Signal"},
    }},
    {"LampTypeData", 8, {}, {}},
    {"EvilEyeParams", 4, {}, {}},
    {"ChestParams", 20, {}, {{"ride stream", 12, Ptr, "Signal"}, {"end stream", 16, Ptr, "Signal"}}},
    {"HuckParams", 4, {}, {}},
    // The villain's-city types.
    {"MutantParams", 4, {}, {}},
    {"CrankParams", 6, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"CrankPlatformParams", 2, {}, {}},
    {"TiltPlatformParams", 2, {}, {}},
    {"SwingPlatformParams", 12, {}, {{"partner", 4, Ptr, "Placement"}}, nullptr, 1,
     {{"partner object", 8, 4}}},
    {"SwingPlatformTypeData", 8, {}, {}},
    {"SearchLightParams", 4, {}, {}},
    {"RebugMasterParams", 8, {}, {{"counts", 4, Array, "Word", 0, U32}}},
    {"IrisParams", 8, {}, {{"entry", 0, Ptr, "Signal"}, {"exit", 4, Ptr, "Signal"}}},
    {"IrisTypeData", 8, {}, {}},
    {"TvGenParams", 18, {}, {}},
    {"LairRobotParams", 2, {}, {}},
    {"LairFanParams", 12, {}, {}},
    // The kung-fu and island types.
    {"SamuraiParams", 8, {}, {{"death list", 0, Ptr, "Signal"}}},
    {"SamuraiTypeData", 8, {}, {}},
    {"NinjaParams", 8, {}, {{"death list", 0, Ptr, "Signal"}}},
    {"NinjaTypeData", 22, {}, {}},
    {"CannonBlock", 12, {}, {}},
    {"BoatGenParams", 26, {}, {{"frame marks", 4, Array, "Word", 0, U32}}},
    {"OnewayTypeData", 4, {}, {}},
    {"JoyrideParams", 8, {}, {{"start boarding", 0, Ptr, "Signal"}, {"far boarding", 4, Ptr, "Signal"}}},
    {"HeadHunterParams", 2, {}, {}},
    {"DragonParams", 12, {8, U32, 4, "Placement"}, {{"death list", 0, Ptr, "Signal"}}},
    {"DragonTypeData", 16, {}, {}},
    // The prehistoric types.
    {"BoulderGenParams", 16, {}, {{"impact keys", 12, Array, "Word", 8, U32}}},
    // The count the plant writes in play is its block's first word, which is also the generic
    // ParameterBlock's (whose only check is that it lies in the image): it is not listed as written.
    {"SpitPlantParams", 4, {}, {}},
    {"LavaDropParams", 16, {}, {}},
    {"ColumnParams", 4, {}, {}},
    {"CaveEnemyParams", 8, {}, {}},
    {"RaptorTypeData", 10, {}, {}, nullptr, 1, {{"leap range", 6, 2}}},
    {"FlowerTypeData", 20, {}, {}},
    {"PteraTypeData", 46, {}, {}},
    {"TricerTypeData", 42, {}, {}, checkTricerTypeData},
    // The monster city's types.
    {"BuildingParams", 4, {}, {}},
    {"MechaParams", 180, {176, U32, 4, "Placement"}, {
        {"signal 1", 100, Ptr, "Signal"}, {"signal 2", 108, Ptr, "Signal"}, {"signal 3", 116, Ptr, "Signal"},
        {"signal 4", 124, Ptr, "Signal"}, {"signal 5", 132, Ptr, "Signal"}, {"signal 6", 140, Ptr, "Signal"},
    }},
    // The types of the second registry. A block's first word is also the generic ParameterBlock's, so
    // the words written in play are listed from the second word on.
    {"OrbitPlatformParams", 16, {}, {}},
    {"WheelCarParams", 16, {}, {}, nullptr, 1, {{"hub object", 4, 4}}},
    {"BigWheelParams", 4, {}, {}},
    {"LeapStoneParams", 28, {12, I32, 8, "Placement"}, {{"partner", 20, Ptr, "Placement"}}, nullptr, 1,
     {{"hop start", 4, 8}, {"next waypoint", 16, 4}, {"partner object", 24, 4}}},
    {"LeapStoneTypeData", 8, {}, {}},
    {"RingWheelParams", 16, {8, Count::I16, 8, "Placement"}, {}, nullptr, 1, {{"centre", 10, 6}}},
    {"BalancePadParams", 16, {}, {{"partner", 8, Ptr, "Placement"}}, nullptr, 1,
     {{"partner object", 12, 4}}},
    {"SwoopFlyerParams", 12, {}, {}, nullptr, 1, {{"target y and orbit", 4, 8}}},
    {"SwoopFlyerTypeData", 36, {}, {}},
    {"BoxHopperParams", 4, {}, {}},
    {"BoxHopperTypeData", 8, {}, {}},
    {"CrumbleCarrierParams", 8, {0, I32, 8, "Placement"}, {}, nullptr, 1, {{"next segment", 4, 4}}},
    {"BallCarrierTypeData", 4, {}, {}},
    {"FlapGateParams", 12, {}, {}, nullptr, 1, {{"stored angle", 8, 4}}},
    {"FlapWheelParams", 4, {}, {}},
    {"SwitchPanelParams", 4, {}, {}},
    {"PulseSpinnerParams", 12, {}, {}, nullptr, 1, {{"speed", 8, 4}}},
    {"YawSpinnerTypeData", 2, {}, {}},
    {"RemoteTallyParams", 4, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"StopPlatformParams", 12, {}, {{"points", 8, Array, "PathPoint", 0, I32}}},
    {"TrampolineParams", 4, {}, {}},
    {"CameraLiftParams", 28, {}, {}, nullptr, 1,
     {{"view offsets", 4, 12}, {"look angles", 16, 6}, {"view word", 24, 4}}},
    {"LobberParams", 4, {}, {}},
    {"TurretParams", 4, {}, {}},
    {"BreathingModelParams", 196, {}, {}, nullptr, 1, {{"saved vertices", 4, 192}}},
    {"CameraZoneParams", 4, {}, {}},
    {"FarPlaneParams", 4, {}, {}},
    {"BurrowerParams", 8, {}, {}},
    {"WandererParams", 2, {}, {}},
    {"HandBeamParams", 15, {}, {}},
    {"PathPoint", 12, {}, {{"placement", 0, Ptr, "Placement"}}, nullptr, 1, {{"object", 4, 4}}},
    {"PlatformStarterParams", 16, {}, {}},
    // A path runner's block, which a runner spawner's block doubles as (its words 1 and 2 the spawner's).
    {"PathBlock", 20, {}, {{"points", 16, Array, "PathPoint", 0, I32}}},
    {"FirelightTable", 1472 + 2 * 25, {}, {}, nullptr, 1, {{"firelight words", 1472 + 32, 18}}},
    {"HunterParams", 16, {}, {{"waypoints", 12, PtrArray, "Waypoint", 8, Count::I16}}},
    {"Waypoint", 6, {}, {}},
    {"SpringTrapParams", 4, {}, {}},
    {"HopTrapParams", 8, {}, {{"points", 4, PtrArray, "Waypoint", 0, Count::I16}}},
    {"HopCurve", 60, {}, {}},
    {"PusherParams", 12, {}, {}, nullptr, 1, {{"cycle", 10, 2}}},
    {"PusherTypeData", 4, {2, Count::I16, 2}, {}},
    // The cow arena, the falling objects, the platforms and the cartoon block.
    {"LeverFallTable", 4, {0, Count::U32, 4}, {}},
    {"LightTowerParams", 8, {4, Count::U32, 4, "Placement"}, {}},
    {"CheerParams", 4, {}, {}},
    {"FallGenParams", 20, {}, {{"entries", 16, Array, "FallGenEntry", 12, Count::I16}}},
    {"FallGenEntry", 8, {}, {{"type", 0, Ptr, "ObjectDef"}}, nullptr, 1, {{"cumulative weight", 6, 2}}},
    {"FallObjTypeData", 8, {}, {}},
    {"FunPlatParams", 4, {}, {}},
    {"TeeterParams", 8, {}, {}},
    {"BreakBlockParams", 8, {}, {{"chain", 0, Ptr, "Placement"}}, checkBreakChain},
    // The circuit's types. A path platform's block is laid out as a stop platform's; it clears a flag
    // in play.
    {"PathPlatformParams", 12, {}, {{"points", 8, Array, "PathPoint", 0, I32}}, nullptr, 1, {{"flags", 4, 4}}},
    {"PlatTypeData", 4, {}, {}},
    {"ChargerParams", 2, {}, {}},
    {"ChargerTypeData", 6, {}, {}},
    {"BridgeParams", 4, {}, {}, checkBridgeParams},
    {"BridgeTypeData", 2, {}, {}},
    {"JackParams", 4, {}, {}, checkJackParams},
    {"OrbPlatTypeData", 2, {}, {}},
    {"OrbPoleParams", 8, {}, {}},
    {"LaunchParams", 4, {}, {}},
    {"LaunchTypeData", 6, {}, {}, checkLaunchTypeData},
    {"BombRobotParams", 4, {}, {}},
    {"RoboTypeData", 4, {}, {}},
    {"BombParams", 4, {}, {}},
    {"BombTypeData", 6, {}, {}},
    {"PulseParams", 8, {}, {}, checkPulseParams},
    {"PulseTypeData", 14, {}, {}},
    {"ResistParams", 2, {}, {}, checkResistParams},
    {"ResistTypeData", 26, {}, {}},
    {"BabyresParams", 2, {}, {}, checkBabyresParams},
    {"BabyresTypeData", 12, {}, {}},
    {"PpathParams", 16, {}, {}, checkPpathParams},
    // The effect generators and the cartoon characters.
    {"FxGenParams", 20, {}, {}},
    {"FunguyParams", 4, {}, {}},
    {"FunguyTypeData", 48, {}, {
        {"idle list", 12, Array, "Word", 8, I32},
        {"reaction list", 20, Array, "Word", 16, I32},
        {"drop points", 32, Array, "FunguyDropPoint", 28, I32},
    }},
    {"FunguyDropPoint", 12, {}, {}},
    {"DoeboyParams", 8, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"DaisyParams", 8, {}, {}},
    {"DaisyTypeData", 4, {}, {}},
    {"FishTypeData", 4, {}, {}},
    {"LeafBlock", 8, {}, {}},
    {"LeafTypeData", 8, {}, {}},
    {"TypeData", 4, {}, {}},
    {"SoundEventTable", 4, {}, {}, checkSoundEventTable},
    {"FrameSoundBlock", 4, {}, {}, checkFrameSoundBlock},
    {"Word", 4, {}, {}},
    // The final level: the villain's block (shared by both stages) names its poppers; the timetabled
    // television's phase and period; the scripted camera's five words.
    {"QorzullParams", 4, {2, Count::I16, 4, "Placement"}, {}},
    {"OldPopTvParams", 8, {}, {}},
    {"QorCamParams", 10, {}, {}},
    // The sci-fi types.
    {"BubbleParams", 6, {}, {}},
    {"AirSourceParams", 4, {}, {}},
    {"AirPodTypeData", 10, {}, {}},
    {"ZapperTypeData", 20, {}, {}},
    {"ZapperParams", 4, {}, {}, checkZapperOverrides},
    {"MylotTypeData", 32, {}, {}},
    {"RocketParams", 4, {}, {{"signal", 0, Ptr, "Signal"}}},
    {"RingTypeData", 12, {}, {}},
    // The sci-fi eel and steam vent.
    {"EelTypeData", 12, {}, {}},
    {"StmventParams", 12, {}, {}},
    // The sci-fi alien walker.
    {"AlienTypeData", 16, {}, {}},
    // The sci-fi robot: its type data, and the placement's block {Signal run at removal, done word}.
    {"RobotTypeData", 28, {}, {}},
    {"FusedRobotParams", 8, {}, {{"signal", 0, Ptr, "Signal"}}},
    // The cartoon's ride-on rocket: its boarding and launch signals, either of them 0.
    {"RideRocketParams", 8, {}, {{"boarding signal", 0, Ptr, "Signal"}, {"launch signal", 4, Ptr, "Signal"}}},
};
// clang-format on
constexpr uint32_t kRuleCount = sizeof kRecordRules / sizeof kRecordRules[0];

uint32_t ruleIndex(const Rule* r) {
    return uint32_t(r - kRecordRules);
}

} // namespace

const Rule* findRule(const char* kind) {
    for (const Rule& r : kRecordRules)
        if (kind != nullptr && std::strcmp(r.kind, kind) == 0) return &r;
    return nullptr;
}

const Rule* rules(uint32_t* count) {
    *count = kRuleCount;
    return kRecordRules;
}

bool Checker::fault(const char* kind, Addr32 record, const char* field, const char* what) {
    char text[200];
    std::snprintf(text, sizeof text, "%s at image offset %u: %s: %s", kind, record - image_, field, what);
    reason = text;
    return false;
}

void Checker::cover(const char* kind, Addr32 at, uint64_t bytes) {
    if (bytes > 0) spans_.push_back({at, bytes, findRule(kind), 0});
}

void Checker::respawnWord(Addr32 list, Addr32 word) {
    written_.push_back({word, 4, findRule("ValueList"), list, "address", findRule("SignalStream")});
}

bool Checker::visit(const char* kind, Addr32 record, Addr32 from, const char* field) {
    if (record == 0) return true;
    const Rule* rule = findRule(kind);
    if (rule == nullptr) return fault(current_, from, field, "names a record kind without a rule");
    if (!inside(record, rule->bytes)) {
        char what[120];
        std::snprintf(what, sizeof what,
                      "a %u-byte %s at address 0x%x lies outside the %u-byte image at 0x%x", rule->bytes,
                      kind, record, bytes(), image_);
        return fault(current_, from, field, what);
    }
    if (record % rule->align != 0) return fault(kind, record, field, "misaligned");
    if (seen_.insert(uint64_t(ruleIndex(rule)) << 32 | record).second) {
        pending_.push_back({rule, record});
        spans_.push_back({record, rule->bytes, rule, 0});
    }
    return true;
}

bool Checker::count(const Rule& rule, Addr32 record, uint32_t at, Count type, const char* name, uint64_t* n) {
    const uint8_t* p = bytesAt(record + at, 4);
    int64_t v = 0;
    switch (type) {
    case Count::None:
        v = 0;
        break;
    case Count::U16:
        v = rd16(p);
        break;
    case Count::U16AtLeast1:
        v = std::max<int64_t>(rd16(p), 1);
        break;
    case Count::I16:
        v = rdI16(p);
        break;
    case Count::U32:
        v = rd32(p);
        break;
    case Count::I32:
        v = rdI32(p);
        break;
    }
    if (v < 0) return fault(rule.kind, record, name, "negative count");
    *n = uint64_t(v);
    return true;
}

bool Checker::field(const Rule& rule, const Field& f, Addr32 record) {
    const Addr32 target = rd32(bytesAt(record + f.offset, 4));
    if (target == 0) return f.required ? fault(rule.kind, record, f.name, "missing") : true;
    switch (f.shape) {
    case Shape::Name:
        if (!inside(target, kNameBytes)) return fault(rule.kind, record, f.name, "name outside the image");
        if (f.written) written_.push_back({target, kNameBytes, nullptr, 0, f.name});
        return true;
    case Shape::Ptr:
        return visit(f.kind, target, record, f.name);
    case Shape::Array:
    case Shape::PtrArray: {
        uint64_t n = 0;
        if (!count(rule, record, f.countAt, f.count, f.name, &n)) return false;
        const Rule* element = findRule(f.kind);
        if (element == nullptr) return fault(rule.kind, record, f.name, "names a record kind without a rule");
        const uint64_t size = f.shape == Shape::Array ? element->bytes : 4;
        if (!inside(target, n * size)) return fault(rule.kind, record, f.name, "count runs past the image");
        if (f.shape == Shape::Array)
            spans_.push_back({target, n * size, element, size});
        else
            spans_.push_back({target, n * size});
        // Elements with nothing of their own to check are covered by the array's bounds.
        if (f.shape == Shape::Array && element->fields[0].name == nullptr && element->extra == nullptr &&
            element->tail.count == Count::None && element->align == 1)
            return true;
        for (uint64_t i = 0; i < n; ++i) {
            const Addr32 at = target + uint32_t(i * size);
            if (!visit(f.kind, f.shape == Shape::Array ? at : rd32(bytesAt(at, 4)), record, f.name))
                return false;
        }
        return true;
    }
    case Shape::SelfEndedList:
        for (Addr32 at = target;; at += 4) {
            if (!inside(at, 4)) return fault(rule.kind, record, f.name, "list not ended inside the image");
            const Addr32 entry = rd32(bytesAt(at, 4));
            if (entry == target) {
                spans_.push_back({target, at + 4 - target});
                return true;
            }
            if (!visit(f.kind, entry, record, f.name)) return false;
        }
    }
    return true;
}

bool Checker::check(const Rule& rule, Addr32 record) {
    current_ = rule.kind;
    if (rule.tail.count != Count::None) {
        uint64_t n = 0;
        if (!count(rule, record, rule.tail.countAt, rule.tail.count, "count", &n)) return false;
        if (!inside(record, rule.bytes + n * rule.tail.elementBytes))
            return fault(rule.kind, record, "count", "its elements run past the image");
        spans_.push_back({record, rule.bytes + n * rule.tail.elementBytes, &rule, 0});
        for (uint64_t i = 0; rule.tail.elementKind != nullptr && i < n; ++i) {
            const Addr32 at = record + rule.bytes + uint32_t(i * rule.tail.elementBytes);
            if (!visit(rule.tail.elementKind, rd32(bytesAt(at, 4)), record, "element")) return false;
        }
    }
    for (const LiveWord& w : rule.live) {
        if (w.name == nullptr) break;
        written_.push_back({record + w.offset, w.bytes, &rule, record, w.name});
    }
    for (const Field& f : rule.fields) {
        if (f.name == nullptr) break;
        if (!field(rule, f, record)) return false;
    }
    return rule.extra == nullptr || rule.extra(*this, record);
}

bool Checker::run(const char* rootKind, Addr32 root) {
    if (std::strcmp(rootKind, "LevelHeader") == 0) {
        if (!inside(root, lvh::kBytes)) return fault("LevelHeader", root, "image", "shorter than the header");
        level = root;
    }
    if (!visit(rootKind, root, root, "root")) return false;
    while (!pending_.empty()) {
        const Pending p = pending_.back();
        pending_.pop_back();
        if (!check(*p.rule, p.record)) return false;
    }
    if (level != 0 && !checkLentModels(*this)) return false;
    for (const Written& w : written_)
        for (const Span& r : spans_) {
            if (!(w.at < r.at + r.bytes && r.at < w.at + w.bytes) || holdsOwner(r, w) || sameBlock(r, w)) continue;
            if (w.only != nullptr) {
                if (r.rule != w.only) continue;
                return fault(w.owner->kind, w.record, w.name,
                             "written at respawn, lies over a signal stream");
            }
            if (w.owner == nullptr)
                return fault("name", w.at, "rewritten at load", "overlaps a record of the image");
            return fault(w.owner->kind, w.record, w.name, "written in play, overlaps another record");
        }
    return true;
}

// A placement's parameter block is seen twice: as the placement's block of no layout and as its
// script's block. A word the script writes lies over the first sight of its own block, not over another
// record.
bool Checker::sameBlock(const Span& s, const Written& w) {
    return w.owner != nullptr && s.rule != nullptr && s.at == w.record && s.stride == 0 &&
           std::strcmp(s.rule->kind, "ParameterBlock") == 0;
}

bool Checker::holdsOwner(const Span& s, const Written& w) {
    if (w.owner == nullptr || s.rule != w.owner || w.record < s.at || w.record >= s.at + s.bytes)
        return false;
    return s.stride == 0 ? w.record == s.at : (w.record - s.at) % s.stride == 0;
}

} // namespace levelcheck

namespace {

// Checks the image; for a level, `heroWorn` gets the most segments of the models the hero may wear
// in it.
bool checkImage(const char* rootKind, Addr32 image, uint32_t bytes, std::string* reason, uint64_t* heroWorn) {
    levelcheck::Checker c(image, bytes);
    const bool ok = c.run(rootKind, image);
    if (!ok && reason != nullptr) *reason = c.reason;
    if (heroWorn != nullptr) *heroWorn = c.heroWorn;
    return ok;
}

} // namespace

bool levelCheckImage(const char* rootKind, Addr32 image, uint32_t bytes, std::string* reason) {
    return checkImage(rootKind, image, bytes, reason, nullptr);
}

bool heroCheckAnimations(uint64_t segments, std::string* reason) {
    if (heroModelImage == 0) return true;
    levelcheck::Checker c(heroModelImage, heroModelBytes);
    if (levelcheck::checkTypeAnimations(c, heroModelImage, segments)) return true;
    if (reason != nullptr) *reason = c.reason;
    return false;
}

void levelCheckOrRefuse(const char* path, const char* rootKind, Addr32 image, uint32_t bytes) {
    std::string reason;
    uint64_t heroWorn = 0;
    const bool heroFile = std::strcmp(rootKind, "ObjectDef") == 0;
    if (!checkImage(rootKind, image, bytes, &reason, &heroWorn))
        fatalFileError("Unable to load %s.", path, reason.c_str());
    if (heroFile || heroCheckAnimations(heroWorn, &reason)) return;
    char what[400];
    std::snprintf(what, sizeof what, "%s in %s", reason.c_str(), sysResolvePath(path).c_str());
    playerRefuseHeroFile(heroModelPath, what);
}
