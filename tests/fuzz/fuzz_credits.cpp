// Credits texts of any content: the reader accepts or refuses them, and what it accepts holds only
// printable lines the roll shows whole (names of at most 31 characters, headings of at most 13), at most
// 512 of them.
#include "game/shell/credits.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto list = std::make_unique<CreditsList>();
    std::string error;
    if (!creditsParse(data, size, list.get(), &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (list->count < 1 || list->count > kCreditsMaxEntries) std::abort();
    for (int i = 0; i < list->count; ++i) {
        const CreditsEntry& e = list->entries[i];
        const size_t length = strnlen(e.text, sizeof e.text);
        if (length > size_t(e.heading ? kCreditsMaxHeading : kCreditsMaxName) || e.heading > 1) std::abort();
        for (size_t k = 0; k < length; ++k)
            if (e.text[k] < 0x20 || e.text[k] > 0x7E) std::abort();
    }
    return 0;
}
