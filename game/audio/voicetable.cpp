/*
 * Reads the table in one forward pass, checking that each part of a record fits before touching it
 * and appending the line to its category. On failure the lines read before the fault stay in the
 * output, so the caller has to discard them.
 */
#include "game/audio/voicetable.h"

#include <cstring>

#include "platform/sys/addr32.h"

namespace {

bool nameChar(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Lines are counted from 0 in the message.
bool fail(std::string* error, uint32_t line, const char* what) {
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

} // namespace

bool voiceTableParse(const uint8_t* bytes, size_t size, VoiceTable* out, std::string* error) {
    *out = VoiceTable{};
    if (size < 8 || std::memcmp(bytes, "VLNT", 4) != 0) {
        *error = "no VLNT header";
        return false;
    }
    const uint32_t count = rd32(bytes + 4);
    if (count > kVoiceMaxLines) {
        *error = "line count " + std::to_string(count) + " above " + std::to_string(kVoiceMaxLines);
        return false;
    }
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        constexpr size_t kFixed = 1 + kVoiceNameBytes + 1;
        // `at` never passes `size`, so this unsigned subtraction cannot wrap; the check on the
        // values below keeps that true.
        if (size - at < kFixed) return fail(error, i, "runs past the end of the file");
        const uint8_t category = bytes[at];
        if (category >= kVoiceCategories) return fail(error, i, "category past 126");
        const uint8_t* name = bytes + at + 1;
        size_t length = 0;
        while (length < kVoiceNameBytes && name[length] != 0)
            ++length;
        if (length == 0) return fail(error, i, "empty file name");
        for (size_t k = 0; k < kVoiceNameBytes; ++k) {
            // A name may fill all eight bytes with no NUL, but after the first NUL only NULs may
            // follow: "ab", NUL, "c" is refused.
            if (k < length ? !nameChar(name[k]) : name[k] != 0)
                return fail(error, i, "file name is not 1..8 of a-z 0-9 _ padded with NULs");
        }
        const uint8_t n = bytes[at + 1 + kVoiceNameBytes];
        at += kFixed;
        if (size - at < n) return fail(error, i, "lip-sync values run past the end of the file");
        VoiceLine line;
        line.fileName.assign(reinterpret_cast<const char*>(name), length);
        line.lipSync.name = line.fileName;
        line.lipSync.values.assign(bytes + at, bytes + at + n);
        at += n;
        out->categories[category].lines.push_back(std::move(line));
    }
    // Leftover bytes fail the whole file, which catches a line count that is too low.
    if (at != size) {
        *error = "bytes after the last line";
        return false;
    }
    return true;
}
