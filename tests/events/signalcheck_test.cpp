/*
 * Tests that a level is accepted or refused according to the event command streams its signals
 * reach and the records those commands point to. Most tests build an image in memory, call
 * install(), may then overwrite one word with a bad address, and compare the reason from
 * levelCheckImage with the expected text. Pointers are laid down as image offsets before install()
 * and written as addresses after it, so the order of build, install, patch and check matters. The
 * tests on SignalCheckLoad write the image to a file and run loadLevel instead, with fatal exits
 * turned into exceptions, to show that a refused level stops the load.
 */
#include "game/events/signalcheck.h"

#include <cstdio>
#include <functional>
#include <string>

#include "events/event_fixture.h"
#include "game/3dfx/glidestate.h"
#include "game/camera/cameramode.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/levelcheck.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/core/texmem.h"
#include "platform/glide/glide.h"
#include "support/fakesys.h"
#include "support/fatal_trap.h"
#include "support/levelloadfixture.h"
#include "support/logtext.h"
#include "tools/lib/demodata.h"

namespace {

using namespace evfix;

// The level's records that commands name, each whole and the level's own where a kind asks for it.
struct Records {
    // These are image offsets, not addresses, so they stay usable across install(): a patch made
    // afterwards adds the level's base to reach the same record.
    uint32_t marker, splineRecord, spline, counter, group, name, text, signal, sub;
};

// Must run before install(), while the image can still grow. A record that points to another is
// filled in once its target has an offset: the keys before the spline's pointer to them, and the
// sub stream before the signal whose gosub names it.
Records placeRecords(EventLevel& lv) {
    Records r{};
    r.marker = lv.w.place(kCameraMarkerBytes);
    r.spline = lv.w.place(kCameraSplineBytes);
    const uint32_t keys = lv.w.place(2 * 32);
    lv.w.pointer(r.spline, keys);
    // The key count matches the two 32-byte keys placed above. One refusal case raises this same
    // word to push the keys off the image.
    lv.w.putI16(r.spline + 4, 2);
    r.splineRecord = lv.w.place(kEventSplineRecordBytes);
    lv.w.pointer(r.splineRecord + kEventSplinePointer, r.spline);
    r.counter = placeCounter(lv.w, 2);
    r.group = placeGroup(lv.w, {lv.placement(1), lv.placement(2)});
    r.name = lv.name("thing___");
    r.text = lv.text("HELLO");
    r.sub = lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)}).cmd(EV_END));
    r.signal = lv.signal(SignalStream().cmd(EV_GOSUB, {A::at(r.sub)}).cmd(EV_END));
    return r;
}

// Adds to the event fixture a check of the whole level rather than of one stream, so a bad stream
// is found from wherever the level's records lead to it: the start signal, a tier signal, a death
// signal or a parameter block.
class SignalCheck : public EventTest {
  protected:
    // The whole level's load-time check: "" when sound, else its reason.
    std::string check() { return checkLevel(lv); }
    // Static and given its level, so that tests which build a fresh EventLevel for each case can
    // use it as well as those working on the fixture's own.
    static std::string checkLevel(const EventLevel& level) {
        std::string reason;
        // The size is rounded up to a whole word: 101 bytes are checked as 104. Tests that need
        // the image's end repeat this sum, so that their bad addresses fall where this check
        // places the end.
        if (levelCheckImage("LevelHeader", level.base, (level.w.size() + 3) & ~3u, &reason)) return "";
        // A refusal that gives no reason gets a text of its own; returned as an empty string it
        // would pass for an accepted level.
        return reason.empty() ? "refused without a reason" : reason;
    }
    // Sets a pointer from an image offset, so it belongs before install(). Later changes to the
    // same word go through wr32 with a full address.
    void startSignal(uint32_t signal) { lv.w.pointer(lv.root + lvh::kStartSignal, signal); }
};

