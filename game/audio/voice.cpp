/*
 * Voice-overs run on one shared record, gVoice, and the stream player. voiceUpdate counts down a
 * cool-down and, at zero, picks a category from the queue and a line of it; that pick waits until
 * voiceRequest is called with the same category, as voiceFrameTriggers does for the level and the
 * objects in view. voicePlayCategory picks and starts without waiting. Both routes end in
 * voiceStartChosen, which starts the stream. voiceInit has to load the table first, and
 * voiceLevelStart has to give the object types their categories before the frame triggers can
 * match them.
 */
#include "game/audio/voice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/audio/stream.h"
#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/startup.h"
#include "game/objects/object.h"
#include "game/objects/script.h"
#include "game/player/playerhooks.h"
#include "platform/sys/crt.h"
#include "platform/sys/files.h"

int32_t voiceState = 0;

// Indexed by level number; the -1 at index 28 means that level queues and requests no intro.
const int16_t kVoiceLevelIntro[kVoiceLevels] = {
    49, 23, 23, 79, 32, 36, 12, 49, 12, 79, //
    23, 36, 32, 57, 60, 23, 86, 61, 56, 84, //
    32, 57, 79, 12, 23, 57, 59, 88, -1, 89,
};

namespace {

// Names are eight characters padded with underscores, plus the terminator. Several names may share
// a category, as the four with 46 do.
struct TypeVoice {
    char name[9];
    int16_t category;
};
const TypeVoice kTypeVoices[] = {
    {"stmvent_", 17}, {"tricer__", 18}, {"boulder_", 19}, {"cavevuz_", 20}, {"zombie__", 24},
    {"face____", 25}, {"flttbl__", 26}, {"fltchst_", 26}, {"shitter_", 27}, {"huck____", 28},
    {"gateb___", 30}, {"urn_____", 33}, {"urnb____", 33}, {"urnc____", 33}, {"samurai_", 34},
    {"buddha__", 35}, {"buddhab_", 35}, {"radar___", 37}, {"rocket__", 39}, {"rt______", 40},
    {"mylot___", 41}, {"alien___", 42}, {"apod____", 43}, {"gas_____", 45}, {"bldbota_", 46},
    {"bldbotc_", 46}, {"bldfata_", 46}, {"bldtopa_", 46}, {"warpa___", 47}, {"fatlady_", 50},
    {"kitsink_", 50}, {"10tons__", 50}, {"anvil___", 50}, {"grrfish_", 51}, {"jimfish_", 51},
    {"casdraw_", 53}, {"robo____", 80}, {"ptbug___", 3},  {"jimraft_", 87}, {"jsteam__", 13},
    {"hunter__", 92},
};
static_assert(sizeof kTypeVoices / sizeof kTypeVoices[0] == 41);

// Placement flag that keeps voiceFrameTriggers from requesting a line for that object.
constexpr uint32_t kPlacementNoVoice = 0x2;

// -1 stands for none in the category and line fields. `requested` is the category drawn from the
// queue, while `current` and `chosen` are the category and line index voiceStartChosen will play;
// direct plays overwrite those two but leave `requested` alone.
struct Voice {
    VoiceTable table;
    int32_t queue[kVoiceQueueSize] = {};
    int32_t queueCount = 0;
    int32_t coolDown = kVoiceCoolDown;
    int32_t requested = -1;
    int32_t current = -1;
    int32_t chosen = -1;
    int32_t lastRequested = -1;
    int32_t lastCategory = -1;
    int32_t lastLine = -1;
    uint8_t pauseCount = 0;
    uint8_t pendingDisable = 0;
    uint8_t lipMark = 0;
    uint32_t startTime = 0;
    VoiceLipSync lipSync;
};
Voice gVoice;

bool categoryValid(int32_t category) {
    return category >= 0 && category < kVoiceCategories;
}

uint32_t now() {
    return gGameState != nullptr ? gGameState->levelTime : 0;
}

// The voice switch and volume are the audio settings' (the options screen and a loaded save write them).
bool settingOn() {
    return gGameState != nullptr && gGameState->audio.voiceOn != 0;
}
int32_t settingVolume() {
    return gGameState != nullptr ? gGameState->audio.voiceVolume : 0;
}

// A line of the current category: the given one, or one at random; a heard pick moves on to the next
// unheard line, and when every line has been heard they all count as unheard again.
int32_t voicePickLine(int32_t category, int32_t given = -1) {
    if (!categoryValid(category)) return -1;
    std::vector<VoiceLine>& lines = gVoice.table.categories[category].lines;
    const int32_t count = int32_t(lines.size());
    if (count == 0) return -1;
    const int32_t first = given >= 0 && given < count ? given : crt::rand() % count;
    int32_t line = first;
    while (lines[size_t(line)].heard) {
        line = (line + 1) % count;
        if (line == first) {
            for (VoiceLine& l : lines)
                l.heard = 0;
            break;
        }
    }
    // Marked after any clearing, so the line that opens a new round already counts as heard in it.
    lines[size_t(line)].heard = 1;
    return line;
}

// Rejects a pick of -1, which an empty category gives, and any index outside the table, so callers
// need not check the pick themselves.
void voiceStartChosen() {
    if (!categoryValid(gVoice.current) || gVoice.chosen < 0 ||
        gVoice.chosen >= int32_t(gVoice.table.categories[gVoice.current].lines.size()))
        return;
    const VoiceLine& line = gVoice.table.categories[gVoice.current].lines[size_t(gVoice.chosen)];
    voiceState = 3;
    gVoice.startTime = now();
    // Restarting the count here puts the next queue pick a full cool-down after this start,
    // whichever route led to it.
    gVoice.coolDown = kVoiceCoolDown;
    gVoice.lipSync = line.lipSync;
    // The same line is never played twice in a row.
    if (gVoice.current == gVoice.lastCategory && gVoice.chosen == gVoice.lastLine) return;
    // Recorded before the stream is tried, so a line dropped because another stream is playing
    // still counts as the last one.
    gVoice.lastCategory = gVoice.current;
    gVoice.lastLine = gVoice.chosen;
    char path[kPathLength];
    std::snprintf(path, sizeof path, "%s\\audio\\voiceuk\\%s.sag", dataDirectory, line.fileName.c_str());
    const int32_t volume = std::clamp(settingVolume(), 0, 127);
    // Converts the 0..127 setting to a percentage, rounding down: 64 gives 6400 / 127 = 50.
    streamSetVolume(volume * 100 / 127);
    // A line asked for while another stream plays is dropped.
    if (!streamIsPlaying()) streamStart(nullptr, path, 0);
}

void neighbourMaybePlay(int32_t category, int32_t n) {
    voiceMaybePlay(category, n);
}

} // namespace

