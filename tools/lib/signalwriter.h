// Signal streams written into level images: a stream is a list of command words (rows of the event
// command table) each followed by its argument words, which are plain values or pointers to records of
// the image (relocated with it). The writer checks each command's argument count against the table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class ImageWriter;

struct SignalArg {
    enum Kind : uint8_t { Value, Pointer, Here };
    Kind kind = Value;
    uint32_t value = 0; // the value, the image offset pointed at, or the word index in this stream

    static SignalArg word(uint32_t v) { return {Value, v}; }
    // Signed 16-bit halves, low half first.
    static SignalArg pair(int16_t lo, int16_t hi) {
        return {Value, uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16};
    }
    static SignalArg bytes(uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
        return {Value, uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24};
    }
    // A pointer to the record at an image offset already placed.
    static SignalArg at(uint32_t imageOffset) { return {Pointer, imageOffset}; }
    // A pointer into this stream: to its word number `index` (0 = the first command word).
    static SignalArg here(uint32_t index) { return {Here, index}; }
};

class SignalStream {
  public:
    // Appends a command; throws std::invalid_argument when the row is past the table or the count of
    // arguments is not the row's.
    SignalStream& cmd(uint32_t row, std::initializer_list<SignalArg> args = {});
    // The same with the skip marker (bit 31) set on the command word.
    SignalStream& skippable(uint32_t row, std::initializer_list<SignalArg> args = {});
    // Any word, unchecked (malformed fixtures).
    SignalStream& raw(SignalArg word);

    // Word index the next command will take (for here()).
    uint32_t next() const { return uint32_t(words_.size()); }
    const std::vector<SignalArg>& words() const { return words_; }

  private:
    SignalStream& add(uint32_t word, uint32_t row, std::initializer_list<SignalArg> args);
    std::vector<SignalArg> words_;
};

// Places the stream alone; returns the image offset of its first command word.
uint32_t placeStream(ImageWriter& w, const SignalStream& stream);
// Places a Signal record: the run flag, then the stream; returns the record's image offset.
uint32_t placeSignal(ImageWriter& w, const SignalStream& stream, uint32_t runFlag = 1);
// A counter record of times and setTimes: {u32 0; i32 count}.
uint32_t placeCounter(ImageWriter& w, int32_t count);
// A group record: {i32 count; placement pointers}.
uint32_t placeGroup(ImageWriter& w, const std::vector<uint32_t>& placements);
// A value list of {address, value} pairs ended by a null address; addresses are image offsets.
uint32_t placeValueList(ImageWriter& w, const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