// Covers streams reached in different ways: by gosub, by a conditional command, and through a
// signal named as an argument. The start stream has no EV_END; its closing goto must count as a
// stop.
TEST_F(SignalCheck, AcceptsStreamsThatStopAndTheStreamsTheyName) {
    const uint32_t sub = lv.stream(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)}).cmd(EV_END));
    const uint32_t up = lv.signal(SignalStream().cmd(EV_GOSUB, {A::at(sub)}).cmd(EV_END));
    SignalStream start;
    start.cmd(EV_SET_Z_SIGNAL, {A::pair(0, 100), A::at(up), A::word(0)})
        .cmd(EV_TIMER, {A::word(10)})
        .cmd(EV_LOGIC_TRUE, {A::word(1), A::at(sub)})
        .cmd(EV_GOTO, {A::here(0)});
    startSignal(lv.signal(start));
    // The value list writes to this word at respawn, so it gets a word of its own. Aimed at a word
    // inside a stream, the same list is refused, as a case further down shows.
    const uint32_t target = lv.w.place(4);
    lv.w.pointer(lv.root + lvh::kValueList, placeValueList(lv.w, {{target, 5}}));
    lv.install();
    EXPECT_EQ(check(), "");
}

// The accepting counterpart of the refusal tests below: were a rule too strict, those would still
// pass and this one would fail.
TEST_F(SignalCheck, AcceptsEveryPointerArgumentNamingItsRecord) {
    const Records r = placeRecords(lv);
    // Zero words are mixed in on purpose, for example in the second EV_FREEZE and as one of the
    // two signals of EV_SET_Z_SIGNAL: where a record is optional, 0 means none and must load. The
    // background model is named 24 bytes into the array, which has to count as the start of a
    // model, while 4 bytes in is refused below.
    SignalStream s;
    s.cmd(EV_HIDE_OBJECT, {A::at(lv.placement(0))})
        .cmd(EV_FREEZE, {A::at(lv.frozen(1))})
        .cmd(EV_FREEZE, {A::word(0)})
        .cmd(EV_GOTO_FRAME, {A::at(lv.placement(3)), A::word(2)})
        .cmd(EV_DSIGNAL, {A::at(lv.placement(1)), A::at(r.signal)})
        .cmd(EV_CAMERA, {A::at(r.marker)})
        .cmd(EV_CAMERA_ADJUST, {A::word(7)})
        .cmd(EV_CAMERA_SPLINE, {A::word(0), A::at(r.splineRecord)})
        .cmd(EV_TIMES, {A::at(r.counter)})
        .cmd(EV_SET_TIMES, {A::at(r.counter), A::word(3)})
        .cmd(EV_HIDE_BG_OBJECT, {A::at(lv.bgModels + 24)})
        .cmd(EV_STOP_VERTEX_MORPH, {A::at(lv.vertexAnim)})
        .cmd(EV_SET_MIRROR, {A::at(lv.mirrorRecord)})
        .cmd(EV_HIDE_OBJECT_GROUP, {A::at(r.group)})
        .cmd(EV_SHARDS, {A::bytes(2, 0), A::bytes(0, 0), A::at(lv.shardDef)})
        .cmd(EV_COSTUME_CHANGE, {A::at(r.name)})
        .cmd(EV_PRINT, {A::pair(10, 10), A::pair(5, 3), A::at(r.text)})
        .cmd(EV_INTRO_ACTIVE, {A::at(lv.placement(2)), A::at(r.sub)})
        .cmd(EV_INTRO_FX, {A::word(30), A::at(lv.placement(2))})
        .cmd(EV_CALL_SIGNAL, {A::at(r.signal)})
        .cmd(EV_SET_Z_SIGNAL, {A::pair(1, 50), A::word(0), A::at(r.signal)})
        .cmd(EV_LOGIC_FALSE_ELSE, {A::word(2), A::word(0)})
        .cmd(EV_BIRTH_OBJECT, {A::at(lv.placement(3))})
        .cmd(EV_END);
    startSignal(lv.signal(s));
    lv.install();
    EXPECT_EQ(check(), "");
}

