#include "render/line_clip.h"

#include <cstdint>
#include <utility>

#include "render/render_frame.h"

namespace {

constexpr int kLastColumn = 511;
constexpr int kLastRow = 383;

template <typename T>
int outcodeOf(T x, T y)
{
    int code = 0;
    if (x < 0) {
        code |= kOutLeft;
    }
    if (x > kLastColumn) {
        code |= kOutRight;
    }
    if (y > kLastRow) {
        code |= kOutBelow;
    }
    if (y < 0) {
        code |= kOutAbove;
    }
    return code;
}

// (a1 - a0) * b / (c1 - c0) for the integer clipper: the product in 64 bits
// (the differences of two ints and an int fit), the division toward zero.
// The moved end lies between the two ends, so the result fits an int again.
int64_t scaledInt(int a0, int a1, int64_t b, int c0, int c1)
{
    return (static_cast<int64_t>(a1) - a0) * b / (static_cast<int64_t>(c1) - c0);
}

// Moves end 0 of the segment onto the window edge named by its outcode.
void moveOntoEdge(int code, int& x0, int& y0, int x1, int y1)
{
    if (code & kOutAbove) {
        x0 = static_cast<int>(x0 - scaledInt(x0, x1, y0, y0, y1));
        y0 = 0;
    } else if (code & kOutBelow) {
        x0 = static_cast<int>(x0 + scaledInt(x0, x1, kLastRow - static_cast<int64_t>(y0), y0, y1));
        y0 = kLastRow;
    } else if (code & kOutLeft) {
        y0 = static_cast<int>(y0 - scaledInt(y0, y1, x0, x0, x1));
        x0 = 0;
    } else {
        y0 = static_cast<int>(y0 + scaledInt(y0, y1, kLastColumn - static_cast<int64_t>(x0), x0, x1));
        x0 = kLastColumn;
    }
}

void moveOntoEdge(int code, float& x0, float& y0, float x1, float y1)
{
    if (code & kOutAbove) {
        x0 = x0 - (x1 - x0) * y0 / (y1 - y0);
        y0 = 0.0f;
    } else if (code & kOutBelow) {
        x0 = x0 + (x1 - x0) * (kLastRow - y0) / (y1 - y0);
        y0 = kLastRow;
    } else if (code & kOutLeft) {
        y0 = y0 - (y1 - y0) * x0 / (x1 - x0);
        x0 = 0.0f;
    } else {
        y0 = y0 + (y1 - y0) * (kLastColumn - x0) / (x1 - x0);
        x0 = kLastColumn;
    }
}

// Each pass puts one outside end on a window edge, clearing one of its bits
// for good, so eight passes settle any segment; the bound only guards
// against a pass that does not.
template <typename T>
int clipLine(T& x0, T& y0, T& x1, T& y1)
{
    for (int pass = 0; pass < 16; ++pass) {
        int c0 = outcodeOf(x0, y0);
        int c1 = outcodeOf(x1, y1);
        if ((c0 & c1) != 0) {
            return 0;
        }
        if ((c0 | c1) == 0) {
            return 1;
        }
        if (c0 == 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(c0, c1);
        }
        moveOntoEdge(c0, x0, y0, x1, y1);
    }
    return 0;
}

} // namespace

int outcodeInt(int x, int y) { return outcodeOf(x, y); }
int outcodeFloat(float x, float y) { return outcodeOf(x, y); }
int insideInt(int x, int y) { return (x >= 0 && x < kRenderWidth && y >= 0 && y < kRenderHeight) ? 1 : 0; }
int insideFloat(float x, float y) { return (x >= 0.0f && x <= 511.0f && y >= 0.0f && y <= 383.0f) ? 1 : 0; }

int clipLineInt(int& x0, int& y0, int& x1, int& y1) { return clipLine(x0, y0, x1, y1); }
int clipLineFloat(float& x0, float& y0, float& x1, float& y1) { return clipLine(x0, y0, x1, y1); }
