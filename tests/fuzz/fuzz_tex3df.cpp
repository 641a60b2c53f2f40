// 3DF texture files of any content: the reader accepts or refuses them without reading past the file or
// writing past the texel buffer it sized.
#include "platform/glide/glide.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_tex3df_" + std::to_string(getpid()) + ".3df";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Gu3dfInfo info{};
    if (gu3dfGetInfo(path.c_str(), &info)) {
        std::vector<uint8_t> texels(info.mem_required);
        info.data = texels.data();
        gu3dfLoad(path.c_str(), &info);
    }
    return 0;
}
