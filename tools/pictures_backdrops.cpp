// Pictures behind the 3D scenes: a winter sky behind the landscapes, a wall
// of leaves behind the tubes, and a summer landscape that is loaded but not
// shown. The scenes are drawn over them wherever they cover the frame.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "asset_job.h"
#include "canvas.h"
#include "noise.h"
#include "palette.h"
#include "random.h"

namespace {

// All three pictures use this size, and the x spans of the noise and scattering are measured
// against kW.
constexpr int kW = 512, kH = 384;

// Reads one row of fractal noise (v = scale) across the picture width. 1 - |1.6v| peaks sharply
// where the noise crosses zero and goes below 0 once |v| > 0.625.
float ridge(const TileableNoise& n, float x, float scale, int period)
{
    float v = n.fractal(x / kW, scale, period, 5, 0.5f);
    return 1.0f - std::fabs(v * 1.6f);
}

// Alpha falls from full at the centre to 0.6 of it at 45% of the radius, and to zero at the rim.
// The pattern can be destroyed after the fill because cairo keeps its own reference while it is
// the source.
void softDot(cairo_t* cr, double x, double y, double r, Rgb c, double alpha)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.45, c.r, c.g, c.b, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Dusk over snowy mountains: stars, a pale moon, an aurora, two ranges of
// peaks and a snow field, with flakes falling across it all.
void writeWinter(const std::filesystem::path& file)
{
    Canvas c(kW, kH, false);
    // Three independent fields: `a` drives the aurora, `m` the jagged ridge tops, and `n` the snow
    // line and the snow field.
    TileableNoise n(51), m(52), a(53);
    const Palette sky({{0.0f, hex(0x060A22)},
                       {0.35f, hex(0x1A2A60)},
                       {0.62f, hex(0x5A5A9A)},
                       {0.8f, hex(0xC88A9A)},
                       {1.0f, hex(0xF4C08E)}});
    // The sky ramp reaches its last stop at y = horizon and clamps there below it. Stars keep to
    // at least 30 px above it.
    const float horizon = 262;
    c.shade([&](int x, int y) {
        Rgb col = sky(std::min(1.0f, y / horizon));
        // Aurora: vertical streaks inside a band that wanders across the sky.
        float u = x / float(kW);
        // The band centre wanders about 70 ± 40 px across the width. Period 2 lets it rise and
        // fall about twice over the picture.
        float bandY = 70 + 40 * a.fractal(u, 0.3f, 2, 3);
        // d is the distance from the band centre in units of 38 px, so exp(-d*d) is 1 on the
        // centre line and about 0.37 at 38 px away.
        float d = (y - bandY) / 38.0f;
        float band = std::exp(-d * d) * (0.55f + 0.45f * a.fractal(u * 3, 0.7f, 8, 3));
        float streak = 0.6f + 0.4f * a.at(x * 0.25f, 3.3f, 128);
        // Glow above the centre line is cut to 0.6. The hue mix -0.5d + 0.3 is 0.3 on the centre,
        // greener below it, and fully blue once d <= -1.4.
        float glowAmount = std::clamp(band * streak, 0.0f, 1.0f) * (y < bandY ? 0.6f : 1.0f);
        col = mix(col, mix(hex(0x2AF0A8), hex(0x5A9AFF), std::clamp(-d * 0.5f + 0.3f, 0.0f, 1.0f)),
                  0.42f * glowAmount);
        return packPremultiplied(col);
    });
    cairo_t* cr = c.cr();
    Random random(54);
    // Stars, thinning towards the horizon.
    for (int i = 0; i < 260; ++i) {
        double x = random.range(0, kW), y = random.range(0, horizon - 30);
        // A star at height y survives with probability 1 - y/horizon. At y = 131 about half are
        // dropped.
        if (random.uniform() < y / horizon) continue;
        double b = random.range(0.35, 1.0);
        double r = random.uniform() < 0.07 ? 2.6 : 1.1;
        softDot(cr, x, y, r, {1.0f, 0.97f, 0.9f}, b);
    }
    // The moon, with a halo and faint maria.
    softDot(cr, 402, 74, 70, hex(0xB8C4FF), 0.22);
    // The disc is lit from its upper left because the gradient's inner circle sits 6 px up and
    // left of the centre.
    cairo_arc(cr, 402, 74, 21, 0, 2 * M_PI);
    cairo_pattern_t* mg = cairo_pattern_create_radial(396, 68, 2, 402, 74, 21);
    cairo_pattern_add_color_stop_rgb(mg, 0, 1.0, 1.0, 0.96);
    cairo_pattern_add_color_stop_rgb(mg, 1, 0.8, 0.82, 0.9);
    cairo_set_source(cr, mg);
    cairo_fill(cr);
    cairo_pattern_destroy(mg);
    // The maria are translucent grey circles laid over the lit disc.
    for (auto [x, y, r] : {std::tuple{396.0, 70.0, 6.0}, {408.0, 80.0, 4.5}, {404.0, 64.0, 3.0}}) {
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.55, 0.58, 0.7, 0.35);
        cairo_fill(cr);
    }
    // Two mountain ranges of jagged peaks, the far one pale and hazy, the near
    // one darker; snow caps above a ragged snow line, and the flanks that face
    // the moon lit.
    struct Peak {
        float x, height, slope;
    };
    struct Range {
        float baseY;
        int peaks;
        float minH, maxH;
        uint32_t rockLit, rockShade, snowLit, snowShade;
    };
    // The far range is drawn first and the near one overwrites it. The near range's base is 22 px
    // lower, so it sits in front.
    const Range ranges[] = {{horizon + 8, 9, 40, 78, 0x7A82B0, 0x5A6090, 0xF0F2FF, 0xB0B8E0},
                            {horizon + 30, 7, 30, 62, 0x424A78, 0x262C50, 0xF8FAFF, 0x98A4D0}};
    // From here to endPixels the code writes pixels directly through row(). The cairo drawing of
    // stars, moon and pines lies outside this bracket.
    c.beginPixels();
    for (const Range& rg : ranges) {
        std::vector<Peak> peaks;
        for (int i = 0; i < rg.peaks; ++i)
            peaks.push_back({float((i + random.range(0.1, 0.9)) * (kW + 80) / rg.peaks - 40),
                             float(random.range(rg.minH, rg.maxH)), float(random.range(0.55, 1.1))});
        for (int x = 0; x < kW; ++x) {
            float best = -1e9f;
            int which = 0;
            for (int i = 0; i < int(peaks.size()); ++i) {
                // Each peak is a triangle, height - |dx| * slope. The tallest one at x sets the
                // outline, and `which` records whose flanks and snow line colour that column.
                float h = peaks[i].height - std::fabs(x - peaks[i].x) * peaks[i].slope;
                if (h > best) best = h, which = i;
            }
            float jag = 5.0f * m.fractal(x / float(kW), rg.baseY / kH, 16, 3);
            // Clamping at 0 keeps valleys at the base line, and `jag` adds up to about ±5 px of
            // roughness.
            float top = rg.baseY - std::max(0.0f, best) - jag;
            const Peak& p = peaks[which];
            // The right flank of the winning peak counts as lit, the side facing the moon at x =
            // 402.
            bool lit = x > p.x;
            // The snow line sits halfway down the winning peak, wobbled by up to about ±7 px.
            float snowLine = rg.baseY - p.height * 0.5f + 7.0f * n.fractal(x / float(kW), 0.37f, 32, 3);
            // Each column is filled to the bottom of the canvas. The nearer range and the snow
            // field then overwrite the lower part.
            for (int y = std::max(0, int(top)); y < kH; ++y) {
                uint32_t* px = c.row(y);
                bool snowy = y < snowLine;
                Rgb col = snowy ? hex(lit ? rg.snowLit : rg.snowShade) : hex(lit ? rg.rockLit : rg.rockShade);
                // Rock below the snow line darkens towards the night tone, reaching its capped
                // half-way mix 30 px down.
                if (!snowy) col = mix(col, hex(0x10142A), std::clamp((y - snowLine) / 60.0f, 0.0f, 0.5f));
                // Gives partial coverage to the top row of the column. For example, with top =
                // 100.3, row 100 gets 0.7 and rows below get 1.
                float cover = std::clamp(y + 1 - top, 0.0f, 1.0f);
                px[x] = packPremultiplied(mix(unpack(px[x]), col, cover));
            }
        }
    }
    // The snow field in front.
    const float fieldTop = horizon + 40;
    for (int y = int(fieldTop); y < kH; ++y) {
        uint32_t* row0 = c.row(y);
        for (int x = 0; x < kW; ++x) {
            // t runs from 0 at the field top towards 1 at the bottom, so the field shades from
            // pale to blue-grey, with a little noise as drifts.
            float t = (y - fieldTop) / (kH - fieldTop);
            float drift = n.fractal(x / float(kW), y / float(kH) * 3, 4, 4) * 0.08f;
            Rgb col = mix(hex(0xDDE6FA), hex(0x8094C8), t * 0.9f + drift);
            // The field's top edge wobbles by up to about 3 px and is blended over one row, like
            // the ridges.
            float edge = std::clamp(y + 1 - fieldTop - 3 * n.at(x * 0.05f, 0.5f, 32), 0.0f, 1.0f);
            row0[x] = packPremultiplied(mix(unpack(row0[x]), col, edge));
        }
    }
    c.endPixels();
    // Pines along the edge of the field.
    for (int i = 0; i < 46; ++i) {
        // The x range runs 10 px past both edges, so trees can be cut by the frame.
        double x = random.range(-10, kW + 10);
        double y = fieldTop + random.range(-2, 8);
        double h = random.range(14, 34), w = h * 0.38;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - h);
        // The right side steps down four tiers, each going out to ww and back in to 0.45 ww. The
        // left side mirrors it from the bottom up, so closing the path returns to the apex.
        for (int step = 0; step < 4; ++step) {
            double yy = y - h + (step + 1) * h / 4.0;
            double ww = w * (step + 1) / 4.0;
            cairo_line_to(cr, x + ww, yy);
            cairo_line_to(cr, x + ww * 0.45, yy);
        }
        for (int step = 3; step >= 0; --step) {
            double yy = y - h + (step + 1) * h / 4.0;
            double ww = w * (step + 1) / 4.0;
            cairo_line_to(cr, x - ww * 0.45, yy);
            cairo_line_to(cr, x - ww, yy);
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.07, 0.1, 0.16);
        cairo_fill(cr);
    }
    // Falling snow.
    for (int i = 0; i < 240; ++i) {
        double x = random.range(0, kW), y = random.range(0, kH);
        double r = random.uniform() < 0.15 ? random.range(2.2, 3.4) : random.range(0.8, 1.6);
        softDot(cr, x, y, r, {1, 1, 1}, random.range(0.5, 0.95));
    }
    c.writePng(file);
}

