/*
 * Checks signal streams and the records their commands point to, as they look once loaded. Each
 * test builds an image with offsets for pointers, loads it into the arena, and compares words
 * there, where a pointer must read as the image's address plus its offset. The memory pack is set
 * up first in both tests.
 */
#include "tools/lib/signalwriter.h"

#include <gtest/gtest.h>

#include "game/core/mempack.h"
#include "game/events/commands.h"
#include "tools/lib/arenaimage.h"
#include "tools/lib/imagewriter.h"

namespace {

using A = SignalArg;

TEST(SignalWriter, WritesCommandWordsArgumentsAndRelocatedPointers) {
    memPackInit();
    ImageWriter w;
    const uint32_t root = w.place(16);
    const uint32_t record = w.place(8);
    SignalStream s;
    s.cmd(EV_HIDE_OBJECT, {A::at(record)})
        .skippable(EV_LOGIC_VALUE, {A::word(3), A::pair(-2, 7)})
        .cmd(EV_GOTO, {A::here(0)});
    const uint32_t signal = placeSignal(w, s, 0);
    w.pointer(root, signal);
    const Addr32 image = loadImageInArena(w);
    const uint8_t* sig = ptr32<uint8_t>(image + signal, 36);
    const Addr32 stream = image + signal + 4;
    // The stream starts 4 bytes into the signal, which is where here(0) resolves. A skippable
    // command has its top bit set, and pair(-2, 7) puts the first value in the low half: 0xFFFE
    // below 0x0007.
    const uint32_t expected[] = {0, EV_HIDE_OBJECT, image + record, 0x80000000u | EV_LOGIC_VALUE,
                                 3, 0x0007FFFEu,    EV_GOTO,        stream};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(rd32(sig + 4 * i), expected[i]) << "word " << i;
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + root, 4)), image + signal);
}

TEST(SignalWriter, RecordsOfTheCommands) {
    memPackInit();
    ImageWriter w;
    w.place(16);
    const uint32_t p = w.place(48);
    const uint32_t counter = placeCounter(w, -4);
    const uint32_t group = placeGroup(w, {p, p});
    const uint32_t list = placeValueList(w, {{p, 9}});
    const Addr32 image = loadImageInArena(w);
    EXPECT_EQ(rdI32(ptr32<uint8_t>(image + counter + 4, 4)), -4);
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + group, 4)), 2u);
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + group + 8, 4)), image + p);
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + list, 4)), image + p);
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + list + 4, 4)), 9u);
    // A value list has no count: the zero word after the last pointer and value pair ends it.
    EXPECT_EQ(rd32(ptr32<uint8_t>(image + list + 8, 4)), 0u);
}

} // namespace
