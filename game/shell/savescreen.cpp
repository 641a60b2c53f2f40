#include "game/shell/savescreen.h"

#include <cstdio>
#include <cstring>

#include "game/audio/sound.h"
#include "game/core/gamestate.h"
#include "game/core/pad.h"
#include "game/events/signal.h"
#include "game/objects/object.h"
#include "game/render/text.h"

namespace {

constexpr uint32_t kPlayerControlsTaken = 0x80; // gameFlags: the hero ignores the pad
constexpr int32_t kMessageFrames = 45;
constexpr int32_t kErrorFrames = 90;
// The frame draws the queued letters at the depth set last, after the object pass, so the screen leaves
// its depth set: its lines are drawn at 540, or 580 in a frame with the dialog's options.
constexpr int32_t kMessageDepth = 540;
constexpr int32_t kOptionDepth = 580;
constexpr int kColumns = 4;
// At the message's depth a line of the big font holds 20 letters whole on the screen (its letters 42
// apart in 240-line units, seen at 320/540 of that), and from line 30 six lines, 48 apart, fit above its
// foot: a message is wrapped into such lines.
constexpr int kMessageLineLetters = 20;
constexpr int kMessageLines = 6;
constexpr int32_t kMessageLineStep = 48;

void playSound(int32_t pitch) {
    sfxPlayEx(kSaveScreenSound, 91, 64, pitch);
}

TvButton* selectedButton(SaveScreen* screen) {
    if (screen->selected < 0 || screen->selected >= kSaveScreenButtons) return nullptr;
    return &screen->buttons[screen->selected];
}

// The selected button's file, or null when it holds none (the back button never does).
const char* selectedFile(SaveScreen* screen) {
    const TvButton* button = selectedButton(screen);
    if (button == nullptr || screen->selected == kSaveBackButton || button->fileName[0] == 0) return nullptr;
    return button->fileName;
}

void postError(SaveScreen* screen) {
    saveScreenPostMessage(screen, kErrorFrames, gShellSave.errorText, 30, 30);
}

// The file buttons' names, as the list the save names are composed against.
SaveList buttonNames(const SaveScreen* screen) {
    SaveList list{};
    for (int i = 0; i < kSaveSlots; ++i)
        std::memcpy(list.names[list.count++], screen->buttons[i].fileName, kSaveNameLength);
    return list;
}

void showSmallMessage(SaveScreen* screen) {
    --screen->smallFrames;
    setTextPos(screen->messageX, screen->messageY);
    textPrint("%s", screen->message);
}

// The letters of the message's next line: all that is left when it fits, else up to its last space that
// leaves the line no longer than the big font shows (a word longer than a line is cut); a line break
// ends a line too.
size_t messageLineLength(const char* text) {
    size_t n = 0;
    while (text[n] != 0 && text[n] != '\n' && n < size_t(kMessageLineLetters))
        ++n;
    if (text[n] == 0 || text[n] == '\n' || text[n] == ' ') return n;
    for (size_t k = n; k > 0; --k)
        if (text[k - 1] == ' ') return k - 1;
    return n;
}

// The message in the big font, wrapped into lines that the screen shows whole, each centred, one under
// another from line y; a colour it starts with ("#2") colours every line.
void printBigMessage(const char* message, int32_t y) {
    char colour[3] = "";
    if (message[0] == '#' && message[1] != 0) {
        colour[0] = message[0];
        colour[1] = message[1];
        message += 2;
    }
    const char* rest = message;
    for (int line = 0; line < kMessageLines; ++line) {
        while (*rest == ' ' || *rest == '\n')
            ++rest;
        if (*rest == 0) return;
        const size_t n = messageLineLength(rest);
        char text[sizeof colour + kMessageLineLetters];
        std::snprintf(text, sizeof text, "%s%.*s", colour, int(n), rest);
        textPrintBigLines(text, y + line * kMessageLineStep);
        rest += n;
    }
}

void showBigMessage(SaveScreen* screen, GameState* gs) {
    --screen->bigFrames;
    setBigTextDepth(kMessageDepth);
    printBigMessage(screen->message, screen->messageY);
    // The pending stream stays set: it runs again at the end of any later big message.
    if (screen->bigFrames == 0 && screen->pendingStream != 0)
        signalRunStream(gs->player, screen->pendingStream, nullptr);
}

} // namespace

void tvButtonSetFileName(TvButton* button, const char* name) {
    std::snprintf(button->fileName, sizeof button->fileName, "%s", name);
    button->animations[0] = button->animations[1] = 21;
}

void tvButtonSetEmpty(TvButton* button) {
    button->state = 2;
    button->animations[0] = 17;
    button->animations[1] = 20;
    button->fileName[0] = 0;
}

