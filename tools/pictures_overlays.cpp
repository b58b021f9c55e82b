// Overlays composited by their alpha over the scenes: four title and credit
// cards faded in and out over the opening scenes, and the monitor frame with
// scan lines that lies over every frame of the demo.
//
// The blend gives each pixel the weight of its alpha once the card is fully
// faded in, and less while fading (low alpha shows up last), so soft shadows
// and glows appear a moment after the letters.

#include <algorithm>
#include <cmath>
#include <functional>

#include "asset_job.h"
#include "canvas.h"
#include "tv_frame.h"

namespace {

constexpr int kW = 512, kH = 384;

// A soft dark shadow of the current path, then the path filled: shadows are
// drawn into a separate layer that is blurred.
void softShadow(Canvas& c, const std::function<void(cairo_t*)>& path, double alpha, int radius, double dx,
                double dy)
{
    Canvas layer(kW, kH, true);
    cairo_t* lc = layer.cr();
    cairo_translate(lc, dx, dy);
    path(lc);
    cairo_set_source_rgba(lc, 0, 0, 0, alpha);
    cairo_fill(lc);
    blurSurface(layer.surface(), radius);
    cairo_set_source_surface(c.cr(), layer.surface(), 0, 0);
    cairo_paint(c.cr());
}

void glow(Canvas& c, const std::function<void(cairo_t*)>& path, Rgb colour, double alpha, int radius)
{
    Canvas layer(kW, kH, true);
    cairo_t* lc = layer.cr();
    path(lc);
    cairo_set_source_rgba(lc, colour.r, colour.g, colour.b, alpha);
    cairo_set_line_width(lc, 4);
    cairo_stroke_preserve(lc);
    cairo_fill(lc);
    blurSurface(layer.surface(), radius);
    cairo_set_source_surface(c.cr(), layer.surface(), 0, 0);
    cairo_paint(c.cr());
}

// Fills the current path with a vertical gradient of stops (pos, colour).
void fillGradient(cairo_t* cr, double y0, double y1, std::initializer_list<std::pair<double, uint32_t>> stops)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    for (auto [at, rgb] : stops) {
        Rgb col = hex(rgb);
        cairo_pattern_add_color_stop_rgb(g, at, col.r, col.g, col.b);
    }
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

// "drevik presents", low in the frame over the tunnel.
void writeOverlay1(const std::filesystem::path& file)
{
    Canvas c(kW, kH, true);
    Font bold("DejaVuSans-Bold.ttf"), mono("DejaVuSansMono.ttf");
    const double base = 300;
    // A dark band behind the lettering, soft at its ends, so the warm
    // letters stand off the warm tunnel.
    {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 0, base - 62, kW, 108);
        cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, kW, 0);
        cairo_pattern_add_color_stop_rgba(band, 0.0, 0.03, 0.01, 0.0, 0.0);
        cairo_pattern_add_color_stop_rgba(band, 0.22, 0.03, 0.01, 0.0, 0.62);
        cairo_pattern_add_color_stop_rgba(band, 0.78, 0.03, 0.01, 0.0, 0.62);
        cairo_pattern_add_color_stop_rgba(band, 1.0, 0.03, 0.01, 0.0, 0.0);
        cairo_set_source(cr, band);
        cairo_fill(cr);
        cairo_pattern_destroy(band);
    }
    auto name = [&](cairo_t* cr) {
        bold.use(cr, 54);
        textPath(cr, "drevik", kW / 2.0, base, Align::Centre, 10);
    };
    softShadow(c, name, 0.85, 6, 3, 4);
    glow(c, name, hex(0xFF9A30), 0.55, 9);
    cairo_t* cr = c.cr();
    name(cr);
    fillGradient(cr, base - 42, base, {{0, 0xFFF8E0}, {0.5, 0xFFD070}, {0.52, 0xE07818}, {1, 0xFFB040}});
    cairo_set_source_rgb(cr, 0.16, 0.07, 0.02);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Thin rules either side of the small line.
    auto small = [&](cairo_t* k) {
        mono.use(k, 17);
        textPath(k, "presents", kW / 2.0, base + 30, Align::Centre, 6);
        cairo_rectangle(k, kW / 2.0 - 190, base + 23, 90, 2);
        cairo_rectangle(k, kW / 2.0 + 100, base + 23, 90, 2);
    };
    softShadow(c, small, 0.9, 3, 1, 2);
    small(cr);
    cairo_set_source_rgb(cr, 1.0, 0.93, 0.8);
    cairo_fill(cr);
    c.writePng(file);
}

