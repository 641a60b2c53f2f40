#include "game/shell/savefile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "game/audio/cdmusic.h"
#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/input.h"
#include "game/core/levelload.h"
#include "game/core/startup.h"
#include "game/player/player.h"
#include "game/shell/gamemode.h"
#include "game/shell/keybind.h"
#include "game/shell/progress.h"
#include "platform/sys/files.h"
#include "platform/sys/keys.h"
#include "platform/sys/savedisk.h"
#include "platform/sys/userdirs.h"

ShellSaveState gShellSave;

namespace {

constexpr char kMagic[4] = {'V', 'U', 'Z', '2'};
constexpr uint8_t kMaxVolume = 127;
// The option word keeps two bits in the file; bit 7 of the byte is the music query's answer.
constexpr uint8_t kOptionBits = 0x3;
// The levels whose red remotes and best times the file keeps, in file order.
constexpr int kSavedLevels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 23, 24, 25};

char gSaveDirectory[kPathLength];

// The music query of the sound layer: it always answers 0 on this platform.
uint8_t musicQueryStub() {
    return 0;
}

void noteError(int error, const char* path) {
    std::snprintf(gShellSave.errorText, sizeof gShellSave.errorText, "%s", sysErrorText(error).c_str());
    diagPrintf("%s: %s\n", path, gShellSave.errorText);
}

void noteFault(const char* path, const char* fault) {
    std::snprintf(gShellSave.errorText, sizeof gShellSave.errorText, "%s", fault);
    diagPrintf("%s: %s\n", path, fault);
}

void setSaveName(const char* name) {
    std::snprintf(gShellSave.saveName, sizeof gShellSave.saveName, "%s", name);
}

uint8_t volumeByte(int32_t volume) {
    return uint8_t(std::clamp<int32_t>(volume, 0, kMaxVolume));
}
// The lives a save holds and gives: the hero's default lives at least, and no more than the game lets
// him have (the byte is read back signed).
int32_t savedLives(int32_t lives) {
    return std::clamp(lives, kPlayerDefaultLives, kPlayerMaxLives);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void shellSaveReset() {
    gShellSave = ShellSaveState{};
}

namespace {
const bool kShellSaveStarted = [] {
    shellSaveReset();
    return true;
}();
} // namespace

uint32_t bitPut(uint8_t* buffer, uint32_t position, uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, ++position) {
        uint8_t& byte = buffer[position / 8];
        const uint8_t bit = uint8_t(1u << (position % 8));
        byte = uint8_t(byte & ~bit);
        if ((value >> i) & 1) byte = uint8_t(byte | bit);
    }
    return position;
}

uint32_t bitGet(const uint8_t* buffer, uint32_t position, uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i, ++position)
        value |= uint32_t((buffer[position / 8] >> (position % 8)) & 1) << i;
    return value;
}

int32_t packKeyBindings(uint8_t* buffer) {
    for (int row = 0; row < kKeyBindingCount; ++row) {
        const KeyBinding& b = keyBindings[row];
        uint8_t index = 0;
        for (uint8_t k = 0; k < 8; ++k)
            if (b.joystickMask == kJoystickMasks[k]) index = k;
        buffer[2 * row] = index;
        buffer[2 * row + 1] = keyBindingVirtualKey(b.key);
    }
    return kSaveKeyBindingsBytes;
}

