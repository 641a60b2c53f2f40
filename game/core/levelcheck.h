// The load-time check of an image's records: once an image is relocated, and before anything reads it,
// every record reachable from its root (the LevelHeader of a level, the ObjectDef of the hero's file)
// is checked against the image's bounds: counts within the image, lists ended inside it, pointers to
// whole records, indexes within their tables, names inside it, animations whole for the most segments
// of any model they are shown with (a type's own, or one another type lends it in play). A fault ends
// through fatalError with "Unable to load %s." and the reason (record, field, offset) on the diagnostic
// log (for the hero's file, in the message too).
//
// Adding a record kind is one row of kRecordRules in levelcheck.cpp:
//
//     {"LightGroup", 12, {}, {
//         {"lights", 8, Shape::PtrArray, "LightRecord", 4, Count::I32},
//     }},
//
// - `kind` is the name the log and other rows use for the record; `bytes` its fixed size. A record
//   followed by a counted run of elements gives `tail` {count offset, count type, element bytes,
//   element kind}: with an element kind, each element is a pointer word (0 or a record of that kind).
// - Each field names the offset of a pointer word and what it points to: one record (`Ptr`), a counted
//   array of records (`Array`), a counted array of pointers to records (`PtrArray`), a list of pointers
//   ended by an entry equal to the list's own address (`SelfEndedList`) or 8 name characters (`Name`).
//   The count of a counted field lies in the same record at `countAt`. A required field may not be 0;
//   a `written` name (one the load rewrites in place) may not overlap any record of the image.
// - `live` lists the words the game writes in the record while the level plays: no other record may
//   overlap them.
// - A rule whose records hold indexes into their own tables (vertices, polygons, segments, keys) adds
//   an `extra` operation that checks them through the Checker.
// Then add the row to the record's entry in docs/formats.md. A pointer field whose kind has no row yet
// is refused by the tests (levelcheck_test), so rows and fields cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sys/addr32.h"

namespace levelcheck {

// The width of a count word; negative signed counts are refused.
enum class Count : uint8_t { None, U16, I16, U32, I32, U16AtLeast1 };

enum class Shape : uint8_t { Ptr, Array, PtrArray, SelfEndedList, Name };

struct Field {
    const char* name = nullptr; // null ends a rule's field list
    uint32_t offset = 0;        // of the pointer word in the record
    Shape shape = Shape::Ptr;
    const char* kind = nullptr; // the target's rule (unused for Name)
    uint32_t countAt = 0;       // Array, PtrArray: the count's offset in this record
    Count count = Count::None;
    bool required = false; // false: 0 means "none"
    bool written = false;  // Name: the load writes it in place, so it may not overlap any record
};

struct Tail {
    uint32_t countAt = 0;
    Count count = Count::None; // None: no tail
    uint32_t elementBytes = 0;
    const char* elementKind = nullptr; // set: each element is a pointer word to this kind (or 0)
};

class Checker;
using ExtraCheck = bool (*)(Checker& c, Addr32 record);

// A word of the record that the game writes while the level plays (a flags word, a link).
struct LiveWord {
    const char* name = nullptr; // null ends the list
    uint32_t offset = 0;
    uint32_t bytes = 0;
};

struct Rule {
    const char* kind;
    uint32_t bytes;
    Tail tail;
    Field fields[24];
    ExtraCheck extra = nullptr;
    uint32_t align = 1; // the record's address must be a multiple of this
    // Words written in play may not overlap any other record (or another record of the same kind at a
    // different address): a write there would change that record's checked fields behind the check.
    LiveWord live[4] = {};
};

// What an extra check works with.
class Checker {
  public:
    Checker(Addr32 image, uint32_t bytes) : image_(image), end_(uint64_t(image) + bytes) {}
    // [a, a + size) lies in the image (a != 0).
    bool inside(Addr32 a, uint64_t size) const { return a >= image_ && uint64_t(a) + size <= end_; }
    // Queues a record of `kind` for checking; false (with the fault noted) when it lies outside.
    bool visit(const char* kind, Addr32 record, Addr32 from, const char* field);
    // Notes the fault in `record` of `kind` at `field` and returns false.
    bool fault(const char* kind, Addr32 record, const char* field, const char* what);
    // Notes [at, at + bytes) as holding records of `kind` (null: of no rule), for the check that no word
    // written in play lies over another record: the words of a walked signal stream, a table checked by
    // its own subsystem.
    void cover(const char* kind, Addr32 at, uint64_t bytes);
    // A word the value list `list` writes at every respawn. It may lie over other records (putting their
    // words back is what the list is for), but not over the words of a signal stream, which the walk
    // has checked as they stand.
    void respawnWord(Addr32 list, Addr32 word);
    Addr32 image() const { return image_; }
    uint32_t bytes() const { return uint32_t(end_ - image_); }
    // The image's root (the LevelHeader of a level; 0 for other roots).
    Addr32 level = 0;
    std::string reason;
    // Animation records: the most segments each has been checked against.
    std::unordered_map<Addr32, uint64_t> animSegments;
    // A level's: the most segments of the models the hero may wear in it (its own, the level's small
    // hero's, its costumes').
    uint64_t heroWorn = 0;
    // Command words the signal walk has read: a stream that reaches one has been walked on from there.
    std::unordered_set<Addr32> streamCommands;