// A leaf from its stem at the origin along +x, length 1.
void leafPath(cairo_t* cr, double width)
{
    // Two cubic curves mirrored about the x axis, with control points at ±width. The leaf's actual
    // half-width is therefore less than `width`.
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 0.25, -width, 0.7, -width * 0.9, 1, 0);
    cairo_curve_to(cr, 0.7, width * 0.9, 0.25, width, 0, 0);
    cairo_close_path(cr);
}

void drawLeaf(cairo_t* cr, double x, double y, double length, double angle, double width, Rgb colour,
              double shade)
{
    // save and restore keep the translate, rotate and scale local to this leaf. Because the path
    // is scaled by length, the vein widths are divided by length to stay 1.4 and 0.8 px on screen.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, length, length);
    leafPath(cr, width);
    // The gradient runs across the leaf in leaf space, so the light side turns with the leaf's
    // angle.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -width, 0, width);
    Rgb light = mix(colour, {1, 1, 0.8f}, 0.25f), dark = scale(colour, 0.55f);
    // shade dims every stop and the veins: 0.45 for the far layer, 0.7 for the middle and 1.0 for
    // the near leaves.
    light = scale(light, shade);
    dark = scale(dark, shade);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, colour.r * shade, colour.g * shade, colour.b * shade);
    cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Veins.
    Rgb vein = scale(mix(colour, {1, 1, 0.85f}, 0.45f), shade);
    cairo_set_source_rgba(cr, vein.r, vein.g, vein.b, 0.7);
    cairo_set_line_width(cr, 1.4 / length);
    cairo_move_to(cr, 0.02, 0);
    cairo_line_to(cr, 0.95, 0);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.8 / length);
    // Five pairs of side veins start at t = i/6.5 (about 0.15 to 0.77) and curve outwards. The
    // (1.1 - t) factor makes them shorter towards the tip.
    for (int i = 1; i <= 5; ++i) {
        double t = i / 6.5;
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, t, 0);
            cairo_curve_to(cr, t + 0.06, side * width * 0.3, t + 0.12, side * width * 0.5, t + 0.16,
                           side * width * 0.62 * (1.1 - t));
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Leaves in three depths: a blurred far layer, a middle layer, and large
// sharp leaves around the edges that frame the calmer middle, lit by rays
// of sun from the upper right.
void writeLeaves(const std::filesystem::path& file)
{
    Canvas c(kW, kH, false);
    // The ground is lightest at (380, 40), upper right. It reaches the dark green once the
    // normalised distance exceeds about 0.83.
    c.shade([&](int x, int y) {
        float dx = (x - 380.0f) / kW, dy = (y - 40.0f) / kH;
        float d = std::sqrt(dx * dx + dy * dy);
        return packPremultiplied(mix(hex(0x3C7A3A), hex(0x061A10), std::min(1.0f, d * 1.2f)));
    });
    cairo_t* cr = c.cr();
    Random random(61);
    const Rgb greens[] = {hex(0x3A8A30), hex(0x5AA83A), hex(0x2A6A2A), hex(0x78B840), hex(0x1E5A34)};
    const Rgb autumn[] = {hex(0xD87A1A), hex(0xE8B028), hex(0xB8401A)};
    // autumnShare is the chance of an autumn colour: 10% far, 15% middle and 20% near.
    auto pickColour = [&](double autumnShare) {
        if (random.uniform() < autumnShare) return autumn[random.below(3)];
        return greens[random.below(5)];
    };
    // Each leaf and dot takes its numbers from the generator last argument
    // first, one statement each, so the picture does not depend on the order
    // a compiler evaluates a call's arguments in.
    // Far layer, drawn on its own surface and blurred.
    {
        // Drawn on its own surface, so the blur softens only the far leaves before they are
        // painted over the ground.
        Canvas far(kW, kH, true);
        for (int i = 0; i < 90; ++i) {
            const Rgb colour = pickColour(0.1);
            const double angle = random.range(0, 2 * M_PI);
            const double length = random.range(40, 80);
            const double y = random.range(-40, kH + 40);
            const double x = random.range(-40, kW + 40);
            drawLeaf(far.cr(), x, y, length, angle, 0.34, colour, 0.45);
        }
        blurSurface(far.surface(), 3);
        cairo_set_source_surface(cr, far.surface(), 0, 0);
        cairo_paint(cr);
    }
    // Bokeh of sunlight through the canopy.
    for (int i = 0; i < 26; ++i) {
        // Light spots stay in the upper right (x from 200, y to 240), on the side the sun comes
        // from.
        const double alpha = random.range(0.12, 0.3);
        const double r = random.range(8, 22);
        const double y = random.range(0, 240);
        const double x = random.range(200, kW);
        softDot(cr, x, y, r, hex(0xE8F6A0), alpha);
    }
    // Middle layer.
    for (int i = 0; i < 55; ++i) {
        const Rgb colour = pickColour(0.15);
        const double width = random.range(0.28, 0.4);
        const double angle = random.range(0, 2 * M_PI);
        const double length = random.range(50, 90);
        const double y = random.range(-30, kH + 30);
        const double x = random.range(-30, kW + 30);
        drawLeaf(cr, x, y, length, angle, width, colour, 0.7);
    }
    // Sun rays.
    for (int i = 0; i < 6; ++i) {
        // Six thin wedges fan from (470, -20) above the frame at about 2.0 to 2.8 rad, down and to
        // the left. At 900 px long they overrun the frame, and the radial pattern fades them out
        // by 520 px.
        double a = 2.0 + i * 0.16 + random.range(-0.04, 0.04);
        double spread = random.range(0.03, 0.06);
        cairo_move_to(cr, 470, -20);
        cairo_line_to(cr, 470 + 900 * std::cos(a - spread), -20 + 900 * std::sin(a - spread));
        cairo_line_to(cr, 470 + 900 * std::cos(a + spread), -20 + 900 * std::sin(a + spread));
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(470, -20, 10, 470, -20, 520);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.22);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.85, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Near leaves around the border, pointing inwards.
    for (int i = 0; i < 26; ++i) {
        double t = random.uniform();
        double x, y;
        // Picks one of the four edges. t places the leaf along that edge, and the other coordinate
        // straddles it by 20 to 30 px.
        int side = random.below(4);
        if (side == 0) x = t * kW, y = random.range(-30, 20);
        else if (side == 1) x = t * kW, y = random.range(kH - 20, kH + 30);
        else if (side == 2) x = random.range(-30, 20), y = t * kH;
        else x = random.range(kW - 20, kW + 30), y = t * kH;
        // Each leaf aims at the frame centre, give or take 0.7 rad, so the border leaves point
        // inwards.
        double toCentre = std::atan2(kH / 2.0 - y, kW / 2.0 - x) + random.range(-0.7, 0.7);
        const Rgb colour = pickColour(0.2);
        const double width = random.range(0.3, 0.38);
        const double length = random.range(90, 150);
        drawLeaf(cr, x, y, length, toCentre, width, colour, 1.0);
    }
    // Dark edges.
    cairo_pattern_t* v = cairo_pattern_create_radial(kW / 2.0, kH / 2.0, 140, kW / 2.0, kH / 2.0, 340);
    // Transparent inside a radius of 140 px, darkening to 0.55 alpha at 340 px from the centre.
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0.02, 0, 0.55);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
    c.writePng(file);
}