// A binding the key-binding screen would refuse (a key without a name, a fixed key, a key or button an
// earlier row has, a button index past the table, a button on a row that takes none) is replaced by its
// default and logged, so that a damaged or hand-edited save never leaves an action without its own key.
// Should a default then meet another row's saved choice, every key (or every button) takes its default.
int32_t unpackKeyBindings(const uint8_t* buffer) {
    int16_t keys[kKeyBindingCount];
    uint16_t masks[kKeyBindingCount];
    bool keyRefused[kKeyBindingCount], maskRefused[kKeyBindingCount];
    bool keyTaken[256] = {};
    uint16_t masksTaken = 0;
    for (int row = 0; row < kKeyBindingCount; ++row) {
        const uint8_t index = buffer[2 * row], key = buffer[2 * row + 1];
        keyRefused[row] = !keyConfigKeyAllowed(key) || keyTaken[key];
        if (!keyRefused[row]) keyTaken[key] = true;
        keys[row] = int16_t(key);
        // Index 0 also stands for "no button": the rows that never take a joystick button (the four
        // directions) keep none.
        masks[row] = 0;
        if (defaultKeys.joystickMasks[row] == 0) {
            maskRefused[row] = index != 0;
        } else {
            maskRefused[row] = index >= kJoystickButtonMasks || (masksTaken & kJoystickMasks[index]) != 0;
            if (!maskRefused[row]) masks[row] = kJoystickMasks[index];
            masksTaken |= masks[row];
        }
    }
    bool keysClash = false, masksClash = false;
    for (int row = 0; row < kKeyBindingCount; ++row) {
        const char* name = keyBindings[row].name;
        if (keyRefused[row]) {
            diagPrintf("Saved binding of %s: key 0x%02X refused, its default used.\n", name,
                       unsigned(uint16_t(keys[row])));
            keys[row] = defaultKeys.keys[row];
            const uint8_t key = keyBindingVirtualKey(keys[row]);
            keysClash = keysClash || keyTaken[key];
            keyTaken[key] = true;
        }
        if (maskRefused[row]) {
            diagPrintf("Saved binding of %s: button index %u refused, its default used.\n", name,
                       unsigned(buffer[2 * row]));
            masks[row] = defaultKeys.joystickMasks[row];
            masksClash = masksClash || (masksTaken & masks[row]) != 0;
            masksTaken |= masks[row];
        }
    }
    if (keysClash)
        diagPrintf("Saved bindings: a default key meets another binding; every key takes its default.\n");
    if (masksClash)
        diagPrintf(
            "Saved bindings: a default button meets another binding; every button takes its default.\n");
    for (int row = 0; row < kKeyBindingCount; ++row) {
        keyBindings[row].key = keysClash ? defaultKeys.keys[row] : keys[row];
        keyBindings[row].joystickMask = masksClash ? defaultKeys.joystickMasks[row] : masks[row];
    }
    return kSaveKeyBindingsBytes;
}

int32_t serialiseSave(const GameState* gs, uint8_t* buffer) {
    std::memset(buffer, 0, kSaveFileBytes);
    uint32_t bit = 0;
    for (char c : kMagic)
        bit = bitPut(buffer, bit, uint8_t(c), 8);
    bit = bitPut(buffer, bit, gs->silverMask, 32);
    bit = bitPut(buffer, bit, gs->goldMask, 32);
    const int32_t lives = savedLives(gs->lives);
    bit = bitPut(buffer, bit, uint32_t(lives), 8);
    bit = bitPut(buffer, bit, (gs->optionFlags & kOptionBits) | (musicQueryStub() ? 0x80u : 0u), 8);
    // The live sound options: the audio settings the options screen and the last load wrote.
    const AudioSettings& a = gs->audio;
    const uint8_t sound[6] = {a.sfxOn,
                              a.musicOn,
                              a.voiceOn,
                              volumeByte(a.sfxVolume),
                              volumeByte(a.cdVolume),
                              volumeByte(a.voiceVolume)};
    for (uint8_t v : sound)
        bit = bitPut(buffer, bit, v, 8);
    for (int level : kSavedLevels)
        bit = bitPut(buffer, bit, gs->redRemoteBits[level], 8);
    for (int level : kSavedLevels)
        for (int v = 0; v < 3; ++v)
            bit = bitPut(buffer, bit, gs->levelProgress[level][v], 16);
    packKeyBindings(buffer + bit / 8);
    // The gap byte at 163 stays 0; the magic again at the next multiple of 4.
    for (int i = 0; i < 4; ++i)
        buffer[kSaveEndMagicOffset + i] = uint8_t(kMagic[i]);
    return kSaveFileBytes;
}

bool validateSave(const uint8_t* buffer) {
    return std::memcmp(buffer, kMagic, 4) == 0 && std::memcmp(buffer + kSaveEndMagicOffset, kMagic, 4) == 0;
}

