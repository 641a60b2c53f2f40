#include "game/events/signalcheck.h"

#include <cstdio>

#include "game/core/levelcheck.h"
#include "game/core/levelfile.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/render/worldtree.h"

namespace {

using levelcheck::Checker;

const uint8_t* levelHeaderOf(const Checker& c) {
    return c.level != 0 ? ptr32<const uint8_t>(c.level, lvh::kBytes) : nullptr;
}

// One record of the `bytes`-byte records of the table whose count and address the level header holds.
// The level check has found the table inside the image before any stream is walked.
bool inLevelTable(const Checker& c, Addr32 a, uint32_t countField, uint32_t arrayField, uint32_t bytes) {
    const uint8_t* h = levelHeaderOf(c);
    if (h == nullptr) return false;
    const uint32_t count = rd32(h + countField);
    const Addr32 array = rd32(h + arrayField);
    return array != 0 && a >= array && (a - array) % bytes == 0 && (a - array) / bytes < count;
}

// The records a handler acts on only when they are the level's own (eventPlacement, the Shards type).
bool levelPlacement(const Checker& c, Addr32 a) {
    return inLevelTable(c, a, lvh::kPlacementCount, lvh::kPlacements, 48) ||
           inLevelTable(c, a, lvh::kFreezeCount, lvh::kFreezeList, 48);
}
bool levelObjectDef(const Checker& c, Addr32 a) {
    const uint8_t* h = levelHeaderOf(c);
    const Addr32 list = h != nullptr ? rd32(h + lvh::kObjectDefs) : 0;
    for (Addr32 at = list; list != 0 && c.inside(at, 4); at += 4) {
        const Addr32 entry = rd32(ptr32<const uint8_t>(at, 4));
        if (entry == list) return false;
        if (entry == a) return true;
    }
    return false;
}
bool levelBackgroundModel(const Checker& c, Addr32 a) {
    return inLevelTable(c, a, world::kLevelBgCount, world::kLevelBgModels, world::kBgBytes);
}

// How an argument kind is checked, one row per EventArg in order.
struct ArgRule {
    EventArg arg;
    const char* kind;                        // the record's rule in the level check (null: none)
    bool (*ofLevel)(const Checker&, Addr32); // set: the record must be one of the level's own
    const char* fault;                       // when it is not (or, for a required record, is 0)
    bool required = false;                   // 0 is refused
};
constexpr ArgRule kArgRules[] = {
    {EventArg::Value, nullptr, nullptr, nullptr},
    {EventArg::Stream, "SignalStream", nullptr, "jumps to no stream", true},
    {EventArg::StreamOrNone, "SignalStream", nullptr, nullptr},
    {EventArg::Signal, "Signal", nullptr, nullptr},
    {EventArg::Placement, "Placement", levelPlacement, "names no placement of the level"},
    {EventArg::PlacementGroup, "PlacementGroup", nullptr, nullptr},
    {EventArg::ObjectDef, "ObjectDef", levelObjectDef, "names no object type of the level"},
    {EventArg::Counter, "Counter", nullptr, nullptr},
    {EventArg::CameraMarker, "CameraMarker", nullptr, nullptr},
    {EventArg::CameraSplineRecord, "CameraSplineRecord", nullptr, nullptr},
    {EventArg::BackgroundModel, nullptr, levelBackgroundModel, "names no background model of the level"},
    {EventArg::VertexAnim, "VertexAnim", nullptr, nullptr},
    {EventArg::MirrorPlane, "MirrorPlane", nullptr, nullptr},
    {EventArg::TypeName, "TypeName", nullptr, nullptr},
    {EventArg::Text, "Text", nullptr, nullptr},
};
constexpr bool argRulesInOrder() {
    for (int i = 0; i < kEventArgKinds; ++i)
        if (int(kArgRules[i].arg) != i) return false;
    return sizeof kArgRules / sizeof kArgRules[0] == kEventArgKinds;
}
static_assert(argRulesInOrder());

const ArgRule& argRule(EventArg arg) {
    return kArgRules[int(arg)];
}

// One argument word of the command at `at` in the stream that starts at `stream`.
bool checkArg(Checker& c, Addr32 stream, Addr32 at, uint32_t row, uint32_t k) {
    const ArgRule& rule = argRule(EventCommandTable[row].args[k - 1]);
    if (rule.kind == nullptr && rule.ofLevel == nullptr) return true;
    const Addr32 a = rd32(ptr32<const uint8_t>(at + 4 * k, 4));
    const char* name = EventCommandTable[row].name;
    char what[160];
    if (a == 0) {
        if (!rule.required) return true;
        std::snprintf(what, sizeof what, "the command at image offset %u %s", at - c.image(), rule.fault);
        return c.fault("SignalStream", stream, name, what);
    }
    if (rule.ofLevel != nullptr && !rule.ofLevel(c, a)) {
        std::snprintf(what, sizeof what, "the command at image offset %u (argument %u, address 0x%x) %s",
                      at - c.image(), k, a, rule.fault);
        return c.fault("SignalStream", stream, name, what);
    }
    return rule.kind == nullptr || c.visit(rule.kind, a, stream, name);
}

// changeModel's index is a literal: it must name an entry of the model table of its placement's type
// (a negative index shows nothing and is let be). The placement is one of the level's own, checked.
bool checkChangeModel(Checker& c, Addr32 stream, Addr32 at) {
    const Addr32 placement = rd32(ptr32<const uint8_t>(at + 4, 4));
    if (placement == 0) return true;
    const Addr32 def = ptr32<const Placement>(placement)->def();
    if (def == 0 || !c.inside(def, sizeof(ObjectDef))) return true; // the placement's own rule refuses it
    const int16_t index = int16_t(rd32(ptr32<const uint8_t>(at + 8, 4)) & 0xFFFF);
    const uint32_t models = ptr32<const ObjectDef>(def)->modelCount();
    if (index < 0 || uint32_t(index) < models) return true;
    char what[160];
    std::snprintf(what, sizeof what, "the command at image offset %u sets model %d of a type of %u models",
                  at - c.image(), index, models);
    return c.fault("SignalStream", stream, EventCommandTable[EV_CHANGE_MODEL].name, what);
}

} // namespace

