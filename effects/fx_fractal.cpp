/*
 * Renders a Mandelbrot zoom towards a fixed point. Each render shrinks the global fractalView by
 * 0.85, sets the point of pixel (0, 0) and the per-pixel steps, rebuilds the palette and colours
 * each pixel by its escape count. The view is shared global state that render changes, so every
 * call zooms further, and all FX_Fractal objects share one zoom depth.
 */
#include "effects/fx_fractal.h"

FractalView fractalView;
uint32_t fractalPalette[256];

namespace {

constexpr double kCentreX = -0.735245001047738;
constexpr double kCentreY = -0.1969452235178;
constexpr int kMaxIterations = 192;

constexpr uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Four ramps; each later one overwrites the entry it shares with the one
// before.
void buildPalette()
{
    for (int i = 0; i <= 63; ++i) {
        const int k = i;
        fractalPalette[i] = rgb(0x22 + 2 * k, 0x33 + 2 * k, 0x77 + 2 * k);
    }
    // Starts at 63, so entry 63 takes this ramp's first colour, 0xA0A07E, over the first ramp's
    // last.
    for (int i = 63; i <= 126; ++i) {
        const int k = i - 63;
        fractalPalette[i] = rgb(0xA0, 0xA0 - 2 * k, 0x7E - k);
    }
    for (int i = 127; i <= 190; ++i) {
        const int k = i - 127;
        fractalPalette[i] = rgb(0xA0 + k, 0x22 + 3 * k, 0x3F + 3 * k);
    }
    for (int i = 191; i <= 254; ++i) {
        const int k = i - 191;
        fractalPalette[i] = rgb(0xDF - 3 * k, 0xDF - 3 * k, 0xFC - 4 * k);
    }
}

} // namespace

int mandelbrotIterations(double cx, double cy)
{
    if (cx >= 4.0) {
        return 0;
    }
    double zx = cx;
    double zy = cy;
    for (int n = 1; n <= kMaxIterations; ++n) {
        const double nx = zx * zx - zy * zy + cx;
        zy = 2.0 * zx * zy + cy;
        zx = nx;
        // Written so that a NaN escapes too.
        if (!(zx * zx + zy * zy < 4.0)) {
            return n;
        }
    }
    return kMaxIterations;
}

FX_Fractal::FX_Fractal(int width, int height) : Effect(width, height) { colour = 0xFFFFFF; }

void FX_Fractal::render()
{
    FractalView& v = fractalView;
    v.halfWidth *= 0.85;
    v.halfHeight *= 0.85;
    v.x0 = kCentreX - v.halfWidth;
    v.y0 = kCentreY - v.halfHeight;
    // With halfWidth negative, dx comes out negative: halfWidth -0.85 gives x0 = centre + 0.85 and
    // dx = -1.7 / width, so columns run from right to left.
    v.dx = ((v.halfWidth + kCentreX) - v.x0) / width;
    v.dy = ((v.halfHeight + kCentreY) - v.y0) / height;
    buildPalette();
    // Column by column, as the view steps were laid out.
    for (int x = 0; x < width; ++x) {
        const double cx = x * v.dx + v.x0;
        for (int y = 0; y < height; ++y) {
            const int n = mandelbrotIterations(cx, y * v.dy + v.y0);
            // A count of 0 comes only from cx >= 4, and such pixels keep what was there.
            if (n != 0) {
                data[y * width + x] = fractalPalette[n];
            }
        }
    }
    // A white dot beside the centre of the frame.
    if (255 < width && 192 < height) {
        data[192 * width + 255] = 0x00FFFFFF;
    }
}