int32_t deserialiseSave(GameState* gs, const uint8_t* buffer) {
    // Both magics before anything is cleared: a refused record leaves the game as it was.
    if (!validateSave(buffer)) return 0;
    for (int level = 0; level < kLevelCount; ++level) {
        gs->redRemoteBits[level] = 0;
        for (int v = 0; v < 3; ++v)
            gs->levelProgress[level][v] = 0;
    }
    uint32_t bit = 32;
    gs->silverMask = bitGet(buffer, bit, 32);
    bit += 32;
    gs->goldMask = bitGet(buffer, bit, 32);
    bit += 32;
    gs->lives = savedLives(int8_t(bitGet(buffer, bit, 8)));
    bit += 8;
    if (!(gShellSave.runFlags & RUN_KEYS_CHANGED)) gs->optionFlags = bitGet(buffer, bit, 8) & kOptionBits;
    bit += 8;
    if (!(gShellSave.runFlags & RUN_SOUND_CHANGED)) {
        AudioSettings& a = gs->audio;
        a.sfxOn = bitGet(buffer, bit, 8) != 0;
        a.musicOn = bitGet(buffer, bit + 8, 8) != 0;
        a.voiceOn = bitGet(buffer, bit + 16, 8) != 0;
        a.sfxVolume = int32_t(std::min<uint32_t>(bitGet(buffer, bit + 24, 8), kMaxVolume));
        cdSetVolume(int32_t(std::min<uint32_t>(bitGet(buffer, bit + 32, 8), kMaxVolume)));
        a.voiceVolume = int32_t(std::min<uint32_t>(bitGet(buffer, bit + 40, 8), kMaxVolume));
        if (a.musicOn == 0) shellServices().cdStop();
    }
    bit += 48;
    for (int level : kSavedLevels) {
        gs->redRemoteBits[level] = uint8_t(bitGet(buffer, bit, 8));
        bit += 8;
    }
    for (int level : kSavedLevels)
        for (int v = 0; v < 3; ++v) {
            gs->levelProgress[level][v] = uint16_t(bitGet(buffer, bit, 16));
            bit += 16;
        }
    if (!(gShellSave.runFlags & RUN_KEYS_CHANGED)) unpackKeyBindings(buffer + bit / 8);
    ProgressCounts counts{};
    progressCounts(gs, &counts);
    gs->unlockWord = progressRankBits(counts, gs->goldMask);
    return kSaveFileBytes;
}

int32_t saveGameRead(Object*, GameState* gs, const char* path) {
    std::vector<uint8_t> bytes;
    bool tooLong = false;
    if (!sysReadFileBounded(path, kSaveFileBytes, &bytes, &tooLong)) {
        noteError(errno, path);
        return 0;
    }
    if (tooLong || bytes.size() != size_t(kSaveFileBytes)) {
        noteFault(path, "not a save file: its length is not 168 bytes");
        return 0;
    }
    if (!validateSave(bytes.data())) {
        noteFault(path, "not a save file: a magic is wrong");
        return 0;
    }
    std::memcpy(gs->saveBuffer.bytes, bytes.data(), kSaveFileBytes);
    deserialiseSave(gs, gs->saveBuffer.bytes);
    gShellSave.saveResult = 1;
    return 1;
}

int32_t saveGameWrite(Object*, GameState* gs, const char* path) {
    serialiseSave(gs, gs->saveBuffer.bytes);
    if (!sysWriteFileReplacing(path, gs->saveBuffer.bytes, kSaveFileBytes)) {
        noteError(errno, path);
        gShellSave.saveResult = -1;
        return 0;
    }
    gShellSave.saveResult = 1;
    return 1;
}