int32_t voiceCategoryOfType(const char* name8) {
    for (const TypeVoice& t : kTypeVoices)
        if (objectNameEquals(t.name, name8)) return t.category;
    return -1;
}

void voiceLoadTable(const char* path) {
    // Emptied before reading, so a file that cannot be read leaves no lines from an earlier load.
    gVoice.table = VoiceTable{};
    // The messages name the file as it was looked for here (slashes, each name in the case found),
    // not the game's backslashed path.
    const std::string tried = sysResolvePath(path);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!sysReadFile(tried.c_str(), kVoiceTableMaxBytes, &bytes, &error)) {
        diagPrintf("voice: no line table %s (%s): voice-overs stay silent\n", tried.c_str(), error.c_str());
        return;
    }
    if (!voiceTableParse(bytes.data(), bytes.size(), &gVoice.table, &error)) {
        // The parser may already have stored the lines ahead of the fault; they are dropped before
        // the error is raised.
        gVoice.table = VoiceTable{};
        fatalError("Voice line table %s: %s.", tried.c_str(), error.c_str());
    }
}

void voiceInit() {
    gVoice.requested = -1;
    gVoice.chosen = -1;
    gVoice.lastRequested = -1;
    gVoice.pauseCount = 0;
    gVoice.pendingDisable = 0;
    char path[kPathLength];
    std::snprintf(path, sizeof path, kVoiceTablePath, dataDirectory);
    voiceLoadTable(path);
    gPlayerNeighbours.voiceMaybePlay = neighbourMaybePlay;
    gPlayerNeighbours.voiceLipSync = voiceLipSync;
    voiceReset();
}