// Every argument word a row declares an address, set to an address just past the image: the level is
// refused, naming the stream and the command.
TEST_F(SignalCheck, RefusesEveryPointerArgumentOutsideTheImage) {
    int cases = 0;
    for (uint32_t row = 0; row < kEventCommandCount; ++row) {
        const uint32_t argc = eventCommandArgc(row);
        // k counts arguments from 1 because word 0 of a command is the command itself; the table's
        // args array counts from 0, hence k - 1. Rows without arguments never enter this loop, so
        // the switch below needs no case for them.
        for (uint32_t k = 1; k <= argc; ++k) {
            if (EventCommandTable[row].args[k - 1] == EventArg::Value) continue;
            SCOPED_TRACE(std::string(EventCommandTable[row].name) + " argument " + std::to_string(k));
            // Each argument gets its own level, because the patch below leaves the image broken
            // and a second fault could hide the one under test.
            EventLevel level;
            SignalStream s;
            std::vector<A> args(argc, A::word(0));
            // Required streams name a good one; the argument under test is written after the load.
            const uint32_t sub = level.stream(SignalStream().cmd(EV_END));
            // A stream argument may not be 0, since a jump to no stream is refused. The others can
            // stay 0, which lets the level pass the check once before it is patched.
            for (uint32_t j = 0; j < argc; ++j)
                if (EventCommandTable[row].args[j] == EventArg::Stream) args[j] = A::at(sub);
            // The argument list is written in braces, so its length is fixed when compiling and
            // each count needs its own call. The default case reads args[3] and therefore relies
            // on a count of at least four.
            switch (argc) {
            case 1:
                s.cmd(row, {args[0]});
                break;
            case 2:
                s.cmd(row, {args[0], args[1]});
                break;
            case 3:
                s.cmd(row, {args[0], args[1], args[2]});
                break;
            default:
                s.cmd(row, {args[0], args[1], args[2], args[3]});
                break;
            }
            s.cmd(EV_END);
            const uint32_t signal = level.signal(s);
            level.w.pointer(level.root + lvh::kStartSignal, signal);
            level.install();
            // Accepted with the good arguments (0 is none wherever a record is optional).
            ASSERT_EQ(checkLevel(level), "");
            const uint32_t imageEnd = (level.w.size() + 3) & ~3u;
            // The stream starts 4 bytes into the signal, with the command word first, so argument
            // k lies at signal + 4 + 4 * k: the second argument is at signal + 12. The value lies
            // 64 bytes past the rounded end, so no part of a record there can be inside the image.
            wr32(level.at<uint8_t>(signal + 4 + 4 * k), level.base + imageEnd + 64);
            const std::string reason = checkLevel(level);
            const std::string where = "SignalStream at image offset " + std::to_string(signal + 4) + ": " +
                                      EventCommandTable[row].name + ": ";
            EXPECT_NE(reason.find(where), std::string::npos) << reason;
            // The kinds word their refusals differently: some report an address outside the image,
            // others that it names no such record of the level. Either is accepted, but the stream
            // and command must match exactly.
            EXPECT_TRUE(reason.find("outside") != std::string::npos ||
                        reason.find("of the level") != std::string::npos)
                << reason;
            // Counted so that the test cannot pass by skipping everything, as it would if the
            // table declared its arguments as plain values.
            ++cases;
        }
    }
    // camera, the placements' rows, the flow rows, the records' rows: every kind has a row.
    EXPECT_GE(cases, 35);
}

