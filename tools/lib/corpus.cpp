#include "tools/lib/corpus.h"

#include <algorithm>
#include <cstdint>

#include "game/core/levelfile.h"
#include "tools/lib/demodata.h"
#include "tools/lib/imagewriter.h"
#include "tools/lib/tex3dfwriter.h"
#include "tools/lib/texturewriter.h"

namespace {

// A small level-like image: a root with pointers to a string, a record and back to itself.
std::vector<uint8_t> sampleImage() {
    ImageWriter w;
    const uint32_t root = w.place(lvh::kBytes);
    const uint32_t theme = w.placeString("horror__");
    const uint32_t list = w.place(56); // also the world tree: its whole 56-byte record lies in the image
    w.pointer(root + lvh::kWorld, list);
    w.pointer(root + lvh::kTheme, theme);
    w.pointer(root + lvh::kObjectDefs, list + 8);
    w.pointer(list + 0, root);
    w.pointer(list + 4, theme);
    w.pointer(list + 8, list + 8); // a list that ends at once: its entry equals its own address
    w.putI16(root + lvh::kStartX, 100);
    w.putI16(root + lvh::kStartX + 2, -200);
    w.putI16(root + lvh::kStartX + 4, 300);
    return w.file();
}

std::vector<uint8_t> manyRelocations(uint32_t n) {
    ImageWriter w;
    const uint32_t root = w.place(4 * std::max(n, 1u));
    for (uint32_t k = 0; k < n; ++k) w.pointer(root + 4 * k, 4 * ((k * 7) % n));
    return w.file();
}

std::vector<Rgba> gradient(uint32_t w, uint32_t h) {
    std::vector<Rgba> p;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p.push_back(
                Rgba{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) * 8), uint8_t(x * 16)});
    return p;
}

std::vector<uint8_t> packOfEveryFormat() {
    TexturePackWriter w;
    for (int32_t format = 0; format <= 13; ++format) {
        if (!texelFormatEncodable(format)) continue;
        w.add(makeTexture(format, 6, 8, 3, gradient(4, 4)));
    }
    return w.file();
}

std::vector<uint8_t> packOfAspects() {
    TexturePackWriter w;
    for (int32_t aspect = 0; aspect <= 6; ++aspect) {
        uint32_t width = 0, height = 0;
        textureLevelSize(5, aspect, &width, &height);
        w.add(makeTexture(aspect % 2 == 0 ? 1 : 12, 5, 7, aspect, gradient(width, height)));
    }
    return w.file();
}

std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// The image part of a .dfx file (its offsets left image-relative), as the world-tree target takes it.
std::vector<uint8_t> imagePart(const std::vector<uint8_t>& file) {
    if (file.size() < 4) return {};
    const uint32_t count = uint32_t(file[0]) | uint32_t(file[1]) << 8 | uint32_t(file[2]) << 16 |
                           uint32_t(file[3]) << 24;
    const size_t header = (size_t(count) + 512) / 512 * 2048;
    return header < file.size() ? std::vector<uint8_t>(file.begin() + long(header), file.end())
                                : std::vector<uint8_t>{};
}

std::vector<CorpusFile> fontSet() {
    const std::vector<uint8_t> font = tex3dfBytes(tex3dfFont(kDemoFontGlyphs));
    Tex3dfSpec small;
    small.texels.assign(tex3dfTexelCount(small.smallest, small.largest, 1, 1), 0xFFFF);
    return std::vector<CorpusFile>{
        {"font.3df", font},
        {"font-8x8.3df", tex3dfBytes(small)},
        {"font-cut.3df", truncated(font, 4000)},
    };
}

struct CorpusSet {
    const char* name;
    std::vector<CorpusFile> (*build)();
};

const CorpusSet kSets[] = {
    {"levelfile",
     [] {
         return std::vector<CorpusFile>{
             {"image.dfx", sampleImage()},
             {"image-none.dfx", manyRelocations(0)},
             {"image-512.dfx", manyRelocations(512)},
             {"image-cut.dfx", truncated(sampleImage(), 2060)},
             {"pack-formats.vfx", packOfEveryFormat()},
             {"pack-aspects.vfx", packOfAspects()},
             {"pack-empty.vfx", TexturePackWriter().file()},
             {"pack-cut.vfx", truncated(packOfEveryFormat(), 300)},
         };
     }},
    {"font", fontSet},
    {"tex3df", fontSet},
    {"level",
     [] {
         const std::vector<uint8_t> demo = demoLevelFiles().image;
         return std::vector<CorpusFile>{
             {"map7.dfx", demo},
             {"small.dfx", levelImageFile(demoLevelSpec())},
             {"sample.dfx", sampleImage()},
             {"map7-cut.dfx", truncated(demo, demo.size() / 2)},
         };
     }},
    {"hero",
     [] {
         const std::vector<uint8_t> hero = heroModelFile();
         return std::vector<CorpusFile>{
             {"vuz.dfx", hero},
             {"vuz-cut.dfx", truncated(hero, hero.size() - 8)},
         };
     }},
    {"worldtree",
     [] {
         return std::vector<CorpusFile>{
             {"map7.img", imagePart(demoLevelFiles().image)},
             {"small.img", imagePart(levelImageFile(demoLevelSpec()))},
         };
     }},
};

} // namespace

bool corpusFiles(const std::string& name, std::vector<CorpusFile>* out) {
    for (const CorpusSet& set : kSets) {
        if (name == set.name) {
            *out = set.build();
            return true;
        }
    }
    return false;
}

std::vector<std::string> corpusNames() {
    std::vector<std::string> names;
    for (const CorpusSet& set : kSets) names.emplace_back(set.name);
    return names;
}
