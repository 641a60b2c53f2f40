// A rectangle of the 512 x 384 screen in pixels, [x0, x1) x [y0, y1), grown point by point: what the
// demo's screen tests measure the lines and pictures of a frame with.
#pragma once

#include <algorithm>
#include <ostream>

inline constexpr int kScreenWidth = 512, kScreenHeight = 384;

struct ScreenBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(int x, int y) {
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    void add(const ScreenBox& b) {
        if (b.empty) return;
        add(b.x0, b.y0);
        add(b.x1, b.y1);
    }
    bool overlaps(const ScreenBox& b) const {
        return !empty && !b.empty && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
    }
    // A pixel of room at least between the two.
    bool clearOf(const ScreenBox& b) const {
        return empty || b.empty || x1 < b.x0 || b.x1 < x0 || y1 < b.y0 || b.y1 < y0;
    }
    bool onScreen() const { return x0 >= 0 && y0 >= 0 && x1 <= kScreenWidth && y1 <= kScreenHeight; }
    int middleY() const { return (y0 + y1) / 2; }
};

inline std::ostream& operator<<(std::ostream& os, const ScreenBox& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}