// Here most addresses lie inside the image but on the wrong thing: the middle of a record, a
// record missing from the level's lists, or memory another rule already claims. The rest start
// inside and run past the end.
TEST_F(SignalCheck, RefusesArgumentsThatNameTheWrongRecord) {
    struct Case {
        const char* what;
        std::function<SignalStream(EventLevel&, const Records&)> stream;
        // After the load: `tail` is the image's last word (four bytes 'A'), placed after the stream.
        std::function<void(EventLevel&, const Records&, uint32_t signal, Addr32 tail)> patch;
        const char* fault;
    };
    // The first command's first argument word of the start signal.
    auto firstArg = [](EventLevel& lv, uint32_t signal, Addr32 value) {
        // The command word is at signal + 4, so its first argument is at signal + 8. The value
        // must already be an address, because this runs after install().
        wr32(lv.at<uint8_t>(signal + 8), value);
    };
    const Case cases[] = {
        {"a placement's second word",
         [](EventLevel& lv, const Records&) {
             return SignalStream().cmd(EV_HIDE_OBJECT, {A::at(lv.placement(1) + 4)});
         },
         nullptr, "names no placement of the level"},
        {"a placement outside the level's arrays",
         [](EventLevel& lv, const Records&) {
             // Built to resemble a placement, with a valid type pointer in its first word. It must
             // still be refused, since what counts is being in the level's arrays, not what the
             // bytes look like.
             const uint32_t p = lv.w.place(48);
             lv.w.pointer(p, lv.def);
             return SignalStream().cmd(EV_BIRTH_OBJECT, {A::at(p)});
         },
         nullptr, "names no placement of the level"},
        {"a type that is not in the level's list",
         [](EventLevel& lv, const Records&) {
             // The type itself is placed in the image; only its absence from the level's list
             // makes it wrong. The accepting test passes lv.shardDef to the same command.
             return SignalStream().cmd(EV_SHARDS,
                                       {A::word(1), A::word(0), A::at(lv.objectDef(0, "loose___"))});
         },
         nullptr, "names no object type of the level"},
        {"the middle of a background model",
         [](EventLevel& lv, const Records&) {
             return SignalStream().cmd(EV_UNHIDE_BG_OBJECT, {A::at(lv.bgModels + 4)});
         },
         nullptr, "names no background model of the level"},
        {"a vertex animation over a placement",
         [](EventLevel& lv, const Records&) {
             // The address is a good placement, but play would write the animation's flags into
             // it. The refusal comes from the overlap, not from the range.
             return SignalStream().cmd(EV_START_VERTEX_MORPH, {A::at(lv.placement(1))});
         },
         nullptr, "flags: written in play"},
        {"a counter off its word boundary",
         [](EventLevel&, const Records& r) { return SignalStream().cmd(EV_TIMES, {A::at(r.counter + 2)}); },
         nullptr, "misaligned"},
        {"a camera marker running past the image",
         [](EventLevel&, const Records&) { return SignalStream().cmd(EV_CAMERA, {A::word(0)}); },
         [&](EventLevel& lv, const Records&, uint32_t signal, Addr32 tail) { firstArg(lv, signal, tail); },
         "camera: a 22-byte CameraMarker"},
        {"a camera spline record whose spline runs past the image",
         [](EventLevel&, const Records& r) {
             return SignalStream().cmd(EV_CAMERA_SPLINE, {A::word(1), A::at(r.splineRecord)});
         },
         [](EventLevel& lv, const Records& r, uint32_t, Addr32 tail) {
             wr32(lv.at<uint8_t>(r.splineRecord + kEventSplinePointer), tail);
         },
         "CameraSplineRecord at image offset"},
        {"a camera spline whose keys run past the image",
         [](EventLevel& lv, const Records& r) {
             // Only the count changes: 32767 keys of 32 bytes need 1,048,544 bytes, while room was
             // placed for two. The spline record and the pointer to the keys stay valid, so the
             // check has to multiply the count out.
             lv.w.putI16(r.spline + 4, 0x7FFF);
             return SignalStream().cmd(EV_CAMERA_SPLINE, {A::word(0), A::at(r.splineRecord)});
         },
         nullptr, "keys: outside the image"},
        {"a text without its end",
         [](EventLevel&, const Records&) {
             return SignalStream().cmd(EV_PRINT, {A::word(0), A::word(0), A::word(0)});
         },
         [](EventLevel& lv, const Records&, uint32_t signal, Addr32 tail) {
             // The text is the third argument, at signal + 4 + 4 * 3. It is aimed at the tail
             // word, whose four 'A' bytes hold no zero, so the text reaches the image's end
             // unfinished.
             wr32(lv.at<uint8_t>(signal + 16), tail);
         },
         "not ended inside the image"},
        {"a costume name in the image's last word",
         [](EventLevel&, const Records&) { return SignalStream().cmd(EV_COSTUME_CHANGE, {A::word(0)}); },
         [&](EventLevel& lv, const Records&, uint32_t signal, Addr32 tail) { firstArg(lv, signal, tail); },
         "a 8-byte TypeName"},
        {"a group whose members run past the image",
         [](EventLevel&, const Records&) { return SignalStream().cmd(EV_UNHIDE_OBJECT_GROUP, {A::word(0)}); },
         [&](EventLevel& lv, const Records&, uint32_t signal, Addr32 tail) { firstArg(lv, signal, tail); },
         "its elements run past the image"},
        {"a signal whose stream names a row past the table",
         [](EventLevel& lv, const Records&) {
             return SignalStream().cmd(EV_CALL_SIGNAL, {A::at(lv.signal(SignalStream().raw(A::word(105))))});
         },
         nullptr, "a command past the table"},
        {"a counter over the words of a stream",
         [](EventLevel&, const Records& r) {
             // The gosub first makes r.sub known as a stream; the second command then uses the
             // same words as a counter. Counting in play would overwrite commands, so the two uses
             // may not share memory.
             return SignalStream().cmd(EV_GOSUB, {A::at(r.sub)}).cmd(EV_TIMES, {A::at(r.sub)});
         },
         nullptr, "count: written in play"},
        {"a jump to no stream",
         [](EventLevel&, const Records&) { return SignalStream().cmd(EV_GOSUB, {A::word(0)}); }, nullptr,
         "jumps to no stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLevel level;
        const Records r = placeRecords(level);
        // The stream builder runs before the signal is placed because it may add records to the
        // image. The signal copies nothing from the patch, which can only work on a finished
        // image.
        SignalStream s = c.stream(level, r);
        s.cmd(EV_END);
        const uint32_t signal = level.signal(s);
        level.w.pointer(level.root + lvh::kStartSignal, signal);
        // Placed last so that nothing follows it: a record aimed here has just 4 bytes before the
        // image ends, too few for a 22-byte marker or an 8-byte name.
        const uint32_t tail = level.w.place(4);
        level.w.put32(tail, 0x41414141);
        level.install();
        if (c.patch) c.patch(level, r, signal, level.addr(tail));
        const std::string reason = checkLevel(level);
        EXPECT_NE(reason.find(c.fault), std::string::npos) << reason;
    }
}

// Faults of the streams themselves, and of the value list that may write over them, each built
// before install() with no later patch. The cases also differ in the route by which the check
// reaches the stream.
TEST_F(SignalCheck, NamesWhatIsWrongWithAStream) {
    struct Case {
        const char* what;
        const char* fault;
        void (*build)(EventLevel& lv);
    };
    const Case cases[] = {
        {"row past the table", "commands: a command past the table",
         [](EventLevel& lv) {
             lv.w.pointer(lv.root + lvh::kStartSignal, lv.signal(SignalStream().raw(A::word(105))));
         }},
        {"no stopping row", "commands: run off the image",
         [](EventLevel& lv) {
             // The last record of the image: nothing stops it.
             lv.w.pointer(lv.root + lvh::kStartSignal,
                          lv.signal(SignalStream().cmd(EV_LOGIC_VALUE, {A::word(1), A::word(1)})));
         }},
        {"arguments past the image", "logicValue: its arguments run off the image",
         [](EventLevel& lv) {
             // logicValue takes two arguments and only one is laid down. As the signal is the
             // image's last record, the missing word would be read from beyond it.
             lv.w.pointer(lv.root + lvh::kStartSignal,
                          lv.signal(SignalStream().raw(A::word(EV_LOGIC_VALUE)).raw(A::word(1))));
         }},
        // While the camera asks for it the marked end is passed over and the stream goes on.
        {"camera aimed past a skippable end", "camera: a 22-byte CameraMarker",
         [](EventLevel& lv) {
             lv.w.pointer(lv.root + lvh::kStartSignal, lv.signal(SignalStream()
                                                                     .skippable(EV_END)
                                                                     .cmd(EV_CAMERA, {A::word(0x7FFFFF00)})
                                                                     .cmd(EV_CAMERA_ADJUST, {A::word(7)})
                                                                     .cmd(EV_END)));
         }},
        {"row past the table after a skippable goto", "a command past the table",
         [](EventLevel& lv) {
             // An unmarked goto ends the stream and what follows it would not be reached. A
             // skippable one can be passed over in play, so the check must follow both the target
             // and the word after it.
             const uint32_t sub = lv.stream(SignalStream().cmd(EV_END));
             lv.w.pointer(lv.root + lvh::kStartSignal,
                          lv.signal(SignalStream().skippable(EV_GOTO, {A::at(sub)}).raw(A::word(105))));
         }},
        {"bad nested stream", "a command past the table",
         [](EventLevel& lv) {
             // The bad command is several steps deep: the second tier signal sets a z signal,
             // whose stream makes a gosub to this one. Stopping at any step would accept the
             // level.
             const uint32_t bad = lv.stream(SignalStream().raw(A::word(0x7FFFFFFF)));
             const uint32_t up = lv.signal(SignalStream().cmd(EV_GOSUB, {A::at(bad)}).cmd(EV_END));
             lv.w.pointer(lv.root + lvh::kTierSignals + 4,
                          lv.signal(SignalStream()
                                        .cmd(EV_SET_Z_SIGNAL, {A::pair(0, 0), A::word(0), A::at(up)})
                                        .cmd(EV_END)));
         }},
        {"death signal", "a command past the table",
         [](EventLevel& lv) {
             // The pointer at offset 44 of a placement leads to its death signal, so this stream
             // is found through the placements and not through the level's header.
             lv.w.pointer(lv.placement(2) + 44, lv.signal(SignalStream().raw(A::word(300))));
         }},
        {"value list off the image", "ValueList at image offset",
         [](EventLevel& lv) {
             // A pair with an address and no terminating pair: the last record of the image.
             const uint32_t list = lv.w.place(8);
             // One pair is 8 bytes, an address and a value. With a nonzero address it does not end
             // the list, so the next pair would be read past the image.
             lv.w.pointer(list, lv.root);
             lv.w.pointer(lv.root + lvh::kValueList, list);
         }},
        {"value list over a stream", "address: written at respawn, lies over a signal stream",
         [](EventLevel& lv) {
             // start + 8 is the camera command's argument word. The pair would put 0x12345 there
             // at respawn, after the stream had been checked with 0, so the check would no longer
             // hold.
             const uint32_t start = lv.signal(SignalStream().cmd(EV_CAMERA, {A::word(0)}).cmd(EV_END));
             lv.w.pointer(lv.root + lvh::kStartSignal, start);
             lv.w.pointer(lv.root + lvh::kValueList, placeValueList(lv.w, {{start + 8, 0x12345}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLevel level;
        c.build(level);
        level.install();
        const std::string reason = checkLevel(level);
        EXPECT_NE(reason.find(c.fault), std::string::npos) << reason;
    }
}

// The type "thing___" given `models` models, its count word then set to `count`; the start signal sets
// placement 1's object to model word `index`. Returns the start signal's image offset.
uint32_t changeModelLevel(EventLevel& lv, uint32_t models, uint16_t count, uint32_t index) {
    std::vector<uint32_t> table;
    for (uint32_t k = 0; k < models; ++k)
        table.push_back(placeModel(lv.w, effectCardSpec(16, 0x20FF8040)));
    setObjectDefModels(lv.w, lv.def, table, {});
    // Overrides the count written with the table, so the two can disagree: two models with a count
    // of 1 leave index 1 out of range even though a model is there. The check goes by the count.
    lv.w.put16(lv.def + 8, count);
    const uint32_t signal =
        lv.signal(SignalStream().cmd(EV_CHANGE_MODEL, {A::at(lv.placement(1)), A::word(index)}).cmd(EV_END));
    lv.w.pointer(lv.root + lvh::kStartSignal, signal);
    return signal;
}

// A changeModel's index is a literal: one past its placement's type's model count (0 counting as 1) is
// refused, naming the command, the index and the count; the type's own indexes and a negative one (no
// model) load. Only the word's low half is the index.
TEST_F(SignalCheck, RefusesAModelIndexPastTheTypesTable) {
    struct Case {
        uint32_t models;
        uint16_t count;
        uint32_t index;
        const char* fault; // null: accepted
    };
    const Case cases[] = {
        {2, 2, 1, nullptr},
        {2, 2, 0x00050001, nullptr}, // high half not read
        {2, 2, 0xFFFF, nullptr},     // -1
        {1, 0, 0, nullptr},
        {2, 2, 2, "sets model 2 of a type of 2 models"},
        {2, 2, 0x7FFF, "sets model 32767 of a type of 2 models"},
        {2, 1, 1, "sets model 1 of a type of 1 models"},
        {2, 0, 1, "sets model 1 of a type of 1 models"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " models, index word " + std::to_string(c.index));
        EventLevel level;
        const uint32_t signal = changeModelLevel(level, c.models, c.count, c.index);
        level.install();
        const std::string reason = checkLevel(level);
        if (c.fault == nullptr) {
            EXPECT_EQ(reason, "");
        } else {
            // The same offset appears twice because changeModel is the first command: the stream
            // and the faulty command both start at signal + 4.
            const std::string where = "SignalStream at image offset " + std::to_string(signal + 4) +
                                      ": changeModel: the command at image offset " +
                                      std::to_string(signal + 4) + " ";
            EXPECT_NE(reason.find(where + c.fault), std::string::npos) << reason;
        }
    }
}

TEST_F(SignalCheck, SignalOutsideTheImageIsRefused) {
    lv.install();
    const uint32_t bytes = (lv.w.size() + 3) & ~3u;
    wr32(lv.at<uint8_t>(lv.root + lvh::kStartSignal), 0x100);
    EXPECT_NE(check().find("start signal"), std::string::npos) << check();
    // This address is inside the image, but only its last 4 bytes remain and a Signal needs 8.
    // Testing the start address alone would let it through.
    wr32(lv.at<uint8_t>(lv.root + lvh::kStartSignal), lv.base + bytes - 4);
    EXPECT_NE(check().find("a 8-byte Signal"), std::string::npos) << check();
}

// A Signal of a parameter block is walked as the level's own are: its commands' records too.
TEST_F(SignalCheck, WalksTheSignalsOfParameterBlocks) {
    // The placement is given this type so that the word at its offset 32 is taken as a parameter
    // block, whose first word here points to a signal. No header field names that signal.
    const uint32_t tally = lv.objectDef(0, "rtally__", "rtally__");
    lv.w.pointer(lv.placement(3), tally);
    const uint32_t params = lv.w.place(4);
    lv.w.pointer(lv.placement(3) + 32, params);
    const uint32_t marker = lv.w.place(kCameraMarkerBytes);
    lv.w.pointer(params, lv.signal(SignalStream().cmd(EV_CAMERA, {A::at(marker)}).cmd(EV_END)));
    lv.install();
    EXPECT_EQ(check(), "");
    // The marker moved to the image's last word.
    const uint32_t command = rd32(lv.at<uint8_t>(params)) - lv.base + 4;
    wr32(lv.at<uint8_t>(command + 4), lv.base + ((lv.w.size() + 3) & ~3u) - 4);
    EXPECT_NE(check().find("camera: a 22-byte CameraMarker"), std::string::npos) << check();
}

// Ties the command table to the rules of the level check: argument slots past a row's count must
// be plain values, and a record kind named by an argument must have a rule. A missing rule shows
// up here by name.
TEST_F(SignalCheck, EveryArgumentKindIsCheckedByARule) {
    for (uint32_t row = 0; row < kEventCommandCount; ++row) {
        SCOPED_TRACE(EventCommandTable[row].name);
        const uint32_t argc = eventCommandArgc(row);
        ASSERT_LE(argc, kEventMaxArgs);
        for (uint32_t k = argc; k < kEventMaxArgs; ++k)
            EXPECT_EQ(EventCommandTable[row].args[k], EventArg::Value) << "past the argument count";
    }
    for (int kind = 0; kind < kEventArgKinds; ++kind)
        if (const char* rule = eventArgRecordKind(EventArg(kind))) {
            EXPECT_NE(levelcheck::findRule(rule), nullptr) << rule;
        }
}

class SignalCheckLoad : public LevelLoadFixture {
  protected:
    SignalCheckLoad() : LevelLoadFixture("vuz_signalcheck") {}
    // The signal image is cleared after the base class has torn the level down, so the next test
    // does not start with the range of a level that is gone.
    void TearDown() override {
        LevelLoadFixture::TearDown();
        signalSetImage(0, 0);
    }
};

TEST_F(SignalCheckLoad, ALevelWithABrokenStartSignalIsNotLoaded) {
    const std::string path = (dir.path() / "level.dfx").string();
    const std::string vfx = (dir.path() / "level.vfx").string();
    ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
    // The same level with a sound start signal loads and runs it.
    for (const uint32_t last : {uint32_t(EV_END), 105u}) {
        ImageWriter w;
        const uint32_t root = w.place(lvh::kBytes);
        SignalStream start;
        start.cmd(EV_LOGIC_VALUE, {A::word(33), A::word(4)}).raw(A::word(last));
        w.pointer(root + lvh::kStartSignal, placeSignal(w, start));
        ASSERT_TRUE(writeFileBytes(path, w.file()));
        // The trap makes a fatal exit throw FatalExit, so a refusal lands in the catch below
        // instead of ending the test program. It is taken off again at the end of each pass.
        fatalSetTrap(throwOnFatal);
        try {
            memPackPush();
            loadLevel(path.c_str(), vfx.c_str(), gGameState);
            // Reached only if the load returned, so with 105 this fails the test. The catch block
            // makes the opposite claim, and between them each pass can end in just one way.
            EXPECT_EQ(last, uint32_t(EV_END)) << "the level was accepted";
            EXPECT_EQ(logicVariables[33], 4);
        } catch (const FatalExit& f) {
            EXPECT_EQ(last, 105u);
            // rfind with position 0 compares only at the start of the text, so the message must
            // begin with this path and not merely contain it.
            EXPECT_EQ(std::string(f.what()).rfind("Unable to load " + path + ". ", 0), 0u) << f.what();
        }
        fatalSetTrap(nullptr);
    }
}

// A level whose event sets an object past its type's models is refused at load, naming the file, before
// its start signal runs; the same level with an index inside the table loads.
TEST_F(SignalCheckLoad, ALevelSettingAModelPastItsTypesTableIsNotLoaded) {
    const std::string path = (dir.path() / "model.dfx").string();
    const std::string vfx = (dir.path() / "model.vfx").string();
    ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
    for (const uint32_t index : {1u, 3u}) {
        SCOPED_TRACE("index " + std::to_string(index));
        EventLevel level;
        const uint32_t signal = changeModelLevel(level, 3, 3, index); // 3: one past the table
        ASSERT_TRUE(writeFileBytes(path, level.w.file()));
        fatalSetTrap(throwOnFatal);
        try {
            memPackPush();
            loadLevel(path.c_str(), vfx.c_str(), gGameState);
            EXPECT_EQ(index, 1u) << "the level was accepted";
            memPackPop();
        } catch (const FatalExit& f) {
            EXPECT_EQ(index, 3u);
            EXPECT_EQ(std::string(f.what()).rfind("Unable to load " + path + ". ", 0), 0u) << f.what();
            // The fatal message names just the file; the stream, command and index are looked for
            // in the log.
            const std::string text = logText(log);
            EXPECT_NE(text.find(path + ": SignalStream at image offset " + std::to_string(signal + 4) +
                                ": changeModel: the command at image offset " + std::to_string(signal + 4) +
                                " sets model 3 of a type of 3 models"),
                      std::string::npos)
                << text;
        }
        fatalSetTrap(nullptr);
    }
}

// The fault fuzz_signals found: a camera target running past the image, then cameraAdjust reading it.
// Such a level is refused at load, naming the file, before its start signal runs; the same level with
// the whole marker inside loads and runs it.
TEST_F(SignalCheckLoad, ALevelAimingTheCameraOutsideItsImageIsNotLoaded) {
    const std::string path = (dir.path() / "aim.dfx").string();
    const std::string vfx = (dir.path() / "aim.vfx").string();
    ASSERT_TRUE(writeFileBytes(vfx, demoTexturePackFile()));
    for (const bool past : {false, true}) {
        SCOPED_TRACE(past ? "marker past the image" : "marker inside");
        ImageWriter w;
        const uint32_t root = w.place(lvh::kBytes);
        SignalStream start;
        start.cmd(EV_LOGIC_VALUE, {A::word(33), A::word(4)})
            .cmd(EV_CAMERA, {A::word(0)})
            .cmd(EV_CAMERA_ADJUST, {A::word(7)})
            .cmd(EV_END);
        const uint32_t signal = placeSignal(w, start);
        w.pointer(root + lvh::kStartSignal, signal);
        // The image's last record: the whole marker, or its first 4 bytes.
        const uint32_t marker = w.place(past ? 4 : kCameraMarkerBytes);
        // The marker has to be the last record, so its offset is known only after the signal is
        // placed and the argument is filled in here. Counting words from signal + 4: logicValue
        // and its two arguments take three, camera is the fourth, and its argument is at signal +
        // 20.
        w.pointer(signal + 4 + 4 * 4, marker);
        ASSERT_TRUE(writeFileBytes(path, w.file()));
        // Cleared on each pass, because the first one leaves 4 here. Without this, the test could
        // not tell from the variable whether the refused level's start signal had run.
        logicVariables[33] = 0;
        fatalSetTrap(throwOnFatal);
        try {
            memPackPush();
            loadLevel(path.c_str(), vfx.c_str(), gGameState);
            EXPECT_FALSE(past) << "the level was accepted";
            EXPECT_EQ(logicVariables[33], 4);
            memPackPop();
        } catch (const FatalExit& f) {
            EXPECT_TRUE(past);
            EXPECT_EQ(std::string(f.what()).rfind("Unable to load " + path + ". ", 0), 0u) << f.what();
            EXPECT_EQ(logicVariables[33], 0) << "the start signal ran";
            const std::string text = logText(log);
            EXPECT_NE(text.find(path + ": SignalStream at image offset " + std::to_string(signal + 4) +
                                ": camera: a 22-byte CameraMarker"),
                      std::string::npos)
                << text;
        }
        fatalSetTrap(nullptr);
    }
}

} // namespace