    // Checks the root and everything reachable from it; false with `reason` set on the first fault.
    bool run(const char* rootKind, Addr32 root);

  private:
    bool check(const Rule& rule, Addr32 record);
    bool field(const Rule& rule, const Field& f, Addr32 record);
    bool count(const Rule& rule, Addr32 record, uint32_t at, Count type, const char* field, uint64_t* n);
    Addr32 image_;
    uint64_t end_;
    const char* current_ = "image"; // the kind of the record being checked
    struct Pending {
        const Rule* rule;
        Addr32 record;
    };
    std::vector<Pending> pending_;
    struct Span {
        Addr32 at;
        uint64_t bytes;
        const Rule* rule = nullptr; // the kind of the records the span holds (null: none, or pointers)
        uint64_t stride = 0;        // of an array of `rule` records (0: one record at `at`)
    };
    struct Written {
        Addr32 at;
        uint64_t bytes;
        const Rule* owner = nullptr; // the record the word belongs to (null: a name, owned by none)
        Addr32 record = 0;
        const char* name = nullptr;
        const Rule* only = nullptr; // set: only records of this kind may not lie under the word
    };
    // True when the span holds the record `w` belongs to, at one of its own element boundaries.
    static bool holdsOwner(const Span& s, const Written& w);
    // True when the span is the placement's sight of the very block `w` belongs to (no layout of its own).
    static bool sameBlock(const Span& s, const Written& w);
    std::vector<Span> spans_;           // every record and array checked
    std::vector<Written> written_;      // names the load writes in place, words written in play
    std::unordered_set<uint64_t> seen_; // rule index << 32 | record: each record is checked once
};

const Rule* findRule(const char* kind);
// Every rule (tests walk them).
const Rule* rules(uint32_t* count);

} // namespace levelcheck

// Checks every record reachable from the root `rootKind` ("LevelHeader", "ObjectDef") at the start of
// the `bytes`-byte image. True when sound; otherwise `reason` says which record, field and offset.
bool levelCheckImage(const char* rootKind, Addr32 image, uint32_t bytes, std::string* reason);
// Bounds every animation of the hero's file (heroModelImage, heroModelBytes) for `segments` segments.
// True when sound or when no hero is loaded; otherwise `reason` says which record and what it lacks.
bool heroCheckAnimations(uint64_t segments, std::string* reason);
// The same as levelCheckImage, ending through fatalFileError when the image is refused: "Unable to
// load %s." and the reason after it. A level that passes has the hero's animations
// bounded for the models it lends the hero (its small hero, its costumes): a fault there names the
// hero's file, heroModelPath, as the file at fault.
void levelCheckOrRefuse(const char* path, const char* rootKind, Addr32 image, uint32_t bytes);
