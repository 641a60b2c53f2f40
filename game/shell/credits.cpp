#include "game/shell/credits.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "game/core/diag.h"
#include "game/core/fatal.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/core/startup.h"
#include "game/render/prim2d.h"
#include "game/render/primpacket.h"
#include "game/render/text.h"
#include "game/shell/gamemode.h"
#include "platform/sys/files.h"

CreditsState gCredits{};

namespace {

constexpr int32_t kDepth = 700;
constexpr int32_t kHeadingX = 282;
constexpr int32_t kNameX = 264;
constexpr int32_t kLowestY = 489;   // lines start below the screen and are walked until here
constexpr int32_t kHighestY = -105; // lines above this have left the screen
constexpr int32_t kHeadingStep = 21, kNameStep = 16, kBeforeHeading = 24;
constexpr uint32_t kScrollStep = 0x30000; // 3 pixels a frame
constexpr int16_t kPanelLeft = 240;

struct BuiltIn {
    bool heading;
    const char* text;
};
constexpr BuiltIn kBuiltIn[] = {
    {true, "VUZ"},
    {false, "A REIMPLEMENTATION"},
    {false, "WRITTEN FROM ITS DESCRIPTION"},
    {true, "ENGINE"},
    {false, "THE ENGINEERS OF THIS PROJECT"},
    {true, "THANKS"},
    {false, "EVERYONE WHO PLAYED"},
};

std::unique_ptr<CreditsList> gLoaded;

CreditsList makeBuiltIn() {
    CreditsList list{};
    for (const BuiltIn& b : kBuiltIn) {
        CreditsEntry& e = list.entries[list.count++];
        e.heading = b.heading ? 1 : 0;
        std::snprintf(e.text, sizeof e.text, "%s", b.text);
    }
    return list;
}

bool fail(std::string* error, int line, const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// A heading's characters the big letters have (lower case shows as capitals) and the gap between words.
bool headingShows(char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '!' || c == ',' || c == '.' || c == '-';
}

// A name's characters the small font has: ' ' to '_' and lower case (shown as capitals), but '@', whose
// code the font's queue keeps for a box (it would draw one and lose the letter after it).
bool nameShows(char c) {
    return (c >= ' ' && c <= '_' && c != '@') || (c >= 'a' && c <= 'z');
}

// What keeps the roll from showing a heading or name whole; empty when it shows it.
std::string lineFault(bool heading, const char* text, size_t length) {
    const char* kind = heading ? "heading" : "name";
    const int longest = heading ? kCreditsMaxHeading : kCreditsMaxName;
    if (length > size_t(longest))
        return std::string("a ") + kind + " longer than " + std::to_string(longest) + " characters";
    for (size_t i = 0; i < length; ++i)
        if (!(heading ? headingShows(text[i]) : nameShows(text[i])))
            return std::string("a ") + kind + " with '" + text[i] + "', which the " +
                   (heading ? "big letters do not have" : "small font does not show");
    return {};
}

// The data directory's file, or null when there is none. Something there that cannot be opened as a
// file (a directory, FIFO, device, link loop) counts as none, with a line on the diagnostic log.
std::unique_ptr<CreditsList> loadFile() {
    char path[kPathLength];
    std::snprintf(path, sizeof path, "%s\\%s", dataDirectory, kCreditsFileName);
    std::string why;
    bool missing = false;
    std::FILE* f = sysFileOpen(path, "rb", &why, &missing);
    if (f == nullptr) {
        if (!missing) diagPrintf("%s: %s; the short credits are shown\n", path, why.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes(kCreditsMaxBytes + 1);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) fatalError("Unable to load %s: it cannot be read.", path);
    auto list = std::make_unique<CreditsList>();
    std::string error;
    if (!creditsParse(bytes.data(), size, list.get(), &error))
        fatalError("Unable to load %s: %s.", path, error.c_str());
    return list;
}

void printHeading(const char* text, int32_t y) {
    // The screen y corrected for the letters' depth against the projection distance 320.
    setBigTextPos(kHeadingX, 0);
    gGlyphQueue.bigY = (y - 192) * kDepth / 320 + 202;
    textPrintBig("%s", text);
}

void dimColour(uint8_t* c) {
    for (int i = 0; i < 3; ++i)
        c[i] = uint8_t(c[i] >> 1);
}

void dimPacket(Addr32 packet, void*) {
    uint8_t* p = ptr32<uint8_t>(packet, 12);
    uint32_t size = rd32(p + prim::kSize);
    uint32_t at = prim::kColour;
    if (p[prim::kCode] == prim::kDrawModeCode) at += prim::kDrawModeBytes;
    if (size < at + 4) return;
    p = ptr32<uint8_t>(packet, size);
    const uint8_t code = p[at + 3] & prim::kBaseMask;
    switch (code) {
    case prim::FlatTri:
    case prim::FlatQuad:
    case prim::Line:
    case prim::Polyline3:
    case prim::Polyline4:
        dimColour(p + at);
        break;
    case prim::GouraudTri:
        // A colour word before each of the three points (colour, point).
        for (uint32_t v = 0; v < 3 && at + 8 * v + 4 <= size; ++v)
            dimColour(p + at + 8 * v);
        break;
    default:
        break;
    }
}

} // namespace

bool creditsParse(const uint8_t* bytes, size_t size, CreditsList* out, std::string* error) {
    out->count = 0;
    if (size > kCreditsMaxBytes) return fail(error, 0, "the file is larger than 64 KiB");
    size_t pos = 0;
    int line = 0;
    while (pos < size) {
        ++line;
        size_t end = pos;
        while (end < size && bytes[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > pos && bytes[stop - 1] == '\r') --stop;
        for (size_t i = pos; i < stop; ++i) {
            if (bytes[i] < 0x20 || bytes[i] > 0x7E)
                return fail(error, line, "a character that is not printable");
        }
        const char* text = reinterpret_cast<const char*>(bytes + pos);
        size_t length = stop - pos;
        pos = end + 1;
        if (length == 0 || text[0] == ';') continue;
        bool heading = false;
        if (length >= 2 && text[0] == '*' && text[1] == ' ') {
            heading = true;
            text += 2;
            length -= 2;
        }
        if (const std::string fault = lineFault(heading, text, length); !fault.empty())
            return fail(error, line, fault);
        if (out->count == kCreditsMaxEntries) return fail(error, line, "more than 512 lines");
        CreditsEntry& e = out->entries[out->count++];
        e.heading = heading ? 1 : 0;
        std::memcpy(e.text, text, length);
        e.text[length] = 0;
    }
    if (out->count == 0) return fail(error, line, "no headings or names");
    return true;
}

const CreditsList& creditsBuiltIn() {
    static const CreditsList builtIn = makeBuiltIn();
    return builtIn;
}

const CreditsList& creditsList() {
    if (!gCredits.loaded) {
        gLoaded = loadFile();
        gCredits.loaded = true;
    }
    return gLoaded != nullptr ? *gLoaded : creditsBuiltIn();
}

void creditsStateReset() {
    gCredits = CreditsState{};
    gLoaded.reset();
}

int32_t creditsDrawRoll() {
    GameState* gs = gGameState;
    if (gs->frameCount == 0) {
        gCredits.scroll = 0;
        gCredits.loaded = false; // a new roll reads the file again
    }
    const CreditsList& list = creditsList();
    setBigTextDepth(kDepth);
    int32_t y = 384 - int32_t(gCredits.scroll >> 16);
    int32_t drawn = 0;
    for (int i = 0; i < list.count && y < kLowestY; ++i) {
        const CreditsEntry& e = list.entries[i];
        if (e.heading) {
            if (y >= kHighestY) {
                printHeading(e.text, y);
                ++drawn;
            }
            y += kHeadingStep;
        } else {
            if (y >= kHighestY) {
                setTextPosRaw(kNameX, y);
                gGlyphQueue.smallY = y; // names may sit above the screen's top while they leave
                textPrint("%s", e.text);
                ++drawn;
            }
            y += kNameStep;
            if (i + 1 < list.count && list.entries[i + 1].heading) y += kBeforeHeading;
        }
    }
    gCredits.scroll += kScrollStep;
    if (drawn != 0) {
        // The roll runs after the frame's big letters were turned into packets: its headings are
        // turned here, at their depth, or they would never be drawn.
        flushBigText();
        resetBigTextDepth();
        return 1;
    }
    setBigTextPos(377, 100);
    textPrintBig("Press\n");
    gGlyphQueue.bigX = 307;
    textPrintBig("Enter to\n");
    gGlyphQueue.bigX = 289;
    textPrintBig("continue\n");
    flushBigText();
    resetBigTextDepth();
    return 0;
}

void creditsFrame(GameState* gs) {
    dimQueuedPrimitives();
    creditsDrawRoll();
    if (gs->rawPads[0].pressed & PAD_JUMP) shellServices().setNextLevel("map", "map7", gs);
    if (gs->primBuffer != nullptr && gs->orderingTable != nullptr) {
        static const uint8_t kBlack[4] = {0, 0, 0, 0};
        addFlatQuad(kBlack, kPanelLeft, 0, 512, 0, kPanelLeft, 384, 512, 384, gs->primBuffer,
                    orderingEntry(gs->orderingTable, kOrderingTableEntries - 1));
    }
}

void dimQueuedPrimitives() {
    GameState* gs = gGameState;
    if (gs->orderingTable == nullptr) return;
    walkOrderingTable(orderingEntry(gs->orderingTable, kOrderingTableEntries - 1), dimPacket, nullptr);
}
