/*
 * Appends values to one growing byte vector, splitting them by shifts so that the result does not
 * depend on the host's byte order.
 */
#include "tools/lib/bytewriter.h"

#include <cstdio>

void ByteWriter::u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
}

void ByteWriter::u16be(uint16_t v) {
    u8(uint8_t(v >> 8));
    u8(uint8_t(v));
}

void ByteWriter::u32be(uint32_t v) {
    u16be(uint16_t(v >> 16));
    u16be(uint16_t(v));
}

void ByteWriter::raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void ByteWriter::alignTo(size_t n) {
    // The remainder below would divide by zero.
    if (n == 0) return;
    while (bytes_.size() % n != 0) bytes_.push_back(0);
}

void ByteWriter::put16(size_t at, uint16_t v) {
    // at() throws when the position lies past the end, so patching cannot grow the vector.
    bytes_.at(at) = uint8_t(v);
    bytes_.at(at + 1) = uint8_t(v >> 8);
}

void ByteWriter::put32(size_t at, uint32_t v) {
    put16(at, uint16_t(v));
    put16(at + 2, uint16_t(v >> 16));
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only then.
    return std::fclose(f) == 0 && ok;
}
