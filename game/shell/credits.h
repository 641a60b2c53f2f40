// The credits roll of game mode 9: over the dimmed level picture and a black panel on the right, the
// headings (big letters) and names (small font) scroll upward 3 pixels a frame; when the last line
// has gone the player is asked to press Enter, and JUMP goes to the front end. The headings and names
// come from "credits.txt" in the data directory (docs/formats.md); without that file the roll shows
// the project's own short credits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kCreditsMaxEntries = 512;
// The longest lines the roll shows whole: a name in the small font from x 264 (8 pixels a character, to
// the screen's edge at 512) and a heading in the big letters from x 282 at depth 700 (the 13th letter's
// middle at x 498 on the screen, the 14th's at 517, past its edge).
inline constexpr int kCreditsMaxName = 31;
inline constexpr int kCreditsMaxHeading = 13;
inline constexpr size_t kCreditsMaxBytes = 65536;
inline constexpr const char* kCreditsFileName = "credits.txt";

struct CreditsEntry {
    uint8_t heading; // 1: a heading in the big letters; 0: a name line
    char text[kCreditsMaxName + 1];
};

struct CreditsList {
    int32_t count;
    CreditsEntry entries[kCreditsMaxEntries];
};

// Reads a credits text; false, with what is wrong (and the line) in `error`, for text that is not a
// credits file or holds a line the roll cannot show whole. A heading line starts with "* "; blank lines
// and lines starting with ";" are skipped; every other line is a name.
bool creditsParse(const uint8_t* bytes, size_t size, CreditsList* out, std::string* error);
// The list the roll shows: the data directory's file when there is one (fatal, naming the file, when
// it is not a credits file), else the project's own. Read once, at the first frame of a roll.
const CreditsList& creditsList();
// The project's own short credits.
const CreditsList& creditsBuiltIn();

struct CreditsState {
    uint32_t scroll; // 16.16 pixels
    bool loaded;
};
extern CreditsState gCredits;
void creditsStateReset();

// Once per rendered frame in mode 9.
void creditsFrame(struct GameState* gs);
// 1 while any line was drawn, 0 once the roll has passed (then the prompt is printed).
int32_t creditsDrawRoll();
// Halves the colours of the flat and Gouraud polygons and lines queued so far in this frame.
void dimQueuedPrimitives();
