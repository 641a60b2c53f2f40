// Music track files of any content: the decoder accepts or refuses them, never reading past the file
// nor holding more than its length limit.
#include "platform/sound/soundfile.h"
#include "tools/lib/bytewriter.h"

#include <cstdint>
#include <string>
#include <vector>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vuz_fuzz_soundfile_" + std::to_string(getpid());
    if (!writeFileBytes(path, std::vector<uint8_t>(data, data + size))) return 0;
    PcmClip clip;
    std::string error;
    if (soundFileRead(path, clip, error) && (clip.channels < 1 || clip.channels > 2 || clip.samples.empty()))
        __builtin_trap();
    return 0;
}
