/*
 * Builds command streams in memory and lays them into a level image. cmd and skippable both go
 * through add, which checks the row and argument count before it appends to words_; raw bypasses
 * those checks. The place functions reserve a block sized from the finished word list, and fill
 * then writes each word according to its kind. Records that a stream points at must therefore be
 * placed before the stream, and the stream must be complete before it is placed.
 */
#include "tools/lib/signalwriter.h"

#include <stdexcept>
#include <string>

#include "game/events/commands.h"
#include "tools/lib/imagewriter.h"

SignalStream& SignalStream::add(uint32_t word, uint32_t row, std::initializer_list<SignalArg> args) {
    // The row is checked first because it indexes the table below. Both checks run before the
    // first push, so a rejected command leaves the stream unchanged.
    if (row >= kEventCommandCount) throw std::invalid_argument("signal command row " + std::to_string(row));
    if (args.size() != eventCommandArgc(row))
        throw std::invalid_argument(std::string(EventCommandTable[row].name) + " takes " +
                                    std::to_string(eventCommandArgc(row)) + " argument words");
    words_.push_back(SignalArg::word(word));
    words_.insert(words_.end(), args);
    return *this;
}

SignalStream& SignalStream::cmd(uint32_t row, std::initializer_list<SignalArg> args) {
    return add(row, row, args);
}

SignalStream& SignalStream::skippable(uint32_t row, std::initializer_list<SignalArg> args) {
    // The marked word is stored while the bare row is used for the table lookup: row 5 is written
    // as 0x80000005 but checked as 5.
    return add(row | 0x80000000u, row, args);
}

SignalStream& SignalStream::raw(SignalArg word) {
    words_.push_back(word);
    return *this;
}

namespace {

// Here `at` is the offset of the first command word, not of the enclosing record. With `at` 0x100,
// here(3) becomes a pointer to 0x10C.
void fill(ImageWriter& w, uint32_t at, const SignalStream& stream) {
    const std::vector<SignalArg>& words = stream.words();
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t field = at + uint32_t(4 * i);
        switch (words[i].kind) {
        case SignalArg::Value:
            w.put32(field, words[i].value);
            break;
        case SignalArg::Pointer:
            w.pointer(field, words[i].value);
            break;
        case SignalArg::Here:
            w.pointer(field, at + 4 * words[i].value);
            break;
        }
    }
}

} // namespace

uint32_t placeStream(ImageWriter& w, const SignalStream& stream) {
    const uint32_t at = w.place(uint32_t(4 * stream.words().size()));
    fill(w, at, stream);
    return at;
}

uint32_t placeSignal(ImageWriter& w, const SignalStream& stream, uint32_t runFlag) {
    const uint32_t at = w.place(uint32_t(4 + 4 * stream.words().size()));
    w.put32(at, runFlag);
    // Starting after the run flag keeps here(0) on the first command word.
    fill(w, at + 4, stream);
    return at;
}

uint32_t placeCounter(ImageWriter& w, int32_t count) {
    const uint32_t at = w.place(8);
    w.putI32(at + 4, count);
    return at;
}

uint32_t placeGroup(ImageWriter& w, const std::vector<uint32_t>& placements) {
    const uint32_t at = w.place(uint32_t(4 + 4 * placements.size()));
    w.put32(at, uint32_t(placements.size()));
    for (size_t i = 0; i < placements.size(); ++i)
        w.pointer(at + 4 + uint32_t(4 * i), placements[i]);
    return at;
}

uint32_t placeValueList(ImageWriter& w, const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    const uint32_t at = w.place(uint32_t(8 * pairs.size() + 8));
    for (size_t i = 0; i < pairs.size(); ++i) {
        w.pointer(at + uint32_t(8 * i), pairs[i].first);
        w.put32(at + uint32_t(8 * i) + 4, pairs[i].second);
    }
    return at;
}