// Leaves the pause count, the heard flags and the stream itself untouched. With `requested` at -1,
// ordinary requests are refused until voiceUpdate makes another pick.
void voiceReset() {
    voiceState = 0;
    gVoice.coolDown = kVoiceCoolDown;
    gVoice.requested = -1;
    gVoice.queueCount = 0;
}

bool voiceIsEnabled() {
    return settingOn() && gVoice.pauseCount == 0;
}

// voiceState is worked out afresh on each pass from whether the stream still plays, after the
// refill. While voice is off or paused the function returns early, so the stream is not refilled
// and the cool-down stands still.
void voiceUpdate() {
    if (!voiceIsEnabled()) {
        voiceState = 0;
        return;
    }
    voiceState = 0;
    streamRefill();
    if (streamIsPlaying()) voiceState = 3;
    // A disable takes effect here rather than in voiceDisable, so voice still counts as enabled
    // until this pass.
    if (gVoice.pendingDisable) {
        gVoice.pendingDisable = 0;
        gVoice.pauseCount += 1;
        return;
    }
    gVoice.coolDown -= 1;
    if (gVoice.coolDown == 0) {
        if (gVoice.queueCount > 0) {
            // The category stays in the queue after being drawn and can be drawn again;
            // voiceUnqueue or voiceReset takes it out.
            gVoice.current = gVoice.requested = gVoice.queue[crt::rand() % gVoice.queueCount];
            gVoice.chosen = voicePickLine(gVoice.current);
        }
        gVoice.coolDown = kVoiceCoolDown;
    }
}

void voiceQueue(int32_t category) {
    if (!categoryValid(category) || gVoice.queueCount >= kVoiceQueueSize) return;
    // Removing an earlier copy first keeps each category in the queue at most once, so queueing it
    // twice does not raise its chance of being drawn.
    voiceUnqueue(category);
    gVoice.queue[gVoice.queueCount++] = category;
}

void voiceUnqueue(int32_t category) {
    for (int32_t i = 0; i < gVoice.queueCount; ++i) {
        if (gVoice.queue[i] == category) {
            // The last entry fills the gap. Order carries no meaning because voiceUpdate draws at
            // random.
            gVoice.queue[i] = gVoice.queue[--gVoice.queueCount];
            return;
        }
    }
}

void voiceRequest(int32_t category) {
    if (!voiceIsEnabled() || voiceState != 0) return;
    // With this flag any category passes, but what starts is still the pending pick, not a line of
    // the caller's category.
    const bool everyPasses = gGameState != nullptr && (gGameState->cheatFlags & kCheatEveryVoicePasses) != 0;
    if (category != gVoice.requested && !everyPasses) return;
    // Line numbers only: a pick is played once, on the first frame its trigger is met.
    if (gVoice.chosen != gVoice.lastRequested) {
        gVoice.lastRequested = gVoice.chosen;
        voiceStartChosen();
    }
}

void voiceForce(int32_t category) {
    if (voiceIsEnabled()) voicePlayCategory(category);
}

int32_t voiceMaybePlay(int32_t category, int32_t n) {
    // The n < 1 test must come before the modulo, which would otherwise divide by zero; n = 1
    // passes every draw. A random number is drawn even while a line plays, because voiceState is
    // tested last.
    if (!voiceIsEnabled() || n < 1 || crt::rand() % n != 0 || voiceState != 0) return 0;
    voicePlayCategory(category);
    return 1;
}

// Does not test whether voice is enabled; voiceForce and voiceMaybePlay do so before calling.
void voicePlayCategory(int32_t category) {
    if (!categoryValid(category)) return;
    gVoice.current = category;
    gVoice.chosen = voicePickLine(category);
    voiceStartChosen();
    gVoice.lipMark = 1;
}