void linkTvButtonGrid(SaveScreen* screen) {
    for (int b = 0; b < kSaveScreenButtons; ++b) {
        const int column = b % kColumns, row = b / kColumns;
        uint16_t* links = screen->buttons[b].links;
        links[0] = row + 1 < kColumns ? uint16_t(b + kColumns) : kNoLink; // below
        links[1] = row > 0 ? uint16_t(b - kColumns) : kNoLink;            // above
        links[2] = column + 1 < kColumns ? uint16_t(b + 1) : kNoLink;     // right
        links[3] = column > 0 ? uint16_t(b - 1) : kNoLink;                // left
    }
}

void saveScreenPercentText(const char* name, char* out, int outSize) {
    const int32_t percent = saveNamePercent(name);
    if (percent < 0) {
        std::snprintf(out, size_t(outSize), "%s", "");
        return;
    }
    // "   percent  ": the tens digit (a space for 0) and the units digit in the first two places, the
    // letter in the last; a third digit in front for 100.
    char line[] = "   percent  ";
    line[0] = percent >= 10 ? char('0' + percent / 10 % 10) : ' ';
    line[1] = char('0' + percent % 10);
    line[11] = name[std::strlen(name) - 5];
    std::snprintf(out, size_t(outSize), "%s%s", percent == 100 ? "1" : "", line);
}

void saveScreenPostMessage(SaveScreen* screen, int32_t frames, const char* text, int16_t x, int16_t y) {
    std::snprintf(screen->message, sizeof screen->message, "%s", text);
    screen->bigFrames = uint8_t(frames);
    screen->messageX = x;
    screen->messageY = y;
}

void saveScreenSetDialog(SaveScreen* screen, const char* title, const char* first, const char* second,
                         SaveScreenOperation firstOperation, SaveScreenOperation secondOperation) {
    screen->dialog = SaveScreenDialog{title, first, second, firstOperation, secondOperation};
    screen->flags = uint16_t(screen->flags & ~SAVE_SCREEN_FIRST_OPTION);
}

void saveScreenClearDialog(SaveScreen* screen) {
    screen->dialog = SaveScreenDialog{};
}

void saveScreenSetup(SaveScreen* screen, GameState* gs) {
    linkTvButtonGrid(screen);
    for (TvButton& b : screen->buttons)
        tvButtonSetEmpty(&b);
    SaveList list{};
    const int32_t count = listSaveFiles(&list);
    if (count < 0) postError(screen);
    for (int32_t i = 0; i < count; ++i)
        tvButtonSetFileName(&screen->buttons[i], list.names[i]);
    const int32_t kept = count < 0 ? 0 : count % 16;
    screen->flags = uint16_t(SAVE_SCREEN_SET_UP | (kept << SAVE_SCREEN_COUNT_SHIFT));
    gs->gameFlags |= kPlayerControlsTaken;
}

void saveScreenUpdate(SaveScreen* screen, GameState* gs) {
    if (screen->selected < 0 || screen->state == kSaveScreenClosing) return;
    if (!(screen->flags & SAVE_SCREEN_SET_UP)) saveScreenSetup(screen, gs);
    if (screen->smallFrames != 0) showSmallMessage(screen);
    if (screen->bigFrames != 0) {
        showBigMessage(screen, gs);
    } else if (screen->dialog.title != nullptr) {
        screen->menuInput = false;
        saveScreenDialog(screen, gs);
    } else {
        screen->menuInput = true;
        saveScreenMenu(screen, gs);
    }
}

void saveScreenMenu(SaveScreen* screen, GameState* gs) {
    const uint32_t pressed = gs->rawPads[0].pressed;
    const char* file = selectedFile(screen);
    if (file != nullptr) {
        char line[32];
        saveScreenPercentText(file, line, sizeof line);
        setBigTextDepth(kMessageDepth);
        textPrintBigLines(line, 230);
    }
    if ((pressed & (PAD_LOOK | PAD_PAUSE)) || ((pressed & PAD_JUMP) && screen->selected == kSaveBackButton)) {
        playSound(-100);
        if (screen->exitSignal != 0) signalRunStream(gs->player, screen->exitSignal, nullptr);
        // Read after the Signal: hiding the screen's group is what it does to close the screen.
        if (screen->placement != nullptr && (screen->placement->flags() & PLACE_REMOVE_AT_ONCE))
            screen->state = kSaveScreenClosing;
        return;
    }
    if ((pressed & (PAD_JUMP | PAD_TONGUE)) && screen->mode == 0) {
        if (file == nullptr) {
            saveScreenPostMessage(screen, kMessageFrames, "File not found", 30, 30);
            return;
        }
        if (saveScreenLoad(screen, gs)) {
            std::snprintf(gShellSave.saveName, sizeof gShellSave.saveName, "%s", file);
            if (screen->afterLoadSignal != 0) screen->pendingStream = screen->afterLoadSignal;
        }
        return;
    }
    if ((pressed & (PAD_JUMP | PAD_TONGUE)) && screen->mode != 0 && screen->selected < kSaveSlots) {
        if (file == nullptr) {
            saveScreenSave(screen, gs);
        } else {
            saveScreenSetDialog(screen, "Overwrite", "Okay", "No Way!", saveScreenOverwrite,
                                saveScreenAbortSave);
        }
        return;
    }
    if (pressed & PAD_TAIL_WHIP) {
        if (file == nullptr) {
            saveScreenPostMessage(screen, kMessageFrames, "File not found", 30, 30);
        } else {
            saveScreenSetDialog(screen, "Delete File?", "Okay", "No Way!", saveScreenDelete,
                                saveScreenAbortDelete);
        }
    }
}

