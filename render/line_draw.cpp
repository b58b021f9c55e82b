#include "render/line_draw.h"

#include <cmath>
#include <utility>

#include "sequencer/truncate.h"

float fracPart(float x) { return x - std::floor(x); }
float reverseFracPart(float x) { return 1.0f - (x - std::floor(x)); }

namespace {

// Where the line's pixels go. Each channel c moves to c + ((k - c) * a >> 8),
// the shift rounding toward minus infinity, so full coverage of white on
// black gives 254; the alpha byte becomes 0 even at coverage 0.
class CoverageTarget {
public:
    CoverageTarget(uint32_t* pixels, int width, int height, uint32_t colour)
        : pixels_(pixels), width_(width), height_(height), red_(static_cast<int>((colour >> 16) & 255u)),
          green_(static_cast<int>((colour >> 8) & 255u)), blue_(static_cast<int>(colour & 255u))
    {
    }

    void blend(int x, int y, int coverage) const
    {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) {
            return;
        }
        uint32_t& p = pixels_[static_cast<long>(y) * width_ + x];
        const int r = mix(static_cast<int>((p >> 16) & 255u), red_, coverage);
        const int g = mix(static_cast<int>((p >> 8) & 255u), green_, coverage);
        const int b = mix(static_cast<int>(p & 255u), blue_, coverage);
        p = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    }

private:
    static int mix(int c, int k, int a) { return c + (((k - c) * a) >> 8); }

    uint32_t* pixels_;
    int width_;
    int height_;
    int red_;
    int green_;
    int blue_;
};

// 255 x f x gap, formed in double precision and truncated.
int coverage(float f, float gap) { return truncToInt(255.0 * static_cast<double>(f) * static_cast<double>(gap)); }

float clampToBuffer(float v, int size)
{
    if (v < 0.0f) {
        return 0.0f;
    }
    if (v >= static_cast<float>(size)) {
        return static_cast<float>(size - 1);
    }
    return v;
}

// The anti-aliased walk along the major axis. `along` and `across` are the
// ends' coordinates on the major and the minor axis; plot(major, minor,
// coverage) receives the pixels in that frame.
template <typename Plot>
void walkLine(float a0, float b0, float a1, float b1, Plot&& plot)
{
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const float g = (b1 - b0) / (a1 - a0);

    const float end0 = std::floor(a0 + 0.5f);
    const float cross0 = b0 + g * (end0 - a0);
    const float gap0 = reverseFracPart(a0 + 0.5f);
    const int major0 = truncToInt(end0);
    const int minor0 = truncToInt(cross0);
    plot(major0, minor0, coverage(reverseFracPart(cross0), gap0));
    plot(major0, minor0 + 1, coverage(fracPart(cross0), gap0));
    float inter = cross0 + g;

    const float end1 = std::floor(a1 + 0.5f);
    const float cross1 = b1 + g * (end1 - a1);
    const float gap1 = 1.0f - fracPart(a1 - 0.5f);
    const int major1 = truncToInt(end1);
    const int minor1 = truncToInt(cross1);
    plot(major1, minor1, coverage(reverseFracPart(cross1), gap1));
    plot(major1, minor1 + 1, coverage(fracPart(cross1), gap1));

    for (int m = major0 + 1; m < major1; ++m) {
        const int n = truncToInt(static_cast<double>(fracPart(inter)) * 255.0);
        const int minor = truncToInt(inter);
        plot(m, minor, 255 - n);
        plot(m, minor + 1, n);
        inter += g;
    }
}

} // namespace

void drawLineAA(uint32_t* pixels, float x0, float y0, float x1, float y1, int width, int height, uint32_t colour)
{
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) {
        return;
    }
    x0 = clampToBuffer(x0, width);
    x1 = clampToBuffer(x1, width);
    y0 = clampToBuffer(y0, height);
    y1 = clampToBuffer(y1, height);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    if (truncToInt(dx) == 0 && truncToInt(dy) == 0) {
        return;
    }
    const CoverageTarget target(pixels, width, height, colour);
    if (std::fabs(dy) < std::fabs(dx)) {
        walkLine(x0, y0, x1, y1, [&](int x, int y, int a) { target.blend(x, y, a); });
    } else {
        walkLine(y0, x0, y1, x1, [&](int y, int x, int a) { target.blend(x, y, a); });
    }
}
