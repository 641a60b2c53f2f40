/*
 * Builds a small level with the records that signal commands can refer to, and turns written
 * streams into fuzz input. signalFuzzLevel returns the image writer together with the offsets of
 * those records, so that a stream can name them. signalFuzzInput then flattens such a stream into
 * bytes, marking its pointers.
 */
#include "tools/lib/signalfuzz.h"

#include "game/camera/cameramode.h"
#include "game/core/levelfile.h"
#include "game/events/commands.h"
#include "game/render/levelanim.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/modelwriter.h"
#include "tools/lib/signalwriter.h"

SignalFuzzLevel signalFuzzLevel() {
    SignalFuzzLevel l;
    ImageWriter& w = l.w;
    l.root = w.place(lvh::kBytes);
    const uint32_t def = w.place(52);
    w.putI16(def + 4, -1);
    w.putI16(def + 6, -1);
    w.pointer(def + 36, w.placeString("thing___"));
    l.shardDef = placeEffectType(w, "shard___", {placeModel(w, effectCardSpec(16, 0x20FF8040))});
    // Two types and a closing word that points back to the list's own start.
    const uint32_t list = w.place(12);
    w.pointer(list, def);
    w.pointer(list + 4, l.shardDef);
    w.pointer(list + 8, list);
    w.pointer(l.root + lvh::kObjectDefs, list);
    // Both placement lists share this layout: n rows of 48 bytes whose first word points to the
    // plain type, with the count and the array's offset stored in the header.
    auto array = [&](uint32_t n, uint32_t countField, uint32_t arrayField) {
        const uint32_t a = w.place(48 * n);
        for (uint32_t i = 0; i < n; ++i)
            w.pointer(a + 48 * i, def);
        w.put32(l.root + countField, n);
        w.pointer(l.root + arrayField, a);
        return a;
    };
    l.placements = array(4, lvh::kPlacementCount, lvh::kPlacements);
    l.freezeList = array(2, lvh::kFreezeCount, lvh::kFreezeList);
    l.group = placeGroup(w, {l.placements + 48, l.placements + 96});
    l.counter = placeCounter(w, 3);
    l.signal = placeSignal(
        w, SignalStream().cmd(EV_LOGIC_VALUE, {SignalArg::word(1), SignalArg::word(1)}).cmd(EV_END));
    l.text = w.placeString("FUZZ");
    l.bgModels = w.place(48);
    w.put32(l.root + lvh::kBackgroundCount, 2);
    w.pointer(l.root + lvh::kBackgroundModels, l.bgModels);
    l.vertexAnim = w.place(vertexanim::kBytes);
    l.marker = w.place(kCameraMarkerBytes);
    w.putI16(l.marker, 400);
    w.putI16(l.marker + 8, 3900);
    w.putI16(l.marker + 12, 1024);
    const uint32_t spline = w.place(kCameraSplineBytes);
    const uint32_t keys = w.place(2 * 32);
    // Keys are 32 bytes apart, so the second write lands at +2 of the second key.
    w.putI16(keys, 30);
    w.putI16(keys + 32 + 2, 500);
    w.pointer(spline, keys);
    w.putI16(spline + 4, 2);
    l.splineRecord = w.place(kEventSplineRecordBytes);
    w.pointer(l.splineRecord + kEventSplinePointer, spline);
    l.mirror = w.place(8);
    w.putI16(l.mirror + 4, 4096);
    w.put16(l.root + lvh::kFogNear, 1000);
    w.put16(l.root + lvh::kFogFar, 4000);
    return l;
}

std::vector<uint8_t> signalFuzzInput(const SignalStream& stream) {
    std::vector<uint8_t> out;
    for (const SignalArg& a : stream.words()) {
        // Only the low 16 bits of a pointer's offset survive: offset 0x1234 becomes 0x40001234,
        // stored as 34 12 00 40. Other words pass unchanged, so a plain value of that same form
        // would also be read as a pointer.
        const uint32_t v = a.kind == SignalArg::Pointer ? kSignalFuzzPointer | (a.value & 0xFFFF) : a.value;
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    }
    return out;
}
