// The 256 x 256 textures that the tunnel and the grid expander wrap around:
// all tile without a seam in both directions.

#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "noise.h"
#include "palette.h"
#include "random.h"

namespace {

constexpr int kSize = 256;
constexpr float kTau = 6.28318530718f;

float smooth(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The tunnel wall. Columns run around the tunnel (the texture repeats four
// times per turn), rows run outwards on a logarithmic scale: rows 8 to 182
// cover the screen, the lower rows the far end. The brightness swells along
// a whole period of rows, so the far end sinks into the dark while the
// texture still tiles.
void writeTunnel(const std::filesystem::path& file)
{
    Canvas c(kSize, kSize, false);
    TileableNoise grain(11), cloud(12);
    Random random(13);
    const int bandH = 16, panelW = 32;
    const int bands = kSize / bandH, panels = kSize / panelW;
    // Per panel: tone (0 brown .. 1 orange) and whether it is a lit panel.
    float tone[bands][panels];
    bool lit[bands][panels];
    for (int b = 0; b < bands; ++b)
        for (int p = 0; p < panels; ++p) {
            tone[b][p] = static_cast<float>(random.uniform());
            lit[b][p] = random.uniform() < 0.12;
        }
    const Palette metal({{0.0f, hex(0x2E1608)}, {0.35f, hex(0x6B3514)}, {0.7f, hex(0xB8591A)}, {1.0f, hex(0xF08A2A)}});
    c.shade([&](int x, int y) {
        float u = x / float(kSize), v = y / float(kSize);
        int band = y / bandH;
        int shift = (band & 1) ? panelW / 2 : 0;
        int px = (x + shift) % kSize;
        int panel = px / panelW;
        int lx = px % panelW, ly = y % bandH;
        float t = tone[band][panel];
        float n = grain.fractal(u, v, 32, 3, 0.6f);
        float cl = cloud.fractal(u, v, 4, 4, 0.55f);
        float base = 0.25f + 0.55f * t + 0.18f * cl + 0.06f * n;
        Rgb col = metal(base);
        // Bevel: the inner edge of each panel catches the light, the outer
        // edge falls into shadow; a dark seam separates the panels.
        float bevel = 1.0f;
        if (ly <= 1) bevel = 1.45f;
        else if (ly >= bandH - 2) bevel = 0.55f;
        if (lx <= 1) bevel *= 1.25f;
        else if (lx >= panelW - 2) bevel *= 0.7f;
        col = scale(col, bevel);
        bool seam = ly == bandH - 1 || lx == panelW - 1;
        if (seam) col = hex(0x1A0C05);
        // Rivets near the panel corners.
        for (int rx : {4, panelW - 5})
            for (int ry : {4, bandH - 5}) {
                float dx = lx - rx, dy = ly - ry;
                float d = dx * dx + dy * dy;
                if (d < 2.3f) col = mix(col, hex(0xFFD9A0), 0.75f - d * 0.25f);
                else if (d < 4.5f && dx + dy > 0) col = scale(col, 0.6f);
            }
        // A few panels glow like lamps.
        if (lit[band][panel] && !seam) {
            float gx = smooth(0.0f, 6.0f, float(lx)) * smooth(0.0f, 6.0f, float(panelW - 1 - lx));
            float gy = smooth(0.0f, 4.0f, float(ly)) * smooth(0.0f, 4.0f, float(bandH - 1 - ly));
            col = mix(col, hex(0xFFD890), 0.6f * gx * gy);
        }
        // Depth fade, periodic in the rows.
        float f = 0.5f - 0.5f * std::cos(kTau * (y - 40) / float(kSize));
        float light = 0.1f + 0.9f * std::pow(f, 0.8f);
        return packPremultiplied(scale(col, light));
    });
    c.writePng(file);
}

// A plasma field: fractal noise folded through sines with whole periods per
// tile, so the result is smooth, busy and seamless.
float plasma(const TileableNoise& n, float u, float v, float twist)
{
    float w = n.fractal(u, v, 2, 5, 0.55f);
    float a = std::sin(kTau * (2 * u + v) + twist * w);
    float b = std::sin(kTau * (u - 2 * v) + twist * 0.7f * w + 1.3f);
    float c = std::sin(kTau * 3 * (u + v) * 0.5f * 2 + 2.0f * w);
    return (a + b + 0.5f * c) / 2.5f;
}

void writePlasma(const std::filesystem::path& file, uint64_t seed, const Palette& palette, float twist,
                 float cycles)
{
    Canvas c(kSize, kSize, false);
    TileableNoise n(seed);
    c.shade([&](int x, int y) {
        float u = x / float(kSize), v = y / float(kSize);
        float p = plasma(n, u, v, twist);
        // Folded rather than wrapped, so the colours never jump.
        float at = std::fabs(0.5f + 0.5f * p * cycles);
        at = std::fmod(at, 2.0f);
        if (at > 1.0f) at = 2.0f - at;
        return packPremultiplied(palette(at));
    });
    c.writePng(file);
}

// Red into yellow: seen through the dot mosaic, so strong steps of
// brightness (dark reds, reds, oranges, yellows) give all four dot sizes.
void writeRedYellow(const std::filesystem::path& file)
{
    const Palette p({{0.0f, hex(0x1A0000)},
                     {0.2f, hex(0x7A0508)},
                     {0.4f, hex(0xE01812)},
                     {0.55f, hex(0xFF6A10)},
                     {0.72f, hex(0xFFC020)},
                     {0.86f, hex(0xFFF27A)},
                     {1.0f, hex(0xFFFFE0)}});
    writePlasma(file, 21, p, 5.0f, 1.4f);
}

// Orange against blue, the two halves of the palette meeting through dark.
void writeOrangeBlue(const std::filesystem::path& file)
{
    const Palette p({{0.0f, hex(0x050A30)},
                     {0.16f, hex(0x1040C0)},
                     {0.3f, hex(0x5AB4FF)},
                     {0.4f, hex(0xD8F0FF)},
                     {0.5f, hex(0x1A1240)},
                     {0.62f, hex(0x8A3A08)},
                     {0.76f, hex(0xFF8A1A)},
                     {0.88f, hex(0xFFD08A)},
                     {1.0f, hex(0x050A30)}},
                    true);
    writePlasma(file, 22, p, 4.0f, 1.0f);
}

// Pale yellow, soft and light.
void writeLightYellow(const std::filesystem::path& file)
{
    const Palette p({{0.0f, hex(0xB89A40)}, {0.4f, hex(0xF2DE8A)}, {0.7f, hex(0xFFF6C8)}, {1.0f, hex(0xFFFFF2)}});
    writePlasma(file, 23, p, 3.0f, 1.0f);
}

// Draws `draw` nine times, shifted by a whole tile each way, so shapes that
// cross an edge come back in on the other side.
template <typename F>
void wrapped(cairo_t* cr, F draw)
{
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            cairo_save(cr);
            cairo_translate(cr, ox * kSize, oy * kSize);
            draw();
            cairo_restore(cr);
        }
}

void rosette(cairo_t* cr, double cx, double cy, double radius, int petals, double turn, Rgb outer, Rgb inner)
{
    cairo_new_path(cr);
    const int steps = 240;
    for (int i = 0; i <= steps; ++i) {
        double a = i * 2 * M_PI / steps;
        double r = radius * (0.62 + 0.38 * std::fabs(std::cos(petals * 0.5 * (a + turn))));
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(g, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(g, 1, outer.r, outer.g, outer.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.1, 0.0, 0.04, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Rose tiles: a floor and ceiling of wine-red tiles with rosettes, and the
// same picture swirled and added over the mosaic, so its ground stays dark.
void writeRose(const std::filesystem::path& file)
{
    Canvas c(kSize, kSize, false);
    TileableNoise n(31);
    const Palette ground({{0.0f, hex(0x1C0410)}, {0.5f, hex(0x3A0A22)}, {1.0f, hex(0x5A1636)}});
    c.shade([&](int x, int y) {
        float u = x / float(kSize), v = y / float(kSize);
        float g = 0.5f + 0.5f * n.fractal(u, v, 8, 4, 0.5f);
        // Tile joints every 64 texels.
        int jx = x % 64, jy = y % 64;
        Rgb col = ground(g);
        if (jx == 0 || jy == 0) col = hex(0x8C3A5C);
        else if (jx == 1 || jy == 1) col = hex(0x120208);
        return packPremultiplied(col);
    });
    cairo_t* cr = c.cr();
    wrapped(cr, [&] {
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                double cx = tx * 64 + 32.5, cy = ty * 64 + 32.5;
                bool big = ((tx + ty) & 1) == 0;
                if (big) rosette(cr, cx, cy, 26, 8, 0.0, hex(0xD0306E), hex(0xFFD8E8));
                else rosette(cr, cx, cy, 14, 5, 0.3, hex(0x9A2050), hex(0xFF9CC0));
            }
        // Small diamonds where four tiles meet.
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                double cx = tx * 64 + 0.5, cy = ty * 64 + 0.5;
                cairo_new_path(cr);
                cairo_move_to(cr, cx, cy - 6);
                cairo_line_to(cr, cx + 6, cy);
                cairo_line_to(cr, cx, cy + 6);
                cairo_line_to(cr, cx - 6, cy);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, 1.0, 0.62, 0.78);
                cairo_fill(cr);
            }
    });
    c.writePng(file);
}

} // namespace

void addTextureJobs(AssetJobs& jobs)
{
    jobs.push_back({"data/tunnel_orngbrwn.png", writeTunnel});
    jobs.push_back({"data/texture_redyell.png", writeRedYellow});
    jobs.push_back({"data/texture_orngblue.png", writeOrangeBlue});
    jobs.push_back({"data/texture_lghtyell.png", writeLightYellow});
    jobs.push_back({"data/texture_rose.png", writeRose});
}
