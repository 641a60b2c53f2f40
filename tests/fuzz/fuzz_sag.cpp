// Stream files of any content: the header reader accepts a 16-bit mono format followed by data or
// refuses with a reason, never reading outside the file; the ADPCM after an accepted header decodes
// piece by piece to the end of the bytes.
#include "game/audio/stream.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SagSource source;
    source.openBytes(data, size);
    SoundFormat format{};
    std::string why;
    if (sagParseHeader(source, &format, &why) == 0) {
        if (format.channels != 1 || format.bitsPerSample != 16) __builtin_trap();
        uint8_t adpcm[sag::kReadBytes];
        int16_t pcm[2 * sag::kReadBytes];
        size_t got = 0, total = 0;
        while ((got = source.read(adpcm, sizeof adpcm)) > 0) {
            adpcmDecodeStream(adpcm, pcm, 2 * got);
            total += got;
            if (total > size) __builtin_trap();
        }
    } else if (why.empty()) {
        __builtin_trap();
    }
    return 0;
}