namespace {

// The folder saves go to when the data directory cannot be written to; empty when there is no home.
std::string fallbackSaveDirectory() {
    const std::string base = sysDataHome();
    return base.empty() ? std::string() : base + "/vuz/saves";
}

// The place of the two that is not the save folder (empty when there is none).
std::string otherSaveDirectory() {
    const std::string chosen = saveDirectory();
    const std::string other = chosen == dataDirectory ? fallbackSaveDirectory() : std::string(dataDirectory);
    return other == chosen ? std::string() : other;
}

// The places saves are read from: the save folder, then the other place (when there is one).
std::vector<std::string> savePlaces() {
    std::vector<std::string> out = {saveDirectory()};
    if (const std::string other = otherSaveDirectory(); !other.empty()) out.push_back(other);
    return out;
}

// Every file of a save, as game paths: in each place, each file whose name is the save's whatever its
// case (two copies that differ only in case, as from another system, are one save on the list).
std::vector<std::string> saveCopiesOf(const char* name) {
    std::vector<std::string> out;
    for (const std::string& place : savePlaces())
        for (const std::string& file : sysFilesNamedWithoutCase(place.c_str(), name))
            out.push_back(place + "\\" + file);
    return out;
}

// Removes every copy of a save but the file at host path `keep` (the one just written; empty: none);
// true when none is left (error text set for the first that could not be removed). `found` tells
// whether there was one.
bool deleteSaveCopies(const char* name, const std::string& keep, bool* found) {
    bool ok = true;
    *found = false;
    for (const std::string& path : saveCopiesOf(name)) {
        if (sysResolvePath(path.c_str()) == keep) continue;
        *found = true;
        if (sysDeleteFile(path.c_str())) continue;
        if (ok) noteError(errno, path.c_str());
        ok = false;
    }
    return ok;
}

// The first of the 15 names of a percentage that no button of `taken` (null: none) carries and no file
// has in either place, whatever its case, but `freeName` (the file a save replaces; null: none) counts
// as free; it also becomes the current save name. 0 when all 15 are taken.
int32_t firstFreeName(int32_t percent, const SaveList* taken, const char* freeName, char* out) {
    for (int32_t n = 0; n < kSaveSlots; ++n) {
        char name[kSaveNameLength];
        formatSaveName(percent, n, name);
        // A file the screen does not show (past its 15 buttons, or in the other place) is taken too:
        // a new save must never replace another game's.
        const bool free = freeName != nullptr && strcasecmp(name, freeName) == 0;
        bool used = false;
        for (int32_t i = 0; taken != nullptr && i < std::min(taken->count, int32_t(kSaveSlots)); ++i)
            used = used || strcasecmp(taken->names[i], name) == 0;
        if (!free && (used || !saveCopiesOf(name).empty())) continue;
        std::memcpy(out, name, kSaveNameLength);
        setSaveName(name);
        return 1;
    }
    return 0;
}

} // namespace

const char* saveDirectory() {
    if (gSaveDirectory[0] != 0) return gSaveDirectory;
    if (sysDirectoryWritable(dataDirectory)) {
        std::snprintf(gSaveDirectory, sizeof gSaveDirectory, "%s", dataDirectory);
        return gSaveDirectory;
    }
    const std::string saves = fallbackSaveDirectory();
    if (!saves.empty() && saves.size() < sizeof gSaveDirectory && sysMakeDirectories(saves.c_str())) {
        std::snprintf(gSaveDirectory, sizeof gSaveDirectory, "%s", saves.c_str());
    } else {
        // Nowhere better: the data directory, where writes will fail and say so.
        std::snprintf(gSaveDirectory, sizeof gSaveDirectory, "%s", dataDirectory);
    }
    diagPrintf("saves: %s\n", gSaveDirectory);
    return gSaveDirectory;
}

void saveDirectoryReset() {
    gSaveDirectory[0] = 0;
}

void savePath(const char* name, char* out, int outSize) {
    std::snprintf(out, size_t(outSize), "%s\\%s", saveDirectory(), name);
}

void saveReadPath(const char* name, char* out, int outSize) {
    savePath(name, out, outSize);
    // Of all the copies, the newest; the first one found (the save folder's) when times are equal.
    int64_t newest = 0;
    bool any = false;
    for (const std::string& path : saveCopiesOf(name)) {
        int64_t modified = 0;
        if (!sysFileModified(path.c_str(), &modified) || (any && modified <= newest)) continue;
        any = true;
        newest = modified;
        std::snprintf(out, size_t(outSize), "%s", path.c_str());
    }
}

int32_t saveNamePercent(const char* name) {
    // VUZ2 <tens digit> <units digit> <letter> .VUZ; 100 percent writes "10" then "0", and a name
    // with a three-digit percent up to 100 is taken too.
    const size_t length = std::strlen(name);
    if (length != 11 && length != 12) return -1;
    if (strncasecmp(name, "VUZ2", 4) != 0 || strcasecmp(name + length - 4, ".VUZ") != 0) return -1;
    const size_t digits = length - 9;
    if (!std::isalpha(static_cast<unsigned char>(name[4 + digits]))) return -1;
    int32_t percent = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (!isDigit(name[4 + i])) return -1;
        percent = percent * 10 + (name[4 + i] - '0');
    }
    if (percent > 100) return -1;
    return percent;
}

