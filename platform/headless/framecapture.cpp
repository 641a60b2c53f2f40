#include "platform/headless/framecapture.h"

#include "platform/glide/glide.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, b << 16 | a);
    return z;
}

} // namespace

std::vector<uint8_t> pngFromRgb565(const uint16_t* pixels, int width, int height) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            uint16_t p = pixels[size_t(y) * width + x];
            uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            raw.push_back(uint8_t(r << 3 | r >> 2));
            raw.push_back(uint8_t(g << 2 | g >> 4));
            raw.push_back(uint8_t(b << 3 | b >> 2));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(width));
    be32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, standard filters, no interlace
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

bool writePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height) {
    std::vector<uint8_t> png = pngFromRgb565(pixels, width, height);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

uint64_t frameHash(const uint16_t* pixels, int width, int height) {
    uint64_t h = 1469598103934665603ull;
    auto byte = [&](uint8_t v) { h = (h ^ v) * 1099511628211ull; };
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int i = 0; i < 4; ++i)
            byte(uint8_t(v >> (8 * i)));
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        byte(uint8_t(pixels[i]));
        byte(uint8_t(pixels[i] >> 8));
    }
    return h;
}

std::string frameHashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

uint64_t frontBufferHash() {
    return frameHash(glideFrontBuffer(), glideScreenWidth(), glideScreenHeight());
}

bool writeFrontBufferPng(const std::string& path) {
    return writePngRgb565(path, glideFrontBuffer(), glideScreenWidth(), glideScreenHeight());
}