// Summer evening over green hills.
void writeSummer(const std::filesystem::path& file)
{
    Canvas c(kW, kH, false);
    TileableNoise m(71), n(72);
    const Palette sky({{0.0f, hex(0x2A1A5A)}, {0.45f, hex(0xA04A7A)}, {0.75f, hex(0xF08A4A)}, {1.0f, hex(0xFFD88A)}});
    const float horizon = 250;
    c.shade([&](int x, int y) {
        Rgb col = sky(std::min(1.0f, y / horizon));
        // The sun disc has radius 34 at (150, 215). Outside it, a glow mixes in half the sun
        // colour at the rim and falls off by e every 40 px.
        float dx = x - 150.0f, dy = y - 215.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < 34) col = mix(hex(0xFFF0B0), hex(0xFFD060), d / 34.0f);
        else col = mix(col, hex(0xFFE0A0), 0.5f * std::exp(-(d - 34) / 40.0f));
        // Three hill layers, back to front. Each starts 30 px lower and darker, and a later layer
        // replaces the colour wherever it covers the pixel.
        for (int layer = 0; layer < 3; ++layer) {
            // The 97 px shift per layer, the different noise rows and periods 2, 3 and 4 give each
            // layer its own ridge line, up to 40 px above its base.
            float top = horizon - 10 + layer * 30 - 40 * ridge(m, x + layer * 97.0f, 0.3f + 0.2f * layer, 2 + layer);
            if (y >= top) {
                Rgb hill = mix(hex(0x3A6A3A), hex(0x163A1A), layer / 2.0f);
                // A warm rim light fades over 60 px below each hilltop. It is full on the back
                // layer, half on the middle one and absent on the front one.
                hill = mix(hill, hex(0xF0A060), 0.25f * (1.0f - (y - top) / 60.0f) * (2 - layer) / 2.0f);
                col = scale(hill, 0.9f + 0.2f * n.at(x * 0.05f, y * 0.05f, 64));
            }
        }
        return packPremultiplied(col);
    });
    c.writePng(file);
}

} // namespace

void addBackdropJobs(AssetJobs& jobs)
{
    jobs.push_back({"data/land_winter.png", writeWinter, 3});
    jobs.push_back({"data/leaf_back.png", writeLeaves, 3});
    jobs.push_back({"data/land_back.png", writeSummer, 2});
}
