// Little-endian byte writer: the base of every file-format writer in tools/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
public:
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i16(int16_t v) { u16(uint16_t(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u16be(uint16_t v);
    void u32be(uint32_t v);
    void raw(const void* data, size_t n);
    void text(const std::string& s) { raw(s.data(), s.size()); }
    void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    // Pads with zeros to a multiple of `n` bytes.
    void alignTo(size_t n);
    // Overwrites at a position already written.
    void put16(size_t at, uint16_t v);
    void put32(size_t at, uint32_t v);

private:
    std::vector<uint8_t> bytes_;
};

// Writes bytes to a file; false (with errno kept) when it cannot.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