void saveScreenDialog(SaveScreen* screen, GameState* gs) {
    const bool first = screen->flags & SAVE_SCREEN_FIRST_OPTION;
    setBigTextDepth(kMessageDepth);
    textPrintBigLines(screen->dialog.title, 30);
    setBigTextDepth(kOptionDepth);
    char options[128];
    std::snprintf(options, sizeof options, first ? "#2%s\n#1%s" : "#1%s\n#2%s", screen->dialog.first,
                  screen->dialog.second);
    textPrintBigLines(options, 120);

    const PadState& pad = gs->pads[0];
    const uint32_t pressed = gs->rawPads[0].pressed;
    if (pad.y != 0) {
        const bool wantFirst = pad.y < 0;
        if (wantFirst != first) {
            screen->flags = uint16_t(wantFirst ? screen->flags | SAVE_SCREEN_FIRST_OPTION
                                               : screen->flags & ~SAVE_SCREEN_FIRST_OPTION);
            playSound(0);
        }
        return;
    }
    const SaveScreenDialog dialog = screen->dialog;
    if ((pressed & PAD_JUMP) && first) {
        saveScreenClearDialog(screen);
        if (dialog.firstOperation != nullptr) dialog.firstOperation(screen, gs);
        playSound(100);
    } else if ((pressed & PAD_LOOK) || (pressed & PAD_JUMP)) {
        saveScreenClearDialog(screen);
        if (dialog.secondOperation != nullptr) dialog.secondOperation(screen, gs);
        playSound(-100);
    }
}

int32_t saveScreenLoad(SaveScreen* screen, GameState* gs) {
    saveScreenPostMessage(screen, kMessageFrames, "#2LOADing", 30, 30);
    const char* file = selectedFile(screen);
    if (file == nullptr) return 0;
    char path[kPathLength];
    saveReadPath(file, path, sizeof path);
    if (saveGameRead(nullptr, gs, path)) return 1;
    postError(screen);
    return 0;
}

void saveScreenSave(SaveScreen* screen, GameState* gs) {
    saveScreenPostMessage(screen, kMessageFrames, "#2SAVing", 30, 30);
    TvButton* button = selectedButton(screen);
    const SaveList taken = buttonNames(screen);
    char name[kSaveNameLength];
    if (button == nullptr) return;
    if (!composeSaveName(&taken, gs, nullptr, name)) {
        postError(screen);
        return;
    }
    char path[kPathLength];
    savePath(name, path, sizeof path);
    if (saveGameWrite(nullptr, gs, path)) {
        tvButtonSetFileName(button, name);
    } else {
        postError(screen);
    }
}

// The new file is written before the old one is deleted, so a failed save keeps the old one.
void saveScreenOverwrite(SaveScreen* screen, GameState* gs) {
    saveScreenPostMessage(screen, kMessageFrames, "#2SAVing", 30, 30);
    TvButton* button = selectedButton(screen);
    const char* file = selectedFile(screen);
    if (file == nullptr) return;
    const SaveList taken = buttonNames(screen);
    char name[kSaveNameLength];
    if (saveGameOverwrite(nullptr, gs, &taken, file, name)) {
        tvButtonSetFileName(button, name);
    } else {
        postError(screen);
    }
}

void saveScreenDelete(SaveScreen* screen, GameState*) {
    saveScreenPostMessage(screen, kMessageFrames, "#2DELETing", 30, 30);
    const char* file = selectedFile(screen);
    if (file == nullptr) return;
    if (saveGameDelete(file)) {
        tvButtonSetEmpty(selectedButton(screen));
    } else {
        postError(screen);
    }
}

void saveScreenAbortSave(SaveScreen* screen, GameState*) {
    saveScreenPostMessage(screen, kMessageFrames, "Save Aborted", 30, 30);
}

void saveScreenAbortDelete(SaveScreen* screen, GameState*) {
    saveScreenPostMessage(screen, kMessageFrames, "Delete Aborted", 30, 30);
}
