/*
 * Builds an image as one growing byte vector and writes it out behind a relocation table. Placing
 * a record appends zeroed bytes and returns their offset, which the field writers then fill in.
 * Offsets stay valid as the image grows, but raw pointers into it may not. Pointer targets are
 * checked only when the file is built, so a field can name a record not yet placed.
 */
#include "tools/lib/imagewriter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/sys/addr32.h"

// Rounds count + 1 words up to whole blocks of 512: 511 relocations fill 2048 bytes exactly, 512
// take 4096.
uint64_t relocatableHeaderBytes(uint32_t count) { return ((uint64_t(count) + 512) / 512) * 512 * 4; }

std::vector<uint8_t> relocatableFile(const std::vector<uint32_t>& relocations,
                                     const std::vector<uint8_t>& image) {
    ByteWriter out;
    out.u32(uint32_t(relocations.size()));
    for (uint32_t o : relocations) out.u32(o);
    out.zeros(size_t(relocatableHeaderBytes(uint32_t(relocations.size()))) - out.size());
    out.raw(image.data(), image.size());
    out.alignTo(4);
    return out.bytes();
}

uint32_t ImageWriter::place(uint32_t size, uint32_t align) {
    if (align == 0) align = 1;
    while (image_.size() % align != 0) image_.push_back(0);
    const auto at = uint32_t(image_.size());
    image_.insert(image_.end(), size, 0);
    return at;
}

uint32_t ImageWriter::place(const ByteWriter& record, uint32_t align) {
    return placeBytes(record.bytes().data(), record.size(), align);
}

uint32_t ImageWriter::placeBytes(const void* data, size_t n, uint32_t align) {
    const uint32_t at = place(uint32_t(n), align);
    if (n != 0) std::copy_n(static_cast<const uint8_t*>(data), n, image_.begin() + at);
    return at;
}

uint32_t ImageWriter::placeString(std::string_view text, uint32_t align) {
    // The extra byte keeps its zero from place() and ends the string.
    const uint32_t at = place(uint32_t(text.size() + 1), align);
    std::copy(text.begin(), text.end(), image_.begin() + at);
    return at;
}

void ImageWriter::put8(uint32_t at, uint8_t v) { image_.at(at) = v; }

void ImageWriter::put16(uint32_t at, uint16_t v) {
    // Summed in 64 bits, so an offset near the 32-bit limit can't wrap past the check.
    if (uint64_t(at) + 2 > image_.size()) throw std::out_of_range("ImageWriter::put16");
    wr16(&image_[at], v);
}

void ImageWriter::put32(uint32_t at, uint32_t v) {
    if (uint64_t(at) + 4 > image_.size()) throw std::out_of_range("ImageWriter::put32");
    wr32(&image_[at], v);
}

void ImageWriter::pointer(uint32_t at, uint32_t target) {
    if (at % 4 != 0) throw std::invalid_argument("ImageWriter::pointer: field not word-aligned");
    // Written before the lists change, so an out-of-range field throws without being listed.
    put32(at, target);
    if (std::find(pointerFields_.begin(), pointerFields_.end(), at) != pointerFields_.end()) return;
    pointerFields_.push_back(at);
    relocations_.push_back(at);
}

std::vector<uint8_t> ImageWriter::file() const {
    for (uint32_t at : pointerFields_) {
        // A target equal to the size fails too, such as an empty record placed last.
        if (rd32(&image_[at]) >= image_.size())
            throw std::invalid_argument("ImageWriter::file: a pointer field points past the image");
    }
    return relocatableFile(relocations_, image_);
}
