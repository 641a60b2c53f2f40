#include "platform/headless/headless.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/sound/soundoutput.h"

namespace {

struct KindName {
    const char* name;
    HeadlessEvent::Kind kind;
    int operands;
};

constexpr KindName kKinds[] = {
    {"keydown", HeadlessEvent::KEY_DOWN, 1},
    {"keyup", HeadlessEvent::KEY_UP, 1},
    {"pad", HeadlessEvent::PAD, 2},
    {"focus-lost", HeadlessEvent::FOCUS_LOST, 0},
    {"focus-gained", HeadlessEvent::FOCUS_GAINED, 0},
    {"close", HeadlessEvent::CLOSE, 0},
};

// A letter alone (its key code), a decimal number, or a hexadecimal one after "0x"; every
// character of the word counts (a zero byte or other stray character inside it makes it no number).
bool parseNumber(const std::string& word, uint32_t& out) {
    if (word.size() == 1 && ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'))) {
        out = uint32_t(word[0] >= 'a' ? word[0] - 'a' + 'A' : word[0]);
        return true;
    }
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const size_t first = hex ? 2 : 0;
    if (word.size() <= first) return false;
    uint64_t n = 0;
    for (size_t i = first; i < word.size(); ++i) {
        const char c = word[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = uint32_t(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = uint32_t(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = uint32_t(c - 'A' + 10);
        } else {
            return false;
        }
        n = n * (hex ? 16 : 10) + digit;
        if (n > 0xFFFFFFFFull) return false;
    }
    out = uint32_t(n);
    return true;
}

// Joystick buttons 1..10 and the pad bits they give, the inverse of the game's button mapping.
constexpr uint32_t kButtonPadBits[10] = {0x20, 0x80, 0x40, 0x10, 0x100, 0x200, 0x400, 0x800, 0x8000, 0x4000};
constexpr uint32_t kAxisMax = 65535, kAxisCentre = 32767;

HeadlessBackend* gSoundClock = nullptr;

void soundPolledIdle() {
    if (gSoundClock != nullptr) gSoundClock->advanceClock(1);
}

} // namespace

bool headlessParseScript(const std::string& text, std::vector<HeadlessEvent>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    uint32_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string frameWord, kindWord;
        if (!(words >> frameWord)) continue;
        auto fail = [&](const char* what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (frameWord == "level") {
            // The frames after it count from its level's first frame: they start again from 0.
            HeadlessEvent e{};
            e.kind = HeadlessEvent::LEVEL;
            std::string extra;
            if (!(words >> e.level)) return fail("a level line needs a level name");
            if (words >> extra) return fail("too many operands");
            if (e.level.size() > kHeadlessLevelNameMax) return fail("level name longer than 31 characters");
            for (const char c : e.level) {
                if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
                    return fail("a level name holds letters, digits and '_' only");
            }
            lastFrame = 0;
            out.push_back(std::move(e));
            continue;
        }
        HeadlessEvent e{};
        if (!parseNumber(frameWord, e.frame) || !(words >> kindWord))
            return fail("expected a frame and an event");
        if (e.frame < lastFrame) return fail("frames must not go backwards");
        const KindName* kind = nullptr;
        for (const KindName& k : kKinds) {
            if (kindWord == k.name) kind = &k;
        }
        if (kind == nullptr) return fail("unknown event");
        e.kind = kind->kind;
        std::string operand;
        uint32_t* targets[2] = {&e.a, &e.b};
        for (int i = 0; i < kind->operands; ++i) {
            if (!(words >> operand) || !parseNumber(operand, *targets[i])) return fail("bad operand");
        }
        if (words >> operand) return fail("too many operands");
        if ((e.kind == HeadlessEvent::KEY_DOWN || e.kind == HeadlessEvent::KEY_UP) && e.a > 0xFF)
            return fail("key code above 255");
        if (e.kind == HeadlessEvent::PAD && e.a > 1) return fail("player must be 0 or 1");
        lastFrame = e.frame;
        out.push_back(e);
    }
    return true;
}

HeadlessBackend::HeadlessBackend(std::vector<HeadlessEvent> events, uint32_t startTick)
    : events_(std::move(events)), now_(startTick) {
    for (const HeadlessEvent& e : events_) {
        // Any pad line plugs in joystick 0 as well (from the start, so that scripts written when the game
        // read joystick 1 only beside joystick 0 play as they did).
        if (e.kind == HeadlessEvent::PAD) hasJoystick_[0] = hasJoystick_[e.a] = true;
    }
}

HeadlessBackend::~HeadlessBackend() {
    if (gSoundClock == this) {
        gSoundClock = nullptr;
        soundSetIdleHook(nullptr);
    }
}

void HeadlessBackend::advanceClock(uint32_t ms) {
    now_ += ms;
    if (gSoundClock == this) soundOutputClock(now_);
}

void HeadlessBackend::attachSound() {
    gSoundClock = this;
    soundSetIdleHook(soundPolledIdle);
}

bool HeadlessBackend::createWindow(const char*) {
    touch();
    if (frameLimit_ == 0) queue_.push_back({WM_CLOSE, 0, 0});
    return true;
}

void HeadlessBackend::destroyWindow() {
    touch();
}
void HeadlessBackend::bringWindowToTop() {
    touch();
    minimised_ = false;
}
void HeadlessBackend::minimiseWindow() {
    touch();
    minimised_ = true;
}
void HeadlessBackend::showCursor(bool show) {
    touch();
    cursorShown_ = show;
}

bool HeadlessBackend::peekMessage(SysMessage& out) {
    touch();
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.erase(queue_.begin());
    return true;
}

void HeadlessBackend::deliver(const HeadlessEvent& e) {
    switch (e.kind) {
    case HeadlessEvent::KEY_DOWN:
        queue_.push_back({WM_KEYDOWN, e.a, 0});
        break;
    case HeadlessEvent::KEY_UP:
        queue_.push_back({WM_KEYUP, e.a, 0});
        break;
    case HeadlessEvent::PAD:
        padBits_[e.a] = e.b;
        break;
    case HeadlessEvent::FOCUS_LOST:
        queue_.push_back({WM_KILLFOCUS, 0, 0});
        break;
    case HeadlessEvent::FOCUS_GAINED:
        queue_.push_back({WM_SETFOCUS, 0, 0});
        break;
    case HeadlessEvent::CLOSE:
        queue_.push_back({WM_CLOSE, 0, 0});
        break;
    case HeadlessEvent::LEVEL:
        // A level line is no message: levelBegins steps past it when its level starts.
        break;
    }
}

void HeadlessBackend::waitMessage() {
    touch();
    while (queue_.empty()) {
        // A script waiting for its level cannot go on while the program waits for a message.
        if (next_ >= events_.size() || waitingForLevel()) {
            queue_.push_back({WM_SETFOCUS, 0, 0});
            queue_.push_back({WM_CLOSE, 0, 0});
            return;
        }
        deliver(events_[next_++]);
    }
}

void HeadlessBackend::messageBox(const char* text, const char* caption) {
    touch();
    SysBackend::messageBox(text, caption);
}

uint32_t HeadlessBackend::tickCount() {
    if (polling_) now_ += 1;
    polling_ = true;
    if (gSoundClock == this) soundOutputClock(now_);
    return now_;
}

bool HeadlessBackend::nextDue(uint32_t frame) const {
    if (next_ >= events_.size() || waitingForLevel()) return false;
    return frame >= base_ && events_[next_].frame <= frame - base_;
}

void HeadlessBackend::frameEvents(uint32_t frame) {
    while (nextDue(frame))
        deliver(events_[next_++]);
    if (frameLimit_ > 0 && int64_t(frame) == frameLimit_ - 1) queue_.push_back({WM_CLOSE, 0, 0});
}

void HeadlessBackend::gameFrameBegins() {
    touch();
    if (!countGameFrames_) return;
    frameEvents(gameFrames_++);
    gameFramePending_ = true;
    waitPolls_ = 0;
}

bool HeadlessBackend::appendEvents(const std::vector<HeadlessEvent>& more, uint32_t from) {
    const auto isLevel = [](const HeadlessEvent& e) { return e.kind == HeadlessEvent::LEVEL; };
    if (from < base_ || std::any_of(events_.begin() + std::ptrdiff_t(next_), events_.end(), isLevel) ||
        std::any_of(more.begin(), more.end(), isLevel))
        return false;
    for (HeadlessEvent e : more) {
        if (e.kind == HeadlessEvent::PAD) hasJoystick_[0] = hasJoystick_[e.a] = true;
        e.frame += from - base_;
        events_.push_back(e);
    }
    std::stable_sort(events_.begin() + std::ptrdiff_t(next_), events_.end(),
                     [](const HeadlessEvent& a, const HeadlessEvent& b) { return a.frame < b.frame; });
    return true;
}

void HeadlessBackend::levelBegins(const char* name) {
    touch();
    if (name == nullptr) return;
    size_t marker = next_;
    while (marker < events_.size() && events_[marker].kind != HeadlessEvent::LEVEL)
        ++marker;
    if (marker == events_.size()) return;
    const std::string& want = events_[marker].level;
    if (want.size() != std::strlen(name)) return;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(want[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return;
    }
    // The level the script waits for has begun: what the script meant to happen before it happens now.
    while (next_ < marker)
        deliver(events_[next_++]);
    // Its first frame is the next to begin (or, counting polls, the next poll).
    base_ = countGameFrames_ ? gameFrames_ : framesPolled_;
    ++next_;
}

void HeadlessBackend::inputFrame() {
    touch();
    const uint32_t poll = framesPolled_++;
    if (!countGameFrames_) {
        frameEvents(poll);
    } else if (!gameFramePending_ && gameFrames_ > 0) {
        // A poll between game frames: the next frame's events, without counting toward the limit.
        const size_t before = next_;
        while (nextDue(gameFrames_))
            deliver(events_[next_++]);
        // Polled again and again with no frame between, the game waits for a key (the hint screen):
        // the next event comes at once, whatever its frame; at a level line (no level begins while the
        // game waits), a close, and past the end of the script too unless told to go on waiting.
        if (next_ == before && ++waitPolls_ >= kWaitPolls) {
            waitPolls_ = 0;
            if (next_ < events_.size() && !waitingForLevel()) {
                deliver(events_[next_++]);
            } else if (closeWaitsPastEnd_ || next_ < events_.size()) {
                queue_.push_back({WM_CLOSE, 0, 0});
            }
        }
    }
    gameFramePending_ = false;
    // The events reach the window procedure before this frame's input is read.
    SysMessage msg;
    while (peekMessage(msg))
        sysDispatchMessage(msg);
}

uint32_t HeadlessBackend::joyGetPos(uint32_t id, SysJoyInfo& out) {
    touch();
    if (id > 1 || !hasJoystick_[id]) return JOYERR_UNPLUGGED;
    const uint32_t bits = padBits_[id];
    out.x = (bits & 0x4) ? 0 : (bits & 0x8) ? kAxisMax : kAxisCentre;
    out.y = (bits & 0x1) ? 0 : (bits & 0x2) ? kAxisMax : kAxisCentre;
    out.buttons = 0;
    for (int i = 0; i < 10; ++i) {
        if (bits & kButtonPadBits[i]) out.buttons |= 1u << i;
    }
    return JOYERR_NOERROR;
}

uint32_t HeadlessBackend::joyGetCaps(uint32_t id, SysJoyCaps& out) {
    touch();
    if (id > 1 || !hasJoystick_[id]) return JOYERR_UNPLUGGED;
    out = {0, kAxisMax, 0, kAxisMax};
    return JOYERR_NOERROR;
}
