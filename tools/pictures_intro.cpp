// The loading picture, on screen for the two seconds before the music
// starts. It shares the olive ground and warm yellow of the countdown that
// follows, and the monitor frame of the overlay, so the cut into the demo is
// seamless.

#include <cmath>

#include "asset_job.h"
#include "canvas.h"
#include "noise.h"
#include "tv_frame.h"

namespace {

constexpr int kW = 512, kH = 384;

void writeIntro(const std::filesystem::path& file)
{
    Canvas c(kW, kH, false);
    TileableNoise grain(41);
    const Rgb ground = hex(0x2A2718);
    c.shade([&](int x, int y) {
        float dx = (x - kW / 2.0f) / kW, dy = (y - kH / 2.0f) / kH;
        float light = 1.25f - 1.3f * (dx * dx + dy * dy);
        float n = grain.at(x * 0.9f, y * 0.9f, 256) * 0.05f;
        // Faint scan lines, as on the monitor later.
        float scan = (y & 1) ? 0.9f : 1.0f;
        return packPremultiplied(scale(ground, (light + n) * scan));
    });
    cairo_t* cr = c.cr();
    Font bold("DejaVuSans-Bold.ttf"), mono("DejaVuSansMono.ttf");

    // The logo, in the yellow of the countdown digits, with a dark cut shadow.
    const double base = 190;
    auto logo = [&](cairo_t* k) {
        bold.use(k, 72);
        cairo_save(k);
        cairo_matrix_t shear;
        cairo_matrix_init(&shear, 1, 0, -0.18, 1, 0.18 * base, 0);
        cairo_transform(k, &shear);
        textPath(k, "velmorra", kW / 2.0, base, Align::Centre, 2);
        cairo_restore(k);
    };
    cairo_save(cr);
    cairo_translate(cr, 4, 5);
    logo(cr);
    cairo_set_source_rgba(cr, 0.05, 0.04, 0.02, 0.8);
    cairo_fill(cr);
    cairo_restore(cr);
    logo(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, base - 54, 0, base + 2);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 1.0, 0.99, 0.85);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1.0, 0.94, 0.44);
    cairo_pattern_add_color_stop_rgb(g, 0.52, 0.85, 0.62, 0.16);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 1.0, 0.84, 0.36);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.12, 0.1, 0.04);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);

    mono.use(cr, 14);
    textPath(cr, "another software demo by drevik", kW / 2.0, base + 34, Align::Centre, 1);
    cairo_set_source_rgb(cr, 0.85, 0.8, 0.6);
    cairo_fill(cr);

    // A still card: the picture is shown once and never redrawn, so it
    // says that the demo is loading and shows no progress it cannot keep.
    mono.use(cr, 13);
    textPath(cr, "loading, the show starts in a moment", kW / 2.0, 300, Align::Centre, 1);
    cairo_set_source_rgb(cr, 0.7, 0.66, 0.48);
    cairo_fill(cr);

    drawTvFrame(cr, kW, kH);
    c.writePng(file);
}

} // namespace

void addIntroJobs(AssetJobs& jobs) { jobs.push_back({"data/intro.png", writeIntro, 2}); }