void voicePlayCategoryQuiet(int32_t category) {
    voicePlayCategory(category);
    // Has to follow the call, which sets the mark to 1.
    gVoice.lipMark = 0;
}

// Disables do not stack: the pause count goes no higher than 1, so one voiceEnable undoes any
// number of them. voiceEnable also cancels a disable still waiting for voiceUpdate.
void voiceDisable() {
    if (gVoice.pauseCount == 0) gVoice.pendingDisable = 1;
}

void voiceEnable() {
    if (gVoice.pauseCount > 0) gVoice.pauseCount -= 1;
    gVoice.pendingDisable = 0;
}

void voiceClearPause() {
    gVoice.pauseCount = 0;
}

int32_t voiceLevelCategory(const GameState* gs) {
    return gs->currentLevel < kVoiceLevels ? kVoiceLevelIntro[gs->currentLevel] : -1;
}

void voiceLevelStart(GameState* gs) {
    if (!voiceIsEnabled()) return;
    if (const int32_t category = voiceLevelCategory(gs); category != -1) voiceQueue(category);
    if (gs->levelHeader == nullptr) return;
    const Addr32 list = levelObjectDefList(gs->levelHeader);
    if (list == 0) return;
    // The list ends at an entry holding the list's own address; zero entries are gaps to step
    // over, not the end.
    for (Addr32 at = list;; at += 4) {
        const Addr32 entry = *ptr32<uint32_t>(at);
        if (entry == list) break;
        if (entry == 0) continue;
        ObjectDef* def = ptr32<ObjectDef>(entry);
        const int32_t category =
            def->objectName() != 0 ? voiceCategoryOfType(ptr32<char>(def->objectName(), 8)) : -1;
        // Types without a name or outside kTypeVoices get -1, which replaces whatever category the
        // definition held.
        def->setVoiceCategory(int16_t(category));
    }
}

void voiceFrameTriggers(GameState* gs) {
    if (gs->gameMode != 0 || gs->levelChanged != 0 || !voiceIsEnabled()) return;
    if (const int32_t category = voiceLevelCategory(gs); category != -1) voiceRequest(category);
    if (gs->objectList == nullptr) return;
    for (Object* obj = gs->objectList->activeHead; obj != nullptr; obj = obj->next) {
        if (!(obj->flags & OBJ_IN_VIEW) || obj->def == nullptr) continue;
        if (obj->placement != nullptr && (obj->placement->flags() & kPlacementNoVoice)) continue;
        const int32_t category = obj->def->voiceCategory();
        // Both 0 and -1 mean no voice here, although 0 is a valid table index elsewhere.
        if (category != 0 && category != -1) voiceRequest(category);
    }
}

// The pointer handed out leads into gVoice's own copy of the values and is good only until the
// next line starts and replaces that copy.
bool voiceLipSync(const uint8_t** bytes, int32_t* count, uint32_t* startTime) {
    // A line without values moves no mouth.
    if (gVoice.lipMark != 1 || gVoice.lipSync.values.empty()) return false;
    *bytes = gVoice.lipSync.values.data();
    *count = int32_t(gVoice.lipSync.values.size());
    *startTime = gVoice.startTime;
    return true;
}

VoiceStatus voiceStatus() {
    // Values are listed in the field order of VoiceStatus. The queue is a pointer to the live
    // array, not a snapshot.
    return {gVoice.coolDown,       gVoice.requested, gVoice.current,    gVoice.chosen, gVoice.lastRequested,
            gVoice.lastCategory,   gVoice.lastLine,  gVoice.queueCount, gVoice.queue,  gVoice.pauseCount,
            gVoice.pendingDisable, gVoice.lipMark,   gVoice.startTime};
}

VoiceTable& voiceTable() {
    return gVoice.table;
}

void voiceStateReset() {
    gVoice = Voice{};
    voiceState = 0;
}