const char* eventArgRecordKind(EventArg kind) {
    return argRule(kind).kind;
}

bool signalStreamCheck(Checker& c, Addr32 stream) {
    Addr32 at = stream;
    for (;;) {
        // From a command already walked the rest of this stream has been walked too.
        if (!c.streamCommands.insert(at).second) break;
        if (at % 4 != 0 || !c.inside(at, 4))
            return c.fault("SignalStream", stream, "commands", "run off the image");
        const uint32_t word = rd32(ptr32<const uint8_t>(at, 4));
        const uint32_t row = word & ~kSkipMarker;
        if (row >= kEventCommandCount)
            return c.fault("SignalStream", stream, "commands", "a command past the table");
        const uint32_t argc = eventCommandArgc(row);
        if (!c.inside(at, 4 + 4 * uint64_t(argc)))
            return c.fault("SignalStream", stream, EventCommandTable[row].name,
                           "its arguments run off the image");
        for (uint32_t k = 1; k <= argc && k <= kEventMaxArgs; ++k)
            if (!checkArg(c, stream, at, row, k)) return false;
        if (row == EV_CHANGE_MODEL && !checkChangeModel(c, stream, at)) return false;
        at += 4 + 4 * argc;
        // A stream ends at end or goto; after a timer the rest of the stream runs later. A row with the
        // skip marker is passed over while the camera asks for it, so the stream may go on after it.
        if ((row == EV_END || row == EV_GOTO) && !(word & kSkipMarker)) break;
    }
    c.cover("SignalStream", stream, at - stream);
    return true;
}
