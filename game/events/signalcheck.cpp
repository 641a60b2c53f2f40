#include "game/events/signalcheck.h"

#include <unordered_set>
#include <vector>

#include "game/core/levelfile.h"
#include "game/events/commands.h"

namespace {

// Streams walked per level before the walk gives up as a fault (a level holds a few hundred).
constexpr uint32_t kMaxCommandsWalked = 1u << 20;

class Walker {
  public:
    Walker(Addr32 image, uint32_t bytes) : image_(image), bytes_(bytes) {}

    bool in(Addr32 a, uint32_t size) const {
        return a >= image_ && uint64_t(a) + size <= uint64_t(image_) + bytes_;
    }
    bool word(Addr32 a) const { return a % 4 == 0 && in(a, 4); }
    uint32_t rd(Addr32 a) const { return rd32(ptr32<uint8_t>(a, 4)); }

    // A Signal record: its run flag, then its stream.
    void signal(Addr32 s) {
        if (s == 0) return;
        if (!word(s) || !in(s, 8)) {
            fault_ = "a signal lies outside the image";
            return;
        }
        stream(s + 4);
    }
    void stream(Addr32 s) {
        if (!seen_.insert(s).second) return;
        pending_.push_back(s);
    }

    const char* run() {
        while (fault_ == nullptr && !pending_.empty()) {
            const Addr32 s = pending_.back();
            pending_.pop_back();
            walk(s);
        }
        return fault_;
    }

    const char* fault_ = nullptr;

  private:
    void walk(Addr32 at) {
        for (;;) {
            if (++walked_ > kMaxCommandsWalked) {
                fault_ = "the signal streams are too long";
                return;
            }
            if (!word(at)) {
                fault_ = "a signal stream runs off the image";
                return;
            }
            const uint32_t row = rd(at) & 0x7FFFFFFFu;
            if (row >= kEventCommandCount) {
                fault_ = "a signal stream names a command past the table";
                return;
            }
            const uint32_t argc = eventCommandArgc(row);
            if (!in(at, 4 + 4 * argc)) {
                fault_ = "a signal stream runs off the image";
                return;
            }
            auto arg = [&](uint32_t k) { return rd(at + 4 * k); };
            switch (row) {
            case EV_GOTO:
            case EV_GOSUB:
                if (arg(1) == 0) {
                    fault_ = "a signal stream jumps to no stream";
                    return;
                }
                stream(arg(1));
                break;
            case EV_CALL_SIGNAL:
                signal(arg(1));
                break;
            case EV_LOGIC_TRUE:
            case EV_LOGIC_FALSE:
            case EV_LOGIC_TRUE_ELSE:
            case EV_LOGIC_FALSE_ELSE:
            case EV_INTRO_ACTIVE:
                if (arg(2) != 0) stream(arg(2));
                break;
            case EV_SET_Z_SIGNAL:
                signal(arg(2));
                signal(arg(3));
                break;
            case EV_DSIGNAL:
                signal(arg(2));
                break;
            default:
                break;
            }
            // A stream ends at end or goto; after a timer the rest of the stream runs later.
            if (row == EV_END || row == EV_GOTO) return;
            at += 4 + 4 * argc;
        }
    }

    Addr32 image_;
    uint32_t bytes_;
    uint32_t walked_ = 0;
    std::unordered_set<Addr32> seen_;
    std::vector<Addr32> pending_;
};

} // namespace

const char* signalsValidate(const LevelHeader* level, Addr32 image, uint32_t bytes) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(level);
    Walker w(image, bytes);
    w.signal(rd32(h + lvh::kStartSignal));
    for (uint32_t i = 1; i <= 3; ++i)
        w.signal(rd32(h + lvh::kHintSignals + 4 * i));
    for (uint32_t k = 0; k < 3; ++k)
        w.signal(rd32(h + lvh::kTierSignals + 4 * k));
    const uint32_t placements = rd32(h + lvh::kPlacementCount);
    const Addr32 array = rd32(h + lvh::kPlacements);
    if (placements != 0 && (!w.in(array, 0) || uint64_t(placements) * 48 > uint64_t(image) + bytes - array))
        return "the placements lie outside the image";
    for (uint32_t i = 0; i < placements && w.fault_ == nullptr; ++i)
        w.signal(rd32(ptr32<uint8_t>(array + 48 * i, 48) + 44));
    if (const char* f = w.run()) return f;

    // The value list: pairs inside the image up to the one with a null address, each address a word of
    // the image.
    const Addr32 list = rd32(h + lvh::kValueList);
    for (Addr32 pair = list; list != 0; pair += 8) {
        if (!w.word(pair) || !w.in(pair, 8)) return "the value list runs off the image";
        const Addr32 address = w.rd(pair);
        if (address == 0) break;
        if (!w.word(address)) return "the value list names a word outside the image";
    }
    return nullptr;
}
