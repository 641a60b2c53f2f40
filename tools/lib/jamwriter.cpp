/*
 * Encodes movie frames as LZ payloads and appends them, with their palettes, to a stream of
 * chunks. A frame goes to one of the encoders, which hands greedy() candidate sources found near
 * the position or through hash chains; greedy() turns the longest matches and single bytes into
 * payload items, and the result is written behind a four-word chunk header. Two frame buffers
 * alternate with a step count, so a delta frame is matched against the pixels of the step before.
 * The sample functions draw a predictable picture and run it through the three methods in turn.
 */
#include "tools/lib/jamwriter.h"

#include <algorithm>
#include <stdexcept>

#include "game/audio/movie.h"

// Must run before the item's own bytes are written, because the first item of a group reserves the
// flag word in front of them. Bit i of that little-endian word is set when item i is a literal and
// stays clear for a copy.
void JamLzPayload::item(bool literal, uint32_t produces) {
    if (itemsLeft_ == 0) {
        flagAt_ = w_.size();
        w_.u32(0);
        // A hand-made payload may already run past the length: its group still holds its one item.
        itemsLeft_ = produced_ < length_ ? std::min(jam::kGroupItems, length_ - produced_) : 1;
        itemIndex_ = 0;
    }
    if (literal) {
        uint32_t flags = uint32_t(w_.bytes()[flagAt_]) | uint32_t(w_.bytes()[flagAt_ + 1]) << 8 |
                         uint32_t(w_.bytes()[flagAt_ + 2]) << 16 | uint32_t(w_.bytes()[flagAt_ + 3]) << 24;
        w_.put32(flagAt_, flags | 1u << itemIndex_);
    }
    ++itemIndex_;
    --itemsLeft_;
    produced_ += produces;
}

void JamLzPayload::literal(uint8_t b) {
    item(true, 1);
    w_.u8(b);
}

// The top five bits hold the length less 3, the low eleven the offset: 34 bytes at field 5 give 31
// << 11 | 5 = 0xF805. A length outside 3..34 does not fit those five bits.
void JamLzPayload::copy(uint32_t bytes, uint32_t field) {
    item(false, bytes);
    w_.u16(uint16_t((bytes - jam::kMinCopy) << 11 | (field & 0x7FF)));
}

namespace {

// The shift by 18 leaves 14 bits, matching the 1 << 14 heads in Chains. Different strings may
// share a hash; matchLength compares the real bytes afterwards.
uint32_t hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> 18;
}

uint32_t matchLength(const uint8_t* a, const uint8_t* b, uint32_t most) {
    uint32_t n = 0;
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

// Greedy LZ: at each position the longest of a few candidate sources, else a literal. `candidates`
// gives source positions (in `src`) for output position pos, already within the method's reach.
template <typename Candidates>
std::vector<uint8_t> greedy(const std::vector<uint8_t>& frame, const uint8_t* src, Candidates candidates,
                            uint32_t (*field)(uint32_t from, uint32_t pos)) {
    const uint32_t length = uint32_t(frame.size());
    JamLzPayload out(length);
    uint32_t pos = 0;
    while (pos < length) {
        const uint32_t most = std::min(jam::kMaxCopy, length - pos);
        uint32_t bestLen = 0, bestFrom = 0;
        candidates(pos, most, [&](uint32_t from) {
            const uint32_t n = matchLength(frame.data() + pos, src + from, most);
            // Strictly longer, so among equal matches the first candidate tried wins.
            if (n > bestLen) bestLen = n, bestFrom = from;
        });
        // A copy takes two bytes and a literal one, so a shorter match would save nothing, and the
        // token could not express its length.
        if (bestLen >= jam::kMinCopy) {
            out.copy(bestLen, field(bestFrom, pos));
            pos += bestLen;
        } else {
            out.literal(frame[pos++]);
        }
    }
    return out.bytes();
}

} // namespace

namespace {

// Hash chains over a source's 3-byte strings: insert positions in order, walk the most recent first.
class Chains {
  public:
    explicit Chains(const std::vector<uint8_t>& src) : src_(src), next_(src.size(), -1), head_(1 << 14, -1) {}
    // Adds every position up to `last` (inclusive) that starts 3 bytes.
    void insertUpTo(int64_t last) {
        // inserted_ only moves forward: a smaller or negative `last` adds nothing, and a position
        // enters its chain once, in rising order.
        for (; inserted_ <= last && inserted_ + 3 <= int64_t(src_.size()); ++inserted_) {
            int64_t& h = head_[hash3(src_.data() + inserted_)];
            next_[size_t(inserted_)] = h;
            h = inserted_;
        }
    }
    template <typename F> void walk(const uint8_t* at, int64_t lowest, F&& f) const {
        int64_t p = head_[hash3(at)];
        // Positions fall along a chain, so the first one below `lowest` ends the walk. The limit
        // of 24 steps bounds the time spent on long runs of equal bytes.
        for (int depth = 0; p >= lowest && p >= 0 && depth < 24; ++depth, p = next_[size_t(p)])
            f(p);
    }

  private:
    const std::vector<uint8_t>& src_;
    std::vector<int64_t> next_, head_;
    int64_t inserted_ = 0;
};

} // namespace