// The title: a chrome logo in the middle of the frame.
void writeOverlay2(const std::filesystem::path& file)
{
    Canvas c(kW, kH, true);
    Font bold("DejaVuSans-Bold.ttf"), mono("DejaVuSansMono-Bold.ttf");
    const double base = 205;
    auto logo = [&](cairo_t* cr) {
        bold.use(cr, 86);
        cairo_save(cr);
        // A slight forward lean, the way logos of the time were set.
        cairo_matrix_t shear;
        cairo_matrix_init(&shear, 1, 0, -0.18, 1, 0.18 * base, 0);
        cairo_transform(cr, &shear);
        textPath(cr, "velmorra", kW / 2.0, base, Align::Centre, 2);
        cairo_restore(cr);
    };
    softShadow(c, logo, 0.9, 8, 4, 6);
    glow(c, logo, hex(0xFFB040), 0.6, 12);
    cairo_t* cr = c.cr();
    logo(cr);
    // Chrome: sky on top, a hard horizon, warm ground below.
    fillGradient(cr, base - 64, base + 4,
                 {{0.0, 0xFFFFFF}, {0.3, 0xBFD8F0}, {0.52, 0x5A7896}, {0.53, 0x3A2410}, {0.7, 0xC87A2A},
                  {1.0, 0xFFE0A0}});
    cairo_set_source_rgb(cr, 0.08, 0.05, 0.03);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // A glint on the first letter.
    cairo_pattern_t* star = cairo_pattern_create_radial(118, base - 58, 0, 118, base - 58, 16);
    cairo_pattern_add_color_stop_rgba(star, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(star, 1, 1, 1, 1, 0);
    cairo_set_source(cr, star);
    cairo_arc(cr, 118, base - 58, 16, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(star);
    auto line = [&](cairo_t* k) {
        mono.use(k, 15);
        textPath(k, "another software demo", kW / 2.0, base + 40, Align::Centre, 3);
    };
    softShadow(c, line, 0.9, 3, 1, 2);
    line(cr);
    cairo_set_source_rgb(cr, 1.0, 0.9, 0.72);
    cairo_fill(cr);
    c.writePng(file);
}

// A credit card: a dark glass panel with two roles and names.
void writeCredits(const std::filesystem::path& file, bool left, const char* role1, const char* name1,
                  const char* role2, const char* name2, uint32_t accent)
{
    Canvas c(kW, kH, true);
    Font bold("DejaVuSans-Bold.ttf"), mono("DejaVuSansMono.ttf");
    const double pw = 250, ph = 150;
    const double px = left ? 36 : kW - 36 - pw, py = kH - 36 - ph;
    auto panel = [&](cairo_t* cr) { roundedRect(cr, px, py, pw, ph, 12); };
    softShadow(c, panel, 0.7, 8, 4, 6);
    cairo_t* cr = c.cr();
    panel(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, py, 0, py + ph);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.04, 0.08, 0.88);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.0, 0.0, 0.02, 0.78);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Rgb a = hex(accent);
    cairo_set_source_rgba(cr, a.r, a.g, a.b, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // An accent bar down the inner side.
    cairo_rectangle(cr, px + 14, py + 18, 4, ph - 36);
    cairo_fill(cr);
    auto entry = [&](double y, const char* role, const char* name) {
        mono.use(cr, 14);
        textPath(cr, role, px + 32, y, Align::Left, 4);
        cairo_set_source_rgb(cr, a.r, a.g, a.b);
        cairo_fill(cr);
        bold.use(cr, 34);
        auto text = [&](cairo_t* k) {
            bold.use(k, 34);
            textPath(k, name, px + 30, y + 36, Align::Left, 1);
        };
        glow(c, text, a, 0.45, 5);
        text(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    };
    entry(py + 34, role1, name1);
    entry(py + 100, role2, name2);
    c.writePng(file);
}

// The monitor: bezel, faint scan lines and darker corners; clear elsewhere.
void writeTvOverlay(const std::filesystem::path& file)
{
    Canvas c(kW, kH, true);
    c.shade([](int x, int y) {
        // Every other row darkened a little.
        float a = (y & 1) ? 0.12f : 0.0f;
        // Vignette: a soft darkening towards the corners.
        float dx = (x + 0.5f - kW / 2.0f) / (kW / 2.0f), dy = (y + 0.5f - kH / 2.0f) / (kH / 2.0f);
        float r = dx * dx * 0.8f + dy * dy;
        float v = std::clamp((r - 0.45f) * 0.32f, 0.0f, 0.3f);
        float alpha = 1.0f - (1.0f - a) * (1.0f - v);
        return packPremultiplied({0, 0, 0}, alpha);
    });
    cairo_t* cr = c.cr();
    // A shadow inside the opening, as if the picture sat behind the glass.
    {
        Canvas layer(kW, kH, true);
        cairo_t* lc = layer.cr();
        cairo_set_fill_rule(lc, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(lc, -20, -20, kW + 40, kH + 40);
        roundedRect(lc, kTvBorder + 3, kTvBorder + 3, kW - 2 * kTvBorder - 6, kH - 2 * kTvBorder - 6,
                    kTvCornerRadius - 3);
        cairo_set_source_rgba(lc, 0, 0, 0, 0.65);
        cairo_fill(lc);
        blurSurface(layer.surface(), 3);
        cairo_set_source_surface(cr, layer.surface(), 0, 0);
        cairo_paint(cr);
    }
    drawTvFrame(cr, kW, kH);
    c.writePng(file);
}

} // namespace

void addOverlayJobs(AssetJobs& jobs)
{
    jobs.push_back({"data/overlay.png", writeOverlay1, 2});
    jobs.push_back({"data/overlay2.png", writeOverlay2, 2});
    jobs.push_back({"data/overlay5.png", [](const std::filesystem::path& f) {
                        writeCredits(f, true, "code", "vrenk", "3d models", "kvist", 0xFFC23A);
                    }, 2});
    jobs.push_back({"data/overlay6.png", [](const std::filesystem::path& f) {
                        writeCredits(f, false, "music", "tundrik", "graphics", "sylvane", 0x6AD0FF);
                    }, 2});
    jobs.push_back({"data/tv_overlay.png", writeTvOverlay, 2});
}
