// Relocatable images (.dfx) laid out in code: records are placed one after another in the image part,
// pointer fields are named as they are written, and the file form gets the relocation table and the
// header padding from them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/lib/bytewriter.h"

// Header bytes of a relocatable file with `count` relocations: the count word and the table, padded to
// a multiple of 2048 bytes that always leaves room for them.
uint64_t relocatableHeaderBytes(uint32_t count);

// The file form: count, byte offsets, zero padding up to the header size, then the image bytes (padded
// with zeros to a multiple of 4).
std::vector<uint8_t> relocatableFile(const std::vector<uint32_t>& relocations,
                                     const std::vector<uint8_t>& image);

class ImageWriter {
public:
    // Places `size` zero bytes at the next multiple of `align`; returns the record's image offset.
    // The first record placed is the root (offset 0).
    uint32_t place(uint32_t size, uint32_t align = 4);
    uint32_t place(const ByteWriter& record, uint32_t align = 4);
    uint32_t placeBytes(const void* data, size_t n, uint32_t align = 4);
    // A NUL-terminated string (names of types, themes, fonts...).
    uint32_t placeString(std::string_view text, uint32_t align = 4);

    // Field writes at image offsets already placed (out of range throws std::out_of_range).
    void put8(uint32_t at, uint8_t v);
    void put16(uint32_t at, uint16_t v);
    void put32(uint32_t at, uint32_t v);
    void putI16(uint32_t at, int16_t v) { put16(at, uint16_t(v)); }
    void putI32(uint32_t at, int32_t v) { put32(at, uint32_t(v)); }

    // A pointer field: the word at `at` holds the image offset `target` and is listed for relocation.
    // Naming the same field again repoints it (it stays listed once). `at` must be a multiple of 4.
    // A target past the image is refused when the file is built (std::invalid_argument).
    void pointer(uint32_t at, uint32_t target);
    // Lists a word for relocation as it stands, with no check (for malformed test files).
    void rawRelocation(uint32_t offset) { relocations_.push_back(offset); }

    uint32_t size() const { return uint32_t(image_.size()); }
    const std::vector<uint8_t>& image() const { return image_; }
    std::vector<uint8_t>& image() { return image_; }
    const std::vector<uint32_t>& relocations() const { return relocations_; }

    // The whole .dfx file.
    std::vector<uint8_t> file() const;

private:
    std::vector<uint8_t> image_;
    std::vector<uint32_t> relocations_;
    std::vector<uint32_t> pointerFields_; // fields named through pointer(), checked by file()
};
