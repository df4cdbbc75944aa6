/*
 * Plain value types for pixel positions and areas; a rectangle's edges are not kept in order, and
 * an inverted one counts as empty.
 */
#pragma once

#include <algorithm>
#include <ostream>

namespace e2e {

struct Point {
    int X = 0, Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct ScreenSize {
    int Width = 0, Height = 0;
};

// A rectangle in root-window pixels; Right and Bottom are outside.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(Point p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool Contains(const Rect& inner) const {
        // An empty inner rectangle is contained wherever it lies, even in an empty one.
        return inner.Empty() ||
               (inner.Left >= Left && inner.Right <= Right && inner.Top >= Top && inner.Bottom <= Bottom);
    }
    Rect Intersection(const Rect& other) const {
        // Rectangles that do not meet give inverted edges: [0..10) and [20..30) make [20..10),
        // whose Width() is -10, so ask Empty() before using the size.
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
        return out << "[" << r.Left << ".." << r.Right << ") x [" << r.Top << ".." << r.Bottom << ")";
    }
};

}  // namespace e2e