int32_t listSaveFiles(SaveList* list) {
    list->count = 0;
    std::vector<std::string> names;
    if (!sysListDirectory(saveDirectory(), &names)) {
        noteError(errno, saveDirectory());
        return -1;
    }
    // A write that was cut short leaves its temporary file beside where the save would have been;
    // one that a running game is still writing (this one or another) is left alone.
    for (const std::string& n : names) {
        std::string target;
        if (!sysTemporaryTarget(n, &target) || saveNamePercent(target.c_str()) < 0) continue;
        const std::string path = std::string(saveDirectory()) + "\\" + n;
        if (sysTemporaryAbandoned(path.c_str())) sysDeleteFile(path.c_str());
    }
    if (const std::string other = otherSaveDirectory(); !other.empty()) {
        std::vector<std::string> more;
        if (sysListDirectory(other.c_str(), &more)) names.insert(names.end(), more.begin(), more.end());
    }
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return saveNamePercent(n.c_str()) < 0; }),
                names.end());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = strcasecmp(a.c_str(), b.c_str());
        return order != 0 ? order < 0 : a < b;
    });
    // A name in both places is one save (the newer file is the one read).
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return strcasecmp(a.c_str(), b.c_str()) == 0;
                            }),
                names.end());
    for (const std::string& n : names) {
        if (list->count == kSaveSlots) break;
        std::snprintf(list->names[list->count++], kSaveNameLength, "%s", n.c_str());
    }
    return list->count;
}

int32_t countCollected(const GameState* gs) {
    int32_t n = 0;
    for (int level = 0; level <= 12; ++level)
        n += std::popcount(uint32_t(gs->redRemoteBits[level] & 0x7));
    n += std::popcount(gs->silverMask);
    n += std::popcount(gs->goldMask & 0x3C0001FFu);
    for (int level = 23; level <= 25; ++level)
        n += gs->redRemoteBits[level] & 0x1;
    return n;
}

int32_t countCollectable() {
    int32_t n = 44; // 28 silver, 13 gold and the red remotes of levels 23 to 25
    for (int level = 0; level <= 12; ++level)
        n += levelRedRemoteCount(level);
    return n;
}

int32_t savePercent(const GameState* gs) {
    // The silver word counts all 32 bits: a word with extra bits set must not name a file past 100.
    return std::min(countCollected(gs) * 100 / countCollectable(), 100);
}

void formatSaveName(int32_t percent, int32_t n, char* out) {
    const int32_t p = std::clamp(percent, 0, 100);
    std::string name = "VUZ2" + std::to_string(p / 10) + std::to_string(p % 10);
    name += char('A' + (n & 0x7FFFFFFF) % 26);
    name += ".VUZ";
    std::memcpy(out, name.c_str(), name.size() + 1);
}

int32_t composeSaveName(const SaveList* taken, const GameState* gs, const char* freeName, char* out) {
    if (firstFreeName(savePercent(gs), taken, freeName, out)) return 1;
    noteFault(saveDirectory(), "no free save name: the 15 names of this percentage are taken");
    return 0;
}

int32_t makeSaveFileName(GameState*, int32_t percent) {
    char name[kSaveNameLength];
    return firstFreeName(percent, nullptr, nullptr, name);
}

int32_t saveGameOverwrite(Object* screen, GameState* gs, const SaveList* taken, const char* oldName,
                          char* out) {
    char previous[kSaveNameLength];
    std::snprintf(previous, sizeof previous, "%s", oldName);
    // The old file's name is free for the new save: writing it replaces the old file in one step.
    char name[kSaveNameLength];
    if (!composeSaveName(taken, gs, previous, name)) return 0;
    char path[kPathLength];
    savePath(name, path, sizeof path);
    // The file the write replaces (a copy of the old name in another case, when it has one).
    const std::string written = sysResolvePath(path);
    if (!saveGameWrite(screen, gs, written.c_str())) return 0;
    std::memcpy(out, name, kSaveNameLength);
    // The game is saved: every other copy of the old name goes, wherever it is and whatever its case
    // (one left would be listed again); one that cannot be removed only leaves one more save behind.
    bool found = false;
    deleteSaveCopies(previous, written, &found);
    return 1;
}

int32_t saveGameDelete(const char* name) {
    bool found = false;
    const bool gone = deleteSaveCopies(name, std::string(), &found);
    if (found) return gone ? 1 : 0;
    char path[kPathLength];
    savePath(name, path, sizeof path);
    noteError(ENOENT, path);
    return 0;
}
