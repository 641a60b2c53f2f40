// Headless input scripts (vuz --input) of any content: refused with a message naming a line of the text,
// or accepted with every event within its bounds; the accepted events then play through the headless
// back-end for a bounded run, counting input polls and counting game frames, with their `level` lines'
// levels beginning on the way, and every wait for a message ends.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPlayedFrames = 400;

bool namesALine(const std::string& error, const std::string& text) {
    if (error.rfind("line ", 0) != 0) return false;
    const unsigned long line = std::strtoul(error.c_str() + 5, nullptr, 10);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    return line >= 1 && line <= lines;
}

void play(const std::vector<HeadlessEvent>& events, bool gameFrames) {
    std::vector<std::string> levels;
    for (const HeadlessEvent& e : events)
        if (e.kind == HeadlessEvent::LEVEL) levels.push_back(e.level);
    HeadlessBackend b(events);
    b.countGameFrames(gameFrames);
    b.setFrameLimit(kPlayedFrames);
    size_t nextLevel = 0;
    SysMessage msg;
    for (uint32_t frame = 0; frame < kPlayedFrames; ++frame) {
        // Every 50th frame the next level named by the script begins; every 7th the program waits.
        if (frame % 50 == 49 && nextLevel < levels.size()) b.levelBegins(levels[nextLevel++].c_str());
        if (gameFrames) b.gameFrameBegins();
        b.inputFrame();
        if (frame % 7 == 3) {
            b.waitMessage();
            if (!b.peekMessage(msg)) std::abort(); // a wait ends with a message
        }
        while (b.peekMessage(msg)) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kHeadlessScriptMaxBytes) return 0; // vuz reads no more than this
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<HeadlessEvent> events;
    std::string error;
    if (!headlessParseScript(text, events, error)) {
        if (!namesALine(error, text)) std::abort();
        return 0;
    }
    uint32_t last = 0;
    for (const HeadlessEvent& e : events) {
        switch (e.kind) {
        case HeadlessEvent::LEVEL:
            if (e.level.empty() || e.level.size() > kHeadlessLevelNameMax) std::abort();
            last = 0;
            continue;
        case HeadlessEvent::KEY_DOWN:
        case HeadlessEvent::KEY_UP:
            if (e.a > 0xFF) std::abort();
            break;
        case HeadlessEvent::PAD:
            if (e.a > 1) std::abort();
            break;
        default:
            break;
        }
        if (e.frame < last) std::abort();
        last = e.frame;
    }
    play(events, false);
    play(events, true);
    return 0;
}