std::vector<uint8_t> jamEncodeDelta(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& prev) {
    if (prev.size() < frame.size()) throw std::invalid_argument("previous frame smaller than the frame");
    const int64_t length = int64_t(frame.size());
    Chains chains(prev);
    auto candidates = [&](uint32_t pos, uint32_t most, auto&& tryFrom) {
        // The window is what the biased field can express: from = lo gives 0 and from = hi gives 2
        // * kDeltaBias - 1.
        const int64_t lo = int64_t(pos) - jam::kDeltaBias, hi = int64_t(pos) + jam::kDeltaBias - 1;
        auto within = [&](int64_t from) {
            if (from >= 0 && from >= lo && from <= hi && from + most <= length) tryFrom(uint32_t(from));
        };
        // The chain walk begins at the newest position, well ahead of pos, and may use up its
        // steps there, so the nearest offsets are tried directly.
        for (int64_t d = -8; d <= 8; ++d)
            within(pos + d);
        chains.insertUpTo(hi);
        if (pos + 3 <= length) chains.walk(frame.data() + pos, lo, within);
    };
    return greedy(frame, prev.data(), candidates, [](uint32_t from, uint32_t pos) {
        return uint32_t(int64_t(from) - pos + jam::kDeltaBias);
    });
}

std::vector<uint8_t> jamEncodeSelf(const std::vector<uint8_t>& frame) {
    const int64_t length = int64_t(frame.size());
    Chains chains(frame);
    auto candidates = [&](uint32_t pos, uint32_t, auto&& tryFrom) {
        // At pos 40 the newest source is 6, whose longest copy ends at 39. The first 34 bytes of a
        // frame have no source and become literals.
        chains.insertUpTo(int64_t(pos) - int64_t(jam::kMaxCopy)); // 34 back: no overlap
        if (pos + 3 > length) return;
        chains.walk(frame.data() + pos, int64_t(pos) - jam::kSelfBias,
                    [&](int64_t from) { tryFrom(uint32_t(from)); });
    };
    return greedy(frame, frame.data(), candidates,
                  [](uint32_t from, uint32_t pos) { return uint32_t(int64_t(from) - pos + jam::kSelfBias); });
}

JamWriter::JamWriter(uint32_t width, uint32_t height) : width_(width), height_(height) {
    w_.u32(0);
    w_.u32(width);
    w_.u32(height);
    w_.u32(0);
    // Zeroed buffers mean that a delta frame written first is matched against an all-zero picture.
    buffers_[0].assign(size_t(width) * height, 0);
    buffers_[1].assign(size_t(width) * height, 0);
}

void JamWriter::chunk(uint32_t type, uint32_t method, uint32_t size, uint32_t length,
                      const std::vector<uint8_t>& payload) {
    w_.u32(type);
    w_.u32(method);
    w_.u32(size);
    w_.u32(length);
    w_.raw(payload.data(), payload.size());
    // A palette leaves the buffers' roles alone; any other chunk swaps them, even one written by
    // hand that stores no pixels.
    if (type != jam::kChunkPalette) ++steps_;
}

void JamWriter::palette(const std::vector<uint8_t>& rgb) {
    chunk(jam::kChunkPalette, 0, uint32_t(rgb.size()), rgb);
}

// A method number other than delta or self stores the pixels unchanged under that number. If 64
// pixels find no match, they take 64 literals and two flag words, 72 bytes, and so fall back to
// raw.
void JamWriter::frame(uint32_t method, const std::vector<uint8_t>& pixels) {
    if (pixels.size() != size_t(width_) * height_) throw std::invalid_argument("frame is not width x height");
    std::vector<uint8_t> payload;
    if (method == jam::kMethodDelta)
        payload = jamEncodeDelta(pixels, previousFrame());
    else if (method == jam::kMethodSelf)
        payload = jamEncodeSelf(pixels);
    else
        payload = pixels;
    // A payload larger than a frame does not fit the player's chunk buffer: such frames go raw.
    if (payload.size() > pixels.size()) method = jam::kMethodRaw, payload = pixels;
    // Stored before chunk() advances steps_: at step 0 the pixels go to buffer 0, which
    // previousFrame() then returns at step 1.
    buffers_[steps_ & 1] = pixels;
    chunk(jam::kChunkFrame, method, uint32_t(pixels.size()), payload);
}

std::vector<uint8_t> jamSamplePicture(uint32_t width, uint32_t height, uint32_t frame) {
    // Diagonal bands drifting right, with a square moving down over them.
    std::vector<uint8_t> p(size_t(width) * height);
    // height must not be zero, as it is a divisor here. With height 40 the side is 10, and at
    // frame 12 top is 36, so the lower edge cuts the square to four rows.
    const uint32_t side = std::max(4u, height / 4), top = (frame * 3) % height, left = width / 3;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Bands use 0..199 and the square 247..250, so they never share a value. A band pixel
            // equals the one two to its right in the frame before, which gives the delta encoder
            // matches at offset +2.
            const bool square = x >= left && x < left + side && y >= top && y < top + side;
            p[size_t(y) * width + x] =
                square ? uint8_t(250 - frame % 4) : uint8_t((x + y + 2 * frame) / 8 % 200);
        }
    return p;
}

std::vector<uint8_t> jamSampleMovie(uint32_t width, uint32_t height, uint32_t frames) {
    JamWriter w(width, height);
    std::vector<uint8_t> rgb(jam::kPaletteBytes);
    for (uint32_t i = 0; i < jam::kPaletteBytes; ++i)
        rgb[i] = uint8_t(i * 5 / 3);
    for (uint32_t k = 0; k < frames; ++k) {
        // With a single frame both tests name k = 0, so just one palette is written. Reversing
        // after the write makes the second palette differ from the first.
        if (k == 0 || k == frames / 2) {
            w.palette(rgb);
            std::reverse(rgb.begin(), rgb.end());
        }
        const uint32_t methods[] = {jam::kMethodRaw, jam::kMethodDelta, jam::kMethodSelf};
        w.frame(methods[k % 3], jamSamplePicture(width, height, k));
    }
    return w.file();
}
